#pragma once

// The positional sound of asset players: how loud a player's positioned sound
// plays, from its distance to the listener's place, and on which side it is
// heard, from the angle between the listener's facing and the sound.
// (1) The facing is one value shared by every player; it keeps its last value
//     while the current view has no neighbour that gives a new one.
// (2) The balance is never computed from a NaN: the cosine handed to acos is
//     clamped to [-1, 1] first, so rounding cannot push it outside.

#include <cstdint>

class AssetPlayerObject;
class DisplayElement;

// Sets the volume and, for a sound loud enough, the balance of a positioned
// player's element (its media element). Nothing happens when the element is
// null, the player holds no media or 3D sound is off. Without a live view
// point, its definition or a live view, force 1 silences the element and
// force 0 leaves it as it is.
void ApplyPositionalSound(AssetPlayerObject* player, DisplayElement* element, int32_t force);
