// The icon bars on the test title: a new game makes the idea bar and the
// inventory bar; with the Inventory preference 'H' the inventory bar comes
// up when the pointer rolls onto it and goes when it rolls off, with 'V' it
// stays as it is, and a change of the preference reaches the live bar; a new
// item opens the closed bar for a while.

#include <gtest/gtest.h>

#include "content/KVAction.h"
#include "content/KVEnabled.h"
#include "content/KVIcons.h"
#include "runtime/ActionRunner.h"
#include "runtime/GadgetPanel.h"
#include "runtime/InventoryObjects.h"
#include "runtime/MainMenuScreen.h"
#include "runtime/Preferences.h"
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

// The Inventory preference changed on the options screen reaches the bar the
// game made before, as the game resumes: pinned with 'V', following the
// pointer with 'H'.
class InventoryChangeTest : public IconBarsTitleTest {};

TEST_P(InventoryChangeTest, TheResumedGameTakesTheOtherPresentationOnTheLiveBar)
{
    GadgetPanel* const inventory = Bar(kLowerGadgetPanelKind);
    ASSERT_NE(inventory, nullptr);
    const char changed = GetParam() == 'H' ? 'V' : 'H';
    fApplication->Settings()->SetInventory(changed);
    ASSERT_TRUE(CurrentMainMenuServices().fApplyPreferences);
    CurrentMainMenuServices().fApplyPreferences();
    fApplication->ProcessEventQueue();
    SetInventoryShownValue(1);
    inventory->SetState(1);

    MovePointer(Point(300, 200), Point(300, 450));
    MovePointer(Point(300, 450), Point(300, 200));
    EXPECT_EQ(inventory->GetState(), changed == 'H' ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, InventoryChangeTest, testing::Values('H', 'V'),
                         [](const testing::TestParamInfo<char>& info) { return std::string(1, info.param); });

// An item enabled while the bar is closed: the bar opens at once, the item
// comes into it half a second later and the bar closes a second after that.
// Into an open bar the item comes at once and the bar stays open.
class ArrivingItemTest : public IconBarsTitleTest {
protected:
    // Runs the enable action of the key's record, switching the key on or off.
    void SwitchKey(bool on)
    {
        ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
        action->SetEnableRecordId(fKeyRecord);
        action->SetEnable(on);
        auto* const runner = new ActionRunner();
        runner->SetAction(action.Get());
        fApplication->RunQueue()->PostAttach(runner);
        fApplication->ProcessEventQueue();
    }
    void Turn(uint32_t milliseconds)
    {
        fApplication->WaitFor(milliseconds);
        fApplication->OnIdle();
        fApplication->ProcessEventQueue();
    }
    // The live key item's state word; -1 while none lives.
    int32_t KeyState()
    {
        for (RuntimeObject* item : fApplication->RuntimeObjects()->Snapshot(kInventoryItemKind)) {
            if (item->GetObjectId() == fKey) return item->GetState();
        }
        return -1;
    }

    int32_t fKeyRecord = 0;
    int32_t fKey = 0;
};

TEST_P(ArrivingItemTest, TheClosedBarOpensForTheItemAndClosesAfterIt)
{
    ObjectSelection records = SelectClass(KVEnabled::kClassId, fApplication->Database());
    while (CNeoPersist* const found = records.NextObject()) {
        ObjectRef<KVEnabled> record(static_cast<KVEnabled*>(found), kAdoptRef);
        if (record->GetTargetClass() != KVInventory::kClassId || !record->IsEnabled()) continue;
        fKeyRecord = record->fID;
        fKey = record->GetTargetId();
    }
    ASSERT_NE(fKeyRecord, 0);
    GadgetPanel* const bar = Bar(kLowerGadgetPanelKind);
    ASSERT_NE(bar, nullptr);
    fApplication->RunQueue()->PostShowState(0, bar);
    fApplication->ProcessEventQueue();
    SwitchKey(false);
    ASSERT_EQ(KeyState(), -1);
    ASSERT_TRUE(bar->IsShown()) << "the bar lives: its flag stays up while it is closed";
    ASSERT_EQ(bar->GetState(), 0);

    SwitchKey(true);
    EXPECT_EQ(bar->GetState(), 1) << "the bar opens at once";
    EXPECT_EQ(KeyState(), -1);
    Turn(499);
    EXPECT_EQ(KeyState(), -1);
    Turn(1);
    EXPECT_EQ(KeyState(), 1) << "half a second later the key is in the bar";
    Turn(999);
    EXPECT_EQ(bar->GetState(), 1);
    Turn(1);
    EXPECT_EQ(bar->GetState(), 0) << "a second after that the bar closes";

    SwitchKey(false);
    fApplication->RunQueue()->PostShowState(1, bar);
    fApplication->ProcessEventQueue();
    SwitchKey(true);
    EXPECT_EQ(KeyState(), 1) << "an open bar shows the key at once";
    Turn(2000);
    EXPECT_EQ(bar->GetState(), 1);
}

INSTANTIATE_TEST_SUITE_P(Hidden, ArrivingItemTest, testing::Values('H'),
                         [](const testing::TestParamInfo<char>& info) { return std::string(1, info.param); });

}  // namespace
