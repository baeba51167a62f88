#pragma once

// The asset player (kind 27): the live object that plays one asset through
// the asset's shared media object (kind 28), blocks part of the interface
// while a movie plays, and reports the end of its media to its owner; the
// operations that walk the live players; and the one sound kept that a timer
// starts later, which StopSoundAndTimer takes back.
// (1) The player holds one count of its asset for its whole life and one
//     count of the media object from Show until it lets go of it (Hide, the
//     destructor); its first nonzero show-state asks the media for one play
//     of its element, which Hide gives back. Once its element was shown, the
//     element's done callback names this player, until the player lets go of
//     the media or another registration replaces it.
// (2) Input blocks are counted: each player blocks and unblocks its event
//     kinds once, so nested players keep the blocks until the last lets go.
// (3) A player whose stopped or start-pending flag is set is never serviced.

#include <cstdint>
#include <optional>

#include "core/Milliseconds.h"
#include "core/ObjectRef.h"
#include "core/Rect.h"
#include "runtime/RuntimeObject.h"

class ClipObject;
class DisplayElement;
class KVAssetRef;
class KVVariable;
class TimerHandOver;

class AssetPlayerObject : public RuntimeObject {
public:
    // The owner kind of a player without owner.
    static constexpr int32_t kNoOwnerKind = 40;
    // The time marks' value for "not set".
    static constexpr uint32_t kNoTime = 0xFFFFFFFFu;

    // Owner and asset may be null; no position means the player has none.
    AssetPlayerObject(RuntimeObject* owner, KVAssetRef* asset, int32_t loop, int32_t skip,
                      const std::optional<Point>& position);
    ~AssetPlayerObject() override;
    AssetPlayerObject(const AssetPlayerObject&) = delete;
    AssetPlayerObject& operator=(const AssetPlayerObject&) = delete;

    int32_t GetKind() const override { return kAssetPlayerKind; }
    void Prepare() override;
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    // Skipping a clip.
    void OnDoubleClick(ScreenEvent& event, EventQueue& queue) override;
    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    // The end of the media.
    void OnHook15(ScreenEvent& event, EventQueue& queue) override;
    int32_t SetSuspended(ScreenEvent& event, EventQueue& queue) override;
    // The show-state event: 0 takes the element off the screen, another value
    // starts it and puts it up.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    void OnElementEvent(ScreenEvent& event, EventQueue& queue) override;
    SurfacePeer* GetElementLayer() override;
    DisplayElement* GetElementOwner() override;
    DisplayElement** GetElementHolder() override;

    // What the hit test, the event holds and the screen manager ask.
    std::optional<Rect> HitArea() const override;
    std::optional<Rect> CompanionBounds() const override;
    int32_t AssetId() const override;
    bool IsRunning() const override;
    bool StartPending() const override { return fStartPending != 0; }
    int32_t AssetFormat() const override;
    // The held media's element, or null.
    DisplayElement* MediaElement() const override;

    bool IsStartPending() const { return fStartPending != 0; }
    void SetStartPending(int32_t value) { fStartPending = value; }
    RuntimeObject* Owner() const { return fOwner; }
    int32_t OwnerKind() const { return fOwnerKind; }
    // Stores the owner and its kind (kNoOwnerKind for null).
    void SetOwner(RuntimeObject* owner);
    int32_t LoopFlag() const { return fLoop; }
    // Stores the loop flag and answers it.
    int32_t SetLoopFlag(int32_t value);
    int32_t SkipWord() const { return fSkip; }
    int32_t InputBlock() const { return fInputBlock; }
    void SetInputBlockValue(int32_t value) { fInputBlock = value; }
    bool HasPosition() const { return fHasPosition != 0; }
    // The asset's place in the scene.
    Point ScenePosition() const { return fPosition; }
    void SetPosition(const Point& point);
    void ClearPosition();
    Milliseconds ResumeTime() const { return fResumeTime; }
    Milliseconds SecondMark() const { return fSecondMark; }
    void SetResumeTime(const Milliseconds& time) { fResumeTime = time; }
    void SetSecondMark(const Milliseconds& time) { fSecondMark = time; }
    void ClearResumeTime() { fResumeTime = Milliseconds(kNoTime); }
    void ClearSecondMark() { fSecondMark = Milliseconds(kNoTime); }
    bool HasResumeTime() const { return fResumeTime.Value() != kNoTime; }
    bool HasSecondMark() const { return fSecondMark.Value() != kNoTime; }
    bool IsStopped() const { return fStopped; }
    // Passes value to the media's stop and sets the stopped flag.
    void MarkStopped(int32_t value);

