/*
 * Tests the database store against an in-memory file system, from creating and opening through
 * commit, save under a new name, release, revert and purge to the class index and free list roots.
 * The common path is to open a store, change its state in memory, often just by taking IDs with
 * NewIDs, commit, and then compare the raw bytes of the file or reopen it. The next free ID is the
 * cheapest visible change: it is held in fNextID and stored at byte 16 of the file. Failures are
 * injected through the file's data, and CNeoFailure::Try turns the resulting failure into a code
 * to compare. Tests that reach class entries or roots directly first make their store the current
 * one with CurrentDatabaseScope.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/file/Pager.h"
#include "objectdb/objects/PersistentMemory.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/ObjectTestSupport.h"
#include "tests/objectdb/StoreTestSupport.h"

namespace KESTRO_UNITY_ID {

constexpr const char* kPath = "C:\\Data\\Game.db";
constexpr const char* kOtherPath = "C:\\Data\\Copy.db";
constexpr uint32_t kReadWrite = kGenericRead | kGenericWrite;

class StoreTest : public StoreFixture {
protected:
    // An empty database file at kPath, opened for writing.
    std::unique_ptr<CNeoObjectStore> OpenNew() {
        MakeEmptyDatabase(kPath);
        std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and can't be
        // used in a function that returns one.
        EXPECT_EQ(store->Open(kReadWrite, false), 0);
        return store;
    }
};

// A persistent object that a commit and a purge reach as the commit hook.
class Hook : public CNeoPersist {
public:
    bool Commit(CNeoStream* /*stream*/, bool /*force*/, bool /*compact*/, bool /*descend*/) override {
        // Counted before the nested commit, so a hook entered a second time would show up as a
        // count of 2.
        ++fCommits;
        if (fNested != nullptr) fNested->Commit(false);
        return false;
    }
    bool Purge(int32_t& amount) override {
        fPurgeAmounts.push_back(amount);
        return false;
    }

    int fCommits = 0;
    // Not owned. When set, Commit calls back into this store while its own commit is still
    // running; null means no nesting.
    CNeoObjectStore* fNested = nullptr;
    // The amounts as the hook received them, one for each call and in call order.
    std::vector<int32_t> fPurgeAmounts;
};

// --- Create, open, close ----------------------------------------------------

TEST_F(StoreTest, ANewDatabaseIsWrittenByItsFirstCommit) {
    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
    ASSERT_EQ(store->Create(), 0);
    EXPECT_TRUE(store->fCreateNew);
    EXPECT_NE(store->fDatabaseID, 0u);
    ASSERT_EQ(store->Open(kReadWrite, true), 0);
    // Open takes over the pending creation: fCreateNew is cleared and the header is left marked as
    // changed, but the file stays at 0 bytes until the commit.
    EXPECT_FALSE(store->fCreateNew);
    EXPECT_TRUE(store->fHeaderChanged);
    EXPECT_EQ(store->fNextID, 1);
    EXPECT_EQ(Bytes(kPath).size(), 0u);

    // Set directly, without NewIDs, since the open has already left the header marked as changed.
    store->fNextID = 256;
    store->Commit(false);
    const std::vector<uint8_t> bytes = Bytes(kPath);
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(GetU32(bytes, 0), 5u);
    EXPECT_EQ(GetU32(bytes, 16), 256u);
    EXPECT_EQ(GetU32(bytes, 20), 0x501u);
    EXPECT_EQ(GetU32(bytes, 26), store->fDatabaseID);
    EXPECT_FALSE(store->IsDirty());

    const uint32_t id = store->fDatabaseID;
    store->Close(false);
    EXPECT_FALSE(store->IsOpen());
    // Close puts the counter back to 1, so the 256 seen after the next open can only have come
    // from the file.
    EXPECT_EQ(store->fNextID, 1);
    ASSERT_EQ(store->Open(kGenericRead, false), 0);
    EXPECT_EQ(store->fNextID, 256);
    EXPECT_EQ(store->fDatabaseID, id);
}

TEST_F(StoreTest, AShortFileAfterCreateFailsUnlessCreatingIsAllowed) {
    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
    ASSERT_EQ(store->Create(), 0);
    // Create leaves a file with no header in it. Without permission to create, Open treats that as
    // bad data, and fCreateNew stays set so that a later open may still finish the job.
    EXPECT_EQ(CNeoFailure::Try([&] { store->Open(kReadWrite, false); }), CNeoFailure::kBadData);
    EXPECT_TRUE(store->fCreateNew);
}

