/*
 * Checks RiffFile by writing a nested sample and comparing it byte for byte, then by searching
 * sound and damaged files. Le32 and Chunk build the expected bytes without RiffFile, so a mistake
 * shared by its writer and reader still shows. Most reading tests call Holding first, which writes
 * the bytes and opens them in the fixture's FileAccess, and then build a RiffFile on that open
 * file. Descend enters a chunk, Ascend leaves it, and the position they leave behind decides what
 * the next call sees.
 */
#include "media/RiffFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/FileAccess.h"
#include "tests/core/TempDrives.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

Path P(const char* text) { return Path(String(text)); }

// Puts the low byte first, as RIFF sizes are stored: 100 becomes 64 00 00 00 in hex.
std::string Le32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = char(uint8_t(value >> (8 * i)));
    return bytes;
}

// The size counts the data alone. No pad byte is added, so callers append one after odd-sized
// data.
std::string Chunk(const std::string& id, const std::string& data) { return id + Le32(uint32_t(data.size())) + data; }

class RiffFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The same folder is reached in two ways: through c with the host's file calls, and as C:
        // through the code under test.
        c = drives.Mount('C');
        ASSERT_FALSE(c.empty());
    }

    // A "RIFF" form "TEST" holding a "LIST" "INFO" of an odd-sized "name" and a
    // "data" chunk, then an odd-sized "tail" chunk that ends the file (its pad
    // byte the file's last); every size left for Ascend to settle.
    void WriteSample(RiffFile& riff) {
        // For RIFF and LIST chunks the third field carries the form or list type; plain chunks
        // below set only the id.
        RiffChunkInfo form{0, 0, RiffFile::FourCC("TEST")};
        ASSERT_TRUE(riff.CreateChunk(&form, RiffFile::kCreateRiff));
        RiffChunkInfo list{0, 0, RiffFile::FourCC("INFO")};
        ASSERT_TRUE(riff.CreateChunk(&list, RiffFile::kCreateList));
        RiffChunkInfo name{RiffFile::FourCC("name")};
        ASSERT_TRUE(riff.CreateChunk(&name, 0));
        ASSERT_EQ(riff.Write("kestr", 5), 5);
        // Chunks are closed from the innermost outwards. This one holds 5 bytes, so a pad byte has
        // to follow before the next chunk starts.
        ASSERT_TRUE(riff.Ascend(&name));
        RiffChunkInfo data{RiffFile::FourCC("data")};
        ASSERT_TRUE(riff.CreateChunk(&data, 0));
        ASSERT_EQ(riff.Write("\x01\x02\x03\x04", 4), 4);
        ASSERT_TRUE(riff.Ascend(&data));
        ASSERT_TRUE(riff.Ascend(&list));
        RiffChunkInfo tail{RiffFile::FourCC("tail")};
        ASSERT_TRUE(riff.CreateChunk(&tail, 0));
        ASSERT_EQ(riff.Write("zzz", 3), 3);
        ASSERT_TRUE(riff.Ascend(&tail));
        ASSERT_TRUE(riff.Ascend(&form));
    }

    static std::string SampleBytes() {
        // A pad byte is left out of its own chunk's size but counted in the parent's: 4 + (8 + 5)
        // + 1 + (8 + 4) makes a list of 30 bytes.
        const std::string list = "INFO" + Chunk("name", "kestr") + std::string(1, '\0') + Chunk("data", "\x01\x02\x03\x04");
        return Chunk("RIFF", "TEST" + Chunk("LIST", list) + Chunk("tail", "zzz") + std::string(1, '\0'));
    }

    // The file holds these bytes, opened for reading through a FileAccess.
    void Holding(const std::string& bytes) {
        TempDrives::Write(c / "T.RIF", bytes);
        ASSERT_TRUE(access.Open(P("C:\\T.RIF"), FileAccess::kRead));
    }

    TempDrives drives;
    fs::path c;
    // Declared after drives, so it is destroyed before the drive that holds its file.
    FileAccess access;
};

