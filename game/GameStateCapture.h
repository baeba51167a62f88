#pragma once

// The snapshot of the running game into the held game state: the place, the
// disc, the hint, the caption, the playing assets and the view's media, the
// inventory and evidence icons, the script timers, the display, the open
// conversation and interface layout; then the enabled flags are written back
// and the saved-state store is committed.
// (1) The snapshot changes no runtime object, timer or queued event: it reads
//     the queue and walks copies of the live lists.
// (2) Without a held game state nothing is written and nothing committed.
// (3) SnapshotGameState never lets a failure of the store escape: the player
//     hears that the game could not be saved, the working copy's file keeps
//     its last commit (its pager rolls back what the failed commit wrote; only
//     a failed folder sync after the commit point leaves the new one) and the
//     running game goes on as it was. A commit that failed after writing
//     leaves the store refusing further commits until the next game is
//     opened (the store's lost-writes rule), each told the same way: none
//     can write a file without the changes the failure took.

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
// Failures of the store pass on through the failure frames.
void CaptureGameState(GameStateHolder& holder, EventQueue& queue);
// CaptureGameState inside a failure frame (rule 3); true when the working
// copy holds the snapshot (or there was nothing to capture).
bool SnapshotGameState(GameStateHolder& holder, EventQueue& queue);
