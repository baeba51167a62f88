#pragma once

// What keeps queued events from being delivered: the hold table, which keeps
// events of one kind for objects of one kind waiting in the queue, the hold
// switch that gadget code sets, and the set of suppressed event kinds, which
// the input turn deletes undelivered.
// (1) A count never goes below 0, and a kind outside the table's rows or
//     columns changes nothing and holds nothing; runtime kind 41 stands for
//     every column of a row (and for column 0 when asked).
// (2) An asset player whose media has an empty area is never held back.

#include <array>
#include <cstdint>

#include "runtime/RuntimeKinds.h"
#include "screens/ScreenEvent.h"

class EventHolds {
public:
    EventHolds() = default;

    void BlockEvent(int32_t eventKind, int32_t runtimeKind);
    void UnblockEvent(int32_t eventKind, int32_t runtimeKind);
    bool IsEventBlocked(int32_t eventKind, int32_t runtimeKind) const;
    int32_t Count(int32_t eventKind, int32_t runtimeKind) const;
    void ClearEventHolds();
    // Whether the input turn leaves the event queued for a later turn.
    bool IsHeld(const ScreenEvent& event) const;

    // Sets (nonzero) or clears the bits of the input kinds 2 to 10 together.
    void SuppressInputEvents(int32_t flag);
    bool IsSuppressed(const ScreenEvent& event) const;

    void SetHoldSwitch(bool on) { fHoldSwitch = on ? 1 : 0; }
    bool IsHoldSwitchOn() const { return fHoldSwitch != 0; }

private:
    using Row = std::array<int32_t, kRuntimeKindCount>;

    static bool IsEventKind(int32_t kind) { return kind >= 0 && kind < kScreenEventKindCount; }

    std::array<Row, kScreenEventKindCount> fCounts{};
    uint32_t fSuppressed = 0;
    int32_t fHoldSwitch = 0;
};
