#pragma once

#include <cstdint>

#include "host/Display.h"

namespace kestro::host {

// A cursor image from the two 1-bit planes of a monochrome cursor, size x size
// pixels, each row a whole number of 16-bit words with the leftmost pixel in
// the most significant bit. AND 1 / XOR 0 is see-through, AND 0 / XOR 0 black,
// AND 0 / XOR 1 white; AND 1 / XOR 1 inverts the screen, which an image
// cannot, so it is black. An empty image when size is not positive.
CursorImage CursorFromPlanes(int32_t size, int32_t hotX, int32_t hotY, const uint8_t* andPlane,
                             const uint8_t* xorPlane);

}  // namespace kestro::host
