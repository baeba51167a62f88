#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/PixelRect.h"
#include "host/gdi/GdiObjects.h"
#include "host/raster/PixelBuffer.h"
#include "host/raster/PixelRegion.h"

// A GDI device context over our own pixels: a memory device context drawing
// into the bitmap selected into it, or a device context over pixels someone
// else keeps (a window's part of the frame). Drawing follows GDI's rules:
// (1) Coordinates are logical; device = logical - window origin + viewport
//     origin (only the text map mode exists). Clip rectangles are in device
//     coordinates and are not moved by later origin changes.
// (2) Nothing is read or written outside the target's pixels, the device's area
//     or the clip; a source pixel outside the source's pixels is not copied.
// (3) A blit converts the source into the destination's encoding first:
//     monochrome to colour makes 0 bits the destination's text colour and 1 bits
//     its background colour; colour to monochrome makes pixels equal to the
//     source's background colour 1 and all others 0. The raster operation then
//     works on the destination's pixel values bit by bit.
// (4) Right and bottom edges are outside every rectangle drawn.
namespace kestro::host {

struct GdiPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const GdiPoint&) const = default;
};

struct GdiSize {
    int32_t cx = 0;
    int32_t cy = 0;
    bool operator==(const GdiSize&) const = default;
};

// What GetDeviceCaps answers about the screen; set once by whoever sets up the
// display. A screen of 8 bits or fewer is a palette device.
struct GdiScreen {
    int32_t width = 640;
    int32_t height = 480;
    int32_t bitsPerPixel = 32;
    int32_t logPixelsY = 96;
    // Text is drawn with this service's fonts; without one no text is drawn.
    FontService* fonts = nullptr;
};
GdiScreen& TheGdiScreen();

// The layout of a device-dependent bitmap of a depth (1, 4, 8, 16, 24 or 32).
uint32_t LayoutForDepth(int32_t bitsPerPixel);

// GetDeviceCaps indexes.
enum : int32_t {
    kHorzRes = 8,
    kVertRes = 10,
    kBitsPixel = 12,
    kPlanes = 14,
    kNumColors = 24,
    kRasterCaps = 38,
    kLogPixelsX = 88,
    kLogPixelsY = 90,
    kSizePalette = 104,
    kNumReserved = 106,
    kColorRes = 108,
};

enum : int32_t { kTransparent = 1, kOpaque = 2 };
enum : int32_t { kMmText = 1 };
// Text alignment flags.
enum : uint32_t {
    kTaUpdateCp = 1,
    kTaRight = 2,
    kTaCenter = 6,
    kTaBottom = 8,
    kTaBaseline = 24,
};
// DrawText format flags.
enum : uint32_t {
    kDtCenter = 0x1,
    kDtRight = 0x2,
    kDtVCenter = 0x4,
    kDtBottom = 0x8,
    kDtWordBreak = 0x10,
    kDtSingleLine = 0x20,
    kDtNoClip = 0x100,
    kDtNoPrefix = 0x800,
    kDtCalcRect = 0x400,
};

class DeviceContext {
public:
    // A memory device context compatible with other's device (null: the
    // screen), its stock 1 by 1 monochrome bitmap selected.
    static DeviceContext* CreateCompatible(const DeviceContext* other);
    // A device context drawing onto pixels that outlive it: area is the
    // device's rectangle within them (device 0, 0 at its top left); window is
    // what WindowFromDC answers (0: none).
    static DeviceContext* CreateForPixels(PixelBuffer* pixels, const PixelRect& area, uintptr_t window);
    // Text smoothing of every device context: on, glyph edges blend into
    // what lies under them; off, each glyph pixel is ink or nothing, as on a
    // one-bit device. On until set.
    static void SetTextSmoothing(bool on);
    static bool TextSmoothing();
    // Gives back every object selected into it.
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    GdiObjectType ObjectType() const { return fMemory ? kObjMemDc : kObjDc; }
    uintptr_t WindowFromDc() const { return fWindow; }
    int32_t GetDeviceCaps(int32_t index) const;

