#pragma once

#include <cstdint>

#include "objectdb/classes/PartRef.h"
#include "objectdb/indexes/Cursor.h"
#include "objectdb/objects/Persist.h"
#include "objectdb/classes/Location.h"

class CNeoContainerLocation;
class CNeoFormat;
class CNeoPartCursor;
class CNeoStream;
class DatabaseSelect;

// A stored, re-runnable search: the objects of a class (with its subclasses
// when deep) that a select accepts, in a database named by a location (none:
// the query's own). Run fills up to four result lists, one per ordering, kept
// as parts of the query in the query's own database. Results are only
// refreshed by Run. Class -9, "CNeoQuery".
//
// Stored record after the persistent prefix: part count (16 bits), deep
// (boolean), the location ID (formats above 0x500), the parts in use, then
// the select's stored form or the 32-bit value "null".
class CNeoQuery : public CNeoPersist {
public:
    static constexpr int32_t kClassId = -9;
    static constexpr int16_t kMaxParts = 4;
    static constexpr uint32_t kPartCountTag = NeoCode("NNcn");
    static constexpr uint32_t kDeepTag = NeoCode("deep");
    static constexpr uint32_t kLocationTag = NeoCode("ID  ");
    static constexpr uint32_t kFirstPartTag = NeoCode("NPq0");
    static constexpr uint32_t kSelectTag = NeoCode("NIky");

    // The query takes select over when ownsSelect is set.
    CNeoQuery(int32_t classId = CNeoPersist::kClassId, bool deep = true, DatabaseSelect* select = nullptr,
              bool ownsSelect = true);
    ~CNeoQuery() override;

    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    bool Commit(CNeoStream* stream, bool force, bool compact, bool descend) override;
    // A record with more than four parts, or whose select can't be read (a
    // composite or unknown select class), fails with 28787 and leaves the
    // query as it was.
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    int32_t Apply(CNeoApplyFunction function, uintptr_t a, uintptr_t b, void* data) override;
    bool ReplaceChild(CNeoPersist* old, CNeoPersist* replacement) override;
    void AddToFile() override;
    void RemoveFromFile() override;
    bool Revert() override;
    void SetID(int32_t id) override;
    // The copy gets a select of its own (a copy of the other's), so each query
    // deletes only the select it owns.
    void CopyFrom(CNeoPersist* other) override;
    uint32_t Resize(const CNeoFormat* oldFormat, const CNeoFormat* newFormat) override;
    bool CanPurge(int32_t amount) override;
    bool Purge(int32_t& amount) override;

    // Empties the results; a stored query is re-entered into its class's
    // indexes around the change.
    void SetSelect(DatabaseSelect* select, bool owns);
    void SetQueriedClass(int32_t classId);
    int32_t QueriedClass() const { return fParts[0].fElementClass; }
    // Adds a result list ordered by the index class and key tag; the caller
    // adds no more than four.
    void AddPart(int32_t indexClassId, uint32_t keyTag);
    // The position of the first part with both values, or -1.
    int16_t FindPart(int32_t indexClassId, uint32_t keyTag) const;
    // Empties and drops the part; the later parts move down. False when there
    // is none.
    bool RemovePart(int32_t indexClassId, uint32_t keyTag);
    int32_t ForEachInPart(int32_t indexClassId, uint32_t keyTag, CNeoCursorFunction function, void* data);
    // The database searched: the location's, else the query's own (or the
    // current one). Null when the location's database can't be reached.
    ObjectDatabase* TargetDatabase();
    void SetTargetDatabase(ObjectDatabase* database);
    void SetTargetLocation(CNeoContainerLocation* location);
    // Cursors owned by the caller.
    CNeoPartCursor* NewPartCursor(int16_t partIndex, DatabaseSelect* select, uint8_t direction, int32_t flags);
    // Over the first part whose index can serve select (the first part when
    // none can); null without parts.
    CNeoPartCursor* NewCursor(DatabaseSelect* select, uint8_t direction, int32_t flags);
    // Empties the parts and fills them with the objects found now.
    void Run();
    // Answers the previous value.
    uint8_t SetUpdating(uint8_t flag);

    uint8_t fUpdating = 0;
    uint8_t fDeep;
    uint8_t fOwnsSelect;
    uint16_t fPartCount = 0;
    DatabaseSelect* fSelect = nullptr;
    LocationRef fLocation;
    CNeoPartRef fParts[kMaxParts];

private:
    // Set when a new select moved the record; the next commit answers that
    // the record moved, so that the holding index takes the new position.
    bool fRelocated = false;
    // The location as seen from the query's own database, or none when it
    // names that database (or no database).
    void KeepLocation(CNeoContainerLocation* location);
    void ClearLocation();
    void NormaliseLocation();
    void ReplaceSelect(DatabaseSelect* select, bool owns);
    void EmptyParts();
};

// Registers class -9 (done at start-up; a test that empties the registry
// puts it back this way).
void RegisterQueryClass();
