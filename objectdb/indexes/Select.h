#pragma once

#include <cstdint>

#include "objectdb/base/MetaClass.h"
#include "objectdb/file/Stream.h"

class CNeoPersist;
class CNeoIndexNode;

// A select says which index entries (or objects) are wanted. It compares
// itself with one entry at a time and answers a code that both says whether
// the entry matches and steers a search: 1 the wanted position lies after the
// entry, 2 the entry matches, 4 it lies before the entry, 0 stop.
//
// Selects are the keys of the indexes, the argument of every search inside a
// node and the stored condition of a query.
class DatabaseSelect : public StreamSelect {
public:
    // Raw comparison results and match-mask bits.
    static constexpr uint32_t kLess = 1;
    static constexpr uint32_t kEqual = 2;
    static constexpr uint32_t kGreater = 4;
    static constexpr uint32_t kMatchAllMask = 7;

    // Flag bits.
    static constexpr uint8_t kMatchesAll = 0x01;
    static constexpr uint8_t kReorderable = 0x08;  // composites: parts may be reordered ("opti")

    // An index with this bit asks Compare to look at the subject's own
    // attribute instead of at an entry of a node.
    static constexpr uint16_t kSubjectIndex = 0x8000;

    static constexpr uint32_t kIDKind = NeoCode("ID  ");
    static constexpr uint32_t kLongTag = NeoCode("long");
    static constexpr uint32_t kULongTag = NeoCode("ul~g");
    static constexpr uint32_t kAndKind = NeoCode("AND ");
    static constexpr uint32_t kOrKind = NeoCode("OR  ");
    static constexpr uint32_t kObjectKind = NeoCode("jbos");
    static constexpr uint32_t kClassKind = NeoCode("slcs");

    explicit DatabaseSelect(uint32_t kind = kNeoNullTag);
    ~DatabaseSelect() override = default;
    DatabaseSelect(const DatabaseSelect&) = delete;
    DatabaseSelect& operator=(const DatabaseSelect&) = delete;

    // --- StreamSelect: the stream's framing reaches the select through these.
    uint32_t SelectKind() const override { return fKind; }
    uint32_t SelectMatchMask() const override { return fMatchMask; }
    uint8_t SelectFlags() const override { return fFlags; }
    void WriteSelect(CNeoStream* stream) override { WriteTo(stream); }
    void ReadSelect(CNeoStream* stream, uint32_t kind, uint32_t matchMask) override {
        ReadFrom(stream, kind, matchMask);
    }

    // --- The select's own operations.
    // Bytes that a stored owner reserves for the select.
    virtual int32_t StoredSize() const;
    // Bytes that WriteTo puts into a file stream: more than StoredSize for
    // most selects, so an owner that keeps a select in its record reserves
    // this.
    virtual int32_t WrittenSize() const;
    // Takes kind and mask from the header that ReadSelect has read; subclasses
    // then read their fields.
    virtual void ReadFrom(CNeoStream* stream, uint32_t kind, uint32_t matchMask);
    virtual void WriteTo(CNeoStream* stream);
    // subject is the node whose entry index is compared, or, when index has
    // kSubjectIndex set, the object whose own attribute is compared. The
    // answer is one of the codes above; leaf selects store it in outcome too.
    virtual int32_t Compare(CNeoPersist* subject, uint16_t index, int32_t& outcome) = 0;
    // The select that leads a search: the select itself, or a composite's
    // first part's.
    virtual DatabaseSelect* PrimarySelect() { return this; }
    virtual uint32_t Kind() const { return fKind; }
    virtual bool SelectOption() { return false; }
    // Whether the select wants exactly the entries whose ID is id, and
    // compares an entry that answers its ID with the plain comparison of that
    // ID with id: then an ID index may search by the numbers alone.
    virtual bool WantsID(int32_t& /*id*/) const { return false; }
    virtual void SelectHook(uintptr_t /*a*/, uintptr_t /*b*/) {}

    // The code for a raw result (or a part's code) under a match mask: 2 when
    // it is in the mask; else itself when the mask holds 2; else 4 when the
    // mask holds 1, else 1. An equality select thus steers a bisection towards
    // its value; a less or greater select towards the edge of its range.
    static int32_t MaskCode(int32_t raw, uint32_t matchMask);

    bool MatchesEverything() const { return (fFlags & kMatchesAll) != 0; }
    void SetMatchMask(uint32_t matchMask) { fMatchMask = matchMask; }
    uint32_t MatchMask() const { return fMatchMask; }

    uint32_t fKind;
    uint32_t fMatchMask = kEqual;
    uint8_t fFlags = 0;
};

