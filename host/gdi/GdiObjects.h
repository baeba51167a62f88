#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/FontService.h"
#include "host/raster/PixelBuffer.h"

// The drawing objects a device context selects: bitmaps, brushes, pens,
// palettes and fonts, as GDI keeps them. A handle is a pointer to one of these;
// whoever makes one with a Create function gives it back with DeleteObject.
// (1) Stock objects are shared by every device context and never deleted.
// (2) A bitmap is selected into at most one device context at a time, and an
//     object selected into a device context is not deleted.
namespace kestro::host {

class DeviceContext;

// GetObjectType's answers.
enum GdiObjectType : uint32_t {
    kObjPen = 1,
    kObjBrush = 2,
    kObjDc = 3,
    kObjPalette = 5,
    kObjFont = 6,
    kObjBitmap = 7,
    kObjRegion = 8,
    kObjMemDc = 10,
};

// A COLORREF: red in bits 0-7, green 8-15, blue 16-23; a top byte of 1 names an
// entry of the selected palette by its low 16 bits, 2 asks for the palette colour
// nearest to the red, green and blue given.
using ColorRef = uint32_t;
constexpr ColorRef kInvalidColor = 0xFFFFFFFF;
constexpr ColorRef MakeColorRef(uint8_t red, uint8_t green, uint8_t blue) {
    return ColorRef(red) | ColorRef(green) << 8 | ColorRef(blue) << 16;
}
constexpr Quad ColorRefToQuad(ColorRef c) { return MakeQuad(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)); }
constexpr ColorRef QuadToColorRef(Quad q) { return MakeColorRef(QuadRed(q), QuadGreen(q), QuadBlue(q)); }

class GdiObject {
public:
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    virtual ~GdiObject() = default;
    virtual GdiObjectType ObjectType() const = 0;
    bool IsStock() const { return fStock; }
    // Device contexts that hold the object selected.
    int32_t fSelections = 0;

protected:
    explicit GdiObject(bool stock = false) : fStock(stock) {}

private:
    bool fStock;
};

// A device-dependent bitmap: its pixels, and the device context it is selected into.
class GdiBitmap : public GdiObject {
public:
    explicit GdiBitmap(bool stock = false) : GdiObject(stock) {}
    GdiObjectType ObjectType() const override { return kObjBitmap; }
    bool IsMonochrome() const { return fPixels.Depth() == 1; }

    PixelBuffer fPixels;
    DeviceContext* fSelectedInto = nullptr;
};

// Layout 1 with a black and a white entry: what GDI means by monochrome.
bool AllocateMonochrome(PixelBuffer& pixels, int32_t width, int32_t height);
// A bitmap of width by height in a layout; null for a bad size or layout.
// Monochrome when the layout is 1 (its palette black and white).
GdiBitmap* CreateBitmapOfLayout(int32_t width, int32_t height, uint32_t layout);
// The 1 by 1 monochrome bitmap every memory device context starts with, and
// what a compatible bitmap of no size is.
GdiBitmap* StockBitmap();

// LOGBRUSH styles and hatch styles.
enum : uint32_t { kBsSolid = 0, kBsNull = 1, kBsHatched = 2, kBsPattern = 3, kBsDibPatternPt = 6 };
enum : uint32_t {
    kHsHorizontal = 0,
    kHsVertical = 1,
    kHsFDiagonal = 2,
    kHsBDiagonal = 3,
    kHsCross = 4,
    kHsDiagCross = 5,
};

// A brush's description (the LOGBRUSH layout) as GetObject fills it.
struct LogBrush {
    uint32_t lbStyle = kBsSolid;
    ColorRef lbColor = 0;
    uintptr_t lbHatch = 0;
};

class GdiBrush : public GdiObject {
public:
    explicit GdiBrush(bool stock = false) : GdiObject(stock) {}
    GdiObjectType ObjectType() const override { return kObjBrush; }

    LogBrush fLog;
    // The pattern of a pattern or DIB-pattern brush (a copy: the bitmap it was
    // made from may go); hatched brushes draw from their hatch style instead.
    PixelBuffer fPattern;
};

GdiBrush* CreateSolidBrush(ColorRef color);
GdiBrush* CreateHatchBrush(uint32_t hatch, ColorRef color);
// Null when the bitmap is null or has no pixels.
GdiBrush* CreatePatternBrush(const GdiBitmap* bitmap);
// A pattern from a packed DIB: pixels in any PixelBuffer layout with their colour
// table; usage 0 (DIB_RGB_COLORS) or 1 (DIB_PAL_COLORS). Null for an empty one.
GdiBrush* CreateDibPatternBrush(const PixelBuffer& pixels, uint32_t usage);
// A new brush of the same style, colour, hatch and pattern; null for null. The
// pattern is the brush's own copy, so the bitmap or DIB it came from may be gone.
GdiBrush* CopyBrush(const GdiBrush* brush);
// Solid, null and hatched brushes from their description; pattern styles are
// made only from their bitmaps. Null when the style cannot be made.
GdiBrush* CreateBrushIndirect(const LogBrush& log);

// Pen styles; the broken ones draw broken only one pixel wide.
enum : uint32_t { kPsSolid = 0, kPsDash = 1, kPsDot = 2, kPsDashDot = 3, kPsDashDotDot = 4, kPsNull = 5 };

class GdiPen : public GdiObject {
public:
    explicit GdiPen(bool stock = false) : GdiObject(stock) {}
    GdiObjectType ObjectType() const override { return kObjPen; }

    uint32_t fStyle = kPsSolid;
    int32_t fWidth = 1;
    ColorRef fColor = 0;
};

GdiPen* CreatePen(uint32_t style, int32_t width, ColorRef color);

class GdiPalette : public GdiObject {
public:
    explicit GdiPalette(bool stock = false) : GdiObject(stock) {}
    GdiObjectType ObjectType() const override { return kObjPalette; }

    // PALETTEENTRY values: red, green, blue and flags from the low byte up.
    std::vector<uint32_t> fEntries;
};

GdiPalette* CreatePalette(const std::vector<uint32_t>& entries);

class GdiFont : public GdiObject {
public:
    explicit GdiFont(bool stock = false) : GdiObject(stock) {}
    GdiObjectType ObjectType() const override { return kObjFont; }

    FontRequest fRequest;
    bool fStockSystem = false;
    // Made by the screen's font service on first use; may stay null.
    std::unique_ptr<FontHandle> fHandle;
    // A font made elsewhere and lent to this object, drawn with instead of the
    // request; its owner keeps it alive while this object lives.
    FontHandle* fLent = nullptr;
};

GdiFont* CreateFontIndirect(const FontRequest& request);
// A font object that draws with a handle someone else owns; null for no handle.
GdiFont* CreateFontForHandle(FontHandle* handle);

// GetStockObject's objects.
enum StockObject : int32_t {
    kWhiteBrush = 0,
    kLtGrayBrush = 1,
    kGrayBrush = 2,
    kDkGrayBrush = 3,
    kBlackBrush = 4,
    kNullBrush = 5,
    kWhitePen = 6,
    kBlackPen = 7,
    kNullPen = 8,
    kSystemFont = 13,
    kDefaultPalette = 15,
};
// Null for an index that names no stock object.
GdiObject* GetStockObject(int32_t index);

// Deletes an object the caller made: false (and nothing deleted) for null, a
// stock object, or an object selected into a device context.
bool DeleteObject(GdiObject* object);

}  // namespace kestro::host
