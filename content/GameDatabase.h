#pragma once

#include <cstdint>
#include <type_traits>

#include "core/ObjectRef.h"
#include "core/Path.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/objects/Persist.h"
#include "objectdb/store/DatabaseFile.h"
#include "objectdb/store/ObjectStore.h"

// The game's two object databases and the one way a stored id becomes an object.
//
// The content store (the content file, "Kestro.hdb") holds what the authors
// made; the saved-state store (a game file: "Temp.gam", "Kestro.gam" or one the
// player chose) holds what a game changes. Which store holds an object follows
// from its class id alone:
// (1) Class ids 30, 67, 69, 70, 80, 83 and 86 to 92 live in the saved-state
//     store, every other id (the object database's own classes included) in the
//     content store. StoreForClass never looks at the registry.
// (2) An open that fails leaves the store it tried closed and reset; Open
//     answers false with both stores closed, and a file that an open created
//     for itself is removed again.
// (3) Open never creates the content file, and makes a missing saved-state
//     file only once the content store is open.
// (4) Opening leaves the object database's current store as it was: only
//     MakeCurrent changes it.
// (5) A store that is new or closed hands out ids from 256 on: a file it
//     creates starts there. A file it opens goes on from its header's next
//     id, whatever that is (a header set up fresh on an empty file says 1).

class GameDatabase;

// The game's object store: the object database's file store that a failed or
// finished open leaves closed and reset, so that it can be opened again on
// another file.
class GameStore : public DatabaseFile {
public:
    // The first id that a new or closed store hands out (rule 5).
    static constexpr int32_t kFirstID = 256;

    GameStore();
    explicit GameStore(const char* path);
    ~GameStore() override;

    // Closes as the file store does, then resets the bookkeeping whatever the
    // file's state was, the next id to kFirstID; answers the file store's
    // code.
    int16_t Close(bool keepObjects) override;

    // The data version of the file's header (0 while closed).
    uint32_t DataVersion() const { return fDataVersion; }
    // Commits the changed objects; with header, a header older than the data
    // version this program writes is rewritten with it. Nothing on a closed
    // store. Failures pass on through the failure frames.
    void CommitWithHeader(bool header);
};

class GameDatabase {
public:
    // The data version this program writes; older headers are rewritten.
    static constexpr uint32_t kCurrentDataVersion = NeoApp::kDataVersion;
    // The access modes of the open operations.
    enum : int { kModeRead = 0, kModeWrite = 1, kModeReadWrite = 2 };

    GameDatabase();
    // The saved-state path is derived from the content path (empty when it
    // can't be).
    explicit GameDatabase(const Path& contentPath);
    GameDatabase(const Path& contentPath, const Path& statePath);
    // Closes the saved-state store, then the content store; a current game
    // database stops being current.
    virtual ~GameDatabase();
    GameDatabase(const GameDatabase&) = delete;
    GameDatabase& operator=(const GameDatabase&) = delete;

    // --- Paths.
    // The content path's drive, folder and name with the extension "gam".
    // False, with out empty, for a path without a name, or one whose
    // extension already is "gam": the two stores would share a file. The
    // extension is compared without regard to case, as the file system finds
    // files.
    static bool DeriveStatePath(const Path& contentPath, Path& out);
    void SetContentPath(const Path& path);
    void SetStatePath(const Path& path);
    // The content path, and the derived state path (empty when derivation
    // fails).
    void SetPaths(const Path& contentPath);
    // The store's file name; empty when the store has none.
    Path& ContentPath(Path& out);
    Path& StatePath(Path& out);

    GameStore& ContentStore() { return fContentStore; }
    GameStore& StateStore() { return fStateStore; }
    static bool IsStateClass(int32_t classId);
    GameStore& StoreForClass(int32_t classId);
    // This database becomes CurrentGameDatabase, and its content store the
    // object database's current store.
    void MakeCurrent();

