/*
 * Checks how RiffFile writes and walks nested, size-prefixed chunks, and how the buffer it shows
 * callers through an MMIOINFO record stays in step with the file position. Expected bytes come
 * from small helpers, so reader and writer are both held against bytes RiffFile did not make. The
 * files lie on a temporary drive and are opened by drive-letter path or through a FileAccess that
 * the fixture keeps. Damaged files and refused buffer calls run from tables. Direct buffer use has
 * a fixed order: take the record, move pchNext, mark changes dirty, hand the record back.
 */
#include "platform/RiffFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/FileAccess.h"
#include "tests/core/TempDrives.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

Path P(const char* text) { return Path(String(text)); }

// Builds a size field as chunk headers store it, lowest byte first whatever the host's byte order:
// 300 is 0x0000012C and becomes 2C 01 00 00.
std::string Le32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = char(uint8_t(value >> (8 * i)));
    return bytes;
}

// The size counts the data alone, not the 8 header bytes. No pad is added: a caller with odd-sized
// data appends the zero byte itself, so that it counts towards the parent.
std::string Chunk(const std::string& id, const std::string& data) { return id + Le32(uint32_t(data.size())) + data; }

class RiffFileTest : public testing::Test {
protected:
    void SetUp() override {
        // c is the host directory behind C:, so a file written at c / "T.RIF" opens as C:\T.RIF. A
        // failed assertion here keeps GoogleTest from running the test body.
        c = drives.Mount('C');
        ASSERT_FALSE(c.empty());
    }

    // A "RIFF" form "TEST" holding a "LIST" "INFO" of an odd-sized "name" and a
    // "data" chunk, then an odd-sized "tail" chunk that ends the file (its pad
    // byte the file's last); every size left for Ascend to settle.
    void WriteSample(RiffFile& riff) {
        // The id is left at 0 because kCreateRiff and kCreateList make CreateChunk supply RIFF or
        // LIST; the third field is the form or list type.
        RiffChunkInfo form{0, 0, RiffFile::FourCC("TEST")};
        ASSERT_TRUE(riff.CreateChunk(&form, RiffFile::kCreateRiff));
        RiffChunkInfo list{0, 0, RiffFile::FourCC("INFO")};
        ASSERT_TRUE(riff.CreateChunk(&list, RiffFile::kCreateList));
        RiffChunkInfo name{RiffFile::FourCC("name")};
        ASSERT_TRUE(riff.CreateChunk(&name, 0));
        ASSERT_EQ(riff.Write("kestr", 5), 5);
        // Five bytes were written, so Ascend adds a zero byte to reach an even offset while the
        // size field stays 5.
        ASSERT_TRUE(riff.Ascend(&name));
        RiffChunkInfo data{RiffFile::FourCC("data")};
        ASSERT_TRUE(riff.CreateChunk(&data, 0));
        ASSERT_EQ(riff.Write("\x01\x02\x03\x04", 4), 4);
        ASSERT_TRUE(riff.Ascend(&data));
        // Chunks are closed from the inside out: the list's size counts both children and the pad
        // between them, so these must be in place first.
        ASSERT_TRUE(riff.Ascend(&list));
        RiffChunkInfo tail{RiffFile::FourCC("tail")};
        ASSERT_TRUE(riff.CreateChunk(&tail, 0));
        ASSERT_EQ(riff.Write("zzz", 3), 3);
        ASSERT_TRUE(riff.Ascend(&tail));
        ASSERT_TRUE(riff.Ascend(&form));
    }

