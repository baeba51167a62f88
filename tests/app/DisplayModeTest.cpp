/*
 * Checks how start-up picks a display mode from two preference letters and the mode the screen is
 * already in. Each row of the table gives a starting screen, the letters and an answer, and the
 * one test body sets them on the fixture's host, runs start-up to the display step and compares
 * messages, screen mode and frame origin with the row. A new situation needs only a new row.
 */
#include <string>
#include <vector>

#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

struct ModeCase {
    const char* name;
    kestro::host::DisplayMode screen;
    // 'Y' changes the size to 640 by 480 without asking, 'A' asks first unless the screen has that
    // size, and 'N' or an unknown letter such as 'x' leaves it.
    char resolution;
    // 'H' sets 32 bits and 'L' 16 without asking; 'A' asks only when the depth is not 16.
    char depth;
    const char* question;  // the message asked, nullptr for none
    bool yes;
    kestro::host::DisplayMode after;
    // Half of what the screen has beyond 640 by 480, and 0 where it is smaller: 1024 by 768 gives
    // (192, 144), while 600 by 600 gives (0, 60).
    uint32_t originX;
    uint32_t originY;
};

// GoogleTest finds this by argument type and names the case in its failure output.
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class DisplayModeTest : public AppFixture, public testing::WithParamInterface<ModeCase> {};

// The two preferences over the screen's size and depth: the question asked
// (one for both), the mode the screen is left in, and where the game picture
// lies on it, as the display is told.
TEST_P(DisplayModeTest, FollowsThePreferences) {
    const ModeCase& c = GetParam();
    Install();
    Start();
    fHost->TestMachine().SetScreen(c.screen.width, c.screen.height, c.screen.depth);
    fPreferences.resolution = c.resolution;
    fPreferences.depth = c.depth;
    // Queued even for rows that expect no question; there the empty message list below shows that
    // nothing was asked.
    fHost->Answers().QueueAnswer(c.yes ? kestro::host::DialogResult::Yes : kestro::host::DialogResult::No);
    EXPECT_TRUE(StartUntil("SetUpDisplayMode"));
    // The whole list is compared, so a second question fails the row too. The constants leave out
    // the closing question mark, which is added here.
    EXPECT_EQ(Messages(), c.question == nullptr ? std::vector<std::string>{}
                                                : std::vector<std::string>{std::string(c.question) + "?"});
    kestro::host::ScreenControl& screen = fHost->GetMachine().Screen();
    EXPECT_EQ((kestro::host::DisplayMode{screen.Width(), screen.Height(), screen.Depth()}), c.after);
    EXPECT_EQ(fApplication->ScreenOriginX(), c.originX);
    EXPECT_EQ(fApplication->ScreenOriginY(), c.originY);
    // The display is told where the frame stands on that screen.
    EXPECT_EQ(fHost->GetDisplay().Placement(),
              (kestro::host::FramePlacement{c.after.width, c.after.height, static_cast<int32_t>(c.originX),
                                            static_cast<int32_t>(c.originY)}));
    Finish();
}

constexpr const char* kBoth =
    "Kestro plays best at 640 by 480 pixels with 16-bit colour. Change the display to that mode while Kestro runs";
constexpr const char* kSize = "Kestro plays best at 640 by 480 pixels. Change the display to that size while Kestro runs";
constexpr const char* kDepth = "Kestro plays best with 16-bit colour. Change the display to that depth while Kestro runs";

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayModeTest,
    testing::Values(ModeCase{"NeverOnALargerScreen", {800, 600, 16}, 'N', 'N', nullptr, true, {800, 600, 16}, 80, 60},
                    ModeCase{"AskDepthYes", {640, 480, 32}, 'N', 'A', kDepth, true, {640, 480, 16}, 0, 0},
                    ModeCase{"AskDepthNotAt16", {800, 600, 16}, 'N', 'A', nullptr, true, {800, 600, 16}, 80, 60},
                    ModeCase{"AskBothOnce", {1024, 768, 32}, 'A', 'A', kBoth, true, {640, 480, 16}, 0, 0},
                    ModeCase{"AskBothNo", {1024, 768, 32}, 'A', 'A', kBoth, false, {1024, 768, 32}, 192, 144},
                    ModeCase{"AskSizeNo", {800, 600, 32}, 'A', 'N', kSize, false, {800, 600, 32}, 80, 60},
                    ModeCase{"AskSizeNotAt640", {640, 480, 32}, 'A', 'N', nullptr, true, {640, 480, 32}, 0, 0},
                    ModeCase{"AlwaysAndHigh", {800, 600, 16}, 'Y', 'H', nullptr, true, {640, 480, 32}, 0, 0},
                    ModeCase{"AlwaysAndLow", {1024, 768, 32}, 'Y', 'L', nullptr, true, {640, 480, 16}, 0, 0},
                    ModeCase{"NarrowButTall", {600, 600, 16}, 'N', 'N', nullptr, true, {600, 600, 16}, 0, 60},
                    ModeCase{"OtherLettersAreNo", {800, 600, 32}, 'x', 'x', nullptr, true, {800, 600, 32}, 80, 60}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

}  // namespace