// Base of the selects that compare one attribute (the kind) of an entry.
// Stored form: the header with the "matches everything" boolean, then, unless
// it matches everything, the value.
class DatabaseSelect2 : public DatabaseSelect {
public:
    explicit DatabaseSelect2(uint32_t kind = kNeoNullTag) : DatabaseSelect(kind) {}

    int32_t StoredSize() const override { return 12; }
    int32_t WrittenSize() const override;
    void ReadFrom(CNeoStream* stream, uint32_t kind, uint32_t matchMask) override;
    void WriteTo(CNeoStream* stream) override;

    // The key under which the class is registered in the select class registry.
    virtual uint32_t ClassTag() const { return fKind; }

protected:
    // The value of the stored form; selects without one store nothing.
    virtual void ReadValue(CNeoStream* /*stream*/) {}
    virtual void WriteValue(CNeoStream* /*stream*/) {}
    virtual int32_t ValueSize() const { return 0; }
    // The attribute kind of the entry (or of the subject) as type; false when
    // it can't be had.
    bool FetchValue(CNeoPersist* subject, uint16_t index, uint32_t type, void* value) const;
    // The raw result (1, 2, 4) turned into the answered code, stored in outcome.
    int32_t Finish(int32_t raw, int32_t& outcome) const;
};

// Signed comparison of an attribute with a 32-bit value.
class CNeoLongSelect : public DatabaseSelect2 {
public:
    // The registered factory makes it with kind "null" and value 0 until read.
    CNeoLongSelect() : DatabaseSelect2(kNeoNullTag) {}
    CNeoLongSelect(uint32_t kind, int32_t value) : DatabaseSelect2(kind), fValue(value) {}

    int32_t StoredSize() const override { return 16; }
    int32_t Compare(CNeoPersist* subject, uint16_t index, int32_t& outcome) override;
    uint32_t ClassTag() const override { return kLongTag; }

    int32_t fValue = 0;

protected:
    void ReadValue(CNeoStream* stream) override;
    void WriteValue(CNeoStream* stream) override;
    int32_t ValueSize() const override { return 4; }
};

// Compares object IDs ("ID  "); made with ID 0 it matches everything, so the
// ID key of an object without an ID yet matches every entry.
class CNeoIDSelect : public CNeoLongSelect {
public:
    explicit CNeoIDSelect(int32_t id);

    uint32_t ClassTag() const override { return kIDKind; }
    // Aims the select at another ID (0: matches everything).
    void SetID(int32_t id);
    // True for an equality select on "ID  " that does not match everything.
    bool WantsID(int32_t& id) const override;

protected:
    void ReadValue(CNeoStream* stream) override;
    void WriteValue(CNeoStream* stream) override;
};

// Unsigned comparison of an attribute with a 32-bit value ("ul~g" entries).
class CNeoULongSelect : public DatabaseSelect2 {
public:
    CNeoULongSelect() : DatabaseSelect2(kNeoNullTag) {}
    CNeoULongSelect(uint32_t kind, uint32_t value) : DatabaseSelect2(kind), fValue(value) {}

    int32_t StoredSize() const override { return 16; }
    int32_t Compare(CNeoPersist* subject, uint16_t index, int32_t& outcome) override;
    uint32_t ClassTag() const override { return kULongTag; }

    uint32_t fValue = 0;

protected:
    void ReadValue(CNeoStream* stream) override;
    void WriteValue(CNeoStream* stream) override;
    int32_t ValueSize() const override { return 4; }
};

// Selects combining up to four owned parts. Stored form: the compound header
// (kind, 2, kind), a list of the parts' stored forms, the "opti" boolean.
class CNeoCompositeSelect : public DatabaseSelect {
public:
    static constexpr int16_t kMaxParts = 4;

    explicit CNeoCompositeSelect(uint32_t kind) : DatabaseSelect(kind) {}
    // Destroys the parts.
    ~CNeoCompositeSelect() override;

    int32_t StoredSize() const override;
    int32_t WrittenSize() const override;
    // Reads the parts; more than four stored parts, or a part that is not a
    // select of this family, fail with 28787.
    void ReadFrom(CNeoStream* stream, uint32_t kind, uint32_t matchMask) override;
    void WriteTo(CNeoStream* stream) override;
    DatabaseSelect* PrimarySelect() override;

    int16_t Count() const { return fCount; }
    DatabaseSelect* PartAt(int16_t position) const;
    // Takes part over, appended (position -1 or past the end) or inserted at
    // position. A full composite fails with 28787 and answers false; the part
    // then stays the caller's.
    bool AddPart(DatabaseSelect* part, int16_t position = -1);
    // Detaches the part at position and hands it to the caller; null when
    // there is none. The later parts close the gap.
    DatabaseSelect* RemovePart(int16_t position);
    void SwapParts(int16_t first, int16_t second);
    bool IsReorderable() const { return (fFlags & kReorderable) != 0; }
    void SetReorderable(bool reorderable);

