#pragma once

#include <cstdint>

#include "objectdb/objects/IndexContext.h"

class CNeoCursor;
class ObjectDatabase;
class CNeoPersist;
class DatabaseSelect;

// An entry of an ID index: the object's ID, the object once in memory (the
// entry then holds one reference), and its record's position (0 when the object
// lives in another database and is looked up by ID).
struct CNeoIDEntry {
    CNeoIDEntry() = default;
    CNeoIDEntry(int32_t id, CNeoPersist* object, uint32_t mark) : fObject(object), fID(id), fMark(mark) {}

    // The pointer first: the two 32-bit fields then share one 8-byte word.
    CNeoPersist* fObject = nullptr;
    int32_t fID = 0;
    uint32_t fMark = 0;
};

// Brings the object of an entry into memory: read from CurrentDatabase's stream
// as class CurrentClassId when the entry has a position, else looked up by ID
// in CurrentIndexDatabase (failure 29798 when unknown). The entry's object
// field takes it; the object is answered. Failure 12 when no object can be made.
CNeoPersist* ResolveIndexEntry(CNeoIDEntry* entry, CNeoPersist* holder);

// The object of CurrentClassId with the ID stored at idField, looked up in
// CurrentIndexDatabase (CurrentDatabase when that is null). The database keeps
// it alive; no reference is added for the caller. Null when there is none.
CNeoPersist* FetchObjectById(const void* idField);

// The object of classId with id in database, with one reference for the
// caller; null when any of the three is 0 or null, or nothing is found.
CNeoPersist* FindObjectById(int32_t classId, int32_t id, ObjectDatabase* database);

// Iterates over the objects of a class through a class iterator of the database.
class ObjectSelection {
public:
    // Without a database there is nothing to iterate.
    ObjectSelection(int32_t classId, ObjectDatabase* database, DatabaseSelect* select);
    virtual ~ObjectSelection();
    ObjectSelection(const ObjectSelection&) = delete;
    ObjectSelection& operator=(const ObjectSelection&) = delete;

    // The next object with one reference added for the caller; null at the end.
    CNeoPersist* NextObject();

    CNeoCursor* fIterator = nullptr;  // owned
    ObjectDatabase* fDatabase = nullptr;
    // The iterator starts out on the first object; the first call takes it.
    bool fStarted = false;
};
