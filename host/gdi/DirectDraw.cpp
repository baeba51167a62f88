/*
 * Provides a DirectDraw display object and its one primary surface over a ScreenControl. A caller
 * creates the device, takes exclusive full-screen cooperation, may set a mode, and then creates
 * the surface, whose buffers are sized from the screen at that moment. Blt writes to the front
 * buffer, Lock and GetDC give access to it, and Flip exchanges it with the back one. A lock and an
 * open device context exclude each other and hold off Blt and Flip. The surface keeps a counted
 * reference to its device, while the device's pointer back is uncounted.
 */
#include "host/gdi/DirectDraw.h"

#include <utility>

#include "host/Machine.h"
#include "host/gdi/DeviceContext.h"
#include "host/raster/PixelCopy.h"

namespace kestro::host {

namespace {

// Moves each edge separately, so a rectangle wholly outside bounds comes back with crossed edges:
// left 700, right 800 against a width of 640 gives left 700, right 640.
PixelRect Clipped(const PixelRect& rect, const PixelRect& bounds) {
    PixelRect r = rect;
    if (r.left < bounds.left) r.left = bounds.left;
    if (r.top < bounds.top) r.top = bounds.top;
    if (r.right > bounds.right) r.right = bounds.right;
    if (r.bottom > bounds.bottom) r.bottom = bounds.bottom;
    return r;
}

// A machine-order fill word as the stored value the pixel buffer writes.
uint32_t StoredValue(uint32_t fill, int32_t bits) {
    const uint32_t b0 = fill & 0xFF, b1 = (fill >> 8) & 0xFF, b2 = (fill >> 16) & 0xFF, b3 = fill >> 24;
    switch (bits) {
        case 24:
            // Reverses the byte order: 0x112233 becomes 0x332211, and at 32 bits 0x11223344
            // becomes 0x44332211.
            return b0 << 16 | b1 << 8 | b2;
        case 32:
            return b0 << 24 | b1 << 16 | b2 << 8 | b3;
        default:
            // Keeps the low bits, so at 16 bits 0x12345678 gives 0x5678; the test in front keeps
            // the shift under 32.
            return bits >= 32 ? fill : fill & ((uint32_t{1} << bits) - 1);
    }
}

// Display objects alive: the display is given back with the last one.
int32_t gDevices = 0;

}  // namespace

uint32_t DisplayLayout(int32_t depth) {
    switch (depth) {
        case 1: return 1;
        case 2: return 2;
        case 4: return 3;
        case 8: return 4;
        case 16: return 12;
        case 24: return 14;
        case 32: return 17;
        default: return 0;
    }
}

DdPixelFormat DescribeLayout(uint32_t layout) {
    DdPixelFormat format;
    format.dwSize = kDdPixelFormatSize;
    format.dwRGBBitCount = uint32_t(PixelBuffer::BitsPerPixel(layout));
    switch (layout) {
        case 1: format.dwFlags = kDdpfPaletteIndexed1; break;
        case 2: format.dwFlags = kDdpfPaletteIndexed2; break;
        case 3: format.dwFlags = kDdpfPaletteIndexed4; break;
        case 4: format.dwFlags = kDdpfPaletteIndexed8; break;
        case 12:
            format.dwFlags = kDdpfRgb;
            format.dwRBitMask = 0xF800, format.dwGBitMask = 0x7E0, format.dwBBitMask = 0x1F;
            break;
        case 14:
        case 17:
            format.dwFlags = kDdpfRgb;
            format.dwRBitMask = 0xFF0000, format.dwGBitMask = 0xFF00, format.dwBBitMask = 0xFF;
            break;
        default:
            // Also drops the bit count set above, so a layout not listed here is described by its
            // size field alone.
            format = DdPixelFormat{};
            format.dwSize = kDdPixelFormatSize;
            break;
    }
    return format;
}

// --- The surface ---

DirectDrawSurfaceObject::DirectDrawSurfaceObject(DirectDrawDevice* device, int32_t width, int32_t height,
                                                 int32_t depth)
    : fDevice(device) {
    // Both buffers share size and layout, so a Flip changes neither. A failed allocation is not
    // reported here; CreateSurface finds it by testing the buffers.
    const uint32_t layout = DisplayLayout(depth);
    fFront.Allocate(width, height, layout);
    fBack.Allocate(width, height, layout);
    fDevice->AddRef();
}

DirectDrawSurfaceObject::~DirectDrawSurfaceObject() {
    // The context was made over fFront, so it goes while that buffer still exists.
    if (fDc != nullptr) DeleteDC(fDc);
    // A surface given up during CreateSurface was never made primary, hence the test.
    if (fDevice->fPrimary == this) fDevice->fPrimary = nullptr;
    // Comes last, since it may delete the device that the line above writes to.
    fDevice->Release();
}

uint32_t DirectDrawSurfaceObject::Release() {
    const uint32_t left = --fReferences;
    if (left == 0) delete this;
    return left;
}

int32_t DirectDrawSurfaceObject::GetPixelFormat(DdPixelFormat& format) const {
    if (format.dwSize != kDdPixelFormatSize) return kDdErrInvalidParams;
    format = DescribeLayout(fFront.Layout());
    return kDdOk;
}

int32_t DirectDrawSurfaceObject::Blt(const PixelRect* target, DirectDrawSurfaceObject* source,
                                     const PixelRect* sourceRect, uint32_t flags, const DdBltFx* effects) {
    if (fLocked || fDc != nullptr) return kDdErrSurfaceBusy;
    const PixelRect area = target != nullptr ? *target : fFront.Bounds();
    if (area.right < area.left || area.bottom < area.top) return kDdErrInvalidParams;
    if ((flags & kDdBltColorFill) != 0) {
        if (effects == nullptr || effects->dwSize != kDdBltFxSize) return kDdErrInvalidParams;
        PixelCopy::Fill(fFront, Clipped(area, fFront.Bounds()), nullptr,
                        StoredValue(effects->dwFillColor, fFront.Depth()));
        return kDdOk;
    }
    if (source == nullptr) return kDdErrInvalidParams;
    if (source != this && (source->fLocked || source->fDc != nullptr)) return kDdErrSurfaceBusy;
    const PixelRect from = sourceRect != nullptr ? *sourceRect : source->fFront.Bounds();
    // Unlike the fill, both rectangles go on as given, so neither is cut down without the other.
    PixelCopy::Copy(fFront, area, source->fFront, from, nullptr);
    return kDdOk;
}

int32_t DirectDrawSurfaceObject::GetDC(DeviceContext** dc) {
    if (dc == nullptr) return kDdErrInvalidParams;
    *dc = nullptr;
    if (fDc != nullptr) return kDdErrDcAlreadyCreated;
    if (fLocked) return kDdErrSurfaceBusy;
    // The surface stays responsible for deleting the context, through ReleaseDC or the destructor.
    // On failure fDc stays null, so the surface is not left busy.
    fDc = DeviceContext::CreateForPixels(&fFront, fFront.Bounds(), 0);
    if (fDc == nullptr) return kDdErrGeneric;
    *dc = fDc;
    return kDdOk;
}

int32_t DirectDrawSurfaceObject::ReleaseDC(DeviceContext* dc) {
    // Null needs its own test: with no context out, fDc is null too and would match.
    if (dc == nullptr || dc != fDc) return kDdErrInvalidParams;
    DeleteDC(fDc);
    fDc = nullptr;
    return kDdOk;
}

int32_t DirectDrawSurfaceObject::Flip(DirectDrawSurfaceObject* target, uint32_t /*flags*/) {
    if (target != nullptr && target != this) return kDdErrInvalidParams;
    if (fLocked || fDc != nullptr) return kDdErrSurfaceBusy;
    // The swap happens inside the one surface object, so callers keep the same pointer. The busy
    // test matters here because a locked address or an open context was made for the front buffer
    // as it stood.
    std::swap(fFront, fBack);
    return kDdOk;
}

int32_t DirectDrawSurfaceObject::Lock(const PixelRect* rect, DdSurfaceDesc& description, uint32_t /*flags*/,
                                      void* /*event*/) {
    if (description.dwSize != kDdSurfaceDescSize) return kDdErrInvalidParams;
    if (fLocked || fDc != nullptr) return kDdErrSurfaceBusy;
    const PixelRect area = rect != nullptr ? *rect : fFront.Bounds();
    const PixelRect inside = Clipped(area, fFront.Bounds());
    // The rectangle must lie wholly inside; one that clipping would change is refused rather than
    // trimmed.
    if (inside.IsEmpty() || !(inside == area)) return kDdErrInvalidParams;
    description = DdSurfaceDesc{};
    description.dwSize = kDdSurfaceDescSize;
    description.dwFlags = kDdsdHeight | kDdsdWidth | kDdsdPitch | kDdsdPixelFormat | kDdsdLpSurface | kDdsdCaps;
    description.dwWidth = uint32_t(fFront.Width());
    description.dwHeight = uint32_t(fFront.Height());
    description.lPitch = fFront.RowBytes();
    // The address of the rectangle's top-left pixel: left 10 at 16 bits is 20 bytes in. Below 8
    // bits it is the byte holding the pixel, so left 3 at 4 bits gives 1.
    description.lpSurface = fFront.Row(area.top) + int64_t{area.left} * fFront.Depth() / 8;
    description.ddpfPixelFormat = DescribeLayout(fFront.Layout());
    description.dwCaps = kDdsCapsPrimarySurface | kDdsCapsFlip | kDdsCapsComplex;
    fLocked = true;
    return kDdOk;
}

int32_t DirectDrawSurfaceObject::Unlock(void* /*at*/) {
    if (!fLocked) return kDdErrInvalidParams;
    fLocked = false;
    return kDdOk;
}

// --- The display object ---

int32_t DirectDrawDevice::Create(ScreenControl& screen, DirectDrawDevice** device) {
    if (device == nullptr) return kDdErrInvalidParams;
    *device = nullptr;
    // The first device opens the display and later ones share it. Nothing is counted when opening
    // fails, so the next call tries again.
    if (gDevices == 0 && !screen.OpenDisplay()) return kDdErrGeneric;
    *device = new DirectDrawDevice(screen);
    ++gDevices;
    return kDdOk;
}

uint32_t DirectDrawDevice::Release() {
    const uint32_t left = --fReferences;
    if (left == 0) {
        if (--gDevices == 0) fScreen.CloseDisplay();
        delete this;
    }
    return left;
}

int32_t DirectDrawDevice::SetCooperativeLevel(uintptr_t /*window*/, uint32_t flags) {
    const bool exclusive = (flags & kDdsclExclusive) != 0;
    if (exclusive != ((flags & kDdsclFullScreen) != 0)) return kDdErrInvalidParams;
    if (!fScreen.SetCooperation(exclusive)) return kDdErrGeneric;
    // Changed after the screen agrees, so a refusal leaves the former value, which SetDisplayMode
    // and CreateSurface test.
    fExclusive = exclusive;
    return kDdOk;
}

int32_t DirectDrawDevice::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    if (!fExclusive) return kDdErrNoExclusiveMode;
    // An existing surface has buffers sized for the current mode, so it must be released before
    // the mode changes.
    if (fPrimary != nullptr) return kDdErrSurfaceBusy;
    const DisplayMode mode{int32_t(width), int32_t(height), int32_t(bitsPerPixel)};
    return fScreen.SetDisplayMode(mode) ? kDdOk : kDdErrUnsupportedMode;
}

