// The object database against SQLite on the same work, in one process, at
// each size of database asked for (bench/DatabaseBenchOptions.h: by default
// 10,000 objects; the README's figures come from 10,000, 100,000 and
// 1,000,000), with 64-byte records in 4 classes:
//   add_commit   added and committed in one transaction, into a file made
//                beforehand with its classes (SQLite: its tables) and nothing
//                else
//   find_random  found by ID in random order, after reopening the file
//                (SQLite: all the SELECTs in one read transaction)
//   walk         walked class by class, after reopening the file
// SQLite keeps one table per class with the ID as its primary key, in its
// rollback-journal mode with synchronous=EXTRA, at which its commit of the
// add syncs as often as the object database's does (five times:
// bench/CommitSyncs.h, whose test checks it). Both run with the same memory: the object database's persistent memory budget and
// SQLite's page cache are the budget asked for (4 MiB by default).
// The sides take turns run by run, phase by phase (kestro first in the first
// run, SQLite first in the second, and so on), so that a change in the
// machine's load falls on both. The finds and the walk add up the bytes they
// read; where the two sides' sums differ, the phase fails with both sums
// named and the program ends with status 1.
// After the runs the program prints, per size, the median of each figure over
// the runs for both, the ratio kestro/SQLite, the file sizes and the peak
// memory of each phase (bench/PeakMemory.h).
// When the add phase fails or is filtered out, the file for the other phases
// is built with a commit every 10,000 objects, outside the timing.

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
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
#include "objectdb/classes/ClassIterator.h"
#include "objectdb/file/Stream.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/store/ObjectStore.h"
#include "tools/kestro-db-src/DatabaseTool.h"

namespace {

constexpr int kClassCount = 4;
constexpr uint32_t kRecordBytes = kBenchRecordBytes;
constexpr int kSetupCommitEvery = 10000;
DatabaseBenchOptions sOptions;

// --- The work, the same for both.

struct Workload {
    int fCount = 0;
    std::vector<std::array<uint8_t, kRecordBytes>> fRecords;
    std::vector<int> fFindOrder;

    static int ClassOf(int i) { return i % kClassCount; }
};

// The work for count objects; the work of the size before is let go of. Each
// phase makes it before its timing and its memory start.
const Workload& TheWorkload(int count) {
    static std::unique_ptr<Workload> workload;
    if (workload == nullptr || workload->fCount != count) {
        workload.reset();
        auto w = std::make_unique<Workload>();
        std::mt19937 random(20261214);
        w->fCount = count;
        w->fRecords.resize(static_cast<size_t>(count));
        for (auto& record : w->fRecords) {
            for (auto& b : record) b = static_cast<uint8_t>(random());
        }
        w->fFindOrder.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) w->fFindOrder[static_cast<size_t>(i)] = i;
        std::shuffle(w->fFindOrder.begin(), w->fFindOrder.end(), random);
        workload = std::move(w);
    }
    return *workload;
}

// The folder of the run's files, made on first use and removed at exit.
const std::filesystem::path& WorkFolder() {
    static const BenchFolder folder("bench");
    return folder.Path();
}

