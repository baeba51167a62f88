#pragma once

// Action lists and standard actions. A trigger runs the actions of one
// KVActionList; a standard action (KVStdAction) names one KVAction that many
// lists may hold, and the store's first KVStdActionList lists the standard
// actions.
//
// (1) Insertion by position: -1 appends, 0 puts the action first, p gives
//     it index p; a position past the end answers 0 and changes nothing.
// (2) Deleting a standard action takes its action out of every action list
//     (the lists stay, empty or not), deletes the action, its name record
//     and the standard action itself.

#include <cstdint>

class GameDatabase;
class KVAction;
class KVActionList;
class KVStdAction;
class KVStdActionList;
class KVTrigger;

bool InsertNewAction(GameDatabase* database, KVAction* action, KVActionList* list, int32_t position);
bool InsertAction(GameDatabase* database, KVAction* action, KVActionList* list, int32_t position);
// Inserts the standard action's KVAction; 0 when it has none.
bool InsertStandardAction(GameDatabase* database, KVStdAction* standard, KVActionList* list, int32_t position);
void RemoveActionEntry(GameDatabase* database, KVAction* action, KVActionList* list);
void RemoveStandardActionFromList(GameDatabase* database, KVStdAction* standard, KVActionList* list);

bool AttachNewActionToStandardAction(GameDatabase* database, KVAction* action, KVStdAction* standard);
bool AttachActionToStandardAction(GameDatabase* database, KVAction* action, KVStdAction* standard);
void DetachActionFromStandardAction(GameDatabase* database, bool detach, KVStdAction* standard);
bool AttachNewActionList(GameDatabase* database, KVActionList* list, KVTrigger* trigger);
bool AttachActionList(GameDatabase* database, KVActionList* list, KVTrigger* trigger);
void DetachActionList(GameDatabase* database, bool detach, KVTrigger* trigger);

// Enters the standard action and appends it to the store's standard action
// list, which is made when the store has none.
bool AddStandardAction(GameDatabase* database, KVStdAction* standard);
bool AppendStandardAction(GameDatabase* database, KVStdAction* standard, KVStdActionList* list);
void RemoveStandardActionEntry(GameDatabase* database, KVStdAction* standard, KVStdActionList* list);
// Rule 2; nothing at all in a store without a standard action list.
void DeleteStandardAction(GameDatabase* database, KVStdAction* standard);
// The name record and the KVAction go, and the standard action's records;
// the standard action stays.
void ReleaseStandardActionParts(GameDatabase* database, KVStdAction* standard);
// Deletes every standard action the list holds; each leaves this list as
// well as the store's first one. The list stays.
void RemoveAllStandardActions(GameDatabase* database, KVStdActionList* list);
void DeleteStandardActionList(GameDatabase* database, KVStdActionList* list);
