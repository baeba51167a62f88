/*
 * Removes what depends on an object: the actions in triggers that refer to it, the variables it
 * owns and the KVEnabled records that target it. CollectReferrers finds pairs of action and
 * trigger, and RemoveActionFromList deletes the actions and can delete a list it empties.
 * DeleteContentObject clears the records of one object and then takes it out of the store. The
 * functions call each other in a circle, as deleting an action clears its own variables and
 * records, so list entries go before their objects and the loops over records check again what is
 * still stored.
 */
#include "reports/Referrers.h"

#include <algorithm>
#include <array>

#include "content/KVAction.h"
#include "content/KVAssetRefList.h"
#include "content/KVEnabled.h"
#include "content/KVStdAction.h"
#include "content/KVTrigger.h"
#include "content/KVValueObjects.h"
#include "content/KVVariable.h"
#include "objectdb/lists/PersistentList.h"
#include "reports/AssetLists.h"
#include "reports/MaintenanceSupport.h"

namespace {

// Classes whose objects are looked up as owners of variables or targets of KVEnabled records. All
// the ids fit in a byte, which the casts to uint8_t further down rely on.
constexpr std::array<int32_t, 19> kOwnerClasses{39, 40, 41, 42, 43, 44, 45, 49, 51, 53,
                                                55, 61, 71, 72, 73, 74, 75, 78, 79};

bool KeptByStandardAction(GameDatabase* database, int32_t actionId) {
    for (ObjectRef<KVStdAction>& standard : StoredObjectsOf<KVStdAction>(database)) {
        if (standard->GetActionId() == actionId) return true;
    }
    return false;
}

}  // namespace

bool IsOwnerClass(int32_t classId) {
    return std::find(kOwnerClasses.begin(), kOwnerClasses.end(), classId) != kOwnerClasses.end();
}

// Adds to referrers without clearing it, so a list that was not empty gives true even if nothing
// new is found. Just actions in a trigger's list are seen; one listed by two triggers gives two
// pairs.
bool CollectReferrers(GameDatabase* database, CNeoPersist* object, ReferrerList& referrers) {
    if (object == nullptr) return false;
    database = MaintenanceDatabase(database);
    for (ObjectRef<KVTrigger>& trigger : StoredObjectsOf<KVTrigger>(database)) {
        ObjectRef<KVActionList> actions = trigger->GetActionList(database);
        if (actions.IsNull()) continue;
        for (int32_t id : EntryIds(actions->Items())) {
            ObjectRef<KVAction> action = FindContent<KVAction>(id, database);
            if (!action.IsNull() && action->RefersTo(object)) referrers.push_back({action, trigger});
        }
    }
    return !referrers.empty();
}

bool HasReferrers(GameDatabase* database, CNeoPersist* object) {
    ReferrerList referrers;
    return CollectReferrers(database, object, referrers);
}

void RemoveReferringActions(GameDatabase* database, ReferrerList& referrers) {
    for (Referrer& referrer : referrers) {
        // The first pair with a null half ends the whole run. A null action list, as when an
        // earlier turn emptied and deleted it, makes RemoveActionFromList return at once.
        if (referrer.fAction.IsNull() || referrer.fTrigger.IsNull()) break;
        ObjectRef<KVActionList> actions = referrer.fTrigger->GetActionList(MaintenanceDatabase(database));
        RemoveActionFromList(database, referrer.fAction.Get(), actions.Get(), true, referrer.fTrigger.Get());
    }
}

void RemoveReferringActionsIf(GameDatabase* database, bool remove, ReferrerList& referrers) {
    if (remove) RemoveReferringActions(database, referrers);
}

