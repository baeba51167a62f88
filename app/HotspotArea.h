#pragma once

// How large a movie's hotspot is clickable at the player's action-scene
// difficulty: 'E' easy grows it by 15% of its size on every side, clipped to
// the play area's size (0, 0, 600, 240); 'H' hard shrinks it by an eighth of
// each side longer than 10; any other value leaves it as it is.

#include "core/Rect.h"

Rect HotspotArea(const Rect& hotspot, char difficulty);
