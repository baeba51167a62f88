/*
 * Draws in software, in the manner of GDI device contexts, into either a selected bitmap or a
 * borrowed rectangle of a pixel buffer. Logical coordinates pass through ToDevice, Visible cuts
 * them to the drawing area and the clip, and the area's corner is added just before a pixel is
 * touched. Block copies and fills end in Blit, outlined shapes in PaintShape and text in DrawLine.
 * Brush, pen, font, colours and origins are state that later calls read, so they must be set
 * before drawing. The screen description and the text smoothing switch are shared between
 * contexts.
 */
#include "host/gdi/DeviceContext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

#include "host/gdi/RasterOperation.h"
#include "host/raster/PixelCopy.h"
#include "host/raster/PixelFastPaths.h"

namespace kestro::host {
namespace {

// The bits a pixel of this depth may use: 1 gives 0x1, 8 gives 0xFF. Depth 32 needs its own case
// because shifting a 32-bit value by 32 is undefined.
uint32_t DepthMask(int32_t bits) { return bits >= 32 ? ~0u : (1u << bits) - 1; }

// The eight rows of each hatch style, most significant bit leftmost.
constexpr uint8_t kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
};

// Coordinates are held within +-2^29: nothing drawable lies beyond, and the
// stretch arithmetic on rectangles this size stays inside 64 bits.
constexpr int64_t kCoordinateLimit = int64_t{1} << 29;

// What a shape's test answers for a pixel: left alone, the pen's colour, or
// (a gap of a styled pen drawn with an opaque background) the background colour.
enum : int { kUnpainted = 0, kPenInk = 1, kPenGap = 2 };

// The on and off lengths, in pixels, of the styles of one-pixel pens; solid
// and unknown styles have none.
std::span<const int32_t> DashPattern(uint32_t style) {
    // Even positions are drawn and odd ones are gaps, so a pattern starts with ink. The arrays are
    // static because the returned span only points at them and would dangle if they lived on the
    // stack.
    static constexpr int32_t kDash[] = {18, 6};
    static constexpr int32_t kDot[] = {3, 3};
    static constexpr int32_t kDashDot[] = {9, 6, 3, 6};
    static constexpr int32_t kDashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
        case kPsDash: return kDash;
        case kPsDot: return kDot;
        case kPsDashDot: return kDashDot;
        case kPsDashDotDot: return kDashDotDot;
        default: return {};
    }
}

// Takes 64 bits so that callers can add or subtract first and clamp afterwards; the result then
// fits 32 bits.
int32_t Held(int64_t value) { return int32_t(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)); }

// The rectangle at x, y of a size, worked out without overflowing.
PixelRect At(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Widening comes before the addition: with x at 2147483647 and a width of 10 both edges clamp
    // to 536870912, which gives an empty rectangle instead of one that wrapped round to negative.
    return {Held(x), Held(y), Held(int64_t{x} + width), Held(int64_t{y} + height)};
}

// Remainder that stays within 0 to b - 1 for a positive b. FloorMod(-1, 8) is 7 where % gives -1,
// so a repeating pattern carries on evenly across zero and the result can index a table.
int32_t FloorMod(int32_t a, int32_t b) {
    const int32_t m = a % b;
    return m < 0 ? m + b : m;
}

}  // namespace

// One shared, changeable description, made on first use. GetDeviceCaps reads the size and density
// from it at each call, while a context copies the depth when it is created and keeps it if the
// screen's changes later.
GdiScreen& TheGdiScreen() {
    static GdiScreen screen;
    return screen;
}

uint32_t LayoutForDepth(int32_t bitsPerPixel) {
    // Depths a display does not have draw as 32-bit pixels.
    const uint32_t layout = PixelBuffer::LayoutForDeviceDepth(bitsPerPixel);
    return layout != 0 ? layout : 17;
}

namespace {
// Main thread only, as all drawing.
bool gTextSmoothing = true;
}  // namespace

// One switch for the whole program, not one per context. DrawLine reads it at each call, so a
// change shows from the next line of text and leaves pixels already drawn as they are.
void DeviceContext::SetTextSmoothing(bool on) { gTextSmoothing = on; }

bool DeviceContext::TextSmoothing() { return gTextSmoothing; }

// The result is a memory context drawing into the stock bitmap until another one is selected. Only
// the depth is taken from other; colours, origins, clip and selected objects start at their
// defaults. Without other the screen's depth is used. The caller ends it with DeleteDC.
DeviceContext* DeviceContext::CreateCompatible(const DeviceContext* other) {
    auto* dc = new DeviceContext;
    dc->fMemory = true;
    dc->fDeviceBits = other != nullptr ? other->fDeviceBits : TheGdiScreen().bitsPerPixel;
    dc->fBitmap = StockBitmap();
    dc->fBitmap->fSelections++;
    dc->fBrush = static_cast<GdiBrush*>(GetStockObject(kWhiteBrush));
    dc->fPen = static_cast<GdiPen*>(GetStockObject(kBlackPen));
    dc->fFont = static_cast<GdiFont*>(GetStockObject(kSystemFont));
    dc->fPalette = static_cast<GdiPalette*>(GetStockObject(kDefaultPalette));
    return dc;
}

// Wraps pixels that belong to someone else: the context keeps the pointer and does not free it, so
// the buffer must outlive the context. Coordinate 0, 0 is the corner of area, not of the buffer.
DeviceContext* DeviceContext::CreateForPixels(PixelBuffer* pixels, const PixelRect& area,
                                              uintptr_t window) {
    if (pixels == nullptr) return nullptr;
    auto* dc = CreateCompatible(nullptr);
    // CreateCompatible has just selected the stock bitmap; that selection is undone here because
    // this context draws into borrowed pixels. The null bitmap is what the destructor tests for,
    // and fMemory must be false so that Target does not follow it.
    dc->fBitmap->fSelections--;
    dc->fBitmap = nullptr;
    dc->fMemory = false;
    dc->fPixels = pixels;
    dc->fArea = area;
    dc->fWindow = window;
    dc->fDeviceBits = pixels->Depth();
    return dc;
}

// Lets go of the selected objects without deleting them, as they can be in use elsewhere. Clearing
// fSelectedInto is what allows the bitmap to be selected into another context afterwards.
DeviceContext::~DeviceContext() {
    if (fBitmap != nullptr) {
        fBitmap->fSelections--;
        fBitmap->fSelectedInto = nullptr;
    }
    for (GdiObject* object : {static_cast<GdiObject*>(fBrush), static_cast<GdiObject*>(fPen),
                              static_cast<GdiObject*>(fFont), static_cast<GdiObject*>(fPalette)}) {
        if (object != nullptr) object->fSelections--;
    }
}

bool DeleteDC(DeviceContext* dc) {
    if (dc == nullptr) return false;
    delete dc;
    return true;
}

