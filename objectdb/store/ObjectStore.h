#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ObjectRef.h"
#include "objectdb/base/DatabaseRing.h"
#include "objectdb/classes/Location.h"
#include "objectdb/file/ContainerStream.h"
#include "objectdb/indexes/LoadedObjects.h"
#include "objectdb/objects/ObjectDatabase.h"
#include "objectdb/objects/Persist.h"

class CNeoContainerLocation;
class CNeoCursor;
class CNeoFormat;
class CNeoIndexNode;
class CNeoMetaClass;
class CNeoQuery;
class DatabaseSelect;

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
class CNeoObjectStore : public PurgeableDatabase, public StreamDatabase, public ObjectDatabase {
public:
    static constexpr int32_t kLocationCacheSize = 8;
    static constexpr uint32_t kHeaderLength = 256;

    // Fields start at their reset values.
    CNeoObjectStore();
    // Lets go of the loaded objects (without committing) and destroys the
    // streams; a current database stops being current.
    ~CNeoObjectStore() override;

    // --- Virtual operations.
    // Flushes the alternate stream if there is one, else the stream.
    void Flush(bool toDisk) override;
    // The next object ID, advanced by count; the header is marked changed.
    int32_t NewIDs(int32_t count) override;
    virtual bool IsDirty();
    // The stream's length (physically while committing) or, without a stream,
    // the logical length; the header is marked changed.
    void SetLength(int32_t length) override;
    // Assigns an ID to an object without one and enters it into its class's
    // indexes.
    void AddObject(CNeoPersist* object, int32_t ignored, int32_t flags) override;
    // Enters an object of another database into this one's indexes (no ID is
    // assigned); the other database's location becomes known here.
    virtual void AddForeignObject(CNeoPersist* object);
    // The object of classId matching key (an ID key, or any select), with one
    // reference added for the caller; null when there is none.
    CNeoPersist* FindObject(int32_t classId, DatabaseSelect* key, bool deep, CNeoFindVisitor visitor,
                                    void* data, int16_t argument) override;
    // Without an object: the database containing this one. With one: the
    // database named by its class entry's objects location, else the
    // container's. Null when no location is known or its database can't be
    // reached.
    virtual CNeoObjectStore* GetContainer(CNeoPersist* object);
    // Takes the object out of its class's indexes; an object of another
    // database is forgotten here and removed from its own database.
    void RemoveObject(CNeoPersist* object, int32_t flags) override;
    // Takes the object out of this database's class indexes only.
    virtual void ForgetObject(CNeoPersist* object, int32_t flags);
    // Temporary classes lose their objects; with all, every object flagged
    // temporary is removed too.
    virtual void RemoveTemporaryObjects(bool all);
    // With an object: the container relation of its class. Without: another
    // database becomes this one's container; null or this one drops it.
    virtual void SetContainer(CNeoObjectStore* database, CNeoPersist* object, int32_t flags);
    // Enters the class (and parents not yet entered) into the class index;
    // false when it was entered already.
    bool EnterClass(CNeoMetaClass* metaclass) override;
    // The objects of classId (0: every persistent object); flags != 0 counts
    // subclasses too. 0 for a class never entered.
    virtual int32_t CountObjects(int32_t classId, int32_t flags);
    // Sets the temporary flag of classId's class entry.
    virtual void MarkClass(int32_t classId, uint8_t flag);
    // Offers the arguments to the class-index root, then the free-list root;
    // roots not in memory take part only when b's low 16 bits are not 0. The
    // first nonzero answer, or 0.
    virtual int32_t Apply(CNeoPersist::CNeoApplyFunction function, uintptr_t a, uintptr_t b, void* data);
    // A class iterator over classId, owned by the caller.
    CNeoCursor* NewClassIterator(int32_t classId, DatabaseSelect* select, bool deep, int16_t direction,
                                         int32_t spare) override;
    // Called by the trees when their root changes. A root with entries (or,
    // for the class index, a forced one) gets its fixed ID and becomes the
    // header's root; an empty one is dropped.
    void SetFreeListRoot(CNeoIndexNode* node) override;
    void SetClassIndexRoot(CNeoIndexNode* node, bool force) override;
    // The position of the first index slot of classId's class entry keyed by
    // keyTag; -1 when there is none.
    int16_t FindSlotByKeyTag(int32_t classId, uint32_t keyTag) override;

