/*
 * Takes one asset ref out of the stored content in a fixed order: first out of the lists of each
 * owner class, then its own parts, then the object itself. The list removals all pass through
 * RemoveFromEveryList, which leaves emptied and shared lists to RemoveAssetRefFromOwner. The
 * referrers are collected before the first removal and handed down to ReleaseAssetRefParts, which
 * uses them last.
 */
#include "reports/AssetRefDeletion.h"

#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVCursor.h"
#include "content/KVIcons.h"
#include "content/KVInterfaceItem.h"
#include "content/KVName.h"
#include "content/KVNode.h"
#include "content/KVTrigger.h"
#include "content/KVView.h"
#include "reports/AssetLists.h"
#include "reports/MaintenanceSupport.h"
#include "reports/TriggerLists.h"

namespace {

constexpr uint32_t kNoTag = 0;
constexpr uint32_t kIconTags[] = {102, 103, 105};
constexpr uint32_t kConversationTags[] = {102, 103, 104, 105};

// The array's length is deduced, so a tag added to one of the tables above is picked up here
// without another change.
template <size_t N>
void RemoveFromEveryList(GameDatabase* database, KVAssetRef* assetRef, int32_t classId, const uint32_t (&tags)[N]) {
    if (assetRef == nullptr) return;
    for (ObjectRef<CNeoPersist>& owner : StoredObjects(database, classId)) {
        // The owners are gathered before the loop, so each one is checked again before its lists
        // are touched.
        if (!IsStored(database, owner.Get())) continue;
        for (uint32_t tag : tags) RemoveAssetRefFromOwner(database, assetRef, owner.Get(), tag);
    }
}

}  // namespace

void DeleteAssetRef(GameDatabase* database, KVAssetRef* assetRef) {
    ReferrerList referrers;
    CollectReferrers(database, assetRef, referrers);
    DeleteAssetRefWithReferrers(database, assetRef, referrers);
}

void DeleteAssetRefWithReferrers(GameDatabase* database, KVAssetRef* assetRef, ReferrerList& referrers) {
    if (assetRef == nullptr) return;
    // Keeps the object alive while lists and records let go of it, since it is still used down to
    // the last call.
    ObjectRef<KVAssetRef> hold(assetRef);
    for (int32_t classId : {KVCursor::kClassId, KVInterfaceItem::kClassId, KVLocaton::kClassId, KVView::kClassId,
                            KVCharView::kClassId, KVAction::kClassId}) {
        RemoveAssetRefFromClass(assetRef, classId, database);
    }
    RemoveAssetRefFromIcons(assetRef, database);
    RemoveAssetRefFromConversations(database, assetRef);
    ReleaseAssetRefParts(database, assetRef, referrers);
    RemoveFromStore(database, assetRef);
}

void RemoveAssetRefFromClass(KVAssetRef* assetRef, int32_t classId, GameDatabase* database) {
    const uint32_t tags[] = {kNoTag};
    RemoveFromEveryList(database, assetRef, classId, tags);
}

void RemoveAssetRefFromIcons(KVAssetRef* assetRef, GameDatabase* database) {
    // Relies on the icon classes having consecutive class ids: a class numbered between these two
    // is treated as an icon.
    for (int32_t classId = KVActionIcon::kClassId; classId <= KVInventory::kClassId; ++classId) {
        RemoveFromEveryList(database, assetRef, classId, kIconTags);
    }
}

void RemoveAssetRefFromConversations(GameDatabase* database, KVAssetRef* assetRef) {
    RemoveFromEveryList(database, assetRef, KVConversation::kClassId, kConversationTags);
}

void ReleaseAssetRefParts(GameDatabase* database, KVAssetRef* assetRef, ReferrerList& referrers) {
    if (assetRef == nullptr) return;
    uint32_t nameId = assetRef->GetNameId();
    // DeleteName works on a local copy of the id, so the asset ref's own field has to be cleared
    // separately.
    DeleteName(MaintenanceDatabase(database), &nameId);
    assetRef->SetNameId(0);
    if (ObjectRef<KVTriggerList> triggers = GetOwnerTriggerList(database, assetRef); !triggers.IsNull()) {
        DeleteAssetRefTriggerList(triggers.Get(), assetRef, database);
    }
    UnlinkOwnedRecords(database, assetRef);
    RemoveReferringActions(database, referrers);
}

void DeleteAssetRefTriggerList(KVTriggerList* list, KVAssetRef* assetRef, GameDatabase* database) {
    if (list == nullptr) return;
    ObjectRef<KVTriggerList> hold(list);
    // The field is cleared first, so the asset ref never names a list that has gone.
    DetachAssetRefTriggerList(list, assetRef);
    EmptyTriggerList(database, list);
    RemoveFromStore(database, list);
}

void DetachAssetRefTriggerList(KVTriggerList* list, KVAssetRef* assetRef) {
    if (list != nullptr && assetRef != nullptr) assetRef->SetTriggerListId(0);
}
