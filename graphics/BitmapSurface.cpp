/*
 * Keeps one GDI bitmap and does its pixel work by selecting that bitmap into a short-lived memory
 * device context. Creation and loading replace the handle, with files and resources passing
 * through a DIB first, and the copies to bitmaps, DIBs and windows all end in the CopyTo that
 * takes a device context. GDI lets a bitmap sit in one device context at a time and will not
 * delete it while it is selected, so each method puts the old object back before it returns or
 * deletes. The handle and its owns flag change together, and Dispose resets both.
 */
#include "graphics/BitmapSurface.h"

#include "core/Paint.h"
#include "core/Region.h"
#include "graphics/DcSurface.h"
#include "graphics/DibInfo.h"
#include "graphics/DibSurface.h"
#include "graphics/Palette.h"
#include "graphics/PaletteSelection.h"
#include "host/gdi/DibSection.h"
#include "platform/ApplicationBase.h"
#include "platform/ResourceData.h"
#include "platform/Screen.h"

namespace gdi = kestro::host;

// The member defaults, no handle and owned, are in place before the assignment runs, so its
// Dispose finds nothing to delete.
BitmapSurface::BitmapSurface(const BitmapSurface& other) : GraphicsSurface() { *this = other; }

BitmapSurface& BitmapSurface::operator=(const BitmapSurface& other) {
    // Without this test a self-assignment would dispose of the very bitmap it is about to copy.
    if (this == &other) return *this;
    Dispose();
    if (other.fHandle == nullptr) return *this;
    // Same size, layout and colours: the copy is a plain bitmap even when the
    // other is a section.
    auto* copy = new gdi::GdiBitmap;
    copy->fPixels = other.fHandle->fPixels;
    SetHandle(copy, 1);
    return *this;
}

BitmapSurface::~BitmapSurface() { Dispose(); }

void BitmapSurface::SetHandle(HBITMAP handle, int32_t owns) {
    // The old bitmap goes before the new handle is stored, so the handle passed in must not be the
    // owned one already held.
    Dispose();
    fHandle = handle;
    fOwns = owns;
}

BitmapSurface::HBITMAP BitmapSurface::Detach() {
    HBITMAP handle = fHandle;
    fHandle = nullptr;
    // The flag falls back to 1 here, so a caller who needs to know whether the handle was owned
    // must ask Owns before detaching.
    fOwns = 1;
    return handle;
}

int32_t BitmapSurface::IsDibSection() const {
    gdi::BitmapRecord record;
    // GDI reports a bits pointer for a DIB section only; for a plain bitmap it is null, and the
    // answer is 0.
    return gdi::GetBitmapRecord(fHandle, record) && record.bmBits != nullptr ? 1 : 0;
}

int32_t BitmapSurface::Dispose() {
    // A handle that is not owned is merely forgotten. The result is 1 even when nothing was held.
    if (fHandle != nullptr && fOwns != 0) gdi::DeleteObject(fHandle);
    fHandle = nullptr;
    fOwns = 1;
    return 1;
}

int32_t BitmapSurface::CreateIndirect(const Size& size, int32_t depth) {
    Dispose();
    gdi::BitmapRecord record;
    record.bmWidth = size.Width();
    record.bmHeight = size.Height();
    record.bmBitsPixel = uint16_t(depth);
    // Rows round up to whole 16-bit words: 10 pixels at depth 1 give (10 + 15) / 16 * 2 = 2 bytes,
    // and 3 pixels at depth 24 give 87 / 16 * 2 = 10.
    record.bmWidthBytes = (depth * size.Width() + 15) / 16 * 2;
    fHandle = gdi::CreateBitmapIndirect(record);
    return IsValid();
}

int32_t BitmapSurface::CreateIndirect(const Rect& bounds, int32_t depth) {
    return CreateIndirect(Size(bounds.right - bounds.left, bounds.bottom - bounds.top), depth);
}

