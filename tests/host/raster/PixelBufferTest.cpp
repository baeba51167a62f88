/*
 * Checks how PixelBuffer stores, reads, copies and moves pixels. Tables of cases drive the
 * parameterised tests for direct colours, packed pixels and row sizes; separate tests cover
 * palettes, greys, row order, bounds, refused allocations and ownership. Where the arrangement in
 * memory matters, a test looks at the bytes as well as the getters, so an encoder and decoder that
 * share one mistake still fail.
 */
#include "host/raster/PixelBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace kestro::host {
namespace KESTRO_UNITY_ID {

std::vector<uint8_t> StoredBytes(const PixelBuffer& buffer) {
    return {buffer.Bytes(), buffer.Bytes() + buffer.ByteCount()};
}

// One colour stored into a direct layout: the bytes it leaves in memory and the
// colour it reads back as.
struct DirectCase {
    const char* name;
    uint32_t layout;
    Quad stored;
    // The two-byte layouts list the high byte first, whatever the machine's order; the others list
    // bytes in memory order.
    std::vector<uint8_t> memory;
    // Differs from stored where the layout drops bits: in five bits green 0x84 becomes 16 and
    // returns as 16 * 8 = 0x80, while 31 returns as 0xFF. A layout with no fourth component
    // returns 0 for it.
    Quad readBack;
};

class PixelBufferDirectTest : public testing::TestWithParam<DirectCase> {};

TEST_P(PixelBufferDirectTest, StoresTheLayoutsBytesAndReadsThemBack) {
    const DirectCase& c = GetParam();
    PixelBuffer buffer;
    // Three by two is enough to give pixel (1, 1) a neighbour on the left, on the right and above.
    ASSERT_TRUE(buffer.Allocate(3, 2, c.layout));
    buffer.SetColor(1, 1, c.stored);

    const int32_t bytesPerPixel = buffer.Depth() / 8;
    const uint8_t* pixel = buffer.Row(1) + bytesPerPixel;
    uint16_t word = 0;
    if (bytesPerPixel == 2) {
        // 16-bit words lie in the machine's order; compare them as numbers.
        std::memcpy(&word, pixel, 2);
        EXPECT_EQ(word, c.memory[0] << 8 | c.memory[1]);
    } else {
        EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + bytesPerPixel), c.memory);
    }
    EXPECT_EQ(buffer.GetColor(1, 1), c.readBack);
    // The conversion alone must agree with the trip through memory.
    EXPECT_EQ(buffer.Decode(buffer.Encode(c.stored)), c.readBack);
    // Its neighbours are untouched.
    EXPECT_EQ(buffer.GetRaw(0, 1), 0u);
    EXPECT_EQ(buffer.GetRaw(2, 1), 0u);
    EXPECT_EQ(buffer.GetRaw(1, 0), 0u);
}

// Red 0xF8, green 0x84, blue 0x18, extra 0x5A: every component keeps distinct
// bits in 5 and 6 bits, so a swapped or misplaced field shows.
constexpr Quad kProbe = MakeQuad(0xF8, 0x84, 0x18, 0x5A);

INSTANTIATE_TEST_SUITE_P(
    Layouts, PixelBufferDirectTest,
    testing::Values(
        // 5-5-5: 31, 16, 3 -> 0 11111 10000 00011 = 0x7E03; read back 248 is 255 (full scale).
        DirectCase{"Word555", 9, kProbe, {0x7E, 0x03}, MakeQuad(0xFF, 0x80, 0x18)},
        DirectCase{"Word555Again", 11, kProbe, {0x7E, 0x03}, MakeQuad(0xFF, 0x80, 0x18)},
        // 5-6-5: 31, 33, 3 -> 11111 100001 00011 = 0xFC23.
        DirectCase{"Word565", 10, kProbe, {0xFC, 0x23}, MakeQuad(0xFF, 0x84, 0x18)},
        DirectCase{"Word565Again", 12, kProbe, {0xFC, 0x23}, MakeQuad(0xFF, 0x84, 0x18)},
        DirectCase{"RedGreenBlue", 13, kProbe, {0xF8, 0x84, 0x18}, MakeQuad(0xF8, 0x84, 0x18)},
        DirectCase{"BlueGreenRed", 14, kProbe, {0x18, 0x84, 0xF8}, MakeQuad(0xF8, 0x84, 0x18)},
        DirectCase{"ExtraRedGreenBlue", 15, kProbe, {0x5A, 0xF8, 0x84, 0x18}, kProbe},
        DirectCase{"ExtraBlueGreenRed", 16, kProbe, {0x5A, 0x18, 0x84, 0xF8}, kProbe},
        DirectCase{"BlueGreenRedExtra", 17, kProbe, {0x18, 0x84, 0xF8, 0x5A}, kProbe},
        DirectCase{"RedGreenBlueExtra", 18, kProbe, {0xF8, 0x84, 0x18, 0x5A}, kProbe}),
    [](const testing::TestParamInfo<DirectCase>& info) { return std::string(info.param.name); });

