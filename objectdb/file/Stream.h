#pragma once

#include <cstdint>

#include "core/RecordBuffer.h"

class CNeoFormat;
class CNeoStream;

// Four-character codes: the four bytes, read big-endian, spell the code.
constexpr uint32_t NeoCode(const char (&text)[5]) {
    return (uint32_t{static_cast<uint8_t>(text[0])} << 24) | (uint32_t{static_cast<uint8_t>(text[1])} << 16) |
           (uint32_t{static_cast<uint8_t>(text[2])} << 8) | uint32_t{static_cast<uint8_t>(text[3])};
}

constexpr uint32_t kNeoNullTag = NeoCode("null");
constexpr uint32_t kNeoListTag = NeoCode("list");

// What the stream needs of a stored object: where its record lies. The
// persistent object base (CNeoPersist) derives from it and answers its fMark.
class StoredObject {
public:
    virtual uint32_t StoredMark() const = 0;

protected:
    ~StoredObject() = default;
};

// How ReadBlockAt charges blocks to the persistent memory budget: reserve may
// purge and fail with 12, release takes bytes off again.
using MemoryBudgetHook = void (*)(int32_t bytes);
struct StreamMemoryBudget {
    MemoryBudgetHook fReserve = nullptr;
    MemoryBudgetHook fRelease = nullptr;

    bool operator==(const StreamMemoryBudget&) const = default;
};

// What the stream's select framing needs of a select. The select classes
// (DatabaseSelect and its family) derive from it: the three values of the
// stored header, and the writing and reading of their stored form.
class StreamSelect {
public:
    virtual ~StreamSelect() = default;

    // The kind tag ("ID  ", "long", an attribute tag, "AND ", ...).
    virtual uint32_t SelectKind() const = 0;
    // The wanted comparison results: 1 less, 2 equal, 4 greater.
    virtual uint32_t SelectMatchMask() const = 0;
    // The select's flag byte; bit 0 means it matches everything.
    virtual uint8_t SelectFlags() const = 0;
    // Writes the select's stored form: its header through BeginSelect or
    // BeginCompound, its fields, and the matching end.
    virtual void WriteSelect(CNeoStream* stream) = 0;
    // Reads the fields that follow the header that ReadSelect has read.
    virtual void ReadSelect(CNeoStream* stream, uint32_t kind, uint32_t matchMask) = 0;
};

// The select class registry's factory: a new select for a stored class tag, or
// null when no class is registered under it. The select code installs it.
using StreamSelectFactory = StreamSelect* (*)(uint32_t classTag);

// The typed stream through which every persistent object and the database header
// are read and written. Every read and write names its field by a tag, which no
// stream stores: records are bare sequences of values.
//
// This base moves each value's bytes in little-endian order, whatever the
// host's, through ReadBytes and WriteBytes; the container and file
// streams, the ones the database uses, redefine the typed operations with the
// big-endian file encodings.
//
// Failures go to the innermost failure frame (objectdb/base/FailureFrame.h). With no
// frame pushed a failed operation returns, and what it answers is harmless: reads
// give zeros where nothing was read.
class CNeoStream : public RecordStream {
public:
    static constexpr uint32_t kListLevels = 10;

    CNeoStream() = default;
    ~CNeoStream() override = default;
    CNeoStream(const CNeoStream&) = delete;
    CNeoStream& operator=(const CNeoStream&) = delete;

    // --- RecordStream: records are limited by the logical length.
    uint32_t RecordLimit() override { return GetLength(); }
    void ReadTaggedBytes(void* bytes, uint32_t count, uint32_t tag) override { ReadBytes(bytes, count, tag); }
    void WriteTaggedBytes(const void* bytes, uint32_t count, uint32_t tag) override {
        WriteBytes(bytes, count, tag);
    }
    // The write format while the stream is writing (it holds written bytes not
    // yet handed over), else the read format; either when the other is unset.
    const CNeoFormat* Format() const override;