void RemoveActionFromList(GameDatabase* database, KVAction* action, KVActionList* list, bool deleteEmptyList,
                          KVTrigger* trigger) {
    if (action == nullptr || list == nullptr) return;
    ObjectRef<KVAction> holdAction(action);
    ObjectRef<KVActionList> holdList(list);
    // The entry goes first, so that deleting the action, which may search the triggers' lists
    // again for its own variables, no longer meets it in this list. The refs above keep both
    // objects alive meanwhile.
    RemoveEntry(list->Items(), action->fID);
    // An action already out of the store, or kept by a standard action, just loses its entry.
    if (IsStored(database, action) && !KeptByStandardAction(database, action->fID)) {
        ObjectRef<KVAssetRefList> assets = GetOwnerAssetList(database, action);
        if (!assets.IsNull()) DeleteOwnedAssetList(database, assets.Get(), action);
        DeleteContentObject(database, action);
    }
    if (deleteEmptyList && trigger != nullptr && list->Items().IsEmpty()) {
        trigger->SetActionListId(0);
        // No entries are left at this point; the call is for the records that belong to the list
        // itself.
        RemoveAllActions(database, list);
        RemoveFromStore(database, list);
    }
}

void RemoveAllActions(GameDatabase* database, KVActionList* list) {
    if (list == nullptr) return;
    ObjectRef<KVActionList> hold(list);
    // Starts from the first entry every time, because deleting one action can take others out of
    // the list as well. The null trigger leaves the empty list for the caller to remove.
    for (ObjectRef<KVAction> action = FirstFetchableEntry<KVAction>(list->Items(), database); !action.IsNull();
         action = FirstFetchableEntry<KVAction>(list->Items(), database)) {
        RemoveActionFromList(database, action.Get(), list, false, nullptr);
    }
    UnlinkOwnedRecords(database, list);
}

void DeleteTriggerActionList(GameDatabase* database, KVActionList* list, KVTrigger* trigger) {
    if (list == nullptr || trigger == nullptr) return;
    ObjectRef<KVActionList> hold(list);
    // Cleared first, so the searches during the removal no longer reach the list through this
    // trigger.
    trigger->SetActionListId(0);
    RemoveAllActions(database, list);
    RemoveFromStore(database, list);
}

void UnlinkReferences(GameDatabase* database, KVVariable* variable, CNeoPersist* removed) {
    ReferrerList referrers;
    if (variable != nullptr) CollectReferrers(database, variable, referrers);
    UnlinkVariableReferences(database, variable, removed, referrers);
}

void UnlinkVariableReferences(GameDatabase* database, KVVariable* variable, CNeoPersist* removed,
                              ReferrerList& referrers) {
    // With a variable, that variable goes and removed is ignored. Without one, every variable that
    // removed owns goes, each by calling this function again with the variable set.
    if (variable != nullptr) {
        ObjectRef<KVVariable> hold(variable);
        UnlinkVariable(database, variable, referrers);
        RemoveFromStore(database, variable);
        return;
    }
    // The check must come before the cast: class 300 would be cut to 44, which is in the table,
    // and variables of another class could match.
    if (removed == nullptr || !IsOwnerClass(removed->ClassId())) return;
    const auto ownerClass = static_cast<uint8_t>(removed->ClassId());
    const auto ownerId = static_cast<uint32_t>(removed->fID);
    for (ObjectRef<KVVariable>& owned : StoredObjectsOf<KVVariable>(database)) {
        if (owned->GetOwnerClass() != ownerClass || owned->GetOwnerId() != ownerId) continue;
        // Removing an earlier variable can delete actions, and with them others collected for this
        // loop, so each is checked and its referrers are searched anew.
        if (!IsStored(database, owned.Get())) continue;
        ReferrerList fresh;
        CollectReferrers(database, owned.Get(), fresh);
        UnlinkVariableReferences(database, owned.Get(), nullptr, fresh);
    }
}

