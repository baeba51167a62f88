#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Region.h"
#include "media/FillElement.h"
#include "screens/PushTransition.h"
#include "tests/screens/TransitionFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace transition_test;

class PushTest : public TwoImageTest {
protected:
    // O outgoing (red), I incoming (blue), every 25 pixels.
    static std::string Strip(SurfaceRef& target) { return transition_test::Strip(target, 25, 'O', 'I'); }

    FillElement& fOutgoing = fRedImage;
    FillElement& fIncoming = fBlueImage;
};

TEST_F(PushTest, StepsEaseInAndOutThenHold)
{
    PushTransition push(kScreen, &fOutgoing, &fIncoming, 0, 500, 1000, Paint());
    EXPECT_EQ(push.CurrentStep(), 100);
    std::vector<int32_t> steps;
    for (uint32_t tick = 1; tick <= 12; ++tick) {
        push.Tick(tick * 40);
        steps.push_back(push.CurrentStep());
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{25, 50, 100, 125, 125, 100, 50, 25, 25, 25, 25, 25}));
}

struct PushCase {
    const char* name;
    int32_t direction;
    // After the first two ticks (75 pixels).
    Rect incoming;
    Rect seam;
    Rect outgoing;
    const char* start;
    const char* middle;
};

class PushDirectionTest : public PushTest, public testing::WithParamInterface<PushCase> {};

TEST_P(PushDirectionTest, ImagesAndSeamMoveTogetherUntilTheIncomingImageIsWhole)
{
    const PushCase& c = GetParam();
    PushTransition push(kScreen, &fOutgoing, &fIncoming, c.direction, 500, 1000, Paint());
    EXPECT_EQ(push.Draw(0, fTarget, kScreen, kScreen, RegionHolder()), 1);
    EXPECT_EQ(Strip(fTarget), c.start);

    push.Tick(540);
    push.Tick(580);
    EXPECT_EQ(push.IncomingDestination(), c.incoming);
    EXPECT_EQ(push.SeamDestination(), c.seam);
    EXPECT_EQ(push.OutgoingDestination(), c.outgoing);
    push.Draw(0, fTarget, kScreen, kScreen, RegionHolder());
    EXPECT_EQ(Strip(fTarget), c.middle);

    // 75 + 100 + 125 + 125 = 425: the seam would pass the far side at the
    // sixth tick.
    for (uint32_t t = 3; t <= 5; ++t) push.Tick(500 + 40 * t);
    EXPECT_EQ(push.IsFinished(), 0);
    push.Tick(740);
    EXPECT_EQ(push.IsFinished(), 1);
    EXPECT_EQ(push.IsDone(), 0);
    EXPECT_EQ(push.Draw(0, fTarget, kScreen, kScreen, RegionHolder()), 1);
    EXPECT_EQ(Strip(fTarget), "IIIIIIIIIIIIIIIIIIIIIIII");
    EXPECT_EQ(push.IsDone(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, PushDirectionTest,
    testing::Values(PushCase{"ToTheRight", 0, Rect(0, 0, 75, 240), Rect(75, 0, 175, 240), Rect(175, 0, 600, 240),
                             // The seam fades from the incoming image into the outgoing one.
                             "mmmmOOOOOOOOOOOOOOOOOOOO", "IIImmmmOOOOOOOOOOOOOOOOO"},
                    PushCase{"ToTheLeft", 1, Rect(525, 0, 600, 240), Rect(425, 0, 525, 240), Rect(0, 0, 425, 240),
                             "OOOOOOOOOOOOOOOOOOOOmmmm", "OOOOOOOOOOOOOOOOOmmmmIII"}),
    [](const testing::TestParamInfo<PushCase>& info) { return std::string(info.param.name); });

// The seam's left end is mostly the incoming image, its right end mostly the
// outgoing one, whichever way the push goes.
TEST_F(PushTest, SeamBlendsTheImagesOnEitherSide)
{
    PushTransition push(kScreen, &fOutgoing, &fIncoming, 0, 500, 1000, Paint());
    push.Draw(0, fTarget, kScreen, kScreen, RegionHolder());
    EXPECT_GT(PixelAt(fTarget, Point(2, 120)).blue, 240);
    EXPECT_GT(PixelAt(fTarget, Point(97, 120)).red, 240);
}

// Each image trails two faint copies of itself, 4 and 8 pixels behind the
// way it moves: a white line at x = 300 of the outgoing image, on black.
TEST_F(PushTest, OutgoingImageTrailsItsGhosts)
{
    for (const auto& [direction, behind, ahead] : {std::tuple{0, -4, 4}, std::tuple{1, 4, -4}}) {
        SurfaceRef lined = MakeWorld(kScreen, Color(0, 0, 0));
        lined.FillRect(Color(255, 255, 255), Rect(300, 0, 301, 240), RegionHolder());
        FillElement outgoing(lined);
        SurfaceRef target = MakeWorld(kScreen, kGreen);
        PushTransition push(kScreen, &outgoing, &fIncoming, direction, 500, 1000, Paint());
        push.Draw(0, target, kScreen, kScreen, RegionHolder());
        // The line itself is dimmed by the copies blended over it.
        EXPECT_GT(PixelAt(target, Point(300, 120)).red, 128) << direction;
        for (int32_t k : {1, 2}) {
            const Color ghost = PixelAt(target, Point(300 + behind * k, 120));
            EXPECT_GT(ghost.red, 20) << direction << " copy " << k;
            EXPECT_LT(ghost.red, 100) << direction << " copy " << k;
        }
        EXPECT_EQ(PixelAt(target, Point(300 + ahead, 120)), Color(0, 0, 0)) << direction;
        // The ghosts are the push's own copies: the element's image is as it was.
        EXPECT_EQ(PixelAt(lined, Point(296, 120)), Color(0, 0, 0)) << direction;
        EXPECT_EQ(PixelAt(lined, Point(300, 120)), Color(255, 255, 255)) << direction;
    }
}

TEST_F(PushTest, DrawnAtAnOffsetOnceTheFirstDrawPlacedIt)
{
    SurfaceRef target = MakeWorld(Rect(0, 0, 700, 240), kGreen);
    PushTransition push(kScreen, &fOutgoing, &fIncoming, 0, 500, 1000, Paint());
    push.Draw(0, target, kScreen, Rect(100, 0, 700, 240), RegionHolder());
    push.Tick(540);
    push.Tick(580);
    push.Draw(0, target, kScreen, Rect(0, 0, 600, 240), RegionHolder());  // the first place holds
    EXPECT_EQ(PixelAt(target, Point(50, 120)), kGreen);
    EXPECT_GT(PixelAt(target, Point(150, 120)).blue, 240);  // incoming at 100..175
    EXPECT_GT(PixelAt(target, Point(650, 120)).red, 240);   // outgoing up to 700
}

}  // namespace
