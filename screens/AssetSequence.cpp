// The asset sequence: a set of asset players played together for an owner,
// with the view's events held back while they play.
#include "screens/AssetSequence.h"

#include <algorithm>
#include <optional>

#include "content/KVAssetRef.h"
#include "core/String.h"
#include "media/DisplayElement.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/ClipObject.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventHolds.h"
#include "screens/EventQueue.h"

namespace {

// A segment that starts less than this much after the previous one ends
// continues it.
constexpr uint32_t kSegmentJoinMilliseconds = 5;
// The event kinds of the view object held back while a sequence plays.
constexpr int32_t kHeldViewEvents[] = {kActivationEvent, kShowEvent, kCommandEvent};

// One stretch of a movie file in milliseconds. MergeSegments uses it as a running total, moving
// fEnd forward as it takes in further players.
struct SegmentOfFile {
    SafeString fName;
    uint32_t fStart = 0;
    uint32_t fEnd = 0;
};

SegmentOfFile SegmentOf(const KVAssetRef& asset)
{
    SegmentOfFile segment;
    segment.fName = asset.GetFileName(&segment.fStart, &segment.fEnd);
    return segment;
}

// The strict start test also guards the unsigned subtraction, which would wrap for a segment that
// starts before the first one ends. With a first end of 1000, a start of 1003 continues it, while
// 1000 and 1005 do not.
bool Continues(const SegmentOfFile& first, const SegmentOfFile& next)
{
    return next.fName.Equals(first.fName) && next.fStart > first.fEnd
           && next.fStart - first.fEnd < kSegmentJoinMilliseconds;
}

}  // namespace

// The kind is copied while the owner is known to exist, so that OnHook15 can look the owner up
// later without reading through a pointer that may have gone stale.
AssetSequence::AssetSequence(RuntimeObject* owner)
    : fOwnerKind(owner != nullptr ? owner->GetKind() : kNoRuntimeKind), fOwner(owner)
{
}

AssetSequence::~AssetSequence()
{
    // Players that were never posted belong to nobody else.
    if (!fPosted) {
        for (AssetPlayerObject* player : fPlayers) delete player;
    }
    fPlayers.clear();
}

// The order of the calls matters, because MergeSegments joins only players that stand next to each
// other in the list.
void AssetSequence::AddAsset(KVAssetRef* asset)
{
    if (asset == nullptr) return;
    fPlayers.push_back(new AssetPlayerObject(this, asset, 0, 1, std::nullopt));
    fCurrent = 0;
}

// After a merge the id of an absorbed segment is no longer found, since only the first player of
// the run stays in the list.
bool AssetSequence::ContainsAssetId(int32_t id) const
{
    for (const AssetPlayerObject* player : fPlayers) {
        if (player->Asset() != nullptr && player->AssetId() == id) return true;
    }
    return false;
}

void AssetSequence::RemoveIdlePlayers(EventQueue& queue)
{
    for (size_t index = 0; index < fPlayers.size();) {
        AssetPlayerObject* player = fPlayers[index];
        // Both conditions are needed: a player that has not been shown yet stays listed even when
        // its state is 0.
        if (player->GetState() != 0 || !player->IsShown()) {
            ++index;
            continue;
        }
        fPlayers.erase(fPlayers.begin() + static_cast<std::ptrdiff_t>(index));
        // Removing an entry before the current one shifts the rest down, so the index moves with
        // it to stay on the same player. The loop index stays put after an erase, because the next
        // player has slid into its place.
        if (fCurrent > index) --fCurrent;
        queue.PostHide(player);
    }
    if (fCurrent > fPlayers.size()) fCurrent = fPlayers.size();
}

// Runs before the players are posted, while the sequence still owns them and may delete the
// absorbed ones. Segments of one file at 0 to 1000, 1003 to 2000 and 2004 to 3000 end as one
// player whose second mark is 3000.
void AssetSequence::MergeSegments()
{
    for (size_t first = 0; first < fPlayers.size(); ++first) {
        const KVAssetRef* asset = fPlayers[first]->Asset();
        if (asset == nullptr) continue;
        SegmentOfFile joined = SegmentOf(*asset);
        while (first + 1 < fPlayers.size()) {
            AssetPlayerObject* next = fPlayers[first + 1];
            if (next->Asset() == nullptr) break;
            const SegmentOfFile segment = SegmentOf(*next->Asset());
            if (!Continues(joined, segment)) break;
            fPlayers[first]->SetSecondMark(Milliseconds(segment.fEnd));
            // The next gap is measured from the new end. Without this, a third segment starting at
            // 2004 would be compared with 1000 and left separate.
            joined.fEnd = segment.fEnd;
            fPlayers.erase(fPlayers.begin() + static_cast<std::ptrdiff_t>(first + 1));
            delete next;
        }
    }
    fCurrent = 0;
}

