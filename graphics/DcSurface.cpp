/*
 * Draws into, copies between and queries GDI device contexts behind the common surface interface.
 * The copying calls meet in DcCopy, which turns the paint's kind into a plain blit or a masked
 * one; a masked copy gets a one-bit mask from KeyMask or from a pattern surface and hands it to
 * MaskedCopy. The derived surfaces differ in where fDc comes from and how it is given back: each
 * one that releases it in its own way clears fDc, so that the base destructor finds nothing left
 * to delete. DrawThroughDc goes the other way, lending a context for whatever kind of surface a
 * reference holds. Many calls answer 0, null or an empty value when there is no context.
 */
#include "graphics/DcSurface.h"

#include <algorithm>
#include <vector>

#include "core/Paint.h"
#include "core/Region.h"
#include "core/SurfaceRef.h"
#include "graphics/Brush.h"
#include "graphics/DibSurface.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/GWorldSurface.h"
#include "host/Display.h"
#include "host/quickdraw/GraphicsPort.h"
#include "platform/SystemInfo.h"

namespace gdi = kestro::host;

namespace {

// -1: as the system says (MaskBlt is Windows NT's, system kind 4); 0 or 1 once
// set.
int gMaskBltAvailable = -1;

// A negative setting asks the system anew on each call; once SetMaskBltAvailable has run, its
// answer wins whatever the system is.
bool MaskBltAvailable() {
    return gMaskBltAvailable >= 0 ? gMaskBltAvailable != 0 : SystemInfo().SystemKind() == 4;
}

gdi::PixelRect ToPixelRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }


Color ColorOf(gdi::ColorRef value) {
    Color color;
    color.FromColorRef(value);
    return color;
}

// A memory device context holding a new bitmap until it goes.
class WorkDc {
public:
    // Takes ownership of the bitmap, which may be null: the context then starts with nothing of
    // the caller's in it, and fOld stays null so that the destructor restores nothing.
    WorkDc(const gdi::DeviceContext* like, gdi::GdiBitmap* bitmap)
        : fDc(gdi::DeviceContext::CreateCompatible(like)), fBitmap(bitmap) {
        if (fBitmap != nullptr) fOld = fDc->SelectObject(fBitmap);
    }
    ~WorkDc() {
        // The old bitmap goes back first, since GDI does not delete a bitmap that is still
        // selected into a context.
        if (fOld != nullptr) fDc->SelectObject(fOld);
        gdi::DeleteObject(fBitmap);
        gdi::DeleteDC(fDc);
    }
    WorkDc(const WorkDc&) = delete;
    WorkDc& operator=(const WorkDc&) = delete;
    gdi::DeviceContext* Dc() const { return fDc; }

private:
    gdi::DeviceContext* fDc;
    gdi::GdiBitmap* fBitmap;
    gdi::GdiObject* fOld = nullptr;
};

}  // namespace

// A borrowed context is left alone. Derived destructors run before this one and have already
// cleared fDc when they released it themselves.
DcSurface::~DcSurface() {
    if (fOwns != 0 && fDc != nullptr) gdi::DeleteDC(fDc);
    fDc = nullptr;
}

// The setting is shared by every surface in the process. Passing false forces the step-by-step
// path of MaskedCopy even where MaskBlt exists; there is no value that returns to asking the
// system.
void DcSurface::SetMaskBltAvailable(bool available) { gMaskBltAvailable = available ? 1 : 0; }

// The owns flag returns to 1, so a context made afterwards by CreateCompatible is deleted with the
// surface. The answer is 0 when no context was held.
int32_t DcSurface::Dispose() {
    const int32_t result = DeleteDc();
    fOwns = 1;
    return result;
}

// The pointer is cleared even when the deletion fails, so a dead handle is never used again and a
// second call simply answers 0.
int32_t DcSurface::DeleteDc() {
    if (fDc == nullptr) return 0;
    const bool deleted = gdi::DeleteDC(fDc);
    fDc = nullptr;
    return deleted ? 1 : 0;
}

// Images reach a device context through a DIB section: it is loaded, then
// drawn at its own place and size; the context keeps whatever a failed load
// would otherwise have spoiled.
int32_t DcSurface::DrawLoaded(DibSurface& loaded, int32_t done) {
    // The result of the load comes in as a number; 0 stops here, before the context is touched.
    // Using the same bounds for source and destination means no scaling.
    if (done == 0 || fDc == nullptr) return 0;
    Rect bounds;
    loaded.GetBounds(bounds);
    return loaded.CopyToDc(*this, bounds, bounds, RegionHolder(), Paint());
}

