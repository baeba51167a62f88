// The event queue's posting rule, the hold table, the suppressed kinds and the
// arguments that events hand to script triggers.

#include "screens/EventQueue.h"

#include <gtest/gtest.h>

#include "content/EventArgs.h"
#include "runtime/CarriedItem.h"
#include "screens/EventHolds.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// Exercises the queue, the hold table and the events directly, without pumping, so events stay
// where the tests can read them. Command events serve as numbered tokens: Values reads the queue
// back as those numbers by index, which shows order and loss without moving the cursor. ArgsOf
// does the same for the arguments an event hands to scripts, as a list compared by position.
// Objects made outside the table are deleted by the test that made them.
std::vector<int32_t> Values(EventQueue& queue)
{
    std::vector<int32_t> values;
    for (uint32_t index = 0; index < queue.Count(); ++index) {
        values.push_back(queue.EventAt(static_cast<int32_t>(index))->Value());
    }
    return values;
}

TEST(EventQueueTest, PostsDuringAWalkFollowTheCurrentEventInPostingOrder)
{
    EventQueue queue;
    queue.Post(new CommandEvent(1, nullptr));
    queue.Post(new CommandEvent(2, nullptr));
    queue.Post(new CommandEvent(3, nullptr));
    EXPECT_EQ(Values(queue), (std::vector<int32_t>{1, 2, 3}));

    // Until here the queue had no current event, so the first three posts simply went to the end.
    // With 1 current, 10 goes right behind it and 11 behind 10, not between 1 and 10.
    queue.ToFirst();
    queue.Post(new CommandEvent(10, nullptr));
    queue.Post(new CommandEvent(11, nullptr));
    EXPECT_EQ(Values(queue), (std::vector<int32_t>{1, 10, 11, 2, 3}));

    // Append ignores the cursor and goes to the end even during a walk.
    queue.Append(new CommandEvent(20, nullptr));
    EXPECT_EQ(Values(queue).back(), 20);
}

TEST(EventQueueTest, VoidingMarksOnlyTheObjectsEvents)
{
    RuntimeWorld world;
    FakeObject* const mine = world.Make(kTitleKind, 1);
    FakeObject* const other = world.Make(kTitleKind, 2);
    world.fQueue.PostShowState(0, mine);
    world.fQueue.PostShowState(0, other);
    world.fQueue.PostShowState(0, mine);
    // Voiding marks entries and removes none, so the indexes below are still those of posting.
    world.fQueue.VoidEventsFor(mine);
    EXPECT_TRUE(world.fQueue.EventAt(0)->IsHandled());
    EXPECT_FALSE(world.fQueue.EventAt(1)->IsHandled());
    EXPECT_TRUE(world.fQueue.EventAt(2)->IsHandled());
    // The events point to the objects, so they go first.
    world.fQueue.DeleteAll();
    delete mine;
    delete other;
}

TEST(EventHoldsTest, CountsStayAtZeroAndKindsOutsideTheTableChangeNothing)
{
    EventHolds holds;
    // Releasing a hold that was never taken must leave 0 and not -1, or the next block would only
    // bring the count back to 0.
    holds.UnblockEvent(kMouseDownEvent, kViewKind);
    EXPECT_EQ(holds.Count(kMouseDownEvent, kViewKind), 0);

    // The kind for all columns raises the count of each single one, and only in the row of this
    // event.
    holds.BlockEvent(kMouseDownEvent, kEveryRuntimeKind);
    for (int32_t kind = 0; kind < kRuntimeKindCount; ++kind) EXPECT_EQ(holds.Count(kMouseDownEvent, kind), 1);
    EXPECT_TRUE(holds.IsEventBlocked(kMouseDownEvent, kEveryRuntimeKind));
    EXPECT_EQ(holds.Count(kMouseUpEvent, kViewKind), 0);

    // Each bad number is tried as the target kind and as the event kind, since either one could
    // index past the table.
    for (const int32_t badKind : {-1, 39, 40, 42, 1000}) {
        holds.BlockEvent(kMouseUpEvent, badKind);
        holds.BlockEvent(badKind, kViewKind);
        EXPECT_FALSE(holds.IsEventBlocked(kMouseUpEvent, badKind)) << badKind;
        EXPECT_FALSE(holds.IsEventBlocked(badKind, kViewKind)) << badKind;
    }
    // Reads all the other rows in full, so a bad kind that had landed in some valid cell would be
    // noticed.
    for (int32_t eventKind = 0; eventKind < kScreenEventKindCount; ++eventKind) {
        if (eventKind == kMouseDownEvent) continue;
        for (int32_t kind = 0; kind < kRuntimeKindCount; ++kind) EXPECT_EQ(holds.Count(eventKind, kind), 0);
    }

    // One block is answered by two releases: the first takes the counts from 1 to 0 and the second
    // must leave them there.
    holds.UnblockEvent(kMouseDownEvent, kEveryRuntimeKind);
    holds.UnblockEvent(kMouseDownEvent, kEveryRuntimeKind);
    EXPECT_EQ(holds.Count(kMouseDownEvent, kViewKind), 0);
}

