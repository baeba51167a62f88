/*
 * Holds a set of pixels as a pixman region inside the object's own storage, and builds it from
 * rectangles, rounded shapes and polygons or by combining two regions. Rounded shapes and polygons
 * are worked out row by row: a RowCollector gathers the spans and joins equal rows, and SetRows
 * gives the boxes to pixman. Between calls the storage must hold an initialised pixman region, so
 * a rebuild ends the old one with fini before the next init. When pixman reports failure the
 * region is left empty, and SetRows and Combine answer kRegionError.
 */
#include "host/raster/PixelRegion.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace kestro::host {

// The 24 bytes are four 32-bit extents and an 8-byte pointer, so the build stops on a platform
// with pointers of another size.
static_assert(sizeof(pixman_region32_t) == 24 && alignof(pixman_region32_t) <= 8,
              "PixelRegion's storage must hold pixman's region");
static_assert(sizeof(pixman_box32_t) == sizeof(PixelRect));

namespace {

pixman_region32_t* R(void* p) { return static_cast<pixman_region32_t*>(p); }
const pixman_region32_t* R(const void* p) { return static_cast<const pixman_region32_t*>(p); }

pixman_box32_t Box(const PixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }
PixelRect Rect(const pixman_box32_t& b) { return {b.x1, b.y1, b.x2, b.y2}; }

// The type follows from the number of rectangles alone: an L shape needs two, so it is complex.
int32_t TypeOf(const pixman_region32_t* region) {
    const int n = pixman_region32_n_rects(region);
    if (n == 0) return kNullRegion;
    return n == 1 ? kSimpleRegion : kComplexRegion;
}

// Rows of spans, one pixel high each, gathered top to bottom. A row that repeats
// the row above it only lowers that row's bottom, so a shape with straight
// sides costs one band, not one per row.
class RowCollector {
public:
    // Rows must come in rising y, and the spans of a row left to right, because CloseRow compares
    // spans in order and only with the band directly above.
    void BeginRow(int32_t y) {
        CloseRow();
        fRowY = y;
        fRowStart = fBoxes.size();
    }
    void AddSpan(int32_t left, int32_t right) {
        // Empty spans are dropped here, so a row may end up with no boxes at all.
        if (right > left) fBoxes.push_back({left, fRowY, right, fRowY + 1});
    }
    // The last row has no BeginRow after it, so it is closed here. The boxes stay owned by the
    // collector.
    std::vector<PixelRect>& Finish() {
        CloseRow();
        return fBoxes;
    }

private:
    void CloseRow() {
        if (fRowY == kNone) return;
        const size_t count = fBoxes.size() - fRowStart;
        // Spans [2, 9) on rows 5 and 6 first give boxes with bottoms 6 and 7; closing row 6 lowers
        // the first box's bottom to 7 and drops the second. The counts are compared before
        // std::equal runs, which needs both ranges equally long.
        const bool extends = count > 0 && count == fPreviousCount && fPreviousBottom == fRowY &&
                             std::equal(fBoxes.begin() + fPreviousStart, fBoxes.begin() + fRowStart,
                                        fBoxes.begin() + fRowStart, [](const PixelRect& a, const PixelRect& b) {
                                            return a.left == b.left && a.right == b.right;
                                        });
        if (extends) {
            // The band above always ends where this row's spans start, since rows that were joined
            // to it have had their own spans removed.
            for (size_t i = fPreviousStart; i < fRowStart; ++i) fBoxes[i].bottom = fRowY + 1;
            fBoxes.resize(fRowStart);
            fPreviousBottom = fRowY + 1;
        } else if (count > 0) {
            // Other spans start a new band. A row without spans changes nothing, and
            // fPreviousBottom then no longer meets the next row, so shapes are not joined across a
            // gap.
            fPreviousStart = fRowStart;
            fPreviousCount = count;
            fPreviousBottom = fRowY + 1;
        }
        fRowY = kNone;
    }

