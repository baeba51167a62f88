#pragma once

// What the transitions share: the size of their soft-edged strips, the part
// of the screen they animate, the two gradient masks the strips and seams are
// blended through, and the pixel helpers that make ramps and motion ghosts.
// (1) The masks are made once, on first use, and live until the program
//     ends; every transition shares them.
// (2) The helpers never write outside their destination's pixels.

#include <cstdint>

#include "core/Paint.h"
#include "core/Rect.h"
#include "core/SurfaceRef.h"

namespace Transitions {

// A soft strip: as wide as a wipe moves in one tick.
inline const Rect kStripSize(0, 0, 100, 240);
// The animated part of the screen: the view above the interface panel.
inline const Rect kScreenArea(0, 0, 600, 240);
constexpr int32_t kStripWidth = 100;

// 8-bit masks of the strip size, ramped left to right from 1 to 254 (rising)
// or 254 to 1 (falling), each with an unprepared pattern Paint over it.
const Paint& RisingMask();
const Paint& FallingMask();

}  // namespace Transitions

// Writes a ramp from `from` to `to` across rect (down it when vertical) of an
// 8-bit or 32-bit graphics world: the index byte at 8 bits, the extra byte of
// each 32-bit pixel. False for any other surface or a rectangle not inside
// the world's bounds.
bool FillRamp(SurfaceRef& surface, uint8_t from, uint8_t to, const Rect& rect, bool vertical);
// Copies the screen area moved to origin from source onto destination count
// times, offset by step, 2 x step, ...; whether any copy drew.
bool StampCopies(SurfaceRef& destination, const SurfaceRef& source, const Paint& paint, int32_t count,
                 const Point& step, const Point& origin);
// Copies the part of source left of edgeX, then the part right of it, each
// count times onto destination, offset by step, 2 x step, ... to the right
// for direction 1, to the left for 0; whether any copy drew.
bool SmearEdge(SurfaceRef& destination, const SurfaceRef& source, const Paint& paint, int32_t count,
               int32_t step, int32_t edgeX, int32_t direction);
