// The dispatcher as the input road drives it: scripted presses, moves and
// releases through the queue onto recording objects, the lives of objects in
// the table, roll tracking, drag and drop and the references it keeps.

#include "screens/EventDispatcher.h"

#include <gtest/gtest.h>

#include "runtime/GameStateHolder.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// Each test puts FakeObjects into a RuntimeWorld, posts events to its queue and pumps them, then
// compares what two logs hold: fDeliveries for the events as they were delivered and fTrace for
// the calls the objects received. Logs are cleared after the setup so that a comparison covers
// only the step under test. Tests that must look at the queue or table between two events call
// DispatchEvent themselves instead of pumping. The two boxes leave a gap from x 200 to 300: at y
// 150, x 150 hits the left one, 350 the right one and 250 neither.
const Rect kLeftBox(100, 100, 200, 200);
const Rect kRightBox(300, 100, 400, 200);

// Builds one expected entry of fDeliveries, whose first field is the event kind written as text.
// Events without a target are expected as kind -1 and id 0.
Call Delivered(int32_t eventKind, int32_t targetKind, int32_t id)
{
    return {std::to_string(eventKind), targetKind, id};
}

TEST(EventDispatcherTest, APressOnAnObjectPostsItsUpdatesAroundWhatTheClickPosts)
{
    RuntimeWorld world;
    FakeObject* const button = world.Live(kExplorableAreaKind, 7, kLeftBox);
    // Only made, not live: it enters the game through the click, which is why an activation and a
    // show for 70 are expected below.
    FakeObject* const posted = world.Make(kActionRunnerKind, 70);
    button->fPostOnClick = {posted};
    world.fDeliveries.clear();

    world.fQueue.PostMouseDown(Point(150, 150), nullptr);
    world.Pump();

    // The events posted while the press is handled keep their posting order: the update for the
    // object, then the activation and show of 70, then the update without a target and its
    // command.
    const Trace expected = {
        Delivered(kMouseDownEvent, -1, 0),
        Delivered(kPointTargetEvent, kExplorableAreaKind, 7),
        Delivered(kActivationEvent, kActionRunnerKind, 70),
        Delivered(kShowEvent, kActionRunnerKind, 70),
        Delivered(kPointTargetEvent, -1, 0),
        Delivered(kCommandEvent, -1, 0),
    };
    EXPECT_EQ(world.fDeliveries, expected);
    // No release was posted, so the object stays the pressed one after the queue has run empty.
    EXPECT_EQ(world.fTable.PressedObject(), button);
}

TEST(EventDispatcherTest, APressOnNothingStillUpdatesThePointer)
{
    RuntimeWorld world;
    world.Live(kExplorableAreaKind, 7, kLeftBox);
    world.fDeliveries.clear();

    world.fQueue.PostMouseDown(Point(10, 150), nullptr);
    world.Pump();

    // Nothing lies under the pointer either, so the update falls back to the
    // default pointer object, of which there is none.
    EXPECT_EQ(world.fDeliveries, (Trace{Delivered(kMouseDownEvent, -1, 0), Delivered(kPointTargetEvent, -1, 0),
                                        Delivered(kCommandEvent, -1, 0)}));
    EXPECT_EQ(world.fTable.PressedObject(), nullptr);
}

TEST(EventDispatcherTest, APressWhileSuspendedOnlyResumes)
{
    RuntimeWorld world;
    FakeObject* const button = world.Live(kExplorableAreaKind, 7, kLeftBox);
    world.fTable.SetSuspended(1, world.fQueue);
    world.Pump();
    world.fTrace.clear();

    world.fQueue.PostMouseDown(Point(150, 150), nullptr);
    // Dispatched singly, because a pump would also deliver whatever the press posts and leave
    // nothing to look at. The earlier Pump emptied the queue, so the press is entry 0.
    world.fDispatcher.DispatchEvent(*world.fQueue.EventAt(0), world.fTable, world.fQueue);

    EXPECT_FALSE(world.fTable.IsSuspended());
    EXPECT_TRUE(world.fTrace.empty());
    // An ordinary press posts pointer updates; this one must end with the resume and leave none
    // behind.
    for (int32_t kind : world.QueuedKinds()) EXPECT_NE(kind, kPointTargetEvent);
    EXPECT_EQ(world.fTable.PressedObject(), nullptr);
    world.Pump();
    (void)button;
}

