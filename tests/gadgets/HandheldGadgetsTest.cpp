// The hand-held gadgets over stored characters: a gadget click as a table of
// the value in hand, the special view and the characters in view (which
// panel opens, whether the open one closes, which reaction follows two
// seconds later on the manual clock), and the inventory button's put-away.

#include "gadgets/HandheldGadgets.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/DefaultPreferences.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVEnabled.h"
#include "content/KVIcons.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "gadgets/ViewfinderPanel.h"
#include "runtime/ActionRunner.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/CharacterObject.h"
#include "runtime/FlashlightPanel.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/StateOverlay.h"
#include "runtime/TimerHandOver.h"
#include "screens/BinocularPanel.h"
#include "screens/EnabledTable.h"
#include "screens/EventHolds.h"
#include "screens/ScreenManager.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/platform/PlatformTestHost.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// Gives fixed answers where the code under test asks for preferences. None of these tests changes
// fMode, so they all run with 'H'.
class GadgetPreferences final : public DefaultPreferences {
public:
    bool SkipIntro() const override { return true; }
    char SaveGameOnExit() const override { return 'N'; }
    char InventoryMode() const override { return fMode; }

    char fMode = 'H';
};

// What the click queued: the panels it activated and the kinds of the
// objects it showed (0) or took down.
struct Posted {
    std::vector<std::string> fActivated;
    // Kinds are listed in the order the events were queued, which the comparisons in the tests
    // depend on.
    std::vector<int32_t> fDetachedKinds;
    std::vector<int32_t> fHiddenKinds;
};

// Two character views, each with a pending first conversation whose fourth
// asset list gives reaction slots 2 and 3.
class GadgetTest : public WorldFixture {
protected:
    // The characters are made before the world because they are stored content, linked by id in
    // the database. The world holds only the live objects, and its context borrows pointers to
    // members of this fixture.
    GadgetTest()
    {
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        for (Character& character : fCharacters) MakeCharacter(character);
        fWorld = std::make_unique<RuntimeWorld>();
        fWorld->fContext.fPreferences = &fPreferences;
        fWorld->fContext.fTimerHandOver = &fHandOver;
        fWorld->fContext.fEnabledTable = &fEnabled;
        fWorld->fContext.fScreenManager = &fScreen;
        fSpecialView = ObjectRef<KVVariable>(new KVVariable(), kAdoptRef);
        fScreen.RegisterSpecialViewVariable(fSpecialView.Get());
    }
    ~GadgetTest() override
    {
        // Must come first: it reads the queue inside fWorld and destroys objects that were posted
        // but never entered the table.
        TakePosted();
        // The registered variables are reached through a global, so the special view is taken out
        // here to keep it from reaching the next test.
        TheRegisteredVariables().Hold(RegisteredVariables::kSpecialView, nullptr);
        ReleaseInventoryStatics();
        // Reset by hand so that the live objects go before the enabled table is unloaded, not
        // afterwards as the member order alone would give.
        fWorld.reset();
        fEnabled.Unload();
    }

    // Keeps references to the parts a test later recognises by address, so a posted player or
    // runner can be traced back to its character.
    struct Character {
        ObjectRef<KVCharView> fView;
        ObjectRef<KVConversation> fConversation;
        ObjectRef<KVAssetRef> fSlot2;
        ObjectRef<KVAssetRef> fSlot3;
        // What a click on the character runs.
        ObjectRef<KVAction> fClickAction;
    };

