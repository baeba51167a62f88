/*
 * Checks a fill element against small surfaces held in memory: which fill it picks from an image,
 * what it paints, which area it reports dirty and what is left after closing. Drawing tests start
 * from a target in a colour that differs from the one expected, so a missed or overrun pixel shows
 * in the rows from PixelRows or in a single PixelAt. Zero rectangles passed to Draw stand for the
 * whole image placed at the origin. Each test builds its own elements and surfaces.
 */
#include <gtest/gtest.h>

#include <string>

#include "media/FillElement.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelAt;
using media_test::PixelRows;

const Color kBlue(0, 0, 255);
const Color kRed(255, 0, 0);
const Color kGreen(0, 255, 0);

class FillElementTest : public media_test::MediaTest {};

TEST_F(FillElementTest, AutomaticFillKeysOnABlueCornerOnly)
{
    // Sixteen bits deep, because at 32 bits the automatic fill is a blend and the corners no
    // longer count.
    SurfaceRef corner = MakeWorld(Rect(0, 0, 4, 4), kRed, 16);
    // Covers only the pixel at (3, 3), since right and bottom edges are exclusive. One blue corner
    // out of four is enough to key on blue.
    ASSERT_TRUE(corner.FillRect(kBlue, Rect(3, 3, 4, 4), RegionHolder()));
    FillElement keyed(corner, Paint::Automatic());
    EXPECT_EQ(keyed.Fill().Kind(), Paint::kTransparentColor);
    EXPECT_EQ(keyed.Fill().SolidColor().blue, 255);

    SurfaceRef inside = MakeWorld(Rect(0, 0, 4, 4), kRed, 16);
    // Blue fills x and y from 1 to 2 and leaves all four corners red, so blue inside the image
    // does not select a key.
    ASSERT_TRUE(inside.FillRect(kBlue, Rect(1, 1, 3, 3), RegionHolder()));
    FillElement plain(inside, Paint::Automatic());
    EXPECT_EQ(plain.Fill().Kind(), Paint::kPlain);

    // A 32-bit image blends, whatever its corners.
    FillElement deep(MakeWorld(Rect(0, 0, 4, 4), kBlue, 32), Paint::Automatic());
    EXPECT_EQ(deep.Fill().Kind(), Paint::kBlend);
}

TEST_F(FillElementTest, DrawWithZeroRectanglesCopiesTheWholeImageToTheOrigin)
{
    // The image's own bounds start at (10, 10), yet its 2 by 2 pixels must land at (0, 0). The
    // target's third row and column stay green, which rules out an offset or a stretch.
    FillElement element(MakeWorld(Rect(10, 10, 12, 12), kRed));
    SurfaceRef target = MakeWorld(Rect(0, 0, 3, 3), kGreen);
    EXPECT_TRUE(element.Draw(target, Rect(), Rect(), RegionHolder()));
    EXPECT_EQ(PixelRows(target),
              "FF0000 FF0000 00FF00\n"
              "FF0000 FF0000 00FF00\n"
              "00FF00 00FF00 00FF00\n");

    FillElement empty;
    EXPECT_FALSE(empty.Draw(target, Rect(), Rect(), RegionHolder()));
}

TEST_F(FillElementTest, KeyColourPixelsAreLeftOut)
{
    // The left pixel is a corner in the key colour, so the automatic fill leaves it out and the
    // target's green remains there.
    SurfaceRef image = MakeWorld(Rect(0, 0, 2, 1), kBlue, 16);
    ASSERT_TRUE(image.FillRect(kRed, Rect(1, 0, 2, 1), RegionHolder()));
    FillElement element(image, Paint::Automatic());
    SurfaceRef target = MakeWorld(Rect(0, 0, 2, 1), kGreen);
    EXPECT_TRUE(element.Draw(target, Rect(), Rect(), RegionHolder()));
    EXPECT_EQ(PixelRows(target), "00FF00 FF0000\n");
}

TEST_F(FillElementTest, ChangesAreBracketedByInvalidations)
{
    FillElement element(MakeWorld(Rect(0, 0, 8, 8), kRed));
    // Clearing first means the next dirty rectangle comes from SetBounds alone, which marks the
    // area even when the bounds stay the same.
    element.ClearDirty();
    EXPECT_TRUE(element.SetBounds(Rect(0, 0, 8, 8)));
    EXPECT_EQ(element.DirtyRect(), Rect(0, 0, 8, 8));
    element.ClearDirty();
    // The old and the new area are both dirty after a resize.
    EXPECT_TRUE(element.SetBounds(Rect(0, 0, 20, 4)));
    // The union of both areas: widths 8 and 20 give 20, heights 8 and 4 give 8.
    EXPECT_EQ(element.DirtyRect(), Rect(0, 0, 20, 8));
    EXPECT_EQ(element.GetBounds(), Rect(0, 0, 20, 4));
    EXPECT_TRUE(element.SetDepth(PixelDepth(16)));
    EXPECT_EQ(element.GetDepth().Value(), 16);
}

