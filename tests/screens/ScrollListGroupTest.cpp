/*
 * Drives ScrollListGroup, an ordered set of text lists with one current list, through membership,
 * selection, keys, held presses and drawing. The fixture builds the pictures and makes identical
 * lists that point at them. A group is given plain pointers, so each test holds its lists itself
 * and declares the group after them. What a call did is read back from the scroll position, the
 * group's index and answers, the dirty area or the pixels of a target. Time passes in two steps,
 * first the host's timers and then Tick, and a repeat needs both in that order.
 */
#include "screens/ScrollListGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "media/FillElement.h"
#include "tests/host/gdi/BlockFonts.h"
#include "tests/media/MediaFixtures.h"
#include "tests/platform/PlatformTestHost.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelAt;

const Color kRed(255, 0, 0);
const Color kGreen(0, 255, 0);
const Color kBlue(0, 0, 255);

// Lists in block-letter fonts (a row 8 pixels high, lines 4 apart): six lines
// in rows 20 pixels high give nine scroll positions. Each list has arrows at
// (200, -10) and (200, 50) around a track 50 high at (200, 0) with a thumb
// 10 high, and a red frame behind its rows.
class ScrollListGroupTest : public media_test::MediaTest {
protected:
    ScrollListGroupTest()
    {
        // The environment gets the block fonts before any list is made, since the scroll positions
        // the tests expect hold for those fonts.
        fHost.Environment().UseFonts(&fFonts);
        Element::FillRectColor(fTrack, kGreen, Rect(0, 0, 10, 50), PixelDepth(32));
        Element::FillRectColor(fThumb, kBlue, Rect(0, 0, 10, 10), PixelDepth(32));
        Element::FillRectColor(fFrame, kRed, Rect(0, 0, 100, 20), PixelDepth(32));
        // Pressed and released arrows are the same red square: the tests go by positions and
        // parts, not by how an arrow looks.
        for (FillElement* image : {&fUp, &fUpPressed, &fDown, &fDownPressed}) {
            Element::FillRectColor(*image, kRed, Rect(0, 0, 10, 10), PixelDepth(32));
        }
    }

    // The caller owns the list and has to keep it alive while a group points at it. All lists have
    // the same place and pictures, so two lists in a group cover each other exactly.
    std::unique_ptr<TextListBox> MakeList(int32_t lines = 6)
    {
        auto list = std::make_unique<TextListBox>(Rect(0, 0, 100, 20));
        list->SetBackground(ElementEntry(&fFrame, Point(0, 0)));
        list->SetArrows(&fUp, Point(200, -10), &fDown, Point(200, 50), &fUpPressed, &fDownPressed);
        list->SetScrollBar(&fTrack, Point(200, 0), &fThumb);
        for (int32_t i = 0; i < lines; ++i) {
            // Line i carries the value i + 1, so no line carries 0.
            EXPECT_EQ(list->AppendLine(String(("line " + std::to_string(i)).c_str()), uintptr_t(i + 1)), 1);
        }
        return list;
    }

    // Gives the bounds of what is marked, not its exact shape; with nothing marked they equal
    // Rect(). Earlier calls may have left marks, so a test calls ClearDirty before the step it
    // measures.
    static Rect Dirty(ScrollListGroup& group)
    {
        RegionHolder region;
        group.CollectDirty(region);
        return region.GetBounds();
    }

    PlatformTestHost fHost;
    kestro::host::BlockFonts fFonts;
    FillElement fTrack, fThumb, fFrame, fUp, fUpPressed, fDown, fDownPressed;
};