    // A pad byte is outside its own chunk's size but inside the parent's. The list therefore holds
    // 4 + 13 + 1 + 12 = 30 bytes and the form 4 + 38 + 12 = 54, which with the form's own header
    // makes a file of 62.
    static std::string SampleBytes() {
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
    FileAccess access;
};

TEST_F(RiffFileTest, WrittenChunksSettleTheirSizesAndPadsAndReadBackNested) {
    {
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
    // The size is 62 - 8 = 54. The data offset points at the form type, which counts as the first
    // four bytes of the data.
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
    // The list can be ascended without ascending data first: the target follows from the list's
    // own offset and size, 20 + 30 = 50, where the header of tail begins.
    ASSERT_TRUE(riff.Ascend(&list));
    RiffChunkInfo next;
    ASSERT_TRUE(riff.Descend(&next, &form, 0));
    EXPECT_EQ(next.ckid, RiffFile::FourCC("tail"));
    // The data of tail begins at 58 in a file of 62 bytes. Read is not bounded by the chunk's size
    // of 3, so the pad byte comes back as well.
    EXPECT_EQ(riff.Read(read, 8), 4) << "a read answers what the file holds (the pad byte last), no more";
}

TEST_F(RiffFileTest, ASearchStaysInsideItsParentAndSkipsOddChunksWithTheirPad) {
    Holding(SampleBytes());
    RiffFile riff(access);
    RiffChunkInfo form;
    ASSERT_TRUE(riff.Descend(&form, nullptr, 0));
    RiffChunkInfo list;
    ASSERT_TRUE(riff.Descend(&list, &form, 0));
    const int32_t inside = riff.Seek(0, RiffFile::kFromCurrent);

    RiffChunkInfo tail{RiffFile::FourCC("tail")};
    EXPECT_FALSE(riff.Descend(&tail, &list, RiffFile::kFindChunk));
    EXPECT_EQ(riff.Seek(0, RiffFile::kFromCurrent), inside) << "a failed search leaves the position";
    EXPECT_TRUE(riff.Descend(&tail, &form, RiffFile::kFindChunk)) << "the same search in the outer chunk";

    riff.Seek(inside, RiffFile::kFromStart);
    RiffChunkInfo data{RiffFile::FourCC("data")};
    ASSERT_TRUE(riff.Descend(&data, &list, RiffFile::kFindChunk));
    // The position inside is 24, past the list's type. The header and five bytes of name, its pad
    // and the header of data lead to 46. Without the step over the pad, the search would look for
    // a header one byte early.
    EXPECT_EQ(data.dwDataOffset, uint32_t(inside) + 8 + 5 + 1 + 8);
}

// One broken file and the flags of the descent that must refuse it. The name becomes part of the
// test's name, so it must be unique and free of spaces and punctuation.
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
    RiffChunkInfo chunk{RiffFile::FourCC("data"), 0, RiffFile::FourCC("TEST")};
    EXPECT_FALSE(riff.Descend(&chunk, nullptr, GetParam().flags));
    EXPECT_EQ(riff.Seek(0, RiffFile::kFromCurrent), 0);
}

// The same files met with a buffer already filled: the search still refuses
// them and leaves the caller where it was.
TEST_P(RiffDamagedTest, IsRefusedWhileTheBufferHoldsBytes) {
    Holding(GetParam().bytes);
    RiffFile riff(access);
    // Three bytes are fewer than the 8 of a chunk header, so no single fill of this buffer can
    // hold a whole header.
    ASSERT_EQ(riff.SetBuffer(nullptr, 3, 0), 0u);
    MMIOINFO info;
    // The result is not checked because the empty file gives Advance nothing to read. In the other
    // cases the buffer is filled from offset 0.
    riff.Advance(&info, RiffFile::kRead);
    RiffChunkInfo chunk{RiffFile::FourCC("data"), 0, RiffFile::FourCC("TEST")};
    EXPECT_FALSE(riff.Descend(&chunk, nullptr, GetParam().flags));
    EXPECT_EQ(riff.Seek(0, RiffFile::kFromCurrent), 0);
}

// The cases break the walk in different places. HeaderCutShort reaches the file as five bytes,
// since its literal ends at the first zero byte. SizePastTheEnd claims 100 bytes where 4 follow,
// and 0xFFFFFFF0 would be -16 if taken as a signed number. FormTypeMissing has 2 bytes of data
// where a type needs 4. In SkippedChunkRunsOff the wanted chunk is there, but the size of junk in
// front of it leads far beyond the file, so the search must stop.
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
    // The list ends at offset 24 and the file at 40. The child's data starts at 20 and would end
    // at 32, still inside the file, so the refusal has to come from the parent's bound.
    EXPECT_FALSE(riff.Descend(&child, &list, 0));
}

