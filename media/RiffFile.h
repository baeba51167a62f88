#pragma once

#include <cstdint>
#include <memory>

#include "core/Path.h"

class FileAccess;

// A chunk of a RIFF file as the multimedia file calls describe one: the field
// names and meanings are theirs, so that callers written against them carry
// over unchanged.
struct RiffChunkInfo {
    uint32_t ckid = 0;          // four-character id, first character in the lowest byte
    uint32_t cksize = 0;        // bytes of data, the form type of a "RIFF" or "LIST" chunk included
    uint32_t fccType = 0;       // form type of a "RIFF" or "LIST" chunk
    uint32_t dwDataOffset = 0;  // file offset of the first data byte (the form type, if any)
    uint32_t dwFlags = 0;       // RiffFile::kDirty while a created chunk's size is unsettled
};

// Chunk-level access to a RIFF file: open it by path or over a FileAccess that
// already has it open, descend into chunks, create them, read, write, seek.
// Every chunk is an id and a 32-bit little-endian size followed by that many
// bytes and a pad byte when the size is odd.
//
// (1) fHandle is null exactly when the object is closed; fOverHandle is 1 only
//     when fHandle is a FileAccess that some other owner keeps open, and that
//     file is never closed here.
// (2) Descend answers true only for a chunk that lies whole inside its parent
//     (or the file, without one): its header, its form type when it has one,
//     and every data byte its size word claims. A damaged chunk is refused and
//     the position left where the search began, so that no caller trusting the
//     chunk's size reads beyond the bytes that are there.
// (3) Read and write pass on what the file moved; they never reach past the end
//     of the file when reading.
class RiffFile {
public:
    // Open flags, in the multimedia file calls' values.
    static constexpr uint32_t kRead = 0x0;
    static constexpr uint32_t kWrite = 0x1;
    static constexpr uint32_t kReadWrite = 0x2;
    static constexpr uint32_t kCreate = 0x1000;
    static constexpr uint32_t kAllocBuf = 0x10000;
    // Descend flags.
    static constexpr uint32_t kFindChunk = 0x10;
    static constexpr uint32_t kFindRiff = 0x20;
    static constexpr uint32_t kFindList = 0x40;
    // CreateChunk flags.
    static constexpr uint32_t kCreateRiff = 0x20;
    static constexpr uint32_t kCreateList = 0x40;
    // RiffChunkInfo::dwFlags.
    static constexpr uint32_t kDirty = 0x10000;
    // Seek origins; every other value seeks from the start.
    static constexpr int32_t kFromStart = 0;
    static constexpr int32_t kFromCurrent = 1;
    static constexpr int32_t kFromEnd = 2;

    static constexpr uint32_t FourCC(const char (&text)[5]) {
        return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
               uint32_t(uint8_t(text[3])) << 24;
    }

    RiffFile();
    // Read-only.
    explicit RiffFile(const Path& path);
    explicit RiffFile(FileAccess& file);
    virtual ~RiffFile();
    RiffFile(const RiffFile&) = delete;
    RiffFile& operator=(const RiffFile&) = delete;

    // Over a file its owner keeps open; the file's position is shared.
    bool OpenOnHandle(FileAccess& file, uint32_t flags);
    bool Open(const Path& path, uint32_t flags);
    void Close();
    bool IsOpen() const { return fHandle != nullptr; }
    // Forgets the file without closing it. A file this object opened by path
    // has no other owner, so it is closed all the same rather than leaked.
    void Detach();

    // Bytes moved, or -1 for a failure; 0 for a null buffer.
    int32_t Read(void* buffer, int32_t count);
    int32_t Write(const void* buffer, int32_t count);
    // The new position, or -1 (the position unchanged) for one before the start.
    int32_t Seek(int32_t offset, int32_t origin);
    bool Flush();

    // From the current position, the chunk that flags ask for: kFindChunk the
    // next with chunk->ckid, kFindRiff / kFindList the next "RIFF" / "LIST"
    // chunk of form type chunk->fccType, none the chunk there. Found, the
    // position is its first data byte after the form type.
    bool Descend(RiffChunkInfo* chunk, const RiffChunkInfo* parent, uint32_t flags);
    // Writes a chunk header at the current position (kCreateRiff / kCreateList:
    // a "RIFF" / "LIST" header with chunk->fccType) from chunk->cksize, which
    // Ascend settles.
    bool CreateChunk(RiffChunkInfo* chunk, uint32_t flags);
    // Leaves a chunk: for a created one, writes its true size and its pad byte
    // first; then the position is past the chunk and its pad byte.
    bool Ascend(RiffChunkInfo* chunk);

private:
    FileAccess* fHandle = nullptr;
    std::unique_ptr<FileAccess> fOwned;
    uint32_t fOverHandle = 0;
};
