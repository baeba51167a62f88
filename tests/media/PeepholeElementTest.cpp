/*
 * Checks an element that follows the pointer and shows the part of a larger picture lying under
 * its window. The parameterised test moves a scripted pointer, gives the peephole one Task, then
 * compares its position, bounds and drawn pixels with the window expected for that pointer. The
 * last test calls Follow directly, first with no child and then with a child that has no crop to
 * move.
 */
#include <gtest/gtest.h>

#include <string>

#include "media/CroppedFillElement.h"
#include "media/PeepholeElement.h"
#include "tests/media/GroupFixtures.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelAt;
using media_test::ProbeElement;
using media_test::ScriptedPointer;

using namespace media_test::colors;

// A 20x20 picture whose every pixel differs from its neighbours.
SurfaceRef Gradient()
{
    SurfaceRef picture = MakeWorld(Rect(0, 0, 20, 20), kBlack);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            // The largest value is 19 * 12 = 228, so neither component wraps in its byte. The
            // fixed blue of 77 keeps even the pixel at (0, 0) apart from the black of the target.
            picture.FillRect(Color(uint8_t(x * 12), uint8_t(y * 12), 77), Rect(x, y, x + 1, y + 1), RegionHolder());
        }
    }
    return picture;
}

// A pointer place and the part of the window that is left inside the picture there.
struct PeepCase {
    const char* name;
    Point pointer;
    Rect window;
};

class PeepholeElementTest : public media_test::MediaTest, public testing::WithParamInterface<PeepCase> {};

TEST_P(PeepholeElementTest, ShowsThePictureUnderTheWindowInPlace)
{
    ScriptedPointer pointer;
    SurfaceRef picture = Gradient();
    CroppedFillElement cropped;
    cropped.SetSurface(picture);
    cropped.SetBounds(Rect(0, 0, 6, 6));
    PeepholeElement peephole;
    // The hot spot is the middle of the 6x6 crop, so the window starts three pixels up and left of
    // the pointer: (10, 10) gives 7 to 13 both ways.
    peephole.SetHotSpot(Point(3, 3));
    peephole.AddElement(&cropped, 10, Point());

    pointer.fAt = GetParam().pointer;
    peephole.Task(Milliseconds(0));
    const Rect window = GetParam().window;
    // At an edge the position is the corner of the visible part: with the pointer at x = 1 the
    // window would start at -2, but the position is 0.
    EXPECT_EQ(peephole.Position(), window.TopLeft());
    EXPECT_EQ(peephole.GetDrawBounds(), window);
    // The crop keeps its size; only the visible part shrinks at the edges.
    EXPECT_EQ(peephole.GetCropRect().GetSize(), Size(6, 6));
    EXPECT_EQ(peephole.GetFullBounds(), Rect(0, 0, 20, 20));

    SurfaceRef target = MakeWorld(Rect(0, 0, 20, 20), kBlack);
    EXPECT_TRUE(peephole.Draw(target, peephole.GetBounds(), peephole.GetDrawBounds(), RegionHolder()));
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            const Point p(x, y);
            // Each pixel in the window must equal the picture's pixel at the same coordinates, so
            // the picture seems to stand still behind a moving hole. Outside the window the target
            // must stay black.
            const Color expected = window.Contains(p) ? PixelAt(picture, p) : kBlack;
            const Color seen = PixelAt(target, p);
            ASSERT_TRUE(seen.red == expected.red && seen.green == expected.green && seen.blue == expected.blue)
                << "at " << x << "," << y;
        }
    }
}

// The pointer may lie outside the picture and still show some of it: at (21, 21) the window runs
// from 18 to 24 and is cut to 18 to 20.
INSTANTIATE_TEST_SUITE_P(Pointers, PeepholeElementTest,
                         testing::Values(PeepCase{"Inside", Point(10, 10), Rect(7, 7, 13, 13)},
                                         PeepCase{"PastTheLeftEdge", Point(1, 10), Rect(0, 7, 4, 13)},
                                         PeepCase{"PastTheTopEdge", Point(10, 0), Rect(7, 0, 13, 3)},
                                         PeepCase{"PastTheRightEdge", Point(20, 10), Rect(17, 7, 20, 13)},
                                         PeepCase{"PastTheBottomCorner", Point(21, 21), Rect(18, 18, 20, 20)}),
                         [](const testing::TestParamInfo<PeepCase>& info) { return std::string(info.param.name); });

TEST(PeepholeElementBasics, AChildThatIsNotCroppedOnlyFollows)
{
    ProbeElement plain(Rect(0, 0, 5, 5));
    PeepholeElement peephole;
    EXPECT_TRUE(peephole.IsCropped());
    EXPECT_TRUE(peephole.GetCropRect().IsEmpty());
    // Follow returns false here and yet moves the peephole, so its answer must not be read as
    // whether the position changed.
    EXPECT_FALSE(peephole.Follow(Milliseconds(0), Point(4, 4)));
    EXPECT_EQ(peephole.Position(), Point(4, 4));

    peephole.AddElement(&plain, 10, Point());
    EXPECT_FALSE(peephole.Follow(Milliseconds(0), Point(9, 9)));
    EXPECT_EQ(peephole.Position(), Point(9, 9));
    // The child's own bounds stay where they were although the peephole moved.
    EXPECT_EQ(plain.GetBounds(), Rect(0, 0, 5, 5));
    // Not moved: nothing more happens.
    EXPECT_FALSE(peephole.Follow(Milliseconds(0), Point(9, 9)));
}

}  // namespace
