/*
 * Draws ShapeElement outlines on small surfaces and compares the pixels, covering bounds, pen,
 * gaps, brush, clip and dirty area. Most targets start out grey, so untouched pixels stand apart
 * from the white outline, the red brush and the coloured gaps. Worlds and DIB sections are read
 * back as text rows, where a whole picture can be compared at once. The clip tests draw through
 * BitmapDc instead, because they also ask the device context what clip it was left with.
 */
#include <gtest/gtest.h>

#include <string>

#include "graphics/BitmapSurface.h"
#include "graphics/DcSurface.h"
#include "host/gdi/DeviceContext.h"
#include "media/ShapeElement.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelAt;
using media_test::PixelRows;

namespace gdi = kestro::host;

const Color kGrey(0x80, 0x80, 0x80);
const Color kRed(255, 0, 0);
const Color kWhite(255, 255, 255);

class ShapeElementTest : public media_test::MediaTest {};

// One rectangle given to a shape, with the bounds and draw bounds it should then report.
struct BoundsCase {
    const char* name;
    Rect given;
    Rect bounds;
    Rect drawBounds;
};

class ShapeBoundsTest : public ShapeElementTest, public testing::WithParamInterface<BoundsCase> {};

TEST_P(ShapeBoundsTest, BoundsKeepTheSizeAtTheOriginAndTheOutlineLiesOutside)
{
    const BoundsCase& c = GetParam();
    // Setting the bounds on a default shape and passing them to the constructor have to give the
    // same result.
    ShapeElement set;
    EXPECT_TRUE(set.SetBounds(c.given));
    ShapeElement made(c.given);
    for (ShapeElement* shape : {&set, &made}) {
        EXPECT_EQ(shape->GetBounds(), c.bounds);
        EXPECT_EQ(shape->GetDrawBounds(), c.drawBounds);
    }
}

