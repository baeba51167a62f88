// Where the frame lands on a display's output: the game's screen scaled to
// fit the output, its aspect kept and centred, the frame at its origin.

#include <gtest/gtest.h>

#include <string>

#include "host/Display.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

struct OutputCase {
    const char* name;
    FramePlacement placement;
    int32_t outputWidth;
    int32_t outputHeight;
    PixelRect frame;
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

class FrameOnOutputTest : public testing::TestWithParam<OutputCase> {};

TEST_P(FrameOnOutputTest, PlacesTheFrame) {
    const OutputCase& c = GetParam();
    EXPECT_EQ(FrameOnOutput(c.placement, c.outputWidth, c.outputHeight), c.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameOnOutputTest,
    testing::Values(
        OutputCase{"AWindowOfTheFramesSize", {}, 640, 480, {0, 0, 640, 480}},
        OutputCase{"TheFramesScreenOverALargerDesktop", {}, 1024, 768, {0, 0, 1024, 768}},
        OutputCase{"BarsBesideAWideDesktop", {}, 1920, 1080, {240, 0, 1680, 1080}},
        OutputCase{"BarsAboveATallOutput", {}, 640, 960, {0, 240, 640, 720}},
        OutputCase{"TheDesktopsOwnScreenAtTheOrigin", {1024, 768, 192, 144}, 1024, 768, {192, 144, 832, 624}},
        OutputCase{"ALargerScreenScaledDown", {800, 600, 80, 60}, 400, 300, {40, 30, 360, 270}},
        OutputCase{"ANarrowTallScreen", {600, 600, 0, 60}, 600, 600, {0, 60, 640, 540}},
        OutputCase{"NoOutput", {}, 0, 480, {}},
        OutputCase{"NoScreen", {0, 0, 0, 0}, 640, 480, {}}),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// A point of the output back on the frame: the frame's own pixels where the
// frame is shown, points outside the frame (never its edge) in the black
// around it.
struct PointCase {
    const char* name;
    PixelRect area;
    double outputX;
    double outputY;
    int32_t frameX;
    int32_t frameY;
    bool onFrame;
};

void PrintTo(const PointCase& c, std::ostream* out) { *out << c.name; }

class FramePointOnOutputTest : public testing::TestWithParam<PointCase> {};

TEST_P(FramePointOnOutputTest, GivesTheFramesPointOrOneOutsideIt) {
    const PointCase& c = GetParam();
    int32_t x = 0;
    int32_t y = 0;
    FramePointOnOutput(c.area, c.outputX, c.outputY, x, y);
    EXPECT_EQ(x, c.frameX);
    EXPECT_EQ(y, c.frameY);
    EXPECT_EQ(IsOnFrame(x, y), c.onFrame);
}

// 1280x768 with the frame scaled to 1024x768 between bars of 128; the
// desktop's own 1024x768 screen with the frame one to one at (192, 144).
constexpr PixelRect kBars{128, 0, 1152, 768};
constexpr PixelRect kCentred{192, 144, 832, 624};

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePointOnOutputTest,
    testing::Values(PointCase{"ScaledTopLeft", kBars, 128, 0, 0, 0, true},
                    PointCase{"ScaledBottomRight", kBars, 1151.9, 767.9, 639, 479, true},
                    PointCase{"InTheLeftBar", kBars, 0, 496, -80, 310, false},
                    PointCase{"JustLeftOfTheFrame", kBars, 127.9, 300, -1, 187, false},
                    PointCase{"InTheRightBar", kBars, 1152, 100, 640, 62, false},
                    PointCase{"CentredInside", kCentred, 500, 400, 308, 256, true},
                    PointCase{"LeftOfTheCentredFrame", kCentred, 50, 454, -142, 310, false},
                    PointCase{"BelowTheCentredFrame", kCentred, 500, 700, 308, 556, false},
                    PointCase{"AboveTheCentredFrame", kCentred, 500, 143, 308, -1, false},
                    PointCase{"NoAreaIsOneToOneInside", {}, 20, 30, 20, 30, true},
                    PointCase{"NoAreaIsOneToOne", {}, 700, -3, 700, -3, false},
                    PointCase{"FarOffStaysInSixteenBits", kCentred, 1e6, -1e6, 32767, -32768, false}),
    [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

}  // namespace KESTRO_UNITY_ID
}  // namespace kestro::host
