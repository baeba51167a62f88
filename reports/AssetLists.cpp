/*
 * Gives every kind of asset list owner one way to read, set and clear the id of its list. The
 * table kFields maps a class id and a tag to a getter and a setter; FieldOf picks the row, and the
 * calls that take an owner go through it. An owner without a matching row is refused or left
 * alone. Owners may share a list, so the calls that drop an owner's list clear that owner's field
 * first and delete the list only when no stored owner still names it.
 */
#include "reports/AssetLists.h"

#include <array>

#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVCursor.h"
#include "content/KVIcons.h"
#include "content/KVInterfaceItem.h"
#include "content/KVNode.h"
#include "content/KVView.h"
#include "content/Operand.h"
#include "reports/MaintenanceSupport.h"
#include "reports/Referrers.h"

namespace {

// The tag tells apart several lists of one class and is 0 where a class has just one. The
// functions take the common base, so that rows of unrelated classes fit one table.
struct AssetListField {
    int32_t fClassId;
    uint32_t fTag;
    uint32_t (*fGet)(CNeoPersist& owner);
    void (*fSet)(CNeoPersist& owner, uint32_t id);
};

// A row over a class's plain getter and setter.
template <class T, auto Get, auto Set>
constexpr AssetListField Plain(int32_t classId, uint32_t tag = 0) {
    return {classId, tag,
            [](CNeoPersist& owner) -> uint32_t {
                T* typed = dynamic_cast<T*>(&owner);
                // An owner of another type reads as 0, the same as an owner with no list.
                return typed != nullptr ? static_cast<uint32_t>((typed->*Get)()) : 0;
            },
            [](CNeoPersist& owner, uint32_t id) {
                if (T* typed = dynamic_cast<T*>(&owner)) (typed->*Set)(id);
            }};
}

bool IsAssetAction(const KVAction& action) {
    return action.GetActionKind() == KVAction::kAsset || action.GetActionKind() == KVAction::kPositionedAsset;
}

uint32_t ActionList(CNeoPersist& owner) {
    auto* action = dynamic_cast<KVAction*>(&owner);
    // For other kinds the answer is 0, so that the data of an unrelated operand is not taken for a
    // list id.
    if (action == nullptr || !IsAssetAction(*action)) return 0;
    return static_cast<uint32_t>(action->GetAssetOperand().GetData());
}

void SetActionList(CNeoPersist& owner, uint32_t id) {
    auto* action = dynamic_cast<KVAction*>(&owner);
    if (action == nullptr) return;
    if (id == 0) {
        if (IsAssetAction(*action)) {
            // Detaching empties the operand but passes the present kind along, so a positioned
            // action stays positioned. An action of another kind has no list to lose and is left
            // as it is.
            action->SetAssetList(Operand(), action->GetActionKind() == KVAction::kPositionedAsset);
        }
        return;
    }
    // A 3D Sound action lets go of its list id first, so that becoming an
    // Asset action gives no list up.
    if (action->GetActionKind() == KVAction::kPositionedAsset) action->SetAssetList(Operand(), true);
    Operand list;
    list.SetAssetList(static_cast<int32_t>(id));
    // Attaching a list makes the action a plain Asset action, whatever its kind was before.
    action->SetAssetList(list, false);
}

// Each pair of class id and tag occurs once, so the order of rows does not matter. Keep the array
// size equal to the number of rows: a spare row would have class id 0 and null functions, which
// FieldOf skips but IsNamedByAnOwner would call for stored icons.
const std::array<AssetListField, 13> kFields{{
    Plain<KVLocaton, &KVLocaton::GetAssetListId, &KVLocaton::SetAssetListId>(KVLocaton::kClassId),
    Plain<KVView, &KVView::GetAssetListId, &KVView::SetAssetListId>(KVView::kClassId),
    Plain<KVCharView, &KVCharView::GetAssetListId, &KVCharView::SetAssetListId>(KVCharView::kClassId),
    Plain<KVCursor, &KVCursor::GetAssetListId, &KVCursor::SetAssetListId>(KVCursor::kClassId),
    {KVAction::kClassId, 0, &ActionList, &SetActionList},
    Plain<KVInterfaceItem, &KVInterfaceItem::GetAssetListId, &KVInterfaceItem::SetAssetListId>(
        KVInterfaceItem::kClassId),
    Plain<KVConversation, &KVConversation::GetFirstAssetListId, &KVConversation::SetFirstAssetListId>(
        KVConversation::kClassId, 102),
    Plain<KVConversation, &KVConversation::GetSecondAssetListId, &KVConversation::SetSecondAssetListId>(
        KVConversation::kClassId, 103),
    Plain<KVConversation, &KVConversation::GetThirdAssetListId, &KVConversation::SetThirdAssetListId>(
        KVConversation::kClassId, 104),
    Plain<KVConversation, &KVConversation::GetFourthAssetListId, &KVConversation::SetFourthAssetListId>(
        KVConversation::kClassId, 105),
    // The icon classes share KVIcon's fields; their rows take any class id
    // from 71 to 75 (IconField below).
    Plain<KVIcon, &KVIcon::GetFirstAssetListId, &KVIcon::SetFirstAssetListId>(0, 102),
    Plain<KVIcon, &KVIcon::GetSecondAssetListId, &KVIcon::SetSecondAssetListId>(0, 103),
    Plain<KVIcon, &KVIcon::GetThirdAssetListId, &KVIcon::SetThirdAssetListId>(0, 105),
}};

// The test relies on the icon class ids being consecutive; a new icon class outside the range
// would need its own rows.
bool IsIconClass(int32_t classId) { return classId >= KVActionIcon::kClassId && classId <= KVInventory::kClassId; }

const AssetListField* FieldOf(CNeoPersist* owner, uint32_t tag) {
    if (owner == nullptr) return nullptr;
    // An icon of class 73 with tag 103 is looked up as 0 and 103 and gets the second icon list.
    // With tag 104 it matches no row, as only conversations have that one.
    const int32_t classId = IsIconClass(owner->ClassId()) ? 0 : owner->ClassId();
    for (const AssetListField& field : kFields) {
        if (field.fGet != nullptr && field.fClassId == classId && field.fTag == tag) return &field;
    }
    return nullptr;
}

// Whether any owner's field, of any tag, names the list.
bool IsNamedByAnOwner(GameDatabase* database, const KVAssetRefList& list) {
    // Only owners in the store are searched, so one not yet entered does not keep a list alive.
    const auto names = [&](const AssetListField& field, int32_t classId) {
        for (ObjectRef<CNeoPersist>& owner : StoredObjects(database, classId)) {
            if (field.fGet(*owner.Get()) == static_cast<uint32_t>(list.fID)) return true;
        }
        return false;
    };
    for (const AssetListField& field : kFields) {
        if (field.fClassId != 0) {
            if (names(field, field.fClassId)) return true;
            continue;
        }
        // Class id 0 stands for the icon classes in the table only; the store is asked for each
        // real id in turn.
        for (int32_t classId = KVActionIcon::kClassId; classId <= KVInventory::kClassId; ++classId) {
            if (names(field, classId)) return true;
        }
    }
    return false;
}

// Another owner may share the list: it goes only once no owner names it
// (rule 4).
void DeleteListNoOwnerNames(GameDatabase* database, KVAssetRefList* list) {
    if (!IsNamedByAnOwner(database, *list)) DeleteAssetList(database, list);
}

}  // namespace

