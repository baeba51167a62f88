// The player's preferences applied to the running game.
#include "runtime/PreferenceEffects.h"

#include <vector>

#include "content/AssetFormat.h"
#include "content/KVAssetRef.h"
#include "core/Color.h"
#include "core/Paint.h"
#include "host/gdi/DeviceContext.h"
#include "media/DisplayElement.h"
#include "media/MovieElement.h"
#include "platform/QuickTimeMovies.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/CaptionText.h"
#include "runtime/ClipObject.h"
#include "runtime/CursorAssetIds.h"
#include "runtime/CursorObject.h"
#include "runtime/DialogGraphics.h"
#include "runtime/GadgetServices.h"
#include "runtime/HintState.h"
#include "runtime/IconBars.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"

namespace {

// The see-through colour of the panels drawn without translucency.
constexpr uint32_t kOpaquePanelColour = 3;
// The colour of the solid paint of a translucent asset shown opaque.
constexpr uint32_t kSolidPaintColour = 3;

// The movie elements of the live media objects that play movies with
// caption text.
std::vector<MovieElement*> CaptionMovies() {
    // The list is gathered anew on each call and not kept, so its raw pointers are meant to be
    // used at once and not held across calls that could delete an element. Without an object table
    // it comes back empty and the callers' loops do nothing.
    std::vector<MovieElement*> movies;
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return movies;
    for (RuntimeObject* object : table->Snapshot(kMediaObjectKind)) {
        auto* const clip = dynamic_cast<ClipObject*>(object);
        if (clip == nullptr || clip->Format() != AssetFormat::kQuickTimeMovie) continue;
        // The cast answers null for a null element as well as for one of another type, so a clip
        // that has no element yet is passed over without a test of its own.
        if (auto* const movie = dynamic_cast<MovieElement*>(clip->Element())) movies.push_back(movie);
    }
    return movies;
}

}  // namespace

// The result depends on two tests in turn. An asset that isn't in the cursor id list gets the
// default paint whatever the preferences say. A listed one gets the blend only when preferences
// were passed and ask for it, so null preferences give the solid paint, the same as translucency
// turned off.
Paint AssetPaint(const KVAssetRef& asset, const Preferences* preferences) {
    if (CursorAssetIds().count(static_cast<int32_t>(asset.fID)) == 0) return Paint();
    if (preferences != nullptr && preferences->Translucency()) return Paint(true);
    Paint solid;
    solid.SetSolidColor(Color::FromStandard(kSolidPaintColour));
    return solid;
}

void ApplyVolumes(const Preferences& preferences) {
    // This comes before the table test, so the game volume takes effect even when there is no
    // object table to walk.
    SetWaveOutVolume(preferences.GameVolume());
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    for (RuntimeObject* object : table->Snapshot(kMediaObjectKind)) {
        auto* const clip = dynamic_cast<ClipObject*>(object);
        // The element is tested here because the cases below call it without looking; a clip
        // object can be live without one.
        if (clip == nullptr || clip->Element() == nullptr) continue;
        switch (clip->Format()) {
        case AssetFormat::kQuickTimeAudio: clip->Element()->SetVolume(preferences.EffectVolume()); break;
        case AssetFormat::kQuickTimeDialog:
        // Movies follow the dialog volume: with dialog at 33 and music at 99, a movie plays at 33.
        // Formats not named in the switch keep the volume they have.
        case AssetFormat::kQuickTimeMovie: clip->Element()->SetVolume(preferences.DialogVolume()); break;
        case AssetFormat::kQuickTimeMusic: clip->Element()->SetVolume(preferences.MusicVolume()); break;
        default: break;
        }
    }
    for (RuntimeObject* object : table->Snapshot(kAssetPlayerKind)) {
        if (auto* const player = dynamic_cast<AssetPlayerObject*>(object)) player->UpdatePositionalSound(0);
    }
}

