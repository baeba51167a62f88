/*
 * Drives the engine's Timer through three timer services: one moved by hand, one that reuses ids
 * at once, and one with a real thread. Expiries run a callback that leaves a count and a value in
 * atomics, and the tests read those beside the timer's own state. The fixture clears the atomics
 * before each of its tests, while the thread tests reset what they need themselves. Tests that
 * bring their own service install it as the platform host, let their timers end while it is
 * installed, and then put the earlier host back.
 */
#include "platform/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "host/SystemClock.h"
#include "host/ThreadTimerService.h"
#include "tests/platform/PlatformTestHost.h"

namespace KESTRO_UNITY_ID {

using kestro::host::TimerCallback;
using kestro::host::TimerId;

// The words a timer callback leaves for the main loop, as the game's callbacks
// do: a count and the last user value, stored atomically.
std::atomic<int32_t> gExpiries{0};
std::atomic<int32_t> gLastValue{0};

void StoreExpiry(int32_t value) {
    // The value is stored before the release increment, so a thread that reads the new count with
    // acquire also sees this value.
    gLastValue.store(value, std::memory_order_relaxed);
    gExpiries.fetch_add(1, std::memory_order_release);
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These atomics outlive a single test, so counts left by an earlier one would otherwise
        // add up here.
        gExpiries = 0;
        gLastValue = 0;
    }

    // Due callbacks have run by the time this returns, so tests can check the counters on the next
    // line.
    void Advance(uint64_t ms) { host.Timers().Advance(ms); }

    PlatformTestHost host;
};

TEST_F(TimerTest, PeriodicTimerCallsBackEveryPeriodUntilKilled) {
    Timer timer(30, true);
    timer.SetCallback(StoreExpiry);
    // A negative value shows that the sign survives the trip to the callback.
    timer.SetUserData(-7);
    ASSERT_TRUE(timer.Start());
    EXPECT_EQ(timer.GetState(), Timer::kPeriodicStarted);
    EXPECT_TRUE(timer.IsRunning());

    // Expiries fall at 30, 60 and 90 ms, so 100 ms gives three.
    Advance(100);
    EXPECT_EQ(gExpiries.load(), 3);
    EXPECT_EQ(gLastValue.load(), -7);
    EXPECT_FALSE(timer.HasExpired()) << "a periodic event is never spent";

    timer.Kill();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetState(), Timer::kPeriodicStarted) << "Kill clears only the id";
    EXPECT_EQ(host.Timers().LiveTimers(), 0u);
    // Another 100 ms would bring more expiries if the killed event were still held by the service.
    Advance(100);
    EXPECT_EQ(gExpiries.load(), 3);
}

TEST_F(TimerTest, OneShotFiresOnceAndStaysHeldUntilKilled) {
    Timer timer(50, false);
    timer.SetCallback(StoreExpiry);
    timer.SetUserData(4);
    ASSERT_TRUE(timer.Start());
    // One millisecond short of the period, to pin down the exact moment of expiry.
    Advance(49);
    EXPECT_EQ(gExpiries.load(), 0);
    EXPECT_FALSE(timer.HasExpired());
    // This reaches 249 ms in all, where a periodic 50 ms event would have fired four times.
    Advance(200);
    EXPECT_EQ(gExpiries.load(), 1);
    EXPECT_EQ(gLastValue.load(), 4);
    EXPECT_TRUE(timer.HasExpired());
    EXPECT_TRUE(timer.IsRunning()) << "a fired one-shot event keeps its id";
    EXPECT_EQ(timer.GetState(), Timer::kOneShotStarted);
    timer.Kill();
    EXPECT_FALSE(timer.IsRunning());
}

TEST_F(TimerTest, StartingARunningTimerReplacesItsEvent) {
    Timer timer(10, true);
    timer.SetCallback(StoreExpiry);
    ASSERT_TRUE(timer.Start());
    // The second start has to end the 10 ms event itself, as the test makes no Kill call in
    // between.
    ASSERT_TRUE(timer.StartWithPeriod(40));
    EXPECT_EQ(host.Timers().LiveTimers(), 1u);
    // The 40 ms event fires at 40 and 80. A leftover 10 ms event would add eight more calls.
    Advance(80);
    EXPECT_EQ(gExpiries.load(), 2) << "only the 40 ms event is left";
}

