// A gadget icon clicked on the test title, in a new game: the flashlight's
// icon in the workshop puts the flashlight in hand and opens its panel, and
// two seconds later a character reacts with its slot-2 asset; the smith
// reacts, or the clerk when the smith is switched off. The inventory
// button's put-away takes a reaction still to come back, and so does the end
// of the hold it starts, for one scheduled meanwhile; the put-back keeps
// a pinned inventory bar up; with the items in view the put-away frames them
// instead of showing them again; and the viewfinder's click passes over the
// smith, who has no click of his own, to the clerk.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "content/KVCharView.h"
#include "content/KVIcons.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "gadgets/HandheldGadgets.h"
#include "gadgets/ViewfinderPanel.h"
#include "runtime/FlashlightPanel.h"
#include "runtime/IconBars.h"
#include "runtime/InventoryObjects.h"
#include "runtime/Kind4Object.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "tests/app/CalloutTitleFixture.h"
#include "tests/app/LiveFakes.h"

namespace KESTRO_UNITY_ID {

// The title's workshop: its view, its first character, the flashlight's
// icon and the two characters' slot-2 reactions.
constexpr int32_t kWorkshopView = 120022;
constexpr int32_t kSmith = 120025;
constexpr int32_t kFlashlightIcon = 120040;
constexpr int32_t kSmithFlinch = 120031;
constexpr int32_t kClerkFlinch = 120038;
constexpr int32_t kFlashlightValue = 8;

struct ReactionCase {
    const char* name;
    bool smithEnabled;
    int32_t reaction;
};

class GadgetClickTitleTest : public CalloutTitleFixture, public testing::WithParamInterface<ReactionCase> {
protected:
    void SetUp() override
    {
        CalloutTitleFixture::SetUp();
        if (HasFatalFailure()) return;
        fInHand = ObjectRef<KVVariable>(new KVVariable(), kAdoptRef);
        fInHand->SetInteger(0);
        RegisterCurrentInventoryVariable(fInHand.Get());
    }
    void TearDown() override
    {
        if (fApplication != nullptr && fApplication->RuntimeObjects() != nullptr) DestroyLiveObjects();
        ReleaseInventoryStatics();
        RegisterCurrentInventoryVariable(nullptr);
        fInHand = ObjectRef<KVVariable>();
        CalloutTitleFixture::TearDown();
    }

    void Run(RuntimeObject* target, bool attach)
    {
        EventQueue& queue = *fApplication->RunQueue();
        if (attach) {
            queue.PostAttach(target);
        } else {
            queue.PostMouseDown(Point(20, 440), target);
        }
        fApplication->ProcessEventQueue();
    }
    // The assets of the live players, in list order.
    std::vector<int32_t> PlayedAssets()
    {
        std::vector<int32_t> assets;
        for (RuntimeObject* player : fApplication->RuntimeObjects()->Snapshot(kAssetPlayerKind)) {
            assets.push_back(player->AssetId());
        }
        return assets;
    }
    bool Plays(int32_t asset)
    {
        const std::vector<int32_t> assets = PlayedAssets();
        return std::find(assets.begin(), assets.end(), asset) != assets.end();
    }
    void Turn(uint32_t milliseconds)
    {
        fApplication->WaitFor(milliseconds);
        fApplication->OnIdle();
        fApplication->ProcessEventQueue();
    }

    // The workshop in view and the flashlight's item live; answers the item.
    InventoryListObject* EnterWorkshop()
    {
        ObjectRef<KVView> workshop = FindContent<KVView>(kWorkshopView);
        EXPECT_FALSE(workshop.IsNull());
        if (workshop.IsNull()) return nullptr;
        Run(new Kind4Object(workshop.Get(), nullptr, Rect(), Point()), true);
        ObjectRef<KVInventory> icon = FindContent<KVInventory>(kFlashlightIcon);
        EXPECT_FALSE(icon.IsNull());
        if (icon.IsNull()) return nullptr;
        auto* const item = new InventoryListObject(icon.Get());
        Run(item, true);
        return item;
    }
    // The live inventory bar, or a new one, shown.
    GadgetPanel* ShownBar()
    {
        GadgetPanel* bar = LiveInventoryBar();
        if (bar == nullptr) {
            bar = new InventoryBar(InventoryBar::Bounds(), 0);
            Run(bar, true);
        }
        fApplication->RunQueue()->PostShowState(1, bar);
        fApplication->ProcessEventQueue();
        return bar;
    }
    template <class Post>
    void Queued(const Post& post)
    {
        post(*fApplication->RunQueue());
        fApplication->ProcessEventQueue();
    }

