// The memory budget over a database's loaded objects: what a walk keeps, what
// a large add writes ahead of its commit, and what a rollback leaves.
#include "objectdb/indexes/LoadedObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/SavedValue.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/objects/PersistentMemory.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/CrashFileSystem.h"
#include "tests/objectdb/FileCheckSupport.h"
#include "tests/objectdb/ObjectTestSupport.h"
#include "tests/objectdb/StreamTestSupport.h"

namespace KESTRO_UNITY_ID {

// Counts the objects made, so that a test can tell an object that stayed in
// memory from one read again.
int32_t sMade = 0;

class Counted : public Thing {
public:
    static constexpr int32_t kClassId = 72;
    explicit Counted(int32_t value = 0) : Thing(value), fMadeAs(++sMade) {}
    int32_t ClassId() const override { return kClassId; }
    int32_t fMadeAs;
};

constexpr const char* kPath = "budget.db";
constexpr int32_t kObjects = 3000;
constexpr int32_t kAdded = 6000;
// Room above what is in use when a test starts: a few hundred objects.
constexpr int32_t kRoom = 160 * 1024;

class LoadedObjectsTest : public ObjectsFixture {
protected:
    LoadedObjectsTest() {
        new CNeoMetaClass(Counted::kClassId, Thing::kClassId, "Counted",
                          []() -> CNeoPersist* { return new Counted(); }, nullptr, CNeoMetaClass::kNullTag);
    }

    static int32_t ValueOf(int32_t id) { return id * 7 + 3; }

    // The database gives them the IDs first, first + 1, ...
    void AddObjects(CNeoObjectStore* store, int32_t first, int32_t count) {
        for (int32_t id = first; id < first + count; ++id) ASSERT_EQ(Add<Counted>(store, ValueOf(id))->fID, id);
    }

    // A committed file of kObjects objects, made without a small budget.
    void MakeFile() {
        std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
        ASSERT_NE(store, nullptr);
        store->EnterClass(CNeoMetaClass::FromClassId(Counted::kClassId));
        AddObjects(store.get(), 1, kObjects);
        store->Commit(false);
        store->Close(false);
    }

    std::unique_ptr<CNeoObjectStore> Reopen() {
        std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
        EXPECT_EQ(store->Open(kReadWrite, false), 0);
        return store;
    }

    // From now on the budget leaves kRoom bytes above what is in use.
    void TightenBudget() { PersistentMemoryBudget = PersistentMemoryInUse + kPersistentMemoryReserve + kRoom; }

