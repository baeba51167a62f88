#pragma once

// The pending e-mail queue of the terminal screens: for the item the player
// has open, the e-mails that may answer it are the assets of one interface
// item, and the player's choices, by position in that item's asset list,
// become pending e-mail of the open game.

#include <cstdint>
#include <vector>

// The item the terminal screens have open; 0 when none is.
void SetCurrentForwardedObject(int32_t itemId);
int32_t CurrentForwardedObject();

// The interface item whose assets answer the item; 0 for an item the
// selection table does not name.
int32_t EmailSelectionItem(int32_t currentItemId);

// Adds the assets at the positions, in their order, to the pending e-mail of
// the open game; positions that hold no asset add nothing.
void QueueEmailsForSelection(const std::vector<int32_t>& indices);
