/*
 * Links actions, action lists, standard actions and triggers, and takes those links apart again.
 * Triggers and standard actions hold a plain id, with 0 for none, while lists hold entries that
 * are changed through the shared entry helpers. The calls for new objects enter them in the store
 * and then hand on to the plain call. Deleting runs the other way: entries go first, then the
 * parts, and the object itself last. Null objects are turned away before anything is touched.
 */
#include "reports/ActionLists.h"

#include "content/KVAction.h"
#include "content/KVName.h"
#include "content/KVStdAction.h"
#include "content/KVTrigger.h"
#include "reports/MaintenanceSupport.h"
#include "reports/Referrers.h"

namespace {

// Answers a null reference when the store has no such list; AddStandardAction then makes one,
// while DeleteStandardAction stops.
ObjectRef<KVStdActionList> FirstStandardList(GameDatabase* database) {
    std::vector<ObjectRef<KVStdActionList>> lists = StoredObjectsOf<KVStdActionList>(database);
    return lists.empty() ? ObjectRef<KVStdActionList>() : lists.front();
}

}  // namespace

bool InsertNewAction(GameDatabase* database, KVAction* action, KVActionList* list, int32_t position) {
    if (action == nullptr || list == nullptr) return false;
    // Entry in the store comes before the position is tried, and a false answer from InsertAction
    // does not undo it.
    EnterInStore(database, action);
    return InsertAction(database, action, list, position);
}

bool InsertAction(GameDatabase*, KVAction* action, KVActionList* list, int32_t position) {
    return action != nullptr && list != nullptr && InsertEntry(list->Items(), action, position);
}

bool InsertStandardAction(GameDatabase* database, KVStdAction* standard, KVActionList* list, int32_t position) {
    if (standard == nullptr || list == nullptr) return false;
    // The list gets the shared KVAction itself, not the standard action, which is why
    // RemoveStandardActionFromList looks for GetActionId and not for the standard action's own id.
    ObjectRef<KVAction> action = standard->GetAction(MaintenanceDatabase(database));
    return !action.IsNull() && InsertEntry(list->Items(), action.Get(), position);
}

void RemoveActionEntry(GameDatabase*, KVAction* action, KVActionList* list) {
    if (action != nullptr && list != nullptr) RemoveEntry(list->Items(), action->fID);
}

void RemoveStandardActionFromList(GameDatabase*, KVStdAction* standard, KVActionList* list) {
    if (standard != nullptr && list != nullptr) RemoveEntry(list->Items(), standard->GetActionId());
}

bool AttachNewActionToStandardAction(GameDatabase* database, KVAction* action, KVStdAction* standard) {
    if (action == nullptr || standard == nullptr) return false;
    // Entered before attaching, because the attach copies the action's fID as it stands at that
    // moment.
    EnterInStore(database, action);
    return AttachActionToStandardAction(database, action, standard);
}

bool AttachActionToStandardAction(GameDatabase*, KVAction* action, KVStdAction* standard) {
    if (action == nullptr || standard == nullptr) return false;
    standard->SetActionId(action->fID);
    return true;
}

void DetachActionFromStandardAction(GameDatabase*, bool detach, KVStdAction* standard) {
    // Only the link is cleared here; the action keeps its place in the store and in any list.
    if (detach && standard != nullptr) standard->SetActionId(0);
}

bool AttachNewActionList(GameDatabase* database, KVActionList* list, KVTrigger* trigger) {
    if (list == nullptr || trigger == nullptr) return false;
    EnterInStore(database, list);
    return AttachActionList(database, list, trigger);
}

bool AttachActionList(GameDatabase*, KVActionList* list, KVTrigger* trigger) {
    if (list == nullptr || trigger == nullptr) return false;
    // The trigger takes the list's id, so the list needs its final fID by now.
    trigger->SetActionListId(list->fID);
    return true;
}

void DetachActionList(GameDatabase*, bool detach, KVTrigger* trigger) {
    if (detach && trigger != nullptr) trigger->SetActionListId(0);
}

bool AddStandardAction(GameDatabase* database, KVStdAction* standard) {
    if (standard == nullptr) return false;
    ObjectRef<KVStdActionList> list = FirstStandardList(database);
    if (list.IsNull()) {
        list = ObjectRef<KVStdActionList>(new KVStdActionList(), kAdoptRef);
        // A list that cannot be entered ends the call before the standard action is touched.
        if (!EnterInStore(database, list.Get())) return false;
    }
    EnterInStore(database, standard);
    return AppendEntry(list->Items(), standard);
}

bool AppendStandardAction(GameDatabase*, KVStdAction* standard, KVStdActionList* list) {
    return standard != nullptr && list != nullptr && AppendEntry(list->Items(), standard);
}

void RemoveStandardActionEntry(GameDatabase*, KVStdAction* standard, KVStdActionList* list) {
    if (standard != nullptr && list != nullptr) RemoveEntry(list->Items(), standard->fID);
}

void DeleteStandardAction(GameDatabase* database, KVStdAction* standard) {
    if (standard == nullptr) return;
    ObjectRef<KVStdActionList> list = FirstStandardList(database);
    if (list.IsNull()) return;
    // The list entry may be the last other reference, and standard is still used down to the end
    // of the function.
    ObjectRef<KVStdAction> hold(standard);
    RemoveEntry(list->Items(), standard->fID);
    // Read before ReleaseStandardActionParts deletes the action; the id is what finds its entries
    // in the action lists.
    const int32_t actionId = standard->GetActionId();
    if (actionId != 0) {
        ForEachStored<KVActionList>(database, [actionId](KVActionList& actions) {
            // A list may hold the action more than once, so removal repeats until no entry is
            // found: with action id 7, a list of 7, 9, 7 ends as 9 alone.
            while (RemoveEntry(actions.Items(), actionId)) {
            }
        });
    }
    ReleaseStandardActionParts(database, standard);
    RemoveFromStore(database, standard);
}

void ReleaseStandardActionParts(GameDatabase* database, KVStdAction* standard) {
    if (standard == nullptr) return;
    DeleteName(MaintenanceDatabase(database), &standard->fNameId);
    if (ObjectRef<KVAction> action = standard->GetAction(MaintenanceDatabase(database)); !action.IsNull()) {
        DeleteContentObject(database, action.Get());
    }
    UnlinkOwnedRecords(database, standard);
}

void RemoveAllStandardActions(GameDatabase* database, KVStdActionList* list) {
    if (list == nullptr) return;
    ObjectRef<KVStdActionList> hold(list);
    for (ObjectRef<KVStdAction> standard = FirstFetchableEntry<KVStdAction>(list->Items(), database);
         !standard.IsNull(); standard = FirstFetchableEntry<KVStdAction>(list->Items(), database)) {
        // Taken out here as well, since DeleteStandardAction only clears the store's first list.
        // In another list the entry would stay at the front, and the loop could fetch it again.
        RemoveEntry(list->Items(), standard->fID);
        DeleteStandardAction(database, standard.Get());
    }
    UnlinkOwnedRecords(database, list);
}

void DeleteStandardActionList(GameDatabase* database, KVStdActionList* list) {
    if (list == nullptr) return;
    // Keeps the list alive through RemoveFromStore, whatever reference the store gives up.
    ObjectRef<KVStdActionList> hold(list);
    RemoveAllStandardActions(database, list);
    RemoveFromStore(database, list);
}