int32_t BitmapSurface::CreateCompatible(const DcSurface* dc, const Size& size) {
    Dispose();
    gdi::GdiBitmap* made = nullptr;
    if (dc == nullptr) {
        // Like the screen: a memory device context's own format would be monochrome.
        LocalDcSurface local;
        if (local.GetDc() == nullptr) return 0;
        // A zero width or height yields the stock bitmap, as CreateCompatibleBitmap does, so both
        // branches meet in the same replacement below: a request for 0 by 20 ends as an owned 1 by
        // 1 monochrome bitmap.
        made = size.Width() == 0 || size.Height() == 0
                   ? gdi::StockBitmap()
                   : gdi::CreateBitmapOfLayout(size.Width(), size.Height(),
                                               gdi::LayoutForDepth(local.GetDc()->GetDeviceCaps(gdi::kBitsPixel)));
    } else if (dc->GetDc() != nullptr) {
        made = gdi::CreateCompatibleBitmap(dc->GetDc(), size.Width(), size.Height());
    }
    // The stock bitmap of a 0 by 0 request is shared, never held.
    if (made != nullptr && made->IsStock()) made = gdi::CreateBitmapOfLayout(1, 1, 1);
    // The flag needs no setting, since Dispose left it at 1. A surface given without a device
    // context arrives here with null and stays empty.
    fHandle = made;
    return IsValid();
}

int32_t BitmapSurface::CreateCompatible(Window& window, const Size& size) {
    WindowDcSurface dc(window, 1);
    return CreateCompatible(&dc, size);
}

// The new bitmap is made while the one held is still selected, so that a
// monochrome one yields a monochrome one; only then is the old one let go.
int32_t BitmapSurface::CreateCompatible(const Surface& other) {
    Rect bounds;
    // The size is read before anything is released, so the other surface may be this one.
    const Size size = other.GetBounds(bounds).GetSize();
    gdi::GdiBitmap* made = nullptr;
    {
        LocalDcSurface local;
        if (local.GetDc() == nullptr) return 0;
        gdi::GdiObject* old = fHandle != nullptr ? local.Select(fHandle) : nullptr;
        // This return and the one above come before Dispose, so here a failure keeps the bitmap
        // held, unlike in the other creations.
        if (fHandle != nullptr && old == nullptr) return 0;  // held by another device context
        made = gdi::CreateCompatibleBitmap(local.GetDc(), size.Width(), size.Height());
        // The held bitmap has to leave the device context before Dispose, or GDI would refuse to
        // delete it.
        if (old != nullptr) local.Select(old);
    }
    Dispose();
    if (made != nullptr && made->IsStock()) made = gdi::CreateBitmapOfLayout(1, 1, 1);
    fHandle = made;
    return IsValid();
}

int32_t BitmapSurface::CreateFromDib(const DibInfo& header, const uint8_t* pixels, const Palette& palette,
                                     int32_t monochrome) {
    // Released before the checks, so even a refused header or null pixels leave the surface empty.
    Dispose();
    if (!header.IsValid() || pixels == nullptr) return 0;
    LocalDcSurface local;
    if (local.GetDc() == nullptr) return 0;
    // Declared after the device context and so destroyed before it, while the context is still
    // open.
    PaletteSelection selected(local, palette);
    // The new bitmap takes the format of the bitmap selected when it is made.
    gdi::BitmapRecord record;
    record.bmWidth = 1;
    record.bmHeight = 1;
    record.bmBitsPixel = uint16_t(monochrome != 0 ? 1 : Screen().GetDepth());
    gdi::GdiBitmap* placeholder = gdi::CreateBitmapIndirect(record);
    gdi::GdiObject* old = placeholder != nullptr ? local.Select(placeholder) : nullptr;
    fHandle = gdi::CreateDIBitmap(local.GetDc(), header.Header(), header.BlockSize(), gdi::kCbmInit, pixels,
                                  gdi::kDibRgbColors);
    fOwns = 1;
    // The placeholder only lends its format; it must be deselected before it can be deleted.
    if (old != nullptr) local.Select(old);
    gdi::DeleteObject(placeholder);
    return IsValid();
}

int32_t BitmapSurface::CreateFromDib(const DibSurface& dib, const Palette& palette, int32_t monochrome) {
    return CreateFromDib(dib.Info(), dib.Bits(), palette, monochrome);
}

