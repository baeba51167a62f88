/*
 * Checks a file format that keeps a run of pictures behind an index of boundaries and times. The
 * fixture builds three pictures, and WriteSequence stores them as C:\A.PFF. Some tests read the
 * raw bytes back to pin the layout, others go through PicFlicFile, and the damage tests change the
 * stored bytes and expect the file to be refused. A file can also be filled by reserving an index
 * with WriteIndex and then calling AppendFrame for one picture after another.
 */
#include "media/PicFlicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/PictureSurface.h"
#include "host/quickdraw/PictWriter.h"
#include "tests/core/TempDrives.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;
using kestro::host::MakeQuad;
using kestro::host::PixelRect;
using kestro::host::Quad;

Path P(const char* text) { return Path(String(text)); }

// A picture of the frame painted with one rectangle per colour, each a little
// further in: more colours make a longer picture.
SurfaceRef Painted(const PixelRect& frame, const std::vector<Quad>& colours) {
    kestro::host::PictWriter writer(frame);
    PixelRect rect = frame;
    for (const Quad colour : colours) {
        writer.PaintRect(rect, colour);
        // Each further colour is one pixel further in on all sides: in a 20x12 frame the second
        // rectangle runs from (1, 1) to (19, 11).
        rect = {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    }
    auto* picture = new kestro::host::Picture;
    picture->bytes = writer.Finish();
    return SurfaceRef(new PictureSurface(picture, 0, 1));
}

// Gives no bytes both for a surface of another kind and for an invalid picture, so two missing
// pictures compare equal. Where that matters the tests check validity or size as well.
std::vector<uint8_t> BytesOf(const SurfaceRef& picture) {
    const auto* surface = dynamic_cast<const PictureSurface*>(picture.GetSurface());
    return surface != nullptr && surface->IsValid() != 0 ? surface->PictureHandle()->bytes : std::vector<uint8_t>();
}

// Reads a word stored lowest byte first: the bytes 24 00 00 00 in hex give 36. The cast through
// uint8_t keeps a byte of 0x80 or more from being widened as a negative char, and at() throws past
// the end.
uint32_t WordAt(const std::string& bytes, size_t at) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i) word |= uint32_t(uint8_t(bytes.at(at + i))) << (8 * i);
    return word;
}

// The reverse of WordAt. It overwrites four bytes in place and does not make the string longer.
void PutWord(std::string& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = char(uint8_t(value >> (8 * i)));
}

class PicFlicFileTest : public media_test::MediaTest {
protected:
    void SetUp() override {
        c = drives.Mount('C');
        ASSERT_FALSE(c.empty());
        // The pictures differ in size and in the number of colours, so a mix-up shows in the
        // bytes. The middle one has the most colours and so the most bytes, which the test of
        // short memory depends on.
        sequence.pictures = {Painted({0, 0, 8, 6}, {MakeQuad(255, 0, 0)}),
                             Painted({0, 0, 20, 12}, {MakeQuad(0, 0, 255), MakeQuad(0, 255, 0), MakeQuad(9, 9, 9)}),
                             Painted({0, 0, 3, 3}, {MakeQuad(1, 2, 3), MakeQuad(4, 5, 6)})};
        sequence.times = {Milliseconds(0), Milliseconds(500), Milliseconds(1000)};
    }

    // The sequence written whole as C:\A.PFF; its stored bytes.
    std::string WriteSequence() {
        PicFlicFile file;
        // These are EXPECT checks because the ASSERT macros return without a value and cannot be
        // used in a function that returns a string.
        EXPECT_TRUE(file.Reopen(P("C:\\A.PFF"), FileAccess::kCreate));
        EXPECT_TRUE(file.WriteAll(sequence));
        // Closed before the bytes are read back from the drive, so the string holds the finished
        // file.
        file.Close();
        return TempDrives::ReadAll(c / "A.PFF");
    }

    TempDrives drives;
    fs::path c;
    PictureSequence sequence;
};

