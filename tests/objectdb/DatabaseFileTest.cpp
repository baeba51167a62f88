/*
 * Checks how a database store takes a path, commits to it, and saves itself to the same path or
 * another. Most tests build a database with a chosen next ID through MakeDatabase, then read the
 * raw header with U32At, so that number tells which database a file holds. A save commits when the
 * store is open on that file, moves the store when it is open elsewhere, and starts afresh when it
 * is not open. The crash test repeats a save with a fault at one change after another.
 */
#include "objectdb/store/DatabaseFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/file/Pager.h"
#include "tests/objectdb/CrashFileSystem.h"
#include "tests/objectdb/StoreTestSupport.h"

namespace KESTRO_UNITY_ID {

constexpr const char* kPath = "C:\\Data\\Game.db";
constexpr const char* kOtherPath = "C:\\Data\\Copy.db";
constexpr uint32_t kReadWrite = kGenericRead | kGenericWrite;
constexpr size_t kNextIdOffset = 16;
constexpr size_t kDatabaseIdOffset = 26;

// Bytes 00 00 01 2C read as 300. A vector that ends before offset + 4 gives 0, which matches none
// of the next IDs expected here.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
    if (bytes.size() < offset + 4) return 0;
    uint32_t value = 0;
    // The header is stored high byte first.
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | bytes[offset + i];
    return value;
}

class DatabaseFileTest : public StoreFixture {
protected:
    // A committed database at path whose next ID is nextId.
    void MakeDatabase(const char* path, int32_t nextId) {
        MakeEmptyDatabase(path);
        std::unique_ptr<CNeoObjectStore> store = NewStore(path);
        // A failed ASSERT returns from this helper only; the calling test runs on, already marked
        // as failed.
        ASSERT_EQ(store->Open(kReadWrite, false), 0);
        // An empty database starts at next ID 1, so taking nextId - 1 IDs lands on nextId: for 50,
        // 1 + 49.
        store->NewIDs(nextId - 1);
        store->Commit(false);
        store->Close(false);
        ASSERT_EQ(U32At(Bytes(path), kNextIdOffset), static_cast<uint32_t>(nextId));
    }
};

TEST_F(DatabaseFileTest, NamingTouchesNoFileAndReadsBack) {
    DatabaseFile unnamed;
    EXPECT_TRUE(unnamed.GetPath().IsEmpty());

    // The braces matter: with parentheses and kPath this would declare a function, not an object.
    DatabaseFile named{Path(String(kPath))};
    EXPECT_STREQ(named.GetPath().fPath.Text(), kPath);
    EXPECT_FALSE(named.IsOpen());
    EXPECT_TRUE(fFiles.Files().empty());

    SetFixedText255(unnamed, Path(String(kOtherPath)));
    EXPECT_STREQ(unnamed.GetPath().fPath.Text(), kOtherPath);
    EXPECT_TRUE(fFiles.Files().empty());
}

struct NameLengthCase {
    const char* name;
    uint32_t length;
    uint32_t kept;
};

class DatabaseFileNameLengthTest : public DatabaseFileTest, public testing::WithParamInterface<NameLengthCase> {};

TEST_P(DatabaseFileNameLengthTest, KeepsAtMostTheFirst255Characters) {
    // The prefix is three characters, so a length of 20 adds 17 letters. A length below 3 would
    // wrap around, as it is unsigned.
    const std::string text = "C:\\" + std::string(GetParam().length - 3, 'n');
    DatabaseFile store(Path(String(text.c_str())));
    EXPECT_EQ(std::string(store.GetPath().fPath.Text()), text.substr(0, GetParam().kept));
}

INSTANTIATE_TEST_SUITE_P(Lengths, DatabaseFileNameLengthTest,
                         testing::Values(NameLengthCase{"Short", 20, 20}, NameLengthCase{"Exactly255", 255, 255},
                                         NameLengthCase{"Longer", 300, 255}),
                         [](const testing::TestParamInfo<NameLengthCase>& info) { return std::string(info.param.name); });

