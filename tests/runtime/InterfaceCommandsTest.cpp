// The interface commands over a content store that holds their assets and a
// view of three assets: what each command posts (players of its assets, the
// view's end and reopening, a move to another view, a random layout), the
// view-state value it leaves, the asset of the view it enables, and the
// closing and stopping of asset players; and a hotspot click that runs them.

#include "runtime/InterfaceCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "content/KVAction.h"
#include "content/KVAssetRefList.h"
#include "content/KVCursor.h"
#include "content/KVEnabled.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "host/headless/HeadlessMachine.h"
#include "media/ShapeElement.h"
#include "platform/Cursor.h"
#include "platform/PlatformHost.h"
#include "runtime/ActionRunner.h"
#include "runtime/CursorObject.h"
#include "runtime/HotspotButton.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RegisteredVariables.h"
#include "screens/EnabledTable.h"
#include "screens/ScreenManager.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using kestro::host::HeadlessMachine;
using namespace runtime_fixtures;

// Every asset id the commands play, ascending.
constexpr int32_t kCommandAssets[] = {19656, 21230, 21232, 21234, 21238, 21662, 21664, 21672,
                                      21716, 21718, 21782, 21784, 21808, 21812, 21818, 23430,
                                      23434, 28456, 38448, 44483, 49013, 49014, 49022, 80090};
// Id of the stored cursor definition from which LiveCommandCursor builds its object; the command
// cases read that object to see whether the cursor was shown.
constexpr int32_t kCommandCursor = 73520;

// The live view object: a stand-in whose definition is the stored view.
class ViewStandIn : public FakeObject {
public:
    // Takes the stored view's own id as object id, so that "open view" lines can be compared with
    // the view's number. The pointer is not counted: the fixture's fView keeps the view alive.
    ViewStandIn(Trace& trace, KVView* view) : FakeObject(trace, kViewKind, view->fID), fView(view) {}
    CNeoPersist* GetDefinition() const override { return fView; }

private:
    KVView* fView;
};

// What one queued event asks for, in words.
std::string Described(ScreenEvent& event)
{
    RuntimeObject* const target = event.GetTarget();
    // An event may have no target; -1 then stands for its kind, and the event falls through to the
    // general wording at the end.
    const int32_t targetKind = target != nullptr ? target->GetKind() : -1;
    if (event.GetKind() == kActivationEvent && targetKind == kAssetPlayerKind) {
        return "play " + std::to_string(target->AssetId());
    }
    if (event.GetKind() == kActivationEvent && targetKind == kViewKind) {
        return "open view " + std::to_string(target->GetObjectId());
    }
    if (event.GetKind() == kDeactivationEvent && targetKind == kViewKind) return "end view";
    if (event.GetKind() == kActivationEvent && targetKind == kActionRunnerKind) {
        // The cast is sound only because the kind was checked just before.
        const KVAction* const action = static_cast<ActionRunner*>(target)->GetAction();
        if (action != nullptr && action->GetActionKind() == KVAction::kSetView) {
            return "go to " + std::to_string(action->GetViewId());
        }
        // The layout id is left out of the words because the command picks it at random;
        // TakeQueued collects the ids separately.
        if (action != nullptr && action->GetActionKind() == KVAction::kInterface) return "layout";
    }
    // Events without a wording of their own keep their numbers, so an unexpected post shows up in
    // a failed comparison and is not silently dropped.
    return "event " + std::to_string(event.GetKind()) + " for " + std::to_string(targetKind);
}

