#pragma once

#include <cstdint>
#include <string>

#include "objectdb/Stream.h"

class CNeoContainerStream;

// What a stream needs of the database it is made for. The object store derives
// from it.
class StreamDatabase {
public:
    virtual uint32_t GetFileCreator() = 0;
    virtual uint32_t GetFileType() = 0;
    virtual void SetFileCreator(uint32_t code) = 0;
    virtual void SetFileType(uint32_t code) = 0;
    // The length a new stream of this database starts with: the length of the
    // database's stream, or its own logical length while it has none.
    virtual uint32_t NewStreamLength() = 0;

protected:
    ~StreamDatabase() = default;
};

// What a stream needs of its location, the container location of the database
// (a file location for file streams). The location classes derive from it; the
// stream holds one counted reference.
class StreamLocation {
public:
    virtual void RetainLocation() = 0;
    virtual void ReleaseLocation() = 0;
    // A copy holding one reference for the caller.
    virtual StreamLocation* CloneLocation() = 0;
    virtual uint32_t GetType() = 0;
    virtual void SetType(uint32_t type) = 0;
    // The open database reached through the location: its database pointer or,
    // while that is null, the open database found for the location (which then
    // fills it in); null when there is none.
    virtual StreamDatabase* OpenDatabase() = 0;
    // Clears the database pointer and the target database ID.
    virtual void ForgetDatabase() = 0;
    // The Windows path and its last component.
    virtual std::string GetPath() = 0;
    virtual std::string GetName() = 0;
    virtual bool Exists() = 0;
    virtual void Create(uint32_t creator) = 0;
    virtual void Delete() = 0;
    // Names the file: the path, and the "file://" name stored with it.
    virtual void SetName(const char* name) = 0;

    // Makes the new file locations that SetFileName, AttachFileName and
    // SetFileType need (type given, close mode 0), holding one reference; the
    // location classes install it. Returns the maker installed before.
    using FileLocationMaker = StreamLocation* (*)(uint32_t type);
    static FileLocationMaker SetFileLocationMaker(FileLocationMaker maker);
    static StreamLocation* NewFileLocation(uint32_t type);

protected:
    ~StreamLocation() = default;

private:
    static FileLocationMaker sMaker;
};

// One of the two 4096-byte transfer buffers shared by every container stream of
// the process. A stream holds at most one at a time, either as its read buffer
// (read-ahead data ending at offset 4096) or as its write buffer (bytes not yet
// written, from offset 0).
class IoBuffer {
public:
    static constexpr uint32_t kSize = 4096;
    static constexpr int kCount = 2;

    // A free buffer, or one holding read data (taken from its owner); a buffer
    // holding unwritten bytes is never taken away. When both hold unwritten
    // bytes, the first one's owner writes them out so that one comes free: the
    // original waited for another thread, which with every stream on one thread
    // would wait for ever. A failure of that write passes to the caller.
    static IoBuffer* Take(CNeoContainerStream* stream, bool readMode);
    void Release();

    // The pool, for tests.
    static IoBuffer* Pool(int index);

    uint32_t fUnused = 0;
    uint32_t fInUse = 0;
    int32_t fWindowStart = 0;
    CNeoContainerStream* fOwner = nullptr;
    uint32_t fPosition = 0;
    uint32_t fHighWater = 0;
    uint32_t fLoadedCount = 0;
    uint32_t fStartMark = 0;
    uint8_t fData[kSize] = {};
};

// One level of list framing.
struct NeoListLevel {
    int16_t fCount = 0;
    uint32_t fCountMark = 0;
    int16_t fIndex = 0;
    uint32_t fTag = 0;
    // Begun while writing: its count is written at its end even when the
    // write buffer has been written out meanwhile (a large transfer, or another
    // stream needing the buffer).
    bool fWriting = false;
};

// The random-access stream over the data of one location: the big-endian file
// encodings, buffered transfers through the shared IoBuffers, list and select
// framing. The raw transfers and the file operations are its subclasses'.
class CNeoContainerStream : public CNeoStream {
public:
    static constexpr int16_t kMaxListDepth = kListLevels - 1;

    // Takes creator, type and starting length from the database (none: zeros).
    explicit CNeoContainerStream(StreamDatabase* database);
    // Releases the buffers (unwritten bytes are dropped) and the location.
    ~CNeoContainerStream() override;

    uint32_t GetFileCreator() override { return fCreator; }
    uint32_t GetFileType() override;
    bool IsRandomAccess() override { return true; }
    void SetFileCreator(uint32_t code) override { fCreator = code; }
    void SetLength(uint32_t length, bool physically) override;
    void SetMark(uint32_t mark) override;
    void SetFileType(uint32_t code) override;
    void Close() override;
    void Flush(bool toDisk) override;

    void EndSelect() override { EndList(); }
    void EndList() override;
    void EndCompound() override {}
    int16_t GetListCount() override { return fListLevels[fListDepth].fCount; }
    bool HasListItems() override { return fListLevels[fListDepth].fCount > 0; }
    uint32_t GetListTag() override { return fListLevels[fListDepth].fTag; }
    uint32_t PeekListTag() override;
    bool NextListItem() override;
    void BeginSelect(uint32_t classTag, StreamSelect* select) override;
    // Fails with 28787 when nine lists are open already.
    void BeginList() override;
    void BeginCompound(uint32_t classTag) override;

