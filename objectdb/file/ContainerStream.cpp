/*
 * Turns typed values into file bytes and back, and frames lists and selects around them. The typed
 * calls end in ReadBuffered or WriteBuffered of the subclass, which move fMark past the bytes, so
 * fields must be read in the order and widths they were written. The tag arguments are not stored
 * with the values. Open lists are kept in fListLevels, indexed by fListDepth, with level 0
 * standing for no open list; a written list's count is filled in when the list ends, by moving the
 * mark back and then forward again.
 */
#include "objectdb/file/ContainerStream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "core/Bytes.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"

namespace {

// Maps each byte to the one with its bits in reverse order: 0x01 becomes 0x80 and 0x06 becomes
// 0x60. Reversing twice gives the byte back, so ReadBits and WriteBits share the table.
constexpr std::array<uint8_t, 256> MakeReversed() {
    std::array<uint8_t, 256> table{};
    for (uint32_t value = 0; value < 256; ++value) {
        uint32_t reversed = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if ((value & (1u << bit)) != 0) reversed |= 0x80u >> bit;
        }
        table[value] = static_cast<uint8_t>(reversed);
    }
    return table;
}

constexpr std::array<uint8_t, 256> kReversed = MakeReversed();

// Stores the low count bytes of value, highest first: 0x1234 with count 2 gives 0x12, 0x34. Higher
// bytes of value are dropped.
void PutBig(uint8_t* bytes, uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * (count - 1 - i)));
}

// Marks are 8 bytes in such a format: 4 of position and 4 unused ones.
bool WideMarks(const CNeoFormat* format) { return format != nullptr && format->fMarkSize > 4; }

uint64_t GetBig(const uint8_t* bytes, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// The difference between the exponent biases of the 80-bit and the 64-bit format, 15360.
constexpr uint32_t kExtendedBias = 16383 - 1023;

}  // namespace

// --- Locations -----------------------------------------------------------

StreamLocation::FileLocationMaker StreamLocation::sMaker = nullptr;

StreamLocation::FileLocationMaker StreamLocation::SetFileLocationMaker(FileLocationMaker maker) {
    FileLocationMaker previous = sMaker;
    sMaker = maker;
    return previous;
}

// A missing maker and a maker that answers null are treated alike: both reach FailIfNull.
StreamLocation* StreamLocation::NewFileLocation(uint32_t type) {
    StreamLocation* location = sMaker != nullptr ? sMaker(type) : nullptr;
    return CNeoFailure::FailIfNull(location);
}

// --- Construction --------------------------------------------------------

CNeoContainerStream::CNeoContainerStream(StreamDatabase* database) {
    if (database != nullptr) {
        fCreator = database->GetFileCreator();
        fType = database->GetFileType();
        // Logical and physical length start out equal; SetLength can move them apart.
        fLength = database->NewStreamLength();
        fPhysicalLength = fLength;
    }
    for (NeoListLevel& level : fListLevels) level = NeoListLevel{};
}

CNeoContainerStream::~CNeoContainerStream() {
    if (fLocation != nullptr) {
        // The location is reference counted and may outlive this stream, so its database pointer
        // is cleared before the reference is given up.
        fLocation->ForgetDatabase();
        fLocation->ReleaseLocation();
        fLocation = nullptr;
    }
}

// --- Simple queries and settings ----------------------------------------

uint32_t CNeoContainerStream::GetFileType() { return fLocation != nullptr ? fLocation->GetType() : fType; }

void CNeoContainerStream::SetFileType(uint32_t code) {
    // Kept here as well, because GetFileType falls back to it while there is no location.
    fType = code;
    if (fLocation != nullptr) fLocation->SetType(code);
}

// A logical change leaves fPhysicalLength alone, which is the length the data really has.
void CNeoContainerStream::SetLength(uint32_t length, bool physically) {
    fLength = length;
    if (physically) fPhysicalLength = length;
}

void CNeoContainerStream::Close() {
    if (IsOpen()) Flush(false);
}

