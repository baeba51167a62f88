#pragma once

#include <cstdint>

#include "core/Color.h"
#include "core/Rect.h"
#include "core/String.h"
#include "graphics/GraphicsSurface.h"
#include "host/gdi/DeviceContext.h"
#include "host/gdi/DirectDraw.h"
#include "host/gdi/RasterOperation.h"
#include "platform/Window.h"

class Brush;
class Region;
class SurfaceRef;

// The device-context surfaces (kind 2): one GDI device context drawn with GDI.
// Every copy of the graphics layer that ends in GDI ends in CopyToDc here.
// (1) A DcSurface deletes its device context only when it owns it; the window,
//     paint and borrowed kinds give theirs back instead and never delete them.
// (2) A copy or fill with a clip leaves the destination with no clip at all,
//     whatever it had before.
// (3) The transparent copy draws identically through MaskBlt and through the
//     composition of work bitmaps used where MaskBlt is missing.
class DcSurface : public GraphicsSurface {
public:
    using HDC = kestro::host::DeviceContext*;
    using HGDIOBJ = kestro::host::GdiObject*;

    DcSurface() = default;
    DcSurface(HDC dc, int32_t owns) : fDc(dc), fOwns(owns) {}
    ~DcSurface() override;
    DcSurface(const DcSurface&) = delete;
    DcSurface& operator=(const DcSurface&) = delete;

    HDC GetDc() const { return fDc; }

    // --- Surface ---
    int32_t IsValid() const override { return fDc != nullptr ? 1 : 0; }
    int32_t CanCreate() const override { return 0; }
    // Deletes a held device context whatever the owns flag says.
    int32_t Dispose() override;
    int32_t HasContent() const override { return IsValid(); }
    int32_t LoadResource(uintptr_t id, uintptr_t type) override;
    int32_t LoadOpenFile(FileAccess& file, int32_t word) override;
    int32_t LoadFile(const String& path) override;
    int32_t FillRect(const Color& color, const Rect& rect, const RegionHolder& clip) override;
    PixelDepth& GetDepth(PixelDepth& depth) const override;
    int32_t CanConvertDepth() const override { return 0; }
    Rect& GetBounds(Rect& bounds) const override;
    int32_t CanResize() const override { return 0; }
    uint32_t SizeInKilobytes() const override { return 1; }
    int32_t Kind() const override { return kDc; }
    int32_t CopyToDc(DcSurface& target, const Rect& source, const Rect& destination,
                     const RegionHolder& clip, const Paint& paint) override;
    int32_t CopyToPictureSurface(PictureSurface&, const Rect&, const Rect&, const RegionHolder&,
                                 const Paint&) override {
        return 0;
    }
    int32_t CopyToGWorld(GWorldSurface&, const Rect&, const Rect&, const RegionHolder&, const Paint&) override {
        return 0;
    }
    // Whether the device context draws one bit per pixel; the key is not used.
    int32_t MakeMask(const Color* key) override;

    // --- The DC copy ---
    // The copy of CopyToDc with a raster operation of the caller's.
    int32_t CopyWithRop(DcSurface& target, const Rect& source, const Rect& destination,
                        const RegionHolder& clip, const Paint& paint, uint32_t rop);
    // This surface's whole bounds onto the same rectangle of target.
    int32_t CopyAll(DcSurface& target);
    // The colour-key copy: pixels of the key colour leave target as it was.
    int32_t TransparentCopy(DcSurface& target, const Rect& source, const Rect& destination,
                            const RegionHolder& clip, const Color& key);
    // Whether the transparent copy is one MaskBlt (as on Windows NT) or the
    // composition of work bitmaps; both draw the same. Until set, MaskBlt
    // where the system has it (Windows NT).
    static void SetMaskBltAvailable(bool available);