bool HasAssetListField(CNeoPersist* owner, uint32_t tag) { return FieldOf(owner, tag) != nullptr; }

// A null answer can mean that the owner has no such field or that its id finds no list.
// AddAssetRefToOwner tells the two apart by asking HasAssetListField first.
ObjectRef<KVAssetRefList> GetOwnerAssetList(GameDatabase* database, CNeoPersist* owner, uint32_t tag) {
    const AssetListField* field = FieldOf(owner, tag);
    if (field == nullptr) return ObjectRef<KVAssetRefList>();
    return FindContent<KVAssetRefList>(static_cast<int32_t>(field->fGet(*owner)), MaintenanceDatabase(database));
}

ObjectRef<KVAssetRefList> FetchAssetRefList(KVCursor* cursor, GameDatabase* database) {
    return GetOwnerAssetList(database, cursor);
}

bool AttachNewAssetList(GameDatabase* database, KVAssetRefList* list, CNeoPersist* owner, uint32_t tag) {
    if (list == nullptr) return false;
    // Entered first, because AttachAssetList copies the list's fID into the owner.
    EnterInStore(database, list);
    return AttachAssetList(database, list, owner, tag);
}

bool AttachAssetList(GameDatabase*, KVAssetRefList* list, CNeoPersist* owner, uint32_t tag) {
    const AssetListField* field = FieldOf(owner, tag);
    // A null owner ends here too, since FieldOf finds no row for it.
    if (list == nullptr || field == nullptr) return false;
    field->fSet(*owner, static_cast<uint32_t>(list->fID));
    return true;
}