// The load runs while the arguments are evaluated, so the section is already filled when
// DrawLoaded starts. The section is local and goes on return; only the drawn pixels remain in the
// context. The two loaders below work the same way.
int32_t DcSurface::LoadResource(uintptr_t id, uintptr_t type) {
    DibSurface loaded;
    return DrawLoaded(loaded, loaded.LoadResource(id, type));
}

int32_t DcSurface::LoadOpenFile(FileAccess& file, int32_t word) {
    DibSurface loaded;
    return DrawLoaded(loaded, loaded.LoadOpenFile(file, word));
}

int32_t DcSurface::LoadFile(const String& path) {
    DibSurface loaded;
    return DrawLoaded(loaded, loaded.LoadFile(path));
}

// Without a clip region the context's own clipping stays in force. With one, that region replaces
// it for the fill and the context is left with no clip region afterwards. The answer 1 says that
// there was a context; FillRectWith reports the fill itself.
int32_t DcSurface::FillRect(const Color& color, const Rect& rect, const RegionHolder& clip) {
    if (fDc == nullptr) return 0;
    const gdi::PixelRegion* region = clip.ClipRegion();
    if (region != nullptr) fDc->SelectClipRgn(region);
    // Palette-relative, so a palette device paints the nearest colour of its palette.
    Brush brush(color.ToPaletteRGB());
    fDc->FillRect(ToPixelRect(rect), brush.GetHandle());
    if (region != nullptr) fDc->SelectClipRgn(nullptr);
    return 1;
}

// A memory context is as deep as the bitmap selected into it, so it is asked before the device is.
// The depth is 0 without a context. The caller's object is returned so that calls can be chained,
// as MakeMask does.
PixelDepth& DcSurface::GetDepth(PixelDepth& depth) const {
    if (fDc == nullptr) {
        depth = PixelDepth(0);
    } else if (fDc->ObjectType() == gdi::kObjMemDc) {
        depth = PixelDepth(fDc->SelectedBitmap()->fPixels.Depth());
    } else {
        depth = PixelDepth(fDc->GetDeviceCaps(gdi::kBitsPixel));
    }
    return depth;
}

// A window's context answers with the window's rectangle as the window system gives it, which need
// not start at (0, 0); bitmaps and devices do start there. The rectangle stays empty without a
// context, or for a window when no window system is in use.
Rect& DcSurface::GetBounds(Rect& bounds) const {
    bounds = Rect();
    if (fDc == nullptr) return bounds;
    if (fDc->WindowFromDc() != 0) {
        gdi::WindowSystem* windows = WindowSystemInUse();
        if (windows != nullptr) {
            const gdi::PixelRect r = windows->WindowRect(fDc->WindowFromDc());
            bounds = Rect(r.left, r.top, r.right, r.bottom);
        }
        return bounds;
    }
    if (fDc->ObjectType() == gdi::kObjMemDc) {
        const gdi::PixelBuffer& pixels = fDc->SelectedBitmap()->fPixels;
        bounds = Rect(0, 0, pixels.Width(), pixels.Height());
    } else {
        bounds = Rect(0, 0, fDc->GetDeviceCaps(gdi::kHorzRes), fDc->GetDeviceCaps(gdi::kVertRes));
    }
    return bounds;
}

int32_t DcSurface::CopyToDc(DcSurface& target, const Rect& source, const Rect& destination,
                            const RegionHolder& clip, const Paint& paint) {
    return DcCopy(target, source, destination, clip, paint, gdi::kSrcCopy);
}

int32_t DcSurface::CopyWithRop(DcSurface& target, const Rect& source, const Rect& destination,
                               const RegionHolder& clip, const Paint& paint, uint32_t rop) {
    return DcCopy(target, source, destination, clip, paint, rop);
}

// One rectangle serves as source and destination, so the picture keeps its size and its position
// in the target.
int32_t DcSurface::CopyAll(DcSurface& target) {
    Rect bounds;
    GetBounds(bounds);
    return CopyToDc(target, bounds, bounds, RegionHolder(), Paint());
}

// Converts nothing and ignores the colour: it only answers whether the surface is already one bit
// deep and can therefore serve as a mask.
int32_t DcSurface::MakeMask(const Color*) {
    PixelDepth depth;
    return GetDepth(depth).Value() == 1 ? 1 : 0;
}

