#pragma once

#include <cstddef>
#include <cstdint>

#include "objectdb/objects/Persist.h"

class CNeoIndexNode;
class CNeoStream;

// A database's loaded objects: the objects that its ID indexes keep in memory,
// and the nodes of those indexes below their roots, in three lists. Each list
// is a clock: a use only marks the object (CNeoPersist::MarkUsed), so that a
// use costs no list bookkeeping, and purging gives a marked object a second
// chance, taking the mark off. Purging takes first what was not used since it
// last looked, objects before leaves before inner nodes, and only then what
// was: leaves, objects, inner nodes. A find needs the inner nodes on its way
// down however the objects and leaves it lands on are spread, and they are
// few (one per 32 leaves), so they are the last to go; a leaf serves 32
// objects, so it outlasts an object used once, but an object used again since
// the last purge is one its caller works with, and outlasts the leaves.
// (1) Linked is only what an ID index entry with a file position keeps, and
//     the nodes fetched for an ID index; whatever no longer is meets purging
//     as it is, and is unlinked then.
// (2) Nothing is let go that a caller holds (fRefCnt above 1), that is busy,
//     whose holder is busy, that is changed, a root, stood on by a cursor, or
//     that keeps loaded entries of its own.
// (3) Spill writes a changed object or node through the same Commit as the
//     database's commit, at the file space it already has; only then is it
//     clean, and it goes as (2) says. The journal below the stream keeps the
//     last commit until the next one. So a transaction of any size fits the
//     memory budget: what it changed waits in the file, not in memory.
class LoadedObjects {
public:
    // The lists, in the order purging empties them.
    enum Kind : uint8_t { kObjects = 0, kLeaves = 1, kInnerNodes = 2 };
    static constexpr int kKinds = 3;

    LoadedObjects();
    // Whatever is still linked is unlinked, not released.
    ~LoadedObjects();
    LoadedObjects(const LoadedObjects&) = delete;
    LoadedObjects& operator=(const LoadedObjects&) = delete;

    // Links object into the list of kind, or marks it used when it is linked.
    void Touch(CNeoPersist* object, Kind kind);
    // Lets go of clean objects and nodes, list by list, until memory in use
    // fell by wanted bytes or nothing more can go. Answers the bytes freed.
    int32_t Purge(int32_t wanted);
    // As Purge, but a changed object or node that only its index holds is
    // first written to its file space through stream.
    int32_t Spill(CNeoStream* stream, int32_t wanted);
    // How many are linked (for tests and checks).
    size_t Count() const;
    size_t Count(Kind kind) const;

private:
    int32_t Release(int32_t wanted, CNeoStream* spillTo);

    LoadedLink fEnds[kKinds];
};

// Makes CurrentDatabase's loaded objects hold object (or node) at their end.
void LinkLoadedObject(CNeoPersist* object, LoadedObjects::Kind kind);

// Marks an object of an ID index entry with a file position used; it is linked
// the first time.
inline void TouchLoadedObject(CNeoPersist* object) {
    if (object->Linked()) {
        object->MarkUsed();
    } else {
        LinkLoadedObject(object, LoadedObjects::kObjects);
    }
}

// The same for a node of an ID index below its root.
inline void TouchLoadedNode(CNeoPersist* node) {
    if (node->Linked()) {
        node->MarkUsed();
    } else {
        LinkLoadedObject(node, node->Leaf() ? LoadedObjects::kLeaves : LoadedObjects::kInnerNodes);
    }
}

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
