#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "host/TimerService.h"
#include "host/headless/ManualClock.h"

namespace kestro::host {

// Timers on the test's clock: nothing fires until the test moves time with
// Advance, and then every expiry on the way fires in order of its due time, on the
// test's own thread, with the clock standing at that due time.
class HeadlessTimerService : public TimerService {
public:
    explicit HeadlessTimerService(ManualClock& clock) : fClock(clock) {}

    TimerId Start(uint32_t periodMs, uint32_t resolutionMs, bool periodic, TimerCallback callback,
                  uintptr_t userValue) override;
    bool Kill(TimerId id) override;
    uint32_t MinPeriod() const override { return 1; }
    uint32_t MaxPeriod() const override { return 1000000; }
    uint32_t MillisecondsToNextExpiry() const override;

    void BeginPeriod(uint32_t periodMs) override { fPeriods.push_back(periodMs); }
    void EndPeriod(uint32_t periodMs) override;

    void Advance(uint64_t milliseconds);
    size_t LiveTimers() const { return fTimers.size(); }
    // The periods begun and not yet ended, in the order they were begun.
    const std::vector<uint32_t>& BegunPeriods() const { return fPeriods; }

private:
    struct Entry {
        uint64_t dueUs;
        uint64_t periodUs;
        bool periodic;
        TimerCallback callback;
        uintptr_t userValue;
    };

    ManualClock& fClock;
    std::map<TimerId, Entry> fTimers;
    TimerId fLastId = 0;
    std::vector<uint32_t> fPeriods;
};

}  // namespace kestro::host