    void ReadBits(void* buffer, uint16_t count, uint32_t tag) override;
    bool ReadBoolean(uint32_t tag) override;
    char ReadChar(uint32_t tag) override;
    void ReadBytes(void* buffer, uint32_t count, uint32_t tag) override;
    double ReadDouble(uint32_t tag) override;
    uint16_t ReadNativeShort(uint32_t tag) override;
    float ReadFloat(uint32_t tag) override;
    // Fails with 27502 for a class tag that no select class is registered under;
    // a failure leaves no list level open and no select behind.
    StreamSelect* ReadSelect(uint32_t tag) override;
    int32_t ReadLong(uint32_t tag) override;
    double ReadExtended(uint32_t tag) override;
    // Characters that do not fit the buffer are read and dropped, so that the
    // next field is read from its own place.
    void ReadString(char* buffer, uint16_t size, uint32_t tag) override;
    void BeginReadObject(const StoredObject* object, uint32_t tag) override;
    int16_t ReadShort(uint32_t tag) override;
    void ReadChars(char* buffer, uint32_t count, uint32_t tag) override { ReadBytes(buffer, count, tag); }
    uint32_t ReadULong(uint32_t tag) override;
    uint16_t ReadUShort(uint32_t tag) override;

    void WriteBits(const void* buffer, uint16_t count, uint32_t tag) override;
    void WriteBoolean(bool value, uint32_t tag) override;
    void WriteChar(char value, uint32_t tag) override;
    void WriteBytes(const void* buffer, uint32_t count, uint32_t tag) override;
    void WriteDouble(const double& value, uint32_t tag) override;
    void WriteNativeShort(const uint16_t& value, uint32_t tag) override;
    void WriteFloat(const float& value, uint32_t tag) override;
    void WriteLong(int32_t value, uint32_t tag) override;
    void WriteExtended(const double& value, uint32_t tag) override;
    void WriteString(const char* text, uint16_t size, uint32_t tag) override;
    void BeginWriteObject(const StoredObject* object, uint32_t tag) override;
    void WriteShort(int16_t value, uint32_t tag) override;
    void WriteULong(uint32_t value, uint32_t tag) override;
    void WriteUShort(uint16_t value, uint32_t tag) override;

    void ReadMark(uint32_t& mark, uint32_t tag) override;
    void WriteMark(uint32_t mark, uint32_t tag) override;

    // --- The container's own operations.
    virtual uint32_t GetFileLength() = 0;
    // The location's Windows path; empty without a location.
    virtual std::string GetFilePath() = 0;
    virtual std::string GetLocationName() = 0;
    virtual std::string GetLocationPath() = 0;
    virtual bool IsReadOnly() { return fReadOnly != 0; }
    virtual void SetFileName(const char* name) = 0;
    virtual void AttachFileName(const char* name) = 0;
    virtual bool LocationExists() = 0;
    virtual void DeleteLocation() = 0;
    // Loads a read-ahead window of count bytes at mark (0: up to the 1024-byte
    // boundary 4096 bytes above the one at or below mark), cut at the physical
    // end of the data.
    virtual void Prefetch(uint32_t mark, uint32_t count);
    // Reads count bytes at the mark; the mark stays.
    virtual void ReadRaw(void* buffer, uint32_t count) = 0;
    // Writes count bytes at the mark, or, for the data of the stream's own write
    // buffer, at that buffer's start mark and then releases the buffer; the
    // mark stays.
    virtual void WriteRaw(const void* buffer, uint32_t count) = 0;

    void ReadBuffered(void* buffer, uint32_t count);
    void WriteBuffered(const void* buffer, uint32_t count);
    // Attaches a buffer when asked and none is attached; answers the attached
    // buffer, or null.
    IoBuffer* AcquireReadBuffer(bool attach);
    IoBuffer* AcquireWriteBuffer(bool attach);
    // Keeps a copy of location (null detaches).
    void SetLocation(StreamLocation* location);
    StreamLocation* GetLocation() const { return fLocation; }
    // The location's open database; null without a location.
    StreamDatabase* GetLocationDatabase();

    uint32_t GetPhysicalLength() const { return fPhysicalLength; }
    // Lets go of both buffers; bytes not yet written are dropped.
    void DiscardBuffers() {
        DropReadBuffer();
        DropWriteBuffer();
    }
    int16_t GetListDepth() const { return fListDepth; }

    IoBuffer* fReadBuffer = nullptr;
    IoBuffer* fWriteBuffer = nullptr;
    uint8_t fReadOnly = 0;
    uint32_t fCreator = 0;
    uint32_t fType = 0;
    int16_t fListDepth = 0;
    uint32_t fPhysicalLength = 0;
    NeoListLevel fListLevels[kListLevels];
    StreamLocation* fLocation = nullptr;

protected:
    bool IsWriting() const override { return fWriteBuffer != nullptr; }
    uint32_t PhysicalLength() const override { return fPhysicalLength; }
    // Releases and detaches the write buffer without writing it.
    void DropWriteBuffer();
    void DropReadBuffer();

private:
    // Steps over a used-up read window: its start moves to the mark.
    void StepOverWindow();
};
