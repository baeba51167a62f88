#pragma once

// The DIB-section surface (kind 3): the engine's working image, pixels the
// program addresses directly and GDI draws from and into.
// (1) The surface is valid exactly when fBits is non-null; fBits points into
//     the section that fBitmap holds, which the surface deletes itself, exactly
//     once, whenever it releases a valid surface (fBitmap never owns it).
// (2) fInfo describes the section's pixels: its size, depth and masks are
//     those the section was made with.
// (3) A palette remap changes only pixels that index the colour table; bytes
//     at or above the table's count stay as they are.

#include <cstdint>
#include <memory>
#include <string>

#include "core/Color.h"
#include "core/Rect.h"
#include "graphics/BitmapSurface.h"
#include "graphics/DibInfo.h"
#include "graphics/GraphicsSurface.h"
#include "graphics/Palette.h"
#include "graphics/PixelAccess.h"

class BmpFile;
class DcSurface;

class DibSurface : public GraphicsSurface {
public:
    using HBITMAP = kestro::host::GdiBitmap*;

    DibSurface();
    DibSurface(const DibSurface& other);
    // Adopts a section made elsewhere; it is deleted on release whatever owns says.
    DibSurface(const DibInfo& header, HBITMAP bitmap, uint8_t* bits, int32_t owns);
    DibSurface& operator=(const DibSurface& other);
    ~DibSurface() override;

    int32_t CreateFromInfo(const DibInfo& header, const Palette& palette);
    // A packed DIB: header, masks, colour table and pixels back to back, in a
    // block of `bytes` bytes.
    int32_t CreateFromPacked(const uint8_t* packed, uint32_t bytes, const Palette& palette);
    // Pixels under bit-field masks no section layout has (any separate runs of
    // 1 to 8 bits) are widened to a 32-bit section; RLE-compressed pixels and
    // other masks are refused, with the reason in *problem when given.
    int32_t LoadBmp(BmpFile& file, const Palette& palette);
    int32_t LoadBmp(BmpFile& file, const Palette& palette, std::string* problem);
    void RemapToPalette(const Palette& palette);
    int32_t CopyFromBitmap(const BitmapSurface& bitmap, const Rect& bounds, const Palette& palette);
    int32_t CopyFromBitmap(const BitmapSurface& bitmap, const Palette& palette);
    // The bitmap selected into a memory device context, over the rectangle; an
    // 8-bit one without a palette given is read through the context's palette.
    int32_t CopyFromBitmap(DcSurface& dc, const Rect& bounds, const Palette& palette);
    // Deletes fPalette, then takes a copy of the palette when valid, else one
    // made from the colour table and matched to the system palette.
    void RebuildPalette(const Palette& palette);

    const DibInfo& Info() const { return fInfo; }
    const uint8_t* Header() const { return fInfo.Header(); }
    const Color* ColorTable() const { return fInfo.ColorTable(); }
    int32_t Width() const { return fInfo.Width(); }
    int32_t Height() const { return fInfo.Height(); }
    uint32_t HeaderSize() const { return fInfo.HeaderSize(); }
    uint32_t ImageSize() const { return fInfo.ImageSize(); }
    uint32_t TotalSize() const { return fInfo.TotalSize(); }
    uint32_t RowBytes() const { return fInfo.RowBytes(); }
    uint32_t MaskKind() const { return fInfo.MaskKind(); }
    uint8_t* Bits() const { return fBits; }
    Palette GetPalette() const { return fPalette; }
    const BitmapSurface& Bitmap() const { return fBitmap; }
    // Null when invalid or the point lies outside the pixels.
    uint8_t* PixelAddress(const Point& point) const;
    uint32_t BytesForPixels(uint32_t count) const { return uint32_t(uint64_t(count) * fInfo.Depth() / 8); }
    uint32_t NearestIndex(const Color& color) const;
    // Header, masks, colour table and pixels in one new block; null when invalid.
    std::unique_ptr<uint8_t[]> PackedCopy() const;

    // --- Surface ---
    int32_t IsValid() const override { return fBits != nullptr ? 1 : 0; }
    int32_t CanCreate() const override { return 1; }
    int32_t Create(const Rect& bounds, const PixelDepth& depth, const PixelFormat& format, uintptr_t option) override;
    int32_t Dispose() override;
    int32_t HasContent() const override { return fHasImage; }
    int32_t LoadResource(uintptr_t id, uintptr_t type) override;
    int32_t LoadOpenFile(FileAccess& file, int32_t word) override;
    int32_t LoadFile(const String& path) override;
    int32_t FillRect(const Color& color, const Rect& rect, const RegionHolder& clip) override;
    PixelDepth& GetDepth(PixelDepth& depth) const override;
    int32_t CanConvertDepth() const override { return 1; }
    int32_t ConvertDepth(const PixelDepth& depth) override;
    Rect& GetBounds(Rect& bounds) const override;
    int32_t CanResize() const override { return 0; }
    uint32_t SizeInKilobytes() const override;
    int32_t Kind() const override { return kDib; }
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
    // Converts to one bit per pixel; the key is not used.
    int32_t MakeMask(const Color* key) override;

    // What a copy into the surface through GDI does besides drawing.
    void MarkDrawn() { fHasImage = 1; }

private:
    int32_t CreateSection(const DibInfo& header, const Palette& palette);
    // A new 32-bit section of the raw header's size and row order, holding its
    // bit-field pixels (count bytes) widened.
    int32_t LoadWidened(const uint8_t* header, const uint8_t* pixels, uint32_t count, const Palette& palette);
    void DeleteSection();

    BitmapSurface fBitmap;
    DibInfo fInfo;
    Palette fPalette;
    uint8_t* fBits = nullptr;
    int32_t fHasImage = 0;
};

