/*
 * Evaluates raster operations as truth tables over whole 32-bit words, so all the bits of a pixel
 * are combined at once.
 */
#include "host/gdi/RasterOperation.h"

namespace kestro::host {

uint32_t ApplyRop3(uint8_t index, uint32_t pattern, uint32_t source, uint32_t destination) {
    switch (index) {
        case 0x00:
            return 0;
        case 0xFF:
            return ~0u;
        case 0xCC:
            return source;
        case 0xF0:
            return pattern;
        case 0xAA:
            return destination;
        // Other codes are built as an OR of one AND term for each set bit of the index.
        default:
            break;
    }
    uint32_t result = 0;
    for (int i = 0; i < 8; ++i) {
        if ((index >> i & 1) == 0) continue;
        result |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) &
                  ((i & 1) ? destination : ~destination);
    }
    return result;
}

uint32_t ApplyRop2(int32_t mode, uint32_t pen, uint32_t destination) {
    if (mode < 1 || mode > 16) return destination;
    // Mode 7 gives table 6, bits 1 and 2: (~pen & destination) | (pen & ~destination), an
    // exclusive or.
    const uint32_t table = uint32_t(mode - 1);
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i) {
        if ((table >> i & 1) == 0) continue;
        result |= ((i & 2) ? pen : ~pen) & ((i & 1) ? destination : ~destination);
    }
    return result;
}

}  // namespace kestro::host