    // Every object from 1 to last is there with its value.
    void ExpectAll(CNeoObjectStore* store, int32_t last) {
        for (int32_t id = 1; id <= last; ++id) {
            ObjectRef<CNeoPersist> found = Find(store, Counted::kClassId, id);
            ASSERT_FALSE(found.IsNull()) << "object " << id;
            EXPECT_EQ(static_cast<Thing*>(found.Get())->fValue, ValueOf(id)) << "object " << id;
        }
    }
};

TEST_F(LoadedObjectsTest, AWalkStaysUnderTheBudgetFindsEveryObjectAndKeepsWhatIsInUse) {
    MakeFile();
    std::unique_ptr<CNeoObjectStore> store = Reopen();
    TightenBudget();
    // One object is used between all the others: the least recently used go
    // first, so it stays in memory all along.
    ObjectRef<CNeoPersist> hot = Find(store.get(), Counted::kClassId, 1);
    const int32_t hotMadeAs = static_cast<Counted*>(hot.Get())->fMadeAs;
    hot.Reset();
    int32_t highest = 0;
    const int32_t code = CNeoFailure::Try([&] {
        for (int round = 0; round < 2; ++round) {
            for (int32_t id = 2; id <= kObjects; ++id) {
                ObjectRef<CNeoPersist> found = Find(store.get(), Counted::kClassId, id);
                ASSERT_FALSE(found.IsNull()) << "object " << id;
                ASSERT_EQ(static_cast<Thing*>(found.Get())->fValue, ValueOf(id));
                highest = std::max(highest, PersistentMemoryInUse);
                found.Reset();
                ObjectRef<CNeoPersist> again = Find(store.get(), Counted::kClassId, 1);
                ASSERT_EQ(static_cast<Counted*>(again.Get())->fMadeAs, hotMadeAs) << "after object " << id;
            }
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_LE(highest, PersistentMemoryBudget);
    EXPECT_LT(store->LoadedObjectList().Count(), static_cast<size_t>(kObjects / 2));
}

// Inside a walk only the allocator's purge passes make room; they too let go
// of the least recently used first.
TEST_F(LoadedObjectsTest, AClassWalkUnderASmallBudgetVisitsEveryObjectAndKeepsWhatIsInUse) {
    MakeFile();
    std::unique_ptr<CNeoObjectStore> store = Reopen();
    TightenBudget();
    struct Seen {
        CNeoObjectStore* fStore;
        int32_t fHotMadeAs;
        std::vector<bool> fIds = std::vector<bool>(kObjects + 1, false);
        int32_t fHighest = 0;
        bool fWrong = false;
        bool fHotReloaded = false;
    } seen{store.get(), 0};
    {
        ObjectRef<CNeoPersist> hot = Find(store.get(), Counted::kClassId, 1);
        seen.fHotMadeAs = static_cast<Counted*>(hot.Get())->fMadeAs;
    }
    const int32_t code = CNeoFailure::Try([&] {
        store->ForEachObject(
            Counted::kClassId, false,
            [](CNeoIndexNode* leaf, int16_t index, uintptr_t, void* data) -> CNeoPersist* {
                auto* state = static_cast<Seen*>(data);
                auto* thing = static_cast<Thing*>(leaf->ObjectAt(index));
                if (thing->fID < 1 || thing->fID > kObjects || thing->fValue != ValueOf(thing->fID)) {
                    state->fWrong = true;
                } else {
                    state->fIds[static_cast<size_t>(thing->fID)] = true;
                }
                state->fHighest = std::max(state->fHighest, PersistentMemoryInUse);
                CNeoIDKey key(1);
                ObjectRef<CNeoPersist> hot(
                    state->fStore->FindObject(Counted::kClassId, &key, false, nullptr, nullptr, -1), kAdoptRef);
                if (static_cast<Counted*>(hot.Get())->fMadeAs != state->fHotMadeAs) state->fHotReloaded = true;
                return nullptr;
            },
            &seen);
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(seen.fWrong);
    EXPECT_FALSE(seen.fHotReloaded);
    EXPECT_EQ(std::count(seen.fIds.begin() + 1, seen.fIds.end(), true), kObjects);
    EXPECT_LE(seen.fHighest, PersistentMemoryBudget);
}

// The same objects added in one commit with and without a budget too small to
// hold them: the file is whole, holds every object and has the same bytes.
TEST_F(LoadedObjectsTest, ALargeAddUnderASmallBudgetGivesTheFileALargeBudgetGives) {
    MakeDatabase(kPath, 1);
    const std::vector<uint8_t> empty = Bytes(kPath);
    auto addAll = [&](bool tight) -> std::vector<uint8_t> {
        fFiles.Add(kPath, empty);
        std::unique_ptr<CNeoObjectStore> store = Reopen();
        store->EnterClass(CNeoMetaClass::FromClassId(Counted::kClassId));
        SavedValue<int32_t> budget(&PersistentMemoryBudget);
        if (tight) TightenBudget();
        int32_t highest = 0;
        const int32_t code = CNeoFailure::Try([&] {
            for (int32_t id = 1; id <= kAdded; ++id) {
                ASSERT_EQ(Add<Counted>(store.get(), ValueOf(id))->fID, id);
                highest = std::max(highest, PersistentMemoryInUse);
            }
            store->Commit(false);
        });
        EXPECT_EQ(code, 0);
        EXPECT_LE(highest, PersistentMemoryBudget);
        if (tight) {
            EXPECT_LT(store->LoadedObjectList().Count(), static_cast<size_t>(kAdded / 2));
            // What was written ahead reads back before the commit too.
            ExpectAll(store.get(), kAdded);
        }
        store->Close(false);
        return Bytes(kPath);
    };
    const std::vector<uint8_t> roomy = addAll(false);
    const std::vector<uint8_t> tight = addAll(true);
    ExpectFileHolds(tight);
    EXPECT_TRUE(tight == roomy) << "sizes " << tight.size() << " and " << roomy.size();
    std::unique_ptr<CNeoObjectStore> store = Reopen();
    ExpectAll(store.get(), kAdded);
}

// One commit of far more objects than a small budget holds: what the
// transaction changed waits in the file, leaves and inner nodes too, so its
// memory stays within the budget. Added in ID order the index grows at its
// end; in a shuffled order every leaf and inner node changes again after it
// was written ahead and let go of, and is read back to take the change.
struct LargeTransactionCase {
    const char* name;
    bool shuffled;
};

void PrintTo(const LargeTransactionCase& c, std::ostream* os) { *os << c.name; }

class LargeTransactionTest : public LoadedObjectsTest, public testing::WithParamInterface<LargeTransactionCase> {};

TEST_P(LargeTransactionTest, OneCommitFarLargerThanTheBudgetStaysWithinIt) {
    constexpr int32_t kLarge = 60000;
    constexpr int32_t kSmallBudget = 256 * 1024;
    MakeDatabase(kPath, 1);
    {
        std::unique_ptr<CNeoObjectStore> store = Reopen();
        store->EnterClass(CNeoMetaClass::FromClassId(Counted::kClassId));
        const int32_t first = store->NewIDs(kLarge);
        ASSERT_EQ(first, 1);
        SavedValue<int32_t> budget(&PersistentMemoryBudget, kSmallBudget);
        ASSERT_LT(PersistentMemoryInUse, kSmallBudget / 4) << "the test starts with too much in use";
        int32_t highest = 0;
        const int32_t code = CNeoFailure::Try([&] {
            for (int32_t i = 0; i < kLarge; ++i) {
                // Shuffled: a fixed permutation, by a multiplier prime to the count.
                const int32_t id = first + (GetParam().shuffled ? i * 7919 % kLarge : i);
                ASSERT_EQ(Add<Counted>(store.get(), ValueOf(id), id)->fID, id);
                highest = std::max(highest, PersistentMemoryInUse);
            }
            ASSERT_NE(store->fSpilled, 0) << "nothing was written ahead";
            store->Commit(false);
            highest = std::max(highest, PersistentMemoryInUse);
        });
        ASSERT_EQ(code, 0);
        EXPECT_LE(highest, kSmallBudget);
        store->Close(false);
    }
    ExpectFileHolds(Bytes(kPath));
    std::unique_ptr<CNeoObjectStore> store = Reopen();
    EXPECT_EQ(store->CountObjects(Counted::kClassId, 0), kLarge);
    ExpectAll(store.get(), kLarge);
}

INSTANTIATE_TEST_SUITE_P(Orders, LargeTransactionTest,
                         testing::Values(LargeTransactionCase{"InIDOrder", false},
                                         LargeTransactionCase{"Shuffled", true}),
                         [](const testing::TestParamInfo<LargeTransactionCase>& info) {
                             return std::string(info.param.name);
                         });

enum class Ending { kRevert, kClose, kDestroy };

struct EndingCase {
    const char* name;
    Ending ending;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class SpillEndingTest : public LoadedObjectsTest, public testing::WithParamInterface<EndingCase> {};

// Records written ahead of a commit that never comes are not in the file.
TEST_P(SpillEndingTest, WithoutACommitTheFileKeepsItsLastCommit) {
    MakeFile();
    const std::vector<uint8_t> committed = Bytes(kPath);
    {
        std::unique_ptr<CNeoObjectStore> store;
        if (GetParam().ending == Ending::kDestroy) {
            // Not the closing kind: it lets go of its file without Close.
            store = std::make_unique<CNeoObjectStore>();
            store->SetFileName(kPath);
            ASSERT_EQ(store->Open(kReadWrite, false), 0);
        } else {
            store = Reopen();
        }
        SavedValue<int32_t> budget(&PersistentMemoryBudget);
        TightenBudget();
        const int32_t code = CNeoFailure::Try([&] { AddObjects(store.get(), kObjects + 1, kAdded); });
        ASSERT_EQ(code, 0);
        ASSERT_NE(store->fSpilled, 0) << "nothing was written ahead";
        switch (GetParam().ending) {
            case Ending::kRevert:
                store->Revert();
                ExpectAll(store.get(), kObjects);
                EXPECT_TRUE(Find(store.get(), Counted::kClassId, kObjects + 1).IsNull());
                store->Close(false);
                break;
            case Ending::kClose: store->Close(false); break;
            case Ending::kDestroy: break;
        }
    }
    EXPECT_TRUE(Bytes(kPath) == committed);
    std::unique_ptr<CNeoObjectStore> store = Reopen();
    ExpectAll(store.get(), kObjects);
    EXPECT_TRUE(Find(store.get(), Counted::kClassId, kObjects + 1).IsNull());
}

INSTANTIATE_TEST_SUITE_P(Endings, SpillEndingTest,
                         testing::Values(EndingCase{"Revert", Ending::kRevert}, EndingCase{"Close", Ending::kClose},
                                         EndingCase{"Destroy", Ending::kDestroy}),
                         [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// A commit that fails after records were written ahead loses them with the
// rest of its changes: the file keeps its last commit, and further commits
// fail instead of writing a file without those records until a Revert.
class LostWritesTest : public LoadedObjectsTest, public testing::WithParamInterface<uint64_t> {};

TEST_P(LostWritesTest, AFailedCommitAfterWritingAheadLeavesOnlyRevert) {
    MakeFile();
    const std::vector<uint8_t> committed = Bytes(kPath);
    CrashFileSystem disk(fFiles);
    {
        const DatabaseFilesScope filesScope(&disk);
        std::unique_ptr<CNeoObjectStore> store = Reopen();
        SavedValue<int32_t> budget(&PersistentMemoryBudget);
        TightenBudget();
        ASSERT_EQ(CNeoFailure::Try([&] { AddObjects(store.get(), kObjects + 1, kAdded); }), 0);
        ASSERT_NE(store->fSpilled, 0);
        disk.FailAt(GetParam());
        EXPECT_NE(CNeoFailure::Try([&] { store->Commit(false); }), 0);
        EXPECT_NE(CNeoFailure::Try([&] { store->Commit(false); }), 0);
        EXPECT_TRUE(disk.Image().Find(kPath)->fBytes == committed);
        store->Revert();
        ExpectAll(store.get(), kObjects);
        ASSERT_EQ(CNeoFailure::Try([&] { AddObjects(store.get(), kObjects + 1, 10); }), 0);
        EXPECT_EQ(CNeoFailure::Try([&] { store->Commit(false); }), 0);
        store->Close(false);
    }
    const std::vector<uint8_t> after = disk.Image().Find(kPath)->fBytes;
    ExpectFileHolds(after);
    fFiles.Add(kPath, after);
    std::unique_ptr<CNeoObjectStore> store = Reopen();
    ExpectAll(store.get(), kObjects + 10);
}

INSTANTIATE_TEST_SUITE_P(FirstChanges, LostWritesTest, testing::Values(1, 2, 3));

// Without writing ahead too: a commit that fails at any change it makes to the
// file rolls the file back to its last commit. A retry either fails or
// commits every change; it never commits a file without some of them.
TEST_F(LoadedObjectsTest, NoCommitAfterAFailedOneDropsItsChanges) {
    MakeFile();
    const std::vector<uint8_t> committed = Bytes(kPath);
    constexpr int32_t kChanged = 200;
    for (uint64_t failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        fFiles.Add(kPath, committed);
        CrashFileSystem disk(fFiles);
        bool done = false;
        {
            const DatabaseFilesScope filesScope(&disk);
            std::unique_ptr<CNeoObjectStore> store = Reopen();
            ASSERT_EQ(CNeoFailure::Try([&] { AddObjects(store.get(), kObjects + 1, kChanged); }), 0);
            ASSERT_EQ(store->fSpilled, 0);
            disk.FailAt(failAt);
            const bool first = CNeoFailure::Try([&] { store->Commit(false); }) == 0;
            disk.FailAt(0);
            done = first || CNeoFailure::Try([&] { store->Commit(false); }) == 0;
            store->Close(false);
            if (first) failAt = 1000;
        }
        const std::vector<uint8_t> after = disk.Image().Find(kPath)->fBytes;
        ExpectFileHolds(after);
        fFiles.Add(kPath, after);
        std::unique_ptr<CNeoObjectStore> store = Reopen();
        ExpectAll(store.get(), done ? kObjects + kChanged : kObjects);
        store->Close(false);
        if (failAt >= 1000) break;
        ASSERT_LT(failAt, 200u);
    }
}

// A purge goes over the objects in the order they were loaded and lets go of
// each through its own leaf entry, whatever that order is and when entries
// have moved since: every object not held goes, each held one stays in its
// entry, and each one let go of is read again whole.
struct PurgeOrder {
    const char* fName;
    bool fDescending;
    // An object removed after loading, so that the entries after it move.
    int32_t fRemoved;
};

class PurgeOrderTest : public LoadedObjectsTest, public testing::WithParamInterface<PurgeOrder> {};

TEST_P(PurgeOrderTest, EveryObjectNotHeldGoesAndEveryHeldOneStays) {
    MakeFile();
    std::unique_ptr<CNeoObjectStore> store = Reopen();
    std::vector<ObjectRef<CNeoPersist>> held;
    std::vector<int32_t> madeAs(kObjects + 1, 0);
    ASSERT_EQ(CNeoFailure::Try([&] {
                  for (int32_t n = 0; n < kObjects; ++n) {
                      const int32_t id = GetParam().fDescending ? kObjects - n : n + 1;
                      ObjectRef<CNeoPersist> found = Find(store.get(), Counted::kClassId, id);
                      ASSERT_FALSE(found.IsNull()) << "object " << id;
                      madeAs[static_cast<size_t>(id)] = static_cast<Counted*>(found.Get())->fMadeAs;
                      if (id % 7 == 0) held.push_back(found);
                  }
                  if (GetParam().fRemoved != 0) {
                      ObjectRef<CNeoPersist> removed = Find(store.get(), Counted::kClassId, GetParam().fRemoved);
                      store->RemoveObject(removed.Get(), 0);
                  }
                  CurrentDatabaseScope scope(store.get());
                  store->LoadedObjectList().Purge(PersistentMemoryBudget);
              }),
              0);
    EXPECT_EQ(store->LoadedObjectList().Count(LoadedObjects::kObjects), held.size());
    ASSERT_EQ(CNeoFailure::Try([&] {
                  for (int32_t id = 1; id <= kObjects; ++id) {
                      ObjectRef<CNeoPersist> found = Find(store.get(), Counted::kClassId, id);
                      if (id == GetParam().fRemoved) {
                          EXPECT_TRUE(found.IsNull());
                          continue;
                      }
                      ASSERT_FALSE(found.IsNull()) << "object " << id;
                      auto* counted = static_cast<Counted*>(found.Get());
                      EXPECT_EQ(counted->fValue, ValueOf(id)) << "object " << id;
                      if (id % 7 == 0) {
                          EXPECT_EQ(counted->fMadeAs, madeAs[static_cast<size_t>(id)]) << "held object " << id;
                      } else {
                          EXPECT_GT(counted->fMadeAs, madeAs[static_cast<size_t>(id)]) << "object " << id;
                      }
                  }
              }),
              0);
    held.clear();
    store->Close(false);
}

const PurgeOrder kPurgeOrders[] = {
    {"LoadedInIDOrder", false, 0},
    {"LoadedInReverse", true, 0},
    {"EntriesMovedByARemoval", false, 5},
};
INSTANTIATE_TEST_SUITE_P(Orders, PurgeOrderTest, testing::ValuesIn(kPurgeOrders),
                         [](const testing::TestParamInfo<PurgeOrder>& info) { return std::string(info.param.fName); });

// Objects a caller holds stay as they are, changed ones included; changed
// objects that only the database holds are written ahead, and the commit
// keeps every change.
TEST_F(LoadedObjectsTest, HeldAndChangedObjectsAreNeverLost) {
    MakeFile();
    std::unique_ptr<CNeoObjectStore> store = Reopen();
    TightenBudget();
    std::vector<ObjectRef<CNeoPersist>> held;
    const int32_t code = CNeoFailure::Try([&] {
        for (int32_t id = 1; id <= kObjects; ++id) {
            ObjectRef<CNeoPersist> found = Find(store.get(), Counted::kClassId, id);
            ASSERT_FALSE(found.IsNull());
            auto* thing = static_cast<Thing*>(found.Get());
            if (id % 3 == 0) {
                // Changed, then let go of: only the database holds it.
                thing->fValue = -id;
                thing->ApplyStateEvent(CNeoPersist::kEventModified);
            } else if (id % 100 == 1) {
                // Held by the caller, and changed.
                thing->fValue = -id;
                thing->ApplyStateEvent(CNeoPersist::kEventModified);
                held.push_back(found);
            }
        }
        AddObjects(store.get(), kObjects + 1, kAdded);
    });
    ASSERT_EQ(code, 0);
    for (const ObjectRef<CNeoPersist>& object : held) {
        EXPECT_EQ(static_cast<Thing*>(object.Get())->fValue, -object->fID);
        EXPECT_EQ(object->Dirty(), CNeoPersist::kChanged);
        EXPECT_EQ(object->fRefCnt, 2);
    }
    held.clear();
    store->Commit(false);
    store->Close(false);
    ExpectFileHolds(Bytes(kPath));
    PersistentMemoryBudget = 4194304;
    store = Reopen();
    for (int32_t id = 1; id <= kObjects + kAdded; ++id) {
        ObjectRef<CNeoPersist> found = Find(store.get(), Counted::kClassId, id);
        ASSERT_FALSE(found.IsNull()) << "object " << id;
        const bool changed = id <= kObjects && (id % 3 == 0 || id % 100 == 1);
        EXPECT_EQ(static_cast<Thing*>(found.Get())->fValue, changed ? -id : ValueOf(id)) << "object " << id;
    }
}

}  // namespace
