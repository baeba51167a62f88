#pragma once

// Picture-flic files: a short animation as numbered pictures, each with its
// display time. All numbers are 32-bit little-endian, offsets from the start:
//
//   offset      size  field
//   0           4     tag "PFF "
//   4           4     frame count N
//   8           4     start of frame 0's data: always 12 + 8 N, the end of the index
//   12          4 N   end of frame i's data (the start of frame i + 1); 0 while
//                     frame i is not yet written
//   12 + 4 N    4 N   display time of frame i in milliseconds
//   12 + 8 N    ...   the frames' picture data, back to back in index order
//
// So the words from offset 8 on are N + 1 boundaries, and frame i runs from
// boundary i up to boundary i + 1.
// (1) The index is read whole before anything is taken from it, and a file
//     whose index could lead a read outside the file is refused: a wrong tag,
//     an index longer than the file, a first boundary other than the index's
//     end, boundaries that go backwards or past the end of the file, or a
//     written frame after one that is not.
// (2) indexRead is cleared by every write, so the next reader sees the index
//     as the file now holds it.
// (3) A frame is written where the index says it starts, never at a position
//     left over from an earlier read or write.

#include <cstdint>
#include <vector>

#include "core/Milliseconds.h"
#include "core/Path.h"
#include "core/String.h"
#include "core/SurfaceRef.h"
#include "platform/FileAccess.h"

// Pictures and their display times, side by side: what a file is written
// from and what its frames are read into.
struct PictureSequence {
    std::vector<SurfaceRef> pictures;
    std::vector<Milliseconds> times;
};

class PicFlicFile {
public:
    static constexpr uint32_t kTag = 0x20464650;  // "PFF " as the little-endian word
    static constexpr int32_t kHeaderSize = 12;
    static constexpr int32_t kWordSize = 4;

    PicFlicFile() = default;
    virtual ~PicFlicFile();
    PicFlicFile(const PicFlicFile&) = delete;
    PicFlicFile& operator=(const PicFlicFile&) = delete;

    // Closes, then opens the path in a FileAccess mode. Read-only (0) reads the
    // index at once and answers whether it is sound; other modes answer true.
    bool Reopen(const Path& path, int32_t mode);
    int32_t Close();
    bool IsOpen() const { return file.IsOpen(); }

    // False for a closed file or an index that is not sound (see (1)); the
    // lists are then empty and the frame count 0.
    bool ReadIndex();
    int32_t FrameCount();
    // 0 for a frame outside the file.
    Milliseconds FrameTime(int32_t index);
    // The frame as a picture surface; empty for a closed file, a frame outside
    // the file or not yet written, bytes that do not hold a picture, or when
    // the memory for them cannot be had.
    SurfaceRef FramePicture(int32_t index);
    // Appends frames first..last (last -1: the last frame) to target. False for
    // a closed file or a range outside the file, or at the first frame that
    // cannot be read; frames appended before it stay. last < first appends
    // nothing and answers true.
    bool ReadFrames(PictureSequence& target, int32_t first, int32_t last);
    // The bytes after the index; the index counted at the frame count read so far.
    int32_t DataSize();
    static constexpr int32_t IndexSize(int32_t count) { return 8 * count + kHeaderSize; }
    static constexpr int32_t IndexWordSize() { return kWordSize; }
    static SafeString Tag();

    // The tag, count, first boundary and count zero boundaries and times; the
    // file position is then the start of the frame data.
    bool WriteIndex(int32_t count);
    // Writes the picture (a picture surface) as the first frame not yet
    // written, and records its end and time. When every frame is written (or
    // there are none) the picture goes to the end of the file and nothing is
    // recorded. False for a closed file, an index that is not sound or a
    // picture that cannot write itself.
    bool AppendFrame(const SurfaceRef& picture, const Milliseconds& time);
    bool SetFrameTime(int32_t index, const Milliseconds& time);
    // WriteIndex with the number of pictures, then AppendFrame for each picture
    // and time; false at the first failure.
    bool WriteAll(const PictureSequence& sequence);

private:
    void Forget();
    bool WriteWord(uint32_t offset, uint32_t value);

    FileAccess file;
    int32_t frameCount = 0;
    int32_t indexRead = 0;
    int32_t openMode = 0;
    std::vector<int32_t> boundaries;
    std::vector<Milliseconds> frameTimes;
};