    virtual uint32_t GetFileCreator() { return 0; }
    virtual uint32_t GetLength() { return fLength; }
    virtual uint32_t GetMark() { return fMark; }
    virtual uint32_t GetStreamKind() = 0;
    virtual uint32_t GetFileType() { return 0; }
    virtual bool IsRandomAccess() { return false; }
    virtual bool IsOpen() { return true; }
    virtual bool IsTransient() { return false; }
    virtual void SetFileCreator(uint32_t /*code*/) {}
    virtual void SetLength(uint32_t length, bool physically);
    virtual void SetMark(uint32_t mark) { fMark = mark; }
    virtual void SetFileType(uint32_t /*code*/) {}
    virtual void Close() {}
    virtual void Create() {}
    virtual void Flush(bool /*toDisk*/) {}
    // access is a Win32 access mask (kGenericRead, kGenericWrite).
    virtual void Open(uint32_t /*access*/) {}

    // --- Lists and selects.
    virtual void EndSelect() {}
    virtual void EndList() {}
    virtual void EndCompound() {}
    virtual int16_t GetListCount() { return 0; }
    virtual bool HasListItems() { return false; }
    virtual uint32_t ConvertReference(uint32_t value) { return value; }
    virtual uint32_t GetListTag() { return kNeoNullTag; }
    virtual uint32_t PeekListTag() { return kNeoNullTag; }
    virtual bool NextListItem() { return false; }
    virtual void BeginSelect(uint32_t /*classTag*/, StreamSelect* /*select*/) {}
    virtual void BeginList() {}
    virtual void BeginCompound(uint32_t /*classTag*/) {}

    // --- Reads.
    virtual void ReadBits(void* buffer, uint16_t count, uint32_t tag);
    // A new block of length bytes read at mark, charged to the persistent memory
    // budget and owned by the caller (free it with std::free and take its length
    // off the budget); null, and length 0, when mark or length is 0.
    virtual void* ReadBlockAt(uint32_t mark, uint32_t& length, bool purgeable, uint32_t tag);
    virtual bool ReadBoolean(uint32_t tag);
    virtual char ReadChar(uint32_t tag);
    virtual void ReadBytes(void* buffer, uint32_t count, uint32_t tag) = 0;
    virtual double ReadDouble(uint32_t tag);
    virtual uint16_t ReadNativeShort(uint32_t tag);
    virtual float ReadFloat(uint32_t tag);
    virtual int32_t ReadInteger(uint32_t tag) { return ReadLong(tag); }
    // A select read back through the registered select factory; the caller
    // owns it. Null from this base.
    virtual StreamSelect* ReadSelect(uint32_t /*tag*/) { return nullptr; }
    virtual int32_t ReadLong(uint32_t tag);
    virtual double ReadExtended(uint32_t tag);
    // Reads a stored text into buffer, which has room for size bytes with the
    // terminator (size 0 counts as 256); the text is always terminated.
    virtual void ReadString(char* buffer, uint16_t size, uint32_t tag);
    virtual void BeginReadObject(const StoredObject* /*object*/, uint32_t /*tag*/) {}
    // As BeginReadObject, for a record of length bytes (as far as is known
    // before it is read): a stream may read just those.
    virtual void BeginReadRecord(const StoredObject* object, uint32_t /*length*/, uint32_t tag) {
        BeginReadObject(object, tag);
    }
    virtual void EndReadObject(const StoredObject* /*object*/, uint32_t /*tag*/) {}
    virtual int16_t ReadShort(uint32_t tag);
    virtual void ReadChars(char* buffer, uint32_t count, uint32_t tag);
    virtual uint32_t ReadUnsignedInteger(uint32_t tag) { return ReadULong(tag); }
    virtual uint32_t ReadULong(uint32_t tag);
    virtual uint16_t ReadUShort(uint32_t tag);

