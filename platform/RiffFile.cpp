/*
 * Reads, writes and builds RIFF chunks over a file opened here by path or lent by its owner, with
 * an optional buffer that the caller fills and drains directly. Reading, writing, seeking and the
 * chunk calls work at the file's own position, so they call Settle first to bring file and caller
 * to the same place. SetInfo and Advance take the caller's progress back through TakeInfo, and
 * Advance then moves the buffer along the file. A new chunk needs CreateChunk, then its data, then
 * Ascend, which corrects the size once the end is known.
 */
#include "platform/RiffFile.h"

#include <algorithm>
#include <cstdint>

#include "core/Bytes.h"
#include "host/RiffReader.h"
#include "platform/FileAccess.h"

using kestro::host::RiffReader;

namespace {

// The chunk walk reads through the file's own position; Descend puts the
// position where the walk says afterwards.
class FileSource final : public RiffReader::Source {
public:
    explicit FileSource(FileAccess& file) : fFile(file), fLength(file.Size()) {}
    bool ReadAt(uint64_t position, void* buffer, size_t count) override {
        // Subtracting instead of adding keeps a huge count from wrapping: with a length of 100 and
        // a position of 90, 10 bytes pass and 11 are refused.
        if (position > fLength || count > fLength - position) return false;
        return fFile.ReadAt(buffer, uint32_t(count), uint32_t(position));
    }
    uint64_t Length() const override { return fLength; }

private:
    FileAccess& fFile;
    uint64_t fLength;
};

// The data of these two kinds of chunk begins with a four-byte form type, which counts in their
// size.
bool HasFormType(uint32_t id) { return id == RiffFile::FourCC("RIFF") || id == RiffFile::FourCC("LIST"); }

}  // namespace

RiffFile::RiffFile() = default;

RiffFile::RiffFile(const Path& path) { Open(path, kRead); }

// Unlike the path constructor, which opens unbuffered, this one sets up a buffer; it stays idle
// until Advance or SetInfo makes it live.
RiffFile::RiffFile(FileAccess& file) { OpenOnHandle(file, kAllocBuf); }

RiffFile::~RiffFile() { Close(); }

bool RiffFile::OpenOnHandle(FileAccess& file, uint32_t flags) {
    // The previous file is let go even when the new one turns out not to be open.
    Close();
    if (!file.IsOpen()) return false;
    fHandle = &file;
    fOverHandle = 1;
    fFlags = flags;
    if (flags & kAllocBuf) UseBuffer(nullptr, kDefaultBuffer);
    return true;
}

bool RiffFile::Open(const Path& path, uint32_t flags, MMIOINFO* info) {
    Close();
    uint32_t error = 0;
    char* buffer = nullptr;
    int32_t length = 0;
    if (info != nullptr) {
        buffer = info->pchBuffer;
        length = info->cchBuffer;
        if (buffer == nullptr && length == 0 && (flags & kAllocBuf)) length = kDefaultBuffer;
        if (length < 0 || (buffer != nullptr && length == 0)) error = kErrInvalidParam;
    } else if (flags & kAllocBuf) {
        length = kDefaultBuffer;
    }
    // The cap is for memory this object would allocate; a caller's own buffer may be larger.
    if (error == 0 && buffer == nullptr && length > kLargestBuffer) error = kErrOutOfMemory;

    if (error == 0) {
        int32_t mode = FileAccess::kRead;
        // kCreate is tested first and so outranks the access bits; kWrite and kReadWrite then
        // share one mode, and anything else opens for reading.
        if (flags & kCreate) {
            mode = FileAccess::kCreate;
        } else if ((flags & 3) == kWrite || (flags & 3) == kReadWrite) {
            mode = FileAccess::kReadWrite;
        }
        // Held in a local until it opens, so a failure leaves the object closed.
        auto file = std::make_unique<FileAccess>();
        if (file->Open(path, mode)) {
            fOwned = std::move(file);
            fHandle = fOwned.get();
            fFlags = flags;
            if (length > 0) UseBuffer(buffer, length);
        } else {
            error = kErrCannotOpen;
        }
    }
    if (info != nullptr) info->wErrorRet = error;
    return error == 0;
}

bool RiffFile::Open(const String& path, uint32_t flags, MMIOINFO* info) { return Open(Path(path), flags, info); }

void RiffFile::Close() {
    // A buffer that cannot be written now has nowhere else to go.
    Settle();
    // This must follow Settle, which may still write to the file. For a lent file fOwned is empty,
    // so the file stays open for its owner.
    fOwned.reset();
    fHandle = nullptr;
    fOverHandle = 0;
    fFlags = 0;
    UseBuffer(nullptr, 0);
}

void RiffFile::Detach() { Close(); }