int32_t DirectDrawDevice::EnumDisplayModes(uint32_t /*flags*/, const DdSurfaceDesc* probe, void* context,
                                           ModeCallback callback) {
    if (callback == nullptr) return kDdErrInvalidParams;
    for (const DisplayMode& mode : fScreen.DisplayModes()) {
        if (probe != nullptr) {
            // A probe field counts when its flag is set: with width alone at 640, modes of that
            // width pass whatever their height or depth.
            if ((probe->dwFlags & kDdsdWidth) != 0 && probe->dwWidth != uint32_t(mode.width)) continue;
            if ((probe->dwFlags & kDdsdHeight) != 0 && probe->dwHeight != uint32_t(mode.height)) continue;
            if ((probe->dwFlags & kDdsdPixelFormat) != 0 &&
                probe->ddpfPixelFormat.dwRGBBitCount != uint32_t(mode.depth))
                continue;
        }
        DdSurfaceDesc description;
        description.dwSize = kDdSurfaceDescSize;
        description.dwFlags = kDdsdWidth | kDdsdHeight | kDdsdPixelFormat;
        description.dwWidth = uint32_t(mode.width);
        description.dwHeight = uint32_t(mode.height);
        description.ddpfPixelFormat = DescribeLayout(DisplayLayout(mode.depth));
        // Zero from the callback ends the listing early, and the result is still kDdOk.
        if (callback(&description, context) == 0) break;
    }
    return kDdOk;
}

