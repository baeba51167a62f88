/*
 * Turns a point or a row number into a byte offset from a surface's base, and reads or writes one
 * pixel there as a colour. The derived accessor supplies base, layout, row length and height
 * through virtual calls that are made anew each time, so nothing is cached here. GetPixel and
 * SetPixel go through OffsetOf, the two row address methods through RowOffsetOf. Both answer -1
 * for a position outside, which has to be tested before the offset is added to a base.
 */
#include "graphics/PixelAccess.h"

#include <algorithm>
#include <cstring>

// A pure virtual destructor still needs this body, because the destructor of each derived accessor
// calls it.
PixelAccess::~PixelAccess() = default;

int64_t PixelAccess::OffsetOf(const Point& point) const {
    const int64_t rowBytes = RowBytes();
    const int64_t bytesPerPixel = BytesPerPixel();
    // An access may touch more bytes than the step from pixel to pixel, so the larger of the two
    // is what must fit in the row.
    const int64_t touched = std::max<int64_t>(bytesPerPixel, Format().Depth().Value() / 8);
    if (point.y < 0 || point.y >= Height() || point.x < 0 || bytesPerPixel < 0) return -1;
    // With 3 bytes a pixel and rows of 12 bytes, x = 3 ends at 9 + 3 = 12 and passes, while x = 4
    // would end at 15 and is refused. The 64-bit product keeps a huge x from wrapping round to a
    // small offset.
    if (int64_t{point.x} * bytesPerPixel + touched > rowBytes) return -1;
    return rowBytes * point.y + bytesPerPixel * point.x;
}

int64_t PixelAccess::RowOffsetOf(int32_t row) const {
    const int32_t height = Height();
    if (row < 0 || row >= height || RowBytes() < 0) return -1;
    // With 10 bottom-up rows, picture row 0 is stored row 9 and picture row 9 is stored row 0.
    return int64_t{RowBytes()} * (IsBottomUp() ? height - row - 1 : row);
}

Color PixelAccess::GetPixel(const Point& point) const {
    const uint32_t format = Format().Kind();
    const uint8_t* base = ReadBase();
    if (base == nullptr || format < 9 || format > PixelFormat::kLastCode) return Color();
    const int64_t offset = OffsetOf(point);
    if (offset < 0) return Color();
    const uint8_t* p = base + offset;
    Color color;
    switch (format) {
        case 9:
        case 11:
        case 10:
        case 12: {
            uint16_t word;
            // Copied rather than read through a cast pointer, since p need not be aligned for a
            // 16-bit word. The word is in the host's byte order.
            std::memcpy(&word, p, 2);
            return format == 9 || format == 11 ? color.From555(word) : color.From565(word);
        }
        // Three bytes only, even where a fourth would follow in the row: the
        // last pixel of a row without fill bytes has none.
        case 13:
            return color.FromRGB24(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
        case 14:
            return color.FromRGB24(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
        // The first byte in memory becomes the top eight bits whatever the host's byte order:
        // bytes 11 22 33 44 give 0x11223344. SetPixel splits its value in the same order, so the
        // two must change together.
        default: {
            const uint32_t value =
                uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
            switch (format) {
                case 15:
                    return color.FromARGB32(value);
                case 16:
                    return color.FromABGR32(value);
                case 17:
                    return color.FromBGRA32(value);
                default:
                    return color.FromRGBA32(value);
            }
        }
    }
}

bool PixelAccess::SetPixel(const Point& point, const Color& color) {
    const uint32_t format = Format().Kind();
    uint8_t* base = WriteBase();
    if (base == nullptr) return false;
    const int64_t offset = OffsetOf(point);
    if (offset < 0) return false;
    uint8_t* p = base + offset;
    uint32_t value = 0;
    switch (format) {
        case 9:
        case 11:
        case 10:
        case 12: {
            const auto word = uint16_t(format == 9 || format == 11 ? color.To555() : color.To565());
            std::memcpy(p, &word, 2);
            return true;
        }
        case 13:
            p[0] = color.red, p[1] = color.green, p[2] = color.blue;
            return true;
        case 14:
            p[0] = color.blue, p[1] = color.green, p[2] = color.red;
            return true;
        case 15:
            value = color.ToARGB32();
            break;
        case 16:
            value = color.ToABGR32();
            break;
        case 17:
            value = color.ToBGRA32();
            break;
        case 18:
            value = color.ToRGBA32();
            break;
        default:
            // Leaves before the store below, which would otherwise put four zero bytes over a
            // pixel whose layout has no conversion here.
            return true;
    }
    p[0] = uint8_t(value >> 24), p[1] = uint8_t(value >> 16), p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
    return true;
}

uint8_t* PixelAccess::RowAddress(int32_t row) {
    uint8_t* base = WriteBase();
    const int64_t offset = RowOffsetOf(row);
    return base == nullptr || offset < 0 ? nullptr : base + offset;
}

const uint8_t* PixelAccess::ReadRowAddress(int32_t row) const {
    const uint8_t* base = ReadBase();
    const int64_t offset = RowOffsetOf(row);
    return base == nullptr || offset < 0 ? nullptr : base + offset;
}
