/*
 * Feeds hand-built BITMAPINFO blocks to the DIB functions and checks the chosen layout, the
 * refusals, and the bytes and colours that come out. Info() builds such a block with Put32().
 * CreateDIBSection returns a bitmap together with a pointer to its pixels, so a test can write raw
 * bytes and read colours back through a DC. Row order matters throughout: a positive height stores
 * the bottom row first, a negative one the top row. The last test turns to device bitmaps, whose
 * rows are padded to 16 bits rather than 32.
 */
#include "host/gdi/DibSection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/gdi/DeviceContext.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

// Writes the low byte first, as BITMAPINFO fields are stored: 0x112233 becomes 33 22 11 00. The
// caller must leave four bytes from `at`, since nothing is checked here.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

// A BITMAPINFO of the shape, with masks when given and a table of `colors` entries.
std::vector<uint8_t> Info(int32_t width, int32_t height, uint16_t depth, std::vector<uint32_t> masks = {},
                          std::vector<uint32_t> colors = {}) {
    // The 40-byte header is followed by the masks, then the colours, 4 bytes each. Fields not
    // written below stay zero, and so do the high bytes of the 16-bit planes and depth fields.
    std::vector<uint8_t> info(40 + 4 * (masks.size() + colors.size()), 0);
    Put32(info, 0, 40);
    Put32(info, 4, uint32_t(width));
    Put32(info, 8, uint32_t(height));
    info[12] = 1;
    info[14] = uint8_t(depth);
    // Compression 3 is BI_BITFIELDS, which tells the reader that masks follow the header; 0 is
    // plain BI_RGB.
    Put32(info, 16, masks.empty() ? 0 : 3);
    Put32(info, 32, uint32_t(colors.size()));
    size_t at = 40;
    for (uint32_t m : masks) Put32(info, at, m), at += 4;
    for (uint32_t c : colors) Put32(info, at, c), at += 4;
    return info;
}

struct LayoutCase {
    const char* name;
    uint16_t depth;
    std::vector<uint32_t> masks;
    uint32_t layout;  // 0: refused
};

class DibLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DibLayoutTest, HeaderChoosesTheLayoutOrIsRefused) {
    const LayoutCase& c = GetParam();
    // Depths up to 8 get a two-entry table because a colour count of zero means a full one: at 8
    // bits that would announce 256 entries the block does not hold.
    const std::vector<uint8_t> info = Info(3, 2, c.depth, c.masks, c.depth <= 8 ? std::vector<uint32_t>(2) : std::vector<uint32_t>{});
    EXPECT_EQ(LayoutOfDib(info.data(), info.size()), c.layout);
    // A non-null start value makes the check below meaningful: a refused call has to set the
    // pointer to null itself.
    uint8_t* bits = reinterpret_cast<uint8_t*>(1);
    GdiBitmap* section = CreateDIBSection(nullptr, info.data(), info.size(), kDibRgbColors, &bits);
    EXPECT_EQ(section != nullptr, c.layout != 0);
    EXPECT_EQ(bits != nullptr, c.layout != 0);
    if (section != nullptr) {
        BitmapRecord record;
        ASSERT_TRUE(GetBitmapRecord(section, record));
        EXPECT_EQ(record.bmBits, bits);
        EXPECT_EQ(record.bmWidth, 3);
        EXPECT_EQ(record.bmHeight, 2);
        // DIB rows are padded to 32 bits: 3 pixels at 24 bits are 9 bytes, stored in 12.
        EXPECT_EQ(record.bmWidthBytes % 4, 0);
        EXPECT_TRUE(DeleteObject(section));
    }
}

