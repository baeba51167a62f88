/*
 * Does the coordinate arithmetic and record storage of points and rectangles. Sums, differences
 * and products go through helpers that compute in uint32_t and cast back, since signed overflow is
 * undefined in C++. Rect's moving methods mostly work out a distance and leave the edges to
 * Offset. Reading takes the fields in the order in which writing put them, so the two must change
 * together.
 */
#include "core/Rect.h"

#include <algorithm>

namespace {

// 32-bit wrapping arithmetic without signed overflow.
int32_t Plus(int32_t a, int32_t b) {
    // Unsigned addition is defined modulo 2^32, so 2147483647 plus 1 comes back as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t Minus(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t Times(int32_t a, int32_t b) {
    // Only the low 32 bits of the product stay: 65536 times 65536 gives 0.
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Truncates toward zero. The one quotient that does not fit, INT32_MIN / -1,
// wraps to INT32_MIN instead of trapping.
int32_t Quotient(int32_t a, int32_t b) {
    if (b == -1) return Minus(0, a);
    // b must not be 0 here; Point's operator/= checks that before calling.
    return a / b;
}

// Cuts rather than clamps: 70000 becomes 4464, and 40000 becomes -25536 because bit 15 is then the
// sign.
int16_t Low16(int32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
}

}  // namespace

// Point

Point::~Point() = default;

Point& Point::Assign(const Point& other) {
    if (this != &other) {
        x = other.x;
        y = other.y;
    }
    return *this;
}

Point& Point::operator=(const Point& other) {
    x = other.x;
    y = other.y;
    return *this;
}

Point& Point::operator=(const Size& size) {
    x = size.width;
    y = size.height;
    return *this;
}

// Matched by name, not by position: QDPoint stores v first, while x comes from h. Negative values
// keep their sign when widened.
Point& Point::operator=(const QDPoint& qd) {
    x = qd.h;
    y = qd.v;
    return *this;
}

Point& Point::FromPair(const int32_t* pair) {
    x = pair[0];
    y = pair[1];
    return *this;
}

void Point::ToPair(int32_t* pair) const {
    pair[0] = x;
    pair[1] = y;
}

void Point::ToQDPoint(QDPoint* qd) const {
    qd->h = Low16(x);
    qd->v = Low16(y);
}

Point Point::Sum(const Point& other) const { return Point(Plus(x, other.x), Plus(y, other.y)); }

Point Point::Difference(const Point& other) const {
    return Point(Minus(x, other.x), Minus(y, other.y));
}

Point Point::operator-() const { return Point(Minus(0, x), Minus(0, y)); }

// Each coordinate depends only on its own counterpart, so p -= p correctly gives (0, 0).
Point& Point::operator-=(const Point& other) {
    x = Minus(x, other.x);
    y = Minus(y, other.y);
    return *this;
}

Point& Point::operator+=(const Point& other) { return Add(other.x, other.y); }

Point& Point::operator+=(const Size& size) { return Add(size.width, size.height); }

Point& Point::operator+=(int32_t n) { return Add(n, n); }

Point& Point::Add(int32_t dx, int32_t dy) {
    x = Plus(x, dx);
    y = Plus(y, dy);
    return *this;
}

Point& Point::operator*=(int32_t n) {
    x = Times(x, n);
    y = Times(y, n);
    return *this;
}

Point& Point::operator/=(int32_t n) {
    if (n != 0) {
        // Truncation makes the result symmetric about 0: (-7, 7) divided by 2 becomes (-3, 3).
        x = Quotient(x, n);
        y = Quotient(y, n);
    }
    return *this;
}

void Point::WriteTo(RecordStream* stream, uint32_t tag) const {
    if (stream == nullptr) return;
    // The size passed here covers exactly the two 32-bit values below; another field would need a
    // larger kStoredSize.
    RecordWriter writer(stream, tag, StoredSize(stream->Format()));
    // The cast keeps the bit pattern, so -1 goes out as 0xFFFFFFFF and the opposite cast in
    // ReadFrom restores it.
    writer.WriteLong(static_cast<uint32_t>(x));
    writer.WriteLong(static_cast<uint32_t>(y));
    writer.Close();
}

void Point::ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* /*database*/) {
    // Without a stream the point keeps its old coordinates.
    if (stream == nullptr) return;
    RecordReader reader(stream, tag, StoredSize(stream->Format()));
    x = static_cast<int32_t>(reader.ReadLong());
    y = static_cast<int32_t>(reader.ReadLong());
}

uint32_t Point::StoredSize(const CNeoFormat* /*format*/) const { return kStoredSize; }

// Rect

Rect::~Rect() = default;

Rect::Rect(const ShortRect& edges) : Win32Rect{edges.left, edges.top, edges.right, edges.bottom} {}

Rect Rect::FromOriginSize(const Point& origin, const Size& size) {
    return Rect(origin.x, origin.y, Plus(origin.x, size.width), Plus(origin.y, size.height));
}