// Pixels narrower than a byte: most significant bits first, and a write leaves
// the other pixels of its byte alone.
struct PackedCase {
    const char* name;
    uint32_t layout;
    int32_t x;
    uint32_t value;
    uint8_t byte;  // the first row's byte holding x, all other pixels 0
    // x times the bits per pixel, divided by 8: pixel 2 at four bits starts at bit 8, so it lies
    // in byte 1.
    int32_t byteIndex;
};

class PixelBufferPackedTest : public testing::TestWithParam<PackedCase> {};

TEST_P(PixelBufferPackedTest, PacksMostSignificantFirst) {
    const PackedCase& c = GetParam();
    PixelBuffer buffer;
    // Nine pixels make even a one-bit row reach a second byte.
    ASSERT_TRUE(buffer.Allocate(9, 2, c.layout));
    buffer.SetRaw(c.x, 0, c.value);
    // A lower x takes higher bits: pixel 2 at two bits fills bits 3 and 2, so value 3 gives 3 << 2
    // = 0x0C.
    EXPECT_EQ(buffer.Row(0)[c.byteIndex], c.byte);
    EXPECT_EQ(buffer.GetRaw(c.x, 0), c.value);
    for (int32_t x = 0; x < 9; ++x) {
        if (x != c.x) {
            EXPECT_EQ(buffer.GetRaw(x, 0), 0u) << "x " << x;
        }
    }
    // Setting a neighbour to all ones and back keeps the pixel.
    const int32_t neighbour = c.x == 0 ? 1 : c.x - 1;
    // Wider than any pixel tested here, so the write must keep only the bits that fit. With two
    // bits and x = 2, the neighbour is bits 5 and 4; a spill into bits 7 and 6 would outlast the
    // zero written next and change the byte.
    buffer.SetRaw(neighbour, 0, 0xFFFFFFFF);
    buffer.SetRaw(neighbour, 0, 0);
    EXPECT_EQ(buffer.GetRaw(c.x, 0), c.value);
    EXPECT_EQ(buffer.Row(0)[c.byteIndex], c.byte);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PixelBufferPackedTest,
    testing::Values(PackedCase{"OneBitFirst", 1, 0, 1, 0x80, 0},
                    PackedCase{"OneBitNinth", 5, 8, 1, 0x80, 1},
                    PackedCase{"TwoBitsThird", 2, 2, 3, 0x0C, 0},
                    PackedCase{"FourBitsSecond", 3, 1, 0xA, 0x0A, 0},
                    PackedCase{"FourBitsThird", 7, 2, 0x5, 0x50, 1},
                    PackedCase{"OneByte", 4, 5, 0xC3, 0xC3, 5}),
    [](const testing::TestParamInfo<PackedCase>& info) { return std::string(info.param.name); });

TEST(PixelBufferTest, IndexedPixelsTakeTheNearestPaletteEntryAndReadIt) {
    PixelBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(2, 1, 3));
    ASSERT_EQ(buffer.Palette().size(), 16u);
    buffer.Palette()[5] = MakeQuad(200, 10, 10, 0x77);
    buffer.Palette()[9] = MakeQuad(10, 10, 200);
    // Matches no set entry exactly: it is off by 20, 20 and 10 from entry 5, and the next colour
    // by 10, 10 and 55 from entry 9.
    buffer.SetColor(0, 0, MakeQuad(180, 30, 0));
    buffer.SetColor(1, 0, MakeQuad(0, 0, 255));
    EXPECT_EQ(buffer.GetRaw(0, 0), 5u);
    EXPECT_EQ(buffer.GetRaw(1, 0), 9u);
    // A palette entry's extra byte is not a pixel's.
    EXPECT_EQ(buffer.GetColor(0, 0), MakeQuad(200, 10, 10));
    // An index past a short palette reads as black.
    buffer.Palette().resize(4);
    EXPECT_EQ(buffer.GetColor(0, 0), 0u);
}