TEST_F(StoreTest, OpeningAMissingFilePassesTheFailureOn) {
    std::unique_ptr<CNeoObjectStore> store = NewStore("C:\\Missing.db");
    EXPECT_EQ(CNeoFailure::Try([&] { store->Open(kGenericRead, false); }), 2);
    EXPECT_FALSE(store->IsOpen());
}

// OpenFile makes a missing file with its header, opens an existing one as it
// is, and leaves a file it can't read closed and untouched.
TEST_F(StoreTest, OpenFileCreatesWhatIsMissingAndOpensWhatIsThere) {
    {
        std::unique_ptr<CNeoObjectStore> store(CNeoObjectStore::NewDatabase());
        ASSERT_TRUE(store->OpenFile(kPath));
        EXPECT_TRUE(store->IsOpen());
        // The header is in the file before the test commits anything, unlike Create followed by
        // Open, which leaves the file empty until the first commit.
        EXPECT_GE(Bytes(kPath).size(), CNeoObjectStore::kHeaderLength);
        store->NewIDs(40);
        store->Commit(false);
    }
    const std::vector<uint8_t> made = Bytes(kPath);
    {
        std::unique_ptr<CNeoObjectStore> store(CNeoObjectStore::NewDatabase());
        ASSERT_TRUE(store->OpenFile(kPath));
        // A new database starts at ID 1 and 40 IDs were taken, so the next one is 41.
        EXPECT_EQ(store->fNextID, 41);
    }
    // Opening an existing file and letting the store go must not rewrite a single byte.
    EXPECT_EQ(Bytes(kPath), made);

    // At 300 bytes this is longer than the 256 bytes of an empty database, so it is the content
    // and not a short length that makes the open fail.
    const std::vector<uint8_t> damaged(300, 0xEE);
    fFiles.Add(kOtherPath, damaged);
    std::unique_ptr<CNeoObjectStore> store(CNeoObjectStore::NewDatabase());
    EXPECT_FALSE(store->OpenFile(kOtherPath));
    // OpenFile answers false instead of passing the failure on, so the reason has to be read from
    // LastCode.
    EXPECT_NE(CNeoFailure::LastCode(), 0);
    EXPECT_FALSE(store->IsOpen());
    EXPECT_EQ(Bytes(kOtherPath), damaged);
}

TEST_F(StoreTest, ClosingADatabaseThatIsNotOpenDoesNothing) {
    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
    store->fNextID = 77;
    EXPECT_EQ(store->Close(true), 0);
    EXPECT_FALSE(store->fKeepObjects);
    // Closing an open store resets the counter to 1. Here 77 survives, which shows that Close
    // returned before any of its cleanup.
    EXPECT_EQ(store->fNextID, 77);
}

// --- Commit --------------------------------------------------------------

TEST_F(StoreTest, CommittingAReadOnlyDatabaseDoesNothing) {
    MakeEmptyDatabase(kPath);
    const std::vector<uint8_t> before = Bytes(kPath);
    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
    ASSERT_EQ(store->Open(kGenericRead, false), 0);
    store->NewIDs(5);
    store->Commit(false);
    // The change stays pending: a commit that wrote the header would have cleared this flag.
    EXPECT_TRUE(store->fHeaderChanged);
    EXPECT_EQ(Bytes(kPath), before);
}

TEST_F(StoreTest, ACommitDuringACommitDoesNothing) {
    std::unique_ptr<CNeoObjectStore> store = OpenNew();
    Hook hook;
    hook.fNested = store.get();
    store->fCommitHook = &hook;
    store->NewIDs(1);
    store->Commit(false);
    // The inner commit returns before it reaches the hook. If it got that far, hook and commit
    // would call each other without end.
    EXPECT_EQ(hook.fCommits, 1);
    EXPECT_FALSE(store->fHeaderChanged);
    // The hook is a local declared after the store and is destroyed before it, so the store must
    // not keep pointing at it.
    store->fCommitHook = nullptr;
}

// A commit is all-or-nothing: a failure on the way rolls the file back to the
// last commit and leaves no journal behind.
enum class CommitFault { Write, Flush };

