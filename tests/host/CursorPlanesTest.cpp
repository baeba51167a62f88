/*
 * Checks how a cursor's AND and XOR bit planes become 32-bit pixels. Each case starts from planes
 * that are see-through everywhere, changes the bits of one pixel and compares that pixel and two
 * neighbours with the expected colours. A separate test covers input that must give an empty
 * image.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/CursorPlanes.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

struct PlaneCase {
    const char* name;
    uint8_t andBit;
    uint8_t xorBit;
    uint32_t pixel;
};

class CursorPlanesTest : public ::testing::TestWithParam<PlaneCase> {};

// A 20-pixel cursor has rows of two 16-bit words; the pixel tested is (9, 2),
// the second byte of its row, bit 0x40.
TEST_P(CursorPlanesTest, EachBitPairGivesItsPixel) {
    const PlaneCase& c = GetParam();
    std::vector<uint8_t> andPlane(20 * 4, 0xFF);
    std::vector<uint8_t> xorPlane(20 * 4, 0x00);
    // Row 2 starts at byte 8 and column 9 lies in the row's second byte, which makes byte 9.
    const size_t byte = 2 * 4 + 1;
    if (c.andBit == 0) andPlane[byte] &= static_cast<uint8_t>(~0x40);
    if (c.xorBit != 0) xorPlane[byte] |= 0x40;

    const CursorImage image = CursorFromPlanes(20, 3, 4, andPlane.data(), xorPlane.data());
    ASSERT_EQ(image.width, 20);
    ASSERT_EQ(image.pixels.size(), 400u);
    EXPECT_EQ(image.hotX, 3);
    EXPECT_EQ(image.hotY, 4);
    EXPECT_EQ(image.pixels[2 * 20 + 9], c.pixel);
    // Pixel (8, 2) shares the byte, so a wrong bit order shows here; (9, 3) below shows a wrong
    // row length.
    EXPECT_EQ(image.pixels[2 * 20 + 8], 0u) << "its neighbour stays see-through";
    EXPECT_EQ(image.pixels[3 * 20 + 9], 0u);
}

INSTANTIATE_TEST_SUITE_P(Bits, CursorPlanesTest,
                         ::testing::Values(PlaneCase{"SeeThrough", 1, 0, 0x00000000},
                                           PlaneCase{"Black", 0, 0, 0xFF000000},
                                           PlaneCase{"White", 0, 1, 0xFFFFFFFF},
                                           PlaneCase{"InvertShownBlack", 1, 1, 0xFF000000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CursorPlanes, NoPlaneOrNoSizeGivesNoImage) {
    const uint8_t plane[4] = {};
    EXPECT_TRUE(CursorFromPlanes(16, 0, 0, plane, nullptr).pixels.empty());
    // Both planes are given here, so the zero size alone must empty the image.
    EXPECT_TRUE(CursorFromPlanes(0, 0, 0, plane, plane).pixels.empty());
}

}  // namespace
}  // namespace kestro::host
