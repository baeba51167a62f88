#pragma once

// What every maintenance operation shares: the database in use, entering
// objects in and taking them out of their store, walks over a class that
// survive the store changing under them, and the edits of an embedded id
// list by object id.
//
// (1) A null database means the current game database.
// (2) An object leaves its store once: removing one that is no longer stored
//     does nothing, so a cascade that meets an object twice is harmless.
// (3) A class walk gathers the objects, counted, before the first is handed
//     out, and skips those that left the store meanwhile.
// (4) List edits go by object id and never load the objects the list names,
//     so an entry whose object is gone can be found and dropped.

#include <cstdint>
#include <functional>
#include <vector>

#include "content/GameDatabase.h"
#include "core/ObjectRef.h"
#include "objectdb/lists/ObjectRefList.h"

GameDatabase* MaintenanceDatabase(GameDatabase* database);

// Whether object is the object its store holds under its class and id.
bool IsStored(GameDatabase* database, CNeoPersist* object);
// Enters object in the store of its class; false for none or a closed store.
bool EnterInStore(GameDatabase* database, CNeoPersist* object);
// Takes a stored object out of its store (rule 2).
void RemoveFromStore(GameDatabase* database, CNeoPersist* object);

// Every stored object of classId (rule 3), counted.
std::vector<ObjectRef<CNeoPersist>> StoredObjects(GameDatabase* database, int32_t classId);

template <class T>
std::vector<ObjectRef<T>> StoredObjectsOf(GameDatabase* database, int32_t classId = T::kClassId) {
    std::vector<ObjectRef<T>> objects;
    for (ObjectRef<CNeoPersist>& object : StoredObjects(database, classId)) {
        if (T* typed = dynamic_cast<T*>(object.Get())) objects.emplace_back(typed);
    }
    return objects;
}

// Calls visit for each object of StoredObjectsOf that is still stored when
// its turn comes.
template <class T>
void ForEachStored(GameDatabase* database, const std::function<void(T&)>& visit, int32_t classId = T::kClassId) {
    for (ObjectRef<T>& object : StoredObjectsOf<T>(database, classId)) {
        if (IsStored(database, object.Get())) visit(*object.Get());
    }
}

// The ids of the list's entries in order, nothing loaded.
std::vector<int32_t> EntryIds(ObjectRefListBase& list);
// Removes the first entry with id; false when there is none.
bool RemoveEntry(ObjectRefListBase& list, int32_t id);
// Appends object; an open cursor then stands on it. False for null.
bool AppendEntry(ObjectRefListBase& list, CNeoPersist* object);
// Inserts object by position: -1 appends, 0 puts it first, p puts it at
// index p. A position past the end, or below -1, answers 0 and changes
// nothing; so does a null object.
bool InsertEntry(ObjectRefListBase& list, CNeoPersist* object, int32_t position);

// The object of the list's first entry, fetched as class T from database;
// entries whose object cannot be fetched are dropped on the way (rule 4).
// Null once the list is empty.
template <class T>
ObjectRef<T> FirstFetchableEntry(ObjectRefListBase& list, GameDatabase* database, int32_t classId = T::kClassId) {
    for (std::vector<int32_t> ids = EntryIds(list); !ids.empty(); ids = EntryIds(list)) {
        ObjectRef<CNeoPersist> found = FindContentObject(classId, ids.front(), MaintenanceDatabase(database));
        ObjectRef<T> first(dynamic_cast<T*>(found.Get()));
        if (!first.IsNull()) return first;
        RemoveEntry(list, ids.front());
    }
    return ObjectRef<T>();
}
