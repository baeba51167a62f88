/*
 * Checks how an ElementList places display elements, gathers the area that needs redrawing, draws
 * its entries in order and keeps its link with the elements it shows. The tests own the elements
 * and presenters and hand the list plain pointers. Since adding an entry dirties its place, many
 * tests call ClearDirty first, make one change and then read the outcome through Collected or
 * PixelRows. Two parameterized suites run one body over a table of cases: one for when an entry
 * covers the screen, one for the ways a list can let an element go.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/GraphicBase.h"
#include "media/FillElement.h"
#include "screens/ElementList.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelRows;

// PixelRows prints a pixel as six hex digits, so red appears as FF0000, green as 00FF00 and white
// as FFFFFF in the expected strings below. Blue serves as the key colour and so never shows up
// there.
const Color kRed(255, 0, 0);
const Color kGreen(0, 255, 0);
const Color kBlue(0, 0, 255);
const Color kWhite(255, 255, 255);

class ElementListTest : public media_test::MediaTest {};

// A fill element that counts the turns it is given.
class CountingFill : public FillElement {
public:
    using FillElement::FillElement;
    // Nothing is forwarded to the base class, so a turn leaves no trace but these two fields.
    void Task(Milliseconds now) override
    {
        ++fTasks;
        fLastTime = now;
    }
    int fTasks = 0;
    Milliseconds fLastTime;
};

// A presenting graphic that paints its whole destination white, and counts its turns.
class WhitePresenter : public GraphicBase {
public:
    // The value given here is what CanDraw answers: with 1 the list lets this presenter paint the
    // entry, with 0 the element paints itself.
    explicit WhitePresenter(int32_t draws) : GraphicBase(Rect()), fDraws(draws) {}
    int32_t CanDraw() const override { return fDraws; }
    void Tick(Milliseconds) override { ++fTicks; }
    // The source rectangle is ignored and the fill stays within the clip, so white pixels show
    // exactly where the list asked the presenter to draw.
    int32_t Draw(uintptr_t, SurfaceRef& target, const Rect&, const Rect& destination,
                 const RegionHolder& clip) override
    {
        return target.FillRect(kWhite, destination, clip);
    }
    int32_t fDraws;
    int fTicks = 0;
};

// Reads the dirty area as one bounding box, so two separate rectangles come back as the box around
// both. The region is new on each call, which keeps earlier results out, and nothing is cleared in
// the list.
Rect Collected(ElementList& list)
{
    RegionHolder region;
    list.CollectDirty(region);
    return region.GetBounds();
}

TEST_F(ElementListTest, AddingAndRemovingDirtiesTheEntrysPlaceOnly)
{
    FillElement element(MakeWorld(Rect(0, 0, 4, 3), kRed));
    ElementList list;
    EXPECT_FALSE(list.Add(nullptr, Point(1, 1)));
    ASSERT_TRUE(list.Add(&element, Point(10, 20)));
    // Right and bottom edges are exclusive: a 4 by 3 image at (10, 20) ends at (14, 23).
    EXPECT_EQ(Collected(list), Rect(10, 20, 14, 23));
    EXPECT_EQ(list.ElementCount(), 1u);

    // Clearing the list reaches through to the elements it shows, as the next check proves.
    list.ClearDirty();
    EXPECT_FALSE(element.IsDirty());
    RegionHolder nothing;
    EXPECT_EQ(list.CollectDirty(nothing), 0);
    EXPECT_TRUE(nothing.CoversNothing());

    // Only the entry at the position named goes.
    EXPECT_EQ(list.RemoveEntry(&element, Point(0, 0)), 0);
    EXPECT_EQ(list.RemoveEntry(&element, Point(10, 20)), 1);
    EXPECT_EQ(list.ElementCount(), 0u);
    // The place stays dirty although the list is now empty, because whatever the entry hid has to
    // be drawn again.
    EXPECT_EQ(Collected(list), Rect(10, 20, 14, 23));
    EXPECT_EQ(list.RemoveElement(&element), 0);
    EXPECT_EQ(list.RemoveElement(nullptr), 0);
}

TEST_F(ElementListTest, AnElementsOwnChangesAreCollectedWhereItStands)
{
    FillElement atOrigin(MakeWorld(Rect(0, 0, 8, 8), kRed));
    FillElement placed(MakeWorld(Rect(0, 0, 8, 8), kRed));
    ElementList list;
    list.Add(&atOrigin, Point(0, 0));
    list.Add(&placed, Point(30, 40));
    list.ClearDirty();

    // The rectangle is in the element's own coordinates and the list shifts it by the entry's
    // position: (1, 2, 3, 4) at (30, 40) becomes (31, 42, 33, 44).
    placed.InvalidateRect(Rect(1, 2, 3, 4));
    EXPECT_EQ(Collected(list), Rect(31, 42, 33, 44));
    list.ClearDirty();
    atOrigin.InvalidateRect(Rect(1, 2, 3, 4));
    EXPECT_EQ(Collected(list), Rect(1, 2, 3, 4));
    // Collecting leaves the area dirty until the layer is cleared.
    EXPECT_EQ(Collected(list), Rect(1, 2, 3, 4));

    // A presented entry adds its presenter's dirty area as well, and clearing
    // the layer clears the presenter.
    list.ClearDirty();
    WhitePresenter presenter(1);
    list.RebindElement(&atOrigin, &presenter);
    // Drops anything the rebinding may have dirtied, so the next collection holds the presenter's
    // rectangle alone.
    list.ClearDirty();
    presenter.AddDirtyRect(Rect(50, 50, 52, 52));
    EXPECT_EQ(Collected(list), Rect(50, 50, 52, 52));
    list.ClearDirty();
    EXPECT_EQ(presenter.IsDirty(), 0);
}

TEST_F(ElementListTest, APresentersDirtyAreaIsCollectedWhereItsEntryStands)
{
    FillElement element(MakeWorld(Rect(0, 0, 8, 8), kRed));
    WhitePresenter presenter(1);
    ElementList list;
    list.Add(&element, Point(30, 40), &presenter);
    list.ClearDirty();

    // The presenter keeps its area in the element's coordinates, like the element.
    presenter.AddDirtyRect(Rect(1, 2, 3, 4));
    RegionHolder region;
    EXPECT_EQ(list.CollectDirty(region), 1);
    EXPECT_EQ(region.GetBounds(), Rect(31, 42, 33, 44));

    element.InvalidateRect(Rect(5, 5, 6, 6));
    // The element's (5, 5, 6, 6) shifts to (35, 45, 36, 46). Joined with the presenter's (31, 42,
    // 33, 44), still uncleared, the box becomes (31, 42, 36, 46).
    EXPECT_EQ(Collected(list), Rect(31, 42, 36, 46));
    list.ClearDirty();
    EXPECT_EQ(presenter.IsDirty(), 0);
    EXPECT_FALSE(element.IsDirty());
}

TEST_F(ElementListTest, BoundsCollectEveryEntryAndInvalidateAllDirtiesThem)
{
    FillElement a(MakeWorld(Rect(0, 0, 4, 4), kRed));
    FillElement b(MakeWorld(Rect(0, 0, 4, 4), kRed));
    ElementList list;
    RegionHolder none;
    EXPECT_EQ(list.CollectBounds(none), 0);
    list.Add(&a, Point(0, 0));
    list.Add(&b, Point(20, 10));
    list.ClearDirty();
    RegionHolder bounds;
    EXPECT_EQ(list.CollectBounds(bounds), 1);
    EXPECT_EQ(bounds.GetBounds(), Rect(0, 0, 24, 14));
    // The point lies inside the overall box but in neither entry, so the region must hold the two
    // rectangles apart and not their bounding box.
    EXPECT_EQ(bounds.ContainsPoint(Point(10, 5)), 0);
    list.InvalidateAll();
    EXPECT_EQ(Collected(list), Rect(0, 0, 24, 14));
}

// One row of the screen cover table. The screen is 640 by 480 here, and covered is the value
// IsScreenCovered must return once the entry is added.
struct CoverCase {
    const char* name;
    Rect image;
    Point position;
    // Gives the element a blue key paint. Pixels of the key colour are left undrawn, so such an
    // element cannot vouch for the whole screen whatever its size.
    bool keyed;
    // Adds the entry with a presenter. Even one that would paint its whole destination keeps the
    // entry from counting as cover.
    bool presented;
    int32_t covered;
};

class ScreenCoverTest : public media_test::MediaTest, public testing::WithParamInterface<CoverCase> {};

TEST_P(ScreenCoverTest, OnlyAPlainScreenSizedEntryAtTheOriginCoversTheScreen)
{
    const CoverCase& c = GetParam();
    FillElement element(MakeWorld(c.image, kRed, 16));
    if (c.keyed) element.SetFill(Paint(kBlue));
    WhitePresenter presenter(1);
    ElementList list;
    list.Add(&element, c.position, c.presented ? &presenter : nullptr);
    EXPECT_EQ(list.IsScreenCovered(), c.covered);
    // Taking the covering entry away uncovers the screen.
    list.RemoveElement(&element);
    EXPECT_EQ(list.IsScreenCovered(), 0);
}

// The failing rows depart from "Screen" in a single respect, so a broken row points at the
// condition at fault. The names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Entries, ScreenCoverTest,
    testing::Values(CoverCase{"Screen", Rect(0, 0, 640, 480), Point(0, 0), false, false, 1},
                    CoverCase{"Larger", Rect(0, 0, 800, 600), Point(0, 0), false, false, 1},
                    CoverCase{"Narrow", Rect(0, 0, 639, 480), Point(0, 0), false, false, 0},
                    CoverCase{"Short", Rect(0, 0, 640, 479), Point(0, 0), false, false, 0},
                    CoverCase{"Moved", Rect(0, 0, 640, 480), Point(1, 0), false, false, 0},
                    CoverCase{"Keyed", Rect(0, 0, 640, 480), Point(0, 0), true, false, 0},
                    CoverCase{"Presented", Rect(0, 0, 640, 480), Point(0, 0), false, true, 0}),
    [](const testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

TEST_F(ElementListTest, MovingDirtiesBothPlacesAndFollowsTheScreenCover)
{
    FillElement screen(MakeWorld(Rect(0, 0, 640, 480), kRed, 16));
    ElementList list;
    list.Add(&screen, Point(0, 0));
    list.ClearDirty();
    // A move to the place where the element already stands reports false.
    EXPECT_FALSE(list.MoveElement(&screen, Point(0, 0)));
    EXPECT_TRUE(list.MoveElement(&screen, Point(5, 0)));
    EXPECT_EQ(list.IsScreenCovered(), 0);
    // The old place (0, 0, 640, 480) and the new one (5, 0, 645, 480) join into this box, which is
    // not cut off at the screen's edge.
    EXPECT_EQ(Collected(list), Rect(0, 0, 645, 480));
    EXPECT_EQ(list.ElementOrigin(&screen), Point(5, 0));

    // MoveEntry only moves the entry standing at the old position.
    EXPECT_FALSE(list.MoveEntry(&screen, Point(0, 0), Point(7, 0)));
    // The new position comes before the old one in the arguments. The call above named (7, 0) as
    // the old position, where no entry stands, so it moved nothing. This one brings the entry back
    // to the origin, which restores the cover.
    EXPECT_TRUE(list.MoveEntry(&screen, Point(0, 0), Point(5, 0)));
    EXPECT_EQ(list.IsScreenCovered(), 1);
}

TEST_F(ElementListTest, ElementBoundsTellWhetherTheEntryIsTheOnlyOne)
{
    FillElement element(MakeWorld(Rect(0, 0, 4, 4), kRed));
    ElementList list;
    // Starts as true so that the false expected below must have been written by the call for an
    // element that is not listed.
    bool unique = true;
    EXPECT_EQ(list.ElementBounds(&element, unique), Rect());
    EXPECT_FALSE(unique);
    list.Add(&element, Point(3, 3));
    EXPECT_EQ(list.ElementBounds(&element, unique), Rect(3, 3, 7, 7));
    EXPECT_TRUE(unique);
    list.Add(&element, Point(10, 0));
    // A later entry goes to the front of the list and the lookup stops at the first match, so (10,
    // 0) is reported and not the older (3, 3).
    EXPECT_EQ(list.ElementBounds(&element, unique), Rect(10, 0, 14, 4)) << "the first entry, added last";
    EXPECT_FALSE(unique);
    EXPECT_EQ(list.ElementBounds(nullptr, unique), Rect());
}

TEST_F(ElementListTest, AnEntryAddedLaterLiesBeneathThoseAlreadyThere)
{
    SurfaceRef keyedImage = MakeWorld(Rect(0, 0, 3, 2), kBlue, 16);
    // Turns the middle column of the 3 by 2 image green and leaves the outer two in the blue key
    // colour.
    keyedImage.FillRect(kGreen, Rect(1, 0, 2, 2), RegionHolder());
    FillElement below(MakeWorld(Rect(0, 0, 3, 3), kRed));
    FillElement keyed(keyedImage, Paint(kBlue));
    ElementList list;
    list.Add(&keyed, Point(1, 1));
    list.Add(&below, Point(0, 0));

    SurfaceRef target = MakeWorld(Rect(0, 0, 5, 4), Color(0, 0, 0));
    EXPECT_EQ(list.DrawAll(target, RegionHolder()), 1);
    // The green column sits at x = 1 in an image placed at (1, 1), so it lands at x = 2 in rows 1
    // and 2. The blue pixels leave the target alone: red shows through at x = 1 and black at x =
    // 3.
    EXPECT_EQ(PixelRows(target),
              "FF0000 FF0000 FF0000 000000 000000\n"
              "FF0000 FF0000 00FF00 000000 000000\n"
              "FF0000 FF0000 00FF00 000000 000000\n"
              "000000 000000 000000 000000 000000\n");

    SurfaceRef clipped = MakeWorld(Rect(0, 0, 5, 4), Color(0, 0, 0));
    // The clip spans x from 2 to 4 in rows 0 and 1. Of the picture above that leaves one red pixel
    // at (2, 0) and one green at (2, 1).
    EXPECT_EQ(list.DrawAll(clipped, RegionHolder(Rect(2, 0, 5, 2))), 1);
    EXPECT_EQ(PixelRows(clipped),
              "000000 000000 FF0000 000000 000000\n"
              "000000 000000 00FF00 000000 000000\n"
              "000000 000000 000000 000000 000000\n"
              "000000 000000 000000 000000 000000\n");
}

TEST_F(ElementListTest, APresenterDrawsItsEntryUnlessItLeavesThatToTheElement)
{
    FillElement element(MakeWorld(Rect(0, 0, 2, 1), kRed));
    WhitePresenter drawing(1);
    WhitePresenter passive(0);
    ElementList list;
    list.Add(&element, Point(0, 0));
    EXPECT_EQ(list.PresenterOf(&element), nullptr);
    EXPECT_FALSE(list.HasPresentedEntry(&element));

    list.RebindElement(&element, &drawing);
    EXPECT_EQ(list.PresenterOf(&element), &drawing);
    EXPECT_TRUE(list.HasPresentedEntry(&element));
    SurfaceRef target = MakeWorld(Rect(0, 0, 2, 1), Color(0, 0, 0));
    list.DrawAll(target, RegionHolder());
    EXPECT_EQ(PixelRows(target), "FFFFFF FFFFFF\n");

    list.RebindElement(&element, &passive);
    // The target still holds white from the previous draw, so red here proves that the element
    // itself painted over it.
    list.DrawAll(target, RegionHolder());
    EXPECT_EQ(PixelRows(target), "FF0000 FF0000\n");

    // Called without a presenter, this leaves the entry with none.
    list.ReplaceElement(&element);
    EXPECT_FALSE(list.HasPresentedEntry(&element));
}

TEST_F(ElementListTest, TickStepsElementsThenPresentersAndSizesAddUp)
{
    CountingFill a(MakeWorld(Rect(0, 0, 32, 32), kRed));
    CountingFill b(MakeWorld(Rect(0, 0, 32, 64), kRed));
    WhitePresenter presenter(1);
    ElementList list;
    list.Add(&a, Point(0, 0), &presenter);
    list.Add(&b, Point(0, 0));
    // One call reaches both elements and the presenter once, and hands the elements the time it
    // was given.
    list.Tick(Milliseconds(1234));
    EXPECT_EQ(a.fTasks, 1);
    EXPECT_EQ(b.fTasks, 1);
    EXPECT_EQ(b.fLastTime, Milliseconds(1234));
    EXPECT_EQ(presenter.fTicks, 1);
    EXPECT_EQ(list.SizeInKilobytes(), static_cast<uint32_t>(a.MemoryKB() + b.MemoryKB()));
    EXPECT_GT(list.SizeInKilobytes(), 0u);
}

// Whoever owns an element may end it while lists still show it: every entry
// of it goes from every list, the rest stay, stepped and drawn as before, and
// since the ending element can no longer say where it stood or whether it
// covered the screen, the whole screen is drawn again, everything below too.
TEST_F(ElementListTest, AnElementThatEndsWhileListedLeavesEveryListThatShowsIt)
{
    CountingFill survivor(MakeWorld(Rect(0, 0, 4, 4), kGreen));
    // Held by a raw pointer because the test must end the element itself, while three entries in
    // two lists still refer to it.
    auto* const ending = new CountingFill(MakeWorld(Rect(0, 0, 640, 480), kRed, 16));
    ElementList list;
    ElementList other;
    list.Add(&survivor, Point(20, 20));
    list.Add(ending, Point(0, 0));
    list.Add(ending, Point(5, 5));
    other.Add(ending, Point(1, 1));
    ASSERT_EQ(list.IsScreenCovered(), 1);
    list.ClearDirty();
    other.ClearDirty();

    delete ending;
    EXPECT_EQ(list.ElementCount(), 1u);
    EXPECT_EQ(other.ElementCount(), 0u);
    EXPECT_EQ(list.IsScreenCovered(), 0);
    EXPECT_EQ(Collected(list), Rect(0, 0, 640, 480));
    // The element stood at (1, 1) in this list, yet the dirty area is the plain screen rectangle
    // and not the entry's shifted bounds.
    EXPECT_EQ(Collected(other), Rect(0, 0, 640, 480));
    // Stepping and then drawing walks the remaining entries; one left behind would lead to the
    // deleted element.
    list.Tick(Milliseconds(5));
    EXPECT_EQ(survivor.fTasks, 1);
    SurfaceRef target = MakeWorld(Rect(0, 0, 24, 24), Color(0, 0, 0));
    EXPECT_EQ(list.DrawAll(target, RegionHolder()), 1);
    EXPECT_TRUE(list.Contains(&survivor));
}

// However a list lets go of an element's entries, the element no longer
// counts it as showing it, so a list that has let go, or has ended, is never
// told of the element's end.
struct LetGoCase {
    const char* name;
    // Lets go of the element's two entries in list, or ends list.
    void (*letGo)(std::unique_ptr<ElementList>& list, DisplayElement& element);
};

class ElementListLetGoTest : public ElementListTest, public testing::WithParamInterface<LetGoCase> {};

TEST_P(ElementListLetGoTest, TheElementForgetsTheListThatLetItGo)
{
    auto element = std::make_unique<FillElement>(MakeWorld(Rect(0, 0, 4, 3), kRed));
    auto list = std::make_unique<ElementList>();
    list->Add(element.get(), Point(2, 2));
    list->Add(element.get(), Point(9, 9));
    ASSERT_TRUE(element->IsShownInAnyList());

    GetParam().letGo(list, *element);
    EXPECT_FALSE(element->IsShownInAnyList());
    // The pointer is null after the "ListEnded" case, which has no list left to count.
    if (list != nullptr) {
        EXPECT_EQ(list->ElementCount(), 0u);
    }
    // The list ends before the element, after the two have already parted. For "ListEnded" the
    // first reset finds an empty pointer and does nothing.
    list.reset();
    element.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ElementListLetGoTest,
    testing::Values(LetGoCase{"EachEntry",
                              [](std::unique_ptr<ElementList>& list, DisplayElement& element) {
                                  // With two entries listed, removing one must not break the
                                  // element's link to the list; it lasts until the second goes
                                  // too.
                                  list->RemoveEntry(&element, Point(2, 2));
                                  EXPECT_TRUE(element.IsShownInAnyList()) << "one entry is left";
                                  list->RemoveEntry(&element, Point(9, 9));
                              }},
                    LetGoCase{"Element",
                              [](std::unique_ptr<ElementList>& list, DisplayElement& element) {
                                  list->RemoveElement(&element);
                              }},
                    LetGoCase{"All", [](std::unique_ptr<ElementList>& list, DisplayElement&) { list->RemoveAll(); }},
                    LetGoCase{"Forgotten",
                              [](std::unique_ptr<ElementList>& list, DisplayElement&) { list->ForgetAll(); }},
                    LetGoCase{"ListEnded",
                              [](std::unique_ptr<ElementList>& list, DisplayElement&) { list.reset(); }}),
    [](const testing::TestParamInfo<LetGoCase>& info) { return std::string(info.param.name); });

TEST_F(ElementListTest, ScreenCoverFlagAndDirtyRectanglesCanBeSetDirectly)
{
    ElementList list;
    // The flag is taken as given, although the list has no entry that could cover anything.
    EXPECT_EQ(list.SetScreenCovered(1), 1);
    EXPECT_EQ(list.IsScreenCovered(), 1);
    // Left and right are both 4, so the rectangle has no width. The call still returns 1, but
    // nothing is added to the dirty area.
    EXPECT_EQ(list.AddDirtyRect(Rect(4, 4, 4, 9)), 1);
    EXPECT_EQ(Collected(list), Rect());
    list.AddDirtyRect(Rect(1, 2, 3, 4));
    // A rectangle given to the list itself is already in the list's coordinates and comes back
    // unshifted.
    EXPECT_EQ(Collected(list), Rect(1, 2, 3, 4));
    // Dirty rectangles do not count towards this region, which stays empty after the calls above.
    EXPECT_TRUE(list.LayerRegion().IsEmpty());
}

}  // namespace