int32_t BitmapSurface::CopyTo(DcSurface& destination, const Rect& source, const Rect& target,
                              const RegionHolder& clip, const Paint& paint, const Palette* palette) {
    if (fHandle == nullptr) return 0;
    LocalDcSurface local;
    if (local.GetDc() == nullptr) return 0;
    gdi::GdiObject* old = local.Select(fHandle);
    if (old == nullptr) return 0;  // held by another device context
    int32_t done = 0;
    {
        // An empty palette stands in for a null one, so both selections can be declared
        // unconditionally. The inner block ends them before the bitmap is deselected.
        const Palette none;
        PaletteSelection ours(local, palette != nullptr ? *palette : none);
        PaletteSelection theirs(destination, palette != nullptr ? *palette : none);
        done = local.CopyToDc(destination, source, target, clip, paint);
    }
    local.Select(old);
    return done;
}

// Bitmaps come from program resources and files through a DIB: a device-
// dependent bitmap has no layout of its own to read.
int32_t BitmapSurface::LoadResource(uintptr_t id, uintptr_t type) {
    DibSurface dib;
    // A DIB that fails to load returns before CreateFromDib, so the bitmap held until now
    // survives.
    if (dib.LoadResource(id, type) == 0) return 0;
    Palette palette;
    palette.CreateFromColorTable(dib.Info());
    palette.MatchSystem();
    return CreateFromDib(dib, palette, 0);
}

// Reading from an open file is not supported: nothing is read, the bitmap held stays and the
// result is 0.
int32_t BitmapSurface::LoadOpenFile(FileAccess&, int32_t) { return 0; }

int32_t BitmapSurface::LoadFile(const String& path) {
    DibSurface dib;
    if (dib.LoadFile(path) == 0) return 0;
    Palette palette;
    palette.CreateFromColorTable(dib.Info());
    return CreateFromDib(dib, palette, 0);
}

int32_t BitmapSurface::FillRect(const Color& color, const Rect& rect, const RegionHolder& clip) {
    if (fHandle == nullptr) return 0;
    LocalDcSurface local;
    if (local.GetDc() == nullptr) return 0;
    gdi::GdiObject* old = local.Select(fHandle);
    if (old == nullptr) return 0;
    const int32_t done = local.FillRect(color, rect, clip);
    local.Select(old);
    return done;
}

PixelDepth& BitmapSurface::GetDepth(PixelDepth& depth) const {
    gdi::BitmapRecord record;
    // With no bitmap to describe, the depth is 0.
    depth = PixelDepth(gdi::GetBitmapRecord(fHandle, record) ? record.bmBitsPixel : 0);
    return depth;
}

Rect& BitmapSurface::GetBounds(Rect& bounds) const {
    gdi::BitmapRecord record;
    bounds = gdi::GetBitmapRecord(fHandle, record) ? Rect(0, 0, record.bmWidth, record.bmHeight) : Rect();
    return bounds;
}

uint32_t BitmapSurface::SizeInKilobytes() const {
    gdi::BitmapRecord record;
    if (!gdi::GetBitmapRecord(fHandle, record)) return 0;
    // The product is taken in 64 bits because 20000 by 20000 at depth 32 is 12.8 billion bits. The
    // division comes before the shift: 1024 by 768 at 32 gives 3145728 bytes, so 3072. Anything
    // below 1024 bytes gives 0, and row padding is not counted.
    return uint32_t(uint64_t(record.bmBitsPixel) * uint64_t(record.bmWidth) * uint64_t(record.bmHeight) / 8 >> 10);
}

int32_t BitmapSurface::CopyTo(BitmapSurface& destination, const Rect& source, const Rect& target,
                              const RegionHolder& clip, const Paint& paint, const Palette* palette) {
    if (destination.fHandle == nullptr) return 0;
    LocalDcSurface local;
    if (local.GetDc() == nullptr) return 0;
    // The destination sits in this context while the inner CopyTo selects the source into another.
    // Copying a bitmap onto itself therefore fails in the inner Select and returns 0.
    gdi::GdiObject* old = local.Select(destination.fHandle);
    if (old == nullptr) return 0;
    const int32_t done = CopyTo(local, source, target, clip, paint, palette);
    local.Select(old);
    return done;
}

