// The blend blitter's fast path against its general mixer path: each case is
// drawn both ways over the same random pictures, odd sizes and clips, and the
// destination bytes must match.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/BlendPixelsBlit.h"
#include "host/raster/PixelBuffer.h"
#include "host/raster/PixelFastPaths.h"
#include "host/raster/PixelRegion.h"

namespace KESTRO_UNITY_ID {

using kestro::host::PixelBuffer;
using kestro::host::PixelRect;
using kestro::host::PixelRegion;

// The right and bottom edges are exclusive, so (2, 1, 37, 22) spans 35 columns and 21 rows.
QDRect BlendRect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    QDRect r;
    r.left = left, r.top = top, r.right = right, r.bottom = bottom;
    return r;
}

// Random bytes where 0 and 255 come often, since the mix treats both apart.
void FillRandom(PixelBuffer& buffer, std::mt19937& random) {
    // Going by RowBytes() rather than by pixel also randomizes the fourth byte of 32-bit pixels,
    // which can act as a weight.
    for (int32_t y = 0; y < buffer.Height(); ++y) {
        uint8_t* row = buffer.Row(y);
        for (int32_t i = 0; i < buffer.RowBytes(); ++i) {
            // The low two bits pick the branch and the value comes from the bits above them, so
            // the choice doesn't skew it: 0x1236 leaves 2 over and gives 0x12.
            const uint32_t r = random();
            row[i] = uint8_t(r % 4 == 0 ? 0 : r % 4 == 1 ? 255 : r >> 8);
        }
    }
}

// Copies the whole storage, so a comparison also catches writes outside the rectangle or the clip.
std::vector<uint8_t> Bytes(const PixelBuffer& buffer) {
    return {buffer.Bytes(), buffer.Bytes() + buffer.ByteCount()};
}

// A weighting is chosen through the blitter's constant and mask arguments together. The order here
// must match weightNames in both naming functions, which index by value.
enum class Weight { kCopy, kConstantHalf, kConstantOne, kSourceExtra, kMask };
enum class Clip { kNone, kRectangle, kRegion };
// Separate maps, or one map blended onto itself moved left or right.
enum class Maps { kSeparate, kSelfLeft, kSelfRight };

using BlendCase = std::tuple<uint32_t, Weight, Clip, Maps>;

class BlendFastPathTest : public testing::TestWithParam<BlendCase> {
protected:
    // The switch belongs to no object and outlives the test, so it is turned back on even when an
    // ASSERT ends the body early.
    void TearDown() override { kestro::host::SetPixelFastPathsEnabled(true); }
};

