#pragma once

// The interface commands 0 to 28 that hotspot buttons run: they play assets,
// set the view-state variable, choose which asset of the current view is
// enabled, reopen the view, go to a fixed view or run an interface layout
// chosen at random.
// (1) A command that names an asset the store does not hold ends there:
//     no player, no reopened view, no follow-up.
// (2) Codes 0 to 5 choose and reopen only while a view object is live.

#include <cstdint>

class EventQueue;
class KVView;
class RuntimeObject;

// Performs one command code 0 to 28 on behalf of the button, which owns the
// players the command starts; other codes do nothing.
void RunInterfaceCommand(RuntimeObject* button, int32_t code, EventQueue& queue);

// Choose which asset of the view's asset list is enabled (codes 0 to 2 for
// the first, 4 and 5 for the second) and answer 1 when none ends up enabled,
// else 0 (also for no view or a view without asset list).
int32_t SelectViewAsset(KVView* view, int32_t code);
int32_t SelectViewAsset2(KVView* view, int32_t code);

// Ends every running asset player whose media element has a frame.
void CloseVisibleAssetPlayers(EventQueue& queue);
// With all 1, first voids the queued events of asset players and has every
// asset sequence drop its idle players; then stops every asset player whose
// media element has a frame.
void StopAssetPlayers(EventQueue& queue, int32_t all);