    // Builds from the innermost object outwards. Parents refer to children by id, and a list can
    // name its id only once Add has stored it.
    void MakeCharacter(Character& character)
    {
        ObjectRef<KVAssetRefList> assets = Add(new KVAssetRefList());
        for (int index = 0; index < 4; ++index) {
            ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
            assets->Items().Add(*asset.Get());
            // A slot number is the zero-based position in this list, so slots 2 and 3 are the
            // third and fourth assets.
            if (index == 2) character.fSlot2 = asset;
            if (index == 3) character.fSlot3 = asset;
        }
        character.fConversation = Add(new KVConversation());
        character.fConversation->SetFourthAssetListId(static_cast<uint32_t>(assets->fID));
        character.fConversation->SetCounted(0);
        ObjectRef<KVConversationList> list = Add(new KVConversationList());
        list->Items().Add(*character.fConversation.Get());
        character.fClickAction = Add(new KVAction());
        ObjectRef<KVActionList> actions = Add(new KVActionList());
        actions->Items().Add(*character.fClickAction.Get());
        // The click is wired as view, trigger list, trigger, action list, action. Describe knows
        // the character by the action at the end of that chain.
        ObjectRef<KVTrigger> click = Add(new KVTrigger());
        click->SetEventType(KVTrigger::kMouseClick);
        click->SetActionListId(actions->fID);
        ObjectRef<KVTriggerList> triggers = Add(new KVTriggerList());
        triggers->Items().Add(*click.Get());
        character.fView = Add(new KVCharView());
        character.fView->SetConversationListId(static_cast<uint32_t>(list->fID));
        character.fView->SetTriggerListId(static_cast<uint32_t>(triggers->fID));
        // Both characters get the same bounds and so overlap completely, which the viewfinder test
        // needs in order to show that the first one alone is hit.
        character.fView->SetBounds(IdRect(Rect(100, 200, 140, 260), 0));
    }

    // Both conversations wait; the first character view is enabled or not.
    // Once per test.
    void LoadEnabled(bool firstEnabled)
    {
        // Three records are written, and the second character's view has none. With the first view
        // disabled, reactions pass to that second character.
        const std::vector<std::pair<CNeoPersist*, bool>> flags = {
            {fCharacters[0].fConversation.Get(), false},
            {fCharacters[1].fConversation.Get(), false},
            {fCharacters[0].fView.Get(), firstEnabled}};
        for (const auto& [object, flag] : flags) {
            ObjectRef<KVEnabled> record(new KVEnabled(), kAdoptRef);
            fDatabase->StateStore().AddObject(record.Get(), 1, 0);
            // A record finds its object by class and id together, not by pointer, so both have to
            // be filled in.
            record->fTargetClass = static_cast<uint8_t>(object->ClassId());
            record->fTargetId = object->fID;
            record->SetEnabled(flag);
        }
        // A failed assertion here leaves this helper only, and the calling test would run on.
        ASSERT_TRUE(fEnabled.Load(fDatabase.get()));
    }

    // Both characters live in view, first to last, their slots filled.
    void CharactersInView()
    {
        for (Character& character : fCharacters) {
            // Handed to the world's table, and the tests neither keep nor delete the pointer.
            auto* const live = new CharacterObject(character.fView.Get(), false);
            live->RefreshConversationPointers(character.fView.Get());
            // The order of adding decides who counts as the first character in view, so character
            // 1 has to go in before character 2.
            fWorld->fTable.Add(live);
        }
    }

    // The current-inventory variable, registered with the default, holding
    // the value.
    void InventoryValue(int32_t defaultValue, int32_t value)
    {
        fInventory = ObjectRef<KVVariable>(new KVVariable(), kAdoptRef);
        // Set before registering, because the value held at that moment becomes the default. Only
        // afterwards is the value in hand set, so InventoryValue(13, 5) means a default of 13 with
        // 5 in hand.
        fInventory->SetInteger(defaultValue);
        RegisterCurrentInventoryVariable(fInventory.Get());
        SetCurrentInventoryValue(value);
    }

    // A live panel of kind 24 standing for the gadget open before.
    FakeObject* OpenPanel(int32_t state)
    {
        FakeObject* const panel = fWorld->Make(kRectangleKind, 77);
        // State 1, which all callers pass, makes the panel count as shown, so closing it has to
        // queue a hide command as well as a deactivation.
        panel->SetState(state);
        fWorld->fTable.Add(panel);
        return panel;
    }