// Builds a one-bit mask of the whole selected bitmap, 1 where a pixel has the key colour and 0
// elsewhere. It is as large as the bitmap, so the source's coordinates also address the mask. The
// caller deletes it. Null comes back when the context is not a memory one, holds no bitmap, or no
// mask could be made. fDc must not be null; DcCopy checks that first.
gdi::GdiBitmap* DcSurface::KeyMask(const Color& key) {
    gdi::GdiBitmap* bitmap = fDc->SelectedBitmap();
    if (bitmap == nullptr || fDc->ObjectType() != gdi::kObjMemDc) return nullptr;
    const int32_t width = bitmap->fPixels.Width(), height = bitmap->fPixels.Height();
    gdi::GdiBitmap* mask = gdi::CreateBitmapOfLayout(width, height, 1);
    if (mask == nullptr) return nullptr;
    // GDI's colour-to-monochrome rule does the keying: pixels of the source's
    // background colour become 1.
    gdi::DeviceContext* maskDc = gdi::DeviceContext::CreateCompatible(nullptr);
    gdi::GdiObject* old = maskDc->SelectObject(mask);
    const gdi::ColorRef savedBk = fDc->SetBkColor(key.ToColorRef());
    // With both origins at zero, (0, 0) in the blit below means the bitmap's first pixel. An
    // origin left by the caller would shift the mask against the picture.
    const gdi::GdiPoint savedViewport = fDc->SetViewportOrg({});
    const gdi::GdiPoint savedWindow = fDc->SetWindowOrg({});
    maskDc->BitBlt(0, 0, width, height, fDc, 0, 0, gdi::kSrcCopy);
    fDc->SetViewportOrg(savedViewport);
    fDc->SetWindowOrg(savedWindow);
    fDc->SetBkColor(savedBk);
    // The mask must leave this context before it is returned: GDI lets a bitmap be selected into
    // only one context at a time, and MaskedCopy may select it into another.
    maskDc->SelectObject(old);
    gdi::DeleteDC(maskDc);
    return mask;
}

// Copies the source where the mask is 0 and keeps the target where it is 1. The mask is read at
// the source's coordinates, not the target's. Without MaskBlt the result is composed in work
// bitmaps of the source's size and reaches the target in one final blit, so no half-mixed state is
// seen there.
void DcSurface::MaskedCopy(DcSurface& target, const Rect& source, const Rect& destination,
                           const gdi::GdiBitmap* mask) {
    gdi::DeviceContext* d = target.fDc;
    const int32_t dw = destination.right - destination.left, dh = destination.bottom - destination.top;
    if (MaskBltAvailable()) {
        d->MaskBlt(destination.left, destination.top, dw, dh, fDc, source.left, source.top, mask, source.left,
                   source.top, gdi::kMaskedSrcCopy);
        return;
    }
    const int32_t w = source.right - source.left, h = source.bottom - source.top;
    if (w <= 0 || h <= 0 || mask == nullptr) return;
    // Made without a bitmap because the mask belongs to the caller: it is selected by hand below
    // and taken out again at the end, so the WorkDc never deletes it.
    WorkDc maskDc(d, nullptr);
    gdi::GdiObject* oldMask = maskDc.Dc()->SelectObject(const_cast<gdi::GdiBitmap*>(mask));
    if (oldMask == nullptr) return;  // the mask lives in another device context
    WorkDc inverted(d, gdi::CreateBitmapOfLayout(w, h, 1));
    // The inverse is cut out at the source's corner and so starts at (0, 0), while the mask itself
    // keeps the source's coordinates. That is why the two AND steps below use different origins.
    inverted.Dc()->BitBlt(0, 0, w, h, maskDc.Dc(), source.left, source.top, gdi::kNotSrcCopy);
    WorkDc sourcePart(d, gdi::CreateCompatibleBitmap(fDc, w, h));
    sourcePart.Dc()->BitBlt(0, 0, w, h, fDc, source.left, source.top, gdi::kSrcCopy);
    WorkDc composed(d, gdi::CreateCompatibleBitmap(d, w, h));
    // The target's present pixels are fetched first, because those under mask 1 must survive. They
    // are brought to the source's size: for a 10 by 10 source going to 20 by 20, the target area
    // is shrunk to 10 by 10, mixed, and stretched back at the end.
    composed.Dc()->StretchBlt(0, 0, w, h, d, destination.left, destination.top, dw, dh, gdi::kSrcCopy);
    // Two ANDs and an OR choose each pixel. Where the mask is 1, the target's pixel stays, the
    // source's becomes 0, and the OR gives the target's. Where it is 0, the target's becomes 0,
    // the source's stays, and the OR gives the source's.
    composed.Dc()->BitBlt(0, 0, w, h, maskDc.Dc(), source.left, source.top, gdi::kSrcAnd);
    sourcePart.Dc()->BitBlt(0, 0, w, h, inverted.Dc(), 0, 0, gdi::kSrcAnd);
    composed.Dc()->BitBlt(0, 0, w, h, sourcePart.Dc(), 0, 0, gdi::kSrcPaint);
    if (dw == w && dh == h) {
        d->BitBlt(destination.left, destination.top, w, h, composed.Dc(), 0, 0, gdi::kSrcCopy);
    } else {
        d->StretchBlt(destination.left, destination.top, dw, dh, composed.Dc(), 0, 0, w, h, gdi::kSrcCopy);
    }
    // The mask is freed from the work context before that context goes, so the caller can delete
    // it or select it back where it came from.
    maskDc.Dc()->SelectObject(oldMask);
}