TEST_F(RiffFileTest, ReadsSeeksAndWritesAnswerAsTheFileCallsDo) {
    Holding(Chunk("data", "abcdef"));
    RiffFile riff(access);
    EXPECT_EQ(riff.Read(nullptr, 4), 0);
    EXPECT_EQ(riff.Seek(0, RiffFile::kFromCurrent), 0) << "a null buffer reads nothing";
    EXPECT_EQ(riff.Seek(3, 7), 3) << "an unknown origin seeks from the start";
    EXPECT_EQ(riff.Seek(-2, RiffFile::kFromEnd), 12);
    EXPECT_EQ(riff.Seek(-20, RiffFile::kFromCurrent), -1);
    EXPECT_EQ(riff.Seek(0, RiffFile::kFromCurrent), 12) << "a seek before the start leaves the position";
    char buffer[16];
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
    ASSERT_TRUE(riff.OpenOnHandle(other, RiffFile::kAllocBuf));
    EXPECT_TRUE(access.IsOpen());
    riff.Close();
    EXPECT_FALSE(riff.IsOpen());
    ASSERT_TRUE(other.IsOpen());
    char bytes[4];
    EXPECT_TRUE(other.ReadAt(bytes, 4, 8));
    EXPECT_EQ(std::string(bytes, 4), "wxyz");
}

TEST_F(RiffFileTest, AFailedOpenLeavesTheObjectClosed) {
    Holding(Chunk("data", "abcd"));
    RiffFile riff(access);
    // A failed Open does not fall back to the file held before: riff ends up with neither, while
    // access stays open for its owner.
    EXPECT_FALSE(riff.Open(P("C:\\MISSING.RIF"), RiffFile::kRead));
    EXPECT_FALSE(riff.IsOpen());
    EXPECT_TRUE(access.IsOpen());
    RiffChunkInfo chunk;
    EXPECT_FALSE(riff.Descend(&chunk, nullptr, 0));
    EXPECT_FALSE(riff.Descend(nullptr, nullptr, 0));
    EXPECT_FALSE(riff.CreateChunk(&chunk, 0));
}

// Reads count bytes through the buffer from the caller's position, advancing
// whenever it runs dry; hands the position back afterwards.
std::string ReadThroughBuffer(RiffFile& riff, size_t count, int* advances) {
    MMIOINFO info;
    EXPECT_EQ(riff.GetInfo(&info), 0u);
    std::string bytes;
    while (bytes.size() < count) {
        // When pchNext meets pchEndRead, the bytes at hand are used up. A failing Advance ends the
        // loop, so the result can be shorter than count, as it is at the end of the file.
        if (info.pchNext == info.pchEndRead) {
            if (riff.Advance(&info, RiffFile::kRead) != 0) break;
            ++*advances;
        }
        // Takes the smaller of what is still wanted and what the buffer holds, so pchNext stays
        // within the bytes read; SetInfo refuses a record that goes beyond them.
        const size_t take = std::min(count - bytes.size(), size_t(info.pchEndRead - info.pchNext));
        bytes.append(info.pchNext, take);
        info.pchNext += take;
    }
    EXPECT_EQ(riff.SetInfo(&info), 0u);
    return bytes;
}

TEST_F(RiffFileTest, ASmallBufferReadsAcrossAChunkBoundaryAndHandsThePositionBack) {
    Holding(Chunk("abcd", "01234") + std::string(1, '\0') + Chunk("next", "wxyz"));
    RiffFile riff(access);
    ASSERT_EQ(riff.SetBuffer(nullptr, 4, 0), 0u);
    RiffChunkInfo first{RiffFile::FourCC("abcd")};
    ASSERT_TRUE(riff.Descend(&first, nullptr, RiffFile::kFindChunk));

    // Descend leaves the position at 8, so the fills start at 8, 12 and 16. Ten bytes end at 18,
    // two into the third fill, which gives the offset and pointer distance checked below.
    int advances = 0;
    EXPECT_EQ(ReadThroughBuffer(riff, 10, &advances), "01234" + std::string(1, '\0') + "next");
    EXPECT_EQ(advances, 3) << "ten bytes through a buffer of four";
    MMIOINFO info;
    ASSERT_EQ(riff.GetInfo(&info), 0u);
    EXPECT_EQ(info.lBufOffset, 16);
    EXPECT_EQ(info.pchNext - info.pchBuffer, 2);
    EXPECT_EQ(riff.Seek(0, RiffFile::kFromCurrent), 18) << "the caller's position is the buffer's";

    // The chunk calls start where the buffer left off.
    riff.Seek(14, RiffFile::kFromStart);
    EXPECT_EQ(ReadThroughBuffer(riff, 0, &advances), "");
    RiffChunkInfo next;
    ASSERT_TRUE(riff.Descend(&next, nullptr, 0));
    EXPECT_EQ(next.ckid, RiffFile::FourCC("next"));
    EXPECT_EQ(ReadThroughBuffer(riff, 8, &advances), "wxyz") << "the buffer stops at the end of the file";
    ASSERT_EQ(riff.GetInfo(&info), 0u);
    EXPECT_EQ(riff.Advance(&info, RiffFile::kRead), RiffFile::kErrCannotRead);
    EXPECT_EQ(info.pchNext, info.pchEndRead) << "nothing to read past the end";
}

