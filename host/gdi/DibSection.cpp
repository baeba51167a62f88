/*
 * Turns packed BITMAPINFO blocks into bitmaps and moves pixels between caller memory and bitmaps.
 * Describe checks a header and reduces it to a DibFormat, and TableColors then resolves its colour
 * table; the functions that take a header start from that description. GetDIBits and SetDIBits
 * wrap the caller's block in a borrowed top-down PixelBuffer and do the bottom-up flip themselves
 * through RowOfLine, while a section hands the row order to its own buffer. Nothing is kept
 * between calls, and failures come back as null, zero or false.
 */
#include "host/gdi/DibSection.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/gdi/DeviceContext.h"

namespace kestro::host {
namespace {

constexpr size_t kHeaderBytes = 40;
constexpr uint32_t kBitFields = 3;
constexpr int64_t kMaxImageBytes = int64_t{1} << 30;

// Assembles the value byte by byte, so the block needs no alignment: bytes 28 00 00 00 give 40.
// Widening before the shift keeps a top byte of 0x80 or more out of an int's sign bit.
uint32_t Read32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint16_t Read16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }

// What a BITMAPINFO says about its pixels.
struct DibFormat {
    int32_t width = 0;
    int32_t height = 0;  // absolute
    bool bottomUp = true;
    // 0 until a layout is found; 1 to 4 are indexed, and the others Describe assigns hold colours
    // directly.
    uint32_t layout = 0;
    int64_t rowBytes = 0;
    size_t tableOffset = 0;
    uint32_t colors = 0;  // colour-table entries
};

bool Describe(const uint8_t* info, size_t infoBytes, DibFormat& format) {
    // The length test has to come before the first read, as Read32 itself checks nothing.
    if (info == nullptr || infoBytes < kHeaderBytes || Read32(info) != kHeaderBytes) return false;
    const int32_t width = int32_t(Read32(info + 4));
    const int32_t height = int32_t(Read32(info + 8));
    const int32_t depth = Read16(info + 14);
    const uint32_t compression = Read32(info + 16);
    const uint32_t used = Read32(info + 32);
    // INT32_MIN has no positive counterpart in 32 bits, so the negation below would overflow.
    if (width <= 0 || height == 0 || height == INT32_MIN || Read16(info + 12) != 1) return false;
    format.width = width;
    format.height = height < 0 ? -height : height;
    format.bottomUp = height > 0;
    format.tableOffset = kHeaderBytes;
    uint32_t masks[3] = {0, 0, 0};
    if (compression == kBitFields) {
        if ((depth != 16 && depth != 32) || infoBytes < kHeaderBytes + 12) return false;
        for (int i = 0; i < 3; ++i) masks[i] = Read32(info + kHeaderBytes + 4 * i);
        format.tableOffset += 12;
    } else if (compression != 0) {
        return false;
    }
    switch (depth) {
        case 1:
        case 2:
        case 4:
        case 8:
            format.layout = depth == 1 ? 1 : depth == 2 ? 2 : depth == 4 ? 3 : 4;
            // A count of zero, or one too large for the depth, means a full table: at depth 4, 0
            // and 20 both give 16, while 10 stays 10.
            format.colors = used != 0 && used < (1u << depth) ? used : 1u << depth;
            break;
        case 16:
            // Without masks 16-bit pixels are 5-5-5; 5-6-5 has to be spelled out. Masks that match
            // neither leave the layout at 0, which is refused after the switch.
            if (compression == 0 || (masks[0] == 0x7C00 && masks[1] == 0x3E0 && masks[2] == 0x1F)) {
                format.layout = 11;
            } else if (masks[0] == 0xF800 && masks[1] == 0x7E0 && masks[2] == 0x1F) {
                format.layout = 12;
            }
            break;
        case 24:
            if (compression == 0) format.layout = 14;
            break;
        case 32:
            if (compression == 0 || (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)) {
                format.layout = 17;
            } else if (masks[0] == 0xFF && masks[1] == 0xFF00 && masks[2] == 0xFF0000) {
                format.layout = 18;
            }
            break;
        default:
            break;
    }
    if (format.layout == 0) return false;
    format.rowBytes = PixelBuffer::RowBytesFor(format.layout, width, 4);
    // Rows of the widest header times the tallest pass even 64 bits.
    return format.rowBytes <= kMaxImageBytes / format.height;
}

// The table entries as colours: the header's own, or the entries of dc's
// palette that its 16-bit indices name (black past the palette's end).
bool TableColors(const DeviceContext* dc, const uint8_t* info, size_t infoBytes, const DibFormat& format,
                 uint32_t usage, std::vector<Quad>& colors) {
    colors.clear();
    if (format.colors == 0) return true;
    if (usage == kDibRgbColors) {
        // Covers the whole table up front, so the loop can read without further tests; 256 colours
        // after a bare header need 1064 bytes.
        if (infoBytes < format.tableOffset + 4 * size_t{format.colors}) return false;
        for (uint32_t i = 0; i < format.colors; ++i)
            colors.push_back(Read32(info + format.tableOffset + 4 * i) & 0xFFFFFF);
        return true;
    }
    if (usage != kDibPalColors || dc == nullptr) return false;
    if (infoBytes < format.tableOffset + 2 * size_t{format.colors}) return false;
    const auto* palette = static_cast<const GdiPalette*>(dc->GetCurrentObject(kObjPalette));
    for (uint32_t i = 0; i < format.colors; ++i) {
        const uint32_t index = Read16(info + format.tableOffset + 2 * i);
        const uint32_t entry = palette != nullptr && index < palette->fEntries.size() ? palette->fEntries[index] : 0;
        colors.push_back(ColorRefToQuad(entry & 0xFFFFFF));
    }
    return true;
}

// Stored row `line` of a DIB's scan lines as a top-down row number.
int32_t RowOfLine(const DibFormat& format, uint32_t line) {
    return format.bottomUp ? format.height - 1 - int32_t(line) : int32_t(line);
}

// The scan lines start .. start+lines that exist, as a count.
uint32_t LinesThere(const DibFormat& format, uint32_t start, uint32_t lines) {
    if (start >= uint32_t(format.height)) return 0;
    return std::min(lines, uint32_t(format.height) - start);
}

}  // namespace

