/*
 * Checks how a text field of a stored object travels between memory and the database file. The
 * characters live in a block of their own tied to an owner object, and the owner's record holds an
 * eight-byte reference to it, mark first and then length. The fixture supplies a store, makes it
 * the current database and adds an owner to it. The tests attach, write, reread, commit and free
 * texts, then compare the reference, the block and the store's logs of allocations and frees.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/SavedValue.h"
#include "core/String.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/objects/BlobData.h"
#include "objectdb/objects/PersistentMemory.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

// String fields of a stored owner (a blob serves as the persistent object
// that holds them) written to and read from the owner's record area.
class StoredTextTest : public ::testing::Test {
protected:
    static constexpr uint32_t kField = 300;  // where the field's reference is written
    static constexpr uint32_t kTag = NeoCode("name");

    // Adding the owner may reserve space too, so the allocation log is cleared last. Each test
    // then sees just what its own text reserves.
    StoredTextTest() : fScope(&fStore) {
        InstallStoredText();
        RegisterBlobClass();
        fStore.SetLength(4096);
        fOwner = new CNeoBlob();
        fOwner->AddToFile();
        fStore.fAllocations.clear();
    }
    ~StoredTextTest() override { fOwner->ReleaseRef(); }

    // The flush matters: Reference() and StoredText() look at the file's bytes, not at what the
    // stream still holds.
    void WriteField(String& text) {
        fStore.GetStream()->SetMark(kField);
        text.WriteTo(fStore.GetStream(), kTag);
        fStore.GetStream()->Flush(false);
    }
    void ReadField(String& text) {
        fStore.GetStream()->SetMark(kField);
        text.ReadFrom(fStore.GetStream(), kTag, fOwner);
    }
    // The stored reference: mark and length.
    std::pair<uint32_t, uint32_t> Reference() {
        // Both words are big-endian, so a second word of 0, 0, 0, 7 is a length of 7.
        const std::vector<uint8_t> b = fStore.FileBytes(kField, 8);
        auto word = [&](int at) {
            return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
        };
        return {word(0), word(4)};
    }
    // Goes by the stored length and does not stop at a NUL, so the result includes the terminator
    // the block was stored with.
    std::string StoredText(const std::pair<uint32_t, uint32_t>& reference) {
        const std::vector<uint8_t> bytes = fStore.FileBytes(reference.first, reference.second);
        return std::string(bytes.begin(), bytes.end());
    }

    SavedValue<int32_t> fBudget{&PersistentMemoryBudget};
    TestObjectStore fStore;
    // Declared after fStore because it takes the store's address; it is also destroyed before the
    // store.
    CurrentDatabaseScope fScope;
    CNeoBlob* fOwner = nullptr;
};

// Without an owner there is no block to refer to, so writing leaves the mark at 300 and a commit
// answers false.
TEST_F(StoredTextTest, AFieldNeverAttachedOrReadWritesNothing) {
    String text("hello");
    fStore.GetStream()->SetMark(kField);
    text.WriteTo(fStore.GetStream(), kTag);
    EXPECT_EQ(fStore.GetStream()->GetMark(), kField);
    EXPECT_EQ(text.StoredBlock(), nullptr);
    EXPECT_FALSE(text.Commit(fStore.GetStream(), true, false));
}

TEST_F(StoredTextTest, AttachedTextIsStoredWithItsNulAndReadBack) {
    String text("Kestro");
    text.Attach(fOwner);
    ASSERT_NE(text.StoredBlock(), nullptr);
    // Six characters and the NUL make 7 bytes, for which the store is asked for 8. The reference
    // keeps the 7.
    EXPECT_EQ(text.StoredBlock()->Length(), 7u);
    ASSERT_EQ(fStore.fAllocations.size(), 1u);
    EXPECT_EQ(fStore.fAllocations[0].fLength, 8);
    WriteField(text);
    EXPECT_EQ(fStore.GetStream()->GetMark(), kField + 8);
    const auto reference = Reference();
    EXPECT_EQ(reference.first, text.StoredBlock()->Mark());
    EXPECT_EQ(reference.second, 7u);
    // The explicit count of 7 takes the literal's NUL into the expected string.
    EXPECT_EQ(StoredText(reference), std::string("Kestro", 7));

    String back;
    ReadField(back);
    EXPECT_STREQ(back.Text(), "Kestro");
}

TEST_F(StoredTextTest, AttachingAnEmptyTextReservesNothing) {
    // A null text and an empty one behave alike: the block exists, but with length 0 and mark 0.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        String text(value);
        text.Attach(fOwner);
        ASSERT_NE(text.StoredBlock(), nullptr);
        EXPECT_EQ(text.StoredBlock()->Length(), 0u);
        EXPECT_EQ(text.StoredBlock()->Mark(), 0u);
    }
    EXPECT_TRUE(fStore.fAllocations.empty());
    String none;
    none.Attach(nullptr);
    EXPECT_EQ(none.StoredBlock(), nullptr);
}

TEST_F(StoredTextTest, AnEmptyStoredFieldReadsAsNoTextOrAsEmptySafeText) {
    String empty("");
    empty.Attach(fOwner);
    WriteField(empty);
    // The reference 0, 0 does not record whether the text was null or empty, so the reading class
    // decides: String gives null, SafeString gives "".
    EXPECT_EQ(Reference(), (std::pair<uint32_t, uint32_t>{0, 0}));
    String plain("old");
    ReadField(plain);
    EXPECT_EQ(plain.Text(), nullptr);
    SafeString safe("old");
    ReadField(safe);
    ASSERT_NE(safe.Text(), nullptr);
    EXPECT_STREQ(safe.Text(), "");
    // With no owner to read for, the text keeps its old value.
    String unowned("kept");
    fStore.GetStream()->SetMark(kField);
    unowned.ReadFrom(fStore.GetStream(), kTag, nullptr);
    EXPECT_STREQ(unowned.Text(), "kept");
}

TEST_F(StoredTextTest, ChangesReachTheBlockOnlyAtWriteCommitOrAttach) {
    String text("first");
    text.Attach(fOwner);
    WriteField(text);
    text = "second!";
    // Assignment changes just the string; the block still holds the text from the last attach or
    // write.
    EXPECT_EQ(std::string(static_cast<const char*>(text.StoredBlock()->Load())), "first");
    // A commit that moves nothing answers false; the new text waits to be written.
    EXPECT_FALSE(text.Commit(fStore.GetStream(), false, false));
    EXPECT_TRUE(text.StoredBlock()->Changed());
    EXPECT_EQ(std::string(static_cast<const char*>(text.StoredBlock()->Load())), "second!");
    WriteField(text);
    EXPECT_EQ(StoredText(Reference()), std::string("second!", 8));
    String back;
    ReadField(back);
    EXPECT_STREQ(back.Text(), "second!");
}

TEST_F(StoredTextTest, AStoredBlockWithoutItsNulEndsAtTheBlock) {
    // Exactly four bytes with no terminator. The reader has to end the text by the block's length.
    const char raw[4] = {'a', 'b', 'c', 'd'};
    CNeoBlobData block(fOwner);
    block.SetBytes(raw, 4);
    fStore.GetStream()->SetMark(kField);
    block.Write(fStore.GetStream(), kNeoNullTag);
    String text;
    ReadField(text);
    EXPECT_STREQ(text.Text(), "abcd");
}

TEST_F(StoredTextTest, StoredSizeIsTheMarkWidthPlusFour) {
    String text("x");
    EXPECT_EQ(text.StoredSize(&fStore.fFormat), 8u);
    // Here a mark takes 8 bytes, so the field takes 8 + 4 = 12; asking for the size creates no
    // block.
    CNeoFormat wide(5, 0x501, true, true, true, true, 16, 6, 8, 4, 4);
    EXPECT_EQ(text.StoredSize(&wide), 12u);
    EXPECT_EQ(text.StoredBlock(), nullptr);
}

TEST_F(StoredTextTest, FreeStoredGivesTheSpaceBackAndReleaseDropsTheBlock) {
    String text("some text");
    text.Attach(fOwner);
    const uint32_t mark = text.StoredBlock()->Mark();
    ASSERT_NE(mark, 0u);
    const int32_t inUse = PersistentMemoryInUse;
    text.FreeStored();
    EXPECT_EQ(text.StoredBlock()->Mark(), 0u);
    // Nine characters and the NUL are 10 bytes, held in an extent of 16. The file gets the 16
    // back, while memory in use falls by the 10.
    EXPECT_EQ(fStore.fFrees, (std::vector<TestObjectStore::Extent>{{mark, 16}}));
    text.Release();
    EXPECT_EQ(text.StoredBlock(), nullptr);
    EXPECT_EQ(PersistentMemoryInUse, inUse - 10);
}

}  // namespace