TEST_F(RiffFileTest, BytesWrittenIntoTheBufferReachTheFileOnFlushAndInsideTheirChunk) {
    char buffer[5];
    MMIOINFO record;
    record.pchBuffer = buffer;
    record.cchBuffer = int32_t(sizeof buffer);
    {
        RiffFile riff;
        ASSERT_TRUE(riff.Open(P("C:\\W.RIF"), RiffFile::kCreate | RiffFile::kReadWrite, &record));
        EXPECT_EQ(record.wErrorRet, 0u);
        RiffChunkInfo data{RiffFile::FourCC("data")};
        ASSERT_TRUE(riff.CreateChunk(&data, 0));

        MMIOINFO info;
        ASSERT_EQ(riff.GetInfo(&info), 0u);
        ASSERT_EQ(info.pchBuffer, buffer);
        for (char byte : std::string("hello world")) {
            // pchEndWrite bounds writing as pchEndRead bounds reading. The dirty flag has to be
            // set before Advance, since it says that the buffer holds bytes to save before moving
            // on. Eleven bytes through a buffer of five need at least two such moves.
            if (info.pchNext == info.pchEndWrite) {
                info.dwFlags |= RiffFile::kBufferDirty;
                ASSERT_EQ(riff.Advance(&info, RiffFile::kWrite), 0u);
            }
            *info.pchNext++ = byte;
        }
        // The bytes placed since the last Advance are not yet marked, so the flag is set once more
        // before SetInfo hands them over for Flush.
        info.dwFlags |= RiffFile::kBufferDirty;
        ASSERT_EQ(riff.SetInfo(&info), 0u);
        ASSERT_EQ(riff.Flush(RiffFile::kEmptyBuf), 0u);
        // The size field still holds 0, because Flush saves data and does not settle chunks.
        // Ascend then fills in 11 and pads the odd length, for 8 + 11 + 1 = 20 bytes in the file.
        EXPECT_EQ(TempDrives::ReadAll(c / "W.RIF"), "data" + Le32(0) + "hello world");

        ASSERT_TRUE(riff.Ascend(&data));
        EXPECT_EQ(data.cksize, 11u);
    }
    EXPECT_EQ(TempDrives::ReadAll(c / "W.RIF"), Chunk("data", "hello world") + std::string(1, '\0'));

    // Read back through an allocated buffer, with the path as plain text.
    RiffFile riff;
    MMIOINFO sized;
    // A length without a pointer asks Open to allocate a buffer of that size.
    sized.cchBuffer = 3;
    ASSERT_TRUE(riff.Open(String("C:\\W.RIF"), RiffFile::kRead, &sized));
    MMIOINFO info;
    ASSERT_EQ(riff.GetInfo(&info), 0u);
    EXPECT_EQ(info.cchBuffer, 3);
    int advances = 0;
    riff.Seek(8, RiffFile::kFromStart);
    EXPECT_EQ(ReadThroughBuffer(riff, 11, &advances), "hello world");
}

