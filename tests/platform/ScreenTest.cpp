/*
 * Runs Screen against a headless machine whose size, depth, display modes and failures each test
 * sets beforehand. It covers the display's metrics, the order in which SetDisplayMode tries modes,
 * and the taking and giving back of the display, including what is passed on to QuickTime. The
 * machine records the calls it receives, so tests check both Screen's answers and what it asked
 * for. The remembered depth is shared state outside any one Screen and is cleared around each
 * test.
 */
#include "platform/Screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/QuickTime.h"
#include "tests/platform/PlatformTestHost.h"

namespace KESTRO_UNITY_ID {

using kestro::host::DisplayMode;
using kestro::host::HeadlessMachine;

class ScreenTest : public ::testing::Test {
protected:
    // ForgetDepth is called on the class, as the depth outlives a single Screen. Clearing it on
    // both sides keeps a depth from leaking in from an earlier test or out to a later one.
    ScreenTest() { Screen::ForgetDepth(); }
    ~ScreenTest() override { Screen::ForgetDepth(); }

    HeadlessMachine& machine() { return host.Machine(); }

    // The order matters: host is built before screen and destroyed after it, so the machine still
    // exists when screen gives the display back.
    PlatformTestHost host;
    Screen screen;
};

struct SizeCase {
    const char* name;
    int32_t width;
    int32_t height;
    int32_t depth;
    bool large;
    bool colours;
};

class ScreenSizeTest : public ScreenTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ScreenSizeTest, LargeAndDeepEnough) {
    const SizeCase& c = GetParam();
    machine().SetScreen(c.width, c.height, c.depth);
    EXPECT_EQ(screen.IsLargeEnough(), c.large);
    EXPECT_EQ(screen.HasEnoughColors(), c.colours);
    EXPECT_EQ(screen.Bounds(), Rect(0, 0, c.width, c.height));
}

