#pragma once

#include <cstdint>
#include <memory>

#include "core/Path.h"

class DibInfo;
class FileAccess;

namespace kestro::host {
class File;
}

// Reads Windows bitmap files (little-endian):
//
//   offset size  field
//     0     2    "BM"
//     2     4    bfSize, the file's size
//     6     4    reserved
//    10     4    bfOffBits, where the pixels begin
//    14    40    a Windows info header (first word 40), or
//    14    12    an OS/2 core header: size, 16-bit width, height, planes, bit count
//    54   4 each colour table after an info header (blue, green, red, reserved);
//                the three masks of a 16- or 32-bit bit-field image come first
//                and count as three entries
//    26   3 each colour table after a core header (blue, green, red)
//  bfOffBits     the pixels, up to bfSize
//
// A core header is handed out converted to a 40-byte info header, so that
// everything after the reader sees one layout.
// (1) The counts are those of the last file that passed every check of Open:
//     they describe bytes that file claims to hold, the pixel offset lies
//     inside it, and the colour table has at most 256 colours and three masks.
//     A file that fails a check stays open, with the counts unchanged.
// (2) Open and OpenHandle close the file held before, even when they fail.
class BmpFile {
public:
    static constexpr uint32_t kFileHeaderBytes = 14;
    static constexpr uint32_t kInfoHeaderBytes = 40;
    static constexpr uint32_t kCoreHeaderBytes = 12;

    static constexpr uint32_t kInfoHeader = 0;
    static constexpr uint32_t kCoreHeader = 1;
    static constexpr uint32_t kNothingRead = 2;

    BmpFile();
    virtual ~BmpFile();
    BmpFile(const BmpFile&) = delete;
    BmpFile& operator=(const BmpFile&) = delete;

    bool Open(const Path& path, int32_t mode);
    // Reads a file that is already open; the caller keeps it and keeps it open
    // while this object reads it.
    bool OpenHandle(kestro::host::File* handle);
    void Close();
    bool IsOpen() const;

    // The colour-table entries of a raw info header (masks counted).
    static uint32_t ColorCount(const uint8_t* header);
    // A header that is not an info header: a non-null header whose first word
    // is not 40.
    static bool IsCoreHeader(const uint8_t* header);

    uint32_t HeaderKind() const { return fHeaderKind; }
    uint32_t ColorCount() const { return fColorCount; }
    uint32_t HeaderBytes() const { return kInfoHeaderBytes + ColorBytes(); }
    uint32_t ColorBytes() const { return 4 * fColorCount; }
    uint32_t PixelBytes() const { return fPixelBytes; }
    uint32_t PixelOffset() const { return fPixelOffset; }
    // The size of a packed DIB of the whole image: header, colours, pixels.
    uint64_t TotalBytes() const { return uint64_t(HeaderBytes()) + fPixelBytes; }

    bool ReadFileHeader(uint8_t* destination);
    // 40 bytes: the info header, or the core header converted.
    bool ReadHeader(uint8_t* destination);
    // ColorBytes() bytes, as BMP colour-table entries (blue, green, red, 0).
    bool ReadColors(uint8_t* destination);
    // HeaderBytes() bytes: the header, then the colours.
    bool ReadHeaderAndColors(uint8_t* destination);
    // Into a DibInfo, whose block grows to hold whatever table its header announces.
    bool ReadInfo(DibInfo& info);
    bool ReadPixels(uint8_t* buffer);
    bool ReadPixels(uint8_t* buffer, uint32_t count);
    // TotalBytes() bytes: header, colours, pixels.
    bool ReadAll(uint8_t* destination);
    void Reset();

private:
    bool Check();

    std::unique_ptr<FileAccess> fFile;
    uint32_t fHeaderKind = kNothingRead;
    uint32_t fColorCount = 0;
    uint32_t fPixelOffset = 0;
    uint32_t fPixelBytes = 0;
};
