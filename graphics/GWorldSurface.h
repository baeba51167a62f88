#pragma once

// The off-screen graphics world surface, the engine's default surface, with
// the transfers that honour a Paint's kind and the alpha and grey routines of
// 8- and 32-bit worlds.
// (1) Every world the surface makes is its own and goes with it; a world it
//     was only lent (a port wrapped for one copy) is never disposed.
// (2) Worlds are not made again when bounds, depth and (when given) format
//     are unchanged: their pixels survive such a Create.
// (3) Whatever makes a port current restores the previous port and device
//     (GWorldSaver) before it returns.
// (4) An invalid surface answers 0, false, depth 0 or an empty rectangle.

#include <cstdint>

#include "core/PixelFormat.h"
#include "graphics/GraphicsSurface.h"
#include "graphics/PixelAccess.h"

namespace kestro::host {
class GraphicsDevice;
class GraphicsPort;
class PixMap;
}  // namespace kestro::host

class GWorldSurface;

// Makes a port current for a while; the destructor brings back the port and
// device that were current when it was made.
class GWorldSaver {
public:
    GWorldSaver();
    GWorldSaver(const GWorldSaver&) = delete;
    GWorldSaver& operator=(const GWorldSaver&) = delete;
    ~GWorldSaver();

    kestro::host::GraphicsPort* fPort = nullptr;
    kestro::host::GraphicsDevice* fDevice = nullptr;
};

// Pixel access over a world's pixel map. Made from a pixel map, it locks the
// pixels unless they are locked already, and unlocks only what it locked.
class GWorldPixelAccess : public PixelAccess {
public:
    GWorldPixelAccess() = default;
    explicit GWorldPixelAccess(kestro::host::PixMap* map);
    // The map the surface's own access holds, not locked again.
    explicit GWorldPixelAccess(const GWorldSurface& surface);
    GWorldPixelAccess(const GWorldPixelAccess&) = delete;
    GWorldPixelAccess& operator=(const GWorldPixelAccess&) = delete;
    ~GWorldPixelAccess() override;

    // Lets go of the map held (unlocking it when it was locked here) and holds map.
    void Bind(kestro::host::PixMap* map);
    void Reset();

    kestro::host::PixMap* PixMapHandle() const { return fPixMapHandle; }
    kestro::host::PixMap* GetPixMap() const { return fPixMap; }
    bool LockedHere() const { return fLockedHere != 0; }

    bool IsReady() const override { return true; }
    uint8_t* WriteBase() override;
    const uint8_t* ReadBase() const override;
    // The row-bytes field without its two flag bits.
    int32_t RowBytes() const override;
    PixelFormat Format() const override;
    int32_t Height() const override;
    int32_t BytesPerPixel() const override;
    bool IsBottomUp() const override { return false; }

private:
    kestro::host::PixMap* fPixMapHandle = nullptr;
    kestro::host::PixMap* fPixMap = nullptr;
    uint32_t fLockedHere = 0;
};

class GWorldSurface : public GraphicsSurface {
public:
    GWorldSurface();
    // Borrows the port for one operation; the surface never disposes it.
    explicit GWorldSurface(kestro::host::GraphicsPort* port);
    GWorldSurface(const GWorldSurface& other);
    GWorldSurface& operator=(const GWorldSurface& other);
    ~GWorldSurface() override;

    int32_t IsValid() const override { return fWorld != nullptr ? 1 : 0; }
    int32_t CanCreate() const override { return 1; }
    int32_t Create(const Rect& bounds, const PixelDepth& depth, const PixelFormat& format,
                   uintptr_t option) override;
    int32_t Dispose() override;
    int32_t HasContent() const override { return fHasContent != 0 ? 1 : 0; }
    int32_t LoadResource(uintptr_t id, uintptr_t type) override;
    int32_t LoadOpenFile(FileAccess& file, int32_t word) override;
    int32_t LoadFile(const String& path) override;
    int32_t MarkHasContent() override;
    int32_t FillRect(const Color& color, const Rect& rect, const RegionHolder& clip) override;
    PixelDepth& GetDepth(PixelDepth& depth) const override;
    int32_t CanConvertDepth() const override { return 1; }
    int32_t ConvertDepth(const PixelDepth& depth) override;
    Rect& GetBounds(Rect& bounds) const override;
    int32_t CanResize() const override { return 1; }
    int32_t Resize(const Rect& bounds) override;
    uint32_t SizeInKilobytes() const override { return MemoryKilobytes(); }
    int32_t HasAlpha() const override { return fHasAlpha != 0 ? 1 : 0; }
    int32_t Kind() const override { return kGWorld; }
    int32_t CopyToDc(DcSurface& target, const Rect& source, const Rect& destination,
                     const RegionHolder& clip, const Paint& paint) override;
    int32_t CopyToPictureSurface(PictureSurface& target, const Rect& source, const Rect& destination,
                                 const RegionHolder& clip, const Paint& paint) override;
    int32_t CopyToGWorld(GWorldSurface& target, const Rect& source, const Rect& destination,
                         const RegionHolder& clip, const Paint& paint) override;
    int32_t MakeMask(const Color* key) override { return MakeMonochrome(key) ? 1 : 0; }