TEST_F(PicFlicFileTest, AWrittenFileIsItsIndexThenThePicturesBackToBack) {
    const std::string stored = WriteSequence();
    // offset 0 the tag, 4 the count, 8 .. 20 the four boundaries, 24 .. 32 the times.
    ASSERT_GE(stored.size(), 36u);
    EXPECT_EQ(stored.substr(0, 4), "PFF ");
    EXPECT_EQ(WordAt(stored, 4), 3u);
    // The data starts right behind the index: 4 bytes of tag, 4 of count, 4 boundaries and 3 times
    // of 4 bytes each, 4 + 4 + 16 + 12 = 36. For n frames that is 12 + 8n.
    uint32_t boundary = 36;
    std::string data;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(WordAt(stored, 8 + 4 * i), boundary) << "start of frame " << i;
        const std::vector<uint8_t> bytes = BytesOf(sequence.pictures[i]);
        boundary += uint32_t(bytes.size());
        data.append(bytes.begin(), bytes.end());
        EXPECT_EQ(WordAt(stored, 24 + 4 * i), sequence.times[i].Value()) << "time of frame " << i;
    }
    // There is one boundary more than there are frames. The last one ends the last frame and
    // equals the length of the file.
    EXPECT_EQ(WordAt(stored, 20), boundary);
    EXPECT_EQ(stored.size(), boundary);
    EXPECT_EQ(stored.substr(36), data);
}

TEST_F(PicFlicFileTest, ReadingGivesBackEveryPictureWithItsTime) {
    WriteSequence();
    PicFlicFile file;
    ASSERT_TRUE(file.Reopen(P("C:\\A.PFF"), FileAccess::kRead));
    ASSERT_EQ(file.FrameCount(), 3);
    PictureSequence read;
    // A last index of -1 means up to the final frame.
    ASSERT_TRUE(file.ReadFrames(read, 0, -1));
    ASSERT_EQ(read.pictures.size(), 3u);
    ASSERT_EQ(read.times.size(), 3u);
    size_t data = 0;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(BytesOf(read.pictures[i]), BytesOf(sequence.pictures[i])) << "frame " << i;
        EXPECT_EQ(read.times[i], sequence.times[i]) << "frame " << i;
        EXPECT_EQ(read.pictures[i].Kind(), Surface::kPicture);
        Rect expected;
        Rect bounds;
        EXPECT_EQ(read.pictures[i].GetBounds(bounds), sequence.pictures[i].GetBounds(expected));
        data += BytesOf(sequence.pictures[i]).size();
    }
    // The data size counts the bytes of the pictures only, without the 36 bytes of index.
    EXPECT_EQ(file.DataSize(), int32_t(data));
    EXPECT_EQ(file.FrameTime(2), Milliseconds(1000));
    // An index outside the file gives a time of zero, which a real frame may have too, so only the
    // picture shows whether the frame exists.
    EXPECT_EQ(file.FrameTime(3), Milliseconds(0));
    EXPECT_FALSE(file.FramePicture(3).IsValid());
    EXPECT_FALSE(file.FramePicture(-1).IsValid());
}

// One call of ReadFrames: the first and last index, the expected answer and the frames it must
// append.
struct Range {
    const char* name;
    int32_t first;
    int32_t last;
    bool answer;
    std::vector<int32_t> frames;  // appended, by index
};

class PicFlicRangeTest : public PicFlicFileTest, public testing::WithParamInterface<Range> {};

TEST_P(PicFlicRangeTest, AppendsTheFramesOfTheRangeAfterThoseAlreadyThere) {
    WriteSequence();
    PicFlicFile file;
    ASSERT_TRUE(file.Reopen(P("C:\\A.PFF"), FileAccess::kRead));
    PictureSequence target;
    // An entry already in the target, with an invalid picture, shows that ReadFrames adds to the
    // sequence and does not replace it. This is why the frames are looked for from i + 1 on.
    target.pictures.push_back(SurfaceRef());
    target.times.push_back(Milliseconds(7));
    EXPECT_EQ(file.ReadFrames(target, GetParam().first, GetParam().last), GetParam().answer);
    ASSERT_EQ(target.pictures.size(), GetParam().frames.size() + 1);
    ASSERT_EQ(target.times.size(), GetParam().frames.size() + 1);
    for (size_t i = 0; i < GetParam().frames.size(); ++i) {
        const auto frame = size_t(GetParam().frames[i]);
        EXPECT_EQ(BytesOf(target.pictures[i + 1]), BytesOf(sequence.pictures[frame]));
        EXPECT_EQ(target.times[i + 1], sequence.times[frame]);
    }
}

