/*
 * Runs timers on one thread, which sleeps until the earliest entry of fTimers falls due and then
 * calls back with fMutex released. Start and Kill change the map under fMutex and wake the thread,
 * which then chooses its next entry afresh. Kill and SetFiredHook also wait on fFinished for a
 * call under way, which Run marks with fRunning and counts in fCallsEnded.
 */
#include "host/ThreadTimerService.h"

#include <algorithm>
#include <cstdint>

namespace kestro::host {

ThreadTimerService::ThreadTimerService() : fThread([this] { Run(); }) {}

ThreadTimerService::~ThreadTimerService() {
    {
        // Set under the mutex, so that the thread cannot test fStopping and then miss the wake
        // before it sleeps.
        std::lock_guard lock(fMutex);
        fStopping = true;
    }
    fWake.notify_all();
    fThread.join();
}

// The caller holds fMutex. After the counter wraps, 0 and ids still in the map are skipped.
TimerId ThreadTimerService::NextId() {
    do {
        ++fLastId;
    } while (fLastId == 0 || fTimers.count(fLastId) != 0);
    return fLastId;
}

TimerId ThreadTimerService::Start(uint32_t periodMs, uint32_t, bool periodic, TimerCallback callback,
                                  uintptr_t userValue) {
    if (callback == nullptr || periodMs < MinPeriod() || periodMs > MaxPeriod()) return 0;
    TimerId id;
    {
        std::lock_guard lock(fMutex);
        if (fStopping) return 0;
        id = NextId();
        auto period = std::chrono::milliseconds(periodMs);
        fTimers.emplace(id, Entry{std::chrono::steady_clock::now() + period, period, periodic, callback,
                                  userValue});
    }
    fWake.notify_all();
    return id;
}

bool ThreadTimerService::Kill(TimerId id) {
    std::unique_lock lock(fMutex);
    // A one-shot timer leaves the map before its callback runs: Kill then returns false but still
    // waits for that callback.
    bool removed = fTimers.erase(id) != 0;
    // A callback under way finishes before Kill returns, unless it is the caller.
    if (std::this_thread::get_id() != fThread.get_id()) {
        fFinished.wait(lock, [&] { return fRunning != id; });
    }
    lock.unlock();
    if (removed) fWake.notify_all();
    return removed;
}

void ThreadTimerService::SetFiredHook(FiredHook hook, void* user) {
    std::unique_lock lock(fMutex);
    fFiredHook = hook;
    fFiredUser = user;
    // Only a call under way may hold the old hook: later ones take the new.
    if (fRunning == 0 || std::this_thread::get_id() == fThread.get_id()) return;
    // fRunning would not do here: another call may have begun by the time this thread wakes.
    const uint64_t ended = fCallsEnded;
    fFinished.wait(lock, [&] { return fCallsEnded != ended; });
}

uint32_t ThreadTimerService::MillisecondsToNextExpiry() const {
    std::lock_guard lock(fMutex);
    uint32_t next = kNoExpiry;
    const TimePoint now = std::chrono::steady_clock::now();
    for (const auto& [id, entry] : fTimers) {
        const auto ahead = std::chrono::ceil<std::chrono::milliseconds>(entry.due - now).count();
        // Capped below kNoExpiry, so that a live timer cannot read as none. 2.3 ms ahead gives 3.
        const uint32_t milliseconds = ahead > 0 ? static_cast<uint32_t>(std::min<int64_t>(ahead, kNoExpiry - 1)) : 0;
        if (milliseconds < next) next = milliseconds;
    }
    return next;
}

void ThreadTimerService::Run() {
    std::unique_lock lock(fMutex);
    while (!fStopping) {
        if (fTimers.empty()) {
            fWake.wait(lock);
            continue;
        }
        auto next = fTimers.begin();
        for (auto it = fTimers.begin(); it != fTimers.end(); ++it) {
            if (it->second.due < next->second.due) next = it;
        }
        auto now = std::chrono::steady_clock::now();
        if (next->second.due > now) {
            TimePoint due = next->second.due;  // the entry may go while we wait
            fWake.wait_until(lock, due);
            continue;
        }
        TimerId id = next->first;
        // Copied because the entry may be erased, here or by a Kill during the callback.
        Entry entry = next->second;
        // With a period of 10 and due at 100, running at 103 sets 110; running at 125 sets 125,
        // then 135.
        if (entry.periodic) {
            // Keep the rhythm, but skip beats that were missed rather than firing a burst.
            next->second.due = std::max(entry.due + entry.period, now);
        } else {
            fTimers.erase(next);
        }
        fRunning = id;
        const FiredHook hook = fFiredHook;
        void* const hookUser = fFiredUser;
        // Released so that the callback can itself call Start or Kill, which lock fMutex.
        lock.unlock();
        entry.callback(entry.userValue);
        if (hook != nullptr) hook(hookUser);
        lock.lock();
        fRunning = 0;
        ++fCallsEnded;
        fFinished.notify_all();
    }
}

}  // namespace kestro::host
