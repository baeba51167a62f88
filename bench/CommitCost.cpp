// The cost of a commit that changes one object, by the size of the database
// (bench/DatabaseBenchOptions.h: by default 10,000 objects; the README's
// figures come from 10,000, 100,000 and 1,000,000) with 64-byte records in one
// class, against SQLite in its rollback-journal mode (journal_mode=DELETE)
// changing one row of a table as large. SQLite runs with synchronous=FULL,
// at which its commit syncs as often as the object database's does (four
// times: bench/CommitSyncs.h); before the runs the program counts both sides'
// syncs in one such commit, prints them, and stops when they differ. Each side's time
// takes in finding the object or row by its ID, changing it and committing.
// Each figure is the median of 25 commits, each changing another object, and
// with --runs=N the median of the runs' figures; the files lie in the
// system's temporary folder. Both run with the same memory: the persistent
// memory budget and SQLite's page cache are the budget asked for (4 MiB by
// default). Beside the times, the peak memory of the 25 commits
// (bench/PeakMemory.h) and the ratios kestro/SQLite. The files are built
// outside the timing, the object database's with a commit every 10,000
// objects.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/BenchRecord.h"
#include "bench/CommitSyncs.h"
#include "bench/DatabaseBenchOptions.h"
#include "bench/PeakMemory.h"
#include "core/ObjectRef.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/file/Stream.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/store/ObjectStore.h"
#include "tools/kestro-db-src/DatabaseTool.h"

