#pragma once

#include <cstdint>

class RecordStream;

// Format descriptor: which record layout a database file uses. Streams and
// databases hold descriptors without owning them; the application object makes
// them and keeps them until it is destroyed.
class CNeoFormat {
public:
    enum : int32_t { kOlder = 1, kSame = 2, kNewer = 6 };

    CNeoFormat(uint32_t dataVersion, uint32_t formatVersion, bool versionsStored, bool partClassStored,
               bool partKeyStored, bool partElementStored, uint16_t classEntriesPerNode,
               uint16_t slotsPerClassEntry, int32_t markSize, int32_t idSize, int32_t tagSize);
    virtual ~CNeoFormat() = default;
    CNeoFormat(const CNeoFormat&) = delete;
    CNeoFormat& operator=(const CNeoFormat&) = delete;

    // The header extension: header length, the flags and field widths, in
    // the order the file header keeps them.
    virtual void ReadExtension(RecordStream* stream);
    virtual void WriteExtension(RecordStream* stream) const;
    // 6 when this one is newer in format or data version, 2 when both equal,
    // 1 otherwise (unsigned comparisons).
    virtual int32_t Compare(const CNeoFormat* other) const;
    // The stored classes' own layouts never need a conversion: always 2.
    virtual int32_t CompareObjects(const CNeoFormat* other) const;

    uint32_t fDataVersion;
    uint32_t fFormatVersion;
    bool fPartClassStored;
    bool fPartKeyStored;
    bool fPartElementStored;
    bool fVersionsStored;
    uint16_t fClassEntriesPerNode;
    uint16_t fSlotsPerClassEntry;
    int32_t fMarkSize;
    int32_t fIDSize;
    int32_t fTagSize;
    int32_t fNodeEntries = 32;
    int32_t fHeaderLength = 256;
};

// The application's descriptor: built from (data version, format version).
// Formats 0x400 and 0x501 take the given versions; any other format keeps data
// version 0 and format 0x501.
class CNeoAppFormat : public CNeoFormat {
public:
    CNeoAppFormat(uint32_t dataVersion, uint32_t formatVersion);
};

// format, or for none the layout this system writes (data version 5, format
// 0x501): what a stream or database without a format reads and writes.
const CNeoFormat* FormatOrCurrent(const CNeoFormat* format);
// The mark and id widths of format; 4 for none.
int32_t MarkSizeOf(const CNeoFormat* format);
int32_t IDSizeOf(const CNeoFormat* format);