TEST_F(RiffFileTest, AWriteLeftInTheBufferIsNotLostWhenTheFileCloses) {
    TempDrives::Write(c / "D.RIF", "abcdef");
    {
        RiffFile riff;
        ASSERT_TRUE(riff.Open(P("C:\\D.RIF"), RiffFile::kReadWrite | RiffFile::kAllocBuf));
        MMIOINFO info;
        ASSERT_EQ(riff.Advance(&info, RiffFile::kRead), 0u);
        EXPECT_EQ(info.cchBuffer, RiffFile::kDefaultBuffer);
        // Changes a byte in place while pchNext stays at the start. The dirty flag, not the
        // distance pchNext has moved, marks the buffer for saving, and the file keeps its length
        // of six.
        info.pchNext[2] = 'X';
        info.dwFlags |= RiffFile::kBufferDirty;
        // No Flush follows, so the change has to be written back when riff is destroyed at the end
        // of the block.
        ASSERT_EQ(riff.SetInfo(&info), 0u);
    }
    EXPECT_EQ(TempDrives::ReadAll(c / "D.RIF"), "abXdef");
}

struct BufferErrorCase {
    const char* name;
    std::function<uint32_t(RiffFile&)> call;
    uint32_t error;
};

class RiffBufferErrorTest : public RiffFileTest, public testing::WithParamInterface<BufferErrorCase> {};

// Each call is refused with its error, and the file still reads afterwards.
TEST_P(RiffBufferErrorTest, AnswersItsError) {
    Holding(Chunk("data", "abcdef"));
    RiffFile riff(access);
    EXPECT_EQ(GetParam().call(riff), GetParam().error);
    char bytes[4] = {};
    riff.Seek(8, RiffFile::kFromStart);
    EXPECT_EQ(riff.Read(bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), "abcd");
}

char gForeign[8];

INSTANTIATE_TEST_SUITE_P(
    Calls, RiffBufferErrorTest,
    testing::Values(
        BufferErrorCase{"SetBufferFlags", [](RiffFile& r) { return r.SetBuffer(nullptr, 16, 1); },
                        RiffFile::kErrInvalidFlag},
        BufferErrorCase{"AdvanceFlags", [](RiffFile& r) { return r.Advance(nullptr, 7); }, RiffFile::kErrInvalidFlag},
        BufferErrorCase{"FlushFlags", [](RiffFile& r) { return r.Flush(RiffFile::kWrite); },
                        RiffFile::kErrInvalidFlag},
        BufferErrorCase{"CallersBufferOfNoBytes", [](RiffFile& r) { return r.SetBuffer(gForeign, 0, 0); },
                        RiffFile::kErrInvalidParam},
        BufferErrorCase{"NegativeLength", [](RiffFile& r) { return r.SetBuffer(nullptr, -1, 0); },
                        RiffFile::kErrInvalidParam},
        BufferErrorCase{"TooLargeToAllocate",
                        [](RiffFile& r) { return r.SetBuffer(nullptr, RiffFile::kLargestBuffer + 1, 0); },
                        RiffFile::kErrOutOfMemory},
        BufferErrorCase{"AdvanceUnbuffered",
                        [](RiffFile& r) {
                            // A length of 0 without a pointer turns buffering off.
                            r.SetBuffer(nullptr, 0, 0);
                            return r.Advance(nullptr, RiffFile::kRead);
                        },
                        RiffFile::kErrUnbuffered},
        BufferErrorCase{"AdvancePastTheEnd",
                        [](RiffFile& r) {
                            // No SetBuffer comes first, so this also shows that a RiffFile made
                            // over a FileAccess starts out buffered: otherwise the answer would be
                            // kErrUnbuffered.
                            r.Seek(0, RiffFile::kFromEnd);
                            return r.Advance(nullptr, RiffFile::kRead);
                        },
                        RiffFile::kErrCannotRead},
        BufferErrorCase{"NextPastTheBuffer",
                        [](RiffFile& r) {
                            MMIOINFO info;
                            r.SetBuffer(nullptr, 4, 0);
                            r.Advance(&info, RiffFile::kRead);
                            info.pchNext = info.pchBuffer + 5;
                            return r.SetInfo(&info);
                        },
                        RiffFile::kErrInvalidParam},
        BufferErrorCase{"NextPastTheBytesRead",
                        [](RiffFile& r) {
                            MMIOINFO info;
                            r.SetBuffer(nullptr, 32, 0);
                            r.Advance(&info, RiffFile::kRead);
                            // The file has 14 bytes, so the 32-byte buffer is only partly filled.
                            // Offset 15 lies inside the buffer but beyond the bytes read, and the
                            // record is not marked dirty.
                            info.pchNext = info.pchEndRead + 1;
                            return r.SetInfo(&info);
                        },
                        RiffFile::kErrInvalidParam},
        BufferErrorCase{"ForeignRecord",
                        [](RiffFile& r) {
                            MMIOINFO info;
                            info.pchBuffer = info.pchNext = gForeign;
                            return r.Advance(&info, RiffFile::kRead);
                        },
                        RiffFile::kErrInvalidParam},
        BufferErrorCase{"NullRecord", [](RiffFile& r) { return r.GetInfo(nullptr); }, RiffFile::kErrInvalidParam},
        BufferErrorCase{"ClosedFile",
                        [](RiffFile&) {
                            RiffFile closed;
                            MMIOINFO info;
                            return closed.Advance(&info, RiffFile::kRead) | closed.GetInfo(&info) |
                                   closed.SetBuffer(nullptr, 4, 0) | closed.Flush(0);
                        },
                        RiffFile::kErrInvalidHandle}),
    [](const testing::TestParamInfo<BufferErrorCase>& info) { return std::string(info.param.name); });

