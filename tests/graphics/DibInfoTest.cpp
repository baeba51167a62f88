/*
 * Checks how a DIB header block is built, measured, converted, copied and read from raw bytes.
 * Parameterised suites push rows of widths, depths and masks through one body each, and the single
 * tests cover refusals, short colour tables, rebuilt headers and headers from outside. Fields are
 * checked through the accessors and also as raw words at their byte offsets: 4 width, 8 height, 14
 * depth, 16 compression, 20 image size, 32 colours used, with masks or colours from 40 on. Each
 * test builds its own blocks, so they can run in any order.
 */
#include "graphics/DibInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/Palette.h"

namespace KESTRO_UNITY_ID {

// Reads a 32-bit header field by byte offset instead of through its accessor, so the stored bytes
// are checked too. Nothing here checks the range: the caller keeps at + 4 inside the block.
uint32_t Word(const DibInfo& info, size_t at) { return DibInfo::Read32(info.Header() + at); }

Color Rgb(uint8_t r, uint8_t g, uint8_t b) { return Color(r, g, b); }

// The fourth byte is compared as well, so a table entry with the right colour but a different
// extra byte fails.
bool Same(const Color& a, const Color& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.extra == b.extra;
}

struct RowCase {
    const char* name;
    int32_t width;
    int32_t depth;
    // Bytes per row after padding to whole 32-bit words: (width * depth + 31) / 32 * 4. For 33
    // pixels at 1 bit that is 64 / 32 * 4 = 8.
    uint32_t rowBytes;
};

class DibRowBytesTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(DibRowBytesTest, RowsStartOnFourByteBoundaries) {
    const RowCase& c = GetParam();
    const DibInfo info(Rect(0, 0, c.width, 5), c.depth);
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(info.RowBytes(), c.rowBytes);
    EXPECT_EQ(info.ImageSize(), c.rowBytes * 5);
    // The size must also be stored in the header's own word at offset 20, not just computed on
    // request.
    EXPECT_EQ(Word(info, 20), c.rowBytes * 5);
    EXPECT_EQ(info.TotalSize(), info.HeaderSize() + c.rowBytes * 5);
}

// Most rows need padding: 3 pixels at 24 bits are 9 bytes and grow to 12, and 17 pixels at 4 bits
// are 68 bits, which grow to 96, or 12 bytes. Zero width still makes a valid header, with rows of
// 0 bytes.
INSTANTIATE_TEST_SUITE_P(Widths, DibRowBytesTest,
                         ::testing::Values(RowCase{"TrueColourThreeWide", 3, 24, 12},
                                           RowCase{"OneBitThirtyThreeWide", 33, 1, 8},
                                           RowCase{"OneBitOneWide", 1, 1, 4},
                                           RowCase{"FourBitSeventeenWide", 17, 4, 12},
                                           RowCase{"EightBitFiveWide", 5, 8, 8},
                                           RowCase{"SixteenBitThreeWide", 3, 16, 8},
                                           RowCase{"ThirtyTwoBitThreeWide", 3, 32, 12},
                                           RowCase{"NoWidth", 0, 8, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DepthCase {
    const char* name;
    int32_t depth;
    uint32_t colorCount;
    // The 40 fixed bytes plus 4 for each colour, or plus 12 for three masks: 8 bits give 40 + 4 *
    // 256 = 1064, while 16 and 32 bits give 52.
    uint32_t headerSize;
    uint32_t compression;
    uint32_t maskKind;
    std::vector<uint32_t> masks;  // red, green, blue
};

class DibDefaultHeaderTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DibDefaultHeaderTest, EachDepthGetsItsTableAndMasks) {
    const DepthCase& c = GetParam();
    const DibInfo info(Rect(0, 0, 4, 3), c.depth);
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(Word(info, 0), 40u);
    EXPECT_EQ(info.Width(), 4);
    EXPECT_EQ(info.Height(), 3);
    EXPECT_TRUE(info.IsBottomUp());
    EXPECT_EQ(info.Depth(), c.depth);
    EXPECT_EQ(info.ColorCount(), c.colorCount);
    EXPECT_EQ(info.HeaderSize(), c.headerSize);
    // The block may be larger than the header it holds, but a smaller one would put part of the
    // table or the masks outside it.
    EXPECT_GE(info.BlockSize(), c.headerSize);
    EXPECT_EQ(info.Compression(), c.compression);
    EXPECT_EQ(info.MaskKind(), c.maskKind);
    // Masks follow the 40 fixed bytes at offsets 40, 44 and 48. A case with an empty list checks
    // none.
    for (size_t i = 0; i < c.masks.size(); ++i) EXPECT_EQ(Word(info, 40 + 4 * i), c.masks[i]) << "mask " << i;
    // There is no built-in table for 2 bits, so the pointer is null there and the loop condition
    // skips the comparison.
    const Color* defaults = DibInfo::DefaultColors(c.depth);
    for (uint32_t i = 0; defaults && i < c.colorCount; ++i)
        EXPECT_TRUE(Same(info.ColorTable()[i], defaults[i])) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Depths, DibDefaultHeaderTest,
    ::testing::Values(DepthCase{"One", 1, 2, 48, 0, 3, {}}, DepthCase{"Two", 2, 4, 56, 0, 3, {}},
                      DepthCase{"Four", 4, 16, 104, 0, 3, {}}, DepthCase{"Eight", 8, 256, 1064, 0, 3, {}},
                      // Built with the plain mask kind, 16 bits become 5-5-5 bit fields.
                      DepthCase{"Sixteen", 16, 0, 52, 3, 0, {0x7C00, 0x03E0, 0x001F}},
                      DepthCase{"TwentyFour", 24, 0, 40, 0, 3, {}},
                      // Red in the low byte: not the masks of mask kind 2.
                      DepthCase{"ThirtyTwo", 32, 0, 52, 3, 4, {0x0000FF, 0x00FF00, 0xFF0000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DibInfoTest, TheBuiltInTablesHoldTheirFixedEntries) {
    const Color* four = DibInfo::DefaultColors(4);
    EXPECT_TRUE(Same(four[8], Rgb(192, 192, 192)));
    EXPECT_TRUE(Same(four[15], Rgb(255, 255, 255)));
    EXPECT_TRUE(Same(DibInfo::DefaultColors(1)[1], Rgb(255, 255, 255)));
    EXPECT_EQ(DibInfo::DefaultColors(2), nullptr);

    // Samples on both sides of the changes at 9/10 and 245/246 make a table shifted by one entry
    // fail. Entries 10 to 12 show the stepping: blue rises by 85 from 170 to 255, then starts
    // again at 0 while green goes from 63 to 95.
    const Color* eight = DibInfo::DefaultColors(8);
    const struct {
        int index;
        Color color;
    } rows[] = {{0, Rgb(0, 0, 0)},         {8, Rgb(192, 220, 192)},   {9, Rgb(166, 202, 240)},
                {10, Rgb(42, 63, 170)},    {11, Rgb(42, 63, 255)},    {12, Rgb(42, 95, 0)},
                {36, Rgb(85, 0, 0)},       {212, Rgb(204, 204, 255)}, {245, Rgb(42, 63, 85)},
                {246, Rgb(255, 251, 240)}, {247, Rgb(160, 160, 164)}, {255, Rgb(255, 255, 255)}};
    for (const auto& row : rows) EXPECT_TRUE(Same(eight[row.index], row.color)) << "entry " << row.index;
}

TEST(DibInfoTest, RefusedBuildsLeaveTheBlockAsItWas) {
    DibInfo info(Rect(0, 0, 2, 2), 24);
    // The snapshot covers the whole block, table space included. The refused builds ask for 9 by 9
    // instead of 2 by 2, so a header written before the refusal would show.
    const std::vector<uint8_t> before(info.Header(), info.Header() + info.BlockSize());
    std::vector<Color> colors(257);
    // 257 colours are one more than 8 bits can index.
    EXPECT_FALSE(info.Build(Rect(0, 0, 9, 9), 8, colors.data(), 257, DibInfo::kMaskPlain));
    // A colour count without a table to read from is refused.
    EXPECT_FALSE(info.Build(Rect(0, 0, 9, 9), 8, nullptr, 3, DibInfo::kMaskPlain));
    EXPECT_FALSE(info.Build(Rect(0, 0, 9, 9), 3, nullptr, 0, DibInfo::kMaskPlain));
    // Rows of a width this large would not fit a 32-bit image size.
    EXPECT_FALSE(info.Build(Rect(0, 0, 0x7FFFFFFF, 9), 32, nullptr, 0, DibInfo::kMaskPlain));
    // Sizes must match before the bytes are compared, because memcmp reads before.size() bytes
    // from the current block.
    ASSERT_EQ(info.BlockSize(), before.size());
    EXPECT_EQ(std::memcmp(info.Header(), before.data(), before.size()), 0);
}

// A table shorter than its depth's: the header still announces 2^depth colours,
// and every one of them lies in the block, the missing ones black.
TEST(DibInfoTest, AShortTableIsGrownToTheColoursTheHeaderAnnounces) {
    std::vector<Color> colors;
    // Entry i is (i, 2i, 3i), so entry 15 is (15, 30, 45). Only entry 0 is black, which tells
    // given entries from filled ones.
    for (int i = 0; i < 16; ++i) colors.push_back(Rgb(uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)));
    const DibInfo info(Rect(0, 0, 8, 8), 8, colors.data(), 16);
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(info.ColorCount(), 256u);
    // Must hold before the loops below, which read the table up to entry 255.
    ASSERT_GE(info.BlockSize(), info.HeaderSize());
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(Same(info.ColorTable()[i], colors[i]));
    for (int i = 16; i < 256; ++i) EXPECT_TRUE(Same(info.ColorTable()[i], Rgb(0, 0, 0))) << "entry " << i;

    // The same through a palette of 16 entries.
    Palette palette;
    ASSERT_TRUE(palette.CreateFromColorTable(colors.data(), 16));
    const DibInfo fromPalette(Rect(0, 0, 8, 8), 8, palette);
    ASSERT_GE(fromPalette.BlockSize(), fromPalette.HeaderSize());
    EXPECT_TRUE(Same(fromPalette.ColorTable()[15], colors[15]));
    // Only 8-bit headers take a palette's colours.
    const DibInfo four(Rect(0, 0, 8, 8), 4, palette);
    // Entry 1 of the palette is (1, 2, 3), so a 4-bit header that had taken it would differ from
    // the built-in table here.
    EXPECT_TRUE(Same(four.ColorTable()[1], DibInfo::DefaultColors(4)[1]));
}

TEST(DibInfoTest, ARebuiltHeaderDropsMasksItNoLongerCarries) {
    // A 16-bit header starts with three masks after its fixed part. Going to 24 bits has to reset
    // the compression word and shrink the header from 52 to 40 bytes, or the old masks would still
    // count as part of it.
    DibInfo info(Rect(0, 0, 4, 4), 16);
    ASSERT_EQ(info.Compression(), DibInfo::kBitFields);
    ASSERT_TRUE(info.ConvertDepth(24));
    EXPECT_EQ(info.Depth(), 24);
    EXPECT_EQ(info.Compression(), DibInfo::kPlain);
    EXPECT_EQ(info.HeaderSize(), 40u);
    EXPECT_EQ(info.RowBytes(), 12u);

    // Asking for the other mask kind writes no bit fields at 16 bits, so the header reads back as
    // plain. That gives Normalize a header without masks to work on.
    ASSERT_TRUE(info.Build(Rect(0, 0, 4, 4), 16, nullptr, 0, DibInfo::kMaskOther));
    EXPECT_EQ(info.Compression(), DibInfo::kPlain);
    EXPECT_EQ(info.MaskKind(), DibInfo::kMaskPlain);
    // A plain header normalised to 5-6-5 gets those masks.
    ASSERT_TRUE(info.Normalize(DibInfo::kMask565));
    EXPECT_EQ(info.MaskKind(), DibInfo::kMask565);
    EXPECT_EQ(info.Width(), 4);
    // A header with masks already is left alone.
    ASSERT_TRUE(info.Normalize(DibInfo::kMask555));
    // Normalize succeeds here without applying 5-5-5: it fills in masks that are absent and does
    // not convert existing ones, whose pixels would otherwise be read wrongly.
    EXPECT_EQ(info.MaskKind(), DibInfo::kMask565);
}

struct MaskCase {
    const char* name;
    uint16_t depth;
    uint32_t compression;
    uint32_t red, green, blue;
    // As the rows below show: 0 is 5-5-5, 1 is 5-6-5, 2 is 32 bits with blue in the low byte, 4 is
    // a plain 16- or 32-bit header or 32-bit fields with red in the low byte, and 3 is the rest.
    uint32_t kind;
};

class DibMaskKindTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(DibMaskKindTest, RawHeadersAreClassifiedByDepthCompressionAndMasks) {
    const MaskCase& c = GetParam();
    // Holds the 40 fixed bytes and three masks. Width and height stay zero, since they play no
    // part in the classification.
    uint8_t header[52] = {};
    DibInfo::Write32(header, 40);
    DibInfo::Write16(header + 14, c.depth);
    DibInfo::Write32(header + 16, c.compression);
    DibInfo::Write32(header + 40, c.red);
    DibInfo::Write32(header + 44, c.green);
    DibInfo::Write32(header + 48, c.blue);
    EXPECT_EQ(DibInfo::MaskKind(header), c.kind);
}

// The order of the masks counts, not just their set: FieldsOther16 has the 5-6-5 masks with red
// and blue exchanged and falls to kind 3.
INSTANTIATE_TEST_SUITE_P(Headers, DibMaskKindTest,
                         ::testing::Values(MaskCase{"Fields555", 16, 3, 0x7C00, 0x03E0, 0x1F, 0},
                                           MaskCase{"Fields565", 16, 3, 0xF800, 0x07E0, 0x1F, 1},
                                           MaskCase{"FieldsOther16", 16, 3, 0x001F, 0x07E0, 0xF800, 3},
                                           MaskCase{"Plain16", 16, 0, 0, 0, 0, 4},
                                           MaskCase{"Compressed16", 16, 1, 0, 0, 0, 3},
                                           MaskCase{"FieldsBgr32", 32, 3, 0xFF0000, 0xFF00, 0xFF, 2},
                                           MaskCase{"FieldsRgb32", 32, 3, 0xFF, 0xFF00, 0xFF0000, 4},
                                           MaskCase{"FieldsOther32", 32, 3, 0xFF000000, 0xFF0000, 0xFF00, 3},
                                           MaskCase{"Compressed32", 32, 1, 0, 0, 0, 3},
                                           MaskCase{"Plain32", 32, 0, 0, 0, 0, 4},
                                           MaskCase{"Plain24", 24, 0, 0, 0, 0, 3},
                                           MaskCase{"Plain8", 8, 0, 0, 0, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DibInfoTest, PaletteIndicesFitEvenWhenTheSourceTableIsShort) {
    // An 8-bit header whose block holds 16 colours (its own word says 16):
    // the 256 16-bit indices need more room than the copy has.
    DibInfo source = DibInfo::None();
    // 40 + 4 * 16 = 104 bytes, while 256 two-byte indices need 40 + 512 = 552, so a copy of the
    // source's size would be overrun.
    ASSERT_TRUE(source.Reserve(40 + 4 * 16));
    DibInfo::Write32(source.Header() + 4, 8);
    DibInfo::Write32(source.Header() + 8, 8);
    DibInfo::Write16(source.Header() + 14, 8);
    DibInfo::Write32(source.Header() + 32, 16);

    DibInfo indices = DibInfo::None();
    ASSERT_TRUE(indices.ToPaletteIndices(source));
    EXPECT_EQ(DibInfo::Read32(indices.Header() + 32), 0u);
    ASSERT_GE(indices.BlockSize(), 40u + 2 * 256);
    // Its colour-used word now announces the depth's 256 entries.
    ASSERT_GE(indices.BlockSize(), indices.HeaderSize());
    // Each 16-bit entry names the palette entry of its own number, so pixel value 7 picks palette
    // entry 7.
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(DibInfo::Read16(indices.Header() + 40 + 2 * i), i);
    EXPECT_FALSE(indices.ToPaletteIndices(DibInfo::None()));
}

TEST(DibInfoTest, RawHeadersFromOutsideGiveSizesWithoutOverflow) {
    uint8_t header[40] = {};
    DibInfo::Write32(header, 40);
    // This width at 32 bits needs about 8 GB per row, and the colour count set below would
    // overflow when multiplied by 4. Sizes that do not fit must come out as 0, not wrapped to a
    // small number that a caller might allocate.
    DibInfo::Write32(header + 4, 0x7FFFFFFF);
    DibInfo::Write32(header + 8, uint32_t(-0x7FFFFFFF));
    DibInfo::Write16(header + 14, 32);
    DibInfo::Write32(header + 32, 0xFFFFFFFF);
    // Height gives the magnitude. The negative sign means only that the rows run top-down, which
    // IsBottomUp reports.
    EXPECT_EQ(DibInfo::Height(header), 0x7FFFFFFF);
    EXPECT_FALSE(DibInfo::IsBottomUp(header));
    EXPECT_EQ(DibInfo::RowBytes(header), 0u);
    EXPECT_EQ(DibInfo::ImageSize(header), 0u);
    EXPECT_EQ(DibInfo::HeaderSize(header), 0u);
    EXPECT_EQ(DibInfo::TotalSize(header), 0u);
    // Taken whole, a header announcing more than 256 colours is refused and
    // leaves the blank header.
    const DibInfo whole(header, DibInfo::Take::Whole);
    EXPECT_EQ(whole.Width(), 0);
    DibInfo fitted = DibInfo::None();
    ASSERT_TRUE(fitted.Reserve(40));
    std::memcpy(fitted.Header(), header, 40);
    // The same header copied in byte by byte bypasses the constructor's check, so Fit has to
    // refuse it as well.
    EXPECT_FALSE(fitted.Fit());
}

TEST(DibInfoTest, CopiesOwnTheirBlocks) {
    std::vector<Color> colors = {Rgb(1, 2, 3), Rgb(4, 5, 6)};
    const DibInfo original(Rect(0, 0, 3, 3), 1, colors.data(), 2);
    DibInfo copy = original;
    // Separate blocks are what make the write to the copy's table below invisible in the original.
    ASSERT_NE(copy.Header(), original.Header());
    EXPECT_EQ(std::memcmp(copy.Header(), original.Header(), original.HeaderSize()), 0);
    copy.ColorTable()[0] = Rgb(9, 9, 9);
    EXPECT_TRUE(Same(original.ColorTable()[0], colors[0]));

    DibInfo empty = DibInfo::None();
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.ColorTable(), nullptr);
    copy = empty;
    EXPECT_FALSE(copy.IsValid());

    // A whole header taken from a raw block keeps its colours.
    const DibInfo taken(original.Header(), DibInfo::Take::Whole);
    EXPECT_TRUE(Same(taken.ColorTable()[1], colors[1]));
    const DibInfo sized(original.Header(), DibInfo::Take::SizeAndDepth);
    // Taking size and depth leaves the colours behind: entry 1 is the built-in white, not the
    // original's (4, 5, 6).
    EXPECT_TRUE(Same(sized.ColorTable()[1], Rgb(255, 255, 255)));
    EXPECT_EQ(sized.Width(), 3);
}

}  // namespace

namespace KESTRO_UNITY_ID {

// A core header is 12 bytes with 16-bit fields: width at 4, height at 6, planes at 8 and depth at
// 10. Read as signed, 40000 would become -25536. At 4 bits its rows take 20000 bytes, already a
// multiple of 4.
TEST(DibInfoTest, CoreHeadersAndColourTablesAreTakenIn) {
    uint8_t core[12] = {};
    DibInfo::Write32(core, 12);
    DibInfo::Write16(core + 4, 40000);  // 16-bit sizes are unsigned
    DibInfo::Write16(core + 6, 2);
    DibInfo::Write16(core + 8, 1);
    DibInfo::Write16(core + 10, 4);
    DibInfo info = DibInfo::None();
    ASSERT_TRUE(info.AssignCoreHeader(core));
    EXPECT_EQ(info.Width(), 40000);
    EXPECT_EQ(info.Height(), 2);
    EXPECT_EQ(info.RowBytes(), 20000u);
    EXPECT_EQ(info.ColorCount(), 16u);

    const Color colors[3] = {Rgb(1, 1, 1), Rgb(2, 2, 2), Rgb(3, 3, 3)};
    ASSERT_TRUE(info.SetColors(colors, 3));
    EXPECT_TRUE(Same(info.ColorTable()[2], colors[2]));
    // Three colours replace the first three entries, and the rest of the 16 keep their defaults.
    EXPECT_TRUE(Same(info.ColorTable()[3], DibInfo::DefaultColors(4)[3]));
    // No more colours than the header announces.
    std::vector<Color> many(17);
    EXPECT_FALSE(info.SetColors(many.data(), 17));
    EXPECT_FALSE(info.AssignCoreHeader(nullptr));
}

}  // namespace
