/*
 * Describes a file's record layout and moves the variable part of that description to and from the
 * file header. The small helpers fix the byte order and flag form, and ReadExtension and
 * WriteExtension use them in the same field order, which must stay in step. A null format stands
 * for the current layout wherever one is looked up here.
 */
#include "objectdb/base/Format.h"

#include "core/Bytes.h"
#include "core/RecordBuffer.h"

namespace {

constexpr uint32_t kNullTag = 0x6E756C6C;  // "null"

uint16_t ReadU16(RecordStream* stream) {
    uint8_t b[2];
    stream->ReadTaggedBytes(b, 2, kNullTag);
    // The high byte comes first: bytes 0x01 0x00 give 256.
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint32_t ReadU32(RecordStream* stream) {
    uint8_t b[4];
    stream->ReadTaggedBytes(b, 4, kNullTag);
    return ReadBe32(b);
}

bool ReadFlag(RecordStream* stream) {
    uint8_t b = 0;
    stream->ReadTaggedBytes(&b, 1, kNullTag);
    // Any nonzero byte counts as true, though WriteFlag writes 0xFF.
    return b != 0;
}

void WriteU16(RecordStream* stream, uint32_t value) {
    const uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    stream->WriteTaggedBytes(b, 2, kNullTag);
}

void WriteU32(RecordStream* stream, uint32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    stream->WriteTaggedBytes(b, 4, kNullTag);
}

void WriteFlag(RecordStream* stream, bool value) {
    const uint8_t b = value ? 0xFF : 0x00;
    stream->WriteTaggedBytes(&b, 1, kNullTag);
}

}  // namespace

CNeoFormat::CNeoFormat(uint32_t dataVersion, uint32_t formatVersion, bool versionsStored, bool partClassStored,
                       bool partKeyStored, bool partElementStored, uint16_t classEntriesPerNode,
                       uint16_t slotsPerClassEntry, int32_t markSize, int32_t idSize, int32_t tagSize)
    : fDataVersion(dataVersion),
      fFormatVersion(formatVersion),
      fPartClassStored(partClassStored),
      fPartKeyStored(partKeyStored),
      fPartElementStored(partElementStored),
      fVersionsStored(versionsStored),
      fClassEntriesPerNode(classEntriesPerNode),
      fSlotsPerClassEntry(slotsPerClassEntry),
      fMarkSize(markSize),
      fIDSize(idSize),
      fTagSize(tagSize) {}

void CNeoFormat::ReadExtension(RecordStream* stream) {
    if (stream == nullptr) return;
    // The fields take 2 + 1 + 2 + 2 + 2 + 2 + 4 + 1 + 4 = 20 bytes. The mark size is not among
    // them and keeps the value given at construction.
    fHeaderLength = ReadU16(stream);
    fVersionsStored = ReadFlag(stream);
    fSlotsPerClassEntry = ReadU16(stream);
    fIDSize = ReadU16(stream);
    fTagSize = ReadU16(stream);
    fClassEntriesPerNode = ReadU16(stream);
    // Two of the flags are kept as 32-bit values; their low byte counts.
    fPartClassStored = (ReadU32(stream) & 0xFF) != 0;
    fPartKeyStored = ReadFlag(stream);
    fPartElementStored = (ReadU32(stream) & 0xFF) != 0;
}

void CNeoFormat::WriteExtension(RecordStream* stream) const {
    if (stream == nullptr) return;
    // Lengths and widths are stored in 16 bits, so only values up to 65535 survive a round trip.
    WriteU16(stream, static_cast<uint32_t>(fHeaderLength));
    WriteFlag(stream, fVersionsStored);
    WriteU16(stream, fSlotsPerClassEntry);
    WriteU16(stream, static_cast<uint32_t>(fIDSize));
    WriteU16(stream, static_cast<uint32_t>(fTagSize));
    WriteU16(stream, fClassEntriesPerNode);
    // A 1 written big-endian sets the last byte, which is the one ReadExtension tests.
    WriteU32(stream, fPartClassStored ? 1 : 0);
    WriteFlag(stream, fPartKeyStored);
    WriteU32(stream, fPartElementStored ? 1 : 0);
}

int32_t CNeoFormat::Compare(const CNeoFormat* other) const {
    if (other == nullptr) return kNewer;
    // One greater version is enough, even if the other is smaller. Format 0x501 with data 3 and
    // format 0x400 with data 5 therefore each find themselves newer than the other.
    if (fFormatVersion > other->fFormatVersion || fDataVersion > other->fDataVersion) return kNewer;
    if (fFormatVersion == other->fFormatVersion && fDataVersion == other->fDataVersion) return kSame;
    return kOlder;
}

int32_t CNeoFormat::CompareObjects(const CNeoFormat* /*other*/) const { return kSame; }

CNeoAppFormat::CNeoAppFormat(uint32_t dataVersion, uint32_t formatVersion)
    : CNeoFormat(0, 0x501, true, true, true, true, 16, 6, 4, 4, 4) {
    // The base was built with data version 0 and format 0x501, so an unlisted format such as 0x300
    // keeps both of those and its data version is ignored too.
    if (formatVersion == 0x400 || formatVersion == 0x501) {
        fDataVersion = dataVersion;
        fFormatVersion = formatVersion;
    }
}

const CNeoFormat* FormatOrCurrent(const CNeoFormat* format) {
    // One shared descriptor is made on the first call and lasts until the program ends, so callers
    // must not delete it.
    static const CNeoAppFormat current(5, 0x501);
    return format != nullptr ? format : &current;
}

int32_t MarkSizeOf(const CNeoFormat* format) { return format != nullptr ? format->fMarkSize : 4; }

int32_t IDSizeOf(const CNeoFormat* format) { return format != nullptr ? format->fIDSize : 4; }
