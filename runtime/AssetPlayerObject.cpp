// The asset player (kind 27) and the operations over the live players.

#include "runtime/AssetPlayerObject.h"

#include <memory>
#include <vector>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVVariable.h"
#include "media/DisplayElement.h"
#include "media/HotspotMovieElement.h"
#include "media/MovieCache.h"
#include "media/MovieElement.h"
#include "platform/Timer.h"
#include "runtime/CaptionText.h"
#include "runtime/ClipObject.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/Kind4Object.h"
#include "runtime/PositionalSound.h"
#include "runtime/Preferences.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/TimerHandOver.h"
#include "screens/EventHolds.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"

namespace {

// Asset formats of the played media.
constexpr uint32_t kFlicFormat = 22;
// Plays an asset through a media object that several players may share, from activation to the end
// reported to the owner. Activation posts the show-state, Show fetches the media object, and
// OnCommand then has its element built, sets looping, starts it and registers the completion
// callback. Hook 15 or a skip posts the player's detach and tells the owner. The free functions
// work over the live players in the runtime table: they service them, start waiting movies in
// pairs and suspend sounds. Media references, play requests and event blocks must each be given
// back once.
constexpr uint32_t kPlainMovieFormat = 23;
// The view-state values: a movie waits to move onto the view stage, and it
// was moved.
constexpr int32_t kMoveToStageState = 'F';
constexpr int32_t kMovedToStageState = 'a';
// The content rectangle a full-width movie fills, and the band the hit test
// gives it.
constexpr uint32_t kContentWidth = 600;
constexpr uint32_t kContentHeight = 240;
const Rect kFullWidthBand(0, 90, 640, 330);
// A hidden asset is taken down this long after it was shown.
constexpr uint32_t kHiddenAssetLifeMs = 3000;

bool IsMovieFormat(uint32_t format) { return format == kPlainMovieFormat || format == kFlicFormat; }

uint32_t FormatOfAsset(const KVAssetRef* asset)
{
    const MediaSettings* const settings = CurrentRuntimeContext().fMediaSettings;
    // Without media settings the format is judged by default-built ones, so callers get an answer
    // in either case.
    return settings != nullptr ? GetAssetFormat(*settings, asset) : GetAssetFormat(MediaSettings(), asset);
}

bool IsHiddenAsset(const KVAssetRef* asset) { return asset != nullptr && asset->GetFlag6(); }

// An element without area has no picture; the code below uses this to tell sounds from visible
// media. The element must not be null.
bool HasEmptyFrame(DisplayElement* element) { return element->GetBounds().IsEmpty(); }

// The sound a timer starts later: the hand-over that holds the timer's wait
// record, the record's handle and the asset the sound plays; asset 0 when
// none is kept.
struct TimedSound {
    TimerHandOver* fHandOver = nullptr;
    int32_t fWait = 0;
    int32_t fAsset = 0;
};
TimedSound gTimedSound;

std::vector<AssetPlayerObject*> LivePlayers()
{
    std::vector<AssetPlayerObject*> players;
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return players;
    for (RuntimeObject* object : table->Snapshot(kAssetPlayerKind)) {
        if (auto* const player = dynamic_cast<AssetPlayerObject*>(object)) players.push_back(player);
    }
    return players;
}

// Closes the live hotspot buttons and drops the pending hotspot changes of
// the element (all of them without one).
void ClosePlayerHotspots(DisplayElement* element, EventQueue& queue)
{
    const RuntimeContext& context = CurrentRuntimeContext();
    if (context.fRuntimeObjects != nullptr) RefreshItemList(*context.fRuntimeObjects, kHotspotButtonKind, queue);
    if (context.fRemoveHotspotChanges) context.fRemoveHotspotChanges(element);
}

// Posts the owner of that kind, while it lives, the end of its player's media.
void PostOwnerEnd(AssetPlayerObject& player, EventQueue& queue)
{
    if (player.OwnerKind() == AssetPlayerObject::kNoOwnerKind || player.Owner() == nullptr) return;
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    // The owner is held as a bare pointer that may outlive its object. It is therefore only
    // compared with the live objects of the kind noted when it was set, and the event goes to the
    // live object that matches.
    for (RuntimeObject* object : table->Snapshot(player.OwnerKind())) {
        if (object == player.Owner()) {
            queue.Post(new Hook15Event(object, &player));
            return;
        }
    }
}

// Hands the idle turn the show-state 0 and the detach of the player once the
// hidden asset's life is over.
void RemoveHiddenAssetLater(AssetPlayerObject& player)
{
    TimerHandOver* const handOver = CurrentRuntimeContext().fTimerHandOver;
    if (handOver == nullptr) return;
    auto record = std::make_unique<WaitRecord>();
    record->fObject = std::make_unique<Timer>(Milliseconds(kHiddenAssetLifeMs), false);
    record->fEvents.emplace();
    // The show-state 0 is filed ahead of the deactivation, so the element is taken off the screen
    // before the player ends.
    record->fEvents->push_back(new CommandEvent(0, &player));
    record->fEvents->push_back(new DeactivationEvent(&player));
    // The timer's address is taken before the record is moved away. It is started only after the
    // record is filed, because the fallback below needs the handle.
    Timer* const timer = record->fObject.get();
    const int32_t handle = handOver->AddWaitRecord(std::move(record));
    if (handle == 0) return;
    // A timer that cannot run hands the record over at once.
    if (!timer->Start()) handOver->RegisterWaitObject(handle);
}

// A movie the assets of its file share (the movie cache's) plays on for the
// other players while its live media object runs it.
bool IsSharedElementPlaying(ClipObject& media)
{
    auto* const movie = dynamic_cast<MovieElement*>(media.Element());
    // Being in the cache is not enough: the media object must also be live and playing. Callers
    // leave such an element running instead of stopping it under another player.
    if (movie == nullptr || !TheMovieCache().Contains(movie)) return false;
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr && table->ContainsInKind(&media, kMediaObjectKind) && media.IsPlaying();
}

void ShowPlayerElement(AssetPlayerObject& player, int32_t show)
{
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowAssetPlayer(player, show);
}

}  // namespace