    // Describes and empties the queue; objects posted and never delivered go
    // with their events.
    Posted TakePosted()
    {
        Posted posted;
        // Collected first and destroyed after the queue is emptied, because until then the events
        // still point to these objects.
        std::vector<RuntimeObject*> unposted;
        EventQueue& queue = fWorld->fQueue;
        for (uint32_t index = 0; index < queue.Count(); ++index) {
            ScreenEvent* const event = queue.EventAt(static_cast<int32_t>(index));
            RuntimeObject* const target = event->GetTarget();
            if (target == nullptr) continue;
            // An activation counts only if its target is not yet in the table. An object that is
            // already live belongs to the table and must not be destroyed below.
            if (event->GetKind() == kActivationEvent && !fWorld->fTable.Contains(target)) {
                posted.fActivated.push_back(Describe(*target));
                unposted.push_back(target);
            }
            if (event->GetKind() == kDeactivationEvent) posted.fDetachedKinds.push_back(target->GetKind());
            // A command event with value 0 hides its target. Commands with other values are left
            // out of the result.
            if (event->GetKind() == kCommandEvent && event->Value() == 0) {
                posted.fHiddenKinds.push_back(target->GetKind());
            }
        }
        queue.DeleteAll();
        for (RuntimeObject* const object : unposted) object->Destroy();
        return posted;
    }

    // A panel by its class (a viewfinder with its armed flag, binoculars with
    // their style), a player by the character slot it plays.
    std::string Describe(RuntimeObject& object)
    {
        if (auto* const viewfinder = dynamic_cast<ViewfinderPanel*>(&object)) {
            return viewfinder->IsArmed() ? "viewfinder armed" : "viewfinder unarmed";
        }
        if (auto* const binoculars = dynamic_cast<BinocularPanel*>(&object)) {
            return "binoculars " + std::to_string(binoculars->Style());
        }
        if (dynamic_cast<FlashlightPanel*>(&object) != nullptr) return "flashlight";
        if (dynamic_cast<StateOverlay*>(&object) != nullptr) return "gun";
        if (dynamic_cast<NightVisionPanel*>(&object) != nullptr) return "night vision";
        if (dynamic_cast<PlainRectangleObject*>(&object) != nullptr) return "plain rectangle";
        if (auto* const runner = dynamic_cast<ActionRunner*>(&object)) {
            for (size_t index = 0; index < fCharacters.size(); ++index) {
                // Compared by address: the runner has to carry the very action made for that
                // character, not an equal one.
                if (runner->GetAction() == fCharacters[index].fClickAction.Get()) {
                    return "character " + std::to_string(index + 1) + " clicked";
                }
            }
            return "runner";
        }
        if (auto* const player = dynamic_cast<AssetPlayerObject*>(&object)) {
            for (size_t index = 0; index < fCharacters.size(); ++index) {
                const std::string who = "character " + std::to_string(index + 1);
                if (player->Asset() == fCharacters[index].fSlot2.Get()) return who + " slot 2";
                if (player->Asset() == fCharacters[index].fSlot3.Get()) return who + " slot 3";
            }
            return "player";
        }
        // An object of an unforeseen class still gets a text with its kind, so it fails a
        // comparison visibly instead of going unnoticed.
        return "kind " + std::to_string(object.GetKind());
    }

    // What the reaction timers hand over once the time has passed.
    std::vector<std::string> ReactionsAfter(uint32_t milliseconds)
    {
        // Moving the clock makes a timer due but does not fill the queue; the hand-over has to be
        // serviced before there is anything to take. Time adds up over calls, so the delay less
        // one followed by 1 reaches the full delay.
        fHost.Timers().Advance(milliseconds);
        fHandOver.ServiceWaitTable(fWorld->fQueue);
        return TakePosted().fActivated;
    }

    // Declared first, so the timers exist before the other members of this class and are destroyed
    // after them.
    PlatformTestHost fHost;
    TimerHandOver fHandOver;
    GadgetPreferences fPreferences;
    EnabledTable fEnabled;
    ScreenManager fScreen;
    std::array<Character, 2> fCharacters;
    ObjectRef<KVVariable> fInventory;
    ObjectRef<KVVariable> fSpecialView;
    std::unique_ptr<RuntimeWorld> fWorld;
};

// The value is what the clicked gadget stands for, while inHand is what the inventory holds before
// the click. A special view of 0 means the ordinary view.
struct ClickCase {
    const char* name;
    Gadget gadget;
    int32_t value;
    int32_t defaultValue;
    int32_t inHand;
    int32_t specialView;
    bool firstEnabled;
    std::vector<std::string> opened;
    bool closesOpenPanel;
    std::vector<std::string> reactions;
};