int32_t RiffFile::Read(void* buffer, int32_t count) {
    if (buffer == nullptr) return 0;
    // Settle comes before the test for a zero count, so even a read of no bytes writes out a dirty
    // buffer and can answer -1.
    if (!IsOpen() || count < 0 || !Settle()) return -1;
    if (count == 0) return 0;
    uint32_t moved = 0;
    fHandle->Read(buffer, uint32_t(count), &moved);
    return int32_t(moved);
}

int32_t RiffFile::Write(const void* buffer, int32_t count) {
    if (buffer == nullptr) return 0;
    if (!IsOpen() || count < 0 || !Settle()) return -1;
    if (count == 0) return 0;
    uint32_t moved = 0;
    // A write that fails after moving some bytes still reports their count; -1 is kept for one
    // that moved none.
    if (!fHandle->Write(buffer, uint32_t(count), &moved) && moved == 0) return -1;
    return int32_t(moved);
}

int32_t RiffFile::Seek(int32_t offset, int32_t origin) {
    if (!IsOpen() || !Settle()) return -1;
    int64_t base = 0;
    if (origin == kFromCurrent) {
        base = fHandle->Position();
    } else if (origin == kFromEnd) {
        base = fHandle->Size();
    }
    // The sum is made in 64 bits so that it cannot wrap before the range test. In a file of 100
    // bytes, -30 from the end gives 70, while -101 gives -1 and is refused.
    const int64_t target = base + offset;
    if (target < 0 || target > INT32_MAX || !fHandle->SeekTo(uint32_t(target))) return -1;
    return int32_t(target);
}

// Discards the old buffer's state without writing it, which is why Close and SetBuffer settle
// first. A null buffer with a positive length is allocated here and zero-filled.
void RiffFile::UseBuffer(char* buffer, int32_t length) {
    fLive = false;
    fDirty = false;
    fNext = fValid = 0;
    fBufOffset = 0;
    if (buffer == nullptr && length > 0) {
        fOwnBuffer.assign(size_t(length), 0);
        buffer = fOwnBuffer.data();
    } else {
        fOwnBuffer = {};
    }
    fBuffer = length > 0 ? buffer : nullptr;
    fLength = fBuffer != nullptr ? length : 0;
}

bool RiffFile::WriteBuffer() {
    if (!fDirty) return true;
    // The whole stretch from the buffer's start is written, because nothing records which bytes
    // changed: with 8192 valid bytes and fNext at 100, all 8192 go back.
    const int32_t extent = std::max(fValid, fNext);
    // On failure fDirty stays set, so the bytes still count as unwritten.
    if (fBufOffset + extent > INT32_MAX || !fHandle->SeekTo(uint32_t(fBufOffset)) ||
        !fHandle->Write(fBuffer, uint32_t(extent)))
        return false;
    fDirty = false;
    fValid = extent;
    return true;
}

// Ends the buffer's live state and puts the file where the caller stands, undoing any read-ahead:
// with fBufOffset 8192 and fNext 100 the file goes to 8292, wherever the last transfer left it.
bool RiffFile::Settle() {
    if (!fLive) return true;
    if (!WriteBuffer()) return false;
    const int64_t position = fBufOffset + fNext;
    fLive = false;
    fNext = fValid = 0;
    return position <= INT32_MAX && fHandle->SeekTo(uint32_t(position));
}

uint32_t RiffFile::GetInfo(MMIOINFO* info) {
    if (info == nullptr) return kErrInvalidParam;
    if (!IsOpen()) return kErrInvalidHandle;
    const int64_t offset = fLive ? fBufOffset : fHandle->Position();
    *info = MMIOINFO{};
    info->dwFlags = fFlags | (fDirty ? kBufferDirty : 0);
    info->fccIOProc = FourCC("DOS ");
    info->cchBuffer = fLength;
    info->pchBuffer = fBuffer;
    if (fBuffer != nullptr) {
        // For an idle buffer pchNext and pchEndRead both point at its start, so the caller sees
        // nothing to read and knows to call Advance.
        info->pchNext = fBuffer + (fLive ? fNext : 0);
        info->pchEndRead = fBuffer + (fLive ? fValid : 0);
        info->pchEndWrite = fBuffer + fLength;
    }
    info->lBufOffset = int32_t(std::min<int64_t>(offset, INT32_MAX));
    info->lDiskOffset = int32_t(fHandle->Position());
    return 0;
}

