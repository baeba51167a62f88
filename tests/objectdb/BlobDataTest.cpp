/*
 * Exercises a blob's data block as its bytes move between memory and an extent in a test file. A
 * mark of 0 stands for no extent, and the changed flag tells whether memory holds bytes that a
 * write still has to put in the file. Most tests first bring the block to a clean stored state,
 * then replace, drop, move or reread the bytes and compare the marks, file contents and recorded
 * frees. Memory use is counted in globals shared by the whole process, so tests compare against a
 * value taken beforehand instead of a fixed number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/SavedValue.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/objects/BlobData.h"
#include "objectdb/objects/PersistentMemory.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

using Extent = TestObjectStore::Extent;

// Byte i is seed + 7 * i modulo 256, so Pattern(3, 1) gives 1, 8, 15. Patterns with different
// seeds differ at every index, which makes stale bytes show up in a comparison.
std::vector<uint8_t> Pattern(uint32_t length, uint8_t seed) {
    std::vector<uint8_t> bytes(length);
    for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// A stored blob (class 2) in a test database; the database records the file
// space taken and given back.
class BlobDataTest : public ::testing::Test {
protected:
    // Adding the blob may itself allocate, so the log is cleared last and each test sees only what
    // it caused.
    BlobDataTest() : fScope(&fStore) {
        RegisterBlobClass();
        fStore.SetLength(4096);
        fBlob = new CNeoBlob();
        fBlob->AddToFile();
        fStore.fAllocations.clear();
    }
    // Runs before the members are destroyed, so the store and the current database scope still
    // exist while the reference is given up.
    ~BlobDataTest() override { fBlob->ReleaseRef(); }

    CNeoBlobData& Block() { return fBlob->fData; }
    // Loads on demand and returns a copy, which stays valid after the block unloads or replaces
    // its bytes. A null load gives an empty vector.
    std::vector<uint8_t> Loaded() {
        const auto* bytes = static_cast<const uint8_t*>(Block().Load());
        return bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + Block().Length()) : std::vector<uint8_t>{};
    }
    // Stored with its bytes written: clean, bytes in memory.
    void StoreBytes(const std::vector<uint8_t>& bytes) {
        // SetBytes gives the block its extent and WriteObject then puts the bytes there. A failed
        // assertion here leaves only this helper; the calling test goes on.
        Block().SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        fStore.WriteObject(fBlob);
        ASSERT_FALSE(Block().Changed());
        ASSERT_NE(Block().Mark(), 0u);
    }

    // Member order matters: the budget, which one test lowers, is declared first and so destroyed
    // last, and the scope goes before the store it points to.
    SavedValue<int32_t> fBudget{&PersistentMemoryBudget};
    TestObjectStore fStore;
    CurrentDatabaseScope fScope;
    CNeoBlob* fBlob = nullptr;
};

TEST_F(BlobDataTest, EmptyBlockHasNoExtentAndLoadsNothing) {
    EXPECT_EQ(Block().Load(), nullptr);
    // Zero bytes need no file space, so even an explicit AddToFile leaves the mark at 0.
    Block().SetBytes(nullptr, 0);
    Block().AddToFile();
    EXPECT_EQ(Block().Mark(), 0u);
    EXPECT_EQ(Block().Length(), 0u);
    EXPECT_TRUE(fStore.fAllocations.empty());
    CNeoBlobData unowned;
    EXPECT_TRUE(unowned.Owns());
    EXPECT_FALSE(unowned.Purgeable());
    EXPECT_EQ(unowned.Load(), nullptr);
}

struct ReplaceCase {
    const char* fName;
    uint32_t fNewLength;
    bool fKeepsExtent;
};

class BlobReplaceTest : public BlobDataTest, public ::testing::WithParamInterface<ReplaceCase> {};

// The exact length decides, not the rounded one: 100 and 101 bytes both round up to 104, yet 101
// still gives up the old extent and takes a new one.
TEST_P(BlobReplaceTest, SameLengthKeepsTheExtentOtherLengthsMoveIt) {
    StoreBytes(Pattern(100, 1));
    const uint32_t oldMark = Block().Mark();
    fStore.fAllocations.clear();
    const std::vector<uint8_t> replacement = Pattern(GetParam().fNewLength, 9);
    Block().SetBytes(replacement.data(), static_cast<uint32_t>(replacement.size()));
    EXPECT_TRUE(Block().Changed());
    EXPECT_EQ(Loaded(), replacement);
    if (GetParam().fKeepsExtent) {
        EXPECT_EQ(Block().Mark(), oldMark);
        EXPECT_TRUE(fStore.fFrees.empty());
        EXPECT_TRUE(fStore.fAllocations.empty());
    } else {
        // File space is counted in multiples of 8: (100 + 7) & ~7 = 104.
        EXPECT_EQ(fStore.fFrees, (std::vector<Extent>{{oldMark, 104}}));
        ASSERT_EQ(fStore.fAllocations.size(), 1u);
        EXPECT_EQ(fStore.fAllocations[0].fLength, static_cast<int32_t>((GetParam().fNewLength + 7) & ~7u));
        EXPECT_EQ(Block().Mark(), fStore.fAllocations[0].fMark);
    }
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BlobReplaceTest,
                         ::testing::Values(ReplaceCase{"SameLength", 100, true}, ReplaceCase{"OneMore", 101, false},
                                           ReplaceCase{"Shorter", 40, false}),
                         [](const auto& info) { return std::string(info.param.fName); });

TEST_F(BlobDataTest, ClearingTheBytesGivesTheExtentBackAndAllocatesNothing) {
    StoreBytes(Pattern(24, 3));
    const uint32_t mark = Block().Mark();
    fStore.fAllocations.clear();
    Block().SetData(nullptr, 0);
    EXPECT_EQ(Block().Mark(), 0u);
    EXPECT_EQ(Block().Length(), 0u);
    EXPECT_EQ(fStore.fFrees, (std::vector<Extent>{{mark, 24}}));
    EXPECT_TRUE(fStore.fAllocations.empty());
}

// The charge is the exact byte count, 300 and not 304, and a replacement takes the place of the
// old charge instead of adding to it.
TEST_F(BlobDataTest, BytesInMemoryAreChargedToTheBudget) {
    const int32_t before = PersistentMemoryInUse;
    const std::vector<uint8_t> bytes = Pattern(300, 5);
    Block().SetBytes(bytes.data(), 300);
    EXPECT_EQ(PersistentMemoryInUse, before + 300);
    Block().SetBytes(bytes.data(), 100);
    EXPECT_EQ(PersistentMemoryInUse, before + 100);
    // Unloading returns the charge although these bytes were never written.
    Block().Unload();
    EXPECT_EQ(PersistentMemoryInUse, before);
}

TEST_F(BlobDataTest, ABudgetThatCannotMakeRoomLeavesTheBlockAsItWas) {
    const std::vector<uint8_t> bytes = Pattern(64, 2);
    StoreBytes(bytes);
    const uint32_t mark = Block().Mark();
    // Leaves 16 bytes of room. Even dropping this block's own 64 would make only 80, far short of
    // 4096.
    PersistentMemoryBudget = PersistentMemoryInUse + 16;
    const std::vector<uint8_t> bigger = Pattern(4096, 3);
    const int32_t failed = CNeoFailure::Try([&] { Block().SetBytes(bigger.data(), 4096); });
    EXPECT_EQ(failed, CNeoFailure::kMemoryExhausted);
    // The memory must be refused before the old extent is given back; otherwise the block would
    // lose its stored bytes to a call that failed.
    EXPECT_EQ(Block().Mark(), mark);
    EXPECT_EQ(Loaded(), bytes);
    EXPECT_TRUE(fStore.fFrees.empty());
}

// New space that can't be had fails the call after the block took the new
// bytes: it keeps them, once, without an extent until it is added again.
TEST_F(BlobDataTest, AFailedAllocationLeavesTheNewBytesWithTheBlock) {
    StoreBytes(Pattern(64, 2));
    const int32_t before = PersistentMemoryInUse;
    fStore.fAllocateFailure = CNeoFailure::kBadData;
    const std::vector<uint8_t> bigger = Pattern(96, 3);
    EXPECT_EQ(CNeoFailure::Try([&] { Block().SetBytes(bigger.data(), 96); }), CNeoFailure::kBadData);
    // The old extent is already gone when the allocation fails, so the mark has to be 0 and not
    // point at freed space.
    EXPECT_EQ(Block().Mark(), 0u);
    EXPECT_EQ(Loaded(), bigger);
    // The old 64 bytes are released and the new 96 charged a single time, a net rise of 32.
    EXPECT_EQ(PersistentMemoryInUse, before - 64 + 96);

    fStore.fAllocateFailure = 0;
    Block().AddToFile();
    EXPECT_NE(Block().Mark(), 0u);
}

TEST_F(BlobDataTest, WritingACleanBlockWritesOnlyItsMarkAndLength) {
    StoreBytes(Pattern(16, 4));
    const uint32_t mark = Block().Mark();
    // Something else now lies in the file where the bytes are: a clean block
    // must not write over it.
    CNeoStream* stream = fStore.GetStream();
    const std::vector<uint8_t> other(16, 0xEE);
    stream->WriteBlockAt(other.data(), mark, 16, kNeoNullTag);
    stream->SetMark(200);
    Block().Write(stream, kNeoNullTag);
    EXPECT_EQ(stream->GetMark(), 208u);
    EXPECT_EQ(fStore.FileBytes(mark, 16), other);
    // Both numbers are stored as four bytes, high byte first, which moves the stream from 200 to
    // 208.
    const std::vector<uint8_t> pair = {static_cast<uint8_t>(mark >> 24), static_cast<uint8_t>(mark >> 16),
                                       static_cast<uint8_t>(mark >> 8), static_cast<uint8_t>(mark), 0, 0, 0, 16};
    EXPECT_EQ(fStore.FileBytes(200, 8), pair);
}

TEST_F(BlobDataTest, BlobRecordIsThePrefixThenMarkAndLength) {
    const std::vector<uint8_t> bytes = Pattern(10, 6);
    StoreBytes(bytes);
    const uint32_t mark = Block().Mark();
    // Six prefix bytes, four for the mark and four for the length. The stored length is the exact
    // 10, not the space rounded to 16.
    EXPECT_EQ(fBlob->StoredLength(&fStore.fFormat), 14);
    const std::vector<uint8_t> record = {0xC0, 0x00, 0x00, 0x00, 0x00, 0x01,
                                         static_cast<uint8_t>(mark >> 24), static_cast<uint8_t>(mark >> 16),
                                         static_cast<uint8_t>(mark >> 8), static_cast<uint8_t>(mark),
                                         0x00, 0x00, 0x00, 0x0A};
    EXPECT_EQ(fStore.FileBytes(fBlob->fMark, 14), record);
    EXPECT_EQ(fStore.FileBytes(mark, 10), bytes);
}

TEST_F(BlobDataTest, RevertDropsStoredBytesAndReadingTheRecordBringsThemBack) {
    const std::vector<uint8_t> bytes = Pattern(40, 8);
    StoreBytes(bytes);
    const uint32_t mark = Block().Mark();
    const std::vector<uint8_t> changed = Pattern(40, 50);
    // The same length keeps the extent, and nothing is written, so the file still holds the first
    // bytes under the old mark.
    Block().SetBytes(changed.data(), 40);
    EXPECT_TRUE(Block().Revert());
    EXPECT_FALSE(Block().Changed());
    EXPECT_EQ(Block().Bytes(), nullptr);
    EXPECT_EQ(Block().Length(), 0u);
    // Revert left the length at 0; the record restores mark and length, and the bytes follow only
    // when Loaded asks for them.
    fBlob->Read(fStore.GetStream(), CNeoPersist::kObjectTag);
    EXPECT_EQ(Block().Mark(), mark);
    EXPECT_EQ(Block().Length(), 40u);
    EXPECT_EQ(Loaded(), bytes);
}

TEST_F(BlobDataTest, ReadingAnotherExtentDropsBytesOfTheOldOne) {
    StoreBytes(Pattern(40, 8));
    ASSERT_NE(Block().Bytes(), nullptr);
    // Serves only to put a mark and length pair, 1000 and 8, into the stream at 300 for the block
    // to read.
    CNeoBlob other;
    other.fData.fMark = 1000;
    other.fData.fLength = 8;
    fStore.GetStream()->SetMark(300);
    other.fData.Write(fStore.GetStream(), kNeoNullTag);
    fStore.GetStream()->SetMark(300);
    Block().Read(fStore.GetStream(), kNeoNullTag);
    // Bytes kept from the old extent would be taken for the contents of the new one, 40 old bytes
    // under a length of 8.
    EXPECT_EQ(Block().Bytes(), nullptr);
    EXPECT_EQ(Block().Mark(), 1000u);
    EXPECT_EQ(Block().Length(), 8u);
}

struct PurgeCase {
    const char* fName;
    bool fChanged;
    bool fKeepStored;
    bool fDropped;
};

class BlobPurgeTest : public BlobDataTest, public ::testing::WithParamInterface<PurgeCase> {};

// Changed bytes exist nowhere but in memory, so dropping them would lose data; a block told to
// keep its bytes stays loaded even when clean.
TEST_P(BlobPurgeTest, OnlyCleanUnpinnedBytesAreDropped) {
    StoreBytes(Pattern(32, 1));
    if (GetParam().fChanged) Block().SetChanged(true);
    Block().SetKeepStored(GetParam().fKeepStored);
    const int32_t before = PersistentMemoryInUse;
    // Passed by reference and lowered by what is freed. Dropping 32 bytes for a want of 1 leaves
    // 0, not -31.
    int32_t wanted = 1;
    SavedValue<int32_t> passStart(&PersistentInUseAtPassStart, PersistentMemoryInUse);
    EXPECT_EQ(Block().CanPurge(wanted), GetParam().fDropped);
    EXPECT_EQ(Block().Bytes() == nullptr, GetParam().fDropped);
    EXPECT_EQ(PersistentMemoryInUse, GetParam().fDropped ? before - 32 : before);
    EXPECT_EQ(wanted, GetParam().fDropped ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlobPurgeTest,
                         ::testing::Values(PurgeCase{"Clean", false, false, true},
                                           PurgeCase{"Changed", true, false, false},
                                           PurgeCase{"KeepStored", false, true, false}),
                         [](const auto& info) { return std::string(info.param.fName); });

// Compaction moves a block whose bytes are not in memory: they must come
// along from the old extent.
TEST_F(BlobDataTest, CompactionOfAnUnloadedBlockMovesItsBytes) {
    const std::vector<uint8_t> bytes = Pattern(48, 11);
    StoreBytes(bytes);
    const uint32_t oldMark = Block().Mark();
    Block().Unload();
    // Now the block counts as changed with no bytes in memory, so the file holds the only copy.
    Block().SetChanged(true);
    fStore.fFreeExtents.push_back({264, 48});
    // The bytes have to be read through the old mark before it is replaced, since the old extent
    // is freed in the same call.
    EXPECT_TRUE(Block().Commit(false, true));
    EXPECT_EQ(Block().Mark(), 264u);
    EXPECT_EQ(fStore.fFrees, (std::vector<Extent>{{oldMark, 48}}));
    // The old extent may now be reused: the bytes are written from memory.
    const std::vector<uint8_t> other(48, 0x55);
    fStore.GetStream()->WriteBlockAt(other.data(), oldMark, 48, kNeoNullTag);
    fStore.WriteObject(fBlob);
    EXPECT_EQ(fStore.FileBytes(264, 48), bytes);
}

TEST_F(BlobDataTest, CommitAnswersFalseWithoutWorkToDo) {
    StoreBytes(Pattern(16, 1));
    EXPECT_FALSE(Block().Commit(false, true));  // clean, not forced
    fStore.fFreeExtents.push_back({264, 16});
    // The first argument forces the move, so a clean block goes too. A block without an extent has
    // nothing to move and answers false even when forced.
    EXPECT_TRUE(Block().Commit(true, true));
    CNeoBlobData unstored(fBlob);
    EXPECT_FALSE(unstored.Commit(true, true));
}

TEST_F(BlobDataTest, ReadRangeCopiesFromMemoryOrFromTheFile) {
    const std::vector<uint8_t> bytes = Pattern(20, 3);
    StoreBytes(bytes);
    for (bool loaded : {true, false}) {
        if (!loaded) Block().Unload();
        std::vector<uint8_t> out(8, 0);
        // Asks for 8 bytes from offset 16 of 20, so only 4 are copied and the rest of the buffer
        // stays untouched. An offset equal to the length is refused.
        ASSERT_TRUE(Block().ReadRange(16, 8, out.data())) << loaded;
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4),
                  std::vector<uint8_t>(bytes.begin() + 16, bytes.end()));
        EXPECT_EQ(out[4], 0);
        EXPECT_FALSE(Block().ReadRange(20, 1, out.data()));
    }
    // The second pass read straight from the file and did not load the whole block.
    EXPECT_EQ(Block().Bytes(), nullptr);
}

TEST_F(BlobDataTest, AnExtentPastTheEndOfTheFileIsRefused) {
    Block().fMark = fStore.LogicalLength() - 8;
    // Mark plus length passes the signed 32-bit limit: in a file of 4096 bytes, 4088 + 0x7FFFFFF0
    // is 0x80000FE8. A bounds check on a signed sum would see a negative end and let it through.
    Block().fLength = 0x7FFFFFF0;
    const int32_t before = PersistentMemoryInUse;
    void* bytes = nullptr;
    EXPECT_EQ(CNeoFailure::Try([&] { bytes = Block().Load(); }), CNeoFailure::kBadData);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(PersistentMemoryInUse, before);
}

TEST_F(BlobDataTest, RemovingABlobKeepsItsBytesForAddingItAgain) {
    const std::vector<uint8_t> bytes = Pattern(24, 7);
    StoreBytes(bytes);
    const uint32_t mark = Block().Mark();
    // With no copy in memory, removal has to load the bytes before it gives the extent back.
    Block().Unload();
    fBlob->RemoveFromFile();
    EXPECT_EQ(Block().Mark(), 0u);
    EXPECT_NE(Block().Bytes(), nullptr);
    EXPECT_NE(std::find(fStore.fFrees.begin(), fStore.fFrees.end(), Extent{mark, 24}), fStore.fFrees.end());
    fBlob->AddToFile();
    EXPECT_NE(Block().Mark(), 0u);
    // The new extent does not hold the bytes yet; the changed flag makes the next write put them
    // there.
    EXPECT_TRUE(Block().Changed());
    fStore.WriteObject(fBlob);
    EXPECT_EQ(fStore.FileBytes(Block().Mark(), 24), bytes);
}

TEST_F(BlobDataTest, CopyFromTakesTheOtherBytes) {
    StoreBytes(Pattern(16, 1));
    CNeoBlobData other(fBlob);
    const std::vector<uint8_t> same = Pattern(16, 40);
    other.SetBytes(same.data(), 16);
    const uint32_t mark = Block().Mark();
    // Equal lengths, so the copy follows the same rule as SetBytes and keeps the extent.
    Block().CopyFrom(other);
    EXPECT_EQ(Loaded(), same);
    EXPECT_EQ(Block().Mark(), mark);
    const std::vector<uint8_t> longer = Pattern(40, 90);
    other.SetBytes(longer.data(), 40);
    Block().CopyFrom(other);
    EXPECT_EQ(Loaded(), longer);
    // Each block owns its own buffer, so either one can unload without pulling the bytes from
    // under the other.
    EXPECT_NE(Block().Bytes(), other.Bytes());
}

}  // namespace