AssetPlayerObject::AssetPlayerObject(RuntimeObject* owner, KVAssetRef* asset, int32_t loop, int32_t skip,
                                     const std::optional<Point>& position)
    : fAsset(asset), fSkip(skip), fLoop(loop)
{
    SetOwner(owner);
    if (position) SetPosition(*position);
}

AssetPlayerObject::~AssetPlayerObject() { LetGoOfMedia(); }

void AssetPlayerObject::Prepare()
{
    if (fMedia != nullptr) fMedia->Prepare();
}

void AssetPlayerObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnActivate(event, queue);
    const RuntimeContext& context = CurrentRuntimeContext();
    // Only a movie without a position takes over the screen: it cancels the caption and calls
    // ForEachItem with 1, which OnDeactivate answers with 0. A hidden movie is not marked as
    // pending, so OnCommand starts it directly.
    if (!fAsset.IsNull() && !HasPosition() && IsMovieFormat(FormatOfAsset(fAsset.Get()))) {
        if (context.fCaptionText != nullptr) context.fCaptionText->Cancel(&queue);
        if (context.fRuntimeObjects != nullptr) ForEachItem(*context.fRuntimeObjects, 1, queue);
        if (!IsHiddenAsset(fAsset.Get())) fStartPending = 1;
    }
    queue.PostPointerUpdate(1, context.PointerPosition(), nullptr);
    queue.PostShowState(1, this);
}

void AssetPlayerObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    SetPlayerInputBlock(*this, 0);
    RuntimeObject::OnDeactivate(event, queue);
    const RuntimeContext& context = CurrentRuntimeContext();
    // Fetched once, before anything is stopped, because the hide step and the hotspot clean-up
    // further down need the same element.
    DisplayElement* const element = MediaElement();
    if (!fAsset.IsNull()) {
        const bool movie = IsMovieFormat(FormatOfAsset(fAsset.Get()));
        MoveMovieToSecondSurface(*this);
        const bool viewHeld = context.fEventHolds != nullptr && context.fEventHolds->IsEventBlocked(kCommandEvent, kViewKind);
        bool resume = true;
        // A movie without a position normally releases the items it held. In the cases listed here
        // the player releases them only if it has no media, or if its media is a movie whose
        // element is missing or closed. A positioned sound with an open element thus leaves them
        // alone.
        if (viewHeld || IsMovieWaiting() || !movie || HasPosition()) {
            // Only a movie that never came to play still holds the items.
            resume = fMedia == nullptr ||
                     ((element == nullptr || !element->IsOpen()) && IsMovieFormat(fMedia->Format()));
        }
        if (resume && context.fRuntimeObjects != nullptr) ForEachItem(*context.fRuntimeObjects, 0, queue);
    }
    if (fMedia != nullptr) {
        // A shared movie that still runs is not stopped, yet this player's showing of it is taken
        // down on the next line.
        if (!IsSharedElementPlaying(*fMedia)) StopPlayerMedia(*this, 0);
        if (element != nullptr) ShowPlayerElement(*this, 0);
    }
    ClosePlayerHotspots(element, queue);
    queue.PostPointerUpdate(1, context.PointerPosition(), nullptr);
    if (context.fPreferences != nullptr && context.fPreferences->ClosedCaptioning() && context.fScreenManager != nullptr) {
        context.fScreenManager->ClearCaptionBand();
    }
    if (context.fRuntimeObjects != nullptr) {
        if (RuntimeObject* const hint = context.fRuntimeObjects->FirstOfKind(kHintIconKind)) {
            queue.PostEventKind23(0, hint, 0);
        }
    }
}

void AssetPlayerObject::OnDoubleClick(ScreenEvent&, EventQueue& queue)
{
    const Preferences* const preferences = CurrentRuntimeContext().fPreferences;
    // Skipping needs both the user's preference and a player created with a non-zero skip value.
    if (preferences == nullptr || !preferences->SkipClips() || fSkip == 0) return;
    MoveMovieToSecondSurface(*this);
    StopPlayerMedia(*this, 1);
    ClosePlayerHotspots(MediaElement(), queue);
    queue.PostDetach(this);
    PostOwnerEnd(*this, queue);
}

RuntimeObject* AssetPlayerObject::Show(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject* const shown = RuntimeObject::Show(event, queue);
    // The new media object is fetched before the old one is let go. If both are the same object,
    // its last reference cannot vanish in between.
    ClipObject* const media =
        GetMediaObject(fAsset.Get(), queue, HasPosition() ? nullptr : GetSecondaryApplicationObject());
    // Comes before the assignment because it empties fMedia and resets the play request; the new
    // object starts without one.
    LetGoOfMedia();
    fMedia = media;
    return shown;
}

void AssetPlayerObject::RequestPlay(ScreenEvent& event, EventQueue& queue)
{
    // One player asks its media to play at most once per media object, so that the single Stop in
    // Hide balances it.
    if (fMedia == nullptr || fPlayRequested) return;
    fMedia->Play(event, queue);
    fPlayRequested = true;
}

void AssetPlayerObject::Hide(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::Hide(event, queue);
    if (fMedia == nullptr) return;
    if (!IsSharedElementPlaying(*fMedia)) StopPlayerMedia(*this, 0);
    // The play request of the show-state is undone here, the lookup's
    // activation by the posted deactivation.
    ClipObject* const media = fMedia;
    // The flag is copied first because LetGoOfMedia resets it, and the extra reference keeps the
    // media object alive until its detach has been posted.
    const bool requested = fPlayRequested;
    media->AddRef();
    LetGoOfMedia();
    if (requested) media->Stop(event, queue);
    queue.PostDetachAndHide(media);
    media->Release();
}

void AssetPlayerObject::OnHook15(ScreenEvent&, EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    // While the player is suspended and the main menu is live, the end of the media is ignored, so
    // the player stays for when play resumes.
    if (IsSuspended() && table != nullptr && table->FirstOfKind(kMainMenuKind) != nullptr) return;
    // For a looping player the end of a pass is not the end of the player. StopPlayingAsset clears
    // the loop flag so that the next end gets past this line.
    if (fLoop != 0) return;
    NotifyPlayerOwner(*this, queue);
}