class StoreFailedCommitTest : public StoreTest, public testing::WithParamInterface<CommitFault> {};

TEST_P(StoreFailedCommitTest, LeavesThePreviousFileIntact) {
    std::unique_ptr<CNeoObjectStore> store = OpenNew();
    store->NewIDs(300);
    store->Commit(false);
    const std::vector<uint8_t> before = Bytes(kPath);
    // 300 IDs taken from a start of 1 leave 301 as the next one, the value that a rollback has to
    // preserve.
    ASSERT_EQ(GetU32(before, 16), 301u);

    store->NewIDs(5);
    std::shared_ptr<MemoryFileData> data = fFiles.Find(kPath);
    // Armed only after the first commit, so that there is a good file to fall back to.
    if (GetParam() == CommitFault::Write) data->FailWrite(1, kestro::host::FileError::NoSpace);
    if (GetParam() == CommitFault::Flush) data->FailFlush(1);
    // The code depends on the step that failed: a write without space gives 112, a failed flush
    // gives 1117.
    EXPECT_EQ(CNeoFailure::Try([&] { store->Commit(false); }), GetParam() == CommitFault::Write ? 112 : 1117);
    EXPECT_EQ(Bytes(kPath), before);
    EXPECT_EQ(fFiles.Find(Pager::JournalPath(kPath)), nullptr);
    // The flag has to be cleared on the failure path too, as the same store commits again below.
    EXPECT_FALSE(store->fCommitting);

    // The database goes on with its file: reverted it reads the last commit,
    // and the next commit succeeds.
    store->Revert();
    // The failed commit had moved the counter in memory to 306. Revert brings back 301 from the
    // file, and 9 more IDs make the 310 expected below.
    EXPECT_EQ(store->fNextID, 301);
    store->NewIDs(9);
    store->Commit(false);
    EXPECT_EQ(GetU32(Bytes(kPath), 16), 310u);
    EXPECT_EQ(fFiles.Find(Pager::JournalPath(kPath)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreFailedCommitTest, testing::Values(CommitFault::Write, CommitFault::Flush),
                         [](const testing::TestParamInfo<CommitFault>& info) {
                             // Becomes the suffix of the test's name, which gtest requires to be
                             // unique and free of punctuation.
                             return info.param == CommitFault::Write ? "Write" : "Flush";
                         });

// The same with objects: the commit reads nodes and writes records, and a
// failure half-way leaves the objects of the last commit.
class StoreCommitWithObjectsTest : public ObjectsFixture {};

TEST_F(StoreCommitWithObjectsTest, AFailedCommitLeavesTheObjectsOfTheLastOne) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 7);
    // The first object added gets this ID and the following ones count up from it, so object i is
    // found at base + i.
    const int32_t base = store->fNextID;
    for (int32_t i = 0; i < 40; ++i) Add(store.get(), 1000 + i);
    store->Commit(false);
    const std::vector<uint8_t> committed = Bytes(kPath);

    for (int32_t i = 0; i < 40; ++i) Add(store.get(), 2000 + i);
    {
        ObjectRef<CNeoPersist> first = Find(store.get(), Thing::kClassId, base);
        ASSERT_NE(first.Get(), nullptr);
        static_cast<Thing*>(first.Get())->fValue = -1;
        // The value is written straight into the field, so the event is what marks the object as
        // modified and makes it part of the commit.
        first->ApplyStateEvent(CNeoPersist::kEventModified);
    }
    fFiles.Find(kPath)->FailWrite(2, kestro::host::FileError::NoSpace);
    EXPECT_EQ(CNeoFailure::Try([&] { store->Commit(false); }), 112);
    EXPECT_EQ(Bytes(kPath), committed);

    // Closing drops the 40 uncommitted objects and the changed one, so everything checked after
    // the open is read from the file.
    store->Close(false);
    ASSERT_EQ(store->Open(kReadWrite, false), 0);
    EXPECT_EQ(store->CountObjects(Thing::kClassId, 0), 40);
    ObjectRef<CNeoPersist> first = Find(store.get(), Thing::kClassId, base);
    ASSERT_NE(first.Get(), nullptr);
    // The first object has its committed value of 1000 again, not the -1 from the failed commit.
    EXPECT_EQ(static_cast<Thing*>(first.Get())->fValue, 1000);
    // Lets go of the object before the store is closed again below, so that no reference from this
    // open outlives it.
    first.Reset();

    for (int32_t i = 0; i < 40; ++i) Add(store.get(), 3000 + i);
    store->Commit(false);
    store->Close(false);
    ASSERT_EQ(store->Open(kGenericRead, false), 0);
    EXPECT_EQ(store->CountObjects(Thing::kClassId, 0), 80);
    // The IDs of the lost commit are handed out again.
    for (int32_t i = 0; i < 80; ++i) {
        ObjectRef<CNeoPersist> found = Find(store.get(), Thing::kClassId, base + i);
        ASSERT_NE(found.Get(), nullptr) << i;
        // Objects 0 to 39 hold 1000 to 1039. From 40 on the third batch follows: i = 40 gives 3000
        // and i = 79 gives 3039, with nothing left of the 2000s.
        EXPECT_EQ(static_cast<Thing*>(found.Get())->fValue, i < 40 ? 1000 + i : 3000 + i - 40);
    }
}