// Placed moves to the origin as 100 by 50, and its draw bounds reach one pixel further on each
// side. A shape without area still gets 2 by 2 draw bounds. Inverted keeps its negative width, 5 -
// 10 = -5, but its draw bounds are empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeBoundsTest,
    testing::Values(BoundsCase{"Placed", Rect(10, 20, 110, 70), Rect(0, 0, 100, 50), Rect(-1, -1, 101, 51)},
                    BoundsCase{"NoArea", Rect(5, 5, 5, 5), Rect(0, 0, 0, 0), Rect(-1, -1, 1, 1)},
                    BoundsCase{"Inverted", Rect(10, 0, 5, 4), Rect(0, 0, -5, 4), Rect()}),
    [](const testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

// One fill mode and colour, with the pixels expected along the top edge.
struct GapCase {
    const char* name;
    int32_t fillMode;
    Color fillColor;
    // The top row of the dotted outline drawn at 1,1..8,4 on grey.
    const char* topRow;
};

class ShapeGapTest : public ShapeElementTest, public testing::WithParamInterface<GapCase> {};

// Dots of three pixels on, three off, running on clockwise around the
// rectangle from its top-left corner.
TEST_P(ShapeGapTest, FillModeOneAloneShowsTheFillColourInTheGaps)
{
    const GapCase& c = GetParam();
    ShapeElement shape(Rect(0, 0, 7, 3));
    shape.SetPenStyle(gdi::kPsDot);
    shape.SetFillColor(c.fillColor);
    shape.SetFillMode(c.fillMode);
    // The mode decides whether the pen's gaps are painted: only 1 gives an opaque background, and
    // mode 2 stays transparent.
    EXPECT_EQ(shape.BackgroundMode(), c.fillMode == 1 ? gdi::kOpaque : gdi::kTransparent);
    // The world is one pixel larger than the outline on every side, so drawing outside the
    // destination would show.
    SurfaceRef target = MakeWorld(Rect(0, 0, 9, 5), kGrey);
    EXPECT_TRUE(shape.Draw(target, shape.GetBounds(), Rect(1, 1, 8, 4), RegionHolder()));
    const std::string grey = "808080 808080 808080 808080 808080 808080 808080 808080 808080\n";
    const std::string rows = PixelRows(target);
    EXPECT_EQ(rows.substr(0, grey.size()), grey);
    // Each row of text has the same length as the grey one, so this cuts out row 1, the outline's
    // top edge.
    EXPECT_EQ(rows.substr(grey.size(), grey.size()), std::string(c.topRow) + "\n");
    EXPECT_EQ(PixelAt(target, Point(4, 2)), kGrey);  // the hollow brush leaves the inside
}

// The first dot covers x = 1 to 3, the gap 4 to 6, and the next dot starts at 7. Both opaque rows
// fill the gap with their fill colour; the other two leave the grey there.
INSTANTIATE_TEST_SUITE_P(
    Modes, ShapeGapTest,
    testing::Values(
        GapCase{"Transparent", 0, Color::FromStandard(18),
                "808080 FFFFFF FFFFFF FFFFFF 808080 808080 808080 FFFFFF 808080"},
        GapCase{"Opaque", 1, Color::FromStandard(18),
                "808080 FFFFFF FFFFFF FFFFFF 000000 000000 000000 FFFFFF 808080"},
        GapCase{"OpaqueRed", 1, kRed, "808080 FFFFFF FFFFFF FFFFFF FF0000 FF0000 FF0000 FFFFFF 808080"},
        GapCase{"OtherModeOnlySetsTheColour", 2, kRed,
                "808080 FFFFFF FFFFFF FFFFFF 808080 808080 808080 FFFFFF 808080"}),
    [](const testing::TestParamInfo<GapCase>& info) { return std::string(info.param.name); });

TEST_F(ShapeElementTest, DefaultShapeIsADashedWhiteOutlineWithAHollowInside)
{
    ShapeElement shape(Rect(0, 0, 28, 4));
    EXPECT_EQ(shape.GetPenStyle(), 1u);
    EXPECT_EQ(shape.GetPenWidth(), 1);
    SurfaceRef target = MakeWorld(Rect(0, 0, 32, 8), kGrey);
    EXPECT_TRUE(shape.Draw(target, shape.GetBounds(), Rect(2, 2, 30, 6), RegionHolder()));
    std::string top;
    for (int32_t x = 2; x < 30; ++x) top += PixelAt(target, Point(x, 2)) == kWhite ? '#' : '.';
    // A dash is 18 pixels and a gap 6, so the 28 pixel edge holds one dash, one gap and the first
    // 4 pixels of the next dash.
    EXPECT_EQ(top, "##################......####");
    EXPECT_EQ(PixelAt(target, Point(10, 4)), kGrey);
    EXPECT_EQ(shape.GetFill().Kind(), Paint::kTransparentColor);
    EXPECT_EQ(shape.GetFill().SolidColor(), Color::FromStandard(18));
    // SetFill is refused on a shape; the other tests colour it with SetFillColor and SetBrush.
    EXPECT_FALSE(shape.SetFill(Paint(kRed)));
}

TEST_F(ShapeElementTest, ZeroRectanglesDrawTheBoundsAtTheDrawBounds)
{
    ShapeElement shape;
    shape.SetBounds(Rect(10, 20, 14, 22));
    shape.SetPenStyle(gdi::kPsSolid);
    SurfaceRef target = MakeWorld(Rect(0, 0, 6, 4), kGrey);
    // Empty rectangles stand for the shape's own. The draw bounds are -1,-1 to 5,3 with right and
    // bottom exclusive, so the outline's last column is 4 and its last row 2.
    EXPECT_TRUE(shape.Draw(target, Rect(), Rect(), RegionHolder()));
    // The outline at -1,-1..4,2: its top and left edges fall off the surface.
    EXPECT_EQ(PixelRows(target),
              "808080 808080 808080 808080 FFFFFF 808080\n"
              "808080 808080 808080 808080 FFFFFF 808080\n"
              "FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF 808080\n"
              "808080 808080 808080 808080 808080 808080\n");
}

TEST_F(ShapeElementTest, EveryKindWithPixelsDrawsTheSameOutline)
{
    ShapeElement shape(Rect(0, 0, 3, 2));
    shape.SetPenStyle(gdi::kPsSolid);
    Brush red(kRed);
    shape.SetBrush(red);
    // The outline follows the edge of the destination, not the size of the bounds: 5 by 4 pixels
    // leave 3 by 2 inside for the brush.
    const char* expected =
        "808080 808080 808080 808080 808080 808080\n"
        "808080 FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF\n"
        "808080 FFFFFF FF0000 FF0000 FF0000 FFFFFF\n"
        "808080 FFFFFF FF0000 FF0000 FF0000 FFFFFF\n"
        "808080 FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF\n";
    SurfaceRef world = MakeWorld(Rect(0, 0, 6, 5), kGrey);
    EXPECT_TRUE(shape.Draw(world, shape.GetBounds(), Rect(1, 1, 6, 5), RegionHolder()));
    EXPECT_EQ(PixelRows(world), expected);

    // A world whose pixels stand for other coordinates is drawn in its own
    // (read back from its first pixel).
    SurfaceRef placed = MakeWorld(Rect(10, 20, 16, 25), kGrey);
    // With the world's origin at 10,20, the corner at 11,21 is pixel 1,1 in the checks below.
    EXPECT_TRUE(shape.Draw(placed, shape.GetBounds(), Rect(11, 21, 16, 25), RegionHolder()));
    EXPECT_EQ(PixelAt(placed, Point(0, 0)), kGrey);
    EXPECT_EQ(PixelAt(placed, Point(1, 1)), kWhite);
    EXPECT_EQ(PixelAt(placed, Point(2, 2)), kRed);
    EXPECT_EQ(PixelAt(placed, Point(5, 4)), kWhite);

    // A DIB section's rows are read back as stored: bottom row first.
    const char* bottomUp =
        "808080 FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF\n"
        "808080 FFFFFF FF0000 FF0000 FF0000 FFFFFF\n"
        "808080 FFFFFF FF0000 FF0000 FF0000 FFFFFF\n"
        "808080 FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF\n"
        "808080 808080 808080 808080 808080 808080\n";
    auto makeDib = [] {
        SurfaceRef dib;
        // The lambda returns a value, so it has to use EXPECT; GoogleTest allows ASSERT only in
        // functions returning void.
        EXPECT_EQ(dib.DrawWithMode(Rect(0, 0, 6, 5), Surface::kDib, PixelDepth(32), PixelFormat(), 0, 0), 1);
        dib.FillAll(kGrey);
        return dib;
    };
    SurfaceRef dib = makeDib();
    EXPECT_TRUE(shape.Draw(dib, shape.GetBounds(), Rect(1, 1, 6, 5), RegionHolder()));
    EXPECT_EQ(PixelRows(dib), bottomUp);

    // A device-dependent bitmap, read back through a copy into a DIB section.
    auto* made = new BitmapSurface();
    ASSERT_EQ(made->CreateCompatible(static_cast<const DcSurface*>(nullptr), Size(6, 5)), 1);
    SurfaceRef bitmap(made);
    bitmap.FillAll(kGrey);
    EXPECT_TRUE(shape.Draw(bitmap, shape.GetBounds(), Rect(1, 1, 6, 5), RegionHolder()));
    // The copy has the same size and depth as the DIB section above, so it can be compared with
    // the same bottom-up rows.
    SurfaceRef copy = makeDib();
    ASSERT_EQ(SurfaceRef::CopyBitsFrom(bitmap, copy, Rect(0, 0, 6, 5), Rect(0, 0, 6, 5), RegionHolder(), Paint()), 1);
    EXPECT_EQ(PixelRows(copy), bottomUp);
}

TEST_F(ShapeElementTest, PicturesAndEmptyReferencesAreNotDrawnOn)
{
    ShapeElement shape(Rect(0, 0, 4, 4));
    SurfaceRef picture;
    // This reference does hold a surface, of a kind without pixels, while the one below holds
    // none. Both must make Draw answer false.
    picture.Create(Surface::kPicture, 0);
    ASSERT_EQ(picture.Kind(), Surface::kPicture);
    EXPECT_FALSE(shape.Draw(picture, Rect(), Rect(), RegionHolder()));
    SurfaceRef nothing;
    EXPECT_FALSE(shape.Draw(nothing, Rect(), Rect(), RegionHolder()));
}

TEST_F(ShapeElementTest, WidePenIsSolidAndInteriorTakesTheBrushCopy)
{
    ShapeElement shape(Rect(0, 0, 4, 4));
    {
        Brush red(kRed);
        shape.SetBrush(red);
    }  // the shape keeps a brush of its own
    // The pen style is left at the default, which is dashed at a width of 1.
    shape.SetPenWidth(3);
    SurfaceRef target = MakeWorld(Rect(0, 0, 8, 8), kGrey);
    EXPECT_TRUE(shape.Draw(target, shape.GetBounds(), Rect(1, 1, 7, 7), RegionHolder()));
    // Centred on the edge, one pixel either side, but held to the destination.
    EXPECT_EQ(PixelAt(target, Point(0, 0)), kGrey);
    // The destination covers pixels 1 to 6. A pen of 3 centred on the left edge would cover 0 to
    // 2, but 0 is cut off; on the right it would cover 5 to 7, and 7 is cut off. That leaves 3 and
    // 4 for the brush.
    EXPECT_EQ(PixelAt(target, Point(1, 1)), kWhite);
    EXPECT_EQ(PixelAt(target, Point(2, 2)), kWhite);
    EXPECT_EQ(PixelAt(target, Point(3, 3)), kRed);
    EXPECT_EQ(PixelAt(target, Point(4, 4)), kRed);
    EXPECT_EQ(PixelAt(target, Point(6, 6)), kWhite);
    EXPECT_EQ(PixelAt(target, Point(7, 7)), kGrey);

    // Puts back the thin dashed pen, fill mode 0 and the hollow brush, dropping the red one.
    shape.ResetStyle();
    EXPECT_EQ(shape.GetPenWidth(), 1);
    EXPECT_EQ(shape.GetPenStyle(), 1u);
    EXPECT_EQ(shape.GetFillMode(), 0);
    gdi::LogBrush log;
    shape.GetBrush().Describe(&log);
    EXPECT_EQ(log.lbStyle, gdi::kBsNull);
}

TEST_F(ShapeElementTest, ChangesInvalidateTheDrawBounds)
{
    ShapeElement shape(Rect(0, 0, 10, 5));
    // A new shape starts out dirty over its whole draw bounds.
    EXPECT_EQ(shape.DirtyRect(), Rect(-1, -1, 11, 6));
    shape.ClearDirty();
    // Setting the value it already has must not cause a redraw.
    shape.SetFillMode(0);  // unchanged
    EXPECT_FALSE(shape.IsDirty());
    shape.SetFillMode(1);
    EXPECT_EQ(shape.DirtyRect(), Rect(-1, -1, 11, 6));
    shape.ClearDirty();
    shape.SetBounds(Rect(5, 5, 25, 10));
    // The size is now 20 by 5, so the new draw bounds are -1,-1 to 21,6; they contain the old ones
    // and the union equals them.
    EXPECT_EQ(shape.DirtyRect(), Rect(-1, -1, 21, 6));  // old and new area
    shape.ClearDirty();
    // Style 0 differs from the default 1, so this counts as a change.
    shape.SetPenStyle(0);
    EXPECT_TRUE(shape.IsDirty());
    shape.ClearDirty();
    // The pen style and fill mode both differ from their defaults by now, so the reset has
    // something to change.
    shape.ResetStyle();
    EXPECT_TRUE(shape.IsDirty());
}

// A device-context surface over a bitmap the test keeps.
class BitmapDc {
public:
    BitmapDc(int32_t width, int32_t height)
        : fBitmap(gdi::CreateBitmapOfLayout(width, height, 17)),
          fSurface(new DcSurface(gdi::DeviceContext::CreateCompatible(nullptr), 1))
    {
        // Keeps the object that was selected before, so the destructor can put it back.
        fOld = fSurface->Select(fBitmap);
        fRef = SurfaceRef(fSurface);
        fSurface->FillRect(kGrey, Rect(0, 0, width, height), RegionHolder());
    }
    ~BitmapDc()
    {
        // The order matters: the bitmap leaves the device context first, then the surface is
        // released, and only then is the bitmap deleted. fSurface must not be used after the
        // release.
        fSurface->Select(fOld);
        fRef.Release();
        gdi::DeleteObject(fBitmap);
    }
    SurfaceRef& Ref() { return fRef; }
    DcSurface& Surface() { return *fSurface; }
    // Writes one row as text, with # for white and a dot for any other colour.
    std::string Row(int32_t y, int32_t width)
    {
        std::string row;
        for (int32_t x = 0; x < width; ++x) row += fSurface->GetPixel(Point(x, y)) == kWhite ? '#' : '.';
        return row;
    }

private:
    gdi::GdiBitmap* fBitmap;
    // Used directly for selecting, filling and reading pixels while fRef holds the surface.
    DcSurface* fSurface;
    gdi::GdiObject* fOld = nullptr;
    SurfaceRef fRef;
};

struct ClipCase {
    const char* name;
    // Tells a draw without a clip apart from one whose clip happens to leave nothing visible.
    bool hasClip;
    Rect clip;
    // Row 1 of a solid outline drawn at 1,1..9,4.
    const char* topRow;
};

class ShapeClipTest : public ShapeElementTest, public testing::WithParamInterface<ClipCase> {};

// The caller's clip holds the outline, and the device context is left with
// no clip whether or not one was given, so later drawing into it is whole.
TEST_P(ShapeClipTest, ClipIsAppliedAndAlwaysReleased)
{
    const ClipCase& c = GetParam();
    BitmapDc dc(10, 5);
    ShapeElement shape(Rect(0, 0, 8, 3));
    shape.SetPenStyle(gdi::kPsSolid);
    const RegionHolder clip = c.hasClip ? RegionHolder(c.clip) : RegionHolder();
    EXPECT_TRUE(shape.Draw(dc.Ref(), shape.GetBounds(), Rect(1, 1, 9, 4), clip));
    EXPECT_EQ(dc.Row(1, 10), c.topRow);
    Region left;
    // An answer of 0 means that no clip region is set.
    EXPECT_EQ(dc.Surface().GetClip(left), 0);
    EXPECT_EQ(dc.Surface().FillRect(kWhite, Rect(0, 0, 10, 5), RegionHolder()), 1);
    // Row 0 lies above the outline. A clip left behind by the LeftHalf row, say, would let the
    // white fill reach only x = 0 to 4.
    EXPECT_EQ(dc.Row(0, 10), "##########");
}

// The outline's top edge covers x = 1 to 8. LeftHalf ends before 5 and keeps 1 to 4. The clip
// reaching beyond the destination does not widen the drawing. Missing shows nothing, yet Draw
// still answers true.
INSTANTIATE_TEST_SUITE_P(
    Clips, ShapeClipTest,
    testing::Values(ClipCase{"None", false, Rect(), ".########."},
                    ClipCase{"LeftHalf", true, Rect(0, 0, 5, 5), ".####....."},
                    ClipCase{"BeyondTheDestination", true, Rect(-10, -10, 20, 20), ".########."},
                    ClipCase{"Missing", true, Rect(20, 20, 30, 30), ".........."}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

}  // namespace