int32_t AssetPlayerObject::SetSuspended(ScreenEvent& event, EventQueue& queue)
{
    const int32_t value = RuntimeObject::SetSuspended(event, queue);
    DisplayElement* const element = MediaElement();
    // The element is paused or resumed only for a player that is shown and active; the inherited
    // suspended state has changed in any case.
    if (fShown == 0 || fState == 0 || element == nullptr) return value;
    if (value != 0) {
        element->Pause();
    } else {
        element->Resume();
        if (IsMovieFormat(fMedia->Format())) element->Invalidate();
    }
    return value;
}

void AssetPlayerObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnCommand(event, queue);
    if (event.Value() == 0) {
        ShowPlayerElement(*this, 0);
        return;
    }
    // The media object was filed while the player was shown; its element is
    // built now.
    RequestPlay(event, queue);
    DisplayElement* const element = MediaElement();
    // Media that could not be opened would never report an end, so the owner is told at once
    // instead of being left waiting.
    if (element == nullptr || !element->IsOpen()) {
        NotifyPlayerOwner(*this, queue);
        return;
    }
    const RuntimeContext& context = CurrentRuntimeContext();
    if (context.fRuntimeObjects != nullptr) {
        if (auto* const view = dynamic_cast<Kind4Object*>(context.fRuntimeObjects->FirstOfKind(kViewKind))) {
            view->SetSecondObject(nullptr);
        }
    }
    if (fLoop != 0) {
        element->LoopForever();
    } else {
        element->NoLoop();
    }
    // A visible movie still to start waits for StartPendingPlayers, which
    // starts them in pairs.
    if (fStartPending == 0) element->Play(1);
    // Position matters only for sound: an element with a picture is left without this adjustment
    // even when the player has a position.
    if (HasPosition() && HasEmptyFrame(element)) ApplyPositionalSound(this, element, 1);
    ShowPlayerElement(*this, 1);
    SetCompletionCallback();
    SetPlayerInputBlock(*this, 1);
    if (IsHiddenAsset(fAsset.Get())) RemoveHiddenAssetLater(*this);
}

void AssetPlayerObject::OnElementEvent(ScreenEvent& event, EventQueue& queue)
{
    DisplayElement* const element = MediaElement();
    // Events for an element without a picture are dropped, since there is nothing on the screen
    // they could refer to.
    if (element != nullptr && !HasEmptyFrame(element)) RuntimeObject::OnElementEvent(event, queue);
}

SurfacePeer* AssetPlayerObject::GetElementLayer()
{
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    return screen != nullptr ? screen->LayerForObject(*this) : nullptr;
}

DisplayElement* AssetPlayerObject::GetElementOwner() { return GetSecondaryApplicationObject(); }

// The element belongs to the shared media object: the root's Hide must never
// delete it, so the player names no holder.
DisplayElement** AssetPlayerObject::GetElementHolder() { return nullptr; }

std::optional<Rect> AssetPlayerObject::HitArea() const { return AssetPlayerHitArea(*this); }

std::optional<Rect> AssetPlayerObject::CompanionBounds() const
{
    DisplayElement* const element = MediaElement();
    if (element == nullptr) return std::nullopt;
    return element->GetBounds();
}

int32_t AssetPlayerObject::AssetId() const { return fAsset.IsNull() ? 0 : fAsset->fID; }

bool AssetPlayerObject::IsRunning() const
{
    DisplayElement* const element = MediaElement();
    return element != nullptr && element->IsPlaying();
}

int32_t AssetPlayerObject::AssetFormat() const
{
    return static_cast<int32_t>(fMedia != nullptr ? fMedia->Format() : FormatOfAsset(fAsset.Get()));
}

DisplayElement* AssetPlayerObject::MediaElement() const { return fMedia != nullptr ? fMedia->Element() : nullptr; }

void AssetPlayerObject::SetOwner(RuntimeObject* owner)
{
    fOwner = owner;
    fOwnerKind = owner != nullptr ? owner->GetKind() : kNoOwnerKind;
}

int32_t AssetPlayerObject::SetLoopFlag(int32_t value)
{
    fLoop = value;
    return fLoop;
}

void AssetPlayerObject::SetPosition(const Point& point)
{
    fPosition = point;
    fHasPosition = 1;
}

void AssetPlayerObject::ClearPosition()
{
    fPosition = Point();
    fHasPosition = 0;
}

