// Tests of the small callout bodies: random draws into variables, the icon
// sweep's posting order, the scrolling text window's end and the e-mail
// adapters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/KVVariable.h"
#include "core/ObjectRef.h"
#include "runtime/CalloutServices.h"
#include "runtime/SmallCalloutBodies.h"
#include "screens/ScreenEvent.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// A fake whose screen state and "shown before activation" mark the test sets.
class MarkedObject : public FakeObject {
public:
    // The base constructor takes only the trace, kind and id, so the two marks are written to the
    // inherited fields here, before the object can reach a table.
    MarkedObject(Trace& trace, int32_t kind, int32_t id, int32_t state, bool shownBefore)
        : FakeObject(trace, kind, id)
    {
        fState = state;
        fShownBeforeActivation = shownBefore ? 1 : 0;
    }
};

// One queued event as (event kind, target id).
using Posted = std::vector<std::pair<int32_t, int32_t>>;

// Reads the queue by index without removing anything, so a test can still pump it afterwards. An
// event without a target is listed with id 0. Comparing the whole list checks order and number of
// events at once.
Posted QueuedEvents(EventQueue& queue)
{
    Posted posted;
    for (uint32_t index = 0; index < queue.Count(); ++index) {
        ScreenEvent* const event = queue.EventAt(static_cast<int32_t>(index));
        posted.emplace_back(event->GetKind(), event->GetTarget() != nullptr ? event->GetTarget()->GetObjectId() : 0);
    }
    return posted;
}

class SmallCalloutsTest : public testing::Test {
protected:
    // Adds a live object to the table without running its activation.
    MarkedObject* AddLive(int32_t kind, int32_t id, int32_t state = 0, bool shownBefore = false)
    {
        // No activation event is queued for the object, so the queue stays empty and holds just
        // what the tested body posts.
        auto* const object = new MarkedObject(fWorld.fTrace, kind, id, state, shownBefore);
        fWorld.fTable.Add(object);
        return object;
    }

    // Declared before the world, so it is constructed first and destroyed last.
    FakeCoreEnvironment fEnvironment;
    RuntimeWorld fWorld;
};

// --- Random draws.

struct DrawCase {
    const char* name;
    // The bounds are handed to the draw as they stand, possibly swapped. The expected pair is the
    // same range in ascending order: 5 and 1 must give values from 1 to 5.
    int32_t low;
    int32_t high;
    int32_t expectedLow;
    int32_t expectedHigh;
};

class RandomDrawTest : public testing::TestWithParam<DrawCase> {
protected:
    FakeCoreEnvironment fEnvironment;
};

TEST_P(RandomDrawTest, DrawsStayInTheClosedRangeOverManyClockValues)
{
    const DrawCase& c = GetParam();
    for (uint32_t tick = 0; tick < 200; ++tick) {
        // Each step moves the clock by 7 ms, from 0 to 1,393,000 microseconds, so no two passes
        // draw within the same millisecond.
        fEnvironment.Manual().SetMicroseconds(uint64_t{tick} * 7000);
        // -999 lies below every range in the table, so a draw that wrote nothing would fail the
        // lower bound.
        int32_t value = -999;
        RandomInRange(value, c.low, c.high);
        EXPECT_GE(value, c.expectedLow) << "tick " << tick;
        EXPECT_LE(value, c.expectedHigh) << "tick " << tick;
        // RandomUpTo takes only an upper bound, so its range matches the row's expected one just
        // where the row starts at 0.
        if (c.low == 0) {
            int32_t upTo = -999;
            RandomUpTo(upTo, c.high);
            EXPECT_GE(upTo, c.expectedLow);
            EXPECT_LE(upTo, c.expectedHigh);
        }
    }
}

