/*
 * Holds a trigger's stored event type and action list id, and the scratch locals its actions work
 * with. Reads and writes of locals pass through LocalAt and SetLocalAt, which check the index,
 * while ResetLocals first makes every slot count and then zeroes it. The action list is looked up
 * by id at each request, so a trigger keeps no pointer to it.
 */
#include "content/KVTrigger.h"

#include <array>

#include "content/GameDatabase.h"

namespace {

// Indexed by EventType, so the order must follow the enum: entry 6, kDrop, is "Drop".
constexpr std::array<const char*, KVTrigger::kEventTypeCount> kEventTypeNames = {
    "Mouse Click",       "Mouse Double-Click",  "Mouse Move",         "Key Press",
    "Roll Into",         "Roll Out Of",         "Drop",               "Timer Expiration",
    "Object Activation", "Object Deactivation", "KV Window Activate", "KV Window Deactivate",
};

template <class T, uint32_t N>
T LocalAt(InlineArray<T, N>& locals, uint32_t index) {
    // The range is tested while the index is still unsigned; 4294967295 would otherwise become -1
    // in the cast.
    const T* value = index < N ? locals.RefAtIndex(static_cast<int32_t>(index)) : nullptr;
    return value != nullptr ? *value : T{};
}

template <class T, uint32_t N>
void SetLocalAt(InlineArray<T, N>& locals, uint32_t index, T value) {
    T* slot = index < N ? locals.RefAtIndex(static_cast<int32_t>(index)) : nullptr;
    if (slot != nullptr) *slot = value;
}

// Counts every slot in (reaching the last raises the count to it) and
// clears them.
template <class T, uint32_t N>
void ClearLocals(InlineArray<T, N>& locals) {
    // Has to come before the loop, because SetLocalAt drops the write for a slot that RefAtIndex
    // answers with null.
    locals.ValueAtIndex(static_cast<int32_t>(N - 1));
    for (uint32_t i = 0; i < N; ++i) SetLocalAt(locals, i, T{});
}

}  // namespace

const RecordShape& KVTrigger::Record() {
    static constexpr RecordDescription<KVTrigger, 2> kRecord{{
        Long<&KVTrigger::fActionListId>("fActionListId", 101),
        Byte<&KVTrigger::fEventType>("fEventType", 102),
    }};
    return kRecord;
}

KVTrigger::KVTrigger() { ResetLocals(); }

// The event arguments are left alone; only the three local arrays are cleared.
void KVTrigger::ResetLocals() {
    ClearLocals(fIntegerLocals);
    ClearLocals(fBooleanLocals);
    ClearLocals(fCharacterLocals);
}

int32_t KVTrigger::GetIntegerLocal(uint32_t index) { return LocalAt(fIntegerLocals, index); }

int32_t KVTrigger::GetBooleanLocal(uint32_t index) { return LocalAt(fBooleanLocals, index); }

int32_t KVTrigger::GetCharacterLocal(uint32_t index) { return LocalAt(fCharacterLocals, index); }

void KVTrigger::SetIntegerLocal(uint32_t index, int32_t value) { SetLocalAt(fIntegerLocals, index, value); }

void KVTrigger::SetBooleanLocal(uint32_t index, int32_t value) {
    SetLocalAt(fBooleanLocals, index, value != 0 ? 1 : 0);
}

void KVTrigger::SetCharacterLocal(uint32_t index, int32_t value) {
    // Keeps the low byte as a signed character: 321 is stored as 65, and 200 reads back as -56.
    SetLocalAt(fCharacterLocals, index, static_cast<int8_t>(value & 0xFF));
}

void KVTrigger::SetEventType(uint8_t type) {
    fEventType = type;
    ApplyStateEvent(kEventModified);
}

SafeString KVTrigger::GetEventTypeName() const { return EventTypeName(fEventType); }

void KVTrigger::SetActionListId(int32_t id) {
    fActionListId = id;
    ApplyStateEvent(kEventModified);
}

ObjectRef<KVActionList> KVTrigger::GetActionList(GameDatabase* database) const {
    return FindContent<KVActionList>(fActionListId, database);
}

ObjectRef<KVAction> KVTrigger::GetFirstAction(GameDatabase* database) const {
    ObjectRef<KVActionList> list = GetActionList(database);
    if (list.IsNull()) return ObjectRef<KVAction>();
    // Declared after list, so it is destroyed first, while the fItems it points to still exists.
    RefListCursorScope open(&list->fItems);
    if (list->fItems.IsEmpty()) return ObjectRef<KVAction>();
    // The cast gives null, and so an empty reference, when the first object is not a KVAction.
    return ObjectRef<KVAction>(dynamic_cast<KVAction*>(list->fItems.PeekObject(0)));
}

bool KVTrigger::operator==(const KVTrigger& other) const {
    // Only the stored fields count; two triggers with different locals or event arguments can be
    // equal.
    return fActionListId == other.fActionListId && fEventType == other.fEventType;
}

SafeString EventTypeName(uint32_t type) {
    return type < kEventTypeNames.size() ? SafeString(kEventTypeNames[type]) : SafeString();
}

const RecordShape& KVTriggerList::Record() {
    static constexpr RecordDescription<KVTriggerList, 1> kRecord{{
        RefList<&KVTriggerList::fItems>("fItems", 101),
    }};
    return kRecord;
}

const RecordShape& KVActionList::Record() {
    static constexpr RecordDescription<KVActionList, 1> kRecord{{
        RefList<&KVActionList::fItems>("fItems", 101),
    }};
    return kRecord;
}
