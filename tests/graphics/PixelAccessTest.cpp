/*
 * Checks how PixelAccess turns points into byte addresses and colours into stored pixels, first
 * over plain byte vectors, then through DibPixelAccess, which takes its layout from a bitmap
 * header. A test subclass supplies base, row length, height and format, and the inherited read,
 * write and row-address methods work from those. Two row orders meet here: GetPixel and SetPixel
 * count rows as stored, while RowAddress and ReadRowAddress count them from the top of the
 * picture. Parameter tables hold the expected layout per format number; the other tests cover
 * edges, indexed formats and missing pixels.
 */
#include "graphics/PixelAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace KESTRO_UNITY_ID {

// An accessor over bytes the test owns, exactly as many as the rows hold, so
// that a read or write past them is caught by the address checker.
class BytesPixelAccess : public PixelAccess {
public:
    // Both factors are widened to size_t before the multiplication, so the size is not computed in
    // int32_t. The bytes start at zero, which lets a test see which of them a write changed.
    BytesPixelAccess(uint32_t format, int32_t bytesPerPixel, int32_t rowBytes, int32_t height,
                     bool bottomUp = false)
        : fBytes(size_t(rowBytes) * size_t(height), 0),
          fFormat(format),
          fBytesPerPixel(bytesPerPixel),
          fRowBytes(rowBytes),
          fHeight(height),
          fBottomUp(bottomUp) {}

    bool IsReady() const override { return true; }
    // data() of an empty vector may be non-null, so null is returned outright. With height 0 the
    // accessor therefore says it is ready and still has no base.
    uint8_t* WriteBase() override { return fBytes.empty() ? nullptr : fBytes.data(); }
    const uint8_t* ReadBase() const override { return fBytes.empty() ? nullptr : fBytes.data(); }
    PixelFormat Format() const override { return fFormat; }
    int32_t RowBytes() const override { return fRowBytes; }
    int32_t Height() const override { return fHeight; }
    int32_t BytesPerPixel() const override { return fBytesPerPixel; }
    bool IsBottomUp() const override { return fBottomUp; }

    std::vector<uint8_t> fBytes;

private:
    PixelFormat fFormat;
    int32_t fBytesPerPixel;
    int32_t fRowBytes;
    int32_t fHeight;
    bool fBottomUp;
};

struct FormatCase {
    const char* name;
    uint32_t format;
    int32_t bytesPerPixel;
    Color written;
    std::vector<uint8_t> memory;  // 16-bit: the word, high byte first
    // Can differ from the colour written where the format has fewer bits per component or no extra
    // byte.
    Color readBack;
};

class PixelAccessFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(PixelAccessFormatTest, WritesTheLayoutAndReadsItBack) {
    const FormatCase& c = GetParam();
    // Two pixels to a row without fill bytes; the pixel written is the last of
    // the last row, where nothing follows it.
    BytesPixelAccess access(c.format, c.bytesPerPixel, 2 * c.bytesPerPixel, 2);
    ASSERT_TRUE(access.SetPixel(Point(1, 1), c.written));
    // Pixel (1, 1) lies one row of two pixels plus one pixel in, so three pixels from the start:
    // at 4 bytes each, byte 12 of 16.
    const uint8_t* p = access.fBytes.data() + 3 * c.bytesPerPixel;
    // The 16-bit formats are compared as a word in the machine's own byte order, so the table
    // holds on either kind of machine. memcpy reads the word without asking for alignment.
    if (c.bytesPerPixel == 2) {
        uint16_t word;
        std::memcpy(&word, p, 2);
        EXPECT_EQ(word, c.memory[0] << 8 | c.memory[1]);
    } else {
        EXPECT_EQ(std::vector<uint8_t>(p, p + c.bytesPerPixel), c.memory);
    }
    const Color read = access.GetPixel(Point(1, 1));
    EXPECT_EQ(read, c.readBack);
    // Compared on its own, so that the check does not rest on operator== looking at the extra
    // byte.
    EXPECT_EQ(read.extra, c.readBack.extra);
    // The three pixels before the one written must still be zero; a write that is too wide or
    // starts too early shows up here.
    for (size_t i = 0; i < size_t(3 * c.bytesPerPixel); ++i) EXPECT_EQ(access.fBytes[i], 0) << i;
}

// Four different components, so a swapped order cannot pass. Green 0x84 also tells five bits from
// six: cut to five it comes back as 128, cut to six as 132.
constexpr Color kProbe(0xF8, 0x84, 0x18, 0x5A);

