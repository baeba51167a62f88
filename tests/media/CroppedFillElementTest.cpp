/*
 * Checks two picture elements that differ in what they add to the surface they hold. The cropped
 * one treats its bounds as a crop into the picture, shows only the part inside the picture and
 * draws that part from the origin. The painted one carries its own paint and turns it into the
 * current fill whenever new content arrives. Both are also copied, to show that copies share the
 * surface and keep the crop or the paint.
 */
#include <gtest/gtest.h>

#include <string>

#include "media/CroppedFillElement.h"
#include "media/PaintedFillElement.h"
#include "tests/media/GroupFixtures.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelRows;

using namespace media_test::colors;

class CroppedFillElementTest : public media_test::MediaTest {};

// The crop is what SetBounds receives, in the picture's coordinates. The visible part is its
// intersection with the 40x40 picture, or an empty rectangle if they do not overlap.
struct CropCase {
    const char* name;
    Rect crop;
    Rect visible;
};

// The base class is already a test fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second testing::Test base.
class CropBoundsTest : public CroppedFillElementTest, public testing::WithParamInterface<CropCase> {};

TEST_P(CropBoundsTest, VisiblePartIsTheCropWithinThePicture)
{
    CroppedFillElement element;
    element.SetSurface(MakeWorld(Rect(0, 0, 40, 40), kRed));
    element.SetBounds(GetParam().crop);
    EXPECT_EQ(element.GetBounds(), GetParam().visible);
    // The crop is kept unclipped: for (10, 10, 50, 50) GetCropRect still answers 50 for the far
    // edges while GetBounds answers 40.
    EXPECT_EQ(element.GetCropRect(), GetParam().crop);
    EXPECT_EQ(element.GetFullBounds(), Rect(0, 0, 40, 40));
    EXPECT_TRUE(element.IsCropped());
}

// Right and bottom edges are exclusive, so a crop starting at x = 40 shares no pixel with a
// picture that ends at 40. The names become part of the test names, so they must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Crops, CropBoundsTest,
                         testing::Values(CropCase{"Inside", Rect(5, 6, 15, 16), Rect(5, 6, 15, 16)},
                                         CropCase{"PastRightAndBottom", Rect(10, 10, 50, 50), Rect(10, 10, 40, 40)},
                                         CropCase{"PastLeftAndTop", Rect(-5, -5, 5, 5), Rect(0, 0, 5, 5)},
                                         CropCase{"Beside", Rect(50, 50, 60, 60), Rect()},
                                         CropCase{"TouchingTheEdge", Rect(40, 0, 50, 10), Rect()},
                                         CropCase{"EmptyCrop", Rect(), Rect()}),
                         [](const testing::TestParamInfo<CropCase>& info) { return std::string(info.param.name); });

// A strip red, green, blue, white from left to right.
SurfaceRef Strip()
{
    // Everything starts red and the next three fills each overwrite one pixel, so only pixel 0
    // stays red.
    SurfaceRef strip = MakeWorld(Rect(0, 0, 4, 1), kRed);
    strip.FillRect(kGreen, Rect(1, 0, 2, 1), RegionHolder());
    strip.FillRect(kBlue, Rect(2, 0, 3, 1), RegionHolder());
    strip.FillRect(kWhite, Rect(3, 0, 4, 1), RegionHolder());
    return strip;
}

TEST_F(CroppedFillElementTest, DrawsTheCroppedPartAtTheOrigin)
{
    CroppedFillElement element;
    element.SetSurface(Strip());
    // The crop from x = 1 to 3 picks the green and the blue pixel. They are drawn at x = 0 and 1,
    // and the third target pixel stays black because the visible part is only two wide.
    element.SetBounds(Rect(1, 0, 3, 1));
    EXPECT_EQ(element.GetDrawBounds(), Rect(0, 0, 2, 1));
    SurfaceRef target = MakeWorld(Rect(0, 0, 3, 1), kBlack);
    EXPECT_TRUE(element.Draw(target, Rect(), Rect(), RegionHolder()));
    EXPECT_EQ(PixelRows(target), "00FF00 0000FF 000000\n");

    // A copy shares the picture and keeps the crop.
    CroppedFillElement copy(element);
    EXPECT_EQ(copy.SurfaceOf()->GetSurface(), element.SurfaceOf()->GetSurface());
    EXPECT_EQ(copy.GetCropRect(), Rect(1, 0, 3, 1));
}

