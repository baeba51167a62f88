#pragma once

#include <cstdint>
#include <memory>

#include <vector>

#include "core/Path.h"
#include "core/String.h"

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

// The I/O buffer of an open RiffFile as the multimedia file calls describe it:
// GetInfo fills one, the caller reads the bytes from pchNext up to pchEndRead
// (or writes them up to pchEndWrite), moves pchNext, and hands the record back
// through SetInfo or Advance, with kBufferDirty in dwFlags after writing (a
// record with no buffer in it hands nothing back). The
// buffer always belongs to the file (its own, or the one given to SetBuffer or
// to Open), never to the record. Open reads cchBuffer and pchBuffer from a
// record handed to it and answers its error code in wErrorRet.
struct MMIOINFO {
    uint32_t dwFlags = 0;       // the open flags, and kBufferDirty
    uint32_t fccIOProc = 0;     // the file procedure: always "DOS "
    uint32_t wErrorRet = 0;     // Open's error code
    int32_t cchBuffer = 0;      // 0 when the file is unbuffered
    char* pchBuffer = nullptr;  // null when the file is unbuffered
    char* pchNext = nullptr;    // the next byte to read or write
    char* pchEndRead = nullptr;   // past the last byte that holds file data
    char* pchEndWrite = nullptr;  // past the last byte that may be written
    int32_t lBufOffset = 0;     // file offset of pchBuffer
    int32_t lDiskOffset = 0;    // the file's own position
    uint32_t adwInfo[3] = {};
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
// (4) With a buffer, the bytes between fBuffer and fBuffer + fValid are the
//     file's bytes from fBufOffset on, except that while fDirty they are newer
//     than the file's and must be written there before anything else touches
//     the file. Every call other than the buffer calls settles the buffer first
//     (writes it when dirty, puts the file's position where the caller's is),
//     so that the two ways of reading never disagree.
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
    // MMIOINFO::dwFlags: the caller wrote into the buffer.
    static constexpr uint32_t kBufferDirty = 0x10000000;
    // Flush flags.
    static constexpr uint32_t kEmptyBuf = 0x10;
    // Buffer sizes: the size an allocated buffer has when none is asked for, and
    // the largest this object allocates.
    static constexpr int32_t kDefaultBuffer = 8192;
    static constexpr int32_t kLargestBuffer = 16 * 1024 * 1024;
    // Error codes of the buffer calls, in the multimedia file calls' values; 0
    // is success.
    static constexpr uint32_t kErrInvalidHandle = 5;
    static constexpr uint32_t kErrInvalidFlag = 10;
    static constexpr uint32_t kErrInvalidParam = 11;
    static constexpr uint32_t kErrOutOfMemory = 258;
    static constexpr uint32_t kErrCannotOpen = 259;
    static constexpr uint32_t kErrCannotRead = 261;
    static constexpr uint32_t kErrCannotWrite = 262;
    static constexpr uint32_t kErrUnbuffered = 266;
    // Messages to the file procedure.
    static constexpr uint32_t kMsgSeek = 2;
    static constexpr uint32_t kMsgWriteFlush = 5;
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
    // With info, the buffer it asks for (see MMIOINFO); kAllocBuf alone asks for
    // one of kDefaultBuffer bytes. A failure's code goes to info->wErrorRet.
    bool Open(const Path& path, uint32_t flags, MMIOINFO* info = nullptr);
    bool Open(const String& path, uint32_t flags, MMIOINFO* info = nullptr);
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

    // The buffer calls answer 0 or an error code (kErr...).
    // Fills info with the buffer's state; nothing for a null record.
    uint32_t GetInfo(MMIOINFO* info);
    // Takes back pchNext and kBufferDirty from a record GetInfo filled.
    uint32_t SetInfo(const MMIOINFO* info);
    // Takes info back (when given), writes the buffer when dirty, then moves it
    // on to begin at pchNext: flags kRead fill it from the file, kWrite leave it
    // empty for writing. Reading at or past the end answers kErrCannotRead with
    // an empty buffer. info is filled again afterwards.
    uint32_t Advance(MMIOINFO* info, uint32_t flags);
    // Settles the old buffer, then: a null buffer of length 0 means unbuffered,
    // a null buffer of some length one this object allocates, else the caller's,
    // which must outlive its use here. flags must be 0.
    uint32_t SetBuffer(char* buffer, int32_t length, uint32_t flags);
    // Writes the buffer when dirty and the file's own; kEmptyBuf also empties
    // the buffer.
    uint32_t Flush(uint32_t flags = 0);
    // To the file procedure: kMsgSeek (param1 offset, param2 origin) answers
    // Seek's result, kMsgWriteFlush Flush's; every other message answers 0.
    int32_t SendMessage(uint32_t message, int32_t param1, int32_t param2);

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
    void UseBuffer(char* buffer, int32_t length);
    uint32_t TakeInfo(const MMIOINFO& info);
    bool WriteBuffer();
    bool Settle();

    FileAccess* fHandle = nullptr;
    std::unique_ptr<FileAccess> fOwned;
    uint32_t fOverHandle = 0;
    uint32_t fFlags = 0;

    std::vector<char> fOwnBuffer;
    char* fBuffer = nullptr;
    int32_t fLength = 0;
    // While fLive, the buffer stands at fBufOffset and the caller's position is
    // fBufOffset + fNext; otherwise the buffer is empty and the caller's
    // position is the file's.
    bool fLive = false;
    bool fDirty = false;
    int64_t fBufOffset = 0;
    int32_t fNext = 0;
    int32_t fValid = 0;
};