TEST(PixelBufferTest, GreyPixelsStoreTheMeanAndReadFullScaleAsWhite) {
    PixelBuffer grey8, grey2;
    ASSERT_TRUE(grey8.Allocate(1, 1, 8));
    ASSERT_TRUE(grey2.Allocate(1, 1, 6));
    grey8.SetColor(0, 0, MakeQuad(30, 60, 90));
    EXPECT_EQ(grey8.GetRaw(0, 0), 60u);
    EXPECT_EQ(grey8.GetColor(0, 0), MakeQuad(60, 60, 60));
    grey2.SetColor(0, 0, MakeQuad(255, 255, 255));
    EXPECT_EQ(grey2.GetRaw(0, 0), 3u);
    EXPECT_EQ(grey2.GetColor(0, 0), MakeQuad(255, 255, 255));
    grey2.SetRaw(0, 0, 1);
    // Two bits count from 0 to 3, spread over 0 to 255: 1 * 255 / 3 = 85.
    EXPECT_EQ(grey2.GetColor(0, 0), MakeQuad(85, 85, 85));
}

TEST(PixelBufferTest, BottomUpBuffersStoreRowZeroLast) {
    PixelBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(2, 3, 4, 4, true));
    buffer.SetRaw(1, 0, 0xAB);
    // Rows of two bytes are padded to 4, so row 0 starts at byte 8 and pixel (1, 0) is byte 9.
    EXPECT_EQ(buffer.Bytes()[2 * buffer.RowBytes() + 1], 0xAB);
    EXPECT_EQ(buffer.Row(0), buffer.Bytes() + 2 * buffer.RowBytes());
    EXPECT_EQ(buffer.Row(2), buffer.Bytes());
}

TEST(PixelBufferTest, OutsideTheBufferReadsZeroAndWritesNothing) {
    PixelBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(4, 3, 18));
    buffer.SetColor(3, 2, MakeQuad(1, 2, 3, 4));
    const std::vector<uint8_t> before = StoredBytes(buffer);
    // The pairs lie just past an edge or corner, or at an extreme of int32_t. In rows laid end to
    // end, x = 4 of row 0 is also x = 0 of row 1, so a check on the byte offset alone would let it
    // through.
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{
             {-1, 0}, {0, -1}, {4, 0}, {0, 3}, {4, 3}, {INT32_MIN, 0}, {0, INT32_MAX}}) {
        buffer.SetRaw(x, y, 0xFFFFFFFF);
        buffer.SetColor(x, y, MakeQuad(255, 255, 255, 255));
        EXPECT_EQ(buffer.GetRaw(x, y), 0u) << x << "," << y;
        EXPECT_EQ(buffer.GetColor(x, y), 0u) << x << "," << y;
    }
    EXPECT_EQ(StoredBytes(buffer), before);
    PixelBuffer empty;
    empty.SetRaw(0, 0, 1);
    EXPECT_EQ(empty.GetRaw(0, 0), 0u);
}

struct RowBytesCase {
    uint32_t layout;
    int32_t width;
    int32_t align;
    // Bits rounded up to whole bytes, then to a multiple of align: nine one-bit pixels take 2
    // bytes, or 4 with align 4. An align of 0 adds no padding, and layout 0 gives 0 bytes.
    int64_t rowBytes;
};

class PixelBufferRowBytesTest : public testing::TestWithParam<RowBytesCase> {};

TEST_P(PixelBufferRowBytesTest, PadsToTheAlignment) {
    const RowBytesCase& c = GetParam();
    EXPECT_EQ(PixelBuffer::RowBytesFor(c.layout, c.width, c.align), c.rowBytes);
}

INSTANTIATE_TEST_SUITE_P(Widths, PixelBufferRowBytesTest,
                         testing::Values(RowBytesCase{1, 9, 4, 4}, RowBytesCase{1, 9, 1, 2},
                                         RowBytesCase{3, 3, 2, 2}, RowBytesCase{14, 4, 4, 12},
                                         RowBytesCase{14, 5, 4, 16}, RowBytesCase{14, 5, 0, 15},
                                         RowBytesCase{10, 3, 4, 8}, RowBytesCase{17, 3, 4, 12},
                                         RowBytesCase{0, 100, 4, 0}));