// A full disk is reported as such (112), and the file keeps the last commit.
TEST_F(StoreCommitWithObjectsTest, ACommitOntoAFullDiskFailsWithDiskFull) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 7);
    for (int32_t i = 0; i < 40; ++i) Add(store.get(), 1000 + i);
    store->Commit(false);
    const std::vector<uint8_t> committed = Bytes(kPath);
    // With the capacity at the committed length the file can't grow at all, while restoring its
    // old content still fits.
    fFiles.Find(kPath)->fCapacity = committed.size();

    for (int32_t i = 0; i < 40; ++i) Add(store.get(), 2000 + i);
    EXPECT_EQ(CNeoFailure::Try([&] { store->Commit(false); }), 112);
    EXPECT_EQ(Bytes(kPath), committed);
    EXPECT_EQ(fFiles.Find(Pager::JournalPath(kPath)), nullptr);
}

// A journal left by an earlier file of the same name must not roll the new
// one back to it.
TEST_F(StoreCommitWithObjectsTest, CreatingADatabaseDeletesTheJournalOfTheFileItReplaces) {
    std::unique_ptr<CNeoObjectStore> old = OpenDatabase(kPath, 7);
    for (int32_t i = 0; i < 40; ++i) Add(old.get(), 1000 + i);
    old->Commit(false);
    old->Close(false);
    {
        // A commit cut short after the file was cut: its journal is hot.
        Pager pager;
        // A real pager produces the journal, so the test doesn't depend on how a journal is laid
        // out.
        ASSERT_EQ(pager.Open(fFiles, kPath, true), kestro::host::FileError::None);
        ASSERT_TRUE(pager.SetLength(300));
        const std::vector<uint8_t> journal = fFiles.Find(Pager::JournalPath(kPath))->fBytes;
        const std::vector<uint8_t> cut = Bytes(kPath);
        // The rollback undoes the cut and removes the journal, which is why both were copied
        // first. Putting the copies back afterwards gives the state that an interrupted commit
        // leaves on disk.
        ASSERT_TRUE(pager.Rollback());
        fFiles.Add(kPath, cut);
        fFiles.Add(Pager::JournalPath(kPath), journal);
    }

    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
    ASSERT_EQ(store->Create(), 0);
    // This must hold before the open below. A journal still present then could bring back the old
    // file with its 40 objects.
    EXPECT_EQ(fFiles.Find(Pager::JournalPath(kPath)), nullptr);
    ASSERT_EQ(store->Open(kReadWrite, true), 0);
    Add(store.get(), 5);
    store->Commit(false);
    const std::vector<uint8_t> created = Bytes(kPath);
    store->Close(false);
    ASSERT_EQ(store->Open(kGenericRead, false), 0);
    EXPECT_EQ(Bytes(kPath), created);
    // One object, not 40 or 41: nothing of the replaced database came back.
    EXPECT_EQ(store->CountObjects(Thing::kClassId, 0), 1);
}

