#pragma once

#include <cstddef>
#include <cstdint>

#include "objectdb/objects/Persist.h"

class CNeoCursor;
class CNeoInode;
class CNeoStream;
class CNeoFormat;
class DatabaseSelect;

// Visits one entry of a tree walk (VisitFrom): (leaf, index, 0, data); a
// non-null answer ends the walk and is its answer.
using CNeoEntryVisitor = CNeoPersist* (*)(class CNeoIndexNode* leaf, int16_t index, uintptr_t zero, void* data);

// A node of one of the database's ordered trees (class index, free-space list,
// key indexes, ID lists, subclass index). The root's fID names the tree for its
// holder; any other node's fID is its position in its parent CNeoInode. Every
// insertion and removal answers the tree's new root, or null when the root did
// not change; whoever holds the root keeps it.
class CNeoIndexNode : public CNeoPersist {
public:
    static constexpr uint32_t kCountTag = NeoCode("NNcn");
    static constexpr uint32_t kEntryTag = NeoCode("NNet");

    explicit CNeoIndexNode(CNeoPersist* holder = nullptr);
    ~CNeoIndexNode() override;

    CNeoIndexNode* AsIndexNode() final { return this; }

    // --- CNeoPersist
    uint32_t AttributeTag(int16_t& index) override;
    bool AttributeName(uint32_t tag, char* name, size_t size) override;
    uint32_t AttributeType(uint32_t tag) override;

    // --- The node protocol.
    virtual CNeoIndexNode* InsertFromStream(int16_t index, CNeoStream* stream, int mode);
    virtual void WriteEntryTo(int16_t index, CNeoStream* stream);
    virtual CNeoIndexNode* RemoveEntry(int16_t index);
    virtual CNeoIndexNode* Search(DatabaseSelect* select, int16_t& index, int32_t& outcome, int32_t& result);
    virtual int16_t IndexOfObject(CNeoPersist* object);
    virtual int16_t Count() = 0;
    virtual int32_t CountValue() = 0;
    virtual void* EntryAt(int16_t index) = 0;
    virtual bool GetEntryAttribute(int16_t index, uint32_t tag, uint32_t type, void* value);
    virtual CNeoIndexNode* FirstLeaf();
    virtual CNeoIndexNode* LastLeaf();
    virtual int16_t Capacity() = 0;
    virtual CNeoIndexNode* NextChild(int16_t index);
    virtual CNeoPersist* ObjectAt(int16_t index);
    virtual CNeoIndexNode* PreviousChild(int16_t index);
    virtual CNeoIndexNode* InsertAt(int16_t index, const void* entry, int copy) = 0;
    virtual int32_t NodeHook(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d);
    virtual CNeoIndexNode* InsertObject(int16_t index, CNeoPersist* object);
    virtual bool ApplyDescends();
    virtual CNeoIndexNode* RemoveAt(int16_t index) = 0;
    virtual int32_t VisitLeaves(int32_t flag);
    virtual void SetCount(int16_t count) = 0;
    virtual void AdoptEntry(int16_t index);
    virtual void SetEntry(int16_t index, const void* entry, int copy);
    virtual void CopyEntry(int16_t index, const void* entry, int copy);
    // The object that entry index keeps in memory, or null; Apply visits the
    // loaded objects of a node whose entries hold them (ApplyDescends).
    virtual CNeoPersist* CachedObjectAt(int16_t index);
    // In an ID index's tree: the node holding the entry of ID id, with its
    // position; null when there is none, or when the tree can't tell without
    // the full search (Search). Nodes of other trees answer null.
    virtual CNeoIndexNode* FindID(int32_t id, int16_t& index);
    // In an ID index's tree: the lowest ID below this node, when it is known
    // without reading anything but the nodes on the way to it.
    virtual bool FirstID(int32_t& id);

    // --- Helpers of the tree algorithms.
    // Up the fParent links to the node with fRoot set, or to the topmost node.
    CNeoIndexNode* FindRoot();
    // A new empty node of this node's class (reference count 1, no holder),
    // given file space when addToFile.
    CNeoIndexNode* NewSibling(bool addToFile);
    // A new empty inner node.
    CNeoInode* NewRoot(bool addToFile);
    // Copies n entries from this node at from into dest at destIndex, rising
    // (direction +1) or falling (-1, for overlapping moves inside one node);
    // the cursors standing on the moved entries move with them.
    void MoveEntries(int16_t from, CNeoIndexNode* dest, int16_t destIndex, int16_t n, int direction);
    // The leaf before this one in tree order; null for a root.
    CNeoIndexNode* PreviousLeaf();
    // The leaf after this one in tree order; null for a root.
    CNeoIndexNode* NextLeaf();
    // Search from this node; the node holding an entry that matches, or null.
    CNeoIndexNode* FindExact(DatabaseSelect* select, int16_t& index);

    // The parent inner node of a node that is not the root.
    CNeoIndexNode* ParentNode() const;

