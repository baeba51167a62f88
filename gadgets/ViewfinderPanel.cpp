// The viewfinder panel, the camera's count and the photos it takes.
#include "gadgets/ViewfinderPanel.h"

#include <string>

#include "app/AssetPresentation.h"
#include "content/AssetFormat.h"
#include "content/EventArgs.h"
#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVPhoto.h"
#include "core/Color.h"
#include "core/LayoutConstants.h"
#include "core/ObjectRef.h"
#include "core/PixelFormat.h"
#include "media/AssetPlaying.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/CharacterObject.h"
#include "runtime/ClipObject.h"
#include "runtime/GameStateHolder.h"
#include "runtime/Kind4Object.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeKinds.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/Triggers.h"
#include "screens/CaptionTextSwitch.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// The counter's colours.
constexpr uint32_t kCounterTextColour = 6;
constexpr uint32_t kCounterSecondColour = 18;
constexpr uint32_t kCounterBoxColour = 3;
// The whole-asset frame of a photo the script takes.
const Rect kWholeAssetFrame(0, 0, 300, 240);

// The values index RegisteredAssets().fCameraAssets directly, so they must keep the order in which
// that array holds the panel picture, the shutter sound and the full sound.
enum CameraAsset : size_t { kPanelAsset = 0, kShutterAsset = 1, kFullAsset = 2 };

int32_t CameraAssetId(CameraAsset which) { return RegisteredAssets().fCameraAssets[which]; }

// Without a game state holder the count reads as 0, so the capacity tests in this file then treat
// the camera as empty.
uint32_t PhotoCount()
{
    const GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    return holder != nullptr ? holder->GetPhotoCount() : 0;
}

// Called only after StorePhoto has succeeded, so that the count rises with photos really stored.
// The capacity is tested again here, which keeps the limit whoever calls: 23 becomes 24, and 24
// stays 24.
void CountOnePhoto()
{
    GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    if (holder != nullptr && holder->GetPhotoCount() < kCameraCapacity) {
        holder->SetPhotoCount(holder->GetPhotoCount() + 1);
    }
}

// The disc is narrowed to the one byte that StorePhoto puts into the photo, and is 0 when there
// are no media settings.
uint8_t CurrentDisc()
{
    const MediaSettings* const settings = CurrentRuntimeContext().fMediaSettings;
    return static_cast<uint8_t>(settings != nullptr ? settings->CurrentDisc() : 0);
}

// The asset's media file, with the position it starts at.
Path AssetFile(const KVAssetRef& asset, uint32_t* position)
{
    *position = 0;
    const MediaSettings* const settings = CurrentRuntimeContext().fMediaSettings;
    // The caller gets an empty path here, together with the position 0 set above.
    if (settings == nullptr) return Path();
    uint32_t end = 0;
    return Path(LocateAssetFile(*settings, &asset, position, &end));
}

// Adds the photo to the saved-state store; false when no store is open.
bool StorePhoto(KVAssetRef& asset, const Path& path, const Rect& frame, uint32_t time)
{
    GameDatabase* const database = CurrentGameDatabase();
    // The photo goes into the state store, so without an open one nothing is kept. The callers
    // pass the false on or leave the count as it is.
    if (database == nullptr || !database->IsStateOpen()) return false;
    ObjectRef<KVPhoto> photo(new KVPhoto(&asset, path, frame, time, CurrentDisc()), kAdoptRef);
    database->StateStore().AddObject(photo.Get(), 1, 0);
    return true;
}

// Stops the clip's element, or plays it again from its start.
void StopClip(ClipObject* clip)
{
    // A clip can be there before it has an element; then there is nothing to stop.
    if (clip != nullptr && clip->Element() != nullptr) clip->Element()->Stop();
}

// A clip that has no element yet is started through Play with the event and queue; one that has an
// element is rewound directly.
void RestartClip(ClipObject* clip, ScreenEvent& event, EventQueue& queue)
{
    if (clip == nullptr) return;
    DisplayElement* const element = clip->Element();
    if (element == nullptr) {
        clip->Play(event, queue);
        return;
    }
    // Stop and rewind come before Play so that a click in the middle of the sound starts it over
    // instead of letting it run on.
    element->Stop();
    element->GoToStart();
    element->Play(1);
}

// An object without an area never overlaps. The comparison is strict, so touching edges do not
// count: a frame ending at 100 and an area starting at 100 share a strip from 100 to 100, which
// has no width.
bool Overlaps(const Rect& frame, const std::optional<Rect>& area)
{
    if (!area) return false;
    const Rect common = Rect::Overlap(frame, *area);
    return common.left < common.right && common.top < common.bottom;
}

// Fires the Mouse Click triggers of the live objects of the kind, with a
// definition, whose area overlaps the frame, up to the first whose triggers
// ran: one without any does not hide those behind it.
void ClickFirstUnder(int32_t kind, const Rect& frame, const EventArgs& args, EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    // Objects are tried in the order the snapshot lists them, and that order decides which of two
    // overlapping objects gets the click.
    for (RuntimeObject* object : table->Snapshot(kind)) {
        auto* const triggered = dynamic_cast<TriggeredObject*>(object);
        if (triggered == nullptr || triggered->GetDefinition() == nullptr) continue;
        if (!Overlaps(frame, object->HitArea())) continue;
        if (FireTriggers(*triggered, queue, args, 0)) return;
    }
}

