#pragma once

#include <cstdint>

#include "objectdb/base/ValueConversion.h"
#include "objectdb/objects/Persist.h"

class CNeoFormat;
class ObjectDatabase;
class CNeoStream;

// A block of bytes that belongs to a persistent object but is stored apart
// from its record: the record holds the block's file position and length, the
// bytes lie raw at that position and are read into memory on first use. Bytes
// held in memory are charged to the persistent memory budget.
//
// Stored form in the owner's record: the mark as a file position ("BBmk", 4
// bytes or 8) and the length as a 32-bit integer ("BBIn").
class CNeoBlobData : public BlobValue {
public:
    // fFlags.
    static constexpr uint8_t kOwns = 0x01;        // the bytes are freed with the block
    static constexpr uint8_t kKeepStored = 0x02;  // the extent stays as it is; bytes are not dropped
    static constexpr uint8_t kPurgeable = 0x04;
    static constexpr uint8_t kChanged = 0x08;     // the bytes in memory differ from the stored ones
    static constexpr uint8_t kBusy = 0x10;

    static constexpr uint32_t kMarkTag = NeoCode("BBmk");
    static constexpr uint32_t kLengthTag = NeoCode("BBIn");

    explicit CNeoBlobData(CNeoPersist* owner = nullptr, bool purgeable = false);
    // FreeData.
    virtual ~CNeoBlobData();
    CNeoBlobData(const CNeoBlobData&) = delete;
    CNeoBlobData& operator=(const CNeoBlobData&) = delete;

    // Frees owned bytes held in memory (taking them off the budget); forgets
    // the bytes and the owner.
    void FreeData();
    // The bytes, read from the owner's database first when they are stored
    // and not in memory; null for an empty block.
    void* Load();
    // Replaces the bytes by length bytes at bytes (std::malloc memory, which the
    // block takes over; null and 0 for none). A different length gives the
    // stored extent back, and a stored owner's block gets a new one. Fails with
    // 12 when the budget cannot make room; the block is unchanged then. When
    // the new extent can't be had, the block keeps the bytes without one (the
    // caller must not free them: Bytes() answers them) and the failure passes
    // on.
    void SetData(void* bytes, uint32_t length);
    // Mark and length; the bytes stay unloaded.
    void Read(CNeoStream* stream, uint32_t tag);
    // Mark and length, and the bytes at the mark when they changed.
    void Write(CNeoStream* stream, uint32_t tag);
    // Marks a changed (or, with force, any) stored block for writing; with
    // compact moves it to free space lower in the file. True when it moved.
    bool Commit(bool force, bool compact);
    // Gives bytes in memory a stored extent in the current database.
    void AddToFile();
    // Gives the stored extent back.
    void FreeStored();
    // Forgets changes; a stored block drops its bytes and its length until the
    // owner's record is read again. Always true.
    bool Revert();
    // Takes a copy of other's bytes.
    void CopyFrom(CNeoBlobData& other);
    // Drops clean bytes when nothing pins them; wanted becomes 0 once the
    // current purge pass has freed enough. True when no bytes are in memory.
    bool CanPurge(int32_t& wanted);
    // The record space of a block: the format's mark width + 4.
    static int32_t StoredLength(const CNeoFormat* format);
    // Frees the bytes held in memory whatever the flags.
    void Unload();
    // Installs a copy of length bytes at source (SetData).
    void SetBytes(const void* source, uint32_t length);
    // Copies bytes offset .. offset + length (cut at the block's end) into
    // destination, from memory or straight from the file; false when the block
    // is empty or offset is not below its length.
    bool ReadRange(uint32_t offset, uint32_t length, void* destination);
    // Answers the previous flag.
    bool SetKeepStored(bool flag);
    // Setting it gives the owner change event 2.
    void SetChanged(bool flag);

    bool Owns() const { return (fFlags & kOwns) != 0; }
    bool KeepStored() const { return (fFlags & kKeepStored) != 0; }
    bool Purgeable() const { return (fFlags & kPurgeable) != 0; }
    bool Changed() const { return (fFlags & kChanged) != 0; }
    bool Busy() const { return (fFlags & kBusy) != 0; }
    uint32_t Length() const { return fLength; }
    uint32_t Mark() const { return fMark; }
    // The bytes when they are in memory, without loading.
    void* Bytes() const { return fBytes; }
    // The database the bytes are stored in: the owner's, else the current one.
    ObjectDatabase* Database() const;

    // --- BlobValue
    void* BlobBytes() override { return Load(); }
    uint32_t BlobLength() override { return fLength; }
    void CopyBlobFrom(BlobValue& other) override;
    void SetBlobBytes(const void* source, uint32_t length) override { SetBytes(source, length); }

    CNeoPersist* fOwner;
    uint8_t fFlags;
    uint32_t fMark = 0;
    uint32_t fLength = 0;
    void* fBytes = nullptr;

private:
    void SetFlag(uint8_t flag, bool on) { fFlags = static_cast<uint8_t>(on ? (fFlags | flag) : (fFlags & ~flag)); }
    // Marks the block changed and gives the owner event 2, under its database.
    void MarkChanged();
    // Frees the bytes in memory and takes their length off the budget.
    void DropBytes();
};

// Raw variable-length data as a persistent object (class 2, parent 1): the
// persistent record followed by one data block owned by the object.
class CNeoBlob : public CNeoPersist {
public:
    static constexpr int32_t kClassId = 2;
    static constexpr uint32_t kBlobTag = NeoCode("blob");

    CNeoBlob();
    ~CNeoBlob() override;

    static CNeoPersist* New();

    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    bool Commit(CNeoStream* stream, bool force, bool compact, bool descend) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    void AddToFile() override;
    void RemoveFromFile() override;
    bool Revert() override;
    void SetID(int32_t id) override;
    void CopyFrom(CNeoPersist* other) override;
    bool CanPurge(int32_t amount) override;
    bool Purge(int32_t& amount) override;

    CNeoBlobData fData;
};

// Registers class 2 ("CNeoBlob"), replacing an earlier registration. The class
// registers itself at start-up; a test that empties the registry puts it back
// this way.
void RegisterBlobClass();

// Makes the stored text fields of String use data blocks. Done at start-up; a
// test that replaced the service installs it again.
void InstallStoredText();