void AssetPlayerObject::MarkStopped(int32_t value)
{
    // The loop is ended rather than the element stopped. From here on ServiceAssetPlayers passes
    // this player over, even while its element is still playing.
    if (fMedia != nullptr) fMedia->EndLoop(value != 0);
    fStopped = true;
}

bool AssetPlayerObject::SetCompletionCallback()
{
    DisplayElement* const element = MediaElement();
    TimerHandOver* const handOver = CurrentRuntimeContext().fTimerHandOver;
    if (element == nullptr || handOver == nullptr) return false;
    if (fCallbackElement == element && fCallbackHandle != 0) {
        // Registered before: register again, in case another player's
        // registration replaced it on the shared element.
        return element->SetDoneCallback(&StorePlayerDone, static_cast<uintptr_t>(fCallbackHandle));
    }
    ClearCompletionCallback();
    // The element is given a handle, not the player's address. ClearCompletionCallback, which the
    // destructor reaches through LetGoOfMedia, makes the hand-over forget that handle before the
    // player is gone.
    fCallbackHandle = handOver->WatchPlayer(this);
    fCallbackElement = element;
    fCallbackHandOver = handOver;
    return element->SetDoneCallback(&StorePlayerDone, static_cast<uintptr_t>(fCallbackHandle));
}

void AssetPlayerObject::UpdatePositionalSound(int32_t force)
{
    DisplayElement* const element = MediaElement();
    if (!HasPosition() || element == nullptr || !element->IsOpen() || !HasEmptyFrame(element)) return;
    ApplyPositionalSound(this, element, force);
}

void AssetPlayerObject::ClearCompletionCallback()
{
    if (fCallbackElement != nullptr) {
        // The function and handle identify this player's own registration, as another player may
        // have registered on the shared element since.
        fCallbackElement->ClearDoneCallbackOf(&StorePlayerDone, static_cast<uintptr_t>(fCallbackHandle));
    }
    if (fCallbackHandOver != nullptr && fCallbackHandle != 0) fCallbackHandOver->ForgetPlayer(fCallbackHandle);
    fCallbackElement = nullptr;
    fCallbackHandOver = nullptr;
    fCallbackHandle = 0;
}

void AssetPlayerObject::LetGoOfMedia()
{
    ClearCompletionCallback();
    if (fMedia == nullptr) return;
    ClipObject* const media = fMedia;
    // The fields are cleared before Release, so code reached from the release finds a player
    // without media rather than a dying pointer.
    fMedia = nullptr;
    fPlayRequested = false;
    media->Release();
}

bool IsPlainMovieMedia(const ClipObject* media)
{
    return media != nullptr && media->Format() == kPlainMovieFormat && media->Backdrop() == nullptr;
}

bool IsVisibleMovieRunning()
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return false;
    for (RuntimeObject* player : table->Snapshot(kAssetPlayerKind)) {
        if (player->IsSuspended()) continue;
        DisplayElement* const element = player->MediaElement();
        // Any element with a picture counts, whatever its format, and the test is that it is not
        // done, not that it is playing at this moment.
        if (element != nullptr && !element->GetBounds().IsEmpty() && !element->IsDone()) return true;
    }
    return false;
}

void ServiceAssetPlayers(int32_t flag)
{
    for (AssetPlayerObject* player : LivePlayers()) {
        if (player->IsSuspended() || player->IsStartPending() || player->IsStopped()) continue;
        DisplayElement* const element = player->MediaElement();
        if (element == nullptr || !element->IsPlaying()) continue;
        // Flag 0 services only the sounds; any other value services the visible elements as well.
        if (flag == 0 && !HasEmptyFrame(element)) continue;
        element->Task(Milliseconds(0));
    }
}

void StartPendingPlayers()
{
    DisplayElement* heldBack = nullptr;
    for (AssetPlayerObject* player : LivePlayers()) {
        if (!player->IsStartPending() || player->GetState() == 0 || player->IsSuspended()) continue;
        // Cleared before the element is looked at, because ServiceAssetPlayers skips pending
        // players and the call at the end must reach the ones started here.
        player->SetStartPending(0);
        DisplayElement* const element = player->MediaElement();
        if (element == nullptr) continue;
        if (HasEmptyFrame(element)) {
            element->Play(1);
            element->Task(Milliseconds(0));
        } else if (heldBack == nullptr) {
            heldBack = element;
        } else {
            heldBack->Play(1);
            heldBack->Task(Milliseconds(0));
            element->Play(1);
            element->Task(Milliseconds(0));
            heldBack = nullptr;
        }
    }
    if (heldBack == nullptr) return;
    heldBack->Play(1);
    // A movie left without a partner is started alone, and then all running players are serviced,
    // not just this one.
    ServiceAssetPlayers(1);
}

