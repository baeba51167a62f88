#pragma once

// The switch that stops or restarts the typing of both caption texts at once:
// the script's TextOn, and the panels that cover the view while they are up.

#include <cstdint>

class EventQueue;
class KVVariable;

// For each running caption text, first then second: nonzero starts its tick
// timer again, 0 stops both its timers (the shown string goes at its next
// update). A caption text that is not running is left alone.
void SetCaptionTextsRunning(int32_t flag, EventQueue& queue);
// The body of the TextOn callout: the variable's value as the flag; nothing
// without a variable.
void TextOn(KVVariable* variable, EventQueue& queue);