void ApplyClosedCaptions(const Preferences& preferences, EventQueue& queue) {
    for (MovieElement* movie : CaptionMovies()) movie->ShowTextTracks(preferences.ClosedCaptioning());
    // The screen is told even when no caption movie is live, since its layout depends on the
    // setting and not on the movies.
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager)
        screen->ApplyCaptionSetting(preferences.ClosedCaptioning(), queue);
}

void ApplySubliminalMessages(const Preferences& preferences) {
    CaptionText* const caption = CurrentRuntimeContext().fSecondCaptionText;
    if (caption == nullptr) return;
    const bool on = preferences.SubliminalMessagesOn();
    // Both tests compare the wish with what is showing, so applying the same preference twice
    // neither restarts a running line nor stops one that isn't showing.
    if (on && !caption->IsShowing()) caption->SetActive(1);
    if (!on && caption->IsShowing()) caption->SetActive(0);
}

void ApplyCaptionSmoothing(const Preferences& preferences) {
    // With captions off the quality isn't stored for later, so after captions are turned on this
    // has to be called again for live movies to take it; ApplyClosedCaptions doesn't do so itself.
    if (!preferences.ClosedCaptioning()) return;
    for (MovieElement* movie : CaptionMovies()) movie->SetTextHighQuality(preferences.SmoothText());
}

void ApplyInventoryPresentation(const Preferences& preferences, EventQueue& queue) {
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    RuntimeObject* const panel = table != nullptr ? table->FirstOfKind17() : nullptr;
    if (panel == nullptr) return;
    const bool inView = preferences.InventoryMode() == 'V';
    // The pinning is set whatever state the panel is in; showing or hiding it is a separate step,
    // posted to the queue below and needed only when the state differs.
    SetInventoryPresentation(*panel, inView ? 1 : 0);
    if (inView) {
        // A panel already at state 1 gets no second post, but its held items are shown again in
        // either case.
        if (panel->GetState() == 0) queue.PostShowState(1, panel);
        CurrentGadgetServices().ShowHeldObjects(*panel, true, queue);
    } else if (panel->GetState() == 1) {
        // Posted only from state 1, so a panel that is already hidden gets no event.
        queue.PostShowState(0, panel);
    }
}

void ApplyTranslucency(const Preferences& preferences) {
    if (RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects) {
        for (RuntimeObject* object : table->Snapshot(kCursorObjectKind)) {
            auto* const cursor = dynamic_cast<CursorObject*>(object);
            ClipObject* const media = cursor != nullptr ? cursor->Media() : nullptr;
            // Any link from pointer to picture may be absent: the object may not be a cursor, it
            // may have no media, or the media no element. Such a pointer is skipped and the rest
            // still get their paint.
            if (media == nullptr || media->Element() == nullptr) continue;
            if (const KVAssetRef* const asset = media->Asset())
                media->Element()->SetFill(AssetPaint(*asset, &preferences));
        }
    }
    // The panels start from the blending paint and with translucency off add a colour to it, while
    // AssetPaint puts its solid colour on a default paint. The two are therefore not
    // interchangeable.
    Paint fill(true);
    if (!preferences.Translucency()) fill.SetSolidColor(Color::FromStandard(kOpaquePanelColour));
    // Either panel may be missing, so each is tested for itself. This also runs when there is no
    // object table.
    for (DisplayElement* const panel : {SharedPanelElement(), SecondPanelElement()}) {
        if (panel != nullptr) panel->SetFill(fill);
    }
}

void ApplyPreferences(const Preferences& preferences, EventQueue& queue) {
    // This step takes no preferences argument, so unlike the steps below it doesn't see the object
    // passed in here.
    ApplyVeyranceSetting(queue);
    ApplyVolumes(preferences);
    ApplyClosedCaptions(preferences, queue);
    kestro::host::DeviceContext::SetTextSmoothing(preferences.SmoothText());
    ApplyCaptionSmoothing(preferences);
    ApplySubliminalMessages(preferences);
    ApplyInventoryPresentation(preferences, queue);
    ApplyTranslucency(preferences);
}