// A backwards range inside the file succeeds and adds nothing. An index outside the file fails
// before any frame is added: 0 to 3 appends none, although frames 0 to 2 exist.
INSTANTIATE_TEST_SUITE_P(Table, PicFlicRangeTest,
                         testing::Values(Range{"All", 0, -1, true, {0, 1, 2}}, Range{"FromTheSecond", 1, -1, true, {1, 2}},
                                         Range{"One", 1, 1, true, {1}}, Range{"Backwards", 2, 1, true, {}},
                                         Range{"FirstAtTheCount", 3, -1, false, {}},
                                         Range{"LastAtTheCount", 0, 3, false, {}},
                                         Range{"NegativeFirst", -1, 1, false, {}}),
                         [](const testing::TestParamInfo<Range>& info) { return std::string(info.param.name); });

TEST_F(PicFlicFileTest, AFullIndexTakesThePictureAtTheEndButRecordsNothing) {
    const std::string before = WriteSequence();
    PicFlicFile file;
    ASSERT_TRUE(file.Reopen(P("C:\\A.PFF"), FileAccess::kReadWrite));
    // The index has room for three frames and all three are written. The call still succeeds and
    // puts the bytes at the end of the file.
    ASSERT_TRUE(file.AppendFrame(sequence.pictures[2], Milliseconds(44)));
    file.Close();
    const std::string after = TempDrives::ReadAll(c / "A.PFF");
    const std::vector<uint8_t> extra = BytesOf(sequence.pictures[2]);
    ASSERT_EQ(after.size(), before.size() + extra.size());
    // Everything that was there is unchanged, the count, boundaries and times included, so the
    // added bytes lie past the last boundary.
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.substr(before.size()), std::string(extra.begin(), extra.end()));
}