TEST_F(StoreCommitWithObjectsTest, SavingUnderANewNameWritesEveryObject) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 7);
    const int32_t base = store->fNextID;
    for (int32_t i = 0; i < 40; ++i) Add(store.get(), 1000 + i);
    store->Commit(false);
    // Closing and reopening drops the objects held in memory, so the save has to fetch them from
    // the first file and can't rely on what happens to be loaded.
    store->Close(false);
    ASSERT_EQ(store->Open(kReadWrite, false), 0);

    store->SetFileName(kOtherPath);
    store->Commit(false);
    store->Close(false);
    // A second store reads the copy, so the result doesn't lean on any state of the store that
    // wrote it.
    std::unique_ptr<CNeoObjectStore> copy = NewStore(kOtherPath);
    ASSERT_EQ(copy->Open(kGenericRead, false), 0);
    EXPECT_EQ(copy->CountObjects(Thing::kClassId, 0), 40);
    for (int32_t i = 0; i < 40; ++i) {
        ObjectRef<CNeoPersist> found = Find(copy.get(), Thing::kClassId, base + i);
        ASSERT_NE(found.Get(), nullptr) << i;
        EXPECT_EQ(static_cast<Thing*>(found.Get())->fValue, 1000 + i);
    }
}

// --- Names ------------------------------------------------------------------

TEST_F(StoreTest, TheSameNameTwicePreparesNoAlternateStream) {
    std::unique_ptr<CNeoObjectStore> store = OpenNew();
    store->SetFileName(kPath);
    store->SetFileName(kPath);
    // The alternate stream stands for a pending move to another file. Naming the file already in
    // use must not start one.
    EXPECT_EQ(store->fAltStream, nullptr);
}

TEST_F(StoreTest, ANewNameMakesTheNextCommitWriteACompleteNewFile) {
    std::unique_ptr<CNeoObjectStore> store = OpenNew();
    store->NewIDs(41);
    store->Commit(false);
    const std::vector<uint8_t> original = Bytes(kPath);

    store->SetFileName(kOtherPath);
    ASSERT_NE(store->fAltStream, nullptr);
    // The new name takes effect with the commit; until then the store still works on the first
    // file.
    EXPECT_EQ(store->GetLocationPath(), kPath);
    store->NewIDs(1);
    store->Commit(false);

    EXPECT_EQ(store->fAltStream, nullptr);
    EXPECT_EQ(store->GetLocationPath(), kOtherPath);
    EXPECT_EQ(Bytes(kPath), original);
    const std::vector<uint8_t> copy = Bytes(kOtherPath);
    ASSERT_EQ(copy.size(), 256u);
    // The counter went from 1 to 42 with the first commit and to 43 with the one ID taken after
    // the rename. The first file must not see that last step.
    EXPECT_EQ(GetU32(copy, 16), 43u);

    store->Close(false);
    ASSERT_EQ(store->Open(kGenericRead, false), 0);
    EXPECT_EQ(store->fNextID, 43);
}

TEST_F(StoreTest, FindDatabaseAnswersTheOpenDatabaseOfALocation) {
    std::unique_ptr<CNeoObjectStore> store = OpenNew();
    std::unique_ptr<CNeoObjectStore> other = NewStore(kOtherPath);
    CNeoObjectStore* found = CNeoObjectStore::FindDatabase(store->GetLocation());
    EXPECT_EQ(found, store.get());
    // FindDatabase adds a reference for its caller, which the Release below gives back. The second
    // store is never opened and only offers a wrong candidate.
    EXPECT_EQ(store->fRefCount, 2);
    store->Release();
    EXPECT_EQ(CNeoObjectStore::FindDatabase(nullptr), nullptr);
}

// --- Release ----------------------------------------------------------------

struct ReleaseCase {
    const char* name;
    // Passed to Release. As the cases show, 1 closes, 2 destroys and 4 commits, while 8 acts only
    // together with 4. For example, 5 is 4 + 1: commit, then close, and the store object lives on.
    uint16_t flags;
    // The store's own fReleaseFlags, which apply when Release is given 0.
    uint16_t ownFlags;
    bool committed;
    // Checked only when the store survives, as a destroyed one can't be asked.
    bool closed;
    bool destroyed;
};

class StoreReleaseTest : public StoreTest, public testing::WithParamInterface<ReleaseCase> {};