    // --- Writes.
    virtual void WriteBits(const void* buffer, uint16_t count, uint32_t tag);
    // Writes count bytes at mark and comes back to the mark it had; nothing for
    // a null buffer.
    virtual void WriteBlockAt(const void* buffer, uint32_t mark, uint32_t count, uint32_t tag);
    virtual void WriteBoolean(bool value, uint32_t tag);
    virtual void WriteChar(char value, uint32_t tag);
    virtual void WriteBytes(const void* buffer, uint32_t count, uint32_t tag) = 0;
    virtual void WriteDouble(const double& value, uint32_t tag);
    virtual void WriteNativeShort(const uint16_t& value, uint32_t tag);
    virtual void WriteFloat(const float& value, uint32_t tag);
    virtual void WriteInteger(int32_t value, uint32_t tag) { WriteLong(value, tag); }
    virtual void WriteLong(int32_t value, uint32_t tag);
    virtual void WriteExtended(const double& value, uint32_t tag);
    // Writes at most size - 1 characters of text (size 0 counts as 256); a null
    // text is empty.
    virtual void WriteString(const char* text, uint16_t size, uint32_t tag);
    virtual void BeginWriteObject(const StoredObject* /*object*/, uint32_t /*tag*/) {}
    // For each select in turn: its kind, then its stored form.
    virtual void WriteSelectPair(StreamSelect* first, StreamSelect* second, uint32_t tag);
    virtual void WriteShort(int16_t value, uint32_t tag);
    virtual void WriteChars(const char* buffer, uint32_t count, uint32_t tag) { WriteBytes(buffer, count, tag); }
    virtual void WriteUnsignedInteger(uint32_t value, uint32_t tag) { WriteULong(value, tag); }
    virtual void WriteULong(uint32_t value, uint32_t tag);
    virtual void WriteUShort(uint16_t value, uint32_t tag);

    // File positions: 4 bytes, and 4 more when the format's mark size exceeds 4
    // (zeros when written, skipped when read). Data blocks keep their marks in
    // their owners' records through these.
    virtual void ReadMark(uint32_t& mark, uint32_t tag) = 0;
    // Reads count pairs of a mark and an integer, as ReadMark and then
    // ReadInteger would read each pair; an index leaf's entries are stored so.
    virtual void ReadMarkIntegerPairs(uint32_t* marks, int32_t* values, int16_t count);
    virtual void WriteMark(uint32_t mark, uint32_t tag) = 0;

    const CNeoFormat* GetReadFormat() const { return fReadFormat; }
    const CNeoFormat* GetWriteFormat() const { return fWriteFormat; }
    void SetReadFormat(const CNeoFormat* format) { fReadFormat = format; }
    void SetWriteFormat(const CNeoFormat* format) { fWriteFormat = format; }

    // The select class registry's factory, used by ReadSelect; returns the one
    // installed before.
    static StreamSelectFactory SetSelectFactory(StreamSelectFactory factory);
    static StreamSelectFactory GetSelectFactory() { return sSelectFactory; }
    // The budget that ReadBlockAt charges; the memory budget installs itself.
    // Until then blocks are not charged. The owners of the blocks give their
    // charge back to the memory budget directly, so a budget put in its place
    // must be taken out again (with the pair this answers) before blocks are
    // read for persistent objects.
    static StreamMemoryBudget SetMemoryBudget(StreamMemoryBudget budget);
    static StreamMemoryBudget MemoryBudget() { return sBudget; }

    uint32_t fMark = 0;
    uint32_t fLength = 0;
    const CNeoFormat* fReadFormat = nullptr;
    const CNeoFormat* fWriteFormat = nullptr;

protected:
    // Whether the stream is writing, for Format(); the container knows.
    virtual bool IsWriting() const { return false; }
    // The length of the data as stored; ReadBlockAt comes back to its mark only
    // when that lies inside.
    virtual uint32_t PhysicalLength() const { return fLength; }

private:
    static StreamSelectFactory sSelectFactory;
    static StreamMemoryBudget sBudget;
};

// Win32 access bits that Open takes.
constexpr uint32_t kGenericRead = 0x80000000;
constexpr uint32_t kGenericWrite = 0x40000000;