GdiBitmap* CreateCompatibleBitmap(const DeviceContext* dc, int32_t width, int32_t height) {
    if (dc == nullptr || width < 0 || height < 0) return nullptr;
    // An empty size yields the shared stock bitmap instead of a failure, so the caller may receive
    // an object it did not create. A negative size has already been answered with null.
    if (width == 0 || height == 0) return StockBitmap();
    // The selected bitmap decides before the device depth does: a memory context holding a
    // monochrome bitmap yields another monochrome one even when its device has 32 bits per pixel.
    const bool monochrome = dc->ObjectType() == kObjMemDc && dc->SelectedBitmap() != nullptr &&
                            dc->SelectedBitmap()->IsMonochrome();
    const uint32_t layout = monochrome ? 1 : LayoutForDepth(dc->GetDeviceCaps(kBitsPixel));
    return CreateBitmapOfLayout(width, height, layout);
}

// A memory context follows whatever bitmap is selected at the moment, so the pointer must not be
// kept across a SelectObject call.
PixelBuffer* DeviceContext::Target() const { return fMemory ? &fBitmap->fPixels : fPixels; }

// The part of the target that may be drawn on, in the target's own coordinates. A borrowed area is
// cut to the buffer at each call, so drawing stays inside even if the area was given larger than
// the pixels.
PixelRect DeviceContext::Area() const {
    const PixelBuffer* target = Target();
    return fMemory ? target->Bounds() : fArea.Intersect(target->Bounds());
}

// Moves by the two origins without scaling, as text mode is the only mapping mode accepted. With a
// viewport origin of 10 and a window origin of 4, logical 0 becomes device 6. The result is
// relative to the corner of Area.
PixelRect DeviceContext::ToDevice(const PixelRect& r) const {
    const int64_t dx = int64_t{fViewportOrg.x} - fWindowOrg.x;
    const int64_t dy = int64_t{fViewportOrg.y} - fWindowOrg.y;
    return {Held(r.left + dx), Held(r.top + dy), Held(r.right + dx), Held(r.bottom + dy)};
}

// The pieces of a device rectangle that may be painted, still relative to the corner of Area: with
// an area at 100, 50, a piece starting at 3, 4 is stored from 103, 54 in the buffer. An empty list
// means nothing shows, and drawing methods then loop over nothing.
std::vector<PixelRect> DeviceContext::Visible(const PixelRect& device) const {
    std::vector<PixelRect> out;
    const PixelRect area = Area();
    const PixelRect deviceBounds{0, 0, area.Width(), area.Height()};
    const PixelRect r = device.Intersect(deviceBounds);
    if (r.IsEmpty()) return out;
    // Having no clip differs from having an empty one: the first lets the whole area through, the
    // second yields no pieces and hides everything.
    if (!fHasClip) {
        out.push_back(r);
        return out;
    }
    for (const PixelRect& c : fClip.Rects()) {
        const PixelRect part = c.Intersect(r);
        if (!part.IsEmpty()) out.push_back(part);
    }
    return out;
}

int32_t DeviceContext::GetDeviceCaps(int32_t index) const {
    const GdiScreen& screen = TheGdiScreen();
    const bool palette = fDeviceBits <= 8;
    switch (index) {
        // A display's device context answers for the whole display, not its window.
        case kHorzRes:
            // A memory context has no window, so it reports the screen's size and not that of its
            // bitmap. The null test also keeps fPixels from being read when there is none.
            return fMemory || fPixels == nullptr ? screen.width : fPixels->Width();
        case kVertRes:
            return fMemory || fPixels == nullptr ? screen.height : fPixels->Height();
        case kBitsPixel:
            return fDeviceBits;
        case kPlanes:
            return 1;
        // Depths above 8 bits answer -1, as the colour count is not given for them.
        case kNumColors:
            return palette ? 20 : -1;
        case kRasterCaps:
            return palette ? 0x7E99 | 0x100 : 0x7E99;
        case kLogPixelsX:
        case kLogPixelsY:
            return screen.logPixelsY;
        case kSizePalette:
            // The number of entries the depth can address: 256 for 8 bits, 2 for 1 bit, and 0 for
            // devices without a palette.
            return palette ? 1 << fDeviceBits : 0;
        case kNumReserved:
            return palette ? 20 : 0;
        case kColorRes:
            return palette ? 18 : 24;
        default:
            return 0;
    }
}

// Swaps one object for another of the same kind and returns the old one, so that the caller can
// put it back. Null means nothing changed. Palettes are refused here and go through SelectPalette.
GdiObject* DeviceContext::SelectObject(GdiObject* object) {
    if (object == nullptr) return nullptr;
    GdiObject** slot = nullptr;
    switch (object->ObjectType()) {
        case kObjBitmap: {
            auto* bitmap = static_cast<GdiBitmap*>(object);
            // A context on borrowed pixels has no bitmap to exchange, and fBitmap is null there,
            // so this must come before the code that reads the previous bitmap.
            if (!fMemory) return nullptr;
            // This has to precede the next test: a bitmap already selected here names this context
            // in fSelectedInto and would otherwise be refused. The clip is kept in this case.
            if (bitmap == fBitmap) return bitmap;
            // An ordinary bitmap can be in one context at a time. The stock bitmap may be in many
            // at once, which is why its fSelectedInto is not set below.
            if (!bitmap->IsStock() && bitmap->fSelectedInto != nullptr) return nullptr;
            GdiBitmap* previous = fBitmap;
            previous->fSelections--;
            previous->fSelectedInto = nullptr;
            fBitmap = bitmap;
            bitmap->fSelections++;
            if (!bitmap->IsStock()) bitmap->fSelectedInto = this;
            // A different bitmap is a different device surface: its clip goes.
            fHasClip = false;
            fClip.SetEmpty();
            return previous;
        }
        case kObjBrush:
            slot = reinterpret_cast<GdiObject**>(&fBrush);
            break;
        case kObjPen:
            slot = reinterpret_cast<GdiObject**>(&fPen);
            break;
        case kObjFont:
            slot = reinterpret_cast<GdiObject**>(&fFont);
            break;
        default:
            return nullptr;
    }
    // The old object is released before the new one is counted, so selecting the object already
    // held leaves its count as it was.
    GdiObject* previous = *slot;
    previous->fSelections--;
    *slot = object;
    object->fSelections++;
    return previous;
}

GdiObject* DeviceContext::GetCurrentObject(uint32_t type) const {
    switch (type) {
        case kObjBitmap:
            return fBitmap;
        case kObjBrush:
            return fBrush;
        case kObjPen:
            return fPen;
        case kObjFont:
            return fFont;
        case kObjPalette:
            return fPalette;
        default:
            return nullptr;
    }
}

