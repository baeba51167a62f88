// The embedded byte buffer: its stored form beside the owner's record, its file
// space as the bytes change, copies, and the memory count.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/EmbeddedBlob.h"
#include "content/GameDatabase.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/Format.h"
#include "objectdb/lists/RecordFields.h"
#include "objectdb/objects/PersistentMemory.h"
#include "tests/content/GameDatabaseFixture.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

// A number and a buffer, as an action record keeps them.
class BlobHolder : public DescribedPersist<BlobHolder> {
public:
    static constexpr int32_t kClassId = 37;

    // The buffer is told its owner here. Once that owner has a non-zero mark, new bytes take file
    // space as soon as they are set, as the space tests below rely on.
    BlobHolder() : fBytes(this) {}

    // The order of the rows matters twice: SetField takes a row's index, 0 for the number and 1
    // for the buffer, and the stored record holds the number before the buffer's reference.
    static const RecordShape& Record() {
        static constexpr RecordDescription<BlobHolder, 2> kRecord{
            {Long<&BlobHolder::fValue>("fValue", 101), Blob<&BlobHolder::fBytes>("fBytes", 102)}};
        return kRecord;
    }
    static CNeoPersist* New() { return new BlobHolder(); }

    int32_t fValue = 0;
    EmbeddedBlob fBytes;
};

// Each byte is 3 more than the one before, wrapped to 8 bits, so a shifted or shortened copy
// shows. Pattern(13, 7) runs 7, 10, 13 and so on up to 43.
std::vector<uint8_t> Pattern(uint32_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 3);
    return bytes;
}

// Asking for the data pointer counts as a use and makes a stored buffer read its bytes, so a test
// that checks for unread bytes must do so before calling this. A null pointer gives an empty
// vector.
std::vector<uint8_t> BytesOf(EmbeddedBlob& blob) {
    const auto* data = static_cast<const uint8_t*>(blob.GetDataPtr());
    return data != nullptr ? std::vector<uint8_t>(data, data + blob.GetSize()) : std::vector<uint8_t>{};
}

TEST(EmbeddedBlobTest, NewBufferIsEmptyWithAnEightByteReference) {
    const CNeoFormat format(5, 0x501, true, true, true, true, 16, 6, 4, 4, 4);
    EmbeddedBlob blob;
    EXPECT_EQ(blob.GetSize(), 0u);
    EXPECT_EQ(blob.GetDataPtr(), nullptr);
    EXPECT_EQ(blob.Lock(), nullptr);
    EXPECT_EQ(blob.Mark(), 0u);
    EXPECT_EQ(blob.Owner(), nullptr);
    EXPECT_FALSE(blob.fBytes.Purgeable());
    // A buffer takes 8 bytes in the record whatever its size: 4 for the position and 4 for the
    // count. Without a format the length is 0.
    EXPECT_EQ(EmbeddedBlob::StoredLength(&format), 8);
    EXPECT_EQ(EmbeddedBlob::StoredLength(nullptr), 0);
}

TEST(EmbeddedBlobTest, WithoutAStreamNothingHappens) {
    const std::vector<uint8_t> bytes = Pattern(8, 1);
    EmbeddedBlob blob;
    // Bytes are set first, so that a Read that cleared the buffer without a stream would be caught
    // by the last check.
    blob.SetData(bytes.data(), 8);
    blob.Read(nullptr, 102);
    blob.Write(nullptr, 102);
    EXPECT_FALSE(blob.Commit(nullptr, true, true));
    EXPECT_EQ(BytesOf(blob), bytes);
}

