/*
 * Reads and writes RIFF chunks through one FileAccess, either opened here and owned or borrowed
 * from a caller. Descend lets RiffReader walk the chunk headers and then checks the result against
 * the parent and the file before filling in the caller's RiffChunkInfo. CreateChunk writes a
 * header with a provisional size, and Ascend later works out the true size from the file position.
 * Since that position is the shared state, nested chunks must be ascended innermost first, each
 * with the position at the end of its data.
 */
#include "media/RiffFile.h"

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
        // Subtracting instead of adding keeps the test from overflowing: with length 100 and
        // position 96, a count of 8 exceeds the 4 bytes left and is refused.
        if (position > fLength || count > fLength - position) return false;
        return fFile.ReadAt(buffer, uint32_t(count), uint32_t(position));
    }
    uint64_t Length() const override { return fLength; }

private:
    FileAccess& fFile;
    uint64_t fLength;
};

bool HasFormType(uint32_t id) { return id == RiffFile::FourCC("RIFF") || id == RiffFile::FourCC("LIST"); }

}  // namespace

RiffFile::RiffFile() = default;

// A failed open shows only in IsOpen.
RiffFile::RiffFile(const Path& path) { Open(path, kRead); }

RiffFile::RiffFile(FileAccess& file) { OpenOnHandle(file, kAllocBuf); }

RiffFile::~RiffFile() { Close(); }

bool RiffFile::OpenOnHandle(FileAccess& file, uint32_t /*flags: buffering is the file's own*/) {
    // Whatever was open is let go first, so a refused file leaves this object closed.
    Close();
    if (!file.IsOpen()) return false;
    fHandle = &file;
    fOverHandle = 1;
    return true;
}

bool RiffFile::Open(const Path& path, uint32_t flags) {
    Close();
    int32_t mode = FileAccess::kRead;
    // kCreate wins over the access bits, and write-only opens read-write as well. The low two bits
    // hold the access, so 0x1002 creates and 0x1 opens for reading and writing.
    if (flags & kCreate) {
        mode = FileAccess::kCreate;
    } else if ((flags & 3) == kWrite || (flags & 3) == kReadWrite) {
        mode = FileAccess::kReadWrite;
    }
    auto file = std::make_unique<FileAccess>();
    if (!file->Open(path, mode)) return false;
    fOwned = std::move(file);
    fHandle = fOwned.get();
    return true;
}

void RiffFile::Close() {
    // Destroys the file only if it was opened by path; a borrowed one is merely forgotten.
    fOwned.reset();
    fHandle = nullptr;
    fOverHandle = 0;
}

void RiffFile::Detach() { Close(); }

int32_t RiffFile::Read(void* buffer, int32_t count) {
    if (buffer == nullptr) return 0;
    if (!IsOpen() || count < 0) return -1;
    if (count == 0) return 0;
    uint32_t moved = 0;
    fHandle->Read(buffer, uint32_t(count), &moved);
    return int32_t(moved);
}

int32_t RiffFile::Write(const void* buffer, int32_t count) {
    if (buffer == nullptr) return 0;
    if (!IsOpen() || count < 0) return -1;
    if (count == 0) return 0;
    uint32_t moved = 0;
    // A write that fails partway reports the bytes it did move; -1 means that nothing was written.
    if (!fHandle->Write(buffer, uint32_t(count), &moved) && moved == 0) return -1;
    return int32_t(moved);
}

int32_t RiffFile::Seek(int32_t offset, int32_t origin) {
    if (!IsOpen()) return -1;
    int64_t base = 0;
    if (origin == kFromCurrent) {
        base = fHandle->Position();
    } else if (origin == kFromEnd) {
        base = fHandle->Size();
    }
    // The 64-bit sum cannot overflow, and the range check keeps the result clear of the -1 that
    // marks failure. In a 100-byte file, -8 from the end gives 92, while -101 is refused.
    const int64_t target = base + offset;
    if (target < 0 || target > INT32_MAX || !fHandle->SeekTo(uint32_t(target))) return -1;
    return int32_t(target);
}

bool RiffFile::Flush() {
    if (!IsOpen()) return false;
    fHandle->Flush();
    return true;
}

bool RiffFile::Descend(RiffChunkInfo* chunk, const RiffChunkInfo* parent, uint32_t flags) {
    if (chunk == nullptr || !IsOpen()) return false;
    // Kept because the walk moves the file's own position, which has to be put back when the
    // search fails.
    const uint32_t start = fHandle->Position();
    FileSource source(*fHandle);
    RiffReader reader(source, start);

    RiffReader::Find find = RiffReader::Find::Next;
    uint32_t wanted = 0;
    // If several find flags are set, kFindChunk goes before kFindRiff and kFindRiff before
    // kFindList.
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
    // The nearer of the parent's end and the file's end. A parent with data at 20 and size 100 in
    // a 90-byte file gives 90, so a child with data at 80 and size 12 is refused.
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
    // The caller's chunk is changed only from here on, so a failed search leaves it intact.
    // Clearing dwFlags makes a later Ascend skip the chunk without writing.
    chunk->ckid = found.id;
    chunk->cksize = found.size;
    chunk->fccType = HasFormType(found.id) ? found.formType : 0;
    chunk->dwDataOffset = uint32_t(found.dataOffset);
    chunk->dwFlags = 0;
    fHandle->SeekTo(uint32_t(reader.Position()));
    return true;
}

bool RiffFile::CreateChunk(RiffChunkInfo* chunk, uint32_t flags) {
    if (chunk == nullptr || !IsOpen()) return false;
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
    const uint32_t length = HasFormType(id) ? 12 : 8;
    const uint32_t at = fHandle->Position();
    if (!fHandle->Write(header, length)) return false;
    chunk->ckid = id;
    // The data starts at the form type, not after it, so the form type counts towards the size. A
    // LIST header written at 100 fills 100 to 111, with its size word at 104 and its data offset
    // at 108.
    chunk->dwDataOffset = at + 8;
    chunk->dwFlags = kDirty;
    return true;
}

bool RiffFile::Ascend(RiffChunkInfo* chunk) {
    if (chunk == nullptr || !IsOpen()) return false;
    if (chunk->dwFlags & kDirty) {
        // The current position is taken as the end of the data, so a caller that has seeked back
        // must return there first. With data at 108 and the position at 113, the size is 5, the
        // pad byte goes to 113 and the position ends at 114.
        const uint32_t end = fHandle->Position();
        if (end < chunk->dwDataOffset || chunk->dwDataOffset < 4) return false;
        const uint32_t size = end - chunk->dwDataOffset;
        if (size != chunk->cksize) {
            uint8_t word[4];
            WriteLe32(word, size);
            if (!fHandle->SeekTo(chunk->dwDataOffset - 4) || !fHandle->Write(word, 4)) return false;
            chunk->cksize = size;
        }
        if (size & 1) {
            const uint8_t pad = 0;
            // Writing the size word moved the position back into the header, so the pad byte needs
            // its own seek.
            if (!fHandle->SeekTo(end) || !fHandle->Write(&pad, 1)) return false;
        }
        // Once settled, a second Ascend no longer measures the chunk from wherever the position
        // happens to be.
        chunk->dwFlags &= ~kDirty;
    }
    const uint64_t next = uint64_t(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1);
    return next <= UINT32_MAX && fHandle->SeekTo(uint32_t(next));
}
