/*
 * Records the first and latest tick times of a transition.
 */
#include "screens/TransitionClock.h"

TransitionClock::~TransitionClock() = default;

void TransitionClock::MarkTick(Milliseconds now)
{
    if (fFirstTick.Value() == 0) fFirstTick = now;
    fLastTick = now;
}
