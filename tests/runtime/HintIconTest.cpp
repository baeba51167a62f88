// The hint icon over stored content: the grey effect following whether a hint
// is ready, clicks giving consecutive hints that wrap round with the
// statements before them, a glowing icon going to its view with the view's
// owners, the hint preference switched off, and the list guard letting go of
// what it loaded before the list is released.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DefaultPreferences.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVNode.h"
#include "content/KVTrigger.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "runtime/ActionRunner.h"
#include "runtime/HintIcon.h"
#include "runtime/HintState.h"
#include "screens/ScreenManager.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// The player's preferences with the hint feature on or off.
class HintPreferences : public DefaultPreferences {
public:
    bool HintsOn() const override { return fHints; }
    bool fHints = true;
};

constexpr uint8_t kEqualsOperator = 0;

// Hint content in the open content store, a live table, queue and screen.
class HintFixture : public WorldFixture {
protected:
    HintFixture()
    {
        fWorld.fContext.fScreenManager = &fScreen;
        fWorld.fContext.fPreferences = &fPreferences;
    }
    ~HintFixture() override
    {
        // Runners still queued were never registered: they go with their events.
        for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
            ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
            if (event->GetKind() == kActivationEvent && event->GetTarget() != nullptr
                && fWorld.fTable.Contains(event->GetTarget()) == false) {
                event->GetTarget()->Destroy();
            }
        }
        fWorld.fQueue.DeleteAll();
        ResetHints();
    }

    // A callout hint named after its number whose condition holds or fails.
    ObjectRef<KVAction> Hint(int32_t number, bool holds)
    {
        ObjectRef<KVAction> action = Add(new KVAction());
        action->SetKind(KVAction::kCallout);
        action->SetFunctionName(String(("Hint" + std::to_string(number)).c_str()));
        action->SetConditionLeft(Operand(1, Operand::kInteger));
        action->SetConditionRight(Operand(holds ? 1 : 0, Operand::kInteger));
        action->SetConditionOperator(kEqualsOperator);
        return action;
    }
    // A statement that sets the trigger's first integer local to value.
    ObjectRef<KVAction> Statement(int32_t value)
    {
        ObjectRef<KVAction> action = Add(new KVAction());
        action->SetStatementLeft(Operand(0, Operand::kLocal));
        action->SetStatementRight(Operand(value, Operand::kInteger));
        action->SetStatementOperator(0);
        return action;
    }
    ObjectRef<KVActionList> List(const std::vector<ObjectRef<KVAction>>& actions)
    {
        ObjectRef<KVActionList> list = Add(new KVActionList());
        for (const ObjectRef<KVAction>& action : actions) list->Items().Add(*action.Get());
        return list;
    }
    // The hints become the list's, for the fixture's trigger; the icon comes up.
    void UseHints(const ObjectRef<KVActionList>& list)
    {
        SetHintList(fTrigger->fID, list->fID, fWorld.fQueue);
        fWorld.Pump();
    }
    HintIcon& Icon()
    {
        HintIcon* const icon = LiveHintIcon();
        EXPECT_NE(icon, nullptr);
        return *icon;
    }
    // Clicks the live icon and answers the actions of the runners it queued,
    // first to last; then delivers everything.
    std::vector<int32_t> Click()
    {
        std::vector<int32_t> ids;
        for (ActionRunner* const runner : ClickRunners()) {
            ids.push_back(runner->GetAction() != nullptr ? static_cast<int32_t>(runner->GetAction()->fID) : -1);
        }
        fWorld.Pump();
        return ids;
    }
    // Clicks the live icon and answers the runners it queued, first to last.
    std::vector<ActionRunner*> ClickRunners()
    {
        MouseDownEvent click(&Icon(), Point());
        Icon().OnMouseClick(click, fWorld.fQueue);
        std::vector<ActionRunner*> runners;
        for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
            ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
            if (auto* const runner = dynamic_cast<ActionRunner*>(event->GetTarget())) runners.push_back(runner);
        }
        return runners;
    }

    RuntimeWorld fWorld;
    ScreenManager fScreen;
    HintPreferences fPreferences;
    ObjectRef<KVTrigger> fTrigger = Add(new KVTrigger());
};

