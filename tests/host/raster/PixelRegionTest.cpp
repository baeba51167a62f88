/*
 * Checks PixelRegion, a set of pixels kept as rectangles in y-x bands, by comparing its rectangle
 * list, its type and its answers about single pixels with known results. Table-driven suites run
 * one test body over many rectangles, combinations, queries and rounded corners, while the other
 * tests build their shapes directly. Of() turns a rectangle list into a region and Picture() turns
 * a region back into text rows, so expected values read as lists or as drawings. Two tests draw
 * random input from fixed seeds: one compares with a pixel-by-pixel model, the other checks that
 * extreme shapes stay inside their bounds.
 */
#include "host/raster/PixelRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kestro::host {
namespace KESTRO_UNITY_ID {

using Rects = std::vector<PixelRect>;

// The list may hold overlapping, reversed or empty rectangles in any order; the region that comes
// back is banded whatever the input looked like.
PixelRegion Of(const Rects& rects) { return PixelRegion::FromRects(rects); }

// Which pixels of a small area the region holds, one text row per pixel row.
std::vector<std::string> Picture(const PixelRegion& region, int32_t width, int32_t height) {
    // The window starts at (0,0), so pixels at negative coordinates or past width and height do
    // not show. An oval placed at (10,20) gives just "." in a 1 by 1 picture.
    std::vector<std::string> rows;
    for (int32_t y = 0; y < height; ++y) {
        std::string row;
        for (int32_t x = 0; x < width; ++x) row += region.Contains(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// given goes to the constructor as written, so its edges may be reversed. rects holds the one
// normalised rectangle, or nothing when no pixel is left.
struct RectCase {
    const char* name;
    PixelRect given;
    Rects rects;
    int32_t type;
};

class RectRegionTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectRegionTest, NormalisesEdgesAndKeepsRightAndBottomOut) {
    const RectCase& c = GetParam();
    PixelRegion region(c.given);
    EXPECT_EQ(region.Rects(), c.rects);
    EXPECT_EQ(region.Type(), c.type);
    EXPECT_EQ(region.IsEmpty(), c.rects.empty());
    // front() on an empty vector is undefined, so the empty cases compare with a default rectangle
    // instead.
    EXPECT_EQ(region.Bounds(), c.rects.empty() ? PixelRect{} : c.rects.front());
    if (!c.rects.empty()) {
        const PixelRect r = c.rects.front();
        EXPECT_TRUE(region.Contains(r.left, r.top));
        // Right and bottom are exclusive. For (1,2)-(5,7) the last pixel is (4,6), while (5,2) and
        // (1,7) are already outside.
        EXPECT_TRUE(region.Contains(r.right - 1, r.bottom - 1));
        EXPECT_FALSE(region.Contains(r.right, r.top));
        EXPECT_FALSE(region.Contains(r.left, r.bottom));
        // In the full_range case left is the smallest int32_t, and left - 1 would overflow.
        if (r.left > std::numeric_limits<int32_t>::min()) {
            EXPECT_FALSE(region.Contains(r.left - 1, r.top));
        }
    }
}

// The swapped cases must all end as the same rectangle as the plain one. Equal edges leave no
// pixels, whatever the other side measures. full_range is 2^32 - 1 pixels wide, more than an
// int32_t can hold, so it fails if a width is worked out in 32 bits along the way.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, RectRegionTest,
    ::testing::Values(RectCase{"plain", {1, 2, 5, 7}, {{1, 2, 5, 7}}, kSimpleRegion},
                      RectCase{"left_right_swapped", {5, 2, 1, 7}, {{1, 2, 5, 7}}, kSimpleRegion},
                      RectCase{"top_bottom_swapped", {1, 7, 5, 2}, {{1, 2, 5, 7}}, kSimpleRegion},
                      RectCase{"both_swapped", {5, 7, 1, 2}, {{1, 2, 5, 7}}, kSimpleRegion},
                      RectCase{"negative_corner", {-4, -3, 0, 0}, {{-4, -3, 0, 0}}, kSimpleRegion},
                      RectCase{"no_width", {3, 2, 3, 7}, {}, kNullRegion},
                      RectCase{"no_height", {1, 4, 5, 4}, {}, kNullRegion},
                      RectCase{"all_zero", {0, 0, 0, 0}, {}, kNullRegion},
                      RectCase{"full_range",
                               {std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max(), 1},
                               {{std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max(), 1}},
                               kSimpleRegion}),
    [](const auto& info) { return std::string(info.param.name); });

// result is compared as a vector, so its rectangles must be listed in the region's own order:
// bands from top to bottom, and from left to right within a band.
struct CombineCase {
    const char* name;
    Rects a;
    Rects b;
    RegionCombine mode;
    Rects result;
    int32_t type;
};

class CombineTest : public ::testing::TestWithParam<CombineCase> {};

// Combine() returns the type of what it has just stored, so the returned value and a later Type()
// must agree.
TEST_P(CombineTest, GivesBandedRectanglesAndType) {
    const CombineCase& c = GetParam();
    PixelRegion result;
    EXPECT_EQ(result.Combine(Of(c.a), Of(c.b), c.mode), c.type);
    EXPECT_EQ(result.Rects(), c.result);
    EXPECT_EQ(result.Type(), c.type);
}

// The target is also an operand here. Combine() must therefore finish reading its operands before
// it replaces the target's rectangles, or the result would be built from half-changed data.
TEST_P(CombineTest, WorksInPlaceOnEitherOperand) {
    const CombineCase& c = GetParam();
    PixelRegion a = Of(c.a);
    EXPECT_EQ(a.Combine(a, Of(c.b), c.mode), c.type);
    EXPECT_EQ(a.Rects(), c.result);
    // kCopy takes its pixels from the first operand alone, so the half where the target is the
    // second operand is left out for it.
    if (c.mode == RegionCombine::kCopy) return;
    PixelRegion b = Of(c.b);
    EXPECT_EQ(b.Combine(Of(c.a), b, c.mode), c.type);
    EXPECT_EQ(b.Rects(), c.result);
}

// Two overlapping squares: a = (0,0)-(4,4), b = (2,2)-(6,6).
const Rects kA{{0, 0, 4, 4}};
// The squares share (2,2)-(4,4). Their edges cut the rows into three groups: 0-1 with a alone, 2-3
// with both, and 4-5 with b alone.
const Rects kB{{2, 2, 6, 6}};

// In or_overlap, rows 2-3 hold 0..4 and 2..6, which join to 0..6, so three bands come out. In
// xor_overlap the same rows lose the shared 2..4 and split into 0..2 and 4..6. Spans that touch
// join sideways, and touching bands with equal spans join downwards, which is why
// or_side_by_side_joins and or_stacked_joins end as a single simple rectangle. diff_hole needs
// four rectangles because the two middle rows are split round the hole.
INSTANTIATE_TEST_SUITE_P(
    Modes, CombineTest,
    ::testing::Values(
        CombineCase{"and_overlap", kA, kB, RegionCombine::kAnd, {{2, 2, 4, 4}}, kSimpleRegion},
        CombineCase{"and_disjoint", kA, {{4, 0, 8, 4}}, RegionCombine::kAnd, {}, kNullRegion},
        CombineCase{"and_with_empty", kA, {}, RegionCombine::kAnd, {}, kNullRegion},
        CombineCase{"or_overlap",
                    kA,
                    kB,
                    RegionCombine::kOr,
                    {{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}},
                    kComplexRegion},
        CombineCase{"or_side_by_side_joins", kA, {{4, 0, 8, 4}}, RegionCombine::kOr, {{0, 0, 8, 4}}, kSimpleRegion},
        CombineCase{"or_stacked_joins", kA, {{0, 4, 4, 9}}, RegionCombine::kOr, {{0, 0, 4, 9}}, kSimpleRegion},
        CombineCase{"or_apart", kA, {{6, 0, 8, 4}}, RegionCombine::kOr, {{0, 0, 4, 4}, {6, 0, 8, 4}}, kComplexRegion},
        CombineCase{"or_empty_both", {}, {}, RegionCombine::kOr, {}, kNullRegion},
        CombineCase{"xor_overlap",
                    kA,
                    kB,
                    RegionCombine::kXor,
                    {{0, 0, 4, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {2, 4, 6, 6}},
                    kComplexRegion},
        CombineCase{"xor_same", kA, kA, RegionCombine::kXor, {}, kNullRegion},
        CombineCase{"xor_with_empty", kA, {}, RegionCombine::kXor, kA, kSimpleRegion},
        CombineCase{"diff_overlap", kA, kB, RegionCombine::kDiff, {{0, 0, 4, 2}, {0, 2, 2, 4}}, kComplexRegion},
        CombineCase{"diff_hole",
                    {{0, 0, 6, 6}},
                    {{2, 2, 4, 4}},
                    RegionCombine::kDiff,
                    {{0, 0, 6, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {0, 4, 6, 6}},
                    kComplexRegion},
        CombineCase{"diff_covering", kA, {{-1, -1, 5, 5}}, RegionCombine::kDiff, {}, kNullRegion},
        CombineCase{"diff_strip_leaves_simple", kA, {{0, 0, 4, 1}}, RegionCombine::kDiff, {{0, 1, 4, 4}},
                    kSimpleRegion},
        CombineCase{"copy", {{0, 0, 2, 2}, {3, 3, 5, 5}}, kB, RegionCombine::kCopy, {{0, 0, 2, 2}, {3, 3, 5, 5}},
                    kComplexRegion},
        CombineCase{"copy_empty", {}, kB, RegionCombine::kCopy, {}, kNullRegion}),
    [](const auto& info) { return std::string(info.param.name); });

// Every combination of random rectangle sets, against the same operation
// worked out pixel by pixel, and the result's rectangles in y-x bands.
TEST(PixelRegionTest, CombinationsAgreeWithPixelByPixelSetsAndStayBanded) {
    // The fixed seed repeats the same rounds on every run with the same standard library, so a
    // round number in a failure message can be looked up again.
    std::mt19937 random(21);
    // Edges run from 0 to 12 inclusive and the right and bottom ones are exclusive, so pixel 11 is
    // the last that can be set. The 13 by 13 grid checked below covers them all, plus an empty row
    // and column.
    std::uniform_int_distribution<int32_t> edge(0, 12);
    std::uniform_int_distribution<int> count(0, 4);
    auto randomRects = [&] {
        Rects rects;
        // The four edges are drawn without sorting, so many rectangles are reversed and some have
        // no area. Braces fix the order of the four draws from left to right.
        for (int i = count(random); i > 0; --i) rects.push_back({edge(random), edge(random), edge(random), edge(random)});
        return rects;
    };
    // The reference model: a pixel is in the set if at least one rectangle, once normalised, holds
    // it. It works without bands or joining, so a mistake in those cannot hide in the expected
    // value.
    auto inRects = [](const Rects& rects, int32_t x, int32_t y) {
        for (const PixelRect& r : rects) {
            const PixelRect n = NormalisedRect(r.left, r.top, r.right, r.bottom);
            if (x >= n.left && x < n.right && y >= n.top && y < n.bottom) return true;
        }
        return false;
    };
    for (int round = 0; round < 200; ++round) {
        const Rects a = randomRects();
        const Rects b = randomRects();
        for (const RegionCombine mode : {RegionCombine::kAnd, RegionCombine::kOr, RegionCombine::kXor,
                                         RegionCombine::kDiff, RegionCombine::kCopy}) {
            PixelRegion result;
            const int32_t type = result.Combine(Of(a), Of(b), mode);
            const std::vector<PixelRect> rects = result.Rects();
            // The type follows from the number of rectangles alone: none is null, one is simple,
            // more are complex.
            EXPECT_EQ(type, rects.empty() ? kNullRegion : rects.size() == 1 ? kSimpleRegion : kComplexRegion);
            for (int32_t y = 0; y < 13; ++y)
                for (int32_t x = 0; x < 13; ++x) {
                    const bool inA = inRects(a, x, y), inB = inRects(b, x, y);
                    // kCopy falls to the default branch and keeps this value, the first operand's
                    // pixel.
                    bool expected = inA;
                    switch (mode) {
                        case RegionCombine::kAnd: expected = inA && inB; break;
                        case RegionCombine::kOr: expected = inA || inB; break;
                        case RegionCombine::kXor: expected = inA != inB; break;
                        case RegionCombine::kDiff: expected = inA && !inB; break;
                        default: break;
                    }
                    // ASSERT ends the whole test at the first wrong pixel; otherwise one bad
                    // combination could report up to 169 of them.
                    ASSERT_EQ(result.Contains(x, y), expected) << "round " << round << " mode " << int(mode);
                }
            // Comparing neighbours is enough: if each rectangle comes after the one before it, in
            // the same band or in a lower one, the whole list is in order and nothing overlaps.
            for (size_t i = 0; i < rects.size(); ++i) {
                const PixelRect& r = rects[i];
                ASSERT_FALSE(r.IsEmpty());
                if (i == 0) continue;
                const PixelRect& p = rects[i - 1];
                if (r.top == p.top) {
                    // Same band: same height, left to right, apart.
                    EXPECT_EQ(r.bottom, p.bottom);
                    // Strictly greater, because touching spans must have been joined: 0..4 and
                    // 4..8 have to appear as 0..8.
                    EXPECT_GT(r.left, p.right);
                } else {
                    // Bands may touch, as rows 0-2 and 2-4 do when their spans differ, so equality
                    // is allowed here.
                    EXPECT_GE(r.top, p.bottom) << "bands overlap";
                }
            }
        }
    }
}

// An unknown mode is reported through the return value; what the region holds afterwards is not
// checked.
TEST(PixelRegionTest, UnknownCombineModeIsAnError) {
    PixelRegion region(0, 0, 4, 4);
    EXPECT_EQ(region.Combine(region, region, static_cast<RegionCombine>(9)), kRegionError);
}

TEST(PixelRegionTest, OverlappingRectanglesFormOneBandedRegion) {
    // Rows 0-1 hold 0..4 and 4..6, rows 2-3 hold 0..4 and 2..6. Both give 0..6, so they become one
    // band of height 4, and rows 4-5 keep 2..6. The third rectangle has no width: it adds no pixel
    // and must not stretch the bounds to 7.
    const PixelRegion region = Of({{0, 0, 4, 4}, {2, 2, 6, 6}, {7, 0, 7, 9}, {4, 0, 6, 2}});
    EXPECT_EQ(region.Rects(), (Rects{{0, 0, 6, 4}, {2, 4, 6, 6}}));
    EXPECT_EQ(region.RectCount(), 2u);
    EXPECT_EQ(region.RectAt(1), (PixelRect{2, 4, 6, 6}));
    // An index past the last rectangle answers an empty rectangle instead of reading outside the
    // list.
    EXPECT_EQ(region.RectAt(2), PixelRect{});
    EXPECT_EQ(region.Bounds(), (PixelRect{0, 0, 6, 6}));
}

TEST(PixelRegionTest, EqualityIsBySetOfPixels) {
    // Comparing rectangle lists gives the right answer only because the two stacked halves are
    // joined on the way in; the same pixels must lead to the same list.
    EXPECT_EQ(Of({{0, 0, 4, 2}, {0, 2, 4, 4}}), PixelRegion(0, 0, 4, 4));
    EXPECT_FALSE(PixelRegion(0, 0, 4, 4) == PixelRegion(0, 0, 4, 5));
    // Emptied by different operations, at different places: still equal.
    PixelRegion disjoint;
    disjoint.Combine(PixelRegion(0, 0, 2, 2), PixelRegion(5, 5, 9, 9), RegionCombine::kAnd);
    PixelRegion subtracted;
    subtracted.Combine(PixelRegion(20, 20, 30, 30), PixelRegion(0, 0, 40, 40), RegionCombine::kDiff);
    EXPECT_EQ(disjoint, subtracted);
    EXPECT_EQ(disjoint, PixelRegion());
    EXPECT_FALSE(disjoint == PixelRegion(0, 0, 1, 1));
}

// intersects asks for at least one shared pixel, contains for every pixel of rect to be in the
// region.
struct RectTestCase {
    const char* name;
    PixelRect rect;
    bool intersects;
    bool contains;
};

class RectTestTest : public ::testing::TestWithParam<RectTestCase> {};

// Against the L-shaped region (0,0)-(4,2) + (0,2)-(2,4).
TEST_P(RectTestTest, AsksAboutPixelsNotTheBoundingBox) {
    const PixelRegion region = Of({{0, 0, 4, 2}, {0, 2, 2, 4}});
    EXPECT_EQ(region.IntersectsRect(GetParam().rect), GetParam().intersects);
    EXPECT_EQ(region.ContainsRect(GetParam().rect), GetParam().contains);
}

// inside spans both bands, so containment has to be followed from one band to the next.
// in_the_notch lies within the bounds (0,0)-(4,4) but on no pixel of the region. A reversed
// rectangle is normalised before the question is answered. An empty one gets false for contains as
// well, although it has no pixel that could be missing.
INSTANTIATE_TEST_SUITE_P(Rectangles, RectTestTest,
                         ::testing::Values(RectTestCase{"inside", {0, 0, 2, 4}, true, true},
                                           RectTestCase{"overlapping", {1, 1, 6, 6}, true, false},
                                           RectTestCase{"in_the_notch", {2, 2, 4, 4}, false, false},
                                           RectTestCase{"touching_right_edge", {4, 0, 6, 2}, false, false},
                                           RectTestCase{"reversed_inside", {2, 4, 0, 0}, true, true},
                                           RectTestCase{"empty_inside", {1, 1, 1, 3}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PixelRegionTest, EmptyRegionHoldsNothing) {
    const PixelRegion empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Type(), kNullRegion);
    EXPECT_FALSE(empty.Contains(0, 0));
    EXPECT_FALSE(empty.IntersectsRect({-10, -10, 10, 10}));
    EXPECT_TRUE(empty.Rects().empty());
    EXPECT_EQ(empty.Bounds(), PixelRect{});
}

// Both bands move by the same amount, so their order and the type stay as they were; moving an
// empty region leaves it empty.
TEST(PixelRegionTest, OffsetMovesEveryRectangle) {
    PixelRegion region = Of({{0, 0, 4, 2}, {0, 2, 2, 4}});
    EXPECT_EQ(region.Offset(10, -3), kComplexRegion);
    EXPECT_EQ(region.Rects(), (Rects{{10, -3, 14, -1}, {10, -1, 12, 1}}));
    PixelRegion empty;
    EXPECT_EQ(empty.Offset(5, 5), kNullRegion);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(PixelRegionTest, OffsetPastTheCoordinateRangeHoldsEdgesAtItsEnds) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    PixelRegion region(0, 0, 10, 10);
    // The left edge becomes kMax - 4, which fits. The right edge would be kMax + 6 and is held at
    // kMax, so the width shrinks from 10 to 4.
    region.Offset(kMax - 4, 0);
    EXPECT_EQ(region.Rects(), (Rects{{kMax - 4, 0, kMax, 10}}));
    region.SetRect(-10, -10, 0, 0);
    // The bottom lands exactly on kMin and the top, which would be kMin - 10, is held there too.
    // With both edges equal no row is left, and the region must become empty instead of keeping a
    // rectangle without height.
    region.Offset(0, kMin);
    EXPECT_TRUE(region.IsEmpty());
}

// Being empty after a move is a stronger promise than C++ asks of a moved-from object. The
// assignment must also drop the pixel at (7,7) that its target held.
TEST(PixelRegionTest, MovedRegionLeavesAnEmptyOneBehind) {
    PixelRegion from(0, 0, 3, 3);
    PixelRegion to(std::move(from));
    EXPECT_EQ(to.Rects(), (Rects{{0, 0, 3, 3}}));
    EXPECT_TRUE(from.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved-from region is empty
    PixelRegion assigned(7, 7, 8, 8);
    assigned = std::move(to);
    EXPECT_EQ(assigned.Rects(), (Rects{{0, 0, 3, 3}}));
}

TEST(PixelRegionTest, OvalFillsItsRectangleByPixelCentres) {
    PixelRegion oval;
    EXPECT_EQ(oval.SetOval({0, 0, 4, 4}), kComplexRegion);
    EXPECT_EQ(oval.Rects(), (Rects{{1, 0, 3, 1}, {0, 1, 4, 3}, {1, 3, 3, 4}}));
    oval.SetOval({10, 20, 30, 26});
    EXPECT_EQ(oval.Bounds(), (PixelRect{10, 20, 30, 26}));
    EXPECT_EQ(Picture(oval, 1, 1), (std::vector<std::string>{"."}));
}

// An odd width and an even height put the centre in the middle of a column but between two rows.
// In row 0 the half width is about 3.15 round x = 6.5, which takes columns 3 to 9, seven pixels.
TEST(PixelRegionTest, OvalIsSymmetric) {
    PixelRegion oval;
    oval.SetOval({0, 0, 13, 8});
    EXPECT_EQ(Picture(oval, 13, 8), (std::vector<std::string>{
                                        "...#######...",
                                        ".###########.",
                                        "#############",
                                        "#############",
                                        "#############",
                                        "#############",
                                        ".###########.",
                                        "...#######...",
                                    }));
}

TEST(PixelRegionTest, GdiEllipseLeavesOutLastColumnAndRow) {
    PixelRegion ellipse;
    ellipse.SetGdiEllipse({0, 0, 5, 5});
    PixelRegion oval;
    oval.SetOval({0, 0, 4, 4});
    EXPECT_EQ(ellipse, oval);
    // The edges are put in order before the last column and row are dropped: (10,20)-(30,40)
    // becomes (10,20)-(29,39). Dropping them first would cut the wrong sides.
    ellipse.SetGdiEllipse({30, 40, 10, 20});
    EXPECT_EQ(ellipse.Bounds(), (PixelRect{10, 20, 29, 39}));
}

// The picture also sets the size of the area compared, so it needs at least one row, and all rows
// must be equally long.
struct RoundCase {
    const char* name;
    PixelRect rect;
    int32_t cornerWidth;
    int32_t cornerHeight;
    std::vector<std::string> picture;
};

class RoundRectTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundRectTest, CutsCornersInsideTheSmallerRectangle) {
    const RoundCase& c = GetParam();
    PixelRegion region;
    region.SetGdiRoundRect(c.rect, c.cornerWidth, c.cornerHeight);
    EXPECT_EQ(Picture(region, int32_t(c.picture[0].size()), int32_t(c.picture.size())), c.picture);
}

// The last column and row go first: 8 by 7 leaves 7 by 6, and a 4 by 4 corner then cuts one pixel
// from each corner, as in the 4 by 4 oval. The sign of a corner size does not matter. A corner 1
// wide cuts nothing, however high it is. Corners of 50 are held to the 4 by 4 that remains, which
// gives the full ellipse. A rectangle 1 wide has no column left.
INSTANTIATE_TEST_SUITE_P(
    Corners, RoundRectTest,
    ::testing::Values(RoundCase{"corners_4x4", {0, 0, 8, 7}, 4, 4,
                                {".#####..", "#######.", "#######.", "#######.", "#######.", ".#####..", "........"}},
                      RoundCase{"negative_corner_sizes_count", {0, 0, 8, 7}, -4, -4,
                                {".#####..", "#######.", "#######.", "#######.", "#######.", ".#####..", "........"}},
                      RoundCase{"thin_corner_is_rectangle", {0, 0, 5, 4}, 1, 9,
                                {"####.", "####.", "####.", "....."}},
                      RoundCase{"corner_larger_than_rectangle_is_ellipse", {0, 0, 5, 5}, 50, 50,
                                {".##..", "####.", "####.", ".##..", "....."}},
                      RoundCase{"one_pixel_rectangle_is_empty", {0, 0, 1, 5}, 4, 4,
                                {".", ".", ".", ".", "."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The region is filled again before each call, so being empty afterwards shows that a refusal
// clears the old pixels. The -70000 edge shows that size is measured as a distance, not as a
// signed difference that would look small.
TEST(PixelRegionTest, ShapesLargerThanTheLimitAreRefused) {
    PixelRegion region(0, 0, 5, 5);
    EXPECT_EQ(region.SetOval({0, 0, 70000, 10}), kRegionError);
    EXPECT_TRUE(region.IsEmpty());
    region.SetRect(0, 0, 5, 5);
    EXPECT_EQ(region.SetGdiEllipse({0, 0, 10, -70000}), kRegionError);
    EXPECT_TRUE(region.IsEmpty());
    const PixelPoint far[] = {{0, 0}, {100000, 0}, {0, 5}};
    region.SetRect(0, 0, 5, 5);
    EXPECT_EQ(region.SetPolygon(far, PolygonFill::kAlternate), kRegionError);
    EXPECT_TRUE(region.IsEmpty());
}

// Shapes at the ends of the coordinate range: no arithmetic may overflow (the
// sanitizers stop the test if it does) and no pixel may fall outside the shape's
// rectangle or its points' bounding box.
TEST(PixelRegionTest, ShapesAtTheEndsOfTheRangeStayWithinTheirBounds) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // Both ends of the range, values close to them, small values round zero, and magnitudes beyond
    // 16 bits.
    const int32_t values[] = {kMin, kMin + 1, kMin + 7, -70000, -3, 0, 5, 65536, kMax - 9, kMax - 1, kMax};
    std::mt19937 random(6103);
    std::uniform_int_distribution<size_t> pick(0, std::size(values) - 1);
    std::uniform_int_distribution<int32_t> near(-40, 40);
    // The sum is taken in 64 bits and then held to the range, since kMax + 40 does not fit an
    // int32_t.
    auto nearby = [&](int32_t v) { return int32_t(std::clamp<int64_t>(int64_t(v) + near(random), kMin, kMax)); };
    auto coordinate = [&] { return nearby(values[pick(random)]); };
    auto within = [](const PixelRegion& region, const PixelRect& box) {
        // A refused shape leaves the region empty, and its zero bounds would lie outside most
        // boxes, so empty counts as within.
        if (region.IsEmpty()) return true;
        const PixelRect b = region.Bounds();
        return b.left >= box.left && b.top >= box.top && b.right <= box.right && b.bottom <= box.bottom;
    };
    for (int round = 0; round < 300; ++round) {
        const int32_t x = coordinate(), y = coordinate();
        // Most rectangles are huge; every fourth one is small enough to be made.
        const bool small = round % 4 == 0;
        // In a small round the second corner is at most 40 from the first in each direction, well
        // below the sizes that are refused, so the shape code itself runs near the ends of the
        // range.
        const PixelRect rect = small ? NormalisedRect(x, y, nearby(x), nearby(y))
                                     : NormalisedRect(x, y, coordinate(), coordinate());
        PixelRegion region;
        region.SetOval(rect);
        EXPECT_TRUE(within(region, rect)) << round;
        region.SetGdiEllipse(rect);
        EXPECT_TRUE(within(region, rect)) << round;
        // Corner sizes can come out as kMin, whose magnitude has no int32_t value.
        region.SetGdiRoundRect(rect, coordinate(), coordinate());
        EXPECT_TRUE(within(region, rect)) << round;

        std::vector<PixelPoint> points;
        // The box starts inside out, so the first point replaces all four edges.
        PixelRect box{kMax, kMax, kMin, kMin};
        for (int i = 0; i < 5; ++i) {
            const PixelPoint p = small ? PixelPoint{nearby(x), nearby(y)} : PixelPoint{coordinate(), coordinate()};
            points.push_back(p);
            // The largest coordinates serve as exclusive edges: a polygon reaching x = 7 fills
            // columns up to 6.
            box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
        }
        for (const PolygonFill fill : {PolygonFill::kAlternate, PolygonFill::kWinding}) {
            region.SetPolygon(points, fill);
            EXPECT_TRUE(within(region, box)) << round;
            // The results of this move and the XOR are not compared with anything; they run the
            // band code on far-off coordinates, and the next SetPolygon() replaces them.
            region.Offset(coordinate(), coordinate());
            region.Combine(region, PixelRegion(rect), RegionCombine::kXor);
        }
    }
}

// The outline runs along pixel corners from 2 to 7 and from 3 to 9, filling columns 2-6 and rows
// 3-8. Drawing it the other way round must change nothing.
TEST(PixelRegionTest, PolygonTracingARectangleCoversThatRectangle) {
    const PixelPoint square[] = {{2, 3}, {7, 3}, {7, 9}, {2, 9}};
    PixelRegion region;
    EXPECT_EQ(region.SetPolygon(square, PolygonFill::kAlternate), kSimpleRegion);
    EXPECT_EQ(region.Rects(), (Rects{{2, 3, 7, 9}}));
    const PixelPoint backwards[] = {{2, 9}, {7, 9}, {7, 3}, {2, 3}};
    EXPECT_EQ(region.SetPolygon(backwards, PolygonFill::kWinding), kSimpleRegion);
    EXPECT_EQ(region.Rects(), (Rects{{2, 3, 7, 9}}));
}

TEST(PixelRegionTest, PolygonTakesPixelsWhoseTopLeftCornerIsInside) {
    const PixelPoint triangle[] = {{0, 0}, {4, 0}, {0, 4}};
    PixelRegion region;
    region.SetPolygon(triangle, PolygonFill::kAlternate);
    // Pixel (x,y) is in while x + y < 4, giving rows of 4, 3, 2 and 1. Corners on the left and top
    // edges count, those on the slanted edge, such as (3,1), do not.
    EXPECT_EQ(Picture(region, 5, 5), (std::vector<std::string>{"####.", "###..", "##...", "#....", "....."}));
    const PixelPoint line[] = {{0, 0}, {4, 4}};
    // Two points enclose no area, so the result is an empty region and not an error.
    EXPECT_EQ(region.SetPolygon(line, PolygonFill::kAlternate), kNullRegion);
}

TEST(PixelRegionTest, FillModeDecidesSelfOverlappingParts) {
    // Twice round the same square: every point is wound round twice.
    const PixelPoint twice[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}};
    PixelRegion region;
    // kAlternate takes points crossed into an odd number of times, and two rounds make it even, so
    // nothing is filled. kWinding takes any winding other than zero, so the whole square is.
    EXPECT_EQ(region.SetPolygon(twice, PolygonFill::kAlternate), kNullRegion);
    EXPECT_EQ(region.SetPolygon(twice, PolygonFill::kWinding), kSimpleRegion);
    EXPECT_EQ(region.Rects(), (Rects{{0, 0, 4, 4}}));

    // A five-pointed star drawn in one stroke: its centre is wound twice.
    const PixelPoint star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    region.SetPolygon(star, PolygonFill::kAlternate);
    EXPECT_FALSE(region.Contains(10, 10));
    // (10,3) lies in the top arm, which is wound once, so both fill modes take it.
    EXPECT_TRUE(region.Contains(10, 3));
    region.SetPolygon(star, PolygonFill::kWinding);
    EXPECT_TRUE(region.Contains(10, 10));
    EXPECT_TRUE(region.Contains(10, 3));
}

}  // namespace
}  // namespace kestro::host