void DetachAssetList(GameDatabase*, CNeoPersist* owner, uint32_t tag) {
    if (const AssetListField* field = FieldOf(owner, tag)) field->fSet(*owner, 0);
}

bool AddAssetRefToOwner(GameDatabase* database, KVAssetRef* assetRef, CNeoPersist* owner, uint32_t tag) {
    // Checked before a list is made, so that no list enters the store without a field to name it.
    if (assetRef == nullptr || !HasAssetListField(owner, tag)) return false;
    ObjectRef<KVAssetRefList> list = GetOwnerAssetList(database, owner, tag);
    if (list.IsNull()) {
        list = ObjectRef<KVAssetRefList>(new KVAssetRefList(), kAdoptRef);
        if (!AttachNewAssetList(database, list.Get(), owner, tag)) return false;
    }
    return AppendEntry(list->Items(), assetRef);
}

void RemoveAssetRefFromOwner(GameDatabase* database, KVAssetRef* assetRef, CNeoPersist* owner, uint32_t tag) {
    if (assetRef == nullptr || owner == nullptr) return;
    ObjectRef<KVAssetRefList> list = GetOwnerAssetList(database, owner, tag);
    if (list.IsNull()) return;
    RemoveEntry(list->Items(), assetRef->fID);
    // The owner gives up its list only when it is empty; until then the field keeps its id.
    if (!list->Items().IsEmpty()) return;
    // The field is cleared before the search for other owners, or this owner would itself count as
    // naming the list and keep it. If two views share list 40 and its last entry goes through the
    // first, the first view's field becomes 0 and the list stays, empty, for the second.
    DetachAssetList(database, owner, tag);
    DeleteListNoOwnerNames(database, list.Get());
}

void DeleteOwnedAssetList(GameDatabase* database, KVAssetRefList* list, CNeoPersist* owner, uint32_t tag) {
    if (list == nullptr) return;
    ObjectRef<KVAssetRefList> hold(list);
    // Without an owner no field is cleared, and the list goes only if no stored owner names it.
    if (owner != nullptr) DetachAssetList(database, owner, tag);
    DeleteListNoOwnerNames(database, list);
}

bool InsertAssetRef(GameDatabase*, KVAssetRef* assetRef, KVAssetRefList* list, int32_t position) {
    if (assetRef == nullptr || list == nullptr) return false;
    return InsertEntry(list->Items(), assetRef, position);
}

// Unlike RemoveAssetRefFromOwner, this leaves the list in place and attached even when its last
// entry goes.
void RemoveAssetRefEntry(GameDatabase*, KVAssetRef* assetRef, KVAssetRefList* list) {
    if (assetRef != nullptr && list != nullptr) RemoveEntry(list->Items(), assetRef->fID);
}

void EmptyAssetList(GameDatabase* database, KVAssetRefList* list) {
    if (list == nullptr) return;
    // Only the entries go: this call deletes no asset reference, and the list stays in the store.
    list->Items().RemoveAllObjects();
    UnlinkOwnedRecords(database, list);
}

// Does not look for owners that still name the list, nor clear their fields. Where a list may be
// shared, go through DeleteOwnedAssetList, which does the search.
void DeleteAssetList(GameDatabase* database, KVAssetRefList* list) {
    if (list == nullptr) return;
    ObjectRef<KVAssetRefList> hold(list);
    EmptyAssetList(database, list);
    RemoveFromStore(database, list);
}