void CNeoContainerStream::SetLocation(StreamLocation* location) {
    // Cloned before the old location is released, so that passing the stream's present location
    // works too. The caller keeps its own reference.
    StreamLocation* copy = location != nullptr ? location->CloneLocation() : nullptr;
    if (fLocation != nullptr) fLocation->ReleaseLocation();
    fLocation = copy;
}

StreamDatabase* CNeoContainerStream::GetLocationDatabase() {
    return fLocation != nullptr ? fLocation->OpenDatabase() : nullptr;
}

// --- Typed reads ---------------------------------------------------------

void CNeoContainerStream::ReadBytes(void* buffer, uint32_t count, uint32_t /*tag*/) {
    ReadBuffered(buffer, count);
}

// The count is in bytes, not bits. The bytes are read into the caller's buffer and reversed in
// place.
void CNeoContainerStream::ReadBits(void* buffer, uint16_t count, uint32_t /*tag*/) {
    auto* out = static_cast<uint8_t*>(buffer);
    ReadBuffered(out, count);
    for (uint32_t i = 0; i < count; ++i) out[i] = kReversed[out[i]];
}

bool CNeoContainerStream::ReadBoolean(uint32_t /*tag*/) {
    uint8_t byte = 0;
    ReadBuffered(&byte, 1);
    // Any byte but zero counts as true, though WriteBoolean stores 0xFF.
    return byte != 0;
}

char CNeoContainerStream::ReadChar(uint32_t /*tag*/) {
    char value = 0;
    ReadBuffered(&value, 1);
    return value;
}

uint16_t CNeoContainerStream::ReadUShort(uint32_t /*tag*/) {
    uint8_t bytes[2] = {};
    ReadBuffered(bytes, 2);
    return static_cast<uint16_t>(GetBig(bytes, 2));
}

int16_t CNeoContainerStream::ReadShort(uint32_t tag) { return static_cast<int16_t>(ReadUShort(tag)); }

uint32_t CNeoContainerStream::ReadULong(uint32_t /*tag*/) {
    uint8_t bytes[4] = {};
    ReadBuffered(bytes, 4);
    return ReadBe32(bytes);
}

int32_t CNeoContainerStream::ReadLong(uint32_t tag) { return static_cast<int32_t>(ReadULong(tag)); }