struct HoldCase {
    const char* fName;
    int32_t fTargetKind;  // -1 for no target
    int32_t fBlockedKind;
    bool fSwitchOn;
    // No value means that the target has no companion bounds at all, which is a different case
    // from bounds with an empty area.
    std::optional<Rect> fCompanionBounds;
    bool fHeld;
};

class IsHeldTest : public ::testing::TestWithParam<HoldCase> {};

TEST_P(IsHeldTest, Decides)
{
    const HoldCase& c = GetParam();
    Trace trace;
    EventHolds holds;
    holds.BlockEvent(kCommandEvent, c.fBlockedKind);
    holds.SetHoldSwitch(c.fSwitchOn);
    // The object is built even for cases without a target and needs a valid kind, so 0 stands in
    // for -1. The event then gets a null target and never sees it.
    FakeObject target(trace, c.fTargetKind < 0 ? 0 : c.fTargetKind, 1);
    target.fCompanionBounds = c.fCompanionBounds;
    CommandEvent event(0, c.fTargetKind < 0 ? nullptr : &target);
    EXPECT_EQ(holds.IsHeld(event), c.fHeld);
}

const Rect kArea(0, 0, 10, 10);
// Its width is 5 - 5 = 0 while its height is 9 - 5 = 4: one side of zero is enough to make it
// empty.
const Rect kNoArea(5, 5, 5, 9);

// An event without a target is looked up as kind 0. A blocked event is let through in a single
// case: the target is a player, the switch is on and its companion bounds are empty. The cases
// around that one change one of these conditions at a time, and the event is held again.
INSTANTIATE_TEST_SUITE_P(
    Rules, IsHeldTest,
    ::testing::Values(HoldCase{"NoTargetReadsColumnZero", -1, 0, false, std::nullopt, true},
                      HoldCase{"NoTargetOtherColumn", -1, 5, false, std::nullopt, false},
                      HoldCase{"TargetKindNotBlocked", kViewKind, kNavKind, false, std::nullopt, false},
                      HoldCase{"BlockedSwitchOff", kViewKind, kViewKind, false, std::nullopt, true},
                      HoldCase{"BlockedSwitchOnNotAPlayer", kViewKind, kViewKind, true, std::nullopt, true},
                      HoldCase{"PlayerWithoutMedia", kAssetPlayerKind, kAssetPlayerKind, true, std::nullopt, true},
                      HoldCase{"PlayerWithArea", kAssetPlayerKind, kAssetPlayerKind, true, kArea, true},
                      HoldCase{"PlayerWithEmptyArea", kAssetPlayerKind, kAssetPlayerKind, true, kNoArea, false},
                      HoldCase{"PlayerSwitchOff", kAssetPlayerKind, kAssetPlayerKind, false, kNoArea, true}),
    [](const auto& info) { return std::string(info.param.fName); });

TEST(EventHoldsTest, SuppressionTakesTheInputKindsOnly)
{
    EventHolds holds;
    holds.SuppressInputEvents(1);
    const MouseDownEvent press(nullptr, Point());
    // The braces are needed: with parentheses, C++ would read this line as the declaration of a
    // function taking two functions that return Point.
    const DragEvent drag{Point(), Point()};
    const DropEvent drop(nullptr, nullptr, Point());
    const ActivationEvent activation(nullptr);
    const CommandEvent command(0, nullptr);
    const TimerEvent timer(3);
    EXPECT_TRUE(holds.IsSuppressed(press));
    EXPECT_TRUE(holds.IsSuppressed(drag));
    EXPECT_TRUE(holds.IsSuppressed(drop));
    EXPECT_FALSE(holds.IsSuppressed(activation));
    EXPECT_FALSE(holds.IsSuppressed(command));
    EXPECT_FALSE(holds.IsSuppressed(timer));
    // Zero switches the suppression off again; it is a setting, not a count.
    holds.SuppressInputEvents(0);
    EXPECT_FALSE(holds.IsSuppressed(press));
}

std::vector<int32_t> ArgsOf(const ScreenEvent& event)
{
    EventArgs args;
    event.MakeEventArgs(args);
    std::vector<int32_t> values;
    for (uint32_t index = 0; index < args.Count(); ++index) values.push_back(args.GetValue(EventParamRef(index)));
    return values;
}