Rect Rect::FromSize(const Size& size) { return Rect(0, 0, size.width, size.height); }

// Subtracting as unsigned lets even the widest span fit. With left 10 and right 4 the result is
// 4294967290, not -6.
uint32_t Rect::Width() const { return static_cast<uint32_t>(right) - static_cast<uint32_t>(left); }

uint32_t Rect::Height() const { return static_cast<uint32_t>(bottom) - static_cast<uint32_t>(top); }

// Adds half the extent to the near edge instead of averaging two edges, whose sum could wrap.
// Edges 10 and 21 give 10 + (11 >> 1) = 15.
Point Rect::Center() const {
    return Point(Plus(left, static_cast<int32_t>(Width() >> 1)),
                 Plus(top, static_cast<int32_t>(Height() >> 1)));
}

// Unlike Width and Height these are signed: left 10 and right 4 give a width of -6.
Size Rect::GetSize() const { return Size(Minus(right, left), Minus(bottom, top)); }

bool Rect::Equals(const Rect& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

Rect& Rect::Assign(const Rect& other) {
    if (this != &other) *this = other;
    return *this;
}

Rect& Rect::operator=(const Rect& other) {
    left = other.left;
    top = other.top;
    right = other.right;
    bottom = other.bottom;
    return *this;
}

Rect& Rect::ClearEdges() {
    left = top = right = bottom = 0;
    return *this;
}

// Both edges of an axis wrap by the same distance, so Width and Height survive a move past the
// 32-bit limit.
Rect& Rect::Offset(const Point& d) {
    left = Plus(left, d.x);
    right = Plus(right, d.x);
    top = Plus(top, d.y);
    bottom = Plus(bottom, d.y);
    return *this;
}

Rect& Rect::MoveTo(const Point& p) { return Offset(Point(Minus(p.x, left), Minus(p.y, top))); }

Rect& Rect::MoveToOrigin() {
    // The far edges need the old left and top, so those are cleared last.
    right = Minus(right, left);
    bottom = Minus(bottom, top);
    left = 0;
    top = 0;
    return *this;
}

Rect& Rect::CenterOn(const Rect& other) {
    // The sum of two edges is twice the centre, hence the halving. Moving 0..10 onto 0..25 gives
    // (25 - 10) / 2 = 7, so 7..17; an odd difference is truncated toward zero.
    const int32_t dx = Minus(Plus(other.right, other.left), Plus(right, left)) / 2;
    const int32_t dy = Minus(Plus(other.bottom, other.top), Plus(bottom, top)) / 2;
    return Offset(Point(dx, dy));
}

Rect& Rect::Union(const Rect& other) {
    // Empty rectangles are sorted out before edges are compared: otherwise (0, 0, 0, 0) joined
    // with (10, 10, 20, 20) would stretch to (0, 0, 20, 20).
    if (other.IsEmpty()) return *this;
    if (IsEmpty()) return *this = other;
    if (other.left < left) left = other.left;
    if (other.top < top) top = other.top;
    if (other.right > right) right = other.right;
    if (other.bottom > bottom) bottom = other.bottom;
    return *this;
}

Rect Rect::Overlap(const Rect& a, const Rect& b) {
    const Rect overlap(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom));
    // IsEmpty would not do here, since a gap yields reversed edges: 0..10 and 15..20 give left 15
    // and right 10. Touching ranges such as 0..10 and 10..20 give equal edges.
    if (overlap.left >= overlap.right || overlap.top >= overlap.bottom) return Rect();
    return overlap;
}

bool Rect::Contains(const Point& p) const {
    // The far edges are excluded, so of two rectangles that share an edge only one holds the
    // pixels along it.
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

void Rect::ToQDRect(QDRect* qd) const {
    qd->top = Low16(top);
    qd->left = Low16(left);
    qd->bottom = Low16(bottom);
    qd->right = Low16(right);
}

void Rect::WriteTo(RecordStream* stream, uint32_t tag) const {
    if (stream == nullptr) return;
    RecordWriter writer(stream, tag, kStoredSize);
    writer.WriteLong(static_cast<uint32_t>(left));
    writer.WriteLong(static_cast<uint32_t>(top));
    writer.WriteLong(static_cast<uint32_t>(right));
    writer.WriteLong(static_cast<uint32_t>(bottom));
    writer.Close();
}

void Rect::ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* /*database*/) {
    if (stream == nullptr) return;
    RecordReader reader(stream, tag, kStoredSize);
    left = static_cast<int32_t>(reader.ReadLong());
    top = static_cast<int32_t>(reader.ReadLong());
    right = static_cast<int32_t>(reader.ReadLong());
    bottom = static_cast<int32_t>(reader.ReadLong());
}

uint32_t Rect::StoredSize(const CNeoFormat* /*format*/) const { return kStoredSize; }

// ShortRect

Rect& ShortRect::ToRect(Rect& target) const { return target = Rect(*this); }