class InterfaceCommandsTest : public WorldFixture {
protected:
    // The host is swapped in the initializer list so that the previous one is saved at once. This
    // relies on fMachine being declared before fPreviousHost, as members are built in order of
    // declaration.
    InterfaceCommandsTest() : fPreviousHost(SetPlatformHost(PlatformHost{nullptr, &fMachine, nullptr}))
    {
        fMachine.AddProgramCursor(kStandardPointerId);
        fMachine.AddProgramCursor(kAlternatePointerId);
        // Opened for writing because EnableViewAssets adds its records to the state store.
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
        for (int index = 0; index < 3; ++index) {
            ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
            list->Items().Add(*asset.Get());
            // Kept in the list's order, so index 0 here is the view's first asset, the one on
            // which the choice of an asset depends.
            fViewAssets.push_back(asset->fID);
        }
        fView = Add(new KVView());
        fView->SetAssetListId(static_cast<uint32_t>(list->fID));
        for (const int32_t id : kCommandAssets) {
            auto* const asset = new KVAssetRef();
            // The id is set before the asset is added, because the commands look for it under this
            // fixed number.
            asset->fID = id;
            Add(asset);
        }
        auto* const cursor = new KVCursor();
        cursor->fID = kCommandCursor;
        Add(cursor);
        fScreen = std::make_unique<ScreenManager>();
        // No command in the table stores 'x', so finding it afterwards means that the command left
        // the view state alone.
        fViewState->SetCharacter('x');
        fScreen->RegisterViewStateVariable(fViewState.Get());
        fWorld = std::make_unique<RuntimeWorld>();
        // The world's context holds plain pointers to the screen manager, the queue and the
        // enabled table, so those must outlive its use of them.
        fWorld->fContext.fScreenManager = fScreen.get();
        fWorld->fContext.fRunQueue = &fWorld->fQueue;
        fWorld->fContext.fEnabledTable = &fEnabled;
    }
    ~InterfaceCommandsTest() override
    {
        // Runs first, while the world still exists, because it reads the queue and destroys
        // objects that were posted but never delivered.
        TakeQueued();
        TheRegisteredVariables().Release();
        // The world goes before the screen manager and the enabled table that its context points
        // to, and the previous host comes back last, when nothing built on fMachine is in use any
        // more.
        fWorld.reset();
        fScreen.reset();
        fEnabled.Unload();
        SetPlatformHost(fPreviousHost);
    }

    // Enable records of the view's assets, loaded into the enabled table.
    void EnableViewAssets(const std::vector<bool>& flags)
    {
        // Writes one record for each flag given. Fewer flags than assets leave the last assets
        // without a record, a case the selection tests use.
        for (size_t index = 0; index < flags.size(); ++index) {
            ObjectRef<KVEnabled> record(new KVEnabled(), kAdoptRef);
            fDatabase->StateStore().AddObject(record.Get(), 1, 0);
            // Class and id together name the asset that the record switches.
            record->fTargetClass = static_cast<uint8_t>(KVAssetRef::kClassId);
            record->fTargetId = fViewAssets[index];
            record->SetEnabled(flags[index]);
        }
        // Loaded only after the records are in the store, since the commands consult the table and
        // not the records written here.
        ASSERT_TRUE(fEnabled.Load(fDatabase.get()));
    }
    std::vector<bool> ViewAssetsEnabled()
    {
        std::vector<bool> flags;
        for (const int32_t id : fViewAssets) flags.push_back(fEnabled.IsEnabledInBucket(EnabledTable::kAssetRefBucket, id));
        return flags;
    }

    // Attaches the view and delivers the event at once, so it is live before the command runs and
    // its own activation is not among the events compared later.
    ViewStandIn* LiveView()
    {
        auto* const view = new ViewStandIn(fWorld->fTrace, fView.Get());
        fWorld->fQueue.PostAttach(view);
        fWorld->Pump();
        return view;
    }
    CursorObject* LiveCommandCursor()
    {
        // Built from the stored definition with id kCommandCursor and delivered like the view, so
        // that a command can find it among the live objects.
        auto* const cursor = new CursorObject(Find<KVCursor>(kCommandCursor).Get(), 0);
        fWorld->fQueue.PostAttach(cursor);
        fWorld->Pump();
        return cursor;
    }

