#pragma once

#include <cstdint>

#include "objectdb/indexes/IndexNode.h"

// One entry of an inner node: the child's record position and, while the
// child is in memory, the child itself (holding one reference on it). In an
// ID index's tree, the entry of a child not in memory also keeps the lowest ID
// below the child as it was when the child was let go of (0: not known), so
// that a find by ID picks its way down without reading the children it passes
// by. It is never stored, and stays true: a child not in memory can't change,
// and the number moves with its entry.
// For a child in memory it is the lowest ID as last read from the child, at
// fFirstIDEvents (StateEventCount then), and is taken without going to the
// child while no state event has happened since. A find it leads to the wrong
// child finds nothing there and falls back to the full search: IDs are unique
// in an ID index, so an ID found is found where the full search finds it.
struct CNeoInodeEntry {
    uint32_t fMark = 0;
    int32_t fFirstID = 0;
    CNeoIndexNode* fChild = nullptr;
    uint32_t fFirstIDEvents = 0;
};

// The inner node of every tree (class 6): one entry per child node, no keys.
class CNeoInode : public CNeoArrayNode {
public:
    static constexpr int32_t kClassId = 6;
    static constexpr int16_t kCapacity = 32;
    // Deeper than any tree a file can hold; see ChildAt.
    static constexpr int kMaxTreeDepth = 64;

    CNeoInode();
    explicit CNeoInode(CNeoPersist* holder);
    explicit CNeoInode(int16_t count);
    ~CNeoInode() override;

    static CNeoPersist* New();

    // The stored length of an inner node in format.
    static int32_t RecordLength(const CNeoFormat* format);

    // --- CNeoPersist
    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    bool Commit(CNeoStream* stream, bool force, bool compact, bool descend) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    int32_t Apply(CNeoApplyFunction function, uintptr_t a, uintptr_t b, void* data) override;
    void ReleaseEntry(int16_t index) override;
    void AddToFile() override;
    void RemoveFromFile() override;
    bool Revert() override;
    uint32_t Resize(const CNeoFormat* before, const CNeoFormat* after) override;
    bool Purge(int32_t& need) override;

    // --- Node protocol
    // A select that wants one ID (in an ID index's tree) goes down by the
    // children's lowest IDs first, and one above every ID in the tree goes
    // to the end of its last leaf; otherwise, and for every other select, the
    // full search below answers.
    CNeoIndexNode* Search(DatabaseSelect* select, int16_t& index, int32_t& outcome, int32_t& result) override;
    CNeoIndexNode* FindID(int32_t id, int16_t& index) override;
    bool FirstID(int32_t& id) override;
    int16_t IndexOfObject(CNeoPersist* object) override;
    void* EntryAt(int16_t index) override;
    CNeoIndexNode* FirstLeaf() override;
    CNeoIndexNode* LastLeaf() override;
    CNeoIndexNode* NextChild(int16_t index) override;
    CNeoPersist* ObjectAt(int16_t index) override;
    CNeoIndexNode* PreviousChild(int16_t index) override;
    CNeoIndexNode* InsertObject(int16_t index, CNeoPersist* node) override;
    int32_t VisitLeaves(int32_t flag) override;
    void AdoptEntry(int16_t index) override;
    void SetEntry(int16_t index, const void* entry, int copy) override;

    // The full search: each child it tries is searched in turn.
    CNeoIndexNode* SearchTree(DatabaseSelect* select, int16_t& index, int32_t& outcome, int32_t& result);
    // The child at index (loaded when needed) searched with the arguments.
    CNeoIndexNode* SearchChild(DatabaseSelect* select, int16_t& index, int32_t& outcome, int32_t& result);
    // The child at index, loaded when needed (ObjectAt typed as a node).
    CNeoIndexNode* ChildAt(int16_t index);

    // Merges the under-full child at childIndex with a whole neighbour; the
    // new root or null.
    CNeoIndexNode* RebalanceChild(int16_t childIndex);
    // Replaces this inner node, left with 0 or 1 children, by its child or
    // removes it; the new root or null.
    CNeoIndexNode* CollapseInner();

    CNeoInodeEntry fEntries[kCapacity];

private:
    // Drops the cached children (their fParent and the cache's references)
    // and what the entries knew of them.
    void DropChildren();
    // The lowest ID below child index: kept in its entry, or read off the
    // nodes in memory below it; with mayRead, the nodes on the way down to it
    // that are not in memory are loaded.
    bool FirstIDAt(int16_t index, int32_t& id, bool mayRead);
    static bool FirstIDBelow(CNeoIndexNode* child, int32_t& id, bool mayRead);
};

// Registers class 6 when it is not registered (it registers itself at
// start-up; a test that empties the registry puts it back this way).
void RegisterInodeClass();