TEST_F(DatabaseFileTest, SavingToItsOwnOpenFileOnlyCommits) {
    MakeDatabase(kPath, 50);
    DatabaseFile store{Path(String(kPath))};
    ASSERT_EQ(store.Open(kReadWrite, false), 0);
    // A plain commit keeps the database's identity, so this ID must still be found in memory and
    // in the header after the save, while the next ID goes from 50 to 60.
    const uint32_t id = store.fDatabaseID;
    store.NewIDs(10);

    EXPECT_TRUE(store.SaveToPath(Path(String(kPath))));
    EXPECT_EQ(fFiles.Files().size(), 1u);
    EXPECT_EQ(store.fDatabaseID, id);
    EXPECT_EQ(U32At(Bytes(kPath), kNextIdOffset), 60u);
    EXPECT_EQ(U32At(Bytes(kPath), kDatabaseIdOffset), id);
}

TEST_F(DatabaseFileTest, SavingAnOpenStoreElsewhereMovesItToTheNewFile) {
    MakeDatabase(kPath, 50);
    // The target starts with next ID 7, so the 60 found there later (50 + 10) can only come from
    // the saved store.
    MakeDatabase(kOtherPath, 7);
    DatabaseFile store{Path(String(kPath))};
    ASSERT_EQ(store.Open(kReadWrite, false), 0);
    // Taken before the new IDs are handed out: the comparison below shows that these uncommitted
    // changes never reach the old file.
    const std::vector<uint8_t> original = Bytes(kPath);
    store.NewIDs(10);

    EXPECT_TRUE(store.SaveToPath(Path(String(kOtherPath))));
    EXPECT_STREQ(store.GetPath().fPath.Text(), kOtherPath);
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(U32At(Bytes(kOtherPath), kNextIdOffset), 60u);
    // The file it came from keeps its last commit.
    EXPECT_EQ(Bytes(kPath), original);

    // Further commits go to the new file.
    store.NewIDs(5);
    store.Commit(false);
    EXPECT_EQ(U32At(Bytes(kOtherPath), kNextIdOffset), 65u);
    EXPECT_EQ(Bytes(kPath), original);
}

// A store that is not open makes a fresh, empty database at the path, over
// whatever was there, its own former file included.
struct FreshSaveCase {
    const char* name;
    // Null leaves the store without a path of its own.
    const char* storeName;
    // True first puts a database with next ID 300 at the target, so a next ID of 1 afterwards
    // shows that it was replaced.
    bool fileThere;
};

class DatabaseFileFreshSaveTest : public DatabaseFileTest, public testing::WithParamInterface<FreshSaveCase> {};

