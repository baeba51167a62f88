// The game paused behind a modal screen, on the application's own objects:
// both caption texts stop typing while the objects are paused and go on when
// they resume; the main menu's corner button first takes the item in hand
// back to a live inventory bar; and taking the interface items down leaves
// the inventory items in view, when they stay in view, unless the pointer is
// on the inventory bar.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/KVIcons.h"
#include "platform/Cursor.h"
#include "runtime/GameControl.h"
#include "runtime/IconBars.h"
#include "runtime/InventoryObjects.h"
#include "runtime/MenuCornerButton.h"
#include "runtime/RectangleObject.h"
#include "tests/app/CaptionFixture.h"

namespace KESTRO_UNITY_ID {

class PausedGameTest : public CaptionFixture {
protected:
    void TearDown() override
    {
        DestroyLiveObjects();
        ReleaseInventoryStatics();
        SetResumeAvailable(0);
        CaptionFixture::TearDown();
    }

    void Suspend(int32_t flag)
    {
        SuspendRuntimeObjects(*fApplication->RuntimeObjects(), flag, Queue());
        fApplication->ProcessEventQueue();
    }
    RuntimeObject* FirstLive(int32_t kind) { return fApplication->RuntimeObjects()->FirstOfKind(kind); }
    // The live inventory bar, shown.
    InventoryBar* ShownBar()
    {
        auto* const bar = Live(new InventoryBar(InventoryBar::Bounds(), 0));
        Queue().PostShowState(1, bar);
        fApplication->ProcessEventQueue();
        return bar;
    }
    InventoryListObject* LiveItem()
    {
        fIcons.emplace_back(new KVInventory(), kAdoptRef);
        return Live(new InventoryListObject(fIcons.back().Get()));
    }

    std::vector<ObjectRef<KVInventory>> fIcons;
};

TEST_F(PausedGameTest, BothCaptionTextsStopWhilePausedAndGoOnOneTickAfterTheResume)
{
    fPreferences.subliminal = true;
    Captions().SetActive(1);
    Subliminal().SetActive(1);
    Step(4500);
    ASSERT_EQ(Captions().GetCurrentId(), 4);
    ASSERT_FALSE(ShownText().empty());

    Suspend(1);
    for (CaptionText* caption : {fApplication->GetCaptionText(), fApplication->GetSecondCaptionText()}) {
        EXPECT_TRUE(caption->IsShowing());
        EXPECT_FALSE(caption->TickTimer().IsRunning()) << "no string and no flash behind the paused game";
    }
    Step(100);
    EXPECT_EQ(CaptionObject(), nullptr) << "the shown string goes";
    Step(13000);
    EXPECT_EQ(Captions().GetCurrentId(), 4);
    EXPECT_EQ(Subliminal().GetCurrentId(), -1);
    EXPECT_EQ(CaptionObject(), nullptr);

    Suspend(0);
    for (CaptionText* caption : {fApplication->GetCaptionText(), fApplication->GetSecondCaptionText()}) {
        EXPECT_TRUE(caption->TickTimer().IsRunning());
    }
    Step(4500);
    EXPECT_EQ(Captions().GetCurrentId(), 5);
    EXPECT_FALSE(ShownText().empty());
}

// With a live inventory bar the corner button returns the item in hand (and
// closes the panel that stands for it) before the menu comes; without one
// the item stays in hand.
class MenuOverItemInHandTest : public PausedGameTest, public testing::WithParamInterface<bool> {};

TEST_P(MenuOverItemInHandTest, TheCornerButtonReturnsTheItemInHandToALiveBar)
{
    const bool withBar = GetParam();
    if (withBar) ShownBar();
    InventoryListObject* const item = LiveItem();
    Live(new PlainRectangleObject());
    auto* const icon = static_cast<KVInventory*>(item->Definition());
    SetHeldIcon(icon, Queue());
    fApplication->ProcessEventQueue();
    auto* const button = Live(new MenuCornerButton());

    MouseDownEvent click(button, Point(600, 10));
    button->OnMouseClick(click, Queue());
    fApplication->ProcessEventQueue();

    EXPECT_NE(FirstLive(kMainMenuKind), nullptr);
    EXPECT_TRUE(IsResumeAvailable());
    EXPECT_EQ(GetHeldIcon(), withBar ? nullptr : icon);
    EXPECT_EQ(FirstLive(kRectangleKind) == nullptr, withBar) << "the panel of the item in hand";
}

INSTANTIATE_TEST_SUITE_P(Bar, MenuOverItemInHandTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithABar" : "WithoutABar");
                         });

// Which items the hiding of the interface items takes away, by the Inventory
// preference and where the pointer stands.
struct ItemsDownCase {
    const char* name;
    char mode;
    bool withBar;
    Point pointer;
    bool inventoryHidden;
};

class ItemsDownTest : public PausedGameTest, public testing::WithParamInterface<ItemsDownCase> {};

TEST_P(ItemsDownTest, InventoryItemsInViewGoOnlyWithThePointerOnTheBar)
{
    const ItemsDownCase& c = GetParam();
    fApplication->Settings()->SetInventory(c.mode);
    if (c.withBar) ShownBar();
    InventoryListObject* const item = LiveItem();
    RuntimeObject* const view = LiveFake(kViewKind);
    ASSERT_TRUE(SetCursorScreenPosition(c.pointer));
    ASSERT_EQ(CurrentRuntimeContext().PointerPosition(), c.pointer);

    const uint32_t before = Queue().Count();
    fApplication->RuntimeObjects()->SetItemsShown(false, Queue());
    std::vector<RuntimeObject*> hidden;
    for (uint32_t index = before; index < Queue().Count(); ++index) {
        ScreenEvent* const event = Queue().EventAt(static_cast<int32_t>(index));
        if (event->GetKind() == kElementEvent && event->Value() == 1) hidden.push_back(event->GetTarget());
    }
    fApplication->ProcessEventQueue();

    EXPECT_NE(std::find(hidden.begin(), hidden.end(), view), hidden.end()) << "the other kinds always go";
    EXPECT_EQ(std::find(hidden.begin(), hidden.end(), item) != hidden.end(), c.inventoryHidden);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ItemsDownTest,
    testing::Values(ItemsDownCase{"HiddenInventoryPointerAbove", 'H', true, Point(320, 200), true},
                    ItemsDownCase{"HiddenInventoryNoBar", 'H', false, Point(320, 200), true},
                    ItemsDownCase{"InViewPointerOnTheBar", 'V', true, Point(320, 450), true},
                    ItemsDownCase{"InViewPointerAbove", 'V', true, Point(320, 200), false},
                    ItemsDownCase{"InViewNoBar", 'V', false, Point(320, 450), false}),
    [](const testing::TestParamInfo<ItemsDownCase>& info) { return std::string(info.param.name); });

}  // namespace KESTRO_UNITY_ID