// Word555 keeps the top five bits of each component: 0xF8, 0x84 and 0x18 become 31, 16 and 3, and
// 31 << 10 | 16 << 5 | 3 is 0x7E03. Reading gives 16 back as 128 and 3 as 24, but the full 31 as
// 255, not 248. In Word565 green has six bits, 33, and the word is 31 << 11 | 33 << 5 | 3, or
// 0xFC23.
INSTANTIATE_TEST_SUITE_P(
    Formats, PixelAccessFormatTest,
    testing::Values(
        FormatCase{"Word555", 9, 2, kProbe, {0x7E, 0x03}, Color(255, 128, 24)},
        FormatCase{"Word555Little", 11, 2, Color(10, 20, 30), {0x04, 0x43}, Color(8, 16, 24)},
        FormatCase{"Word565", 10, 2, kProbe, {0xFC, 0x23}, Color(255, 132, 24)},
        FormatCase{"Word565Little", 12, 2, Color(255, 255, 255), {0xFF, 0xFF}, Color(255, 255, 255)},
        FormatCase{"RedGreenBlue", 13, 3, kProbe, {0xF8, 0x84, 0x18}, Color(0xF8, 0x84, 0x18)},
        FormatCase{"BlueGreenRed", 14, 3, kProbe, {0x18, 0x84, 0xF8}, Color(0xF8, 0x84, 0x18)},
        FormatCase{"ExtraRedGreenBlue", 15, 4, kProbe, {0x5A, 0xF8, 0x84, 0x18}, kProbe},
        FormatCase{"ExtraBlueGreenRed", 16, 4, kProbe, {0x5A, 0x18, 0x84, 0xF8}, kProbe},
        FormatCase{"BlueGreenRedExtra", 17, 4, kProbe, {0x18, 0x84, 0xF8, 0x5A}, kProbe},
        FormatCase{"RedGreenBlueExtra", 18, 4, kProbe, {0xF8, 0x84, 0x18, 0x5A}, kProbe}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// SetPixel answers true here although no byte changes: its result says that the point lies within
// the pixels, not that the format could take the colour.
TEST(PixelAccessTest, IndexedAndUnknownLayoutsReadBlackAndWriteNothing) {
    for (uint32_t format : {0u, 1u, 4u, 8u, 19u}) {
        BytesPixelAccess access(format, 1, 4, 2);
        // A non-zero fill keeps the black of GetPixel from being mistaken for bytes that were
        // really read.
        access.fBytes.assign(access.fBytes.size(), 0x77);
        EXPECT_EQ(access.GetPixel(Point(1, 1)), Color()) << format;
        EXPECT_TRUE(access.SetPixel(Point(1, 1), Color(255, 255, 255))) << format;
        EXPECT_EQ(access.fBytes, std::vector<uint8_t>(8, 0x77)) << format;
    }
}

TEST(PixelAccessTest, PointsOutsideThePixelsReadBlackAndWriteNothing) {
    // Three pixels of 24 bits and one fill byte to a row, two rows: a fourth
    // pixel would run past its row.
    BytesPixelAccess access(14, 3, 10, 2);
    access.fBytes.assign(access.fBytes.size(), 0x77);
    // Point(3, 0) would cover bytes 9 to 11 of a 10-byte row. The INT32_MAX and INT32_MIN points
    // would overflow 32-bit arithmetic if they were multiplied by the pixel or row size before the
    // range check.
    for (const Point& point : {Point(-1, 0), Point(0, -1), Point(0, 2), Point(3, 0), Point(4, 1),
                               Point(INT32_MAX, 0), Point(INT32_MIN, 1), Point(0, INT32_MAX)}) {
        EXPECT_EQ(access.GetPixel(point), Color()) << point.x << "," << point.y;
        EXPECT_FALSE(access.SetPixel(point, Color(1, 2, 3))) << point.x << "," << point.y;
    }
    EXPECT_EQ(access.fBytes, std::vector<uint8_t>(20, 0x77));
    // The last whole pixel is still accepted: it starts at 10 + 2 * 3 = 16 and ends at byte 18,
    // leaving the fill byte 19 alone.
    EXPECT_TRUE(access.SetPixel(Point(2, 1), Color(1, 2, 3)));
    EXPECT_EQ(access.GetPixel(Point(2, 1)), Color(1, 2, 3));
}

// Height 0 leaves the vector empty and the base null while IsReady stays true, so the accessor has
// to refuse by row range or base and not by readiness alone.
TEST(PixelAccessTest, WithoutPixelsEveryReadIsBlackAndEveryWriteFails) {
    BytesPixelAccess access(18, 4, 8, 0);
    EXPECT_EQ(access.GetPixel(Point(0, 0)), Color());
    EXPECT_FALSE(access.SetPixel(Point(0, 0), Color(1, 2, 3)));
    EXPECT_EQ(access.RowAddress(0), nullptr);
    EXPECT_EQ(access.ReadRowAddress(0), nullptr);
}

TEST(PixelAccessTest, RowAddressesCountPictureRowsFromTheTop) {
    BytesPixelAccess bottomUp(14, 3, 12, 3, true);
    BytesPixelAccess topDown(14, 3, 12, 3, false);
    const uint8_t* stored = bottomUp.fBytes.data();
    // With three rows of 12 bytes stored bottom-up, picture row 0 is stored row 3 - 1 - 0 = 2, at
    // byte 24, and picture row 2 is stored row 0.
    EXPECT_EQ(bottomUp.RowAddress(0), stored + 24);
    EXPECT_EQ(bottomUp.ReadRowAddress(2), stored);
    EXPECT_EQ(topDown.RowAddress(2), topDown.fBytes.data() + 24);
    // One row past either end, then the extremes, where height - 1 - row or row * 12 would
    // overflow if it were computed before the check.
    for (int32_t row : {-1, 3, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(bottomUp.RowAddress(row), nullptr) << row;
        EXPECT_EQ(topDown.ReadRowAddress(row), nullptr) << row;
    }
    // GetPixel's y is the stored row: on bottom-up pixels (0, 0) is the first
    // stored row, the bottom of the picture.
    ASSERT_TRUE(bottomUp.SetPixel(Point(0, 0), Color(9, 8, 7)));
    EXPECT_EQ(bottomUp.fBytes[0], 7);
    // Picture row 2 and stored row 0 are the same bytes, so the blue just written through SetPixel
    // is seen again through the row address.
    EXPECT_EQ(bottomUp.ReadRowAddress(2)[0], 7);
}

TEST(PixelAccessTest, TheBaseDescribesNoPixels) {
    // Overrides nothing, so the answers below are the base class's own; that it can be created at
    // all shows that PixelAccess has no pure virtual method.
    struct Bare : PixelAccess {};
    Bare bare;
    EXPECT_FALSE(bare.IsReady());
    EXPECT_EQ(bare.GetPixel(Point(0, 0)), Color());
    EXPECT_FALSE(bare.SetPixel(Point(0, 0), Color()));
    EXPECT_EQ(bare.RowAddress(0), nullptr);
    EXPECT_EQ(bare.Format(), PixelFormat(0));
}

}  // namespace

namespace KESTRO_UNITY_ID {

// A header built for a size and depth, with the masks of maskKind at 16 and
// 32 bits (none for kMaskOther); negative heights make it top-down.
DibInfo Header(int32_t width, int32_t height, int32_t depth, uint32_t maskKind = DibInfo::kMaskPlain) {
    DibInfo info;
    // EXPECT and not ASSERT, because a fatal gtest assertion can stand only in a function
    // returning void. Build gets the height without its sign.
    EXPECT_TRUE(info.Build(Rect(0, 0, width, height < 0 ? -height : height), depth, nullptr, 0, maskKind));
    // Offset 8 is the height field of a BITMAPINFOHEADER, where a negative value means top-down
    // rows. The sign is patched in after Build, so -2 is stored as 0xFFFFFFFE.
    if (height < 0) DibInfo::Write32(info.Header() + 8, uint32_t(height));
    return info;
}

struct DibFormatCase {
    int32_t depth;
    uint32_t maskKind;
    uint32_t format;
    // Stays 1 for depths 1 and 4, where several pixels share a byte, so it cannot be used to work
    // out the row length there.
    int32_t bytesPerPixel;
};

class DibPixelAccessFormatTest : public testing::TestWithParam<DibFormatCase> {};

TEST_P(DibPixelAccessFormatTest, TakesItsLayoutFromTheHeader) {
    const DibFormatCase& c = GetParam();
    const DibInfo info = Header(3, 2, c.depth, c.maskKind);
    std::vector<uint8_t> pixels(info.ComputedImageSize(), 0);
    const DibPixelAccess access(info, pixels.data());
    EXPECT_EQ(access.Format().Kind(), c.format);
    EXPECT_EQ(access.BytesPerPixel(), c.bytesPerPixel);
    EXPECT_EQ(access.RowBytes(), int32_t(info.RowBytes()));
    EXPECT_EQ(access.Height(), 2);
    EXPECT_TRUE(access.IsReady());
    EXPECT_TRUE(access.IsBottomUp());
}

// The format follows from depth and, at 16 bits, from the mask kind: 555 gives 11 and 565 gives
// 12. With kMaskOther the format is 0, yet the pixel size is still 2. The two 32-bit cases differ
// in mask kind alone and expect the same format.
INSTANTIATE_TEST_SUITE_P(
    Depths, DibPixelAccessFormatTest,
    testing::Values(DibFormatCase{1, DibInfo::kMaskPlain, 1, 1}, DibFormatCase{4, DibInfo::kMaskPlain, 3, 1},
                    DibFormatCase{8, DibInfo::kMaskPlain, 4, 1}, DibFormatCase{16, DibInfo::kMask555, 11, 2},
                    DibFormatCase{16, DibInfo::kMask565, 12, 2},
                    // Without masks a 16-bit header has no layout here.
                    DibFormatCase{16, DibInfo::kMaskOther, 0, 2}, DibFormatCase{24, DibInfo::kMaskPlain, 14, 3},
                    DibFormatCase{32, DibInfo::kMaskOther, 18, 4}, DibFormatCase{32, DibInfo::kMaskBgr32, 18, 4}));

TEST(DibPixelAccessTest, ReadsStoredRowsAndAddressesPictureRows) {
    // Four 24-bit pixels fill a row of 12 bytes exactly: the last pixel of the
    // last row is the last byte of the section, and reading it reads 3 bytes.
    const DibInfo info = Header(4, 2, 24);
    ASSERT_EQ(info.RowBytes(), 12u);
    std::vector<uint8_t> pixels(info.ComputedImageSize(), 0);
    DibPixelAccess access(info, pixels.data());
    // Pixel (3, 1) starts at 12 + 3 * 3 = 21, so blue, green and red go to bytes 21, 22 and 23.
    ASSERT_TRUE(access.SetPixel(Point(3, 1), Color(1, 2, 3)));
    EXPECT_EQ(access.GetPixel(Point(3, 1)), Color(1, 2, 3));
    EXPECT_EQ(pixels[23], 1);  // blue, green, red
    // (0, 0) is the first stored row, the bottom of the picture; RowAddress(0)
    // the last stored row, its top.
    ASSERT_TRUE(access.SetPixel(Point(0, 0), Color(9, 8, 7)));
    EXPECT_EQ(pixels[0], 7);
    EXPECT_EQ(access.RowAddress(0), pixels.data() + 12);
    EXPECT_EQ(access.ReadRowAddress(1), pixels.data());

    // The same buffer under a header with negative height: picture row 0 is now the first stored
    // row.
    const DibInfo topDown = Header(4, -2, 24);
    DibPixelAccess topDownAccess(topDown, pixels.data());
    EXPECT_FALSE(topDownAccess.IsBottomUp());
    EXPECT_EQ(topDownAccess.RowAddress(0), pixels.data());
    EXPECT_FALSE(access.SetPixel(Point(4, 0), Color()));
    EXPECT_FALSE(access.SetPixel(Point(0, 2), Color()));
}

TEST(DibPixelAccessTest, FiveFiveFivePixelsKeepFiveBitsOfEachComponent) {
    const DibInfo info = Header(2, 2, 16, DibInfo::kMask555);
    std::vector<uint8_t> pixels(info.ComputedImageSize(), 0);
    DibPixelAccess access(info, pixels.data());
    // The low three bits are dropped: 10, 20 and 30 are stored as 1, 2 and 3 and read back as 8,
    // 16 and 24.
    ASSERT_TRUE(access.SetPixel(Point(1, 1), Color(10, 20, 30)));
    EXPECT_EQ(access.GetPixel(Point(1, 1)), Color(8, 16, 24));
}

TEST(DibPixelAccessTest, IndexedSectionsReadBlackAndWriteNothing) {
    const DibInfo info = Header(4, 1, 8);
    std::vector<uint8_t> pixels(info.ComputedImageSize(), 5);
    DibPixelAccess access(info, pixels.data());
    EXPECT_EQ(access.GetPixel(Point(1, 0)), Color());
    // True for a point inside the section, though the index bytes stay 5.
    EXPECT_TRUE(access.SetPixel(Point(1, 0), Color(255, 255, 255)));
    EXPECT_EQ(pixels, std::vector<uint8_t>(4, 5));
}

TEST(DibPixelAccessTest, WithoutASectionOrHeaderThereAreNoPixels) {
    // The header is a temporary that is gone after this statement, so the reads below must not
    // depend on it. The null pixels stand for a section not yet made.
    const DibPixelAccess beforeSection(Header(4, 4, 32), nullptr);
    EXPECT_EQ(beforeSection.GetPixel(Point(0, 0)), Color());
    EXPECT_EQ(beforeSection.ReadRowAddress(0), nullptr);
    uint8_t byte = 0;
    // The opposite case: a base pointer but no header. Without a layout the single byte must not
    // be touched, and the rows count as bottom-up by default.
    DibPixelAccess noHeader(DibInfo::None(), &byte);
    EXPECT_TRUE(noHeader.IsBottomUp());
    EXPECT_EQ(noHeader.Format().Kind(), 0u);
    EXPECT_FALSE(noHeader.SetPixel(Point(0, 0), Color(1, 1, 1)));
    EXPECT_EQ(noHeader.RowAddress(0), nullptr);
}

}  // namespace