class GadgetClickTest : public GadgetTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(GadgetClickTest, OpensItsPanelClosesTheLastAndReactsTwoSecondsLater)
{
    const ClickCase& c = GetParam();
    LoadEnabled(c.firstEnabled);
    CharactersInView();
    InventoryValue(c.defaultValue, c.inHand);
    fSpecialView->SetInteger(c.specialView);
    OpenPanel(1);

    GadgetClick(c.gadget, c.value, fWorld->fQueue);

    // Taken before the clock moves, because reactions arrive in the same queue and would mix with
    // the panels the click opened.
    const Posted posted = TakePosted();
    EXPECT_EQ(posted.fActivated, c.opened);
    const std::vector<int32_t> closed =
        c.closesOpenPanel ? std::vector<int32_t>{kRectangleKind} : std::vector<int32_t>{};
    EXPECT_EQ(posted.fDetachedKinds, closed);
    EXPECT_EQ(posted.fHiddenKinds, closed) << "a shown panel is hidden before it goes";
    // The new value is stored even when it is the default and opens no panel.
    EXPECT_EQ(GetCurrentInventoryValue(), c.value);
    // One millisecond short of the delay nothing may have come. The next call adds the missing
    // one, which pins the delay exactly.
    EXPECT_EQ(ReactionsAfter(kGadgetReactionDelayMs - 1), std::vector<std::string>{});
    EXPECT_EQ(ReactionsAfter(1), c.reactions);
}

using Texts = std::vector<std::string>;