// The numbers differ per case so that a swapped argument shows. A move hands its first point and
// not the second, and a drop ends with the id of its source, or 0 without one. A key without a
// character hands the low byte of its second value: 0x1234 gives 0x34.
TEST(ScreenEventTest, EachKindHandsItsOwnArguments)
{
    Trace trace;
    FakeObject source(trace, kIdeaIconKind, 77);
    EXPECT_EQ(ArgsOf(MouseDownEvent(nullptr, Point(12, -3))), (std::vector<int32_t>{12, -3}));
    EXPECT_EQ(ArgsOf(MouseMoveEvent(nullptr, Point(5, 6), Point(1, 1))), (std::vector<int32_t>{5, 6}));
    EXPECT_TRUE(ArgsOf(MouseUpEvent(nullptr, Point(5, 6))).empty());
    EXPECT_EQ(ArgsOf(DropEvent(&source, nullptr, Point(4, 9))), (std::vector<int32_t>{4, 9, 0, 77}));
    EXPECT_EQ(ArgsOf(DropEvent(nullptr, nullptr, Point(4, 9))), (std::vector<int32_t>{4, 9, 0, 0}));
    EXPECT_EQ(ArgsOf(KeyPressEvent('q', 0)), (std::vector<int32_t>{'q', 0, 0, 0}));
    EXPECT_EQ(ArgsOf(KeyPressEvent(0, 0x1234)), (std::vector<int32_t>{0x34, 0, 0, 0}));
    EXPECT_EQ(ArgsOf(TimerEvent(9)), (std::vector<int32_t>{9}));
    EXPECT_EQ(ArgsOf(ActivationEvent(&source)), (std::vector<int32_t>{0, 77}));
    EXPECT_TRUE(ArgsOf(CommandEvent(4, &source)).empty());
}

TEST(ScreenEventTest, RollsHandThePointerAndTheCarriedItemsSource)
{
    RuntimeWorld world;
    FakeObject source(world.fTrace, kInventoryItemKind, 501);
    RollEvent roll(nullptr, Point(1, 2), Point(30, 40), 1);
    // The second point, 30 and 40, is the one handed out. The third argument is the reverse of the
    // enter flag: 0 while the flag is 1, and 1 once it is set to 0 below.
    EXPECT_EQ(ArgsOf(roll), (std::vector<int32_t>{30, 40, 0, 0, 0}));

    CarriedItem carried(&source, Point());
    world.fTable.Add(&carried);
    roll.SetEntering(0);
    roll.SetPointerPosition(Point(-5, 7));
    // The same event now ends with 501: the carried item is looked up when the arguments are made,
    // not when the event is built.
    EXPECT_EQ(ArgsOf(roll), (std::vector<int32_t>{-5, 7, 1, 0, 501}));
    EXPECT_EQ(roll.GetEnterFlag(), 0);

    CarriedItem empty;
    // The carried items live on the stack, so each is taken out of the table before it goes out of
    // scope. The second one has no source, and the last argument falls back to 0.
    world.fTable.Remove(&carried);
    world.fTable.Add(&empty);
    EXPECT_EQ(ArgsOf(roll), (std::vector<int32_t>{-5, 7, 1, 0, 0}));
    world.fTable.Remove(&empty);
}

struct TrimCase {
    uint32_t fGrownTo;
    uint32_t fQueued;
    uint32_t fRoomAfter;
};

class TrimEventQueueTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimEventQueueTest, ShrinksOnlyAFarEmptierQueueKeepingEntriesAndCursor)
{
    const TrimCase& c = GetParam();
    EventQueue queue;
    for (uint32_t index = 0; index < c.fGrownTo; ++index) queue.Append(new CommandEvent(static_cast<int32_t>(index), nullptr));
    // Sets the room to exactly the number of entries, because growing by single appends may leave
    // more and blur the limits under test.
    queue.SetCapacity(c.fGrownTo);
    while (queue.Count() > c.fQueued) {
        queue.ToLast();
        // Removing takes out only the entry, so the event is deleted first, while the cursor still
        // leads to it.
        delete queue.CurrentEvent();
        queue.RemoveCurrentMoveNext();
    }
    queue.ToFirst();
    // The cursor is put on the second entry, whose value is 1 because the removals came from the
    // end. Each case must therefore leave at least two events queued.
    queue.ToNext();
    const std::vector<int32_t> before = Values(queue);

    TrimEventQueue(queue);

    EXPECT_EQ(queue.Size(), c.fRoomAfter);
    EXPECT_EQ(Values(queue), before);
    // The cursor must survive the move to smaller room and still be on the same event.
    ASSERT_TRUE(queue.HasCurrent());
    EXPECT_EQ(queue.CurrentEvent()->Value(), 1);
    queue.DeleteAll();
}

// The pairs sit on both sides of each limit. With room for 250, 100 queued events keep it and 99
// shrink it to 100. With 50 queued, room for 200 is kept and room for 201 shrinks.
INSTANTIATE_TEST_SUITE_P(Rooms, TrimEventQueueTest,
                         ::testing::Values(TrimCase{250, 100, 250}, TrimCase{250, 99, 100}, TrimCase{250, 2, 100},
                                           TrimCase{200, 50, 200}, TrimCase{201, 50, 100}));

}  // namespace