void UnlinkVariable(GameDatabase* database, KVVariable* variable, ReferrerList& referrers) {
    if (variable == nullptr) return;
    database = MaintenanceDatabase(database);
    const int32_t valueId = variable->GetValueId();
    // For strings, blobs and lists the value is an object of its own and is removed here; other
    // types have nothing to fetch. A value that cannot be found is skipped, and the referring
    // actions still go.
    switch (variable->GetType()) {
        case KVVariable::kString:
            if (ObjectRef<KVString> value = FindContent<KVString>(valueId, database); !value.IsNull()) {
                RemoveVariableValue(database, value.Get(), variable);
            }
            break;
        case KVVariable::kBlob:
            if (ObjectRef<KVBlob> value = FindContent<KVBlob>(valueId, database); !value.IsNull()) {
                RemoveVariableValue(database, value.Get(), variable);
            }
            break;
        case KVVariable::kList:
            if (ObjectRef<PersistentList> value = FindContent<PersistentList>(valueId, database); !value.IsNull()) {
                RemoveVariableValue(database, value.Get(), variable);
            }
            break;
        default:
            break;
    }
    RemoveReferringActions(database, referrers);
}

void UnlinkEnabledReferences(GameDatabase* database, KVEnabled* record, CNeoPersist* removed) {
    ReferrerList referrers;
    if (record != nullptr) CollectReferrers(database, record, referrers);
    UnlinkEnabledRecordReferences(database, record, removed, referrers);
}

void UnlinkEnabledRecordReferences(GameDatabase* database, KVEnabled* record, CNeoPersist* removed,
                                   ReferrerList& referrers) {
    // Works like UnlinkVariableReferences: a given record goes alone, otherwise every record that
    // targets removed.
    if (record != nullptr) {
        ObjectRef<KVEnabled> hold(record);
        RemoveReferringActions(database, referrers);
        RemoveFromStore(database, record);
        return;
    }
    if (removed == nullptr || !IsOwnerClass(removed->ClassId())) return;
    const auto targetClass = static_cast<uint8_t>(removed->ClassId());
    const int32_t targetId = removed->fID;
    for (ObjectRef<KVEnabled>& targeting : StoredObjectsOf<KVEnabled>(database)) {
        if (targeting->GetTargetClass() != targetClass || targeting->GetTargetId() != targetId) continue;
        if (!IsStored(database, targeting.Get())) continue;
        ReferrerList fresh;
        CollectReferrers(database, targeting.Get(), fresh);
        UnlinkEnabledRecordReferences(database, targeting.Get(), nullptr, fresh);
    }
}

void UnlinkOwnedRecords(GameDatabase* database, CNeoPersist* object) {
    // The null argument makes both calls work from the object instead of a single record. For a
    // class outside kOwnerClasses they change nothing.
    UnlinkEnabledReferences(database, nullptr, object);
    UnlinkReferences(database, nullptr, object);
}

void DeleteContentObject(GameDatabase* database, CNeoPersist* object) {
    if (object == nullptr) return;
    // No list entry that names the object is taken out in this function; RemoveActionFromList, for
    // one, removes its entry before calling.
    ObjectRef<CNeoPersist> hold(object);
    UnlinkOwnedRecords(database, object);
    RemoveFromStore(database, object);
}

bool AddToContentStore(GameDatabase* database, CNeoPersist* object) {
    if (object == nullptr) return false;
    EnterInStore(database, object);
    return true;
}

bool AddVariableWithOwner(GameDatabase* database, KVVariable* variable, CNeoPersist* owner) {
    if (variable == nullptr) return false;
    // The variable is stored even when there is no owner, so false does not mean that nothing
    // changed. AddEnabledRecordWithTarget checks both arguments before it stores.
    EnterInStore(database, variable);
    if (owner == nullptr) return false;
    variable->SetOwner(owner);
    return true;
}

bool SetVariableOwner(GameDatabase*, KVVariable* variable, CNeoPersist* owner) {
    if (variable == nullptr || owner == nullptr) return false;
    variable->SetOwner(owner);
    return true;
}

bool AddEnabledRecordWithTarget(GameDatabase* database, KVEnabled* record, CNeoPersist* target) {
    if (record == nullptr || target == nullptr) return false;
    EnterInStore(database, record);
    record->SetTarget(target);
    return true;
}

bool SetEnabledTarget(GameDatabase*, KVEnabled* record, CNeoPersist* target) {
    if (record == nullptr || target == nullptr) return false;
    record->SetTarget(target);
    return true;
}