// The row names become part of the test names, so they must be unique and free of spaces. Rows
// with equal bounds leave one possible result and so check the exact value.
INSTANTIATE_TEST_SUITE_P(Ranges, RandomDrawTest,
                         testing::Values(DrawCase{"ZeroToSix", 0, 6, 0, 6}, DrawCase{"Swapped", 5, 1, 1, 5},
                                         DrawCase{"Single", 4, 4, 4, 4}, DrawCase{"ZeroOnly", 0, 0, 0, 0},
                                         DrawCase{"Negative", -3, -1, -3, -1}),
                         [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST_F(SmallCalloutsTest, TwoDrawsWithinOneMillisecondOverOneRangeAgree)
{
    // The clock is not moved between the two draws. The range has 1,000,001 values, so the results
    // would hardly agree by chance.
    int32_t first = 0;
    int32_t second = 0;
    RandomInRange(first, 0, 1000000);
    RandomInRange(second, 0, 1000000);
    EXPECT_EQ(first, second);
}

TEST_F(SmallCalloutsTest, RandGenWritesTheVariableOnlyWhenTheNumberDiffers)
{
    // A Boolean holding 0 keeps its type when the draw of 0 leaves it alone;
    // a write would make it an Integer.
    ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
    variable->SetBoolean(0);
    // An upper bound of 0 can only draw 0, which the variable already holds. The later range 9 to
    // 9 can only draw 9, which differs and must be written.
    RandGenFor(variable.Get(), 0, nullptr);
    EXPECT_EQ(variable->GetType(), KVVariable::kBoolean);
    RandGenRangeFor(variable.Get(), 9, 9, nullptr);
    EXPECT_EQ(variable->GetType(), KVVariable::kInteger);
    EXPECT_EQ(variable->GetInteger(), 9);
    // Both forms must accept a missing variable; the test passes here simply by returning.
    RandGenFor(nullptr, 5, nullptr);
    RandGenRangeFor(nullptr, 1, 5, nullptr);
}

// --- The icon sweep.

TEST_F(SmallCalloutsTest, NukeAllIconsPostsKindByKindInItsOrder)
{
    // Added in an order of their own, so that the posting order shows the
    // sweep's kind order, not the table's.
    AddLive(30, 300);
    // The two marks decide what precedes the deactivation: a state other than 0 adds a command,
    // and having been shown before adds a hide. Object 340 therefore gets a command but no hide,
    // 180 a hide but no command, and 240 both.
    AddLive(34, 340, 1, false);
    AddLive(18, 180, 0, true);
    AddLive(16, 160);
    AddLive(24, 240, 2, true);
    AddLive(15, 150);
    AddLive(12, 120);
    AddLive(14, 140, 1, false);
    AddLive(14, 141);
    AddLive(31, 310, 1, true);  // an interface item stays
    AddLive(27, 270);           // and so does an asset player
    NukeAllIcons(fWorld.fQueue);
    const int32_t command = kCommandEvent;
    const int32_t hide = kHideEvent;
    const int32_t detach = kDeactivationEvent;
    // Kind 14 appears twice because the sweep visits it twice. The sweep only posts, so 140 and
    // 141 are still live on the second visit and get their events again.
    const Posted expected = {
        {command, 140}, {detach, 140}, {detach, 141},                  // kind 14
        {detach, 120},                                                 // kind 12
        {detach, 150},                                                 // kind 15
        {command, 240}, {hide, 240},   {detach, 240},                  // kind 24
        {detach, 160},                                                 // kind 16
        {hide, 180},    {detach, 180},                                 // kind 18
        {command, 140}, {detach, 140}, {detach, 141},                  // kind 14 again
        {command, 340}, {detach, 340},                                 // kind 34
        {detach, 300},                                                 // kind 30
    };
    EXPECT_EQ(QueuedEvents(fWorld.fQueue), expected);
    for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
        ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
        if (event->GetKind() == kCommandEvent) {
            EXPECT_EQ(event->Value(), 0);
        }
    }
}

TEST_F(SmallCalloutsTest, NukeAllIconsWithNoLiveIconsPostsNothing)
{
    // The table is not empty here, so the empty queue shows that the sweep passes over this kind.
    AddLive(31, 310);
    NukeAllIcons(fWorld.fQueue);
    EXPECT_TRUE(fWorld.fQueue.IsEmpty());
}

TEST_F(SmallCalloutsTest, NukedIconsAreGoneOnceTheirEventsAreDispatched)
{
    fWorld.Live(14, 140);
    fWorld.Live(30, 300);
    // Object 140 is queued for deactivation twice, once per visit to kind 14, so the pump also
    // covers the repeated event.
    NukeAllIcons(fWorld.fQueue);
    fWorld.Pump();
    EXPECT_TRUE(fWorld.fTable.Snapshot(14).empty());
    EXPECT_TRUE(fWorld.fTable.Snapshot(30).empty());
}

// --- The scrolling text window.

struct KillCase {
    const char* name;
    bool window;
    // Any value other than 0 makes the kill post a command before the two deactivations.
    int32_t state;
    Posted expected;
};

class ScrollTextKillTest : public SmallCalloutsTest, public testing::WithParamInterface<KillCase> {};

TEST_P(ScrollTextKillTest, PostsTheCommandWhenItHasAStateThenTwoDeactivations)
{
    const KillCase& c = GetParam();
    if (c.window) {
        AddLive(32, 320, c.state);
        // This window has a state, so ending it as well would add a command for 321 to the queue
        // and fail the comparison.
        AddLive(32, 321, 1);  // only the first window is ended
    }
    ScrollTextKill(fWorld.fQueue);
    EXPECT_EQ(QueuedEvents(fWorld.fQueue), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ScrollTextKillTest,
    testing::Values(KillCase{"WithState", true, 3, {{kCommandEvent, 320}, {kDeactivationEvent, 320}, {kDeactivationEvent, 320}}},
                    KillCase{"WithoutState", true, 0, {{kDeactivationEvent, 320}, {kDeactivationEvent, 320}}},
                    KillCase{"NoWindow", false, 0, {}}),
    [](const testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

// --- The e-mail adapters.

TEST_F(SmallCalloutsTest, ScrollHeadersHandsTheDirectionOnAndDoesNothingWithoutTheList)
{
    // No services are installed yet, so this call must return quietly. Its direction 11 must not
    // turn up in the list checked at the end.
    ScrollHeadersBody(11, fWorld.fQueue, nullptr);
    std::vector<int32_t> directions;
    CalloutServices services;
    services.fScrollEmailHeaders = [&](int32_t direction, EventQueue& queue) {
        EXPECT_EQ(&queue, &fWorld.fQueue);
        directions.push_back(direction);
    };
    // The scope is declared after the services and is therefore destroyed before them and before
    // the captured list.
    CalloutServicesScope scope(services);
    ScrollHeadersBody(10, fWorld.fQueue, nullptr);
    ScrollHeadersBody(1, fWorld.fQueue, nullptr);
    EXPECT_EQ(directions, (std::vector<int32_t>{10, 1}));
}

struct EmailReadCase {
    const char* name;
    int32_t before;
    int32_t opened;  // what the opening operation leaves; -1 leaves it as it was
    bool hasService;
    int32_t after;
    uint8_t type;
};

class UpdateIntegerVariableTest : public SmallCalloutsTest, public testing::WithParamInterface<EmailReadCase> {};

TEST_P(UpdateIntegerVariableTest, WritesBackOnlyAChangedValue)
{
    const EmailReadCase& c = GetParam();
    ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
    // The Boolean type serves as a witness: a write back turns it into Integer, so an unchanged
    // type shows that nothing was written even where the values agree.
    variable->SetBoolean(c.before);
    std::vector<int32_t> seen;
    CalloutServices services;
    if (c.hasService) {
        services.fInitEmailRead = [&](int32_t& value, int32_t parameter, EventQueue&) {
            // Records the value on entry, before it is changed, to show that the operation starts
            // from the variable's value and receives the parameter 77.
            seen = {value, parameter};
            if (c.opened >= 0) value = c.opened;
        };
    }
    CalloutServicesScope scope(services);
    UpdateIntegerVariable(77, variable.Get(), fWorld.fQueue, nullptr);
    EXPECT_EQ(variable->GetInteger(), c.after);
    EXPECT_EQ(variable->GetType(), c.type);
    if (c.hasService) {
        EXPECT_EQ(seen, (std::vector<int32_t>{c.before, 77}));
    }
    UpdateIntegerVariable(77, nullptr, fWorld.fQueue, nullptr);
}

// In the last row, opened is 9 but no operation is installed to apply it, so the variable keeps 4
// and its Boolean type.
INSTANTIATE_TEST_SUITE_P(
    Openings, UpdateIntegerVariableTest,
    testing::Values(EmailReadCase{"Changed", 4, 9, true, 9, KVVariable::kInteger},
                    EmailReadCase{"Unchanged", 4, -1, true, 4, KVVariable::kBoolean},
                    EmailReadCase{"NoOpeningOperation", 4, 9, false, 4, KVVariable::kBoolean}),
    [](const testing::TestParamInfo<EmailReadCase>& info) { return std::string(info.param.name); });

}  // namespace
