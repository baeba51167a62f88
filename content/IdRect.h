#pragma once

#include <cstdint>

#include "core/ObjectRef.h"
#include "core/Rect.h"
#include "core/RecordBuffer.h"

// Screen areas with their cursor, and the points and rectangles that records
// keep in 16 bits per coordinate.
//
// In memory a PackedPoint is a Point and a PackedRect a Rect (32-bit
// coordinates); only the stored form is narrower:
//
//   PackedPoint, one 4-byte record      PackedRect, one 8-byte record
//   0  s16  x                           0  s16  left
//   2  s16  y                           2  s16  top
//                                       4  s16  right
//                                       6  s16  bottom
//
//   IdRect, two records under the owner's tag (the cursor id first, although it
//   is the second member)
//   0  u32  fCursorId
//   4  8    fRect as a PackedRect
//
// All values are big-endian. Only the low 16 bits of a coordinate are stored and
// they read back sign-extended, so a coordinate outside -32768..32767 does not
// survive a store and a load. The class of a field fixes its stored form: nothing
// converts between a Point's 8 stored bytes and a PackedPoint's 4.

class CNeoPersist;
class FieldVisitor;
class GameDatabase;
struct FieldInfo;
struct FieldValue;

class PackedPoint : public Point {
public:
    static constexpr uint32_t kStoredSize = 4;

    constexpr PackedPoint() = default;
    constexpr PackedPoint(int32_t px, int32_t py) : Point(px, py) {}
    constexpr PackedPoint(const PackedPoint& other) : Point(other) {}
    constexpr PackedPoint(const Point& other) : Point(other) {}  // NOLINT: the same value in memory converts implicitly
    constexpr explicit PackedPoint(const Size& size) : Point(size) {}
    constexpr explicit PackedPoint(const Win32Point& point) : Point(point.x, point.y) {}
    constexpr explicit PackedPoint(const QDPoint& qd) : Point(qd) {}
    ~PackedPoint() override;

    PackedPoint& operator=(const PackedPoint& other);
    PackedPoint& operator=(const Point& other);
    PackedPoint& operator=(const Size& size);
    PackedPoint& operator=(const Win32Point& point);
    PackedPoint& operator=(const QDPoint& qd);

    void WriteTo(RecordStream* stream, uint32_t tag) const override;
    void ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* database) override;
    uint32_t StoredSize(const CNeoFormat* format) const override;
};

class PackedRect : public Rect {
public:
    static constexpr uint32_t kStoredSize = 8;

    constexpr PackedRect() = default;
    constexpr PackedRect(int32_t l, int32_t t, int32_t r, int32_t b) : Rect(l, t, r, b) {}
    constexpr PackedRect(const PackedRect& other) : Rect(other) {}
    constexpr PackedRect(const Rect& other) : Rect(other) {}  // NOLINT: the same value in memory converts implicitly
    // (0, 0, width, height).
    explicit PackedRect(const Size& size);
    // (x, y, x + width, y + height).
    PackedRect(const Point& origin, const Size& size);
    PackedRect(const Point& topLeft, const Point& bottomRight);
    constexpr explicit PackedRect(const Win32Rect& rect) : Rect(rect.left, rect.top, rect.right, rect.bottom) {}
    constexpr explicit PackedRect(const QDRect& qd) : Rect(qd.left, qd.top, qd.right, qd.bottom) {}
    ~PackedRect() override;

    PackedRect& operator=(const PackedRect& other);
    PackedRect& operator=(const Rect& other);
    PackedRect& operator=(const Size& size);
    PackedRect& operator=(const Win32Rect& rect);
    PackedRect& operator=(const QDRect& qd);

    void WriteTo(RecordStream* stream, uint32_t tag) const override;
    void ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* database) override;
    uint32_t StoredSize(const CNeoFormat* format) const override;
};

// A rectangle of the screen that the player points at, and the KVCursor shown
// over it (0: none). A stored value embedded in hot spots, character views,
// explorables and interface items; it knows no owner except through
// SetCursorId.
class IdRect : public Streamable {
public:
    static constexpr uint32_t kStoredSize = 4 + PackedRect::kStoredSize;
    // The class of the cursors that fCursorId names.
    static constexpr int32_t kCursorClassId = 61;

    IdRect() = default;
    IdRect(const IdRect& other) = default;
    IdRect(const Rect& rect, uint32_t cursorId) : fRect(rect), fCursorId(cursorId) {}
    ~IdRect() override;

    // Copies the rectangle and the cursor id; assigning an IdRect to itself
    // changes nothing.
    IdRect& Assign(const IdRect& other);
    IdRect& operator=(const IdRect& other) { return Assign(other); }
    // The four edges only; the cursor id stays.
    IdRect& AssignRect(const Rect& rect);

    PackedRect& Bounds() { return fRect; }
    const PackedRect& Bounds() const { return fRect; }
    uint32_t CursorId() const { return fCursorId; }
    // Stores the id and marks owner changed; without an owner nothing changes,
    // as an IdRect changed behind its owner's back would never be written.
    void SetCursorId(uint32_t id, CNeoPersist* owner);
    // The cursor in the given database (or the current one), counted for the
    // caller; null for id 0, an id no cursor has, or no database.
    ObjectRef<CNeoPersist> FindCursor(GameDatabase* database = nullptr) const;

    // The four edges and the cursor id are all equal.
    bool Equals(const IdRect& other) const;
    bool NotEquals(const IdRect& other) const { return !Equals(other); }
    bool operator==(const IdRect& other) const { return Equals(other); }

    void WriteTo(RecordStream* stream, uint32_t tag) const override;
    void ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* database) override;
    uint32_t StoredSize(const CNeoFormat* format) const override;

    PackedRect fRect;
    uint32_t fCursorId = 0;
};

// What record descriptions show of these values, and how they set them: a
// point as (x, y), a rectangle as (left, top, right, bottom), an IdRect as
// (cursor id, left, top, right, bottom), in the order they are stored. A
// setter given another count of numbers changes nothing and answers false.
void ShowValue(const PackedPoint& point, const FieldInfo& field, FieldVisitor& visitor);
void ShowValue(const PackedRect& rect, const FieldInfo& field, FieldVisitor& visitor);
void ShowValue(const IdRect& area, const FieldInfo& field, FieldVisitor& visitor);
bool SetValue(PackedPoint& point, const FieldValue& value);
bool SetValue(PackedRect& rect, const FieldValue& value);
bool SetValue(IdRect& area, const FieldValue& value);