    static constexpr int32_t kNone = std::numeric_limits<int32_t>::min();
    std::vector<PixelRect> fBoxes;
    int32_t fRowY = kNone;
    size_t fRowStart = 0;
    size_t fPreviousStart = 0;
    size_t fPreviousCount = 0;
    int32_t fPreviousBottom = kNone;
};

uint64_t SquareRootFloor(uint64_t n) {
    // The floating-point root is only a first guess, which the loops below move to the exact
    // floor.
    auto root = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
    while (root > 0 && root * root > n) --root;
    while ((root + 1) * (root + 1) <= n) ++root;
    return root;
}

// How many pixels row `row` of an ellipse width by height leaves out at each
// end: a pixel is in when its centre lies inside the ellipse, that is when
// (2x + 1 - width)^2 * height^2 + (2row + 1 - height)^2 * width^2 <= width^2 * height^2.
int64_t EllipseInset(int64_t width, int64_t height, int64_t row) {
    using Wide = unsigned __int128;
    // u is the distance of the row's centre from the ellipse's middle, times two. For a 4 by 4
    // ellipse, row 0 has u = -3, limit = 16 * 7 / 16 = 7 and dMax = 2, so the inset is (3 - 2 + 1)
    // / 2 = 1; row 1 has dMax = 3 and inset 0.
    const int64_t u = 2 * row + 1 - height;
    const Wide reach = Wide(uint64_t(width * width)) * Wide(uint64_t(height * height - u * u));
    const uint64_t limit = uint64_t(reach / Wide(uint64_t(height * height)));
    // d = width - 1 - 2x is the largest distance from the centre line, times two.
    const auto dMax = int64_t(SquareRootFloor(limit));
    // The middle row of an odd height has u = 0 and dMax = width, beyond the outermost pixel
    // centre, so it is left whole.
    if (dMax > width - 1) return 0;
    // Adding one before halving rounds up, so a pixel whose centre falls just outside is left out.
    return (width - 1 - dMax + 1) / 2;
}

// The rows of a rectangle whose corners are quarters of a width by height
// ellipse (cornerWidth <= the rectangle's width, cornerHeight <= its height).
void RoundedRows(const PixelRect& r, int64_t cornerWidth, int64_t cornerHeight, RowCollector& rows) {
    const int64_t height = int64_t(r.bottom) - r.top;
    for (int64_t i = 0; i < height; ++i) {
        int64_t inset = 0;
        // The last rows are matched to the last rows of the ellipse. With height 10 and
        // cornerHeight 4, rows 0 and 1 use ellipse rows 0 and 1, rows 8 and 9 use 2 and 3, and
        // rows 2 to 7 keep their full width.
        if (i < cornerHeight / 2)
            inset = EllipseInset(cornerWidth, cornerHeight, i);
        else if (i >= height - cornerHeight / 2)
            inset = EllipseInset(cornerWidth, cornerHeight, cornerHeight - (height - i));
        rows.BeginRow(int32_t(r.top + i));
        rows.AddSpan(int32_t(r.left + inset), int32_t(r.right - inset));
    }
}

constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();

bool TooLarge(int64_t width, int64_t height) {
    return width > PixelRegion::kMaxShapeSize || height > PixelRegion::kMaxShapeSize;
}

int64_t CeilDiv(int64_t num, int64_t den) {  // den > 0
    // Integer division drops the fraction towards zero, which already rounds a negative quotient
    // up: 7 / 2 becomes 4, while -7 / 2 stays -3.
    const int64_t q = num / den;
    return (num % den != 0 && num > 0) ? q + 1 : q;
}

}  // namespace

PixelRect NormalisedRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return {left, top, right, bottom};
}

void* PixelRegion::Raw() { return fStorage; }
const void* PixelRegion::Raw() const { return fStorage; }

// The rectangle and copy constructors start from here because SetRect and pixman's copy both
// expect a region that is already initialised.
PixelRegion::PixelRegion() { pixman_region32_init(R(Raw())); }

PixelRegion::PixelRegion(const PixelRect& rect) : PixelRegion() { SetRect(rect); }

PixelRegion::PixelRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) : PixelRegion() {
    SetRect(left, top, right, bottom);
}

PixelRegion::PixelRegion(const PixelRegion& other) : PixelRegion() {
    if (!pixman_region32_copy(R(Raw()), R(other.Raw()))) SetEmpty();
}

PixelRegion& PixelRegion::operator=(const PixelRegion& other) {
    if (this != &other && !pixman_region32_copy(R(Raw()), R(other.Raw()))) SetEmpty();
    return *this;
}

// pixman's region has no pointer into itself, so its bytes move as they are.
PixelRegion::PixelRegion(PixelRegion&& other) noexcept {
    std::memcpy(fStorage, other.fStorage, sizeof fStorage);
    // Both objects now hold the same pointer, so the source is made a fresh empty region;
    // otherwise both destructors would free the same rectangles.
    pixman_region32_init(R(other.Raw()));
}

