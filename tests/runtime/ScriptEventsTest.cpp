// Script events and the action runner over stored content: the triggers of a
// definition filed by event code, one runner per action posted in trigger and
// list order, the timer ids an object waits for, the state variable's
// actions, the runner's kinds with their conditions true and false, and the
// walk of a stored list whose stored count is damaged.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVIFaceLayout.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "media/AssetPlaying.h"
#include "runtime/ActionRunner.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/Triggers.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// A bound object of the explorable kind with nothing of its own.
class ScriptedObject : public TriggeredObject {
public:
    int32_t GetKind() const override { return kExplorableAreaKind; }
};

// A player that answers the asset it plays.
class PlayerFake : public FakeObject {
public:
    using FakeObject::FakeObject;
    int32_t AssetId() const override { return fId; }
};

Operand Int(int32_t value) { return Operand(value, Operand::kInteger); }
Operand EventArg(int32_t index) { return Operand(index, Operand::kEventParam); }
Operand IntegerLocalA() { return Operand(0, Operand::kLocal); }

constexpr uint8_t kEquals = 0;

// Content built in the open content store, and a table, queue and dispatcher.
class ScriptFixture : public WorldFixture {
protected:
    ~ScriptFixture() override {
        // Runners still queued were never registered: they go with their events.
        for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
            ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
            if (event->GetKind() == kActivationEvent) delete dynamic_cast<ActionRunner*>(event->GetTarget());
        }
        fWorld.fQueue.DeleteAll();
        RegisterCurrentInventoryVariable(nullptr);
    }

    ObjectRef<KVAction> NewAction() { return Add(new KVAction()); }
    // A statement "local A = value".
    ObjectRef<KVAction> Statement(int32_t value) {
        ObjectRef<KVAction> action = NewAction();
        action->SetStatementLeft(IntegerLocalA());
        action->SetStatementRight(Int(value));
        action->SetStatementOperator(0);
        return action;
    }
    static void Condition(KVAction& action, const Operand& left, const Operand& right) {
        action.SetConditionLeft(left);
        action.SetConditionRight(right);
        action.SetConditionOperator(kEquals);
    }
    ObjectRef<KVTrigger> Trigger(uint8_t type, const std::vector<KVAction*>& actions) {
        ObjectRef<KVActionList> list = Add(new KVActionList());
        for (KVAction* action : actions) list->Items().Add(*action);
        ObjectRef<KVTrigger> trigger = Add(new KVTrigger());
        trigger->SetEventType(type);
        trigger->SetActionListId(list->fID);
        return trigger;
    }
    int32_t TriggerList(const std::vector<KVTrigger*>& triggers) {
        ObjectRef<KVTriggerList> list = Add(new KVTriggerList());
        for (KVTrigger* trigger : triggers) list->Items().Add(*trigger);
        return list->fID;
    }

    // The ids of the actions of the runners queued now, first to last.
    std::vector<int32_t> QueuedActionIds() {
        std::vector<int32_t> ids;
        for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
            ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
            auto* const runner = dynamic_cast<ActionRunner*>(event->GetTarget());
            EXPECT_EQ(event->GetKind(), kActivationEvent);
            ids.push_back(runner != nullptr && runner->GetAction() != nullptr ? runner->GetAction()->fID : -1);
        }
        return ids;
    }

    RuntimeWorld fWorld;
};

// Click triggers 1 and 2 of two actions each; Timer Expiration triggers 3
// (waits for timer 7, and an action comparing two constants) and 4 (waits
// for timer 8, the event argument on the right); a state trigger list.
class TriggerTest : public ScriptFixture {
protected:
    TriggerTest() {
        for (auto& action : fActions) action = Statement(1);
        Condition(*fActions[4].Get(), EventArg(0), Int(7));
        Condition(*fActions[5].Get(), Int(3), Int(3));
        Condition(*fActions[6].Get(), Int(8), EventArg(0));
        fTriggers[0] = Trigger(KVTrigger::kMouseClick, {fActions[0].Get(), fActions[1].Get()});
        fTriggers[1] = Trigger(KVTrigger::kMouseClick, {fActions[2].Get(), fActions[3].Get()});
        fTriggers[2] = Trigger(KVTrigger::kTimerExpiration, {fActions[4].Get(), fActions[5].Get()});
        fTriggers[3] = Trigger(KVTrigger::kTimerExpiration, {fActions[6].Get()});
        fListId = TriggerList({fTriggers[0].Get(), fTriggers[1].Get(), fTriggers[2].Get(), fTriggers[3].Get()});
        fDefinition = Add(new KVActionList());
        fObject.SetDefinition(fDefinition.Get(), fListId);
    }

