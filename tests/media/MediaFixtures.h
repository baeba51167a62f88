#pragma once

// Surfaces for element tests: graphics worlds filled with colours, read back
// pixel by pixel or hashed whole; a limit on the media handles to be had.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Color.h"
#include "core/Rect.h"
#include "core/SurfaceRef.h"
#include "host/MovableMemory.h"

namespace media_test {

// Installs the graphics layer's surface kinds once for the test program.
class MediaTest : public testing::Test {
protected:
    MediaTest();
};

// A graphics world over bounds at depth, filled with color; asserts it was made.
SurfaceRef MakeWorld(const Rect& bounds, const Color& color, int32_t depth = 32);
// The colour at a point of a graphics world or DIB section (extra byte cleared).
// A DIB section's rows are read in stored order: bottom-up ones come upside down.
Color PixelAt(SurfaceRef& surface, const Point& point);
// The surface's pixels row by row as "RRGGBB" words, for small golden images;
// a surface whose bounds do not start at (0, 0) is read from its first row.
std::string PixelRows(SurfaceRef& surface);
// A 64-bit FNV-1a hash of the red, green and blue bytes of every pixel, row by
// row, for comparing larger images.
uint64_t PixelHash(SurfaceRef& surface);

// While it lives, a media handle of more than largest bytes cannot be had.
class MediaHandleLimit {
public:
    explicit MediaHandleLimit(size_t largest) { kestro::host::LimitMediaHandles(largest); }
    ~MediaHandleLimit() { kestro::host::LimitMediaHandles(SIZE_MAX); }
    MediaHandleLimit(const MediaHandleLimit&) = delete;
    MediaHandleLimit& operator=(const MediaHandleLimit&) = delete;
};

}  // namespace media_test