TEST_P(StoreReleaseTest, TheLastReferenceDoesWhatTheFlagsSay) {
    const ReleaseCase& c = GetParam();
    std::unique_ptr<CNeoObjectStore> store = OpenNew();
    store->fReleaseFlags = c.ownFlags;
    store->NewIDs(10);
    store->Retain();
    // Two references are held here, so this release must only count down, whatever its flags ask
    // for.
    store->Release(c.flags);
    EXPECT_TRUE(store->IsOpen());  // not the last reference yet

    // The last release may delete the store, so the unique_ptr gives it up first to avoid a second
    // delete. It takes the store back when the case says that it survives.
    CNeoObjectStore* raw = store.release();
    raw->Release(c.flags);
    if (c.destroyed) {
        raw = nullptr;
    } else {
        store.reset(raw);
        EXPECT_EQ(store->IsOpen(), !c.closed);
    }
    // Ten IDs were taken from a start of 1. A commit leaves 11 in the file, and without one the
    // file still has the 1 of an empty database.
    EXPECT_EQ(GetU32(Bytes(kPath), 16), c.committed ? 11u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Flags, StoreReleaseTest,
                         testing::Values(ReleaseCase{"CloseAndDelete", 3, 0, false, true, true},
                                         ReleaseCase{"CommitThenClose", 5, 0, true, true, false},
                                         ReleaseCase{"CompactingCommitStaysOpen", 12, 0, true, false, false},
                                         ReleaseCase{"CompactAloneDoesNothing", 8, 0, false, false, false},
                                         ReleaseCase{"OwnFlagsWhenNoneGiven", 0, 7, true, true, true}),
                         [](const testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

// --- Revert and purge ------------------------------------------------------

TEST_F(StoreTest, RevertReadsTheHeaderAgain) {
    std::unique_ptr<CNeoObjectStore> store = OpenNew();
    store->NewIDs(20);
    // Changed only in memory, like the counter that NewIDs moved to 21. Revert has to replace both
    // with the values in the file.
    store->fClassCount = 4;
    store->Revert();
    EXPECT_EQ(store->fNextID, 1);
    EXPECT_EQ(store->fClassCount, 0);
    EXPECT_FALSE(store->fHeaderChanged);
}

TEST_F(StoreTest, PurgeAlwaysAsksForAtLeast64K) {
    std::unique_ptr<CNeoObjectStore> store = OpenNew();
    Hook hook;
    store->fCommitHook = &hook;
    const int32_t small = 1000;
    store->Purge(&small);
    const int32_t large = 100000;
    store->Purge(&large);
    // The request of 1000 is raised to the minimum, while 100000 already exceeds it and passes
    // unchanged. The caller's own variable is const and isn't altered.
    EXPECT_EQ(hook.fPurgeAmounts, (std::vector<int32_t>{kMinimumPurgeRequest, 100000}));
    store->fCommitHook = nullptr;
}

TEST_F(StoreTest, PurgeWhileConvertingCommitsFirst) {
    std::unique_ptr<CNeoObjectStore> store = OpenNew();
    Hook hook;
    store->fCommitHook = &hook;
    // Set by hand to stand in for a conversion in progress, and put back to 0 before the store
    // goes away.
    store->fMode = 1;
    const int32_t wanted = 10;
    store->Purge(&wanted);
    EXPECT_EQ(hook.fCommits, 1);
    store->fMode = 0;
    store->fCommitHook = nullptr;
}

// An index that a class now declares as its own, while its entry still names
// the parent as owner, is taken over by the class and rebuilt.
TEST_F(StoreTest, ConvertObjectsGivesInheritedSlotsTheirDeclaredOwner) {
    constexpr uint32_t kWeightTag = NeoCode("wght");
    auto* base = new CNeoMetaClass(80, CNeoPersist::kClassId, "Base", nullptr, nullptr, CNeoMetaClass::kNullTag);
    auto* derived = new CNeoMetaClass(81, 80, "Derived", nullptr, nullptr, CNeoMetaClass::kNullTag);
    // Added after the derived class exists, so this also relies on the base passing the index
    // down. It appears there as slot 1, still owned by class 80.
    base->AddIndex(CNeoLongIndex::kClassId, kWeightTag, 80, true);
    ASSERT_EQ(derived->fIndexCount, 2);
    ASSERT_EQ(derived->fIndexes[1].fOwnerClass, 80);

    std::unique_ptr<CNeoObjectStore> store = OpenNew();
    // FindClassEntry takes no store, so the lookups below depend on this one being current.
    CurrentDatabaseScope scope(store.get());
    ASSERT_TRUE(store->EnterClass(derived));
    int16_t position = 0;
    CNeoClass* node = CNeoClass::FindClassEntry(81, position, false);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->Entry(position).fSlots[1].fOwnerClass, 80);

    // The entry was stored with owner 80 by EnterClass. Changing only the declaration now creates
    // the mismatch that ConvertObjects has to resolve.
    derived->fIndexes[1].fOwnerClass = 81;
    // Drops the notices sent so far, so that the comparison below sees just those of the
    // conversion.
    fApp.fNotices.clear();
    store->ConvertObjects();

    // Looked up again, since the conversion may change the index and the earlier node and position
    // can't be relied on.
    node = CNeoClass::FindClassEntry(81, position, false);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Entry(position).fSlots[1].fOwnerClass, 81);
    EXPECT_EQ(node->Entry(position).fSlots[1].fStale, 0);
    EXPECT_EQ(fApp.fNotices, (std::vector<int32_t>{512, 513}));
    EXPECT_EQ(store->fMode, 0);
    // Neither the two lookups nor the conversion leave an extra reference on the node.
    EXPECT_EQ(node->fRefCnt, 1);
}

// --- Roots ----------------------------------------------------------------

TEST_F(StoreTest, TheClassIndexRootIsMadeOnlyWhenAsked) {
    std::unique_ptr<CNeoObjectStore> store = OpenNew();
    CurrentDatabaseScope scope(store.get());
    EXPECT_EQ(store->ClassIndexRoot(false), nullptr);
    const int32_t nextID = store->fNextID;
    CNeoIndexNode* root = store->ClassIndexRoot(true);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->fID, 3);
    EXPECT_NE(root->fMark, 0u);
    EXPECT_EQ(store->fClassIndexRootMark, root->fMark);
    // The root has the fixed ID 3, so making it must not use up an ID from the counter.
    EXPECT_EQ(store->fNextID, nextID);
    EXPECT_TRUE(store->fHeaderChanged);
    // Asking again answers the existing root and doesn't make a second one.
    EXPECT_EQ(store->ClassIndexRoot(true), root);
}

