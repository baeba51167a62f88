#pragma once

#include <cstdint>

#include "objectdb/indexes/IDKey.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/ObjectServices.h"

// The leaf of a class's ID index (class 7): objects by object ID. Each entry
// keeps the object once it is in memory (holding one reference) and the
// position of its record in the index's database (0 when the object lives in
// another database and is looked up by ID there).
//
// Stored record: the node record, then per entry the mark (a file position
// of the format's mark width; only in random-access streams) and the 4-byte
// ID. The space reserved is that of a full node.
class CNeoIDIndex : public CNeoArrayNode {
public:
    static constexpr int32_t kClassId = 7;
    static constexpr int16_t kCapacity = 32;
    // The tag an object is written and read under by WriteEntryTo and
    // InsertFromStream.
    static constexpr uint32_t kAllTag = NeoCode("all ");

    CNeoIDIndex();
    // Every cached object loses its holder and the entry's reference.
    ~CNeoIDIndex() override;

    static CNeoPersist* New();

    // --- CNeoPersist
    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    // With descend, the stored entries' objects commit first (unloaded ones
    // only when force is set); an object that moved gives its entry the new
    // mark.
    bool Commit(CNeoStream* stream, bool force, bool compact, bool descend) override;
    void ReleaseEntry(int16_t index) override;
    void AddToFile() override;
    void RemoveFromFile() override;
    bool Revert() override;
    uint32_t Resize(const CNeoFormat* before, const CNeoFormat* after) override;
    bool Purge(int32_t& amount) override;

    // The stored length of a leaf in format.
    static int32_t RecordLength(const CNeoFormat* format);

    // --- Node protocol
    CNeoIndexNode* InsertFromStream(int16_t index, CNeoStream* stream, int mode) override;
    void WriteEntryTo(int16_t index, CNeoStream* stream) override;
    // A select that wants one ID is compared with the entries' IDs directly,
    // with the answer the select's own comparison gives.
    CNeoIndexNode* Search(DatabaseSelect* select, int16_t& index, int32_t& outcome, int32_t& result) override;
    CNeoIndexNode* FindID(int32_t id, int16_t& index) override;
    bool FirstID(int32_t& id) override;
    int16_t IndexOfObject(CNeoPersist* object) override;
    void* EntryAt(int16_t index) override;
    bool GetEntryAttribute(int16_t index, uint32_t tag, uint32_t type, void* value) override;
    int16_t Capacity() override { return kCapacity; }
    // The cached object, or the object loaded for the entry (read from its
    // mark, or looked up by ID: failure 29798 when there is none) and cached.
    CNeoPersist* ObjectAt(int16_t index) override;
    CNeoIndexNode* InsertObject(int16_t index, CNeoPersist* object) override;
    bool ApplyDescends() override { return true; }
    void AdoptEntry(int16_t index) override;
    void SetEntry(int16_t index, const void* entry, int copy) override;
    // Stores a copy of the entry's object (a new object of its class).
    void CopyEntry(int16_t index, const void* entry, int copy) override;
    CNeoPersist* CachedObjectAt(int16_t index) override;

    CNeoIDEntry fEntries[kCapacity];

private:
    bool HasEntry(int16_t index) const { return index >= 0 && index < fCount; }
    void WriteStoredEntry(CNeoIDEntry& entry, CNeoStream* stream);
    // The entry's object, loaded when needed; null when the entry is empty.
    CNeoPersist* LoadedObject(int16_t index);
};

// The leaf of an index keyed by a 32-bit attribute value (the index's key
// tag) then by ID; Key is int32_t for the long index, uint32_t for the
// unsigned-long index, which differ only in how keys order and convert.
// Entries keep no objects; an entry's object is looked up by ID each time.
//
// Stored record: the node record, then per entry the 4-byte ID and the 4-byte
// big-endian key.
template <typename Key>
class CNeoScalarIndex : public CNeoArrayNode {
public:
    static_assert(sizeof(Key) == 4);
    static constexpr int16_t kCapacity = 32;

    struct Entry {
        int32_t fID = 0;
        Key fKey = 0;
    };

    CNeoScalarIndex();
    ~CNeoScalarIndex() override = default;

    // --- CNeoPersist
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
    // Enters the object's ID and its CurrentKeyTag attribute read as the key's
    // value type (0 when it has none).
    CNeoIndexNode* InsertObject(int16_t index, CNeoPersist* object) override;
    void SetEntry(int16_t index, const void* entry, int copy) override;
    void CopyEntry(int16_t index, const void* entry, int copy) override;

    Entry fEntries[kCapacity];
};

extern template class CNeoScalarIndex<int32_t>;
extern template class CNeoScalarIndex<uint32_t>;

using CNeoLongEntry = CNeoScalarIndex<int32_t>::Entry;

// The leaf of a long index (class -7): objects by a signed 32-bit attribute.
class CNeoLongIndex : public CNeoScalarIndex<int32_t> {
public:
    static constexpr int32_t kClassId = -7;
    static constexpr uint32_t kKeyTag = NeoCode("long");

    static CNeoPersist* New();
    int32_t ClassId() const override { return kClassId; }
};

// The long key maker (class -7):
// - "ngky", subject a CNeoPersist*: a new CNeoLongKey of the object's
//   CurrentKeyTag attribute and its fID, owned by the caller; null when the
//   object has no such attribute readable as "long".
// - "ncsp", subject a DatabaseSelect*: as the ID key maker's, for an index
//   keyed by CurrentKeyTag.
uintptr_t LongKeyMaker(uint32_t request, void* subject, uintptr_t, uintptr_t);

// Registers classes 7 ("CNeoIDIndex") and -7 ("CNeoLongIndex"), replacing
// earlier registrations. They register themselves at start-up; a test that
// empties the registry registers them again.
void RegisterKeyIndexClasses();