// At 16 bits no masks means the same layout as 555 masks, and at 32 bits the same as blue in the
// low byte. Masks that match no known layout are refused, as is depth 7. The names become test
// names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Depths, DibLayoutTest,
    ::testing::Values(LayoutCase{"one_bit", 1, {}, 1}, LayoutCase{"four_bits", 4, {}, 3},
                      LayoutCase{"eight_bits", 8, {}, 4}, LayoutCase{"plain_16", 16, {}, 11},
                      LayoutCase{"masks_555", 16, {0x7C00, 0x3E0, 0x1F}, 11},
                      LayoutCase{"masks_565", 16, {0xF800, 0x7E0, 0x1F}, 12},
                      LayoutCase{"odd_16_masks", 16, {0xF000, 0xF00, 0xF0}, 0}, LayoutCase{"bgr_24", 24, {}, 14},
                      LayoutCase{"plain_32", 32, {}, 17},
                      LayoutCase{"masks_bgr_32", 32, {0xFF0000, 0xFF00, 0xFF}, 17},
                      LayoutCase{"masks_rgb_32", 32, {0xFF, 0xFF00, 0xFF0000}, 18},
                      LayoutCase{"odd_32_masks", 32, {0xFF00, 0xFF, 0xFF0000}, 0}, LayoutCase{"depth_7", 7, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes whose pixels would pass the image limit are refused, also where the
// bytes of the rows times their number no longer fit 64 bits.
TEST(DibSectionTest, RefusesImagesPastTheSizeLimit) {
    // The first case is 2^28 + 16384 pixels. In the third, a row is 0x605FFFFF * 3 bytes, padded
    // to 4850712576; times 2005467136 rows that is about 9.7e18, past the largest signed 64-bit
    // value, so an unchecked product could turn negative. The last has one row of 8589934588
    // bytes, too many for 32 bits.
    const struct {
        int32_t width;
        int32_t height;
        uint16_t depth;
    } cases[] = {{16384, 16385, 32}, {0x7FFFFFFF, 0x7FFFFFFF, 32}, {0x605FFFFF, -2005467136, 24},
                 {0x7FFFFFFF, 1, 32}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> info = Info(c.width, c.height, c.depth);
        EXPECT_EQ(LayoutOfDib(info.data(), info.size()), 0u) << c.width << " x " << c.height;
        uint8_t* bits = nullptr;
        EXPECT_EQ(CreateDIBSection(nullptr, info.data(), info.size(), kDibRgbColors, &bits), nullptr);
    }
}

TEST(DibSectionTest, RefusesHeadersLongerThanTheirBlock) {
    std::vector<uint8_t> info = Info(2, 2, 8, {}, {0x112233, 0x445566});
    uint8_t* bits = nullptr;
    // The table the header announces lies past the bytes given.
    EXPECT_EQ(CreateDIBSection(nullptr, info.data(), info.size() - 1, kDibRgbColors, &bits), nullptr);
    // One byte short of the header itself.
    EXPECT_EQ(CreateDIBSection(nullptr, info.data(), 39, kDibRgbColors, &bits), nullptr);
    std::vector<uint8_t> masked = Info(2, 2, 16, {0x7C00, 0x3E0, 0x1F});
    // 44 bytes hold the header and only the first of the three masks.
    EXPECT_EQ(CreateDIBSection(nullptr, masked.data(), 44, kDibRgbColors, &bits), nullptr);
    std::vector<uint8_t> huge = Info(40000, 40000, 32);
    EXPECT_EQ(CreateDIBSection(nullptr, huge.data(), huge.size(), kDibRgbColors, &bits), nullptr);
    EXPECT_EQ(bits, nullptr);
}

TEST(DibSectionTest, PixelsAreStoredAsTheHeaderSaysAndDrawnThroughTheTable) {
    // Bottom-up, 8 bits: stored row 0 is the picture's bottom row.
    std::vector<uint8_t> info = Info(2, 2, 8, {}, {0x0000FF, 0x00FF00});
    uint8_t* bits = nullptr;
    GdiBitmap* section = CreateDIBSection(nullptr, info.data(), info.size(), kDibRgbColors, &bits);
    ASSERT_NE(section, nullptr);
    // Index 1 is the green entry: table entries are 0xRRGGBB, so 0x00FF00 is green and 0x0000FF
    // blue. The other pixels are not written and are expected to read as index 0.
    bits[0] = 1;  // bottom left
    DeviceContext* dc = DeviceContext::CreateCompatible(nullptr);
    GdiObject* old = dc->SelectObject(section);
    EXPECT_EQ(dc->GetPixel(0, 1), MakeColorRef(0, 255, 0));
    EXPECT_EQ(dc->GetPixel(0, 0), MakeColorRef(0, 0, 255));
    const uint32_t red = 0xFF0000;
    // One entry is replaced, starting at entry 1, and the call returns how many were set. The
    // stored index stays 1, yet the pixel turns red because colours are looked up when read. Start
    // 256 lies past an 8-bit table, so nothing is set.
    EXPECT_EQ(SetDIBColorTable(section, 1, 1, &red), 1u);
    EXPECT_EQ(dc->GetPixel(0, 1), MakeColorRef(255, 0, 0));
    EXPECT_EQ(SetDIBColorTable(section, 256, 1, &red), 0u);
    dc->SelectObject(old);
    DeleteDC(dc);
    DeleteObject(section);
}

TEST(DibSectionTest, PaletteIndicesNameTheEntriesOfTheSelectedPalette) {
    std::vector<uint8_t> info = Info(1, 1, 8, {}, {});
    // With kDibPalColors the table holds 16-bit palette indices instead of colours. The header's
    // count of zero means all 256, hence 2 * 256 bytes; entry i is given index 255 - i.
    info.resize(40 + 2 * 256);
    for (int i = 0; i < 256; ++i) info[40 + 2 * i] = uint8_t(255 - i), info[41 + 2 * i] = 0;
    GdiPalette* palette = CreatePalette({MakeColorRef(1, 2, 3), MakeColorRef(4, 5, 6)});
    DeviceContext* dc = DeviceContext::CreateCompatible(nullptr);
    // The palette must be selected before the section is created, since the indices are resolved
    // through the DC.
    GdiPalette* previous = dc->SelectPalette(palette, false);
    uint8_t* bits = nullptr;
    GdiBitmap* section = CreateDIBSection(dc, info.data(), info.size(), kDibPalColors, &bits);
    ASSERT_NE(section, nullptr);
    // Table entry 255 names palette entry 0, entry 254 names entry 1.
    EXPECT_EQ(section->fPixels.Palette()[255], MakeQuad(1, 2, 3));
    EXPECT_EQ(section->fPixels.Palette()[254], MakeQuad(4, 5, 6));
    EXPECT_EQ(section->fPixels.Palette()[0], MakeQuad(0, 0, 0));  // past the palette's end
    dc->SelectPalette(previous, false);
    DeleteDC(dc);
    DeleteObject(palette);
    DeleteObject(section);
}

TEST(DibSectionTest, DibitsGoBothWaysInEitherRowOrder) {
    GdiBitmap* bitmap = CreateBitmapOfLayout(3, 2, 17);
    ASSERT_NE(bitmap, nullptr);
    const Quad colours[2][3] = {{MakeQuad(255, 0, 0), MakeQuad(0, 255, 0), MakeQuad(0, 0, 255)},
                                {MakeQuad(10, 20, 30), MakeQuad(40, 50, 60), MakeQuad(70, 80, 90)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) bitmap->fPixels.SetColor(x, y, colours[y][x]);
    for (int32_t height : {2, -2}) {
        std::vector<uint8_t> info = Info(3, height, 24);
        std::vector<uint8_t> bits(2 * 12, 0xEE);
        ASSERT_EQ(GetDIBits(nullptr, bitmap, 0, 2, bits.data(), info.data(), info.size(), kDibRgbColors), 2);
        // Bytes blue, green, red; a bottom-up DIB stores the bottom row first.
        const size_t top = height > 0 ? 12 : 0;
        // `top` is where the picture's top row starts, and 12 - top is the other row. The top
        // row's first pixel is red, so its blue byte is 0 and its third byte 255.
        EXPECT_EQ(bits[top + 0], 0);
        EXPECT_EQ(bits[top + 2], 255);
        EXPECT_EQ(bits[top + 3 + 1], 255);
        EXPECT_EQ(bits[12 - top + 6], 90);
        GdiBitmap* back = CreateBitmapOfLayout(3, 2, 17);
        ASSERT_EQ(SetDIBits(nullptr, back, 0, 2, bits.data(), info.data(), info.size(), kDibRgbColors), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(back->fPixels.GetColor(x, y), colours[y][x]) << x << "," << y;
        DeleteObject(back);
    }
    // Lines asked for past the bitmap's height are not there: the count is
    // cut at the last line, and no byte past the lines moved is touched.
    const struct {
        uint32_t start;
        uint32_t lines;
        int32_t moved;
    } kRanges[] = {{0, 9, 2}, {1, 5, 1}, {2, 1, 0}, {7, 3, 0}, {1, UINT32_MAX, 1}};
    // The count moved is the smaller of `lines` and what is left after `start`: 1 + 5 in a bitmap
    // of 2 gives 1. With UINT32_MAX, start + lines would wrap to 0 in 32 bits, so the sum cannot
    // be used for the cut.
    for (const auto& range : kRanges) {
        SCOPED_TRACE(testing::Message() << "lines " << range.start << " + " << range.lines);
        std::vector<uint8_t> info = Info(3, 2, 24);
        std::vector<uint8_t> bits(4 * 12, 0xEE);
        EXPECT_EQ(
            GetDIBits(nullptr, bitmap, range.start, range.lines, bits.data(), info.data(), info.size(), kDibRgbColors),
            range.moved);
        // Lines moved are packed from the start of the buffer whatever `start` is, so the fill
        // byte must survive from moved * 12 on.
        for (size_t i = size_t(range.moved) * 12; i < bits.size(); ++i) ASSERT_EQ(bits[i], 0xEE) << i;
        GdiBitmap* back = CreateBitmapOfLayout(3, 2, 17);
        EXPECT_EQ(SetDIBits(nullptr, back, range.start, range.lines, bits.data(), info.data(), info.size(),
                            kDibRgbColors),
                  range.moved);
        DeleteObject(back);
    }
    // A bitmap of another size is not read.
    std::vector<uint8_t> other = Info(4, 2, 24);
    std::vector<uint8_t> bits(2 * 12);
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, bits.data(), other.data(), other.size(), kDibRgbColors), 0);
    DeleteObject(bitmap);
}

TEST(DibSectionTest, BitmapRecordsPadDeviceRowsTo16Bits) {
    struct Case {
        int32_t width;
        uint16_t depth;
        int32_t widthBytes;
    };
    // 3 pixels at 24 bits are 9 bytes, padded to 10 here where a DIB would use 12; 5 at 8 bits
    // give 6 rather than 8. The other two cases come to 4 under either rule.
    for (const Case& c : {Case{17, 1, 4}, Case{3, 24, 10}, Case{5, 8, 6}, Case{1, 32, 4}}) {
        BitmapRecord request;
        request.bmWidth = c.width;
        request.bmHeight = 2;
        request.bmBitsPixel = c.depth;
        GdiBitmap* bitmap = CreateBitmapIndirect(request);
        ASSERT_NE(bitmap, nullptr) << c.depth;
        BitmapRecord record;
        ASSERT_TRUE(GetBitmapRecord(bitmap, record));
        EXPECT_EQ(record.bmWidthBytes, c.widthBytes) << c.width << " at " << c.depth;
        EXPECT_EQ(record.bmBitsPixel, c.depth);
        EXPECT_EQ(record.bmBits, nullptr);
        DeleteObject(bitmap);
    }
    BitmapRecord twoPlanes;
    twoPlanes.bmWidth = twoPlanes.bmHeight = 1;
    twoPlanes.bmPlanes = 2;
    twoPlanes.bmBitsPixel = 8;
    EXPECT_EQ(CreateBitmapIndirect(twoPlanes), nullptr);
}

}  // namespace
}  // namespace kestro::host