namespace {

constexpr uint32_t kRecordBytes = kBenchRecordBytes;
constexpr int32_t kRecordClass = 60;
constexpr int kCommits = 25;
constexpr int kSetupCommitEvery = 10000;
DatabaseBenchOptions sOptions;

struct Cost {
    double fMilliseconds = 0;
    double fPeakMiB = 0;
};

using Record = BenchRecordOf<kRecordClass>;

template <typename Body>
void Run(Body&& body) {
    const int32_t failed = CNeoFailure::Try(std::forward<Body>(body));
    if (failed != 0) throw std::runtime_error("object database failure " + std::to_string(failed));
}

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

Cost Ours(const std::filesystem::path& folder, int count) {
    HostDatabaseFolder mounted(folder);
    const std::string name = HostDatabaseFolder::WindowsPath("COMMIT.HDB");
    std::filesystem::remove(folder / "COMMIT.HDB");
    int32_t first = 0;
    Run([&] {
        ClosingObjectStore store;
        store.SetFileName(name.c_str());
        store.Create();
        if (store.Open(kGenericRead | kGenericWrite, true) != 0) throw std::runtime_error("open failed");
        first = store.NewIDs(count);
        for (int i = 0; i < count; ++i) {
            ObjectRef<Record> object(static_cast<Record*>(Record::New()), kAdoptRef);
            object->fID = first + i;
            object->fBytes[0] = static_cast<uint8_t>(i);
            store.AddObject(object.Get(), 0, 0);
            if ((i + 1) % kSetupCommitEvery == 0) store.Commit(false);
        }
        store.Commit(false);
        store.Close(false);
    });
    std::vector<double> times;
    Cost cost;
    std::mt19937 random(7);
    // From the opening on: what the commits need includes what they open.
    PeakMemory memory;
    Run([&] {
        ClosingObjectStore store;
        store.SetFileName(name.c_str());
        if (store.Open(kGenericRead | kGenericWrite, false) != 0) throw std::runtime_error("open failed");
        for (int c = 0; c < kCommits; ++c) {
            const int32_t id = first + static_cast<int32_t>(random() % count);
            const Clock::time_point start = Clock::now();
            CNeoIDSelect key(id);
            ObjectRef<CNeoPersist> found(store.FindObject(kRecordClass, &key, false, nullptr, nullptr, -1), kAdoptRef);
            if (found.IsNull()) throw std::runtime_error("object " + std::to_string(id) + " not found");
            static_cast<Record*>(found.Get())->fBytes[1] ^= 0xFF;
            found->ApplyStateEvent(CNeoPersist::kEventModified);
            store.Commit(false);
            times.push_back(Milliseconds(start));
        }
        cost.fPeakMiB = memory.GrowthMiB();
        store.Close(false);
    });
    std::filesystem::remove(folder / "COMMIT.HDB");
    cost.fMilliseconds = Median(times);
    return cost;
}

void Exec(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
}

Cost Sqlite(const std::filesystem::path& folder, int count) {
    const std::filesystem::path path = folder / "commit.sqlite";
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("sqlite3_open failed");
    Exec(db, "PRAGMA journal_mode=DELETE");
    Exec(db, std::string("PRAGMA synchronous=") + SqliteSynchronous(CommitShape::ChangeOne));
    Exec(db, "PRAGMA cache_size=-" + std::to_string(sOptions.fBudget / 1024));
    Exec(db, "CREATE TABLE records (id INTEGER PRIMARY KEY, data BLOB NOT NULL)");
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records (id, data) VALUES (?, ?)", -1, &insert, nullptr);
    std::vector<uint8_t> bytes(kRecordBytes, 0);
    for (int i = 0; i < count; ++i) {
        bytes[0] = static_cast<uint8_t>(i);
        sqlite3_bind_int(insert, 1, i + 1);
        sqlite3_bind_blob(insert, 2, bytes.data(), kRecordBytes, SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error("sqlite insert failed");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT");
    sqlite3_close(db);
    PeakMemory memory;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("sqlite3_open failed");
    Exec(db, std::string("PRAGMA synchronous=") + SqliteSynchronous(CommitShape::ChangeOne));
    Exec(db, "PRAGMA cache_size=-" + std::to_string(sOptions.fBudget / 1024));
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE records SET data = ? WHERE id = ?", -1, &update, nullptr);
    std::vector<double> times;
    std::mt19937 random(7);
    for (int c = 0; c < kCommits; ++c) {
        const int id = 1 + static_cast<int>(random() % count);
        bytes[1] ^= 0xFF;
        const Clock::time_point start = Clock::now();
        sqlite3_bind_blob(update, 1, bytes.data(), kRecordBytes, SQLITE_TRANSIENT);
        sqlite3_bind_int(update, 2, id);
        if (sqlite3_step(update) != SQLITE_DONE) throw std::runtime_error("sqlite update failed");
        sqlite3_reset(update);
        times.push_back(Milliseconds(start));
    }
    Cost cost;
    cost.fPeakMiB = memory.GrowthMiB();
    sqlite3_finalize(update);
    sqlite3_close(db);
    std::filesystem::remove(path);
    cost.fMilliseconds = Median(times);
    return cost;
}

// The median over the runs of each figure.
Cost MedianCost(const std::vector<Cost>& runs) {
    std::vector<double> times;
    std::vector<double> peaks;
    for (const Cost& cost : runs) {
        times.push_back(cost.fMilliseconds);
        peaks.push_back(cost.fPeakMiB);
    }
    return Cost{Median(times), Median(peaks)};
}

}  // namespace

int main(int argc, char** argv) {
    if (!sOptions.Take(argc, argv)) return 2;
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s [--budget=BYTES] [--objects=N[,N...]] [--runs=N]\n", argv[0]);
        return 2;
    }
    NeoApp application;
    RegisterDatabaseClasses();
    new CNeoMetaClass(kRecordClass, 1, "CommitRecord", &Record::New, nullptr, kNeoNullTag);
    PersistentMemoryBudget = sOptions.fBudget;
    const BenchFolder folder("commit");
    std::printf("1-object commits, medians of %d, median of %d run%s; memory budget %d bytes, SQLite cache %d KiB\n",
                kCommits, sOptions.fRuns, sOptions.fRuns == 1 ? "" : "s", sOptions.fBudget, sOptions.fBudget / 1024);
    const char* synchronous = SqliteSynchronous(CommitShape::ChangeOne);
    try {
        const SyncCounts syncs = CountCommitSyncs<Record>(folder.Path(), CommitShape::ChangeOne, synchronous);
        std::printf("syncs a commit: kestro %d, SQLite (synchronous=%s) %d\n", syncs.fOurs, synchronous, syncs.fSqlite);
        if (syncs.fOurs != syncs.fSqlite) {
            std::fprintf(stderr, "failed: the two sides' commits sync a different number of times\n");
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "failed: the syncs could not be counted: %s\n", error.what());
        return 1;
    }
    std::printf("%10s %11s %11s %8s %12s %12s %8s\n", "objects", "kestro ms", "sqlite ms", "ratio", "kestro MiB",
                "sqlite MiB", "ratio");
    for (const int count : sOptions.fSizes) {
        try {
            std::vector<Cost> ourRuns;
            std::vector<Cost> sqliteRuns;
            for (int run = 0; run < sOptions.fRuns; ++run) {
                ourRuns.push_back(Ours(folder.Path(), count));
                sqliteRuns.push_back(Sqlite(folder.Path(), count));
            }
            const Cost ours = MedianCost(ourRuns);
            const Cost sqlite = MedianCost(sqliteRuns);
            std::printf("%10d %11.3f %11.3f %8.2f %12.2f %12.2f %8.2f\n", count, ours.fMilliseconds,
                        sqlite.fMilliseconds, ours.fMilliseconds / sqlite.fMilliseconds, ours.fPeakMiB,
                        sqlite.fPeakMiB, sqlite.fPeakMiB > 0 ? ours.fPeakMiB / sqlite.fPeakMiB : 0.0);
        } catch (const std::exception& error) {
            std::printf("%10d failed: %s\n", count, error.what());
        }
        std::fflush(stdout);
    }
    return 0;
}
