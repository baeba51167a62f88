/*
 * Checks the group that PictureSequenceElement builds from a picture file: its children, their
 * order, sizes, colours and times, and what is left after failed opens, closing and destruction.
 * Before each test SetUp writes a three-picture file to a temporary C drive, and the tests open it
 * whole or by range. The three pictures differ in size, colour and time, so a child built from the
 * wrong picture fails in ExpectPicture, which the whole-file and range tests share.
 */
#include "media/PictureSequenceElement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/PictureSurface.h"
#include "host/quickdraw/PictWriter.h"
#include "host/raster/PixelBuffer.h"
#include "media/FillElement.h"
#include "media/PaintedFillElement.h"
#include "media/PicFlicFile.h"
#include "tests/core/TempDrives.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using kestro::host::MakeQuad;

// Taken as a last index this runs through the final picture, while other values at or past the
// count are refused.
constexpr uint32_t kToTheLast = 0xFFFFFFFF;

// A picture of width x height in one colour: painted, or, as content pictures
// are, an image of 16-bit pixels.
SurfaceRef Solid(int32_t width, int32_t height, const Color& color, bool image = false) {
    kestro::host::PictWriter writer({0, 0, width, height});
    const kestro::host::Quad quad = MakeQuad(color.red, color.green, color.blue);
    if (image) {
        kestro::host::PixelBuffer pixels;
        EXPECT_TRUE(pixels.Allocate(width, height, 15));
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) pixels.SetColor(x, y, quad);
        }
        // Source and destination have the same size, so the pixels are copied without scaling.
        EXPECT_TRUE(writer.CopyBits(pixels, pixels.Bounds(), {0, 0, width, height}));
    } else {
        writer.PaintRect({0, 0, width, height}, quad);
    }
    auto* picture = new kestro::host::Picture;
    picture->bytes = writer.Finish();
    return SurfaceRef(new PictureSurface(picture, 0, 1));
}

// A child that counts its own deletion.
class CountedFill : public FillElement {
public:
    explicit CountedFill(int* deleted) : fDeleted(deleted) {}
    ~CountedFill() override { ++*fDeleted; }

private:
    // Points at a counter in the test, which has to outlive every group holding this child because
    // the destructor writes through it.
    int* fDeleted;
};

const Color kRed(255, 0, 0);
const Color kGreen(0, 255, 0);
const Color kBlue(0, 0, 255);

class PictureSequenceElementTest : public media_test::MediaTest {
protected:
    void SetUp() override {
        // The drive has to be mounted before the file can be created at a C: path.
        ASSERT_FALSE(drives.Mount('C').empty());
        PictureSequence sequence;
        // The first and last pictures are 16-bit images and the middle one is painted, so one file
        // covers both forms. No two share a width or height.
        sequence.pictures = {Solid(4, 3, kRed, true), Solid(2, 5, kGreen), Solid(6, 1, kBlue, true)};
        // The zero in the middle checks that a picture with no time is still added as a child.
        sequence.times = {Milliseconds(100), Milliseconds(0), Milliseconds(250)};
        PicFlicFile file;
        ASSERT_TRUE(file.Reopen(Path(String("C:\\ANIM.PFF")), FileAccess::kCreate));
        ASSERT_TRUE(file.WriteAll(sequence));
    }

    // Child i's colour at its top-left and bottom-right pixels, and its bounds.
    static void ExpectPicture(PictureSequenceElement& group, int32_t index, const Color& color, const Rect& bounds,
                              uint32_t duration) {
        // Adds the index to each failure message, since one test calls this helper for several
        // pictures.
        SCOPED_TRACE(index);
        const ElementEntry* entry = group.EntryAt(index);
        // A failed ASSERT returns from this helper only; the calling test goes on to its next
        // picture.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(group.DurationAt(index), duration);
        EXPECT_EQ(entry->fPosition.x, 0);
        EXPECT_EQ(entry->fPosition.y, 0);
        SurfaceRef* surface = entry->fElement->SurfaceOf();
        ASSERT_NE(surface, nullptr);
        // The child holds an offscreen world with the picture drawn into it, not the picture
        // surface that was written to the file.
        EXPECT_EQ(surface->Kind(), Surface::kGWorld);
        Rect got;
        EXPECT_EQ(surface->GetBounds(got), bounds);
        EXPECT_EQ(media_test::PixelAt(*surface, Point(0, 0)), color);
        // Right and bottom are exclusive: for the 4 by 3 picture the last pixel is at 3,2.
        EXPECT_EQ(media_test::PixelAt(*surface, Point(bounds.right - 1, bounds.bottom - 1)), color);
    }

    // Names the file SetUp creates; SetUp spells the path out again, so the two have to change
    // together.
    const String kPath = String("C:\\ANIM.PFF");
    TempDrives drives;
};

TEST_F(PictureSequenceElementTest, OpenMakesAWorldOfEveryPictureShownForItsTime) {
    PictureSequenceElement group;
    ASSERT_TRUE(group.Open(kPath));
    ASSERT_EQ(group.Count(), 3);
    ExpectPicture(group, 0, kRed, Rect(0, 0, 4, 3), 100);
    ExpectPicture(group, 1, kGreen, Rect(0, 0, 2, 5), 0);
    ExpectPicture(group, 2, kBlue, Rect(0, 0, 6, 1), 250);
    // The sum of the three times: 100 + 0 + 250.
    EXPECT_EQ(group.Duration().Count(), 350u);
    EXPECT_EQ(group.TimeScale(), 1000);
    EXPECT_FALSE(group.FollowsPointer());
    // The last one added is current, as in any group.
    EXPECT_EQ(group.CurrentIndex(), 2);
}