// Changes which colours palette-index values stand for in EncodeColor. Pixels already drawn keep
// their values, since an index is looked up at the time of drawing.
GdiPalette* DeviceContext::SelectPalette(GdiPalette* palette, bool /*forceBackground*/) {
    if (palette == nullptr) return nullptr;
    GdiPalette* previous = fPalette;
    previous->fSelections--;
    fPalette = palette;
    palette->fSelections++;
    return previous;
}

uint32_t DeviceContext::RealizePalette() {
    // Only a palette device maps entries into a system palette.
    return fDeviceBits <= 8 ? uint32_t(fPalette->fEntries.size()) : 0;
}

uint32_t DeviceContext::SetSystemPaletteUse(uint32_t /*use*/) { return 0; }

uint32_t DeviceContext::GetSystemPaletteEntries(uint32_t /*start*/, uint32_t /*count*/,
                                                uint32_t* /*entries*/) const {
    return 0;
}

ColorRef DeviceContext::SetBkColor(ColorRef color) {
    return std::exchange(fBkColor, color);
}

ColorRef DeviceContext::SetTextColor(ColorRef color) {
    return std::exchange(fTextColor, color);
}

// Zero reports a refused mode and leaves the old one in force. DrawLine and the dashed outline in
// Rectangle read this to decide whether gaps are filled with the background colour.
int32_t DeviceContext::SetBkMode(int32_t mode) {
    if (mode != kTransparent && mode != kOpaque) return 0;
    return std::exchange(fBkMode, mode);
}

// The sixteen binary raster operations are numbered from 1, which leaves 0 free to report failure.
// The mode affects shapes drawn through PaintShape; block copies and text do not read it.
int32_t DeviceContext::SetROP2(int32_t mode) {
    if (mode < 1 || mode > 16) return 0;
    return std::exchange(fRop2, mode);
}

// Anything but text mode is refused, and ToDevice relies on that by only moving coordinates.
int32_t DeviceContext::SetMapMode(int32_t mode) {
    if (mode != kMmText) return 0;
    return std::exchange(fMapMode, mode);
}

uint32_t DeviceContext::SetTextAlign(uint32_t flags) { return std::exchange(fTextAlign, flags); }
GdiPoint DeviceContext::SetViewportOrg(GdiPoint origin) { return std::exchange(fViewportOrg, origin); }
GdiPoint DeviceContext::SetWindowOrg(GdiPoint origin) { return std::exchange(fWindowOrg, origin); }
GdiPoint DeviceContext::MoveTo(GdiPoint point) { return std::exchange(fPosition, point); }

// Null removes the clip, while an empty region is a real clip that hides all drawing. The region
// is copied and is taken in device coordinates, so later changes of origin do not move it.
int32_t DeviceContext::SelectClipRgn(const PixelRegion* region) {
    fHasClip = region != nullptr;
    if (!fHasClip) {
        fClip.SetEmpty();
        return kSimpleRegion;
    }
    fClip = *region;
    return fClip.Type();
}

// Returns 0 and leaves region untouched when there is no clip, so the caller must look at the
// result before using the region.
int32_t DeviceContext::GetClipRgn(PixelRegion& region) const {
    if (!fHasClip) return 0;
    region = fClip;
    return 1;
}

// Takes a logical rectangle, unlike SelectClipRgn, and turns it into device coordinates with the
// origins in force now.
int32_t DeviceContext::ExcludeClipRect(const PixelRect& logical) {
    const PixelRect area = Area();
    // Without a clip the whole area is the starting point. Cutting from the empty region that
    // fClip holds at that time would leave nothing visible.
    if (!fHasClip) fClip.SetRect(0, 0, area.Width(), area.Height());
    fHasClip = true;
    const PixelRegion cut(ToDevice(NormalisedRect(logical.left, logical.top, logical.right, logical.bottom)));
    return fClip.Combine(fClip, cut, RegionCombine::kDiff);
}

// Can only narrow what is visible. A rectangle that misses the present clip leaves an empty
// region, which goes on hiding all drawing until SelectClipRgn replaces it.
int32_t DeviceContext::IntersectClipRect(const PixelRect& logical) {
    const PixelRect area = Area();
    if (!fHasClip) fClip.SetRect(0, 0, area.Width(), area.Height());
    fHasClip = true;
    const PixelRegion keep(ToDevice(NormalisedRect(logical.left, logical.top, logical.right, logical.bottom)));
    return fClip.Combine(fClip, keep, RegionCombine::kAnd);
}

// Turns a colour into the raw value the current target stores, so the result is good only for a
// target of the same layout and palette.
uint32_t DeviceContext::EncodeColor(ColorRef color) const {
    Quad quad = ColorRefToQuad(color);
    // A high byte of 1 marks a palette index in the low 16 bits: 0x01000005 means entry 5 of the
    // selected palette. An index past the end gives black instead of reading outside the entries.
    if ((color >> 24) == 1) {
        const uint32_t index = color & 0xFFFF;
        const uint32_t entry = index < fPalette->fEntries.size() ? fPalette->fEntries[index] : 0;
        quad = ColorRefToQuad(entry & 0xFFFFFF);
    }
    return Target()->Encode(quad);
}

// The raw value a brush gives at a device position. False means the brush paints nothing and value
// is untouched. Patterns are anchored at device 0, 0 and not at the shape, so neighbouring fills
// join without a seam.
bool DeviceContext::BrushValue(const GdiBrush* brush, int32_t x, int32_t y, uint32_t& value) const {
    if (brush == nullptr) return false;
    switch (brush->fLog.lbStyle) {
        case kBsSolid:
            value = EncodeColor(brush->fLog.lbColor);
            return true;
        case kBsHatched: {
            const uint8_t row = kHatches[brush->fLog.lbHatch % 6][FloorMod(y, 8)];
            // Bit 7 is the leftmost pixel: with the row 0x08, x = 4 shifts right by 3 and finds
            // the ink, and x = 12 finds it again.
            const bool ink = (row >> (7 - FloorMod(x, 8)) & 1) != 0;
            value = EncodeColor(ink ? brush->fLog.lbColor : fBkColor);
            return true;
        }
        case kBsPattern:
        case kBsDibPatternPt: {
            const PixelBuffer& pattern = brush->fPattern;
            const int32_t px = FloorMod(x, pattern.Width());
            const int32_t py = FloorMod(y, pattern.Height());
            const PixelBuffer* target = Target();
            // Between one-bit surfaces the bits go across unchanged, without looking at any
            // colours.
            if (pattern.Depth() == 1 && target->Depth() == 1) {
                value = pattern.GetRaw(px, py);
            } else if (pattern.Depth() == 1 && brush->fLog.lbStyle == kBsPattern) {
                // A monochrome pattern has no colours of its own: 1 becomes the context's
                // background colour and 0 its text colour. A pattern made from a DIB skips this
                // branch and keeps the colours in its palette.
                value = EncodeColor(pattern.GetRaw(px, py) != 0 ? fBkColor : fTextColor);
            } else {
                value = target->Encode(pattern.GetColor(px, py));
            }
            return true;
        }
        default:
            return false;
    }
}