    // A bitmap into a memory device context only, and one that no other device
    // context holds; brushes, pens and fonts into any. Answers the object it
    // replaces, or null (nothing changed) when the object cannot be selected.
    GdiObject* SelectObject(GdiObject* object);
    GdiObject* GetCurrentObject(uint32_t type) const;
    GdiBitmap* SelectedBitmap() const { return fBitmap; }
    GdiPalette* SelectPalette(GdiPalette* palette, bool forceBackground);
    uint32_t RealizePalette();
    // A true-colour screen keeps no system palette: these answer 0.
    uint32_t SetSystemPaletteUse(uint32_t use);
    uint32_t GetSystemPaletteEntries(uint32_t start, uint32_t count, uint32_t* entries) const;

    ColorRef SetBkColor(ColorRef color);
    ColorRef GetBkColor() const { return fBkColor; }
    ColorRef SetTextColor(ColorRef color);
    ColorRef GetTextColor() const { return fTextColor; }
    // 0 (and nothing changed) for a mode other than transparent and opaque.
    int32_t SetBkMode(int32_t mode);
    int32_t GetBkMode() const { return fBkMode; }
    // 0 (and nothing changed) for a mode outside 1..16.
    int32_t SetROP2(int32_t mode);
    int32_t GetROP2() const { return fRop2; }
    // Only the text mode is drawn; 0 for any other.
    int32_t SetMapMode(int32_t mode);
    int32_t GetMapMode() const { return fMapMode; }
    uint32_t SetTextAlign(uint32_t flags);
    uint32_t GetTextAlign() const { return fTextAlign; }
    GdiPoint SetViewportOrg(GdiPoint origin);
    GdiPoint GetViewportOrg() const { return fViewportOrg; }
    GdiPoint SetWindowOrg(GdiPoint origin);
    GdiPoint GetWindowOrg() const { return fWindowOrg; }
    GdiPoint MoveTo(GdiPoint point);
    GdiPoint GetCurrentPosition() const { return fPosition; }

    // A copy of the region (device coordinates) becomes the clip; null removes
    // the clip. Answers the region type of the clip left.
    int32_t SelectClipRgn(const PixelRegion* region);
    int32_t ExcludeClipRect(const PixelRect& logical);
    int32_t IntersectClipRect(const PixelRect& logical);
    // 1 with the clip copied into region, or 0 (region untouched) without one.
    int32_t GetClipRgn(PixelRegion& region) const;

    bool BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const DeviceContext* source,
                int32_t sourceX, int32_t sourceY, uint32_t rop);
    // Nearest pixel: each destination pixel takes the source pixel its centre
    // falls on. Sizes of 0 or below draw nothing and answer false.
    bool StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const DeviceContext* source,
                    int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                    uint32_t rop);
    // The mask (monochrome, aligned with the source at maskX, maskY) picks the
    // foreground operation where its bit is 1 and the background one where it
    // is 0. False without a monochrome mask that covers the rectangle.
    bool MaskBlt(int32_t x, int32_t y, int32_t width, int32_t height, const DeviceContext* source,
                 int32_t sourceX, int32_t sourceY, const GdiBitmap* mask, int32_t maskX,
                 int32_t maskY, uint32_t rop4);
    // A device-independent bitmap's pixels drawn as StretchBlt would, its
    // colours always from its own colour table (a one-bit DIB too). For a
    // bottom-up DIB sourceY counts from its last row up, as GDI's does.
    // Answers the DIB's height in scan lines, or 0 when nothing could be drawn.
    int32_t StretchDIBits(int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX, int32_t sourceY,
                          int32_t sourceWidth, int32_t sourceHeight, const PixelBuffer& dib, uint32_t rop);
    // The selected brush with an operation that takes no source.
    bool PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop);

    bool FillRect(const PixelRect& rect, const GdiBrush* brush);
    bool FrameRect(const PixelRect& rect, const GdiBrush* brush);
    bool InvertRect(const PixelRect& rect);
    // Outlined with the pen and filled with the brush, both through the mix mode.
    // A broken one-pixel pen runs clockwise from the top-left corner; its gaps
    // take the background colour when the background mode is opaque.
    bool Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    bool RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
                   int32_t cornerHeight);

    // kInvalidColor outside the device or the clip.
    ColorRef GetPixel(int32_t x, int32_t y) const;
    bool SetPixelV(int32_t x, int32_t y, ColorRef color);

    // Text in Windows-1252 with the selected font.
    bool TextOut(int32_t x, int32_t y, std::string_view text);
    bool GetTextExtentPoint32(std::string_view text, GdiSize& size);
    // The face of the selected font, at most count-1 characters.
    std::string GetTextFace(int32_t count);
    // The height of the text drawn; with kDtCalcRect nothing is drawn and rect
    // becomes the text's extent.
    int32_t DrawText(std::string_view text, PixelRect& rect, uint32_t format);