    // Describes and empties the queue; the objects posted and never
    // delivered go with their events.
    std::vector<std::string> TakeQueued()
    {
        std::vector<std::string> posted;
        // Cleared on each call, so fLayouts describes only the queue just taken.
        fLayouts.clear();
        EventQueue& queue = fWorld->fQueue;
        for (uint32_t index = 0; index < queue.Count(); ++index) {
            ScreenEvent* const event = queue.EventAt(static_cast<int32_t>(index));
            // Described before the target may be destroyed further down, because the wording reads
            // the target's ids.
            posted.push_back(Described(*event));
            RuntimeObject* const target = event->GetTarget();
            if (target != nullptr && target->GetKind() == kActionRunnerKind) {
                const KVAction* const action = static_cast<ActionRunner*>(target)->GetAction();
                if (action != nullptr && action->GetActionKind() == KVAction::kInterface) {
                    fLayouts.push_back(action->GetInterfaceLayoutId());
                }
            }
            // An activation's target that is not in the live table was created by the command and
            // never delivered. The events are about to be deleted, so it has to be destroyed here
            // or it would leak; live targets are left to the world.
            if (event->GetKind() == kActivationEvent && target != nullptr && !fWorld->fTable.Contains(target)) {
                target->Destroy();
            }
        }
        queue.DeleteAll();
        return posted;
    }

    HeadlessMachine fMachine;
    PlatformHost fPreviousHost;
    std::vector<int32_t> fViewAssets;
    ObjectRef<KVView> fView;
    ObjectRef<KVVariable> fViewState{new KVVariable(), kAdoptRef};
    EnabledTable fEnabled;
    std::unique_ptr<ScreenManager> fScreen;
    std::unique_ptr<RuntimeWorld> fWorld;
    // Layout ids found by the last TakeQueued, in queue order.
    std::vector<int32_t> fLayouts;
};

// --- The command table, with a view whose first asset is enabled.

struct CommandCase {
    int32_t code;
    // The expected posts after the leading "end view". A bare "open view" stands for the fixture's
    // view, whose id is known only at run time.
    std::vector<std::string> posted;
    char viewState;
    bool cursorShown;
    // The ids one of which the command may pick; empty when it must post no layout.
    std::vector<int32_t> layouts;
};

class CommandTableTest : public InterfaceCommandsTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTableTest, PostsWhatTheCommandAsksAndStoresItsViewState)
{
    const CommandCase& c = GetParam();
    // The first asset has to be enabled, or codes 1, 2, 4 and 5 would choose nothing and take
    // their other path.
    EnableViewAssets({true, false, false});
    LiveView();
    CursorObject* const cursor = LiveCommandCursor();
    const std::string view = std::to_string(fView->fID);
    std::vector<std::string> expected{"end view"};
    // Fills in the id: were the view's id 12, "open view" would become "open view 12". Other lines
    // are taken as they are.
    for (const std::string& line : c.posted) expected.push_back(line == "open view" ? "open view " + view : line);

    RunInterfaceCommand(nullptr, c.code, fWorld->fQueue);
    std::vector<std::string> posted = TakeQueued();
    // The pauses of code 27 and 28 reach every live object; only the
    // command's own posts are compared.
    std::erase_if(posted, [](const std::string& line) { return line.starts_with("event 16"); });
    EXPECT_EQ(posted, expected);
    EXPECT_EQ(fViewState->GetCharacter(), c.viewState);
    EXPECT_EQ(cursor->Stage().EnabledWord(), c.cursorShown ? 1 : 0);
    // The pick is random, so the test asks only that it is one of the candidates and, below, that
    // exactly one layout was posted when there are any.
    for (const int32_t layout : fLayouts) {
        EXPECT_NE(std::find(c.layouts.begin(), c.layouts.end(), layout), c.layouts.end()) << layout;
    }
    EXPECT_EQ(fLayouts.size(), c.layouts.empty() ? 0u : 1u);
}

// The five layouts from which code 3 picks one.
const std::vector<int32_t> kRandomLayouts3{84686, 84695, 84704, 84713, 84722};
const std::vector<int32_t> kRandomLayouts27{62847, 62849};