// The common path of copies, stretches, masked copies and fills. For each visible pixel it gathers
// pattern, source and destination values, combines them with a ternary raster operation and stores
// the result. Without a mask both operations are the same. Rectangles are logical: the destination
// uses this context's origins, the source its own context's.
bool DeviceContext::Blit(const PixelRect& destination, const DeviceContext* source,
                         const PixelRect& sourceRect, const GdiBitmap* mask, GdiPoint maskOrigin,
                         uint8_t foreground, uint8_t background, const GdiBrush* brush) {
    // A mask counts as use of the source even if neither operation reads it, because the mask
    // position is worked out from the source position.
    const bool usesSource = Rop3UsesSource(foreground) || Rop3UsesSource(background) || mask != nullptr;
    const bool usesPattern = Rop3UsesPattern(foreground) || Rop3UsesPattern(background);
    if (usesSource && source == nullptr) return false;
    // An operation that needs a pattern draws nothing with an absent or null brush, and this
    // counts as success.
    if (usesPattern && (brush == nullptr || brush->fLog.lbStyle == kBsNull)) return true;
    const PixelRect dst = ToDevice(destination);
    PixelBuffer* target = Target();
    const PixelRect area = Area();
    const uint32_t depthMask = DepthMask(target->Depth());

    // The source as device pixels; a private copy when it is our own pixels, so
    // an overlapping copy reads what was there before it began.
    PixelRect src;
    PixelRect sourceArea;
    const PixelBuffer* sourcePixels = nullptr;
    PixelBuffer ownCopy;
    uint32_t sourceBk = 0;
    uint32_t monoZero = 0, monoOne = 0;
    if (usesSource) {
        src = source->ToDevice(sourceRect);
        sourceArea = source->Area();
        sourcePixels = source->Target();
        // The test compares buffers, not contexts, so two contexts over the same pixels are
        // covered too. The whole buffer is copied, which costs time and memory on large surfaces.
        if (sourcePixels == target) {
            ownCopy = *target;
            sourcePixels = &ownCopy;
        }
        // These three values stay the same for the whole call and are encoded once. When a colour
        // source goes to a monochrome target, pixels equal to the source context's background
        // become 1. In the other direction 0 and 1 take this context's text and background
        // colours.
        sourceBk = sourcePixels->Encode(ColorRefToQuad(source->fBkColor));
        monoZero = EncodeColor(fTextColor);
        monoOne = EncodeColor(fBkColor);
    }
    // A one-bit DIB is left out because its two colours come from its own palette, not from the
    // colours of a device context.
    const bool sourceMono = sourcePixels != nullptr && sourcePixels->Depth() == 1 && !source->fDibSource;
    const bool targetMono = target->Depth() == 1;
    // Raw values may be copied only when layout and palette both agree; the same index under
    // another palette would show another colour.
    const bool sameLayout = sourcePixels != nullptr && sourcePixels->Layout() == target->Layout() &&
                            sourcePixels->Palette() == target->Palette();
    const int32_t dw = dst.Width(), dh = dst.Height();
    const int32_t sw = src.Width(), sh = src.Height();

    // Fast paths for whole-byte pixels: a plain copy between maps of one
    // layout moves rows, and a solid pattern copy fills them; both store the
    // bytes the per-pixel walk below would.
    const bool wholeBytes = target->Depth() >= 8 && PixelFastPathsEnabled() && mask == nullptr &&
                            foreground == background;
    if (wholeBytes && foreground == Rop3Index(kSrcCopy) && sameLayout && dw == sw && dh == sh) {
        const size_t bytes = size_t(target->Depth() / 8);
        // Adding the shift to a destination position gives its source position. With the
        // destination at 10 and the source at -3 the shift is -13, so copying starts at x = 13,
        // which reads source column 0.
        const int64_t shiftX = int64_t{src.left} - dst.left, shiftY = int64_t{src.top} - dst.top;
        for (const PixelRect& r : Visible(dst)) {
            // Columns and rows with no source pixel behind them are left out, so the destination
            // keeps its old contents there, as in the walk below.
            const int64_t left = std::max<int64_t>(r.left, -shiftX);
            const int64_t right = std::min<int64_t>(r.right, sourceArea.Width() - shiftX);
            if (left >= right) continue;
            for (int32_t y = r.top; y < r.bottom; ++y) {
                const int64_t sy = y + shiftY;
                if (sy < 0 || sy >= sourceArea.Height()) continue;
                std::memmove(target->Row(area.top + y) + size_t(area.left + left) * bytes,
                             sourcePixels->Row(int32_t(sourceArea.top + sy)) +
                                 size_t(sourceArea.left + left + shiftX) * bytes,
                             size_t(right - left) * bytes);
            }
        }
        return true;
    }
    if (wholeBytes && foreground == Rop3Index(kPatCopy) && brush->fLog.lbStyle == kBsSolid) {
        // The brush was tested for null above, since a pattern copy uses the pattern.
        const uint32_t value = EncodeColor(brush->fLog.lbColor) & depthMask;
        for (const PixelRect& r : Visible(dst)) {
            PixelCopy::Fill(*target, {area.left + r.left, area.top + r.top, area.left + r.right, area.top + r.bottom},
                            nullptr, value);
        }
        return true;
    }

    for (const PixelRect& r : Visible(dst)) {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) {
                uint32_t s = 0;
                uint8_t rop = background;
                if (usesSource) {
                    // Takes the source pixel under the centre of the destination pixel, in whole
                    // numbers. Stretching 2 pixels to 4 reads 0, 0, 1, 1; shrinking 4 to 2 reads 1
                    // and 3. At equal sizes it reduces to a plain offset. The 64-bit product keeps
                    // large rectangles from overflowing.
                    const int32_t sx = src.left + int32_t((int64_t{x - dst.left} * 2 + 1) * sw / (int64_t{dw} * 2));
                    const int32_t sy = src.top + int32_t((int64_t{y - dst.top} * 2 + 1) * sh / (int64_t{dh} * 2));
                    if (sx < 0 || sy < 0 || sx >= sourceArea.Width() || sy >= sourceArea.Height()) continue;
                    const uint32_t raw = sourcePixels->GetRaw(sourceArea.left + sx, sourceArea.top + sy);
                    // The order of the cases matters: equal raw values first, then the two
                    // monochrome rules, and last the general way through a full colour, which is
                    // also where a DIB of another layout arrives.
                    if (sameLayout || (sourceMono && targetMono && !source->fDibSource)) {
                        s = raw;
                    } else if (sourceMono) {
                        s = raw != 0 ? monoOne : monoZero;
                    } else if (targetMono && !source->fDibSource) {
                        s = raw == sourceBk ? 1 : 0;
                    } else {
                        s = target->Encode(sourcePixels->Decode(raw));
                    }
                    if (mask != nullptr) {
                        // The mask is addressed from the start of the source rectangle, so it
                        // lines up with the source wherever that lies. A set bit picks the
                        // foreground operation, a clear bit the background one, and a pixel beyond
                        // the mask is left alone.
                        const int32_t mx = maskOrigin.x + (sx - src.left);
                        const int32_t my = maskOrigin.y + (sy - src.top);
                        if (!mask->fPixels.Contains(mx, my)) continue;
                        if (mask->fPixels.GetRaw(mx, my) != 0) rop = foreground;
                    }
                }
                uint32_t p = 0;
                if (usesPattern) BrushValue(brush, x, y, p);
                const int32_t tx = area.left + x, ty = area.top + y;
                const uint32_t d = target->GetRaw(tx, ty);
                // An operation that inverts sets bits above the pixel's depth, so the result is
                // cut back before it is stored.
                target->SetRaw(tx, ty, ApplyRop3(rop, p, s, d) & depthMask);
            }
        }
    }
    return true;
}