TEST_F(StoreTest, AnEmptyClassIndexRootIsRemovedUnlessForced) {
    std::unique_ptr<CNeoObjectStore> store = OpenNew();
    CurrentDatabaseScope scope(store.get());
    CNeoIndexNode* root = store->ClassIndexRoot(true);
    ASSERT_NE(root, nullptr);
    store->SetClassIndexRoot(root, true);
    EXPECT_EQ(store->fClassIndexRoot, root);

    // Cleared so that the check at the end proves that removing the root marks the header as
    // changed.
    store->fHeaderChanged = 0;
    store->SetClassIndexRoot(root, false);
    EXPECT_EQ(store->fClassIndexRoot, nullptr);
    EXPECT_EQ(store->fClassIndexRootMark, 0u);
    EXPECT_TRUE(store->fHeaderChanged);
}

TEST_F(StoreTest, AnEmptyFreeListRootAtTheEndShortensTheFile) {
    std::unique_ptr<CNeoObjectStore> store = OpenNew();
    CurrentDatabaseScope scope(store.get());
    // The node comes from the class's registered factory and is empty, which is the condition for
    // the store to drop it as a root.
    CNeoPersist* made = CNeoMetaClass::FromClassId(5)->fFactory();
    auto* node = dynamic_cast<CNeoIndexNode*>(made);
    ASSERT_NE(node, nullptr);
    node->fMark = store->LogicalLength();
    // Places the node last in the file: it starts at 256 and the length becomes 256 + 264 = 520.
    // Dropping it can then cut the file back to 256.
    store->SetLength(static_cast<int32_t>(node->fMark + 264));

    store->SetFreeListRoot(node);
    EXPECT_EQ(store->LogicalLength(), 256u);
    EXPECT_EQ(node->fMark, 0u);
    EXPECT_EQ(store->fFreeListRoot, nullptr);
    EXPECT_EQ(store->fFreeListRootMark, 0u);
    // The store didn't keep the node, so the reference that came from the factory is still the
    // test's to release.
    node->ReleaseRef();
}

}  // namespace
