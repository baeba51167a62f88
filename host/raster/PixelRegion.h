#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/PixelRect.h"

namespace kestro::host {

// A point of a polygon outline, in pixel coordinates.
struct PixelPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The answers GDI gives for a region's shape: CombineRgn, OffsetRgn and
// GetRgnBox return them, and callers test them as numbers.
enum RegionType : int32_t {
    kRegionError = 0,
    kNullRegion = 1,
    kSimpleRegion = 2,
    kComplexRegion = 3,
};

// CombineRgn's modes, with GDI's numbers.
enum class RegionCombine : int32_t {
    kAnd = 1,
    kOr = 2,
    kXor = 3,
    kDiff = 4,
    kCopy = 5,
};

// How a self-crossing polygon is filled: alternate (even-odd) or winding
// (non-zero), with GDI's numbers.
enum class PolygonFill : int32_t {
    kAlternate = 1,
    kWinding = 2,
};

// A set of pixels kept as rectangles in y-x bands: rows of equal rectangles
// sorted top to bottom, and within a band left to right, never touching or
// overlapping. It is the one region type behind both the GDI and the QuickDraw
// stand-ins, so the two always agree on the pixels of a region.
// (1) Right and bottom edges are exclusive, as everywhere in the engine.
// (2) A rectangle given with an edge pair reversed is taken with that pair
//     swapped; one with equal edges is empty.
// (3) A failed allocation leaves an empty region and reports kRegionError;
//     nothing is ever half built.
class PixelRegion {
public:
    PixelRegion();
    explicit PixelRegion(const PixelRect& rect);
    PixelRegion(int32_t left, int32_t top, int32_t right, int32_t bottom);
    PixelRegion(const PixelRegion& other);
    PixelRegion& operator=(const PixelRegion& other);
    PixelRegion(PixelRegion&& other) noexcept;
    PixelRegion& operator=(PixelRegion&& other) noexcept;
    ~PixelRegion();

    // The union of the rectangles, each normalised as (2) says.
    static PixelRegion FromRects(std::span<const PixelRect> rects);

    void SetEmpty();
    void SetRect(const PixelRect& rect);
    void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // The shapes answer the region's type. One larger than kMaxShapeSize in
    // either direction is refused with kRegionError and leaves the region
    // empty: its rows would cost memory without bound.
    static constexpr int64_t kMaxShapeSize = 1 << 16;
    // GDI's elliptic and round-rectangle regions leave out the last column and
    // the last row of their rectangle; corners narrower or lower than two
    // pixels make the region a plain rectangle of that smaller size.
    int32_t SetGdiEllipse(const PixelRect& rect);
    int32_t SetGdiRoundRect(const PixelRect& rect, int32_t cornerWidth, int32_t cornerHeight);
    // A QuickDraw oval fills its whole rectangle: a pixel belongs to it when
    // its centre lies inside the inscribed ellipse.
    int32_t SetOval(const PixelRect& rect);
    // A pixel (x, y) belongs to the polygon when the point (x, y), its top-left
    // corner, lies inside: on a left or top edge counts, on a right or bottom
    // edge does not, so a polygon tracing a rectangle covers that rectangle.
    // Fewer than three points make an empty region.
    int32_t SetPolygon(std::span<const PixelPoint> points, PolygonFill fill);

    // This region becomes a op b (a or b may be this region); the answer is
    // the result's type. kCopy copies a and ignores b.
    int32_t Combine(const PixelRegion& a, const PixelRegion& b, RegionCombine mode);

    int32_t Type() const;
    bool IsEmpty() const;
    // The bounding box; all zero for an empty region.
    PixelRect Bounds() const;
    // Moves the region; edges pushed past the 32-bit range are held at its
    // ends. Answers the region's type.
    int32_t Offset(int32_t dx, int32_t dy);

    bool Contains(int32_t x, int32_t y) const;
    // Whether any pixel of the rectangle (normalised as (2) says) lies in the region.
    bool IntersectsRect(const PixelRect& rect) const;
    // Whether every pixel of a non-empty rectangle lies in the region.
    bool ContainsRect(const PixelRect& rect) const;
    bool operator==(const PixelRegion& other) const;

    // The rectangles in band order.
    size_t RectCount() const;
    PixelRect RectAt(size_t index) const;
    std::vector<PixelRect> Rects() const;

private:
    void* Raw();
    const void* Raw() const;
    // A normalised rectangle with corners cut as quarters of a cornerWidth by
    // cornerHeight ellipse (clamped to the rectangle); corners under two
    // pixels leave it a rectangle.
    int32_t SetRounded(const PixelRect& rect, int64_t cornerWidth, int64_t cornerHeight);
    // Takes rows of spans, each row one pixel high, sorted and disjoint.
    int32_t SetRows(std::vector<PixelRect>& rows);

    // pixman's region32: its extents and a pointer to its band data.
    alignas(8) unsigned char fStorage[24];
};

// A rectangle with each reversed edge pair swapped.
PixelRect NormalisedRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

}  // namespace kestro::host