TEST_P(BlendFastPathTest, FastPathGivesTheGeneralPathsBytes) {
    const uint32_t layout = std::get<0>(GetParam());
    const Weight weight = std::get<1>(GetParam());
    const Clip clipKind = std::get<2>(GetParam());
    const Maps maps = std::get<3>(GetParam());
    // Each parameter's factor exceeds the largest sum of the terms after it (2 < 5, 12 < 17, 80 <
    // 131), so every case has its own repeatable seed.
    std::mt19937 random(layout * 131 + uint32_t(weight) * 17 + uint32_t(clipKind) * 5 + uint32_t(maps));
    PixelBuffer source, start, mask;
    // The three widths differ, so stepping one map by another's row length would misplace pixels.
    ASSERT_TRUE(source.Allocate(37, 23, layout));
    ASSERT_TRUE(start.Allocate(41, 29, layout));
    ASSERT_TRUE(mask.Allocate(39, 25, 8));
    FillRandom(source, random);
    FillRandom(start, random);
    FillRandom(mask, random);

    PixelRegion clip;
    if (clipKind == Clip::kRectangle) clip.SetRect(3, 2, 30, 21);
    if (clipKind == Clip::kRegion) {
        // The first two rectangles share rows and leave a gap between them, so a row can hold two
        // runs; rows 7, 8, 16 and 17 hold none.
        const PixelRect rects[] = {{1, 1, 9, 7}, {12, 1, 33, 7}, {4, 9, 27, 16}, {0, 18, 41, 27}};
        clip = PixelRegion::FromRects(rects);
    }
    // Null means no limit, whereas an empty region would suppress all drawing.
    const PixelRegion* clipArg = clipKind == Clip::kNone ? nullptr : &clip;
    // Zero is not a weight of nothing: it hands the weighting to the mask, or without one to the
    // source's extra byte. That makes 1 the smallest constant weight.
    const uint8_t constant = weight == Weight::kCopy           ? 255
                             : weight == Weight::kConstantHalf ? 128
                             : weight == Weight::kConstantOne  ? 1
                                                               : 0;
    const PixelBuffer* maskArg = weight == Weight::kMask ? &mask : nullptr;
    // The destination runs past the source's edge so the cut to the maps is
    // part of the case.
    const QDRect sourceRect = BlendRect(2, 1, 37, 22);
    // Three pixels is less than the mix's block of eight, so in the self cases a block's source
    // and destination overlap and the order of reads and writes matters.
    const int16_t shift = maps == Maps::kSelfLeft ? -3 : maps == Maps::kSelfRight ? 3 : 0;
    // Unshifted and from the separate source, columns 4 to 38 and rows 3 to 24 have a partner: row
    // 24 pairs with source row 1 + 21 = 22, the last of 23.
    const QDRect destinationRect = BlendRect(int16_t(4 + shift), 3, int16_t(40 + shift), 28);
    const QDRect maskRect = BlendRect(1, 2, 39, 25);

    auto draw = [&](bool fast) {
        kestro::host::SetPixelFastPathsEnabled(fast);
        PixelBuffer destination = start;
        // In the self cases this must refer to the fresh copy being drawn into; reading from start
        // would remove the overlap.
        const PixelBuffer& from = maps == Maps::kSeparate ? source : destination;
        const QDRect fromRect = maps == Maps::kSeparate ? sourceRect : BlendRect(4, 3, 40, 28);
        // EXPECT is used because ASSERT cannot return from a lambda that yields a value. An answer
        // of 1 means the call was accepted, not that pixels changed.
        EXPECT_EQ(BlendPixelsBlit(from, destination, fromRect, destinationRect, maskRect, clipArg, maskArg,
                                  constant),
                  1);
        return Bytes(destination);
    };
    const std::vector<uint8_t> general = draw(false);
    const std::vector<uint8_t> fast = draw(true);
    // Two paths that both drew nothing would agree, so the general result is first checked against
    // the starting picture.
    EXPECT_NE(general, Bytes(start)) << "the case drew nothing";
    EXPECT_EQ(fast, general);
}

// Test names must be unique and made of letters and digits, as in Layout15HalfRectangleSelfLeft.
std::string BlendCaseName(const testing::TestParamInfo<BlendCase>& info) {
    static const char* const weightNames[] = {"Copy", "Half", "One", "SourceExtra", "Mask"};
    static const char* const clipNames[] = {"NoClip", "Rectangle", "Region"};
    static const char* const mapNames[] = {"Separate", "SelfLeft", "SelfRight"};
    return "Layout" + std::to_string(std::get<0>(info.param)) + weightNames[int(std::get<1>(info.param))] +
           clipNames[int(std::get<2>(info.param))] + mapNames[int(std::get<3>(info.param))];
}

// Range leaves out its end, so layouts 15 to 18 run, giving 4 * 5 * 3 * 3 = 180 cases.
INSTANTIATE_TEST_SUITE_P(
    ThirtyTwoBitLayouts, BlendFastPathTest,
    testing::Combine(testing::Range(15u, 19u),
                     testing::Values(Weight::kCopy, Weight::kConstantHalf, Weight::kConstantOne,
                                     Weight::kSourceExtra, Weight::kMask),
                     testing::Values(Clip::kNone, Clip::kRectangle, Clip::kRegion),
                     testing::Values(Maps::kSeparate, Maps::kSelfLeft, Maps::kSelfRight)),
    BlendCaseName);