// The raster operation applies to plain paints only; masked copies combine pixels by their own
// fixed steps. The answer is 1 whenever both contexts exist, also for a paint kind that draws
// nothing. A clip region is selected into the target, not the source, and the target has none
// afterwards.
int32_t DcSurface::DcCopy(DcSurface& target, const Rect& source, const Rect& destination,
                          const RegionHolder& clip, const Paint& paint, uint32_t rop) {
    if (fDc == nullptr || target.fDc == nullptr) return 0;
    gdi::DeviceContext* d = target.fDc;
    const gdi::PixelRegion* region = clip.ClipRegion();
    if (region != nullptr) d->SelectClipRgn(region);
    const int32_t sw = source.right - source.left, sh = source.bottom - source.top;
    const int32_t dw = destination.right - destination.left, dh = destination.bottom - destination.top;
    switch (paint.Kind()) {
        case Paint::kPlain:
            if (sw == dw && sh == dh) {
                d->BitBlt(destination.left, destination.top, dw, dh, fDc, source.left, source.top, rop);
            } else {
                d->StretchBlt(destination.left, destination.top, dw, dh, fDc, source.left, source.top, sw, sh,
                              rop);
            }
            break;
        case Paint::kTransparentColor:
        case Paint::kTransparentPair: {
            // Of a colour pair only the first colour is the key.
            const Color key = paint.Kind() == Paint::kTransparentColor ? paint.SolidColor() : paint.Colors().first;
            gdi::GdiBitmap* mask = KeyMask(key);
            MaskedCopy(target, source, destination, mask);
            gdi::DeleteObject(mask);
            break;
        }
        case Paint::kPattern: {
            // The pattern holds the mask as a one-bit device context surface.
            Surface* pattern = paint.Pattern() != nullptr ? paint.Pattern()->GetSurface() : nullptr;
            // The kind is tested before the cast; a pattern on another kind of surface, or one
            // whose bitmap is not monochrome, draws nothing.
            if (pattern != nullptr && pattern->Kind() == kDc) {
                HDC maskDc = static_cast<DcSurface*>(pattern)->fDc;
                if (maskDc != nullptr && maskDc->SelectedBitmap() != nullptr &&
                    maskDc->SelectedBitmap()->IsMonochrome()) {
                    // MaskBlt needs the mask out of its device context for a moment.
                    gdi::GdiBitmap* mask = maskDc->SelectedBitmap();
                    // The stock bitmap takes the mask's place, which releases the mask for use
                    // elsewhere. Selecting the old bitmap again afterwards gives the pattern its
                    // mask back; unlike the key mask above, this one belongs to the pattern and is
                    // not deleted.
                    gdi::GdiObject* old = maskDc->SelectObject(gdi::StockBitmap());
                    MaskedCopy(target, source, destination, mask);
                    maskDc->SelectObject(old);
                }
            }
            break;
        }
        default:
            break;
    }
    if (region != nullptr) d->SelectClipRgn(nullptr);
    return 1;
}

int32_t DcSurface::TransparentCopy(DcSurface& target, const Rect& source, const Rect& destination,
                                   const RegionHolder& clip, const Color& key) {
    return DcCopy(target, source, destination, clip, Paint(key), gdi::kSrcCopy);
}

// No printer or other driver exists here; a driver's device context is never made.
int32_t DcSurface::CreateFromDriver(const String&, const String&) {
    // The context held before is given up although no new one follows, so the surface is empty
    // after this call.
    DeleteDc();
    return 0;
}

int32_t DcSurface::CreateCompatible(const DcSurface* other) {
    DeleteDc();
    fDc = gdi::DeviceContext::CreateCompatible(other != nullptr ? other->fDc : nullptr);
    return IsValid();
}

gdi::GdiBitmap* DcSurface::CompatibleBitmap(int32_t width, int32_t height) const {
    return gdi::CreateCompatibleBitmap(fDc, width, height);
}