// One pair of pointer moves. The first only sets which object is rolled over, and just the calls
// of the second are compared.
struct RollCase {
    const char* fName;
    Point fFirst;   // where the pointer moves first
    Point fSecond;  // and then
    Trace fCalls;   // what the second move calls
};

class RollTrackingTest : public ::testing::TestWithParam<RollCase> {};

TEST_P(RollTrackingTest, TheSecondMoveRollsAsTheTableSays)
{
    RuntimeWorld world;
    world.Live(kExplorableAreaKind, 1, kLeftBox);
    world.Live(kExplorableAreaKind, 2, kRightBox);
    FakeObject* const player = world.Live(kAssetPlayerKind, 3, Rect(0, 400, 640, 480));
    player->SetState(1);
    world.fQueue.PostMouseMove(GetParam().fFirst, Point(), nullptr);
    world.Pump();
    world.fTrace.clear();

    // The first point is passed as the previous position, so the two moves join up as one path.
    world.fQueue.PostMouseMove(GetParam().fSecond, GetParam().fFirst, nullptr);
    world.Pump();

    EXPECT_EQ(world.fTrace, GetParam().fCalls);
}

// The roll-out of the old object comes before the roll-into of the new one. Moving from (350, 150)
// to (360, 160) stays inside the right box and gives a plain move. The player's box starts at y
// 400, so (150, 450) hits it: it gets a move, and object 1 gets no roll-out.
INSTANTIATE_TEST_SUITE_P(
    Moves, RollTrackingTest,
    ::testing::Values(
        RollCase{"AToB", Point(150, 150), Point(350, 150),
                 {{"roll-out", kExplorableAreaKind, 1}, {"roll-into", kExplorableAreaKind, 2}}},
        RollCase{"AToNothing", Point(150, 150), Point(250, 150), {{"roll-out", kExplorableAreaKind, 1}}},
        RollCase{"WithinB", Point(350, 150), Point(360, 160), {{"move", kExplorableAreaKind, 2}}},
        RollCase{"OverAPlayer", Point(150, 150), Point(150, 450), {{"move", kAssetPlayerKind, 3}}}),
    [](const auto& info) { return std::string(info.param.fName); });

TEST(EventDispatcherTest, LeavingEveryObjectUpdatesThePointerUnlessAnItemIsCarried)
{
    for (const bool carrying : {false, true}) {
        RuntimeWorld world;
        world.Live(kExplorableAreaKind, 1, kLeftBox);
        if (carrying) {
            // The item has no source object, so the two passes differ only in whether something is
            // carried.
            world.fQueue.PostAttach(new CarriedItem(nullptr, Point()));
            world.Pump();
        }
        world.fQueue.PostMouseMove(Point(150, 150), Point(), nullptr);
        world.Pump();
        world.fDeliveries.clear();

        world.fQueue.PostMouseMove(Point(250, 150), Point(150, 150), nullptr);
        world.Pump();

        // Both passes deliver a roll for the object that was left and then a roll without a
        // target. Only the empty-handed one goes on to the pointer update and its command.
        Trace expected = {Delivered(kMouseMoveEvent, -1, 0), Delivered(kRollEvent, kExplorableAreaKind, 1),
                          Delivered(kRollEvent, -1, 0)};
        if (!carrying) {
            expected.push_back(Delivered(kPointTargetEvent, -1, 0));
            expected.push_back(Delivered(kCommandEvent, -1, 0));
        }
        EXPECT_EQ(world.fDeliveries, expected) << (carrying ? "carrying" : "empty-handed");
    }
}