PixelRegion& PixelRegion::operator=(PixelRegion&& other) noexcept {
    if (this != &other) {
        // Releases this region's own rectangles before their pointer is overwritten.
        pixman_region32_fini(R(Raw()));
        std::memcpy(fStorage, other.fStorage, sizeof fStorage);
        pixman_region32_init(R(other.Raw()));
    }
    return *this;
}

PixelRegion::~PixelRegion() { pixman_region32_fini(R(Raw())); }

// The rectangles may overlap and come in any order, since pixman sorts and joins them. Reversed
// ones are turned round and empty ones skipped.
PixelRegion PixelRegion::FromRects(std::span<const PixelRect> rects) {
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(rects.size());
    for (const PixelRect& r : rects) {
        const PixelRect n = NormalisedRect(r.left, r.top, r.right, r.bottom);
        if (!n.IsEmpty()) boxes.push_back(Box(n));
    }
    PixelRegion region;
    // init_rects sets a region up from nothing, so the one made by the constructor is ended first.
    pixman_region32_fini(R(region.Raw()));
    if (!pixman_region32_init_rects(R(region.Raw()), boxes.data(), int(boxes.size()))) {
        pixman_region32_fini(R(region.Raw()));
        pixman_region32_init(R(region.Raw()));
    }
    return region;
}

void PixelRegion::SetEmpty() {
    pixman_region32_fini(R(Raw()));
    pixman_region32_init(R(Raw()));
}

void PixelRegion::SetRect(const PixelRect& rect) { SetRect(rect.left, rect.top, rect.right, rect.bottom); }

void PixelRegion::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const PixelRect n = NormalisedRect(left, top, right, bottom);
    pixman_region32_fini(R(Raw()));
    // An empty rectangle takes the plain init, as init_with_extents is meant for a box that covers
    // something.
    if (n.IsEmpty()) {
        pixman_region32_init(R(Raw()));
    } else {
        const pixman_box32_t box = Box(n);
        pixman_region32_init_with_extents(R(Raw()), &box);
    }
}

int32_t PixelRegion::SetRows(std::vector<PixelRect>& rows) {
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(rows.size());
    for (const PixelRect& r : rows) boxes.push_back(Box(r));
    pixman_region32_fini(R(Raw()));
    if (!pixman_region32_init_rects(R(Raw()), boxes.data(), int(boxes.size()))) {
        SetEmpty();
        return kRegionError;
    }
    return Type();
}

int32_t PixelRegion::SetRounded(const PixelRect& rect, int64_t cornerWidth, int64_t cornerHeight) {
    const int64_t width = int64_t(rect.right) - rect.left;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    // Size is tested before emptiness, so a shape too wide but of no height answers kRegionError,
    // not kNullRegion. The limit also bounds the squares that EllipseInset forms.
    if (TooLarge(width, height)) {
        SetEmpty();
        return kRegionError;
    }
    if (width <= 0 || height <= 0) {
        SetEmpty();
        return kNullRegion;
    }
    // Corners are cut to the rectangle's size, which is how kWholeRect turns the whole shape into
    // an ellipse.
    cornerWidth = std::min(width, cornerWidth);
    cornerHeight = std::min(height, cornerHeight);
    // A corner 1 pixel wide or high takes nothing off any row, so one plain box does.
    if (cornerWidth < 2 || cornerHeight < 2) {
        SetRect(rect);
        return Type();
    }
    RowCollector rows;
    RoundedRows(rect, cornerWidth, cornerHeight, rows);
    return SetRows(rows.Finish());
}

namespace {

// GDI's shapes stop one pixel short of their rectangle's right and bottom edges.
PixelRect GdiShapeRect(const PixelRect& rect) {
    const PixelRect n = NormalisedRect(rect.left, rect.top, rect.right, rect.bottom);
    // {0, 0, 10, 10} becomes {0, 0, 9, 9}. A side of no length is left alone, so the result is
    // never reversed.
    return {n.left, n.top, n.right > n.left ? n.right - 1 : n.right, n.bottom > n.top ? n.bottom - 1 : n.bottom};
}

constexpr int64_t kWholeRect = std::numeric_limits<int64_t>::max();

}  // namespace

int32_t PixelRegion::SetGdiRoundRect(const PixelRect& rect, int32_t cornerWidth, int32_t cornerHeight) {
    // Widened before std::abs, because the lowest int32_t has no positive counterpart in 32 bits.
    return SetRounded(GdiShapeRect(rect), std::abs(int64_t(cornerWidth)), std::abs(int64_t(cornerHeight)));
}

int32_t PixelRegion::SetGdiEllipse(const PixelRect& rect) {
    return SetRounded(GdiShapeRect(rect), kWholeRect, kWholeRect);
}