// Size and depth are judged apart. 640 by 480 is just large enough and one row or column less is
// not, whatever the depth; 8 bits are enough colours and 4 are not, even at 1024 by 768.
INSTANTIATE_TEST_SUITE_P(Displays, ScreenSizeTest,
                         ::testing::Values(SizeCase{"Vga", 640, 480, 8, true, true},
                                           SizeCase{"OneRowShort", 640, 479, 16, false, true},
                                           SizeCase{"OneColumnShort", 639, 480, 16, false, true},
                                           SizeCase{"SixteenColours", 1024, 768, 4, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, DepthIsReadOnceUntilTheDisplayModeChanges) {
    machine().SetScreen(640, 480, 16);
    EXPECT_EQ(screen.GetDepth(), 16);
    // The display changes without Screen being told, so the remembered 16 stands. SetDisplayMode
    // below drops it, which costs one more read.
    machine().SetScreen(640, 480, 32);
    EXPECT_EQ(screen.GetDepth(), 16);
    EXPECT_EQ(machine().DepthReads(), 1);

    machine().SetDisplayModes({{640, 480, 8}});
    ASSERT_TRUE(screen.SetDisplayMode(Size(640, 480), 8, Size(640, 480), 8, 0, Screen::kFullScreen));
    EXPECT_EQ(screen.GetDepth(), 8);
    EXPECT_EQ(machine().DepthReads(), 2);
}

TEST_F(ScreenTest, MetricsComeFromTheDisplay) {
    machine().SetCursorSize(48);
    EXPECT_EQ(screen.CursorSize(), 48);
    EXPECT_EQ(screen.MenuHeight(), 19);
    machine().SetScreen(800, 600, 8);
    EXPECT_TRUE(screen.IsPaletteDevice());
    EXPECT_EQ(screen.Width(), 800);
    EXPECT_EQ(screen.Height(), 600);
}

// modes is what the display offers, and set is the list of modes the machine must have been
// switched to. walkFirst decides whether lower depths at the wanted size come before the fallback
// size.
struct ModeCase {
    const char* name;
    std::vector<DisplayMode> modes;
    int32_t depth;
    int32_t minDepth;
    int32_t walkFirst;
    std::vector<DisplayMode> set;  // empty: the call fails
};

class DisplayModeTest : public ScreenTest, public ::testing::WithParamInterface<ModeCase> {};

// The game asks for 640x480 at the given depth with 800x600 as the fallback size.
TEST_P(DisplayModeTest, ChoosesTheModeInTheOrderOfPreference) {
    const ModeCase& c = GetParam();
    machine().SetDisplayModes(c.modes);
    const bool done = screen.SetDisplayMode(Size(640, 480), c.depth, Size(800, 600), c.minDepth, c.walkFirst,
                                            Screen::kFullScreen);
    EXPECT_EQ(done, !c.set.empty());
    EXPECT_EQ(machine().ModesSet(), c.set);
    // Full-screen cooperation is asked for exactly once, even in the cases where no mode fits.
    EXPECT_EQ(machine().Cooperations(), std::vector<bool>{true});
    if (done) {
        EXPECT_NE(screen.DirectDraw(), nullptr);
        ASSERT_NE(screen.GetPrimarySurface(), nullptr);
        EXPECT_EQ(screen.SurfaceDepth(), c.set.back().depth);
    } else {
        EXPECT_EQ(screen.DirectDraw(), nullptr);
        EXPECT_FALSE(machine().IsDisplayOpen()) << "a failure gives the display back";
        EXPECT_EQ(machine().PrimarySurfaces(), 0);
    }
}

// With walkFirst at 0 the order is 640x480 at 32, then 800x600 at 32, then lower depths. With 1,
// the lower depths of 640x480 come before 800x600, so the same two modes give 800x600x32 in one
// case and 640x480x24 in the other. minDepth ends the walk: from 16 with a minimum of 16 the 8-bit
// mode is never tried, with a minimum of 8 it is.
INSTANTIATE_TEST_SUITE_P(
    Modes, DisplayModeTest,
    ::testing::Values(
        ModeCase{"Exact", {{640, 480, 16}, {640, 480, 32}}, 32, 16, 0, {{640, 480, 32}}},
        ModeCase{"WalksDownToSixteen", {{640, 480, 16}}, 32, 16, 1, {{640, 480, 16}}},
        ModeCase{"FallbackSizeBeforeWalk", {{640, 480, 24}, {800, 600, 32}}, 32, 16, 0, {{800, 600, 32}}},
        ModeCase{"WalkBeforeFallbackSize", {{640, 480, 24}, {800, 600, 32}}, 32, 16, 1, {{640, 480, 24}}},
        ModeCase{"WalksTheFallbackSizeLast", {{800, 600, 16}}, 32, 16, 0, {{800, 600, 16}}},
        ModeCase{"WalkFromSixteenTriesNothing", {{640, 480, 8}}, 16, 16, 1, {}},
        ModeCase{"WalkBelowSixteenEnds", {{640, 480, 8}}, 16, 8, 1, {{640, 480, 8}}},
        ModeCase{"NoModeAtAll", {}, 32, 16, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, WindowedCooperationMakesThePrimarySurfaceWithoutAModeChange) {
    machine().SetDisplayModes({{640, 480, 16}});
    ASSERT_TRUE(screen.SetDisplayMode(Size(640, 480), 16, Size(640, 480), 16, 0, Screen::kWindowed));
    EXPECT_TRUE(machine().ModesSet().empty());
    EXPECT_EQ(machine().Cooperations(), std::vector<bool>{false});
    EXPECT_EQ(machine().PrimarySurfaces(), 1);
    EXPECT_FALSE(screen.SetDisplayMode(Size(640, 480), 16, Size(640, 480), 16, 0, Screen::kWindowed))
        << "the display is held already";
}

TEST_F(ScreenTest, KeepingTheDesktopTakesNothing) {
    EXPECT_TRUE(screen.SetDisplayMode(Size(640, 480), 16, Size(640, 480), 16, 0, Screen::kKeepDesktop));
    EXPECT_EQ(screen.DirectDraw(), nullptr);
    EXPECT_FALSE(machine().IsDisplayOpen());
}

TEST_F(ScreenTest, AFailedTakeCanBeTriedAgain) {
    machine().SetDisplayAvailable(false);
    EXPECT_FALSE(screen.SetDisplayMode(Size(640, 480), 16, Size(640, 480), 16, 0, Screen::kFullScreen));
    EXPECT_EQ(screen.DirectDraw(), nullptr);

    machine().SetDisplayAvailable(true);
    machine().SetCooperationAllowed(false);
    // The display opens this time but cooperation is refused, so it has to be closed again;
    // otherwise the last attempt would find it held.
    EXPECT_FALSE(screen.SetDisplayMode(Size(640, 480), 16, Size(640, 480), 16, 0, Screen::kFullScreen));
    EXPECT_FALSE(machine().IsDisplayOpen());

    machine().SetCooperationAllowed(true);
    machine().SetDisplayModes({{640, 480, 16}});
    EXPECT_TRUE(screen.SetDisplayMode(Size(640, 480), 16, Size(640, 480), 16, 0, Screen::kFullScreen));
}

TEST_F(ScreenTest, DestroyingTheScreenGivesTheDisplayBack) {
    machine().SetDisplayModes({{640, 480, 16}});
    {
        Screen fullScreen;
        ASSERT_TRUE(fullScreen.SetDisplayMode(Size(640, 480), 16, Size(640, 480), 16, 0, Screen::kFullScreen));
        EXPECT_TRUE(machine().IsDisplayOpen());
        // QuickTime gets the same objects that Screen holds, so they must be withdrawn when Screen
        // is destroyed at the end of the block.
        EXPECT_EQ(QuickTimeDirectDraw(), fullScreen.DirectDraw());
        EXPECT_EQ(QuickTimePrimarySurface(), fullScreen.GetPrimarySurface());
        EXPECT_NE(QuickTimePrimarySurface(), nullptr);
    }
    EXPECT_FALSE(machine().IsDisplayOpen());
    EXPECT_EQ(QuickTimeDirectDraw(), nullptr) << "movies must not draw on a display given back";
    EXPECT_EQ(QuickTimePrimarySurface(), nullptr);
}

TEST_F(ScreenTest, OnlyATakenDisplayIsHandedToTheMediaLibrary) {
    machine().SetDisplayModes({{640, 480, 16}});
    machine().SetCooperationAllowed(false);
    EXPECT_FALSE(screen.SetDisplayMode(Size(640, 480), 16, Size(640, 480), 16, 0, Screen::kFullScreen));
    // Keeping the desktop succeeds without taking a display, so success alone does not mean that
    // QuickTime has something to draw on.
    EXPECT_TRUE(screen.SetDisplayMode(Size(640, 480), 16, Size(640, 480), 16, 0, Screen::kKeepDesktop));
    EXPECT_EQ(QuickTimeDirectDraw(), nullptr);
    EXPECT_EQ(QuickTimePrimarySurface(), nullptr);

    machine().SetCooperationAllowed(true);
    ASSERT_TRUE(screen.SetDisplayMode(Size(640, 480), 16, Size(640, 480), 16, 0, Screen::kWindowed));
    EXPECT_EQ(QuickTimeDirectDraw(), screen.DirectDraw());
    EXPECT_EQ(QuickTimePrimarySurface(), screen.GetPrimarySurface());
}

}  // namespace
