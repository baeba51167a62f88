#pragma once

// The picture surface: its content is a recorded picture, not pixels.
// (1) Every change records a new picture (the old one replayed, then the
//     change) and only then lets the old one go, so a failed recording keeps
//     the old content.
// (2) A picture handed in as borrowed, or not owned, is never disposed here.
// (3) The bounds are the picture's frame moved to the origin.
// (4) An old picture is replayed into a new recording as its pixels (a 32-bit
//     copy of its frame), so such a recording's depth is 24.

#include <cstdint>

#include "core/Rect.h"
#include "graphics/GraphicsSurface.h"
#include "host/quickdraw/Picture.h"
#include "host/raster/PixelBuffer.h"

class FileAccess;

class PictureSurface : public GraphicsSurface {
public:
    PictureSurface() = default;
    PictureSurface(const PictureSurface& other);
    // Reads the bounds from the picture when there is one.
    PictureSurface(kestro::host::Picture* picture, uint32_t borrowed, uint32_t owns);
    PictureSurface& operator=(const PictureSurface& other);
    ~PictureSurface() override;

    int32_t IsValid() const override { return fPicture != nullptr ? 1 : 0; }
    int32_t CanCreate() const override { return 1; }
    int32_t Create(const Rect& bounds, const PixelDepth& depth, const PixelFormat& format,
                   uintptr_t option) override;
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
    int32_t Kind() const override { return kPicture; }
    int32_t CopyToDc(DcSurface& target, const Rect& source, const Rect& destination,
                     const RegionHolder& clip, const Paint& paint) override;
    int32_t CopyToPictureSurface(PictureSurface& target, const Rect& source, const Rect& destination,
                                 const RegionHolder& clip, const Paint& paint) override;
    int32_t CopyToGWorld(GWorldSurface& target, const Rect& source, const Rect& destination,
                         const RegionHolder& clip, const Paint& paint) override;
    int32_t MakeMask(const Color* /*key*/) override { return 0; }

    bool Attach(kestro::host::Picture* picture, uint32_t borrowed, uint32_t owns);
    // The depth of the picture's last image; 0 when empty or without images.
    PixelDepth ProbeDepth() const;
    bool ComposeInto(PictureSurface& destination, const Rect& destinationRect) const;
    bool DrawIntoWorld(GWorldSurface& destination, const Rect& source, const Rect& destinationRect,
                       const RegionHolder& clip) const;
    // The pixels of rect (empty: the whole world) as a picture of that size.
    // Only uncompressed pixels ("raw ") are recorded; other codecs answer false.
    bool CaptureCompressed(GWorldSurface& source, const Rect& rect, uint32_t codecType, int32_t quality);
    void ReadBounds();
    // The picture drawn and recorded again in the codec: "raw " as plain
    // pixels, "jpeg" as one compressed image at the quality (0..1023). A new
    // picture the caller owns; null when empty or for another codec.
    kestro::host::Picture* RecompressToHandle(uint32_t codecType = kRawCodec, int32_t quality = 1023) const;
    // The same, taking the new picture in place of the held one, its bounds
    // read from it; a failure keeps the picture held.
    bool Recompress(uint32_t codecType = kRawCodec, int32_t quality = 1023);

    uint32_t DataSize() const;
    bool CopyData(uint8_t* buffer) const;
    kestro::host::Picture* PictureHandle() const { return fPicture; }
    kestro::host::Picture* GetPicture() const { return fPicture; }

    // Picture files (a 512-byte header, then the picture).
    bool SaveWithHeader(FileAccess& file, const uint8_t* header) const;
    bool SavePicture(FileAccess& file) const;
    uint32_t HeaderSize() const;
    bool FillHeader(uint8_t* buffer) const;

    static constexpr uint32_t kRawCodec = 0x72617720;   // "raw "
    static constexpr uint32_t kJpegCodec = 0x6a706567;  // "jpeg"

private:
    void Release();
    // Takes a newly recorded picture as its own; false (nothing changed) for none.
    bool Replace(kestro::host::Picture* picture);
    // The picture replayed as pixels of its bounds, for a new recording.
    bool Rasterise(kestro::host::PixelBuffer& pixels) const;

    kestro::host::Picture* fPicture = nullptr;
    uint32_t fBorrowed = 0;
    uint32_t fOwnsPicture = 1;
    Rect fBounds;
};
