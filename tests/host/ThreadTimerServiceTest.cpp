/*
 * Runs ThreadTimerService against real time and checks what a caller may rely on: repeating and
 * one-shot timers, ends that wait for work under way, the fired hook and the time to the next
 * expiry. Callbacks and hooks report through atomics at namespace scope, which outlive the service
 * under test, so a test that reads the counts zeroes them before it starts a timer. Tests poll for
 * what should happen and sleep briefly to show that nothing more does.
 */
#include "host/ThreadTimerService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kestro::host {
namespace KESTRO_UNITY_ID {

// Callbacks only store words, as the program's do.
std::atomic<int> gTicks{0};
std::atomic<bool> gInsideCallback{false};
std::atomic<uintptr_t> gLastUser{0};

void Count(uintptr_t user) {
    // Stored before the count rises, so a test that has seen the count also sees the user value.
    gLastUser.store(user);
    gTicks.fetch_add(1);
}

void SlowCallback(uintptr_t) {
    gInsideCallback.store(true);
    // Leaves a wide window in which the test thread can see the flag up and call Kill while the
    // callback still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gInsideCallback.store(false);
    gTicks.fetch_add(1);
}

template <typename Predicate>
bool WaitFor(Predicate done) {
    // Gives up after 2000 sleeps of at least 1 ms, so after two seconds or more. The predicate is
    // asked once more on return, so a change during the last sleep still counts.
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

TEST(ThreadTimerServiceTest, PeriodicTimerCallsBackOnItsThreadWithTheUserValue) {
    gTicks = 0;
    ThreadTimerService timers;
    TimerId id = timers.Start(2, 1, true, Count, 0xBEEF);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(WaitFor([] { return gTicks.load() >= 3; }));
    EXPECT_EQ(gLastUser.load(), 0xBEEFu);
    EXPECT_TRUE(timers.Kill(id));
    int after = gTicks.load();
    // About ten periods of the 2 ms timer, enough for one that was still alive to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(gTicks.load(), after) << "no callback after Kill returned";
}

TEST(ThreadTimerServiceTest, OneShotFiresOnceAndIsThenNotLive) {
    gTicks = 0;
    ThreadTimerService timers;
    TimerId id = timers.Start(1, 1, false, Count, 1);
    EXPECT_TRUE(WaitFor([] { return gTicks.load() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(gTicks.load(), 1);
    // A one-shot that has fired is no longer there to kill, so Kill answers false.
    EXPECT_FALSE(timers.Kill(id));
}

TEST(ThreadTimerServiceTest, KillWaitsForACallbackUnderWay) {
    gTicks = 0;
    gInsideCallback = false;
    ThreadTimerService timers;
    TimerId id = timers.Start(1, 1, true, SlowCallback, 0);
    ASSERT_TRUE(WaitFor([] { return gInsideCallback.load(); }));
    timers.Kill(id);
    EXPECT_FALSE(gInsideCallback.load()) << "Kill returned while the callback was still running";
}

TEST(ThreadTimerServiceTest, DestroyingTheServiceStopsItsTimers) {
    gTicks = 0;
    {
        // The block ends the service while its timer still repeats, with no Kill, so the
        // destructor alone has to stop it.
        ThreadTimerService timers;
        timers.Start(1, 1, true, Count, 0);
        ASSERT_TRUE(WaitFor([] { return gTicks.load() > 0; }));
    }
    int after = gTicks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(gTicks.load(), after);
}

// The fired hook notes how many callbacks had run when it was called.
std::atomic<int> gHookCalls{0};
std::atomic<bool> gHookBeforeItsCallback{false};
std::atomic<bool> gInsideHook{false};

void NoteHook(void*) {
    // A hook that follows its callback finds more ticks than earlier hook calls: 1 against 0, then
    // 2 against 1. One that ran first would find 0 against 0 and set the flag, which then stays
    // set.
    if (gTicks.load() <= gHookCalls.load()) gHookBeforeItsCallback.store(true);
    gHookCalls.fetch_add(1);
}

void SlowHook(void*) {
    gInsideHook.store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gInsideHook.store(false);
}

TEST(ThreadTimerServiceTest, TheFiredHookFollowsEachCallbackUntilItIsTakenAway) {
    gTicks = 0;
    gHookCalls = 0;
    gHookBeforeItsCallback = false;
    ThreadTimerService timers;
    timers.SetFiredHook(NoteHook, nullptr);
    const TimerId id = timers.Start(2, 1, true, Count, 0);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(WaitFor([] { return gHookCalls.load() >= 3; }));
    EXPECT_FALSE(gHookBeforeItsCallback.load()) << "a hook ran before its callback";
    timers.SetFiredHook(nullptr, nullptr);
    const int hooks = gHookCalls.load();
    const int ticks = gTicks.load();
    EXPECT_TRUE(WaitFor([ticks] { return gTicks.load() >= ticks + 3; })) << "the timer goes on";
    EXPECT_EQ(gHookCalls.load(), hooks) << "no hook after it was taken away";
    timers.Kill(id);
}

TEST(ThreadTimerServiceTest, TakingTheHookAwayWaitsForAHookUnderWay) {
    gInsideHook = false;
    ThreadTimerService timers;
    timers.SetFiredHook(SlowHook, nullptr);
    const TimerId id = timers.Start(1, 1, true, Count, 0);
    ASSERT_TRUE(WaitFor([] { return gInsideHook.load(); }));
    timers.SetFiredHook(nullptr, nullptr);
    EXPECT_FALSE(gInsideHook.load()) << "the hook was taken away while it still ran";
    timers.Kill(id);
}

TEST(ThreadTimerServiceTest, NextExpiryIsTheEarliestLiveTimer) {
    ThreadTimerService timers;
    EXPECT_EQ(timers.MillisecondsToNextExpiry(), TimerService::kNoExpiry);
    // Delays of minutes, so that neither timer expires while the test runs.
    const TimerId sooner = timers.Start(500000, 1, false, Count, 0);
    const TimerId later = timers.Start(900000, 1, false, Count, 0);
    const uint32_t first = timers.MillisecondsToNextExpiry();
    EXPECT_GT(first, 0u);
    EXPECT_LE(first, 500000u);
    timers.Kill(sooner);
    // Only the 900000 ms timer is left, so the answer has to rise above the first timer's whole
    // delay.
    EXPECT_GT(timers.MillisecondsToNextExpiry(), 500000u);
    timers.Kill(later);
    EXPECT_EQ(timers.MillisecondsToNextExpiry(), TimerService::kNoExpiry);
}

}  // namespace
}  // namespace kestro::host
