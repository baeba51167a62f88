#pragma once

// The engine's own translucency and masking path for graphics worlds: mixes the
// pixels of one pixel map into another, pixel by pixel, through a clip region,
// with a weight from a constant, the source's extra byte or an 8-bit mask.
//
// (1) Only direct layouts (codes 9 to 18) are mixed; nothing is scaled: the
//     source and the mask are walked in step with the destination rectangle.
// (2) Nothing outside a pixel map is read or written. Each rectangle is cut to
//     its own map, and the cut moves the paired edges of the other two with
//     it, so the pixels that still meet are the ones the caller paired.
// (3) The clip region and the port's area are never changed.

#include <cstdint>

#include "core/Rect.h"

namespace kestro::host {
class PixelBuffer;
class PixelRegion;
}  // namespace kestro::host

// What the blitter takes from the current port. `origin` is the local
// coordinate of the pixel map's first pixel (the port bounds' top-left):
// local rectangles and regions become pixel-map ones by subtracting it.
// `area`, when given, is the port rectangle within its visible and clip
// regions, in local coordinates; it limits drawing only when the caller also
// gives a clip region. Callers that draw into a world whose port starts at
// (0, 0) and has no limits of its own pass the default.
struct BlendPort {
    QDPoint origin;
    const kestro::host::PixelRegion* area = nullptr;
};

// Mode 2 (every pixel mixed by constantWeight) when constantWeight is non-zero;
// otherwise mode 3 (each pixel by its byte of mask, an 8-bit map) when a mask
// is given; otherwise mode 1 (each pixel by the source's extra byte, which only
// 32-bit sources have). The mask rectangle gives the mask's first column and
// row; it is walked as wide and high as the destination rectangle.
// Answers 1 when the pixels were walked (an area clipped to nothing included)
// and 0 when nothing could be drawn: a layout outside 9 to 18, a source
// without extra bytes in mode 1, a mask that is not 8-bit, a map without pixels.
int BlendPixelsBlit(const kestro::host::PixelBuffer& source, kestro::host::PixelBuffer& destination,
                    const QDRect& sourceRect, const QDRect& destinationRect, const QDRect& maskRect,
                    const kestro::host::PixelRegion* clip, const kestro::host::PixelBuffer* mask,
                    uint8_t constantWeight, const BlendPort& port = {});
