/*
 * Makes the pens, brushes, bitmaps, palettes and fonts that drawing code selects, and destroys
 * them again. The Create functions hand back a fresh heap object that the caller owns, and those
 * that check their input answer null instead of building something unusable. Stock objects are
 * built once, inside function statics, with the stock flag set. DeleteObject reads that flag and
 * the selection count, so both must be right before an object is shared or selected.
 */
#include "host/gdi/GdiObjects.h"

namespace kestro::host {

bool AllocateMonochrome(PixelBuffer& pixels, int32_t width, int32_t height) {
    // Device-dependent bitmaps pad their rows to 16 bits.
    if (!pixels.Allocate(width, height, 1, 2)) return false;
    // A clear bit reads as black and a set bit as white.
    pixels.Palette() = {MakeQuad(0, 0, 0), MakeQuad(255, 255, 255)};
    return true;
}

GdiBitmap* CreateBitmapOfLayout(int32_t width, int32_t height, uint32_t layout) {
    if (width <= 0 || height <= 0) return nullptr;
    auto bitmap = std::make_unique<GdiBitmap>();
    // Layout 1 takes its own path because it also needs the two palette entries. When allocation
    // fails, the unique_ptr frees the bitmap object on return.
    const bool made = layout == 1 ? AllocateMonochrome(bitmap->fPixels, width, height)
                                  : bitmap->fPixels.Allocate(width, height, layout, 2);
    return made ? bitmap.release() : nullptr;
}

GdiBitmap* StockBitmap() {
    static GdiBitmap* const stock = [] {
        auto* bitmap = new GdiBitmap(true);
        AllocateMonochrome(bitmap->fPixels, 1, 1);
        return bitmap;
    }();
    return stock;
}

GdiBrush* CreateSolidBrush(ColorRef color) {
    auto* brush = new GdiBrush;
    brush->fLog = {kBsSolid, color, 0};
    return brush;
}

GdiBrush* CreateHatchBrush(uint32_t hatch, ColorRef color) {
    if (hatch > kHsDiagCross) return nullptr;
    auto* brush = new GdiBrush;
    brush->fLog = {kBsHatched, color, hatch};
    return brush;
}

GdiBrush* CreatePatternBrush(const GdiBitmap* bitmap) {
    if (bitmap == nullptr || bitmap->fPixels.IsEmpty()) return nullptr;
    auto* brush = new GdiBrush;
    // The address serves only as part of the description. The pattern itself is the pixel copy in
    // fPattern, so the address may outlive the bitmap it names.
    brush->fLog = {kBsPattern, 0, reinterpret_cast<uintptr_t>(bitmap)};
    brush->fPattern = bitmap->fPixels;
    return brush;
}

GdiBrush* CreateDibPatternBrush(const PixelBuffer& pixels, uint32_t usage) {
    if (pixels.IsEmpty() || pixels.Width() == 0 || pixels.Height() == 0) return nullptr;
    auto* brush = new GdiBrush;
    // The colour field carries the usage value here, not a colour, so it must not be read without
    // checking the style first.
    brush->fLog = {kBsDibPatternPt, usage, 0};
    brush->fPattern = pixels;
    return brush;
}

GdiBrush* CopyBrush(const GdiBrush* brush) {
    if (brush == nullptr) return nullptr;
    auto* copy = new GdiBrush;
    // The stock flag and selection count are not copied: a copy of a stock brush can be deleted.
    copy->fLog = brush->fLog;
    copy->fPattern = brush->fPattern;
    return copy;
}

GdiBrush* CreateBrushIndirect(const LogBrush& log) {
    switch (log.lbStyle) {
        case kBsSolid:
            return CreateSolidBrush(log.lbColor);
        case kBsHatched:
            return CreateHatchBrush(uint32_t(log.lbHatch), log.lbColor);
        case kBsNull: {
            auto* brush = new GdiBrush;
            brush->fLog = {kBsNull, 0, 0};
            return brush;
        }
        case kBsPattern:
            // lbHatch is dereferenced as a bitmap, so a description taken from a pattern brush
            // works here only while that bitmap still exists.
            return CreatePatternBrush(reinterpret_cast<const GdiBitmap*>(log.lbHatch));
        default:
            return nullptr;
    }
}

GdiPen* CreatePen(uint32_t style, int32_t width, ColorRef color) {
    auto* pen = new GdiPen;
    pen->fStyle = style;
    // Zero and negative widths become 1.
    pen->fWidth = width < 1 ? 1 : width;
    pen->fColor = color;
    return pen;
}

GdiPalette* CreatePalette(const std::vector<uint32_t>& entries) {
    if (entries.empty()) return nullptr;
    auto* palette = new GdiPalette;
    palette->fEntries = entries;
    return palette;
}

GdiFont* CreateFontIndirect(const FontRequest& request) {
    auto* font = new GdiFont;
    font->fRequest = request;
    return font;
}

GdiFont* CreateFontForHandle(FontHandle* handle) {
    if (handle == nullptr) return nullptr;
    auto* font = new GdiFont;
    // Held as a plain pointer, apart from the owning fHandle, so deleting the font leaves the lent
    // handle alone.
    font->fLent = handle;
    return font;
}

namespace {

GdiBrush* StockBrush(uint32_t style, ColorRef color) {
    auto* brush = new GdiBrush(true);
    brush->fLog = {style, color, 0};
    return brush;
}

GdiPen* StockPen(uint32_t style, ColorRef color) {
    auto* pen = new GdiPen(true);
    pen->fStyle = style;
    pen->fColor = color;
    return pen;
}

// The twenty static colours every default palette holds.
GdiPalette* MakeDefaultPalette() {
    auto* palette = new GdiPalette(true);
    // Red is the low byte: 0xF0CAA6 is red 166, green 202, blue 240.
    palette->fEntries = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
        0xC0C0C0, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF,
        0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    };
    return palette;
}

}  // namespace

GdiObject* GetStockObject(int32_t index) {
    // The position in this table is the StockObject number, so the order must follow the enum from
    // kWhiteBrush at 0 to kNullPen at 8.
    static GdiObject* const objects[] = {
        StockBrush(kBsSolid, MakeColorRef(255, 255, 255)),
        StockBrush(kBsSolid, MakeColorRef(192, 192, 192)),
        StockBrush(kBsSolid, MakeColorRef(128, 128, 128)),
        StockBrush(kBsSolid, MakeColorRef(64, 64, 64)),
        StockBrush(kBsSolid, MakeColorRef(0, 0, 0)),
        StockBrush(kBsNull, 0),
        StockPen(kPsSolid, MakeColorRef(255, 255, 255)),
        StockPen(kPsSolid, 0),
        StockPen(kPsNull, 0),
    };
    static GdiFont* const systemFont = [] {
        auto* font = new GdiFont(true);
        font->fStockSystem = true;
        return font;
    }();
    static GdiPalette* const defaultPalette = MakeDefaultPalette();
    if (index >= 0 && index <= kNullPen) return objects[index];
    if (index == kSystemFont) return systemFont;
    if (index == kDefaultPalette) return defaultPalette;
    return nullptr;
}

bool DeleteObject(GdiObject* object) {
    if (object == nullptr || object->IsStock() || object->fSelections > 0) return false;
    delete object;
    return true;
}

}  // namespace kestro::host
