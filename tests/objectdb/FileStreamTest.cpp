/*
 * Drives a buffered file stream over an in-memory file and checks it from both ends: the bytes and
 * marks the stream answers, and the raw bytes, read counts and write counts of the file beneath
 * it. A test fills the file, opens the stream, lets it work inside Run, which turns a failure into
 * its code, and then compares. Read-aheads and buffered writes draw on a small set of buffers that
 * all streams share, so some tests open several streams, or check that no buffer stays in use.
 * Later groups plan faults on the file, charge block reads to a memory budget, and follow the
 * stream's dealings with its location and database.
 */
#include "objectdb/file/FileStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "tests/objectdb/StreamTestSupport.h"

namespace KESTRO_UNITY_ID {

using kestro::host::FileError;
using Operation = MemoryFileData::Operation;

const uint32_t kTag = kNeoNullTag;

// Test bytes that tell offsets apart. The product alone would repeat every 256 bytes; adding i /
// 256 shifts each further block by one, so offset 0 holds 0, offset 256 holds 1 and offset 1024
// holds 4. A window read from a wrong kilobyte therefore can't pass for the right one.
std::vector<uint8_t> Pattern(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

// Works on fData, the file's contents beneath the stream, so what a test sees there has really
// left the stream's buffers. Fill belongs before OpenStream, because the stream learns the file's
// length when it opens.
class FileStreamTest : public MemoryStreamFixture {
protected:
    // Replaces the file's bytes before the stream opens it.
    void Fill(std::vector<uint8_t> bytes) { fData->fBytes = std::move(bytes); }
    // Counts file operations, not bytes or stream calls. The count runs on through a test, so
    // tests that look at a single step take the value before it and compare the difference.
    uint64_t Reads() const { return fData->Count(Operation::Read); }
    uint64_t Writes() const { return fData->Count(Operation::Write); }
    // Answers 0 when the body ran through, or else the failure's code. A failure leaves the body
    // at the call that raised it, so later lines of the body don't run. An ASSERT that fails
    // inside the body leaves only the body, not the test.
    static int32_t Run(const std::function<void()>& body) { return CNeoFailure::Try(body); }
};

// --- Read-ahead windows ---------------------------------------------------

struct WindowCase {
    const char* name;
    uint32_t fileSize;
    uint32_t mark;
    // Bytes the window should hold. It reaches 4096 bytes past the kilobyte the mark lies in: mark
    // 1000 lies in the kilobyte at 0, so the window ends at 4096 and holds 3096. The file's end
    // cuts it shorter, down to 0 for a mark beyond the end.
    uint32_t loaded;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class PrefetchWindowTest : public FileStreamTest, public testing::WithParamInterface<WindowCase> {};

// Asks for a read-ahead of count 0, which loads up to the window's usual boundary, and then reads
// a field to show that it costs no further file read.
TEST_P(PrefetchWindowTest, LoadsUpToTheBoundaryInOneReadAndServesFieldsFromIt) {
    const WindowCase& c = GetParam();
    Fill(Pattern(c.fileSize));
    CNeoFileStream& stream = OpenStream(kGenericRead);
    const uint64_t before = Reads();
    ASSERT_EQ(Run([&] { stream.Prefetch(c.mark, 0); }), 0);
    // A window with nothing to load must not touch the file, yet the checks below still want it
    // attached, with a loaded count of 0.
    EXPECT_EQ(Reads() - before, c.loaded > 0 ? 1u : 0u);
    ASSERT_NE(stream.fPager.ReadWindow(), nullptr);
    EXPECT_EQ(stream.fPager.ReadWindow()->fLoadedCount, c.loaded);
    EXPECT_EQ(stream.fPager.ReadWindow()->fStartMark, c.mark);
    // The field read below needs four bytes in the window; a window past the file's end has none
    // to serve.
    if (c.loaded < 4) return;
    uint8_t field[4] = {};
    ASSERT_EQ(Run([&] { stream.ReadBytes(field, 4, kTag); }), 0);
    EXPECT_EQ(Reads() - before, 1u) << "the field was not served from the window";
    const std::vector<uint8_t> all = Pattern(c.fileSize);
    EXPECT_EQ(std::vector<uint8_t>(field, field + 4), std::vector<uint8_t>(all.begin() + c.mark, all.begin() + c.mark + 4));
}

INSTANTIATE_TEST_SUITE_P(Windows, PrefetchWindowTest,
                         testing::Values(WindowCase{"InsideABlock", 8192, 1000, 3096},
                                         WindowCase{"OnABoundary", 8192, 2048, 4096},
                                         WindowCase{"CutAtTheEnd", 2000, 1000, 1000},
                                         WindowCase{"PastTheEnd", 2000, 3000, 0}),
                         [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// A window already attached that holds bytes from the new mark on keeps them:
// only what it lacks is read, and it ends up as a fresh load would leave it.
struct ReuseCase {
    // Each case reads on in a 10000 byte file. NextKilobyte, for example: the first window runs
    // from 1000 to 4096, the second must run from 2100 to 2048 + 4096 = 6144, so it holds 4044
    // bytes, and one read fetches what lies past 4096.
    const char* name;
    uint32_t first;    // the window loaded first
    // These bytes move the mark on before the second read-ahead. In BackWithinTheReadBytes the
    // mark stands at 1300 when 1010 is asked for: bytes already delivered are still in the window
    // and count as held.
    uint32_t read;     // bytes read from it before the second
    uint32_t second;   // the window asked for next
    uint32_t loaded;   // the second window's loaded count
    // 0 when the first window already reaches the second one's end, otherwise 1, whether that read
    // fetches the missing tail or, for a mark past the first window, all of it.
    uint64_t reads;    // file reads for the second window
};

void PrintTo(const ReuseCase& c, std::ostream* os) { *os << c.name; }

class WindowReuseTest : public FileStreamTest, public testing::WithParamInterface<ReuseCase> {};

// Loads one window, reads some of it, asks for a second one and checks the buffer's fields, its
// bytes and then the bytes the stream delivers from it.
TEST_P(WindowReuseTest, ReadsOnlyWhatTheWindowLacks) {
    const ReuseCase& c = GetParam();
    const std::vector<uint8_t> all = Pattern(10000);
    Fill(all);
    CNeoFileStream& stream = OpenStream(kGenericRead);
    std::vector<uint8_t> skipped(c.read);
    ASSERT_EQ(Run([&] {
                  stream.Prefetch(c.first, 0);
                  stream.ReadBytes(skipped.data(), c.read, kTag);
              }),
              0);
    // Taken after the first window was loaded, so only the second window's reads are counted.
    const uint64_t before = Reads();
    ASSERT_EQ(Run([&] { stream.Prefetch(c.second, 0); }), 0);
    EXPECT_EQ(Reads() - before, c.reads);
    const IoBuffer* window = stream.fPager.ReadWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->fLoadedCount, c.loaded);
    EXPECT_EQ(window->fStartMark, c.second);
    // A window's bytes sit at the end of its buffer, so that reading always runs up to kSize. With
    // 3086 bytes loaded, the position starts at 4096 - 3086 = 1010.
    EXPECT_EQ(window->fPosition, IoBuffer::kSize - c.loaded);
    // A window that fills the whole buffer is marked by -1 instead of a start of 0; a shorter one
    // names the place where its first byte sits.
    EXPECT_EQ(window->fWindowStart, c.loaded == IoBuffer::kSize ? -1 : static_cast<int32_t>(IoBuffer::kSize - c.loaded));
    // Compares the buffer itself: bytes kept from the first window have to be moved to their new
    // place, and the newly read ones must join them without a gap or an overlap.
    EXPECT_TRUE(std::equal(window->fData + (IoBuffer::kSize - c.loaded), window->fData + IoBuffer::kSize,
                           all.begin() + c.second));
    std::vector<uint8_t> read(c.loaded);
    ASSERT_EQ(Run([&] { stream.ReadBytes(read.data(), c.loaded, kTag); }), 0);
    EXPECT_EQ(Reads() - before, c.reads) << "the window's bytes came from the file";
    EXPECT_TRUE(std::equal(read.begin(), read.end(), all.begin() + c.second));
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowReuseTest,
                         testing::Values(ReuseCase{"SameKilobyte", 1000, 10, 1010, 3086, 0},
                                         ReuseCase{"NextKilobyte", 1000, 10, 2100, 4044, 1},
                                         ReuseCase{"BackWithinTheReadBytes", 1000, 300, 1010, 3086, 0},
                                         ReuseCase{"OnTheBoundaryWholeWindow", 2048, 100, 3072, 4096, 1},
                                         ReuseCase{"CutAtTheFilesEnd", 7000, 50, 7100, 2900, 0},
                                         ReuseCase{"PastTheWindowReadsAll", 1000, 10, 4200, 3992, 1}),
                         [](const testing::TestParamInfo<ReuseCase>& info) { return std::string(info.param.name); });

// The first window covers 1000 to 4096 and is loaded before the bytes at 1200 change. The second,
// from 1100, lies wholly inside that range, so reusing the old bytes by range alone would bring
// back the file's former contents.
TEST_F(FileStreamTest, AWindowIsNotReusedOverBytesWrittenSince) {
    const std::vector<uint8_t> all = Pattern(8192);
    Fill(all);
    CNeoFileStream& stream = OpenStream(kGenericRead | kGenericWrite);
    const uint8_t changed[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    uint8_t read[4] = {};
    ASSERT_EQ(Run([&] {
                  stream.Prefetch(1000, 0);
                  stream.SetMark(1200);
                  stream.WriteBytes(changed, 4, kTag);
                  stream.Flush(false);
                  stream.Prefetch(1100, 0);
                  stream.SetMark(1200);
                  stream.ReadBytes(read, 4, kTag);
              }),
              0);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 4), std::vector<uint8_t>(changed, changed + 4));
}

// Bytes cut off and grown again read as zeros, whether the mark moves into
// them inside the window or a read-ahead asks for them again.
TEST_F(FileStreamTest, AWindowIsNotReusedOverBytesCutOffAndGrownAgain) {
    Fill(Pattern(8192));
    CNeoFileStream& stream = OpenStream(kGenericRead | kGenericWrite);
    // Starts as ones, so that zeros at the end can only have come from the read.
    uint8_t moved[4] = {1, 1, 1, 1};
    uint8_t again[4] = {1, 1, 1, 1};
    ASSERT_EQ(Run([&] {
                  stream.Prefetch(1000, 0);
                  stream.SetLength(1500, true);
                  stream.SetLength(8192, true);
                  // 2000 lies inside the window loaded from 1000 to 4096 but past the cut at 1500.
                  // Moving the mark there must not deliver the bytes the window held before the
                  // cut.
                  stream.SetMark(2000);
                  stream.ReadBytes(moved, 4, kTag);
                  stream.Prefetch(1000, 0);
                  stream.SetLength(1500, true);
                  stream.SetLength(8192, true);
                  stream.Prefetch(1100, 0);
                  stream.SetMark(2000);
                  stream.ReadBytes(again, 4, kTag);
              }),
              0);
    EXPECT_EQ(std::vector<uint8_t>(moved, moved + 4), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(std::vector<uint8_t>(again, again + 4), std::vector<uint8_t>(4, 0));
}

// A read larger than a buffer gains nothing from a window: it goes to the caller in one file read,
// and no buffer is attached for it.
TEST_F(FileStreamTest, AReadOf6000BytesGoesStraightToTheFile) {
    Fill(Pattern(8192));
    CNeoFileStream& stream = OpenStream(kGenericRead);
    std::vector<uint8_t> read(6000);
    ASSERT_EQ(Run([&] { stream.ReadBytes(read.data(), 6000, kTag); }), 0);
    EXPECT_EQ(Reads(), 1u);
    EXPECT_EQ(stream.fPager.ReadWindow(), nullptr);
    const std::vector<uint8_t> all = Pattern(8192);
    EXPECT_EQ(read, std::vector<uint8_t>(all.begin(), all.begin() + 6000));
    EXPECT_EQ(stream.GetMark(), 6000u);
}

// Of the 200 bytes from 6100 on, 44 lie before the window's end at 6144 and 156 after it. The
// caller must get them as one run, with the mark moved over both parts.
TEST_F(FileStreamTest, AReadAcrossTheWindowsEndTakesTheRestFromTheFile) {
    Fill(Pattern(8192));
    CNeoFileStream& stream = OpenStream(kGenericRead);
    std::vector<uint8_t> read(200);
    ASSERT_EQ(Run([&] {
                  // The window runs from 3000 to the boundary at 6144.
                  stream.Prefetch(3000, 0);
                  stream.SetMark(6100);
                  stream.ReadBytes(read.data(), 200, kTag);
              }),
              0);
    const std::vector<uint8_t> all = Pattern(8192);
    EXPECT_EQ(read, std::vector<uint8_t>(all.begin() + 6100, all.begin() + 6300));
    EXPECT_EQ(stream.GetMark(), 6300u);
    // One read for the read-ahead and one for what lay past it.
    EXPECT_EQ(Reads(), 2u);
    // The mark has left the window, so its buffer is given up for other uses.
    EXPECT_EQ(stream.fPager.ReadWindow(), nullptr);
}

TEST_F(FileStreamTest, FieldsPastAnEmptyWindowAreReadInTurn) {
    // The stream learns the file's length when it opens; records written later
    // lie past it, and their window loads nothing.
    Fill(Bytes({0, 0, 0, 1, 0, 0, 0, 2}));
    CNeoFileStream& stream = OpenStream();
    int32_t third = 0;
    int32_t fourth = 0;
    ASSERT_EQ(Run([&] {
                  // The records go to 8 to 16, right behind the 8 bytes the file had when it was
                  // opened.
                  stream.SetMark(8);
                  stream.WriteLong(3, kTag);
                  stream.WriteLong(4, kTag);
                  stream.Flush(false);
                  stream.Prefetch(8, 0);
                  third = stream.ReadLong(kTag);
                  // Each field has to move the mark even though the window holds nothing;
                  // otherwise the second would read the 3 at offset 8 again instead of the 4 at
                  // offset 12.
                  fourth = stream.ReadLong(kTag);
              }),
              0);
    EXPECT_EQ(third, 3);
    EXPECT_EQ(fourth, 4);
    EXPECT_EQ(stream.GetMark(), 16u);
}

// Reading a char moves the mark to 121; going back to 120 stays inside the window, which runs from
// 100, and the one file read is that of the read-ahead.
TEST_F(FileStreamTest, MovingBackInsideTheWindowRereadsFromIt) {
    Fill(Pattern(4096));
    CNeoFileStream& stream = OpenStream(kGenericRead);
    uint8_t first = 0;
    uint8_t again = 0;
    ASSERT_EQ(Run([&] {
                  stream.Prefetch(100, 0);
                  stream.SetMark(120);
                  first = static_cast<uint8_t>(stream.ReadChar(kTag));
                  stream.SetMark(120);
                  again = static_cast<uint8_t>(stream.ReadChar(kTag));
              }),
              0);
    EXPECT_EQ(first, Pattern(4096)[120]);
    EXPECT_EQ(again, first);
    EXPECT_EQ(Reads(), 1u);
}

// --- Buffered writes -----------------------------------------------------

TEST_F(FileStreamTest, RewritingInsideTheBufferKeepsAllTenBytes) {
    CNeoFileStream& stream = OpenStream();
    const uint8_t ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const uint8_t two[2] = {0xA4, 0xA5};
    ASSERT_EQ(Run([&] {
                  stream.WriteBytes(ten, 10, kTag);
                  stream.SetMark(4);
                  stream.WriteBytes(two, 2, kTag);
                  EXPECT_EQ(Writes(), 0u);
                  stream.Flush(false);
              }),
              0);
    EXPECT_EQ(fData->fBytes, Bytes({0, 1, 2, 3, 0xA4, 0xA5, 6, 7, 8, 9}));
    // Flushing leaves the mark behind the last buffered byte, at 10, not at 6 where the last write
    // ended. Whoever wants to go on from 6 has to set the mark again.
    EXPECT_EQ(stream.GetMark(), 10u);
    EXPECT_EQ(Writes(), 1u);
}

// The mark goes from 8 back to 2, on to 4, and after the short from 6 to 8. All of these lie
// within the eight buffered bytes, so none may cause a file write.
TEST_F(FileStreamTest, MovingForwardWithinTheWrittenBytesKeepsTheBuffer) {
    CNeoFileStream& stream = OpenStream();
    ASSERT_EQ(Run([&] {
                  stream.WriteLong(0x11111111, kTag);
                  stream.WriteLong(0x22222222, kTag);
                  stream.SetMark(2);
                  stream.SetMark(4);
                  stream.WriteShort(0x3333, kTag);
                  stream.SetMark(8);
              }),
              0);
    EXPECT_EQ(Writes(), 0u);
    ASSERT_EQ(Run([&] { stream.Flush(false); }), 0);
    EXPECT_EQ(fData->fBytes, Bytes({0x11, 0x11, 0x11, 0x11, 0x33, 0x33, 0x22, 0x22}));
}

TEST_F(FileStreamTest, AFullBufferIsWrittenOnceAndTheRestBuffersAgain) {
    CNeoFileStream& stream = OpenStream();
    const std::vector<uint8_t> data = Pattern(4300);
    ASSERT_EQ(Run([&] {
                  stream.WriteBytes(data.data(), 4000, kTag);
                  // The buffer holds 4000 of its 4096 bytes and the next 300 don't fit. The 4000
                  // go out as they are, without being topped up from the new bytes, which is why
                  // the file has exactly 4000 bytes before the flush.
                  stream.WriteBytes(data.data() + 4000, 300, kTag);
                  EXPECT_EQ(Writes(), 1u);
                  EXPECT_EQ(fData->fBytes.size(), 4000u);
                  stream.Flush(false);
              }),
              0);
    EXPECT_EQ(fData->fBytes, data);
    EXPECT_EQ(Writes(), 2u);
}

// The 100 buffered bytes must reach the file before the 4900 that follow them go straight to it,
// so there are two writes, and the emptied buffer is given up.
TEST_F(FileStreamTest, AWriteOf4096BytesOrMoreBypassesTheBuffer) {
    CNeoFileStream& stream = OpenStream();
    const std::vector<uint8_t> data = Pattern(5000);
    ASSERT_EQ(Run([&] {
                  stream.WriteBytes(data.data(), 100, kTag);
                  stream.WriteBytes(data.data() + 100, 4900, kTag);
              }),
              0);
    EXPECT_EQ(stream.fPager.WriteBuffer(), nullptr);
    EXPECT_EQ(Writes(), 2u);
    EXPECT_EQ(fData->fBytes, data);
    EXPECT_EQ(stream.GetMark(), 5000u);
}

// No flush comes between the writes and the reads: the stream itself has to see to it that bytes
// still in its buffer are found.
TEST_F(FileStreamTest, ReadingAfterWritingSeesTheWrittenBytes) {
    CNeoFileStream& stream = OpenStream();
    int32_t first = 0;
    int32_t second = 0;
    ASSERT_EQ(Run([&] {
                  stream.WriteLong(5, kTag);
                  stream.WriteLong(6, kTag);
                  stream.SetMark(0);
                  first = stream.ReadLong(kTag);
                  second = stream.ReadLong(kTag);
              }),
              0);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 6);
}

TEST_F(FileStreamTest, WriteBlockAtComesBackToTheMark) {
    CNeoFileStream& stream = OpenStream();
    const uint8_t block[3] = {0xAA, 0xBB, 0xCC};
    ASSERT_EQ(Run([&] {
                  stream.WriteLong(1, kTag);
                  // The block goes to 8 to 11 while the stream stands at 4, and the next long must
                  // still land at 4, between the first long and the block.
                  stream.WriteBlockAt(block, 8, 3, kTag);
                  EXPECT_EQ(stream.GetMark(), 4u);
                  stream.WriteLong(9, kTag);
                  // A null block writes nothing and doesn't lengthen the file: it stays at 11
                  // bytes instead of reaching 103.
                  stream.WriteBlockAt(nullptr, 100, 3, kTag);
                  stream.Flush(false);
              }),
              0);
    EXPECT_EQ(fData->fBytes, Bytes({0, 0, 0, 1, 0, 0, 0, 9, 0xAA, 0xBB, 0xCC}));
}

// Two buffers serve all streams. The third writer gets one by having the first stream's bytes
// written to that stream's own file, so nothing is lost and nobody waits.
TEST_F(FileStreamTest, AThirdWriterHasAnotherStreamsBufferWrittenOutInsteadOfWaiting) {
    std::shared_ptr<MemoryFileData> a = fFiles.Add("C:\\A.DB");
    std::shared_ptr<MemoryFileData> b = fFiles.Add("C:\\B.DB");
    std::shared_ptr<MemoryFileData> c = fFiles.Add("C:\\C.DB");
    // Gives each stream a location of its own. The stream keeps what it needs of it in
    // SetLocation, so the reference from new is given back at once.
    auto open = [](const char* path) {
        auto stream = std::make_unique<CNeoFileStream>(nullptr);
        auto* location = new TestLocation(path);
        stream->SetLocation(location);
        location->ReleaseLocation();
        stream->Open(kGenericRead | kGenericWrite);
        return stream;
    };
    ASSERT_EQ(Run([&] {
                  auto first = open("C:\\A.DB");
                  auto second = open("C:\\B.DB");
                  auto third = open("C:\\C.DB");
                  first->WriteLong(1, kTag);
                  second->WriteLong(2, kTag);
                  third->WriteLong(3, kTag);
                  EXPECT_EQ(a->fBytes, Bytes({0, 0, 0, 1}));
                  EXPECT_EQ(first->fPager.WriteBuffer(), nullptr);
                  // The first stream lost its buffer but not its mark: it takes a buffer again and
                  // goes on at offset 4.
                  first->WriteLong(4, kTag);
              }),
              0);
    // The streams are gone by now. Destroying them at the end of the body wrote out what they
    // still had buffered, so these three checks must come after it.
    EXPECT_EQ(a->fBytes, Bytes({0, 0, 0, 1, 0, 0, 0, 4}));
    EXPECT_EQ(b->fBytes, Bytes({0, 0, 0, 2}));
    EXPECT_EQ(c->fBytes, Bytes({0, 0, 0, 3}));
}

// One buffer holds the second stream's read-ahead and the other this stream's write. A window can
// be given up without a file write, since its bytes can be read again, so it is the one that goes.
TEST_F(FileStreamTest, AReaderTakesTheBufferOfAnotherStreamsReadAhead) {
    Fill(Pattern(4096));
    std::shared_ptr<MemoryFileData> other = fFiles.Add("C:\\O.DB", Pattern(100));
    CNeoFileStream& stream = OpenStream();
    CNeoFileStream second(nullptr);
    auto* location = new TestLocation("C:\\O.DB");
    second.SetLocation(location);
    location->ReleaseLocation();
    ASSERT_EQ(Run([&] {
                  second.Open(kGenericRead);
                  second.Prefetch(0, 0);
                  stream.WriteLong(1, kTag);
                  stream.Prefetch(0, 0);
              }),
              0);
    EXPECT_EQ(second.fPager.ReadWindow(), nullptr) << "both buffers were taken, the read-ahead one given up";
    EXPECT_NE(stream.fPager.ReadWindow(), nullptr);
}

// A list starts with a two byte count that is only known at its end. The 5000 bytes bypass the
// buffer and push the outer count's place at offset 4 out to the file, so EndList has to go back
// and write it there.
TEST_F(FileStreamTest, AListCountIsWrittenAfterItsBufferWasWrittenOut) {
    CNeoFileStream& stream = OpenStream();
    const std::vector<uint8_t> data = Pattern(5000);
    ASSERT_EQ(Run([&] {
                  stream.WriteLong(1, kTag);
                  stream.BeginList();
                  stream.BeginList();
                  stream.EndList();
                  stream.WriteBytes(data.data(), 5000, kTag);
                  stream.EndList();
                  stream.Flush(false);
              }),
              0);
    // One long, the counts of the outer and the nested list, and the data: writing the count late
    // must not add to the file.
    ASSERT_EQ(fData->fBytes.size(), 4u + 2 + 2 + 5000);
    EXPECT_EQ(fData->fBytes[4], 0);
    EXPECT_EQ(fData->fBytes[5], 1) << "the nested list was not counted";
}

// A stored object as the stream sees it.
struct Record : StoredObject {
    explicit Record(uint32_t mark) : fMark(mark) {}
    // The offset in the file that the stream moves to when it begins to read or write the object.
    uint32_t StoredMark() const override { return fMark; }
    uint32_t fMark;
};

// Beginning an object moves the mark to 2048 by itself. The value written there is not flushed
// explicitly, yet the window loaded for reading must contain it.
TEST_F(FileStreamTest, ObjectsAreReadThroughAWindowAtTheirMarkAndWrittenAtIt) {
    Fill(Pattern(3000));
    CNeoFileStream& stream = OpenStream();
    const Record record(2048);
    uint32_t readBack = 0;
    ASSERT_EQ(Run([&] {
                  stream.BeginWriteObject(&record, kTag);
                  EXPECT_EQ(stream.GetMark(), 2048u);
                  stream.WriteULong(0xCAFEF00D, kTag);
                  stream.BeginReadObject(&record, kTag);
                  // If this fails it leaves only the body; readBack then stays 0 and the check
                  // after it fails too.
                  ASSERT_NE(stream.fPager.ReadWindow(), nullptr);
                  // The window would reach 2048 + 4096 = 6144, but the file ends at 3000, so 952
                  // bytes are loaded.
                  EXPECT_EQ(stream.fPager.ReadWindow()->fLoadedCount, 3000u - 2048u);
                  readBack = stream.ReadULong(kTag);
                  stream.EndReadObject(&record, kTag);
              }),
              0);
    EXPECT_EQ(readBack, 0xCAFEF00Du);
}

// --- Streams and their files --------------------------------------------

TEST_F(FileStreamTest, OpeningTakesTheLengthsAndTheAccess) {
    Fill(Pattern(300));
    CNeoFileStream& reader = OpenStream(kGenericRead);
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_TRUE(reader.IsReadOnly());
    EXPECT_EQ(reader.GetLength(), 300u);
    EXPECT_EQ(reader.GetPhysicalLength(), 300u);
    EXPECT_EQ(reader.GetFileLength(), 300u);
    EXPECT_EQ(reader.GetMark(), 0u);
    CNeoFileStream& writer = OpenStream(kGenericRead | kGenericWrite);
    EXPECT_FALSE(writer.IsReadOnly());
    EXPECT_EQ(writer.GetStreamKind(), 0x66696C65u);
    EXPECT_TRUE(writer.IsRandomAccess());
}

// 256 is the answer for a stream without an open file, whatever the file would hold; a closed
// stream goes back to it.
TEST_F(FileStreamTest, AStreamThatIsNotOpenAnswers256AsItsFileLength) {
    CNeoFileStream stream(nullptr);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetFileLength(), 256u);
}

TEST_F(FileStreamTest, SettingTheLengthPhysicallyCutsTheFile) {
    Fill(Pattern(300));
    CNeoFileStream& stream = OpenStream();
    ASSERT_EQ(Run([&] {
                  // Without the physical flag the file keeps its 300 bytes; only the second call
                  // cuts it, and both lengths then follow.
                  stream.SetLength(100, false);
                  EXPECT_EQ(fData->fBytes.size(), 300u);
                  stream.SetLength(64, true);
              }),
              0);
    EXPECT_EQ(fData->fBytes.size(), 64u);
    EXPECT_EQ(stream.GetLength(), 64u);
    EXPECT_EQ(stream.GetPhysicalLength(), 64u);
}

TEST_F(FileStreamTest, DestroyingAnOpenStreamWritesItsBufferedBytes) {
    CNeoFileStream& stream = OpenStream();
    ASSERT_EQ(Run([&] { stream.WriteLong(0x0A0B0C0D, kTag); }), 0);
    EXPECT_TRUE(fData->fBytes.empty());
    // The fixture owns the stream, so the reference above must not be used from here on.
    fStream.reset();
    EXPECT_EQ(fData->fBytes, Bytes({0x0A, 0x0B, 0x0C, 0x0D}));
}

// Writing into the buffer needs no open file, but there is nowhere to write it out. The buffer
// still has to go back to the shared ones, or other streams would have one fewer.
TEST_F(FileStreamTest, DestroyingAStreamThatIsNotOpenDropsItsBufferedBytes) {
    auto stream = std::make_unique<CNeoFileStream>(nullptr);
    ASSERT_EQ(Run([&] { stream->WriteLong(1, kTag); }), 0);
    EXPECT_NE(stream->fPager.WriteBuffer(), nullptr);
    stream.reset();
    EXPECT_FALSE(AnyIoBufferInUse());
}

TEST_F(FileStreamTest, ClosingWritesTheBufferAndLetsGoOfTheFile) {
    CNeoFileStream& stream = OpenStream();
    ASSERT_EQ(Run([&] {
                  stream.WriteShort(7, kTag);
                  stream.Close();
              }),
              0);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(fData->fBytes, Bytes({0, 7}));
    EXPECT_EQ(stream.GetFileLength(), 256u);
}

// --- File failures: code, message, and nothing half done -----------------

struct FaultCase {
    const char* name;
    std::vector<uint8_t> file;
    uint32_t access;
    // Sets up the fault on the file; cases whose failure comes from the file's contents or its
    // access plan nothing.
    std::function<void(MemoryFileData&)> plan;
    std::function<void(CNeoFileStream&)> act;
    // The system's code. 112 is what NoSpace becomes, and a short write or a failed length change
    // answers the same; 38 comes from a read that runs past the file's end.
    int32_t code;
    const char* message;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FileFaultTest : public FileStreamTest, public testing::WithParamInterface<FaultCase> {};

// Opens the stream, plans the fault, and lets the act run into it. The code must come back through
// Run and stay readable as the last failure, together with its message.
TEST_P(FileFaultTest, FailsThroughTheFrameWithTheSystemCodeAndMessage) {
    const FaultCase& c = GetParam();
    Fill(c.file);
    CNeoFileStream& stream = OpenStream(c.access);
    // Planned only after the stream is open, so that the fault strikes the act and not the
    // opening.
    c.plan(*fData);
    EXPECT_EQ(Run([&] {
                  c.act(stream);
                  // Reached only when the act returned normally, because a failure leaves the body
                  // before this line.
                  ADD_FAILURE() << "no failure";
              }),
              c.code);
    EXPECT_EQ(CNeoFailure::LastCode(), c.code);
    EXPECT_STREQ(CNeoFailure::LastMessage(), c.message);
    // The frame that caught the failure must be gone again, or later failures would go to a frame
    // that no longer exists.
    EXPECT_EQ(CNeoFailure::Innermost(), nullptr);
    fData->ClearFaults();
}

const uint32_t kReadWrite = kGenericRead | kGenericWrite;

INSTANTIATE_TEST_SUITE_P(
    Faults, FileFaultTest,
    testing::Values(
        FaultCase{"WriteOnFlush", {}, kReadWrite, [](MemoryFileData& d) { d.FailWrite(1); },
                  [](CNeoFileStream& s) {
                      s.WriteLong(1, kTag);
                      s.Flush(false);
                  },
                  1117, CNeoFileStream::kWriteFailed},
        FaultCase{"ShortWrite", {}, kReadWrite, [](MemoryFileData& d) { d.ShortWrite(1, 2); },
                  [](CNeoFileStream& s) {
                      s.WriteLong(1, kTag);
                      // The write reports fewer bytes than it was given; that counts as a failure
                      // even though part of the bytes were taken.
                      s.Flush(false);
                  },
                  112, CNeoFileStream::kWriteFailed},
        FaultCase{"WriteToAReadOnlyStream", {}, kGenericRead, [](MemoryFileData&) {},
                  [](CNeoFileStream& s) {
                      s.WriteLong(1, kTag);
                      s.Flush(false);
                  },
                  5, CNeoFileStream::kWriteFailed},
        FaultCase{"FlushToDisk", {}, kReadWrite, [](MemoryFileData& d) { d.FailFlush(1); },
                  [](CNeoFileStream& s) { s.Flush(true); }, 1117, CNeoFileStream::kFlushFailed},
        FaultCase{"SetLength", {}, kReadWrite, [](MemoryFileData& d) { d.FailSetLength(1); },
                  [](CNeoFileStream& s) { s.SetLength(512, true); }, 112, CNeoFileStream::kSetLengthFailed},
        FaultCase{"ReadAhead", Pattern(100), kGenericRead, [](MemoryFileData& d) { d.FailRead(1); },
                  [](CNeoFileStream& s) { s.Prefetch(0, 0); }, 1117, CNeoFileStream::kReadFailed},
        FaultCase{"TruncatedField", Bytes({0, 1}), kGenericRead, [](MemoryFileData&) {},
                  [](CNeoFileStream& s) { s.ReadLong(kTag); }, 38, CNeoFileStream::kReadFailed},
        FaultCase{"TruncatedWindow", Bytes({0, 1}), kGenericRead, [](MemoryFileData&) {},
                  [](CNeoFileStream& s) {
                      // Loading two bytes where a full window was wanted is no failure. Only the
                      // field that needs four bytes fails, with the same code as without a window.
                      s.Prefetch(0, 0);
                      s.ReadLong(kTag);
                  },
                  38, CNeoFileStream::kReadFailed},
        FaultCase{"CloseWritesOut", {}, kReadWrite, [](MemoryFileData& d) { d.FailWrite(1, FileError::NoSpace); },
                  [](CNeoFileStream& s) {
                      s.WriteChar('x', kTag);
                      // Closing writes the buffered char, so the failure of that write comes out
                      // of Close.
                      s.Close();
                  },
                  112, CNeoFileStream::kWriteFailed}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(FileStreamTest, OpeningAMissingFileFailsAndLeavesTheStreamClosed) {
    CNeoFileStream stream(nullptr);
    auto* location = new TestLocation("C:\\NOWHERE.DB");
    stream.SetLocation(location);
    location->ReleaseLocation();
    EXPECT_EQ(Run([&] { stream.Open(kGenericRead); }), 2);
    EXPECT_STREQ(CNeoFailure::LastMessage(), CNeoFileStream::kOpenFailed);
    EXPECT_FALSE(stream.IsOpen());
    // A failed opening leaves the stream fit for another try. The planned error comes instead of
    // the missing file's, so the code changes from 2 to 5.
    fFiles.FailNextOpen(FileError::AccessDenied);
    EXPECT_EQ(Run([&] { stream.Open(kGenericRead); }), 5);
}

// The long only enters the buffer, so the planned fault waits for the flush. The failed flush must
// neither drop the four bytes nor move the mark; the second flush then writes them.
TEST_F(FileStreamTest, AFailedWriteKeepsTheBytesToWriteOnceTheFileRecovers) {
    CNeoFileStream& stream = OpenStream();
    fData->FailWrite(1);
    ASSERT_EQ(Run([&] { stream.WriteLong(0x01020304, kTag); }), 0);
    EXPECT_EQ(Run([&] { stream.Flush(false); }), 1117);
    EXPECT_TRUE(fData->fBytes.empty());
    EXPECT_EQ(stream.GetMark(), 4u);
    EXPECT_EQ(Run([&] { stream.Flush(false); }), 0);
    EXPECT_EQ(fData->fBytes, Bytes({1, 2, 3, 4}));
}

TEST_F(FileStreamTest, AFailedFullBufferWriteLeavesTheNewBytesUnwrittenAndTheMarkWhereItWas) {
    CNeoFileStream& stream = OpenStream();
    const std::vector<uint8_t> data = Pattern(4200);
    ASSERT_EQ(Run([&] { stream.WriteBytes(data.data(), 4000, kTag); }), 0);
    fData->FailWrite(1);
    // 4000 + 200 exceeds 4096, so the full buffer goes out first, and that write fails before any
    // of the new bytes are taken.
    EXPECT_EQ(Run([&] { stream.WriteBytes(data.data() + 4000, 200, kTag); }), 1117);
    EXPECT_EQ(stream.GetMark(), 4000u);
    ASSERT_EQ(Run([&] {
                  // The caller hands over the same 200 bytes again. Had the failed call kept some
                  // of them or moved the mark, they would now be in the file twice or at the wrong
                  // place.
                  stream.WriteBytes(data.data() + 4000, 200, kTag);
                  stream.Flush(false);
              }),
              0);
    EXPECT_EQ(fData->fBytes, data);
}

// If the window stayed attached after the failed load, moving to 4 would stay inside it and the
// field would come from a buffer that was never filled.
TEST_F(FileStreamTest, AFailedReadAheadLeavesNoStaleWindow) {
    Fill(Bytes({0, 0, 0, 42, 0, 0, 0, 43}));
    CNeoFileStream& stream = OpenStream(kGenericRead);
    fData->FailRead(1);
    EXPECT_EQ(Run([&] { stream.Prefetch(0, 0); }), 1117);
    int32_t value = 0;
    ASSERT_EQ(Run([&] {
                  stream.SetMark(4);
                  value = stream.ReadLong(kTag);
              }),
              0);
    EXPECT_EQ(value, 43);
}

TEST_F(FileStreamTest, AFailedSetLengthKeepsThePhysicalLength) {
    Fill(Pattern(100));
    CNeoFileStream& stream = OpenStream();
    fData->FailSetLength(1);
    EXPECT_EQ(Run([&] { stream.SetLength(40, true); }), 112);
    EXPECT_EQ(stream.GetPhysicalLength(), 100u);
    EXPECT_EQ(fData->fBytes.size(), 100u);
}

// Guard runs its second function when the first fails and then passes the failure on. By then the
// scopes inside the first must have put back their values, so that cleanup sees the state from
// before.
TEST_F(FileStreamTest, AFailureUnwindsTheScopesBetweenTheFileAndTheFrame) {
    Fill(Bytes({0, 1}));
    CNeoFileStream& stream = OpenStream(kGenericRead);
    int context = 1;
    bool undone = false;
    // Just an address to compare; there is no database behind it, so it must never be used as one.
    auto* database = reinterpret_cast<ObjectDatabase*>(&context);
    const int32_t failed = CNeoFailure::Try([&] {
        CNeoFailure::Guard(
            [&] {
                SavedValue<int> saved(&context, 2);
                CurrentDatabaseScope scope(database);
                // The file has two bytes and a long needs four, so this fails with 38 while both
                // scopes are open.
                stream.ReadLong(kTag);
            },
            [&] {
                EXPECT_EQ(context, 1);
                EXPECT_EQ(CurrentDatabase, nullptr);
                undone = true;
            });
        ADD_FAILURE() << "the failure was not passed on";
    });
    EXPECT_EQ(failed, 38);
    EXPECT_TRUE(undone);
    EXPECT_EQ(CurrentDatabase, nullptr);
}

// A destructor can't pass a failure on to its caller. The failed write is only left as the last
// code, and the buffer is released although its bytes never reached the file.
TEST_F(FileStreamTest, DestroyingAStreamWhoseLastWriteFailsThrowsNothing) {
    CNeoFileStream& stream = OpenStream();
    ASSERT_EQ(Run([&] { stream.WriteLong(1, kTag); }), 0);
    fData->FailWrite(1);
    fStream.reset();
    EXPECT_EQ(CNeoFailure::LastCode(), 1117);
    EXPECT_FALSE(AnyIoBufferInUse());
}

// A failure is a C++ exception, so it reaches an ordinary catch without any Try around it. The
// value keeps its 1 because the assignment never takes place.
TEST_F(FileStreamTest, WithoutAFrameAFailedReadFailsAllTheSame) {
    Fill(Bytes({0x7F, 0x7F}));
    CNeoFileStream& stream = OpenStream(kGenericRead);
    ASSERT_EQ(CNeoFailure::Innermost(), nullptr);
    int32_t value = 1;
    try {
        value = stream.ReadLong(kTag);
        ADD_FAILURE() << "the short read answered";
    } catch (const CNeoFailureError& failure) {
        EXPECT_STREQ(failure.Message(), "File read failed!");
    }
    EXPECT_EQ(value, 1);
}

// --- Block reads ---------------------------------------------------------

struct BudgetLog {
    // The balance of reserved and released bytes. It is static because the budget takes plain
    // functions, which have no object to keep it in, so each test has to start it at 0.
    static inline int32_t sCharged = 0;
    static void Reserve(int32_t bytes) { sCharged += bytes; }
    static void Release(int32_t bytes) { sCharged -= bytes; }
};

// The budget belongs to the stream class and not to one stream, so the one found before the test
// is kept and put back afterwards; otherwise later tests would go on charging this log.
class BlockReadTest : public FileStreamTest {
protected:
    void SetUp() override {
        FileStreamTest::SetUp();
        BudgetLog::sCharged = 0;
        fPrevious = CNeoStream::SetMemoryBudget({&BudgetLog::Reserve, &BudgetLog::Release});
    }
    void TearDown() override {
        CNeoStream::SetMemoryBudget(fPrevious);
        FileStreamTest::TearDown();
    }

private:
    StreamMemoryBudget fPrevious;
};

// The long takes the mark to 4, where the block starts. After the five bytes are read the mark is
// 4 again and not 9, so reading a block doesn't disturb the fields around it.
TEST_F(BlockReadTest, ReadsTheBlockChargesItAndComesBack) {
    Fill(Bytes({0, 0, 0, 9, 'b', 'l', 'o', 'c', 'k'}));
    CNeoFileStream& stream = OpenStream(kGenericRead);
    void* block = nullptr;
    uint32_t length = 5;
    ASSERT_EQ(Run([&] {
                  stream.Prefetch(0, 0);
                  stream.ReadLong(kTag);
                  block = stream.ReadBlockAt(4, length, false, kTag);
              }),
              0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(block), length), "block");
    // The charge stays after a successful read, since the block lives on with the caller.
    EXPECT_EQ(BudgetLog::sCharged, 5);
    EXPECT_EQ(stream.GetMark(), 4u);
    // The caller owns the block and frees it with free, not delete.
    std::free(block);
}

// Mark 0 stands for no block, and a length of 0 for an empty one. Both answer null without a
// failure, and the first also sets the caller's length to 0, so that it can't be taken for a
// block's size.
TEST_F(BlockReadTest, NoMarkOrNoLengthReadsNothing) {
    CNeoFileStream& stream = OpenStream(kGenericRead);
    uint32_t length = 5;
    EXPECT_EQ(stream.ReadBlockAt(0, length, false, kTag), nullptr);
    EXPECT_EQ(length, 0u);
    length = 0;
    EXPECT_EQ(stream.ReadBlockAt(8, length, false, kTag), nullptr);
    EXPECT_EQ(BudgetLog::sCharged, 0);
}

// Only two of the five bytes exist from offset 4 on. The failure leaves before the result is
// assigned, so the caller has nothing to free, and the balance must be 0 again.
TEST_F(BlockReadTest, AFailedReadFreesTheBlockAndTakesBackTheCharge) {
    Fill(Bytes({0, 0, 0, 9, 'b', 'l'}));
    CNeoFileStream& stream = OpenStream(kGenericRead);
    void* block = nullptr;
    uint32_t length = 5;
    EXPECT_EQ(Run([&] { block = stream.ReadBlockAt(4, length, false, kTag); }), 38);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(BudgetLog::sCharged, 0);
}

// --- Locations and the database -----------------------------------------

class StreamLocationTest : public FileStreamTest {
protected:
    void SetUp() override {
        FileStreamTest::SetUp();
        TestLocation::sMade = 0;
        TestLocation::sForgotten = 0;
    }
    // While this lives, a location a stream makes for itself is a TestLocation, which is what the
    // casts and the counters in these tests rely on.
    TestLocationMakerScope fMaker;
};

// The length is taken over both as the stream's own and as the physical one, without any file
// being opened.
TEST_F(StreamLocationTest, TakesCreatorTypeAndLengthFromItsDatabase) {
    FakeStreamDatabase database;
    database.fCreator = NeoCode("KSTR");
    database.fType = NeoCode("HDB ");
    database.fLength = 256;
    CNeoFileStream stream(&database);
    EXPECT_EQ(stream.GetFileCreator(), NeoCode("KSTR"));
    EXPECT_EQ(stream.GetFileType(), NeoCode("HDB "));
    EXPECT_EQ(stream.GetLength(), 256u);
    EXPECT_EQ(stream.GetPhysicalLength(), 256u);
    EXPECT_EQ(stream.GetMark(), 0u);
}

// The stream itself was given no database, so its codes are read from and written to the one its
// location has open. Setting the type reaches the location as well.
TEST_F(StreamLocationTest, CodesComeFromAndGoToTheLocationsOpenDatabase) {
    FakeStreamDatabase database;
    database.fCreator = NeoCode("KSTR");
    CNeoFileStream stream(nullptr);
    auto* location = new TestLocation("C:\\T.DB");
    location->fDatabase = &database;
    stream.SetLocation(location);
    location->ReleaseLocation();
    EXPECT_EQ(stream.GetFileCreator(), NeoCode("KSTR"));
    stream.SetFileCreator(NeoCode("NEW "));
    EXPECT_EQ(database.fCreator, NeoCode("NEW "));
    stream.SetFileType(NeoCode("TYPE"));
    EXPECT_EQ(database.fType, NeoCode("TYPE"));
    EXPECT_EQ(static_cast<TestLocation*>(stream.GetLocation())->fType, NeoCode("TYPE"));
    EXPECT_EQ(stream.GetFileType(), NeoCode("TYPE"));
}

TEST_F(StreamLocationTest, SetFileNameMakesAFileLocationWhenThereIsNone) {
    CNeoFileStream stream(nullptr);
    stream.SetFileName("C:\\SAVES\\Kestro.gam");
    EXPECT_EQ(TestLocation::sMade, 1);
    // One live location: the stream holds the one that was made, and no extra reference keeps
    // another alive.
    EXPECT_EQ(TestLocation::sLive, 1);
    EXPECT_EQ(stream.GetFilePath(), "C:\\SAVES\\Kestro.gam");
    EXPECT_EQ(stream.GetLocationPath(), "C:\\SAVES\\Kestro.gam");
    EXPECT_EQ(stream.GetLocationName(), "Kestro.gam");
}

TEST_F(StreamLocationTest, AttachFileNameKeepsACopyOfTheLocationItMade) {
    CNeoFileStream stream(nullptr);
    stream.AttachFileName("C:\\T.DB");
    EXPECT_EQ(TestLocation::sMade, 1);
    // The location that was made is let go once it has been copied, so just the copy is left.
    // Opening the stream below shows that the copy can be used on its own.
    EXPECT_EQ(TestLocation::sLive, 1);
    EXPECT_EQ(stream.GetFilePath(), "C:\\T.DB");
    ASSERT_EQ(Run([&] { stream.Open(kGenericRead); }), 0);
    EXPECT_TRUE(stream.IsOpen());
}

TEST_F(StreamLocationTest, SetFileTypeWithoutALocationMakesOneOfThatType) {
    CNeoFileStream stream(nullptr);
    stream.SetFileType(NeoCode("TYPE"));
    ASSERT_NE(stream.GetLocation(), nullptr);
    EXPECT_EQ(static_cast<TestLocation*>(stream.GetLocation())->fType, NeoCode("TYPE"));
    EXPECT_EQ(TestLocation::sLive, 1);
}

TEST_F(StreamLocationTest, WithoutALocationTheLocationQueriesAnswerNothing) {
    CNeoFileStream stream(nullptr);
    EXPECT_EQ(stream.GetFilePath(), "");
    EXPECT_EQ(stream.GetLocationName(), "");
    EXPECT_FALSE(stream.LocationExists());
    EXPECT_EQ(stream.GetLocationDatabase(), nullptr);
    // Neither of these two has anything to work on, and they run outside Run: they must do nothing
    // rather than fail. Opening does fail, with the code of a missing file.
    stream.DeleteLocation();
    stream.Create();
    EXPECT_EQ(Run([&] { stream.Open(kGenericRead); }), 2);
}

TEST_F(StreamLocationTest, CreateExistsAndDeleteGoThroughTheLocation) {
    CNeoFileStream stream(nullptr);
    stream.SetFileName("C:\\NEW.DB");
    // Naming a file doesn't make it; it exists only after Create.
    EXPECT_FALSE(stream.LocationExists());
    // Set directly, as there is no database to take it from; Create hands it on to the location.
    stream.fCreator = NeoCode("KSTR");
    stream.Create();
    EXPECT_EQ(static_cast<TestLocation*>(stream.GetLocation())->fCreatedWith, NeoCode("KSTR"));
    EXPECT_TRUE(stream.LocationExists());
    stream.DeleteLocation();
    EXPECT_FALSE(stream.LocationExists());
}

TEST_F(StreamLocationTest, DestroyingTheStreamClearsTheLocationsDatabaseAndLetsGoOfIt) {
    FakeStreamDatabase database;
    auto stream = std::make_unique<CNeoFileStream>(nullptr);
    auto* location = new TestLocation("C:\\T.DB");
    location->fDatabase = &database;
    stream->SetLocation(location);
    location->ReleaseLocation();
    auto* kept = static_cast<TestLocation*>(stream->GetLocation());
    // An extra reference keeps the location alive past the stream, so that the test can look at
    // what the stream's end did to it.
    kept->RetainLocation();
    stream.reset();
    EXPECT_EQ(kept->fDatabase, nullptr);
    EXPECT_EQ(TestLocation::sForgotten, 1);
    // The one left is the test's own; the stream has given back its reference, and the release
    // below ends the location.
    EXPECT_EQ(kept->fRefs, 1);
    kept->ReleaseLocation();
}

}  // namespace