    // Loads the stored node at mark from CurrentDatabase's stream: a node of
    // classId when the stored leaf bit is set, else an inner node. It gets
    // fMark, fParent and fID from the arguments. Fails with 28532 for a class
    // that is not registered; a failed read leaves nothing behind.
    static CNeoIndexNode* FetchNode(int32_t classId, uint32_t mark, CNeoPersist* parent, int32_t position);
    // Takes entry index out of node (giving up its object when the node holds
    // its objects), then removes the entry; answers the new root or null.
    static CNeoIndexNode* RemoveObjectAt(CNeoIndexNode* node, int16_t index, CNeoPersist* object);
    // Inserts object at the place its key (the key maker of CurrentIndexClass)
    // gives it in the tree of root; the new root or null.
    static CNeoIndexNode* InsertObjectByKey(CNeoIndexNode* root, CNeoPersist* object);
    // The leaf an entry is inserted into: found (what a search or walk gave),
    // else root when the tree is a lone leaf. It must be a leaf of
    // leafClassId: a damaged tree can hand back an inner node or a node of
    // another tree, whose entries have another size, so that fails with 28787
    // before anything is written.
    static CNeoIndexNode* InsertionLeaf(CNeoIndexNode* found, CNeoIndexNode* root, int32_t leafClassId);
    // Calls visitor for the entries of root's tree in order, from start's
    // entry (the first entry when start is null), until one answers an object.
    static CNeoPersist* VisitFrom(CNeoIndexNode* root, CNeoPersist* start, CNeoEntryVisitor visitor, void* data);

    // Head of the list of cursors that stand on this node (not stored).
    CNeoCursor* fCursors = nullptr;

protected:
    // Tells the database or the holder that the tree of this root is now
    // empty; the root's own end is the caller's.
    void ReportEmptyRoot();
};

// object as a Node when it answers Node's class id, else null. Each of the
// node classes that have a fixed class id is the only class answering it, so
// the id tells it apart as surely as a cast would, for less.
template <class Node>
Node* NodeOfClass(CNeoPersist* object) {
    return object != nullptr && object->ClassId() == Node::kClassId ? static_cast<Node*>(object) : nullptr;
}

// A node whose entries are a counted array inline in the leaf class; entries
// are reached only through EntryAt and SetEntry.
class CNeoArrayNode : public CNeoIndexNode {
public:
    static constexpr int16_t kDefaultCapacity = 32;

    CNeoArrayNode(int16_t count, bool leaf, CNeoPersist* holder);

    // The length of a node's record before its entries in format.
    static int32_t NodePrefixLength(const CNeoFormat* format) { return RecordPrefixLength(format) + 2; }

    // --- CNeoPersist
    int32_t StoredLength(const CNeoFormat* format) override;
    bool GetAttribute(uint32_t tag, uint32_t type, void* value) override;
    bool SetAttribute(uint32_t tag, uint32_t type, const void* value) override;
    // Reads the record prefix and the count; a stored count outside
    // 0..Capacity() fails with 28787 and leaves the node empty.
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    void ReleaseChild(PersistentObject* child) override;
    void AddToFile() override;
    int32_t Apply(CNeoApplyFunction function, uintptr_t a, uintptr_t b, void* data) override;
    void MoveTo(uint32_t position) override;

    // --- Node protocol
    CNeoIndexNode* RemoveEntry(int16_t index) override;
    CNeoIndexNode* Search(DatabaseSelect* select, int16_t& index, int32_t& outcome, int32_t& result) override;
    int16_t Count() override { return fCount; }
    int32_t CountValue() override { return fCount; }
    int16_t Capacity() override { return kDefaultCapacity; }
    CNeoIndexNode* InsertAt(int16_t index, const void* entry, int copy) override;
    CNeoIndexNode* RemoveAt(int16_t index) override;
    void SetCount(int16_t count) override;

    uint8_t fPurgePosition = 0;
    uint8_t fCount = 0;

protected:
    // The search of Search over the entries, with compare(index, outcome)
    // standing for the select's Compare on this node: a node whose entries a
    // select can be compared with directly gets the same answer for less.
    template <class Compare>
    CNeoIndexNode* SearchEntries(Compare&& compare, int16_t& index, int32_t& outcome, int32_t& result);

private:
    // Removal of this emptied non-root node from its parent.
    CNeoIndexNode* LeaveParent();
    // Takes an inserted sibling that got no entries back out of the tree.
    void DropEmptySibling(CNeoIndexNode* sibling);
};

template <class Compare>
CNeoIndexNode* CNeoArrayNode::SearchEntries(Compare&& compare, int16_t& index, int32_t& outcome, int32_t& result) {
    index = 0;
    const int16_t count = fCount;
    if (count == 0) {
        outcome = 1;
        result = 1;
        return nullptr;
    }
    result = compare(int16_t{0}, outcome);
    if (outcome != 1) return this;
    if (count == 1) {
        index = 1;
        return this;
    }
    index = static_cast<int16_t>(count - 1);
    result = compare(index, outcome);
    if (outcome == 2) return this;
    if (outcome == 1 || outcome == 0) {
        index = count;
        return this;
    }
    outcome = 0;
    result = 0;
    if (count == 2) {
        index = 1;
        return this;
    }
    int16_t lo = 1;
    int16_t hi = static_cast<int16_t>(count - 1);
    int32_t last = 0;
    while (lo < hi) {
        const int16_t mid = static_cast<int16_t>((lo + hi) / 2);
        index = mid;
        int32_t probe = 0;
        compare(mid, probe);
        last = probe;
        if (probe == 0) return this;
        if (probe == 1) {
            lo = static_cast<int16_t>(mid + 1);
        } else if (probe == 2) {
            outcome = 2;
            result = 2;
            return this;
        } else {
            hi = mid;
        }
    }
    if (last == 1) ++index;
    return this;
}
