/*
 * Runs two object stores as one database, choosing the store for an object from its class id.
 * Opening goes content first, then state, and a failure in the second closes the first again.
 * Object database failures are caught by CNeoFailure::Try and turned into false in the open and
 * close operations, while the commit, flush and purge calls let them through. Lookups by id and
 * walks over a class both go through OpenStoreForClass, falling back on the shared current
 * database when none is passed.
 */
#include "content/GameDatabase.h"

#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/file/Stream.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"
#include "objectdb/objects/PersistentMemory.h"

namespace {

GameDatabase* sCurrentGameDatabase = nullptr;

constexpr int32_t kTitleClassId = 39;
constexpr int32_t kNodeClassId = 40;
// Content of this data version lists no nodes in its titles.
constexpr uint32_t kNodelessTitles = 1;

// A mode other than the two writing ones falls to read access, so an unexpected value can't lead
// to a write.
uint32_t AccessOf(int mode) {
    switch (mode) {
        case GameDatabase::kModeWrite: return kGenericWrite;
        case GameDatabase::kModeReadWrite: return kGenericRead | kGenericWrite;
        default: return kGenericRead;
    }
}

// Closes a store after a failed open; the open's failure stays the last one.
void CloseAfterFailure(GameStore& store) {
    // Both are read before the close, because a failure inside Try could replace them; Record then
    // puts them back for the caller to see.
    const int16_t code = CNeoFailure::LastCode();
    const char* message = CNeoFailure::LastMessage();
    CNeoFailure::Try([&] { store.Close(false); });
    CNeoFailure::Record(code, message);
}

}  // namespace

// --- GameStore --------------------------------------------------------------

GameStore::GameStore() {
    Reset();
    // Set after Reset, so that numbering starts at 256 whatever Reset leaves in the field.
    fNextID = kFirstID;
}

GameStore::GameStore(const char* path) {
    SetFileName(path);
    Reset();
    fNextID = kFirstID;
}

GameStore::~GameStore() = default;

// The base class closes first, while the bookkeeping it may need is still there; only then is it
// reset, and the code is kept across the reset.
int16_t GameStore::Close(bool keepObjects) {
    const int16_t code = CNeoObjectStore::Close(keepObjects);
    Reset();
    fNextID = kFirstID;
    return code;
}

void GameStore::CommitWithHeader(bool header) {
    if (!IsOpen()) return;
    const CNeoFormat* write = GetWriteFormat();
    // With no write format the store's own version stands in, so the comparison below finds
    // nothing older and the header is not marked.
    const uint32_t current = write != nullptr ? write->fDataVersion : fDataVersion;
    // For example, a header of version 1 under a write format of version 3 is marked as changed,
    // and one already at 3 is left alone.
    if (header && fDataVersion < current && !IsReadOnly()) fHeaderChanged = 1;
    // Worked out before the commit, so it does not depend on how Commit leaves the flag. It also
    // covers a header marked earlier, even when the caller passes false.
    const bool writesHeader = fHeaderChanged != 0 && !IsReadOnly();
    // If the commit fails by raising, the version below is not advanced, and a later call still
    // sees an old header.
    Commit(false);
    // The header now says what this program writes.
    if (writesHeader) fDataVersion = current;
}

// --- GameDatabase: paths ------------------------------------------------------

GameDatabase::GameDatabase() = default;

GameDatabase::GameDatabase(const Path& contentPath) { SetPaths(contentPath); }

GameDatabase::GameDatabase(const Path& contentPath, const Path& statePath) {
    SetContentPath(contentPath);
    SetStatePath(statePath);
}

GameDatabase::~GameDatabase() {
    // The global pointer does not own the database, so it is cleared before the stores go away.
    // Another database that is current stays so.
    if (sCurrentGameDatabase == this) sCurrentGameDatabase = nullptr;
    // Each close has its own Try: a failure in the state store neither leaves the destructor nor
    // keeps the content store from being closed.
    CNeoFailure::Try([&] { fStateStore.Close(false); });
    CNeoFailure::Try([&] { fContentStore.Close(false); });
}