TEST(EventDispatcherTest, AReleaseWhileCarryingDropsOnTheObjectBelowInsteadOfReleasing)
{
    RuntimeWorld world;
    FakeObject* const icon = world.Live(kIdeaIconKind, 12, Rect(0, 0, 50, 50));
    FakeObject* const target = world.Live(kExplorableAreaKind, 4, kLeftBox);
    world.fQueue.PostAttach(new CarriedItem(icon, Point()));
    world.Pump();
    world.fTrace.clear();
    world.fDeliveries.clear();

    world.fQueue.PostMouseUp(Point(150, 150), nullptr);
    world.Pump();

    // The object below gets a drop and no release call; the source icon then gets its command and
    // is destroyed.
    EXPECT_EQ(world.fTrace, (Trace{{"drop", kExplorableAreaKind, 4},
                                   {"command 0", kIdeaIconKind, 12},
                                   {"destroyed", kIdeaIconKind, 12}}));
    EXPECT_EQ(world.fTable.FirstOfKind11(), nullptr);
    // The icon is already destroyed here, so its pointer serves only as an address to look up.
    EXPECT_FALSE(world.fTable.Contains(icon));
    (void)target;
}

TEST(EventDispatcherTest, ADropOnNothingHandsTheItemBackOnlyToALiveIcon)
{
    for (const bool sourceLive : {true, false}) {
        RuntimeWorld world;
        FakeObject* const icon = world.Live(kIdeaIconKind, 12, Rect(0, 0, 50, 50));
        // The icon is handed the carried item's moved word.
        auto* const carried = new CarriedItem(icon, Point());
        carried->SetMoved(99);
        world.fQueue.PostAttach(carried);
        world.Pump();
        if (!sourceLive) {
            world.fQueue.PostDetach(icon);
            world.Pump();
        }
        world.fTrace.clear();

        // With the original icon detached, the drop names a different icon that never went live,
        // so the source is a valid object that the table does not hold.
        FakeObject* const source = sourceLive ? icon : world.Make(kIdeaIconKind, 13);
        // The null target makes this a drop on nothing. The event is a local one handed straight
        // to the dispatcher and never enters the queue.
        DropEvent drop(source, nullptr, Point(600, 400));
        world.fDispatcher.DispatchEvent(drop, world.fTable, world.fQueue);

        // The 99 set on the carried item must reappear in the icon's call, which shows that the
        // value travelled with it. This is read before the next Pump, while the drop's own call is
        // still the last in the trace.
        const bool handedBack = !world.fTrace.empty() && world.fTrace.back().fWhat == "held-drop 99";
        EXPECT_EQ(handedBack, sourceLive);
        world.Pump();
        // An icon that was only made belongs to the test, and it is deleted after the last Pump
        // has emptied the queue.
        if (!sourceLive) delete source;
    }
}

TEST(EventDispatcherTest, ReleasingAnObjectClearsEveryReferenceToItAndVoidsItsEvents)
{
    RuntimeWorld world;
    FakeObject* const item = world.Live(kExplorableAreaKind, 5, kLeftBox);
    world.fQueue.PostMouseMove(Point(150, 150), Point(), nullptr);
    world.fQueue.PostMouseDown(Point(150, 150), nullptr);
    world.Pump();
    // Both references must be set first, or the null checks at the end would pass without proving
    // anything.
    ASSERT_EQ(world.fDispatcher.RolledObject(), item);
    ASSERT_EQ(world.fTable.PressedObject(), item);

    world.fQueue.PostShowState(3, item);
    world.fQueue.PostDetach(item);
    // Entry 0 is the show and entry 1 the detach. Dispatching only entry 1 leaves the show
    // waiting, so that its voiding can be seen at the end.
    world.fDispatcher.DispatchEvent(*world.fQueue.EventAt(1), world.fTable, world.fQueue);
    // It was shown: the deactivation posts the hide that releases it. The
    // focus given in between goes with it.
    ScreenEvent* const hide = world.fQueue.EventAt(static_cast<int32_t>(world.fQueue.Count()) - 1);
    ASSERT_EQ(hide->GetKind(), kHideEvent);
    world.fTable.SetFocusObject(item);
    world.fDispatcher.DispatchEvent(*hide, world.fTable, world.fQueue);

    // The object is gone by now, so the pointer is compared and never followed.
    EXPECT_FALSE(world.fTable.Contains(item));
    EXPECT_EQ(world.fTable.FocusObject(), nullptr);
    EXPECT_EQ(world.fTable.PressedObject(), nullptr);
    EXPECT_EQ(world.fDispatcher.RolledObject(), nullptr);
    EXPECT_EQ(world.fDispatcher.RolledKind(), kNoRuntimeKind);
    // The waiting show keeps its place in the queue but counts as handled, so it cannot reach the
    // destroyed object.
    EXPECT_TRUE(world.fQueue.EventAt(0)->IsHandled());
    EXPECT_EQ(world.fTrace.back(), (Call{"destroyed", kExplorableAreaKind, 5}));
}

