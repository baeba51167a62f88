/*
 * Carries timers to the host's timer service and brings their expiries back. Starts go through
 * StartEvent, which ends the event held, clears the expiry flag and hands the service TimerProc
 * with the timer's address. On the timer thread TimerProc calls Tick, which calls the callback.
 * Kill weighs the state and the expiry flag to decide whether the service must still be told. The
 * device limits are read on first use and cached in globals.
 */
#include "platform/Timer.h"

#include <algorithm>

#include "host/TimerService.h"
#include "platform/PlatformHost.h"

namespace {

constexpr uint32_t kDefaultResolutionMs = 100;
constexpr uint32_t kDefaultPeriodMs = 1;

bool gCapsRead = false;
Milliseconds gMinPeriod;
Milliseconds gMaxPeriod;

void ReadCapsOnce() {
    if (!gCapsRead) ReadTimerDeviceCaps();
}

}  // namespace

Milliseconds TimerDeviceMinPeriod() {
    ReadCapsOnce();
    return gMinPeriod;
}

Milliseconds TimerDeviceMaxPeriod() {
    ReadCapsOnce();
    return gMaxPeriod;
}

// Reads both limits anew on each call; the two getters come here just until the flag is set.
void ReadTimerDeviceCaps() {
    const kestro::host::TimerService& timers = PlatformTimers();
    gMinPeriod = timers.MinPeriod();
    gMaxPeriod = timers.MaxPeriod();
    gCapsRead = true;
}

Milliseconds DefaultTimerPeriod() { return kDefaultPeriodMs; }

Milliseconds DefaultTimerResolution() { return kDefaultResolutionMs; }

void BeginTimerPeriod(const Milliseconds& period) {
    // Begin and End raise the period alike, so that a pair of calls names the same value: with a
    // device minimum of 5, a period of 1 becomes 5 in both.
    PlatformTimers().BeginPeriod(std::max(period, TimerDeviceMinPeriod()).Value());
}

void EndTimerPeriod(const Milliseconds& period) {
    PlatformTimers().EndPeriod(std::max(period, TimerDeviceMinPeriod()).Value());
}

void TimerProc(uintptr_t user) {
    auto* timer = reinterpret_cast<Timer*>(user);
    if (timer == nullptr) return;
    const bool oneShot = timer->fPeriodic == 0;
    timer->Tick(timer->UserData());
    // Stored last, once the callback is done with the timer: a Kill that sees
    // the event spent skips the service, and with it the service's wait for a
    // callback under way, so the timer may go away at once.
    if (oneShot) timer->fExpired.store(true, std::memory_order_release);
}

Timer::Timer() : fResolution(DefaultTimerResolution()) {}

Timer::Timer(const Milliseconds& period, bool periodic)
    : fPeriodic(periodic ? 1 : 0), fPeriod(period), fResolution(DefaultTimerResolution()) {}

Timer::~Timer() { Kill(); }

void Timer::Tick(int32_t value) {
    TimerFunction callback = fCallback.load(std::memory_order_relaxed);
    if (callback != nullptr) callback(value);
}

bool Timer::SetPeriod(const Milliseconds& period) {
    fPeriod = period;
    return true;
}

void Timer::SetResolution(const Milliseconds& resolution) {
    fResolution = resolution.Value() == 0 ? TimerDeviceMinPeriod() : resolution;
}

bool Timer::Start() { return StartEvent(true); }

bool Timer::StartWithPeriod(const Milliseconds& period) {
    fPeriod = period;
    return StartEvent(true);
}

bool Timer::Restart() { return StartEvent(false); }

bool Timer::StartEvent(bool newStartTime) {
    Kill();
    // Cleared before the service is called: a short one-shot event may fire before Start returns,
    // and clearing later would wipe its mark.
    fExpired.store(false, std::memory_order_relaxed);
    const uint32_t id = PlatformTimers().Start(fPeriod.Value(), fResolution.Value(), fPeriodic != 0, TimerProc,
                                               reinterpret_cast<uintptr_t>(this));
    // Kill has already zeroed the id, so after a failed start IsRunning is false, while the state
    // and the start time keep their old values.
    if (id == 0) return false;
    fTimerId = id;
    fState = fPeriodic != 0 ? kPeriodicStarted : kOneShotStarted;
    if (newStartTime) fStartTime = Milliseconds::Now();
    return true;
}

void Timer::Kill() {
    if (fTimerId == 0) return;
    const bool spent = fState == kOneShotStarted && fExpired.load(std::memory_order_acquire);
    if ((fState == kOneShotStarted || fState == kPeriodicStarted) && !spent) PlatformTimers().Kill(fTimerId);
    fTimerId = 0;
}

Milliseconds Timer::Remaining() const {
    const Milliseconds due = fStartTime + fPeriod;
    const Milliseconds now = Milliseconds::Now();
    // Compared before subtracting: started at 1000 with a period of 250, the timer has 150 left at
    // 1100 and 0 at 1300.
    return due < now ? Milliseconds(0) : due - now;
}

// The event is ended first: forgetting its id while it runs would leave an
// event calling back into a timer that no longer knows it.
void Timer::Reset() {
    Kill();
    fUserData.store(0, std::memory_order_relaxed);
    fPeriodic = 0;
    fCallback.store(nullptr, std::memory_order_relaxed);
    fState = kIdle;
    fResolution = DefaultTimerResolution();
}

bool Timer::Equals(const Timer& other) const {
    return fTimerId == other.fTimerId && UserData() == other.UserData() && fPeriodic == other.fPeriodic &&
           fPeriod == other.fPeriod && fResolution == other.fResolution && fStartTime == other.fStartTime &&
           fState == other.fState &&
           fCallback.load(std::memory_order_relaxed) == other.fCallback.load(std::memory_order_relaxed);
}
