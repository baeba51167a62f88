#pragma once

// The device-dependent bitmap surface (kind 4): one GDI bitmap, owned or not.
// (1) fOwns is 1 after every release: a handle adopted without ownership stays
//     unowned only until the next change, and only an owned handle is deleted.
// (2) Creating over a held handle releases it first, so a failed creation
//     leaves the surface empty.

#include <cstdint>

#include "core/Color.h"
#include "core/Rect.h"
#include "graphics/GraphicsSurface.h"

class DcSurface;
class DibInfo;
class Palette;
class Window;
namespace kestro::host {
class GdiBitmap;
}

class BitmapSurface : public GraphicsSurface {
public:
    using HBITMAP = kestro::host::GdiBitmap*;

    BitmapSurface() = default;
    BitmapSurface(HBITMAP handle, int32_t owns) : fHandle(handle), fOwns(owns) {}
    // A new bitmap of the same size and format with the same pixels; empty
    // when the other is.
    BitmapSurface(const BitmapSurface& other);
    BitmapSurface& operator=(const BitmapSurface& other);
    ~BitmapSurface() override;

    HBITMAP Handle() const { return fHandle; }
    void SetHandle(HBITMAP handle, int32_t owns);
    void SetHandle(HBITMAP handle) { SetHandle(handle, 1); }
    // Forgets the handle without deleting it.
    HBITMAP Detach();
    int32_t Owns() const { return fOwns; }
    int32_t IsDibSection() const;

    // Rows padded to 16 bits; depth 1 is monochrome.
    int32_t CreateIndirect(const Size& size, int32_t depth);
    int32_t CreateIndirect(const Rect& bounds, int32_t depth);
    int32_t CreateMonochrome(const Size& size) { return CreateIndirect(size, 1); }
    // Compatible with the device context; null: of the screen's format.
    int32_t CreateCompatible(const DcSurface* dc, const Size& size);
    int32_t CreateCompatible(const DcSurface* dc, const Rect& bounds) { return CreateCompatible(dc, bounds.GetSize()); }
    // Compatible with the window's client device context.
    int32_t CreateCompatible(Window& window, const Size& size);
    int32_t CreateCompatible(Window& window, const Rect& bounds) { return CreateCompatible(window, bounds.GetSize()); }
    // The size of the other surface's bounds, compatible with a memory device
    // context holding the bitmap held now: monochrome when that one is or when
    // none is held, else of the display's format.
    int32_t CreateCompatible(const Surface& other);
    int32_t CreateFromDib(const DibInfo& header, const uint8_t* pixels, const Palette& palette, int32_t monochrome);
    int32_t CreateFromDib(const DibSurface& dib, const Palette& palette, int32_t monochrome);

    // The copy through a device context holding the bitmap, with the palette
    // (when valid) selected and realised on both sides.
    int32_t CopyTo(DcSurface& destination, const Rect& source, const Rect& target, const RegionHolder& clip,
                   const Paint& paint, const Palette* palette);
    int32_t CopyTo(Window& destination, const Rect& source, const Rect& target, const RegionHolder& clip,
                   const Paint& paint, const Palette* palette);
    int32_t CopyTo(BitmapSurface& destination, const Rect& source, const Rect& target, const RegionHolder& clip,
                   const Paint& paint, const Palette* palette);
    int32_t CopyTo(DibSurface& destination, const Rect& source, const Rect& target, const RegionHolder& clip,
                   const Paint& paint, const Palette* palette);

    // --- Surface ---
    int32_t IsValid() const override { return fHandle != nullptr ? 1 : 0; }
    int32_t CanCreate() const override { return 0; }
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
    uint32_t SizeInKilobytes() const override;
    int32_t Kind() const override { return kBitmap; }
    int32_t CopyToBitmap(BitmapSurface& target, const Rect& source, const Rect& destination,
                         const RegionHolder& clip, const Paint& paint) override;
    int32_t CopyToDib(DibSurface& target, const Rect& source, const Rect& destination, const RegionHolder& clip,
                      const Paint& paint) override;
    int32_t CopyToWindow(Window& target, const Rect& source, const Rect& destination, const RegionHolder& clip,
                         const Paint& paint) override;
    int32_t CopyToDc(DcSurface& target, const Rect& source, const Rect& destination, const RegionHolder& clip,
                     const Paint& paint) override;
    int32_t CopyToPictureSurface(PictureSurface&, const Rect&, const Rect&, const RegionHolder&,
                                 const Paint&) override {
        return 0;
    }
    int32_t CopyToGWorld(GWorldSurface&, const Rect&, const Rect&, const RegionHolder&, const Paint&) override {
        return 0;
    }
    // Becomes a monochrome bitmap: 1 where the pixel is the key colour (without
    // one, the background colour of a new device context: white), 0 elsewhere.
    int32_t MakeMask(const Color* key) override;

private:
    HBITMAP fHandle = nullptr;
    int32_t fOwns = 1;
};