TEST_F(RiffFileTest, WrittenChunksSettleTheirSizesAndPadsAndReadBackNested) {
    {
        // The writer is destroyed at the end of this block, before the file is read back from
        // disk.
        RiffFile riff;
        ASSERT_TRUE(riff.Open(P("C:\\S.RIF"), RiffFile::kCreate | RiffFile::kReadWrite));
        WriteSample(riff);
    }
    ASSERT_EQ(TempDrives::ReadAll(c / "S.RIF"), SampleBytes());

    RiffFile riff(P("C:\\S.RIF"));
    ASSERT_TRUE(riff.IsOpen());
    RiffChunkInfo form{0, 0, RiffFile::FourCC("TEST")};
    ASSERT_TRUE(riff.Descend(&form, nullptr, RiffFile::kFindRiff));
    EXPECT_EQ(form.ckid, RiffFile::FourCC("RIFF"));
    // The sample is 62 bytes long and the size leaves out the 8 of id and size, which gives 54.
    EXPECT_EQ(form.cksize, SampleBytes().size() - 8);
    EXPECT_EQ(form.dwDataOffset, 8u);
    RiffChunkInfo list{0, 0, RiffFile::FourCC("INFO")};
    ASSERT_TRUE(riff.Descend(&list, &form, RiffFile::kFindList));
    RiffChunkInfo data{RiffFile::FourCC("data")};
    ASSERT_TRUE(riff.Descend(&data, &list, RiffFile::kFindChunk));
    ASSERT_EQ(data.cksize, 4u);
    char read[8] = {};
    EXPECT_EQ(riff.Read(read, int32_t(data.cksize)), 4);
    EXPECT_EQ(std::string(read, 4), "\x01\x02\x03\x04");
    // Leaves the list from inside its data chunk and moves past the whole list, so the next
    // descent meets the tail.
    ASSERT_TRUE(riff.Ascend(&list));
    RiffChunkInfo next;
    // With no search flag, Descend takes whichever chunk comes next.
    ASSERT_TRUE(riff.Descend(&next, &form, 0));
    EXPECT_EQ(next.ckid, RiffFile::FourCC("tail"));
    // Read is not held to the chunk's size: the tail has 3 data bytes, yet the pad is returned
    // too.
    EXPECT_EQ(riff.Read(read, 8), 4) << "a read answers what the file holds (the pad byte last), no more";
}

TEST_F(RiffFileTest, ASearchStaysInsideItsParentAndSkipsOddChunksWithTheirPad) {
    Holding(SampleBytes());
    RiffFile riff(access);
    RiffChunkInfo form;
    ASSERT_TRUE(riff.Descend(&form, nullptr, 0));
    RiffChunkInfo list;
    ASSERT_TRUE(riff.Descend(&list, &form, 0));
    // This is offset 24: 8 of RIFF header, 4 of form type, 8 of LIST header and 4 of list type.
    const int32_t inside = riff.Seek(0, RiffFile::kFromCurrent);

    RiffChunkInfo tail{RiffFile::FourCC("tail")};
    // The tail lies in the form after the list, so a search bounded by the list must not reach it.
    EXPECT_FALSE(riff.Descend(&tail, &list, RiffFile::kFindChunk));
    EXPECT_EQ(riff.Seek(0, RiffFile::kFromCurrent), inside) << "a failed search leaves the position";
    EXPECT_TRUE(riff.Descend(&tail, &form, RiffFile::kFindChunk)) << "the same search in the outer chunk";

    // The search that succeeded moved the position to the tail, so it is put back at the start of
    // the list's chunks.
    riff.Seek(inside, RiffFile::kFromStart);
    RiffChunkInfo data{RiffFile::FourCC("data")};
    ASSERT_TRUE(riff.Descend(&data, &list, RiffFile::kFindChunk));
    // Adds up the name chunk's header, its 5 bytes and pad, then the data chunk's own header: 24 +
    // 22 = 46.
    EXPECT_EQ(data.dwDataOffset, uint32_t(inside) + 8 + 5 + 1 + 8);
}

struct DamagedCase {
    const char* name;
    std::string bytes;
    uint32_t flags;
};

class RiffDamagedTest : public RiffFileTest, public testing::WithParamInterface<DamagedCase> {};

// Each file is refused at its first descent, and the position stays at the start.
TEST_P(RiffDamagedTest, IsRefusedWithoutMovingOn) {
    Holding(GetParam().bytes);
    RiffFile riff(access);
    // The id matters to the rows that search with kFindChunk; rows with no flag try the first
    // chunk whatever its id.
    RiffChunkInfo chunk{RiffFile::FourCC("data"), 0, RiffFile::FourCC("TEST")};
    EXPECT_FALSE(riff.Descend(&chunk, nullptr, GetParam().flags));
    EXPECT_EQ(riff.Seek(0, RiffFile::kFromCurrent), 0);
}

