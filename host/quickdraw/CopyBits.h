#pragma once

// Pixel transfers between pixel maps: QuickDraw's CopyBits with the modes the
// engine uses, the masked copy and the straight-alpha image draw.
// (1) A source rectangle maps onto its destination rectangle nearest-neighbour;
//     a mask rectangle maps the same way.
// (2) Destination pixels are written only inside the destination rectangle,
//     the destination's pixels, the clip passed and, when the destination is
//     the current port's pixel map, that port's drawing area; a destination
//     pixel whose source (or mask) pixel lies outside its buffer is left.
// (3) Mixing weighs a source component s over a destination component d by a
//     of 255: a = 0 leaves d, a = 255 gives s, else (s * a + d * (255 - a)) >> 8.
//     The extra byte of a 32-bit destination is never mixed.
// (4) Plain, keyed and masked copies between 32-bit maps of one layout, and
//     from 8-bit sources (each index looked up once in a table), go a run of a
//     row at a time and give the per-pixel walk's bytes; the fast-path switch
//     (host/raster/PixelFastPaths) sends them down the per-pixel walk.

#include <cstdint>

#include "host/quickdraw/GraphicsPort.h"

namespace kestro::host {

constexpr int16_t kCopyMode = 0;
// Each component mixed by the matching component of the current port's
// operation colour: (s * w + d * (65535 - w)) / 65535 on the 16-bit scale.
constexpr int16_t kBlendMode = 32;
// Source pixels of the current port's background colour are not copied.
constexpr int16_t kTransparentMode = 36;

// Other modes copy as kCopyMode. Copying between maps of one layout copies the
// stored values; indexed maps do so only when their colour seeds agree, and
// otherwise go by colour.
void CopyBits(const PixMap& source, PixMap& destination, const PixelRect& sourceRect,
              const PixelRect& destinationRect, int16_t mode, const ClipArea& clip);

// Each source pixel is mixed in by the mask pixel it lines up with: an 8-bit
// mask's byte is the weight, a 1-bit mask's set bit copies and its clear bit
// leaves the destination, other masks weigh by how dark the pixel is.
void CopyDeepMask(const PixMap& source, const PixMap& mask, PixMap& destination,
                  const PixelRect& sourceRect, const PixelRect& maskRect,
                  const PixelRect& destinationRect, const ClipArea& clip);

// Draws an image with straight alpha: each source pixel is mixed in by level
// when level is non-zero, else by its own extra byte (pixels of layouts without
// one are opaque).
void DrawStraightAlpha(const PixMap& source, PixMap& destination, const PixelRect& sourceRect,
                       const PixelRect& destinationRect, const ClipArea& clip, uint8_t level);

// The mix of (3) on one colour; the destination keeps its extra byte.
Quad MixQuad(Quad source, Quad destination, uint32_t weight);

}  // namespace kestro::host