    int16_t fCount = 0;
    DatabaseSelect* fParts[kMaxParts] = {};
};

// Matches when any part matches: the parts are compared in order until one
// answers 2; outcome takes the first part's code.
class CNeoOrSelect : public CNeoCompositeSelect {
public:
    CNeoOrSelect() : CNeoCompositeSelect(kOrKind) {}

    int32_t Compare(CNeoPersist* subject, uint16_t index, int32_t& outcome) override;
};

// Matches when all parts match, compared in order. The leading parts (the
// ones an index key covers) set the outcome.
class CNeoAndSelect : public CNeoCompositeSelect {
public:
    CNeoAndSelect() : CNeoCompositeSelect(kAndKind) {}

    int32_t Compare(CNeoPersist* subject, uint16_t index, int32_t& outcome) override;

    // Key analysis: how many leading parts an index keyed by tags (a list
    // ending in "null") can use. Qualifying parts are moved to the front
    // when the parts are reorderable; the count becomes fLeadingCount.
    int16_t CountUsableParts(const uint32_t* tags);
    // The analysis for any select: 0 for one that is not an AND select.
    static int16_t AnalyseKey(DatabaseSelect* select, const uint32_t* tags);

    int16_t fLeadingCount = 0;
};

// Entries from low to high, both included: an AND of two parts whose masks
// become 6 (greater or equal) and 3 (less or equal). Stored as its two parts.
class CNeoRangeSelect : public CNeoAndSelect {
public:
    // Takes both parts over.
    CNeoRangeSelect(DatabaseSelect* low, DatabaseSelect* high);

    // Reads nothing: the pair has no header of its own to come back through.
    void ReadFrom(CNeoStream* stream, uint32_t kind, uint32_t matchMask) override;
    void WriteTo(CNeoStream* stream) override;
    int32_t WrittenSize() const override;
};

// The key of a long index: the value of the key attribute (CurrentKeyTag at
// construction) then the object ID, both held inside the key. Equal values
// are ordered by ID, so every key is unique.
class CNeoLongKey : public CNeoAndSelect {
public:
    CNeoLongKey(int32_t value, int32_t id);
    CNeoLongKey(uint32_t keyTag, int32_t value, int32_t id);
    ~CNeoLongKey() override;

    CNeoLongSelect fValuePart;
    CNeoIDSelect fIDPart;
};

// Matches the entry whose object is the select's object; holds a counted
// reference on it.
class CNeoObjectSelect : public DatabaseSelect2 {
public:
    explicit CNeoObjectSelect(CNeoPersist* object);
    ~CNeoObjectSelect() override;

    int32_t Compare(CNeoPersist* subject, uint16_t index, int32_t& outcome) override;
    CNeoPersist* Object() const { return fObject; }

    CNeoPersist* fObject = nullptr;
};

// Matches entries whose object is of a class (with subclasses: or derives
// from it). Answers 2 or 0 and ignores the mask.
class CNeoClassSelect : public DatabaseSelect2 {
public:
    CNeoClassSelect(int32_t classId, bool subclasses);

    int32_t Compare(CNeoPersist* subject, uint16_t index, int32_t& outcome) override;

    int32_t fClassId;
    uint8_t fSubclasses;
};

// --- Select class registry ------------------------------------------------

// Makes a new select of a registered class, owned by the caller.
using SelectFactory = DatabaseSelect* (*)();

// One record per select class, in a ring: the class tag (fClassId), one
// related tag or class id (fParentId), the name and the factory. A stored
// select is read back through the record of its class tag.
class SelectClassRecord : public MetaClassBase {
public:
    // Links the record into the ring.
    SelectClassRecord(uint32_t tag, int32_t related, const char* name, SelectFactory factory);
    // Unlinks it.
    ~SelectClassRecord() override;

    // The record of a tag (the ring is walked once); null when none.
    SelectClassRecord* MetaClassFor(int32_t tag) const override;
    // The record of the related entry; null when it has none in the ring.
    SelectClassRecord* ParentMetaClass(int16_t index) override;

    uint32_t Tag() const { return static_cast<uint32_t>(fClassId); }

    static SelectClassRecord* Find(uint32_t tag);
    // A new select of the tag's class, or null when no class has that tag.
    static DatabaseSelect* NewSelect(uint32_t tag);
    // The stream's select factory: as NewSelect, but a tag without a record
    // fails with 28787.
    static StreamSelect* StreamFactory(uint32_t tag);
    // Destroys every record in the ring (all must have been made with new),
    // the static registrations included; the program end does it too.
    static void DestroyAll();

    SelectFactory fSelectFactory;
    SelectClassRecord* fNext;
    SelectClassRecord* fPrevious;
};
