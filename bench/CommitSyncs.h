#pragma once

// How many times each side of the database benchmarks syncs in one commit, set
// up as the benchmarks set it up, so that the two sides' commits are timed
// under the same guarantee. Counted outside the timing, on small files of the
// same shape:
// - kestro: through a FaultingFileSystem over the database file system, which
//   logs every call that reaches the disk; each Flush (fdatasync of a file),
//   each SyncFolder and each Replace (a sync of the data, then one of the
//   folder) is counted.
// - SQLite: through a VFS over the default one that counts its files' xSync
//   calls, and the unix VFS's openDirectory system call, which it makes only
//   to sync a folder (once a new journal is synced, and after the journal is
//   deleted with synchronous=EXTRA).
// SqliteSynchronous(shape) is the setting at which the two counts match for
// that shape of commit; the benchmarks run SQLite at it (journal_mode=DELETE).
// A commit that changes objects syncs our journal, its folder, the file and
// the folder once the journal is deleted: 4, SQLite's FULL. One that makes the
// file longer syncs the journal again once the length it restores is in it:
// 5, SQLite's EXTRA (its FULL and a sync of the folder after the journal is
// deleted).

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchRecord.h"
#include "core/ObjectRef.h"
#include "host/FaultingFileSystem.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/store/ObjectStore.h"
#include "tools/kestro-db-src/DatabaseTool.h"

// The commits counted: one that changes one object of a file (bench/CommitCost),
// and one that adds objects to a file holding none (the add phase of
// bench/ObjectStoreVsSqlite).
enum class CommitShape { ChangeOne, AddMany };

constexpr const char* SqliteSynchronous(CommitShape shape) {
    return shape == CommitShape::ChangeOne ? "FULL" : "EXTRA";
}

struct SyncCounts {
    int fOurs = 0;
    int fSqlite = 0;
};

namespace commit_syncs {

constexpr int kObjects = 1000;

template <typename Body>
void RunOurs(Body&& body) {
    const int32_t failed = CNeoFailure::Try(std::forward<Body>(body));
    if (failed != 0) throw std::runtime_error("object database failure " + std::to_string(failed));
}

// Record is a BenchRecordOf whose class is registered.
template <typename Record>
int OurSyncs(const std::filesystem::path& folder, CommitShape shape) {
    HostDatabaseFolder mounted(folder);
    const std::string name = HostDatabaseFolder::WindowsPath("SYNCS.HDB");
    std::filesystem::remove(folder / "SYNCS.HDB");
    const int32_t classId = Record().ClassId();
    int32_t first = 0;
    auto add = [&](CNeoObjectStore& store) {
        first = store.NewIDs(kObjects);
        for (int i = 0; i < kObjects; ++i) {
            ObjectRef<BenchRecord> object(static_cast<BenchRecord*>(Record::New()), kAdoptRef);
            object->fID = first + i;
            object->fBytes[0] = static_cast<uint8_t>(i);
            store.AddObject(object.Get(), 0, 0);
        }
    };
    RunOurs([&] {
        ClosingObjectStore store;
        store.SetFileName(name.c_str());
        store.Create();
        if (store.Open(kGenericRead | kGenericWrite, true) != 0) throw std::runtime_error("open failed");
        store.EnterClass(CNeoMetaClass::FromClassId(classId));
        if (shape == CommitShape::ChangeOne) add(store);
        store.Commit(false);
        store.Close(false);
    });
    kestro::host::FileSystem* files = SetDatabaseFileSystem(nullptr);
    kestro::host::FaultingFileSystem counting(*files, 'C');
    SetDatabaseFileSystem(&counting);
    int syncs = 0;
    try {
        RunOurs([&] {
            ClosingObjectStore store;
            store.SetFileName(name.c_str());
            if (store.Open(kGenericRead | kGenericWrite, false) != 0) throw std::runtime_error("open failed");
            if (shape == CommitShape::AddMany) {
                add(store);
            } else {
                CNeoIDSelect key(first + kObjects / 2);
                ObjectRef<CNeoPersist> found(store.FindObject(classId, &key, false, nullptr, nullptr, -1),
                                             kAdoptRef);
                if (found.IsNull()) throw std::runtime_error("object not found");
                static_cast<BenchRecord*>(found.Get())->fBytes[1] ^= 0xFF;
                found->ApplyStateEvent(CNeoPersist::kEventModified);
            }
            counting.Plan(kestro::host::FaultingFileSystem::Fault::None, 0);
            store.Commit(false);
            for (const auto& call : counting.Log()) {
                if (call.what == "Flush" || call.what == "SyncFolder" || call.what == "Replace: folder sync") ++syncs;
                if (call.what == "Replace") ++syncs;
            }
            store.Close(false);
        });
    } catch (...) {
        SetDatabaseFileSystem(files);
        throw;
    }
    SetDatabaseFileSystem(files);
    std::filesystem::remove(folder / "SYNCS.HDB");
    return syncs;
}

// The SQLite side's count: a VFS over the default one.
struct CountingFile {
    sqlite3_file fBase;  // first: SQLite sees this
    sqlite3_file* fReal;
};

inline int sSqliteSyncs = 0;
inline sqlite3_vfs* sRealVfs = nullptr;
inline sqlite3_syscall_ptr sRealOpenDirectory = nullptr;

inline sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<CountingFile*>(file)->fReal; }

