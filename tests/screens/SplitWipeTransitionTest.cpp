#include <gtest/gtest.h>

#include <string>

#include "core/Region.h"
#include "media/FillElement.h"
#include "screens/SplitWipeTransition.h"
#include "tests/screens/TransitionFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace transition_test;

class SplitWipeTest : public TwoImageTest {
protected:
    // R side, B middle, every 50 pixels.
    static std::string Strip(SurfaceRef& target) { return transition_test::Strip(target, 50, 'R', 'B'); }

    FillElement& fSide = fRedImage;
    FillElement& fMiddle = fBlueImage;
};

TEST_F(SplitWipeTest, OpeningStripsRunApartFromTheAnchorUntilDone)
{
    SplitWipeTransition wipe(Point(300, 120), kScreen, &fSide, &fMiddle, 500, 1000, 1, Paint());
    EXPECT_EQ(wipe.FirstEdge(), 200);
    EXPECT_EQ(wipe.SecondEdge(), 300);
    wipe.Tick(100);  // before the first frame: the edges wait for it
    EXPECT_EQ(wipe.FirstEdge(), 200);

    // The prepared frame: the side image alone, smeared onto itself.
    EXPECT_EQ(wipe.Draw(0, fTarget, kScreen, kScreen, RegionHolder()), 1);
    EXPECT_EQ(Strip(fTarget), "RRRRRRRRRRRR");
    EXPECT_EQ(wipe.IsDone(), 0);

    // Strips at 100..200 and 400..500, the middle image between them.
    wipe.Tick(200);
    EXPECT_EQ(wipe.FirstEdge(), 100);
    EXPECT_EQ(wipe.SecondEdge(), 400);
    EXPECT_EQ(wipe.Draw(0, fTarget, kScreen, kScreen, RegionHolder()), 1);
    EXPECT_EQ(Strip(fTarget), "RRmmBBBBmmRR");
    // Each strip fades from the image outside it to the one inside it.
    EXPECT_GT(PixelAt(fTarget, Point(105, 120)).red, PixelAt(fTarget, Point(195, 120)).red);
    EXPECT_LT(PixelAt(fTarget, Point(405, 120)).red, PixelAt(fTarget, Point(495, 120)).red);
    EXPECT_EQ(wipe.IsDone(), 0);

    wipe.Tick(300);
    EXPECT_EQ(wipe.Draw(0, fTarget, kScreen, kScreen, RegionHolder()), 1);
    EXPECT_EQ(Strip(fTarget), "mmBBBBBBBBmm");
    EXPECT_EQ(wipe.IsDone(), 0);

    wipe.Tick(400);
    EXPECT_EQ(wipe.Draw(0, fTarget, kScreen, kScreen, RegionHolder()), 1);
    EXPECT_EQ(Strip(fTarget), "BBBBBBBBBBBB");
    EXPECT_EQ(wipe.IsDone(), 1);
    EXPECT_EQ(wipe.FirstTick(), Milliseconds(100));
    EXPECT_EQ(wipe.LastTick(), Milliseconds(400));
}

TEST_F(SplitWipeTest, ClosingStripsMeetThenTheSideImageShows)
{
    SplitWipeTransition wipe(Point(300, 120), kScreen, &fSide, &fMiddle, 500, 1000, 0, Paint());
    EXPECT_EQ(wipe.FirstEdge(), 0);
    EXPECT_EQ(wipe.SecondEdge(), 500);
    wipe.Draw(0, fTarget, kScreen, kScreen, RegionHolder());
    EXPECT_EQ(Strip(fTarget), "BBBBBBBBBBBB");  // closing starts from the middle image

    wipe.Tick(100);
    wipe.Draw(0, fTarget, kScreen, kScreen, RegionHolder());
    EXPECT_EQ(Strip(fTarget), "RRmmBBBBmmRR");
    wipe.Tick(200);
    wipe.Draw(0, fTarget, kScreen, kScreen, RegionHolder());
    EXPECT_EQ(Strip(fTarget), "RRRRmmmmRRRR");
    EXPECT_EQ(wipe.IsDone(), 0);
    wipe.Tick(300);  // the edges cross
    wipe.Draw(0, fTarget, kScreen, kScreen, RegionHolder());
    EXPECT_EQ(Strip(fTarget), "RRRRRRRRRRRR");
    EXPECT_EQ(wipe.IsDone(), 1);
    wipe.Tick(400);
    EXPECT_EQ(wipe.IsDone(), 1);
}

// Drawn at another place, the wipe keeps to its bounds there and to the clip.
TEST_F(SplitWipeTest, DrawingIsMovedToTheDestinationAndClipped)
{
    SplitWipeTransition wipe(Point(300, 120), Rect(0, 0, 300, 240), &fSide, &fMiddle, 500, 1000, 1, Paint());
    SurfaceRef target = MakeWorld(Rect(0, 0, 700, 240), kGreen);
    const RegionHolder clip(Rect(0, 0, 650, 240));
    wipe.Draw(0, target, kScreen, Rect(50, 0, 650, 240), clip);
    wipe.Tick(100);
    wipe.Draw(0, target, kScreen, Rect(50, 0, 650, 240), clip);
    // Only the bounds' 300 pixels, moved 50 on, were drawn.
    EXPECT_EQ(PixelAt(target, Point(25, 120)), kGreen);
    EXPECT_EQ(PixelAt(target, Point(75, 120)), kRed);
    EXPECT_EQ(PixelAt(target, Point(325, 120)), kBlue);
    EXPECT_EQ(PixelAt(target, Point(375, 120)), kGreen);
}

}  // namespace