TEST(EventDispatcherTest, KeysGoToTheFocusUntilItIsDeactivated)
{
    RuntimeWorld world;
    FakeObject* const field = world.Live(kTextObjectKind, 8);
    world.fTable.SetFocusObject(field);
    world.fQueue.PostKey('a', 0);
    world.Pump();
    EXPECT_EQ(world.fTrace.back(), (Call{"key", kTextObjectKind, 8}));

    world.fQueue.PostDetach(field);
    world.Pump();
    // Drops the calls that the detach itself caused, so an empty trace means that the second key
    // reached nobody.
    world.fTrace.clear();
    world.fQueue.PostKey('b', 0);
    world.Pump();
    EXPECT_TRUE(world.fTrace.empty());
}

TEST(EventDispatcherTest, APointerUpdateWithoutObjectFallsBackToTheDefaultPointer)
{
    RuntimeWorld world;
    FakeObject* const pointer = world.Live(kCursorObjectKind, 0);
    world.Live(kExplorableAreaKind, 2, kRightBox);
    world.fTrace.clear();

    // The world's pointer and the point in the event disagree on purpose. The first update carries
    // (350, 150), inside the right box, yet falls back to the default pointer because the world's
    // pointer is at (10, 150). The second swaps the two and reaches object 2, so the current
    // position decides and not the posted one.
    world.fPointer = Point(10, 150);
    world.fQueue.PostPointerUpdate(1, Point(350, 150), nullptr);
    world.Pump();
    world.fPointer = Point(350, 150);
    world.fQueue.PostPointerUpdate(1, Point(10, 150), nullptr);
    world.Pump();

    EXPECT_EQ(world.fTrace, (Trace{{"command 1", kCursorObjectKind, 0}, {"point-target 1", kExplorableAreaKind, 2}}));
    (void)pointer;
}

TEST(EventDispatcherTest, PuttingAwayTheObjectInHandIsKeptByTheHolder)
{
    RuntimeWorld world;
    GameStateHolder holder;
    // The dispatcher is never given the holder directly; it finds it through the world's context,
    // so this must be set before the first HoldEvent.
    world.fContext.fGameStateHolder = &holder;
    FakeObject* const item = world.Live(kInventoryItemKind, 16);

    HoldEvent take(item);
    world.fDispatcher.DispatchEvent(take, world.fTable, world.fQueue);
    EXPECT_EQ(holder.ObjectInHand(), item);
    // A HoldEvent without an object empties the hand.
    HoldEvent putAway(nullptr);
    world.fDispatcher.DispatchEvent(putAway, world.fTable, world.fQueue);
    EXPECT_EQ(holder.ObjectInHand(), nullptr);
}

TEST(EventDispatcherTest, ATimerReachesEveryLiveObject)
{
    RuntimeWorld world;
    FakeObject* const first = world.Live(kTitleKind, 1);
    FakeObject* const second = world.Live(kExplorableAreaKind, 2);
    first->fRecordScripts = true;
    second->fRecordScripts = true;
    // Only the first object lists timer 40. Both record their scripts, so a script run by the
    // second would show up as an extra entry in the trace.
    first->TimerIds().AddTail(40);
    world.fTrace.clear();

    world.fQueue.Post(new TimerEvent(40));
    world.Pump();

    EXPECT_EQ(world.fTrace, (Trace{{"script 7", kTitleKind, 1}}));
}

}  // namespace