TEST_F(TimerTest, ResetEndsTheRunningEventBeforeForgettingIt) {
    Timer timer(10, true);
    timer.SetCallback(StoreExpiry);
    // The user value, resolution and periodic flag are set away from what is expected after Reset,
    // so a field that was skipped would show.
    timer.SetUserData(9);
    timer.SetResolution(5);
    ASSERT_TRUE(timer.Start());
    timer.Reset();
    EXPECT_EQ(host.Timers().LiveTimers(), 0u);
    Advance(100);
    EXPECT_EQ(gExpiries.load(), 0);

    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetState(), Timer::kIdle);
    EXPECT_EQ(timer.UserData(), 0);
    EXPECT_FALSE(timer.IsPeriodic());
    EXPECT_EQ(timer.Resolution(), DefaultTimerResolution());
    EXPECT_EQ(timer.Period(), Milliseconds(10)) << "the period is kept";
}

TEST_F(TimerTest, DestroyingARunningTimerEndsItsEvent) {
    {
        // The inner block makes the destructor run before the checks, while the host and its
        // service still exist.
        Timer timer(10, true);
        timer.SetCallback(StoreExpiry);
        ASSERT_TRUE(timer.Start());
    }
    EXPECT_EQ(host.Timers().LiveTimers(), 0u);
    Advance(50);
    EXPECT_EQ(gExpiries.load(), 0);
}

TEST_F(TimerTest, AFailedStartHoldsNoEventAndKeepsTheState) {
    Timer timer(10, false);
    // No callback is set, and the start must succeed all the same.
    ASSERT_TRUE(timer.Start());
    // The old event is ended before the new one is requested, so a refusal leaves the timer with
    // neither. The state is written on success alone and therefore still tells of the first start.
    EXPECT_FALSE(timer.StartWithPeriod(0)) << "the service refuses a period of 0";
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetState(), Timer::kOneShotStarted);
    EXPECT_EQ(host.Timers().LiveTimers(), 0u);
}

// Both numbers are milliseconds, for a timer with a period of 100.
struct RemainingCase {
    const char* name;
    uint32_t elapsed;
    uint32_t remaining;
};

class TimerRemainingTest : public TimerTest, public ::testing::WithParamInterface<RemainingCase> {};

TEST_P(TimerRemainingTest, CountsDownToZeroAndStaysThere) {
    // The clock counts microseconds, so the timer starts at 5000 ms. A start other than zero shows
    // that the elapsed time is a difference, not the clock's own reading.
    host.Clock().SetMicroseconds(5000000);
    Timer timer(100, true);
    ASSERT_TRUE(timer.Start());
    // Widened before the multiplication so that the product is 64-bit. With 40 elapsed the clock
    // reads 5040000 and 60 ms remain.
    host.Clock().SetMicroseconds(5000000 + uint64_t{GetParam().elapsed} * 1000);
    EXPECT_EQ(timer.Remaining(), Milliseconds(GetParam().remaining));
}