// The first character in view whose second reaction is not playing yet
// plays it.
void PlayFirstReaction(EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    for (RuntimeObject* object : table->Snapshot(kCharacterKind)) {
        auto* const character = dynamic_cast<CharacterObject*>(object);
        if (character == nullptr || character->GetDefinition() == nullptr) continue;
        KVAssetRef* const reaction = character->GetPointerAsset(2);
        // A character whose reaction already has a player is passed over. With two characters, one
        // click starts the first one's reaction, and a click while that still plays starts the
        // second one's. Unlike ClickFirstUnder, this asks for no overlap with the frame.
        if (reaction == nullptr || table->FindAssetPlayerFor(reaction) != nullptr) continue;
        queue.PostAttach(new AssetPlayerObject(nullptr, reaction, 0, 1, std::nullopt));
        return;
    }
}

}  // namespace

// The band set here is what Frame falls back on while the stage has no bounds.
ViewfinderPanel::ViewfinderPanel(int32_t armed) : fArmed(armed) { SetBounds(kLayoutBand); }

// No event or queue is at hand here, so the players are only released, neither detached nor
// stopped.
ViewfinderPanel::~ViewfinderPanel() { LetPlayersGo(nullptr, nullptr); }

// Each step runs only if the caller has what it needs: detaching takes the queue, stopping takes
// both. The release comes last because the steps before it still use the clip, and the cleared
// pointer makes a second call harmless, as when the destructor follows Hide.
void ViewfinderPanel::LetPlayersGo(ScreenEvent* event, EventQueue* queue)
{
    // The loop goes over the addresses of the two members, so that clearing through the pointer
    // clears the member itself.
    for (ClipObject** player : {&fShutter, &fFull}) {
        if (*player == nullptr) continue;
        if (queue != nullptr) queue->PostDetachAndHide(*player);
        if (event != nullptr && queue != nullptr) (*player)->Stop(*event, *queue);
        (*player)->Release();
        *player = nullptr;
    }
}

void ViewfinderPanel::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    SetCaptionTextsRunning(0, queue);
    ViewfinderPanelBase::OnActivate(event, queue);
    queue.PostShowState(1, this);
}

// Undoes OnActivate in the opposite order: the base first, then the caption texts run again.
void ViewfinderPanel::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    ViewfinderPanelBase::OnDeactivate(event, queue);
    SetCaptionTextsRunning(1, queue);
}

void ViewfinderPanel::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    if (fArmed != 0) ShootViewfinder(*this, event, queue);
}

RuntimeObject* ViewfinderPanel::Show(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject* const shown = ViewfinderPanelBase::Show(event, queue);
    if (fArmed == 0) return shown;
    // Show can come again without a Hide between; letting the old players go first keeps their
    // counts from being lost when the members are overwritten.
    LetPlayersGo(&event, &queue);
    fShutter = PlayAssetReference(CameraAssetId(kShutterAsset), queue, nullptr);
    fFull = PlayAssetReference(CameraAssetId(kFullAsset), queue, nullptr);
    fCounterText.SetText(String(std::to_string(CameraExposuresLeft()).c_str()));
    fCounterText.SetColor(Color::FromStandard(kCounterTextColour));
    fCounterText.SetSecondColor(Color::FromStandard(kCounterSecondColour));
    fCounterText.SetFont(Font());
    // The box is filled once here; DrawCounter then only copies it onto the picture.
    Element::FillRectColor(fCounterBox, Color::FromStandard(kCounterBoxColour), kCounterBox,
                           PixelDepth(PixelDepth::kScreen));
    return shown;
}

void ViewfinderPanel::Hide(ScreenEvent& event, EventQueue& queue)
{
    ViewfinderPanelBase::Hide(event, queue);
    LetPlayersGo(&event, &queue);
}

void ViewfinderPanel::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    ViewfinderPanelBase::OnCommand(event, queue);
    // The counter is drawn before the screen is asked to show the panel, so that the picture
    // already carries the number.
    if (event.Code() != 0 && fArmed != 0) DrawCounter();
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        screen->ShowViewfinderPanel(*this, Stage(), event.Code());
    }
}

int32_t ViewfinderPanel::PanelAsset() const { return CameraAssetId(kPanelAsset); }

Rect ViewfinderPanel::Frame()
{
    const Rect stage = Stage()->GetBounds();
    if (stage.IsEmpty()) return Bounds();
    return stage;
}

// ShootViewfinder calls this before it takes the photo, so the count is the one before the click.
// With 23 photos the click that takes the 24th still plays the shutter; the next one plays the
// full sound.
void ViewfinderPanel::SwitchShutterAssets(ScreenEvent& event, EventQueue& queue)
{
    if (PhotoCount() >= kCameraCapacity) {
        StopClip(fShutter);
        RestartClip(fFull, event, queue);
    } else {
        StopClip(fFull);
        RestartClip(fShutter, event, queue);
    }
}