// The bytes belong to the buffer, and the memory count follows them exactly.
TEST(EmbeddedBlobTest, MemoryCountFollowsTheBytes) {
    // The count is shared by the whole program and may not start at zero, so each check below is
    // made relative to this value.
    const int32_t before = PersistentMemoryInUse;
    {
        EmbeddedBlob blob;
        const std::vector<uint8_t> bytes = Pattern(100, 2);
        blob.SetData(bytes.data(), 100);
        EXPECT_EQ(PersistentMemoryInUse, before + 100);
        // The 100 old bytes are released and the new block is counted once, at its allocation, not
        // again when it is adopted: 40 remain, not 80.
        blob.AdoptData(EmbeddedBlob::Allocate(40), 40);
        EXPECT_EQ(PersistentMemoryInUse, before + 40);
        {
            // The copy holds a block of its own, so 40 + 40 bytes are counted until the inner
            // scope ends.
            EmbeddedBlob copy(blob);
            EXPECT_EQ(PersistentMemoryInUse, before + 80);
        }
        blob.SetData(nullptr, 0);
        EXPECT_EQ(PersistentMemoryInUse, before);
        // These 24 bytes are left for the destructor to release; the check after the block shows
        // that it does.
        blob.AdoptData(EmbeddedBlob::Allocate(24), 24);
    }
    EXPECT_EQ(PersistentMemoryInUse, before);
}

TEST(EmbeddedBlobTest, CopiesTakeTheBytesAndSelfAssignmentChangesNothing) {
    BlobHolder owner;
    EmbeddedBlob blob(&owner);
    const std::vector<uint8_t> bytes = Pattern(12, 9);
    blob.SetData(bytes.data(), 12);
    // The pointer tells a buffer left in place from one that was released and copied again with
    // equal bytes.
    const void* held = blob.GetDataPtr();

    // Going through a reference keeps compilers from warning about a plain self-assignment.
    EmbeddedBlob& same = blob;
    blob = same;
    EXPECT_EQ(blob.GetDataPtr(), held);
    EXPECT_EQ(BytesOf(blob), bytes);

    // Copy construction takes over the owner as well as the bytes, while the assignment further
    // down leaves the target's own owner, here none, as it was.
    EmbeddedBlob copy(blob);
    EXPECT_EQ(copy.Owner(), &owner);
    EXPECT_NE(copy.GetDataPtr(), held);
    EXPECT_EQ(BytesOf(copy), bytes);

    EmbeddedBlob other;
    other = blob;
    EXPECT_EQ(other.Owner(), nullptr);
    EXPECT_EQ(BytesOf(other), bytes);
    other.Assign(other);
    EXPECT_EQ(BytesOf(other), bytes);
    // Assigning an empty buffer must drop the old bytes rather than keep them.
    other = EmbeddedBlob();
    EXPECT_EQ(other.GetSize(), 0u);
    EXPECT_EQ(other.GetDataPtr(), nullptr);
}

// --- File space while the owner is stored -----------------------------------------

// A stored owner's buffer in a test database that records the file space
// taken and given back. (How the block keeps or moves its space as the count
// changes is the object database's own test.)
class EmbeddedBlobSpaceTest : public testing::Test {
protected:
    // A non-zero mark makes the owner count as stored, so its buffer takes and gives back space
    // without the owner being added to the store.
    EmbeddedBlobSpaceTest() : fScope(&fStore) { fOwner.fMark = 512; }

    // Members are destroyed in reverse order, so the owner and the scope go while the store they
    // use is still there. Keep this order.
    TestObjectStore fStore;
    CurrentDatabaseScope fScope;
    BlobHolder fOwner;
};

TEST_F(EmbeddedBlobSpaceTest, AdoptingNothingEmptiesTheBufferAndGivesItsSpaceBack) {
    const std::vector<uint8_t> bytes = Pattern(16, 4);
    // The space is taken on adoption, before the bytes are filled in: the mark is already set a
    // few lines below.
    fOwner.fBytes.AdoptData(EmbeddedBlob::Allocate(16), 16);
    std::memcpy(fOwner.fBytes.GetDataPtr(), bytes.data(), 16);
    // Kept now because emptying the buffer resets its mark to 0, and the freed extent is checked
    // against the old position.
    const uint32_t mark = fOwner.fBytes.Mark();
    ASSERT_NE(mark, 0u);
    // With a null pointer the count of 16 is ignored and the buffer's size becomes 0, yet the
    // extent given back has the full 16 bytes it held.
    fOwner.fBytes.AdoptData(nullptr, 16);
    EXPECT_EQ(fOwner.fBytes.GetSize(), 0u);
    EXPECT_EQ(fOwner.fBytes.GetDataPtr(), nullptr);
    EXPECT_EQ(fOwner.fBytes.Mark(), 0u);
    EXPECT_EQ(fStore.fFrees, (std::vector<TestObjectStore::Extent>{{mark, 16}}));
}