gdi::GdiBitmap* DcSurface::CompatibleBitmap(const Rect& size) const {
    return CompatibleBitmap(size.right - size.left, size.bottom - size.top);
}

// Null for a context that belongs to no window, such as a memory context.
Window* DcSurface::WindowOfDc() const {
    if (fDc == nullptr || fDc->WindowFromDc() == 0) return nullptr;
    return Window::FromHandle(fDc->WindowFromDc());
}

DcSurface::HGDIOBJ DcSurface::CurrentObject(uint32_t type) const {
    return fDc != nullptr ? fDc->GetCurrentObject(type) : nullptr;
}

int32_t DcSurface::GetMapMode() const { return fDc != nullptr ? fDc->GetMapMode() : 0; }
int32_t DcSurface::SetMapMode(int32_t mode) { return fDc != nullptr ? fDc->SetMapMode(mode) : 0; }
int32_t DcSurface::IsTextMapMode() const { return GetMapMode() == gdi::kMmText ? 1 : 0; }

// GDI's mix modes run from 1 to 16. Others are refused without touching the context, and since the
// answer is otherwise the previous mode, 0 can only mean failure.
int32_t DcSurface::SetMixMode(int32_t mode) {
    if (fDc == nullptr || mode < 1 || mode > 16) return 0;
    return fDc->SetROP2(mode);
}

int32_t DcSurface::GetMixMode() const { return fDc != nullptr ? fDc->GetROP2() : 0; }

namespace {
Point ToPoint(gdi::GdiPoint p) { return Point(p.x, p.y); }
gdi::GdiPoint ToGdiPoint(const Point& p) { return {p.x, p.y}; }
}  // namespace

// Like the other setters here, it answers the previous value, so a caller can put it back later.
Point DcSurface::SetViewportOrigin(const Point& origin) {
    return fDc != nullptr ? ToPoint(fDc->SetViewportOrg(ToGdiPoint(origin))) : Point();
}
Point DcSurface::GetViewportOrigin() const { return fDc != nullptr ? ToPoint(fDc->GetViewportOrg()) : Point(); }
Point DcSurface::SetWindowOrigin(const Point& origin) {
    return fDc != nullptr ? ToPoint(fDc->SetWindowOrg(ToGdiPoint(origin))) : Point();
}
Point DcSurface::GetWindowOrigin() const { return fDc != nullptr ? ToPoint(fDc->GetWindowOrg()) : Point(); }

uint32_t DcSurface::ObjectType(HGDIOBJ object) {
    return object != nullptr ? static_cast<uint32_t>(object->ObjectType()) : 0;
}

DcSurface::HGDIOBJ DcSurface::Select(HGDIOBJ object) {
    if (fDc == nullptr || object == nullptr) return nullptr;
    return fDc->SelectObject(object);
}

DcSurface::HGDIOBJ DcSurface::Select(const Brush& brush) { return Select(brush.GetHandle()); }

// There is no direct question for this, so the object is selected and the one it displaces is
// compared with it: if it was already in place, it displaces itself. The previous object is then
// selected again, leaving the context as it was. A refused selection counts as not selected.
int32_t DcSurface::IsSelected(HGDIOBJ object) {
    if (fDc == nullptr || object == nullptr) return 0;
    HGDIOBJ previous = fDc->SelectObject(object);
    if (previous == nullptr) return 0;
    fDc->SelectObject(previous);
    return previous == object ? 1 : 0;
}

// A null region removes the clipping.
int32_t DcSurface::SelectClip(Region* region) {
    if (fDc == nullptr) return gdi::kRegionError;
    return fDc->SelectClipRgn(region != nullptr ? region->Hrgn() : nullptr);
}

// The caller's region is replaced in every case, also without a context, when the answer is 0. The
// new GDI region is handed over to it.
int32_t DcSurface::GetClip(Region& region) const {
    auto* gdiRegion = new gdi::PixelRegion();
    const int32_t result = fDc != nullptr ? fDc->GetClipRgn(*gdiRegion) : 0;
    region = Region(Region::Form::kGdi, gdiRegion, 1);
    return result;
}

int32_t DcSurface::ExcludeClip(const Rect& rect) {
    return fDc != nullptr ? fDc->ExcludeClipRect(ToPixelRect(rect)) : gdi::kRegionError;
}

int32_t DcSurface::IntersectClip(const Rect& rect) {
    return fDc != nullptr ? fDc->IntersectClipRect(ToPixelRect(rect)) : gdi::kRegionError;
}