uint32_t RiffFile::TakeInfo(const MMIOINFO& info) {
    // Only pointers into our own buffer are taken: a record from elsewhere, or
    // one moved past the buffer's end, would have us read or write memory that
    // is not the buffer.
    // A record with no buffer in it (a fresh one) hands nothing back.
    if (info.pchBuffer == nullptr && info.pchNext == nullptr) return 0;
    if (fBuffer == nullptr || info.pchBuffer != fBuffer || info.pchNext == nullptr) return kErrInvalidParam;
    // Worked out on integers because pchNext may point outside the buffer, where subtracting the
    // pointers themselves is undefined. A value equal to fLength is accepted: it means the buffer
    // is used up.
    const auto next = uintptr_t(info.pchNext) - uintptr_t(fBuffer);
    if (uintptr_t(info.pchNext) < uintptr_t(fBuffer) || next > uintptr_t(fLength)) return kErrInvalidParam;
    if (!fLive) {
        // Nothing was moved or written, so an idle buffer can stay idle.
        if (next == 0 && !(info.dwFlags & kBufferDirty)) return 0;
        // Bytes written into an empty buffer stand at the file's position.
        fLive = true;
        fBufOffset = fHandle->Position();
        fValid = 0;
    }
    fNext = int32_t(next);
    if (info.dwFlags & kBufferDirty) {
        fDirty = true;
        // Writing past the valid bytes extends them: with fValid 100, a pchNext at 150 makes it
        // 150, while one at 40 leaves it 100.
        fValid = std::max(fValid, fNext);
    } else if (fNext > fValid) {
        // Moved past the bytes read without writing them: they are not the file's.
        return kErrInvalidParam;
    }
    return 0;
}

uint32_t RiffFile::SetInfo(const MMIOINFO* info) {
    if (info == nullptr) return kErrInvalidParam;
    if (!IsOpen()) return kErrInvalidHandle;
    return TakeInfo(*info);
}

uint32_t RiffFile::Advance(MMIOINFO* info, uint32_t flags) {
    if (!IsOpen()) return kErrInvalidHandle;
    if (flags != kRead && flags != kWrite) return kErrInvalidFlag;
    if (fBuffer == nullptr) return kErrUnbuffered;
    if (info != nullptr) {
        if (const uint32_t error = TakeInfo(*info)) return error;
    }
    // The old bytes must reach the file before the buffer is refilled or reused for another place.
    if (!WriteBuffer()) return kErrCannotWrite;
    // The buffer restarts where the caller stopped, not where its old bytes ended, so bytes left
    // unread are fetched again: from offset 0 with fNext at 100, it now begins at 100.
    const int64_t offset = fLive ? fBufOffset + fNext : fHandle->Position();
    fLive = true;
    fBufOffset = offset;
    fNext = fValid = 0;
    uint32_t error = 0;
    if (flags == kRead) {
        const int64_t size = fHandle->Size();
        // Clipped to what the file has left: at offset 8192 of a 10000-byte file, a buffer of 8192
        // bytes asks for 1808. Past the end the inner max gives 0 instead of a negative count.
        const auto count = int32_t(std::min<int64_t>(fLength, std::max<int64_t>(size - offset, 0)));
        uint32_t moved = 0;
        if (count == 0 || offset > INT32_MAX) {
            error = kErrCannotRead;
        } else if (!fHandle->ReadAt(fBuffer, uint32_t(count), uint32_t(offset), &moved)) {
            error = kErrCannotRead;
        }
        fValid = int32_t(std::min<uint32_t>(moved, uint32_t(count)));
    }
    // The record is refilled even after a failed read, so its pointers match the buffer as it now
    // stands; the error travels in the return value.
    if (info != nullptr) GetInfo(info);
    return error;
}

uint32_t RiffFile::SetBuffer(char* buffer, int32_t length, uint32_t flags) {
    if (!IsOpen()) return kErrInvalidHandle;
    if (flags != 0) return kErrInvalidFlag;
    if (length < 0 || (buffer != nullptr && length == 0)) return kErrInvalidParam;
    if (buffer == nullptr && length > kLargestBuffer) return kErrOutOfMemory;
    // Needed before the swap, since UseBuffer drops whatever the old buffer holds.
    if (!Settle()) return kErrCannotWrite;
    UseBuffer(buffer, length);
    return 0;
}

uint32_t RiffFile::Flush(uint32_t flags) {
    if (!IsOpen()) return kErrInvalidHandle;
    if (flags & ~kEmptyBuf) return kErrInvalidFlag;
    if (!WriteBuffer()) return kErrCannotWrite;
    // The buffer is already clean here, so Settle just empties it and moves the file to the
    // caller's place. Without kEmptyBuf it stays live.
    if ((flags & kEmptyBuf) && !Settle()) return kErrCannotWrite;
    fHandle->Flush();
    return 0;
}

int32_t RiffFile::SendMessage(uint32_t message, int32_t param1, int32_t param2) {
    if (!IsOpen()) return 0;
    if (message == kMsgSeek) return Seek(param1, param2);
    if (message == kMsgWriteFlush) return int32_t(Flush(0));
    return 0;
}

