#pragma once

#include <cstdint>

namespace kestro::host {

// Called on expiry with the value given at start. In the real backend this runs
// on the timer thread: it may only store words that the main loop polls.
using TimerCallback = void (*)(uintptr_t userValue);

using TimerId = uint32_t;  // 0 is never a valid id

class TimerService {
public:
    virtual ~TimerService() = default;

    // Starts a timer that fires after periodMs (and every periodMs after that when
    // periodic). Returns 0 when the timer cannot be started: a null callback or a
    // period of 0.
    virtual TimerId Start(uint32_t periodMs, uint32_t resolutionMs, bool periodic,
                          TimerCallback callback, uintptr_t userValue) = 0;

    // Stops a timer. Once Kill returns, its callback is not running and never runs
    // again, except when Kill is called from that callback itself. Returns false
    // for an id that is not live (never started, already killed, or a one-shot
    // timer that has fired).
    virtual bool Kill(TimerId id) = 0;

    // What MillisecondsToNextExpiry answers while no timer is live.
    static constexpr uint32_t kNoExpiry = 0xFFFFFFFFu;
    // Milliseconds until the earliest live timer falls due, rounded up so that
    // a wait of that long ends after it: 0 when one is due already.
    virtual uint32_t MillisecondsToNextExpiry() const = 0;

    // The shortest and longest periods the service supports, in milliseconds.
    virtual uint32_t MinPeriod() const = 0;
    virtual uint32_t MaxPeriod() const = 0;

    // Asks for timers accurate to periodMs until the matching EndPeriod; calls
    // nest. A service whose timers are always that accurate ignores both.
    virtual void BeginPeriod(uint32_t periodMs) { (void)periodMs; }
    virtual void EndPeriod(uint32_t periodMs) { (void)periodMs; }
};

}  // namespace kestro::host