uint64_t FileSize(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// --- The object database side.

constexpr int32_t kFirstClass = 60;
using RecordA = BenchRecordOf<kFirstClass>;
using RecordB = BenchRecordOf<kFirstClass + 1>;
using RecordC = BenchRecordOf<kFirstClass + 2>;
using RecordD = BenchRecordOf<kFirstClass + 3>;

BenchRecord* NewRecord(int classIndex) {
    switch (classIndex) {
        case 0: return new RecordA();
        case 1: return new RecordB();
        case 2: return new RecordC();
        default: return new RecordD();
    }
}

// The record's bytes. The class is told by its id, which costs what the
// caller of a store pays for it, where a dynamic_cast would add the C++
// run time's walk of the class tree (a string compare a level) to our side.
const uint8_t* RecordBytes(CNeoPersist* object) {
    const int32_t classId = object->ClassId();
    if (classId < kFirstClass || classId >= kFirstClass + kClassCount) {
        throw std::runtime_error("an object of another class");
    }
    return static_cast<BenchRecord*>(object)->fBytes;
}

void RegisterBenchClasses() {
    RegisterDatabaseClasses();
    const CNeoFactory factories[kClassCount] = {&RecordA::New, &RecordB::New, &RecordC::New, &RecordD::New};
    for (int c = 0; c < kClassCount; ++c) {
        const std::string name = "BenchRecord" + std::to_string(c);
        new CNeoMetaClass(kFirstClass + c, 1, name.c_str(), factories[c], nullptr, kNeoNullTag);
    }
}

class OurStore {
public:
    static constexpr const char* kName = "BENCH.HDB";

    OurStore() : fFolder(WorkFolder()) {}
    static std::filesystem::path Path() { return WorkFolder() / kName; }

    // A new file holding its classes and nothing else.
    void Prepare() {
        std::filesystem::remove(Path());
        Run([&] {
            ClosingObjectStore store;
            store.SetFileName(HostDatabaseFolder::WindowsPath(kName).c_str());
            store.Create();
            if (store.Open(kGenericRead | kGenericWrite, true) != 0) throw std::runtime_error("open failed");
            for (int c = 0; c < kClassCount; ++c) store.EnterClass(CNeoMetaClass::FromClassId(kFirstClass + c));
            store.Commit(false);
            store.Close(false);
        });
    }

    // Adds count objects to the prepared file; with commitEvery, a commit
    // after every that many objects.
    void AddAndCommit(int count, int commitEvery) {
        const Workload& work = TheWorkload(count);
        Run([&] {
            ClosingObjectStore store;
            store.SetFileName(HostDatabaseFolder::WindowsPath(kName).c_str());
            if (store.Open(kGenericRead | kGenericWrite, false) != 0) throw std::runtime_error("open failed");
            fFirstID = store.NewIDs(count);
            for (int i = 0; i < count; ++i) {
                ObjectRef<BenchRecord> object(NewRecord(Workload::ClassOf(i)), kAdoptRef);
                object->fID = fFirstID + i;
                std::memcpy(object->fBytes, work.fRecords[static_cast<size_t>(i)].data(), kRecordBytes);
                store.AddObject(object.Get(), 0, 0);
                if ((i + 1) % commitEvery == 0) store.Commit(false);
            }
            store.Commit(false);
            store.Close(false);
        });
    }

    uint64_t FindRandom(int count) {
        const Workload& work = TheWorkload(count);
        uint64_t sum = 0;
        Run([&] {
            ClosingObjectStore store;
            OpenForReading(store);
            CNeoIDSelect key(0);
            for (const int i : work.fFindOrder) {
                key.SetID(fFirstID + i);
                ObjectRef<CNeoPersist> found(
                    store.FindObject(kFirstClass + Workload::ClassOf(i), &key, false, nullptr, nullptr, -1),
                    kAdoptRef);
                if (found.IsNull()) throw std::runtime_error("object not found");
                sum += RecordBytes(found.Get())[i % kRecordBytes];
            }
            store.Close(false);
        });
        return sum;
    }

    uint64_t Walk(int count) {
        uint64_t sum = 0;
        int64_t seen = 0;
        Run([&] {
            ClosingObjectStore store;
            OpenForReading(store);
            for (int c = 0; c < kClassCount; ++c) {
                std::unique_ptr<CNeoCursor> cursor(store.NewClassIterator(kFirstClass + c, nullptr, false, 1, 0));
                for (CNeoPersist* o = cursor->CurrentObject(); o != nullptr; o = cursor->NextObject()) {
                    sum += RecordBytes(o)[0];
                    ++seen;
                }
            }
            store.Close(false);
        });
        if (seen != count) throw std::runtime_error("the walk missed objects");
        return sum;
    }

private:
    static void OpenForReading(CNeoObjectStore& store) {
        store.SetFileName(HostDatabaseFolder::WindowsPath(kName).c_str());
        if (store.Open(kGenericRead, false) != 0) throw std::runtime_error("open failed");
    }

    template <typename Body>
    static void Run(Body&& body) {
        const int32_t failed = CNeoFailure::Try(std::forward<Body>(body));
        if (failed != 0) throw std::runtime_error("object database failure " + std::to_string(failed));
    }

    HostDatabaseFolder fFolder;
    // The IDs the store handed out: fFirstID + i for object i.
    int32_t fFirstID = 1;
};

// --- The SQLite side.

class Sqlite {
public:
    static std::filesystem::path Path() { return WorkFolder() / "bench.sqlite"; }

    // A new file holding its tables and nothing else.
    static void Prepare() {
        std::filesystem::remove(Path());
        Database db(Path());
        for (int c = 0; c < kClassCount; ++c) {
            db.Exec("CREATE TABLE class" + std::to_string(c) + " (id INTEGER PRIMARY KEY, data BLOB NOT NULL)");
        }
    }

    void AddAndCommit(int count, int32_t firstID) {
        const Workload& work = TheWorkload(count);
        Database db(Path());
        db.Exec("BEGIN");
        std::vector<Statement> inserts;
        for (int c = 0; c < kClassCount; ++c) {
            inserts.emplace_back(db, "INSERT INTO class" + std::to_string(c) + " (id, data) VALUES (?, ?)");
        }
        for (int i = 0; i < count; ++i) {
            Statement& insert = inserts[static_cast<size_t>(Workload::ClassOf(i))];
            sqlite3_bind_int(insert.fStatement, 1, firstID + i);
            sqlite3_bind_blob(insert.fStatement, 2, work.fRecords[static_cast<size_t>(i)].data(), kRecordBytes,
                              SQLITE_STATIC);
            insert.StepDone();
        }
        inserts.clear();
        db.Exec("COMMIT");
        fFirstID = firstID;
    }

    uint64_t FindRandom(int count) {
        const Workload& work = TheWorkload(count);
        Database db(Path());
        db.Exec("BEGIN");
        std::vector<Statement> selects;
        for (int c = 0; c < kClassCount; ++c) {
            selects.emplace_back(db, "SELECT data FROM class" + std::to_string(c) + " WHERE id = ?");
        }
        uint64_t sum = 0;
        for (const int i : work.fFindOrder) {
            Statement& select = selects[static_cast<size_t>(Workload::ClassOf(i))];
            sqlite3_bind_int(select.fStatement, 1, fFirstID + i);
            if (sqlite3_step(select.fStatement) != SQLITE_ROW) throw std::runtime_error("row not found");
            const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(select.fStatement, 0));
            sum += bytes[i % kRecordBytes];
            sqlite3_reset(select.fStatement);
        }
        selects.clear();
        db.Exec("COMMIT");
        return sum;
    }

    static uint64_t Walk(int count) {
        Database db(Path());
        uint64_t sum = 0;
        int64_t seen = 0;
        for (int c = 0; c < kClassCount; ++c) {
            Statement select(db, "SELECT id, data FROM class" + std::to_string(c) + " ORDER BY id");
            while (sqlite3_step(select.fStatement) == SQLITE_ROW) {
                sum += static_cast<const uint8_t*>(sqlite3_column_blob(select.fStatement, 1))[0];
                ++seen;
            }
        }
        if (seen != count) throw std::runtime_error("the walk missed rows");
        return sum;
    }

private:
    struct Database {
        explicit Database(const std::filesystem::path& path) {
            if (sqlite3_open(path.c_str(), &fDb) != SQLITE_OK) throw std::runtime_error("sqlite3_open failed");
            // A page cache as large as the object database's memory budget,
            // and commits that sync as often as the object database's.
            Exec("PRAGMA cache_size=-" + std::to_string(sOptions.fBudget / 1024));
            Exec(std::string("PRAGMA synchronous=") + SqliteSynchronous(CommitShape::AddMany));
        }
        ~Database() { sqlite3_close(fDb); }
        Database(const Database&) = delete;
        Database& operator=(const Database&) = delete;
        void Exec(const std::string& sql) {
            if (sqlite3_exec(fDb, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(fDb));
            }
        }
        sqlite3* fDb = nullptr;
    };
    struct Statement {
        Statement(Database& db, const std::string& sql) {
            if (sqlite3_prepare_v2(db.fDb, sql.c_str(), -1, &fStatement, nullptr) != SQLITE_OK) {
                throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db.fDb));
            }
        }
        Statement(Statement&& other) noexcept : fStatement(other.fStatement) { other.fStatement = nullptr; }
        Statement(const Statement&) = delete;
        ~Statement() { sqlite3_finalize(fStatement); }
        void StepDone() {
            if (sqlite3_step(fStatement) != SQLITE_DONE) throw std::runtime_error("sqlite step failed");
            sqlite3_reset(fStatement);
        }
        sqlite3_stmt* fStatement = nullptr;
    };

    int32_t fFirstID = 1;
};

