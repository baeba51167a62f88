/*
 * Gives pixel memory in any of the layouts one set of coordinates and one colour type. GetRaw and
 * SetRaw find a pixel's bits and move them as a plain number; Decode and Encode turn that number
 * into a Quad and back, so GetColor and SetColor only chain the two steps. Pixel access goes
 * through fBytes, which points either into fOwned or at borrowed memory, and null means empty.
 * Allocate, Borrow and copying start with Clear, so nothing of the former pixels or palette
 * remains.
 */
#include "host/raster/PixelBuffer.h"

#include <cstring>
#include <limits>

#include "host/Display.h"
#include <utility>

namespace kestro::host {
namespace {

// Applied to a single row as well as to the whole buffer, so the row size also fits the 32-bit
// fRowBytes.
constexpr int64_t kMaxBytes = int64_t{1} << 30;

// The casts through uint8_t keep a negative char from spreading sign bits over the higher bytes.
constexpr uint32_t Code(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 |
           uint32_t(uint8_t(d));
}

// Pixel types by layout; the index is the layout.
constexpr uint32_t kPixelTypes[] = {
    0,  1,  2,  4,  8,  33, 34, 36, 40, 16, Code('B', '5', '6', '5'), Code('L', '5', '5', '5'),
    Code('L', '5', '6', '5'), 24, Code('2', '4', 'B', 'G'), 32, Code('A', 'B', 'G', 'R'),
    Code('B', 'G', 'R', 'A'), Code('R', 'G', 'B', 'A'),
};
// Counts the unused entry for layout 0, so valid layouts run from 1 to kLayoutCount - 1.
constexpr uint32_t kLayoutCount = sizeof(kPixelTypes) / sizeof(kPixelTypes[0]);

// Multiplying alone would end at 248, so 31 is lifted to 255; 30 stays 240. Shifting right by 3 in
// Encode gives back the same component in each case.
uint8_t Expand5(uint32_t c) { return c == 31 ? 255 : uint8_t(c * 8); }
uint8_t Expand6(uint32_t c) { return c == 63 ? 255 : uint8_t(c * 4); }

}  // namespace

PixelBuffer::PixelBuffer(const PixelBuffer& other) { *this = other; }

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) {
    // Without this test Clear would wipe the source before it is copied.
    if (this == &other) return *this;
    // A copy always owns its pixels, even when the buffer it copies borrowed them.
    Clear();
    if (other.fBytes != nullptr) {
        // +1 as in Allocate: a copy of a buffer of no pixels still has memory.
        fOwned.assign(other.ByteCount() + 1, 0);
        // Copies stored rows as they lie, padding included, which is why row bytes and direction
        // are taken over unchanged below.
        std::memcpy(fOwned.data(), other.fBytes, other.ByteCount());
        fBytes = fOwned.data();
    }
    fWidth = other.fWidth;
    fHeight = other.fHeight;
    fRowBytes = other.fRowBytes;
    fLayout = other.fLayout;
    fBottomUp = other.fBottomUp;
    fPalette = other.fPalette;
    return *this;
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept { *this = std::move(other); }

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this == &other) return *this;
    fOwned = std::move(other.fOwned);
    // Moving the vector hands over its memory block without relocating it, so this pointer stays
    // right for owned and borrowed pixels alike.
    fBytes = other.fBytes;
    fWidth = other.fWidth;
    fHeight = other.fHeight;
    fRowBytes = other.fRowBytes;
    fLayout = other.fLayout;
    fBottomUp = other.fBottomUp;
    fPalette = std::move(other.fPalette);
    // Must come last: it resets the fields read above.
    other.Clear();
    return *this;
}

// The 0 for an unknown layout doubles as the validity test in Allocate.
int32_t PixelBuffer::BitsPerPixel(uint32_t layout) {
    switch (layout) {
        case 1:
        case 5:
            return 1;
        case 2:
        case 6:
            return 2;
        case 3:
        case 7:
            return 4;
        case 4:
        case 8:
            return 8;
        case 9:
        case 10:
        case 11:
        case 12:
            return 16;
        case 13:
        case 14:
            return 24;
        case 15:
        case 16:
        case 17:
        case 18:
            return 32;
        default:
            return 0;
    }
}

uint32_t PixelBuffer::LayoutForDeviceDepth(int32_t bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 4:
            return 3;
        case 8:
            return 4;
        case 16:
            // A 5-5-5 layout, stored just like 9 but with another pixel type, so the depth 16 and
            // the pixel type 16 lead to different layouts.
            return 11;
        case 24:
            return 14;
        case 32:
            return 17;
        default:
            return 0;
    }
}

uint32_t PixelBuffer::PixelTypeOfLayout(uint32_t layout) {
    return layout < kLayoutCount ? kPixelTypes[layout] : 0;
}

uint32_t PixelBuffer::LayoutOfPixelType(uint32_t pixelType) {
    // The bare sizes 16 and 32 name the classic layouts, which come first
    // among the layouts of their size.
    if (pixelType == 0) return 0;
    for (uint32_t layout = 1; layout < kLayoutCount; ++layout) {
        if (kPixelTypes[layout] == pixelType) return layout;
    }
    return 0;
}

