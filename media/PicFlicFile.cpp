/*
 * Reads and writes a file made of a header, a table of frame ends, a table of frame times and then
 * the pictures one after another. Readers go through ReadIndex, which checks the tables and keeps
 * them in boundaries and frameTimes while indexRead is set. Methods that change the index clear
 * indexRead first, so the next reader loads it again. When a file is written, WriteIndex must lay
 * down the empty tables before AppendFrame can fill them in order.
 */
#include "media/PicFlicFile.h"

#include <cstddef>
#include <limits>

#include "core/Bytes.h"
#include "graphics/PictureSurface.h"
#include "host/MovableMemory.h"
#include "host/quickdraw/Picture.h"
#include "host/quickdraw/PictWriter.h"
#include "platform/GlobalMemory.h"

namespace {

constexpr int64_t kLargestOffset = std::numeric_limits<int32_t>::max();
// A picture's size word and frame: anything shorter cannot be drawn.
constexpr uint32_t kSmallestPicture = 10;

}  // namespace

PicFlicFile::~PicFlicFile() { Close(); }

void PicFlicFile::Forget() {
    frameCount = 0;
    indexRead = 0;
    boundaries.clear();
    frameTimes.clear();
}

bool PicFlicFile::Reopen(const Path& path, int32_t mode) {
    Close();
    if (!file.Open(path, mode)) return false;
    openMode = mode;
    // In other modes the index is not needed yet, so a new file can be opened before WriteIndex
    // has run. A file opened for reading with a bad index is closed again.
    if (mode != FileAccess::kRead) return true;
    if (ReadIndex()) return true;
    Close();
    return false;
}

int32_t PicFlicFile::Close() {
    file.Close();
    Forget();
    openMode = 0;
    return 0;
}

bool PicFlicFile::ReadIndex() {
    if (indexRead != 0) return true;
    if (!IsOpen()) return false;
    Forget();
    const int64_t size = file.Size();
    uint8_t header[kHeaderSize];
    if (!file.ReadAt(header, kHeaderSize, 0)) return false;
    if (ReadLe32(header) != kTag) return false;
    const uint32_t count = ReadLe32(header + 4);
    // Checked before anything is allocated: the index must fit in the file.
    if (count > uint64_t(size - kHeaderSize) / 8) return false;
    const int64_t dataStart = IndexSize(int32_t(count));
    if (ReadLe32(header + 8) != uint64_t(dataStart)) return false;

    std::vector<uint8_t> words(size_t(count) * 8);
    if (count != 0 && !file.ReadAt(words.data(), uint32_t(words.size()), kHeaderSize)) return false;
    // One more entry than frames: frame i runs from entry i to entry i + 1, and the first entry is
    // the start of the data.
    std::vector<int32_t> readBoundaries(size_t(count) + 1);
    readBoundaries[0] = int32_t(dataStart);
    int64_t previous = dataStart;
    bool written = true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t end = ReadLe32(&words[size_t(i) * 4]);
        // An end of 0 marks a frame not yet written, and after it no written frame may follow.
        // Ends of 500, 900, 0 pass; 500, 0, 900 and 900, 500 are refused.
        if (end == 0) {
            written = false;
        } else if (!written || end < previous || end > size) {
            return false;
        } else {
            previous = end;
        }
        readBoundaries[size_t(i) + 1] = int32_t(end);
    }
    std::vector<Milliseconds> readTimes(count);
    for (uint32_t i = 0; i < count; ++i) readTimes[i] = Milliseconds(ReadLe32(&words[(size_t(count) + i) * 4]));

    // The members are filled after the last check, so a refused index leaves the empty state set
    // by Forget.
    boundaries = std::move(readBoundaries);
    frameTimes = std::move(readTimes);
    frameCount = int32_t(count);
    indexRead = 1;
    return true;
}

int32_t PicFlicFile::FrameCount() {
    if (!IsOpen()) return 0;
    // The result can be ignored: a failed read leaves frameCount at 0.
    ReadIndex();
    return frameCount;
}

Milliseconds PicFlicFile::FrameTime(int32_t index) {
    if (!ReadIndex() || index < 0 || index >= frameCount) return Milliseconds(0);
    return frameTimes[size_t(index)];
}

SurfaceRef PicFlicFile::FramePicture(int32_t index) {
    if (!ReadIndex() || index < 0 || index >= frameCount) return SurfaceRef();
    const int32_t start = boundaries[size_t(index)];
    const int32_t end = boundaries[size_t(index) + 1];
    // Tested before the length is used, since subtracting a start from 0 would give a huge
    // unsigned length.
    if (end == 0) return SurfaceRef();
    const auto length = uint32_t(end - start);
    if (length < kSmallestPicture) return SurfaceRef();
    // Read into a media handle under its lock, so that a frame whose memory
    // cannot be had is refused, not thrown; the picture then takes the
    // handle's bytes over without a copy.
    QuickTimeHandle handle = NewQuickTimeHandle(length, 0, 0);
    if (handle == nullptr) return SurfaceRef();
    bool read = false;
    {
        // The inner block releases the lock before the handle's bytes are taken over.
        HandleLock lock(handle, 0);
        read = file.ReadAt(lock.Bytes(), length, uint32_t(start));
    }
    // The bytes are taken over even after a failed read, so the delete below covers both failures.
    auto* picture = new kestro::host::Picture{kestro::host::TakeMediaHandleBytes(handle)};
    if (!read || !kestro::host::MovePictFrameToOrigin(picture->bytes)) {
        delete picture;
        return SurfaceRef();
    }
    return SurfaceRef(new PictureSurface(picture, 0, 1));
}

