/*
 * Pins down which points count as inside each part of a box: its two tabs, its close spot, its
 * frame and its text. The cases run through Ask, which picks the matching hit test, and each point
 * is asked twice, with the box present and with none, where the answer must be false. Two further
 * tests cover missing graphics and the area of the main scroll list, which is global state that
 * the test swaps and puts back.
 */
#include <gtest/gtest.h>

#include <optional>

#include "media/FillElement.h"
#include "media/TextListBox.h"
#include "screens/BoxAreaTests.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

// Each area test with the box at (100, 200), the frame graphic 240 by 120
// and the text graphic 80 by 60.
enum class Area { kRightTab, kLeftTab, kClose, kFrame, kText };

bool Ask(Area area, const std::optional<Point>& box, const Point& point)
{
    // The graphic is 240 by 120 but starts at (5, 5), so FrameCorner at (100, 200) would fail if
    // that origin were added to the box position.
    const std::optional<Rect> frame = Rect(5, 5, 245, 125);
    const std::optional<Rect> text = Rect(0, 0, 80, 60);
    switch (area) {
        case Area::kRightTab: return InBoxRightTab(box, point);
        case Area::kLeftTab: return InBoxLeftTab(box, point);
        case Area::kClose: return InBoxClose(box, point);
        case Area::kFrame: return InBoxFrame(box, frame, point);
        case Area::kText: return InBoxText(box, text, point);
    }
    // Reached just for a value outside the enum, since each case above returns.
    return false;
}

struct AreaCase {
    const char* name;
    Area area;
    Point point;
    bool inside;
};

class BoxAreaTest : public testing::TestWithParam<AreaCase> {};

TEST_P(BoxAreaTest, AnswersForTheLiveBoxAndNeverWithoutOne)
{
    const AreaCase& c = GetParam();
    EXPECT_EQ(Ask(c.area, Point(100, 200), c.point), c.inside);
    EXPECT_FALSE(Ask(c.area, std::nullopt, c.point));
}

// Far edges are exclusive: the frame spans x 100 to 340, so 339 is inside and 340 is not.
INSTANTIATE_TEST_SUITE_P(
    Areas, BoxAreaTest,
    testing::Values(AreaCase{"RightTab", Area::kRightTab, Point(215, 205), true},
                    AreaCase{"LeftOfTheRightTab", Area::kRightTab, Point(205, 205), false},
                    AreaCase{"RightTabLastPixel", Area::kRightTab, Point(301, 211), true},
                    AreaCase{"BelowTheRightTab", Area::kRightTab, Point(215, 212), false},
                    // The left tab does not move with the box.
                    AreaCase{"LeftTabUnmoved", Area::kLeftTab, Point(10, 0), true},
                    AreaCase{"LeftTabWhereTheBoxPutsIt", Area::kLeftTab, Point(115, 205), false},
                    AreaCase{"Close", Area::kClose, Point(334, 216), true},
                    AreaCase{"PastTheClose", Area::kClose, Point(341, 216), false},
                    // The frame graphic's own origin does not count: it stands at the box.
                    AreaCase{"FrameCorner", Area::kFrame, Point(100, 200), true},
                    AreaCase{"FrameFarCorner", Area::kFrame, Point(339, 319), true},
                    AreaCase{"PastTheFrame", Area::kFrame, Point(340, 200), false},
                    // The text graphic stands at the text point, wherever the box is.
                    AreaCase{"TextAtItsPoint", Area::kText, Point(232, 41), true},
                    AreaCase{"TextMovedWithTheBox", Area::kText, Point(332, 241), false}),
    [](const testing::TestParamInfo<AreaCase>& info) { return std::string(info.param.name); });

TEST(BoxAreaTest, MissingGraphicsContainNothing)
{
    EXPECT_FALSE(InBoxFrame(Point(0, 0), std::nullopt, Point(1, 1)));
    // One pixel in from the text point (232, 41), so the missing graphic alone makes this false.
    EXPECT_FALSE(InBoxText(Point(0, 0), std::nullopt, Point(233, 42)));
}

class HeldListAreaTest : public media_test::MediaTest {};

TEST_F(HeldListAreaTest, TheHeldListAreaIsTheMainScrollListsWhileItIsShown)
{
    FillElement background(media_test::MakeWorld(Rect(0, 0, 100, 80), Color(0, 0, 0)));
    TextListBox list(Rect(35, 45, 125, 115));
    // The 100 by 80 background at (30, 40) reaches to (130, 120), past the list's own rectangle,
    // and the points below follow the background.
    list.SetBackground(ElementEntry(&background, Point(30, 40)));
    TextListBox* previous = MainScrollList();
    SetMainScrollList(nullptr);
    EXPECT_FALSE(InHeldList(true, Point(50, 50))) << "no main list";
    SetMainScrollList(&list);
    EXPECT_TRUE(InHeldList(true, Point(30, 40)));
    EXPECT_TRUE(InHeldList(true, Point(129, 119)));
    EXPECT_FALSE(InHeldList(false, Point(30, 40)));
    EXPECT_FALSE(InHeldList(true, Point(130, 40)));
    // The list is local, so the global pointer must not keep it after the test.
    SetMainScrollList(previous);
}

}  // namespace
