#pragma once

// The native bodies of small script callouts: random draws into variables,
// taking every icon and icon-like object off the screen, scrolling the e-mail
// headers, ending the scrolling text window and the integer adapter of the
// e-mail opening operation.
// (1) Each random draw builds a generator of its own from the program's seeds
//     (ProgramSeeds) and discards it: without an injected seed, two draws
//     within one millisecond over the same range give the same number.
//     Bounds given the wrong way round are swapped, so no range is empty.
// (2) A variable is written only when its value changes.

#include <cstdint>

class EventQueue;
class KVAction;
class KVVariable;

// A number from 0 to high, inclusive.
void RandomUpTo(int32_t& out, int32_t high);
// A number between low and high, inclusive, whichever of the two is larger.
void RandomInRange(int32_t& out, int32_t low, int32_t high);

// Draw into the variable's integer value; nothing without a variable.
void RandGenAssign(KVVariable* variable, int32_t high, KVAction* action);
void RandGenRangeAssign(KVVariable* variable, int32_t low, int32_t high, KVAction* action);
void RandGenFor(KVVariable* variable, int32_t high, KVAction* action);
void RandGenRangeFor(KVVariable* variable, int32_t low, int32_t high, KVAction* action);

// The kinds NukeAllIcons ends, in order: action, idea and emotion icons,
// rectangle objects and panels, inventory items, evidence icons, action
// icons again, hint icons and interface layouts.
inline constexpr int32_t kNukedKinds[] = {14, 12, 15, 24, 16, 18, 14, 34, 30};

// Takes every live object of kNukedKinds off the screen and ends it.
void NukeAllIcons(EventQueue& queue);
// Hands the direction code to the e-mail header list's scroll.
void ScrollHeadersBody(int32_t direction, EventQueue& queue, KVAction* action);
// Ends the scrolling text window (the first live object of kind 32): a
// command event with 0 when it has a screen state, then two deactivations.
// Nothing without a window. The callout takes no argument.
void ScrollTextKill(EventQueue& queue);
// The adapter of the e-mail opening operation: lets it change the variable's
// integer value with the parameter; nothing without a variable.
void UpdateIntegerVariable(int32_t parameter, KVVariable* variable, EventQueue& queue, KVAction* action);