TEST_F(FillElementTest, RenderIntoSharesImageAndFill)
{
    FillElement source(MakeWorld(Rect(0, 0, 4, 4), kRed), Paint(kGreen));
    FillElement target;
    // With 1 as the second argument the call is refused and the target stays without a surface;
    // with 0 it succeeds.
    EXPECT_FALSE(source.RenderInto(&target, ScaledTime(600, 1)));
    EXPECT_FALSE(target.SurfaceOf()->IsValid());
    EXPECT_TRUE(source.RenderInto(&source, ScaledTime(600, 0)));
    EXPECT_TRUE(source.RenderInto(&target, ScaledTime(600, 0)));
    EXPECT_TRUE(target.SurfaceOf()->SameTarget(*source.SurfaceOf()));
    EXPECT_TRUE(target.Fill().Equals(source.Fill()));
}

TEST_F(FillElementTest, FillHelpersPaintRectanglesAndFrames)
{
    FillElement element;
    // Nothing to paint yet, so the answer is 0. FillRectColor differs in that it makes an image
    // when there is none.
    EXPECT_EQ(Element::FillColor(element, kRed), 0);
    ASSERT_EQ(Element::FillRectColor(element, kGreen, Rect(0, 0, 3, 2), PixelDepth(32)), 1);
    EXPECT_EQ(element.GetBounds(), Rect(0, 0, 3, 2));
    // An element without a surface gets a recorded picture: drawn to be read.
    EXPECT_EQ(element.SurfaceOf()->Kind(), 0);
    EXPECT_EQ(Element::FillRect(element, kRed, Rect(1, 0, 2, 2)), 1);
    SurfaceRef shown = MakeWorld(Rect(0, 0, 3, 2), kBlue);
    ASSERT_TRUE(element.Draw(shown, Rect(), Rect(), RegionHolder()));
    EXPECT_EQ(PixelRows(shown),
              "00FF00 FF0000 00FF00\n"
              "00FF00 FF0000 00FF00\n");
    EXPECT_EQ(Element::FillColor(element, kBlue), 1);
    ASSERT_TRUE(element.Draw(shown, Rect(), Rect(), RegionHolder()));
    // The bottom right pixel was green in the previous drawing, so blue here proves the whole
    // image was repainted.
    EXPECT_EQ(PixelAt(shown, Point(2, 1)), kBlue);
}

// A rectangle away from the origin gives an image of its size, all of it in
// the colour, whether the element had a surface before or not.
struct FillRectCase {
    const char* name;
    Rect rect;
    bool hadSurface;
};

class FillRectColorTest : public media_test::MediaTest, public testing::WithParamInterface<FillRectCase> {};

TEST_P(FillRectColorTest, TheWholeImageTakesTheColour)
{
    const Rect& rect = GetParam().rect;
    FillElement element;
    if (GetParam().hadSurface) element.SetSurface(MakeWorld(Rect(0, 0, 5, 5), kBlue));
    ASSERT_EQ(Element::FillRectColor(element, kGreen, rect, PixelDepth(32)), 1);
    // Only the size is promised, not where the bounds start, so the drawing below uses whatever
    // bounds the element reports as its source.
    const Rect bounds = element.GetBounds();
    EXPECT_EQ(bounds.Width(), rect.Width());
    EXPECT_EQ(bounds.Height(), rect.Height());
    SurfaceRef shown = MakeWorld(Rect(0, 0, rect.Width(), rect.Height()), kRed);
    ASSERT_TRUE(element.Draw(shown, bounds, Rect(0, 0, rect.Width(), rect.Height()), RegionHolder()));
    // A fill shifted in any direction misses at least one corner. The last column is Width() - 1,
    // so a rectangle from 300 to 340 is checked at 0 and 39.
    for (const Point& corner : {Point(0, 0), Point(rect.Width() - 1, 0), Point(0, rect.Height() - 1),
                                Point(rect.Width() - 1, rect.Height() - 1)}) {
        EXPECT_EQ(PixelAt(shown, corner), kGreen) << corner.x << ", " << corner.y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Media, FillRectColorTest,
    testing::Values(FillRectCase{"AtTheOrigin", Rect(0, 0, 3, 2), false},
                    FillRectCase{"AwayFromTheOrigin", Rect(300, 40, 340, 80), false},
                    FillRectCase{"AwayFromTheOriginOverAWorld", Rect(10, 20, 14, 23), true}),
    [](const testing::TestParamInfo<FillRectCase>& info) { return std::string(info.param.name); });

TEST_F(FillElementTest, CloseDropsImageAndFill)
{
    FillElement element(MakeWorld(Rect(0, 0, 4, 4), kRed), Paint(kGreen));
    EXPECT_TRUE(element.IsOpen());
    element.Close();
    EXPECT_FALSE(element.IsOpen());
    EXPECT_TRUE(element.GetBounds().IsEmpty());
    EXPECT_EQ(element.Fill().Kind(), Paint::kPlain);
    EXPECT_EQ(element.MemoryKB(), 0);
}

}  // namespace
