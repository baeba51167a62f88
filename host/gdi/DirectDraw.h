#pragma once

#include <cstdint>

#include "host/PixelRect.h"
#include "host/raster/PixelBuffer.h"

namespace kestro::host {

class DeviceContext;
class ScreenControl;

// The full-screen display interface the program's display code expects,
// written over the machine's ScreenControl: the display object that takes the
// display, and its flipping primary surface, whose pixels are kept here.
// (1) Both objects are counted; a surface holds a reference on the display
//     object it was made on, so the display is given back only when the last
//     of them is released.
// (2) Fill colours are machine-order words laid out as the surface's pixel
//     format says (16 bits: the low word; 24 bits: the low three bytes).
// (3) A surface lends out one device context at a time, and cannot be flipped
//     or locked while it is lent or locked.

constexpr int32_t kDdOk = 0;
constexpr int32_t kDdErrGeneric = int32_t(0x80004005u);
constexpr int32_t kDdErrInvalidParams = int32_t(0x80070057u);
constexpr int32_t kDdErrInvalidCaps = int32_t(0x88760064u);
constexpr int32_t kDdErrUnsupportedMode = int32_t(0x8876024Eu);
constexpr int32_t kDdErrSurfaceBusy = int32_t(0x887601AEu);
constexpr int32_t kDdErrDcAlreadyCreated = int32_t(0x8876021Cu);
constexpr int32_t kDdErrPrimaryExists = int32_t(0x88760234u);
constexpr int32_t kDdErrNoExclusiveMode = int32_t(0x887600E1u);

// Description flags.
constexpr uint32_t kDdsdCaps = 0x1;
constexpr uint32_t kDdsdHeight = 0x2;
constexpr uint32_t kDdsdWidth = 0x4;
constexpr uint32_t kDdsdPitch = 0x8;
constexpr uint32_t kDdsdBackBufferCount = 0x20;
constexpr uint32_t kDdsdPixelFormat = 0x1000;
constexpr uint32_t kDdsdLpSurface = 0x800;
// Capabilities.
constexpr uint32_t kDdsCapsComplex = 0x8;
constexpr uint32_t kDdsCapsFlip = 0x10;
constexpr uint32_t kDdsCapsPrimarySurface = 0x200;
// Pixel format flags.
constexpr uint32_t kDdpfAlphaPixels = 0x1;
constexpr uint32_t kDdpfPaletteIndexed4 = 0x8;
constexpr uint32_t kDdpfPaletteIndexed8 = 0x20;
constexpr uint32_t kDdpfRgb = 0x40;
constexpr uint32_t kDdpfPaletteIndexed1 = 0x800;
constexpr uint32_t kDdpfPaletteIndexed2 = 0x1000;
// Blt flags.
constexpr uint32_t kDdBltColorFill = 0x400;
constexpr uint32_t kDdBltWait = 0x01000000;
// Cooperative levels.
constexpr uint32_t kDdsclFullScreen = 0x1;
constexpr uint32_t kDdsclNormal = 0x8;
constexpr uint32_t kDdsclExclusive = 0x10;

struct DdPixelFormat {
    uint32_t dwSize = 0;
    uint32_t dwFlags = 0;
    uint32_t dwFourCC = 0;
    uint32_t dwRGBBitCount = 0;
    uint32_t dwRBitMask = 0;
    uint32_t dwGBitMask = 0;
    uint32_t dwBBitMask = 0;
    uint32_t dwRGBAlphaBitMask = 0;
};
constexpr uint32_t kDdPixelFormatSize = 32;
static_assert(sizeof(DdPixelFormat) == kDdPixelFormatSize);

struct DdColorKey {
    uint32_t low = 0;
    uint32_t high = 0;
};

// The surface description. dwSize is the size the interface was designed
// with (kDdSurfaceDescSize); the surface pointer makes the record wider here.
struct DdSurfaceDesc {
    uint32_t dwSize = 0;
    uint32_t dwFlags = 0;
    uint32_t dwHeight = 0;
    uint32_t dwWidth = 0;
    int32_t lPitch = 0;
    uint32_t dwBackBufferCount = 0;
    uint32_t dwRefreshRate = 0;
    uint32_t dwAlphaBitDepth = 0;
    uint32_t dwReserved = 0;
    void* lpSurface = nullptr;
    DdColorKey ddckCKDestOverlay;
    DdColorKey ddckCKDestBlt;
    DdColorKey ddckCKSrcOverlay;
    DdColorKey ddckCKSrcBlt;
    DdPixelFormat ddpfPixelFormat;
    uint32_t dwCaps = 0;
};
constexpr uint32_t kDdSurfaceDescSize = 108;

// Only the fill colour of the effects record is read.
struct DdBltFx {
    uint32_t dwSize = 0;
    uint32_t dwFillColor = 0;
};
constexpr uint32_t kDdBltFxSize = 100;

class DirectDrawDevice;

// The flipping primary surface.
class DirectDrawSurfaceObject {
public:
    DirectDrawSurfaceObject(const DirectDrawSurfaceObject&) = delete;
    DirectDrawSurfaceObject& operator=(const DirectDrawSurfaceObject&) = delete;

