/*
 * Runs SurfaceRef over the surface kinds that the graphics layer installs and checks the outcome
 * in real pixels. The installed kinds are global state, so the fixture saves them before each test
 * and puts them back after it. The tests follow fills through two references to one surface,
 * shared or not, and check which kind codes end up as graphics worlds.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Paint.h"
#include "core/Region.h"
#include "core/SurfaceRef.h"
#include "graphics/GWorldSurface.h"
#include "graphics/GraphicsSurfaceKinds.h"

namespace KESTRO_UNITY_ID {

// References over the graphics layer's own kinds, read back pixel by pixel.
class SurfaceKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The earlier kinds must be read before the install replaces them, or TearDown would have
        // nothing to restore.
        fPrevious = InstalledSurfaceKinds();
        InstallGraphicsSurfaceKinds();
    }
    void TearDown() override { InstallSurfaceKinds(fPrevious); }

    static Color PixelOf(const SurfaceRef& ref, const Point& point)
    {
        const auto* world = dynamic_cast<const GWorldSurface*>(ref.GetSurface());
        // A missing surface or one of another kind gives a colour that no test expects, so the
        // comparison fails instead of the cast being followed through null.
        if (world == nullptr) return Color(1, 1, 1, 1);
        GWorldPixelAccess pixels(*world);
        return pixels.GetPixel(point);
    }

    SurfaceKinds* fPrevious = nullptr;
};

const Color kBlack(0, 0, 0);
const Color kRed(255, 0, 0);

struct ShareCase {
    const char* name;
    uint32_t shared;
};

class SurfaceKindsShareTest : public SurfaceKindsTest,
                              public ::testing::WithParamInterface<ShareCase> {};

TEST_P(SurfaceKindsShareTest, AFillIsSeenByTheOtherHolderOnlyWhenShared)
{
    SurfaceRef first;
    ASSERT_EQ(first.DrawWithMode(Rect(0, 0, 8, 8), 1, PixelDepth(32), PixelFormat(), 0, GetParam().shared), 1);
    // Both fills come before the second reference exists, so they go into the one surface that the
    // two will hold.
    first.FillAll(kBlack);
    first.FillRect(Color(0, 0, 255), Rect(0, 0, 1, 1), RegionHolder());
    SurfaceRef second(first);

    // The moment of parting: unshared, first draws into a surface of its own and second stays
    // black at (3, 3); shared, both see the red. (0, 0) lies outside the filled rectangle, so its
    // blue must have come along with the copy.
    EXPECT_EQ(first.FillRect(kRed, Rect(2, 2, 6, 6), RegionHolder()), 1);
    EXPECT_EQ(PixelOf(first, Point(3, 3)), kRed);
    EXPECT_EQ(PixelOf(first, Point(0, 0)), Color(0, 0, 255)) << "the private copy keeps the pixels";
    EXPECT_EQ(PixelOf(second, Point(3, 3)), GetParam().shared != 0 ? kRed : kBlack);
    EXPECT_EQ(first.SameTarget(second), GetParam().shared != 0);
}

INSTANTIATE_TEST_SUITE_P(SurfaceKinds, SurfaceKindsShareTest,
                         ::testing::Values(ShareCase{"Unshared", 0}, ShareCase{"Shared", 1}),
                         [](const ::testing::TestParamInfo<ShareCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SurfaceKindsTest, CodesWithoutAKindOfTheirOwnMakeGraphicsWorlds)
{
    for (int32_t code : {1, 6, 7, 8, 9, -1}) {
        SurfaceRef ref;
        EXPECT_EQ(ref.DrawWithMode(Rect(0, 0, 4, 4), code, PixelDepth(32), PixelFormat(), 0, 0), 1)
            << "code " << code;
        EXPECT_EQ(ref.Kind(), Surface::kGWorld);
        // Looks at the object itself, since Kind() only reports a number.
        EXPECT_NE(dynamic_cast<GWorldSurface*>(ref.GetSurface()), nullptr);
    }
}

}  // namespace
