#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Bytes.h"
#include "core/Color.h"
#include "core/PixelFormat.h"
#include "core/Rect.h"

class LogicalPalette;
class Palette;

// The description a device-independent bitmap carries in front of its pixels,
// in one heap block laid out as in a BMP file (little-endian):
//
//   offset size field
//     0     4   biSize, 40
//     4     4   biWidth
//     8     4   biHeight: positive rows bottom-up, negative top-down
//    12     2   biPlanes, 1
//    14     2   biBitCount
//    16     4   biCompression: 0 plain, 3 bit-field masks
//    20     4   biSizeImage
//    24     4   biXPelsPerMeter
//    28     4   biYPelsPerMeter
//    32     4   biClrUsed
//    36     4   biClrImportant
//    40    12   red, green, blue masks: only with compression 3 at 16 or 32 bits
//  40/52  4 each colour table, one Color (blue, green, red, reserved) per entry
//
// (1) fBlock is null or holds fBlockSize bytes, at least the 40 of the header.
// (2) Whatever header a DibInfo holds, the masks and colour table its header
//     announces lie inside the block: a header announcing more entries than
//     were stored gets its block grown, the new entries zero, so that nothing
//     reading the table runs past the block.
// Headers given as raw pointers come from outside (files, resources): every
// size derived from one is computed without overflow, and a size that does not
// fit 32 bits reads as 0.
class DibInfo {
public:
    static constexpr uint32_t kHeaderBytes = 40;
    static constexpr uint32_t kMaskBytes = 12;
    static constexpr uint32_t kPlain = 0;      // BI_RGB
    static constexpr uint32_t kBitFields = 3;  // BI_BITFIELDS
    static constexpr uint32_t kMaxColors = 256;

    // Mask kinds.
    static constexpr uint32_t kMask555 = 0;
    static constexpr uint32_t kMask565 = 1;
    static constexpr uint32_t kMaskBgr32 = 2;  // 32 bits, masks 0xFF0000, 0xFF00, 0xFF
    static constexpr uint32_t kMaskOther = 3;
    static constexpr uint32_t kMaskPlain = 4;  // the layout a depth has without masks

    // What a raw header gives a new DibInfo.
    enum class Take { SizeAndDepth, Whole };

    // A blank header in a block of 44 bytes.
    DibInfo();
    // No block at all.
    static DibInfo None();
    DibInfo(const uint8_t* header, Take take);
    DibInfo(const Rect& size, PixelDepth depth, const Color* colors = nullptr, uint32_t count = 0);
    DibInfo(const Rect& size, PixelDepth depth, const LogicalPalette& palette);
    // At a resolved depth of 8 the palette's entries become the colour table;
    // at other depths the palette is not looked at.
    DibInfo(const Rect& size, PixelDepth depth, const Palette& palette);
    DibInfo(const DibInfo& other);
    DibInfo& operator=(const DibInfo& other);
    virtual ~DibInfo();

    bool Reserve(uint32_t bytes);
    // A 12-byte core header: 16-bit width, height, planes and bit count after
    // the size.
    bool AssignCoreHeader(const uint8_t* core);
    bool AssignSizeAndDepth(const uint8_t* header);
    bool AssignHeader(const uint8_t* header);
    bool Build(const Rect& size, PixelDepth request, const Color* colors, uint32_t count, uint32_t maskKind);
    bool SetMasks(int32_t depth, uint32_t mode, uint32_t maskKind);
    bool Normalize(uint32_t maskKind);
    bool ConvertDepth(PixelDepth request);
    // A copy of source whose colour table holds the 16-bit indices 0, 1, 2 …
    // of a DIB_PAL_COLORS header, one per colour of its depth.
    bool ToPaletteIndices(const DibInfo& source);
    void ResetHeader();
    void Free();
    // Copies count colours into the table, after the masks when there are any;
    // false when the header's table has room for fewer.
    bool SetColors(const Color* colors, uint32_t count);
    // After raw bytes were written into the block: grows it to hold what its
    // header announces (rule 2). False without a block or when the header
    // announces an impossible size.
    bool Fit();

    bool IsValid() const { return fBlock != nullptr; }
    uint32_t BlockSize() const { return fBlockSize; }
    uint8_t* Header() { return fBlock; }
    const uint8_t* Header() const { return fBlock; }
    Color* ColorTable();
    const Color* ColorTable() const;
    int32_t Width() const { return Width(fBlock); }
    int32_t Height() const { return Height(fBlock); }
    int32_t Depth() const { return Depth(fBlock); }
    uint32_t Compression() const { return Compression(fBlock); }
    uint32_t ColorCount() const { return ColorCount(fBlock); }
    uint32_t MaskBytes() const { return MaskBytes(fBlock); }
    uint32_t HeaderSize() const { return HeaderSize(fBlock); }
    uint32_t RowBytes() const { return RowBytes(fBlock); }
    uint32_t ImageSize() const { return ImageSize(fBlock); }
    uint32_t ComputedImageSize() const { return ComputedImageSize(fBlock); }
    uint32_t TotalSize() const { return TotalSize(fBlock); }
    Rect Bounds() const { return Bounds(fBlock); }
    bool IsBottomUp() const { return IsBottomUp(fBlock); }
    uint32_t MaskKind() const { return MaskKind(fBlock); }
    // The pixels of a packed DIB: the header pointer plus the header size.
    uint8_t* PixelAddress() { return fBlock ? fBlock + HeaderSize() : nullptr; }

    // The same answers for a raw header (null gives 0, or bottom-up).
    static int32_t Width(const uint8_t* header);
    static int32_t Height(const uint8_t* header);  // absolute
    static int32_t Depth(const uint8_t* header);
    static uint32_t Compression(const uint8_t* header);
    static uint32_t ColorCount(const uint8_t* header);
    static uint32_t MaskBytes(const uint8_t* header);
    static uint32_t HeaderSize(const uint8_t* header);
    static uint32_t RowBytes(const uint8_t* header);
    static uint32_t ImageSize(const uint8_t* header);
    static uint32_t ComputedImageSize(const uint8_t* header);
    static uint32_t TotalSize(const uint8_t* header);
    static Rect Bounds(const uint8_t* header);
    static bool IsBottomUp(const uint8_t* header);
    static uint32_t MaskKind(const uint8_t* header);
    static uint32_t RowBytesFor(int64_t width, int32_t depth);

    // The built-in colour table of a depth (1, 4 or 8 bits), or null.
    static const Color* DefaultColors(int32_t depth);

    // Little-endian fields of the layouts this code reads and writes.
    static uint16_t Read16(const uint8_t* at) { return ReadLe16(at); }
    static uint32_t Read32(const uint8_t* at) { return ReadLe32(at); }
    static void Write16(uint8_t* at, uint32_t value) { WriteLe16(at, uint16_t(value)); }
    static void Write32(uint8_t* at, uint32_t value) { WriteLe32(at, value); }

private:
    struct NoBlock {};
    explicit DibInfo(NoBlock) {}

    uint8_t* fBlock = nullptr;
    uint32_t fBlockSize = 0;
};
