/*
 * Checks the Color value type: its memory layout, the standard colour table, packing into and
 * unpacking from several pixel formats, comparison, copying and the ColorPair built on it.
 * Conversions are table-driven: each case carries a lambda that calls one conversion, and a shared
 * test body compares the outcome. ExpectBytes looks at all four bytes, because Color's own
 * equality skips the extra byte and would hide a wrong one.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>

#include "core/Color.h"

// GoogleTest prints a Color through this function when an assertion fails. The int conversions
// matter: a uint8_t would be streamed as a character.
static void PrintTo(const Color& c, std::ostream* os) {
    *os << "(r " << int{c.red} << ", g " << int{c.green} << ", b " << int{c.blue} << ", extra "
        << int{c.extra} << ")";
}

namespace KESTRO_UNITY_ID {

// Names the instances of a parameterized suite after their case. Names must be unique within a
// suite and consist of characters GoogleTest accepts, so keep to letters and digits.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// All four bytes, unlike Color::Equals.
void ExpectBytes(const Color& c, uint8_t red, uint8_t green, uint8_t blue, uint8_t extra) {
    EXPECT_EQ(c.red, red);
    EXPECT_EQ(c.green, green);
    EXPECT_EQ(c.blue, blue);
    EXPECT_EQ(c.extra, extra);
}

TEST(ColorTest, LaidOutAsRgbQuad) {
    static_assert(sizeof(Color) == 4);
    // Blue lies first in memory and red third, the reverse of the constructor's red, green, blue
    // order.
    static_assert(offsetof(Color, blue) == 0 && offsetof(Color, green) == 1 &&
                  offsetof(Color, red) == 2 && offsetof(Color, extra) == 3);

    Color c;
    ExpectBytes(c, 0, 0, 0, 0);
    c.SetRaw(0x04030201);
    // The lowest byte of the raw word is blue: 0x04030201 gives blue 1, green 2, red 3 and extra
    // 4.
    ExpectBytes(c, 3, 2, 1, 4);
    uint32_t word = 0;
    std::memcpy(&word, &c, sizeof(word));
    // Reading the four bytes back as one word depends on the byte order of the machine, so these
    // checks are compiled in for little-endian targets only.
    if constexpr (std::endian::native == std::endian::little) {
        EXPECT_EQ(word, 0x04030201u);
        EXPECT_EQ(c.ToARGB32(), word);  // the bytes as they lie in memory
    }
}

// --- Standard colours ---

struct StandardCase {
    uint32_t index;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

class ColorStandardTest : public ::testing::TestWithParam<StandardCase> {};

TEST_P(ColorStandardTest, SetsRedGreenBlueAndClearsExtra) {
    const StandardCase& c = GetParam();
    // The extra byte starts at 99 so that the expected 0 proves it was cleared, not merely left
    // alone.
    Color color(1, 2, 3, 99);
    // Comparing addresses shows that the call returns the object itself, not a copy, so calls can
    // be chained.
    EXPECT_EQ(&color.SetStandard(c.index), &color);
    ExpectBytes(color, c.red, c.green, c.blue, 0);
    ExpectBytes(Color::FromStandard(c.index), c.red, c.green, c.blue, 0);
    Color other(9, 9, 9, 9);
    EXPECT_EQ(&Color::FromStandardIndex(other, c.index), &other);
    ExpectBytes(other, c.red, c.green, c.blue, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Color, ColorStandardTest,
    ::testing::Values(
        StandardCase{0, 255, 255, 255}, StandardCase{1, 0, 255, 255}, StandardCase{2, 255, 0, 255},
        StandardCase{3, 0, 0, 255}, StandardCase{4, 255, 255, 0}, StandardCase{5, 0, 255, 0},
        StandardCase{6, 255, 0, 0}, StandardCase{7, 128, 128, 128}, StandardCase{8, 160, 160, 164},
        StandardCase{9, 255, 251, 240}, StandardCase{10, 166, 202, 240},
        StandardCase{11, 192, 220, 192}, StandardCase{12, 0, 128, 128},
        StandardCase{13, 128, 0, 128}, StandardCase{14, 0, 0, 128}, StandardCase{15, 128, 128, 0},
        StandardCase{16, 0, 128, 0}, StandardCase{17, 128, 0, 0}, StandardCase{18, 0, 0, 0}),
    [](const ::testing::TestParamInfo<StandardCase>& info) {
        return "Index" + std::to_string(info.param.index);
    });

TEST(ColorTest, IndexPastTheTableChangesNothing) {
    // The table ends at index 18, so 19 is the first index outside it. SetStandard then keeps even
    // the extra byte, while FromStandard yields four zero bytes, the same as black at index 18.
    for (uint32_t index : {19u, 255u, 0xFFFFFFFFu}) {
        Color c(1, 2, 3, 4);
        c.SetStandard(index);
        ExpectBytes(c, 1, 2, 3, 4);
        ExpectBytes(Color::FromStandard(index), 0, 0, 0, 0);
    }
}

// --- Conversions to 32-bit values ---

struct ToCase {
    const char* name;
    Color color;
    // Holds the conversion under test, so that one test body serves every format.
    std::function<uint32_t(const Color&)> convert;
    uint32_t expected;
};

class ColorToValueTest : public ::testing::TestWithParam<ToCase> {};

TEST_P(ColorToValueTest, PacksTheChannels) {
    const ToCase& c = GetParam();
    EXPECT_EQ(c.convert(c.color), c.expected);
}

// Four different channel values make any swapped pair of channels visible in the packed result.
const Color kRgb123(1, 2, 3, 4);  // red 1, green 2, blue 3, extra 4
const Color kWhite(255, 255, 255);

// The 16-bit formats keep the top bits of each channel. To555 of (7, 15, 8) gives 0, 1 and 1 after
// dropping three bits, hence 1 << 5 | 1 = 0x0021. To565 keeps six bits of green, so (8, 8, 8)
// gives 1 << 11 | 2 << 5 | 1 = 0x0841.
INSTANTIATE_TEST_SUITE_P(
    Color, ColorToValueTest,
    ::testing::Values(
        ToCase{"ColorRef", kRgb123, [](const Color& c) { return c.ToColorRef(); }, 0x00030201},
        ToCase{"PaletteRGB", kRgb123, [](const Color& c) { return c.ToPaletteRGB(); }, 0x02030201},
        ToCase{"RGB24", kRgb123, [](const Color& c) { return c.ToRGB24(); }, 0x00010203},
        ToCase{"BGRA32", kRgb123, [](const Color& c) { return c.ToBGRA32(); }, 0x03020104},
        ToCase{"RGBA32", kRgb123, [](const Color& c) { return c.ToRGBA32(); }, 0x01020304},
        ToCase{"ARGB32", kRgb123, [](const Color& c) { return c.ToARGB32(); }, 0x04010203},
        ToCase{"ABGR32", kRgb123, [](const Color& c) { return c.ToABGR32(); }, 0x04030201},
        ToCase{"White555", kWhite, [](const Color& c) { return c.To555(); }, 0x7FFF},
        ToCase{"Red555", Color(255, 0, 0), [](const Color& c) { return c.To555(); }, 0x7C00},
        ToCase{"LowBitsDropped555", Color(7, 15, 8), [](const Color& c) { return c.To555(); },
               0x0021},
        ToCase{"White565", kWhite, [](const Color& c) { return c.To565(); }, 0xFFFF},
        ToCase{"Grey565", Color(8, 8, 8), [](const Color& c) { return c.To565(); }, 0x0841},
        ToCase{"Green565", Color(0, 255, 0), [](const Color& c) { return c.To565(); }, 0x07E0},
        ToCase{"BytesBgr555", kRgb123,
               [](const Color&) {
                   // The overload for bytes reads blue first: blue 248 becomes 31 and red 8
                   // becomes 1, so the result is 1 << 10 | 31 = 0x041F. The case's own colour is
                   // not used.
                   const uint8_t bgr[3] = {248, 0, 8};  // blue, green, red
                   return Color::To555(bgr);
               },
               0x041F},
        ToCase{"BytesBgr565", kRgb123,
               [](const Color&) {
                   // Green 4 survives here as 1 because 565 drops only two green bits; in 555 it
                   // would vanish.
                   const uint8_t bgr[3] = {248, 4, 8};
                   return Color::To565(bgr);
               },
               0x083F}),
    CaseName<ToCase>);

// --- Conversions from 32-bit values ---

struct FromCase {
    const char* name;
    // The lambdas spell out their Color& return type, since a deduced one would be a plain Color,
    // and the test needs the address of the object that was changed.
    std::function<Color&(Color&, uint32_t)> convert;
    uint32_t value;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t extra;
};

class ColorFromValueTest : public ::testing::TestWithParam<FromCase> {};

TEST_P(ColorFromValueTest, SetsAllFourBytes) {
    const FromCase& c = GetParam();
    // Filling all channels with 9 first exposes a conversion that leaves a byte unset.
    Color color(9, 9, 9, 9);
    EXPECT_EQ(&c.convert(color, c.value), &color);
    ExpectBytes(color, c.red, c.green, c.blue, c.extra);
}

// Channels expand by shifting left, except that a full channel becomes 255: in 555, 16 gives 128
// and 30 gives 240, but 31 gives 255, not 248. Six-bit green 62 gives 248. The QuickDraw case
// ignores the value passed in and takes the high byte of each 16-bit channel, so 0x12FF becomes
// 0x12.
INSTANTIATE_TEST_SUITE_P(
    Color, ColorFromValueTest,
    ::testing::Values(
        FromCase{"ColorRef", [](Color& c, uint32_t v) -> Color& { return c.FromColorRef(v); },
                 0x00030201, 1, 2, 3, 0},
        // The palette flag in the top byte is not a channel.
        FromCase{"ColorRefIgnoresTopByte",
                 [](Color& c, uint32_t v) -> Color& { return c.FromColorRef(v); }, 0x02030201, 1, 2,
                 3, 0},
        FromCase{"RGB24", [](Color& c, uint32_t v) -> Color& { return c.FromRGB24(v); }, 0xFF010203,
                 1, 2, 3, 0},
        FromCase{"BGRA32", [](Color& c, uint32_t v) -> Color& { return c.FromBGRA32(v); },
                 0x03020104, 1, 2, 3, 4},
        FromCase{"RGBA32", [](Color& c, uint32_t v) -> Color& { return c.FromRGBA32(v); },
                 0x01020304, 1, 2, 3, 4},
        FromCase{"ARGB32", [](Color& c, uint32_t v) -> Color& { return c.FromARGB32(v); },
                 0x04010203, 1, 2, 3, 4},
        FromCase{"ABGR32", [](Color& c, uint32_t v) -> Color& { return c.FromABGR32(v); },
                 0x04030201, 1, 2, 3, 4},
        FromCase{"White555", [](Color& c, uint32_t v) -> Color& { return c.From555(v); }, 0x7FFF,
                 255, 255, 255, 0},
        FromCase{"Red555", [](Color& c, uint32_t v) -> Color& { return c.From555(v); }, 0x7C00, 255,
                 0, 0, 0},
        FromCase{"Grey555", [](Color& c, uint32_t v) -> Color& { return c.From555(v); }, 0x4210,
                 128, 128, 128, 0},
        FromCase{"AlmostFull555", [](Color& c, uint32_t v) -> Color& { return c.From555(v); },
                 0x7BDE, 240, 240, 240, 0},
        FromCase{"Bit15Ignored555", [](Color& c, uint32_t v) -> Color& { return c.From555(v); },
                 0x8000, 0, 0, 0, 0},
        FromCase{"White565", [](Color& c, uint32_t v) -> Color& { return c.From565(v); }, 0xFFFF,
                 255, 255, 255, 0},
        FromCase{"Red565", [](Color& c, uint32_t v) -> Color& { return c.From565(v); }, 0xF800, 255,
                 0, 0, 0},
        FromCase{"Grey565", [](Color& c, uint32_t v) -> Color& { return c.From565(v); }, 0x0841, 8,
                 8, 8, 0},
        FromCase{"GreenSixBits565", [](Color& c, uint32_t v) -> Color& { return c.From565(v); },
                 0x07C0, 0, 248, 0, 0},
        FromCase{"HighBitsIgnored565", [](Color& c, uint32_t v) -> Color& { return c.From565(v); },
                 0x10000, 0, 0, 0, 0},
        FromCase{"QuickDrawHighBytes",
                 [](Color& c, uint32_t)
                     -> Color& { return c.FromRGBColor(QDRGBColor{0x12FF, 0xFF00, 0x00FF}); },
                 0, 0x12, 0xFF, 0x00, 0}),
    CaseName<FromCase>);

// --- Comparison and copying ---

TEST(ColorTest, EqualityIgnoresExtra) {
    EXPECT_TRUE(Color(1, 2, 3, 0).Equals(Color(1, 2, 3, 9)));
    // EXPECT_EQ goes through operator==, which has to follow the same rule as Equals.
    EXPECT_EQ(Color(1, 2, 3, 0), Color(1, 2, 3, 9));
    EXPECT_TRUE(Color(1, 2, 3).NotEquals(Color(1, 2, 4)));
    EXPECT_TRUE(Color(1, 2, 3).NotEquals(Color(1, 3, 3)));
    EXPECT_TRUE(Color(1, 2, 3).NotEquals(Color(0, 2, 3)));
    EXPECT_TRUE(Color(7, 7, 7, 1).IsGrey());
    EXPECT_FALSE(Color(7, 7, 8).IsGrey());
    EXPECT_FALSE(Color(8, 7, 7).IsGrey());
}

TEST(ColorTest, CopyingWholeOrRgbOnly) {
    Color target(9, 9, 9, 9);
    // CopyRGB leaves the target's extra byte at 9, while CopyTo below replaces it with 4.
    kRgb123.CopyRGB(target);
    ExpectBytes(target, 1, 2, 3, 9);
    kRgb123.CopyTo(target);
    ExpectBytes(target, 1, 2, 3, 4);
    target.CopyFrom(kWhite);
    ExpectBytes(target, 255, 255, 255, 0);
    // Set returns target itself, so this assigns the colour to itself and must not disturb it.
    target.Set(5, 6, 7, 8).Assign(target);
    ExpectBytes(target, 5, 6, 7, 8);
    // The single-channel setters leave the other bytes alone, including the extra 8 set above.
    target.SetRed(1);
    target.SetGreen(2);
    target.SetBlue(3);
    ExpectBytes(target, 1, 2, 3, 8);
}

TEST(ColorTest, SystemColoursOfTheClassicScheme) {
    ExpectBytes(GetSystemColor(5), 255, 255, 255, 0);   // window
    ExpectBytes(GetSystemColor(8), 0, 0, 0, 0);         // window text
    ExpectBytes(GetSystemColor(15), 192, 192, 192, 0);  // button face
    ExpectBytes(GetSystemColor(24), 255, 255, 225, 0);  // tooltip background
    // Index 25 and the largest index give zero bytes, indistinguishable from a real black such as
    // window text.
    ExpectBytes(GetSystemColor(25), 0, 0, 0, 0);
    ExpectBytes(GetSystemColor(0xFFFFFFFF), 0, 0, 0, 0);
}

TEST(ColorPairTest, HoldsTwoColours) {
    ColorPair empty;
    ExpectBytes(empty.first, 0, 0, 0, 0);
    ExpectBytes(empty.second, 0, 0, 0, 0);

    // One colour fills both halves, extra byte included.
    ColorPair pair(kRgb123);
    ExpectBytes(pair.first, 1, 2, 3, 4);
    ExpectBytes(pair.second, 1, 2, 3, 4);

    pair.SetSecond(kWhite);
    // SecondRef points into the pair itself, so the pointer is good only while the pair lives.
    EXPECT_EQ(pair.SecondRef(), &pair.second);
    EXPECT_EQ(*pair.SecondRef(), kWhite);
    // The first colours still match here; one differing half is enough to make pairs unequal.
    EXPECT_TRUE(pair.NotEquals(ColorPair(kRgb123)));
    pair.SetFirst(kWhite);
    EXPECT_TRUE(pair.Equals(ColorPair(Color(255, 255, 255, 7))));  // extra ignored

    ColorPair copy;
    // Assign returns the target, so the second call assigns copy to itself.
    copy.Assign(pair).Assign(copy);
    EXPECT_EQ(copy, pair);
}

}  // namespace