uint32_t LayoutOfDib(const uint8_t* info, size_t infoBytes) {
    DibFormat format;
    return Describe(info, infoBytes, format) ? format.layout : 0;
}

GdiBitmap* CreateDIBSection(const DeviceContext* dc, const uint8_t* info, size_t infoBytes, uint32_t usage,
                            uint8_t** bits) {
    if (bits != nullptr) *bits = nullptr;
    DibFormat format;
    std::vector<Quad> colors;
    if (!Describe(info, infoBytes, format) || !TableColors(dc, info, infoBytes, format, usage, colors)) return nullptr;
    auto section = std::make_unique<GdiDibSection>();
    if (!section->fPixels.Allocate(format.width, format.height, format.layout, 4, format.bottomUp)) return nullptr;
    if (format.layout <= 4) {
        std::vector<Quad>& table = section->fPixels.Palette();
        // Overwrites the front of the table, which must already hold at least that many entries;
        // those past the header's count keep what the buffer gave them.
        std::copy(colors.begin(), colors.end(), table.begin());
    }
    section->fHeader.assign(info, info + std::min(infoBytes, format.tableOffset));
    if (bits != nullptr) *bits = section->fPixels.Bytes();
    return section.release();
}

uint32_t SetDIBColorTable(GdiBitmap* section, uint32_t start, uint32_t count, const uint32_t* quads) {
    auto* dib = dynamic_cast<GdiDibSection*>(section);
    if (dib == nullptr || quads == nullptr) return 0;
    std::vector<Quad>& table = dib->fPixels.Palette();
    if (start >= table.size()) return 0;
    // start is below the size here, so this cannot wrap: 16 entries, start 12 and count 10 replace
    // 4.
    const uint32_t moved = std::min<uint32_t>(count, uint32_t(table.size()) - start);
    for (uint32_t i = 0; i < moved; ++i) table[start + i] = quads[i] & 0xFFFFFF;
    return moved;
}

int32_t GetDIBits(const DeviceContext* dc, const GdiBitmap* bitmap, uint32_t start, uint32_t lines, uint8_t* bits,
                  uint8_t* info, size_t infoBytes, uint32_t usage) {
    DibFormat format;
    std::vector<Quad> colors;
    if (bitmap == nullptr || bits == nullptr || !Describe(info, infoBytes, format)) return 0;
    const PixelBuffer& source = bitmap->fPixels;
    if (source.Width() != format.width || source.Height() != format.height) return 0;
    // Equal indexed layouts let pixel values be copied raw, with no colour match that could merge
    // two entries of the same colour.
    const bool keepIndices = format.layout <= 4 && source.Layout() == format.layout;
    if (keepIndices && usage == kDibRgbColors) {
        // The header's table becomes the bitmap's colours.
        if (infoBytes < format.tableOffset + 4 * size_t{format.colors}) return 0;
        // Entries past the bitmap's own table become black. Colours go out low byte first with a
        // zero fourth byte: 0x112233 is written as 33 22 11 00.
        for (uint32_t i = 0; i < format.colors; ++i) {
            const Quad q = i < source.Palette().size() ? source.Palette()[i] : 0;
            for (int b = 0; b < 4; ++b) info[format.tableOffset + 4 * i + b] = uint8_t((q & 0xFFFFFF) >> (8 * b));
        }
    }
    // Has to follow the loop above, so that it reads back the table just written.
    if (!TableColors(dc, info, infoBytes, format, usage, colors)) return 0;
    const uint32_t count = LinesThere(format, start, lines);
    PixelBuffer target;
    // The block is taken as top-down whatever the header says, as y below carries the flip. The
    // caller must supply count times rowBytes bytes, since no size for bits is passed.
    target.Borrow(bits, format.width, int32_t(count), int32_t(format.rowBytes), format.layout, false);
    if (format.layout <= 4) {
        target.Palette() = colors;
        // A short table is filled up with black so that each index the depth allows has an entry.
        target.Palette().resize(size_t{1} << PixelBuffer::BitsPerPixel(format.layout), 0);
    }
    for (uint32_t line = 0; line < count; ++line) {
        const int32_t y = RowOfLine(format, start + line);
        // The block holds scan line start + line as its row `line`.
        const int32_t storedRow = int32_t(line);
        for (int32_t x = 0; x < format.width; ++x) {
            if (keepIndices) {
                target.SetRaw(x, storedRow, source.GetRaw(x, y));
            } else {
                target.SetColor(x, storedRow, source.GetColor(x, y));
            }
        }
    }
    return int32_t(count);
}