uint16_t CNeoContainerStream::ReadNativeShort(uint32_t /*tag*/) {
    // A native value is stored low byte first, whatever the host's order.
    uint8_t bytes[2] = {};
    ReadBuffered(bytes, 2);
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

float CNeoContainerStream::ReadFloat(uint32_t /*tag*/) {
    uint8_t bytes[4] = {};
    ReadBuffered(bytes, 4);
    const auto bits = ReadBe32(bytes);
    float value;
    // Copies the bit pattern instead of converting the number, which would change the value.
    std::memcpy(&value, &bits, 4);
    return value;
}

double CNeoContainerStream::ReadDouble(uint32_t /*tag*/) {
    uint8_t bytes[8] = {};
    ReadBuffered(bytes, 8);
    const uint64_t bits = GetBig(bytes, 8);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

double CNeoContainerStream::ReadExtended(uint32_t /*tag*/) {
    uint8_t bytes[10] = {};
    ReadBuffered(bytes, 10);
    const auto head = static_cast<uint32_t>(GetBig(bytes, 2));
    const uint64_t mantissa = GetBig(bytes + 2, 8);
    const uint64_t sign = (head >> 15) & 1;
    // Adding 1024 modulo 2048 is the same as subtracting the bias difference of 15360. For 1.0 the
    // stored exponent is 16383, and (16383 + 1024) % 2048 = 1023, a double's exponent for 1.0.
    // Exponents beyond a double's range wrap around.
    const uint64_t exponent = ((head & 0x7FFF) + 1024) % 2048;
    // The shift drops the 11 lowest bits without rounding, and the mask removes the explicit
    // integer bit, which a double only implies.
    const uint64_t fraction = (mantissa >> 11) & ((uint64_t{1} << 52) - 1);
    const uint64_t bits = (sign << 63) | (exponent << 52) | fraction;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

// The field is a length byte and then that many characters. The size includes the terminating
// zero, and 0 stands for 256: with size 4, a stored HELLO arrives as HEL.
void CNeoContainerStream::ReadString(char* buffer, uint16_t size, uint32_t /*tag*/) {
    uint8_t length = 0;
    ReadBuffered(&length, 1);
    char text[256] = {};
    ReadBuffered(text, length);
    const uint32_t room = size == 0 ? 256 : size;
    const uint32_t kept = std::min<uint32_t>(length, room - 1);
    // Tested only after the characters are read, so that a null buffer skips the field and leaves
    // the mark behind it.
    if (buffer == nullptr) return;
    std::memcpy(buffer, text, kept);
    buffer[kept] = '\0';
}

void CNeoContainerStream::ReadMark(uint32_t& mark, uint32_t /*tag*/) {
    uint8_t bytes[4] = {};
    ReadBuffered(bytes, 4);
    mark = ReadBe32(bytes);
    // The unused half is read as well, or the next field would start 4 bytes too early.
    if (WideMarks(fReadFormat)) {
        uint8_t unused[4];
        ReadBuffered(unused, 4);
    }
}

void CNeoContainerStream::ReadMarkIntegerPairs(uint32_t* marks, int32_t* values, int16_t count) {
    // A mark is 4 bytes, and 4 unused ones when the format's marks are wider;
    // an integer is 4 bytes. All big-endian.
    const uint32_t markBytes = WideMarks(fReadFormat) ? 8 : 4;
    const uint32_t pairBytes = markBytes + 4;
    constexpr int16_t kPairsAtOnce = 64;
    // Sized for the wider pair of 12 bytes, so both formats fit.
    uint8_t bytes[kPairsAtOnce * (8 + 4)];
    // 100 pairs take two rounds, of 64 and 36; a count of zero or less reads nothing.
    for (int16_t done = 0; done < count;) {
        const int16_t now = std::min<int16_t>(kPairsAtOnce, static_cast<int16_t>(count - done));
        ReadBuffered(bytes, now * pairBytes);
        const uint8_t* pair = bytes;
        for (int16_t i = done; i < done + now; ++i, pair += pairBytes) {
            marks[i] = ReadBe32(pair);
            values[i] = static_cast<int32_t>(ReadBe32(pair + markBytes));
        }
        done = static_cast<int16_t>(done + now);
    }
}

void CNeoContainerStream::BeginReadObject(const StoredObject* object, uint32_t /*tag*/) {
    // A count of 0 leaves the size of the window to Prefetch, as the object's length isn't known
    // here.
    if (object != nullptr) Prefetch(object->StoredMark(), 0);
}

void CNeoContainerStream::BeginReadRecord(const StoredObject* object, uint32_t length, uint32_t /*tag*/) {
    if (object != nullptr) Prefetch(object->StoredMark(), length);
}

// Reads the three 4-byte values in the order BeginSelect writes them, then lets the new select
// read its own part. The boolean that BeginSelect puts after the list count is not read here. The
// caller owns the select returned.
StreamSelect* CNeoContainerStream::ReadSelect(uint32_t tag) {
    const int32_t classTag = ReadLong(tag);
    const auto matchMask = static_cast<uint32_t>(ReadLong(tag));
    const uint32_t kind = ReadULong(tag);
    StreamSelectFactory factory = GetSelectFactory();
    std::unique_ptr<StreamSelect> select(factory != nullptr ? factory(static_cast<uint32_t>(classTag)) : nullptr);
    // Fails before BeginList, while there is no list level to undo.
    if (select == nullptr) CNeoFailure::Fail(CNeoFailure::kUnhandledType);
    // A failure below closes the list level this read opened.
    struct DepthGuard {
        CNeoContainerStream* stream;
        int16_t depth;
        ~DepthGuard() {
            if (stream->fListDepth > depth) stream->fListDepth = depth;
        }
    } guard{this, fListDepth};
    BeginList();
    select->ReadSelect(this, kind, matchMask);
    // The select's own ReadSelect may have closed the list already; a second EndList would close
    // the list around it.
    if (fListDepth > guard.depth) EndList();
    return select.release();
}

// --- Typed writes --------------------------------------------------------

void CNeoContainerStream::WriteBytes(const void* buffer, uint32_t count, uint32_t /*tag*/) {
    WriteBuffered(buffer, count);
}

void CNeoContainerStream::WriteBits(const void* buffer, uint16_t count, uint32_t /*tag*/) {
    const auto* in = static_cast<const uint8_t*>(buffer);
    // Goes byte by byte through a local copy, since the caller's buffer is const and can't be
    // reversed in place.
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t byte = kReversed[in[i]];
        WriteBuffered(&byte, 1);
    }
}

void CNeoContainerStream::WriteBoolean(bool value, uint32_t /*tag*/) {
    const uint8_t byte = value ? 0xFF : 0x00;
    WriteBuffered(&byte, 1);
}

void CNeoContainerStream::WriteChar(char value, uint32_t /*tag*/) { WriteBuffered(&value, 1); }

void CNeoContainerStream::WriteUShort(uint16_t value, uint32_t /*tag*/) {
    uint8_t bytes[2];
    PutBig(bytes, value, 2);
    WriteBuffered(bytes, 2);
}

void CNeoContainerStream::WriteShort(int16_t value, uint32_t tag) { WriteUShort(static_cast<uint16_t>(value), tag); }

void CNeoContainerStream::WriteULong(uint32_t value, uint32_t /*tag*/) {
    uint8_t bytes[4];
    PutBig(bytes, value, 4);
    WriteBuffered(bytes, 4);
}

void CNeoContainerStream::WriteLong(int32_t value, uint32_t tag) { WriteULong(static_cast<uint32_t>(value), tag); }

void CNeoContainerStream::WriteNativeShort(const uint16_t& value, uint32_t /*tag*/) {
    // Low byte first, unlike the other integers: 0x1234 is stored as 0x34, 0x12.
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    WriteBuffered(bytes, 2);
}

void CNeoContainerStream::WriteFloat(const float& value, uint32_t /*tag*/) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    uint8_t bytes[4];
    PutBig(bytes, bits, 4);
    WriteBuffered(bytes, 4);
}

void CNeoContainerStream::WriteDouble(const double& value, uint32_t /*tag*/) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    uint8_t bytes[8];
    PutBig(bytes, bits, 8);
    WriteBuffered(bytes, 8);
}