// Clicking the value already in hand does nothing at all. A change to the default, 13 over 5,
// closes the old panel and still reacts, but opens none. The reaction depends on more than the
// value: 8 gives slot 2 for the flashlight and nothing for the gun, and 2 gives slot 2 for the
// camera except in a special view. Value 4 has no slot, so night vision brings no reaction even
// with both characters present.
INSTANTIATE_TEST_SUITE_P(
    Values, GadgetClickTest,
    testing::Values(
        ClickCase{"SameValueTwice", Gadget::kFlashlight, 8, 0, 8, 0, true, {}, false, {}},
        ClickCase{"FlashlightReactsInSlot2", Gadget::kFlashlight, 8, 0, 5, 0, true, {"flashlight"}, true,
                  {"character 1 slot 2"}},
        ClickCase{"FirstCharacterDisabled", Gadget::kFlashlight, 8, 0, 5, 0, false, {"flashlight"}, true,
                  {"character 2 slot 2"}},
        ClickCase{"DefaultValueOpensNothingButReacts", Gadget::kNightVision, 13, 13, 5, 0, true, {}, true,
                  {"character 1 slot 3"}},
        ClickCase{"NightVision", Gadget::kNightVision, 4, 0, 0, 0, true, {"night vision"}, true, {}},
        ClickCase{"CameraArmed", Gadget::kCamera, 2, 0, 0, 0, true, {"viewfinder armed"}, true,
                  {"character 1 slot 2"}},
        ClickCase{"CameraInSpecialView", Gadget::kCamera, 2, 0, 0, 1, true, {"viewfinder unarmed"}, true, {}},
        ClickCase{"Gun", Gadget::kGun, 8, 0, 0, 0, true, {"gun"}, true, {}},
        ClickCase{"BinocularsOrdinaryView", Gadget::kBinoculars, 2, 0, 0, 0, true, {"binoculars 0"}, true,
                  {"character 1 slot 2"}},
        ClickCase{"BinocularsPlainSpecialView", Gadget::kBinoculars, 2, 0, 0, 1228, true, {"binoculars 1"}, true,
                  {}}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST(GadgetReactionSlotTest, TwoAndEightUseSlot2ThirteenSlot3)
{
    EXPECT_EQ(GadgetReactionSlot(2), 2);
    EXPECT_EQ(GadgetReactionSlot(8), 2);
    EXPECT_EQ(GadgetReactionSlot(13), 3);
    // A result of -1 means the value has no reaction slot, so nothing is scheduled for it.
    EXPECT_EQ(GadgetReactionSlot(4), -1);
    EXPECT_EQ(GadgetReactionSlot(0), -1);
}

// The inventory's own click: the open panel goes, the value is stored, and a
// plain rectangle stands for a value other than the default; the current
// value changes nothing, and no character reacts.
TEST_F(GadgetTest, TheInventorysClickSwitchesTheValueBehindAPlainRectangle)
{
    LoadEnabled(true);
    CharactersInView();
    InventoryValue(0, 5);
    OpenPanel(1);

    // The value is already 5, so the call returns without closing the open panel.
    SwitchInventoryItem(5, fWorld->fQueue);
    Posted posted = TakePosted();
    EXPECT_EQ(posted.fActivated, std::vector<std::string>{});
    EXPECT_EQ(posted.fDetachedKinds, std::vector<int32_t>{});

    SwitchInventoryItem(2, fWorld->fQueue);
    posted = TakePosted();
    EXPECT_EQ(posted.fActivated, std::vector<std::string>{"plain rectangle"});
    EXPECT_EQ(posted.fDetachedKinds, std::vector<int32_t>{kRectangleKind});
    EXPECT_EQ(GetCurrentInventoryValue(), 2);
    // Value 2 would map to slot 2 after a gadget click, which shows that switching through the
    // inventory skips the reaction step altogether.
    EXPECT_EQ(ReactionsAfter(kGadgetReactionDelayMs), std::vector<std::string>{});

    SwitchInventoryItem(0, fWorld->fQueue);
    posted = TakePosted();
    EXPECT_EQ(posted.fActivated, std::vector<std::string>{}) << "the default value needs no rectangle";
    EXPECT_EQ(GetCurrentInventoryValue(), 0);
}

TEST_F(GadgetTest, AReactionStillWaitingWhenTheRecordsAreDroppedEndsItsPlayer)
{
    LoadEnabled(true);
    CharactersInView();
    KVAssetRef* const asset = fCharacters[0].fSlot2.Get();
    // Measured after the characters went live, since they may hold references of their own. Only
    // the change from this count matters.
    const uint16_t held = asset->fRefCnt;

    GadgetReaction(8, fWorld->fQueue);
    EXPECT_EQ(asset->fRefCnt, held + 1) << "the waiting player holds its asset";
    // Value 8 uses slot 2, so the player waiting in this record holds that asset. Dropping the
    // record has to destroy the player too, or the count would stay one too high.
    fHandOver.DropWaitRecords();
    EXPECT_EQ(asset->fRefCnt, held) << "the player went with its record";
    EXPECT_EQ(ReactionsAfter(kGadgetReactionDelayMs), Texts{}) << "a dropped reaction never comes";
}

TEST_F(GadgetTest, AReactionWithoutCharactersSchedulesNothing)
{
    LoadEnabled(true);
    // The characters are stored but none was put into the live table, and the reaction looks only
    // there.
    GadgetReaction(8, fWorld->fQueue);
    EXPECT_EQ(ReactionsAfter(kGadgetReactionDelayMs), Texts{});
}

TEST_F(GadgetTest, PutAllAwayClosesThePanelHidesTheBarAndItsItems)
{
    LoadEnabled(true);
    InventoryValue(0, 8);
    OpenPanel(1);
    FakeObject* const bar = fWorld->Make(kLowerGadgetPanelKind, 90);
    fWorld->fTable.Add(bar);
    ObjectRef<KVInventory> icon = Add(new KVInventory());
    // Like the bar, the item is given to the table and not deleted here. It has to be live for the
    // put-away to find and hide it.
    auto* const item = new InventoryListObject(icon.Get());
    fWorld->fTable.Add(item);

    PutAllAway(3, fWorld->fQueue);

    const Posted posted = TakePosted();
    EXPECT_EQ(posted.fDetachedKinds, std::vector<int32_t>{kRectangleKind});
    // The order is part of the check: the open panel is hidden first, then the bar, then the item
    // on it. Only the panel is also detached; the other two stay in the table.
    EXPECT_EQ(posted.fHiddenKinds,
              (std::vector<int32_t>{kRectangleKind, kLowerGadgetPanelKind, kInventoryItemKind}));
    EXPECT_EQ(GetHeldIcon(), nullptr);
}

// A click on an armed viewfinder over two overlapping characters fires only
// the first one's Mouse Click triggers and starts the first one's second
// reaction; with nothing in view it takes no photo.
TEST_F(GadgetTest, AViewfinderClickPassesToTheFirstCharacterUnderIt)
{
    LoadEnabled(true);
    CharactersInView();
    // Built on the stack and never added to the table, so it is passed to the call directly. The
    // argument 1 arms it.
    ViewfinderPanel panel(1);
    MouseDownEvent click(&panel, Point(320, 200));
    ShootViewfinder(panel, click, fWorld->fQueue);
    // Both results come without moving the clock, so this reaction is not delayed as a gadget
    // click's is. The second character lies under the same point but posts nothing.
    EXPECT_EQ(TakePosted().fActivated, (Texts{"character 1 clicked", "character 1 slot 2"}));
    EXPECT_EQ(std::string(panel.CounterText().GetText().Text()), "24") << "no photo without a view";
}

// Value 14 over media shown on screen sets variable 5277 and drops the item
// in hand without closing the panel; with nothing shown it pauses the
// background sounds until the layouts are gone, and puts everything away.
struct PutAwayCase {
    const char* name;
    bool somethingShown;
    bool flagSet;
    bool panelCloses;
    bool holdsSounds;
};

class PutAway14Test : public GadgetTest, public testing::WithParamInterface<PutAwayCase> {};

TEST_P(PutAway14Test, ShownMediaDecideWhatThePutAwayDoes)
{
    const PutAwayCase& c = GetParam();
    LoadEnabled(true);
    InventoryValue(0, 8);
    ObjectRef<KVVariable> flag(new KVVariable(), kAdoptRef);
    flag->fID = kPutAwayShownVariableId;
    // Starts at zero and is put in the state store, where the put-away can find it by its id, so a
    // non-zero value afterwards can only come from the call under test.
    flag->SetBoolean(0);
    fDatabase->StateStore().AddObject(flag.Get(), 1, 0);
    ObjectRef<KVInventory> icon = Add(new KVInventory());
    SetHeldIcon(icon.Get(), fWorld->fQueue);
    // Holding the icon may queue events of its own. They are discarded here, so that the later
    // check sees only what the put-away posted.
    TakePosted();
    OpenPanel(1);
    FakeObject* const player = fWorld->Make(kAssetPlayerKind, 91);
    // The player is live in both cases. What makes it count as shown is having bounds, so the
    // other case leaves them as they were made.
    if (c.somethingShown) player->fCompanionBounds = Rect(20, 90, 620, 330);
    fWorld->fTable.Add(player);
    EventHolds holds;
    fWorld->fContext.fEventHolds = &holds;

    PutAllAway(kPutAwayShownValue, fWorld->fQueue);

    EXPECT_EQ(flag->GetInteger() != 0, c.flagSet);
    EXPECT_EQ(GetHeldIcon(), nullptr);
    // The detached kinds tell the two paths apart, since the item in hand is dropped either way.
    EXPECT_EQ(TakePosted().fDetachedKinds,
              c.panelCloses ? std::vector<int32_t>{kRectangleKind} : std::vector<int32_t>{});
    EXPECT_EQ(holds.IsHoldSwitchOn(), c.holdsSounds);
    // The holds object is local and ends before the fixture's world does, so the context must not
    // keep pointing to it during teardown.
    fWorld->fContext.fEventHolds = nullptr;
}

// The two outcomes exclude each other: with media shown the flag is set, the panel stays and no
// sounds are held; with nothing shown all three are reversed.
INSTANTIATE_TEST_SUITE_P(Values, PutAway14Test,
                         testing::Values(PutAwayCase{"SomethingShown", true, true, false, false},
                                         PutAwayCase{"NothingShown", false, false, true, true}),
                         [](const testing::TestParamInfo<PutAwayCase>& info) { return std::string(info.param.name); });

}  // namespace KESTRO_UNITY_ID
