#pragma once

#include <cstdint>

#include "core/ObjectRef.h"
#include "objectdb/ContainerStream.h"
#include "objectdb/DatabaseRing.h"
#include "objectdb/Persist.h"

class CNeoCursor;
class CNeoFormat;
class CNeoIndexNode;
class DatabaseSelect;

// A visitor of index entries, called with (leaf, position, argument, data); a
// non-null answer ends the walk and is its answer.
using CNeoFindVisitor = CNeoPersist* (*)(CNeoIndexNode* leaf, int16_t position, int32_t argument, void* data);

// A reference to a container location (class -39) held by a database or a class
// entry: the object when loaded, its ID in the holder's database, and the
// holder that is told when the ID changes.
struct LocationRef {
    ObjectRef<CNeoPersist> fObject;
    int32_t fID = 0;
    CNeoPersist* fHolder = nullptr;
};

// One entry of a database's cache of the locations of other databases.
struct CNeoLocationCacheEntry {
    int32_t fUseCount = 0;
    int32_t fID = 0;
    ObjectRef<CNeoPersist> fObject;
};

// The database: one file opened through a file stream, its header fields, the
// roots of the free-space list and of the class index, the count of changed
// objects and the allocation of object IDs. Every database is a member of the
// ring that memory purging walks.
class CNeoObjectStore : public PurgeableDatabase, public StreamDatabase {
public:
    static constexpr int32_t kLocationCacheSize = 8;
    static constexpr uint32_t kHeaderLength = 256;
    static constexpr uint32_t kCurrentFormatVersion = 0x501;

    // Fields start at their reset values.
    CNeoObjectStore();
    // Destroys the streams; a current database stops being current.
    ~CNeoObjectStore() override;

    // --- Virtual operations.
    // Flushes the alternate stream if there is one, else the stream.
    virtual void Flush(bool toDisk);
    // The next object ID, advanced by count; the header is marked changed.
    virtual int32_t NewIDs(int32_t count);
    virtual bool IsDirty();
    // The stream's length (physically while committing) or, without a stream,
    // the logical length; the header is marked changed.
    virtual void SetLength(int32_t length);
    // Assigns an ID to an object without one and enters it into its class's
    // indexes.
    virtual void AddObject(CNeoPersist* object, int32_t ignored, int32_t flags) = 0;
    // The object of classId matching key (an ID key, or any select), with one
    // reference added for the caller; null when there is none.
    virtual CNeoPersist* FindObject(int32_t classId, DatabaseSelect* key, bool deep, CNeoFindVisitor visitor,
                                    void* data, int16_t argument) = 0;
    // Takes the object out of its class's indexes.
    virtual void RemoveObject(CNeoPersist* object, int32_t flags) = 0;
    // A class iterator over classId, owned by the caller.
    virtual CNeoCursor* NewClassIterator(int32_t classId, DatabaseSelect* select, bool deep, int16_t direction,
                                         int32_t spare) = 0;
    // Called by the trees when their root changes.
    virtual void SetFreeListRoot(CNeoIndexNode* node) = 0;
    virtual void SetClassIndexRoot(CNeoIndexNode* node, bool force) = 0;
    // The position of the first index slot of classId's class entry keyed by
    // keyTag; -1 when there is none.
    virtual int16_t FindSlotByKeyTag(int32_t classId, uint32_t keyTag) = 0;

    // File space of this database (the free functions of FileSpace.h forward
    // here). Lengths arrive rounded to 8-byte units and above 0; marks above 0.
    virtual uint32_t AllocateSpace(int32_t length) = 0;
    virtual uint32_t FindSpace(int32_t length, uint32_t limit, bool exact) = 0;
    virtual void FreeSpace(uint32_t mark, int32_t length) = 0;

    virtual uint32_t GetClassCount() { return static_cast<uint32_t>(fClassCount); }

    // --- PurgeableDatabase.
    CNeoObjectStore* AsStore() override { return this; }

    // --- StreamDatabase.
    uint32_t GetFileCreator() override { return 0; }
    uint32_t GetFileType() override { return 0; }
    void SetFileCreator(uint32_t /*code*/) override {}
    void SetFileType(uint32_t /*code*/) override {}
    uint32_t NewStreamLength() override;

    // --- Not virtual.
    // The descriptor that stored classes use for sizes and writing.
    const CNeoFormat* GetWriteFormat();
    const CNeoFormat* GetReadFormat();
    // Destroys the current stream and installs stream (owned); logical length 0.
    void SetStream(CNeoContainerStream* stream);
    CNeoContainerStream* GetStream() const { return fStream; }
    // The logical file length: the stream's, or the database's own without one.
    uint32_t LogicalLength() const;
    // Raised and lowered by the objects' change-state table.
    void AdjustChangedCount(int32_t delta) { fChangedCount += delta; }
    int32_t ChangedCount() const { return fChangedCount; }
    int32_t VersionMode() const { return fVersionMode; }
    // No-reuse count + 1 when up, else - 1; answers the new count.
    int32_t AdjustNoReuse(bool up) { return up ? ++fNoReuse : --fNoReuse; }
    // Deferred frees of this database waiting in the application's request list.
    void AdjustPendingFrees(int16_t delta) { fPendingFrees = static_cast<int16_t>(fPendingFrees + delta); }

    uint8_t fKeepObjects = 0;
    uint8_t fRemoveTemporaries = 1;
    uint8_t fHeaderChanged = 0;
    uint8_t fCommitting = 0;
    uint8_t fSaveCopy = 0;
    uint8_t fCreateNew = 0;
    uint16_t fReleaseFlags = 0;
    int16_t fMode = 0;
    int16_t fPendingFrees = 0;
    int32_t fNoReuse = 0;
    CNeoIndexNode* fFreeListRoot = nullptr;
    CNeoIndexNode* fClassIndexRoot = nullptr;
    int32_t fLogicalLength = static_cast<int32_t>(kHeaderLength);
    int32_t fChangedCount = 0;
    int16_t fRefCount = 1;
    uint32_t fDataVersion = 0;
    uint32_t fCurrentDataVersion = 0;
    uint32_t fFreeListRootMark = 0;
    uint32_t fClassIndexRootMark = 0;
    int32_t fClassCount = 0;
    int32_t fNextID = 1;
    uint32_t fDatabaseID = 0;
    uint32_t fFormatVersion = kCurrentFormatVersion;
    CNeoContainerStream* fAltStream = nullptr;  // owned
    uint8_t fConvertOnOpen = 1;
    CNeoPersist* fCommitHook = nullptr;
    int32_t fVersionMode = 0;
    // The ring link is PurgeableDatabase::fRingNext.
    CNeoContainerStream* fStream = nullptr;  // owned
    CNeoFormat* fSpareFormat = nullptr;      // the application's
    LocationRef fContainerLocation;
    int32_t fLocationCount = 0;
    CNeoLocationCacheEntry fLocations[kLocationCacheSize];
};