    ObjectRef<KVVariable> fInHand;
    // What the recording objects saw; they may outlive a failed test's body.
    runtime_fixtures::Trace fTrace;
};

TEST_P(GadgetClickTitleTest, TheIconPutsTheGadgetInHandOpensItsPanelAndACharacterReacts)
{
    const ReactionCase& c = GetParam();
    if (!c.smithEnabled) {
        EnabledEntry* const smith = fApplication->EnabledTable()->FindEntry(KVCharView::kClassId, kSmith);
        ASSERT_NE(smith, nullptr);
        smith->SetEnabled(false);
    }
    ObjectRef<KVView> workshop = FindContent<KVView>(kWorkshopView);
    ASSERT_FALSE(workshop.IsNull());
    Run(new Kind4Object(workshop.Get(), nullptr, Rect(), Point()), true);
    ObjectRef<KVInventory> icon = FindContent<KVInventory>(kFlashlightIcon);
    ASSERT_FALSE(icon.IsNull());
    auto* const item = new InventoryListObject(icon.Get());
    Run(item, true);

    Run(item, false);
    EXPECT_EQ(GetCurrentInventoryValue(), kFlashlightValue) << "the flashlight is in hand";
    EXPECT_NE(dynamic_cast<FlashlightPanel*>(fApplication->RuntimeObjects()->FirstOfKind(kRectangleKind)), nullptr)
        << "its panel is open";
    EXPECT_FALSE(Plays(kSmithFlinch) || Plays(kClerkFlinch));

    Turn(1999);
    EXPECT_FALSE(Plays(kSmithFlinch) || Plays(kClerkFlinch)) << "no reaction before two seconds";
    Turn(1);
    EXPECT_TRUE(Plays(c.reaction));
    EXPECT_FALSE(Plays(c.reaction == kSmithFlinch ? kClerkFlinch : kSmithFlinch)) << "one character reacts";
}

INSTANTIATE_TEST_SUITE_P(Characters, GadgetClickTitleTest,
                         testing::Values(ReactionCase{"TheSmith", true, kSmithFlinch},
                                         ReactionCase{"TheClerkWithTheSmithOff", false, kClerkFlinch}),
                         [](const testing::TestParamInfo<ReactionCase>& info) { return std::string(info.param.name); });

TEST_F(GadgetClickTitleTest, ThePutAwayTakesBackTheReactionStillToCome)
{
    InventoryListObject* const item = EnterWorkshop();
    ASSERT_NE(item, nullptr);
    Run(item, false);
    ASSERT_EQ(GetCurrentInventoryValue(), kFlashlightValue);
    Turn(1000);
    Queued([](EventQueue& queue) { PutAllAway(kPutAwayShownValue, queue); });
    Turn(1000);
    Turn(1000);
    EXPECT_FALSE(Plays(kSmithFlinch) || Plays(kClerkFlinch)) << "nobody reacts to a flashlight put away";
}

// A reaction scheduled while the put-away holds the background sounds, under
// an interface layout, is taken back when the last layout goes and the hold
// ends with it.
TEST_F(GadgetClickTitleTest, TheEndOfTheHoldTakesBackAReactionScheduledDuringIt)
{
    InventoryListObject* const item = EnterWorkshop();
    ASSERT_NE(item, nullptr);
    RuntimeObject* const layout = MakeLiveFake(*fApplication, fTrace, kInterfaceLayoutKind, 1);
    Queued([](EventQueue& queue) { PutAllAway(kPutAwayShownValue, queue); });
    ASSERT_TRUE(fApplication->Holds().IsHoldSwitchOn());

    Run(item, false);
    ASSERT_EQ(GetCurrentInventoryValue(), kFlashlightValue);
    Turn(1000);
    EXPECT_TRUE(fApplication->Holds().IsHoldSwitchOn()) << "the layout is still up";
    Queued([layout](EventQueue& queue) { queue.PostDetach(layout); });
    EXPECT_FALSE(fApplication->Holds().IsHoldSwitchOn());
    Turn(1000);
    Turn(1000);
    EXPECT_FALSE(Plays(kSmithFlinch) || Plays(kClerkFlinch)) << "the reaction went with the hold";
}

TEST_F(GadgetClickTitleTest, ThePutBackKeepsAPinnedBarUp)
{
    InventoryListObject* const item = EnterWorkshop();
    ASSERT_NE(item, nullptr);
    GadgetPanel* const bar = ShownBar();
    bar->SetPinned(1);
    ASSERT_EQ(fApplication->Settings()->InventoryMode(), 'H');

    Run(item, false);
    EXPECT_EQ(GetCurrentInventoryValue(), kFlashlightValue);
    EXPECT_EQ(bar->GetState(), 1) << "the evidence kit holds the bar open";

    bar->SetPinned(0);
    Queued([](EventQueue& queue) { PutBackHeldObject(1, queue); });
    EXPECT_EQ(bar->GetState(), 0) << "an unpinned bar goes";
}

TEST_F(GadgetClickTitleTest, WithTheItemsInViewThePutAwayFramesThemInTheLayoutGrey)
{
    fApplication->Settings()->SetInventory('V');
    InventoryListObject* const item = EnterWorkshop();
    ASSERT_NE(item, nullptr);
    ShownBar();
    std::vector<std::pair<int32_t, int32_t>> delivered;
    fApplication->SetDispatchObserver([&delivered, item](ScreenEvent& event) {
        if (event.GetTarget() == item) delivered.emplace_back(event.GetKind(), event.Value());
    });
    Queued([](EventQueue& queue) { PutAllAway(3, queue); });
    fApplication->SetDispatchObserver(nullptr);

    EXPECT_NE(std::find(delivered.begin(), delivered.end(), std::pair(int32_t{kElementEvent}, 0)), delivered.end())
        << "framed";
    EXPECT_EQ(std::find(delivered.begin(), delivered.end(), std::pair(int32_t{kCommandEvent}, 1)), delivered.end())
        << "not shown again";
}

TEST_F(GadgetClickTitleTest, TheViewfindersClickGoesToTheFirstCharacterWithAClickOfItsOwn)
{
    ASSERT_NE(EnterWorkshop(), nullptr);
    ObjectRef<KVVariable> clicks;
    ObjectSelection variables = SelectClass(KVVariable::kClassId, fApplication->Database());
    while (CNeoPersist* const found = variables.NextObject()) {
        ObjectRef<KVVariable> variable(static_cast<KVVariable*>(found), kAdoptRef);
        if (std::string(variable->GetName().Text()) == "ClerkClicks") clicks = variable;
    }
    ASSERT_FALSE(clicks.IsNull());
    ASSERT_EQ(clicks->GetInteger(), 0);
    auto* const panel = new ViewfinderPanel(1);
    Run(panel, true);
    // The frame over the smith's right edge and the clerk's left edge.
    const Rect over(151, 160, 401, 310);
    const ElementEntry* const picture = panel->Stage()->CurrentEntry();
    ASSERT_NE(picture, nullptr);
    picture->fElement->SetBounds(over);
    ASSERT_EQ(panel->Frame(), over);

    Queued([panel](EventQueue& queue) { queue.PostMouseDown(Point(320, 200), panel); });
    EXPECT_EQ(clicks->GetInteger(), 1) << "the smith has no click; the clerk's runs once";
}

}  // namespace
