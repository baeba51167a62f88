#pragma once

#include <cstdint>

#include "objectdb/indexes/IndexNode.h"

class ObjectDatabase;

// One free extent of a database file: its first byte and its length, a
// multiple of 8.
struct CNeoFreeExtent {
    uint32_t fMark = 0;
    uint32_t fLength = 0;
};

// A leaf of a database's free-space list (class 5): the extents given back,
// in ascending order of mark across the whole tree, no two touching. The root
// has the fixed ID 5; the database holds it and keeps its position in the
// header. Inner nodes are CNeoInode.
//
// Stored record: the node record, then count entries, each mark and length
// written as file positions (4 bytes, 8 when the format's marks are wider);
// the space reserved is that of 32 entries whatever the count.
class CNeoFreeList : public CNeoArrayNode {
public:
    static constexpr int32_t kClassId = 5;
    static constexpr int32_t kRootId = 5;
    static constexpr int16_t kCapacity = 32;

    // Answers of InsertFreeExtent.
    enum : int32_t {
        kAfterLast = 1,    // the extent lies after the last entry
        kPlaced = 2,       // merged with a neighbour, placed, or deferred
        kBeforeFirst = 4,  // the extent ends before the first entry
    };

    CNeoFreeList();
    ~CNeoFreeList() override = default;

    static CNeoPersist* New();

    // --- CNeoPersist
    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    static int32_t StoredLengthFor(const CNeoFormat* format);
    // Fails with 28787 for an entry that cannot be a free extent (mark 0, a
    // length of 0 or not a multiple of 8, out of order or touching the one
    // before); the node is left empty then.
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;

    // --- Node protocol
    void* EntryAt(int16_t index) override;
    int16_t Capacity() override { return kCapacity; }
    void SetEntry(int16_t index, const void* entry, int copy) override;
    void CopyEntry(int16_t index, const void* entry, int copy) override;

    // Gives extent back to the current database's file, working on this leaf
    // (the one whose place in mark order the extent falls into) and its
    // neighbours in the previous and next leaf: merges it with an extent it
    // touches, inserts it in order, or shrinks the file when it reaches the
    // logical length. result tells which of the three cases applied; index is
    // where the extent goes in this node for kAfterLast and kBeforeFirst
    // (the caller inserts it). Work that finds a node busy is deferred as a
    // request of kind -5. Answers this node.
    CNeoIndexNode* InsertFreeExtent(const CNeoFreeExtent& extent, int16_t& index, int32_t& result);

    // The extent at index; a zero extent outside the entries in use.
    CNeoFreeExtent ExtentAt(int16_t index) const;

    CNeoFreeExtent fEntries[kCapacity];
};

// The leaf of the free list of root where an extent starting at mark belongs
// in mark order: the last leaf whose first entry starts at or below mark (the
// first leaf when none does). Loads the inner nodes' children on the way.
CNeoFreeList* FreeListLeafFor(CNeoIndexNode* root, uint32_t mark);

// Enters extent at index of node, a leaf of database's free list, and hands the
// tree's new root to database; a busy node defers the free instead.
void InsertFreeListExtent(ObjectDatabase* database, CNeoFreeList* node, int16_t index,
                          const CNeoFreeExtent& extent);

// Registers class 5 ("CNeoFreeList"), replacing an earlier registration. The
// class registers itself at start-up; a test that empties the registry puts it
// back this way.
void RegisterFreeListClass();