// The order of the lists goes from b to b c, then a b c, then a c after RemoveAt(1), and ends with
// c alone.
TEST_F(ScrollListGroupTest, MembershipKeepsTheCurrentListAndMarksItsArea)
{
    auto a = MakeList();
    auto b = MakeList();
    auto c = MakeList();
    ScrollListGroup empty;
    EXPECT_EQ(empty.CurrentList(), nullptr);
    EXPECT_FALSE(empty.RemoveCurrent());
    EXPECT_EQ(Dirty(empty), Rect()) << "a failed removal marks nothing";
    // Both insertions need a current list to stand next to, so in an empty group they fail and add
    // nothing.
    EXPECT_FALSE(empty.InsertBeforeCurrent(a.get()));
    EXPECT_FALSE(empty.InsertAfterCurrent(a.get()));
    EXPECT_EQ(empty.IndexOf(nullptr), -1);
    EXPECT_EQ(empty.Select(ScrollListGroup::kNext), 0);
    EXPECT_EQ(empty.CurrentItemCount(), 0u);

    ScrollListGroup group(b.get());
    EXPECT_EQ(group.CurrentList(), b.get());
    EXPECT_FALSE(group.AddAtHead(nullptr));
    EXPECT_TRUE(group.InsertAfterCurrent(c.get()));
    EXPECT_EQ(group.CurrentList(), c.get()) << "an added list becomes current";
    EXPECT_TRUE(group.AddAtHead(a.get()));
    EXPECT_EQ(group.IndexOf(a.get()), 0);
    EXPECT_EQ(group.IndexOf(b.get()), 1);
    EXPECT_EQ(group.IndexOf(c.get()), 2);
    EXPECT_EQ(group.IndexOf(nullptr), -1);
    EXPECT_EQ(group.ListAt(2), c.get());
    EXPECT_EQ(group.CurrentItemCount(), 6u);

    // Without this the marks of the additions would be mixed with those Select makes in going from
    // a to c.
    group.ClearDirty();
    group.Select(ScrollListGroup::kLast);
    // The rows reach from (0, 0) to (100, 20), the upper arrow starts at (200, -10) and the lower
    // one ends at (210, 60), which gives these bounds.
    EXPECT_EQ(Dirty(group), Rect(0, -10, 210, 60)) << "both lists' areas, which coincide";
    group.ClearDirty();
    EXPECT_TRUE(group.RemoveAt(1));
    EXPECT_EQ(group.CurrentList(), a.get()) << "after a removal the first list is current";
    // Two lists are left, at 0 and 1, so index 2 is out of range.
    EXPECT_FALSE(group.RemoveAt(2));
    EXPECT_TRUE(group.InvalidateCurrent());
    EXPECT_TRUE(group.RemoveCurrent());
    EXPECT_EQ(group.CurrentList(), c.get());
    EXPECT_EQ(group.ListCount(), 1u);
}

// One call of Select in a group of three lists. A cursor that stays answers 0 for first or
// previous at the start, and 1 for last or next at the end or for the index already current. A
// move answers nonzero as well, so the answer alone does not prove a move and the test also
// compares index and marks.
struct SelectCase {
    const char* name;
    int32_t from;
    int32_t mode;
    int32_t index;
    int32_t answer;  // -2: any nonzero
    int32_t current;
};

class ScrollListSelectTest : public ScrollListGroupTest, public testing::WithParamInterface<SelectCase> {};

TEST_P(ScrollListSelectTest, MovesTheCursorOrAnswersWhereItStays)
{
    const SelectCase& c = GetParam();
    auto a = MakeList();
    auto b = MakeList();
    auto d = MakeList();
    ScrollListGroup group;
    for (TextListBox* list : {a.get(), b.get(), d.get()}) group.AddAt(list, ScrollListGroup::kAddTail);
    // The additions leave the last list current, so the starting list has to be chosen here.
    group.Select(ScrollListGroup::kIndex, c.from);
    ASSERT_EQ(group.IndexOf(group.CurrentList()), c.from);
    group.ClearDirty();

    const int32_t answer = group.Select(c.mode, c.index);
    if (c.answer == -2) {
        EXPECT_NE(answer, 0);
    } else {
        EXPECT_EQ(answer, c.answer);
    }
    EXPECT_EQ(group.IndexOf(group.CurrentList()), c.current);
    EXPECT_EQ(Dirty(group).IsEmpty(), c.from == c.current) << "only a move marks the lists";
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ScrollListSelectTest,
    testing::Values(SelectCase{"FirstAtFirst", 0, ScrollListGroup::kFirst, 0, 0, 0},
                    SelectCase{"PreviousAtFirst", 0, ScrollListGroup::kPrevious, 0, 0, 0},
                    SelectCase{"LastAtLast", 2, ScrollListGroup::kLast, 0, 1, 2},
                    SelectCase{"NextAtLast", 2, ScrollListGroup::kNext, 0, 1, 2},
                    SelectCase{"IndexAlreadyCurrent", 1, ScrollListGroup::kIndex, 1, 1, 1},
                    SelectCase{"Next", 0, ScrollListGroup::kNext, 0, -2, 1},
                    SelectCase{"Previous", 2, ScrollListGroup::kPrevious, 0, -2, 1},
                    SelectCase{"First", 2, ScrollListGroup::kFirst, 0, -2, 0},
                    SelectCase{"Last", 0, ScrollListGroup::kLast, 0, -2, 2},
                    SelectCase{"Index", 0, ScrollListGroup::kIndex, 2, -2, 2}),
    [](const testing::TestParamInfo<SelectCase>& info) { return std::string(info.param.name); });

