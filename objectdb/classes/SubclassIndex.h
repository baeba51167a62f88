#pragma once

#include <cstdint>
#include <functional>

#include "objectdb/indexes/IndexNode.h"

// A leaf of a subclass list (class 4): the ids of the classes entered as
// direct subclasses of one class, in the order they were entered. The list
// has no key; ids are only appended. The root's fID is the parent class's id.
//
// Stored record: the node prefix and count, then count class ids in the
// stream's object-ID form; room is reserved for 8 ids whatever the count.
class CNeoSubclass : public CNeoArrayNode {
public:
    static constexpr int32_t kClassId = 4;
    static constexpr int16_t kCapacity = 8;

    CNeoSubclass();
    ~CNeoSubclass() override = default;

    // The registered factory: an empty leaf.
    static CNeoPersist* New();

    // --- CNeoPersist
    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;

    // --- Node protocol
    void* EntryAt(int16_t index) override;
    int16_t Capacity() override { return kCapacity; }
    void SetEntry(int16_t index, const void* entry, int copy) override;

    int32_t IDAt(int16_t index) const { return index >= 0 && index < fCount ? fEntries[index] : 0; }

    int32_t fEntries[kCapacity] = {};
};

// A new leaf with count entries, fParent holder and fID classId; given file
// space at once when addToFile.
CNeoSubclass* NewSubclassNode(int16_t count, bool addToFile, CNeoPersist* holder, int32_t classId);

// Appends classId after the last id of root's tree; the tree's new root or
// null.
CNeoIndexNode* AppendSubclass(CNeoIndexNode* root, int32_t classId);

// Calls visit with each listed class id in order, walking the tree as
// subclass nodes (a generic tree walk would take the index class from the
// root's fID, the parent's class id); the first non-null answer. A null root
// answers null; a leaf of another class fails with 28787.
CNeoPersist* ForEachSubclassId(CNeoIndexNode* root, const std::function<CNeoPersist*(int32_t classId)>& visit);

// The class visit (deep, index arg) of each listed class in order; the first
// non-null answer. A null root answers null.
CNeoPersist* VisitSubclasses(CNeoIndexNode* root, int16_t arg, CNeoEntryVisitor visitor, void* data);

// Registers class 4 ("CNeoSubclass") when it is not registered.
void RegisterSubclassClass();
