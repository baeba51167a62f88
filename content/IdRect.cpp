/*
 * Gives points, rectangles and cursor areas their compact stored form, while in memory they keep
 * 32-bit coordinates. Writing cuts each coordinate to its low 16 bits and reading extends the sign
 * again, so both directions must handle the fields in the same order. An IdRect stores its cursor
 * id as one record and then lets its rectangle write a second one under the same tag. The
 * ShowValue and SetValue functions at the end offer the same values as lists of numbers, where
 * position alone tells which number is which.
 */
#include "content/IdRect.h"

#include <array>

#include "content/GameDatabase.h"
#include "objectdb/lists/RecordFields.h"
#include "objectdb/objects/Persist.h"

namespace {

// The low 16 bits, as the record keeps them.
uint32_t Low16(int32_t value) { return static_cast<uint32_t>(value) & 0xFFFF; }

// The cast to int16_t restores the sign: 0xFFFE becomes -2. A coordinate of 40000 is stored as
// 0x9C40 and comes back as -25536.
int32_t SignExtended(uint16_t value) { return static_cast<int16_t>(value); }

}  // namespace

// --- PackedPoint ------------------------------------------------------------

PackedPoint::~PackedPoint() = default;

PackedPoint& PackedPoint::operator=(const PackedPoint& other) {
    Point::Assign(other);
    return *this;
}

PackedPoint& PackedPoint::operator=(const Point& other) {
    Point::Assign(other);
    return *this;
}

PackedPoint& PackedPoint::operator=(const Size& size) {
    Point::operator=(size);
    return *this;
}

PackedPoint& PackedPoint::operator=(const Win32Point& point) {
    x = point.x;
    y = point.y;
    return *this;
}

PackedPoint& PackedPoint::operator=(const QDPoint& qd) {
    Point::operator=(qd);
    return *this;
}

// The record's length is announced before its contents, so the shorts written here must add up to
// what StoredSize answers: two of 2 bytes for 4. A null stream is ignored.
void PackedPoint::WriteTo(RecordStream* stream, uint32_t tag) const {
    if (stream == nullptr) return;
    RecordWriter writer(stream, tag, StoredSize(stream->Format()));
    writer.WriteShort(Low16(x));
    writer.WriteShort(Low16(y));
    writer.Close();
}

// Takes x before y, as WriteTo put them. With a null stream the point keeps its value.
void PackedPoint::ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* /*database*/) {
    if (stream == nullptr) return;
    RecordReader reader(stream, tag, StoredSize(stream->Format()));
    x = SignExtended(reader.ReadShort());
    y = SignExtended(reader.ReadShort());
}

// The size does not depend on the format, so one answer serves both reading and writing.
uint32_t PackedPoint::StoredSize(const CNeoFormat* /*format*/) const { return kStoredSize; }

// --- PackedRect -------------------------------------------------------------

PackedRect::PackedRect(const Size& size) : Rect(Rect::FromSize(size)) {}

// For example, origin (10, 20) with width 30 and height 40 gives the edges (10, 20, 40, 60).
PackedRect::PackedRect(const Point& origin, const Size& size) : Rect(Rect::FromOriginSize(origin, size)) {}

PackedRect::PackedRect(const Point& topLeft, const Point& bottomRight)
    : Rect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y) {}

PackedRect::~PackedRect() = default;

PackedRect& PackedRect::operator=(const PackedRect& other) {
    Rect::Assign(other);
    return *this;
}

PackedRect& PackedRect::operator=(const Rect& other) {
    Rect::Assign(other);
    return *this;
}

PackedRect& PackedRect::operator=(const Size& size) {
    Rect::Assign(Rect::FromSize(size));
    return *this;
}

PackedRect& PackedRect::operator=(const Win32Rect& rect) {
    Rect::Assign(Rect(rect.left, rect.top, rect.right, rect.bottom));
    return *this;
}

PackedRect& PackedRect::operator=(const QDRect& qd) {
    Rect::Assign(Rect(qd.left, qd.top, qd.right, qd.bottom));
    return *this;
}

// Four shorts fill the 8 bytes announced. A change to their order must be made in ReadFrom too, as
// the record carries no names for its edges.
void PackedRect::WriteTo(RecordStream* stream, uint32_t tag) const {
    if (stream == nullptr) return;
    RecordWriter writer(stream, tag, StoredSize(stream->Format()));
    writer.WriteShort(Low16(left));
    writer.WriteShort(Low16(top));
    writer.WriteShort(Low16(right));
    writer.WriteShort(Low16(bottom));
    writer.Close();
}

