// The blocks a pager keeps of its file: a read that they hold reads nothing
// from the file, every change leaves reads answering what the file and the
// pending changes hold, and the blocks stay inside the memory budget.
#include "objectdb/file/BlockCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SavedValue.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/classes/ClassIterator.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/file/Pager.h"
#include "objectdb/objects/PersistentMemory.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/ObjectTestSupport.h"

namespace KESTRO_UNITY_ID {

using kestro::host::FileError;

constexpr const char* kPagerPath = "C:\\Blocks.db";
constexpr uint64_t kBlock = BlockCache::kBlockSize;

std::vector<uint8_t> Pattern(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13 + i / 509);
    return bytes;
}

// A change made through the pager after every block was read once, and the
// same change made to a copy of the bytes (null: the change is undone, as
// after a rollback, and the copy keeps the file's bytes).
struct Change {
    const char* fName;
    std::function<bool(Pager&)> fMake;
    std::function<void(std::vector<uint8_t>&)> fModel;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.fName; }

void Overwrite(std::vector<uint8_t>& bytes, uint64_t at, const std::vector<uint8_t>& with) {
    if (bytes.size() < at + with.size()) bytes.resize(at + with.size(), 0);
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

const std::vector<uint8_t> kPatch = Pattern(300, 99);

const Change kChanges[] = {
    {"WriteInsideABlock", [](Pager& p) { return p.Write(kBlock + 10, kPatch.data(), kPatch.size()); },
     [](std::vector<uint8_t>& b) { Overwrite(b, kBlock + 10, kPatch); }},
    {"WriteAcrossTwoBlocks", [](Pager& p) { return p.Write(2 * kBlock - 100, kPatch.data(), kPatch.size()); },
     [](std::vector<uint8_t>& b) { Overwrite(b, 2 * kBlock - 100, kPatch); }},
    {"HeldWrite",
     [](Pager& p) {
         p.OrderWrites();
         return p.Write(3 * kBlock + 5, kPatch.data(), kPatch.size());
     },
     [](std::vector<uint8_t>& b) { Overwrite(b, 3 * kBlock + 5, kPatch); }},
    {"WritePastTheEnd", [](Pager& p) { return p.Write(6 * kBlock, kPatch.data(), kPatch.size()); },
     [](std::vector<uint8_t>& b) { Overwrite(b, 6 * kBlock, kPatch); }},
    {"CutAndGrownAgain",
     [](Pager& p) { return p.SetLength(kBlock + 7) && p.SetLength(4 * kBlock); },
     [](std::vector<uint8_t>& b) {
         b.resize(kBlock + 7);
         b.resize(4 * kBlock, 0);
     }},
    {"WrittenThenRolledBack",
     [](Pager& p) { return p.Write(kBlock + 10, kPatch.data(), kPatch.size()) && p.Rollback(); }, nullptr},
    {"HeldThenRolledBack",
     [](Pager& p) {
         p.OrderWrites();
         return p.Write(kBlock + 10, kPatch.data(), kPatch.size()) && p.Rollback();
     },
     nullptr},
    {"CutThenRolledBack", [](Pager& p) { return p.SetLength(100) && p.Rollback(); }, nullptr},
    {"CommittedThenWritten",
     [](Pager& p) {
         return p.Write(10, kPatch.data(), kPatch.size()) && p.Commit() &&
                p.Write(20, kPatch.data(), kPatch.size());
     },
     [](std::vector<uint8_t>& b) {
         Overwrite(b, 10, kPatch);
         Overwrite(b, 20, kPatch);
     }},
};

class BlockCoherenceTest : public testing::TestWithParam<Change> {};

TEST_P(BlockCoherenceTest, ReadsAnswerTheFileWithItsChangesNotWhatWasKept) {
    MemoryFileSystem files;
    const std::vector<uint8_t> original = Pattern(5 * kBlock + 123, 1);
    files.Add(kPagerPath, original);
    Pager pager;
    ASSERT_EQ(pager.Open(files, kPagerPath, true), FileError::None);
    // Every block is read, in pieces, so that each is kept.
    std::vector<uint8_t> seen(original.size());
    for (size_t at = 0; at < seen.size(); at += 1000) {
        ASSERT_TRUE(pager.Read(at, seen.data() + at, std::min<size_t>(1000, seen.size() - at)));
    }
    ASSERT_EQ(seen, original);
    ASSERT_EQ(pager.Blocks().Count(), 6u);

    ASSERT_TRUE(GetParam().fMake(pager));
    std::vector<uint8_t> expected = original;
    if (GetParam().fModel) GetParam().fModel(expected);
    ASSERT_EQ(pager.Length(), expected.size());
    // Read twice: once filling the blocks again, once from them.
    for (int round = 0; round < 2; ++round) {
        std::vector<uint8_t> now(expected.size());
        for (size_t at = 0; at < now.size(); at += 700) {
            ASSERT_TRUE(pager.Read(at, now.data() + at, std::min<size_t>(700, now.size() - at)));
        }
        ASSERT_EQ(now, expected) << "round " << round;
    }
    ASSERT_TRUE(pager.Commit());
    pager.Close();
    EXPECT_EQ(files.Find(kPagerPath)->fBytes, expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, BlockCoherenceTest, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.fName); });

