/*
 * Turns typed values into bytes and back for streams that supply only the raw transfer and the
 * mark format. Each typed read or write works through a small buffer and ends in the virtual
 * ReadBytes or WriteBytes, so a derived stream can replace the transfer, the encoding of a single
 * type, or both. Signed and extended forms go through their unsigned or double counterparts. The
 * select factory and the memory budget are static and so shared by all streams; ReadBlockAt is the
 * one method here that uses the budget.
 */
#include "objectdb/file/Stream.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "objectdb/base/FailureFrame.h"

StreamSelectFactory CNeoStream::sSelectFactory = nullptr;
StreamMemoryBudget CNeoStream::sBudget;

namespace {

// The base stream moves values least significant byte first, whatever the
// host's order is.
void PutLittle(uint8_t* bytes, uint64_t value, int count) {
    // The lowest byte goes first: 0x0102 with count 2 gives 02 01.
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t GetLittle(const uint8_t* bytes, int count) {
    uint64_t value = 0;
    // The byte is widened to 64 bits before the shift, because shifting a plain int by 32 or more
    // would be undefined for the upper half of an 8-byte value.
    for (int i = 0; i < count; ++i) value |= uint64_t{bytes[i]} << (8 * i);
    return value;
}

// The room counts the length byte as well, so 256 is a length byte plus 255 characters, the most
// that one byte can count.
uint32_t StringRoom(uint16_t size) { return size == 0 ? 256 : size; }

}  // namespace

StreamSelectFactory CNeoStream::SetSelectFactory(StreamSelectFactory factory) {
    StreamSelectFactory previous = sSelectFactory;
    sSelectFactory = factory;
    return previous;
}

// Both hooks are replaced together, and the returned pair lets a caller put the earlier budget
// back. Either hook may be null, and ReadBlockAt tests each before calling it.
StreamMemoryBudget CNeoStream::SetMemoryBudget(StreamMemoryBudget budget) {
    const StreamMemoryBudget previous = sBudget;
    sBudget = budget;
    return previous;
}

const CNeoFormat* CNeoStream::Format() const {
    if (IsWriting()) return fWriteFormat != nullptr ? fWriteFormat : fReadFormat;
    return fReadFormat != nullptr ? fReadFormat : fWriteFormat;
}

void CNeoStream::SetLength(uint32_t length, bool /*physically*/) { fLength = length; }

void CNeoStream::ReadBits(void* buffer, uint16_t count, uint32_t tag) { ReadBytes(buffer, count, tag); }

void* CNeoStream::ReadBlockAt(uint32_t mark, uint32_t& length, bool /*purgeable*/, uint32_t tag) {
    if (mark == 0 || length == 0) {
        length = 0;
        return nullptr;
    }
    // The size is kept apart from length, which the failure path sets to 0, so that the release
    // matches the reserve.
    const uint32_t size = length;
    // The charge comes before the allocation, so memory purged by the hook is already free when
    // malloc runs.
    if (sBudget.fReserve != nullptr) sBudget.fReserve(static_cast<int32_t>(size));
    void* block = std::malloc(size);
    if (block == nullptr) {
        // The charge was made for a block that never came.
        if (sBudget.fRelease != nullptr) sBudget.fRelease(static_cast<int32_t>(size));
        CNeoFailure::FailIfNull(block);
    }
    const uint32_t saved = GetMark();
    CNeoFailure::Guard(
        [&] {
            SetMark(mark);
            ReadBytes(block, size, tag);
            if (saved < PhysicalLength()) SetMark(saved);
        },
        [&] {
            // A failed read undoes both the allocation and the charge, since the caller gets no
            // block to give back.
            std::free(block);
            if (sBudget.fRelease != nullptr) sBudget.fRelease(static_cast<int32_t>(size));
            length = 0;
        });
    return block;
}

bool CNeoStream::ReadBoolean(uint32_t tag) {
    uint8_t byte = 0;
    ReadBytes(&byte, 1, tag);
    // Any nonzero byte counts as true, not just the 0xFF that WriteBoolean stores.
    return byte != 0;
}

char CNeoStream::ReadChar(uint32_t tag) {
    char value = 0;
    ReadBytes(&value, 1, tag);
    return value;
}

double CNeoStream::ReadDouble(uint32_t tag) {
    // Starting from zeros makes a read that delivers nothing come out as 0.0.
    uint8_t bytes[8] = {};
    ReadBytes(bytes, 8, tag);
    const uint64_t bits = GetLittle(bytes, 8);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

uint16_t CNeoStream::ReadNativeShort(uint32_t tag) {
    uint8_t bytes[4] = {};
    ReadBytes(bytes, 4, tag);
    return static_cast<uint16_t>(GetLittle(bytes, 2));
}

float CNeoStream::ReadFloat(uint32_t tag) {
    uint8_t bytes[4] = {};
    ReadBytes(bytes, 4, tag);
    const auto bits = static_cast<uint32_t>(GetLittle(bytes, 4));
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Going through the virtual ReadULong means that a stream which redefines the unsigned read
// changes this one too.
int32_t CNeoStream::ReadLong(uint32_t tag) { return static_cast<int32_t>(ReadULong(tag)); }

double CNeoStream::ReadExtended(uint32_t tag) { return ReadDouble(tag); }

void CNeoStream::ReadString(char* buffer, uint16_t size, uint32_t tag) {
    const uint32_t room = StringRoom(size);
    auto field = std::make_unique<uint8_t[]>(room);
    // The whole field is read whatever the text's length, and even for a null buffer, so the
    // stream ends up at the next field.
    ReadBytes(field.get(), room, tag);
    uint32_t n = field[0];
    // A stored count larger than the field is cut to fit: with size 10, a count of 12 becomes 9,
    // which leaves room for the terminator in buffer.
    if (n > room - 1) n = room - 1;
    if (buffer == nullptr) return;
    std::memcpy(buffer, field.get() + 1, n);
    buffer[n] = '\0';
}

int16_t CNeoStream::ReadShort(uint32_t tag) { return static_cast<int16_t>(ReadUShort(tag)); }

void CNeoStream::ReadChars(char* buffer, uint32_t count, uint32_t tag) {
    // The buffer holds an empty string if the read delivers nothing. No terminator is added after
    // count characters.
    if (buffer != nullptr && count > 0) buffer[0] = '\0';
    ReadBytes(buffer, count, tag);
}

void CNeoStream::ReadMarkIntegerPairs(uint32_t* marks, int32_t* values, int16_t count) {
    // Marks and values alternate in the stream, so the two arrays have to be filled pair by pair.
    for (int16_t i = 0; i < count; ++i) {
        ReadMark(marks[i], kNeoNullTag);
        values[i] = ReadInteger(kNeoNullTag);
    }
}

uint32_t CNeoStream::ReadULong(uint32_t tag) {
    uint8_t bytes[4] = {};
    ReadBytes(bytes, 4, tag);
    return static_cast<uint32_t>(GetLittle(bytes, 4));
}

uint16_t CNeoStream::ReadUShort(uint32_t tag) {
    uint8_t bytes[2] = {};
    ReadBytes(bytes, 2, tag);
    return static_cast<uint16_t>(GetLittle(bytes, 2));
}

void CNeoStream::WriteBits(const void* buffer, uint16_t count, uint32_t tag) { WriteBytes(buffer, count, tag); }

void CNeoStream::WriteBlockAt(const void* buffer, uint32_t mark, uint32_t count, uint32_t tag) {
    if (buffer == nullptr) return;
    // The old mark is taken before the move, so sequential writing can go on where it was.
    const uint32_t saved = GetMark();
    SetMark(mark);
    WriteBytes(buffer, count, tag);
    SetMark(saved);
}

void CNeoStream::WriteBoolean(bool value, uint32_t tag) {
    const uint8_t byte = value ? 0xFF : 0x00;
    WriteBytes(&byte, 1, tag);
}

void CNeoStream::WriteChar(char value, uint32_t tag) { WriteBytes(&value, 1, tag); }

void CNeoStream::WriteDouble(const double& value, uint32_t tag) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    uint8_t bytes[8];
    PutLittle(bytes, bits, 8);
    WriteBytes(bytes, 8, tag);
}

void CNeoStream::WriteNativeShort(const uint16_t& value, uint32_t tag) {
    uint8_t bytes[2];
    PutLittle(bytes, value, 2);
    WriteBytes(bytes, 2, tag);
}

void CNeoStream::WriteFloat(const float& value, uint32_t tag) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    uint8_t bytes[4];
    PutLittle(bytes, bits, 4);
    WriteBytes(bytes, 4, tag);
}

void CNeoStream::WriteLong(int32_t value, uint32_t tag) { WriteULong(static_cast<uint32_t>(value), tag); }

void CNeoStream::WriteExtended(const double& value, uint32_t tag) { WriteDouble(value, tag); }

void CNeoStream::WriteString(const char* text, uint16_t size, uint32_t tag) {
    const uint32_t room = StringRoom(size);
    // make_unique zeroes the field, so the unused tail is stored as zeros: "ab" with size 8 gives
    // the count 2, the two letters and five zero bytes.
    auto field = std::make_unique<uint8_t[]>(room);
    size_t n = text != nullptr ? std::strlen(text) : 0;
    if (n > room - 1) n = room - 1;
    // A room above 256 would allow more characters than the single count byte can express.
    if (n > 255) n = 255;
    field[0] = static_cast<uint8_t>(n);
    if (n > 0) std::memcpy(field.get() + 1, text, n);
    WriteBytes(field.get(), room, tag);
}

void CNeoStream::WriteSelectPair(StreamSelect* first, StreamSelect* second, uint32_t tag) {
    for (StreamSelect* select : {first, second}) {
        // A null select leaves nothing in the stream, not even a placeholder.
        if (select == nullptr) continue;
        WriteLong(static_cast<int32_t>(select->SelectKind()), tag);
        select->WriteSelect(this);
    }
}

void CNeoStream::WriteShort(int16_t value, uint32_t tag) { WriteUShort(static_cast<uint16_t>(value), tag); }

void CNeoStream::WriteULong(uint32_t value, uint32_t tag) {
    uint8_t bytes[4];
    PutLittle(bytes, value, 4);
    WriteBytes(bytes, 4, tag);
}

void CNeoStream::WriteUShort(uint16_t value, uint32_t tag) {
    uint8_t bytes[2];
    PutLittle(bytes, value, 2);
    WriteBytes(bytes, 2, tag);
}