// Sizes must be positive here; mirrored copies are refused, whereas PatBlt accepts negative sizes.
// The same operation is passed twice because there is no mask to choose between two.
bool DeviceContext::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height,
                           const DeviceContext* source, int32_t sourceX, int32_t sourceY, uint32_t rop) {
    if (width <= 0 || height <= 0) return false;
    return Blit(At(x, y, width, height), source, At(sourceX, sourceY, width, height), nullptr, {}, Rop3Index(rop),
                Rop3Index(rop), fBrush);
}

bool DeviceContext::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height,
                               const DeviceContext* source, int32_t sourceX, int32_t sourceY,
                               int32_t sourceWidth, int32_t sourceHeight, uint32_t rop) {
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return false;
    return Blit(At(x, y, width, height), source, At(sourceX, sourceY, sourceWidth, sourceHeight), nullptr, {},
                Rop3Index(rop), Rop3Index(rop), fBrush);
}

// The low 24 bits of rop4 hold the foreground operation and the top byte the background one. With
// no mask the foreground applies throughout, which is why the top byte is cleared for BitBlt.
bool DeviceContext::MaskBlt(int32_t x, int32_t y, int32_t width, int32_t height,
                            const DeviceContext* source, int32_t sourceX, int32_t sourceY,
                            const GdiBitmap* mask, int32_t maskX, int32_t maskY, uint32_t rop4) {
    if (width <= 0 || height <= 0) return false;
    if (mask == nullptr) return BitBlt(x, y, width, height, source, sourceX, sourceY, rop4 & 0x00FFFFFF);
    // The mask must cover the whole rectangle or nothing is drawn. The sums are made in 64 bits so
    // that a large offset cannot wrap round and pass the test.
    if (!mask->IsMonochrome() || maskX < 0 || maskY < 0 || maskX + int64_t{width} > mask->fPixels.Width() ||
        maskY + int64_t{height} > mask->fPixels.Height()) {
        return false;
    }
    return Blit(At(x, y, width, height), source, At(sourceX, sourceY, width, height),
                mask, {maskX, maskY}, Rop4Foreground(rop4), Rop4Background(rop4), fBrush);
}

int32_t DeviceContext::StretchDIBits(int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                                     int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                                     const PixelBuffer& dib, uint32_t rop) {
    if (dib.IsEmpty() || dib.Height() == 0) return 0;
    // In a bottom-up DIB sourceY counts from the lowest row, while the copy wants the distance
    // from the top: of 100 rows, 20 rows starting at 10 begin at row 70.
    const int32_t top = dib.BottomUp() ? dib.Height() - sourceY - sourceHeight : sourceY;
    // Only read through the borrowing device context: nothing writes to it.
    DeviceContext* source = CreateForPixels(const_cast<PixelBuffer*>(&dib), dib.Bounds(), 0);
    // Must be set before the copy, as it makes Blit take colours from the DIB's own palette.
    source->fDibSource = true;
    const bool drawn = StretchBlt(x, y, width, height, source, sourceX, top, sourceWidth, sourceHeight, rop);
    DeleteDC(source);
    // The answer is the full height of the DIB, even if a smaller part was drawn, and 0 when the
    // sizes were refused.
    return drawn ? dib.Height() : 0;
}

// Refuses operations that read a source, since none is given. A negative width or height extends
// to the left or upwards, so the corners are put in order before drawing.
bool DeviceContext::PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop) {
    if (Rop3UsesSource(Rop3Index(rop))) return false;
    const PixelRect at = At(x, y, width, height);
    const PixelRect r = NormalisedRect(at.left, at.top, at.right, at.bottom);
    return Blit(r, nullptr, {}, nullptr, {}, Rop3Index(rop), Rop3Index(rop), fBrush);
}

// Paints with the brush passed in and leaves the selected one alone. The raster operation set by
// SetROP2 plays no part here.
bool DeviceContext::FillRect(const PixelRect& rect, const GdiBrush* brush) {
    if (brush == nullptr) return false;
    if (rect.IsEmpty()) return true;
    const uint8_t patCopy = Rop3Index(kPatCopy);
    return Blit(rect, nullptr, {}, nullptr, {}, patCopy, patCopy, brush);
}

bool DeviceContext::FrameRect(const PixelRect& rect, const GdiBrush* brush) {
    if (brush == nullptr) return false;
    if (rect.IsEmpty()) return true;
    const uint8_t patCopy = Rop3Index(kPatCopy);
    // The frame lies inside the rectangle and is one pixel thick. The left and right sides leave
    // out the rows that the top and bottom already cover, and in a rectangle one or two pixels
    // high they are empty.
    const PixelRect sides[] = {
        {rect.left, rect.top, rect.right, rect.top + 1},
        {rect.left, rect.bottom - 1, rect.right, rect.bottom},
        {rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1},
        {rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1},
    };
    for (const PixelRect& side : sides) {
        if (!side.IsEmpty()) Blit(side, nullptr, {}, nullptr, {}, patCopy, patCopy, brush);
    }
    return true;
}

bool DeviceContext::InvertRect(const PixelRect& rect) {
    if (rect.IsEmpty()) return true;
    const uint8_t invert = Rop3Index(kDstInvert);
    // Inverting reads only the destination, so neither a brush nor a source is needed. Doing it
    // twice restores the pixels.
    return Blit(rect, nullptr, {}, nullptr, {}, invert, invert, nullptr);
}