TEST(BlockCacheReadsTest, ASecondReadOfABlockReadsNothingAndAWalkReadsAhead) {
    MemoryFileSystem files;
    const std::vector<uint8_t> original = Pattern(40 * kBlock, 3);
    std::shared_ptr<MemoryFileData> data = files.Add(kPagerPath, original);
    Pager pager;
    ASSERT_EQ(pager.Open(files, kPagerPath, true), FileError::None);
    data->fLogReads = true;
    uint8_t bytes[64];
    ASSERT_TRUE(pager.Read(kBlock + 100, bytes, sizeof bytes));
    ASSERT_EQ(data->fReads.size(), 1u);
    EXPECT_EQ(data->fReads[0].fPosition, kBlock);
    EXPECT_EQ(data->fReads[0].fCount, kBlock);
    for (uint64_t at : {kBlock, kBlock + 4000, 2 * kBlock - 64}) {
        ASSERT_TRUE(pager.Read(at, bytes, sizeof bytes));
        EXPECT_EQ(std::memcmp(bytes, original.data() + at, sizeof bytes), 0);
    }
    EXPECT_EQ(data->fReads.size(), 1u) << "a kept block was read again";

    // On a walk one read brings the blocks ahead, up to the first one kept.
    pager.ReadAhead(Pager::kReadAheadBlocks);
    ASSERT_TRUE(pager.Read(0, bytes, sizeof bytes));
    ASSERT_EQ(data->fReads.size(), 2u);
    EXPECT_EQ(data->fReads[1].fCount, kBlock) << "the kept block after it was read again";
    ASSERT_TRUE(pager.Read(3 * kBlock, bytes, sizeof bytes));
    ASSERT_EQ(data->fReads.size(), 3u);
    EXPECT_EQ(data->fReads[2].fCount, Pager::kReadAheadBlocks * kBlock);
    std::vector<uint8_t> walked(original.size());
    for (uint64_t at = 3 * kBlock; at < (3 + Pager::kReadAheadBlocks) * kBlock; at += 512) {
        ASSERT_TRUE(pager.Read(at, walked.data() + at, 512));
        ASSERT_EQ(std::memcmp(walked.data() + at, original.data() + at, 512), 0) << "at " << at;
    }
    EXPECT_EQ(data->fReads.size(), 3u);
    data->fLogReads = false;
}

// With no room in the budget a walk keeps nothing, and still reads each span
// ahead once: what it holds is read from the last span read. Nor does it push
// out a block kept before it: it would only push out its own blocks before
// coming back to them.
TEST(BlockCacheReadsTest, AWalkWithNoRoomReadsEachSpanOnceAndPushesOutNoBlock) {
    MemoryFileSystem files;
    const std::vector<uint8_t> original = Pattern(3 * Pager::kReadAheadBlocks * kBlock, 9);
    std::shared_ptr<MemoryFileData> data = files.Add(kPagerPath, original);
    Pager pager;
    ASSERT_EQ(pager.Open(files, kPagerPath, true), FileError::None);
    uint8_t bytes[64];
    const uint64_t keptBlock = 2 * Pager::kReadAheadBlocks + 3;
    ASSERT_TRUE(pager.Read(keptBlock * kBlock, bytes, sizeof bytes));
    ASSERT_TRUE(pager.Blocks().Holds(keptBlock));
    SavedValue<int32_t> budget(&PersistentMemoryBudget, PersistentMemoryInUse + kPersistentMemoryReserve);
    pager.ReadAhead(Pager::kReadAheadBlocks);
    data->fLogReads = true;
    std::vector<uint8_t> walked(2 * Pager::kReadAheadBlocks * kBlock);
    for (uint64_t at = 0; at < walked.size(); at += 100) {
        const size_t count = std::min<size_t>(100, walked.size() - at);
        ASSERT_TRUE(pager.Read(at, walked.data() + at, count));
    }
    data->fLogReads = false;
    EXPECT_TRUE(std::equal(walked.begin(), walked.end(), original.begin()));
    EXPECT_EQ(data->fReads.size(), 2u);
    EXPECT_EQ(pager.Blocks().Count(), 1u);
    EXPECT_TRUE(pager.Blocks().Holds(keptBlock));
    pager.Close();
}

