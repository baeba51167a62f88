#pragma once

#include <cstdint>

#include "core/EmptyBase.h"
#include "core/RecordBuffer.h"

// Whole-pixel geometry: Point, Size, Rect and the 16-bit ShortRect of hotspot
// records. Arithmetic wraps at 32 bits, never overflows.
//
// Beside the engine's own classes stand the layouts that the platforms take:
// Win32's POINT and RECT (signed 32-bit fields) and QuickDraw's point and
// rectangle (signed 16-bit fields, in native byte order, the vertical coordinate
// first). Point and Rect carry the Win32 layout as a base, so AsPOINT and AsRECT
// hand out a real object of that layout rather than a reinterpreted address.

struct Win32Point {
    int32_t x;
    int32_t y;
};

struct Win32Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Read as one native 32-bit word, a QuickDraw point is h * 65536 + v on a
// little-endian machine.
struct QDPoint {
    int16_t v = 0;
    int16_t h = 0;
};

struct QDRect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

class Size : public EmptyBase {
public:
    constexpr Size() = default;
    constexpr Size(int32_t w, int32_t h) : width(w), height(h) {}

    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    bool operator==(const Size& other) const {
        return width == other.width && height == other.height;
    }

    int32_t width = 0;
    int32_t height = 0;
};

class Point : public Streamable, public Win32Point {
public:
    static constexpr uint32_t kStoredSize = 8;

    constexpr Point() : Win32Point{0, 0} {}
    constexpr Point(int32_t px, int32_t py) : Win32Point{px, py} {}
    constexpr Point(const Point& other) : Streamable(other), Win32Point{other.x, other.y} {}
    constexpr explicit Point(const Size& size) : Win32Point{size.width, size.height} {}
    // x then y, as two 32-bit integers lie in memory.
    explicit Point(const int32_t* pair) : Win32Point{pair[0], pair[1]} {}
    constexpr explicit Point(const QDPoint& qd) : Win32Point{qd.h, qd.v} {}
    ~Point() override;

    int32_t GetX() const { return x; }
    int32_t GetY() const { return y; }
    int32_t* XRef() { return &x; }
    int32_t* YRef() { return &y; }
    Win32Point* AsPOINT() { return this; }
    const Win32Point* AsPOINT() const { return this; }

    // Copies both coordinates unless other is this point.
    Point& Assign(const Point& other);
    Point& operator=(const Point& other);
    Point& operator=(const Size& size);
    Point& operator=(const QDPoint& qd);
    Point& FromPair(const int32_t* pair);

    // x then y into two 32-bit integers.
    void ToPair(int32_t* pair) const;
    // The low 16 bits of each coordinate.
    void ToQDPoint(QDPoint* qd) const;

    bool operator==(const Point& other) const { return x == other.x && y == other.y; }

    Point Sum(const Point& other) const;
    Point Difference(const Point& other) const;
    Point operator+(const Point& other) const { return Sum(other); }
    Point operator-(const Point& other) const { return Difference(other); }
    Point operator-() const;

    Point& operator-=(const Point& other);
    Point& operator+=(const Point& other);
    Point& operator+=(const Size& size);
    // n to both coordinates.
    Point& operator+=(int32_t n);
    Point& Add(int32_t dx, int32_t dy);
    Point& operator*=(int32_t n);
    // Each coordinate becomes its quotient truncated toward zero; dividing by 0
    // changes nothing.
    Point& operator/=(int32_t n);

    void WriteTo(RecordStream* stream, uint32_t tag) const override;
    void ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* database) override;
    uint32_t StoredSize(const CNeoFormat* format) const override;
};

class ShortRect;

// An area of pixels: left <= x < right and top <= y < bottom. The edges are not
// kept in order: a rectangle whose right edge lies left of its left edge covers
// nothing, yet is not empty by IsEmpty, which only tests for equal edges.
class Rect : public Streamable, public Win32Rect {
public:
    static constexpr uint32_t kStoredSize = 16;

    constexpr Rect() : Win32Rect{0, 0, 0, 0} {}
    constexpr Rect(int32_t l, int32_t t, int32_t r, int32_t b) : Win32Rect{l, t, r, b} {}
    constexpr Rect(const Rect& other)
        : Streamable(other), Win32Rect{other.left, other.top, other.right, other.bottom} {}
    // The 16-bit edges taken as unsigned: 0 to 65535.
    explicit Rect(const ShortRect& edges);
    ~Rect() override;

    // (p.x, p.y, p.x + width, p.y + height).
    static Rect FromOriginSize(const Point& origin, const Size& size);
    // (0, 0, width, height).
    static Rect FromSize(const Size& size);

    int32_t Left() const { return left; }
    int32_t Top() const { return top; }
    int32_t Right() const { return right; }
    int32_t Bottom() const { return bottom; }
    int32_t* RightRef() { return &right; }
    int32_t* BottomRef() { return &bottom; }
    Win32Rect* AsRECT() { return this; }
    const Win32Rect* AsRECT() const { return this; }

    // right - left and bottom - top, as unsigned values: a reversed rectangle has a
    // huge width.
    uint32_t Width() const;
    uint32_t Height() const;
    Point TopLeft() const { return Point(left, top); }
    // The differences are halved as unsigned values.
    Point Center() const;
    Size GetSize() const;
    // Right equals left or bottom equals top.
    bool IsEmpty() const { return right == left || bottom == top; }

    bool Equals(const Rect& other) const;
    bool operator==(const Rect& other) const { return Equals(other); }

    // Copies the four edges unless other is this rectangle.
    Rect& Assign(const Rect& other);
    Rect& operator=(const Rect& other);
    Rect& ClearEdges();
    // The four edges as given, not put in order.
    Rect& Set(int32_t l, int32_t t, int32_t r, int32_t b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
        return *this;
    }

    Rect& Offset(const Point& d);
    // The same size with the top-left corner at p.
    Rect& MoveTo(const Point& p);
    Rect& MoveToOrigin();
    // Moves the rectangle so that its centre meets other's.
    Rect& CenterOn(const Rect& other);
    // Grows to enclose other. An empty other changes nothing; an empty rectangle
    // becomes other.
    Rect& Union(const Rect& other);
    // The area both rectangles cover; all zero when they do not overlap, even
    // when they only share an edge.
    static Rect Overlap(const Rect& a, const Rect& b);
    bool Contains(const Point& p) const;

    // The low 16 bits of each edge.
    void ToQDRect(QDRect* qd) const;

    void WriteTo(RecordStream* stream, uint32_t tag) const override;
    void ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* database) override;
    uint32_t StoredSize(const CNeoFormat* format) const override;
};

// The rectangle inside a hotspot record: four unsigned 16-bit edges in bytes 4
// to 11, behind the record's first word.
class ShortRect : public EmptyBase {
public:
    ShortRect() = default;
    ShortRect(uint16_t l, uint16_t t, uint16_t r, uint16_t b)
        : left(l), top(t), right(r), bottom(b) {}

    Rect& ToRect(Rect& target) const;
    Rect ToRect() const { return Rect(*this); }

    // The record's first word (a hotspot's id): not part of the rectangle.
    uint32_t fLeadWord = 0;
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t right = 0;
    uint16_t bottom = 0;
};