    int32_t Id(int index) const { return fActions[index]->fID; }

    ObjectRef<KVAction> fActions[7];
    ObjectRef<KVTrigger> fTriggers[4];
    ObjectRef<KVActionList> fDefinition;
    int32_t fListId = 0;
    ScriptedObject fObject;
};

struct FiringCase {
    const char* fName;
    int32_t fCode;
    std::vector<int> fActions;  // indexes into the fixture's actions
};

class TriggerFiringTest : public TriggerTest, public testing::WithParamInterface<FiringCase> {};

TEST_P(TriggerFiringTest, PostsOneRunnerPerActionInTriggerAndListOrder) {
    EventArgs args;
    args.Set(EventParamRef(0), 7);
    FireTriggers(fObject, fWorld.fQueue, args, GetParam().fCode);
    std::vector<int32_t> expected;
    for (int index : GetParam().fActions) expected.push_back(Id(index));
    EXPECT_EQ(QueuedActionIds(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, TriggerFiringTest,
    testing::Values(FiringCase{"TwoClickTriggersOfTwoActions", KVTrigger::kMouseClick, {0, 1, 2, 3}},
                    // Every timer action of the object, once for each timer trigger.
                    FiringCase{"TwoTimerTriggers", KVTrigger::kTimerExpiration, {4, 5, 6, 4, 5, 6}},
                    FiringCase{"NoTriggerOfTheCode", KVTrigger::kObjectActivation, {}},
                    FiringCase{"CodeOutsideTheLists", 12, {}}),
    [](const testing::TestParamInfo<FiringCase>& info) { return std::string(info.param.fName); });

// Only conditions that compare an event argument with a value name a timer;
// installing again for a new definition keeps the ids.
TEST_F(TriggerTest, WaitsForTheTimersItsConditionsName) {
    std::vector<int32_t> ids;
    for (Position p = fObject.TimerIds().FirstPosition(); p != fObject.TimerIds().EndPosition();
         p = fObject.TimerIds().NextPosition(p)) {
        ids.push_back(*fObject.TimerIds().RefAtPosition(p));
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(fObject.Triggers(KVTrigger::kMouseClick).Count(), 2u);
    EXPECT_EQ(fObject.Triggers(KVTrigger::kTimerExpiration).Count(), 2u);
    EXPECT_EQ(fObject.TimerActions().Count(), 3u);
}

// A click reaches the triggers with its point; a second firing before the
// runners run leaves its arguments for all of them, with cleared locals.
TEST_F(TriggerTest, AClickHandsItsPointToTheTriggers) {
    fTriggers[0]->SetIntegerLocal(0, 5);
    MouseDownEvent first(&fObject, Point(12, 34));
    fObject.OnMouseClick(first, fWorld.fQueue);
    MouseDownEvent second(&fObject, Point(56, 78));
    fObject.OnMouseClick(second, fWorld.fQueue);
    EXPECT_EQ(fWorld.fQueue.Count(), 8u);
    for (const ObjectRef<KVTrigger>& trigger : {fTriggers[0], fTriggers[1]}) {
        EXPECT_EQ(trigger->GetEventArgs().GetValue(EventParamRef(0)), 56);
        EXPECT_EQ(trigger->GetEventArgs().GetValue(EventParamRef(1)), 78);
    }
    EXPECT_EQ(fTriggers[0]->GetIntegerLocal(0), 0);
}

TEST_F(TriggerTest, FindsTheFirstCalloutOfAName) {
    fActions[3]->SetFunctionName("Other");
    fActions[2]->SetFunctionName("PlayIt");
    fActions[1]->SetFunctionName("PlayIt");
    ObjectRef<KVAction> found = FindCalloutAction(fObject, KVTrigger::kMouseClick, "PlayIt");
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ(found->fID, Id(1));
    EXPECT_TRUE(FindCalloutAction(fObject, KVTrigger::kMouseClick, "Missing").IsNull());
    ScriptedObject unbound;
    EXPECT_TRUE(FindCalloutAction(unbound, KVTrigger::kMouseClick, "PlayIt").IsNull());
}

struct StateCase {
    const char* fName;
    bool fRegistered;
    int32_t fValue;            // the state variable's value after registering 0
    std::vector<int> fFired;   // state actions posted, by index
};

// A click trigger list whose actions compare the state variable with 5 (left
// and right) and with 6, and one action without condition.
class StateTriggerTest : public ScriptFixture, public testing::WithParamInterface<StateCase> {
protected:
    StateTriggerTest() {
        fVariable = Add(new KVVariable());
        fVariable->SetInteger(0);
        const Operand state(fVariable->fID, Operand::kVariable);
        for (auto& action : fActions) action = Statement(1);
        Condition(*fActions[0].Get(), state, Int(5));
        Condition(*fActions[1].Get(), Int(6), state);
        Condition(*fActions[2].Get(), Int(5), state);
        fTrigger = Trigger(KVTrigger::kMouseClick, {fActions[0].Get(), fActions[1].Get(), fActions[2].Get(),
                                                    fActions[3].Get()});
        fListId = TriggerList({fTrigger.Get()});
        fDefinition = Add(new KVActionList());
        fObject.SetDefinition(fDefinition.Get(), fListId);
    }

    ObjectRef<KVVariable> fVariable;
    ObjectRef<KVAction> fActions[4];
    ObjectRef<KVTrigger> fTrigger;
    ObjectRef<KVActionList> fDefinition;
    int32_t fListId = 0;
    ScriptedObject fObject;
};

TEST_P(StateTriggerTest, RunsOnlyTheActionsThatMatchTheChangedValue) {
    if (GetParam().fRegistered) RegisterCurrentInventoryVariable(fVariable.Get());
    fVariable->SetInteger(GetParam().fValue);
    const bool expected = !GetParam().fFired.empty();
    EXPECT_EQ(HasStateTriggers(fObject, fDefinition.Get(), fListId, KVTrigger::kMouseClick), expected);
    EXPECT_FALSE(HasStateTriggers(fObject, fDefinition.Get(), fListId, KVTrigger::kRollInto));
    EXPECT_EQ(FireStateTriggers(fObject, KVTrigger::kMouseClick, fWorld.fQueue, EventArgs()), expected);
    std::vector<int32_t> ids;
    for (int index : GetParam().fFired) ids.push_back(fActions[index]->fID);
    EXPECT_EQ(QueuedActionIds(), ids);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StateTriggerTest,
    testing::Values(StateCase{"ChangedToFive", true, 5, {0, 2}}, StateCase{"ChangedToSix", true, 6, {1}},
                    StateCase{"UnchangedFromTheCache", true, 0, {}}, StateCase{"ChangedToSeven", true, 7, {}},
                    StateCase{"NoVariableRegistered", false, 5, {}}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.fName); });

// --- The runner.

// Hooks that note what reached them; the player factory makes recording
// fakes. Each run notes the layouts it made live.
class RunnerTest : public ScriptFixture {
protected:
    RunnerTest() : fHooksScope(Recording()) {}

    ActionHooks Recording() {
        ActionHooks hooks;
        hooks.fRunEnableAction = [this](ActionRunner& runner, ScreenEvent&, EventQueue&) {
            Note("enable " + std::to_string(runner.GetAction()->GetEnableRecordId()));
        };
        hooks.fRunSetView = [this](ActionRunner& runner, ScreenEvent&, EventQueue&) {
            Note("set view " + std::to_string(runner.GetAction()->GetViewId()));
        };
        hooks.fDispatchCallout = [this](KVAction& action, EventQueue&) {
            Note("callout " + std::string(action.GetFunctionName().CharPtr(0)));
        };
        hooks.fMakeAssetPlayer = [this](KVAssetRef& asset, bool loop, const std::optional<Point>& position) {
            Note("player " + std::to_string(asset.fID) + (loop ? " looping" : "") +
                 (position ? " at " + std::to_string(position->x) + "," + std::to_string(position->y) : ""));
            return static_cast<RuntimeObject*>(new PlayerFake(fWorld.fTrace, kAssetPlayerKind, asset.fID));
        };
        hooks.fStopPlayer = [this](RuntimeObject& player, EventQueue&) {
            Note("stop " + std::to_string(player.GetObjectId()));
        };
        return hooks;
    }
    void Note(const std::string& what) { fNotes.push_back(what); }

    // Posts a runner for the action (run for a fresh trigger) and delivers
    // everything that follows.
    ActionRunner* Run(KVAction* action) {
        auto* const runner = new ActionRunner(action, fTrigger.Get());
        fWorld.fQueue.PostAttach(runner);
        const std::vector<RuntimeObject*> before = fWorld.fTable.Snapshot(kInterfaceLayoutKind);
        fWorld.Pump();
        for (RuntimeObject* const object : fWorld.fTable.Snapshot(kInterfaceLayoutKind)) {
            const auto* const layout = dynamic_cast<const InterfaceLayoutObject*>(object);
            if (layout == nullptr || std::find(before.begin(), before.end(), object) != before.end()) continue;
            Note("layout " + std::to_string(layout->GetObjectId()));
        }
        return runner;
    }
    // The runner kind's list is empty once every runner went.
    bool RunnersLeft() { return !fWorld.fTable.Snapshot(kActionRunnerKind).empty(); }

    ObjectRef<KVTrigger> fTrigger = Add(new KVTrigger());
    std::vector<std::string> fNotes;
    ActionHooksScope fHooksScope;
};

struct KindCase {
    const char* fName;
    // Makes the action (after the fixture's content) for the case.
    void (*fMake)(KVAction& action, int32_t listId, int32_t layoutId);
    std::vector<std::string> fNotes;  // with a true condition; "{asset}" and "{layout}" stand for ids
    int32_t fLocal;                   // integer local A afterwards, with a true condition
};

class RunnerKindTest : public RunnerTest, public testing::WithParamInterface<std::tuple<KindCase, bool>> {
protected:
    RunnerKindTest() {
        ObjectRef<KVAssetRef> first = Add(new KVAssetRef());
        ObjectRef<KVAssetRef> second = Add(new KVAssetRef());
        fList = Add(new KVAssetRefList());
        fList->Items().Add(*first.Get());
        fList->Items().Add(*second.Get());
        fAssetIds = {first->fID, second->fID};
        fLayout = Add(new KVIFaceLayout());
    }
    std::string Expand(const std::string& note) const {
        std::string text = note;
        for (const auto& [name, value] : {std::pair<std::string, int32_t>{"{layout}", fLayout->fID},
                                          {"{asset}", fAssetIds[0]}}) {
            const size_t at = text.find(name);
            if (at != std::string::npos) text.replace(at, name.size(), std::to_string(value));
        }
        return text;
    }

    ObjectRef<KVAssetRefList> fList;
    ObjectRef<KVIFaceLayout> fLayout;
    std::vector<int32_t> fAssetIds;
};

TEST_P(RunnerKindTest, PerformsTheKindOnlyWhenTheConditionHolds) {
    const auto& [kind, holds] = GetParam();
    ObjectRef<KVAction> action = NewAction();
    kind.fMake(*action.Get(), fList->fID, fLayout->fID);
    Condition(*action.Get(), Int(3), Int(holds ? 3 : 4));
    Run(action.Get());

    std::vector<std::string> expected;
    if (holds) {
        for (const std::string& note : kind.fNotes) expected.push_back(Expand(note));
    }
    EXPECT_EQ(fNotes, expected);
    EXPECT_EQ(fTrigger->GetIntegerLocal(0), holds ? kind.fLocal : 0);
    EXPECT_FALSE(RunnersLeft()) << "the runner deactivated itself";
    EXPECT_EQ(action->GetTrigger(), nullptr) << "the runner let go of the trigger";
}

void MakeStatement(KVAction& action, int32_t, int32_t) {
    action.SetStatementLeft(IntegerLocalA());
    action.SetStatementRight(Int(42));
    action.SetStatementOperator(0);
}
void MakeEnable(KVAction& action, int32_t, int32_t) { action.SetEnableRecordId(31); }
void MakeSetView(KVAction& action, int32_t, int32_t) { action.SetViewId(77); }
void MakeCallout(KVAction& action, int32_t, int32_t) { action.SetFunctionName("PlayIt"); }
void MakePlay(KVAction& action, int32_t list, int32_t) {
    action.SetAssetList(Operand(list, Operand::kAssetList), false);
    action.SetAssetVerb(2);
}
void MakePlayAt(KVAction& action, int32_t list, int32_t) {
    action.SetAssetList(Operand(list, Operand::kAssetList), true);
    action.SetAssetVerb(1);
    action.SetPosition(Point(-3, 40));
}
void MakeShowLayout(KVAction& action, int32_t, int32_t layout) {
    action.SetInterfaceLayoutId(layout);
    action.SetInterfaceVerb(0);
}
void MakeUnknownKind(KVAction& action, int32_t, int32_t) { action.SetKind(9); }

INSTANTIATE_TEST_SUITE_P(
    Kinds, RunnerKindTest,
    testing::Combine(
        testing::Values(KindCase{"Statement", &MakeStatement, {}, 42},
                        KindCase{"Enable", &MakeEnable, {"enable 31"}, 0},
                        KindCase{"SetView", &MakeSetView, {"set view 77"}, 0},
                        KindCase{"Callout", &MakeCallout, {"callout PlayIt"}, 0},
                        KindCase{"PlayLoopingTheFirstEnabledAsset", &MakePlay, {"player {asset} looping"}, 0},
                        KindCase{"PlayAtAPosition", &MakePlayAt, {"player {asset} at -3,40"}, 0},
                        KindCase{"ShowALayout", &MakeShowLayout, {"layout {layout}"}, 0},
                        KindCase{"KindPastTheTable", &MakeUnknownKind, {}, 0}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<KindCase, bool>>& info) {
        return std::string(std::get<0>(info.param).fName) + (std::get<1>(info.param) ? "_True" : "_False");
    });

// A runner posted without an action deactivates itself like any other and
// is deleted.
TEST_F(RunnerTest, ARunnerWithoutActionEndsItself) {
    fWorld.fQueue.PostAttach(new ActionRunner());
    fWorld.Pump();
    EXPECT_FALSE(RunnersLeft());
    EXPECT_TRUE(fWorld.fQueue.IsEmpty());
}

// Playing an asset that a live player plays makes no second player; a layout
// already shown is not shown again; a stop reaches every playing member.
TEST_F(RunnerTest, PlaysAndShowsNothingTwiceAndStopsEveryMember) {
    ObjectRef<KVAssetRef> first = Add(new KVAssetRef());
    ObjectRef<KVAssetRef> second = Add(new KVAssetRef());
    ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
    list->Items().Add(*first.Get());
    list->Items().Add(*second.Get());
    ObjectRef<KVIFaceLayout> layout = Add(new KVIFaceLayout());
    ObjectRef<KVAction> play = NewAction();
    play->SetAssetList(Operand(list->fID, Operand::kAssetList), false);
    play->SetAssetVerb(1);
    ObjectRef<KVAction> show = NewAction();
    show->SetInterfaceLayoutId(layout->fID);
    show->SetInterfaceVerb(0);
    Run(play.Get());
    Run(show.Get());
    // The second member plays too, in a player made elsewhere.
    fWorld.fQueue.PostAttach(new PlayerFake(fWorld.fTrace, kAssetPlayerKind, second->fID));
    fWorld.Pump();
    const size_t before = fNotes.size();
    Run(play.Get());
    Run(show.Get());
    EXPECT_EQ(fNotes.size(), before);

    ObjectRef<KVAction> stop = NewAction();
    stop->SetAssetList(Operand(list->fID, Operand::kAssetList), false);
    stop->SetAssetVerb(3);
    Run(stop.Get());
    EXPECT_EQ(std::vector<std::string>(fNotes.begin() + static_cast<std::ptrdiff_t>(before), fNotes.end()),
              (std::vector<std::string>{"stop " + std::to_string(first->fID), "stop " + std::to_string(second->fID)}));
}

// The transient timer and interface actions carry what they were given.
TEST_F(RunnerTest, TransientActionsHoldWhatTheyWereGiven) {
    ActionRunner runner;
    runner.SetTimerAction(7, 1, Milliseconds(250), true);
    ASSERT_NE(runner.GetAction(), nullptr);
    EXPECT_EQ(runner.GetAction()->GetActionKind(), KVAction::kTimer);
    EXPECT_EQ(runner.GetAction()->GetTimerId(), 7);
    EXPECT_EQ(runner.GetAction()->GetTimerVerb(), 1);
    EXPECT_EQ(runner.GetAction()->GetTimerDuration(), Milliseconds(250));
    EXPECT_TRUE(runner.GetAction()->IsTimerPeriodic());
    runner.SetInterfaceAction(62952, 1);
    EXPECT_EQ(runner.GetAction()->GetActionKind(), KVAction::kInterface);
    EXPECT_EQ(runner.GetAction()->GetInterfaceLayoutId(), 62952);
    EXPECT_EQ(runner.GetAction()->GetInterfaceVerb(), 1);
    // No enabled table knows the item: the runner keeps its action.
    runner.SetEnableAction(79, 5, true);
    EXPECT_EQ(runner.GetAction()->GetActionKind(), KVAction::kInterface);
}

// --- Stored lists.

// Asset players that count how often a walk stepped them.
class CountingPlayers final : public AssetPlayers {
public:
    void ServiceAssetPlayers() override { ++fSteps; }
    SoundVolume MusicVolume() override { return SoundVolume(100); }
    DisplayElement* BuildFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPictureSequence(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPaintedFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildMovie(const KVAssetRef&, const ScaledTime&, const ScaledTime&, bool*, int32_t*,
                               DisplayElement**, bool*) override {
        return nullptr;
    }
    SafeString ReadTextFile(const KVAssetRef&, int32_t) override { return SafeString(); }

    int64_t fSteps = 0;
};

struct StoredCountCase {
    const char* fName;
    int32_t fMembers;
    int32_t fStoredCount;
};

void PrintTo(const StoredCountCase& c, std::ostream* out) { *out << c.fName; }

class StoredListWalkTest : public ScriptFixture, public testing::WithParamInterface<StoredCountCase> {};

// The count stored beside a list's tree can be damaged (a file was seen
// with 1,593,835,523 where the tree held 3). A walk goes by the tree: each
// member once, in list order, one step of the players each, whatever the
// stored count says; a count far above the tree ends the walk as soon.
TEST_P(StoredListWalkTest, VisitsWhatTheTreeHolds) {
    const StoredCountCase& c = GetParam();
    std::vector<int32_t> members;
    int32_t listId = 0;
    {
        ObjectRef<KVActionList> list = Add(new KVActionList());
        for (int32_t i = 0; i < c.fMembers; ++i) {
            ObjectRef<KVAction> action = Statement(i);
            list->Items().Add(*action.Get());
            members.push_back(action->fID);
        }
        listId = list->fID;
    }
    // The tree and the members are read from the file.
    Reopen();
    ObjectRef<KVActionList> list = FindContent<KVActionList>(listId, fDatabase.get());
    ASSERT_FALSE(list.IsNull());
    ASSERT_EQ(list->Items().ObjectCount(), c.fMembers);
    list->Items().fPart.fCount = c.fStoredCount;
    CountingPlayers players;
    fWorld.fContext.fAssetPlayers = &players;

    std::vector<int32_t> visited;
    WalkStoredList(list->Items(), [&visited](KVAction& action) {
        visited.push_back(action.fID);
        return true;
    });
    EXPECT_EQ(visited, members);
    EXPECT_EQ(players.fSteps, c.fMembers);

    fWorld.fContext.fAssetPlayers = nullptr;
    list->Items().fPart.fCount = c.fMembers;
}

INSTANTIATE_TEST_SUITE_P(Counts, StoredListWalkTest,
                         testing::Values(StoredCountCase{"AsStored", 3, 3}, StoredCountCase{"Zero", 3, 0},
                                         StoredCountCase{"BelowTheTree", 3, 1},
                                         StoredCountCase{"OneAboveTheTree", 3, 4},
                                         StoredCountCase{"FarAboveTheTree", 3, 1593835523},
                                         StoredCountCase{"ManyLeavesFarAbove", 200, 1593835523}),
                         [](const testing::TestParamInfo<StoredCountCase>& info) {
                             return std::string(info.param.fName);
                         });

}  // namespace