    uint32_t AddRef() { return ++fReferences; }
    // The references left; the surface is gone at 0.
    uint32_t Release();

    int32_t GetPixelFormat(DdPixelFormat& format) const;
    // A colour fill (kDdBltColorFill with effects) of target, or a copy of
    // sourceRect of source onto target, stretched when the sizes differ. A
    // null rectangle is the whole surface.
    int32_t Blt(const PixelRect* target, DirectDrawSurfaceObject* source, const PixelRect* sourceRect,
                uint32_t flags, const DdBltFx* effects);
    int32_t GetDC(DeviceContext** dc);
    int32_t ReleaseDC(DeviceContext* dc);
    // Shows the back buffer; what was shown becomes the back buffer.
    int32_t Flip(DirectDrawSurfaceObject* target, uint32_t flags);
    // Describes the pixels from rect's top left (null: the whole surface).
    int32_t Lock(const PixelRect* rect, DdSurfaceDesc& description, uint32_t flags, void* event);
    int32_t Unlock(void* at);

    // What is on the screen.
    const PixelBuffer& Pixels() const { return fFront; }
    PixelBuffer& Pixels() { return fFront; }

private:
    friend class DirectDrawDevice;
    DirectDrawSurfaceObject(DirectDrawDevice* device, int32_t width, int32_t height, int32_t depth);
    ~DirectDrawSurfaceObject();

    DirectDrawDevice* fDevice;
    uint32_t fReferences = 1;
    PixelBuffer fFront;
    PixelBuffer fBack;
    DeviceContext* fDc = nullptr;
    bool fLocked = false;
};

// The display object: holds the display from its creation to its last release.
class DirectDrawDevice {
public:
    using ModeCallback = int32_t (*)(DdSurfaceDesc* mode, void* context);

    // kDdOk and a new object holding the display, or an error and null when
    // the display cannot be taken.
    static int32_t Create(ScreenControl& screen, DirectDrawDevice** device);
    DirectDrawDevice(const DirectDrawDevice&) = delete;
    DirectDrawDevice& operator=(const DirectDrawDevice&) = delete;

    uint32_t AddRef() { return ++fReferences; }
    uint32_t Release();

    int32_t SetCooperativeLevel(uintptr_t window, uint32_t flags);
    int32_t SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
    // Calls back for each mode matching the probe's width, height and bit
    // count (those its flags name), until the callback answers 0.
    int32_t EnumDisplayModes(uint32_t flags, const DdSurfaceDesc* probe, void* context, ModeCallback callback);
    // Only the flipping primary can be made, one at a time, once the
    // cooperative level is full-screen exclusive.
    int32_t CreateSurface(const DdSurfaceDesc& description, DirectDrawSurfaceObject** surface, void* outer);
    int32_t GetDisplayMode(DdSurfaceDesc& description) const;

private:
    friend class DirectDrawSurfaceObject;
    explicit DirectDrawDevice(ScreenControl& screen) : fScreen(screen) {}
    ~DirectDrawDevice() = default;

    ScreenControl& fScreen;
    uint32_t fReferences = 1;
    bool fExclusive = false;
    DirectDrawSurfaceObject* fPrimary = nullptr;
};

// The pixel layout of a display of that depth (0 for none).
uint32_t DisplayLayout(int32_t depth);
// The pixel format a surface of that layout reports.
DdPixelFormat DescribeLayout(uint32_t layout);

}  // namespace kestro::host
