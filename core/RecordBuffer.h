#pragma once

#include <cstdint>

#include "core/EmptyBase.h"

// Defined by the object database.
class CNeoFormat;
class CNeoObjectStore;

// What a record buffer needs of the object database's stream: the stream writes and
// reads whole records at its current position. The object database's CNeoStream
// implements it. The tag names the field a record belongs to; file streams ignore it.
class RecordStream {
public:
    virtual ~RecordStream() = default;

    // The most bytes one record may have here.
    virtual uint32_t RecordLimit() = 0;
    // Reads count bytes at the current position into bytes and advances past them.
    virtual void ReadTaggedBytes(void* bytes, uint32_t count, uint32_t tag) = 0;
    // Writes count bytes at the current position and advances past them.
    virtual void WriteTaggedBytes(const void* bytes, uint32_t count, uint32_t tag) = 0;
    // The format descriptor that values pass to their StoredSize when they open a
    // record; null when the stream has none.
    virtual const CNeoFormat* Format() const = 0;
};

// A small value that a persistent object keeps as a field, stored as one record of
// StoredSize bytes under the field's tag. Every operation does nothing for a null
// stream.
class Streamable : public EmptyBase {
public:
    virtual ~Streamable() = default;

    virtual void WriteTo(RecordStream* stream, uint32_t tag) const = 0;
    virtual void ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* database) = 0;
    virtual uint32_t StoredSize(const CNeoFormat* format) const = 0;

protected:
    Streamable() = default;
    Streamable(const Streamable&) = default;
    Streamable& operator=(const Streamable&) = default;
};

// One record of at most 32 bytes on its way to or from a stream. Numbers are held
// big-endian: 16-bit values high byte first, 32-bit values most significant byte
// first, doubles with their 8 bytes reversed. A value that does not fit in the rest
// of the record is dropped (written) or read as 0, and the position stays.
class RecordBuffer : public EmptyBase {
public:
    static constexpr uint32_t kRecordCapacity = 32;

    // The record size is the least of size, 32 and the stream's record limit; a
    // buffer without a stream has size 0.
    RecordBuffer(RecordStream* owner, uint32_t tag, uint32_t size);
    // A writer's destructor may pass on a failure of the stream, so none of the
    // buffers promises not to throw.
    virtual ~RecordBuffer() noexcept(false);
    RecordBuffer(const RecordBuffer&) = delete;
    RecordBuffer& operator=(const RecordBuffer&) = delete;

    uint32_t Position() const { return fPosition; }
    uint32_t Size() const { return fSize; }
    uint32_t Tag() const { return fTag; }
    RecordStream* Owner() const { return fOwner; }
    const uint8_t* Bytes() const { return fBytes; }

protected:
    // Whether n more bytes fit behind the position.
    bool Fits(uint32_t n) const { return n <= fSize - fPosition; }

    uint8_t fBytes[kRecordCapacity];
    uint32_t fPosition = 0;
    uint32_t fSize = 0;
    RecordStream* fOwner = nullptr;
    uint32_t fTag = 0;
};

// Builds one record and hands all fSize bytes of it to the stream, zeros behind the
// last value written. A value's WriteTo writes its fields and then calls Close.
//
// A writer destroyed without Close hands its record over in the destructor, as
// before, unless an exception is passing through the scope that made the writer:
// then the half-built record is dropped and the stream is not touched.
class RecordWriter : public RecordBuffer {
public:
    RecordWriter(RecordStream* owner, uint32_t tag, uint32_t size);
    ~RecordWriter() noexcept(false) override;

    // Each write answers the bytes it wrote: its size, or 0 when it did not fit or
    // the record is already closed.
    uint32_t WriteByte(uint32_t value);   // the low 8 bits
    uint32_t WriteShort(uint32_t value);  // the low 16 bits
    uint32_t WriteLong(uint32_t value);
    uint32_t WriteDouble(double value);
    uint32_t WriteBytes(const void* bytes, uint32_t count);

    // Hands the record to the stream (nothing for a record size of 0); only the
    // first call does anything. Failures of the stream pass through.
    void Close();
    bool IsClosed() const { return fClosed; }

private:
    uint32_t Put(const uint8_t* bytes, uint32_t count);

    bool fClosed = false;
    int fUncaught = 0;
};

// Fetches one record of fSize bytes from the stream when built, and reads values
// out of it in the order they were written.
class RecordReader : public RecordBuffer {
public:
    RecordReader(RecordStream* owner, uint32_t tag, uint32_t size);
    ~RecordReader() override;

    uint8_t ReadByte();
    uint16_t ReadShort();
    uint32_t ReadLong();
    double ReadDouble();
    // Copies count bytes to target; answers count, or 0 when they do not fit (the
    // target is then not touched).
    uint32_t ReadBytes(void* target, uint32_t count);

private:
    bool Take(uint8_t* bytes, uint32_t count);
};