// Split gives the extension with its dot, which Mid(1) drops before the comparison. "Kestro.hdb"
// gives "Kestro.gam", while "Kestro.GAM" is refused and out is emptied.
bool GameDatabase::DeriveStatePath(const Path& contentPath, Path& out) {
    String drive;
    String dir;
    String name;
    String ext;
    contentPath.Split(drive, dir, name, ext);
    // The file system finds "x.GAM" under "x.gam": compared by case, the state
    // path of "x.GAM" would be the content file itself.
    const String bare = ext.IsEmpty() ? String("") : ext.Mid(1, String::kAll);
    if (name.IsEmpty() || bare.CompareNoCase("gam") == 0) {
        out = Path(String(""));
        return false;
    }
    out.SetFromParts(drive, dir, name, String("gam"));
    return true;
}

void GameDatabase::SetContentPath(const Path& path) { SetFixedText255(fContentStore, path); }

void GameDatabase::SetStatePath(const Path& path) { SetFixedText255(fStateStore, path); }

void GameDatabase::SetPaths(const Path& contentPath) {
    Path statePath;
    DeriveStatePath(contentPath, statePath);
    SetContentPath(contentPath);
    SetStatePath(statePath);
}

Path& GameDatabase::ContentPath(Path& out) {
    out = fContentStore.GetPath();
    return out;
}

Path& GameDatabase::StatePath(Path& out) {
    out = fStateStore.GetPath();
    return out;
}

// The range takes in both ends: 86 and 92 are state classes, 85 and 93 are not. Changing this list
// moves where a class is looked up, so objects already stored in the other file would no longer be
// found.
bool GameDatabase::IsStateClass(int32_t classId) {
    switch (classId) {
        case 30:
        case 67:
        case 69:
        case 70:
        case 80:
        case 83:
            return true;
        default:
            return classId >= 86 && classId <= 92;
    }
}

GameStore& GameDatabase::StoreForClass(int32_t classId) {
    return IsStateClass(classId) ? fStateStore : fContentStore;
}

void GameDatabase::MakeCurrent() {
    sCurrentGameDatabase = this;
    CNeoObjectStore::SetCurrentDatabase(&fContentStore);
}

// --- GameDatabase: opening and closing ---------------------------------------

bool GameDatabase::OpenStore(GameStore& store, int mode) {
    // A store is given its file before it is opened.
    if (store.GetStream() == nullptr) return false;
    // The store's open makes it the current database; which one is current is
    // MakeCurrent's to say.
    CurrentDatabaseScope keepCurrent(CurrentDatabase);
    int16_t code = 0;
    // The open can fail in two ways, by raising or by returning a code. A raised failure is
    // already the last one; a returned code has to be recorded by hand before the store is closed.
    const int32_t failed = CNeoFailure::Try([&] { code = store.OpenOrCreate(AccessOf(mode)); });
    if (failed == 0 && code == 0) return true;
    if (failed == 0) CNeoFailure::Record(code, nullptr);
    CloseAfterFailure(store);
    return false;
}

bool GameDatabase::OpenAndUpgrade(GameStore& store, int mode, bool create) {
    if (store.GetStream() == nullptr) return false;
    bool created = false;
    // A mode that only reads skips this step, so a missing file then simply fails to open.
    if (create && (AccessOf(mode) & kGenericWrite) != 0 &&
        CNeoFailure::Try([&] {
            if (!store.LocationExists()) {
                store.Create();
                // Reached only when Create returned, so the clean-up below can't delete a file
                // that was there before.
                created = true;
            }
        }) != 0) {
        return false;
    }
    bool opened = OpenStore(store, mode);
    if (opened && CNeoFailure::Try([&] { store.CommitWithHeader(true); }) != 0) {
        CloseAfterFailure(store);
        opened = false;
    }
    // Runs after the store has been closed by either failure path, and inside Try so that a failed
    // delete still ends in a plain false.
    if (!opened && created) CNeoFailure::Try([&] { store.DeleteLocation(); });
    return opened;
}

bool GameDatabase::OpenContent(int mode) {
    if (!OpenStore(fContentStore, mode)) return false;
    // The upgrade is all or nothing: a failure leaves the content closed with
    // the file as it was.
    if (CNeoFailure::Try([&] { UpgradeContent(); }) != 0) {
        CloseAfterFailure(fContentStore);
        return false;
    }
    return true;
}

