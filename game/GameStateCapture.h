#pragma once

// The snapshot of the running game into the held game state: the place, the
// disc, the hint, the caption, the playing assets and the view's media, the
// inventory and evidence icons, the script timers, the display, the open
// conversation and interface layout; then the enabled flags are written back
// and the saved-state store is committed.
// (1) The snapshot changes no runtime object, timer or queued event: it reads
//     the queue and walks copies of the live lists.
// (2) Without a held game state nothing is written and nothing committed.

#include "runtime/GameStateHolder.h"

class EventQueue;

// The script variable whose truth saves a one-shot timer with at least three
// quarters of its delay.
inline constexpr int32_t kThreeQuarterTimerVariable = 5059;

// The ids of the first live node, location, view point and view; 0 for a
// level with no live object or one without a definition.
PlaceIds FindCurrentPlace();

// Fills the holder's game state from the running game, the queue completing
// the place when the live one lacks a level.
void CaptureGameState(GameStateHolder& holder, EventQueue& queue);
