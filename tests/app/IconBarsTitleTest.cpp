// The icon bars on the test title: a new game makes the idea bar and the
// inventory bar; with the Inventory preference 'H' the inventory bar comes
// up when the pointer rolls onto it and goes when it rolls off, with 'V' it
// stays as it is.

#include <gtest/gtest.h>

#include "app/Preferences.h"
#include "runtime/GadgetPanel.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/ScreenEvent.h"
#include "tests/app/CalloutTitleFixture.h"

namespace KESTRO_UNITY_ID {

class IconBarsTitleTest : public CalloutTitleFixture, public testing::WithParamInterface<char> {
protected:
    void BeforeTheGameStarts() override { fApplication->Settings()->SetInventory(GetParam()); }

    // Moves the pointer from one point to another and runs the queue.
    void MovePointer(const Point& from, const Point& to)
    {
        fApplication->QueueInput(new MouseMoveEvent(nullptr, to, from));
        fApplication->FlushPendingInput();
        fApplication->ProcessEventQueue();
    }
    GadgetPanel* Bar(int32_t kind)
    {
        return dynamic_cast<GadgetPanel*>(fApplication->RuntimeObjects()->FirstOfKind(kind));
    }
};

TEST_P(IconBarsTitleTest, TheInventoryBarFollowsRollsInHAndStaysInV)
{
    GadgetPanel* const ideas = Bar(kUpperGadgetPanelKind);
    GadgetPanel* const inventory = Bar(kLowerGadgetPanelKind);
    ASSERT_NE(ideas, nullptr);
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(ideas->IsPinned(), 1);
    const bool follows = GetParam() == 'H';
    EXPECT_EQ(inventory->IsPinned(), follows ? 0 : 1);
    SetInventoryShownValue(1);
    inventory->SetState(0);

    MovePointer(Point(300, 200), Point(300, 450));
    EXPECT_EQ(inventory->GetState(), follows ? 1 : 0);
    MovePointer(Point(300, 450), Point(300, 200));
    EXPECT_EQ(inventory->GetState(), 0);
    inventory->SetState(1);
    MovePointer(Point(300, 200), Point(300, 450));
    MovePointer(Point(300, 450), Point(300, 200));
    EXPECT_EQ(inventory->GetState(), follows ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, IconBarsTitleTest, testing::Values('H', 'V'),
                         [](const testing::TestParamInfo<char>& info) { return std::string(1, info.param); });

}  // namespace
