#pragma once

#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "host/TimerService.h"

namespace kestro::host {

// Timers on a thread of their own, as the multimedia timers they replace: the
// callbacks run on that thread, one at a time. SDL's timers are not used because
// removing one does not wait for a callback already under way, and the program
// relies on a killed timer never calling back.
class ThreadTimerService : public TimerService {
public:
    ThreadTimerService();
    ~ThreadTimerService() override;
    ThreadTimerService(const ThreadTimerService&) = delete;
    ThreadTimerService& operator=(const ThreadTimerService&) = delete;

    TimerId Start(uint32_t periodMs, uint32_t resolutionMs, bool periodic, TimerCallback callback,
                  uintptr_t userValue) override;
    bool Kill(TimerId id) override;
    uint32_t MinPeriod() const override { return 1; }
    uint32_t MaxPeriod() const override { return 1000000; }
    uint32_t MillisecondsToNextExpiry() const override;

    // Called on the timer thread after each callback has returned, so that a
    // thread waiting for input learns at once that a timer stored its word.
    // Once SetFiredHook returns, the hook it replaced is not running and
    // never runs again.
    using FiredHook = void (*)(void* user);
    void SetFiredHook(FiredHook hook, void* user);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Entry {
        TimePoint due;
        std::chrono::milliseconds period;
        bool periodic;
        TimerCallback callback;
        uintptr_t userValue;
    };

    void Run();
    TimerId NextId();

    mutable std::mutex fMutex;
    std::condition_variable fWake;      // a timer was added or removed, or the service stops
    std::condition_variable fFinished;  // a callback returned
    std::map<TimerId, Entry> fTimers;
    TimerId fLastId = 0;
    TimerId fRunning = 0;               // the timer whose callback (and hook) is under way, 0 for none
    uint64_t fCallsEnded = 0;           // callbacks (with their hooks) that have returned
    FiredHook fFiredHook = nullptr;
    void* fFiredUser = nullptr;
    bool fStopping = false;
    std::thread fThread;                // last: started once the members above exist
};

}  // namespace kestro::host
