#include <gtest/gtest.h>

#include "media/FillElement.h"
#include "media/MaskedFillGraphic.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelAt;
using media_test::PixelRows;

const Color kRed(255, 0, 0);
const Color kGreen(0, 255, 0);
const Color kGrey(128, 128, 128);

class MaskedFillGraphicTest : public media_test::MediaTest {};

TEST_F(MaskedFillGraphicTest, PictureIsOnePixelLargerThanTheBoundsAndPatternedOnTheElement)
{
    FillElement panel(MakeWorld(Rect(0, 0, 4, 4), kRed));
    MaskedFillGraphic graphic(Rect(0, 0, 4, 4), Rect(0, 0, 4, 480), &panel, kGrey);
    EXPECT_EQ(graphic.GetBounds(), Rect(0, 0, 4, 4));
    EXPECT_EQ(graphic.Limit(), Rect(0, 0, 4, MaskedFillGraphic::kLimitBottom));
    EXPECT_EQ(graphic.Picture().GetBounds(), Rect(0, 0, 5, 5));
    EXPECT_EQ(graphic.Picture().Fill().Kind(), Paint::kUnpreparedPattern);
    EXPECT_TRUE(graphic.Picture().Fill().Pattern()->SameTarget(*panel.SurfaceOf()));
}

TEST_F(MaskedFillGraphicTest, NothingShowsBelowTheLimit)
{
    FillElement panel(MakeWorld(Rect(0, 0, 2, 300), kRed));
    MaskedFillGraphic graphic(Rect(0, 0, 2, 300), Rect(0, 0, 50, 0), &panel, kGrey);
    SurfaceRef target = MakeWorld(Rect(0, 0, 2, 20), kGreen);
    // A source ending 10 below the limit loses 10 rows, and so does the destination.
    ASSERT_EQ(graphic.Draw(0, target, Rect(0, 230, 2, 250), Rect(0, 0, 2, 20), RegionHolder()), 1);
    for (int32_t y = 0; y < 20; ++y) {
        // The last row of the shortened destination shows what the picture's
        // own stretching puts there; the rows around it are what counts.
        if (y == 9) continue;
        EXPECT_EQ(PixelAt(target, Point(1, y)), y < 10 ? kGrey : kGreen) << "row " << y;
    }
}

struct ShiftCase {
    const char* name;
    int32_t limitRight;
    const char* rows;
};

class MaskedFillShiftTest : public MaskedFillGraphicTest, public testing::WithParamInterface<ShiftCase> {};

TEST_P(MaskedFillShiftTest, PictureSlidesOnePixelWhereTheSourceMeetsTheLimit)
{
    FillElement panel(MakeWorld(Rect(0, 0, 3, 1), kRed));
    MaskedFillGraphic graphic(Rect(0, 0, 3, 1), Rect(0, 0, GetParam().limitRight, 0), &panel, kGrey);
    // Mark the picture's first column to see which part of it is drawn.
    ASSERT_EQ(Element::FillRect(graphic.Picture(), kRed, Rect(0, 0, 1, 2)), 1);
    SurfaceRef target = MakeWorld(Rect(0, 0, 3, 1), kGreen);
    // A destination the picture's size shows the picture unstretched.
    ASSERT_EQ(graphic.Draw(0, target, Rect(0, 0, 3, 1), Rect(0, 0, 4, 2), RegionHolder()), 1);
    EXPECT_EQ(PixelRows(target), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskedFillShiftTest,
                         testing::Values(ShiftCase{"AwayFromTheLimit", 10, "FF0000 808080 808080\n"},
                                         ShiftCase{"AtTheLimit", 3, "808080 808080 808080\n"}),
                         [](const testing::TestParamInfo<ShiftCase>& info) { return info.param.name; });

}  // namespace
