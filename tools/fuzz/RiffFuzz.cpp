// Reads the fuzzer's bytes as a RIFF file and walks every chunk, nested ones
// included, then writes what it found into a new file with the chunk writer and
// walks that. Whatever the bytes, this must end without a crash, a leak or
// undefined behaviour, and what was read must hold:
//   - every chunk found lies whole inside the file and its whole data reads;
//   - each step of a walk moves forward, so it ends;
//   - the copy walks to the same chunks, with the same data;
//   - a walk that reads each chunk's data through a small buffer, advancing it
//     across chunk boundaries, finds the same chunks and data, and so does a
//     plain read of the whole file through that buffer.
// A broken rule aborts, so that the fuzzer keeps the input.
//
// With KESTRO_RIFF_SEEDS set to a folder, the program writes its seed files
// there with the chunk writer and ends, so that the seeds are our own files.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/RiffFile.h"
#include "objectdb/file/MemoryFile.h"
#include "platform/FileAccess.h"
#include "tools/fuzz/MemoryEnvironment.h"

namespace {

using fuzz::Check;
using fuzz::WriteSeed;

struct Found {
    int depth;
    uint32_t id;
    uint32_t formType;
    std::vector<uint8_t> data;  // chunks without a form type only

    bool operator==(const Found&) const = default;
};

bool HasFormType(uint32_t id) { return id == RiffFile::FourCC("RIFF") || id == RiffFile::FourCC("LIST"); }

// Reads count bytes from the position through the buffer; every one of them
// must be there.
void ReadBuffered(RiffFile& riff, uint8_t* out, size_t count) {
    MMIOINFO info;
    Check(riff.GetInfo(&info) == 0);
    size_t got = 0;
    while (got < count) {
        if (info.pchNext == info.pchEndRead) {
            Check(riff.Advance(&info, RiffFile::kRead) == 0);
            Check(info.pchEndRead > info.pchNext && info.pchEndRead <= info.pchBuffer + info.cchBuffer);
        }
        const size_t take = std::min(count - got, size_t(info.pchEndRead - info.pchNext));
        std::memcpy(out + got, info.pchNext, take);
        got += take;
        info.pchNext += take;
    }
    Check(riff.SetInfo(&info) == 0);
}

void Walk(RiffFile& riff, const RiffChunkInfo* parent, int depth, uint32_t size, std::vector<Found>& found,
          bool buffered) {
    int32_t position = riff.Seek(0, RiffFile::kFromCurrent);
    RiffChunkInfo chunk;
    while (riff.Descend(&chunk, parent, 0)) {
        Check(uint64_t(chunk.dwDataOffset) + chunk.cksize <= size);
        Check(int64_t(chunk.dwDataOffset) > position);
        Found entry{depth, chunk.ckid, chunk.fccType, {}};
        if (HasFormType(chunk.ckid)) {
            found.push_back(entry);
            Walk(riff, &chunk, depth + 1, size, found, buffered);
        } else if (buffered) {
            entry.data.resize(chunk.cksize);
            ReadBuffered(riff, entry.data.data(), chunk.cksize);
            found.push_back(std::move(entry));
        } else {
            entry.data.resize(chunk.cksize);
            Check(riff.Read(entry.data.data(), int32_t(chunk.cksize)) == int32_t(chunk.cksize));
            found.push_back(std::move(entry));
        }
        if (!riff.Ascend(&chunk)) break;
        const int32_t next = riff.Seek(0, RiffFile::kFromCurrent);
        Check(next > position);
        position = next;
    }
}

// With a buffer length, the walk reads through a buffer that long.
std::vector<Found> WalkBytes(std::vector<uint8_t> bytes, int32_t bufferLength = 0) {
    const auto size = uint32_t(bytes.size());
    MemoryFile file(std::make_shared<MemoryFileData>(std::move(bytes)), false);
    FileAccess access(&file, false);
    RiffFile riff(access);
    Check(riff.SetBuffer(nullptr, bufferLength, 0) == 0);
    std::vector<Found> found;
    Walk(riff, nullptr, 0, size, found, bufferLength > 0);
    return found;
}

// The whole file read through a buffer, advancing until the end answers.
void ReadAllBuffered(const std::vector<uint8_t>& bytes, int32_t bufferLength) {
    MemoryFile file(std::make_shared<MemoryFileData>(bytes), false);
    FileAccess access(&file, false);
    RiffFile riff(access);
    Check(riff.SetBuffer(nullptr, bufferLength, 0) == 0);
    std::vector<uint8_t> read;
    MMIOINFO info;
    uint32_t error = 0;
    while ((error = riff.Advance(&info, RiffFile::kRead)) == 0) {
        Check(info.pchEndRead > info.pchNext && read.size() < bytes.size());
        read.insert(read.end(), info.pchNext, info.pchEndRead);
        info.pchNext = info.pchEndRead;
    }
    Check(error == RiffFile::kErrCannotRead && info.pchNext == info.pchEndRead);
    Check(read == bytes);
}

// Writes the chunks from `at` on that lie at `depth`, and the ones nested in
// them; answers the first entry not written.
size_t WriteChunks(RiffFile& riff, const std::vector<Found>& found, size_t at, int depth) {
    while (at < found.size() && found[at].depth == depth) {
        const Found& entry = found[at];
        RiffChunkInfo chunk{entry.id, 0, entry.formType};
        const uint32_t flags = entry.id == RiffFile::FourCC("RIFF")   ? RiffFile::kCreateRiff
                               : entry.id == RiffFile::FourCC("LIST") ? RiffFile::kCreateList
                                                                      : 0;
        Check(riff.CreateChunk(&chunk, flags));
        ++at;
        if (HasFormType(entry.id)) {
            at = WriteChunks(riff, found, at, depth + 1);
        } else if (!entry.data.empty()) {
            Check(riff.Write(entry.data.data(), int32_t(entry.data.size())) == int32_t(entry.data.size()));
        }
        Check(riff.Ascend(&chunk));
    }
    return at;
}

std::vector<uint8_t> Written(const std::vector<Found>& found) {
    auto data = std::make_shared<MemoryFileData>();
    MemoryFile file(data, true);
    FileAccess access(&file, false);
    RiffFile riff(access);
    Check(WriteChunks(riff, found, 0, 0) == found.size());
    return data->fBytes;
}

Found Leaf(int depth, const char (&id)[5], const std::string& data) {
    return {depth, RiffFile::FourCC(id), 0, std::vector<uint8_t>(data.begin(), data.end())};
}

Found Form(int depth, const char (&id)[5], const char (&type)[5]) {
    return {depth, RiffFile::FourCC(id), RiffFile::FourCC(type), {}};
}

void WriteSeeds(const std::string& folder) {
    struct Seed {
        const char* name;
        std::vector<Found> chunks;
    };
    const Seed seeds[] = {
        {"palette", {Form(0, "RIFF", "PAL "), Leaf(1, "data", std::string("\0\x03\x02\0\x01\x02\x03\0\x04\x05\x06\0", 12))}},
        {"nested",
         {Form(0, "RIFF", "TEST"), Form(1, "LIST", "INFO"), Leaf(2, "name", "odd"), Leaf(2, "data", "abcd"),
          Leaf(1, "tail", "zz")}},
        {"two-forms", {Form(0, "RIFF", "ONE "), Leaf(1, "a   ", "1"), Form(0, "RIFF", "TWO "), Leaf(1, "b   ", "")}},
    };
    for (const Seed& seed : seeds) {
        const std::vector<uint8_t> bytes = Written(seed.chunks);
        WriteSeed(folder + "/" + seed.name + ".riff", bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("KESTRO_RIFF_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const std::vector<Found> found = WalkBytes(bytes);
    Check(WalkBytes(Written(found)) == found);
    // A buffer of 1 to 16 bytes, so that reads cross chunk boundaries often.
    const int32_t bufferLength = size > 0 ? int32_t(data[0] % 16) + 1 : 1;
    Check(WalkBytes(bytes, bufferLength) == found);
    ReadAllBuffered(bytes, bufferLength);
    return 0;
}