TEST_F(PicFlicFileTest, FramesAppendedOneByOneFillTheIndexInOrder) {
    PicFlicFile file;
    ASSERT_TRUE(file.Reopen(P("C:\\B.PFF"), FileAccess::kCreate));
    // Reserves an index of three frames that are not yet written: they count as frames, but have
    // no data and no picture.
    ASSERT_TRUE(file.WriteIndex(3));
    EXPECT_EQ(file.FrameCount(), 3);
    EXPECT_EQ(file.DataSize(), 0);
    EXPECT_FALSE(file.FramePicture(0).IsValid());
    ASSERT_TRUE(file.AppendFrame(sequence.pictures[0], sequence.times[0]));
    file.Close();

    // Reading the index leaves the position at the start of the first frame; the
    // next frame must still go after it.
    ASSERT_TRUE(file.Reopen(P("C:\\B.PFF"), FileAccess::kReadWrite));
    ASSERT_EQ(file.FrameCount(), 3);
    PictureSequence partial;
    // Reading stops with a failure at the first unwritten frame, but the frames read before it
    // stay in the sequence. A caller must not take a false answer to mean that nothing was added.
    EXPECT_FALSE(file.ReadFrames(partial, 0, -1));
    EXPECT_EQ(partial.pictures.size(), 1u);
    ASSERT_TRUE(file.AppendFrame(sequence.pictures[1], sequence.times[1]));
    ASSERT_TRUE(file.AppendFrame(sequence.pictures[2], sequence.times[2]));
    // The time of a written frame can be changed later without touching its picture; index 3 is
    // outside the index and is refused.
    ASSERT_TRUE(file.SetFrameTime(1, Milliseconds(750)));
    EXPECT_FALSE(file.SetFrameTime(3, Milliseconds(1)));
    file.Close();

    ASSERT_TRUE(file.Reopen(P("C:\\B.PFF"), FileAccess::kRead));
    PictureSequence read;
    ASSERT_TRUE(file.ReadFrames(read, 0, -1));
    ASSERT_EQ(read.pictures.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(BytesOf(read.pictures[i]), BytesOf(sequence.pictures[i])) << i;
    EXPECT_EQ(read.times[0], Milliseconds(0));
    EXPECT_EQ(read.times[1], Milliseconds(750));
    EXPECT_EQ(read.times[2], Milliseconds(1000));
}

// Goes through the calls on a file that was not opened: each must answer with zero, false or an
// invalid picture. A file opened for creation must then refuse what it cannot store.
TEST_F(PicFlicFileTest, AClosedFileOrAPictureOfAnotherKindDoesNothing) {
    PicFlicFile file;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.FrameCount(), 0);
    EXPECT_EQ(file.DataSize(), 0);
    EXPECT_EQ(file.FrameTime(0), Milliseconds(0));
    EXPECT_FALSE(file.FramePicture(0).IsValid());
    PictureSequence target;
    EXPECT_FALSE(file.ReadFrames(target, 0, -1));
    EXPECT_FALSE(file.WriteIndex(1));
    EXPECT_FALSE(file.AppendFrame(sequence.pictures[0], Milliseconds(1)));
    EXPECT_FALSE(file.SetFrameTime(0, Milliseconds(1)));
    EXPECT_FALSE(file.Reopen(P("C:\\MISSING.PFF"), FileAccess::kRead));
    EXPECT_EQ(PicFlicFile::Tag(), SafeString("PFF "));

    ASSERT_TRUE(file.Reopen(P("C:\\C.PFF"), FileAccess::kCreate));
    ASSERT_TRUE(file.WriteIndex(1));
    // Only picture surfaces can be stored, so a surface of plain pixels is refused even though the
    // index has a free place.
    EXPECT_FALSE(file.AppendFrame(media_test::MakeWorld(Rect(0, 0, 4, 4), Color(1, 2, 3)), Milliseconds(1)));
    EXPECT_FALSE(file.AppendFrame(SurfaceRef(), Milliseconds(1)));
    // Leaves three pictures with two times; WriteAll must refuse a sequence whose lists differ in
    // length.
    sequence.times.pop_back();
    EXPECT_FALSE(file.WriteAll(sequence));
}

// --- Damaged files ---

struct Damage {
    // A named change made to the bytes of a good file.
    const char* name;
    std::function<void(std::string&)> apply;
};

class PicFlicDamageTest : public PicFlicFileTest, public testing::WithParamInterface<Damage> {};

TEST_P(PicFlicDamageTest, IsRefused) {
    std::string bytes = WriteSequence();
    GetParam().apply(bytes);
    TempDrives::Write(c / "A.PFF", bytes);
    PicFlicFile file;
    EXPECT_FALSE(file.Reopen(P("C:\\A.PFF"), FileAccess::kRead));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.FrameCount(), 0);
    // Opened for writing the file is not read until asked, and then refused.
    ASSERT_TRUE(file.Reopen(P("C:\\A.PFF"), FileAccess::kReadWrite));
    // Opening for writing succeeds on any of these contents, so ReadIndex is where the damage is
    // found. After it has failed, the count stays 0 and AppendFrame is refused too.
    EXPECT_FALSE(file.ReadIndex());
    EXPECT_EQ(file.FrameCount(), 0);
    EXPECT_FALSE(file.FramePicture(0).IsValid());
    EXPECT_FALSE(file.AppendFrame(sequence.pictures[0], Milliseconds(1)));
}