// Rounds bits up to bytes, then bytes up to align: 10 pixels of layout 1 take 10 bits, so 2 bytes,
// and 4 with an align of 4. The 64-bit arithmetic lets Allocate compare oversized rows with its
// limit before narrowing.
int64_t PixelBuffer::RowBytesFor(uint32_t layout, int32_t width, int32_t align) {
    const int64_t bits = int64_t{BitsPerPixel(layout)} * width;
    const int64_t bytes = (bits + 7) / 8;
    if (align <= 1) return bytes;
    return (bytes + align - 1) / align * align;
}

bool PixelBuffer::Allocate(int32_t width, int32_t height, uint32_t layout, int32_t rowAlign,
                           bool bottomUp) {
    Clear();
    if (BitsPerPixel(layout) == 0 || width < 0 || height < 0) return false;
    const int64_t rowBytes = RowBytesFor(layout, width, rowAlign);
    // The row is tested first because an unlimited row times the height could overflow even 64
    // bits.
    if (rowBytes > kMaxBytes || rowBytes * height > kMaxBytes) return false;
    fOwned.assign(size_t(rowBytes * height) + 1, 0);  // +1: a 0 by 0 buffer still has memory
    fBytes = fOwned.data();
    fWidth = width;
    fHeight = height;
    fRowBytes = int32_t(rowBytes);
    fLayout = layout;
    fBottomUp = bottomUp;
    // One black entry for each possible index, 16 for layout 3. Until the caller fills the table,
    // Encode finds all entries equally near and returns 0.
    if (layout >= 1 && layout <= 4) fPalette.assign(size_t{1} << BitsPerPixel(layout), 0);
    return true;
}

// Nothing is checked here, so the sizes must describe the memory truthfully. The bytes must not
// come from this buffer's own storage, which Clear releases first. The palette is left empty: for
// an indexed layout the caller has to fill it, or every pixel reads black.
void PixelBuffer::Borrow(uint8_t* bytes, int32_t width, int32_t height, int32_t rowBytes,
                         uint32_t layout, bool bottomUp) {
    Clear();
    fBytes = bytes;
    fWidth = width;
    fHeight = height;
    fRowBytes = rowBytes;
    fLayout = layout;
    fBottomUp = bottomUp;
}

// The pitch is multiplied by 4 to get bytes: 640 becomes 2560 bytes a row. The frame's pixels must
// outlive this use.
void PixelBuffer::BorrowFrame(Frame& frame) {
    Borrow(reinterpret_cast<uint8_t*>(frame.pixels), frame.width, frame.height, frame.pitch * 4, kFrameLayout);
}

void PixelBuffer::Clear() {
    fOwned.clear();
    // Clearing a vector keeps its capacity; this asks for the memory back as well.
    fOwned.shrink_to_fit();
    fBytes = nullptr;
    fWidth = fHeight = fRowBytes = 0;
    fLayout = 0;
    fBottomUp = false;
    fPalette.clear();
}

