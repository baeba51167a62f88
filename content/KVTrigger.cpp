#include "content/KVTrigger.h"

#include <array>

#include "content/GameDatabase.h"

namespace {

constexpr std::array<const char*, KVTrigger::kEventTypeCount> kEventTypeNames = {
    "Mouse Click",       "Mouse Double-Click",  "Mouse Move",         "Key Press",
    "Roll Into",         "Roll Out Of",         "Drop",               "Timer Expiration",
    "Object Activation", "Object Deactivation", "KV Window Activate", "KV Window Deactivate",
};

}  // namespace

const RecordShape& KVTrigger::Record() {
    static constexpr RecordDescription<KVTrigger, 2> kRecord{{
        Long<&KVTrigger::fActionListId>("fActionListId", 101),
        Byte<&KVTrigger::fEventType>("fEventType", 102),
    }};
    return kRecord;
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
    RefListCursorScope open(&list->fItems);
    if (list->fItems.IsEmpty()) return ObjectRef<KVAction>();
    return ObjectRef<KVAction>(dynamic_cast<KVAction*>(list->fItems.PeekObject(0)));
}

bool KVTrigger::operator==(const KVTrigger& other) const {
    return fActionListId == other.fActionListId && fEventType == other.fEventType;
}

SafeString EventTypeName(uint32_t type) {
    return type < kEventTypeNames.size() ? SafeString(kEventTypeNames[type]) : SafeString();
}

const RecordShape& KVTriggerList::Record() {
    static constexpr RecordDescription<KVTriggerList, 1> kRecord{{
        IdList<&KVTriggerList::fItems>("fItems", 101),
    }};
    return kRecord;
}

const RecordShape& KVActionList::Record() {
    static constexpr RecordDescription<KVActionList, 1> kRecord{{
        IdList<&KVActionList::fItems>("fItems", 101),
    }};
    return kRecord;
}