void SetFramelessPlayersSuspended(int32_t flag, EventQueue& queue)
{
    for (AssetPlayerObject* player : LivePlayers()) {
        DisplayElement* const element = player->MediaElement();
        // A player that has no element yet is treated like a sound and may be suspended too.
        if (element != nullptr && !HasEmptyFrame(element)) continue;
        if (flag == 1 && player->GetState() != 0) queue.PostPause(1, player);
        if (flag == 0 && player->IsSuspended()) queue.PostPause(0, player);
    }
}

void SetSoundAndTimer(TimerHandOver* handOver, int32_t wait, int32_t assetId)
{
    gTimedSound = {handOver, wait, assetId};
}

void StopSoundAndTimer(EventQueue& queue)
{
    // The record is copied and cleared before it is used, so a second call finds asset 0 and does
    // nothing.
    const TimedSound sound = gTimedSound;
    gTimedSound = {};
    if (sound.fAsset == 0) return;
    // Only the hand-over in use holds the record: one kept from an earlier
    // application is not touched.
    if (sound.fHandOver != nullptr && sound.fHandOver == CurrentRuntimeContext().fTimerHandOver) {
        sound.fHandOver->DropWaitRecord(sound.fWait);
    }
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    RuntimeObject* const player = table != nullptr ? table->FindAssetPlayerById(sound.fAsset) : nullptr;
    if (player != nullptr) queue.PostDetachAndHide(player);
}

bool IsMovieWaiting()
{
    for (AssetPlayerObject* player : LivePlayers()) {
        if (player->Asset() == nullptr) continue;
        // The first player that is not shown or still to start settles the answer by its format;
        // players after it are not looked at.
        if (!player->IsShown() || player->IsStartPending()) return IsMovieFormat(FormatOfAsset(player->Asset()));
    }
    return false;
}

Rect AssetPlayerHitArea(const AssetPlayerObject& player)
{
    DisplayElement* const element = player.MediaElement();
    if (element == nullptr || !element->IsOpen()) return Rect();
    const Rect frame = element->GetBounds();
    // A 600 by 240 movie answers in a band 640 wide that runs from 90 to 330, which is again 240
    // high. Every other open element answers in its own frame.
    if (!frame.IsEmpty() && frame.Width() == kContentWidth && frame.Height() == kContentHeight) return kFullWidthBand;
    return frame;
}

void PlayAssetAtPosition(int32_t assetId, int32_t horizontal, int32_t vertical, EventQueue& queue)
{
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    if (asset.IsNull()) return;
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table != nullptr && table->FindAssetPlayerFor(asset.Get()) != nullptr) return;
    // Neither looping nor skippable, and without an owner: the asset plays once, a double click
    // does not end it, and nobody is told when it is over.
    queue.PostAttach(new AssetPlayerObject(nullptr, asset.Get(), 0, 0, Point(horizontal, vertical)));
}

void SwitchPlayingAsset(int32_t runtimeId, int32_t assetId, EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    RuntimeObject* const old = table != nullptr ? table->FindAssetPlayerById(runtimeId) : nullptr;
    if (old == nullptr) return;
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    auto* const player = new AssetPlayerObject(nullptr, asset.Get(), 0, 1, std::nullopt);
    DisplayElement* const element = old->MediaElement();
    if (element != nullptr) {
        // The new movie goes on from the old one's place, up to the end of
        // the old one's play range when it has one.
        player->SetResumeTime(element->CurrentTime().ToMilliseconds());
        ScaledTime start = element->CurrentTime();
        ScaledTime end = start;
        // The selection overwrites both marks when there is one; an end of 0 counts as no range,
        // and the new player then gets no second mark.
        if (element->GetSelection(start, end) && end.Count() != 0) player->SetSecondMark(end.ToMilliseconds());
    }
    // The new player is posted first. When the old one deactivates, a new movie can already be
    // waiting, and IsMovieWaiting then keeps the screen items held across the switch.
    queue.PostAttach(player);
    queue.PostDetach(old);
}

