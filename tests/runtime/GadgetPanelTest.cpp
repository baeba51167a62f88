// The gadget panel base through a stand-in panel: a roll across the area's
// edge tells the target item, a roll inside it or a panel with an owner value
// tells nothing, a carried item silences rolls, and a command shows or hides
// every item of the panel's kind but the one the carried item came from.

#include "runtime/GadgetPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "screens/ScreenEvent.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

const Rect kPanelArea(100, 400, 300, 460);

// A panel of the inventory's kind whose roll target the test sets.
class StandInPanel final : public GadgetPanel {
public:
    StandInPanel(const Rect& bounds, int32_t ownerValue) : GadgetPanel(bounds, ownerValue) {}
    int32_t GetKind() const override { return kLowerGadgetPanelKind; }
    int32_t ItemKind() const override { return kInventoryItemKind; }
    RuntimeObject* RollTarget() override { return fTarget; }

    RuntimeObject* fTarget = nullptr;
};

class GadgetPanelTest : public testing::Test {
protected:
    // Rolls the panel and delivers what it posted.
    void Roll(StandInPanel& panel, const Point& previous, const Point& point, int32_t enter)
    {
        RollEvent roll(&panel, previous, point, enter);
        panel.OnRoll(roll, fWorld.fQueue);
        fWorld.Pump();
    }
    void Command(StandInPanel& panel, int32_t value)
    {
        CommandEvent command(value, &panel);
        panel.OnCommand(command, fWorld.fQueue);
        fWorld.Pump();
    }

    RuntimeWorld fWorld;
};

struct RollCase {
    const char* fName;
    int32_t fOwnerValue;
    int32_t fEnter;
    Point fPrevious;
    Point fPoint;
    // The command the target gets; none when empty.
    Trace fExpected;
};

class GadgetPanelRollTest : public GadgetPanelTest, public testing::WithParamInterface<RollCase> {};

TEST_P(GadgetPanelRollTest, OnlyACrossingOfTheEdgeTellsTheTarget)
{
    const RollCase& c = GetParam();
    StandInPanel panel(kPanelArea, c.fOwnerValue);
    FakeObject* const target = fWorld.Live(kInventoryItemKind, 7);
    panel.fTarget = target;
    fWorld.fTrace.clear();
    Roll(panel, c.fPrevious, c.fPoint, c.fEnter);
    EXPECT_EQ(fWorld.fTrace, c.fExpected);
    RollEvent roll(&panel, c.fPrevious, c.fPoint, c.fEnter);
    EXPECT_EQ(panel.RollCrossesArea(roll), !c.fExpected.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rolls, GadgetPanelRollTest,
    testing::Values(
        RollCase{"InFromOutside", 0, 1, Point(50, 50), Point(150, 420), {{"command 1", kInventoryItemKind, 7}}},
        RollCase{"InFromInside", 0, 1, Point(120, 410), Point(150, 420), {}},
        RollCase{"OutToOutside", 0, 0, Point(150, 420), Point(50, 50), {{"command 0", kInventoryItemKind, 7}}},
        RollCase{"OutToInside", 0, 0, Point(150, 420), Point(160, 430), {}},
        // The right and bottom edges lie outside the area.
        RollCase{"OutToTheRightEdge", 0, 0, Point(150, 420), Point(300, 420), {{"command 0", kInventoryItemKind, 7}}},
        RollCase{"InFromTheLeftEdge", 0, 1, Point(100, 400), Point(150, 420), {}},
        RollCase{"OwnerValueSet", 1, 1, Point(50, 50), Point(150, 420), {}}),
    [](const testing::TestParamInfo<RollCase>& info) { return std::string(info.param.fName); });

TEST_F(GadgetPanelTest, WhileAnItemIsCarriedRollsAreIgnoredEntirely)
{
    StandInPanel panel(kPanelArea, 0);
    FakeObject* const target = fWorld.Live(kInventoryItemKind, 7);
    panel.fTarget = target;
    fWorld.fQueue.PostAttach(new CarriedItem(target, 3));
    fWorld.Pump();
    RollEvent roll(&panel, Point(50, 50), Point(150, 420), 1);
    panel.OnRoll(roll, fWorld.fQueue);
    EXPECT_TRUE(fWorld.QueuedKinds().empty()) << "not even the pointer update";
}

TEST_F(GadgetPanelTest, ARollInAlsoAsksForThePointerUpdate)
{
    StandInPanel panel(kPanelArea, 0);
    RollEvent roll(&panel, Point(50, 50), Point(150, 420), 1);
    panel.OnRoll(roll, fWorld.fQueue);
    EXPECT_EQ(fWorld.QueuedKinds(), (std::vector<int32_t>{kPointTargetEvent})) << "no target: no command";
}

TEST_F(GadgetPanelTest, ACommandShowsOrHidesEveryItemOfTheKindOnly)
{
    StandInPanel panel(kPanelArea, 0);
    fWorld.Live(kInventoryItemKind, 1);
    fWorld.Live(kIdeaIconKind, 2);
    fWorld.Live(kInventoryItemKind, 3);
    for (const int32_t value : {1, 0}) {
        fWorld.fTrace.clear();
        Command(panel, value);
        const std::string command = "command " + std::to_string(value);
        EXPECT_EQ(fWorld.fTrace, (Trace{{command, kInventoryItemKind, 1}, {command, kInventoryItemKind, 3}}));
    }
}

TEST_F(GadgetPanelTest, HidingLeavesTheCarriedItemsSourceInView)
{
    StandInPanel panel(kPanelArea, 0);
    fWorld.Live(kInventoryItemKind, 1);
    FakeObject* const source = fWorld.Live(kInventoryItemKind, 2);
    fWorld.fQueue.PostAttach(new CarriedItem(source, 5));
    fWorld.Pump();
    fWorld.fTrace.clear();
    Command(panel, 0);
    EXPECT_EQ(fWorld.fTrace, (Trace{{"command 0", kInventoryItemKind, 1}}));
    fWorld.fTrace.clear();
    Command(panel, 1);
    EXPECT_EQ(fWorld.fTrace, (Trace{{"command 1", kInventoryItemKind, 1}, {"command 1", kInventoryItemKind, 2}}));
}

}  // namespace
