#pragma once

// The times a screen transition keeps besides its drawing: when it was asked
// to start, how long it should take, and when it was first and last ticked.
// (1) The first-tick time is set by the first tick only; the last-tick time
//     by every tick.

#include <cstdint>

#include "core/Milliseconds.h"

class TransitionClock {
public:
    TransitionClock(Milliseconds start, Milliseconds duration) : fStart(start), fDuration(duration) {}
    virtual ~TransitionClock();

    // A first-tick time of 0 counts as not yet ticked, so a tick at time 0
    // leaves it to the next one.
    void MarkTick(Milliseconds now);

    Milliseconds Start() const { return fStart; }
    Milliseconds Duration() const { return fDuration; }
    Milliseconds FirstTick() const { return fFirstTick; }
    Milliseconds LastTick() const { return fLastTick; }
    int32_t Percentage() const { return fPercentage; }

protected:
    uint32_t fFlags = 0;
    Milliseconds fStart;
    Milliseconds fDuration;
    Milliseconds fFirstTick;
    Milliseconds fLastTick;
    int32_t fPercentage = 100;
    uint32_t fReserved[2] = {0, 0};
};
