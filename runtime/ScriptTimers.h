#pragma once

// The script's timers as the rest of the runtime pauses them.

#include <cstdint>

// Flag 1 pauses every script timer, keeping its remaining time; 0 restarts
// them.
void SuspendScriptTimers(int32_t flag);
