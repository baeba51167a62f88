#pragma once

#include <cstddef>
#include <cstdint>

#include "objectdb/objects/Persist.h"

class CNeoStream;

// A database's loaded objects in the order they were last used: the objects
// that its ID indexes keep in memory, and the nodes of those indexes below
// their roots. Purging takes them from the least recently used end, so that
// what a purge costs follows what it frees, not what is loaded.
// (1) Linked is only what an ID index entry with a file position keeps, and
//     the nodes fetched for an ID index; whatever no longer is meets purging
//     as it is, and is unlinked then.
// (2) Nothing is let go that a caller holds (fRefCnt above 1), that is busy,
//     whose holder is busy, that is changed, a root, stood on by a cursor, or
//     that keeps loaded entries of its own.
// (3) Spill writes a changed object through the same Commit as the database's
//     commit, at the file space it already has; only then is it clean, and it
//     goes as (2) says. The journal below the stream keeps the last commit
//     until the next one.
class LoadedObjects {
public:
    LoadedObjects();
    // Whatever is still linked is unlinked, not released.
    ~LoadedObjects();
    LoadedObjects(const LoadedObjects&) = delete;
    LoadedObjects& operator=(const LoadedObjects&) = delete;

    // object becomes the most recently used.
    void Touch(CNeoPersist* object);
    // Lets go of clean objects and nodes, least recently used first, until
    // memory in use fell by wanted bytes or nothing more can go. Answers the
    // bytes freed.
    int32_t Purge(int32_t wanted);
    // As Purge, but a changed object that only its index holds is first
    // written to its file space through stream.
    int32_t Spill(CNeoStream* stream, int32_t wanted);
    // How many are linked (for tests and checks).
    size_t Count() const;

private:
    int32_t Release(int32_t wanted, CNeoStream* spillTo);

    LoadedLink fEnd;
};

// Makes object the most recently used of CurrentDatabase's loaded objects.
void TouchLoadedObject(CNeoPersist* object);

// Records being read into objects; a database writes no records ahead of its
// commit while one is (the stream is in the middle of it).
extern int RecordsBeingRead;

// Counts a record read for the length of a scope.
class RecordReadScope {
public:
    RecordReadScope() { ++RecordsBeingRead; }
    ~RecordReadScope() { --RecordsBeingRead; }
    RecordReadScope(const RecordReadScope&) = delete;
    RecordReadScope& operator=(const RecordReadScope&) = delete;
};
