/*
 * Checks PixelCopy's fills, scaled copies, combining and pixel walk against results worked out by
 * hand or by a plain loop. Numbered gives a buffer pixels that hold their own numbers, and Marks
 * turns a buffer into text, so a test can show both which pixels changed and that the others did
 * not. Rectangles run left, top, right, bottom with the last two exclusive, and a clip of nullptr
 * means no clip.
 */
#include "host/raster/PixelCopy.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "host/raster/PixelRegion.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

constexpr uint32_t kIndexed1 = 1;
constexpr uint32_t kIndexed4 = 3;
constexpr uint32_t kIndexed8 = 4;
constexpr uint32_t kWord555 = 9;
constexpr uint32_t kBgr24 = 14;
constexpr uint32_t kBgrx32 = 17;

uint32_t MaxRaw(uint32_t layout) {
    const int32_t bits = PixelBuffer::BitsPerPixel(layout);
    // Shifting a 32-bit one by 32 is undefined, so that depth gets its value directly; four bits
    // give 16 - 1 = 15.
    return bits == 32 ? 0xffffffffu : (1u << bits) - 1;
}

// The value Numbered gives a pixel: never the layout's largest value, which
// the tests keep as their mark.
uint32_t NumberOf(int32_t x, int32_t y, int32_t width, uint32_t layout) {
    // The remainder runs from 0 to MaxRaw - 1. In a one-bit layout that is 0 for every pixel; in
    // four bits the fifteenth pixel wraps to 0.
    return uint32_t(y * width + x + 1) % MaxRaw(layout);
}

// A buffer whose pixels hold their own numbers (as far as the depth allows).
PixelBuffer Numbered(int32_t width, int32_t height, uint32_t layout, bool bottomUp = false) {
    PixelBuffer buffer;
    EXPECT_TRUE(buffer.Allocate(width, height, layout, 4, bottomUp));
    if (layout >= 1 && layout <= 4) buffer.Palette().assign(size_t(MaxRaw(layout)) + 1, MakeQuad(0, 0, 0));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) buffer.SetRaw(x, y, NumberOf(x, y, width, layout));
    return buffer;
}

