/*
 * Reads and writes the trigger list id that objects of many classes keep, and builds and tears
 * down the lists behind it. The class id picks a row of a constant table, and the row's two
 * functions reach the field, so everything else works on a plain CNeoPersist pointer. Id 0 means
 * no list, which lets a null or foreign owner pass through the getters as if it had none.
 */
#include "reports/TriggerLists.h"

#include <array>

#include "content/IdListClasses.h"
#include "content/KVAssetRef.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVIcons.h"
#include "content/KVInterfaceItem.h"
#include "content/KVNav.h"
#include "content/KVNode.h"
#include "content/KVTitle.h"
#include "content/KVTrigger.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "reports/MaintenanceSupport.h"
#include "reports/Referrers.h"

namespace {

struct TriggerListField {
    int32_t fClassId;  // 0: the icon classes
    uint32_t (*fGet)(CNeoPersist& owner);
    bool (*fSet)(CNeoPersist& owner, uint32_t id);
};

// The lambdas capture nothing, so they convert to the plain function pointers of a row. A failed
// cast answers 0 or false and writes nothing.
template <class T>
constexpr TriggerListField Field(int32_t classId) {
    return {classId,
            [](CNeoPersist& owner) -> uint32_t {
                T* typed = dynamic_cast<T*>(&owner);
                return typed != nullptr ? static_cast<uint32_t>(typed->GetTriggerListId()) : 0;
            },
            [](CNeoPersist& owner, uint32_t id) {
                T* typed = dynamic_cast<T*>(&owner);
                if (typed == nullptr) return false;
                typed->SetTriggerListId(id);
                return true;
            }};
}

// The range test comes before the store because the field shares its bits with the marks: with 24
// bits for the id, 16777215 is stored and 16777216 is refused.
bool SetAssetRefTriggerList(CNeoPersist& owner, uint32_t id) {
    auto* asset = dynamic_cast<KVAssetRef*>(&owner);
    if (asset == nullptr || id > KVAssetRef::kIdMask) return false;
    asset->SetTriggerListId(id);
    return true;
}

// The size is written out, so a new row needs a higher number to compile; a number too high would
// leave rows with null functions.
const std::array<TriggerListField, 12> kFields{{
    Field<KVTitle>(KVTitle::kClassId),
    Field<KVNode>(KVNode::kClassId),
    Field<KVLocaton>(KVLocaton::kClassId),
    Field<KVViewPoint>(KVViewPoint::kClassId),
    Field<KVView>(KVView::kClassId),
    Field<KVCharView>(KVCharView::kClassId),
    Field<KVConversation>(KVConversation::kClassId),
    Field<KVNav>(KVNav::kClassId),
    {KVAssetRef::kClassId, Field<KVAssetRef>(0).fGet, &SetAssetRefTriggerList},
    Field<KVExplorable>(KVExplorable::kClassId),
    Field<KVIcon>(0),
    Field<KVInterfaceItem>(KVInterfaceItem::kClassId),
}};

const TriggerListField* FieldOf(CNeoPersist* owner) {
    if (owner == nullptr) return nullptr;
    int32_t classId = owner->ClassId();
    // The icon classes share one row, so each class id from KVActionIcon to KVInventory, both
    // included, is looked up as 0. A class id added inside that range is treated as an icon too.
    if (classId >= KVActionIcon::kClassId && classId <= KVInventory::kClassId) classId = 0;
    for (const TriggerListField& field : kFields) {
        if (field.fClassId == classId) return &field;
    }
    return nullptr;
}

}  // namespace

bool IsTriggerListOwner(CNeoPersist* owner) { return FieldOf(owner) != nullptr; }

uint32_t OwnerTriggerListId(CNeoPersist* owner) {
    const TriggerListField* field = FieldOf(owner);
    return field != nullptr ? field->fGet(*owner) : 0;
}

ObjectRef<KVTriggerList> GetOwnerTriggerList(GameDatabase* database, CNeoPersist* owner) {
    const uint32_t id = OwnerTriggerListId(owner);
    if (id == 0) return ObjectRef<KVTriggerList>();
    return FindContent<KVTriggerList>(static_cast<int32_t>(id), MaintenanceDatabase(database));
}

bool SetOwnerTriggerListId(CNeoPersist* owner, uint32_t id) {
    const TriggerListField* field = FieldOf(owner);
    return field != nullptr && field->fSet(*owner, id);
}

bool AddTriggerToOwner(GameDatabase* database, KVTrigger* trigger, CNeoPersist* owner) {
    if (trigger == nullptr || !IsTriggerListOwner(owner)) return false;
    EnterInStore(database, trigger);
    ObjectRef<KVTriggerList> list = GetOwnerTriggerList(database, owner);
    // A null list means either id 0 or an id that yielded no list; both get a new list, whose id
    // replaces the old one.
    if (list.IsNull()) {
        list = ObjectRef<KVTriggerList>(new KVTriggerList(), kAdoptRef);
        if (!EnterInStore(database, list.Get())) return false;
        if (!SetOwnerTriggerListId(owner, static_cast<uint32_t>(list->fID))) {
            RemoveFromStore(database, list.Get());
            return false;
        }
    }
    return AppendEntry(list->Items(), trigger);
}

void DeleteTriggerFromOwner(GameDatabase* database, KVTrigger* trigger, CNeoPersist* owner) {
    if (trigger == nullptr) return;
    // Keeps the trigger alive while its list entry and its place in the store go, since both may
    // drop references to it.
    ObjectRef<KVTrigger> hold(trigger);
    // A null owner yields no list here, so only this block is skipped and the trigger is still
    // deleted.
    if (ObjectRef<KVTriggerList> list = GetOwnerTriggerList(database, owner); !list.IsNull()) {
        RemoveEntry(list->Items(), trigger->fID);
        if (list->Items().IsEmpty()) DeleteOwnerTriggerList(database, owner);
    }
    UnlinkTrigger(database, trigger);
    RemoveFromStore(database, trigger);
}

bool AddTriggerToList(GameDatabase*, KVTrigger* trigger, KVTriggerList* list) {
    if (trigger == nullptr || list == nullptr) return false;
    return AppendEntry(list->Items(), trigger);
}

// A list left empty stays attached to its owner, unlike in DeleteTriggerFromOwner.
void RemoveTriggerFromList(GameDatabase*, KVTrigger* trigger, KVTriggerList* list) {
    if (trigger != nullptr && list != nullptr) RemoveEntry(list->Items(), trigger->fID);
}

void UnlinkTrigger(GameDatabase* database, KVTrigger* trigger) {
    if (trigger == nullptr) return;
    ObjectRef<KVActionList> actions = trigger->GetActionList(MaintenanceDatabase(database));
    if (!actions.IsNull()) DeleteTriggerActionList(database, actions.Get(), trigger);
    UnlinkOwnedRecords(database, trigger);
}

void EmptyTriggerList(GameDatabase* database, KVTriggerList* list) {
    if (list == nullptr) return;
    list->Items().RemoveAllObjects();
    UnlinkOwnedRecords(database, list);
}

void DeleteOwnerTriggerList(GameDatabase* database, CNeoPersist* owner) {
    ObjectRef<KVTriggerList> list = GetOwnerTriggerList(database, owner);
    if (list.IsNull()) return;
    // The owner's id is cleared first, so it never names a list that has left the store; the local
    // reference keeps the list usable until the end.
    SetOwnerTriggerListId(owner, 0);
    EmptyTriggerList(database, list.Get());
    RemoveFromStore(database, list.Get());
}