// Where a case expects "go to" the command moves to another view, and where it expects "open view"
// it reopens the one it ended. Code 1, for instance, enables the third asset, stores 't', plays
// 21664 and reopens the view. An expected 'x' marks a command that stores no view state.
INSTANTIATE_TEST_SUITE_P(
    Codes, CommandTableTest,
    testing::Values(
        // Code 0 never finds an asset to enable: it stores 97 and goes on to view 8138.
        CommandCase{0, {"play 21672", "go to 8138"}, 'a', true, {}},
        CommandCase{1, {"play 21664", "open view"}, 't', true, {}},
        CommandCase{2, {"play 21662", "open view"}, 'd', true, {}},
        CommandCase{3, {"layout", "open view"}, 'm', true, kRandomLayouts3},
        CommandCase{4, {"play 21718", "open view"}, 't', true, {}},
        CommandCase{5, {"play 21716", "open view"}, 'd', true, {}},
        CommandCase{6, {"play 21230"}, 'x', true, {}}, CommandCase{7, {"play 21232"}, 'x', true, {}},
        CommandCase{8, {"play 21234"}, 'x', true, {}},
        CommandCase{9, {"play 28456", "open view"}, 'r', true, {}},
        CommandCase{10, {"play 21238", "go to 5501"}, 'r', true, {}},
        CommandCase{11, {"play 21812", "open view"}, 'r', true, {}},
        CommandCase{12, {"play 21818", "open view"}, 'r', true, {}},
        CommandCase{13, {"play 21808", "open view"}, 'r', true, {}},
        CommandCase{14, {"play 44483", "go to 44283"}, 'r', true, {}},
        CommandCase{15, {"play 49014", "go to 14519"}, 'r', true, {}},
        CommandCase{16, {"play 80090"}, 'z', false, {}}, CommandCase{17, {"play 49013"}, 'z', false, {}},
        CommandCase{18, {"play 21782"}, 'z', false, {}}, CommandCase{19, {"play 21784"}, 'r', true, {}},
        CommandCase{20, {}, 't', false, {}}, CommandCase{21, {"play 80090"}, 'x', false, {}},
        CommandCase{22, {"play 23434"}, 'x', false, {}},
        CommandCase{23, {"play 49022", "go to 49374"}, 'w', true, {}},
        CommandCase{24, {"play 49022", "go to 49374"}, 'd', true, {}},
        CommandCase{25, {"play 23430"}, 'x', false, {}}, CommandCase{26, {}, 'b', false, {}},
        // Code 27 ends after its layout: no player, no view, no cursor.
        CommandCase{27, {"layout"}, 'S', false, kRandomLayouts27},
        CommandCase{28, {"play 19656"}, 'x', false, {}}),
    [](const testing::TestParamInfo<CommandCase>& info) { return "Code" + std::to_string(info.param.code); });

// --- Choosing the view's asset.

struct SelectionCase {
    const char* name;
    int32_t code;
    std::vector<bool> before;
    std::vector<bool> after;
    // 0 when an asset was enabled and 1 when none was.
    int32_t result;
    char viewState;
};

class ViewAssetSelectionTest : public InterfaceCommandsTest, public testing::WithParamInterface<SelectionCase> {};

TEST_P(ViewAssetSelectionTest, EnablesOneAssetOrNone)
{
    const SelectionCase& c = GetParam();
    EnableViewAssets(c.before);
    // Codes 4 and 5 belong to SelectViewAsset2, lower ones to SelectViewAsset. The two differ when
    // nothing is chosen: the first form stores 'a', the second stores nothing.
    const bool second = c.code >= 4;
    EXPECT_EQ(second ? SelectViewAsset2(fView.Get(), c.code) : SelectViewAsset(fView.Get(), c.code), c.result);
    EXPECT_EQ(ViewAssetsEnabled(), c.after);
    EXPECT_EQ(fViewState->GetCharacter(), c.viewState);
}