void CNeoContainerStream::WriteExtended(const double& value, uint32_t /*tag*/) {
    // No case is made for zero, infinities or NaN: every value gets the explicit
    // integer bit, which ReadExtended drops again.
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    const uint64_t sign = bits >> 63;
    const uint64_t exponent = (bits >> 52) & 0x7FF;
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    uint8_t bytes[10];
    // For 1.0 this is 1023 + 15360 = 16383, and the mantissa below is the integer bit alone. Zero
    // is stored with exponent 15360, which ReadExtended turns back into 0.
    PutBig(bytes, (sign << 15) | (exponent + kExtendedBias), 2);
    PutBig(bytes + 2, (uint64_t{1} << 63) | (fraction << 11), 8);
    WriteBuffered(bytes, 10);
}

// Null is written like an empty string, as a single zero byte. The size includes the terminating
// zero that ReadString adds and 0 stands for 256, so size 4 stores at most three characters.
void CNeoContainerStream::WriteString(const char* text, uint16_t size, uint32_t /*tag*/) {
    const uint32_t room = size == 0 ? 256 : size;
    size_t length = text != nullptr ? std::strlen(text) : 0;
    length = std::min<size_t>(length, room - 1);
    // A size above 256 would let through a length that the single length byte can't hold.
    length = std::min<size_t>(length, 255);
    uint8_t field[256];
    field[0] = static_cast<uint8_t>(length);
    if (length > 0) std::memcpy(field + 1, text, length);
    WriteBuffered(field, static_cast<uint32_t>(length + 1));
}

