/*
 * Checks how a store reads, refuses, replaces, writes and converts the header at the start of its
 * database file. The reading cases patch fields of HeaderImage by byte offset, put the image into
 * fFiles, open a store over it and compare the store's fields and the stream's read descriptor.
 * The writing cases fill the memory of a TestObjectStore and look at which bytes WriteHeader
 * touched. The conversion cases need a real database, so their fixture creates and commits one
 * before it patches the data version in the stored bytes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/StoreTestSupport.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

constexpr const char* kPath = "C:\\Data\\Test.db";
constexpr uint32_t kReadWrite = kGenericRead | kGenericWrite;

class StoreHeaderTest : public StoreFixture {};

TEST_F(StoreHeaderTest, AHeaderOfFormat501IsReadFieldByField) {
    std::vector<uint8_t> image = HeaderImage();
    // Offsets 4 and 8 hold the marks of the free-list root and the class-index root. Two different
    // values show that the fields are not swapped.
    PutU32(image, 4, 0x1000);
    PutU32(image, 8, 0x2000);
    fFiles.Add(kPath, image);
    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
    // The roots lie past this header-only file: only the header is read.
    store->fRemoveTemporaries = 0;

    ASSERT_EQ(store->Open(kGenericRead, false), 0);
    EXPECT_EQ(store->fDataVersion, 5u);
    EXPECT_EQ(store->fFreeListRootMark, 0x1000u);
    EXPECT_EQ(store->fClassIndexRootMark, 0x2000u);
    EXPECT_EQ(store->fClassCount, 2);
    EXPECT_EQ(store->fNextID, 256);
    EXPECT_EQ(store->fFormatVersion, 0x501u);
    EXPECT_EQ(store->fDatabaseID, 0x12345678u);
    EXPECT_FALSE(store->fHeaderChanged);
    const CNeoFormat* read = store->GetStream()->GetReadFormat();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->fHeaderLength, 256);
    EXPECT_EQ(read->fSlotsPerClassEntry, 6);
    EXPECT_EQ(read->fClassEntriesPerNode, 16);
    EXPECT_TRUE(read->fVersionsStored && read->fPartClassStored && read->fPartKeyStored && read->fPartElementStored);
    // Opened read-only: nothing converted, nothing written.
    EXPECT_TRUE(fApp.fNotices.empty());
    EXPECT_EQ(Bytes(kPath), image);
}

// Each file is read with a descriptor of its own: what one file's header
// says reaches neither the application's shared descriptors nor another file.
TEST_F(StoreHeaderTest, EveryFileKeepsItsOwnReadDescriptor) {
    // The older file has data version 9 at offset 0 and format version 0x400 at offset 20, where
    // HeaderImage has 5 and 0x501. A descriptor shared by both files would fail one pair of
    // checks.
    std::vector<uint8_t> old = HeaderImage();
    PutU32(old, 0, 9);
    PutU32(old, 20, 0x400);
    fFiles.Add("C:\\Old.db", old);
    fFiles.Add("C:\\New.db", HeaderImage());
    std::unique_ptr<CNeoObjectStore> first = NewStore("C:\\Old.db");
    std::unique_ptr<CNeoObjectStore> second = NewStore("C:\\New.db");
    ASSERT_EQ(first->Open(kGenericRead, false), 0);
    ASSERT_EQ(second->Open(kGenericRead, false), 0);

    // Both stores are open by now, so the second Open has had its chance to overwrite what the
    // first one read.
    const CNeoFormat* oldFormat = first->GetStream()->GetReadFormat();
    const CNeoFormat* newFormat = second->GetStream()->GetReadFormat();
    ASSERT_NE(oldFormat, newFormat);
    EXPECT_EQ(oldFormat->fFormatVersion, 0x400u);
    EXPECT_EQ(oldFormat->fDataVersion, 9u);
    EXPECT_EQ(newFormat->fFormatVersion, 0x501u);
    EXPECT_EQ(newFormat->fDataVersion, 5u);
    // Asks for a descriptor with exactly the versions of New.db. Even then the file's own
    // descriptor has to be another object.
    const CNeoFormat* shared = fApp.MakeFormat(nullptr, false, 0x501, 5);
    EXPECT_NE(shared, oldFormat);
    EXPECT_NE(shared, newFormat);
}

// stored is the raw word put at offset 20, formatVersion is what it has to be read as. 0x03010005
// is read as 0x301, its upper 16 bits, while 0x400 is taken as it stands.
struct OldFormatCase {
    const char* name;
    uint32_t stored;
    uint32_t formatVersion;
    uint16_t slotsPerClassEntry;
    bool partKeyStored;
};

class StoreHeaderOldFormatTest : public StoreHeaderTest, public testing::WithParamInterface<OldFormatCase> {};

// Formats below 0x500 end after the format version: the rest of the file's
// first 256 bytes (here the extension of HeaderImage) is not read.
TEST_P(StoreHeaderOldFormatTest, IsReadWithoutMarkSizeDatabaseIdOrExtension) {
    const OldFormatCase& c = GetParam();
    std::vector<uint8_t> image = HeaderImage();
    // Only this word marks the image as old. The database ID 0x12345678 is still among its bytes,
    // so the 0 expected below shows that it was not taken over.
    PutU32(image, 20, c.stored);
    PutU16(image, 33, 1);  // an extension would be refused for this
    fFiles.Add(kPath, image);
    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);

    ASSERT_EQ(store->Open(kGenericRead, false), 0);
    EXPECT_EQ(store->fFormatVersion, c.formatVersion);
    EXPECT_EQ(store->fDatabaseID, 0u);
    // The next ID lies at offset 16, before the format version, so old headers have it too.
    EXPECT_EQ(store->fNextID, 256);
    const CNeoFormat* read = store->GetStream()->GetReadFormat();
    EXPECT_EQ(read->fFormatVersion, c.formatVersion);
    EXPECT_EQ(read->fSlotsPerClassEntry, c.slotsPerClassEntry);
    EXPECT_EQ(read->fPartKeyStored, c.partKeyStored);
}

// Format 0x400 already has six slots in a class entry and stored part keys. 0x301 and 0x200 have
// four slots and no part keys.
INSTANTIATE_TEST_SUITE_P(Formats, StoreHeaderOldFormatTest,
                         testing::Values(OldFormatCase{"Format400", 0x400, 0x400, 6, true},
                                         OldFormatCase{"Format301WithLowBits", 0x03010005, 0x301, 4, false},
                                         OldFormatCase{"Format200", 0x200, 0x200, 4, false}),
                         [](const testing::TestParamInfo<OldFormatCase>& info) { return info.param.name; });

// damage edits a good header image in place, and code is what Open has to answer for the result.
struct BadHeaderCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    int16_t code;
};

class StoreBadHeaderTest : public StoreHeaderTest, public testing::WithParamInterface<BadHeaderCase> {};

// A header that can't be read leaves the database as it was, its file open,
// and reports the code.
TEST_P(StoreBadHeaderTest, OpenAnswersTheCodeAndChangesNothing) {
    const BadHeaderCase& c = GetParam();
    std::vector<uint8_t> image = HeaderImage();
    c.damage(image);
    fFiles.Add(kPath, image);
    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);

    // The store is opened for writing on purpose: a repair or conversion begun in spite of the bad
    // header could then reach the file, and the last comparison would show it.
    EXPECT_EQ(store->Open(kReadWrite, false), c.code);
    // Debug builds keep where the header's bytes were found wanting.
    const SourcePlace& where = CNeoFailure::LastWhere();
    if (kDebugBuild && c.code == CNeoFailure::kBadData) {
        EXPECT_NE(std::string(where.fFile).find("StoreHeader.cpp"), std::string::npos) << where.fFile;
    } else {
        // For the other codes, and outside debug builds, no place is kept and the line stays 0.
        EXPECT_EQ(where.fLine, 0u);
    }
    EXPECT_TRUE(store->IsOpen());
    // These are the values of a store that has read no header. The image itself holds 256 as next
    // ID, 2 classes and a database ID, so a header taken over in part would show here.
    EXPECT_EQ(store->fNextID, 1);
    EXPECT_EQ(store->fClassCount, 0);
    EXPECT_EQ(store->fDatabaseID, 0u);
    EXPECT_EQ(store->fFormatVersion, 0x501u);
    EXPECT_FALSE(store->fCreateNew);
    EXPECT_EQ(Bytes(kPath), image);
}

// The patched offsets are 20 for the format version, 24 for the mark size, 30 for the header
// length, 33 for the slots of a class entry and 35 for the ID size. The code depends on the value
// as well as the field: header length 40 is bad data, but 512 is a format not known.
INSTANTIATE_TEST_SUITE_P(
    Headers, StoreBadHeaderTest,
    testing::Values(
        BadHeaderCase{"Only255Bytes", [](std::vector<uint8_t>& b) { b.resize(255); }, CNeoFailure::kBadData},
        BadHeaderCase{"HeaderLength40", [](std::vector<uint8_t>& b) { PutU16(b, 30, 40); }, CNeoFailure::kBadData},
        BadHeaderCase{"UnknownFormat", [](std::vector<uint8_t>& b) { PutU32(b, 20, 0x777); },
                      static_cast<int16_t>(CNeoFailure::kNoFormat)},
        BadHeaderCase{"NewerFormat", [](std::vector<uint8_t>& b) { PutU32(b, 20, 0x502); },
                      static_cast<int16_t>(CNeoFailure::kNoFormat)},
        BadHeaderCase{"FourSlotsPerEntry", [](std::vector<uint8_t>& b) { PutU16(b, 33, 4); },
                      static_cast<int16_t>(CNeoFailure::kNoFormat)},
        BadHeaderCase{"EightByteIDs", [](std::vector<uint8_t>& b) { PutU16(b, 35, 8); },
                      static_cast<int16_t>(CNeoFailure::kNoFormat)},
        BadHeaderCase{"HeaderLength512", [](std::vector<uint8_t>& b) { PutU16(b, 30, 512); },
                      static_cast<int16_t>(CNeoFailure::kNoFormat)},
        BadHeaderCase{"MarkSize2", [](std::vector<uint8_t>& b) { PutU16(b, 24, 2); },
                      static_cast<int16_t>(CNeoFailure::kNoFormat)}),
    [](const testing::TestParamInfo<BadHeaderCase>& info) { return info.param.name; });

TEST_F(StoreHeaderTest, AFileWithoutHeaderGetsAFreshOneOnlyWhenAllowed) {
    fFiles.Add(kPath, std::vector<uint8_t>(255, 0xAA));
    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
    // Only the stream is opened, because the store's own Open would read the header before the
    // test can.
    store->GetStream()->Open(kReadWrite);

    EXPECT_EQ(CNeoFailure::Try([&] { store->ReadHeader(false); }), CNeoFailure::kBadData);
    // Leftover values: the 1 and 0 expected after the next call prove that a fresh header resets
    // the counters.
    store->fNextID = 40;
    store->fClassCount = 3;
    ASSERT_EQ(CNeoFailure::Try([&] { store->ReadHeader(true); }), 0);
    EXPECT_EQ(store->fNextID, 1);
    EXPECT_EQ(store->fClassCount, 0);
    EXPECT_EQ(store->fFreeListRootMark, 0u);
    EXPECT_EQ(store->fClassIndexRootMark, 0u);
    EXPECT_EQ(store->fDataVersion, 5u);
    // The file was one byte short of a header. The fresh one brings the logical length from 255 to
    // 256 and does not count as a pending change.
    EXPECT_EQ(store->LogicalLength(), 256u);
    EXPECT_FALSE(store->fHeaderChanged);
}

// Even with leave to make a fresh header, a store that has no stream yet fails with kBadData.
TEST_F(StoreHeaderTest, WithoutAStreamThereIsNoHeaderToRead) {
    std::unique_ptr<CNeoObjectStore> store(CNeoObjectStore::NewDatabase());
    EXPECT_EQ(CNeoFailure::Try([&] { store->ReadHeader(true); }), CNeoFailure::kBadData);
}

// --- Writing ---------------------------------------------------------------

class StoreHeaderWriteTest : public testing::Test {
protected:
    TestObjectStore fStore;
};

TEST_F(StoreHeaderWriteTest, Format501WritesExactly50BytesAndLeavesTheRest) {
    // The 0xEE filling makes each written byte visible: bytes 0 to 49 have to match HeaderImage,
    // and 50 to 255 have to stay 0xEE.
    std::fill(fStore.fData->fBytes.begin(), fStore.fData->fBytes.end(), 0xEE);
    fStore.fClassCount = 2;
    fStore.fNextID = 256;
    fStore.fDatabaseID = 0x12345678;
    fStore.fDataVersion = 77;  // the descriptor's versions are written, not these
    fStore.fFormatVersion = 0x400;
    fStore.fHeaderChanged = 1;
    fStore.WriteHeader();

    std::vector<uint8_t> expected = HeaderImage();
    std::fill(expected.begin() + 50, expected.end(), 0xEE);
    EXPECT_EQ(fStore.FileBytes(0, 256), expected);
    EXPECT_FALSE(fStore.fHeaderChanged);
}

// The descriptor's format decides where the header ends. The format version takes bytes 20 to 23,
// so byte 24 is the first that has to keep its filling.
TEST_F(StoreHeaderWriteTest, OlderFormatsEndAfterTheFormatVersion) {
    std::fill(fStore.fData->fBytes.begin(), fStore.fData->fBytes.end(), 0xEE);
    fStore.fFormat.fFormatVersion = 0x400;
    fStore.fNextID = 9;
    fStore.fHeaderChanged = 1;
    fStore.WriteHeader();

    std::vector<uint8_t> bytes = fStore.FileBytes(0, 256);
    EXPECT_EQ(GetU32(bytes, 16), 9u);
    EXPECT_EQ(GetU32(bytes, 20), 0x400u);
    EXPECT_EQ(bytes[24], 0xEE);
}

// fHeaderChanged is not set here, so WriteHeader leaves the bytes alone. The new next ID would
// otherwise appear as a 9 at offset 16.
TEST_F(StoreHeaderWriteTest, NothingIsWrittenWhileTheHeaderIsUnchanged) {
    fStore.fNextID = 9;
    fStore.WriteHeader();
    EXPECT_EQ(fStore.FileBytes(0, 256), std::vector<uint8_t>(256, 0));
}

// --- Conversion on open ------------------------------------------------------

// A database with one class entered, so that it has a class index, whose
// header then claims another data version.
class StoreHeaderConversionTest : public StoreFixture {
protected:
    void SetUp() override {
        std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
        ASSERT_EQ(store->Create(), 0);
        ASSERT_EQ(store->Open(kReadWrite, true), 0);
        CNeoMetaClass* meta = CNeoMetaClass::FromClassId(CNeoPersist::kClassId);
        ASSERT_NE(meta, nullptr);
        EXPECT_TRUE(store->EnterClass(meta));
        store->Commit(false);
        store->Close(false);
        std::shared_ptr<MemoryFileData> data = fFiles.Find(kPath);
        ASSERT_NE(data, nullptr);
        // Offset 8 is the class-index root mark. A 0 would mean that the class index never reached
        // the file.
        ASSERT_NE(GetU32(data->fBytes, 8), 0u);
        PutU32(data->fBytes, 0, 4);
        // Copied after the patch, so this is what a read-only open has to leave in the file.
        fStored = data->fBytes;
        // Building the database may have left notices. The cases compare only those of their own
        // Open.
        fApp.fNotices.clear();
    }

    std::vector<uint8_t> fStored;
};

// Open does the whole conversion. The two notices come in this order, the file already holds data
// version 5 though the test never commits, and reading goes on with the write descriptor.
TEST_F(StoreHeaderConversionTest, OpeningForWritingConvertsAndCommitsAtOnce) {
    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
    ASSERT_EQ(store->Open(kReadWrite, false), 0);
    EXPECT_EQ(fApp.fNotices, (std::vector<int32_t>{256, 257}));
    EXPECT_EQ(GetU32(Bytes(kPath), 0), 5u);
    EXPECT_EQ(store->GetStream()->GetReadFormat(), store->GetStream()->GetWriteFormat());
    EXPECT_EQ(store->CountObjects(CNeoPersist::kClassId, 0), 0);
}

TEST_F(StoreHeaderConversionTest, OpeningReadOnlyConvertsNothing) {
    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
    ASSERT_EQ(store->Open(kGenericRead, false), 0);
    EXPECT_TRUE(fApp.fNotices.empty());
    EXPECT_EQ(Bytes(kPath), fStored);
    // The file still has the old data version, so its descriptor has to keep saying 4.
    EXPECT_EQ(store->GetStream()->GetReadFormat()->fDataVersion, 4u);
}

}  // namespace