    // The asset played; no count added.
    KVAssetRef* Asset() const { return fAsset.Get(); }
    // The media object held, or null.
    ClipObject* Media() const { return fMedia; }
    // Registers this player as the done callback of the held media's element;
    // false without media or element.
    bool SetCompletionCallback();
    // Applies positional sound when the player has a position and its media's
    // open element has an empty frame.
    void UpdatePositionalSound(int32_t force);

protected:
    // Asks the held media, once, to build and play its element; Hide gives
    // the request back.
    void RequestPlay(ScreenEvent& event, EventQueue& queue);

private:
    // Takes back the done callback this player set, when it is still the
    // element's, and forgets the player's handle.
    void ClearCompletionCallback();
    // Clears the done callback and drops the media count.
    void LetGoOfMedia();

    int32_t fOwnerKind = kNoOwnerKind;
    RuntimeObject* fOwner = nullptr;
    ClipObject* fMedia = nullptr;
    // The held media was asked to play; undone when it is let go.
    bool fPlayRequested = false;
    // The element whose done callback names this player, if any.
    DisplayElement* fCallbackElement = nullptr;
    TimerHandOver* fCallbackHandOver = nullptr;
    int32_t fCallbackHandle = 0;
    ObjectRef<KVAssetRef> fAsset;
    int32_t fSkip = 0;
    int32_t fLoop = 0;
    int32_t fInputBlock = 0;
    uint8_t fHasPosition = 0;
    Point fPosition;
    Milliseconds fResumeTime{kNoTime};
    Milliseconds fSecondMark{kNoTime};
    int32_t fStartPending = 0;
    bool fStopped = false;
};

// The media plays a movie of the plain format (23) drawn on no backdrop of
// its own; false for null.
bool IsPlainMovieMedia(const ClipObject* media);
// A live player that is not suspended shows a media element with a non-empty
// frame that has not finished.
bool IsVisibleMovieRunning();

// Steps the running players' elements; flag 0 steps only frameless ones
// (sounds).
void ServiceAssetPlayers(int32_t flag);
// Starts the players whose start is pending: frameless ones at once, visible
// movies in pairs.
void StartPendingPlayers();
// Pauses (flag 1) or resumes (flag 0) the players without a visible frame.
void SetFramelessPlayersSuspended(int32_t flag, EventQueue& queue);
// Keeps the sound a timer starts later (a character's reaction to a gadget):
// the hand-over that holds the timer's wait record, the record's handle and
// the asset the sound plays. One is kept; a later one takes its place.
void SetSoundAndTimer(TimerHandOver* handOver, int32_t wait, int32_t assetId);
// Takes back the sound kept: its wait record is dropped, so the timer starts
// nothing, and a live player of its asset ends. Nothing when none is kept.
void StopSoundAndTimer(EventQueue& queue);
// Whether the first player not shown yet or still to start plays a movie or
// flic.
bool IsMovieWaiting();
// The area the hit test uses for the player: its element's frame, widened to
// the band (0,90)-(640,330) for a 600 by 240 frame; empty without an open
// element.
Rect AssetPlayerHitArea(const AssetPlayerObject& player);
// Plays the stored asset at the scene position, unless a live player plays
// it already.
void PlayAssetAtPosition(int32_t assetId, int32_t horizontal, int32_t vertical, EventQueue& queue);
// Replaces the live object of that runtime id by a player of the asset that
// continues from the old one's place.
void SwitchPlayingAsset(int32_t runtimeId, int32_t assetId, EventQueue& queue);
// Sets the variable to the Character 0 and holds it as the view-state
// variable; null is ignored.
void RegisterViewStateVariable(KVVariable* variable);
// While the view state is 'F', moves a 600-pixel-wide movie onto the view
// stage; then sets the view state to 'a'.
void MoveMovieToSecondSurface(AssetPlayerObject& player);
// Stops the player's open element; flag 1 is a skip, 0 an ordinary end.
void StopPlayerMedia(AssetPlayerObject& player, int32_t flag);
// Detaches the player and tells its live owner the media ended.
void NotifyPlayerOwner(AssetPlayerObject& player, EventQueue& queue);
// The script's stop of a playing asset: a player (kind 27) stops looping and
// is marked stopped; a shared media object (kind 28) ends its loop.
void StopPlayingAsset(RuntimeObject& object);
// Blocks (nonzero) or unblocks (0) the event kinds a movie holds off.
void SetPlayerInputBlock(AssetPlayerObject& player, int32_t value);