    // hint: when set, the display's own pixel formats are preferred (there is
    // no such list here, so it changes nothing). The colour table is not read.
    bool Create(const Rect& bounds, const PixelDepth& depth, const PixelFormat& format, const void* hint,
                const void* colorTable, bool keepLocal);
    bool Assign(const GWorldSurface& source);
    bool CopyFromSurface(Surface& source);
    // Records a picture on the target's frame (the destination rectangle when
    // the target is empty) that holds this copy, and hands it to the target.
    bool CopyToPicture(PictureSurface& target, const Rect& source, const Rect& destination,
                       const RegionHolder& clip, const Paint& paint);
    bool ChangeDepth(const PixelDepth& depth);
    uint32_t MemoryKilobytes() const;
    bool CopyToWorld(GWorldSurface& target, const Rect& source, const Rect& destination,
                     const RegionHolder& clip, const Paint& paint);
    bool CopyToDcSurface(DcSurface& target, const Rect& source, const Rect& destination,
                         const RegionHolder& clip, const Paint& paint);
    bool MakeMonochrome(const Color* key);

    kestro::host::GraphicsPort* World() const { return fWorld; }
    kestro::host::GraphicsPort* GetWorld() const { return fWorld; }
    kestro::host::GraphicsDevice* Device() const;
    // 0 indexed, 1 fixed, 2 anything else; 2 without a world.
    int32_t DeviceType() const;
    uint32_t ColorTableSeed() const;
    void SetColorTableSeed(uint32_t seed);
    int32_t RowBytes() const;
    kestro::host::PixMap* PixMapHandle() const;
    const GWorldPixelAccess& Pixels() const { return fPixels; }
    bool OwnsWorld() const { return fOwnsWorld != 0; }

private:
    uint32_t Update(const PixelDepth& depth, const Rect& bounds);

    kestro::host::GraphicsPort* fWorld = nullptr;
    uint32_t fHasContent = 0;
    uint32_t fOwnsWorld = 1;
    uint32_t fHasAlpha = 0;
    GWorldPixelAccess fPixels;

    friend bool CopyAlphaToSurface(GWorldSurface&, GWorldSurface&, const PixelDepth&);
    friend bool ConvertToGrey(GWorldSurface&, GWorldSurface&);
    friend bool CopyGreyToAlpha(GWorldSurface&, GWorldSurface&);
    friend bool FillAlpha(GWorldSurface&, uint8_t, const Rect&);
};

// The one copy between pixel maps that honours a Paint's kind: plain copy,
// transparent colour, source alpha, pattern mask, blend colour or level.
bool TransferBits(GWorldSurface& source, kestro::host::PixMap* sourceMap,
                  kestro::host::PixMap* destinationMap, const Rect& sourceRect,
                  const Rect& destinationRect, const RegionHolder& clip, const Paint& paint);
// Mixes the source in by its alpha (level 0) or by level.
bool AlphaTransfer(kestro::host::PixMap* sourceMap, kestro::host::PixMap* destinationMap,
                   const Rect& sourceRect, const Rect& destinationRect, const RegionHolder& clip,
                   uint8_t level);
// Copies the source through a mask; false when a rectangle has no extent.
bool MaskTransfer(kestro::host::PixMap* sourceMap, kestro::host::PixMap* destinationMap,
                  kestro::host::PixMap* maskMap, const Rect& sourceRect, const Rect& destinationRect,
                  const Rect& maskRect, const RegionHolder& clip);

// The source's alpha bytes into an 8- or 32-bit destination (depth), made
// anew when it cannot hold them.
bool CopyAlphaToSurface(GWorldSurface& source, GWorldSurface& destination, const PixelDepth& depth);
// The mean of each source pixel's colour into an 8-bit destination.
bool ConvertToGrey(GWorldSurface& source, GWorldSurface& destination);
// Each source value into the alpha byte of a 32-bit destination.
bool CopyGreyToAlpha(GWorldSurface& source, GWorldSurface& destination);
// One value into the alpha byte of every pixel of rect of a 32-bit world.
bool FillAlpha(GWorldSurface& surface, uint8_t value, const Rect& rect);
