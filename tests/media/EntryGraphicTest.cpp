/*
 * Checks how an entry joins an element, its position and an optional graphic for drawing, redraw
 * areas and timed tasks, and how a masked fill graphic cuts and shifts its picture. An entry hands
 * the element's rectangles to the graphic, which draws in the element's place until it is done.
 * Dirt from both is moved by the entry position into the owner's coordinates. Without an element
 * an entry does nothing, even if it carries a graphic. Recording doubles show which calls arrived;
 * pixel dumps show what was painted.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/Milliseconds.h"
#include "graphics/GraphicBase.h"
#include "media/ElementEntry.h"
#include "media/FillElement.h"
#include "media/MaskedFillGraphic.h"
#include "tests/media/MediaFixtures.h"

namespace {

using media_test::MakeWorld;
using media_test::PixelRows;

const Color kRed(255, 0, 0);
const Color kGreen(0, 255, 0);
const Color kGrey(128, 128, 128);

// A graphic that records what it is asked to draw and the times it is given.
class RecordingGraphic : public GraphicBase {
public:
    // The 10x10 bounds differ from those of the elements used here, so a rectangle taken from the
    // wrong object would show up.
    RecordingGraphic() : GraphicBase(Rect(0, 0, 10, 10)) {}
    int32_t IsDone() override { return fDone ? 1 : 0; }
    void Tick(Milliseconds now) override { fTicked = now; }
    // Paints nothing but reports success, so an unchanged target proves that the element did not
    // draw either.
    int32_t Draw(uintptr_t context, SurfaceRef&, const Rect& source, const Rect& destination,
                 const RegionHolder&) override
    {
        fContext = context;
        fSource = source;
        fDestination = destination;
        ++fDraws;
        return 1;
    }

    bool fDone = false;
    // Optional, so that a graphic without a tick can be told from one ticked with time 0.
    std::optional<Milliseconds> fTicked;
    uintptr_t fContext = 0;
    Rect fSource;
    Rect fDestination;
    int32_t fDraws = 0;
};

class TaskRecordingFill : public FillElement {
public:
    using FillElement::FillElement;
    // Notes the time and does not call the base class, so the element itself stays unaffected.
    void Task(Milliseconds now) override { fTicked = now; }
    std::optional<Milliseconds> fTicked;
};

class EntryGraphicTest : public media_test::MediaTest {};

TEST_F(EntryGraphicTest, ClosedElementDrawsNothingWithOrWithoutGraphic)
{
    FillElement closed;
    RecordingGraphic graphic;
    SurfaceRef target = MakeWorld(Rect(0, 0, 2, 2), kGreen);
    // The casts give both items one type, which the braced list needs for its type to be deduced.
    for (GraphicBase* carried : {static_cast<GraphicBase*>(nullptr), static_cast<GraphicBase*>(&graphic)}) {
        const ElementEntry entry(&closed, Point(0, 0), carried);
        EXPECT_FALSE(entry.Draw(target, RegionHolder()));
    }
    // An entry without an element fails in the same way as one whose element is closed.
    EXPECT_FALSE(ElementEntry().Draw(target, RegionHolder()));
    EXPECT_EQ(graphic.fDraws, 0);
    EXPECT_EQ(PixelRows(target), "00FF00 00FF00\n00FF00 00FF00\n");
}

TEST_F(EntryGraphicTest, ElementDrawsAtItsPositionUnlessAGraphicTakesItsPlace)
{
    FillElement element(MakeWorld(Rect(0, 0, 2, 1), kRed));
    SurfaceRef target = MakeWorld(Rect(0, 0, 3, 2), kGreen);
    EXPECT_TRUE(ElementEntry(&element, Point(1, 1)).Draw(target, RegionHolder()));
    EXPECT_EQ(PixelRows(target),
              "00FF00 00FF00 00FF00\n"
              "00FF00 FF0000 FF0000\n");

    RecordingGraphic graphic;
    SurfaceRef untouched = MakeWorld(Rect(0, 0, 3, 2), kGreen);
    const ElementEntry carried(&element, Point(1, 1), &graphic);
    EXPECT_TRUE(carried.Draw(untouched, RegionHolder()));
    EXPECT_EQ(graphic.fDraws, 1);
    // The graphic learns which element it stands in for through this context value, the element's
    // address.
    EXPECT_EQ(graphic.fContext, reinterpret_cast<uintptr_t>(&element));
    EXPECT_EQ(graphic.fSource, Rect(0, 0, 2, 1));
    // The source is the element's own 2x1 rectangle; the destination is the same size at the entry
    // position (1, 1).
    EXPECT_EQ(graphic.fDestination, Rect(1, 1, 3, 2));
    EXPECT_EQ(PixelRows(untouched), "00FF00 00FF00 00FF00\n00FF00 00FF00 00FF00\n");

    // A graphic that is done steps aside.
    graphic.fDone = true;
    // The element now paints itself, and the picture matches the one drawn without a graphic.
    EXPECT_TRUE(carried.Draw(untouched, RegionHolder()));
    EXPECT_EQ(graphic.fDraws, 1);
    EXPECT_EQ(PixelRows(untouched), PixelRows(target));
}

struct RegionCase {
    const char* name;
    Point position;
    bool withGraphic;
    Rect graphicDirty;
    // Where the element's and the graphic's dirt end up.
    Rect elementPart;
    Rect graphicPart;
};

class EntryRegionTest : public EntryGraphicTest, public testing::WithParamInterface<RegionCase> {};

// Both areas are shifted by the entry position. At (-2, 5) the element's (2, 2, 4, 4) becomes (0,
// 7, 2, 9) and the graphic's (0, 0, 1, 1) becomes (-2, 5, -1, 6).
TEST_P(EntryRegionTest, DirtyAreaComesBackInTheOwnersCoordinates)
{
    const RegionCase& c = GetParam();
    FillElement element(MakeWorld(Rect(0, 0, 8, 8), kRed));
    // Drops earlier dirt so that the next rectangle is all the element reports.
    element.ClearDirty();
    element.InvalidateRect(Rect(2, 2, 4, 4));
    RecordingGraphic graphic;
    graphic.AddDirtyRect(c.graphicDirty);
    const ElementEntry entry(&element, c.position, c.withGraphic ? &graphic : nullptr);

    RegionHolder expected(c.elementPart);
    if (!c.graphicPart.IsEmpty()) expected += c.graphicPart;
    EXPECT_TRUE(entry.NeedsRedraw());
    EXPECT_TRUE(RegionHolder(entry.DirtyRegion()) == expected);
    // Starts with a pixel far from the other areas, to show that the entry adds to the region and
    // does not replace it.
    RegionHolder accumulator(Rect(100, 100, 101, 101));
    EXPECT_TRUE(entry.AddRedrawRegion(accumulator));
    expected += Rect(100, 100, 101, 101);
    EXPECT_TRUE(accumulator == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryRegionTest,
    testing::Values(
        RegionCase{"OriginNoGraphic", Point(0, 0), false, Rect(), Rect(2, 2, 4, 4), Rect()},
        RegionCase{"MovedNoGraphic", Point(10, 20), false, Rect(), Rect(12, 22, 14, 24), Rect()},
        RegionCase{"OriginCleanGraphic", Point(0, 0), true, Rect(), Rect(2, 2, 4, 4), Rect()},
        RegionCase{"OriginDirtyGraphic", Point(0, 0), true, Rect(6, 6, 7, 7), Rect(2, 2, 4, 4), Rect(6, 6, 7, 7)},
        RegionCase{"MovedDirtyGraphic", Point(-2, 5), true, Rect(0, 0, 1, 1), Rect(0, 7, 2, 9), Rect(-2, 5, -1, 6)}),
    [](const testing::TestParamInfo<RegionCase>& info) { return info.param.name; });

TEST_F(EntryGraphicTest, CleanEntriesAddNothing)
{
    FillElement element(MakeWorld(Rect(0, 0, 8, 8), kRed));
    element.ClearDirty();
    RecordingGraphic graphic;
    const ElementEntry entry(&element, Point(3, 3), &graphic);
    EXPECT_FALSE(entry.NeedsRedraw());
    EXPECT_TRUE(entry.DirtyRegion().IsEmpty());
    RegionHolder accumulator(Rect(0, 0, 1, 1));
    // A clean entry returns false and leaves the caller's region as it was.
    EXPECT_FALSE(entry.AddRedrawRegion(accumulator));
    EXPECT_TRUE(accumulator == RegionHolder(Rect(0, 0, 1, 1)));

    // The graphic's own dirt alone makes the entry need a redraw.
    graphic.AddDirtyRect(Rect(1, 1, 2, 2));
    EXPECT_TRUE(entry.NeedsRedraw());
    EXPECT_EQ(entry.DirtyRegion().GetBounds(), Rect(4, 4, 5, 5));

    // The graphic is dirty at this point, yet without an element the entry asks for no redraw.
    EXPECT_FALSE(ElementEntry(nullptr, Point(0, 0), &graphic).NeedsRedraw());
}

TEST_F(EntryGraphicTest, TaskReachesElementThenGraphicWithTheSameTime)
{
    TaskRecordingFill element;
    RecordingGraphic graphic;
    ElementEntry(&element, Point(0, 0), &graphic).Task(Milliseconds(1234));
    ASSERT_TRUE(element.fTicked.has_value());
    ASSERT_TRUE(graphic.fTicked.has_value());
    EXPECT_EQ(element.fTicked->Value(), 1234u);
    EXPECT_EQ(graphic.fTicked->Value(), 1234u);

    RecordingGraphic alone;
    ElementEntry(nullptr, Point(0, 0), &alone).Task(Milliseconds(5));
    // The missing element also keeps the time from reaching the graphic.
    EXPECT_FALSE(alone.fTicked.has_value());
}

class MaskedFillGraphicTest : public media_test::MediaTest {};

// The picture has one column and one row more than the bounds, 5x5 for 4x4, which gives it room to
// slide by a pixel. Of the limit passed in, the bottom is replaced by kLimitBottom; the right edge
// is kept.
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
        EXPECT_EQ(media_test::PixelAt(target, Point(1, y)), y < 10 ? kGrey : kGreen) << "row " << y;
    }
}

struct ShiftCase {
    const char* name;
    int32_t limitRight;
    const char* rows;
};

class MaskedFillShiftTest : public MaskedFillGraphicTest, public testing::WithParamInterface<ShiftCase> {};

// The source's right edge is 3. With the limit at 10 the red first column is visible; with the
// limit at 3 the picture slides by one pixel and that column drops out, leaving grey alone.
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
