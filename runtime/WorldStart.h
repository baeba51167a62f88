#pragma once

// Placing the player in the world: the start of a game at its view (a new
// game, or a saved one resumed), the restore of everything else a resumed
// game shows, and the restart of play after a disc change. Each routine makes
// the runtime objects of the node, location, view point and view into an
// event list of its own and files that list with a disc request, which the
// game flow carries out on a later turn.
// (1) A game is resumed when the game-state holder holds a state record that
//     names a node, location, view point and view; those ids then replace
//     the ones asked for.
//     A resumed game's view starts its movie at the saved time.
// (2) A start's request asks for the disc the record was saved on, else the
//     disc in use: always a game disc.
// (3) The HoldEvent posted for a resumed start carries the marker 1 as its
//     object: the holder only compares it with null, nothing reads through it.
// (4) An id of 0 leaves that level without a runtime object. A start whose
//     title finds no view, or nothing for an id that is not 0, starts
//     nothing: the player is told that the title is damaged, and the game
//     flow goes back to the main menu.
// (5) SwapDisc leaves its variable with the value it had before the call.

#include <cstdint>

class EventQueue;
class KVGameState;
class KVVariable;

// Whether the title holds the place a saved game's state record resumes at:
// true when the record names no whole place (a start then goes where it is
// asked), or when the current game database holds its node, location, view
// point and view.
bool TitleHoldsSavedPlace(const KVGameState& state);

// The transition code of a disc change from the transition variable's value:
// values up to 10 map as a type, higher ones as the kind value - 10.
int32_t DiscTransitionCode(int32_t value);

// Starts the game at the view (or at the resumed game's place), filing the
// objects with a pending disc request.
void StartAtView(int32_t nodeId, int32_t locationId, int32_t viewPointId, int32_t viewId, EventQueue& queue);

// Applies the preferences, then posts into list the objects a game shows
// besides its place: icons and inventory always; players, timers, evidence,
// hints, caption, flashlight, backdrop, layout and the open conversation box
// only when resumed.
void RestoreRuntimeState(EventQueue& list, bool resumed);

// Restarts play at the ids after a disc change, with the transition the
// variable's value gives; nothing with a null variable.
void SwapDisc(int32_t nodeId, int32_t locationId, int32_t viewPointId, int32_t viewId, KVVariable* variable,
              EventQueue& queue);
