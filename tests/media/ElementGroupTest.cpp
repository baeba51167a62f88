/*
 * Exercises groups of media elements as flip-books: timed stepping, seeking on a time line,
 * looping, editing the sequence, tracking dirty areas, following a pointer and drawing. A group
 * holds plain pointers to children that the tests own, with a duration and a position per entry,
 * and one entry is current. Adding an entry makes it current, so a test that needs another start
 * selects it after filling the group. Times are passed in as numbers, so no result depends on a
 * clock. A child's pixels and dirt land at its own rectangle plus the entry position plus the
 * group position.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/ElementGroup.h"
#include "media/FillElement.h"
#include "media/StageElement.h"
#include "platform/Cursor.h"
#include "tests/media/GroupFixtures.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelRows;
using media_test::ProbeElement;
using media_test::ScriptedPointer;

using namespace media_test::colors;

// A group of probes, one per duration, each 4x4 at (0,0).
struct Flipbook {
    // The 0 handed to the stage keeps it from following the pointer until SetFollowFlag(1) is
    // called, so a book stays at the origin while its entries flip.
    explicit Flipbook(const std::vector<uint32_t>& durations, uint32_t scale = 1000) : group(0, scale)
    {
        for (uint32_t duration : durations) {
            // The probes live on the heap so that the pointers given to the group stay valid when
            // the vector grows and moves its elements.
            children.push_back(std::make_unique<ProbeElement>(Rect(0, 0, 4, 4)));
            // Since adding makes the new entry current, a finished book stands on its last entry,
            // not on its first.
            group.AddElement(children.back().get(), duration, Point());
        }
    }
    // Declared before the group so that it is destroyed after it; the group keeps raw pointers to
    // these children.
    std::vector<std::unique_ptr<ProbeElement>> children;
    StageElement group;
};

// ---- Flip-book steps -------------------------------------------------------

struct AdvanceCase {
    const char* name;
    // Waits can exceed 32 bits. An entry of 4000000000 at rate 1 lasts 400000000000 ms; a 32-bit
    // product would wrap to 568041472 and the entry would end too soon.
    std::vector<uint32_t> durations;
    // Duration units per second. At 600 a duration of 100 is 166.67 ms, so the entry still stands
    // at 166 and has passed at 167.
    uint32_t scale;
    // Percent of the normal speed, negative for backward, 0 for standing still. At 200 an entry of
    // 100 ms lasts 50 ms. At -150 it lasts 100 * 100 / 150 = 66 ms with the fraction dropped: 65
    // is too early and 66 is enough.
    int32_t rate;
    // 0 plays once, -1 forever, n plays n times in all.
    int32_t plays;
    int32_t start;
    // Absolute times, not intervals. The wait of the starting entry is measured from 0.
    std::vector<uint32_t> times;
    // The current index after each Advance.
    std::vector<int32_t> indices;
    // Repeats left at the end: one fewer than plays to begin with, less one for each wrap, and -1
    // throughout when looping forever.
    int32_t loopCountAfter;
};

class AdvanceTest : public testing::TestWithParam<AdvanceCase> {};

// Feeds the times to Advance one by one and collects the index after each, so that a failure
// prints the whole path through the book.
TEST_P(AdvanceTest, StepsWhenTheScaledDurationHasPassed)
{
    const AdvanceCase& c = GetParam();
    Flipbook book(c.durations, c.scale);
    ElementGroup& group = book.group;
    group.SetRate(BoundedValue(c.rate));
    // With plays at 0 neither call is made, and the group keeps its initial state without repeats.
    if (c.plays == -1) group.LoopForever();
    if (c.plays > 0) group.SetLoopCount(c.plays);
    // Filling the book left the last entry current; without this a forward case with no repeats
    // would have nowhere to go.
    group.ToIndex(c.start);
    group.Play(1);
    std::vector<int32_t> seen;
    for (uint32_t now : c.times) {
        // An earlier time must not move the reference back. With 100 ms entries, a step at 200
        // followed by a call at 100 still measures 250 from 200, so 50 ms have passed and nothing
        // moves; the next step comes at 300.
        group.Advance(Milliseconds(now), Point());
        seen.push_back(group.CurrentIndex());
    }
    EXPECT_EQ(seen, c.indices);
    EXPECT_EQ(group.LoopCount(), c.loopCountAfter);
}

// A wrap costs one repeat in either direction. Starting on entry 2 with 3 plays there are 2
// repeats: the call at 100 wraps to 0 and leaves 1, the call at 200 goes to 1. Backward from entry
// 0 with 2 plays, the first step wraps to 2 and uses the single repeat. One call moves at most one
// entry, even when no time passes: three calls at 0 on durations 0, 0, 100 give 1, 2, 2. A zero
// rate holds the entry even when its duration is 0.
INSTANTIATE_TEST_SUITE_P(
    Groups, AdvanceTest,
    testing::Values(
        AdvanceCase{"ForwardStopsAtTheLast", {100, 100, 100}, 1000, 100, 0, 0, {50, 100, 150, 200, 300}, {0, 1, 1, 2, 2}, 0},
        AdvanceCase{"DoubleRateHalvesTheWait", {100, 100, 100}, 1000, 200, 0, 0, {50, 100, 149}, {1, 2, 2}, 0},
        AdvanceCase{"HalfRateDoublesTheWait", {100, 100, 100}, 1000, 50, 0, 0, {100, 200, 399, 400}, {0, 1, 1, 2}, 0},
        AdvanceCase{"BackwardStopsAtTheFirst", {100, 100, 100}, 1000, -100, 0, 2, {100, 200, 300}, {1, 0, 0}, 0},
        AdvanceCase{"BackwardRate150ScalesBy100Over150", {100, 100, 100}, 1000, -150, 0, 2, {65, 66}, {2, 1}, 0},
        AdvanceCase{"RepeatsWrapToTheFirst", {100, 100, 100}, 1000, 100, 3, 2, {100, 200}, {0, 1}, 1},
        AdvanceCase{"ForeverKeepsWrapping", {100, 100, 100}, 1000, 100, -1, 0, {100, 200, 300, 400}, {1, 2, 0, 1}, -1},
        AdvanceCase{"BackwardRepeatsWrapToTheLast", {100, 100, 100}, 1000, -100, 2, 0, {100, 200, 300}, {2, 1, 0}, 0},
        AdvanceCase{"DurationsConvertFromTheTimeScale", {100, 100}, 600, 100, 0, 0, {166, 167}, {0, 1}, 0},
        AdvanceCase{"EachChildKeepsItsOwnDuration", {100, 300, 100}, 1000, 100, 0, 0, {100, 399, 400}, {1, 1, 2}, 0},
        AdvanceCase{"AnEarlierTimeCountsAsNoneElapsed", {100, 100, 100}, 1000, 100, 0, 0, {200, 100, 250, 300}, {1, 1, 1, 2}, 0},
        AdvanceCase{"ZeroTimeStepsOnlyZeroDurations", {0, 0, 100}, 1000, 100, 0, 0, {0, 0, 0}, {1, 2, 2}, 0},
        AdvanceCase{"ZeroRateNeverSteps", {0, 0, 0}, 1000, 0, 0, 0, {0, 1000}, {0, 0}, 0},
        AdvanceCase{"SlowRateOnALongDurationDoesNotWrap", {4000000000u, 1}, 1000, 1, 0, 0, {4000000000u}, {0}, 0},
        AdvanceCase{"FineScaleOnALongDurationDoesNotWrap", {4000000000u, 1}, 600, 100, 0, 0, {4000000000u}, {0}, 0}),
    [](const testing::TestParamInfo<AdvanceCase>& info) { return std::string(info.param.name); });

TEST(ElementGroupTest, AdvanceActsOnlyOnAPlayingGroupOfTwoOrMore)
{
    // The duration of 0 rules out waiting as the reason for the refusal: a single entry has
    // nothing to step to, however late the time.
    Flipbook one({0});
    one.group.Play(1);
    EXPECT_FALSE(one.group.Advance(Milliseconds(1000), Point()));
    EXPECT_EQ(one.group.UpdateKind(), 2);

    Flipbook two({0, 0});
    two.group.ToFirst();
    EXPECT_EQ(two.group.UpdateKind(), 1);
    // Both durations are 0, so a playing group would step even at time 0. The refusal comes from
    // Play not having been called.
    EXPECT_FALSE(two.group.Advance(Milliseconds(0), Point()));
    two.group.Play(1);
    EXPECT_TRUE(two.group.Advance(Milliseconds(7), Point()));
    EXPECT_EQ(two.group.CurrentIndex(), 1);
    // The group keeps the time of the step it made, as the reference for the next wait.
    EXPECT_EQ(two.group.LastAdvance().Value(), 7u);
    two.group.Stop();
    // Back to the first entry, so that there is room to step and Stop alone explains the refusal
    // below.
    two.group.ToFirst();
    EXPECT_FALSE(two.group.Advance(Milliseconds(9), Point()));
}

// ---- Time line -------------------------------------------------------------

struct SetTimeCase {
    // A count of duration units on the group's time line, which starts at 0.
    uint32_t count;
    int32_t index;
};

class SetTimeTest : public testing::TestWithParam<SetTimeCase> {};

// SetTime picks the last entry whose running sum, its own duration included, does not exceed the
// count; below the first sum it takes the first entry. The sums here are 10, 20 and 30, so 19
// gives entry 0, 20 gives entry 1, and 1000 stays on entry 2.
TEST_P(SetTimeTest, ChoosesTheEntryByRunningSum)
{
    Flipbook book({10, 10, 10});
    book.group.SetTime(ScaledTime(1000, GetParam().count));
    EXPECT_EQ(book.group.CurrentIndex(), GetParam().index);
    // The time the group reports brings it back to the same entry.
    book.group.SetTime(book.group.CurrentTime());
    // This holds because CurrentTime includes the current entry's own duration: entry 1 reports
    // 20, and 20 selects entry 1 again.
    EXPECT_EQ(book.group.CurrentIndex(), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Groups, SetTimeTest,
                         testing::Values(SetTimeCase{0, 0}, SetTimeCase{5, 0}, SetTimeCase{15, 0},
                                         SetTimeCase{19, 0}, SetTimeCase{20, 1}, SetTimeCase{25, 1},
                                         SetTimeCase{30, 2}, SetTimeCase{1000, 2}));

TEST(ElementGroupTest, TimeLineSumsTheDurationsAtTheGroupScale)
{
    Flipbook book({10, 20, 30}, 600);
    book.group.ToFirst();
    // On the first entry the time is already 10, the sum up to and including that entry, and not
    // 0.
    EXPECT_EQ(book.group.CurrentTime().Count(), 10u);
    EXPECT_EQ(book.group.CurrentTime().Scale(), 600u);
    EXPECT_EQ(book.group.Duration().Count(), 60u);
    EXPECT_EQ(book.group.TimeScale(), 600);
    // The count is taken as it stands, not converted from another scale.
    book.group.SetTime(ScaledTime(1000, 35));
    // The running sums are 10, 30 and 60, so a count of 35 selects entry 1. Converted from 1000 to
    // 600 units per second it would be 21 and select entry 0.
    EXPECT_EQ(book.group.CurrentIndex(), 1);

    // Seeking from the end lands on the last picture.
    book.group.GoToEnd();
    EXPECT_EQ(book.group.CurrentIndex(), 2);
    book.group.GoToStart();
    EXPECT_EQ(book.group.CurrentIndex(), 0);

    // Without entries the time reads 0 and seeking leaves the group without a current entry.
    ElementGroup empty;
    EXPECT_EQ(empty.CurrentTime().Count(), 0u);
    empty.SetTime(ScaledTime(1000, 5));
    EXPECT_FALSE(empty.HasCurrent());
}

struct DoneCase {
    const char* name;
    int32_t rate;
    int32_t plays;
    int32_t index;
    bool done;
};

class IsDoneTest : public testing::TestWithParam<DoneCase> {};

// A group is done when it stands on the entry where its direction ends and no repeat is left: the
// last one going forward, the first one going backward. A rate of 0 on the first entry counts as
// done too. Two plays leave one repeat, so the last entry is not the end; one play leaves none, so
// it is.
TEST_P(IsDoneTest, DependsOnDirectionEndAndRepeats)
{
    const DoneCase& c = GetParam();
    Flipbook book({10, 10, 10});
    book.group.SetRate(BoundedValue(c.rate));
    if (c.plays == -1) book.group.LoopForever();
    if (c.plays > 0) book.group.SetLoopCount(c.plays);
    book.group.ToIndex(c.index);
    EXPECT_EQ(book.group.IsDone(), c.done);
}

INSTANTIATE_TEST_SUITE_P(Groups, IsDoneTest,
                         testing::Values(DoneCase{"ForwardAtLast", 100, 0, 2, true},
                                         DoneCase{"ForwardInTheMiddle", 100, 0, 1, false},
                                         DoneCase{"ForwardAtFirst", 100, 0, 0, false},
                                         DoneCase{"BackwardAtFirst", -100, 0, 0, true},
                                         DoneCase{"BackwardAtLast", -100, 0, 2, false},
                                         DoneCase{"StoppedAtFirst", 0, 0, 0, true},
                                         DoneCase{"RepeatsLeft", 100, 2, 2, false},
                                         DoneCase{"Forever", 100, -1, 2, false},
                                         DoneCase{"PlayOnceIsNoRepeat", 100, 1, 2, true}),
                         [](const testing::TestParamInfo<DoneCase>& info) { return std::string(info.param.name); });

TEST(ElementGroupTest, LoopCountDirectionAndRate)
{
    ElementGroup group;
    EXPECT_EQ(group.GetRate().Value(), 100);
    EXPECT_EQ(group.PlayDirection(), 0);
    // The argument is the total number of plays, while LoopCount reads back the repeats after the
    // first pass: 3 becomes 2, and 1 becomes 0, which is not looping.
    group.SetLoopCount(3);
    EXPECT_EQ(group.LoopCount(), 2);
    EXPECT_TRUE(group.IsLooping());
    // Zero and negative totals are ignored, so forever can't be asked for with -1 here;
    // LoopForever does that.
    group.SetLoopCount(0);
    group.SetLoopCount(-1);
    EXPECT_EQ(group.LoopCount(), 2);
    group.SetLoopCount(1);
    EXPECT_FALSE(group.IsLooping());

    group.SetRate(BoundedValue(150));
    // The direction lives in the sign of the rate. Setting it keeps the size, so 150 becomes -150
    // and direction 0 brings 150 back.
    EXPECT_TRUE(group.SetPlayDirection(1));
    EXPECT_EQ(group.GetRate().Value(), -150);
    EXPECT_EQ(group.PlayDirection(), 1);
    // A value other than 0 and 1 is accepted, and the backward rate stays as it was.
    EXPECT_TRUE(group.SetPlayDirection(7));
    EXPECT_EQ(group.GetRate().Value(), -150);
    group.SetPlayDirection(0);
    EXPECT_EQ(group.GetRate().Value(), 150);
    // Rates read back within -1000 to 1000, whatever was asked for.
    group.SetRate(BoundedValue(5000));
    EXPECT_EQ(group.GetRate().Value(), 1000);
    group.SetRate(BoundedValue(-5000));
    EXPECT_EQ(group.GetRate().Value(), -1000);
    // A rate of 0 has no sign to read, so the direction gets a third value, 2.
    group.SetRate(BoundedValue(0));
    EXPECT_EQ(group.PlayDirection(), 2);

    // The group takes no volume: the setter reports failure.
    EXPECT_FALSE(group.HasVolume());
    EXPECT_FALSE(group.SetVolume(SoundVolume(50)));
    EXPECT_TRUE(group.CanStep());
}

TEST(ElementGroupTest, StepBackwardLoopingWrapsWhileRepeatsRemain)
{
    Flipbook book({10, 10, 10});
    book.group.ToFirst();
    // The result is the number of repeats left, not an index. With none left the step back from
    // the first entry stays put.
    EXPECT_EQ(book.group.StepBackwardLooping(), 0);
    EXPECT_EQ(book.group.CurrentIndex(), 0);
    book.group.SetLoopCount(2);
    // Two plays give one repeat. The wrap to entry 2 uses it up, so the returned count is already
    // 0.
    EXPECT_EQ(book.group.StepBackwardLooping(), 0);
    EXPECT_EQ(book.group.CurrentIndex(), 2);
    // An ordinary step inside the sequence costs no repeat.
    EXPECT_EQ(book.group.StepBackwardLooping(), 0);
    EXPECT_EQ(book.group.CurrentIndex(), 1);
    book.group.LoopForever();
    book.group.ToFirst();
    // Looping forever wraps without counting down, and the result stays -1.
    EXPECT_EQ(book.group.StepBackwardLooping(), -1);
    EXPECT_EQ(book.group.CurrentIndex(), 2);
}

struct AdvanceFrameCase {
    const char* name;
    int entries;
    // The repeat count itself: 0 none, -1 for ever, n more passes.
    int32_t repeats;
    int32_t start;
    // The current index after each AdvanceFrame, -1 for none.
    std::vector<int32_t> indices;
    int32_t repeatsAfter;
    // Whether the last AdvanceFrame invalidated the group.
    bool lastInvalidated;
};

class AdvanceFrameTest : public testing::TestWithParam<AdvanceFrameCase> {};

// AdvanceFrame takes no time: each call moves on at once, whatever the duration of 10 says. Three
// entries with 2 repeats, started on the last, go 0, 1, 2, 0, 1, 2 and then stay on 2 because both
// wraps are spent.
TEST_P(AdvanceFrameTest, StepsOnAndWrapsWhileRepeatsRemain)
{
    const AdvanceFrameCase& c = GetParam();
    Flipbook book(std::vector<uint32_t>(static_cast<size_t>(c.entries), 10));
    if (c.repeats == -1) {
        book.group.LoopForever();
    } else if (c.repeats > 0) {
        // SetLoopCount takes plays in all, so n repeats are asked for as n + 1. The assertion
        // below checks this conversion before the stepping relies on it.
        book.group.SetLoopCount(c.repeats + 1);
    }
    ASSERT_EQ(book.group.LoopCount(), c.repeats);
    // A start of -1 belongs to the empty group, which has no entry to select.
    if (c.start >= 0) book.group.ToIndex(c.start);
    std::vector<int32_t> indices;
    for (size_t step = 0; step < c.indices.size(); ++step) {
        // Cleared before each step so that the final check sees the dirt of the last step alone. A
        // single entry that wraps onto itself uses up a repeat but leaves the group undirtied, as
        // does a step that can't move.
        book.group.ClearDirty();
        book.group.AdvanceFrame();
        indices.push_back(book.group.HasCurrent() ? book.group.CurrentIndex() : -1);
    }
    EXPECT_EQ(indices, c.indices);
    EXPECT_EQ(book.group.LoopCount(), c.repeatsAfter);
    EXPECT_EQ(book.group.IsDirty(), c.lastInvalidated);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, AdvanceFrameTest,
    testing::Values(AdvanceFrameCase{"ToTheNextEntry", 3, 0, 0, {1, 2}, 0, true},
                    AdvanceFrameCase{"NoRepeatStaysOnTheLast", 3, 0, 2, {2, 2}, 0, false},
                    AdvanceFrameCase{"RepeatsAreUsedUpOnePerWrap", 3, 2, 2, {0, 1, 2, 0, 1, 2, 2}, 0, false},
                    AdvanceFrameCase{"ForeverKeepsItsCount", 2, -1, 1, {0, 1, 0}, -1, true},
                    AdvanceFrameCase{"OneEntryWrapsWithoutRedrawing", 1, 2, 0, {0, 0, 0}, 0, false},
                    AdvanceFrameCase{"OneEntryForever", 1, -1, 0, {0, 0}, -1, false},
                    AdvanceFrameCase{"EmptyDoesNothing", 0, 1, -1, {-1}, 1, false}),
    [](const testing::TestParamInfo<AdvanceFrameCase>& info) { return std::string(info.param.name); });

// ---- The sequence ----------------------------------------------------------

struct EditCase {
    const char* name;
    // Gets the whole book, since an edit needs the child pointers as well as the group. It may
    // hold expectations of its own.
    std::function<void(Flipbook&)> edit;
    int32_t count;
    // -1: no current entry.
    int32_t current;
};

class SequenceEditTest : public testing::TestWithParam<EditCase> {};

// Removing the current element by pointer makes the first entry current, while removing the
// current entry by index keeps the index, so its successor takes over. Removing an entry in front
// of the current one lowers the index by one and the same entry stays current.
TEST_P(SequenceEditTest, KeepsACurrentEntryWhileEntriesRemain)
{
    // Four entries, durations 1..4, the third current.
    Flipbook book({1, 2, 3, 4});
    book.group.ToIndex(2);
    GetParam().edit(book);
    EXPECT_EQ(book.group.Count(), GetParam().count);
    EXPECT_EQ(book.group.HasCurrent() ? book.group.CurrentIndex() : -1, GetParam().current);
    // Both lists stay in step: each remaining entry keeps its own duration.
    for (int32_t i = 0; i < book.group.Count(); ++i) {
        const ElementEntry* entry = book.group.EntryAt(i);
        for (size_t k = 0; k < book.children.size(); ++k) {
            // Child k was added with duration k + 1, so the address of an entry's element tells
            // which duration must stand beside it. Edits that add a child again have to use that
            // same duration.
            if (entry->fElement == book.children[k].get()) {
                EXPECT_EQ(book.group.DurationAt(i), k + 1);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, SequenceEditTest,
    testing::Values(
        EditCase{"RemoveCurrentElementGoesToFirst", [](Flipbook& b) { b.group.RemoveElement(b.children[2].get()); }, 3, 0},
        EditCase{"RemoveOtherElementKeepsCurrent", [](Flipbook& b) { b.group.RemoveElement(b.children[0].get()); }, 3, 1},
        EditCase{"RemoveAllEntriesOfAnElement",
                 [](Flipbook& b) {
                     // The second entry for this child becomes current. Removing the child then
                     // takes both entries, the current one among them, so the group falls back to
                     // the first.
                     b.group.AddElement(b.children[1].get(), 2, Point(9, 9));
                     EXPECT_TRUE(b.group.RemoveElement(b.children[1].get()));
                 },
                 3, 0},
        EditCase{"RemoveEntryNeedsThePosition",
                 [](Flipbook& b) {
                     // The element alone does not identify an entry. The child sits at (0, 0), so
                     // asking for it at (1, 0) finds nothing and returns false.
                     EXPECT_FALSE(b.group.RemoveEntry(b.children[3].get(), Point(1, 0)));
                     EXPECT_TRUE(b.group.RemoveEntry(b.children[3].get(), Point()));
                 },
                 3, 2},
        EditCase{"RemoveAtCurrentMovesToNext", [](Flipbook& b) { b.group.RemoveAt(2); }, 3, 2},
        EditCase{"RemoveAtBeforeCurrentKeepsIt", [](Flipbook& b) { b.group.RemoveAt(0); }, 3, 1},
        EditCase{"RemoveAtOutsideChangesNothing", [](Flipbook& b) { EXPECT_FALSE(b.group.RemoveAt(4)); }, 4, 2},
        EditCase{"RemoveLastWhenCurrentMovesBack",
                 [](Flipbook& b) {
                     // With the last entry current there is no successor after the removal, so the
                     // new last entry, index 2, takes over.
                     b.group.ToLast();
                     b.group.RemoveLast();
                 },
                 3, 2},
        EditCase{"RemoveEveryElementLeavesNoCurrent",
                 [](Flipbook& b) {
                     // The current index goes from 2 to 1 to 0 as the entries in front disappear,
                     // and the group loses its current entry with the last child.
                     for (auto& child : b.children) b.group.RemoveElement(child.get());
                 },
                 0, -1},
        EditCase{"RemoveAll", [](Flipbook& b) { b.group.RemoveAll(); }, 0, -1},
        EditCase{"AddedEntryBecomesCurrent", [](Flipbook& b) { b.group.AddElementFirst(b.children[3].get(), 4, Point()); }, 5, 0},
        EditCase{"InsertedEntryBecomesCurrent",
                 [](Flipbook& b) { b.group.InsertElement(1, b.children[0].get(), 1, Point()); }, 5, 1},
        EditCase{"NullElementIsIgnored", [](Flipbook& b) { b.group.AddElement(nullptr, 9, Point()); }, 4, 2},
        EditCase{"StepsStopAtTheEnds",
                 [](Flipbook& b) {
                     // The first step reaches entry 3; the second one and ToNext find no further
                     // entry and stay there.
                     b.group.StepForward();
                     b.group.StepForward();
                     b.group.ToNext();
                 },
                 4, 3}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(ElementGroupTest, DurationsExtentMemoryAndFill)
{
    ProbeElement wide(Rect(0, 0, 30, 5));
    ProbeElement tall(Rect(2, 2, 7, 42));
    wide.fKB = 3;
    tall.fKB = 4;
    tall.fAcceptsFill = false;
    ElementGroup group;
    group.AddElement(&wide, 10, Point(5, 0));
    group.AddElement(&tall, 20, Point(0, 8));
    // The extent is the largest entry position plus child size, taken per axis. The width comes
    // from the first child, 5 + 30 = 35, and the height from the second, 8 + 40 = 48. Its bottom
    // edge of 42 is not used, which would have given 50.
    EXPECT_EQ(group.MaxExtent(), Size(35, 48));
    EXPECT_EQ(group.MemoryKB(), 7);
    // The child added last is current, so reading and setting the current duration act on the
    // entry of 20: with 25 the sum is 10 + 25 = 35.
    EXPECT_EQ(group.CurrentDuration(), 20u);
    group.SetCurrentDuration(25);
    EXPECT_EQ(group.Duration().Count(), 35u);
    group.SetAllDurations(3);
    EXPECT_EQ(group.Duration().Count(), 6u);

    // Every child is given the fill, even after one refuses it.
    const Paint blue(kBlue);
    // The result is false as soon as one child refuses. A group without children has none to
    // refuse and returns true.
    EXPECT_FALSE(group.SetFill(blue));
    EXPECT_EQ(wide.fFill.Kind(), blue.Kind());
    EXPECT_EQ(tall.fFill.Kind(), blue.Kind());
    EXPECT_TRUE(ElementGroup().SetFill(blue));
}

TEST(ElementGroupTest, CloseReturnsToTheStateAfterConstruction)
{
    ProbeElement picture(Rect(0, 0, 4, 4));
    ScriptedPointer pointer;
    // Built with values unlike the defaults, so that Close has something to reset: the scale goes
    // from 600 to 1000 and following is switched off.
    StageElement stage(1, 600);
    stage.SetHotSpot(Point(2, 2));
    stage.AddElement(&picture, 10, Point());
    stage.LoopForever();
    stage.SetRate(BoundedValue(-300));
    stage.Play(1);
    EXPECT_TRUE(stage.IsOpen());
    stage.Close();
    EXPECT_EQ(stage.Count(), 0);
    EXPECT_FALSE(stage.IsOpen());
    EXPECT_EQ(stage.TimeScale(), 1000);
    EXPECT_FALSE(stage.IsLooping());
    EXPECT_EQ(stage.GetRate().Value(), 100);
    EXPECT_FALSE(stage.IsPlaying());
    EXPECT_FALSE(stage.FollowsPointer());
    EXPECT_EQ(stage.HotSpot(), Point());
    // The children belong to their owner and survive.
    EXPECT_TRUE(picture.IsOpen());
    EXPECT_FALSE(stage.Open(String("x")));
}

// ---- Dirty areas -----------------------------------------------------------

TEST(ElementGroupTest, ChildDirtyAreasMoveByPositionAndOffset)
{
    ProbeElement picture(Rect(0, 0, 10, 10));
    ElementGroup group;
    group.AddElement(&picture, 10, Point(5, 7));
    group.MoveTo(Point(100, 200));
    // Moving the group made it dirty; without clearing, the old and new places would blur the
    // bounds checked below.
    group.ClearDirty();
    EXPECT_FALSE(group.IsDirty());

    // The child's rectangle is shifted by the entry position and then the group position: 1 + 5 +
    // 100 = 106 across and 1 + 7 + 200 = 208 down.
    picture.InvalidateRect(Rect(1, 1, 3, 3));
    EXPECT_TRUE(group.IsDirty());
    EXPECT_EQ(group.DirtyRegion().GetBounds(), Rect(106, 208, 108, 210));
    RegionHolder holder;
    EXPECT_TRUE(group.AddDirtyArea(holder));
    EXPECT_EQ(holder.GetBounds(), Rect(106, 208, 108, 210));

    group.ClearDirty();
    // Clearing the group clears its child too; otherwise the child's dirt would be reported again
    // at the next query.
    EXPECT_FALSE(picture.IsDirty());
    RegionHolder untouched;
    // With nothing dirty the call returns false and leaves the caller's region alone.
    EXPECT_FALSE(group.AddDirtyArea(untouched));
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST(ElementGroupTest, MovesAndFlipsDirtyTheOldAndTheNewPlace)
{
    ProbeElement small(Rect(0, 0, 2, 2));
    ProbeElement large(Rect(0, 0, 6, 6));
    ElementGroup group;
    group.AddElement(&small, 10, Point());
    group.AddElement(&large, 10, Point(10, 0));
    group.ToFirst();
    group.ClearDirty();

    group.MoveTo(Point(20, 20));
    // The old place (0, 0, 2, 2) and the new one (20, 20, 22, 22) are both dirty, so the bounds
    // span the two.
    EXPECT_EQ(group.DirtyRegion().GetBounds(), Rect(0, 0, 22, 22));
    EXPECT_EQ(group.GetDrawBounds(), Rect(20, 20, 22, 22));
    group.ClearDirty();

    group.StepForward();
    EXPECT_TRUE(group.DirtyRegion().ContainsPoint(Point(21, 21)));
    EXPECT_TRUE(group.DirtyRegion().ContainsPoint(Point(35, 25)));
    // The step dirties the small picture at (20, 20, 22, 22) and the large one at (30, 20, 36,
    // 26). This point lies between them, so the region is a true union and not a bounding box.
    EXPECT_FALSE(group.DirtyRegion().ContainsPoint(Point(25, 21)));
    group.ClearDirty();

    // A step that cannot move changes nothing.
    group.StepForward();
    EXPECT_FALSE(group.IsDirty());
    // A rectangle without width covers no pixels and adds no dirt.
    group.InvalidateRect(Rect(3, 3, 3, 9));
    EXPECT_FALSE(group.IsDirty());
}

TEST(ElementGroupTest, AtTheOriginTheChildAnswersForItself)
{
    ProbeElement picture(Rect(0, 0, 10, 10));
    ElementGroup group;
    group.AddElement(&picture, 10, Point());
    group.ClearDirty();
    picture.InvalidateRect(Rect(2, 3, 4, 5));
    RegionHolder holder;
    EXPECT_TRUE(group.AddDirtyArea(holder));
    // With entry and group both at (0, 0) the child's area comes back unshifted.
    EXPECT_EQ(holder.GetBounds(), Rect(2, 3, 4, 5));
}

// ---- The stage and the pointer ---------------------------------------------

TEST(StageElementTest, FollowsThePointerWithItsHotSpot)
{
    ScriptedPointer pointer;
    ProbeElement picture(Rect(0, 0, 8, 8));
    StageElement stage(1, 1000);
    stage.SetHotSpot(Point(4, 4));
    stage.AddElement(&picture, 10, Point());
    stage.ClearDirty();

    // The stage is not handed this object, yet Task reads the position set here.
    pointer.fAt = Point(50, 60);
    stage.Task(Milliseconds(0));
    // The hot spot is the point of the stage that lies under the pointer, so the position is the
    // pointer less the hot spot: 50 - 4 = 46 and 60 - 4 = 56.
    EXPECT_EQ(stage.Position(), Point(46, 56));
    EXPECT_TRUE(stage.DirtyRegion().ContainsPoint(Point(0, 0)));
    EXPECT_TRUE(stage.DirtyRegion().ContainsPoint(Point(53, 63)));
    stage.ClearDirty();

    // The pointer stood still: nothing moves, nothing to redraw.
    stage.Task(Milliseconds(5));
    EXPECT_FALSE(stage.IsDirty());
    EXPECT_FALSE(stage.Follow(Milliseconds(5), Point(50, 60)));

    pointer.fAt = Point(-10, 3);
    stage.Task(Milliseconds(6));
    // The position may go negative; it is not held at the origin.
    EXPECT_EQ(stage.Position(), Point(-14, -1));
}

TEST(StageElementTest, AStillStageIgnoresThePointerButStillFlips)
{
    ScriptedPointer pointer;
    pointer.fAt = Point(30, 30);
    Flipbook book({0, 0});
    book.group.ToFirst();
    book.group.Play(1);
    // Standing still concerns the position alone: Task flips the entry, whose duration of 0 has
    // passed, and ignores the pointer at (30, 30).
    book.group.Task(Milliseconds(0));
    EXPECT_EQ(book.group.Position(), Point());
    EXPECT_EQ(book.group.CurrentIndex(), 1);
    EXPECT_FALSE(ElementGroup().Follow(Milliseconds(0), Point(3, 3)));

    // A following stage both moves and flips in one turn.
    book.group.SetFollowFlag(1);
    // The flip above left the last entry current, and without repeats it could not step again.
    book.group.ToFirst();
    book.group.Task(Milliseconds(0));
    EXPECT_EQ(book.group.Position(), Point(30, 30));
    EXPECT_EQ(book.group.CurrentIndex(), 1);
}

TEST(StageElementTest, WithoutAnInstalledSourceThePlatformCursorLeads)
{
    SetPointerSource(nullptr);
    ASSERT_TRUE(SetCursorPosition(Point(12, 9)));
    // A new stage starts at the origin, so with the cursor there as well the test would pass
    // without the stage having moved.
    ASSERT_FALSE(CursorPosition() == Point());
    StageElement stage(1, 1000);
    stage.Task(Milliseconds(0));
    EXPECT_EQ(stage.Position(), CursorPosition());
    EXPECT_EQ(PointerPosition(), CursorPosition());
}

// ---- Drawing ---------------------------------------------------------------

class GroupDrawTest : public media_test::MediaTest {};

TEST_F(GroupDrawTest, DrawsOnlyTheCurrentChildAtItsPlace)
{
    FillElement red(MakeWorld(Rect(0, 0, 2, 2), kRed));
    FillElement green(MakeWorld(Rect(0, 0, 1, 2), kGreen));
    ElementGroup group;
    group.AddElement(&red, 10, Point(1, 0));
    group.AddElement(&green, 10, Point(0, 1));
    group.MoveTo(Point(1, 1));
    group.ToFirst();

    SurfaceRef target = MakeWorld(Rect(0, 0, 4, 4), kBlack);
    // The first child lands at (1, 0) + (1, 1) = (2, 1) and fills columns 2 and 3 of rows 1 and 2.
    // The empty region means no clipping.
    EXPECT_TRUE(group.Draw(target, group.GetBounds(), group.GetDrawBounds(), RegionHolder()));
    EXPECT_EQ(PixelRows(target),
              "000000 000000 000000 000000\n"
              "000000 000000 FF0000 FF0000\n"
              "000000 000000 FF0000 FF0000\n"
              "000000 000000 000000 000000\n");

    // Empty rectangles draw the current child whole at the group's draw bounds.
    group.StepForward();
    // Repainted because drawing leaves the rest of the target as it was, and the red picture would
    // still show.
    target.FillAll(kBlack);
    EXPECT_TRUE(group.Draw(target, Rect(), Rect(), RegionHolder()));
    EXPECT_EQ(PixelRows(target),
              "000000 000000 000000 000000\n"
              "000000 000000 000000 000000\n"
              "000000 00FF00 000000 000000\n"
              "000000 00FF00 000000 000000\n");

    // Only inside the clip.
    target.FillAll(kBlack);
    EXPECT_TRUE(group.Draw(target, Rect(), Rect(), RegionHolder(Rect(0, 3, 4, 4))));
    EXPECT_EQ(PixelRows(target),
              "000000 000000 000000 000000\n"
              "000000 000000 000000 000000\n"
              "000000 000000 000000 000000\n"
              "000000 00FF00 000000 000000\n");

    // Without a current entry there is nothing to draw and the result is false.
    EXPECT_FALSE(ElementGroup().Draw(target, Rect(), Rect(), RegionHolder()));
}

// A stage's clip rectangle holds its drawing back together with the
// caller's clip; without one the caller's clip alone holds.
TEST_F(GroupDrawTest, AStageDrawsOnlyInsideItsClipRectangle)
{
    FillElement red(MakeWorld(Rect(0, 0, 4, 2), kRed));
    StageElement stage;
    stage.AddElement(&red, 0, Point());
    SurfaceRef target = MakeWorld(Rect(0, 0, 4, 2), kBlack);

    stage.SetClipRect(Rect(1, 0, 3, 2));
    EXPECT_TRUE(stage.Draw(target, Rect(), Rect(), RegionHolder()));
    EXPECT_EQ(PixelRows(target), "000000 FF0000 FF0000 000000\n000000 FF0000 FF0000 000000\n");

    target.FillAll(kBlack);
    // The two clips are intersected: (1, 0, 3, 2) with (0, 1, 2, 2) leaves (1, 1, 2, 2), a single
    // pixel.
    EXPECT_TRUE(stage.Draw(target, Rect(), Rect(), RegionHolder(Rect(0, 1, 2, 2))));
    EXPECT_EQ(PixelRows(target), "000000 000000 000000 000000\n000000 FF0000 000000 000000\n");

    target.FillAll(kBlack);
    // An empty rectangle takes the stage's own clip away; it does not clip everything.
    stage.SetClipRect(Rect());
    EXPECT_TRUE(stage.Draw(target, Rect(), Rect(), RegionHolder()));
    EXPECT_EQ(PixelRows(target), "FF0000 FF0000 FF0000 FF0000\nFF0000 FF0000 FF0000 FF0000\n");
}

TEST_F(GroupDrawTest, AClosedChildDrawsNothing)
{
    ProbeElement picture(Rect(0, 0, 2, 2));
    picture.fOpen = false;
    ElementGroup group;
    group.AddElement(&picture, 10, Point());
    SurfaceRef target = MakeWorld(Rect(0, 0, 2, 2), kBlack);
    // A closed child still counts as drawn: the result is true, unlike that of a group without
    // entries.
    EXPECT_TRUE(group.Draw(target, Rect(), Rect(), RegionHolder()));
    EXPECT_TRUE(picture.fDrawn.empty());
    EXPECT_EQ(PixelRows(target), "000000 000000\n000000 000000\n");
}

TEST_F(GroupDrawTest, RenderIntoGivesTheChildAtTheTimeAndKeepsTheGroupsTime)
{
    FillElement red(MakeWorld(Rect(0, 0, 2, 1), kRed));
    ProbeElement drawn(Rect(0, 0, 2, 1), kBlue);
    drawn.fFill = Paint(kGreen);
    ElementGroup group;
    group.AddElement(&red, 10, Point());
    group.AddElement(&drawn, 10, Point());
    group.ToFirst();

    FillElement shared;
    EXPECT_TRUE(group.RenderInto(&shared, ScaledTime(1000, 0)));
    // A child that has a surface shares it with the target instead of being copied, so both refer
    // to the same pixels.
    EXPECT_EQ(shared.SurfaceOf()->GetSurface(), red.SurfaceOf()->GetSurface());
    EXPECT_EQ(group.CurrentIndex(), 0);

    // A child without a surface of its own is drawn into a fresh one, without
    // its fill; the fill comes back afterwards and goes to the target too.
    FillElement snapshot;
    // The running sums are 10 and 20, so 20 selects the second child. The group goes back to its
    // first entry afterwards.
    EXPECT_TRUE(group.RenderInto(&snapshot, ScaledTime(1000, 20)));
    EXPECT_EQ(PixelRows(*snapshot.SurfaceOf()), "0000FF 0000FF\n");
    EXPECT_EQ(drawn.fFill.Kind(), Paint(kGreen).Kind());
    EXPECT_EQ(snapshot.Fill().Kind(), Paint(kGreen).Kind());
    EXPECT_EQ(group.CurrentIndex(), 0);

    EXPECT_FALSE(ElementGroup().RenderInto(&snapshot, ScaledTime(1000, 0)));
}

TEST_F(GroupDrawTest, AnimatedStageComposesEachPicture)
{
    // Three pictures flipped by time; every frame drawn into one target.
    ScriptedPointer pointer;
    // Declared before the stage so that the pictures outlive the group that points to them.
    FillElement frames[] = {FillElement(MakeWorld(Rect(0, 0, 3, 3), kRed)),
                            FillElement(MakeWorld(Rect(0, 0, 3, 3), kGreen)),
                            FillElement(MakeWorld(Rect(0, 0, 3, 3), kBlue))};
    StageElement stage;
    for (FillElement& frame : frames) stage.AddElement(&frame, 40, Point());
    stage.ToFirst();
    stage.LoopForever();
    stage.Play(1);
    SurfaceRef target = MakeWorld(Rect(0, 0, 3, 3), kBlack);
    std::vector<uint64_t> hashes;
    // Starting on red, the steps at 40, 80, 120 and 160 show green, blue, red again after the
    // wrap, and green, so the first and last hashes agree. The pictures cover the whole target, so
    // no clearing is needed between draws.
    for (uint32_t now : {40u, 80u, 120u, 160u}) {
        stage.Task(Milliseconds(now));
        stage.Draw(target, Rect(), Rect(), RegionHolder());
        hashes.push_back(media_test::PixelHash(target));
    }
    SurfaceRef blue = MakeWorld(Rect(0, 0, 3, 3), kBlue);
    SurfaceRef red = MakeWorld(Rect(0, 0, 3, 3), kRed);
    EXPECT_EQ(hashes[1], media_test::PixelHash(blue));
    EXPECT_EQ(hashes[2], media_test::PixelHash(red));
    EXPECT_EQ(hashes[0], hashes[3]);
}

}  // namespace