TEST(PixelBufferTest, AllocateRefusesWhatItCannotHold) {
    PixelBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(2, 2, 17));
    EXPECT_FALSE(buffer.Allocate(2, 2, 0));
    // A refused Allocate also drops the 2 by 2 buffer held before.
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_FALSE(buffer.Allocate(2, 2, 19));
    EXPECT_FALSE(buffer.Allocate(-1, 2, 17));
    EXPECT_FALSE(buffer.Allocate(2, -1, 17));
    // Past 1 GiB, in one row or in all of them.
    EXPECT_FALSE(buffer.Allocate(INT32_MAX, 1, 17));
    // 16384 * 4 = 65536 bytes a row, times 16385 rows, is one row more than 1 GiB.
    EXPECT_FALSE(buffer.Allocate(16384, 16385, 17));
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.Width(), 0);
    // A buffer of no pixels is still a buffer.
    EXPECT_TRUE(buffer.Allocate(0, 0, 17));
    // IsEmpty tells whether a buffer was set up, not whether it has pixels.
    EXPECT_FALSE(buffer.IsEmpty());
}

TEST(PixelBufferTest, CopiesOwnTheirPixels) {
    std::vector<uint8_t> memory(2 * 8, 0);
    PixelBuffer borrowed;
    borrowed.Borrow(memory.data(), 2, 2, 8, 18, true);
    borrowed.SetColor(0, 0, MakeQuad(9, 8, 7, 6));

    PixelBuffer copy(borrowed);
    // The source only borrows its memory, yet the copy gets storage of its own and keeps the row
    // order. Clearing the source's pixel below must not reach it.
    EXPECT_NE(copy.Bytes(), memory.data());
    EXPECT_TRUE(copy.BottomUp());
    EXPECT_EQ(copy.GetColor(0, 0), MakeQuad(9, 8, 7, 6));
    borrowed.SetColor(0, 0, 0);
    EXPECT_EQ(copy.GetColor(0, 0), MakeQuad(9, 8, 7, 6));

    PixelBuffer indexed;
    ASSERT_TRUE(indexed.Allocate(1, 1, 4));
    indexed.Palette()[1] = MakeQuad(1, 2, 3);
    PixelBuffer assigned;
    assigned = indexed;
    PixelBuffer& alias = assigned;
    // Assigns the buffer to itself; releasing the old storage before copying would lose the pixels
    // and palette.
    assigned = alias;
    EXPECT_EQ(assigned.Palette(), indexed.Palette());
    EXPECT_NE(assigned.Bytes(), indexed.Bytes());

    // A buffer of no pixels stays a buffer when copied.
    PixelBuffer none;
    ASSERT_TRUE(none.Allocate(0, 0, 17));
    PixelBuffer noneCopy(none);
    EXPECT_FALSE(noneCopy.IsEmpty());
    EXPECT_EQ(noneCopy.Layout(), 17u);
}

TEST(PixelBufferTest, AMovedFromBufferIsEmpty) {
    PixelBuffer source;
    ASSERT_TRUE(source.Allocate(2, 2, 17));
    source.SetColor(1, 1, MakeQuad(1, 2, 3));
    const uint8_t* pixels = source.Bytes();

    PixelBuffer moved(std::move(source));
    // The same address shows that the storage changed hands and was not copied.
    EXPECT_EQ(moved.Bytes(), pixels);
    EXPECT_EQ(moved.GetColor(1, 1), MakeQuad(1, 2, 3));
    // The source no longer reaches the pixels it gave away.
    EXPECT_TRUE(source.IsEmpty());  // NOLINT(bugprone-use-after-move)
    source.SetColor(1, 1, 0);
    EXPECT_EQ(moved.GetColor(1, 1), MakeQuad(1, 2, 3));

    PixelBuffer target;
    // Starts with another size and layout, so the move must replace both along with the storage.
    ASSERT_TRUE(target.Allocate(1, 1, 9));
    target = std::move(moved);
    EXPECT_TRUE(moved.IsEmpty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(target.Width(), 2);
    EXPECT_EQ(target.GetColor(1, 1), MakeQuad(1, 2, 3));
}

}  // namespace
}  // namespace kestro::host
