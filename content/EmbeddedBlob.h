#pragma once

#include <cstdint>

#include "objectdb/objects/BlobData.h"

class CNeoFormat;
class CNeoPersist;
class CNeoStream;

// A run of bytes that a persistent object embeds (an action's record, a
// photo's picture, the arrays of the game state), stored in the owner's
// database file apart from the owner's record and read from the file only
// when first used. The bytes are opaque here: each owner decides their layout
// and byte order.
//
// Stored form, in the owner's record in the place of the field:
//   0  mark width (4)  file position of the bytes (0: none)
//   4  u32             byte count
// big-endian; the bytes lie raw at that position, in a space of exactly that
// many bytes.
//
// (1) The bytes in memory belong to the buffer: replaced or destroyed, they are
//     freed, and the persistent memory count follows them exactly.
// (2) While the owner is stored, the bytes have file space of their count:
//     setting bytes of the same count keeps it, another count gives it back
//     and takes new space.
// (3) The buffer's bytes are never purged on their own.
class EmbeddedBlob {
public:
    EmbeddedBlob();
    explicit EmbeddedBlob(CNeoPersist* owner);
    // Takes bytes (from Allocate) as its own.
    EmbeddedBlob(void* bytes, uint32_t count, CNeoPersist* owner);
    // The other's owner and a copy of its bytes (loaded first when needed).
    // The copy takes no file space: that is given when an owner stores it
    // (AddToFile), as the copy belongs to no record yet.
    EmbeddedBlob(const EmbeddedBlob& other);
    ~EmbeddedBlob();

    // Replaces the bytes by a copy of the other's; assigning a buffer to
    // itself changes nothing.
    EmbeddedBlob& operator=(const EmbeddedBlob& other);
    // The same copy, also of the buffer itself.
    void Assign(const EmbeddedBlob& other);

    // A block of count bytes for AdoptData and the adopting constructor;
    // fails with 12 when there is no memory.
    static void* Allocate(uint32_t count);

    // The bytes, loaded from the file first when they are stored and not in
    // memory; null for an empty buffer.
    void* GetDataPtr();
    void* Lock() { return GetDataPtr(); }
    // The byte count, without loading.
    uint32_t GetSize() const { return fBytes.Length(); }
    // Takes bytes from Allocate as the buffer's own; null bytes or count 0
    // empty the buffer and give back its file space. Fails with 12 when the
    // memory budget can't make room; the buffer is unchanged then and the
    // bytes are freed.
    void AdoptData(void* bytes, uint32_t count);
    // A copy of count bytes at bytes, as AdoptData.
    void SetData(const void* bytes, uint32_t count);

    // Called from the owner's operations, with the owner's tag. Without a
    // stream, Read and Write do nothing and Commit answers false.
    // The position and count; the bytes stay in the file until first used.
    void Read(CNeoStream* stream, uint32_t tag);
    // The position and count; then the bytes at their position when they
    // changed since they were last written.
    void Write(CNeoStream* stream, uint32_t tag);
    // Marks changed (or, forced, any) stored bytes and their owner changed;
    // with compact may move them to better file space; true when they moved.
    bool Commit(CNeoStream* stream, bool force, bool compact);
    // Bytes in memory without file space get space of their count.
    void AddToFile();
    // Gives the file space back. The bytes are kept in memory (loaded
    // first), so that an owner added to a file again stores them again.
    void RemoveFromFile();
    // The mark width + 4; 0 without a format.
    static int32_t StoredLength(const CNeoFormat* format);

    uint32_t Mark() const { return fBytes.Mark(); }
    CNeoPersist* Owner() const { return fBytes.fOwner; }

    CNeoBlobData fBytes;

private:
    // A copy of other's bytes from Allocate (null when it has none).
    static void* CopyOf(const EmbeddedBlob& other);
};