// Calls inside for each visible pixel of the device rectangle and paints those it accepts with the
// pen or the brush, combined by the current binary operation. A test answering true or false works
// as well, since true converts to kPenInk and false to kUnpainted.
template <typename Inside>
void DeviceContext::PaintShape(const PixelRect& device, bool usePen, Inside inside) {
    PixelBuffer* target = Target();
    const PixelRect area = Area();
    const uint32_t depthMask = DepthMask(target->Depth());
    const uint32_t pen = EncodeColor(fPen->fColor);
    const uint32_t background = EncodeColor(fBkColor);
    for (const PixelRect& r : Visible(device)) {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) {
                const int inked = inside(x, y);
                if (inked == kUnpainted) continue;
                uint32_t value = inked == kPenGap ? background : pen;
                // For a fill the colour chosen above is replaced by the brush's value at this
                // position; a brush that paints nothing leaves the pixel as it was.
                if (!usePen && !BrushValue(fBrush, x, y, value)) continue;
                const int32_t tx = area.left + x, ty = area.top + y;
                target->SetRaw(tx, ty, ApplyRop2(fRop2, value, target->GetRaw(tx, ty)) & depthMask);
            }
        }
    }
}

// Walks just the frame between outer and hole, which must lie within outer. For a one-pixel
// outline of a 1000 by 1000 box that is 3996 pixels to test instead of a million.
template <typename Inside>
void DeviceContext::PaintRing(const PixelRect& outer, const PixelRect& hole, Inside inside) {
    if (hole.IsEmpty()) {
        PaintShape(outer, true, inside);
        return;
    }
    // The strips must not overlap: under an inverting or exclusive-or operation a pixel painted
    // twice would return to its old value. Top and bottom take the corners, the sides just the
    // rows between.
    const PixelRect strips[] = {
        {outer.left, outer.top, outer.right, hole.top},
        {outer.left, hole.bottom, outer.right, outer.bottom},
        {outer.left, hole.top, hole.left, hole.bottom},
        {hole.right, hole.top, outer.right, hole.bottom},
    };
    for (const PixelRect& strip : strips) {
        if (!strip.IsEmpty()) PaintShape(strip, true, inside);
    }
}

// Fills the inside first and then draws the outline. A box under two pixels wide or high draws
// nothing and still counts as success.
bool DeviceContext::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const PixelRect box = ToDevice(NormalisedRect(left, top, right, bottom));
    if (box.Width() < 2 || box.Height() < 2) return true;
    const bool outline = fPen->fStyle != kPsNull;
    // Without a pen GDI still leaves the right and bottom edges outside.
    const PixelRect inner = outline ? PixelRect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}
                                    : PixelRect{box.left, box.top, box.right - 1, box.bottom - 1};
    if (fBrush->fLog.lbStyle != kBsNull) {
        // With a one-pixel pen the fill stops short of the outline, so those pixels are combined
        // with the pen alone.
        PaintShape(inner, false, [](int32_t, int32_t) { return true; });
    }
    if (!outline) return true;
    // A wide pen is centred on the edge; only a one-pixel pen keeps its style,
    // as GDI turns wide styled pens solid.
    const int32_t width = std::max(fPen->fWidth, 1);
    if (width > 1) {
        // The pen width is shared out around the edge pixel: 3 gives one pixel on either side, and
        // 2 gives one outside and none inside. A pen too wide for the box leaves an empty hole,
        // and PaintRing then covers the whole outer rectangle.
        const int32_t out = width / 2, in = (width - 1) / 2;
        const PixelRect outer{box.left - out, box.top - out, box.right + out, box.bottom + out};
        const PixelRect hole{box.left + 1 + in, box.top + 1 + in, box.right - 1 - in, box.bottom - 1 - in};
        PaintRing(outer, hole, [&](int32_t x, int32_t y) {
            return !(x >= hole.left && x < hole.right && y >= hole.top && y < hole.bottom);
        });
        return true;
    }
    const std::span<const int32_t> dashes = DashPattern(fPen->fStyle);
    int32_t period = 0;
    for (int32_t length : dashes) period += length;
    // One less than the size, so that a corner belongs to one side only. A 10 by 5 box has w = 9
    // and h = 4: the top runs from 0 to 9, the right side from 10 to 13, the bottom from 14 to 22
    // and the left side from 23 to 25.
    const int64_t w = box.Width() - 1, h = box.Height() - 1;
    // With an outline, inner is the inside of the one-pixel ring.
    PaintRing(box, inner, [&](int32_t x, int32_t y) -> int {
        // The position along the outline, clockwise from the top-left corner,
        // where the dash pattern starts.
        int64_t along;
        if (y == box.top) {
            along = x - box.left;
        } else if (x == box.right - 1) {
            along = w + (y - box.top);
        } else if (y == box.bottom - 1) {
            along = w + h + (box.right - 1 - x);
        } else if (x == box.left) {
            along = 2 * w + h + (box.bottom - 1 - y);
        } else {
            return kUnpainted;
        }
        if (period == 0) return kPenInk;
        // Walks through the lengths until the position falls inside one. For the dash pattern of
        // 18 and 6, position 44 leaves 20; taking off 18 leaves 2, which lies in the gap. Gaps are
        // painted only in opaque mode.
        int64_t at = along % period;
        for (size_t i = 0; i < dashes.size(); ++i) {
            if (at < dashes[i]) {
                if (i % 2 == 0) return kPenInk;
                return fBkMode == kOpaque ? kPenGap : kUnpainted;
            }
            at -= dashes[i];
        }
        return kPenInk;
    });
    return true;
}

bool DeviceContext::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                              int32_t cornerWidth, int32_t cornerHeight) {
    const PixelRect box = ToDevice(NormalisedRect(left, top, right, bottom));
    if (box.Width() < 2 || box.Height() < 2) return true;
    // Corners are quarter ellipses of the corner size, clamped to the box; a
    // pixel is inside when its centre is.
    const double rx = std::min(std::abs(cornerWidth), box.Width()) / 2.0;
    const double ry = std::min(std::abs(cornerHeight), box.Height()) / 2.0;
    auto inside = [&](int32_t x, int32_t y) {
        if (x < box.left || y < box.top || x >= box.right || y >= box.bottom) return false;
        if (rx <= 0 || ry <= 0) return true;
        const double px = x + 0.5, py = y + 0.5;
        // The nearest point of the inner rectangle that joins the corner centres. Along straight
        // sides one distance is 0, so the ellipse test matters only in the corners. With 8 by 8
        // corners, pixel 0, 0 is 0.875 radii off both ways and falls outside, while 1, 1 at 0.625
        // is inside.
        const double cx = std::clamp(px, box.left + rx, box.right - rx);
        const double cy = std::clamp(py, box.top + ry, box.bottom - ry);
        const double ex = (px - cx) / rx, ey = (py - cy) / ry;
        return ex * ex + ey * ey <= 1.0;
    };
    // A pixel belongs to the outline when it is inside and at least one of its four direct
    // neighbours is not, which gives a line one pixel thick round the curve as well.
    auto edge = [&](int32_t x, int32_t y) {
        return inside(x, y) && (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1));
    };
    const bool outline = fPen->fStyle != kPsNull;
    if (fBrush->fLog.lbStyle != kBsNull) {
        // Outline pixels are left to the pen, so a mixing raster operation does not see the
        // brush's colour beneath them.
        PaintShape(box, false, [&](int32_t x, int32_t y) { return inside(x, y) && !(outline && edge(x, y)); });
    }
    if (outline) PaintShape(box, true, edge);
    return true;
}