int32_t SetDIBits(const DeviceContext* dc, GdiBitmap* bitmap, uint32_t start, uint32_t lines, const uint8_t* bits,
                  const uint8_t* info, size_t infoBytes, uint32_t usage) {
    DibFormat format;
    std::vector<Quad> colors;
    if (bitmap == nullptr || bits == nullptr || !Describe(info, infoBytes, format) ||
        !TableColors(dc, info, infoBytes, format, usage, colors))
        return 0;
    PixelBuffer& target = bitmap->fPixels;
    if (target.Width() != format.width || target.Height() != format.height) return 0;
    const uint32_t count = LinesThere(format, start, lines);
    PixelBuffer source;
    source.Borrow(const_cast<uint8_t*>(bits), format.width, int32_t(count), int32_t(format.rowBytes),
                  format.layout, false);
    if (format.layout <= 4) {
        source.Palette() = colors;
        source.Palette().resize(size_t{1} << PixelBuffer::BitsPerPixel(format.layout), 0);
    }
    for (uint32_t line = 0; line < count; ++line) {
        const int32_t y = RowOfLine(format, start + line);
        const int32_t storedRow = int32_t(line);
        // Goes by colour even between equal indexed layouts, so target indices may differ from the
        // stored ones.
        for (int32_t x = 0; x < format.width; ++x) target.SetColor(x, y, source.GetColor(x, storedRow));
    }
    return int32_t(count);
}

GdiBitmap* CreateDIBitmap(const DeviceContext* dc, const uint8_t* info, size_t infoBytes, uint32_t init,
                          const uint8_t* bits, uint32_t usage) {
    DibFormat format;
    if (dc == nullptr || !Describe(info, infoBytes, format)) return nullptr;
    GdiBitmap* bitmap = CreateCompatibleBitmap(dc, format.width, format.height);
    if (bitmap == nullptr || bitmap->IsStock()) return nullptr;
    // With start 0 and a height of at least 1, SetDIBits returns 0 just when it fails, so that
    // value is enough to give the new bitmap up.
    if ((init & kCbmInit) != 0 && bits != nullptr &&
        SetDIBits(dc, bitmap, 0, uint32_t(format.height), bits, info, infoBytes, usage) == 0) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

GdiBitmap* CreateBitmapIndirect(const BitmapRecord& record) {
    if (record.bmPlanes != 1) return nullptr;
    switch (record.bmBitsPixel) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            return CreateBitmapOfLayout(record.bmWidth, record.bmHeight, LayoutForDepth(record.bmBitsPixel));
        default:
            return nullptr;
    }
}

bool GetBitmapRecord(const GdiBitmap* bitmap, BitmapRecord& record) {
    if (bitmap == nullptr) return false;
    const PixelBuffer& pixels = bitmap->fPixels;
    const auto* section = dynamic_cast<const GdiDibSection*>(bitmap);
    record = BitmapRecord();
    record.bmWidth = pixels.Width();
    record.bmHeight = pixels.Height();
    record.bmBitsPixel = uint16_t(pixels.Depth());
    // Three 24-bit pixels take 9 bytes, reported as 12 for a section and 10 otherwise.
    record.bmWidthBytes = int32_t(PixelBuffer::RowBytesFor(pixels.Layout(), pixels.Width(), section ? 4 : 2));
    record.bmBits = section != nullptr ? const_cast<uint8_t*>(pixels.Bytes()) : nullptr;
    return true;
}

}  // namespace kestro::host