    // File space of this database (the free functions of FileSpace.h forward
    // here). Lengths arrive rounded to 8-byte units and above 0; marks above 0.
    // The free list (objectdb/indexes/FreeList.h) keeps the extents given back.
    uint32_t AllocateSpace(int32_t length) override;
    uint32_t FindSpace(int32_t length, uint32_t limit, bool exact) override;
    void FreeSpace(uint32_t mark, int32_t length) override;

    virtual uint32_t GetClassCount() { return static_cast<uint32_t>(fClassCount); }

    // --- The file (ObjectStore.cpp).
    // Closes the file without committing (what was written since the last
    // commit is dropped), releasing the loaded objects unless keepObjects;
    // then resets the database. Nothing when the stream is not open.
    virtual int16_t Close(bool keepObjects);
    // Creates the file of the alternate stream, else of the stream, and gives
    // the database a new ID; the header is written by the first commit.
    virtual int16_t Create();
    // Create for a file that is to take the place of whatever the name holds:
    // an existing file is not cut here but emptied by the open that follows,
    // through the pager's journal, so that it keeps its old contents until
    // the next commit succeeds.
    int16_t CreateReplacing();
    // Opens the file (access: kGenericRead | kGenericWrite) and reads its
    // header; create allows a fresh header for an empty file. Answers the
    // failure code of reading the header, 0 on success.
    int16_t Open(uint32_t access, bool create) override;
    int16_t OpenOrCreate(uint32_t access) { return Open(access, true); }
    // Names the file, opens it for reading and writing (creating it when it
    // is missing) and commits, so that a new file gets its header. True on
    // success; on failure the store is closed, a file that this call created
    // is removed again, and the failure is recorded (CNeoFailure::LastCode).
    bool OpenFile(const char* path);
    virtual void DeleteLocation();
    bool LocationExists() override;
    StreamLocation* GetLocation() override;
    virtual std::string GetLocationName();
    virtual std::string GetLocationPath();
    virtual bool ReservedTestA() { return false; }
    virtual bool ReservedTestB() { return false; }
    virtual void SetMark(uint32_t position);
    virtual void ReservedObjectHook(uintptr_t /*a*/, uintptr_t /*b*/, uintptr_t /*c*/) {}
    virtual void ReservedClassHook(uintptr_t /*a*/) {}
    // Writes the changed objects, the free list and the header, all or
    // nothing: the file's pager journals what the commit overwrites. After a
    // failure the file holds the previous commit and the database should be
    // reverted. A file made read-only refuses the commit with 5.
    virtual void Commit(bool compact);
    // Drops the loaded objects and what was written since the last commit,
    // and reads the header again.
    virtual void Revert();
    // Converts the root structures from the read layout to the write layout.
    virtual void ConvertFormat();
    // Reconciles the class entries' index slots with the indexes their
    // classes declare now.
    virtual void ConvertObjects();

    // --- The header (StoreHeader.cpp).
    // Reads the header of the stream into the database; with create, a file
    // without a header gets a fresh one. Failures: 28787 bad or missing
    // header, 65452 a layout that matches no known format.
    void ReadHeader(bool create);
    // The application writes the layout of the first store that asked it
    // for one. A file in a newer layout is written in its own: converting it
    // down would drop what only the newer layout stores.
    void KeepNewerFileLayout();
    // Rewrites the header when it changed.
    void WriteHeader();

    // --- PurgeableDatabase.
    // Writes back (while converting) and lets go of clean objects; true when
    // memory in use fell by the amount wanted (at least 65,536 bytes).
    bool Purge(const int32_t* bytes) override;
    ObjectDatabase* AsDatabase() override { return this; }

    // --- ObjectDatabase.
    CNeoObjectStore* AsStore() override { return this; }
    StreamDatabase* AsStreamDatabase() override { return this; }
    uint32_t DatabaseID() const override { return fDatabaseID; }
    CNeoPersist** CommitHookSlot() override { return &fCommitHook; }
    int16_t* ModeSlot() override { return &fMode; }

    // --- StreamDatabase.
    uint32_t GetFileCreator() override { return 0; }
    uint32_t GetFileType() override { return 0; }
    void SetFileCreator(uint32_t /*code*/) override {}
    void SetFileType(uint32_t /*code*/) override {}
    uint32_t NewStreamLength() override;