TEST_F(EmbeddedBlobSpaceTest, CopiesTakeNoSpaceUntilAddedRemovalKeepsTheBytes) {
    const std::vector<uint8_t> bytes = Pattern(16, 4);
    fOwner.fBytes.SetData(bytes.data(), 16);
    // Forgets the owner's own allocation, so that the list stays empty unless the copy takes
    // space.
    fStore.fAllocations.clear();

    // The copy has the same stored owner but starts with mark 0; two buffers sharing one extent
    // would overwrite and free each other's bytes.
    EmbeddedBlob copy(fOwner.fBytes);
    EXPECT_EQ(copy.Mark(), 0u);
    EXPECT_TRUE(fStore.fAllocations.empty());
    copy.AddToFile();
    EXPECT_NE(copy.Mark(), 0u);
    EXPECT_NE(copy.Mark(), fOwner.fBytes.Mark());

    const uint32_t mark = fOwner.fBytes.Mark();
    // Only the file space goes; the bytes stay in memory, which is what lets AddToFile store them
    // again afterwards.
    fOwner.fBytes.RemoveFromFile();
    EXPECT_EQ(fOwner.fBytes.Mark(), 0u);
    EXPECT_EQ(fStore.fFrees, (std::vector<TestObjectStore::Extent>{{mark, 16}}));
    EXPECT_EQ(BytesOf(fOwner.fBytes), bytes);
    fOwner.fBytes.AddToFile();
    EXPECT_NE(fOwner.fBytes.Mark(), 0u);
}

// --- In a database file -------------------------------------------------------------

class EmbeddedBlobFileTest : public GameDatabaseFixture {
protected:
    // Registration gives the store the factory and the record shape it needs to make a BlobHolder
    // again when reading the file.
    EmbeddedBlobFileTest() { RegisterDescribed<BlobHolder>("BlobHolder"); }

    // A file holding one BlobHolder (value 77) with bytes.
    void MakeHolderFile(const std::vector<uint8_t>& bytes) {
        // MakeFile adopts the holder, so it is not deleted here. Its bytes are set while it has no
        // mark, before it is in a store.
        auto* holder = new BlobHolder();
        holder->fValue = 77;
        holder->fBytes.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
        MakeFile(kContentPath, {holder});
    }
    // Reads the memory file directly, past the database, so it shows what was really written. The
    // range must lie inside the file.
    std::vector<uint8_t> FileRange(uint32_t at, uint32_t count) const {
        const std::vector<uint8_t> file = Bytes(kContentPath);
        return std::vector<uint8_t>(file.begin() + at, file.begin() + at + count);
    }

    GameDatabase fDatabase{Path(String(kContentPath))};
};

// The record keeps the position and count; the bytes lie raw at the position
// and are read only when first used.
TEST_F(EmbeddedBlobFileTest, StoredApartFromTheRecordAndReadOnFirstUse) {
    const std::vector<uint8_t> bytes = Pattern(13, 7);
    MakeHolderFile(bytes);
    ASSERT_TRUE(fDatabase.OpenContent(GameDatabase::kModeRead));
    ObjectRef<BlobHolder> holder = FindContent<BlobHolder>(GameStore::kFirstID, &fDatabase);
    ASSERT_FALSE(holder.IsNull());

    const uint32_t mark = holder->fBytes.Mark();
    ASSERT_NE(mark, 0u);
    // The fields begin 6 bytes after the object's mark, with the high byte first: 77 is stored as
    // 0, 0, 0, 77, then come the buffer's position and its count of 13.
    EXPECT_EQ(FileRange(holder->fMark + 6, 12),
              (std::vector<uint8_t>{0, 0, 0, 77, static_cast<uint8_t>(mark >> 24), static_cast<uint8_t>(mark >> 16),
                                    static_cast<uint8_t>(mark >> 8), static_cast<uint8_t>(mark), 0, 0, 0, 13}));
    EXPECT_EQ(FileRange(mark, 13), bytes);
    EXPECT_EQ(holder->StoredLength(fDatabase.ContentStore().GetWriteFormat()), 6 + 4 + 8);

    EXPECT_EQ(holder->fBytes.GetSize(), 13u);
    // Looks at the inner block because GetDataPtr would load it. The size is already known from
    // the record.
    EXPECT_EQ(holder->fBytes.fBytes.Bytes(), nullptr);
    EXPECT_EQ(BytesOf(holder->fBytes), bytes);
}

