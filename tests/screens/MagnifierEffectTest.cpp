#include <gtest/gtest.h>

#include <string>

#include "core/Region.h"
#include "media/FillElement.h"
#include "screens/MagnifierEffect.h"
#include "screens/TransitionPixels.h"
#include "tests/screens/TransitionFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace transition_test;

class MagnifierTest : public media_test::MediaTest {
protected:
    MagnifierTest()
    {
        // The content: red left of x = 300, blue from it on.
        SurfaceRef content = MakeWorld(kScreen, kRed);
        content.FillRect(kBlue, Rect(300, 0, 600, 240), RegionHolder());
        fContent.SetSurface(content);
        // The lens: a 40x40 mask that lets everything through.
        SurfaceRef lens = MakeWorld(Rect(0, 0, 40, 40), Color(0, 0, 0), 8);
        EXPECT_TRUE(FillRamp(lens, 255, 255, Rect(0, 0, 40, 40), false));
        fLens.SetSurface(lens);
    }

    FillElement fContent;
    FillElement fLens;
};

TEST_F(MagnifierTest, SampledPartIsStretchedOverTheLens)
{
    MagnifierEffect magnifier(Rect(0, 0, 40, 40), Rect(0, 0, 600, 300), 2, &fLens);
    EXPECT_EQ(magnifier.Area(), Rect(0, 0, 600, 240));  // never below the view
    SurfaceRef target = MakeWorld(kScreen, kGreen);
    const Rect under(280, 100, 320, 140);
    EXPECT_EQ(magnifier.Draw(&fContent, target, under, under, RegionHolder()), 1);
    EXPECT_EQ(magnifier.Sampled(), Rect(290, 110, 310, 130));
    // Ten pixels either side of x = 300 now fill twenty each.
    EXPECT_EQ(PixelAt(target, Point(282, 120)), kRed);
    EXPECT_EQ(PixelAt(target, Point(298, 120)), kRed);
    EXPECT_EQ(PixelAt(target, Point(302, 120)), kBlue);
    EXPECT_EQ(PixelAt(target, Point(318, 120)), kBlue);
    EXPECT_EQ(PixelAt(target, Point(278, 120)), kGreen);
    EXPECT_EQ(PixelAt(target, Point(322, 120)), kGreen);
}

// The lens image is the mask: where it is 0 the target shows through.
TEST_F(MagnifierTest, LensImageMasksTheMagnifiedPart)
{
    ASSERT_TRUE(FillRamp(*fLens.SurfaceOf(), 0, 0, Rect(0, 0, 20, 40), false));
    MagnifierEffect magnifier(Rect(0, 0, 40, 40), kScreen, 2, &fLens);
    SurfaceRef target = MakeWorld(kScreen, kGreen);
    const Rect under(280, 100, 320, 140);
    EXPECT_EQ(magnifier.Draw(&fContent, target, under, under, RegionHolder()), 1);
    EXPECT_EQ(PixelAt(target, Point(282, 120)), kGreen);
    EXPECT_EQ(PixelAt(target, Point(318, 120)), kBlue);
}

struct SampleCase {
    const char* name;
    int32_t zoom;
    Rect source;
    Rect sampled;
};

class MagnifierSampleTest : public MagnifierTest, public testing::WithParamInterface<SampleCase> {};

TEST_P(MagnifierSampleTest, SampledPartStaysCentredAndOnTheScreen)
{
    const SampleCase& c = GetParam();
    MagnifierEffect magnifier(Rect(0, 0, 40, 40), kScreen, c.zoom, &fLens);
    SurfaceRef target = MakeWorld(kScreen, kGreen);
    EXPECT_EQ(magnifier.Draw(reinterpret_cast<uintptr_t>(&fContent), target, c.source, c.source, RegionHolder()), 1);
    EXPECT_EQ(magnifier.Sampled(), c.sampled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MagnifierSampleTest,
    testing::Values(
        SampleCase{"Centre", 2, Rect(280, 100, 320, 140), Rect(290, 110, 310, 130)},
        SampleCase{"FourTimes", 4, Rect(280, 100, 320, 140), Rect(295, 115, 305, 125)},
        // Cut short by the screen's edge: measured from the lens's far side.
        SampleCase{"LeftEdge", 2, Rect(0, 100, 30, 140), Rect(0, 110, 20, 130)},
        SampleCase{"RightEdge", 2, Rect(570, 100, 600, 140), Rect(580, 110, 600, 130)},
        SampleCase{"TopEdge", 2, Rect(280, 0, 320, 30), Rect(290, 0, 310, 20)},
        // Reaching below the view: cut at its bottom, the sample moved up.
        SampleCase{"BelowTheView", 2, Rect(280, 220, 320, 260), Rect(290, 220, 310, 240)},
        // A zoom of 0 samples the part under the lens as it is.
        SampleCase{"NoZoom", 0, Rect(280, 100, 320, 140), Rect(280, 100, 320, 140)}),
    [](const testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

TEST_F(MagnifierTest, WithoutContentNothingIsDrawn)
{
    MagnifierEffect magnifier(Rect(0, 0, 40, 40), kScreen, 2, &fLens);
    SurfaceRef target = MakeWorld(kScreen, kGreen);
    EXPECT_EQ(magnifier.Draw(nullptr, target, Rect(0, 0, 40, 40), Rect(0, 0, 40, 40), RegionHolder()), 0);
    EXPECT_EQ(PixelAt(target, Point(20, 20)), kGreen);
}

}  // namespace