    // --- Not virtual.
    // The objects and index nodes this database keeps loaded, in the order
    // they were last used.
    LoadedObjects& LoadedObjectList() override { return fLoaded; }
    // When memory in use is near the budget, lets go of clean objects and,
    // when that is not enough, writes changed objects to their file space
    // ahead of the commit and lets go of them too. Done only where no other
    // operation of a database is under way (the stream is between records),
    // on a journaled file open for writing, outside a commit. Called inside
    // the caller's own scope of this database.
    void SpillChanges();
    // Whether SpillChanges may write now.
    bool CanSpill();
    void Retain() override { ++fRefCount; }
    // One holder less; on the last one, flags (or the release flags when
    // flags is 0) decide: bit 2 commit (compacting with bit 3), bit 0 close,
    // bits 0 and 1 destroy the database.
    void Release(uint16_t flags = 0) override;
    // The open database whose stream's location equals location, with one
    // reference added for the caller; null when there is none.
    static CNeoObjectStore* FindDatabase(StreamLocation* location);
    static void SetCurrentDatabase(CNeoObjectStore* database);
    // A new closing database, or null when it can't be allocated.
    static CNeoObjectStore* NewDatabase();
    // Names the file; while the file is open a new name prepares an alternate
    // stream that the next commit writes the whole database into.
    void SetFileName(const char* name);
    void SetLocation(StreamLocation* location) override;
    // The free-list root, fetched when not in memory; null when there is none.
    CNeoIndexNode* FreeListRoot() override;
    // The class-index root, fetched when not in memory, or made new when the
    // file has none and create is set.
    CNeoIndexNode* ClassIndexRoot(bool create) override;
    // The stream's physical file length; 256 without a stream.
    uint32_t GetFileLength();
    uint32_t GetMark();
    bool IsOpen() override;
    bool IsReadOnly();
    void SetCurrentDataVersion(uint32_t version) { fCurrentDataVersion = version; }
    bool DefersRequest(int32_t /*kind*/) override { return false; }
    // The descriptor that stored classes use for sizes and writing.
    const CNeoFormat* GetWriteFormat() override;
    const CNeoFormat* GetReadFormat() override;
    // Destroys the current stream and installs stream (owned); logical length 0.
    void SetStream(CNeoContainerStream* stream);
    CNeoContainerStream* GetStream() const override { return fStream; }
    // The logical file length: the stream's, or the database's own without one.
    uint32_t LogicalLength() const override;
    // Raised and lowered by the objects' change-state table.
    void AdjustChangedCount(int32_t delta) override { fChangedCount += delta; }
    int32_t ChangedCount() const { return fChangedCount; }
    int32_t VersionMode() const override { return fVersionMode; }
    // No-reuse count + 1 when up, else - 1; answers the new count.
    int32_t AdjustNoReuse(bool up) { return up ? ++fNoReuse : --fNoReuse; }
    // Deferred frees of this database waiting in the application's request list.
    void AdjustPendingFrees(int16_t delta) override { fPendingFrees = static_cast<int16_t>(fPendingFrees + delta); }

    // A commit reaches the objects class by class, while their records lie
    // interleaved in the file in the order they were added. So while a commit
    // walks the class index without moving or rewriting everything, the
    // records of the objects an ID index commits are written after the walk,
    // sorted by file position: the file sees a few long runs, not one write each.
    // What is written, and where, stays the same: those records are live, so
    // no other write of the walk touches their bytes, and they do not move.
    // The object whose own record its Commit may leave for later (its index
    // sets it around the call).
    CNeoPersist* fDeferCandidate = nullptr;
    // Off, commits write in the walk's order, one write at a time: tests
    // compare the two.
    static inline bool sCommitInFileOrder = true;
    struct DeferredRecords;
    // Takes object's record, to be written to stream after the walk; false
    // when records are written at once.
    bool DeferRecord(CNeoPersist* object, CNeoStream* stream) override;
    CNeoPersist** DeferCandidateSlot() override { return &fDeferCandidate; }