void AssetSequence::HoldViewEvents()
{
    EventHolds* holds = CurrentRuntimeContext().fEventHolds;
    // fHolding pairs each round of blocks with one round of unblocks. Without a holder it stays
    // false, so a later lift does not release holds that were never taken.
    if (holds == nullptr || fHolding) return;
    for (const int32_t eventKind : kHeldViewEvents) holds->BlockEvent(eventKind, kViewKind);
    fHolding = true;
}

void AssetSequence::LiftViewEvents()
{
    EventHolds* holds = CurrentRuntimeContext().fEventHolds;
    if (holds == nullptr || !fHolding) return;
    for (const int32_t eventKind : kHeldViewEvents) holds->UnblockEvent(eventKind, kViewKind);
    fHolding = false;
}

void AssetSequence::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    // Merging has to come first, since it deletes players, and a deleted one must not be among
    // those attached below.
    MergeSegments();
    RuntimeObject::OnActivate(event, queue);
    for (AssetPlayerObject* player : fPlayers) queue.PostAttach(player);
    // From here on the destructor leaves the players alone.
    fPosted = true;
    fCurrent = 0;
    HoldViewEvents();
}

void AssetSequence::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    LiftViewEvents();
    RuntimeObject::OnDeactivate(event, queue);
}

RuntimeObject* AssetSequence::Show(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject* const shown = RuntimeObject::Show(event, queue);
    for (AssetPlayerObject* player : fPlayers) queue.PostShow(player);
    fCurrent = 0;
    return shown;
}

void AssetSequence::OnHook15(ScreenEvent& event, EventQueue& queue)
{
    // The player that reported leaves the list; a report that names none
    // takes the current one. Taking the current one for a later player's
    // report would hide a player still playing, whose own report then never
    // comes, and the sequence would hold the view for good.
    size_t index = fCurrent;
    const auto* const report = dynamic_cast<const Hook15Event*>(&event);
    if (report != nullptr && report->Reporter() != nullptr) {
        const auto found = std::find(fPlayers.begin(), fPlayers.end(), report->Reporter());
        // A player that is no longer listed has already been dealt with, so a repeated report from
        // it changes nothing.
        if (found == fPlayers.end()) return;
        index = static_cast<size_t>(found - fPlayers.begin());
    }
    if (index < fPlayers.size()) {
        AssetPlayerObject* player = fPlayers[index];
        if (ClipObject* media = player->Media()) {
            if (DisplayElement* element = media->Element()) element->SetActive(false);
        }
        queue.PostHide(player);
        fPlayers.erase(fPlayers.begin() + static_cast<std::ptrdiff_t>(index));
        // When the current player itself leaves, the index is kept and now stands on its
        // successor.
        if (fCurrent > index) --fCurrent;
    }
    // fCurrent starts at 0 and is never raised, so this returns as long as one player is left; the
    // rest runs only once the list is empty.
    if (fCurrent < fPlayers.size()) return;

    LiftViewEvents();
    RuntimeObjectTable* objects = CurrentRuntimeContext().fRuntimeObjects;
    // The owner may have ended while the assets played. The table is asked with the stored kind,
    // and the event is posted only if the owner is still found there.
    if (fOwnerKind != kNoRuntimeKind && fOwner != nullptr && objects != nullptr
        && objects->ContainsInKind(fOwner, fOwnerKind)) {
        queue.Post(new Hook14Event(fOwner));
    }
    EventHolds* holds = CurrentRuntimeContext().fEventHolds;
    // Asked after the lift, so that this sequence's own hold does not count. If the view's
    // commands are still blocked, something else holds them and the pass over the items is
    // skipped.
    const bool commandsHeld = holds != nullptr && holds->IsEventBlocked(kCommandEvent, kViewKind);
    if (!commandsHeld && !IsMovieWaiting() && objects != nullptr) ForEachItem(*objects, 0, queue);
    queue.PostDetach(this);
}
