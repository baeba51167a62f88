// The script's timers: none run yet, so there is nothing to pause.
#include "runtime/ScriptTimers.h"

void SuspendScriptTimers(int32_t /*flag*/) {}