    // --- Objects, classes and locations (not virtual).
    // Under this database, the class index's walk over the objects of classId
    // (its own index 0; with deep, its subclasses' too).
    CNeoPersist* ForEachObject(int32_t classId, bool deep, CNeoEntryVisitor visitor, void* data);
    // The deep scan: classId and every subclass entered.
    CNeoPersist* ScanObjects(int32_t classId, CNeoEntryVisitor visitor, void* data) override;
    // A cursor over the objects of classId that select accepts, in the order
    // of the attribute keyTag, owned by the caller. When the index a search
    // would use is keyed otherwise, a temporary query (sorted by keyTag) is
    // made, added and run, handed back through query, and the cursor walks
    // its results; else query gets null and the cursor is a class iterator.
    // 27502 when the class has no attribute keyTag or no index class serves
    // its type.
    CNeoCursor* SearchSorted(uint32_t keyTag, int32_t classId, CNeoQuery*& query, DatabaseSelect* select, bool deep,
                             int16_t direction, int32_t flags);
    // Copies every object into target (clones of this database's own objects,
    // foreign objects by reference) and commits target without compaction.
    void CopyInto(CNeoObjectStore* target);
    // Without a database: this database's release flags. With one: the close
    // mode of the location under which this database is known there (0 when
    // it is not known there).
    uint16_t GetCloseMode(CNeoObjectStore* database);
    // The setter adds the location to that database when it is missing.
    void SetCloseMode(uint16_t mode, CNeoObjectStore* database);
    // The location cache: at most kLocationCacheSize locations of other
    // databases, sorted by ID, each with a use count.
    void AddCachedLocation(CNeoContainerLocation* location);
    // The location of that ID, counted for the caller; fetched and cached when
    // it is not cached. Null when there is none.
    CNeoContainerLocation* GetCachedLocation(int32_t id);
    void ReleaseCachedLocation(int32_t id);
    // Releases the objects of entries whose use count is 0; the entries stay.
    void DropUnusedLocations();

    uint8_t fKeepObjects = 0;
    uint8_t fRemoveTemporaries = 1;
    uint8_t fHeaderChanged = 0;
    uint8_t fCommitting = 0;
    uint8_t fSaveCopy = 0;
    uint8_t fCreateNew = 0;
    uint8_t fReplaceOnOpen = 0;  // set by CreateReplacing for the open that follows
    uint16_t fReleaseFlags = 0;
    int16_t fMode = 0;
    int16_t fPendingFrees = 0;
    int32_t fNoReuse = 0;
    DeferredRecords* fDeferredRecords = nullptr;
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
    // The read descriptor of the file as its header describes it; the
    // stream's read descriptor points here while the file is read with it,
    // and so does its write descriptor while the file keeps a layout newer
    // than the application's (KeepNewerFileLayout).
    std::unique_ptr<CNeoFormat> fFileFormat;
    LoadedObjects fLoaded;
    // Records were written ahead of the commit since the last one: a
    // database let go of without a commit rolls them back.
    uint8_t fSpilled = 0;
    // A commit that failed after records were written (ahead, or by the
    // commit itself) took them with it: the file went back to the last
    // commit while the objects count as clean, and those written ahead are
    // no longer in memory. Until Revert or Close, a commit fails with this
    // code instead of writing a file without them.
    int16_t fLostWrites = 0;

protected:
    // Back to the state of a database without a file (construction, Close).
    void Reset();
    // Lets go of the objects in memory (Close, Revert, destruction).
    void ReleaseLoadedObjects();

private:
    // Answers whether records moved.
    bool CommitTo(CNeoContainerStream* target, bool move, bool rewriteAll);
    void DrainPendingFrees(int16_t limit);
    bool PrepareAlternateStream(uint32_t access);
};

// The database that closes its file when it is destroyed; NewDatabase makes
// these, and the game's databases derive from it.
class ClosingObjectStore : public CNeoObjectStore {
public:
    ClosingObjectStore() = default;
    ~ClosingObjectStore() override;
};

// The store behind a database that the layers below hand up (CurrentDatabase,
// an object's Database()); null for null.
inline CNeoObjectStore* StoreOf(ObjectDatabase* database) { return database != nullptr ? database->AsStore() : nullptr; }

// FindObject of database, or of CurrentDatabase when database is null; null
// when there is neither.
CNeoPersist* FindObject(CNeoObjectStore* database, int32_t classId, DatabaseSelect* key, bool deep = false,
                        CNeoFindVisitor visitor = nullptr, void* data = nullptr, int16_t argument = -1);