void CNeoContainerStream::WriteMark(uint32_t mark, uint32_t /*tag*/) {
    // Cleared so that the unused half of a wide mark is written as zeros.
    uint8_t bytes[8] = {};
    PutBig(bytes, mark, 4);
    const bool wide = WideMarks(fWriteFormat);
    WriteBuffered(bytes, wide ? 8 : 4);
}

void CNeoContainerStream::BeginWriteObject(const StoredObject* object, uint32_t /*tag*/) {
    // Moves the mark to the object's stored position, so the writes that follow land there.
    if (object != nullptr) SetMark(object->StoredMark());
}

// --- Lists and selects ---------------------------------------------------

void CNeoContainerStream::BeginList() {
    // Level 0 is never an open list, so the deepest usable index is kMaxListDepth itself.
    if (fListDepth >= kMaxListDepth) CNeoFailure::FailBadData();
    // The level changes only once its count has been moved, so that a failed
    // transfer leaves the framing as it was.
    const bool writing = IsWriting();
    NeoListLevel level;
    level.fTag = kNeoListTag;
    level.fWriting = writing;
    if (writing) {
        // The number of items isn't known yet: a zero is written as a placeholder, and its
        // position is remembered for EndList.
        level.fCountMark = fMark;
        WriteUShort(0, kNeoNullTag);
    } else {
        level.fCount = ReadShort(kNeoNullTag);
    }
    // A nested list is one more item of the list it is written in. A reader
    // keeps the count it read: counting nested lists again would make
    // NextListItem run past the stored items.
    if (writing && fListDepth > 0) ++fListLevels[fListDepth].fCount;
    ++fListDepth;
    fListLevels[fListDepth] = level;
}

// Without an open list the call does nothing. The level is closed before the count is written, so
// a failed write doesn't leave it open.
void CNeoContainerStream::EndList() {
    if (fListDepth <= 0) return;
    const NeoListLevel level = fListLevels[fListDepth];
    --fListDepth;
    // An empty list needs no second write, as the placeholder is zero already.
    if (level.fWriting && level.fCount > 0) {
        const uint32_t saved = fMark;
        SetMark(level.fCountMark);
        WriteShort(level.fCount, kNeoNullTag);
        // Writing goes on behind the list's last item, not behind its count.
        SetMark(saved);
    }
}

// Reads the next 4 bytes as the tag of the current level and moves the mark back over them, so the
// next read gets them again.
uint32_t CNeoContainerStream::PeekListTag() {
    const uint32_t tag = ReadULong(kNeoNullTag);
    SetMark(fMark - 4);
    fListLevels[fListDepth].fTag = tag;
    return tag;
}

bool CNeoContainerStream::NextListItem() {
    NeoListLevel& level = fListLevels[fListDepth];
    // Counts up before comparing, so the first item is handled before the first call: with 3 items
    // the answers are true, true, false.
    ++level.fIndex;
    return level.fIndex < level.fCount;
}

void CNeoContainerStream::BeginSelect(uint32_t classTag, StreamSelect* select) {
    // No list is opened for a null select, so such a call must not be paired with EndSelect, which
    // would close the list around it.
    if (select == nullptr) return;
    const uint32_t matchMask = select->SelectMatchMask();
    WriteULong(classTag, kNeoNullTag);
    WriteULong(matchMask, kNeoNullTag);
    WriteULong(select->SelectKind(), kNeoNullTag);
    // The header values stand before the list count, where ReadSelect expects them; the boolean
    // after it is already part of the list's content.
    BeginList();
    WriteBoolean((select->SelectFlags() & 1) != 0 || matchMask == 7, kNeoNullTag);
}

// Opens no list level, which is why EndCompound has nothing to close.
void CNeoContainerStream::BeginCompound(uint32_t classTag) {
    WriteULong(classTag, kNeoNullTag);
    WriteULong(2, kNeoNullTag);
    WriteULong(classTag, kNeoNullTag);
}