bool GameDatabase::OpenState(int mode) { return OpenAndUpgrade(fStateStore, mode, true); }

bool GameDatabase::Open(int mode) {
    if (!OpenContent(mode)) return false;
    if (OpenState(mode)) return true;
    CloseAfterFailure(fContentStore);
    return false;
}

bool GameDatabase::OpenFileOf(GameStore& store, const Path& path) {
    CurrentDatabaseScope keepCurrent(CurrentDatabase);
    return store.OpenFile(path.fPath.Text());
}

bool GameDatabase::OpenFiles(const Path& contentPath) {
    Path statePath;
    if (!DeriveStatePath(contentPath, statePath)) return false;
    // The path has to be set before the store can be asked about its file, and the question has to
    // come before OpenContentFile, which would create the file and make the answer true every
    // time.
    const bool contentExisted = [&] {
        SetContentPath(contentPath);
        return fContentStore.LocationExists();
    }();
    if (!OpenContentFile(contentPath)) return false;
    if (OpenStateFile(statePath)) return true;
    CloseAfterFailure(fContentStore);
    if (!contentExisted) CNeoFailure::Try([&] { fContentStore.DeleteLocation(); });
    return false;
}

bool GameDatabase::OpenContentFile(const Path& path) { return OpenFileOf(fContentStore, path); }

bool GameDatabase::OpenStateFile(const Path& path) { return OpenFileOf(fStateStore, path); }

bool GameDatabase::Close() {
    // Both results are taken before they are combined; joining the calls directly with && would
    // leave the state store open when the content store failed to close.
    const bool content = CloseContentStore();
    const bool state = CloseSavedStateStore();
    return content && state;
}

bool GameDatabase::IsOpen() { return fContentStore.IsOpen() && fStateStore.IsOpen(); }

bool GameDatabase::IsContentOpen() { return fContentStore.IsOpen(); }

bool GameDatabase::IsStateOpen() { return fStateStore.IsOpen(); }

bool GameDatabase::UpgradeStateHeader() {
    if (fStateStore.DataVersion() >= kCurrentDataVersion) return true;
    fStateStore.CommitWithHeader(true);
    // The version is read again because CommitWithHeader changes it only when it wrote the header.
    // A closed store has version 0 and gets false here.
    return fStateStore.DataVersion() >= kCurrentDataVersion;
}

void GameDatabase::UpgradeContent() {
    if (!fContentStore.IsOpen() || fContentStore.DataVersion() != kNodelessTitles) return;
    ObjectSelection titles(kTitleClassId, &fContentStore, nullptr);
    // NextObject hands over a counted object, so the reference adopts that count instead of adding
    // another. Only the first title found is used.
    ObjectRef<CNeoPersist> title(titles.NextObject(), kAdoptRef);
    if (title.IsNull()) return;
    ObjectRefListBase* nodes = nullptr;
    if (const RecordShape* shape = RecordShapeFor(kTitleClassId); shape != nullptr) {
        const auto fields = shape->Fields();
        // The node list is taken to be the first ID-list field in the title's record, so putting
        // another such field ahead of it would send the nodes there.
        for (size_t i = 0; i < fields.size() && nodes == nullptr; ++i) {
            if (fields[i].fKind == FieldKind::kIdList) nodes = shape->ListOf(*title.Get(), i);
        }
    }
    if (nodes == nullptr) return;
    // Gathered first: the appends change the store under the walk.
    std::vector<ObjectRef<CNeoPersist>> found;
    ObjectSelection walk(kNodeClassId, &fContentStore, nullptr);
    while (CNeoPersist* node = walk.NextObject()) found.emplace_back(node, kAdoptRef);
    std::vector<int32_t> ids;
    nodes->CollectIds(ids);
    std::unordered_set<int32_t> listed(ids.begin(), ids.end());
    for (const ObjectRef<CNeoPersist>& node : found) {
        // insert reports true only for an id not seen yet, which prevents duplicates. With 256 and
        // 257 listed and 256, 257 and 258 in the store, only 258 is appended.
        if (listed.insert(node->fID).second) nodes->AddObject(node.Get());
    }
    // Nothing is written to a store open for reading only.
    fContentStore.CommitWithHeader(true);
}

