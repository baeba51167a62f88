/*
 * A half-open rectangle of pixel coordinates with its size, emptiness, overlap and equality.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace kestro::host {

// A rectangle of pixels; right and bottom are exclusive.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }

    PixelRect Intersect(const PixelRect& o) const {
        PixelRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                    std::min(bottom, o.bottom)};
        // Disjoint spans cross over: 0 to 10 and 20 to 30 give left 20, right 10. Every empty
        // overlap becomes the zero rectangle, so they compare equal.
        if (r.IsEmpty()) return {};
        return r;
    }
    bool operator==(const PixelRect&) const = default;
};

}  // namespace kestro::host
