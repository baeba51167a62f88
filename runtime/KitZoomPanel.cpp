// The evidence kit's zoom panel.
#include "runtime/KitZoomPanel.h"

#include "media/AssetPlaying.h"
#include "media/ElementGroup.h"
#include "runtime/ClipObject.h"
#include "runtime/RuntimeContext.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

// Plays a picture sequence as a panel in the timed layer: FillStage copies the media's entries and
// durations into the panel's own stage, and the screen manager shows or hides that stage. A show
// command asks the media to play before filling, since the frames exist only once its element is
// built. Every path that lets go of the media must empty the stage first, because the entries
// still belong to the media element.
KitZoomPanel::KitZoomPanel(KVAssetRef* asset, RuntimeObject* owner, int32_t loop, int32_t skip,
                           const std::optional<Point>& position, const Rect& area)
    : AssetPlayerObject(owner, asset, loop, skip, position), fArea(area)
{
}

// The stage goes before the player lets go of the media (1).
KitZoomPanel::~KitZoomPanel() { fStage.RemoveAll(); }

void KitZoomPanel::Prepare()
{
    if (fStage.IsPlaying()) fStage.SetTime(ScaledTime(1000, 0));
}

void KitZoomPanel::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    // The player is deactivated before its stage leaves the screen; without a screen manager only
    // the panel's state is reset.
    AssetPlayerObject::OnDeactivate(event, queue);
    fStage.Stop();
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        screen->ShowTimedElement(*this, 0);
    } else {
        SetState(0);
    }
}

void KitZoomPanel::Hide(ScreenEvent& event, EventQueue& queue)
{
    fStage.RemoveAll();
    AssetPlayerObject::Hide(event, queue);
    fStage.Stop();
}

int32_t KitZoomPanel::SetSuspended(ScreenEvent& event, EventQueue& queue)
{
    const int32_t value = AssetPlayerObject::SetSuspended(event, queue);
    // A hidden panel passes the pause on to the player but leaves its stage on the same frame.
    if (fState != 0) {
        if (value != 0) {
            fStage.StepForward();
        } else {
            fStage.StepBackward();
        }
    }
    return value;
}

void KitZoomPanel::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnCommand(event, queue);
    queue.PostPointerUpdate(1, CurrentRuntimeContext().PointerPosition(), nullptr);
    if (!fStage.IsPlaying()) {
        // The media builds its element on a play request; the hide gives the
        // request back.
        if (event.Value() != 0) RequestPlay(event, queue);
        FillStage();
    }
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        screen->ShowTimedElement(*this, event.Value());
    } else {
        SetState(event.Value());
    }
}

bool KitZoomPanel::IsRunning() const { return const_cast<StageElement&>(fStage).IsPlaying(); }

void KitZoomPanel::FillStage()
{
    // When the media has no picture sequence the stage stays empty, yet it is still placed and
    // invalidated, so frames of an earlier fill do not linger.
    fStage.RemoveAll();
    if (ElementGroup* const frames = GetShownElement(*this)) {
        for (int32_t index = 0; index < frames->Count(); ++index) {
            if (const ElementEntry* const entry = frames->EntryAt(index)) fStage.AddEntry(*entry, frames->DurationAt(index));
        }
    }
    fStage.Place(fArea);
    ItemPart::SetEnabled(fStage, 0);
    fStage.Invalidate();
}

ElementGroup* GetShownElement(const AssetPlayerObject& player)
{
    const ClipObject* const media = player.Media();
    if (media == nullptr || media->BuildStatus() != kBuiltAnimation) return nullptr;
    return dynamic_cast<ElementGroup*>(media->Element());
}