bool GameDatabase::PrepareContentStore() { return PrepareStore(fContentStore); }

bool GameDatabase::PrepareSavedStateStore() { return PrepareStore(fStateStore); }

bool GameDatabase::PrepareStore(GameStore& store) {
    if (!store.IsOpen()) return false;
    return CNeoFailure::Try([&] { store.ConvertObjects(); }) == 0;
}

bool GameDatabase::CloseContentStore() { return CNeoFailure::Try([&] { fContentStore.Close(false); }) == 0; }

bool GameDatabase::CloseSavedStateStore() { return CNeoFailure::Try([&] { fStateStore.Close(false); }) == 0; }

void GameDatabase::PurgeSavedState(const int32_t* limit) {
    // Must outlive the call below, which receives its address when no limit is given.
    const int32_t everything = std::numeric_limits<int32_t>::max();
    if (fStateStore.IsOpen()) fStateStore.Purge(limit != nullptr ? limit : &everything);
}

void GameDatabase::RemoveSavedStateObject(CNeoPersist* object) {
    if (object != nullptr && fStateStore.IsOpen()) fStateStore.RemoveObject(object, 0);
}

// --- GameDatabase: paired operations ----------------------------------------

void GameDatabase::Commit(bool header) {
    CommitContent(header);
    CommitState(header);
}

void GameDatabase::CommitContent(bool header) { fContentStore.CommitWithHeader(header); }

void GameDatabase::CommitState(bool header) { fStateStore.CommitWithHeader(header); }

void GameDatabase::Flush() {
    FlushContent();
    FlushState();
}

void GameDatabase::FlushContent() {
    if (fContentStore.IsOpen()) fContentStore.Flush(true);
}

void GameDatabase::FlushState() {
    if (fStateStore.IsOpen()) fStateStore.Flush(true);
}

void GameDatabase::Purge(const int32_t* budget) {
    const int32_t everything = std::numeric_limits<int32_t>::max();
    // Both stores get the same figure and it is not shared out: a budget of 1000 asks each of them
    // for 1000 bytes.
    const int32_t* wanted = budget != nullptr ? budget : &everything;
    if (fContentStore.IsOpen()) fContentStore.Purge(wanted);
    if (fStateStore.IsOpen()) fStateStore.Purge(wanted);
}

int32_t GameDatabase::CountObjects(int32_t classId, bool withSubclasses) {
    // One store is chosen from classId alone, so subclass objects kept in the other store are not
    // counted.
    GameStore& store = StoreForClass(classId);
    return store.IsOpen() ? store.CountObjects(classId, withSubclasses ? 1 : 0) : 0;
}

int32_t GameDatabase::MemoryInUse() { return PersistentMemoryInUse; }

CNeoObjectStore* GameDatabase::OpenStoreForClass(int32_t classId) {
    GameStore& store = StoreForClass(classId);
    return store.IsOpen() ? &store : nullptr;
}

// --- Lookup -------------------------------------------------------------------

GameDatabase* CurrentGameDatabase() { return sCurrentGameDatabase; }

void SetCurrentDatabase(GameDatabase& database) { database.MakeCurrent(); }

// Class id 0 and id 0 are turned away before a store is asked. The count that comes with the found
// object is adopted, so the caller's reference releases it.
ObjectRef<CNeoPersist> FindContentObject(int32_t classId, int32_t id, GameDatabase* database) {
    if (database == nullptr) database = CurrentGameDatabase();
    if (database == nullptr || classId == 0 || id == 0) return {};
    CNeoObjectStore* store = database->OpenStoreForClass(classId);
    if (store == nullptr) return {};
    return ObjectRef<CNeoPersist>(FindObjectById(classId, id, store), kAdoptRef);
}

ObjectSelection SelectClass(int32_t classId, GameDatabase* database, DatabaseSelect* select) {
    if (database == nullptr) database = CurrentGameDatabase();
    // A missing database and a closed store both end as a null store, which makes the walk empty
    // instead of failing.
    CNeoObjectStore* store = database != nullptr ? database->OpenStoreForClass(classId) : nullptr;
    return ObjectSelection(classId, store, select);
}