gdi::GdiPalette* DcSurface::SelectPalette(gdi::GdiPalette* palette, int32_t forceBackground) {
    if (fDc == nullptr || palette == nullptr) return nullptr;
    return fDc->SelectPalette(palette, forceBackground != 0);
}

uint32_t DcSurface::RealizePalette() { return fDc != nullptr ? fDc->RealizePalette() : 0; }
uint32_t DcSurface::SetSystemPaletteUse(uint32_t use) { return fDc != nullptr ? fDc->SetSystemPaletteUse(use) : 0; }

uint32_t DcSurface::GetSystemPaletteEntries(uint32_t start, uint32_t count, uint32_t* entries) const {
    if (fDc == nullptr) return 0;
    // A count of 0 asks for as many entries as the device's palette has, so the caller's array
    // must be large enough for that.
    if (count == 0) count = uint32_t(fDc->GetDeviceCaps(gdi::kSizePalette));
    return fDc->GetSystemPaletteEntries(start, count, entries);
}

Color DcSurface::GetBkColor() const { return fDc != nullptr ? ColorOf(fDc->GetBkColor()) : Color(); }
Color DcSurface::SetBkColor(const Color& color) {
    return fDc != nullptr ? ColorOf(fDc->SetBkColor(color.ToColorRef())) : Color();
}
int32_t DcSurface::GetBkMode() const { return fDc != nullptr ? fDc->GetBkMode() : 0; }
int32_t DcSurface::SetBkMode(int32_t mode) { return fDc != nullptr ? fDc->SetBkMode(mode) : 0; }
Color DcSurface::GetTextColor() const { return fDc != nullptr ? ColorOf(fDc->GetTextColor()) : Color(); }
Color DcSurface::SetTextColor(const Color& color) {
    return fDc != nullptr ? ColorOf(fDc->SetTextColor(color.ToColorRef())) : Color();
}
uint32_t DcSurface::GetTextAlign() const { return fDc != nullptr ? fDc->GetTextAlign() : 0; }
uint32_t DcSurface::SetTextAlign(uint32_t flags) { return fDc != nullptr ? fDc->SetTextAlign(flags) : 0; }

String DcSurface::GetTextFace() const {
    if (fDc == nullptr) return String("");
    return String(fDc->GetTextFace(32).c_str());
}

// The length is passed along, so the text need not end at a null character. A failed measurement
// and a missing context both give an empty size.
Size DcSurface::GetTextExtent(const String& text) const {
    gdi::GdiSize size;
    if (fDc == nullptr || !fDc->GetTextExtentPoint32(std::string_view(text.Text(), text.Length()), size))
        return Size();
    return Size(size.cx, size.cy);
}

int32_t DcSurface::GetTextWidth(const String& text) const { return GetTextExtent(text).width; }

int32_t DcSurface::TextOut(const String& text, const Point& at) {
    if (fDc == nullptr) return 0;
    return fDc->TextOut(at.x, at.y, std::string_view(text.Text(), text.Length())) ? 1 : 0;
}

int32_t DcSurface::DrawText(const String& text, Rect& rect, uint32_t format) {
    if (fDc == nullptr) return 0;
    gdi::PixelRect r = ToPixelRect(rect);
    const int32_t result = fDc->DrawText(std::string_view(text.Text(), text.Length()), r, format);
    // The rectangle is written back because DrawText changes it when asked to measure;
    // TextSizeInWidth reads its result from there.
    rect = Rect(r.left, r.top, r.right, r.bottom);
    return result;
}

// Measures without drawing: the calculate flag makes DrawText fit the rectangle to the text. The
// limit is at least 1, so a width of 0 or less still gives a valid rectangle. A word that cannot
// be broken may widen it beyond the limit: with a limit of 200 and a word 250 wide, right comes
// back as 250 and is cut to 200.
Size DcSurface::TextSizeInWidth(const String& text, int32_t widthLimit, uint32_t format) {
    const int32_t limit = std::clamp(widthLimit, 1, 0x7FFF7FFF);
    Rect rect(0, 0, limit, 1);
    DrawText(text, rect, format | gdi::kDtCalcRect);
    if (rect.right > limit) rect.right = limit;
    return Size(rect.right - rect.left, rect.bottom - rect.top);
}

Point DcSurface::GetPenPosition() const { return fDc != nullptr ? ToPoint(fDc->GetCurrentPosition()) : Point(); }
Point DcSurface::MoveTo(const Point& point) {
    return fDc != nullptr ? ToPoint(fDc->MoveTo(ToGdiPoint(point))) : Point();
}

int32_t DcSurface::FillRectWith(const Rect& rect, const Brush& brush) {
    return fDc != nullptr && fDc->FillRect(ToPixelRect(rect), brush.GetHandle()) ? 1 : 0;
}