// With no room in the budget a read that is not a walk's takes only its own
// bytes and keeps nothing: a block kept then would only push out another
// before either is read again. A block kept while there was room still
// answers, and stays.
TEST(BlockCacheReadsTest, AReadWithNoRoomToKeepItsBlockReadsOnlyItsBytes) {
    MemoryFileSystem files;
    const std::vector<uint8_t> original = Pattern(8 * kBlock, 6);
    std::shared_ptr<MemoryFileData> data = files.Add(kPagerPath, original);
    Pager pager;
    ASSERT_EQ(pager.Open(files, kPagerPath, true), FileError::None);
    uint8_t bytes[300];
    ASSERT_TRUE(pager.Read(5 * kBlock + 8, bytes, 64));
    ASSERT_TRUE(pager.Blocks().Holds(5));
    SavedValue<int32_t> budget(&PersistentMemoryBudget, PersistentMemoryInUse + kPersistentMemoryReserve);
    data->fLogReads = true;
    struct Read {
        uint64_t fAt;
        size_t fCount;
    };
    for (const Read read : {Read{kBlock + 100, 64}, Read{3 * kBlock - 150, 300}, Read{5 * kBlock + 900, 100}}) {
        data->fReads.clear();
        ASSERT_TRUE(pager.Read(read.fAt, bytes, read.fCount));
        EXPECT_EQ(std::memcmp(bytes, original.data() + read.fAt, read.fCount), 0) << "at " << read.fAt;
        if (read.fAt / kBlock == 5) {
            EXPECT_TRUE(data->fReads.empty()) << "the block kept was read again";
        } else {
            ASSERT_EQ(data->fReads.size(), 1u) << "at " << read.fAt;
            EXPECT_EQ(data->fReads[0].fPosition, read.fAt);
            EXPECT_EQ(data->fReads[0].fCount, read.fCount);
        }
    }
    data->fLogReads = false;
    EXPECT_EQ(pager.Blocks().Count(), 1u);
    EXPECT_TRUE(pager.Blocks().Holds(5));
    pager.Close();
}

// A commit lets go of the blocks read once, which hold what the transaction
// came for and has loaded; blocks read again and inner nodes' blocks stay.
TEST(BlockCacheReadsTest, ACommitDropsTheBlocksReadOnce) {
    MemoryFileSystem files;
    files.Add(kPagerPath, Pattern(6 * kBlock, 4));
    Pager pager;
    ASSERT_EQ(pager.Open(files, kPagerPath, true), FileError::None);
    uint8_t bytes[64];
    ASSERT_TRUE(pager.Read(1 * kBlock, bytes, sizeof bytes));
    ASSERT_TRUE(pager.Read(2 * kBlock, bytes, sizeof bytes));
    ASSERT_TRUE(pager.Read(2 * kBlock + 200, bytes, sizeof bytes));
    ASSERT_TRUE(pager.Read(3 * kBlock + 10, bytes, sizeof bytes));
    pager.MarkInner(3 * kBlock + 10);
    ASSERT_TRUE(pager.Write(5 * kBlock, kPatch.data(), kPatch.size()));
    ASSERT_TRUE(pager.Commit());
    EXPECT_FALSE(pager.Blocks().Holds(1));
    EXPECT_TRUE(pager.Blocks().Holds(2));
    EXPECT_TRUE(pager.Blocks().Holds(3));
    pager.Close();
}

// Under pressure the least recently used blocks go, those holding inner index
// nodes after all the others.
TEST(BlockCacheReadsTest, InnerNodesBlocksGoLast) {
    const BlockCacheBudget none = BlockCache::SetBudget({});
    BlockCache inner;
    BlockCache other;
    const std::vector<uint8_t> bytes(kBlock, 5);
    ASSERT_TRUE(inner.Keep(0, bytes.data(), kBlock));
    inner.MarkInner(0);
    for (uint64_t block = 0; block < BlockCache::kUnbudgetedBlocks + 10; ++block) {
        ASSERT_TRUE(other.Keep(block, bytes.data(), kBlock));
    }
    EXPECT_TRUE(inner.Holds(0));
    EXPECT_FALSE(other.Holds(0));
    EXPECT_TRUE(other.Holds(BlockCache::kUnbudgetedBlocks + 9));
    EXPECT_EQ(BlockCache::ChargedBytes(), BlockCache::kUnbudgetedBlocks * BlockCache::kBlockCharge);
    BlockCache::Shed(BlockCache::ChargedBytes() - BlockCache::kBlockCharge, 0);
    EXPECT_TRUE(inner.Holds(0));
    EXPECT_EQ(other.Count(), 0u);
    inner.Clear();
    EXPECT_EQ(BlockCache::ChargedBytes(), 0);
    BlockCache::SetBudget(none);
}