// --- The runs.

OurStore& Ours() {
    static OurStore store;
    return store;
}

Sqlite& TheSqlite() {
    static Sqlite sqlite;
    return sqlite;
}

// The size whose file each side holds now; 0 for none.
int sOursBuilt = 0;
int sSqliteBuilt = 0;

void EnsureOursBuilt(int count) {
    if (sOursBuilt == count) return;
    sOursBuilt = 0;
    Ours().Prepare();
    Ours().AddAndCommit(count, kSetupCommitEvery);
    sOursBuilt = count;
}

void EnsureSqliteBuilt(int count) {
    if (sSqliteBuilt == count) return;
    sSqliteBuilt = 0;
    Sqlite::Prepare();
    TheSqlite().AddAndCommit(count, 1);
    sSqliteBuilt = count;
}

void Report(benchmark::State& state, const PeakMemory& memory, const std::filesystem::path& file, int count) {
    state.counters["file_bytes"] = static_cast<double>(FileSize(file));
    state.counters["peak_MiB"] = memory.GrowthMiB();
    state.counters["objects"] = count;
}

template <typename Body>
void Guarded(benchmark::State& state, Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void OursAdd(benchmark::State& state, int count) {
    (void)TheWorkload(count);
    sOursBuilt = 0;
    Guarded(state, [] { Ours().Prepare(); });
    PeakMemory memory;
    for (auto _ : state) {
        if (state.error_occurred()) continue;
        Guarded(state, [count] { Ours().AddAndCommit(count, count); });
    }
    if (!state.error_occurred()) sOursBuilt = count;
    Report(state, memory, OurStore::Path(), count);
}

void SqliteAdd(benchmark::State& state, int count) {
    (void)TheWorkload(count);
    sSqliteBuilt = 0;
    Guarded(state, [] { Sqlite::Prepare(); });
    PeakMemory memory;
    for (auto _ : state) {
        if (state.error_occurred()) continue;
        Guarded(state, [count] { TheSqlite().AddAndCommit(count, 1); });
    }
    if (!state.error_occurred()) sSqliteBuilt = count;
    Report(state, memory, Sqlite::Path(), count);
}

// The sums of the bytes read by the side that ran a phase last, by phase and
// size; the other side's run compares its own with them.
struct ReadSum {
    const char* fSide;
    uint64_t fSum;
};
std::map<std::string, ReadSum> sReadSums;
bool sSumsDiffered = false;

void CheckReadSum(benchmark::State& state, const char* side, const char* phase, int count, uint64_t sum) {
    const std::string key = std::string(phase) + "/" + std::to_string(count);
    const auto found = sReadSums.find(key);
    if (found != sReadSums.end() && std::strcmp(found->second.fSide, side) != 0 && found->second.fSum != sum) {
        const std::string message = std::string(phase) + " at " + std::to_string(count) + " objects: " + side +
                                    " read bytes adding up to " + std::to_string(sum) + ", " + found->second.fSide +
                                    " to " + std::to_string(found->second.fSum);
        std::fprintf(stderr, "the two sides read different data: %s\n", message.c_str());
        state.SkipWithError(message.c_str());
        sSumsDiffered = true;
    }
    sReadSums[key] = ReadSum{side, sum};
}

// A timed read phase of one side on the file at path, built first: body
// answers the sum of the bytes it read.
template <typename Body>
void ReadPhase(benchmark::State& state, const char* side, const char* phase, int count,
               const std::filesystem::path& path, Body&& body) {
    (void)TheWorkload(count);
    PeakMemory memory;
    uint64_t sum = 0;
    for (auto _ : state) {
        if (state.error_occurred()) continue;
        Guarded(state, [&] { sum = body(); });
        benchmark::DoNotOptimize(sum);
    }
    if (!state.error_occurred()) CheckReadSum(state, side, phase, count, sum);
    Report(state, memory, path, count);
}

void OursFind(benchmark::State& state, int count) {
    Guarded(state, [count] { EnsureOursBuilt(count); });
    ReadPhase(state, "kestro", "find_random", count, OurStore::Path(), [count] { return Ours().FindRandom(count); });
}

void SqliteFind(benchmark::State& state, int count) {
    Guarded(state, [count] { EnsureSqliteBuilt(count); });
    ReadPhase(state, "sqlite", "find_random", count, Sqlite::Path(),
              [count] { return TheSqlite().FindRandom(count); });
}

void OursWalk(benchmark::State& state, int count) {
    Guarded(state, [count] { EnsureOursBuilt(count); });
    ReadPhase(state, "kestro", "walk", count, OurStore::Path(), [count] { return Ours().Walk(count); });
}

void SqliteWalk(benchmark::State& state, int count) {
    Guarded(state, [count] { EnsureSqliteBuilt(count); });
    ReadPhase(state, "sqlite", "walk", count, Sqlite::Path(), [count] { return Sqlite::Walk(count); });
}

// --- The summary.

// The runs of one benchmark.
struct Figure {
    std::vector<double> fMilliseconds;
    std::vector<double> fPeakMiB;
    double fFileBytes = 0;
    bool fFailed = false;
};

// Shows the runs as the console reporter does and keeps their figures.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            Figure& figure = fFigures[run.run_name.function_name];
            if (run.error_occurred) {
                figure.fFailed = true;
                continue;
            }
            const double factor = benchmark::GetTimeUnitMultiplier(run.time_unit);
            figure.fMilliseconds.push_back(run.GetAdjustedRealTime() / factor * 1000.0);
            figure.fPeakMiB.push_back(CounterOr(run, "peak_MiB"));
            figure.fFileBytes = CounterOr(run, "file_bytes");
        }
    }

    std::map<std::string, Figure> fFigures;