int32_t DcSurface::FrameRectWith(const Rect& rect, const Brush& brush) {
    return fDc != nullptr && fDc->FrameRect(ToPixelRect(rect), brush.GetHandle()) ? 1 : 0;
}

int32_t DcSurface::DrawRectangle(const Rect& rect) {
    return fDc != nullptr && fDc->Rectangle(rect.left, rect.top, rect.right, rect.bottom) ? 1 : 0;
}

int32_t DcSurface::Invert(const Rect& rect) { return fDc != nullptr && fDc->InvertRect(ToPixelRect(rect)) ? 1 : 0; }

int32_t DcSurface::DrawRoundRect(const Rect& rect, const Size& corner) {
    return fDc != nullptr && fDc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, corner.width, corner.height)
               ? 1
               : 0;
}

int32_t DcSurface::StretchDibBits(const Rect& destination, const Rect& source, const gdi::PixelBuffer* bits,
                                  uint32_t /*usage*/, uint32_t rop) {
    if (fDc == nullptr || bits == nullptr || bits->IsEmpty()) return 0;
    // GDI counts a bottom-up DIB's rows from its last one.
    const int32_t sourceY = bits->BottomUp() ? bits->Height() - source.bottom : source.top;
    const int32_t lines = fDc->StretchDIBits(destination.left, destination.top, destination.right - destination.left,
                                             destination.bottom - destination.top, source.left, sourceY,
                                             source.right - source.left, source.bottom - source.top, *bits, rop);
    return lines == bits->Height() ? 1 : 0;
}

Color DcSurface::GetPixel(const Point& at) const {
    return fDc != nullptr ? ColorOf(fDc->GetPixel(at.x, at.y)) : Color();
}

int32_t DcSurface::SetPixel(const Color& color, const Point& at) {
    return fDc != nullptr && fDc->SetPixelV(at.x, at.y, color.ToColorRef()) ? 1 : 0;
}

LocalDcSurface::LocalDcSurface() : DcSurface(gdi::DeviceContext::CreateCompatible(nullptr), 1) {}

WindowDcSurface::WindowDcSurface(Window& window, int32_t client) : WindowDcSurface(window.Handle(), client) {}

// Draws straight into the display's frame, limited to the window's area. fFrame only borrows those
// pixels and must live as long as the context made on it. fDc stays null when there is no window
// system, no such window or no display, so callers test for it.
WindowDcSurface::WindowDcSurface(HWND window, int32_t client) : fWindow(window), fClient(client) {
    gdi::WindowSystem* windows = WindowSystemInUse();
    if (windows == nullptr || !windows->IsWindow(window) || windows->GetDisplay() == nullptr) return;
    fFrame.BorrowFrame(windows->GetDisplay()->GetFrame());
    fArea = windows->WindowRect(window);
    if (client != 0) {
        const gdi::PixelRect inner = windows->ClientRect(window);
        // The client's corner (0, 0) is turned into screen coordinates and the client's size
        // added: a 300 by 200 client area at (50, 70) gives 50, 70, 350, 270.
        int32_t x = 0, y = 0;
        windows->ClientToScreen(window, x, y);
        fArea = {x, y, x + inner.Width(), y + inner.Height()};
    }
    fDc = gdi::DeviceContext::CreateForPixels(&fFrame, fArea, window);
}

// The context goes first, then the drawn area is handed to the display to present, once for the
// whole life of the surface. Clearing fDc keeps the base destructor from deleting the context
// again.
WindowDcSurface::~WindowDcSurface() {
    if (fDc == nullptr) return;
    gdi::DeleteDC(fDc);
    fDc = nullptr;
    gdi::WindowSystem* windows = WindowSystemInUse();
    if (windows != nullptr && windows->GetDisplay() != nullptr) windows->GetDisplay()->Present(fArea);
}

Rect& WindowDcSurface::GetBounds(Rect& bounds) const {
    bounds = Rect();
    gdi::WindowSystem* windows = WindowSystemInUse();
    if (fDc == nullptr || windows == nullptr) return bounds;
    const gdi::PixelRect r = fClient != 0 ? windows->ClientRect(fWindow) : windows->WindowRect(fWindow);
    bounds = Rect(r.left, r.top, r.right, r.bottom);
    return bounds;
}