int32_t BitmapSurface::CopyTo(DibSurface& destination, const Rect& source, const Rect& target,
                              const RegionHolder& clip, const Paint& paint, const Palette* palette) {
    if (destination.IsValid() == 0) return 0;
    LocalDcSurface local;
    if (local.GetDc() == nullptr) return 0;
    gdi::GdiObject* old = local.Select(destination.Bitmap().Handle());
    if (old == nullptr) return 0;
    const int32_t done = CopyTo(local, source, target, clip, paint, palette);
    local.Select(old);
    // The DIB is marked only after a copy that succeeded and once its bitmap is out of the device
    // context.
    if (done != 0) destination.MarkDrawn();
    return done;
}

int32_t BitmapSurface::CopyTo(Window& destination, const Rect& source, const Rect& target, const RegionHolder& clip,
                              const Paint& paint, const Palette* palette) {
    WindowDcSurface dc(destination, 1);
    const int32_t done = CopyTo(dc, source, target, clip, paint, palette);
    if (done != 0) destination.ShowDrawn(target);
    return done;
}

// In this and the three methods after it, target is the surface and destination the rectangle.
// They pass no palette, so the copy runs with the empty one.
int32_t BitmapSurface::CopyToBitmap(BitmapSurface& target, const Rect& source, const Rect& destination,
                                    const RegionHolder& clip, const Paint& paint) {
    return CopyTo(target, source, destination, clip, paint, nullptr);
}

int32_t BitmapSurface::CopyToDib(DibSurface& target, const Rect& source, const Rect& destination,
                                 const RegionHolder& clip, const Paint& paint) {
    return CopyTo(target, source, destination, clip, paint, nullptr);
}

int32_t BitmapSurface::CopyToWindow(Window& target, const Rect& source, const Rect& destination,
                                    const RegionHolder& clip, const Paint& paint) {
    return CopyTo(target, source, destination, clip, paint, nullptr);
}

int32_t BitmapSurface::CopyToDc(DcSurface& target, const Rect& source, const Rect& destination,
                                const RegionHolder& clip, const Paint& paint) {
    return CopyTo(target, source, destination, clip, paint, nullptr);
}

int32_t BitmapSurface::MakeMask(const Color* key) {
    if (fHandle == nullptr) return 0;
    const int32_t width = fHandle->fPixels.Width(), height = fHandle->fPixels.Height();
    // The mask is built beside the held bitmap, which is replaced only at the very end, so a
    // failure on the way leaves the surface as it was.
    gdi::GdiBitmap* mask = gdi::CreateBitmapOfLayout(width, height, 1);
    if (mask == nullptr) return 0;
    {
        LocalDcSurface from;
        LocalDcSurface to;
        gdi::GdiObject* oldFrom = from.Select(fHandle);
        gdi::GdiObject* oldTo = to.Select(mask);
        if (oldFrom == nullptr || oldTo == nullptr) {
            // Either selection may have worked alone; whichever did is undone, so that the mask is
            // free to be deleted.
            if (oldFrom != nullptr) from.Select(oldFrom);
            if (oldTo != nullptr) to.Select(oldTo);
            gdi::DeleteObject(mask);
            return 0;
        }
        Color saved;
        // The key must be the background colour of the source context, not of the mask's: with a
        // red key, red pixels become 1 and the rest 0.
        if (key != nullptr) saved = from.SetBkColor(*key);
        // GDI's colour-to-monochrome rule: the background colour becomes 1.
        to.GetDc()->BitBlt(0, 0, width, height, from.GetDc(), 0, 0, gdi::kSrcCopy);
        if (key != nullptr) from.SetBkColor(saved);
        // Both bitmaps leave their contexts here, because SetHandle may delete the old one.
        from.Select(oldFrom);
        to.Select(oldTo);
    }
    // Through the owns flag: a bitmap that another owner holds (a section of a
    // DIB surface, say) is theirs to delete, not ours.
    SetHandle(mask, 1);
    return 1;
}
