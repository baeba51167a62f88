#include "graphics/BlendPixelsBlit.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "host/raster/PixelBuffer.h"
#include "host/raster/PixelRegion.h"

namespace KESTRO_UNITY_ID {

using kestro::host::MakeQuad;
using kestro::host::PixelBuffer;
using kestro::host::PixelRect;
using kestro::host::PixelRegion;
using kestro::host::Quad;

QDRect Q(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    QDRect r;
    r.left = left, r.top = top, r.right = right, r.bottom = bottom;
    return r;
}

PixelBuffer Make(int32_t width, int32_t height, uint32_t layout) {
    PixelBuffer buffer;
    EXPECT_TRUE(buffer.Allocate(width, height, layout));
    return buffer;
}

std::vector<uint32_t> RawPixels(const PixelBuffer& buffer) {
    std::vector<uint32_t> raw;
    for (int32_t y = 0; y < buffer.Height(); ++y) {
        for (int32_t x = 0; x < buffer.Width(); ++x) raw.push_back(buffer.GetRaw(x, y));
    }
    return raw;
}

// A colour whose components are exact on every scale (multiples of 8), so a
// copy into any layout and back by shifting keeps it.
constexpr Quad kExact = MakeQuad(0xF8, 0x80, 0x08, 0xA5);

// Every pair of direct layouts, through one mask of weights 255, 128 and 0:
// the first pixel takes the source's colour in the destination's layout, the
// second the mix (c * 128) >> 8 with black, the third keeps the destination.
// The destination's extra byte is never written, the source's never copied, and
// a 5-5-5 destination leaves with bit 15 clear.
class BlendLayoutPairTest : public testing::TestWithParam<std::tuple<uint32_t, uint32_t>> {};

TEST_P(BlendLayoutPairTest, MixesEveryLayoutIntoEveryOther) {
    const auto [sourceLayout, destinationLayout] = GetParam();
    PixelBuffer source = Make(3, 1, sourceLayout);
    PixelBuffer destination = Make(3, 1, destinationLayout);
    PixelBuffer mask = Make(3, 1, 8);
    const bool fiveFiveFive = destinationLayout == 9 || destinationLayout == 11;
    const bool thirtyTwo = destination.Depth() == 32;
    for (int32_t x = 0; x < 3; ++x) {
        source.SetColor(x, 0, kExact);
        destination.SetColor(x, 0, MakeQuad(0, 0, 0, 0x5A));
        if (fiveFiveFive) destination.SetRaw(x, 0, 0x8000);
    }
    mask.SetRaw(0, 0, 255);
    mask.SetRaw(1, 0, 128);
    mask.SetRaw(2, 0, 0);

    ASSERT_EQ(BlendPixelsBlit(source, destination, Q(0, 0, 3, 1), Q(0, 0, 3, 1), Q(0, 0, 3, 1),
                              nullptr, &mask, 0),
              1);
    const uint8_t keptExtra = thirtyTwo ? 0x5A : 0;
    EXPECT_EQ(destination.GetRaw(0, 0), destination.Encode(MakeQuad(0xF8, 0x80, 0x08, keptExtra)));
    EXPECT_EQ(destination.GetRaw(1, 0), destination.Encode(MakeQuad(0x7C, 0x40, 0x04, keptExtra)));
    EXPECT_EQ(destination.GetRaw(2, 0), destination.Encode(MakeQuad(0, 0, 0, keptExtra)));
}

INSTANTIATE_TEST_SUITE_P(
    AllDirectLayouts, BlendLayoutPairTest,
    testing::Combine(testing::Range(9u, 19u), testing::Range(9u, 19u)),
    [](const testing::TestParamInfo<std::tuple<uint32_t, uint32_t>>& info) {
        return "From" + std::to_string(std::get<0>(info.param)) + "To" +
               std::to_string(std::get<1>(info.param));
    });

// One source pixel over one destination pixel at a constant weight: the raw
// values before and after.
struct MixCase {
    const char* name;
    uint32_t sourceLayout;
    uint32_t sourceRaw;
    uint32_t destinationLayout;
    uint32_t destinationRaw;
    uint8_t weight;
    uint32_t expected;
};

class BlendMixTest : public testing::TestWithParam<MixCase> {};

TEST_P(BlendMixTest, MixesOnePixel) {
    const MixCase& c = GetParam();
    PixelBuffer source = Make(1, 1, c.sourceLayout);
    PixelBuffer destination = Make(1, 1, c.destinationLayout);
    source.SetRaw(0, 0, c.sourceRaw);
    destination.SetRaw(0, 0, c.destinationRaw);
    ASSERT_EQ(BlendPixelsBlit(source, destination, Q(0, 0, 1, 1), Q(0, 0, 1, 1), {}, nullptr,
                              nullptr, c.weight),
              1);
    EXPECT_EQ(destination.GetRaw(0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, BlendMixTest,
    testing::Values(
        // (255 * 128 + 0) >> 8 = 127, and (255 * 254 + 255 * 1) >> 8 = 254.
        MixCase{"HalfWhiteOverBlack", 13, 0xFFFFFF, 13, 0x000000, 128, 0x7F7F7F},
        MixCase{"NearlyWhiteOverWhite", 14, 0xFFFFFF, 14, 0xFFFFFF, 254, 0xFEFEFE},
        // A 5-bit 31 widens by shifting to 248, not to 255.
        MixCase{"FullFiveBitsIntoBytes", 9, 0x7FFF, 13, 0x000000, 255, 0xF8F8F8},
        MixCase{"FullSixBitsIntoBytes", 10, 0xFFFF, 14, 0x000000, 255, 0xF8FCF8},
        // 5-5-5 to 5-6-5: the fields move up, the new low green bit is 0.
        MixCase{"FiveFiveFiveToFiveSixFive", 11, 0x7FFF, 12, 0x0000, 255, 0xFFDF},
        // 5-6-5 to 5-5-5: the low green bit goes, bit 15 stays clear.
        MixCase{"FiveSixFiveToFiveFiveFive", 12, 0xFFFF, 11, 0x0000, 255, 0x7FFF},
        MixCase{"BytesIntoFiveSixFive", 18, 0x0F1F3F00, 10, 0x0000, 255, 0x08E7},
        // Only red, green and blue mix; each 32-bit extra byte stays its own.
        MixCase{"ExtraBytesUntouched", 15, 0xAA102030, 17, 0x403020BB, 128, 0x372717BB},
        MixCase{"SameLayoutKeepsExtra", 18, 0x102030AA, 18, 0x000000BB, 255, 0x102030BB}),
    [](const testing::TestParamInfo<MixCase>& info) { return std::string(info.param.name); });

// The source's extra byte as the weight: byte 0 of layouts 15 and 16, byte 3
// of 17 and 18.
class BlendSourceExtraTest : public testing::TestWithParam<uint32_t> {};

TEST_P(BlendSourceExtraTest, WeighsEachPixelByTheSourcesExtraByte) {
    const uint32_t layout = GetParam();
    PixelBuffer source = Make(3, 1, layout);
    PixelBuffer destination = Make(3, 1, 13);
    source.SetColor(0, 0, MakeQuad(200, 200, 200, 0));
    source.SetColor(1, 0, MakeQuad(200, 200, 200, 128));
    source.SetColor(2, 0, MakeQuad(200, 200, 200, 255));
    ASSERT_EQ(BlendPixelsBlit(source, destination, Q(0, 0, 3, 1), Q(0, 0, 3, 1), {}, nullptr,
                              nullptr, 0),
              1);
    EXPECT_EQ(RawPixels(destination), (std::vector<uint32_t>{0x000000, 0x646464, 0xC8C8C8}));
}

INSTANTIATE_TEST_SUITE_P(ThirtyTwoBitSources, BlendSourceExtraTest, testing::Values(15u, 16u, 17u, 18u));

// Calls that draw nothing and say so.
struct RefusalCase {
    const char* name;
    uint32_t sourceLayout;
    uint32_t destinationLayout;
    uint32_t maskLayout;  // 0: no mask
    uint8_t weight;
};

class BlendRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(BlendRefusalTest, AnswersZeroAndDrawsNothing) {
    const RefusalCase& c = GetParam();
    PixelBuffer source = Make(4, 4, c.sourceLayout);
    PixelBuffer destination = Make(4, 4, c.destinationLayout);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            source.SetRaw(x, y, 0xFFFFFFFF);
            destination.SetRaw(x, y, 0x12);
        }
    }
    PixelBuffer mask;
    if (c.maskLayout != 0) mask = Make(4, 4, c.maskLayout);
    const std::vector<uint32_t> before = RawPixels(destination);
    EXPECT_EQ(BlendPixelsBlit(source, destination, Q(0, 0, 4, 4), Q(0, 0, 4, 4), Q(0, 0, 4, 4),
                              nullptr, c.maskLayout != 0 ? &mask : nullptr, c.weight),
              0);
    EXPECT_EQ(RawPixels(destination), before);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, BlendRefusalTest,
    testing::Values(RefusalCase{"IndexedSource", 4, 18, 0, 128},
                    RefusalCase{"GreyDestination", 18, 8, 0, 128},
                    RefusalCase{"OneBitDestination", 18, 1, 0, 128},
                    RefusalCase{"SourceExtraFrom24Bits", 13, 18, 0, 0},
                    RefusalCase{"SourceExtraFrom16Bits", 9, 18, 0, 0},
                    RefusalCase{"MaskOf32Bits", 18, 18, 18, 0},
                    RefusalCase{"MaskOf4Bits", 18, 18, 3, 0}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(BlendPixelsBlitTest, MapsWithoutPixelsOrLayoutAnswerZero) {
    PixelBuffer none;
    PixelBuffer some = Make(2, 2, 18);
    EXPECT_EQ(BlendPixelsBlit(none, some, Q(0, 0, 2, 2), Q(0, 0, 2, 2), {}, nullptr, nullptr, 9), 0);
    EXPECT_EQ(BlendPixelsBlit(some, none, Q(0, 0, 2, 2), Q(0, 0, 2, 2), {}, nullptr, nullptr, 9), 0);
    PixelBuffer emptyMask;
    EXPECT_EQ(BlendPixelsBlit(some, some, Q(0, 0, 2, 2), Q(0, 0, 2, 2), {}, nullptr, &emptyMask, 0), 0);
}

// 16 by 16 maps whose every pixel is distinct, copied at weight 255 through a
// mask of 255s: a pixel pairs (x, y) of the destination rectangle with the
// same offset from the source's and the mask's top-left corners.
PixelBuffer Numbered(uint32_t layout) {
    PixelBuffer buffer = Make(16, 16, layout);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) buffer.SetColor(x, y, MakeQuad(uint8_t(x * 16), uint8_t(y * 16), 7));
    }
    return buffer;
}

struct Placement {
    const char* name;
    QDRect source;
    QDRect destination;
    QDRect mask;
    int32_t maskWidth, maskHeight;
    QDPoint origin;
};

class BlendPlacementTest : public testing::TestWithParam<Placement> {};

// What a pixel-by-pixel reading of the call gives: each destination pixel of
// the rectangle takes its paired source pixel when the pair (and its mask
// byte) lies inside all three maps, and stays otherwise.
TEST_P(BlendPlacementTest, DrawsExactlyThePairsInsideEveryMap) {
    const Placement& c = GetParam();
    const PixelBuffer source = Numbered(18);
    PixelBuffer destination = Make(16, 16, 18);
    PixelBuffer mask = Make(c.maskWidth, c.maskHeight, 8);
    for (int32_t y = 0; y < c.maskHeight; ++y) {
        for (int32_t x = 0; x < c.maskWidth; ++x) mask.SetRaw(x, y, 255);
    }
    PixelBuffer expected = destination;
    for (int32_t y = c.destination.top; y < c.destination.bottom; ++y) {
        for (int32_t x = c.destination.left; x < c.destination.right; ++x) {
            const int32_t dx = x - c.origin.h, dy = y - c.origin.v;
            const int32_t sx = x - c.destination.left + c.source.left;
            const int32_t sy = y - c.destination.top + c.source.top;
            const int32_t mx = x - c.destination.left + c.mask.left;
            const int32_t my = y - c.destination.top + c.mask.top;
            if (expected.Contains(dx, dy) && source.Contains(sx, sy) && mask.Contains(mx, my)) {
                expected.SetRaw(dx, dy, source.GetRaw(sx, sy));
            }
        }
    }
    EXPECT_EQ(BlendPixelsBlit(source, destination, c.source, c.destination, c.mask, nullptr, &mask, 0,
                              BlendPort{c.origin, nullptr}),
              1);
    EXPECT_EQ(RawPixels(destination), RawPixels(expected));
}

QDPoint At(int16_t h, int16_t v) {
    QDPoint p;
    p.h = h, p.v = v;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, BlendPlacementTest,
    testing::Values(
        Placement{"Inside", Q(2, 3, 8, 9), Q(5, 6, 11, 12), Q(0, 0, 6, 6), 16, 16, {}},
        Placement{"WholeMap", Q(0, 0, 16, 16), Q(0, 0, 16, 16), Q(0, 0, 16, 16), 16, 16, {}},
        Placement{"DestinationPastEveryEdge", Q(0, 0, 24, 24), Q(-4, -4, 20, 20), Q(0, 0, 24, 24), 24, 24, {}},
        Placement{"DestinationBeyondRightAndBottom", Q(0, 0, 10, 10), Q(10, 12, 20, 22), Q(0, 0, 10, 10), 16, 16, {}},
        Placement{"SourceBeforeLeftAndTop", Q(-3, -5, 7, 5), Q(4, 4, 14, 14), Q(0, 0, 10, 10), 16, 16, {}},
        Placement{"SourceBeyondRight", Q(12, 0, 22, 10), Q(0, 0, 10, 10), Q(0, 0, 10, 10), 16, 16, {}},
        Placement{"MaskWiderThanItsMap", Q(0, 0, 12, 12), Q(0, 0, 12, 12), Q(0, 0, 40, 40), 5, 7, {}},
        Placement{"MaskBeforeItsMap", Q(0, 0, 8, 8), Q(4, 4, 12, 12), Q(-2, -3, 6, 5), 8, 8, {}},
        Placement{"EntirelyOutside", Q(0, 0, 4, 4), Q(100, 100, 104, 104), Q(0, 0, 4, 4), 16, 16, {}},
        Placement{"InvertedRectangle", Q(4, 4, 0, 0), Q(4, 4, 0, 0), Q(0, 0, 4, 4), 16, 16, {}},
        Placement{"FarCoordinates", Q(-32768, -32768, 32767, 32767), Q(0, 0, 16, 16), Q(0, 0, 16, 16), 16, 16, {}},
        // The port starts at local (10, 20): local (10, 20) is the map's first pixel.
        Placement{"PortOrigin", Q(0, 0, 6, 6), Q(8, 18, 14, 24), Q(0, 0, 6, 6), 16, 16, At(10, 20)}),
    [](const testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

// The clip region limits the pixels mixed; outside it nothing changes.
struct ClipCase {
    const char* name;
    std::vector<PixelRect> clip;   // local coordinates
    std::vector<PixelRect> port;   // the port's area; empty: none given
    QDPoint origin;
    std::vector<PixelRect> drawn;  // map coordinates
};

class BlendClipTest : public testing::TestWithParam<ClipCase> {};

TEST_P(BlendClipTest, MixesOnlyInsideTheClip) {
    const ClipCase& c = GetParam();
    const PixelBuffer source = Numbered(17);
    PixelBuffer destination = Make(16, 16, 14);
    const PixelRegion clip = PixelRegion::FromRects(c.clip);
    const PixelRegion port = PixelRegion::FromRects(c.port);
    const PixelRegion clipBefore = clip;
    const PixelRegion drawn = PixelRegion::FromRects(c.drawn);
    const QDRect destinationRect = Q(int16_t(2 + c.origin.h), int16_t(2 + c.origin.v),
                                     int16_t(14 + c.origin.h), int16_t(14 + c.origin.v));
    ASSERT_EQ(BlendPixelsBlit(source, destination, Q(2, 2, 14, 14), destinationRect, {}, &clip,
                              nullptr, 255, BlendPort{c.origin, c.port.empty() ? nullptr : &port}),
              1);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const Quad expected = drawn.Contains(x, y) ? source.GetColor(x, y) & 0x00FFFFFF : 0;
            EXPECT_EQ(destination.GetColor(x, y), expected) << x << "," << y;
        }
    }
    EXPECT_TRUE(clip == clipBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, BlendClipTest,
    testing::Values(
        // Columns at and past the clip's right edge, rows at and past its bottom stay.
        ClipCase{"NarrowRectangle", {{0, 0, 6, 9}}, {}, {}, {{2, 2, 6, 9}}},
        ClipCase{"InsideRectangle", {{4, 5, 9, 7}}, {}, {}, {{4, 5, 9, 7}}},
        ClipCase{"LShape", {{3, 3, 12, 5}, {3, 5, 5, 12}}, {}, {}, {{3, 3, 12, 5}, {3, 5, 5, 12}}},
        ClipCase{"TwoBlocksInOneBand", {{2, 4, 4, 8}, {9, 4, 11, 8}, {6, 10, 7, 11}}, {},
                 {}, {{2, 4, 4, 8}, {9, 4, 11, 8}, {6, 10, 7, 11}}},
        ClipCase{"EmptyRegion", {}, {}, {}, {}},
        ClipCase{"MovedWithThePortOrigin", {{23, 13, 27, 17}}, {}, At(20, 10), {{3, 3, 7, 7}}},
        ClipCase{"PortAreaCutsTheClip", {{20, 10, 36, 26}}, {{20, 10, 25, 30}, {30, 12, 31, 13}}, At(20, 10),
                 {{2, 2, 5, 14}, {10, 2, 11, 3}}}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(BlendPixelsBlitTest, APortAreaWithoutAClipRegionLimitsNothing) {
    const PixelBuffer source = Numbered(18);
    PixelBuffer destination = Make(16, 16, 18);
    const PixelRegion port(0, 0, 1, 1);
    ASSERT_EQ(BlendPixelsBlit(source, destination, Q(0, 0, 16, 16), Q(0, 0, 16, 16), {}, nullptr,
                              nullptr, 255, BlendPort{{}, &port}),
              1);
    EXPECT_EQ(RawPixels(destination), RawPixels(source));
}

}  // namespace
