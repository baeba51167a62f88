#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/kestro-db-src/DatabaseSnapshot.h"

class CNeoObjectStore;

// What a database file holds, as the database's own code reads it: the header,
// the free list's extents, every class entered with its parents, and the
// objects of each class's ID index with their records' positions and lengths.
// Objects of classes with a record description show their fields by the
// description's names, a persistent list its IDs as the field fList; records
// of classes that nothing here registers show their bytes.

// One field of a described record.
struct DumpField {
    enum class Kind : uint8_t { kNumber, kText, kNumbers, kIds, kBytes };
    std::string fName;
    Kind fKind = Kind::kNumber;
    int64_t fNumber = 0;
    std::string fText;
    std::vector<int32_t> fNumbers;  // points, rectangles; the IDs of an ID list
    std::vector<uint8_t> fBytes;
};

// A record whose class is not registered: the prefix every record has, then
// the bytes behind it up to whatever the dump knows to come next (another
// record, a node, a free extent, the file's end), at most kMaxBytes. Where
// the record really ends is not known.
struct DumpRaw {
    static constexpr uint32_t kMaxBytes = 256;
    uint16_t fFlags = 0;
    std::optional<uint32_t> fVersion;  // absent from layouts that store no versions
    std::vector<uint8_t> fBytes;
};

struct DumpObject {
    int32_t fID = 0;
    uint32_t fMark = 0;                // 0: stored in another database
    std::optional<uint32_t> fLength;   // unknown for classes not registered here
    int32_t fUnreadable = 0;           // the failure that reading the record met, or 0
    std::string fProblem;              // that failure in words
    std::vector<DumpField> fFields;    // in record order; only for described classes
    std::optional<DumpRaw> fRaw;       // only for classes not registered
};

struct DumpSlot {
    int32_t fIndexClass = 0;
    int32_t fOwnerClass = 0;
    uint32_t fRootMark = 0;
    uint32_t fKeyTag = 0;
};

struct DumpClass {
    int32_t fClassId = 0;
    std::string fName;  // the registered name; empty when not registered
    uint32_t fObjectCount = 0;
    bool fTemporary = false;
    std::vector<int32_t> fParents;
    std::vector<int32_t> fSubclasses;
    std::vector<DumpSlot> fSlots;
    std::vector<DumpObject> fObjects;
};

// A run of file bytes given back, on the free list.
struct DumpExtent {
    uint32_t fMark = 0;
    uint32_t fLength = 0;
};

struct DatabaseSummary {
    uint32_t fFileLength = 0;
    uint32_t fDataVersion = 0;
    uint32_t fFormatVersion = 0;
    uint32_t fFreeListRoot = 0;
    uint32_t fClassIndexRoot = 0;
    int32_t fClassCount = 0;
    int32_t fNextID = 0;
    uint32_t fDatabaseID = 0;
    // The read descriptor.
    int32_t fMarkSize = 0;
    int32_t fHeaderLength = 0;
    bool fVersionsStored = false;
    uint16_t fSlotsPerClassEntry = 0;
    int32_t fIDSize = 0;
    int32_t fTagSize = 0;
    uint16_t fClassEntriesPerNode = 0;
    bool fPartClassStored = false;
    bool fPartKeyStored = false;
    bool fPartElementStored = false;
    std::vector<DumpExtent> fFreeExtents;  // in mark order
    std::vector<DumpClass> fClasses;       // in class-id order
};

// Walks an open database: the class index, each class's subclass list and ID
// index. With loadObjects, the objects of registered classes are read to learn
// their record lengths and, for described classes, their fields, and the
// records of classes not registered are read raw; a record that cannot be read
// is marked with its failure and the walk goes on. Other failures pass to the
// caller's failure frame.
DatabaseSummary SummarizeDatabase(CNeoObjectStore& store, bool loadObjects);

// The summary as JSON (two-space indentation, one object per line).
std::string SummaryJson(const DatabaseSummary& summary);

// Reads the host file under a shared lock and summarizes its bytes; beside a
// journal, the bytes that rolling it back would leave, and journal (when
// given) says so. Nothing is written (DatabaseSnapshot.h). Answers 0, or the
// failure code with message set to why, in words that do not repeat the path.
int32_t SummarizeDatabaseFile(const std::string& path, DatabaseSummary& summary, std::string& message,
                              JournalBeside* journal = nullptr);