TEST_P(DatabaseFileFreshSaveTest, MakesAFreshDatabase) {
    if (GetParam().fileThere) MakeDatabase(kPath, 300);
    DatabaseFile store;
    if (GetParam().storeName != nullptr) SetFixedText255(store, Path(String(GetParam().storeName)));

    EXPECT_TRUE(store.SaveToPath(Path(String(kPath))));
    EXPECT_TRUE(store.IsOpen());
    EXPECT_STREQ(store.GetPath().fPath.Text(), kPath);
    const std::vector<uint8_t> bytes = Bytes(kPath);
    // A database without objects is its header and nothing more, so leftover bytes of the old file
    // would show in the size.
    ASSERT_EQ(bytes.size(), CNeoObjectStore::kHeaderLength);
    EXPECT_EQ(U32At(bytes, kNextIdOffset), 1u);
    EXPECT_EQ(U32At(bytes, kDatabaseIdOffset), store.fDatabaseID);
    EXPECT_EQ(fFiles.Find(Pager::JournalPath(kPath)), nullptr);

    // Closing and opening again makes the next ID come from the file, not from what the save left
    // in memory.
    store.Close(false);
    ASSERT_EQ(store.Open(kGenericRead, false), 0);
    EXPECT_EQ(store.fNextID, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DatabaseFileFreshSaveTest,
                         testing::Values(FreshSaveCase{"NewFile", nullptr, false},
                                         FreshSaveCase{"OverAnotherDatabase", kOtherPath, true},
                                         FreshSaveCase{"OverItsOwnFile", kPath, true}),
                         [](const testing::TestParamInfo<FreshSaveCase>& info) { return std::string(info.param.name); });

// Saving over an existing database fails at every change it makes in turn,
// and the power is cut after each fault: the path then holds the old database
// or the complete new one, never a mix or an empty file.
class DatabaseFileCrashTest : public DatabaseFileTest, public testing::WithParamInterface<bool> {
protected:
    // The bytes are read only after a Pager has opened and closed the image, so they show the file
    // as its next user would find it. A missing file gives an empty vector, which passes neither
    // as the old database nor as the new one.
    static std::vector<uint8_t> Recovered(MemoryFileSystem image) {
        Pager pager;
        EXPECT_EQ(pager.Open(image, kPath, true), kestro::host::FileError::None);
        pager.Close();
        std::shared_ptr<MemoryFileData> data = image.Find(kPath);
        return data != nullptr ? data->fBytes : std::vector<uint8_t>{};
    }
};

TEST_P(DatabaseFileCrashTest, EveryFaultLeavesTheOldDatabaseOrTheNew) {
    const bool storeOpen = GetParam();
    MakeDatabase(kPath, 300);
    MakeDatabase(kOtherPath, 40);
    MemoryFileSystem base;
    base.Add(kPath, Bytes(kPath));
    base.Add(kOtherPath, Bytes(kOtherPath));
    const std::vector<uint8_t> before = Bytes(kPath);
    // The saved database: a fresh one, or the open one with its next ID 45.
    const uint32_t newNextId = storeOpen ? 45u : 1u;
    // The old target has next ID 300 and the new one 45 (40 + 5) or 1, so this number alone tells
    // them apart. The length check rejects a truncated header.
    auto isNew = [&](const std::vector<uint8_t>& bytes) {
        return bytes.size() >= CNeoObjectStore::kHeaderLength && U32At(bytes, kNextIdOffset) == newNextId;
    };

    uint64_t nth = 1;
    // Round nth faults the save's nth change. If a save made six changes, rounds 1 to 6 would be
    // struck and round 7 would finish untouched and end the loop.
    for (;; ++nth) {
        ASSERT_LT(nth, 1000u) << "the save never succeeds";
        CrashFileSystem files(base);
        kestro::host::FileSystem* previous = SetDatabaseFileSystem(&files);
        bool done = false;
        {
            // The inner scope destroys the store while the crash file system is still installed;
            // the previous one is put back only afterwards.
            DatabaseFile store{Path(String(kOtherPath))};
            if (storeOpen) {
                ASSERT_EQ(store.Open(kReadWrite, false), 0);
                store.NewIDs(5);
            }
            // Armed only now, so that opening the store and taking IDs do not use up the count.
            files.FailAt(nth);
            // Try gives 0 only if the save raised nothing, so done means that the save reported no
            // failure.
            done = CNeoFailure::Try([&] { store.SaveToPath(Path(String(kPath))); }) == 0;
            files.FailAt(0);
            CNeoFailure::Try([&] { store.Close(false); });
        }
        SetDatabaseFileSystem(previous);
        // A save that fails although no fault struck it has a problem of its own, and is not a
        // crash result.
        ASSERT_TRUE(done || files.Struck()) << "fault at change " << nth;
        const std::vector<uint8_t> cut = Recovered(files.CrashImage());
        ASSERT_TRUE(cut == before || isNew(cut)) << "power cut after a fault at change " << nth;
        if (files.Struck()) {
            // Power is cut at two moments: above, after the store has handled the fault and
            // closed, and here, at the fault itself, before any clean-up.
            const std::vector<uint8_t> atFault = Recovered(files.CrashImageAtFault());
            ASSERT_TRUE(atFault == before || isNew(atFault)) << "power cut at change " << nth;
        }
        // A save may succeed in spite of a fault. The old database is then no longer an acceptable
        // result.
        if (done) {
            EXPECT_TRUE(isNew(cut)) << "a save that succeeded was lost, fault at change " << nth;
        }
        if (done && !files.Struck()) break;
    }
    // The loop ends one round after the last fault, so this demands at least three struck changes
    // and keeps the test from passing without having tested anything.
    EXPECT_GT(nth, 3u);
}

INSTANTIATE_TEST_SUITE_P(StoreOpenOrNot, DatabaseFileCrashTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OpenElsewhere" : "NotOpen");
                         });

}  // namespace