void PackedRect::ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* /*database*/) {
    if (stream == nullptr) return;
    RecordReader reader(stream, tag, StoredSize(stream->Format()));
    left = SignExtended(reader.ReadShort());
    top = SignExtended(reader.ReadShort());
    right = SignExtended(reader.ReadShort());
    bottom = SignExtended(reader.ReadShort());
}

uint32_t PackedRect::StoredSize(const CNeoFormat* /*format*/) const { return kStoredSize; }

// --- IdRect -----------------------------------------------------------------

IdRect::~IdRect() = default;

// Takes the rectangle and the cursor id but tells no owner; only SetCursorId marks one modified.
IdRect& IdRect::Assign(const IdRect& other) {
    if (&other == this) return *this;
    fRect = other.fRect;
    fCursorId = other.fCursorId;
    return *this;
}

// No owner is marked modified here, so a caller that wants the new edges stored has to mark it.
IdRect& IdRect::AssignRect(const Rect& rect) {
    fRect = rect;
    return *this;
}

// The owner gets its modified event even when the id is the one already held.
void IdRect::SetCursorId(uint32_t id, CNeoPersist* owner) {
    if (owner == nullptr) return;
    fCursorId = id;
    owner->ApplyStateEvent(CNeoPersist::kEventModified);
}

ObjectRef<CNeoPersist> IdRect::FindCursor(GameDatabase* database) const {
    return FindContentObject(kCursorClassId, static_cast<int32_t>(fCursorId), database);
}

bool IdRect::Equals(const IdRect& other) const { return fRect.Equals(other.fRect) && fCursorId == other.fCursorId; }

// The braces end the first writer's life before the rectangle opens its own record, so the two
// records under this tag follow each other and do not nest.
void IdRect::WriteTo(RecordStream* stream, uint32_t tag) const {
    if (stream == nullptr) return;
    {
        RecordWriter writer(stream, tag, 4);
        writer.WriteLong(fCursorId);
        writer.Close();
    }
    fRect.WriteTo(stream, tag);
}

// Reads the id record first and finishes with its reader before the rectangle reads the next
// record, matching the order in WriteTo.
void IdRect::ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* database) {
    if (stream == nullptr) return;
    {
        RecordReader reader(stream, tag, 4);
        fCursorId = reader.ReadLong();
    }
    fRect.ReadFrom(stream, tag, database);
}

// The rectangle's 8 bytes and the id's 4 make 12, the data of both records together.
uint32_t IdRect::StoredSize(const CNeoFormat* format) const { return fRect.StoredSize(format) + 4; }

// --- Record descriptions --------------------------------------------------------

void ShowValue(const PackedPoint& point, const FieldInfo& field, FieldVisitor& visitor) {
    const std::array<int32_t, 2> numbers{point.x, point.y};
    visitor.Numbers(field, numbers);
}

void ShowValue(const PackedRect& rect, const FieldInfo& field, FieldVisitor& visitor) {
    const std::array<int32_t, 4> numbers{rect.left, rect.top, rect.right, rect.bottom};
    visitor.Numbers(field, numbers);
}

// The id goes through a signed number, so 0xFFFFFFFF shows as -1; SetValue casts it back to the
// same 32 bits.
void ShowValue(const IdRect& area, const FieldInfo& field, FieldVisitor& visitor) {
    const std::array<int32_t, 5> numbers{static_cast<int32_t>(area.fCursorId), area.fRect.left, area.fRect.top,
                                         area.fRect.right, area.fRect.bottom};
    visitor.Numbers(field, numbers);
}

// The numbers are not checked against the 16-bit range: a larger one stays whole in memory and is
// cut only when the point is written.
bool SetValue(PackedPoint& point, const FieldValue& value) {
    if (value.fNumbers.size() != 2) return false;
    point = Point(value.fNumbers[0], value.fNumbers[1]);
    return true;
}

bool SetValue(PackedRect& rect, const FieldValue& value) {
    if (value.fNumbers.size() != 4) return false;
    rect = Rect(value.fNumbers[0], value.fNumbers[1], value.fNumbers[2], value.fNumbers[3]);
    return true;
}

// The count is checked before anything is assigned, so a refused value leaves neither half
// changed. Number 0 is the cursor id and numbers 1 to 4 are the edges.
bool SetValue(IdRect& area, const FieldValue& value) {
    if (value.fNumbers.size() != 5) return false;
    area.fCursorId = static_cast<uint32_t>(value.fNumbers[0]);
    area.fRect = Rect(value.fNumbers[1], value.fNumbers[2], value.fNumbers[3], value.fNumbers[4]);
    return true;
}