// A position outside the area or the clip gives kInvalidColor, so a clip hides pixels from reading
// as well as from drawing.
ColorRef DeviceContext::GetPixel(int32_t x, int32_t y) const {
    const PixelRect at = ToDevice({x, y, x + 1, y + 1});
    if (Visible(at).empty()) return kInvalidColor;
    const PixelRect area = Area();
    return QuadToColorRef(Target()->GetColor(area.left + at.left, area.top + at.top));
}

// Stores the colour directly, without the binary raster operation. False means the position was
// clipped away and nothing changed.
bool DeviceContext::SetPixelV(int32_t x, int32_t y, ColorRef color) {
    const PixelRect at = ToDevice({x, y, x + 1, y + 1});
    if (Visible(at).empty()) return false;
    const PixelRect area = Area();
    Target()->SetRaw(area.left + at.left, area.top + at.top, EncodeColor(color));
    return true;
}

GdiFont* DeviceContext::Font() const { return fFont; }

// A lent handle comes first. Otherwise one is made on first use and kept in the font object, so
// contexts that select the same font share it. The result is null without a font service or when
// creation fails, and the text methods then report failure.
FontHandle* DeviceContext::FontHandleFor() {
    if (fFont->fLent != nullptr) return fFont->fLent;
    FontService* fonts = TheGdiScreen().fonts;
    if (fFont->fHandle == nullptr && fonts != nullptr) {
        fFont->fHandle = fFont->fStockSystem ? fonts->CreateStockFont(StockFont::System)
                                             : fonts->CreateFont(fFont->fRequest);
    }
    return fFont->fHandle.get();
}