int32_t PixelRegion::SetOval(const PixelRect& rect) {
    // Unlike SetGdiEllipse this keeps the full rectangle: {0, 0, 10, 10} gives an oval 10 across,
    // not 9.
    return SetRounded(NormalisedRect(rect.left, rect.top, rect.right, rect.bottom), kWholeRect, kWholeRect);
}

// Scan conversion: each pixel row is cut with the edges, the crossings are sorted by x, and the
// fill rule decides which stretches between them become spans.
int32_t PixelRegion::SetPolygon(std::span<const PixelPoint> points, PolygonFill fill) {
    if (points.size() < 3) {
        SetEmpty();
        return kNullRegion;
    }
    int64_t minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const PixelPoint& p : points) {
        minX = std::min<int64_t>(minX, p.x);
        maxX = std::max<int64_t>(maxX, p.x);
        minY = std::min<int64_t>(minY, p.y);
        maxY = std::max<int64_t>(maxY, p.y);
    }
    if (TooLarge(maxX - minX, maxY - minY)) {
        SetEmpty();
        return kRegionError;
    }
    // Coordinates relative to the top-left corner keep every product below in 64 bits.
    struct Edge {
        int64_t x1, y1, x2, y2;  // y1 < y2
        int direction;
    };
    std::vector<Edge> edges;
    edges.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const PixelPoint& a = points[i];
        // The remainder joins the last point back to the first, so callers need not close the
        // polygon.
        const PixelPoint& b = points[(i + 1) % points.size()];
        // A level edge crosses no row, and its height of 0 would be the divisor below.
        if (a.y == b.y) continue;
        const Edge e{a.x - minX, a.y - minY, b.x - minX, b.y - minY, 1};
        // Edges are stored pointing down, and direction remembers which way the outline ran, as
        // the winding rule needs it.
        edges.push_back(e.y1 < e.y2 ? e : Edge{e.x2, e.y2, e.x1, e.y1, -1});
    }
    struct Crossing {
        int64_t x;
        int direction;
    };
    std::vector<Crossing> crossings;
    RowCollector rows;
    for (int64_t y = 0; y < maxY - minY; ++y) {
        crossings.clear();
        for (const Edge& e : edges) {
            // Taking the top row and leaving out the bottom one counts a corner shared by two
            // edges of the outline once, not twice.
            if (y < e.y1 || y >= e.y2) continue;
            const int64_t den = e.y2 - e.y1;
            // The exact crossing is num / den. The edge (0, 0) to (3, 2) at row 1 has num = 3 and
            // den = 2, and 1.5 rounds up to column 2. A square from 0 to 4 thus covers columns and
            // rows 0 to 3.
            const int64_t num = e.x1 * den + (y - e.y1) * (e.x2 - e.x1);
            crossings.push_back({CeilDiv(num, den), e.direction});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        rows.BeginRow(int32_t(y + minY));
        int inside = 0;
        int64_t start = 0;
        for (const Crossing& c : crossings) {
            const int before = inside;
            // For a square traced twice the winding count goes 1, 2, 1, 0 (or the same below zero)
            // and gives one full span. The alternate rule goes 1, 0, 1, 0 and gives two empty
            // spans, so nothing is filled.
            inside = fill == PolygonFill::kWinding ? inside + c.direction : inside ^ 1;
            if (before == 0 && inside != 0) start = c.x;
            if (before != 0 && inside == 0) rows.AddSpan(int32_t(start + minX), int32_t(c.x + minX));
        }
    }
    return SetRows(rows.Finish());
}

int32_t PixelRegion::Combine(const PixelRegion& a, const PixelRegion& b, RegionCombine mode) {
    pixman_region32_t* self = R(Raw());
    const pixman_region32_t* ra = R(a.Raw());
    const pixman_region32_t* rb = R(b.Raw());
    bool done = false;
    switch (mode) {
        case RegionCombine::kAnd: done = pixman_region32_intersect(self, ra, rb); break;
        case RegionCombine::kOr: done = pixman_region32_union(self, ra, rb); break;
        case RegionCombine::kDiff: done = pixman_region32_subtract(self, ra, rb); break;
        // b plays no part in this mode.
        case RegionCombine::kCopy: done = pixman_region32_copy(self, ra); break;
        case RegionCombine::kXor: {
            // pixman has no exclusive or: (a - b) + (b - a).
            pixman_region32_t aOnly;
            pixman_region32_t bOnly;
            // Both are initialised before the chain below, which may stop early, so that both can
            // be ended whatever happened. Writing self only in the last step leaves a and b intact
            // until then, even if one of them is this region.
            pixman_region32_init(&aOnly);
            pixman_region32_init(&bOnly);
            done = pixman_region32_subtract(&aOnly, ra, rb) && pixman_region32_subtract(&bOnly, rb, ra) &&
                   pixman_region32_union(self, &aOnly, &bOnly);
            pixman_region32_fini(&aOnly);
            pixman_region32_fini(&bOnly);
            break;
        }
        // An unknown mode leaves the region as it was, whereas a failed operation empties it.
        default: return kRegionError;
    }
    if (!done) {
        SetEmpty();
        return kRegionError;
    }
    return Type();
}