uint32_t PixelBuffer::GetRaw(int32_t x, int32_t y) const {
    if (fBytes == nullptr || !Contains(x, y)) return 0;
    const uint8_t* row = Row(y);
    const int32_t bits = Depth();
    if (bits < 8) {
        const int64_t bit = int64_t{x} * bits;
        const uint8_t byte = row[bit / 8];
        // Counts from the high end of the byte: at 2 bits, x = 5 starts at bit 10, so byte 1 with
        // a shift of 8 - 2 - 2 = 4.
        const int shift = 8 - bits - int(bit % 8);
        return uint32_t(byte >> shift) & ((1u << bits) - 1);
    }
    const uint8_t* p = row + int64_t{x} * (bits / 8);
    switch (bits) {
        case 8:
            return p[0];
        case 16: {
            uint16_t word;
            // Copied rather than read through a cast pointer, since a borrowed row may start at an
            // odd address.
            std::memcpy(&word, p, 2);
            return word;
        }
        case 24:
            return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        default:
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
}

void PixelBuffer::SetRaw(int32_t x, int32_t y, uint32_t value) {
    if (fBytes == nullptr || !Contains(x, y)) return;
    uint8_t* row = Row(y);
    const int32_t bits = Depth();
    if (bits < 8) {
        const int64_t bit = int64_t{x} * bits;
        uint8_t& byte = row[bit / 8];
        const int shift = 8 - bits - int(bit % 8);
        const uint8_t mask = uint8_t(((1u << bits) - 1) << shift);
        // Neighbouring pixels share the byte, so only the masked bits change: writing 5 at x = 0
        // of a 4-bit row turns 0xAB into 0x5B. Excess high bits of value are dropped.
        byte = uint8_t((byte & ~mask) | ((value << shift) & mask));
        return;
    }
    uint8_t* p = row + int64_t{x} * (bits / 8);
    switch (bits) {
        case 8:
            p[0] = uint8_t(value);
            break;
        case 16: {
            const uint16_t word = uint16_t(value);
            std::memcpy(p, &word, 2);
            break;
        }
        case 24:
            p[0] = uint8_t(value >> 16);
            p[1] = uint8_t(value >> 8);
            p[2] = uint8_t(value);
            break;
        default:
            p[0] = uint8_t(value >> 24);
            p[1] = uint8_t(value >> 16);
            p[2] = uint8_t(value >> 8);
            p[3] = uint8_t(value);
            break;
    }
}

Quad PixelBuffer::Decode(uint32_t raw) const {
    switch (fLayout) {
        case 1:
        case 2:
        case 3:
        case 4:
            // The mask drops whatever the palette entry holds in its extra byte.
            return raw < fPalette.size() ? (fPalette[raw] & 0x00FFFFFF) : 0;
        case 5:
        case 6:
        case 7:
        case 8: {
            const uint32_t top = (1u << Depth()) - 1;
            // Spreads the levels evenly up to 255: at 2 bits, 0 to 3 read as 0, 85, 170 and 255. A
            // raw value above top would wrap in the cast.
            const uint8_t level = uint8_t(raw * 255 / top);
            return MakeQuad(level, level, level);
        }
        case 9:
        case 11:
            return MakeQuad(Expand5(raw >> 10 & 31), Expand5(raw >> 5 & 31), Expand5(raw & 31));
        case 10:
        case 12:
            return MakeQuad(Expand5(raw >> 11 & 31), Expand6(raw >> 5 & 63), Expand5(raw & 31));
        case 13:
            return MakeQuad(uint8_t(raw >> 16), uint8_t(raw >> 8), uint8_t(raw));
        case 14:
            // GetRaw puts the first byte highest, so blue, stored first, sits in bits 16-23 and
            // red in the lowest.
            return MakeQuad(uint8_t(raw), uint8_t(raw >> 8), uint8_t(raw >> 16));
        case 15:
            return MakeQuad(uint8_t(raw >> 16), uint8_t(raw >> 8), uint8_t(raw), uint8_t(raw >> 24));
        case 16:
            return MakeQuad(uint8_t(raw), uint8_t(raw >> 8), uint8_t(raw >> 16), uint8_t(raw >> 24));
        case 17:
            return MakeQuad(uint8_t(raw >> 8), uint8_t(raw >> 16), uint8_t(raw >> 24), uint8_t(raw));
        case 18:
            return MakeQuad(uint8_t(raw >> 24), uint8_t(raw >> 16), uint8_t(raw >> 8), uint8_t(raw));
        default:
            return 0;
    }
}

uint32_t PixelBuffer::Encode(Quad color) const {
    const uint32_t r = QuadRed(color), g = QuadGreen(color), b = QuadBlue(color), x = QuadExtra(color);
    switch (fLayout) {
        case 1:
        case 2:
        case 3:
        case 4: {
            uint32_t best = 0;
            int64_t bestDistance = std::numeric_limits<int64_t>::max();
            for (uint32_t i = 0; i < fPalette.size(); ++i) {
                const int64_t dr = int64_t(QuadRed(fPalette[i])) - r;
                const int64_t dg = int64_t(QuadGreen(fPalette[i])) - g;
                const int64_t db = int64_t(QuadBlue(fPalette[i])) - b;
                const int64_t distance = dr * dr + dg * dg + db * db;
                // The strict comparison keeps the lowest index among equally near entries; an
                // empty palette yields 0.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
            return best;
        }
        case 5:
        case 6:
        case 7:
        case 8:
            // Keeps the top bits of the mean: 200, 100, 0 average 100, which at 2 bits is level 1
            // and reads back as 85.
            return ((r + g + b) / 3) >> (8 - Depth());
        case 9:
        case 11:
            // Bit 15 stays 0, and Decode ignores it.
            return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        case 10:
        case 12:
            return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        case 13:
            return r << 16 | g << 8 | b;
        case 14:
            return b << 16 | g << 8 | r;
        case 15:
            return x << 24 | r << 16 | g << 8 | b;
        case 16:
            return x << 24 | b << 16 | g << 8 | r;
        case 17:
            return b << 24 | g << 16 | r << 8 | x;
        case 18:
            return r << 24 | g << 16 | b << 8 | x;
        default:
            return 0;
    }
}

Quad PixelBuffer::GetColor(int32_t x, int32_t y) const {
    // Not covered by the same test in GetRaw: its 0 for an outside pixel would decode as palette
    // entry 0, which need not be black.
    if (fBytes == nullptr || !Contains(x, y)) return 0;
    return Decode(GetRaw(x, y));
}

// Encode runs before SetRaw tests the bounds, and for indexed layouts it searches the whole
// palette. To store one colour many times, encode it once and call SetRaw.
void PixelBuffer::SetColor(int32_t x, int32_t y, Quad color) { SetRaw(x, y, Encode(color)); }

}  // namespace kestro::host