TEST_F(RiffFileTest, ADirtyBufferOverAReadOnlyFileFailsClearlyOnEveryWayOut) {
    Holding(Chunk("data", "abcdef"));
    RiffFile riff(access);
    MMIOINFO info;
    ASSERT_EQ(riff.Advance(&info, RiffFile::kRead), 0u);
    // The buffer can be altered although access was opened for reading; the conflict shows when
    // the change has to be saved.
    info.pchNext[0] = 'X';
    info.dwFlags |= RiffFile::kBufferDirty;
    ASSERT_EQ(riff.SetInfo(&info), 0u);
    EXPECT_EQ(riff.Flush(0), RiffFile::kErrCannotWrite);
    // The failed Flush leaves the buffer dirty, so later steps that need it saved fail too:
    // Advance with the write error, Read with -1.
    EXPECT_EQ(riff.Advance(&info, RiffFile::kRead), RiffFile::kErrCannotWrite);
    char bytes[4];
    EXPECT_EQ(riff.Read(bytes, 4), -1) << "the file's bytes and the buffer's disagree";
    riff.Close();
    EXPECT_EQ(TempDrives::ReadAll(c / "T.RIF"), Chunk("data", "abcdef"));
}

TEST_F(RiffFileTest, OpenWithABufferRecordAnswersItsErrorInTheRecord) {
    TempDrives::Write(c / "O.RIF", Chunk("data", "abcd"));
    char buffer[4];
    MMIOINFO none;
    none.pchBuffer = buffer;
    RiffFile riff;
    EXPECT_FALSE(riff.Open(P("C:\\O.RIF"), RiffFile::kRead, &none));
    EXPECT_EQ(none.wErrorRet, RiffFile::kErrInvalidParam) << "a caller's buffer of no bytes";
    EXPECT_FALSE(riff.IsOpen());
    MMIOINFO missing;
    EXPECT_FALSE(riff.Open(P("C:\\MISSING.RIF"), RiffFile::kRead, &missing));
    EXPECT_EQ(missing.wErrorRet, RiffFile::kErrCannotOpen);

    // With neither pointer nor length in the record the file opens unbuffered, unlike a RiffFile
    // made over a FileAccess.
    MMIOINFO plain;
    ASSERT_TRUE(riff.Open(P("C:\\O.RIF"), RiffFile::kRead, &plain));
    MMIOINFO info;
    ASSERT_EQ(riff.GetInfo(&info), 0u);
    EXPECT_EQ(info.pchBuffer, nullptr) << "no buffer asked for";
    EXPECT_EQ(info.fccIOProc, RiffFile::FourCC("DOS "));
    EXPECT_EQ(riff.SendMessage(RiffFile::kMsgSeek, 8, RiffFile::kFromStart), 8);
    EXPECT_EQ(riff.SendMessage(0x8000, 1, 2), 0) << "a message the file procedure does not know";
    EXPECT_EQ(riff.Seek(0, RiffFile::kFromCurrent), 8);
}

}  // namespace