inline int CountOpenDirectory(const char* path, int* fd) {
    ++sSqliteSyncs;
    return reinterpret_cast<int (*)(const char*, int*)>(sRealOpenDirectory)(path, fd);
}

inline const sqlite3_io_methods* CountingMethods(int version) {
    static sqlite3_io_methods methods = [] {
        sqlite3_io_methods m{};
        m.xClose = [](sqlite3_file* f) {
            sqlite3_file* real = Real(f);
            const int rc = real->pMethods != nullptr ? real->pMethods->xClose(real) : SQLITE_OK;
            sqlite3_free(real);
            return rc;
        };
        m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); };
        m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return Real(f)->pMethods->xWrite(Real(f), b, n, o);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return Real(f)->pMethods->xTruncate(Real(f), s); };
        m.xSync = [](sqlite3_file* f, int flags) {
            ++sSqliteSyncs;
            return Real(f)->pMethods->xSync(Real(f), flags);
        };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); };
        m.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
        m.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); };
        m.xFileControl = [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); };
        m.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); };
        return m;
    }();
    // Version 1 only: no shared memory and no memory map, which a rollback
    // journal does without.
    (void)version;
    methods.iVersion = 1;
    return &methods;
}

inline sqlite3_vfs* CountingVfs() {
    static sqlite3_vfs vfs = [] {
        sRealVfs = sqlite3_vfs_find(nullptr);
        sqlite3_vfs v = *sRealVfs;
        v.iVersion = 1;
        v.zName = "kestro-bench-counting";
        v.szOsFile = static_cast<int>(sizeof(CountingFile));
        v.pNext = nullptr;
        v.xOpen = [](sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
            auto* counting = reinterpret_cast<CountingFile*>(file);
            counting->fBase.pMethods = nullptr;
            counting->fReal = static_cast<sqlite3_file*>(sqlite3_malloc(sRealVfs->szOsFile));
            if (counting->fReal == nullptr) return SQLITE_NOMEM;
            std::memset(counting->fReal, 0, static_cast<size_t>(sRealVfs->szOsFile));
            const int rc = sRealVfs->xOpen(sRealVfs, name, counting->fReal, flags, outFlags);
            if (counting->fReal->pMethods == nullptr) {
                sqlite3_free(counting->fReal);
                return rc;
            }
            counting->fBase.pMethods = CountingMethods(counting->fReal->pMethods->iVersion);
            return rc;
        };
        v.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) { return sRealVfs->xDelete(sRealVfs, name, syncDir); };
        v.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
            return sRealVfs->xAccess(sRealVfs, name, flags, out);
        };
        v.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
            return sRealVfs->xFullPathname(sRealVfs, name, n, out);
        };
        v.xDlOpen = nullptr;
        v.xDlError = nullptr;
        v.xDlSym = nullptr;
        v.xDlClose = nullptr;
        v.xRandomness = [](sqlite3_vfs*, int n, char* out) { return sRealVfs->xRandomness(sRealVfs, n, out); };
        v.xSleep = [](sqlite3_vfs*, int us) { return sRealVfs->xSleep(sRealVfs, us); };
        v.xCurrentTime = [](sqlite3_vfs*, double* t) { return sRealVfs->xCurrentTime(sRealVfs, t); };
        v.xGetLastError = [](sqlite3_vfs*, int n, char* out) { return sRealVfs->xGetLastError(sRealVfs, n, out); };
        return v;
    }();
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    if (!registered) throw std::runtime_error("the counting VFS cannot be registered");
    return &vfs;
}