// The update rectangle must be read before the window is validated, because validating it empties
// that rectangle. Drawing is then clipped to the part that needed painting. When the surface got
// no context the window is not validated and its update area stays pending.
PaintDcSurface::PaintDcSurface(Window& window) : WindowDcSurface(window.Handle(), 1) {
    gdi::WindowSystem* windows = WindowSystemInUse();
    if (windows == nullptr || fDc == nullptr) return;
    gdi::PixelRect update;
    windows->GetUpdateRect(fWindow, &update);
    fPaintRect = Rect(update.left, update.top, update.right, update.bottom);
    fDc->IntersectClipRect(update);
    windows->ValidateRect(fWindow, nullptr);
}

PaintDcSurface::~PaintDcSurface() = default;

int32_t ScreenDeviceCaps(int32_t index) {
    // The surface owns this temporary context and deletes it on return.
    DcSurface screen(gdi::DeviceContext::CreateCompatible(nullptr), 1);
    return screen.IsValid() != 0 ? screen.GetDc()->GetDeviceCaps(index) : 0;
}

// The context belongs to DirectDraw and must go back through ReleaseDC, so the owns flag is 0. The
// result of GetDC is not kept; callers look at the context instead, as DrawThroughDc does.
DirectDrawDcSurface::DirectDrawDcSurface(DirectDrawSurface& surface) : fSurface(surface.GetInterface()) {
    fOwns = 0;
    if (fSurface != nullptr) fSurface->GetDC(&fDc);
}

DirectDrawDcSurface::~DirectDrawDcSurface() { Dispose(); }

// DirectDraw keeps a surface locked from GetDC until ReleaseDC, so this should follow soon after
// drawing. Clearing fDc makes a second call, such as the destructor's, harmless.
int32_t DirectDrawDcSurface::Dispose() {
    if (fSurface != nullptr && fDc != nullptr) fSurface->ReleaseDC(fDc);
    fDc = nullptr;
    return 0;
}

// The surface is held by reference and must outlive this object. fOld stays null when nothing was
// selected, and then the destructor undoes nothing.
SelectedBitmap::SelectedBitmap(DcSurface& dc, gdi::GdiBitmap* bitmap) : fDc(dc) {
    if (bitmap != nullptr && dc.GetDc() != nullptr) fOld = dc.Select(bitmap);
}

SelectedBitmap::~SelectedBitmap() {
    if (fOld != nullptr) fDc.Select(fOld);
}

namespace {

bool DrawThroughBitmap(gdi::GdiBitmap* bitmap, bool (*draw)(void*, DcSurface&), void* context) {
    LocalDcSurface dc;
    // Declared after the context, so it is destroyed first: the bitmap is out of the context
    // before the context is deleted. The drawing lands in the bitmap's own pixels, and nothing
    // needs copying back.
    SelectedBitmap held(dc, bitmap);
    return held.Held() && draw(context, dc);
}

}  // namespace

// Calls draw at most once and answers its result, or false when the surface can give no context.
// Except for a device context surface, the context passed is temporary, so draw must not keep it.
bool DrawThroughDc(SurfaceRef& target, bool (*draw)(void* context, DcSurface& dc), void* context) {
    Surface* surface = target.Get();
    if (surface == nullptr) return false;
    switch (target.Kind()) {
        case Surface::kGWorld: {
            gdi::GraphicsPort* world = static_cast<GWorldSurface*>(surface)->World();
            if (world == nullptr) return false;
            gdi::PixMap& map = world->GetPixMap();
            DcSurface dc(gdi::DeviceContext::CreateForPixels(&map.pixels, map.pixels.Bounds(), 0), 1);
            if (dc.GetDc() == nullptr) return false;
            // Makes the world's local coordinates valid for drawing: if the map's bounds begin at
            // (100, 50), a point drawn at (100, 50) lands on its first pixel.
            dc.SetWindowOrigin(Point(map.bounds.left, map.bounds.top));
            return draw(context, dc);
        }
        case Surface::kDc: {
            // The surface's own context is lent as it stands, with its present clip, origins and
            // selected objects; whatever draw changes in it remains.
            auto& dc = static_cast<DcSurface&>(*surface);
            return dc.GetDc() != nullptr && draw(context, dc);
        }
        case Surface::kDib:
            return DrawThroughBitmap(static_cast<DibSurface*>(surface)->Bitmap().Handle(), draw, context);
        case Surface::kBitmap:
            return DrawThroughBitmap(static_cast<BitmapSurface*>(surface)->Handle(), draw, context);
        case Surface::kDirectDraw: {
            // The DirectDraw context is released when this local goes, directly after draw
            // returns.
            DirectDrawDcSurface dc(*static_cast<DirectDrawSurface*>(surface));
            return dc.GetDc() != nullptr && draw(context, dc);
        }
        default:
            return false;
    }
}
