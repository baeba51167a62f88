#pragma once

// The pictures photos keep of their own, made while the paths of the assets
// they were taken from are still known (those paths are not stored).

#include "core/Rect.h"

class GameDatabase;
class PhotoImaging;

// The size of a photo's own picture.
inline const Rect kPhotoPictureRect(0, 0, 80, 60);

// Gives every photo of the database's saved-state store that has no picture
// one drawn from its asset; a photo whose asset cannot be drawn stays without.
void MakeMissingPhotoImages(GameDatabase& database, PhotoImaging& imaging);
