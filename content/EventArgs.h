#pragma once

#include <cstdint>

#include "collections/InlineArray.h"
#include "core/String.h"

// The parameter values that come with a script event, the reference by which
// a script operand names one of them, and the names and counts of each event
// type's parameters.
//
// (1) An event carries at most five values; an index of five or more reads 0
//     and writes nothing, so no caller reaches past the array's room.
// (2) A value the event did not supply (an index at or past the count) reads
//     0, the same as a read with no trigger running.
class KVTrigger;

// One parameter of an event, by its index within the event.
class EventParamRef {
public:
    EventParamRef() = default;
    explicit EventParamRef(uint32_t index) : fIndex(index) {}
    EventParamRef(const EventParamRef&) = default;
    EventParamRef& operator=(const EventParamRef&) = default;
    virtual ~EventParamRef() = default;

    uint32_t GetIndex() const { return fIndex; }
    void SetIndex(uint32_t index) { fIndex = index; }
    // The parameter's name for the given event type.
    SafeString GetName(uint32_t eventType) const;

    bool operator==(const EventParamRef& other) const { return fIndex == other.fIndex; }

    uint32_t fIndex = 0;
};

class EventArgs {
public:
    static constexpr uint32_t kRoom = 5;

    EventArgs() = default;
    EventArgs(const EventArgs& other);
    EventArgs& operator=(const EventArgs& other);
    virtual ~EventArgs() = default;

    // Stores the value at the reference's index, counting in every index
    // below it (as 0 when not written).
    void Set(const EventParamRef& param, int32_t value);
    int32_t GetValue(const EventParamRef& param) const;
    uint32_t Count() const { return fValues.Count(); }

    InlineArray<int32_t, kRoom> fValues;
};

// "" for an event type outside 0..11 and for an index past the event's
// parameters.
SafeString GetEventParamName(uint32_t index, uint32_t eventType);
// 0 for an event type outside 0..11.
uint32_t GetEventParamCount(uint32_t eventType);
uint32_t GetMaxEventParamCount();
// The parameter in the running trigger's copy of its event's arguments; 0
// with no trigger.
int32_t GetTriggerEventValue(const EventParamRef& param, const KVTrigger* trigger);
