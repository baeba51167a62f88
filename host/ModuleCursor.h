#pragma once

// The cursors a program module carries: a group cursor resource (type 12)
// names its images, each a cursor resource (type 1) of a hot spot and a
// bitmap of two planes. Only monochrome, square, uncompressed images are
// read; the bytes are checked against their bounds and never trusted.

#include <cstdint>
#include <optional>
#include <vector>

#include "host/Display.h"

namespace kestro::host {

class ResourceLibrary;

struct ModuleCursor {
    int32_t size = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    // Rows from the top, each a whole number of 16-bit words with the
    // leftmost pixel in the most significant bit (as CursorFromPlanes takes
    // them).
    std::vector<uint8_t> andPlane;
    std::vector<uint8_t> xorPlane;

    CursorImage Image() const;
};

// The first image of group cursor groupId that can be read; nothing when the
// module has no such group or none of its images is a monochrome square.
std::optional<ModuleCursor> ReadModuleCursor(const ResourceLibrary& module, uint16_t groupId);

}  // namespace kestro::host
