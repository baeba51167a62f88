/*
 * Checks a fade between an image and a plain colour in both directions. The fade moves on by
 * draws: Level tells the strength of the image for the coming draw, and a Draw with an element
 * takes one step until IsDone. Tick only asks for a redraw through the dirty flag, which the tests
 * clear themselves. Pixels read back from the target confirm the levels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Region.h"
#include "media/FillElement.h"
#include "screens/ColorFadeTransition.h"
#include "tests/screens/TransitionFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace transition_test;

const Color kBlack(0, 0, 0);
const Rect kArea(0, 0, 40, 20);

class ColorFadeTest : public media_test::MediaTest {};

struct LevelCase {
    const char* name;
    int32_t direction;
    int32_t steps;
    int32_t percentage;
    // The level of each draw; the fade is done after the last.
    std::vector<int> levels;
};

class FadeLevelTest : public ColorFadeTest, public testing::WithParamInterface<LevelCase> {};

TEST_P(FadeLevelTest, EachDrawTakesOneStepOfLevelsUntilDone)
{
    const LevelCase& c = GetParam();
    FillElement image(MakeWorld(kArea, kRed));
    SurfaceRef target = MakeWorld(kArea, kGreen);
    ColorFadeTransition fade(kArea, c.direction, 500, 1000, c.steps, kBlack, c.percentage);
    // The clock answers the percentage the fade runs at.
    EXPECT_EQ(fade.Percentage(), c.percentage);
    std::vector<int> levels;
    for (size_t i = 0; i < c.levels.size(); ++i) {
        // A fade of n steps needs n + 1 draws, as both ends are drawn: 8 steps give 9 levels, and
        // 0 steps give the final level alone.
        EXPECT_EQ(fade.IsDone(), 0) << "before draw " << i;
        // Read before the draw, because Draw moves on to the next step.
        levels.push_back(fade.Level());
        ASSERT_EQ(fade.Draw(reinterpret_cast<uintptr_t>(&image), target, Rect(), Rect(), RegionHolder()), 1);
    }
    EXPECT_EQ(levels, c.levels);
    EXPECT_EQ(fade.IsDone(), 1);
}

// OutAtHalf falls from 254 to 127 instead of 0, as half of the image remains at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, FadeLevelTest,
    testing::Values(LevelCase{"OutInEightSteps", 0, 8, 100, {255, 223, 191, 159, 127, 95, 63, 31, 0}},
                    LevelCase{"InInEightSteps", 1, 8, 100, {0, 31, 63, 95, 127, 159, 191, 223, 255}},
                    // Half the image stays at every step.
                    LevelCase{"OutAtHalf", 0, 2, 50, {254, 190, 127}},
                    LevelCase{"NoStepsIn", 1, 0, 100, {255}},
                    LevelCase{"NoStepsOut", 0, 0, 100, {0}}),
    [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// Fading red out to black: the image at the start, half of it in the middle,
// black at the end.
TEST_F(ColorFadeTest, FramesRunFromTheImageToTheColour)
{
    FillElement image(MakeWorld(kArea, kRed));
    SurfaceRef target = MakeWorld(kArea, kGreen);
    ColorFadeTransition fade(kArea, 0, 500, 1000, 8, kBlack, 100);
    const uintptr_t element = reinterpret_cast<uintptr_t>(&image);
    std::vector<int> reds;
    for (int i = 0; i < 9; ++i) {
        fade.Tick(500 + 100 * i);
        EXPECT_EQ(fade.IsDirty(), 1);
        // Cleared every round, so the next IsDirty can be answered only by that round's tick.
        fade.ClearDirty();
        fade.Draw(element, target, Rect(), Rect(), RegionHolder());
        reds.push_back(PixelAt(target, Point(20, 10)).red);
        EXPECT_EQ(PixelAt(target, Point(20, 10)).green, 0);
    }
    EXPECT_GE(reds.front(), 250);
    // Draw 4 of 0 to 8 is the middle, where full red is mixed down to about 127.
    EXPECT_NEAR(reds[4], 127, 4);
    EXPECT_EQ(reds.back(), 0);
    // Sorted when read backwards means that red does not rise from one frame to the next.
    EXPECT_TRUE(std::is_sorted(reds.rbegin(), reds.rend()));
    // Done: ticks no longer ask for a redraw.
    fade.Tick(1500);
    EXPECT_EQ(fade.IsDirty(), 0);
}

TEST_F(ColorFadeTest, WithoutAnElementNothingIsDrawnAndNoStepTaken)
{
    SurfaceRef target = MakeWorld(kArea, kGreen);
    ColorFadeTransition fade(kArea, 0, 500, 1000, 8, kBlack, 100);
    EXPECT_EQ(fade.Draw(0, target, Rect(), Rect(), RegionHolder()), 0);
    // The step stays at 0, so a missing element does not use up part of the fade.
    EXPECT_EQ(fade.CurrentStep(), 0);
    EXPECT_EQ(PixelAt(target, Point(0, 0)), kGreen);
}

}  // namespace
