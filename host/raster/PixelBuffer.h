#pragma once

#include <cstdint>
#include <vector>

#include "host/PixelRect.h"

namespace kestro::host {

struct Frame;

// One colour as a Windows RGBQUAD read as a little-endian word: blue in bits
// 0-7, green 8-15, red 16-23 and the extra (alpha) byte in 24-31.
using Quad = uint32_t;

constexpr Quad MakeQuad(uint8_t red, uint8_t green, uint8_t blue, uint8_t extra = 0) {
    return Quad(blue) | Quad(green) << 8 | Quad(red) << 16 | Quad(extra) << 24;
}
constexpr uint8_t QuadBlue(Quad q) { return uint8_t(q); }
constexpr uint8_t QuadGreen(Quad q) { return uint8_t(q >> 8); }
constexpr uint8_t QuadRed(Quad q) { return uint8_t(q >> 16); }
constexpr uint8_t QuadExtra(Quad q) { return uint8_t(q >> 24); }

// Pixels in memory, in one of the engine's layout codes:
//    1-4   indexed through the palette, 1, 2, 4, 8 bits (most significant bits
//          first within a byte)
//    5-8   grey, 1, 2, 4, 8 bits (all bits set is white)
//    9, 11 16-bit 5-5-5 word, 10, 12 16-bit 5-6-5 word, machine byte order
//   13 bytes red, green, blue          14 bytes blue, green, red
//   15 bytes extra, red, green, blue   16 bytes extra, blue, green, red
//   17 bytes blue, green, red, extra   18 bytes red, green, blue, extra
// A buffer owns its memory, or borrows memory that someone else keeps alive.
// Coordinates are top-down; a bottom-up buffer stores row 0 last, as a DIB
// with a positive height does.
class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer& operator=(const PixelBuffer& other);
    // The moved-from buffer is left empty: it must not keep reaching the pixels
    // it gave away.
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;

    static int32_t BitsPerPixel(uint32_t layout);
    // The layout a display of that depth draws in: 1, 2, 4, 8, 16, 24 and 32
    // bits give 1, 2, 3, 4, 11, 14 and 17; anything else 0.
    static uint32_t LayoutForDeviceDepth(int32_t bitsPerPixel);
    // QuickDraw's pixel types: 1, 2, 4, 8 (indexed), 33, 34, 36, 40 (grey), 16,
    // 24, 32 (the classic layouts 9, 13, 15) and four-character codes, first
    // character in the high byte. Unknown layouts and types give 0.
    static uint32_t PixelTypeOfLayout(uint32_t layout);
    static uint32_t LayoutOfPixelType(uint32_t pixelType);
    // Bytes of one row of width pixels, padded to a multiple of align bytes.
    static int64_t RowBytesFor(uint32_t layout, int32_t width, int32_t align);

    // Owns new zeroed memory; false (and empty) for a bad layout, a negative
    // size or a size whose bytes would pass 1 GiB.
    bool Allocate(int32_t width, int32_t height, uint32_t layout, int32_t rowAlign = 4,
                  bool bottomUp = false);
    // Uses memory the caller owns: rowBytes per stored row, height rows.
    void Borrow(uint8_t* bytes, int32_t width, int32_t height, int32_t rowBytes, uint32_t layout,
                bool bottomUp = false);
    // Borrows the display's frame: 0x00RRGGBB words, so blue, green, red and a
    // spare byte in memory (layout 17).
    void BorrowFrame(Frame& frame);
    void Clear();

    bool IsEmpty() const { return fBytes == nullptr; }
    int32_t Width() const { return fWidth; }
    int32_t Height() const { return fHeight; }
    int32_t RowBytes() const { return fRowBytes; }
    uint32_t Layout() const { return fLayout; }
    int32_t Depth() const { return BitsPerPixel(fLayout); }
    bool BottomUp() const { return fBottomUp; }
    PixelRect Bounds() const { return {0, 0, fWidth, fHeight}; }
    uint8_t* Bytes() { return fBytes; }
    const uint8_t* Bytes() const { return fBytes; }
    size_t ByteCount() const { return size_t(fRowBytes) * size_t(fHeight); }
    // The stored memory of row y (top-down numbering).
    // Inline: the row loops of the fast paths call it once a row.
    uint8_t* Row(int32_t y) { return fBytes + int64_t{fRowBytes} * (fBottomUp ? fHeight - 1 - y : y); }
    const uint8_t* Row(int32_t y) const { return fBytes + int64_t{fRowBytes} * (fBottomUp ? fHeight - 1 - y : y); }

    // The colour table of an indexed layout.
    std::vector<Quad>& Palette() { return fPalette; }
    const std::vector<Quad>& Palette() const { return fPalette; }

    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < fWidth && y < fHeight; }
    // The stored value of a pixel: an index, a grey level, a 16-bit word or the
    // pixel's bytes packed first-byte-highest (13, 14: 24 bits; 15-18: 32 bits).
    // Outside the buffer: 0 and nothing written.
    uint32_t GetRaw(int32_t x, int32_t y) const;
    void SetRaw(int32_t x, int32_t y, uint32_t value);
    // The pixel as a colour. 5- and 6-bit components widen as c*8 and c*4, with
    // full scale reading 255; indexed pixels read their palette entry (black
    // past its end); the extra byte is the pixel's own only in 32-bit layouts.
    Quad GetColor(int32_t x, int32_t y) const;
    // Stores a colour: components narrow by shifting, indexed layouts take the
    // nearest palette entry, grey layouts the mean of red, green and blue.
    void SetColor(int32_t x, int32_t y, Quad color);
    // The raw value SetColor would store for a colour, and the colour a raw value reads as.
    uint32_t Encode(Quad color) const;
    Quad Decode(uint32_t raw) const;

private:
    std::vector<uint8_t> fOwned;
    uint8_t* fBytes = nullptr;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    int32_t fRowBytes = 0;
    uint32_t fLayout = 0;
    bool fBottomUp = false;
    std::vector<Quad> fPalette;
};

}  // namespace kestro::host