private:
    static double CounterOr(const Run& run, const char* name) {
        const auto found = run.counters.find(name);
        return found != run.counters.end() ? static_cast<double>(found->second) : 0.0;
    }
};

void PrintRatio(const char* label, double ours, double sqlite, const char* unit) {
    if (sqlite > 0) {
        std::printf("%-22s %14.2f %14.2f %10.2f   %s\n", label, ours, sqlite, ours / sqlite, unit);
    } else {
        std::printf("%-22s %14.2f %14.2f %10s   %s\n", label, ours, sqlite, "-", unit);
    }
}

std::string Name(const char* side, const char* phase, int count) {
    return std::string(side) + "/" + phase + "/" + std::to_string(count);
}

void PrintSummary(const CollectingReporter& reporter, int count) {
    static const struct {
        const char* label;
        const char* phase;
    } kPhases[] = {
        {"add + commit", "add_commit"},
        {"find by ID, random", "find_random"},
        {"walk class by class", "walk"},
    };
    auto figure = [&](const std::string& name) {
        const auto found = reporter.fFigures.find(name);
        return found != reporter.fFigures.end() ? found->second : Figure{};
    };
    std::printf("\n%d objects, %u-byte records, %d classes; memory budget %d bytes, SQLite cache %d KiB; ", count,
                kRecordBytes, kClassCount, sOptions.fBudget, sOptions.fBudget / 1024);
    std::printf("medians of %d run%s\n", sOptions.fRuns, sOptions.fRuns == 1 ? "" : "s");
    std::printf("%-22s %14s %14s %10s\n", "figure", "kestro", "sqlite", "kestro/sqlite");
    double oursBytes = 0;
    double sqliteBytes = 0;
    for (const auto& phase : kPhases) {
        const Figure ours = figure(Name("kestro", phase.phase, count));
        const Figure sqlite = figure(Name("sqlite", phase.phase, count));
        if (ours.fFailed || sqlite.fFailed || ours.fMilliseconds.empty() || sqlite.fMilliseconds.empty()) {
            std::printf("%-22s %s\n", phase.label, "not measured (failed or filtered out)");
            continue;
        }
        PrintRatio(phase.label, Median(ours.fMilliseconds), Median(sqlite.fMilliseconds), "ms");
        PrintRatio("  peak memory", Median(ours.fPeakMiB), Median(sqlite.fPeakMiB), "MiB above the start");
        oursBytes = ours.fFileBytes;
        sqliteBytes = sqlite.fFileBytes;
    }
    if (oursBytes > 0 && sqliteBytes > 0) PrintRatio("file size", oursBytes / 1024.0, sqliteBytes / 1024.0, "KiB");
}

