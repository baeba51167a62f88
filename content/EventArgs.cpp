/*
 * Keeps the arguments of a script event and answers questions about each event type's parameters.
 * Two parallel tables, indexed by event type, give the number and the names of the parameters, and
 * the name lookup checks the count before it touches the names. Values are held apart from the
 * event type, so reading one needs only its index.
 */
#include "content/EventArgs.h"

#include <array>

#include "content/KVTrigger.h"

namespace {

constexpr uint32_t kEventTypes = 12;

// Indexed by event type, in step with kParamNames; no count may exceed kRoom, the length of a name
// row.
constexpr std::array<uint32_t, kEventTypes> kParamCounts = {2, 2, 5, 4, 5, 5, 4, 1, 2, 2, 0, 0};

// The pointer events that may carry a dragged object share one set of names.
constexpr std::array<const char*, EventArgs::kRoom> kPointerNames = {
    "XCoord", "YCoord", "IsDragging", "DragObjClass", "DragObjID"};
constexpr std::array<const char*, EventArgs::kRoom> kKeyNames = {
    "Key", "IsControlDown", "IsAltDown", "IsOptionDown", ""};
constexpr std::array<const char*, EventArgs::kRoom> kDropNames = {
    "XCoord", "YCoord", "DropObjClass", "DropObjID", ""};
constexpr std::array<const char*, EventArgs::kRoom> kTimerNames = {"TimerID", "", "", "", ""};
constexpr std::array<const char*, EventArgs::kRoom> kObjectNames = {"ObjClass", "ObjID", "", "", ""};
constexpr std::array<const char*, EventArgs::kRoom> kNoNames = {"", "", "", "", ""};

// Types that share a row can show different parts of it: types 0 and 1 have count 2 and stop at
// "YCoord", while type 2 has count 5 and reaches "DragObjID".
constexpr std::array<const std::array<const char*, EventArgs::kRoom>*, kEventTypes> kParamNames = {
    &kPointerNames, &kPointerNames, &kPointerNames, &kKeyNames,    &kPointerNames, &kPointerNames,
    &kDropNames,    &kTimerNames,   &kObjectNames,  &kObjectNames, &kNoNames,      &kNoNames,
};

// Main thread only; 0 until the first call computes it.
uint32_t gMaxEventParamCount = 0;

}  // namespace

EventArgs::EventArgs(const EventArgs& other) { *this = other; }

EventArgs& EventArgs::operator=(const EventArgs& other) {
    // Without this test, self-assignment would empty the list before copying from it.
    if (&other == this) return *this;
    fValues.RemoveAll();
    for (uint32_t i = 0; i < other.Count(); ++i) fValues.AddTail(other.GetValue(EventParamRef(i)));
    return *this;
}

void EventArgs::Set(const EventParamRef& param, int32_t value) {
    if (param.fIndex >= kRoom) return;
    const auto index = static_cast<int32_t>(param.fIndex);
    // Called for its effect on the count, since RefAtIndex adds nothing: setting index 3 on an
    // empty list leaves a count of 4.
    fValues.ValueAtIndex(index);
    if (int32_t* slot = fValues.RefAtIndex(index)) *slot = value;
}

int32_t EventArgs::GetValue(const EventParamRef& param) const {
    if (param.fIndex >= Count()) return 0;
    // RefAtIndex neither counts nor moves the cursor: reading changes nothing.
    const int32_t* slot = const_cast<InlineArray<int32_t, kRoom>&>(fValues).RefAtIndex(
        static_cast<int32_t>(param.fIndex));
    return slot != nullptr ? *slot : 0;
}

SafeString EventParamRef::GetName(uint32_t eventType) const { return GetEventParamName(fIndex, eventType); }

SafeString GetEventParamName(uint32_t index, uint32_t eventType) {
    if (eventType >= kEventTypes || index >= kParamCounts[eventType]) return SafeString();
    return SafeString((*kParamNames[eventType])[index]);
}

uint32_t GetEventParamCount(uint32_t eventType) {
    return eventType < kEventTypes ? kParamCounts[eventType] : 0;
}

uint32_t GetMaxEventParamCount() {
    // Zero can mark "not computed" because the table's largest count is 5.
    if (gMaxEventParamCount == 0) {
        for (uint32_t count : kParamCounts) {
            if (count > gMaxEventParamCount) gMaxEventParamCount = count;
        }
    }
    return gMaxEventParamCount;
}

int32_t GetTriggerEventValue(const EventParamRef& param, const KVTrigger* trigger) {
    return trigger != nullptr ? trigger->GetEventArgs().GetValue(param) : 0;
}