namespace {

// DrawText's '&' marks: a single one goes, a doubled one stays as one.
std::string WithoutPrefixes(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // The second mark is skipped along with the first, so "A&&B" becomes "A&B" and "&&&x"
            // becomes "&x". A lone mark at the end of the text disappears.
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

// Sums the advances, which is how far the pen moves, not the extent of the ink. Bytes are
// converted to unsigned first, as char may be signed and codes above 127 would turn negative.
int32_t DeviceContext::TextWidth(FontHandle& font, std::string_view text) const {
    int32_t width = 0;
    GlyphImage glyph;
    for (char c : text) {
        font.RenderGlyph(uint8_t(c), glyph);
        width += glyph.advance;
    }
    return width;
}

// Draws one line of text from a baseline, with x, baseline and clip in logical coordinates. The
// width must be the one measured for this text, as the opaque background is as wide as it says.
void DeviceContext::DrawLine(FontHandle& font, int32_t x, int32_t baseline, int32_t width, std::string_view text,
                             const PixelRect* clip) {
    PixelBuffer* target = Target();
    const PixelRect area = Area();
    if (fBkMode == kOpaque) {
        const FontMetrics& metrics = font.Metrics();
        // The background reaches from the ascent above the baseline to the descent below and is
        // laid down before any glyph, so that a glyph overhanging its neighbour is not wiped out.
        PixelRect cell = ToDevice({Held(x), Held(int64_t{baseline} - metrics.ascent), Held(int64_t{x} + width),
                                   Held(int64_t{baseline} + metrics.descent)});
        if (clip != nullptr) cell = cell.Intersect(ToDevice(*clip));
        const uint32_t back = EncodeColor(fBkColor);
        for (const PixelRect& r : Visible(cell))
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t px = r.left; px < r.right; ++px) target->SetRaw(area.left + px, area.top + y, back);
    }
    const Quad ink = ColorRefToQuad(fTextColor);
    const bool mono = target->Depth() == 1 || !gTextSmoothing;
    // Without a clip the limit is as good as boundless. Halving the extremes keeps its width at
    // 2147483647, which still fits 32 bits.
    const PixelRect limit = clip != nullptr ? ToDevice(*clip) : PixelRect{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    GlyphImage glyph;
    int64_t pen = x;
    for (char c : text) {
        if (!font.RenderGlyph(uint8_t(c), glyph)) continue;
        const int64_t left = pen + glyph.left, top = int64_t{baseline} - glyph.top;
        const PixelRect box = ToDevice({Held(left), Held(top), Held(left + glyph.width), Held(top + glyph.height)});
        for (const PixelRect& r : Visible(box.Intersect(limit))) {
            for (int32_t y = r.top; y < r.bottom; ++y) {
                for (int32_t px = r.left; px < r.right; ++px) {
                    // The index counts from the full glyph box, not from the clipped piece r, so a
                    // glyph cut on the left or at the top still shows the right part.
                    const uint32_t a = glyph.coverage[size_t(y - box.top) * size_t(glyph.width) + size_t(px - box.left)];
                    if (a == 0) continue;
                    const int32_t tx = area.left + px, ty = area.top + y;
                    if (mono) {
                        // Without smoothing a pixel is either full ink or untouched, with half
                        // coverage as the limit.
                        if (a >= 128) target->SetRaw(tx, ty, EncodeColor(fTextColor));
                        continue;
                    }
                    const Quad under = target->GetColor(tx, ty);
                    // Weighted mean of the old and the ink colour; adding 127 rounds it. From 200
                    // to 0 at coverage 128 gives 100, and coverage 255 gives the ink exactly.
                    auto mix = [a](uint8_t from, uint8_t to) { return uint8_t((from * (255 - a) + to * a + 127) / 255); };
                    target->SetColor(tx, ty, MakeQuad(mix(QuadRed(under), QuadRed(ink)), mix(QuadGreen(under), QuadGreen(ink)),
                                                      mix(QuadBlue(under), QuadBlue(ink))));
                }
            }
        }
        pen += glyph.advance;
    }
}

// Places the text by the alignment flags: x, y is the left end of the top of the line unless they
// say otherwise. It returns false only when no font can be had.
bool DeviceContext::TextOut(int32_t x, int32_t y, std::string_view text) {
    FontHandle* font = FontHandleFor();
    if (font == nullptr) return false;
    const FontMetrics& metrics = font->Metrics();
    const int32_t width = TextWidth(*font, text);
    // In this mode the given coordinates are ignored and text continues at the current position,
    // which MoveTo sets.
    if (fTextAlign & kTaUpdateCp) {
        x = fPosition.x;
        y = fPosition.y;
    }
    int32_t left = Held(x);
    // Centre alignment is a value of several bits that includes the one for right alignment, so it
    // must be compared whole and tested first. The same goes for baseline and bottom further down.
    if ((fTextAlign & kTaCenter) == kTaCenter) {
        left = Held(int64_t{x} - width / 2);
    } else if (fTextAlign & kTaRight) {
        left = Held(int64_t{x} - width);
    }
    int32_t baseline = Held(int64_t{y} + metrics.ascent);
    if ((fTextAlign & kTaBaseline) == kTaBaseline) {
        baseline = Held(y);
    } else if (fTextAlign & kTaBottom) {
        baseline = Held(int64_t{y} - metrics.descent);
    }
    DrawLine(*font, left, baseline, width, text, nullptr);
    if (fTextAlign & kTaUpdateCp) {
        // Left-aligned text moves the position to its end and right-aligned text to its start:
        // from 100 with a width of 30 that is 130 or 70. Centred text leaves it in place.
        if ((fTextAlign & kTaCenter) != kTaCenter)
            fPosition.x = Held((fTextAlign & kTaRight) ? int64_t{x} - width : int64_t{x} + width);
    }
    return true;
}

bool DeviceContext::GetTextExtentPoint32(std::string_view text, GdiSize& size) {
    FontHandle* font = FontHandleFor();
    if (font == nullptr) return false;
    size = {TextWidth(*font, text), font->Metrics().height};
    return true;
}

std::string DeviceContext::GetTextFace(int32_t count) {
    FontHandle* font = FontHandleFor();
    if (font == nullptr || count <= 0) return {};
    const std::string& face = font->FaceName();
    // The count includes room for a closing zero, so one character fewer is returned; a count of 1
    // gives an empty name.
    return face.substr(0, size_t(count - 1));
}

// Splits the text into lines, then either measures them or draws them in the rectangle. The result
// is the height of all the lines, including any that were not drawn, and 0 when there is no font.
int32_t DeviceContext::DrawText(std::string_view text, PixelRect& rect, uint32_t format) {
    FontHandle* font = FontHandleFor();
    if (font == nullptr) return 0;
    const std::string shown = (format & kDtNoPrefix) ? std::string(text) : WithoutPrefixes(text);
    const int32_t lineHeight = font->Metrics().height;
    const int32_t limit = Held(int64_t{rect.right} - rect.left);

    // Lines: broken at line ends unless single-line, and at spaces where a word
    // would pass the rectangle's width when word breaking. A line's width is
    // the sum of its characters' advances, so it grows word by word and long
    // texts are laid out in one pass, each character measured once.
    std::vector<std::string> lines;
    int32_t advances[256];
    // A negative entry means not measured yet. Later uses of the same byte then cost no glyph
    // rendering.
    std::fill(std::begin(advances), std::end(advances), -1);
    auto widthOf = [&](std::string_view part) {
        int64_t width = 0;
        for (char c : part) {
            int32_t& advance = advances[uint8_t(c)];
            if (advance < 0) {
                GlyphImage glyph;
                font->RenderGlyph(uint8_t(c), glyph);
                advance = glyph.advance;
            }
            width += advance;
        }
        return width;
    };
    auto addParagraph = [&](std::string_view paragraph) {
        if (!(format & kDtWordBreak)) {
            lines.emplace_back(paragraph);
            return;
        }
        const int64_t space = widthOf(" ");
        std::string line;
        int64_t lineWidth = 0;
        size_t i = 0;
        // Going up to and including the size gives an empty paragraph one empty line, so blank
        // lines keep their height. It also gives a trailing space an empty last word.
        while (i <= paragraph.size()) {
            size_t end = paragraph.find(' ', i);
            if (end == std::string_view::npos) end = paragraph.size();
            const std::string_view word = paragraph.substr(i, end - i);
            const int64_t wordWidth = widthOf(word);
            // An empty line takes the word whatever its width, so a word wider than the rectangle
            // stands alone and unbroken. Spaces at the start of a paragraph are lost here.
            if (line.empty()) {
                line = std::string(word);
                // With 10 pixels a character and a limit of 50, "ab cde f" breaks after "ab", as
                // 20 + 10 + 30 is over the limit. "cde f" comes to exactly 50 and stays on one
                // line.
                lineWidth = wordWidth;
            } else if (lineWidth + space + wordWidth > limit) {
                lines.push_back(line);
                line = std::string(word);
                lineWidth = wordWidth;
            } else {
                line += ' ';
                line += word;
                lineWidth += space + wordWidth;
            }
            i = end + 1;
        }
        lines.push_back(line);
    };
    if (format & kDtSingleLine) {
        std::string flat;
        // Carriage return and line feed each become a space, so a pair of them leaves two.
        for (char c : shown) flat += (c == '\r' || c == '\n') ? ' ' : c;
        addParagraph(flat);
    } else {
        size_t start = 0;
        while (true) {
            size_t end = shown.find('\n', start);
            std::string_view paragraph = std::string_view(shown).substr(start, end == std::string::npos ? std::string::npos : end - start);
            // The return of a CR LF pair is dropped here. A return elsewhere in the text does not
            // end a line.
            if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
            addParagraph(paragraph);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    const int32_t height = lineHeight * int32_t(lines.size());
    if (format & kDtCalcRect) {
        int32_t widest = 0;
        for (const std::string& line : lines) widest = std::max(widest, Held(widthOf(line)));
        // Measuring draws nothing and moves only the right and bottom edges; the top-left corner
        // stays where the caller put it.
        rect.right = Held(int64_t{rect.left} + widest);
        rect.bottom = Held(int64_t{rect.top} + height);
        return height;
    }
    int32_t top = rect.top;
    // Vertical placement applies to single-line text; other text starts at the top. A 16-pixel
    // line centred between 0 and 40 starts at 12, and a line taller than the rectangle starts
    // above it.
    if (format & kDtSingleLine) {
        if (format & kDtBottom) {
            top = Held(int64_t{rect.bottom} - height);
        } else if (format & kDtVCenter) {
            top = Held(rect.top + (int64_t{rect.bottom} - rect.top - height) / 2);
        }
    }
    const PixelRect* clip = (format & kDtNoClip) ? nullptr : &rect;
    for (const std::string& line : lines) {
        // Lines further below the rectangle than a glyph can reach up show
        // nothing in it: long texts in short rectangles draw only what shows.
        if (clip != nullptr && int64_t{top} - lineHeight >= rect.bottom) break;
        const int32_t width = Held(widthOf(line));
        int32_t left = rect.left;
        if (format & kDtCenter) {
            // A line wider than the rectangle gets a negative offset here and sticks out equally
            // on both sides, where the clip cuts it unless clipping is off.
            left = Held(rect.left + (int64_t{limit} - width) / 2);
        } else if (format & kDtRight) {
            left = Held(int64_t{rect.right} - width);
        }
        // DrawLine wants the baseline, so the ascent is added to the top of the line.
        DrawLine(*font, left, top + font->Metrics().ascent, width, line, clip);
        top = Held(int64_t{top} + lineHeight);
    }
    return height;
}

}  // namespace kestro::host
