/*
 * Combines the two 1-bit planes pixel by pixel into a square 32-bit image; a missing plane gives
 * the empty image too.
 */
#include "host/CursorPlanes.h"

#include <cstddef>

namespace kestro::host {

CursorImage CursorFromPlanes(int32_t size, int32_t hotX, int32_t hotY, const uint8_t* andPlane,
                             const uint8_t* xorPlane) {
    CursorImage image;
    if (size <= 0 || andPlane == nullptr || xorPlane == nullptr) return image;
    // Rounds up to whole 16-bit words: 20 pixels take 35 / 16 * 2 = 4 bytes.
    const size_t rowBytes = (static_cast<size_t>(size) + 15) / 16 * 2;
    image.width = size;
    image.height = size;
    image.hotX = hotX;
    image.hotY = hotY;
    image.pixels.resize(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            // Pixel 10 of a row lies in the row's byte 1, under the mask 0x80 >> 2 = 0x20.
            const size_t byte = static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8;
            const uint8_t bit = static_cast<uint8_t>(0x80u >> (x % 8));
            const bool keep = (andPlane[byte] & bit) != 0;
            const bool flip = (xorPlane[byte] & bit) != 0;
            // Opaque black serves both pairs the two tests leave, 0/0 and 1/1.
            uint32_t pixel = 0xFF000000;
            if (keep && !flip) pixel = 0x00000000;
            if (!keep && flip) pixel = 0xFFFFFFFF;
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = pixel;
        }
    }
    return image;
}

}  // namespace kestro::host