private:
    DeviceContext() = default;
    PixelBuffer* Target() const;
    // The device's rectangle within the target's pixels.
    PixelRect Area() const;
    PixelRect ToDevice(const PixelRect& logical) const;
    // Device rectangles within rect where drawing may happen.
    std::vector<PixelRect> Visible(const PixelRect& device) const;
    uint32_t EncodeColor(ColorRef color) const;
    // The brush's value at a device pixel, in the target's encoding; false for
    // a null brush.
    bool BrushValue(const GdiBrush* brush, int32_t x, int32_t y, uint32_t& value) const;
    bool Blit(const PixelRect& destination, const DeviceContext* source, const PixelRect& sourceRect,
              const GdiBitmap* mask, GdiPoint maskOrigin, uint8_t foreground, uint8_t background,
              const GdiBrush* brush);
    // Paints the device pixels for which inside answers 1 with the pen or brush value, and those for which it
    // answers 2 with the background colour, through the mix mode; 0 leaves a pixel alone.
    template <typename Inside>
    void PaintShape(const PixelRect& device, bool usePen, Inside inside);
    // PaintShape with the pen over the ring of outer outside hole only, as four strips; an empty hole paints all
    // of outer.
    template <typename Inside>
    void PaintRing(const PixelRect& outer, const PixelRect& hole, Inside inside);
    GdiFont* Font() const;
    FontHandle* FontHandleFor();
    int32_t TextWidth(FontHandle& font, std::string_view text) const;
    // One line of text with its left end at x on the baseline, kept inside clip (logical) when given. width is
    // the line's advance, which the callers have measured already; it sizes the opaque background.
    void DrawLine(FontHandle& font, int32_t x, int32_t baseline, int32_t width, std::string_view text,
                  const PixelRect* clip);

    bool fMemory = false;
    // Pixels of a device-independent bitmap: one-bit pixels read their colour table.
    bool fDibSource = false;
    uintptr_t fWindow = 0;
    PixelBuffer* fPixels = nullptr;
    PixelRect fArea;
    int32_t fDeviceBits = 32;

    GdiBitmap* fBitmap = nullptr;
    GdiBrush* fBrush = nullptr;
    GdiPen* fPen = nullptr;
    GdiFont* fFont = nullptr;
    GdiPalette* fPalette = nullptr;

    ColorRef fBkColor = MakeColorRef(255, 255, 255);
    ColorRef fTextColor = 0;
    int32_t fBkMode = kOpaque;
    int32_t fRop2 = 13;
    int32_t fMapMode = kMmText;
    uint32_t fTextAlign = 0;
    GdiPoint fViewportOrg;
    GdiPoint fWindowOrg;
    GdiPoint fPosition;
    bool fHasClip = false;
    PixelRegion fClip;
};

// Deletes a device context made by a Create function.
bool DeleteDC(DeviceContext* dc);
// A bitmap in the device's layout, or monochrome when the device context is a
// memory one holding its stock bitmap (as GDI does). A width or height of 0
// answers the stock bitmap; null when other is null or the size is bad.
GdiBitmap* CreateCompatibleBitmap(const DeviceContext* dc, int32_t width, int32_t height);

}  // namespace kestro::host