// What the list's conditions and the glow make of the effect, starting from
// an icon greyed by a list whose only hint fails.
struct EffectCase {
    const char* fName;
    std::vector<bool> fConditions;
    int32_t fGlow;
    bool fAttached;
};

class HintEffectTest : public HintFixture, public testing::WithParamInterface<EffectCase> {};

TEST_P(HintEffectTest, GreyEffectFollowsWhetherAHintIsReady)
{
    UseHints(List({Hint(1, false)}));
    ASSERT_TRUE(Icon().EffectAttached());

    std::vector<ObjectRef<KVAction>> actions;
    for (size_t index = 0; index < GetParam().fConditions.size(); ++index) {
        actions.push_back(Hint(static_cast<int32_t>(index) + 1, GetParam().fConditions[index]));
    }
    SetHintGlow(GetParam().fGlow);
    UseHints(List(actions));
    EXPECT_EQ(Icon().EffectAttached(), GetParam().fAttached);
    EXPECT_EQ(fWorld.fTable.Snapshot(kHintIconKind).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HintEffectTest,
                         testing::Values(EffectCase{"EveryConditionFails", {false, false}, 0, true},
                                         EffectCase{"TheLastConditionHolds", {false, true}, 0, false},
                                         EffectCase{"EmptyList", {}, 0, true},
                                         EffectCase{"GlowingWhateverTheConditions", {false}, 1, false},
                                         EffectCase{"GlowingToAView", {}, 77, false}),
                         [](const auto& info) { return std::string(info.param.fName); });

TEST_F(HintFixture, HideRequestIsRefusedWhileNoHintIsReady)
{
    UseHints(List({Hint(1, false)}));
    ASSERT_TRUE(Icon().EffectAttached());
    fWorld.fQueue.PostElementEvent(1, &Icon(), nullptr);
    fWorld.Pump();
    EXPECT_TRUE(Icon().EffectAttached());

    // With nothing ready a kind-23 event with a first value of 0 greys a bare
    // icon again; one with a nonzero first value is ignored.
    SetHintGlow(1);
    fWorld.fQueue.PostElementEvent(1, &Icon(), nullptr);
    fWorld.Pump();
    ASSERT_FALSE(Icon().EffectAttached());
    SetHintGlow(0);
    fWorld.fQueue.PostEventKind23(1, &Icon(), 0);
    fWorld.Pump();
    EXPECT_FALSE(Icon().EffectAttached());
    fWorld.fQueue.PostEventKind23(0, &Icon(), 0);
    fWorld.Pump();
    EXPECT_TRUE(Icon().EffectAttached());
}

// Each click starts at the list's position and runs up to the next hint whose
// condition holds; statements in between run on the same click.
struct ClickCase {
    const char* fName;
    // Per action: 'y' a hint that holds, 'n' one that fails, 's' a statement.
    std::string fActions;
    // Per click, the indexes of the actions whose runners it queued.
    std::vector<std::vector<int32_t>> fClicks;
};

class HintClickTest : public HintFixture, public testing::WithParamInterface<ClickCase> {};

TEST_P(HintClickTest, ConsecutiveClicksRunConsecutiveHints)
{
    std::vector<ObjectRef<KVAction>> actions;
    for (size_t index = 0; index < GetParam().fActions.size(); ++index) {
        const char code = GetParam().fActions[index];
        const auto number = static_cast<int32_t>(index) + 1;
        actions.push_back(code == 's' ? Statement(number) : Hint(number, code == 'y'));
    }
    UseHints(List(actions));
    for (size_t click = 0; click < GetParam().fClicks.size(); ++click) {
        std::vector<int32_t> expected;
        for (const int32_t index : GetParam().fClicks[click]) {
            expected.push_back(static_cast<int32_t>(actions[static_cast<size_t>(index)]->fID));
        }
        // Testing for a ready hint leaves the position where the click starts.
        (void)HintAvailable();
        EXPECT_EQ(Click(), expected) << "click " << click;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HintClickTest,
    testing::Values(ClickCase{"WrapAfterTheLast", "yyy", {{0}, {1}, {2}, {0}}},
                    ClickCase{"FailingHintsAreSkipped", "ynyn", {{0}, {2}, {0}}},
                    ClickCase{"StatementsRunWithTheNextHint", "sysy", {{0, 1}, {2, 3}, {0, 1}}},
                    ClickCase{"StatementsWrapRoundToTheFirstHint", "ys", {{0}, {1, 0}, {1, 0}}},
                    ClickCase{"OnlyStatementsRunOncePerClick", "ss", {{0, 1}, {0, 1}}},
                    ClickCase{"NothingHolds", "nn", {{}, {}}}),
    [](const auto& info) { return std::string(info.param.fName); });

// An asset hint that plays a dialog asset (display class 1 or 2) once puts
// the dialog graphic away first: its state back to 0 when it has one, then
// its end; other assets leave it.
struct DialogCase {
    const char* fName;
    uint8_t fDisplayClass;
    int32_t fDialogState;
    std::vector<int32_t> fDialogEvents;
};

class HintDialogTest : public HintFixture, public testing::WithParamInterface<DialogCase> {};

TEST_P(HintDialogTest, AssetHintPutsTheDialogGraphicAway)
{
    ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
    asset->SetKind(GetParam().fDisplayClass);
    ObjectRef<KVAssetRefList> assets = Add(new KVAssetRefList());
    assets->Items().Add(*asset.Get());
    ObjectRef<KVAction> action = Add(new KVAction());
    action->SetAssetList(Operand(static_cast<int32_t>(assets->fID), Operand::kAssetList), false);
    action->SetAssetVerb(1);
    FakeObject* const dialog = fWorld.Live(kConversationBoxKind, 5);
    dialog->SetState(GetParam().fDialogState);
    UseHints(List({action}));

    const std::vector<ActionRunner*> runners = ClickRunners();
    ASSERT_EQ(runners.size(), 1u);
    std::vector<int32_t> dialogEvents;
    for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
        ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
        if (event->GetTarget() == dialog) dialogEvents.push_back(event->GetKind());
        if (event->GetTarget() == runners[0]) break;
    }
    EXPECT_EQ(dialogEvents, GetParam().fDialogEvents);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HintDialogTest,
    testing::Values(DialogCase{"ClassOneShowing", 1, 1, {kCommandEvent, kDeactivationEvent}},
                    DialogCase{"ClassTwoAtRest", 2, 0, {kDeactivationEvent}},
                    DialogCase{"AnotherClass", 4, 1, {}}),
    [](const auto& info) { return std::string(info.param.fName); });

TEST_F(HintFixture, StatementRunsForTheHintTrigger)
{
    UseHints(List({Statement(42), Hint(2, true)}));
    Click();
    EXPECT_EQ(fTrigger->GetIntegerLocal(0), 42);
}

// A glowing icon goes to its view instead of giving a hint; a glow without a
// view does nothing on a click.
class HintGlowTest : public HintFixture {
protected:
    HintGlowTest()
    {
        fNode->Locations().Add(*fLocation.Get());
        fLocation->ViewPoints().Add(*fViewPoint.Get());
        fViewPoint->Views().Add(*fView.Get());
        UseHints(List({Hint(1, true)}));
    }

    ObjectRef<KVNode> fNode = Add(new KVNode());
    ObjectRef<KVLocaton> fLocation = Add(new KVLocaton());
    ObjectRef<KVViewPoint> fViewPoint = Add(new KVViewPoint());
    ObjectRef<KVView> fView = Add(new KVView());
};

TEST_F(HintGlowTest, GlowToAViewGoesThereWithItsOwners)
{
    SetHintGlow(static_cast<int32_t>(fView->fID));
    ASSERT_TRUE(Icon().IsHighlighted());
    const std::vector<ActionRunner*> runners = ClickRunners();
    ASSERT_EQ(runners.size(), 1u);
    ASSERT_NE(runners[0]->GetAction(), nullptr);
    const KVAction& action = *runners[0]->GetAction();
    EXPECT_EQ(action.GetActionKind(), KVAction::kSetView);
    EXPECT_EQ(action.GetViewId(), static_cast<int32_t>(fView->fID));
    EXPECT_EQ(action.GetViewPointId(), static_cast<int32_t>(fViewPoint->fID));
    EXPECT_EQ(action.GetLocationId(), static_cast<int32_t>(fLocation->fID));
    EXPECT_EQ(action.GetNodeId(), static_cast<int32_t>(fNode->fID));
    EXPECT_EQ(HintCounter(), static_cast<int32_t>(fView->fID));
}

TEST_F(HintGlowTest, GlowWithoutAViewMakesAClickDoNothing)
{
    SetHintGlow(1);
    ASSERT_TRUE(Icon().IsHighlighted());
    EXPECT_EQ(HintCounter(), 0);
    EXPECT_TRUE(Click().empty());

    // Glow off: the click gives the hint again; a negative value changes
    // nothing.
    SetHintGlow(0);
    SetHintGlow(-3);
    EXPECT_FALSE(HintGlowing());
    EXPECT_FALSE(Icon().IsHighlighted());
    EXPECT_EQ(Click().size(), 1u);
}

TEST_F(HintFixture, PreferenceOffMakesNoIconAndLeavesTheEffect)
{
    fPreferences.fHints = false;
    UseHints(List({Hint(1, false)}));
    EXPECT_EQ(LiveHintIcon(), nullptr);
    EXPECT_TRUE(fWorld.fTable.Snapshot(kHintIconKind).empty());

    // A live icon with its effect keeps it, whatever the script sets.
    fPreferences.fHints = true;
    UpdateHintIcon(fWorld.fQueue);
    fWorld.Pump();
    ASSERT_TRUE(Icon().EffectAttached());
    fPreferences.fHints = false;
    UseHints(List({Hint(1, true)}));
    EXPECT_TRUE(Icon().EffectAttached());
}

// With the preference on, the screen gets one hint icon however often the
// setting is applied; off, the icon and the action icons are hidden and end,
// and with neither live nothing is posted.
TEST_F(HintFixture, ApplyingTheHintPreferenceBringsOrEndsTheIcons)
{
    ApplyVeyranceSetting(fWorld.fQueue);
    fWorld.Pump();
    ApplyVeyranceSetting(fWorld.fQueue);
    fWorld.Pump();
    EXPECT_EQ(fWorld.fTable.Snapshot(kHintIconKind).size(), 1u);

    fWorld.Live(kActionIconKind, 3);
    fWorld.fTrace.clear();
    fPreferences.fHints = false;
    ApplyVeyranceSetting(fWorld.fQueue);
    fWorld.Pump();
    EXPECT_TRUE(fWorld.fTable.Snapshot(kHintIconKind).empty());
    EXPECT_TRUE(fWorld.fTable.Snapshot(kActionIconKind).empty());
    EXPECT_EQ(fWorld.fTrace.front(), (Call{"command 0", kActionIconKind, 3}));

    ApplyVeyranceSetting(fWorld.fQueue);
    EXPECT_EQ(fWorld.fQueue.Count(), 0u);
}

// The guard loads a list nobody had loaded and unloads it again before the
// list is let go of, when the hints change and when they are cleared; a list
// loaded elsewhere stays loaded.
TEST_F(HintFixture, ListGuardLetsGoBeforeTheListIsReleased)
{
    ObjectRef<KVActionList> first = List({Hint(1, true)});
    ObjectRef<KVActionList> second = List({Hint(2, true)});
    UseHints(first);
    EXPECT_NE(first->Items().fCursor, nullptr);
    EXPECT_EQ(HintActionListId(), static_cast<int32_t>(first->fID));
    EXPECT_EQ(HintTriggerId(), static_cast<int32_t>(fTrigger->fID));

    UseHints(second);
    EXPECT_EQ(first->Items().fCursor, nullptr);
    EXPECT_NE(second->Items().fCursor, nullptr);

    ClearHints(fWorld.fQueue);
    fWorld.Pump();
    EXPECT_EQ(second->Items().fCursor, nullptr);
    EXPECT_EQ(HintActionListId(), 0);
    EXPECT_EQ(HintTriggerId(), 0);

    ASSERT_TRUE(first->Items().OpenCursor());
    UseHints(first);
    ResetHints();
    EXPECT_NE(first->Items().fCursor, nullptr);
    first->Items().CloseCursor();
}

// An id that names no action list leaves no hints and makes no update.
TEST_F(HintFixture, MissingActionListLeavesNoHints)
{
    UseHints(List({Hint(1, true)}));
    SetHintList(fTrigger->fID, 999999, fWorld.fQueue);
    EXPECT_EQ(HintActionListId(), 0);
    EXPECT_TRUE(fWorld.fQueue.IsEmpty());
    EXPECT_FALSE(HintAvailable());
}

}  // namespace