void RegisterViewStateVariable(KVVariable* variable)
{
    if (variable == nullptr) return;
    // Zero is neither of the two view-state values above, so the variable starts without asking
    // for a move.
    variable->SetCharacter(0);
    TheRegisteredVariables().Hold(RegisteredVariables::kViewState, variable);
}

void MoveMovieToSecondSurface(AssetPlayerObject& player)
{
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    if (screen == nullptr || screen->ViewStateValue() != kMoveToStageState) return;
    DisplayElement* const element = player.MediaElement();
    // Only an element of full content width is moved, but the state changes either way, so one
    // request is used up by the first player that gets here.
    if (element != nullptr && element->GetBounds().Width() == kContentWidth) {
        element->SetTargetElement(&ViewStage());
        const Rect frame = element->GetBounds();
        // Keeps the size and moves the origin to 0, 0, because the element now lies on the view
        // stage instead of its former target.
        element->SetBounds(Rect(0, 0, frame.Width(), frame.Height()));
        element->Invalidate();
        element->Task(Milliseconds(0));
    }
    screen->SetViewStateValue(kMovedToStageState);
}

void StopPlayerMedia(AssetPlayerObject& player, int32_t flag)
{
    DisplayElement* const element = player.MediaElement();
    if (element == nullptr || !element->IsOpen()) return;
    // Media() cannot be null here: the element was reached through it.
    switch (player.Media()->BuildStatus()) {
        case kBuiltMovie:
            // A skipped clip ends for good: a looping one does not come back.
            if (flag != 0) element->NoLoop();
            element->Stop();
            break;
        case kBuiltAnimation:
            element->Stop();
            break;
        default:
            // A still picture or a text has nothing to stop.
            break;
    }
    if (!IsHiddenAsset(player.Media()->Asset())) element->SetActive(false);
}

void NotifyPlayerOwner(AssetPlayerObject& player, EventQueue& queue)
{
    // The detach is posted ahead of the owner's event, so the player's end is queued before the
    // owner can react to it.
    queue.PostDetach(&player);
    PostOwnerEnd(player, queue);
}

void StopPlayingAsset(RuntimeObject& object)
{
    if (auto* const player = dynamic_cast<AssetPlayerObject*>(&object)) {
        // The sound or movie is not cut off: with the loop flag at 0, the next end of the media
        // passes OnHook15 and detaches the player.
        player->SetLoopFlag(0);
        player->MarkStopped(0);
    } else if (auto* const media = dynamic_cast<ClipObject*>(&object)) {
        media->EndLoop(false);
    }
}

void SetPlayerInputBlock(AssetPlayerObject& player, int32_t value)
{
    // A repeated value does nothing, so each block is taken once and given back once. OnDeactivate
    // can pass 0 even if OnCommand never got as far as blocking. Formats other than movies do not
    // block at all.
    if (value == player.InputBlock() || !IsMovieFormat(FormatOfAsset(player.Asset()))) return;
    EventHolds* const holds = CurrentRuntimeContext().fEventHolds;
    if (holds != nullptr) {
        const bool hidden = IsHiddenAsset(player.Asset());
        const auto apply = [holds, value](int32_t eventKind, int32_t runtimeKind) {
            if (value != 0) {
                holds->BlockEvent(eventKind, runtimeKind);
            } else {
                holds->UnblockEvent(eventKind, runtimeKind);
            }
        };
        // A hidden movie also holds back the activation and showing of other asset players; a
        // visible one blocks only their show-states. Events for the view are blocked in both
        // cases.
        if (hidden) {
            apply(kActivationEvent, kAssetPlayerKind);
            apply(kShowEvent, kAssetPlayerKind);
        }
        apply(kCommandEvent, kAssetPlayerKind);
        apply(kActivationEvent, kViewKind);
        apply(kShowEvent, kViewKind);
        apply(kCommandEvent, kViewKind);
    }
    // Recorded even without event holds, because the comparison at the top relies on the last
    // value asked for.
    player.SetInputBlockValue(value);
}
