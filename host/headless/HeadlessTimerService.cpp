/*
 * Keeps timers in a map by id, each with a due time in microseconds on the shared clock. Advance
 * repeatedly picks the earliest one up to its target, sets the clock there, and reschedules or
 * erases it before calling back. A 10 ms periodic timer advanced 35 ms from its start fires at 10,
 * 20 and 30.
 */
#include "host/headless/HeadlessTimerService.h"

#include <iterator>

namespace kestro::host {

TimerId HeadlessTimerService::Start(uint32_t periodMs, uint32_t, bool periodic, TimerCallback callback,
                                    uintptr_t userValue) {
    if (callback == nullptr || periodMs < MinPeriod() || periodMs > MaxPeriod()) return 0;
    do {
        // 0 is skipped because Start returns it for a refusal; ids still in use are skipped once
        // the counter wraps.
        ++fLastId;
    } while (fLastId == 0 || fTimers.count(fLastId) != 0);
    uint64_t periodUs = uint64_t{periodMs} * 1000;
    fTimers.emplace(fLastId, Entry{fClock.Microseconds() + periodUs, periodUs, periodic, callback, userValue});
    return fLastId;
}

bool HeadlessTimerService::Kill(TimerId id) { return fTimers.erase(id) != 0; }

uint32_t HeadlessTimerService::MillisecondsToNextExpiry() const {
    uint32_t next = kNoExpiry;
    const uint64_t now = fClock.Microseconds();
    for (const auto& [id, entry] : fTimers) {
        // Rounded up, so 1500 us ahead gives 2 and an Advance by the result reaches the expiry.
        const uint64_t ahead = entry.dueUs > now ? (entry.dueUs - now + 999) / 1000 : 0;
        if (ahead < next) next = static_cast<uint32_t>(ahead);
    }
    return next;
}

void HeadlessTimerService::EndPeriod(uint32_t periodMs) {
    for (auto it = fPeriods.rbegin(); it != fPeriods.rend(); ++it) {
        if (*it == periodMs) {
            // base() of a reverse iterator points one past its element, hence the std::next.
            fPeriods.erase(std::next(it).base());
            return;
        }
    }
}

void HeadlessTimerService::Advance(uint64_t milliseconds) {
    const uint64_t target = fClock.Microseconds() + milliseconds * 1000;
    for (;;) {
        // The earliest due timer; ties go to the one started first (the lower id,
        // until ids wrap).
        auto next = fTimers.end();
        for (auto it = fTimers.begin(); it != fTimers.end(); ++it) {
            if (next == fTimers.end() || it->second.dueUs < next->second.dueUs) next = it;
        }
        if (next == fTimers.end() || next->second.dueUs > target) break;
        fClock.SetMicroseconds(next->second.dueUs);
        // Copied because the map entry may be gone, erased below or killed by the callback, while
        // its values are still needed.
        Entry entry = next->second;
        if (entry.periodic) {
            next->second.dueUs += entry.periodUs;
        } else {
            fTimers.erase(next);
        }
        entry.callback(entry.userValue);  // may start or kill timers
    }
    fClock.SetMicroseconds(target);
}

}  // namespace kestro::host
