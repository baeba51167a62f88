#pragma once

// Trigger lists and their owners: every class whose objects react to script
// events keeps the id of one KVTriggerList.
//
// (1) One table of the owner classes' accessors serves every operation; a
//     row writes only the field of its own class.
// (2) A KVAssetRef keeps the id in the low 24 bits of its field and its
//     marks in the top 8: an id that does not fit is refused (0), and the
//     marks are never touched.
// (3) Deleting a trigger deletes its action list with the actions that no
//     standard action keeps.

#include <cstdint>

#include "core/ObjectRef.h"

class CNeoPersist;
class GameDatabase;
class KVTrigger;
class KVTriggerList;

bool IsTriggerListOwner(CNeoPersist* owner);
// The owner's trigger list id (0 for none or not an owner).
uint32_t OwnerTriggerListId(CNeoPersist* owner);
ObjectRef<KVTriggerList> GetOwnerTriggerList(GameDatabase* database, CNeoPersist* owner);
// Stores id in the owner; false when the owner has no such field or the id
// does not fit it (rule 2).
bool SetOwnerTriggerListId(CNeoPersist* owner, uint32_t id);

// Enters the trigger in the content store and appends it to the owner's
// list, making and attaching a list when the owner has none; 0 when the
// owner cannot take the new list's id (the list is taken out again).
bool AddTriggerToOwner(GameDatabase* database, KVTrigger* trigger, CNeoPersist* owner);
// Removes the trigger from the owner's list (owner may be null), deletes a
// list left empty, then deletes the trigger (rule 3).
void DeleteTriggerFromOwner(GameDatabase* database, KVTrigger* trigger, CNeoPersist* owner);
bool AddTriggerToList(GameDatabase* database, KVTrigger* trigger, KVTriggerList* list);
void RemoveTriggerFromList(GameDatabase* database, KVTrigger* trigger, KVTriggerList* list);
// Deletes the trigger's action list and unlinks its records; it stays stored.
void UnlinkTrigger(GameDatabase* database, KVTrigger* trigger);
// Removes every entry (the triggers stay) and unlinks the list's records.
void EmptyTriggerList(GameDatabase* database, KVTriggerList* list);
// The owner's field becomes 0, its list is emptied and leaves the store.
void DeleteOwnerTriggerList(GameDatabase* database, CNeoPersist* owner);