void ViewfinderPanel::DrawCounter()
{
    fCounterText.SetText(String(std::to_string(CameraExposuresLeft()).c_str()));
    DisplayElement* const picture = MediaElement();
    // Until the picture has a surface there is nothing to draw on, but the text set above is kept.
    if (picture == nullptr || !picture->HasSurface() || picture->SurfaceOf() == nullptr) return;
    SurfaceRef& target = *picture->SurfaceOf();
    Rect placed = kCounterBox;
    placed.Offset(kCounterCorner);
    Rect region = picture->GetBounds();
    // Drawing on the surface counts from the picture's own corner, so its bounds are moved to the
    // origin before the box at 3, 5 to 28, 30 is clipped to them.
    region.MoveToOrigin();
    const Rect clipped = Rect::Overlap(placed, region);
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return;
    Rect source = clipped;
    // The clipped part is moved back into the box's own coordinates. On a picture 20 wide the box
    // is cut to 3..20, which makes the source 0..17.
    source.Offset(-kCounterCorner);
    // The box goes first: it covers the number drawn before, and the new text is then put on top.
    fCounterBox.Draw(target, source, clipped, RegionHolder());
    const Rect text = fCounterText.Frame();
    Rect textPlaced = text;
    textPlaced.Offset(kCounterCorner);
    fCounterText.Draw(target, text, textPlaced, RegionHolder());
    picture->InvalidateRect(clipped);
}

// The subtraction is unsigned and relies on the count not passing 24, which CountOnePhoto sees to.
// Five photos leave 19.
int32_t CameraExposuresLeft() { return static_cast<int32_t>(kCameraCapacity - PhotoCount()); }

void TakePhotoOfAsset(int32_t assetRefId)
{
    if (PhotoCount() >= kCameraCapacity) return;
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetRefId);
    if (asset.IsNull()) return;
    uint32_t position = 0;
    const Path path = AssetFile(*asset.Get(), &position);
    // No playback is involved here, so the photo's time is the position at which the asset starts
    // in its file, and only for kPicFlic; other formats get 0.
    const uint32_t time = asset->GetFormat() == AssetFormat::kPicFlic ? position : 0;
    if (StorePhoto(*asset.Get(), path, kWholeAssetFrame, time)) CountOnePhoto();
}

Rect PhotoFrameInBand(const Rect& frame)
{
    Rect placed = frame;
    placed.Offset(-kLayoutInset.TopLeft());
    if (placed.left < 0) {
        placed.Offset(Point(-placed.left, 0));
    } else if (placed.right > kLayoutValue600) {
        placed.Offset(Point(kLayoutValue600 - placed.right, 0));
    }
    placed.top = 0;
    placed.bottom = kLayoutInset.bottom - kLayoutInset.top;
    return placed;
}

bool CaptureViewfinderPhoto(ViewfinderPanel& panel)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return false;
    KVAssetRef* asset = nullptr;
    DisplayElement* element = nullptr;
    for (RuntimeObject* object : table->Snapshot(kAssetPlayerKind)) {
        auto* const player = dynamic_cast<AssetPlayerObject*>(object);
        // Players that are not running or have yet to start show nothing to photograph. The first
        // one left that has a frame which is not empty wins over the view behind it.
        if (player == nullptr || player->GetState() == 0 || player->StartPending()) continue;
        const std::optional<Rect> frame = player->CompanionBounds();
        if (!frame || frame->IsEmpty()) continue;
        asset = player->Asset();
        element = player->MediaElement();
        break;
    }
    // The view's own clip is used when no player qualified, and also when the chosen player has no
    // element.
    if (element == nullptr) {
        auto* const view = dynamic_cast<Kind4Object*>(table->FirstOfKind(kViewKind));
        ClipObject* const media = view != nullptr ? view->MediaObject() : nullptr;
        if (media != nullptr) {
            asset = media->Asset();
            element = media->Element();
        }
    }
    if (element == nullptr || asset == nullptr) return false;
    // The time is read from the element at the click, so the photo records the moment then shown.
    const uint32_t time = element->CurrentTime().Count();
    uint32_t position = 0;
    const Path path = AssetFile(*asset, &position);
    return StorePhoto(*asset, path, PhotoFrameInBand(panel.Frame()), time);
}

void ShootViewfinder(ViewfinderPanel& panel, ScreenEvent& event, EventQueue& queue)
{
    panel.SwitchShutterAssets(event, queue);
    // Only the photo and the counter depend on free room. The click is passed on below even when
    // the camera is full.
    if (PhotoCount() < kCameraCapacity) {
        if (CaptureViewfinderPhoto(panel)) CountOnePhoto();
        panel.DrawCounter();
    }
    EventArgs args;
    event.MakeEventArgs(args);
    const Rect frame = panel.Frame();
    // Characters and explorable areas are tried separately, so a click that ran a character's
    // triggers can also run those of an area under the same frame.
    ClickFirstUnder(kCharacterKind, frame, args, queue);
    ClickFirstUnder(kExplorableAreaKind, frame, args, queue);
    PlayFirstReaction(queue);
}
