#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/gdi/GdiObjects.h"

// Device-independent bitmaps as GDI takes them: a BITMAPINFO (a 40-byte
// BITMAPINFOHEADER, the three masks of a bit-field image, then the colour
// table) describing rows stored bottom-up for a positive height and top-down
// for a negative one, each padded to 4 bytes.
// (1) Every call is given the size of the BITMAPINFO block it reads or writes
//     and never touches a byte past it; a header describing pixels no layout
//     holds (depths other than 1, 2, 4, 8, 16, 24, 32, masks other than 5-5-5
//     and 5-6-5 at 16 bits and the two byte orders at 32) is refused.
// (2) A DIB section is a bitmap whose pixels stay where CreateDIBSection said
//     they are until it is deleted.
namespace kestro::host {

class DeviceContext;

enum : uint32_t { kDibRgbColors = 0, kDibPalColors = 1 };
constexpr uint32_t kCbmInit = 4;

// BITMAP as GetObject fills it.
struct BitmapRecord {
    int32_t bmType = 0;
    int32_t bmWidth = 0;
    int32_t bmHeight = 0;
    int32_t bmWidthBytes = 0;
    uint16_t bmPlanes = 1;
    uint16_t bmBitsPixel = 0;
    uint8_t* bmBits = nullptr;
};

class GdiDibSection : public GdiBitmap {
public:
    // The BITMAPINFOHEADER and masks the section was made from.
    std::vector<uint8_t> fHeader;
};

// The layout of a DIB's pixels, or 0 when no layout holds them.
uint32_t LayoutOfDib(const uint8_t* info, size_t infoBytes);

// A section of the header's size and layout; its colour table is the header's
// (usage kDibRgbColors) or, for kDibPalColors, the entries of dc's palette that
// the header's 16-bit indices name. Null (and *bits null) when it cannot be made.
GdiBitmap* CreateDIBSection(const DeviceContext* dc, const uint8_t* info, size_t infoBytes, uint32_t usage,
                            uint8_t** bits);
// Replaces count colours of a section's table from start; the colours moved.
uint32_t SetDIBColorTable(GdiBitmap* section, uint32_t start, uint32_t count, const uint32_t* quads);

// Scan lines start .. start+lines of the bitmap (counted as the header stores
// rows) into bits, in the header's layout. Indexed pixels of an indexed bitmap
// of the same depth keep their values, and with kDibRgbColors the header's
// table becomes the bitmap's colours; every other pixel is matched by colour.
// The lines copied, 0 on failure.
int32_t GetDIBits(const DeviceContext* dc, const GdiBitmap* bitmap, uint32_t start, uint32_t lines, uint8_t* bits,
                  uint8_t* info, size_t infoBytes, uint32_t usage);
// The reverse: lines of bits, read in the header's layout, into the bitmap.
int32_t SetDIBits(const DeviceContext* dc, GdiBitmap* bitmap, uint32_t start, uint32_t lines, const uint8_t* bits,
                  const uint8_t* info, size_t infoBytes, uint32_t usage);
// A bitmap in the format of the one selected into dc, of the header's size;
// with kCbmInit its pixels are set from bits.
GdiBitmap* CreateDIBitmap(const DeviceContext* dc, const uint8_t* info, size_t infoBytes, uint32_t init,
                          const uint8_t* bits, uint32_t usage);

// Depths 1 (monochrome), 4, 8, 16, 24 and 32 with one plane; null otherwise.
// The record's bits are not read.
GdiBitmap* CreateBitmapIndirect(const BitmapRecord& record);
// False for a null bitmap. Rows of a device-dependent bitmap are reported
// padded to 16 bits, those of a section to 32; bmBits is null except for a section.
bool GetBitmapRecord(const GdiBitmap* bitmap, BitmapRecord& record);

}  // namespace kestro::host