constexpr const char* kStorePath = "blocks.db";
constexpr int32_t kObjects = 3000;

class StoreBlocksTest : public ObjectsFixture {
protected:
    static int32_t ValueOf(int32_t id) { return id * 5 - 2; }

    void MakeFile() {
        std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kStorePath, 1);
        ASSERT_NE(store, nullptr);
        store->EnterClass(CNeoMetaClass::FromClassId(Thing::kClassId));
        for (int32_t id = 1; id <= kObjects; ++id) ASSERT_EQ(Add(store.get(), ValueOf(id))->fID, id);
        store->Commit(false);
        store->Close(false);
    }

    // Lets go of every loaded object and node nothing holds.
    static void DropLoaded(CNeoObjectStore* store) {
        const int32_t everything = INT32_MAX;
        // A node is let go only once the objects under it are: a pass takes
        // what the one before freed.
        for (size_t before = SIZE_MAX; store->LoadedObjectList().Count() < before;) {
            before = store->LoadedObjectList().Count();
            store->Purge(&everything);
        }
    }
};

TEST_F(StoreBlocksTest, ASecondFindOfTheSameRecordReadsNothingFromTheFile) {
    MakeFile();
    std::unique_ptr<CNeoObjectStore> store = NewStore(kStorePath);
    ASSERT_EQ(store->Open(kGenericRead, false), 0);
    MemoryFileData& data = *fFiles.Find(kStorePath);
    size_t firstReads = 0;
    for (const int32_t id : {1, kObjects / 2, kObjects}) {
        DropLoaded(store.get());
        ASSERT_EQ(store->LoadedObjectList().Count(), 0u);
        data.fReads.clear();
        data.fLogReads = true;
        ASSERT_EQ(static_cast<Thing*>(Find(store.get(), Thing::kClassId, id).Get())->fValue, ValueOf(id));
        firstReads += data.fReads.size();
        // Nothing loaded is left: the object and the nodes above it are made
        // again from their records.
        DropLoaded(store.get());
        ASSERT_EQ(store->LoadedObjectList().Count(), 0u);
        data.fReads.clear();
        ASSERT_EQ(static_cast<Thing*>(Find(store.get(), Thing::kClassId, id).Get())->fValue, ValueOf(id));
        EXPECT_TRUE(data.fReads.empty()) << "the second find of object " << id << " read the file";
        data.fLogReads = false;
    }
    EXPECT_GT(firstReads, 0u) << "no find read the file: the read log shows nothing";
    store->Close(false);
}

// A walk and random finds under a budget far smaller than the file: the
// blocks kept count against it and it is never exceeded.
TEST_F(StoreBlocksTest, KeptBlocksStayInsideTheBudget) {
    MakeFile();
    std::unique_ptr<CNeoObjectStore> store = NewStore(kStorePath);
    ASSERT_EQ(store->Open(kReadWrite, false), 0);
    SavedValue<int32_t> budget(&PersistentMemoryBudget, PersistentMemoryInUse + kPersistentMemoryReserve + 96 * 1024);
    int32_t highest = 0;
    int64_t mostKept = 0;
    const int32_t code = CNeoFailure::Try([&] {
        for (int32_t id = 1; id <= kObjects; id += 1 + id % 3) {
            ObjectRef<CNeoPersist> found = Find(store.get(), Thing::kClassId, (id * 7919) % kObjects + 1);
            ASSERT_FALSE(found.IsNull());
            highest = std::max(highest, PersistentMemoryInUse);
            mostKept = std::max(mostKept, BlockCache::ChargedBytes());
        }
        CNeoCursor* cursor = store->NewClassIterator(Thing::kClassId, nullptr, false, 1, 0);
        ClassIteratorHolder holder(cursor);
        int32_t walked = 0;
        for (CNeoPersist* object = cursor->CurrentObject(); object != nullptr; object = cursor->NextObject()) {
            ASSERT_EQ(static_cast<Thing*>(object)->fValue, ValueOf(object->fID));
            ++walked;
            highest = std::max(highest, PersistentMemoryInUse);
            mostKept = std::max(mostKept, BlockCache::ChargedBytes());
        }
        EXPECT_EQ(walked, kObjects);
    });
    EXPECT_EQ(code, 0);
    EXPECT_LE(highest, PersistentMemoryBudget);
    EXPECT_GT(mostKept, 0) << "no block was kept: the test shows nothing";
    store->Close(false);
    EXPECT_EQ(BlockCache::ChargedBytes(), 0);
}

}  // namespace