bool RiffFile::Descend(RiffChunkInfo* chunk, const RiffChunkInfo* parent, uint32_t flags) {
    if (chunk == nullptr || !IsOpen() || !Settle()) return false;
    const uint32_t start = fHandle->Position();
    FileSource source(*fHandle);
    RiffReader reader(source, start);

    RiffReader::Find find = RiffReader::Find::Next;
    uint32_t wanted = 0;
    // When several find flags are set, kFindChunk wins over kFindRiff, and that over kFindList.
    if (flags & kFindChunk) {
        find = RiffReader::Find::Chunk;
        wanted = chunk->ckid;
    } else if (flags & kFindRiff) {
        find = RiffReader::Find::Riff;
        wanted = chunk->fccType;
    } else if (flags & kFindList) {
        find = RiffReader::Find::List;
        wanted = chunk->fccType;
    }
    RiffReader::Chunk within;
    if (parent != nullptr) within = {parent->ckid, parent->cksize, parent->fccType, parent->dwDataOffset};
    // The chunk must end by the parent's end or the file's, whichever comes first. A parent with
    // data at 20 and size 100 gives 120, so a chunk with data at 110 and size 20 ends at 130 and
    // is refused.
    const uint64_t limit = parent != nullptr ? std::min<uint64_t>(uint64_t(parent->dwDataOffset) + parent->cksize,
                                                                  source.Length())
                                             : source.Length();

    RiffReader::Chunk found;
    const bool whole = reader.Descend(found, find, wanted, parent != nullptr ? &within : nullptr) &&
                       !(HasFormType(found.id) && found.size < 4) && found.dataOffset + found.size <= limit;
    if (!whole) {
        fHandle->SeekTo(start);
        return false;
    }
    chunk->ckid = found.id;
    chunk->cksize = found.size;
    chunk->fccType = HasFormType(found.id) ? found.formType : 0;
    chunk->dwDataOffset = uint32_t(found.dataOffset);
    chunk->dwFlags = 0;
    fHandle->SeekTo(uint32_t(reader.Position()));
    return true;
}

bool RiffFile::CreateChunk(RiffChunkInfo* chunk, uint32_t flags) {
    if (chunk == nullptr || !IsOpen() || !Settle()) return false;
    uint32_t id = chunk->ckid;
    if (flags & kCreateRiff) {
        id = FourCC("RIFF");
    } else if (flags & kCreateList) {
        id = FourCC("LIST");
    }
    uint8_t header[12];
    WriteLe32(header, id);
    WriteLe32(header + 4, chunk->cksize);
    WriteLe32(header + 8, chunk->fccType);
    // The form type is put in the header in either case, but goes to the file just for the ids
    // that have one.
    const uint32_t length = HasFormType(id) ? 12 : 8;
    const uint32_t at = fHandle->Position();
    if (!fHandle->Write(header, length)) return false;
    chunk->ckid = id;
    // Data begins right after the id and size, even where a form type follows: a "RIFF" chunk made
    // at 0 has its data at 8, and its form type adds 4 to its size.
    chunk->dwDataOffset = at + 8;
    chunk->dwFlags = kDirty;
    return true;
}

bool RiffFile::Ascend(RiffChunkInfo* chunk) {
    if (chunk == nullptr || !IsOpen() || !Settle()) return false;
    if (chunk->dwFlags & kDirty) {
        // The current position is taken as the end of the data, so the caller must stand there:
        // one who has sought back would shorten the chunk.
        const uint32_t end = fHandle->Position();
        if (end < chunk->dwDataOffset || chunk->dwDataOffset < 4) return false;
        const uint32_t size = end - chunk->dwDataOffset;
        if (size != chunk->cksize) {
            uint8_t word[4];
            WriteLe32(word, size);
            // The size word lies just before the data. For data at 20 ending at 25, the size 5
            // goes to offset 16, the pad byte to 25, and the position ends at 26.
            if (!fHandle->SeekTo(chunk->dwDataOffset - 4) || !fHandle->Write(word, 4)) return false;
            chunk->cksize = size;
        }
        if (size & 1) {
            const uint8_t pad = 0;
            // The seek is needed because correcting the size may have moved the position back to
            // the header.
            if (!fHandle->SeekTo(end) || !fHandle->Write(&pad, 1)) return false;
        }
        chunk->dwFlags &= ~kDirty;
    }
    // Worked out from the record alone, so a chunk that was only read can be left from any
    // position inside it.
    const uint64_t next = uint64_t(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1);
    return next <= UINT32_MAX && fHandle->SeekTo(uint32_t(next));
}