// Appends frames first to last, both included, to target; a last of -1 means the final frame. If a
// frame cannot be read, those appended before it stay in target.
bool PicFlicFile::ReadFrames(PictureSequence& target, int32_t first, int32_t last) {
    if (!IsOpen() || !ReadIndex()) return false;
    if (first < 0 || first >= frameCount) return false;
    if (last == -1) last = frameCount - 1;
    if (last >= frameCount) return false;
    for (int32_t i = first; i <= last; ++i) {
        SurfaceRef picture = FramePicture(i);
        if (!picture.IsValid()) return false;
        target.pictures.push_back(picture);
        target.times.push_back(FrameTime(i));
    }
    return true;
}

int32_t PicFlicFile::DataSize() {
    if (!IsOpen()) return 0;
    const int64_t data = int64_t(file.Size()) - IndexSize(frameCount);
    return data > 0 ? int32_t(data > kLargestOffset ? kLargestOffset : data) : 0;
}

SafeString PicFlicFile::Tag() { return SafeString("PFF "); }

bool PicFlicFile::WriteWord(uint32_t offset, uint32_t value) {
    uint8_t bytes[kWordSize];
    WriteLe32(bytes, value);
    return file.SeekTo(offset) && file.Write(bytes, kWordSize);
}

bool PicFlicFile::WriteIndex(int32_t count) {
    if (!IsOpen()) return false;
    if (count < 0 || count > (kLargestOffset - kHeaderSize) / 8) return false;
    indexRead = 0;
    // Zero-filled tables mean that the frames all start out as not written.
    std::vector<uint8_t> index(size_t(IndexSize(count)), 0);
    WriteLe32(&index[0], kTag);
    WriteLe32(&index[4], uint32_t(count));
    WriteLe32(&index[8], uint32_t(IndexSize(count)));
    return file.SeekTo(0) && file.Write(index.data(), uint32_t(index.size()));
}

bool PicFlicFile::AppendFrame(const SurfaceRef& picture, const Milliseconds& time) {
    if (!IsOpen()) return false;
    const auto* surface = dynamic_cast<const PictureSurface*>(picture.GetSurface());
    if (surface == nullptr || surface->IsValid() == 0) return false;
    // Forces the tables to be read from the file again, so the slot is chosen by what is stored
    // there.
    indexRead = 0;
    if (!ReadIndex()) return false;

    // Finds the first slot whose end is 0. With ends 500, 900, 0, 0 that is slot 2, and its
    // picture starts at 900.
    int32_t unwritten = 0;
    while (unwritten < frameCount && boundaries[size_t(unwritten) + 1] != 0) ++unwritten;
    if (unwritten == frameCount) {
        file.SeekToEnd();
        return surface->SavePicture(file);
    }
    const int64_t start = boundaries[size_t(unwritten)];
    const int64_t end = start + surface->DataSize();
    // The end is recorded in a signed word; 0 would read as not written.
    if (end > kLargestOffset || end == start) return false;
    // The picture is saved before its end is recorded, so a failed save leaves the slot marked as
    // not written.
    if (!file.SeekTo(uint32_t(start)) || !surface->SavePicture(file)) return false;
    const int32_t count = frameCount;
    indexRead = 0;
    // The times follow the whole table of ends: with 4 frames, slot 2 has its end 8 bytes after
    // the header and its time 24 bytes after it.
    const bool recorded = WriteWord(uint32_t(kHeaderSize + 4 * unwritten), uint32_t(end)) &&
                          WriteWord(uint32_t(kHeaderSize + 4 * (count + unwritten)), time.Value());
    file.SeekToEnd();
    return recorded;
}

bool PicFlicFile::SetFrameTime(int32_t index, const Milliseconds& time) {
    if (!ReadIndex() || index < 0 || index >= frameCount) return false;
    const int32_t count = frameCount;
    // The time held in frameTimes is about to be outdated, so the next reader must load the index
    // again.
    indexRead = 0;
    return WriteWord(uint32_t(kHeaderSize + 4 * (count + index)), time.Value());
}

bool PicFlicFile::WriteAll(const PictureSequence& sequence) {
    if (sequence.pictures.size() != sequence.times.size() ||
        sequence.pictures.size() > size_t((kLargestOffset - kHeaderSize) / 8)) {
        return false;
    }
    // The index comes first because AppendFrame looks for a free slot in it. A failure in the loop
    // leaves the frames already written in the file.
    if (!WriteIndex(int32_t(sequence.pictures.size()))) return false;
    for (size_t i = 0; i < sequence.pictures.size(); ++i) {
        if (!AppendFrame(sequence.pictures[i], sequence.times[i])) return false;
    }
    return true;
}
