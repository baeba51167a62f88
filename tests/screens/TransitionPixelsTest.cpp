/*
 * Checks the pixel helpers of the transitions on small worlds, and the clock that keeps their
 * ticks. Ramps are read back as raw bytes, because they are written as mask values and not as
 * colours; stamped and smeared copies are read back as a row of characters, one per pixel. The
 * parameter tables hold the expected bytes or rows, so a new case is one more entry there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Region.h"
#include "graphics/PixelReader.h"
#include "screens/TransitionClock.h"
#include "screens/TransitionPixels.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelAt;

const Color kBlack(0, 0, 0);
const Color kWhite(255, 255, 255);

class TransitionPixelsTest : public media_test::MediaTest {};

// The raw byte of each pixel along a row or down a column: the index at 8
// bits, the extra byte at 32.
std::vector<int> RampBytes(SurfaceRef& surface, const Rect& rect, bool vertical)
{
    PixelDepth depth;
    surface.GetPixelDepth(depth);
    PixelReader pixels(surface);
    // Bytes per pixel: 1 at a depth of 8, 4 at 32.
    const int32_t size = depth.Value() / 8;
    const uint32_t format = pixels.Format().Kind();
    // The extra byte lies last in a 32-bit pixel of these two formats and first in the others; at
    // 8 bits the pixel is the single byte at 0.
    const int32_t byte = size == 4 && (format == 17 || format == 18) ? 3 : 0;
    Rect bounds;
    surface.GetBounds(bounds);
    std::vector<int> bytes;
    const int32_t n = vertical ? rect.bottom - rect.top : rect.right - rect.left;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = vertical ? rect.left : rect.left + i;
        const int32_t y = vertical ? rect.top + i : rect.top;
        // Rows and columns count from the surface's own corner. In a world placed at (10, 10),
        // pixel (11, 11) is row 1, byte 1. The rectangle has to lie inside the surface, as nothing
        // here checks it.
        bytes.push_back(pixels.RowAddress(y - bounds.top)[(x - bounds.left) * size + byte]);
    }
    return bytes;
}

// One call of FillRamp. The length of `expected` chooses the check: none means the call must be
// refused, two values are compared with the ends alone, and other lengths with the whole ramp.
struct RampCase {
    const char* name;
    int32_t depth;
    Rect world;
    Rect rect;
    uint8_t from;
    uint8_t to;
    bool vertical;
    std::vector<int> expected;  // empty: refused
};

class FillRampTest : public TransitionPixelsTest, public testing::WithParamInterface<RampCase> {};

TEST_P(FillRampTest, WritesTheRampIntoRowsOrColumnsOrRefuses)
{
    const RampCase& c = GetParam();
    SurfaceRef world = MakeWorld(c.world, kBlack, c.depth);
    const bool done = FillRamp(world, c.from, c.to, c.rect, c.vertical);
    ASSERT_EQ(done, !c.expected.empty());
    // After a refusal there is no ramp to compare, and the rectangle may reach outside the world.
    if (!done) return;
    const std::vector<int> bytes = RampBytes(world, c.rect, c.vertical);
    if (c.expected.size() == 2) {
        EXPECT_EQ(bytes.front(), c.expected[0]);
        EXPECT_EQ(bytes.back(), c.expected[1]);
    } else {
        EXPECT_EQ(bytes, c.expected);
    }
    // Every pixel of a row (column) takes the same value.
    const Rect across = c.vertical ? Rect(c.rect.right - 1, c.rect.top, c.rect.right, c.rect.bottom)
                                   : Rect(c.rect.left, c.rect.bottom - 1, c.rect.right, c.rect.bottom);
    // Reads the last row (column) against the first: in the placed world, column 12 against column
    // 11.
    EXPECT_EQ(RampBytes(world, across, c.vertical), bytes);
}

// The values fit from + (to - from) * i / (n - 1), cut towards zero. Falling from 254 to 1 over
// five pixels, i = 1 gives -253 / 4 = -63 and so 191, and i = 2 gives -126 and so 128.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillRampTest,
    testing::Values(
        RampCase{"HundredColumns8Bit", 8, Rect(0, 0, 100, 2), Rect(0, 0, 100, 2), 1, 254, false, {1, 254}},
        RampCase{"FallingFiveColumns", 8, Rect(0, 0, 5, 1), Rect(0, 0, 5, 1), 254, 1, false,
                 {254, 191, 128, 65, 1}},
        RampCase{"ExtraByteOf32Bit", 32, Rect(0, 0, 5, 1), Rect(0, 0, 5, 1), 0, 200, false, {0, 50, 100, 150, 200}},
        RampCase{"DownAColumnInsideAPlacedWorld", 8, Rect(10, 10, 14, 16), Rect(11, 11, 13, 15), 10, 40, true,
                 {10, 20, 30, 40}},
        // A ramp one pixel long is its first value, not a division by zero.
        RampCase{"OnePixelLong", 8, Rect(0, 0, 4, 4), Rect(1, 1, 2, 3), 77, 200, false, {77}},
        RampCase{"RectangleOutsideTheWorld", 8, Rect(0, 0, 4, 4), Rect(2, 0, 6, 4), 1, 254, false, {}},
        RampCase{"SixteenBitWorld", 16, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), 1, 254, false, {}}),
    [](const testing::TestParamInfo<RampCase>& info) { return std::string(info.param.name); });

TEST_F(TransitionPixelsTest, SharedMasksRampAcrossTheStrip)
{
    for (const auto& [mask, first, last] : {std::tuple{&Transitions::RisingMask(), 1, 254},
                                            std::tuple{&Transitions::FallingMask(), 254, 1}}) {
        ASSERT_EQ(mask->Kind(), Paint::kUnpreparedPattern);
        SurfaceRef& surface = *mask->Pattern();
        EXPECT_EQ(mask->PatternBounds(), Transitions::kStripSize);
        // The bottom row of the strip is read, so a ramp that stopped short of the full height
        // would fail here.
        const std::vector<int> bytes = RampBytes(surface, Rect(0, 239, 100, 240), false);
        EXPECT_EQ(bytes.front(), first);
        EXPECT_EQ(bytes.back(), last);
    }
    // Both calls must give the same object: the mask is shared, not made anew for each caller.
    EXPECT_EQ(&Transitions::RisingMask(), &Transitions::RisingMask());
}

// A white line at x = 10 of the screen area, stamped twice 4 pixels on
// (black left out, so that the second copy does not cover the first).
TEST_F(TransitionPixelsTest, StampCopiesRepeatsTheScreenAreaStepByStep)
{
    SurfaceRef source = MakeWorld(Rect(0, 0, 620, 240), kBlack);
    source.FillRect(kWhite, Rect(10, 0, 11, 240), RegionHolder());
    SurfaceRef target = MakeWorld(Rect(0, 0, 620, 240), kBlack);
    const Paint keyed(kBlack);
    // The first copy is already one step on, so the line at 10 lands at 14 and 18 and nothing is
    // drawn at 10. The row starts at x = 8, which makes these its characters 6 and 10.
    EXPECT_TRUE(StampCopies(target, source, keyed, 2, Point(4, 0), Point(0, 0)));
    std::string row;
    for (int32_t x = 8; x < 21; ++x) row += PixelAt(target, Point(x, 120)) == kWhite ? '#' : '.';
    EXPECT_EQ(row, "......#...#..");
    // A count of 0 is refused.
    EXPECT_FALSE(StampCopies(target, source, keyed, 0, Point(4, 0), Point(0, 0)));
}

// Direction 1 moves the pixels right, from 2 and 9 to 3 and 10; direction 0 moves them left, to 1
// and 8.
struct SmearCase {
    int32_t direction;
    const char* row;
};

class SmearEdgeTest : public TransitionPixelsTest, public testing::WithParamInterface<SmearCase> {};

// Both halves of the split at x = 6 move the same way: the white pixels at 2
// (left of the edge) and 9 (right of it) land one pixel on.
TEST_P(SmearEdgeTest, BothHalvesMoveInTheDirectionsSense)
{
    SurfaceRef source = MakeWorld(Rect(0, 0, 12, 1), kBlack);
    source.FillRect(kWhite, Rect(2, 0, 3, 1), RegionHolder());
    source.FillRect(kWhite, Rect(9, 0, 10, 1), RegionHolder());
    SurfaceRef target = MakeWorld(Rect(0, 0, 12, 1), kBlack);
    EXPECT_TRUE(SmearEdge(target, source, Paint(), 1, 1, 6, GetParam().direction));
    std::string row;
    for (int32_t x = 0; x < 12; ++x) row += PixelAt(target, Point(x, 0)) == kWhite ? '#' : '.';
    EXPECT_EQ(row, GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Directions, SmearEdgeTest,
                         testing::Values(SmearCase{1, "...#......#."}, SmearCase{0, ".#......#..."}));

// The first of the three ticks stays at 1200 while the last moves on to 1330. Percentage is 100
// before any tick has been marked.
TEST(TransitionClockTest, FirstTickIsKeptAndLastTickFollows)
{
    TransitionClock clock(500, 1000);
    EXPECT_EQ(clock.Start(), Milliseconds(500));
    EXPECT_EQ(clock.Duration(), Milliseconds(1000));
    EXPECT_EQ(clock.Percentage(), 100);
    clock.MarkTick(1200);
    clock.MarkTick(1260);
    clock.MarkTick(1330);
    EXPECT_EQ(clock.FirstTick(), Milliseconds(1200));
    EXPECT_EQ(clock.LastTick(), Milliseconds(1330));
}

}  // namespace
