// The hold table, the hold switch and the suppressed event kinds.
#include "screens/EventHolds.h"

#include "runtime/RuntimeObject.h"

void EventHolds::BlockEvent(int32_t eventKind, int32_t runtimeKind)
{
    // The range test has to come before the cast: a negative kind turned into size_t would index
    // far past the table.
    if (!IsEventKind(eventKind)) return;
    Row& row = fCounts[static_cast<size_t>(eventKind)];
    if (runtimeKind == kEveryRuntimeKind) {
        // Each column is raised by itself, so a hold on every kind can later be lifted for one:
        // after blocking event kind 3 for every kind and unblocking it for kind 5, column 5 is
        // back at 0 and the others stay at 1.
        for (int32_t& count : row) ++count;
    } else if (IsRuntimeKind(runtimeKind)) {
        ++row[static_cast<size_t>(runtimeKind)];
    }
}

void EventHolds::UnblockEvent(int32_t eventKind, int32_t runtimeKind)
{
    if (!IsEventKind(eventKind)) return;
    Row& row = fCounts[static_cast<size_t>(eventKind)];
    // Stopping at 0 keeps a surplus unblock from cancelling a later block.
    const auto lower = [](int32_t& count) {
        if (count > 0) --count;
    };
    if (runtimeKind == kEveryRuntimeKind) {
        for (int32_t& count : row) lower(count);
    } else if (IsRuntimeKind(runtimeKind)) {
        lower(row[static_cast<size_t>(runtimeKind)]);
    }
}

int32_t EventHolds::Count(int32_t eventKind, int32_t runtimeKind) const
{
    if (runtimeKind == kEveryRuntimeKind) runtimeKind = 0;
    if (!IsEventKind(eventKind) || !IsRuntimeKind(runtimeKind)) return 0;
    return fCounts[static_cast<size_t>(eventKind)][static_cast<size_t>(runtimeKind)];
}

bool EventHolds::IsEventBlocked(int32_t eventKind, int32_t runtimeKind) const
{
    return Count(eventKind, runtimeKind) != 0;
}

void EventHolds::ClearEventHolds() { fCounts = {}; }

bool EventHolds::IsHeld(const ScreenEvent& event) const
{
    const RuntimeObject* const target = event.GetTarget();
    // An event without a target is looked up in column 0.
    if (target == nullptr) return Count(event.GetKind(), 0) > 0;
    if (Count(event.GetKind(), target->GetKind()) == 0) return false;
    // The empty-area exception applies only while the switch is on; with it off, a count above 0
    // is enough to hold an asset player's event.
    if (!IsHoldSwitchOn()) return true;
    if (target->GetKind() != kAssetPlayerKind) return true;
    const std::optional<Rect> bounds = target->CompanionBounds();
    // A player that has no bounds to give stays held; only bounds that are present and empty let
    // its event through.
    if (!bounds) return true;
    return !bounds->IsEmpty();
}

void EventHolds::SuppressInputEvents(int32_t flag)
{
    constexpr uint32_t kInputKinds = 0x7FCu;  // kinds 2 to 10
    fSuppressed = flag != 0 ? (fSuppressed | kInputKinds) : (fSuppressed & ~kInputKinds);
}

bool EventHolds::IsSuppressed(const ScreenEvent& event) const
{
    const int32_t kind = event.GetKind();
    // The range is tested before the shift, because shifting a 32-bit value by a negative count or
    // by 32 or more is undefined.
    return kind >= 0 && kind < 32 && (fSuppressed & (1u << kind)) != 0;
}