int32_t PixelRegion::Type() const { return TypeOf(R(Raw())); }

bool PixelRegion::IsEmpty() const { return !pixman_region32_not_empty(R(Raw())); }

PixelRect PixelRegion::Bounds() const {
    // An emptied region may still carry old extents, so they are not passed on.
    if (IsEmpty()) return {};
    return Rect(*pixman_region32_extents(R(Raw())));
}

int32_t PixelRegion::Offset(int32_t dx, int32_t dy) {
    if (IsEmpty()) return kNullRegion;
    const PixelRect b = Bounds();
    // Summed in 64 bits, as the edges may leave the 32-bit range. If the bounds fit, every
    // rectangle inside them fits too and pixman can shift the region in place.
    if (int64_t(b.left) + dx >= kLow && int64_t(b.right) + dx <= kHigh && int64_t(b.top) + dy >= kLow &&
        int64_t(b.bottom) + dy <= kHigh) {
        pixman_region32_translate(R(Raw()), dx, dy);
        return Type();
    }
    // Past the range each edge stops at the limit: 10 to 20 moved by kHigh - 15 becomes kHigh - 5
    // to kHigh. A rectangle pushed out entirely becomes empty and FromRects drops it.
    auto clamp = [](int64_t v) { return int32_t(std::clamp(v, kLow, kHigh)); };
    std::vector<PixelRect> moved;
    for (const PixelRect& r : Rects())
        moved.push_back({clamp(int64_t(r.left) + dx), clamp(int64_t(r.top) + dy), clamp(int64_t(r.right) + dx),
                         clamp(int64_t(r.bottom) + dy)});
    *this = FromRects(moved);
    return Type();
}

bool PixelRegion::Contains(int32_t x, int32_t y) const {
    return pixman_region32_contains_point(R(Raw()), x, y, nullptr);
}

bool PixelRegion::IntersectsRect(const PixelRect& rect) const {
    const PixelRect n = NormalisedRect(rect.left, rect.top, rect.right, rect.bottom);
    if (n.IsEmpty() || IsEmpty()) return false;
    const pixman_box32_t box = Box(n);
    // pixman answers out, in or part, and both of the last two mean that some pixel is shared.
    return pixman_region32_contains_rectangle(R(Raw()), &box) != PIXMAN_REGION_OUT;
}

bool PixelRegion::ContainsRect(const PixelRect& rect) const {
    const PixelRect n = NormalisedRect(rect.left, rect.top, rect.right, rect.bottom);
    // An empty rectangle counts as not contained, whatever the region.
    if (n.IsEmpty() || IsEmpty()) return false;
    const pixman_box32_t box = Box(n);
    return pixman_region32_contains_rectangle(R(Raw()), &box) == PIXMAN_REGION_IN;
}

bool PixelRegion::operator==(const PixelRegion& other) const {
    // Empty regions may keep different extents from the operations that emptied them.
    if (IsEmpty() || other.IsEmpty()) return IsEmpty() && other.IsEmpty();
    return pixman_region32_equal(R(Raw()), R(other.Raw()));
}

size_t PixelRegion::RectCount() const { return size_t(pixman_region32_n_rects(R(Raw()))); }

PixelRect PixelRegion::RectAt(size_t index) const {
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(R(Raw()), &count);
    // An index past the end gives an empty rectangle, not an error.
    if (index >= size_t(count)) return {};
    return Rect(boxes[index]);
}

// The result is a copy, so it stays valid when the region changes; Offset relies on this when it
// rebuilds the region from its own rectangles.
std::vector<PixelRect> PixelRegion::Rects() const {
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(R(Raw()), &count);
    std::vector<PixelRect> rects;
    rects.reserve(size_t(count));
    for (int i = 0; i < count; ++i) rects.push_back(Rect(boxes[i]));
    return rects;
}

}  // namespace kestro::host