// With all bits set as the count, 12 + 8n wraps to 4 in 32 bits and would seem to fit. A count of
// an eighth of the file's length makes the index at least 5 bytes longer than the file. Boundaries
// must start at 36, not go back and not pass the end of the file. A boundary of 0 stands for a
// frame not yet written, so one in front of a written frame is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, PicFlicDamageTest,
    testing::Values(
        Damage{"Empty", [](std::string& b) { b.clear(); }},
        Damage{"ShorterThanTheHeader", [](std::string& b) { b.resize(11); }},
        Damage{"WrongTag", [](std::string& b) { b[3] = 'X'; }},
        Damage{"CountOfAllBits", [](std::string& b) { PutWord(b, 4, 0xFFFFFFFF); }},
        Damage{"IndexLongerThanTheFile", [](std::string& b) { PutWord(b, 4, uint32_t(b.size() / 8)); }},
        Damage{"IndexCutShort", [](std::string& b) { b.resize(30); }},
        Damage{"FirstBoundaryMoved", [](std::string& b) { PutWord(b, 8, 40); }},
        Damage{"BoundaryPastTheEnd", [](std::string& b) { PutWord(b, 20, uint32_t(b.size() + 1)); }},
        Damage{"LastFrameCutShort", [](std::string& b) { b.resize(b.size() - 1); }},
        Damage{"BoundaryGoingBack", [](std::string& b) { PutWord(b, 16, WordAt(b, 12) - 1); }},
        Damage{"BoundaryBeforeTheData", [](std::string& b) { PutWord(b, 12, 4); }},
        Damage{"WrittenFrameAfterAnUnwrittenOne", [](std::string& b) { PutWord(b, 12, 0); }}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(PicFlicFileTest, AFrameTooShortToBeAPictureIsNotHandedOut) {
    std::string bytes = WriteSequence();
    // Frame 0 made 4 bytes long, frame 1 taking the rest of its bytes.
    PutWord(bytes, 12, 40);
    // Frame 0 now runs from 36 to 40. The boundaries still rise and stay inside the file, so the
    // file opens, and the short frame is found only when its picture is asked for.
    TempDrives::Write(c / "A.PFF", bytes);
    PicFlicFile file;
    ASSERT_TRUE(file.Reopen(P("C:\\A.PFF"), FileAccess::kRead));
    EXPECT_FALSE(file.FramePicture(0).IsValid());
    PictureSequence target;
    // The bad frame is the first of the range, so nothing is appended before the failure, while
    // frame 2 can still be had on its own.
    EXPECT_FALSE(file.ReadFrames(target, 0, -1));
    EXPECT_TRUE(target.pictures.empty());
    EXPECT_TRUE(file.FramePicture(2).IsValid());
}

// A frame whose memory cannot be had is refused as one that cannot be read:
// no picture and no media handle left behind; the frames that fit still read,
// and so does this one once there is memory again.
TEST_F(PicFlicFileTest, AFrameWhoseMemoryCannotBeHadIsNotHandedOut) {
    WriteSequence();
    PicFlicFile file;
    ASSERT_TRUE(file.Reopen(P("C:\\A.PFF"), FileAccess::kRead));
    // The limit is the larger of the other two pictures, so that both of them fit and the middle
    // one does not.
    const size_t largestOther = std::max(BytesOf(sequence.pictures[0]).size(), BytesOf(sequence.pictures[2]).size());
    // If the middle picture were not strictly the longest, the limit would let it through and the
    // test would show nothing.
    ASSERT_GT(BytesOf(sequence.pictures[1]).size(), largestOther);
    const size_t handles = kestro::host::MediaHandleCount();
    {
        // The limit holds only inside this block; the reads after it have memory again.
        media_test::MediaHandleLimit limit(largestOther);
        EXPECT_FALSE(file.FramePicture(1).IsValid());
        EXPECT_EQ(BytesOf(file.FramePicture(2)), BytesOf(sequence.pictures[2]));
        PictureSequence target;
        EXPECT_FALSE(file.ReadFrames(target, 0, -1));
        // Frame 0 is appended, then frame 1 fails and ends the reading. Frame 2 would fit, but it
        // is not reached.
        ASSERT_EQ(target.pictures.size(), 1u);
        EXPECT_EQ(BytesOf(target.pictures[0]), BytesOf(sequence.pictures[0]));
    }
    // Counted after the block, when the pictures read in it are gone, so a handle left over from
    // the refused frame would show here.
    EXPECT_EQ(kestro::host::MediaHandleCount(), handles);
    EXPECT_EQ(BytesOf(file.FramePicture(1)), BytesOf(sequence.pictures[1]));
}

}  // namespace