TEST_F(CroppedFillElementTest, ACropBesideThePictureDrawsNothing)
{
    CroppedFillElement element;
    element.SetSurface(Strip());
    element.SetBounds(Rect(6, 0, 9, 1));
    SurfaceRef target = MakeWorld(Rect(0, 0, 4, 1), kBlack);
    EXPECT_FALSE(element.Draw(target, Rect(), Rect(), RegionHolder()));
    // Explicit source and destination rectangles do not get around the crop: with nothing visible,
    // Draw answers false and leaves the target alone.
    EXPECT_FALSE(element.Draw(target, Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), RegionHolder()));
    EXPECT_EQ(PixelRows(target), "000000 000000 000000 000000\n");
}

TEST_F(CroppedFillElementTest, MovingTheCropDirtiesOldAndNewVisibleArea)
{
    CroppedFillElement element;
    element.SetSurface(MakeWorld(Rect(0, 0, 40, 40), kRed));
    element.SetBounds(Rect(0, 0, 10, 10));
    // Setting the picture and the first crop may leave dirt behind. Clearing it makes the next
    // check see only the move.
    element.ClearDirty();
    element.SetBounds(Rect(30, 30, 45, 35));
    // Both visible parts are drawn from the origin: 10x10 then 10x5.
    EXPECT_EQ(element.DirtyRect(), Rect(0, 0, 10, 10));
    element.ClearDirty();
    // The old visible part is 10x5 and the new one 20x3. Their union takes its width from the new
    // and its height from the old, which gives 20x5.
    element.SetBounds(Rect(0, 0, 20, 3));
    EXPECT_EQ(element.DirtyRect(), Rect(0, 0, 20, 5));
}

class PaintedFillElementTest : public media_test::MediaTest {};

TEST_F(PaintedFillElementTest, NewContentTakesTheOwnPaint)
{
    // The braces matter: with parentheses, this line would declare a function with a parameter
    // named kGreen instead of creating an element.
    PaintedFillElement element{Paint(kGreen)};
    EXPECT_TRUE(element.SetSurface(MakeWorld(Rect(0, 0, 2, 2), kRed)));
    EXPECT_EQ(element.GetFill().Kind(), Paint(kGreen).Kind());
    EXPECT_EQ(element.GetFill().SolidColor().green, 255);

    // A failed load keeps whatever fill the element had.
    element.SetFill(Paint(kWhite));
    EXPECT_FALSE(element.Open(String("/nonexistent/picture.bmp")));
    EXPECT_FALSE(element.OpenFile(String("/nonexistent/picture.pct"), 0));
    EXPECT_EQ(element.GetFill().SolidColor().blue, 255);
    EXPECT_EQ(element.GetFill().SolidColor().red, 255);
}

TEST_F(PaintedFillElementTest, AnAutomaticOwnPaintIsResolvedForEachPicture)
{
    // An automatic paint is settled by the picture: one blue corner pixel in a red picture gives a
    // transparent-colour fill, a uniformly red picture a plain one. The own paint itself must stay
    // automatic, or the second picture would inherit the first one's result.
    PaintedFillElement element{Paint::Automatic()};
    SurfaceRef corner = MakeWorld(Rect(0, 0, 4, 4), kRed, 16);
    corner.FillRect(kBlue, Rect(0, 0, 1, 1), RegionHolder());
    element.SetSurface(corner);
    EXPECT_EQ(element.GetFill().Kind(), Paint::kTransparentColor);
    element.SetSurface(MakeWorld(Rect(0, 0, 4, 4), kRed, 16));
    EXPECT_EQ(element.GetFill().Kind(), Paint::kPlain);
    EXPECT_EQ(element.OwnPaint().Kind(), Paint::kAutomatic);
}

TEST_F(PaintedFillElementTest, CopiesShareThePicturesAndKeepThePaint)
{
    PaintedFillElement element{Paint(kBlue)};
    element.SetSurface(MakeWorld(Rect(0, 0, 2, 2), kRed));
    // The embedded element holds a second picture. The copy must share that surface as well as the
    // main one.
    element.Embedded().SetSurface(MakeWorld(Rect(0, 0, 1, 1), kGreen));
    PaintedFillElement copy(element);
    EXPECT_EQ(copy.SurfaceOf()->GetSurface(), element.SurfaceOf()->GetSurface());
    EXPECT_EQ(copy.Embedded().SurfaceOf()->GetSurface(), element.Embedded().SurfaceOf()->GetSurface());
    EXPECT_EQ(copy.OwnPaint().SolidColor().blue, 255);
    EXPECT_EQ(copy.GetFill().SolidColor().blue, 255);
}

}  // namespace