// One row of the range table: the bounds passed to OpenRange, the answer expected, and the
// pictures it should append.
struct Range {
    const char* name;
    uint32_t first;
    uint32_t last;
    bool answer;
    std::vector<int32_t> pictures;  // by index in the file
};

class PictureSequenceRangeTest : public PictureSequenceElementTest, public testing::WithParamInterface<Range> {};

TEST_P(PictureSequenceRangeTest, AppendsTheRangeAfterThePicturesThere) {
    PictureSequenceElement group;
    // Puts the blue picture in first, so the test can see that a second call appends after it, and
    // that a refused call leaves it alone.
    ASSERT_TRUE(group.OpenRange(kPath, 2, 2));
    EXPECT_EQ(group.OpenRange(kPath, GetParam().first, GetParam().last), GetParam().answer);
    ASSERT_EQ(group.Count(), int32_t(GetParam().pictures.size()) + 1);
    ExpectPicture(group, 0, kBlue, Rect(0, 0, 6, 1), 250);
    const Color colors[] = {kRed, kGreen, kBlue};
    const Rect bounds[] = {Rect(0, 0, 4, 3), Rect(0, 0, 2, 5), Rect(0, 0, 6, 1)};
    const uint32_t durations[] = {100, 0, 250};
    for (size_t i = 0; i < GetParam().pictures.size(); ++i) {
        // The loop index is a place in the group and this is a place in the file. For
        // FromTheSecond, i = 0 checks picture 1 at child 1.
        const auto picture = size_t(GetParam().pictures[i]);
        ExpectPicture(group, int32_t(i) + 1, colors[picture], bounds[picture], durations[picture]);
    }
}

// The last index is inclusive, so 0 to 1 gives two pictures. With three pictures the indices end
// at 2, so 3 is refused as either bound and nothing is added. A backwards range within the count
// succeeds but adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureSequenceRangeTest,
    testing::Values(Range{"All", 0, kToTheLast, true, {0, 1, 2}}, Range{"FromTheSecond", 1, kToTheLast, true, {1, 2}},
                    Range{"FirstTwo", 0, 1, true, {0, 1}}, Range{"Backwards", 2, 1, true, {}},
                    Range{"FirstAtTheCount", 3, kToTheLast, false, {}}, Range{"LastAtTheCount", 0, 3, false, {}},
                    Range{"FirstBeyondAnyCount", 0x80000000u, kToTheLast, false, {}}),
    [](const testing::TestParamInfo<Range>& info) { return std::string(info.param.name); });

TEST_F(PictureSequenceElementTest, AFileThatCannotBeReadAddsNothing) {
    PictureSequenceElement group;
    EXPECT_FALSE(group.Open(String("C:\\MISSING.PFF")));
    // The explicit length keeps the three zero bytes; built from the bare literal, the string
    // would stop after five bytes.
    TempDrives::Write(drives.Root() / "C" / "BAD.PFF", std::string("PFF \x09\0\0\0", 8));
    EXPECT_FALSE(group.Open(String("C:\\BAD.PFF")));
    EXPECT_EQ(group.Count(), 0);
    EXPECT_FALSE(group.HasCurrent());
}

TEST_F(PictureSequenceElementTest, CloseDeletesEveryChildAndLeavesAStoppedEmptyGroup) {
    int deleted = 0;
    PictureSequenceElement group;
    ASSERT_TRUE(group.Open(kPath));
    // A child someone else added is the group's too.
    group.AddElement(new CountedFill(&deleted), 10, Point(1, 1));
    group.AddElement(new CountedFill(&deleted), 10, Point(2, 2));
    // Gives the group a current child, play, looping and a timing reset, so that Close has state
    // to clear.
    group.ToIndex(1);
    group.Play(0);
    group.LoopForever();
    group.Reset(60, 60);
    group.Close();
    // Only the two counted children show up here; the three from the file are not counted.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(group.Count(), 0);
    EXPECT_FALSE(group.HasCurrent());
    EXPECT_FALSE(group.IsPlaying());
    EXPECT_FALSE(group.IsLooping());
    EXPECT_EQ(group.TimeScale(), 1000);

    {
        // Nothing calls Close on this group, so the step from 2 to 3 after the scope ends comes
        // from its destruction.
        PictureSequenceElement destroyed;
        destroyed.AddElement(new CountedFill(&deleted), 10, Point(0, 0));
        ASSERT_TRUE(destroyed.Open(kPath));
    }
    EXPECT_EQ(deleted, 3);
}

TEST_F(PictureSequenceElementTest, AnyPaintButTheDefaultMakesPaintedChildrenThatCarryIt) {
    PictureSequenceElement plain;
    ASSERT_TRUE(plain.Open(kPath));
    const Paint keyed(Color(1, 2, 3));
    PictureSequenceElement painted(keyed);
    ASSERT_TRUE(painted.Open(kPath));
    ASSERT_EQ(plain.Count(), 3);
    ASSERT_EQ(painted.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        DisplayElement* plainChild = plain.EntryAt(i)->fElement;
        EXPECT_NE(dynamic_cast<FillElement*>(plainChild), nullptr);
        // Both casts are needed: the first shows the child is a fill, this one that it is not the
        // painted kind.
        EXPECT_EQ(dynamic_cast<PaintedFillElement*>(plainChild), nullptr);
        auto* paintedChild = dynamic_cast<PaintedFillElement*>(painted.EntryAt(i)->fElement);
        ASSERT_NE(paintedChild, nullptr);
        EXPECT_TRUE(paintedChild->OwnPaint().Equals(keyed));
        EXPECT_TRUE(paintedChild->GetFill().Equals(keyed));
        EXPECT_TRUE(plainChild->GetFill().Equals(Paint()));
    }
}

}  // namespace