// The rows cover a header under 8 bytes, a claim of 100 bytes where 4 exist, a size that would be
// negative as a signed number, and a form with 2 bytes where its type needs 4. In the last row
// substr keeps just the id of the junk chunk, whose false size must stop the search before the
// sound data chunk behind it.
INSTANTIATE_TEST_SUITE_P(
    Files, RiffDamagedTest,
    testing::Values(DamagedCase{"Empty", "", 0}, DamagedCase{"HeaderCutShort", "RIFF\x10\0", 0},
                    DamagedCase{"SizePastTheEnd", "data" + Le32(100) + "abcd", RiffFile::kFindChunk},
                    DamagedCase{"HugeSize", "data" + Le32(0xFFFFFFF0u) + "abcd", 0},
                    DamagedCase{"FormTypeMissing", "RIFF" + Le32(2) + "TE", 0},
                    DamagedCase{"SkippedChunkRunsOff", Chunk("junk", "x").substr(0, 4) + Le32(0x7FFFFFFF) +
                                                           Chunk("data", "abcd"),
                                RiffFile::kFindChunk}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(RiffFileTest, AChildRunningPastItsParentIsRefused) {
    // The child claims 12 bytes; its parent holds only 4 of them.
    Holding(Chunk("LIST", "INFO" + std::string("data") + Le32(12) + "abcd") + Chunk("more", "12345678"));
    RiffFile riff(access);
    RiffChunkInfo list;
    ASSERT_TRUE(riff.Descend(&list, nullptr, 0));
    RiffChunkInfo child;
    // From the child's data on, the file still holds 20 bytes, so only the parent's end can refuse
    // the 12 it claims.
    EXPECT_FALSE(riff.Descend(&child, &list, 0));
}

TEST_F(RiffFileTest, ReadsSeeksAndWritesAnswerAsTheFileCallsDo) {
    Holding(Chunk("data", "abcdef"));
    RiffFile riff(access);
    EXPECT_EQ(riff.Read(nullptr, 4), 0);
    EXPECT_EQ(riff.Seek(0, RiffFile::kFromCurrent), 0) << "a null buffer reads nothing";
    EXPECT_EQ(riff.Seek(3, 7), 3) << "an unknown origin seeks from the start";
    // The file is 14 bytes long, 8 of header and 6 of data, so two back from the end is 12.
    EXPECT_EQ(riff.Seek(-2, RiffFile::kFromEnd), 12);
    EXPECT_EQ(riff.Seek(-20, RiffFile::kFromCurrent), -1);
    EXPECT_EQ(riff.Seek(0, RiffFile::kFromCurrent), 12) << "a seek before the start leaves the position";
    char buffer[16];
    // Only 2 bytes remain after offset 12, so a request for 16 answers 2.
    EXPECT_EQ(riff.Read(buffer, 16), 2);
    EXPECT_EQ(riff.Write("x", 1), -1) << "the file is open for reading only";
}

TEST_F(RiffFileTest, ClosingOrReopeningOverAFileLeavesThatFileWithItsOwner) {
    Holding(Chunk("data", "abcd"));
    TempDrives::Write(c / "U.RIF", Chunk("next", "wxyz"));
    FileAccess other(P("C:\\U.RIF"), FileAccess::kRead);
    ASSERT_TRUE(other.IsOpen());

    RiffFile riff(access);
    ASSERT_TRUE(riff.IsOpen());
    // Moving to another handle must let go of the first without closing it.
    ASSERT_TRUE(riff.OpenOnHandle(other, RiffFile::kAllocBuf));
    EXPECT_TRUE(access.IsOpen());
    riff.Close();
    EXPECT_FALSE(riff.IsOpen());
    ASSERT_TRUE(other.IsOpen());
    char bytes[4];
    // Offset 8 skips the chunk's id and size.
    EXPECT_TRUE(other.ReadAt(bytes, 4, 8));
    EXPECT_EQ(std::string(bytes, 4), "wxyz");
}

TEST_F(RiffFileTest, AFailedOpenLeavesTheObjectClosed) {
    Holding(Chunk("data", "abcd"));
    RiffFile riff(access);
    // The failed open must also drop the handle riff held before, instead of falling back on it,
    // and leave that file open for its owner.
    EXPECT_FALSE(riff.Open(P("C:\\MISSING.RIF"), RiffFile::kRead));
    EXPECT_FALSE(riff.IsOpen());
    EXPECT_TRUE(access.IsOpen());
    RiffChunkInfo chunk;
    EXPECT_FALSE(riff.Descend(&chunk, nullptr, 0));
    EXPECT_FALSE(riff.Descend(nullptr, nullptr, 0));
    EXPECT_FALSE(riff.CreateChunk(&chunk, 0));
}

}  // namespace
