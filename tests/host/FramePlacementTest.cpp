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

}  // namespace KESTRO_UNITY_ID
}  // namespace kestro::host
