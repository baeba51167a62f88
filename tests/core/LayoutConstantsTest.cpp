/*
 * Pins the shared layout constants to literal values, so an accidental edit to a rectangle, colour
 * or number fails here. A table pairs the address of each rectangle with its expected coordinates,
 * and one test body checks both the match and that the rectangle stays within the screen.
 */
#include <gtest/gtest.h>

#include "core/LayoutConstants.h"

namespace KESTRO_UNITY_ID {

struct LayoutRectCase {
    const char* name;
    const Rect* rect;
    Rect expected;
};

class LayoutRectTest : public ::testing::TestWithParam<LayoutRectCase> {};

TEST_P(LayoutRectTest, LiesOnTheScreenAsLaidOut) {
    const LayoutRectCase& c = GetParam();
    EXPECT_TRUE(c.rect->Equals(c.expected));
    // Works on a copy of the screen. A rectangle reaching outside would enlarge the union: a right
    // edge of 641 would no longer equal 640.
    Rect enclosing = kLayoutScreen;
    EXPECT_TRUE(enclosing.Union(*c.rect).Equals(kLayoutScreen));
}

INSTANTIATE_TEST_SUITE_P(
    Layout, LayoutRectTest,
    ::testing::Values(LayoutRectCase{"Screen", &kLayoutScreen, Rect(0, 0, 640, 480)},
                      LayoutRectCase{"Inset", &kLayoutInset, Rect(20, 90, 620, 330)},
                      LayoutRectCase{"Left", &kLayoutLeft, Rect(0, 90, 140, 330)},
                      LayoutRectCase{"Right", &kLayoutRight, Rect(500, 90, 640, 330)},
                      LayoutRectCase{"Centre", &kLayoutCentre, Rect(260, 90, 380, 330)},
                      LayoutRectCase{"ScreenCopy", &kLayoutScreenCopy, Rect(0, 0, 640, 480)},
                      LayoutRectCase{"Band", &kLayoutBand, Rect(0, 90, 640, 330)}),
    [](const ::testing::TestParamInfo<LayoutRectCase>& info) {
        return std::string(info.param.name);
    });

TEST(LayoutConstantsTest, ColoursAndNumbers) {
    EXPECT_EQ(kLayoutColorBlue.red, 46);
    EXPECT_EQ(kLayoutColorBlue.green, 107);
    EXPECT_EQ(kLayoutColorBlue.blue, 140);
    EXPECT_EQ(kLayoutColorBlue.extra, 0);
    // Each channel is 0x3C, or 60, and the top byte stays zero.
    EXPECT_EQ(kLayoutColorGrey.ToRGB24(), 0x003C3C3Cu);
    EXPECT_EQ(kLayoutColorGrey.extra, 0);
    EXPECT_EQ(kLayoutValue600, 600);
    EXPECT_EQ(kLayoutMaxValue, 2147483647);
    EXPECT_EQ(kLayoutFlags.Value(), 255u);
}

}  // namespace