TEST_F(EmbeddedBlobFileTest, BytesNeverUsedAreWrittenBackUntouched) {
    const std::vector<uint8_t> bytes = Pattern(21, 3);
    MakeHolderFile(bytes);
    ASSERT_TRUE(fDatabase.OpenContent(GameDatabase::kModeReadWrite));
    {
        ObjectRef<BlobHolder> holder = FindContent<BlobHolder>(GameStore::kFirstID, &fDatabase);
        // Only row 0 changes, so the record is written again with a buffer whose bytes were not
        // loaded.
        ASSERT_TRUE(BlobHolder::Record().SetField(*holder.Get(), 0, FieldValue{78, "", {}}));
        fDatabase.CommitContent();
        EXPECT_EQ(holder->fBytes.fBytes.Bytes(), nullptr);
    }
    ASSERT_TRUE(fDatabase.Close());

    // Opening the file again makes the checks see what was stored, not objects left in memory.
    ASSERT_TRUE(fDatabase.OpenContent(GameDatabase::kModeRead));
    ObjectRef<BlobHolder> holder = FindContent<BlobHolder>(GameStore::kFirstID, &fDatabase);
    EXPECT_EQ(holder->fValue, 78);
    EXPECT_EQ(BytesOf(holder->fBytes), bytes);
}

// New bytes of another count move to new space, written at the next commit;
// the record description's row sets and shows them.
TEST_F(EmbeddedBlobFileTest, NewBytesReachTheFileThroughTheRecord) {
    MakeHolderFile(Pattern(8, 1));
    const std::string picture = "a picture of another size";
    ASSERT_TRUE(fDatabase.OpenContent(GameDatabase::kModeReadWrite));
    {
        ObjectRef<BlobHolder> holder = FindContent<BlobHolder>(GameStore::kFirstID, &fDatabase);
        // For a buffer row the value's text carries the bytes. The 25 characters replace 8 bytes.
        ASSERT_TRUE(BlobHolder::Record().SetField(*holder.Get(), 1, FieldValue{0, picture, {}}));
        fDatabase.CommitContent();
    }
    ASSERT_TRUE(fDatabase.Close());

    ASSERT_TRUE(fDatabase.OpenContent(GameDatabase::kModeRead));
    ObjectRef<BlobHolder> holder = FindContent<BlobHolder>(GameStore::kFirstID, &fDatabase);
    EXPECT_EQ(FileRange(holder->fBytes.Mark(), static_cast<uint32_t>(picture.size())),
              std::vector<uint8_t>(picture.begin(), picture.end()));

    // The visitor must answer every kind of field, but this record shows only a number and a
    // buffer, so the other kinds do nothing.
    class Seen : public FieldVisitor {
    public:
        void Number(const FieldInfo&, int64_t value) override { fNumber = value; }
        void Text(const FieldInfo&, std::string_view) override {}
        void Numbers(const FieldInfo&, std::span<const int32_t>) override {}
        void Ids(const FieldInfo&, std::span<const int32_t>) override {}
        void Bytes(const FieldInfo&, std::span<const uint8_t> bytes) override { fBytes.assign(bytes.begin(), bytes.end()); }
        int64_t fNumber = 0;
        std::string fBytes;
    } seen;
    BlobHolder::Record().Show(*holder.Get(), seen);
    // Setting the buffer's row left the number as it was stored.
    EXPECT_EQ(seen.fNumber, 77);
    EXPECT_EQ(seen.fBytes, picture);
}

}  // namespace