// One key given to a list at position 4, the middle of 0 to 8, so that there is room both ways. A
// page is 2 positions (to 2 or 6) and a line is 1 (to 3 or 5). The keys are Windows virtual-key
// codes; a sideways key or a release answers 0 and leaves the position.
struct KeyCase {
    const char* name;
    bool pressed;
    int32_t key;
    int32_t answer;
    uint32_t position;  // from position 4
};

class ScrollListKeyTest : public ScrollListGroupTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(ScrollListKeyTest, ScrollKeysMoveTheCurrentList)
{
    const KeyCase& c = GetParam();
    auto list = MakeList();
    ScrollListGroup group(list.get());
    for (int i = 0; i < 4; ++i) list->LineDown();
    ASSERT_EQ(list->ScrollPosition(), 4u);
    EXPECT_EQ(group.HandleKey(c.pressed, c.key), c.answer);
    EXPECT_EQ(list->ScrollPosition(), c.position);

    ScrollListGroup none;
    EXPECT_EQ(none.HandleKey(c.pressed, c.key), c.answer) << "the answer does not need a list";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScrollListKeyTest,
    testing::Values(KeyCase{"PageUp", true, 0x21, 1, 2}, KeyCase{"PageDown", true, 0x22, 1, 6},
                    KeyCase{"End", true, 0x23, 1, 8}, KeyCase{"Home", true, 0x24, 1, 0},
                    KeyCase{"Up", true, 0x26, 1, 3}, KeyCase{"Down", true, 0x28, 1, 5},
                    KeyCase{"Left", true, 0x25, 0, 4}, KeyCase{"Right", true, 0x27, 0, 4},
                    KeyCase{"Released", false, 0x28, 0, 4}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(ScrollListGroupTest, AHeldArrowRepeatsAfterTheFirstDelayAndStopsWithThePress)
{
    auto list = MakeList();
    ScrollListGroup group(list.get());
    EXPECT_EQ(group.MouseDown(Point(205, 55), nullptr), -1);
    EXPECT_EQ(list->ScrollPosition(), 1u) << "the press scrolls once at once";
    EXPECT_TRUE(group.IsRepeating());
    EXPECT_EQ(group.RepeatPeriod(), Milliseconds(500));

    fHost.Timers().Advance(499);
    // The argument is 0 in every call, and the repeat still runs: it follows the host's timers,
    // not the time passed here.
    group.Tick(Milliseconds(0));
    EXPECT_EQ(group.RepeatMode(), 0);
    fHost.Timers().Advance(1);
    EXPECT_EQ(group.RepeatMode(), 0) << "the expiry only stores its word";
    group.Tick(Milliseconds(0));
    EXPECT_EQ(group.RepeatMode(), 2);
    EXPECT_EQ(list->ScrollPosition(), 2u) << "the first repeat";
    EXPECT_EQ(group.RepeatPeriod(), Milliseconds(75));
    group.Tick(Milliseconds(0));
    EXPECT_EQ(list->ScrollPosition(), 3u) << "then a step every idle turn";
    // 300 milliseconds are four periods of 75, yet the single Tick after them scrolls one line,
    // from 3 to 4: expiries between two ticks do not add up.
    fHost.Timers().Advance(300);
    group.Tick(Milliseconds(0));
    EXPECT_EQ(group.RepeatMode(), 2) << "further expiries leave the state";
    EXPECT_EQ(list->ScrollPosition(), 4u);

    uintptr_t item = 0;
    group.MouseUp(Point(205, 55), &item);
    EXPECT_FALSE(group.IsRepeating());
    EXPECT_EQ(group.RepeatMode(), 0);
    EXPECT_EQ(group.RepeatPeriod(), Milliseconds(500)) << "the next press waits the first delay again";
    // Twice the first delay passes, so a timer still running after the release would show as a
    // scroll from 4.
    fHost.Timers().Advance(1000);
    group.Tick(Milliseconds(0));
    EXPECT_EQ(list->ScrollPosition(), 4u);

    // The next press starts from state 0 again.
    group.MouseDown(Point(205, 55), nullptr);
    EXPECT_EQ(group.RepeatMode(), 0);
    fHost.Timers().Advance(500);
    group.Tick(Milliseconds(0));
    EXPECT_EQ(group.RepeatMode(), 2);
    // The press itself moved the list from 4 to 5, and the first repeat from 5 to 6.
    EXPECT_EQ(list->ScrollPosition(), 6u);
}

// A press on one part of the scroll bar and the period its repeat takes: 75 for the arrows, 125
// for the track, 0 for the thumb.
struct RepeatCase {
    const char* name;
    Point press;
    int32_t part;
    uint32_t period;
};

class ScrollListRepeatTest : public ScrollListGroupTest, public testing::WithParamInterface<RepeatCase> {};

TEST_P(ScrollListRepeatTest, TheFirstRepeatSetsThePressedPartsPeriod)
{
    const RepeatCase& c = GetParam();
    auto list = MakeList();
    ScrollListGroup group(list.get());
    // The end is position 8 and three lines up make 5. In proportion that puts the thumb 5 / 8 of
    // its 40 pixels of travel down, at 25 to 35, so the press at 27 hits it while 2 lies above and
    // 48 below.
    list->ScrollToEnd();
    list->LineUp();
    list->LineUp();
    list->LineUp();
    group.MouseDown(c.press, nullptr);
    ASSERT_EQ(list->PressedPart(), c.part);
    // Called directly, in place of waiting out the first delay with the timers and Tick.
    group.BeginRepeat();
    EXPECT_EQ(group.RepeatPeriod(), Milliseconds(c.period));
    EXPECT_EQ(group.RepeatMode(), 2) << "also when the part does not repeat";
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ScrollListRepeatTest,
    testing::Values(RepeatCase{"UpArrow", Point(205, -5), TextListBox::kUpArrow, 75},
                    RepeatCase{"DownArrow", Point(205, 55), TextListBox::kDownArrow, 75},
                    RepeatCase{"TrackAbove", Point(205, 2), TextListBox::kTrackAbove, 125},
                    RepeatCase{"TrackBelow", Point(205, 48), TextListBox::kTrackBelow, 125},
                    RepeatCase{"Thumb", Point(205, 27), TextListBox::kThumb, 0}),
    [](const testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

TEST_F(ScrollListGroupTest, OnlyTheCurrentListIsDrawnWholeTheOthersByTheirFrames)
{
    // The current list has no lines of its own, so any letter found in the shared rows could come
    // only from the other list.
    auto shown = MakeList(0);
    auto other = MakeList();
    ScrollListGroup group(other.get());
    group.AddAtHead(shown.get());
    EXPECT_EQ(group.ElementCount(), 8u) << "six lines and two frames";

    SurfaceRef target = MakeWorld(Rect(0, 0, 220, 70), kGreen);
    // An empty region does not clip here: the frame is expected over the whole of the rows.
    group.DrawAll(target, RegionHolder());
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 100; ++x) {
            ASSERT_EQ(PixelAt(target, Point(x, y)), kRed) << "no line of the other list at " << x << "," << y;
        }
    }
    group.SelectLast();
    group.DrawAll(target, RegionHolder());
    bool lineDrawn = false;
    // Height 2 runs through the first line's letters, and one pixel that is not the frame's red is
    // enough to show that text was drawn.
    for (int32_t x = 0; x < 100 && !lineDrawn; ++x) lineDrawn = !(PixelAt(target, Point(x, 2)) == kRed);
    EXPECT_TRUE(lineDrawn);
}

}  // namespace