// The view's first asset acts as the condition: with it on, code 1 turns {true, false, false} into
// {false, false, true} and returns 0; with it off, the same code turns every asset off and returns
// 1. The assets not chosen are switched off too, as code 2 shows by clearing the third.
INSTANTIATE_TEST_SUITE_P(
    Codes, ViewAssetSelectionTest,
    testing::Values(
        SelectionCase{"Code1EnablesTheThird", 1, {true, false, false}, {false, false, true}, 0, 't'},
        SelectionCase{"Code2EnablesTheSecond", 2, {true, false, true}, {false, true, false}, 0, 'd'},
        SelectionCase{"Code0EnablesNoneAndStores97", 0, {true, true, true}, {false, false, false}, 1, 'a'},
        SelectionCase{"AFirstAssetOffEnablesNone", 1, {false, true, false}, {false, false, false}, 1, 'a'},
        SelectionCase{"Code4EnablesTheThird", 4, {true, true, false}, {false, false, true}, 0, 't'},
        SelectionCase{"Code5EnablesTheSecond", 5, {true, false, false}, {false, true, false}, 0, 'd'},
        SelectionCase{"TheSecondFormStoresNothingForNone", 5, {false, false, true}, {false, false, false}, 1, 'x'},
        // A view asset without an enable record counts as enabled and is
        // never changed.
        SelectionCase{"AnAssetWithoutRecordStaysAsItIs", 2, {true, false}, {false, true, true}, 0, 'd'}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

TEST_F(InterfaceCommandsTest, WithoutAViewOrAssetListNothingIsSelected)
{
    // A missing view gives 0, the same result as a successful choice, so 0 alone does not prove
    // that an asset was enabled.
    EXPECT_EQ(SelectViewAsset(nullptr, 0), 0);
    EXPECT_EQ(SelectViewAsset2(nullptr, 4), 0);
    ObjectRef<KVView> bare = Add(new KVView());
    // A view that names no asset list is treated like no view: code 0 does not even store its 'a'.
    EXPECT_EQ(SelectViewAsset(bare.Get(), 0), 0);
    EXPECT_EQ(fViewState->GetCharacter(), 'x');
}

// With the view's first asset off, codes 4 and 5 enable none and play the
// follow-up asset instead of reopening the view.
TEST_F(InterfaceCommandsTest, TheSecondFormWithNoAssetEnabledPlaysTheFollowUpAsset)
{
    EnableViewAssets({false, false, false});
    LiveView();
    // One live view serves both codes, because TakeQueued empties the queue without delivering
    // "end view", and so the view never really ends between them.
    for (const int32_t code : {4, 5}) {
        RunInterfaceCommand(nullptr, code, fWorld->fQueue);
        const std::string played = code == 4 ? "play 21718" : "play 21716";
        EXPECT_EQ(TakeQueued(), (std::vector<std::string>{"end view", played, "play 38448"})) << code;
    }
}

// A command whose asset the store lacks shows the cursor and ends: no
// player, no reopened view, no follow-up.
TEST_F(InterfaceCommandsTest, AMissingAssetEndsTheCommandAfterTheCursor)
{
    // Takes away the asset code 10 plays. The normal run would post "play 21238" and "go to 5501",
    // and neither may appear now.
    Content().RemoveObject(Find<KVAssetRef>(21238).Get(), 1);
    EnableViewAssets({true, false, false});
    LiveView();
    CursorObject* const cursor = LiveCommandCursor();
    RunInterfaceCommand(nullptr, 10, fWorld->fQueue);
    EXPECT_EQ(TakeQueued(), std::vector<std::string>{"end view"});
    EXPECT_EQ(cursor->Stage().EnabledWord(), 1);
    // The view state is stored even though the asset is missing.
    EXPECT_EQ(fViewState->GetCharacter(), 'r');
}

// Without a view object codes 0 to 5 neither choose nor reopen; code 3 still
// runs its layout.
TEST_F(InterfaceCommandsTest, WithoutAViewObjectNothingIsChosenOrReopened)
{
    EnableViewAssets({true, false, false});
    for (const int32_t code : {0, 1, 4}) {
        RunInterfaceCommand(nullptr, code, fWorld->fQueue);
        // One event is expected, not two: with no live view there is no "end view" either, and
        // code 0 does not go on to view 8138.
        EXPECT_EQ(TakeQueued().size(), 1u) << code << ": only the player";
    }
    // The enable flags are untouched, which shows that the choice was skipped and not just its
    // result ignored.
    EXPECT_EQ(ViewAssetsEnabled(), (std::vector<bool>{true, false, false}));
    RunInterfaceCommand(nullptr, 3, fWorld->fQueue);
    EXPECT_EQ(TakeQueued(), std::vector<std::string>{"layout"});
}

// --- Closing and stopping asset players.

// A player stand-in whose media element has the frame given and whose
// running is told.
class PlayerStandIn : public FakeObject {
public:
    PlayerStandIn(Trace& trace, int32_t id, const Rect& frame, bool running)
        : FakeObject(trace, kAssetPlayerKind, id), fRunning(running)
    {
        // The bounds are what separates a visible player from one with an empty frame.
        fElement.SetBounds(frame);
    }
    // The cast is needed because the override is const but returns a mutable element.
    DisplayElement* MediaElement() const override { return const_cast<ShapeElement*>(&fElement); }
    bool IsRunning() const override { return fRunning; }

private:
    ShapeElement fElement;
    bool fRunning;
};

TEST_F(InterfaceCommandsTest, OnlyRunningPlayersWithAFrameAreClosed)
{
    // Player 1 alone both runs and has a frame; player 2 fails the first condition and player 3,
    // with an empty rectangle, the second.
    for (const auto& [id, frame, running] : {std::tuple{1, Rect(0, 0, 600, 240), true},
                                             std::tuple{2, Rect(0, 0, 600, 240), false},
                                             std::tuple{3, Rect(), true}}) {
        fWorld->fQueue.PostAttach(new PlayerStandIn(fWorld->fTrace, id, frame, running));
    }
    // Makes the three players live first; the deliveries recorded on the way are then cleared, as
    // they are not the subject here.
    fWorld->Pump();
    fWorld->fDeliveries.clear();
    CloseVisibleAssetPlayers(fWorld->fQueue);
    ASSERT_EQ(fWorld->QueuedKinds(), std::vector<int32_t>{kDeactivationEvent});
    EXPECT_EQ(fWorld->fQueue.EventAt(0)->GetTarget()->GetObjectId(), 1);
    // Delivers the deactivation, so the closing is carried through before the fixture is torn
    // down.
    fWorld->Pump();
}

// Stopping every player voids the events queued for players, and only with
// all set.
TEST_F(InterfaceCommandsTest, StoppingAllPlayersVoidsTheirQueuedEvents)
{
    // Runs the same queue twice: with 0 both events must survive, with 1 the player's event alone
    // is voided.
    for (const int32_t all : {0, 1}) {
        FakeObject* const player = fWorld->Live(kAssetPlayerKind, 1);
        FakeObject* const other = fWorld->Live(kTextObjectKind, 2);
        // The player's event is posted first and the other object's second, which fixes the
        // indexes 0 and 1 read below.
        fWorld->fQueue.PostShowState(1, player);
        fWorld->fQueue.PostShowState(1, other);
        StopAssetPlayers(fWorld->fQueue, all);
        EXPECT_EQ(fWorld->fQueue.EventAt(0)->IsHandled(), all == 1) << all;
        EXPECT_FALSE(fWorld->fQueue.EventAt(1)->IsHandled()) << all;
        // Both objects are detached and the queue is pumped, so the second round starts with an
        // empty queue and indexes that count from 0 again.
        fWorld->fQueue.PostDetach(player);
        fWorld->fQueue.PostDetach(other);
        fWorld->Pump();
    }
}

// --- A click on a hotspot button runs its commands.

TEST_F(InterfaceCommandsTest, AClickUnderTheOverlayWithTheItemRunsTheCommandTwice)
{
    EnableViewAssets({true, false, false});
    // The click depends on two conditions, set up here and just below: a live rectangle in overlay
    // mode and the current inventory variable holding the item's value.
    fWorld->Live(kRectangleKind, 0)->fMode = HotspotButton::kOverlayMode;
    ObjectRef<KVVariable> inventory(new KVVariable(), kAdoptRef);
    inventory->SetInteger(HotspotButton::kItemValue);
    RegisterCurrentInventoryVariable(inventory.Get());
    auto* const button = new HotspotButton(HotspotRecord(461, Rect(0, 0, 10, 10), 0, 100));
    fWorld->fQueue.PostAttach(button);
    fWorld->Pump();
    MouseDownEvent click(button, Point(25, 95));
    // The handler is called directly, so only what the button itself posts is in the queue.
    button->OnMouseClick(click, fWorld->fQueue);
    // Two separate players of the same asset are queued, one for each run of the command. There is
    // no "end view" because this test makes no view live.
    EXPECT_EQ(TakeQueued(), (std::vector<std::string>{"play 80090", "play 80090"}));
    // Unregistered while the local reference still holds the variable; the fixture's own release
    // runs only in its destructor, after that reference has gone.
    RegisterCurrentInventoryVariable(nullptr);
}

}  // namespace
