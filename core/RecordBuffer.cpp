/*
 * Packs small values into one fixed-size record and unpacks them again, with the stream seeing
 * only whole records. A writer gathers values in the buffer and passes them on once, in Close or
 * its destructor; a reader fetches the record in its constructor and then serves values from
 * memory. Both move a shared position forward, so reads must follow the order and widths of the
 * writes.
 */
#include "core/RecordBuffer.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "core/Bytes.h"

namespace {

// Big-endian images of the values a record holds.
void PutBigEndian(uint8_t* out, uint64_t value, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        // The highest byte goes first: 0x1234 with a count of 2 shifts by 8, then 0, and stores
        // 0x12, 0x34.
        out[i] = static_cast<uint8_t>(value >> (8 * (count - 1 - i)));
    }
}

uint64_t GetBigEndian(const uint8_t* in, uint32_t count) {
    uint64_t value = 0;
    for (uint32_t i = 0; i < count; ++i) value = (value << 8) | in[i];
    return value;
}

}  // namespace

RecordBuffer::RecordBuffer(RecordStream* owner, uint32_t tag, uint32_t size)
    : fOwner(owner), fTag(tag) {
    // Clearing the whole buffer first makes the unwritten tail of a record go out as zeros.
    ZeroBytes(fBytes, kRecordCapacity);
    fSize = owner == nullptr ? 0 : std::min({size, kRecordCapacity, owner->RecordLimit()});
}

RecordBuffer::~RecordBuffer() noexcept(false) = default;

// --- RecordWriter ---

RecordWriter::RecordWriter(RecordStream* owner, uint32_t tag, uint32_t size)
    : RecordBuffer(owner, tag, size), fUncaught(std::uncaught_exceptions()) {}

// Comparing with the count taken at construction, not with zero, lets a writer made while an
// earlier exception is already unwinding still deliver its record.
RecordWriter::~RecordWriter() noexcept(false) {
    // The record used to reach the stream from the destructor on every path, also
    // while an exception unwound the value's WriteTo, so a half-written record went
    // to the file. Now only a writer left on a normal path still hands it over.
    if (!fClosed && std::uncaught_exceptions() <= fUncaught) Close();
}

void RecordWriter::Close() {
    if (fClosed) return;
    // Marked closed before the write, so that if the stream throws, the destructor does not send
    // the record a second time.
    fClosed = true;
    if (fSize != 0 && fOwner != nullptr) fOwner->WriteTaggedBytes(fBytes, fSize, fTag);
}

uint32_t RecordWriter::Put(const uint8_t* bytes, uint32_t count) {
    // A value goes in whole or not at all. In a 6-byte record a second WriteLong is refused at
    // position 4, yet a WriteShort still fits there.
    if (fClosed || !Fits(count)) return 0;
    MoveBytes(fBytes + fPosition, bytes, count);
    fPosition += count;
    return count;
}

uint32_t RecordWriter::WriteByte(uint32_t value) {
    const uint8_t byte = static_cast<uint8_t>(value);
    return Put(&byte, 1);
}

uint32_t RecordWriter::WriteShort(uint32_t value) {
    uint8_t bytes[2];
    PutBigEndian(bytes, value & 0xFFFF, 2);
    return Put(bytes, 2);
}

uint32_t RecordWriter::WriteLong(uint32_t value) {
    uint8_t bytes[4];
    PutBigEndian(bytes, value, 4);
    return Put(bytes, 4);
}

uint32_t RecordWriter::WriteDouble(double value) {
    uint64_t image = 0;
    // Copies the bit pattern, so the double is stored exactly, without a numeric conversion.
    std::memcpy(&image, &value, sizeof image);
    uint8_t bytes[8];
    PutBigEndian(bytes, image, 8);
    return Put(bytes, 8);
}

uint32_t RecordWriter::WriteBytes(const void* bytes, uint32_t count) {
    if (bytes == nullptr) return 0;
    return Put(static_cast<const uint8_t*>(bytes), count);
}

// --- RecordReader ---

RecordReader::RecordReader(RecordStream* owner, uint32_t tag, uint32_t size)
    : RecordBuffer(owner, tag, size) {
    // A nonzero size implies a stream, because the base constructor gives size 0 without one; no
    // null check is needed here.
    if (fSize != 0) fOwner->ReadTaggedBytes(fBytes, fSize, fTag);
}

RecordReader::~RecordReader() = default;

bool RecordReader::Take(uint8_t* bytes, uint32_t count) {
    // On refusal the caller's bytes stay untouched, which is why the number readers clear theirs
    // first: a value that does not fit then reads as 0.
    if (!Fits(count)) return false;
    MoveBytes(bytes, fBytes + fPosition, count);
    fPosition += count;
    return true;
}

uint8_t RecordReader::ReadByte() {
    uint8_t byte = 0;
    Take(&byte, 1);
    return byte;
}

uint16_t RecordReader::ReadShort() {
    uint8_t bytes[2] = {};
    Take(bytes, 2);
    return static_cast<uint16_t>(GetBigEndian(bytes, 2));
}

uint32_t RecordReader::ReadLong() {
    uint8_t bytes[4] = {};
    Take(bytes, 4);
    return static_cast<uint32_t>(GetBigEndian(bytes, 4));
}

double RecordReader::ReadDouble() {
    uint8_t bytes[8] = {};
    Take(bytes, 8);
    const uint64_t image = GetBigEndian(bytes, 8);
    double value = 0;
    std::memcpy(&value, &image, sizeof value);
    return value;
}

uint32_t RecordReader::ReadBytes(void* target, uint32_t count) {
    if (target == nullptr) return 0;
    return Take(static_cast<uint8_t*>(target), count) ? count : 0;
}