// --help: the program's own options, then the benchmark library's.
void PrintHelp() {
    std::printf("objectstore_vs_sqlite: the object database against SQLite on the same work\n");
    DatabaseBenchOptions::PrintOptions(stdout);
    std::printf("\nand the benchmark library's options:\n");
    benchmark::PrintDefaultHelp();
}

}  // namespace

int main(int argc, char** argv) {
    if (!sOptions.Take(argc, argv)) return 2;
    NeoApp application;
    PersistentMemoryBudget = sOptions.fBudget;
    RegisterBenchClasses();

    // Each run is long enough on its own. Run by run, phase by phase, the two
    // sides take turns, the side that goes first changing from run to run.
    using Phase = void (*)(benchmark::State&, int);
    const struct {
        const char* name;
        Phase ours;
        Phase sqlite;
    } phases[] = {
        {"add_commit", OursAdd, SqliteAdd},
        {"find_random", OursFind, SqliteFind},
        {"walk", OursWalk, SqliteWalk},
    };
    for (const int count : sOptions.fSizes) {
        for (int run = 0; run < sOptions.fRuns; ++run) {
            for (const auto& phase : phases) {
                const std::pair<const char*, Phase> sides[2] = {{"kestro", phase.ours}, {"sqlite", phase.sqlite}};
                for (int turn = 0; turn < 2; ++turn) {
                    const auto& [side, function] = sides[(turn + run) % 2];
                    const std::string full = Name(side, phase.name, count);
                    benchmark::RegisterBenchmark(full.c_str(), function, count)
                        ->Iterations(1)
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime();
                }
            }
        }
    }

    benchmark::Initialize(&argc, argv, PrintHelp);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const int count : sOptions.fSizes) PrintSummary(reporter, count);
    benchmark::Shutdown();
    if (sSumsDiffered) {
        std::fprintf(stderr, "failed: kestro and SQLite read different data (see above)\n");
        return 1;
    }
    return 0;
}