// One row run of each weighting at widths about the mix's block of eight
// pixels, source, mask and destination runs starting at different offsets
// within a block, against the general path.
using RunCase = std::tuple<Weight, int16_t, int16_t>;

class BlendRunWidthTest : public testing::TestWithParam<RunCase> {
protected:
    void TearDown() override { kestro::host::SetPixelFastPathsEnabled(true); }
};

TEST_P(BlendRunWidthTest, FastPathGivesTheGeneralPathsBytes) {
    const Weight weight = std::get<0>(GetParam());
    const int16_t width = std::get<1>(GetParam());
    const int16_t start = std::get<2>(GetParam());
    std::mt19937 random(uint32_t(width) * 7 + uint32_t(start) * 3 + uint32_t(weight));
    PixelBuffer source, before, mask;
    // The furthest run ends at column 40 (7 + 33), so 48 columns never cut one short. The
    // destination run lies in row 1, leaving rows above and below to expose stray writes.
    ASSERT_TRUE(source.Allocate(48, 3, 17));
    ASSERT_TRUE(before.Allocate(48, 3, 17));
    ASSERT_TRUE(mask.Allocate(48, 3, 8));
    FillRandom(source, random);
    FillRandom(before, random);
    FillRandom(mask, random);
    // The run's first pixel mixed half and half, so that every case draws.
    mask.Row(0)[start + 1] = 128;
    // Byte 3 of a layout 17 pixel is its extra byte; a random 0 there could leave a one-pixel run
    // unchanged.
    source.Row(1)[4 * start + 3] = 128;
    // The suite below leaves out kConstantOne, which would get 0 here and run as kSourceExtra.
    const uint8_t constant = weight == Weight::kCopy ? 255 : weight == Weight::kConstantHalf ? 128 : 0;
    // Starts of 0, 1 and 5 put the destination at 7, 6 and 2 and the mask at 1, 2 and 6, so the
    // three offsets differ in every case.
    const int16_t to = int16_t(7 - start);
    auto draw = [&](bool fast) {
        kestro::host::SetPixelFastPathsEnabled(fast);
        PixelBuffer destination = before;
        EXPECT_EQ(BlendPixelsBlit(source, destination, BlendRect(start, 1, int16_t(start + width), 2),
                                  BlendRect(to, 1, int16_t(to + width), 2),
                                  BlendRect(int16_t(start + 1), 0, int16_t(start + 1 + width), 1), nullptr,
                                  weight == Weight::kMask ? &mask : nullptr, constant),
                  1);
        return Bytes(destination);
    };
    const std::vector<uint8_t> general = draw(false);
    EXPECT_NE(general, Bytes(before)) << "the case drew nothing";
    EXPECT_EQ(draw(true), general);
}

std::string RunCaseName(const testing::TestParamInfo<RunCase>& info) {
    // "One" keeps its slot though no run uses it, since the enum's value is the index.
    static const char* const weightNames[] = {"Copy", "Half", "One", "SourceExtra", "Mask"};
    return weightNames[int(std::get<0>(info.param))] + std::string("Width") + std::to_string(std::get<1>(info.param)) +
           "From" + std::to_string(std::get<2>(info.param));
}

// The widths sit on and beside one and two blocks, and on either side of four: 33 is four full
// blocks and one pixel left over.
INSTANTIATE_TEST_SUITE_P(Runs, BlendRunWidthTest,
                         testing::Combine(testing::Values(Weight::kCopy, Weight::kConstantHalf, Weight::kSourceExtra,
                                                          Weight::kMask),
                                          testing::Values<int16_t>(1, 7, 8, 9, 15, 16, 17, 31, 33),
                                          testing::Values<int16_t>(0, 1, 5)),
                         RunCaseName);

}  // namespace
