#pragma once

#include <cstdint>

#include "objectdb/IDKey.h"
#include "objectdb/IndexNode.h"
#include "objectdb/Select.h"

// An entry of an unsigned-long index: the object's ID and its key value.
struct CNeoULongEntry {
    int32_t fID = 0;
    uint32_t fKey = 0;
};

// The leaf of an unsigned-long index (class -8): objects by an unsigned
// 32-bit attribute, the index's key tag, then by ID. It behaves as the long
// index except that keys are unsigned: 0x80000000 and above sort after
// 0x7FFFFFFF. Entries keep no objects; an entry's object is looked up by ID
// each time.
//
// Stored record: the node record, then per entry the 4-byte ID and the 4-byte
// big-endian key.
class CNeoULongIndex : public CNeoArrayNode {
public:
    static constexpr int32_t kClassId = -8;
    static constexpr int16_t kCapacity = 32;
    static constexpr uint32_t kKeyTag = NeoCode("ul~g");

    CNeoULongIndex();
    ~CNeoULongIndex() override = default;

    static CNeoPersist* New();

    // --- CNeoPersist
    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;

    // --- Node protocol
    CNeoIndexNode* InsertFromStream(int16_t index, CNeoStream* stream, int mode) override;
    void WriteEntryTo(int16_t index, CNeoStream* stream) override;
    int16_t IndexOfObject(CNeoPersist* object) override;
    void* EntryAt(int16_t index) override;
    // CurrentKeyTag: the key; "ID  ": the ID; other tags: the object's own.
    bool GetEntryAttribute(int16_t index, uint32_t tag, uint32_t type, void* value) override;
    int16_t Capacity() override { return kCapacity; }
    // The object of the entry's ID (class CurrentClassId, in
    // CurrentIndexDatabase); null when there is none.
    CNeoPersist* ObjectAt(int16_t index) override;
    // Enters the object's ID and its CurrentKeyTag attribute read as "ul~g"
    // (0 when it has none).
    CNeoIndexNode* InsertObject(int16_t index, CNeoPersist* object) override;
    void SetEntry(int16_t index, const void* entry, int copy) override;
    void CopyEntry(int16_t index, const void* entry, int copy) override;

    CNeoULongEntry fEntries[kCapacity];
};

// The key of an unsigned-long index: the value of the key attribute
// (CurrentKeyTag at construction) then the object ID, both held inside the
// key. Equal values are ordered by ID, so every key is unique.
class CNeoULongKey : public CNeoAndSelect {
public:
    CNeoULongKey(uint32_t value, int32_t id);
    CNeoULongKey(uint32_t keyTag, uint32_t value, int32_t id);
    ~CNeoULongKey() override;

    CNeoULongSelect fValuePart;
    CNeoIDSelect fIDPart;
};

// The unsigned-long key maker (class -8):
// - "ngky", subject a CNeoPersist*: a new CNeoULongKey of the object's
//   CurrentKeyTag attribute and its fID, owned by the caller; null when the
//   object has no such attribute readable as "ul~g".
// - "ncsp", subject a DatabaseSelect*: as the long key maker's.
uintptr_t ULongKeyMaker(uint32_t request, void* subject, uintptr_t, uintptr_t);

// Registers class -8 ("CNeoULongIndex"), replacing an earlier registration.
// It registers itself at start-up; a test that empties the registry
// registers it again.
void RegisterULongIndexClass();