inline void Exec(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
}

inline int SqliteSyncs(const std::filesystem::path& folder, CommitShape shape, const char* synchronous) {
    const std::filesystem::path path = folder / "syncs.sqlite";
    std::filesystem::remove(path);
    sqlite3_vfs* vfs = CountingVfs();
    sqlite3* db = nullptr;
    auto open = [&] {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs->zName) != SQLITE_OK) {
            sqlite3_close(db);
            throw std::runtime_error("sqlite3_open failed");
        }
        Exec(db, "PRAGMA journal_mode=DELETE");
        Exec(db, std::string("PRAGMA synchronous=") + synchronous);
    };
    auto addRows = [&] {
        for (int i = 0; i < kObjects; ++i) {
            Exec(db, "INSERT INTO records (id, data) VALUES (" + std::to_string(i + 1) + ", zeroblob(64))");
        }
    };
    open();
    Exec(db, "CREATE TABLE records (id INTEGER PRIMARY KEY, data BLOB NOT NULL)");
    if (shape == CommitShape::ChangeOne) {
        Exec(db, "BEGIN");
        addRows();
        Exec(db, "COMMIT");
    }
    sqlite3_close(db);
    open();
    if (shape == CommitShape::AddMany) {
        Exec(db, "BEGIN");
        addRows();
    }
    sqlite3_vfs* unixVfs = sRealVfs;
    sRealOpenDirectory = unixVfs->xGetSystemCall(unixVfs, "openDirectory");
    if (sRealOpenDirectory == nullptr ||
        unixVfs->xSetSystemCall(unixVfs, "openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(CountOpenDirectory)) !=
            SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("SQLite's folder syncs cannot be counted");
    }
    sSqliteSyncs = 0;
    try {
        if (shape == CommitShape::AddMany) {
            Exec(db, "COMMIT");
        } else {
            Exec(db, "UPDATE records SET data = zeroblob(63) WHERE id = " + std::to_string(kObjects / 2));
        }
    } catch (...) {
        unixVfs->xSetSystemCall(unixVfs, "openDirectory", sRealOpenDirectory);
        sqlite3_close(db);
        throw;
    }
    const int syncs = sSqliteSyncs;
    unixVfs->xSetSystemCall(unixVfs, "openDirectory", sRealOpenDirectory);
    sqlite3_close(db);
    std::filesystem::remove(path);
    return syncs;
}

}  // namespace commit_syncs

// Both sides' syncs in one commit of the shape, in a folder of the caller's;
// SQLite at the given synchronous setting. Record as for OurSyncs.
template <typename Record>
SyncCounts CountCommitSyncs(const std::filesystem::path& folder, CommitShape shape, const char* synchronous) {
    SyncCounts counts;
    counts.fOurs = commit_syncs::OurSyncs<Record>(folder, shape);
    counts.fSqlite = commit_syncs::SqliteSyncs(folder, shape, synchronous);
    return counts;
}