    // --- Plain GDI operations ---
    // There are no drivers to make a device context from: answers 0.
    int32_t CreateFromDriver(const String& driver, const String& device);
    int32_t CreateCompatible(const DcSurface* other);
    int32_t DeleteDc();
    kestro::host::GdiBitmap* CompatibleBitmap(int32_t width, int32_t height) const;
    kestro::host::GdiBitmap* CompatibleBitmap(const Rect& size) const;
    // The engine's window object of the device context's window, or null.
    Window* WindowOfDc() const;
    HGDIOBJ CurrentObject(uint32_t type) const;
    int32_t GetMapMode() const;
    int32_t SetMapMode(int32_t mode);
    int32_t IsTextMapMode() const;
    // Modes outside 1..16 answer 0 and leave the device context alone.
    int32_t SetMixMode(int32_t mode);
    int32_t GetMixMode() const;
    Point SetViewportOrigin(const Point& origin);
    Point GetViewportOrigin() const;
    Point SetWindowOrigin(const Point& origin);
    Point GetWindowOrigin() const;
    static uint32_t ObjectType(HGDIOBJ object);
    // Null, and nothing selected, for a null handle.
    HGDIOBJ Select(HGDIOBJ object);
    HGDIOBJ Select(const Brush& brush);
    int32_t IsSelected(HGDIOBJ object);
    // The region's GDI form becomes the clip; null removes the clip.
    int32_t SelectClip(Region* region);
    // The clip, in a new GDI region that becomes region's only form; 1 when
    // there is a clip, 0 (and an empty region) when not.
    int32_t GetClip(Region& region) const;
    int32_t ExcludeClip(const Rect& rect);
    int32_t IntersectClip(const Rect& rect);
    kestro::host::GdiPalette* SelectPalette(kestro::host::GdiPalette* palette, int32_t forceBackground);
    uint32_t RealizePalette();
    uint32_t SetSystemPaletteUse(uint32_t use);
    // A count of 0 asks for the device's whole palette.
    uint32_t GetSystemPaletteEntries(uint32_t start, uint32_t count, uint32_t* entries) const;
    Color GetBkColor() const;
    Color SetBkColor(const Color& color);
    int32_t GetBkMode() const;
    int32_t SetBkMode(int32_t mode);
    Color GetTextColor() const;
    Color SetTextColor(const Color& color);
    uint32_t GetTextAlign() const;
    uint32_t SetTextAlign(uint32_t flags);
    String GetTextFace() const;
    Size GetTextExtent(const String& text) const;
    int32_t GetTextWidth(const String& text) const;
    int32_t TextOut(const String& text, const Point& at);
    int32_t DrawText(const String& text, Rect& rect, uint32_t format);
    // The size text takes laid out within a width (1 at least, 0x7FFF7FFF at
    // most), its width never beyond the limit.
    Size TextSizeInWidth(const String& text, int32_t widthLimit, uint32_t format);
    Point GetPenPosition() const;
    Point MoveTo(const Point& point);
    int32_t FillRectWith(const Rect& rect, const Brush& brush);
    int32_t FrameRectWith(const Rect& rect, const Brush& brush);
    int32_t DrawRectangle(const Rect& rect);
    int32_t Invert(const Rect& rect);
    int32_t DrawRoundRect(const Rect& rect, const Size& corner);
    // A DIB's pixels (its colour table with them) from source onto destination;
    // whether GDI reports all of the DIB's scan lines. 0 for no pixels.
    int32_t StretchDibBits(const Rect& destination, const Rect& source, const kestro::host::PixelBuffer* bits,
                           uint32_t usage, uint32_t rop);
    Color GetPixel(const Point& at) const;
    int32_t SetPixel(const Color& color, const Point& at);

protected:
    // The loaded DIB drawn onto the same rectangle here when done is nonzero.
    int32_t DrawLoaded(DibSurface& loaded, int32_t done);
    // The DC copy into target's device context.
    int32_t DcCopy(DcSurface& target, const Rect& source, const Rect& destination, const RegionHolder& clip,
                   const Paint& paint, uint32_t rop);
    // mask: one bit per pixel aligned with this surface's pixels, 1 where
    // target keeps its pixel.
    void MaskedCopy(DcSurface& target, const Rect& source, const Rect& destination,
                    const kestro::host::GdiBitmap* mask);
    // A new monochrome bitmap of this device context's bitmap, 1 where its pixel
    // is the key colour; null when it holds no bitmap.
    kestro::host::GdiBitmap* KeyMask(const Color& key);

    HDC fDc = nullptr;
    int32_t fOwns = 1;
};

// A memory device context compatible with the screen, for one operation.
class LocalDcSurface : public DcSurface {
public:
    LocalDcSurface();
};

// A window's device context: of its client area when client is 1, of the whole
// window when 0. Given back, never deleted.
class WindowDcSurface : public DcSurface {
public:
    WindowDcSurface(Window& window, int32_t client);
    // What was drawn shows on the screen once the device context is given back.
    ~WindowDcSurface() override;
    // Client coordinates with the client flag, screen coordinates without.
    Rect& GetBounds(Rect& bounds) const override;

protected:
    WindowDcSurface(HWND window, int32_t client);
    HWND fWindow = 0;
    int32_t fClient = 1;
    // The display's frame, borrowed for as long as the device context lives.
    kestro::host::PixelBuffer fFrame;
    kestro::host::PixelRect fArea;
};

// The device context of one paint, between its begin and end: its drawing is
// kept to the area that needed painting, which is then no longer invalid.
class PaintDcSurface : public WindowDcSurface {
public:
    explicit PaintDcSurface(Window& window);
    ~PaintDcSurface() override;
    Rect PaintRect() const { return fPaintRect; }
    int32_t Erase() const { return fErase; }

private:
    Rect fPaintRect;
    int32_t fErase = 0;
};

// The device context a DirectDraw surface lends out, given back when this goes;
// it holds none when the surface would not lend one.
class DirectDrawDcSurface : public DcSurface {
public:
    explicit DirectDrawDcSurface(DirectDrawSurface& surface);
    ~DirectDrawDcSurface() override;
    // Gives the device context back rather than deleting it.
    int32_t Dispose() override;

private:
    kestro::host::DirectDrawSurfaceObject* fSurface = nullptr;
};

// GetDeviceCaps of a screen-compatible memory device context; 0 when none can be made.
int32_t ScreenDeviceCaps(int32_t index);

// A bitmap held in a device context for one operation; the bitmap it replaced
// goes back when this goes.
class SelectedBitmap {
public:
    SelectedBitmap(DcSurface& dc, kestro::host::GdiBitmap* bitmap);
    ~SelectedBitmap();
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
    // False without a bitmap or a device context, or when another device
    // context holds the bitmap.
    bool Held() const { return fOld != nullptr; }

private:
    DcSurface& fDc;
    DcSurface::HGDIOBJ fOld = nullptr;
};

// Draws with GDI onto whatever surface target holds, through a device context
// over its pixels: the surface's own (device-context kind), a memory one
// holding its bitmap (DIB and bitmap kinds), one over a graphics world's
// pixels in the world's local coordinates, or the one a DirectDraw surface
// lends. The surface is taken for writing first, so a shared one is copied.
// False, and draw not called, for a picture surface, no surface, or when no
// device context can be had; otherwise what draw answers.
bool DrawThroughDc(SurfaceRef& target, bool (*draw)(void* context, DcSurface& dc), void* context);

template <typename Draw>
bool DrawThroughDc(SurfaceRef& target, Draw draw) {
    return DrawThroughDc(
        target, [](void* context, DcSurface& dc) -> bool { return (*static_cast<Draw*>(context))(dc); }, &draw);
}