    // --- Opening and closing. Modes: kModeWrite, kModeReadWrite, any other
    // value reads only. Every open answers false on failure, never raises.
    // Opens the content file, which must exist (an empty one gets a fresh
    // header), and brings content of data version 1 up to date
    // (UpgradeContent). Read only, the file is never written.
    bool OpenContent(int mode);
    // The saved-state file; one that is missing is created when the mode
    // writes. A header older than the current data version is rewritten.
    bool OpenState(int mode);
    // OpenContent, then OpenState; when the state fails the content store is
    // closed again.
    bool Open(int mode);
    // The store's file as it stands, nothing created or upgraded.
    static bool OpenStore(GameStore& store, int mode);
    // Both files by path (OpenContentFile and OpenStateFile): false, with both
    // stores closed, when the state path can't be derived or either fails.
    bool OpenFiles(const Path& contentPath);
    // Names the store's file, opens it for reading and writing (creating it
    // when missing) and commits.
    bool OpenContentFile(const Path& path);
    bool OpenStateFile(const Path& path);
    // Closes the content store, then the saved-state store, without
    // committing; true when both closed without a failure.
    bool Close();
    bool IsOpen();
    bool IsContentOpen();
    bool IsStateOpen();
    // Rewrites a saved-state header older than the current data version;
    // true when the header is current afterwards.
    bool UpgradeStateHeader();
    // Content of data version 1 predates titles that list their nodes: every
    // KVNode of the content store that the first KVTitle does not list yet is
    // appended to its node list, in store order. On a store read only (as
    // installed content is opened) the change stays in memory; a store open
    // for writing has had its header rewritten by the open, so the change is
    // committed with it. Nothing for a closed store or any other data
    // version. Failures pass on through the failure frames.
    void UpgradeContent();
    // The open pass of a store just opened (its object conversion); false,
    // with the failure recorded, when it fails, and for a closed store.
    bool PrepareContentStore();
    bool PrepareSavedStateStore();
    // Close one store without committing; true when it closed without a
    // failure (a closed store closes at once).
    bool CloseContentStore();
    bool CloseSavedStateStore();
    // Lets the saved-state store free memory up to *limit bytes (all it can
    // when none is given); nothing while it is closed.
    void PurgeSavedState(const int32_t* limit = nullptr);
    // Takes the object out of the saved-state store for good; nothing while
    // the store is closed. Counted references to it stay valid.
    void RemoveSavedStateObject(CNeoPersist* object);

    // --- Paired operations: both stores, or the one named. A closed store is
    // left out. Failures of the object database pass on through its failure
    // frames.
    // Writes the changed objects; with header, an old header is rewritten
    // with the current data version.
    void Commit(bool header = true);
    void CommitContent(bool header = true);
    void CommitState(bool header = true);
    // Pending writes go to the files.
    void Flush();
    void FlushContent();
    void FlushState();
    // Lets go of the objects in memory that nothing holds, asking each store
    // for *budget bytes (2,147,483,647, all it can, when none is given).
    void Purge(const int32_t* budget = nullptr);
    // The stored objects of classId (with subclasses too) in the store that
    // holds the class; 0 while that store is closed.
    int32_t CountObjects(int32_t classId, bool withSubclasses);
    // Bytes of persistent memory in use: one count for every database.
    static int32_t MemoryInUse();

    // The store that holds classId, when it is open; else null.
    CNeoObjectStore* OpenStoreForClass(int32_t classId);

private:
    // OpenStore, and on success the header upgrade; a store that fails is
    // closed again. create: a missing file is made (and removed again when
    // the open fails).
    static bool OpenAndUpgrade(GameStore& store, int mode, bool create);
    static bool OpenFileOf(GameStore& store, const Path& path);
    static bool PrepareStore(GameStore& store);

    GameStore fContentStore;
    GameStore fStateStore;
};

// The current game database, or null; set by MakeCurrent, cleared when that
// database is destroyed, not by closing.
GameDatabase* CurrentGameDatabase();
// database.MakeCurrent(): the game database and its content store become the
// current ones.
void SetCurrentDatabase(GameDatabase& database);

// The object of classId with id, looked up in the store of database (the
// current game database when null) that holds the class; counted for the
// caller. Null for no database, a closed store, class id 0, id 0 or an object
// that is not there.
ObjectRef<CNeoPersist> FindContentObject(int32_t classId, int32_t id, GameDatabase* database = nullptr);

// FindContentObject of T's class, null when the object found is not a T.
template <class T>
ObjectRef<T> FindContent(int32_t id, GameDatabase* database = nullptr) {
    static_assert(std::is_base_of_v<CNeoPersist, T>, "FindContent looks up persistent classes");
    ObjectRef<CNeoPersist> found = FindContentObject(T::kClassId, id, database);
    return ObjectRef<T>(dynamic_cast<T*>(found.Get()));
}

// A walk over every object of classId in the store of database (the current
// game database when null) that holds the class; empty when there is no
// database or the store is closed. NextObject answers each object counted.
ObjectSelection SelectClass(int32_t classId, GameDatabase* database = nullptr, DatabaseSelect* select = nullptr);
