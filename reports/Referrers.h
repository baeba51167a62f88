#pragma once

// Who refers to a content object, and the cascades that remove them before
// the object leaves its store.
//
// (1) A referrer is an action that stands in the action list of a trigger
//     and names the object (KVAction::RefersTo). It is collected as a
//     counted (action, trigger) pair: the pair keeps its own trigger, so an
//     action in the lists of two triggers leaves both, and the action stays
//     valid until the list goes even after it has left its store.
// (2) Variables and enable records refer to an object of an owner class by
//     class id and object id; removing such an object removes them, and the
//     actions that use them.
// (3) An action leaves the store when it leaves a list, unless a standard
//     action keeps it; its asset list goes with it, never before.
// (4) Operations that add answer 1 or 0 (0 for a null argument); the others
//     answer nothing. Null arguments do nothing.

#include <cstdint>
#include <vector>

#include "core/ObjectRef.h"

class CNeoPersist;
class GameDatabase;
class KVAction;
class KVActionList;
class KVEnabled;
class KVTrigger;
class KVVariable;

struct Referrer {
    ObjectRef<KVAction> fAction;
    ObjectRef<KVTrigger> fTrigger;
};
using ReferrerList = std::vector<Referrer>;

// Whether objects of the class can own variables and be targeted by enable
// records.
bool IsOwnerClass(int32_t classId);

// Appends one pair per list entry that refers to object; true when the list
// is not empty afterwards, false for a null object.
bool CollectReferrers(GameDatabase* database, CNeoPersist* object, ReferrerList& referrers);
bool HasReferrers(GameDatabase* database, CNeoPersist* object);
// Takes each collected action out of its trigger's action list, in order,
// stopping at a pair without action or trigger.
void RemoveReferringActions(GameDatabase* database, ReferrerList& referrers);
void RemoveReferringActionsIf(GameDatabase* database, bool remove, ReferrerList& referrers);

// Takes the action's entry out of the list and deletes the action (rule 3).
// With deleteEmptyList and a trigger, a list left empty is deleted and the
// trigger's action list id becomes 0.
void RemoveActionFromList(GameDatabase* database, KVAction* action, KVActionList* list, bool deleteEmptyList,
                          KVTrigger* trigger);
// Empties the list, deleting its actions; the list stays stored.
void RemoveAllActions(GameDatabase* database, KVActionList* list);
// The trigger's action list id becomes 0; the list is emptied and deleted.
void DeleteTriggerActionList(GameDatabase* database, KVActionList* list, KVTrigger* trigger);

// With a variable: that variable goes (value, referring actions, the
// variable itself). Without: every variable that removed owns.
void UnlinkReferences(GameDatabase* database, KVVariable* variable, CNeoPersist* removed);
void UnlinkVariableReferences(GameDatabase* database, KVVariable* variable, CNeoPersist* removed,
                              ReferrerList& referrers);
// Deletes the variable's value object and the collected actions; the
// variable stays.
void UnlinkVariable(GameDatabase* database, KVVariable* variable, ReferrerList& referrers);
// The same for enable records.
void UnlinkEnabledReferences(GameDatabase* database, KVEnabled* record, CNeoPersist* removed);
void UnlinkEnabledRecordReferences(GameDatabase* database, KVEnabled* record, CNeoPersist* removed,
                                   ReferrerList& referrers);
// UnlinkEnabledReferences, then UnlinkReferences, for what object owns; the
// object stays.
void UnlinkOwnedRecords(GameDatabase* database, CNeoPersist* object);
// UnlinkOwnedRecords, then the object leaves its store.
void DeleteContentObject(GameDatabase* database, CNeoPersist* object);
bool AddToContentStore(GameDatabase* database, CNeoPersist* object);

// Enters the variable in the saved-state store, then records the owner; 0
// without an owner (the variable is entered all the same).
bool AddVariableWithOwner(GameDatabase* database, KVVariable* variable, CNeoPersist* owner);
bool SetVariableOwner(GameDatabase* database, KVVariable* variable, CNeoPersist* owner);
// With both given: enters the record and records the target.
bool AddEnabledRecordWithTarget(GameDatabase* database, KVEnabled* record, CNeoPersist* target);
bool SetEnabledTarget(GameDatabase* database, KVEnabled* record, CNeoPersist* target);