int32_t DirectDrawDevice::CreateSurface(const DdSurfaceDesc& description, DirectDrawSurfaceObject** surface,
                                        void* /*outer*/) {
    if (surface == nullptr) return kDdErrInvalidParams;
    *surface = nullptr;
    if (description.dwSize != kDdSurfaceDescSize) return kDdErrInvalidParams;
    if ((description.dwFlags & kDdsdCaps) == 0 || (description.dwCaps & kDdsCapsPrimarySurface) == 0)
        return kDdErrInvalidCaps;
    if (!fExclusive) return kDdErrNoExclusiveMode;
    if (fPrimary != nullptr) return kDdErrPrimaryExists;
    const int32_t depth = fScreen.CreatePrimarySurface();
    if (DisplayLayout(depth) == 0) return kDdErrGeneric;
    auto* made = new DirectDrawSurfaceObject(this, fScreen.Width(), fScreen.Height(), depth);
    if (made->fFront.IsEmpty() || made->fBack.IsEmpty()) {
        made->Release();
        return kDdErrGeneric;
    }
    // Not counted, so the two objects do not keep each other alive; the surface's destructor
    // clears it.
    fPrimary = made;
    *surface = made;
    return kDdOk;
}

int32_t DirectDrawDevice::GetDisplayMode(DdSurfaceDesc& description) const {
    if (description.dwSize != kDdSurfaceDescSize) return kDdErrInvalidParams;
    const int32_t depth = fScreen.Depth();
    const uint32_t layout = DisplayLayout(depth);
    description = DdSurfaceDesc{};
    description.dwSize = kDdSurfaceDescSize;
    description.dwFlags = kDdsdWidth | kDdsdHeight | kDdsdPitch | kDdsdPixelFormat;
    description.dwWidth = uint32_t(fScreen.Width());
    description.dwHeight = uint32_t(fScreen.Height());
    // No surface is needed, so the pitch is computed: 1366 pixels at 24 bits take 4098 bytes,
    // padded to 4100.
    description.lPitch = int32_t(PixelBuffer::RowBytesFor(layout, fScreen.Width(), 4));
    description.ddpfPixelFormat = DescribeLayout(layout);
    return kDdOk;
}

}  // namespace kestro::host