// The timer is periodic, yet the countdown does not begin again with a new period: 350 ms after
// the start it gives 0, not 50.
INSTANTIATE_TEST_SUITE_P(Elapsed, TimerRemainingTest,
                         ::testing::Values(RemainingCase{"AtStart", 0, 100}, RemainingCase{"Midway", 40, 60},
                                           RemainingCase{"Due", 100, 0}, RemainingCase{"Past", 150, 0},
                                           RemainingCase{"SeveralPeriodsOn", 350, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimerTest, RestartKeepsTheStartTime) {
    Timer timer(100, false);
    ASSERT_TRUE(timer.Start());
    const Milliseconds started = timer.StartTime();
    // 30000 microseconds are 30 ms. Measured from the kept start time this leaves 100 - 30 = 70,
    // while the later Start takes a new start time and gives the full 100.
    host.Clock().SetMicroseconds(30000);
    ASSERT_TRUE(timer.Restart());
    EXPECT_EQ(timer.StartTime(), started);
    EXPECT_EQ(timer.Remaining(), Milliseconds(70));
    ASSERT_TRUE(timer.Start());
    EXPECT_EQ(timer.Remaining(), Milliseconds(100));
}

TEST_F(TimerTest, EqualityAndLength) {
    Timer a(100, true);
    Timer b(100, true);
    EXPECT_TRUE(a.Equals(b));
    b.SetCallback(StoreExpiry);
    EXPECT_FALSE(a.Equals(b));
    // One millisecond longer but one-shot, so the comparison goes by the period and not by the
    // mode. Equal periods count as not longer.
    Timer c(101, false);
    EXPECT_TRUE(c.IsLonger(a));
    EXPECT_FALSE(a.IsLonger(b));
}

// A timer service that hands out the lowest free id, as the system's does, and
// fires only when told; it records every kill.
class ReusingTimers : public kestro::host::TimerService {
public:
    // The unnamed second parameter is ignored, because this service does not keep time.
    TimerId Start(uint32_t periodMs, uint32_t, bool periodic, TimerCallback callback, uintptr_t user) override {
        // 0 means failure to the caller, which is why the ids below begin at 1.
        if (periodMs == 0 || callback == nullptr) return 0;
        TimerId id = 1;
        while (fLive.count(id) != 0) ++id;
        fLive[id] = Event{periodic, callback, user};
        return id;
    }
    bool Kill(TimerId id) override {
        // Logged before the lookup, so a kill for an id that is no longer live shows up as well.
        fKills.push_back(id);
        return fLive.erase(id) != 0;
    }
    uint32_t MinPeriod() const override { return 5; }
    uint32_t MaxPeriod() const override { return 60000; }
    uint32_t MillisecondsToNextExpiry() const override { return kNoExpiry; }

    void Fire(TimerId id) {
        // Copied because the erase below destroys the map entry. A one-shot is erased before its
        // callback runs, so its id is already free by then. An id that is not live makes at()
        // throw.
        Event event = fLive.at(id);
        if (!event.periodic) fLive.erase(id);
        event.callback(event.user);
    }
    bool IsLive(TimerId id) const { return fLive.count(id) != 0; }
    const std::vector<TimerId>& Kills() const { return fKills; }
    std::vector<uint32_t> periods;
    void BeginPeriod(uint32_t periodMs) override { periods.push_back(periodMs); }

private:
    struct Event {
        bool periodic;
        TimerCallback callback;
        uintptr_t user;
    };
    std::map<TimerId, Event> fLive;
    std::vector<TimerId> fKills;
};

class ReusingTimersTest : public TimerTest {
protected:
    ReusingTimersTest() {
        // The base fixture and its host are complete here, so this replaces what is installed and
        // keeps the host's machine.
        fPrevious = SetPlatformHost(PlatformHost{&timers, &host.Machine()});
        // The device limits are read again after each swap, so that they match the service now
        // installed.
        ReadTimerDeviceCaps();
    }
    ~ReusingTimersTest() override {
        // The destructor body runs before the members and the base are destroyed, so the earlier
        // host is back before the timers object goes away.
        SetPlatformHost(fPrevious);
        ReadTimerDeviceCaps();
    }

    ReusingTimers timers;
    PlatformHost fPrevious;
};

TEST_F(ReusingTimersTest, KillingASpentOneShotLeavesTheIdsNewOwnerAlone) {
    Timer first(20, false);
    first.SetCallback(StoreExpiry);
    ASSERT_TRUE(first.Start());
    const TimerId id = first.TimerId();
    // Frees id 1 in the service and marks the first timer as spent, though that timer still holds
    // the id.
    timers.Fire(id);
    ASSERT_TRUE(first.HasExpired());

    // No callback is set here, yet the service refuses a null one, so the Timer must hand it a
    // procedure of its own.
    Timer second(20, true);
    ASSERT_TRUE(second.Start());
    ASSERT_EQ(second.TimerId(), id) << "the service hands the spent id out again";

    // Passing the stale id to the service would end the second timer's event, so a spent one-shot
    // just drops it.
    first.Kill();
    EXPECT_TRUE(timers.IsLive(id)) << "the second timer's event survives";
    EXPECT_TRUE(timers.Kills().empty());

    // A new start arms the expiry tracking again.
    ASSERT_TRUE(first.Start());
    // The first timer now holds id 2, as the second still has 1. It has not expired since this
    // start, so the kill does go to the service.
    first.Kill();
    EXPECT_EQ(timers.Kills().size(), 1u);
}

TEST_F(ReusingTimersTest, ResolutionZeroAndTimerPeriodsRiseToTheDeviceMinimum) {
    EXPECT_EQ(TimerDeviceMinPeriod(), Milliseconds(5));
    EXPECT_EQ(TimerDeviceMaxPeriod(), Milliseconds(60000));
    Timer timer;
    EXPECT_EQ(timer.Resolution(), Milliseconds(100));
    timer.SetResolution(0);
    EXPECT_EQ(timer.Resolution(), Milliseconds(5));

    // The default rises to the device minimum of 5, while 12 already lies above it and is passed
    // on unchanged.
    BeginTimerPeriod(DefaultTimerPeriod());
    BeginTimerPeriod(12);
    EXPECT_EQ(timers.periods, (std::vector<uint32_t>{5, 12}));
}

TEST_F(TimerTest, TimerPeriodsEndAsTheyBegan) {
    BeginTimerPeriod(DefaultTimerPeriod());
    EXPECT_EQ(host.Timers().BegunPeriods(), (std::vector<uint32_t>{1}));
    // The end has to name the same period as the begin for the entry to be removed.
    EndTimerPeriod(DefaultTimerPeriod());
    EXPECT_TRUE(host.Timers().BegunPeriods().empty());
}

// The real timer thread: the expiry reaches the main thread through the
// callback's atomic stores and the timer's own expiry word.
TEST(TimerThreadTest, OneShotExpiryIsHandedToTheMainThread) {
    kestro::host::ThreadTimerService threadTimers;
    kestro::host::HeadlessMachine machine;
    // There is no fixture here, so the test swaps the host itself. The service and machine are
    // declared first because the installed host points to them.
    PlatformHost previous = SetPlatformHost(PlatformHost{&threadTimers, &machine});
    gExpiries = 0;
    {
        Timer timer(1, false);
        timer.SetCallback(StoreExpiry);
        timer.SetUserData(31);
        ASSERT_TRUE(timer.Start());
        // The loop gives up after 10000 sleeps of at least 1 ms, so a lost expiry fails the check
        // below instead of hanging the run.
        for (int i = 0; i < 10000 && !timer.HasExpired(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(timer.HasExpired());
        // This acquire pairs with the release in StoreExpiry, which makes the 31 stored before it
        // visible here.
        EXPECT_EQ(gExpiries.load(std::memory_order_acquire), 1);
        EXPECT_EQ(gLastValue.load(), 31);
        timer.Kill();
    }
    SetPlatformHost(previous);
}

std::atomic<bool> gEntered{false};
std::atomic<bool> gFinished{false};

void SlowExpiry(int32_t) {
    gEntered.store(true, std::memory_order_release);
    // Keeps the callback busy long enough for the main thread to reach the destructor while it
    // still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gFinished.store(true, std::memory_order_release);
}

// A timer destroyed while its one-shot callback runs waits for the callback:
// the callback may still be reading the timer.
TEST(TimerThreadTest, DestroyingATimerWaitsForItsRunningCallback) {
    kestro::host::ThreadTimerService threadTimers;
    kestro::host::HeadlessMachine machine;
    PlatformHost previous = SetPlatformHost(PlatformHost{&threadTimers, &machine});
    gEntered = false;
    gFinished = false;
    {
        Timer timer(1, false);
        timer.SetCallback(SlowExpiry);
        // The loop after this waits until the callback has been entered, so the block is left, and
        // the timer destroyed, in the middle of the sleep.
        ASSERT_TRUE(timer.Start());
        while (!gEntered.load(std::memory_order_acquire)) std::this_thread::yield();
    }
    // The flag is set at the end of the sleep. It can be relied on here only because the
    // destructor does not return before the callback has.
    EXPECT_TRUE(gFinished.load(std::memory_order_acquire));
    SetPlatformHost(previous);
}

}  // namespace