// One character per pixel: '.' for a pixel still holding its Numbered value,
// '#' for one holding `mark`, '?' for anything else.
std::vector<std::string> Marks(const PixelBuffer& buffer, uint32_t mark) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < buffer.Height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < buffer.Width(); ++x) {
            const uint32_t raw = buffer.GetRaw(x, y);
            // The picture is clear only while no pixel's own number equals the mark, which holds
            // for MaxRaw and for 0xEE in a 4 by 4 buffer of 8-bit pixels.
            row += raw == mark ? '#' : raw == NumberOf(x, y, buffer.Width(), buffer.Layout()) ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

class FillTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(FillTest, FillsTheRectangleWithinClipAndBuffer) {
    const uint32_t layout = GetParam();
    // One layout runs bottom-up, so the expected picture also depends on rows being found by
    // number and not by address.
    PixelBuffer buffer = Numbered(10, 6, layout, layout == kBgr24);
    const uint32_t mark = MaxRaw(layout);
    // An L-shaped clip; the rectangle runs off the buffer's left and bottom edges.
    const PixelRegion clip = PixelRegion::FromRects(std::vector<PixelRect>{{1, 0, 9, 2}, {1, 2, 4, 9}});
    // Inside the buffer the rectangle covers columns 0 to 5 and rows 1 to 5. The clip cuts row 1
    // to columns 1 to 5 and the rows below to columns 1 to 3.
    PixelCopy::Fill(buffer, {-3, 1, 6, 20}, &clip, mark);
    EXPECT_EQ(Marks(buffer, mark), (std::vector<std::string>{
                                       "..........",
                                       ".#####....",
                                       ".###......",
                                       ".###......",
                                       ".###......",
                                       ".###......",
                                   }));
}

INSTANTIATE_TEST_SUITE_P(Layouts, FillTest,
                         ::testing::Values(kIndexed1, kIndexed4, kIndexed8, kWord555, kBgr24, kBgrx32),
                         [](const auto& info) { return "layout_" + std::to_string(info.param); });

// Run widths about the row loops' block of eight pixels, and starts that put
// the run at every offset within a block.
constexpr int32_t kRunWidths[] = {1, 7, 8, 9, 15, 16, 17, 31, 33};
constexpr int32_t kRunStarts[] = {0, 1, 3, 6};

class FillRunTest : public ::testing::TestWithParam<std::tuple<int32_t, int32_t>> {};

TEST_P(FillRunTest, FillsEveryPixelOfTheRunAndNoOther) {
    const auto [width, start] = GetParam();
    // Wide enough for the longest run at the last start, 6 + 33 = 39, with a row above and below
    // to catch strays.
    PixelBuffer buffer = Numbered(48, 3, kBgrx32);
    const uint32_t mark = MaxRaw(kBgrx32);
    PixelCopy::Fill(buffer, {start, 1, start + width, 2}, nullptr, mark);
    const std::string row = std::string(size_t(start), '.') + std::string(size_t(width), '#') +
                            std::string(size_t(48 - start - width), '.');
    EXPECT_EQ(Marks(buffer, mark), (std::vector<std::string>{std::string(48, '.'), row, std::string(48, '.')}));
}

INSTANTIATE_TEST_SUITE_P(Runs, FillRunTest,
                         ::testing::Combine(::testing::ValuesIn(kRunWidths), ::testing::ValuesIn(kRunStarts)),
                         [](const auto& info) {
                             return "width" + std::to_string(std::get<0>(info.param)) + "_from" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(PixelCopyTest, NeverWritesOutsideABorrowedBuffer) {
    // The buffer borrows the middle of a larger block; the rest must stay untouched.
    std::vector<uint8_t> block(64 + 4 * 16 * 4 + 64, 0xAB);
    PixelBuffer buffer;
    buffer.Borrow(block.data() + 64, 4, 4, 16, kBgrx32);
    PixelCopy::Fill(buffer, {-100, -100, 100, 100}, nullptr, 0x11223344u);
    const PixelBuffer source = Numbered(50, 50, kBgrx32);
    // Both sides are 50 by 50, so destination pixel (0, 0) takes source pixel (20, 20). The copy
    // after it stretches 7 by 9 pixels over the same rectangle, so clipping must also hold when
    // scaled.
    PixelCopy::Copy(buffer, {-20, -20, 30, 30}, source, {0, 0, 50, 50}, nullptr);
    PixelCopy::Copy(buffer, {-20, -20, 30, 30}, source, {0, 0, 7, 9}, nullptr);
    for (size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(block[i], 0xAB) << i;
        EXPECT_EQ(block[block.size() - 1 - i], 0xAB) << i;
    }
}

struct CopyCase {
    const char* name;
    PixelRect destination;
    PixelRect source;
    // Source pixel numbers (x + 1 of a 6-wide, 1-high source) per destination
    // column of an 8-wide destination; 0 leaves the pixel alone.
    std::vector<uint32_t> row;
};

class CopyRowTest : public ::testing::TestWithParam<CopyCase> {};

// Column i of a destination dw wide takes source column floor((i + 0.5) * sw / dw), counted from
// the source rectangle's left edge. Three to eight: i = 2 gives 2.5 * 3 / 8 = 0.94, so column 0; i
// = 3 gives 1.31, so column 1. Halving: i = 0 gives 0.5 * 2 = 1, hence number 2 and not 1. Columns
// that map outside the source are left alone, and a reversed rectangle on either side copies
// nothing.
TEST_P(CopyRowTest, TakesTheSourcePixelUnderEachDestinationCentre) {
    const CopyCase& c = GetParam();
    // A second row right behind the first (rows unpadded): a column read one
    // past the right edge would find 9 there.
    PixelBuffer source;
    source.Allocate(6, 2, kIndexed8, 1);
    for (int32_t x = 0; x < 6; ++x) {
        source.SetRaw(x, 0, uint32_t(x + 1));
        source.SetRaw(x, 1, uint32_t(x + 9));
    }
    // Into the same layout and palette (the stored values), into 32 bits and
    // into 8 bits whose palette holds the greys the other way round (both by
    // colour: a grey palette turns pixel number n into grey n).
    enum class Into { kSamePalette, kBgrx32, kReversedPalette };
    for (const Into into : {Into::kSamePalette, Into::kBgrx32, Into::kReversedPalette}) {
        PixelBuffer destination;
        destination.Allocate(8, 1, into == Into::kBgrx32 ? kBgrx32 : kIndexed8);
        // A copy, so that the palette set here does not carry over to the next round.
        PixelBuffer from = source;
        if (into != Into::kSamePalette) {
            from.Palette().resize(256);
            for (uint32_t n = 0; n < 256; ++n) from.Palette()[n] = MakeQuad(uint8_t(n), uint8_t(n), uint8_t(n));
        }
        if (into == Into::kReversedPalette) {
            destination.Palette().resize(256);
            for (uint32_t n = 0; n < 256; ++n) {
                // Grey n sits at index 255 - n: pixel number 5 becomes grey 5 and is stored as
                // 250.
                destination.Palette()[n] = MakeQuad(uint8_t(255 - n), uint8_t(255 - n), uint8_t(255 - n));
            }
        }
        PixelCopy::Copy(destination, c.destination, from, c.source, nullptr);
        std::vector<uint32_t> row;
        for (int32_t x = 0; x < 8; ++x) {
            const uint32_t raw = destination.GetRaw(x, 0);
            switch (into) {
                case Into::kSamePalette: row.push_back(raw); break;
                case Into::kBgrx32: row.push_back(destination.GetColor(x, 0) & 0xff); break;
                // Index 255 - n holds grey n; 0 is a pixel left alone.
                case Into::kReversedPalette: row.push_back(raw == 0 ? 0 : 255 - raw); break;
            }
        }
        EXPECT_EQ(row, c.row) << "destination " << int(into);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CopyRowTest,
    ::testing::Values(CopyCase{"same_size", {1, 0, 5, 1}, {2, 0, 6, 1}, {0, 3, 4, 5, 6, 0, 0, 0}},
                      CopyCase{"doubled", {0, 0, 8, 1}, {1, 0, 5, 1}, {2, 2, 3, 3, 4, 4, 5, 5}},
                      CopyCase{"halved", {0, 0, 3, 1}, {0, 0, 6, 1}, {2, 4, 6, 0, 0, 0, 0, 0}},
                      CopyCase{"three_to_eight", {0, 0, 8, 1}, {0, 0, 3, 1}, {1, 1, 1, 2, 2, 3, 3, 3}},
                      CopyCase{"source_runs_off_the_left", {0, 0, 4, 1}, {-2, 0, 2, 1}, {0, 0, 1, 2, 0, 0, 0, 0}},
                      CopyCase{"source_runs_off_the_right", {2, 0, 6, 1}, {4, 0, 8, 1}, {0, 0, 5, 6, 0, 0, 0, 0}},
                      CopyCase{"stretched_source_off_the_right", {0, 0, 8, 1}, {4, 0, 8, 1}, {5, 5, 6, 6, 0, 0, 0, 0}},
                      CopyCase{"destination_runs_off", {6, 0, 10, 1}, {0, 0, 4, 1}, {0, 0, 0, 0, 0, 0, 1, 2}},
                      CopyCase{"reversed_destination", {5, 0, 1, 1}, {0, 0, 4, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
                      CopyCase{"reversed_source", {0, 0, 4, 1}, {4, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelCopyTest, CopiesRowsThroughTheClip) {
    const PixelBuffer source = Numbered(6, 6, kWord555);
    PixelBuffer destination;
    // Runs bottom-up while the source runs top-down, so the rows must be paired by number.
    destination.Allocate(6, 6, kWord555, 4, true);
    const PixelRegion clip = PixelRegion::FromRects(std::vector<PixelRect>{{0, 0, 3, 3}, {4, 4, 6, 6}});
    // Shifted one pixel right and one down, doubled vertically.
    PixelCopy::Copy(destination, {1, 1, 6, 7}, source, {0, 0, 5, 3}, &clip);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            uint32_t expected = 0;
            // Three source rows cover six rows from y = 1, so rows 1 and 2 take row 0, and rows 3
            // and 4 take row 1. Source numbers start at 1, so the 0 expected elsewhere cannot be a
            // copied pixel.
            if (clip.Contains(x, y) && x >= 1 && y >= 1) expected = source.GetRaw(x - 1, (y - 1) / 2);
            EXPECT_EQ(destination.GetRaw(x, y), expected) << x << "," << y;
        }
}

TEST(PixelCopyTest, OverlappingCopyWithinOneBufferReadsTheOldPixels) {
    for (const uint32_t layout : {kIndexed4, kBgr24}) {
        PixelBuffer buffer = Numbered(8, 8, layout);
        const PixelBuffer before = buffer;
        // Moves the block down and right by one, so going from the top would read rows already
        // overwritten. The next call moves it back up and left, where going from the bottom would
        // do the same. When both are right, the first seven rows and columns end as they began.
        PixelCopy::Copy(buffer, {1, 1, 8, 8}, buffer, {0, 0, 7, 7}, nullptr);
        PixelCopy::CombineRaw(buffer, {0, 0, 7, 7}, buffer, {1, 1, 8, 8}, nullptr,
                              [](uint32_t, uint32_t s) { return s; });
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(buffer.GetRaw(x, y), before.GetRaw(x, y)) << layout;
    }
}

TEST(PixelCopyTest, CombineRawWorksOnStoredValuesInTheDestinationLayout) {
    PixelBuffer destination;
    destination.Allocate(4, 1, kBgrx32);
    for (int32_t x = 0; x < 4; ++x) destination.SetColor(x, 0, MakeQuad(0xF0, 0x0F, 0xFF));
    PixelBuffer source;
    source.Allocate(4, 1, kWord555);
    source.SetColor(0, 0, MakeQuad(0xFF, 0xFF, 0xFF));
    source.SetColor(1, 0, MakeQuad(0x88, 0x00, 0x08));
    // The source is brought into the destination's layout before the operation sees it. Red 0x88
    // and blue 0x08 pass through five bits unchanged, so 0xF0 & 0x88 = 0x80 and 0xFF & 0x08 =
    // 0x08. Pixel 2 lies outside the rectangle and keeps its colour.
    PixelCopy::CombineRaw(destination, {0, 0, 2, 1}, source, {0, 0, 2, 1}, nullptr,
                          [](uint32_t d, uint32_t s) { return d & s; });
    EXPECT_EQ(destination.GetColor(0, 0) & 0xffffff, MakeQuad(0xF0, 0x0F, 0xFF));
    EXPECT_EQ(destination.GetColor(1, 0) & 0xffffff, MakeQuad(0x80, 0x00, 0x08));
    EXPECT_EQ(destination.GetColor(2, 0) & 0xffffff, MakeQuad(0xF0, 0x0F, 0xFF));
}

TEST(PixelCopyTest, CombineColorLeavesPixelsWhoseColourStays) {
    // Entries 0 and 1 are the same colour: rewriting pixel 1 by colour would
    // turn it into index 0.
    PixelBuffer destination;
    destination.Allocate(2, 1, kIndexed8);
    destination.Palette() = {MakeQuad(9, 9, 9), MakeQuad(9, 9, 9), MakeQuad(200, 0, 0)};
    destination.SetRaw(0, 0, 1);
    destination.SetRaw(1, 0, 1);
    PixelBuffer source;
    source.Allocate(2, 1, kBgrx32);
    // Source pixel 0 stays black, so the operation returns the destination's colour and the stored
    // index 1 must survive. Pixel 1 returns (255, 0, 0), whose nearest entry is 2.
    source.SetColor(1, 0, MakeQuad(255, 0, 0));
    PixelCopy::CombineColor(destination, {0, 0, 2, 1}, source, {0, 0, 2, 1}, nullptr, [](Quad d, Quad s) {
        return QuadRed(s) > 100 ? s : d;
    });
    EXPECT_EQ(destination.GetRaw(0, 0), 1u);
    EXPECT_EQ(destination.GetRaw(1, 0), 2u);
}

TEST(PixelCopyTest, WalkVisitsEachVisiblePixelOnceInBandOrder) {
    PixelBuffer destination;
    destination.Allocate(12, 12, kIndexed8);
    PixelRegion clip;
    clip.SetOval({0, 0, 12, 12});
    // Within the buffer this leaves columns 2 to 11 and rows 0 to 8, further cut by the oval.
    const PixelCopy walk(destination, {2, -5, 30, 9}, &clip);
    std::vector<int> visits(144, 0);
    int32_t lastY = -1;
    walk.ForEachPixel([&](int32_t dx, int32_t dy, int32_t sx, int32_t sy) {
        // A failure returns from the lambda only, which also keeps a bad position from indexing
        // visits below.
        ASSERT_TRUE(destination.Contains(dx, dy));
        // With no source rectangle given, source positions equal destination positions.
        EXPECT_EQ(sx, dx);
        EXPECT_EQ(sy, dy);
        EXPECT_GE(dy, lastY);
        lastY = dy;
        ++visits[size_t(dy * 12 + dx)];
    });
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            EXPECT_EQ(visits[size_t(y * 12 + x)], clip.Contains(x, y) && x >= 2 && y < 9 ? 1 : 0) << x << "," << y;
}

TEST(PixelCopyTest, EmptyBuffersAndEmptyClipsTouchNothing) {
    PixelBuffer empty;
    PixelBuffer source = Numbered(4, 4, kIndexed8);
    PixelCopy::Fill(empty, {0, 0, 4, 4}, nullptr, 1);
    PixelCopy::Copy(empty, {0, 0, 4, 4}, source, {0, 0, 4, 4}, nullptr);
    EXPECT_TRUE(PixelCopy(empty, {0, 0, 4, 4}, nullptr).IsEmpty());
    // A region with no pixels clips everything away, unlike nullptr, which clips nothing.
    const PixelRegion nothing;
    PixelBuffer destination = Numbered(4, 4, kIndexed8);
    PixelCopy::Fill(destination, {0, 0, 4, 4}, &nothing, 0xEE);
    PixelCopy::Copy(destination, {0, 0, 4, 4}, empty, {0, 0, 4, 4}, nullptr);
    // Numbered values everywhere show that neither the fill nor the copy from an empty buffer
    // wrote.
    EXPECT_EQ(Marks(destination, 0xEE), (std::vector<std::string>{"....", "....", "....", "...."}));
}

}  // namespace
}  // namespace kestro::host
