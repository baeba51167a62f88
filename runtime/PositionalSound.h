#pragma once

// The positional sound of asset players: how loud a player's positioned sound
// plays, from its distance to the listener's place, and on which side it is
// heard, from the angle between the listener's facing and the sound.
// (1) The facing is one value shared by every player; it keeps its last value
//     while the current view has no neighbour that gives a new one.
// (2) The balance is never computed from a NaN: the cosine handed to acos is
//     clamped to [-1, 1] first, so rounding cannot push it outside.

#include <cstdint>

#include "core/Rect.h"

class AssetPlayerObject;
class ClipObject;
class DisplayElement;

// Sets the volume and, for a sound loud enough, the balance of a positioned
// player's element (its media element). Nothing happens when the element is
// null, the player holds no media or 3D sound is off. Without a live view
// point, its definition or a live view, force 1 silences the element and
// force 0 leaves it as it is.
void ApplyPositionalSound(AssetPlayerObject* player, DisplayElement* element, int32_t force);

// The same for a sound at position played by media (which gives the format
// the preference volumes scale by).
void ApplyPositionalSoundAt(const Point& position, const ClipObject* media, DisplayElement* element, int32_t force);

// The facing shared by every player: (0, 0) until a neighbour of the current
// view first gives one.
Point& PositionalFacing();

// The balance, -100 to 100 before it is scaled to 85, of a sound lying at
// offset from the listener who faces along facing: 0 straight ahead or
// behind, 100 at the side, negative on the left. Neither vector may be (0, 0).
int32_t PositionalSide(const Point& facing, const Point& offset);
