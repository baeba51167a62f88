#pragma once

#include <cstdint>
#include <string>

#include "objectdb/file/Stream.h"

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

// One level of list framing.
struct NeoListLevel {
    int16_t fCount = 0;
    uint32_t fCountMark = 0;
    int16_t fIndex = 0;
    uint32_t fTag = 0;
    // Begun while writing: its count is written at its end even when the
    // write buffer has been written out meanwhile (a large transfer, or another
    // stream's pager needing the buffer).
    bool fWriting = false;
};

// The random-access stream over the data of one location: the big-endian file
// encodings and list and select framing. The buffered transfers at the mark,
// and the file operations, are its subclasses' (a file stream's go to its
// pager).
class CNeoContainerStream : public CNeoStream {
public:
    static constexpr int16_t kMaxListDepth = kListLevels - 1;

    // Takes creator, type and starting length from the database (none: zeros).
    explicit CNeoContainerStream(StreamDatabase* database);
    // Releases the location.
    ~CNeoContainerStream() override;

    uint32_t GetFileCreator() override { return fCreator; }
    uint32_t GetFileType() override;
    bool IsRandomAccess() override { return true; }
    void SetFileCreator(uint32_t code) override { fCreator = code; }
    void SetLength(uint32_t length, bool physically) override;
    void SetFileType(uint32_t code) override;
    void Close() override;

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
    void BeginReadRecord(const StoredObject* object, uint32_t length, uint32_t tag) override;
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
    // The pairs' bytes in as few buffered reads as fit a small buffer.
    void ReadMarkIntegerPairs(uint32_t* marks, int32_t* values, int16_t count) override;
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
    virtual void Prefetch(uint32_t mark, uint32_t count) = 0;
    // The record at mark is an inner index node, read on the way to every
    // object below it: a stream that keeps file blocks keeps its block longest.
    virtual void KeepLonger(uint32_t /*mark*/) {}
    // Moves count bytes at the mark, which moves past them.
    virtual void ReadBuffered(void* buffer, uint32_t count) = 0;
    virtual void WriteBuffered(const void* buffer, uint32_t count) = 0;
    // Lets go of the buffered bytes; those not yet written are dropped.
    virtual void DiscardBuffers() = 0;
    // Keeps a copy of location (null detaches).
    void SetLocation(StreamLocation* location);
    StreamLocation* GetLocation() const { return fLocation; }
    // The location's open database; null without a location.
    StreamDatabase* GetLocationDatabase();

    uint32_t GetPhysicalLength() const { return fPhysicalLength; }
    int16_t GetListDepth() const { return fListDepth; }

    uint8_t fReadOnly = 0;
    uint32_t fCreator = 0;
    uint32_t fType = 0;
    int16_t fListDepth = 0;
    uint32_t fPhysicalLength = 0;
    NeoListLevel fListLevels[kListLevels];
    StreamLocation* fLocation = nullptr;

protected:
    uint32_t PhysicalLength() const override { return fPhysicalLength; }
};
