#pragma once

#include <cstdint>

#include "objectdb/indexes/IndexNode.h"

// A leaf of an ID list: an ordered list of object IDs kept as a tree of
// nodes. Entries are bare IDs; an entry's object is looked up by ID each time
// it is asked for and never cached, so the list holds no objects in memory.
// Class 11, keyed by the ID key maker.
//
// Stored record: the node record, each entry a 4-byte big-endian ID; the
// space reserved is that of a full node whatever the count.
class CNeoIDList : public CNeoArrayNode {
public:
    static constexpr int32_t kClassId = 11;
    static constexpr int16_t kCapacity = 32;

    CNeoIDList();
    ~CNeoIDList() override = default;

    // --- CNeoPersist
    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    void ReleaseChild(PersistentObject* child) override;

    // --- Node protocol
    CNeoIndexNode* InsertFromStream(int16_t index, CNeoStream* stream, int mode) override;
    void WriteEntryTo(int16_t index, CNeoStream* stream) override;
    int16_t IndexOfObject(CNeoPersist* object) override;
    void* EntryAt(int16_t index) override;
    // "ID  " answers the entry's ID; any other tag is asked of the entry's object.
    bool GetEntryAttribute(int16_t index, uint32_t tag, uint32_t type, void* value) override;
    int16_t Capacity() override { return kCapacity; }
    // The object of the entry's ID (class CurrentClassId, in
    // CurrentIndexDatabase); null when there is none.
    CNeoPersist* ObjectAt(int16_t index) override;
    // Inserts the object's ID.
    CNeoIndexNode* InsertObject(int16_t index, CNeoPersist* object) override;
    void SetEntry(int16_t index, const void* entry, int copy) override;
    void CopyEntry(int16_t index, const void* entry, int copy) override;

    // The ID of entry index; 0 outside the entries in use.
    int32_t IDAt(int16_t index);

    int32_t fEntries[kCapacity] = {};
};

// Registers class 11 ("CNeoIDList"), replacing an earlier registration. The
// class registers itself at start-up; the application registers it again.
void RegisterIDListClass();
