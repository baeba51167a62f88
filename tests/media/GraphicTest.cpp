// The tinting entry graphic: an opaque element is drawn blended with the
// graphic's colour over black, an element that leaves pixels out keeps what
// lay under them, and nothing outside the clip is touched.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Paint.h"
#include "core/Region.h"
#include "media/FillElement.h"
#include "media/Graphic.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelAt;

const Color kRed(255, 0, 0);
const Color kGreen(0, 255, 0);
const Color kKey(0, 0, 255);
const Color kGrey(60, 60, 60);
// Red blended at 60/255 over black, and over green.
const Color kRedOverBlack(60, 0, 0);
const Color kRedOverGreen(60, 195, 0);

bool Near(const Color& a, const Color& b)
{
    return std::abs(a.red - b.red) <= 1 && std::abs(a.green - b.green) <= 1 && std::abs(a.blue - b.blue) <= 1;
}

class GraphicTest : public media_test::MediaTest {};

struct TintCase {
    const char* name;
    // Whether the element leaves its key-coloured middle pixel out.
    bool keyed;
    Color row[5];
};

class GraphicTintTest : public GraphicTest, public testing::WithParamInterface<TintCase> {};

TEST_P(GraphicTintTest, TheElementIsDrawnTintedInItsPlace)
{
    // A three-pixel element, red with a key-coloured middle, over a green
    // target one pixel in.
    FillElement element(MakeWorld(Rect(0, 0, 3, 1), kRed));
    ASSERT_EQ(Element::FillRect(element, kKey, Rect(1, 0, 2, 1)), 1);
    if (GetParam().keyed) element.SetFill(Paint(kKey));
    SurfaceRef target = MakeWorld(Rect(0, 0, 5, 1), kGreen);
    Graphic graphic(Rect(), kGrey);
    EXPECT_EQ(graphic.Blend().Kind(), Paint::kBlendColor);
    ASSERT_EQ(graphic.Draw(reinterpret_cast<uintptr_t>(&element), target, Rect(0, 0, 3, 1), Rect(1, 0, 4, 1),
                           RegionHolder()),
              1);
    for (int32_t x = 0; x < 5; ++x) {
        const Color seen = PixelAt(target, Point(x, 0));
        EXPECT_TRUE(Near(seen, GetParam().row[x]))
            << "x " << x << ": " << int(seen.red) << "," << int(seen.green) << "," << int(seen.blue);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicTintTest,
    testing::Values(
        // An opaque element covers black under its place, blended.
        TintCase{"Opaque", false, {kGreen, kRedOverBlack, Color(0, 0, 60), kRedOverBlack, kGreen}},
        // A keyed element blends over the target and leaves its key pixel out.
        TintCase{"Keyed", true, {kGreen, kRedOverGreen, kGreen, kRedOverGreen, kGreen}}),
    [](const testing::TestParamInfo<TintCase>& info) { return info.param.name; });

TEST_F(GraphicTest, AClipAwayFromTheElementDrawsNothing)
{
    FillElement element(MakeWorld(Rect(0, 0, 2, 1), kRed));
    SurfaceRef target = MakeWorld(Rect(0, 0, 6, 1), kGreen);
    Graphic graphic(Rect(), kGrey);
    const RegionHolder clip(Rect(4, 0, 6, 1));
    EXPECT_EQ(graphic.Draw(reinterpret_cast<uintptr_t>(&element), target, Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), clip),
              0);
    EXPECT_EQ(graphic.Draw(0, target, Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), RegionHolder()), 0);
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(PixelAt(target, Point(x, 0)), kGreen) << "x " << x;
}

TEST_F(GraphicTest, ANewBlendColourTintsTheNextDrawing)
{
    FillElement element(MakeWorld(Rect(0, 0, 1, 1), kRed));
    SurfaceRef target = MakeWorld(Rect(0, 0, 1, 1), kGreen);
    Graphic graphic(Rect(), kGrey);
    graphic.SetBlendColor(Color(255, 255, 255));
    EXPECT_EQ(graphic.Blend().BlendColor(), Color(255, 255, 255));
    ASSERT_EQ(graphic.Draw(reinterpret_cast<uintptr_t>(&element), target, Rect(0, 0, 1, 1), Rect(0, 0, 1, 1),
                           RegionHolder()),
              1);
    EXPECT_TRUE(Near(PixelAt(target, Point(0, 0)), kRed));
}

}  // namespace
