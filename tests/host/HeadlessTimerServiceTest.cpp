/*
 * Drives HeadlessTimerService on a ManualClock, so no test waits for real time. Advance moves the
 * clock and runs due callbacks on the way, and Record notes each one with the clock's reading at
 * that moment. Callbacks receive only a user value, so they reach the fixture through static
 * pointers that SetUp must set first.
 */
#include "host/headless/HeadlessTimerService.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestro::host {
namespace KESTRO_UNITY_ID {

// Every expiry, as (user value, clock milliseconds at the time).
struct Firing {
    uintptr_t user;
    uint64_t atMs;
    bool operator==(const Firing&) const = default;
};

class HeadlessTimerServiceTest : public ::testing::Test {
protected:
    static void Record(uintptr_t user) { sFired->push_back({user, sClock->Milliseconds()}); }

    // Points the statics at this test's own members; the ones left by an earlier test refer to
    // destroyed objects.
    void SetUp() override {
        sFired = &fired;
        sClock = &clock;
    }

    // Declared before the service, which is constructed from it.
    ManualClock clock;
    HeadlessTimerService timers{clock};
    std::vector<Firing> fired;

    static inline std::vector<Firing>* sFired = nullptr;
    static inline ManualClock* sClock = nullptr;
};

TEST_F(HeadlessTimerServiceTest, OneShotFiresOnceAtItsDueTime) {
    TimerId id = timers.Start(100, 10, false, Record, 7);
    ASSERT_NE(id, 0u);
    timers.Advance(99);
    EXPECT_TRUE(fired.empty());
    timers.Advance(1);
    timers.Advance(500);
    EXPECT_EQ(fired, (std::vector<Firing>{{7, 100}}));
    EXPECT_EQ(clock.Milliseconds(), 600u);
    EXPECT_FALSE(timers.Kill(id)) << "a fired one-shot timer is no longer live";
}

// During one Advance the clock stands at each due time as its callback runs, not at the end. An
// expiry falling exactly on the end, here 100, is included.
TEST_F(HeadlessTimerServiceTest, PeriodicFiresEveryPeriodInterleavedByDueTime) {
    timers.Start(30, 1, true, Record, 1);
    timers.Start(50, 1, true, Record, 2);
    timers.Advance(100);
    EXPECT_EQ(fired, (std::vector<Firing>{{1, 30}, {2, 50}, {1, 60}, {1, 90}, {2, 100}}));
}

TEST_F(HeadlessTimerServiceTest, KillStopsFurtherCallbacks) {
    TimerId id = timers.Start(10, 1, true, Record, 3);
    // Covers the expiries at 10 and 20 but not the one at 30, hence two firings in all.
    timers.Advance(25);
    EXPECT_TRUE(timers.Kill(id));
    EXPECT_FALSE(timers.Kill(id));
    timers.Advance(100);
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_EQ(timers.LiveTimers(), 0u);
}

// Zero is the id of no timer, so it signals refusal. A period of zero would be due again without
// time moving on.
TEST_F(HeadlessTimerServiceTest, RefusesTimersThatCouldNeverRun) {
    EXPECT_EQ(timers.Start(10, 1, true, nullptr, 0), 0u);
    EXPECT_EQ(timers.Start(0, 1, true, Record, 0), 0u);
}

// A callback that kills its own timer, as a countdown reaching zero does.
TimerId gSelfKillId = 0;
HeadlessTimerService* gSelfKillService = nullptr;
int gSelfKillCount = 0;
void KillSelf(uintptr_t) {
    ++gSelfKillCount;
    gSelfKillService->Kill(gSelfKillId);
}

// The service must cope with a timer vanishing while its callback runs. Unkilled, it would fire
// ten times in these 100 ms.
TEST_F(HeadlessTimerServiceTest, CallbackMayKillItsOwnTimer) {
    gSelfKillService = &timers;
    gSelfKillCount = 0;
    gSelfKillId = timers.Start(10, 1, true, KillSelf, 0);
    timers.Advance(100);
    EXPECT_EQ(gSelfKillCount, 1);
}

// From 28 February 23:59:59.500, one day leads to the 29th, as 2024 is a leap year, and 0.6 s more
// to 1 March 00:00:00.100. The weekday moves from 3 to 5.
TEST(ManualClockTest, LocalTimeFollowsTheClockAcrossMidnightAndMonthEnd) {
    ManualClock clock;
    clock.SetLocalOrigin(LocalDateTime{2024, 2, 28, 3, 23, 59, 59, 500});
    clock.SetMicroseconds(uint64_t{24} * 3600 * 1000000 + 600000);  // one day and 0.6 s
    LocalDateTime t = clock.LocalNow();
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.dayOfWeek, 5);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.millisecond, 100);

    clock.SetMicroseconds(5);  // time never runs back
    EXPECT_EQ(clock.Microseconds(), uint64_t{24} * 3600 * 1000000 + 600000);
}

TEST_F(HeadlessTimerServiceTest, NextExpiryIsTheEarliestLiveTimersDueTimeRoundedUp) {
    EXPECT_EQ(timers.MillisecondsToNextExpiry(), TimerService::kNoExpiry);
    const TimerId periodic = timers.Start(30, 1, true, Record, 1);
    timers.Start(50, 1, false, Record, 2);
    EXPECT_EQ(timers.MillisecondsToNextExpiry(), 30u);
    // Moving the clock directly leaves it at 10.5 ms, so the expiry at 30 is 19.5 ms away.
    // Rounding down would have a caller wake before it.
    clock.SetMicroseconds(clock.Microseconds() + 10500);
    EXPECT_EQ(timers.MillisecondsToNextExpiry(), 20u) << "19.5 ms ahead";
    timers.Advance(20);
    // The periodic timer fired at 30 and is next due at 60; the one-shot at 50.
    EXPECT_EQ(timers.MillisecondsToNextExpiry(), 20u);
    // Now at 50.5 ms: the one-shot has fired, and the periodic timer's 60 is 9.5 ms off, given as
    // 10.
    timers.Advance(20);
    EXPECT_EQ(timers.MillisecondsToNextExpiry(), 10u);
    EXPECT_TRUE(timers.Kill(periodic));
    EXPECT_EQ(timers.MillisecondsToNextExpiry(), TimerService::kNoExpiry);
}

}  // namespace
}  // namespace kestro::host
