/*
 * Checks the entry that places an element, and optionally a graphic, at a position in its owner.
 * Bounds and dirty areas pass through the entry and come out shifted by that position, and task
 * turns reach both element and graphic. While a graphic is present and not done, it draws in the
 * element's place; after that the element draws itself. An entry without an element must answer
 * every call harmlessly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/GraphicBase.h"
#include "media/ElementEntry.h"
#include "tests/media/GroupFixtures.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelRows;
using media_test::ProbeElement;

// A graphic that records what it was asked to draw and paints its destination.
class RecordingGraphic : public GraphicBase {
public:
    RecordingGraphic() : GraphicBase(Rect(0, 0, 4, 4)) {}
    int32_t IsDone() override { return fDone ? 1 : 0; }
    void Tick(Milliseconds now) override { fTicks.push_back(now.Value()); }
    int32_t Draw(uintptr_t context, SurfaceRef& target, const Rect&, const Rect& destination,
                 const RegionHolder& clip) override
    {
        fContexts.push_back(context);
        // Fills the destination with blue whatever the source is. The probe element paints red, so
        // the pixels tell which of the two did the drawing.
        return target.FillRect(Color(0, 0, 255), destination, clip);
    }

    bool fDone = false;
    std::vector<uintptr_t> fContexts;
    std::vector<uint32_t> fTicks;
};

// Counts task turns.
class TaskedProbe : public ProbeElement {
public:
    TaskedProbe() : ProbeElement(Rect(0, 0, 2, 2)) {}
    void Task(Milliseconds now) override { fTasks.push_back(now.Value()); }
    std::vector<uint32_t> fTasks;
};

TEST(ElementEntryTest, ComparesBoundsAndForwardsSafely)
{
    ProbeElement picture(Rect(10, 10, 14, 16));
    picture.fKB = 9;
    const ElementEntry entry(&picture, Point(3, 4));
    // Draw bounds start at the origin, then move by the position.
    EXPECT_EQ(entry.Bounds(), Rect(3, 4, 7, 10));
    EXPECT_EQ(entry.MemoryKB(), 9);
    EXPECT_EQ(entry.GetDepth().Value(), 32);

    EXPECT_TRUE(entry == ElementEntry(&picture, Point(3, 4)));
    EXPECT_TRUE(entry != ElementEntry(&picture, Point(3, 5)));
    EXPECT_TRUE(entry != ElementEntry(nullptr, Point(3, 4)));
    // The graphic does not take part in equality.
    RecordingGraphic graphic;
    EXPECT_TRUE(entry == ElementEntry(&picture, Point(3, 4), &graphic));
    // The order goes by the horizontal position: 5 is greater than 3 although its y is smaller,
    // and with both at 3 the larger y does not make an entry greater.
    EXPECT_TRUE(ElementEntry(nullptr, Point(5, 0)).Greater(entry));
    EXPECT_FALSE(entry.Greater(ElementEntry(nullptr, Point(3, 0))));

    const ElementEntry empty;
    EXPECT_TRUE(empty.Bounds().IsEmpty());
    EXPECT_EQ(empty.MemoryKB(), 0);
    EXPECT_EQ(empty.GetDepth().Value(), 0);
    // None of these calls has an element to reach. They must do nothing, and the holder below must
    // stay empty.
    empty.Invalidate();
    empty.InvalidateRect(Rect(0, 0, 1, 1));
    empty.ClearDirty();
    empty.Task(Milliseconds(1));
    EXPECT_FALSE(empty.NeedsRedraw());
    RegionHolder holder;
    EXPECT_FALSE(empty.AddRedrawRegion(holder));
    EXPECT_TRUE(holder.IsEmpty());

    // The entry is const and keeps no dirty state of its own here: the area is marked on the
    // element it points to.
    entry.InvalidateRect(Rect(0, 0, 1, 1));
    EXPECT_TRUE(picture.IsDirty());
}

// The element is dirty in (2, 2, 4, 4) and the graphic, if there is one, in (8, 8, 10, 10). The
// expected rectangle encloses both and is moved by the position: at (1, 1) it is (3, 3, 11, 11).
struct RedrawCase {
    const char* name;
    Point position;
    bool withGraphic;
    Rect expected;
};

class EntryRedrawTest : public testing::TestWithParam<RedrawCase> {};

TEST_P(EntryRedrawTest, AreasComeBackInTheOwnersCoordinates)
{
    const RedrawCase& c = GetParam();
    ProbeElement picture(Rect(0, 0, 20, 20));
    RecordingGraphic graphic;
    const ElementEntry entry(&picture, c.position, c.withGraphic ? &graphic : nullptr);
    EXPECT_FALSE(entry.NeedsRedraw());
    picture.InvalidateRect(Rect(2, 2, 4, 4));
    if (c.withGraphic) graphic.AddDirtyRect(Rect(8, 8, 10, 10));
    EXPECT_TRUE(entry.NeedsRedraw());
    EXPECT_EQ(entry.DirtyRegion().GetBounds(), c.expected);
    RegionHolder holder;
    EXPECT_TRUE(entry.AddRedrawRegion(holder));
    EXPECT_EQ(holder.GetBounds(), c.expected);
    // Clearing has to reach the graphic as well as the element, or the entries with a graphic
    // would still ask for a redraw.
    entry.ClearDirty();
    EXPECT_FALSE(entry.NeedsRedraw());
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryRedrawTest,
                         testing::Values(RedrawCase{"AtTheOrigin", Point(), false, Rect(2, 2, 4, 4)},
                                         RedrawCase{"Placed", Point(10, 20), false, Rect(12, 22, 14, 24)},
                                         RedrawCase{"WithGraphic", Point(), true, Rect(2, 2, 10, 10)},
                                         RedrawCase{"PlacedWithGraphic", Point(1, 1), true, Rect(3, 3, 11, 11)}),
                         [](const testing::TestParamInfo<RedrawCase>& info) { return std::string(info.param.name); });

TEST(ElementEntryTest, TaskTurnsReachElementThenGraphic)
{
    TaskedProbe picture;
    RecordingGraphic graphic;
    const ElementEntry entry(&picture, Point(), &graphic);
    // One turn on the entry gives the element and the graphic the same time, once each.
    entry.Task(Milliseconds(42));
    EXPECT_EQ(picture.fTasks, std::vector<uint32_t>{42});
    EXPECT_EQ(graphic.fTicks, std::vector<uint32_t>{42});
}

class EntryDrawTest : public media_test::MediaTest {};

TEST_F(EntryDrawTest, TheGraphicDrawsInTheElementsPlaceUntilDone)
{
    ProbeElement picture(Rect(0, 0, 1, 1));
    RecordingGraphic graphic;
    // At position (1, 0) the 1x1 picture covers only the second pixel of the target. The first
    // must stay black throughout.
    const ElementEntry entry(&picture, Point(1, 0), &graphic);
    SurfaceRef target = MakeWorld(Rect(0, 0, 2, 1), Color(0, 0, 0));

    EXPECT_TRUE(entry.Draw(target, RegionHolder()));
    EXPECT_EQ(PixelRows(target), "000000 0000FF\n");
    // The graphic receives the address of the element it stands in for as its context, and the
    // element itself is not asked to draw.
    EXPECT_EQ(graphic.fContexts, std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(&picture)});
    EXPECT_TRUE(picture.fDrawn.empty());

    // Once the graphic reports that it is done, the same entry lets the element draw, and the
    // pixel turns from blue to red.
    graphic.fDone = true;
    EXPECT_TRUE(entry.Draw(target, RegionHolder()));
    EXPECT_EQ(PixelRows(target), "000000 FF0000\n");

    // A closed element draws nothing, with or without a graphic.
    picture.fOpen = false;
    // The graphic is made willing to draw again, so only the closed element can be the reason that
    // nothing appears.
    graphic.fDone = false;
    // The target still holds the red pixel from the previous draw. It has to be blackened, or the
    // final check could not show that nothing was drawn.
    target.FillAll(Color(0, 0, 0));
    EXPECT_FALSE(entry.Draw(target, RegionHolder()));
    EXPECT_FALSE(ElementEntry(&picture, Point()).Draw(target, RegionHolder()));
    EXPECT_EQ(PixelRows(target), "000000 000000\n");
}

}  // namespace
