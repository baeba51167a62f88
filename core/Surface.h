#pragma once

#include <cstdint>

#include "core/Color.h"
#include "core/PixelFormat.h"
#include "core/Rect.h"
#include "core/RefCounted.h"

class BitmapSurface;
class DcSurface;
class DibSurface;
class DirectDrawSurface;
class FileAccess;
class GWorldSurface;
class Paint;
class PictureSurface;
class RegionHolder;
class String;
class Window;
namespace kestro::host {
class GraphicsPort;
}

// The counted root of every surface. Its shared flag (RefCounted::fShared)
// lets every holder write into the one surface instead of taking a private
// copy first.
class SurfaceBase : public RefCounted {};

// A drawing target: one native kind of pixel store behind one interface. The
// graphics layer builds the kinds; display elements hold them through
// SurfaceRef. Yes/no answers are 1 and 0.
//
// Kind codes: 0 picture, 1 graphics world, 2 device context, 3 DIB section,
// 4 bitmap, 5 DirectDraw surface (6: a reference that holds none).
//
// In every copy the surface called is the source and the first argument the
// destination; the source rectangle is in source coordinates, the destination
// rectangle in destination coordinates, a size difference stretches, and the
// clip applies to the destination (a clip that holds no region clips nothing).
class Surface : public SurfaceBase {
public:
    static constexpr int32_t kPicture = 0;
    static constexpr int32_t kGWorld = 1;
    static constexpr int32_t kDc = 2;
    static constexpr int32_t kDib = 3;
    static constexpr int32_t kBitmap = 4;
    static constexpr int32_t kDirectDraw = 5;
    static constexpr int32_t kNone = 6;

    ~Surface() override = default;

    virtual int32_t IsValid() const = 0;
    virtual int32_t CanCreate() const = 0;
    virtual int32_t Create(const Rect& bounds, const PixelDepth& depth, const PixelFormat& format,
                           uintptr_t option);
    virtual int32_t Dispose() = 0;
    virtual int32_t HasContent() const = 0;
    virtual int32_t LoadResource(uintptr_t id, uintptr_t type) = 0;
    virtual int32_t LoadOpenFile(FileAccess& file, int32_t word) = 0;
    virtual int32_t LoadFile(const String& path) = 0;
    virtual int32_t MarkHasContent();
    virtual int32_t FillRect(const Color& color, const Rect& rect, const RegionHolder& clip) = 0;
    // FillRect over the whole bounds with no clip.
    virtual int32_t Fill(const Color& color);
    virtual PixelDepth& GetDepth(PixelDepth& depth) const = 0;
    virtual int32_t CanConvertDepth() const = 0;
    virtual int32_t ConvertDepth(const PixelDepth& depth);
    // An empty rectangle when the surface is not valid.
    virtual Rect& GetBounds(Rect& bounds) const = 0;
    virtual int32_t CanResize() const = 0;
    virtual int32_t Resize(const Rect& bounds);
    virtual uint32_t SizeInKilobytes() const = 0;
    // The base answers whether the depth is 32.
    virtual int32_t HasAlpha() const;
    virtual int32_t Kind() const = 0;

    // The five copies below have common routes that turn them into a copy a
    // kind does natively; the graphics layer's GraphicsSurface holds them.
    virtual int32_t CopyToPort(kestro::host::GraphicsPort* port, const Rect& source,
                               const Rect& destination, const RegionHolder& clip,
                               const Paint& paint) = 0;
    virtual int32_t CopyToDirectDraw(DirectDrawSurface& target, const Rect& source,
                                     const Rect& destination, const RegionHolder& clip,
                                     const Paint& paint) = 0;
    virtual int32_t CopyToBitmap(BitmapSurface& target, const Rect& source, const Rect& destination,
                                 const RegionHolder& clip, const Paint& paint) = 0;
    virtual int32_t CopyToDib(DibSurface& target, const Rect& source, const Rect& destination,
                              const RegionHolder& clip, const Paint& paint) = 0;
    virtual int32_t CopyToWindow(Window& target, const Rect& source, const Rect& destination,
                                 const RegionHolder& clip, const Paint& paint) = 0;
    virtual int32_t CopyToDc(DcSurface& target, const Rect& source, const Rect& destination,
                             const RegionHolder& clip, const Paint& paint) = 0;
    virtual int32_t CopyToPictureSurface(PictureSurface& target, const Rect& source,
                                         const Rect& destination, const RegionHolder& clip,
                                         const Paint& paint) = 0;
    virtual int32_t CopyToGWorld(GWorldSurface& target, const Rect& source, const Rect& destination,
                                 const RegionHolder& clip, const Paint& paint) = 0;
    // Makes the surface its own mask, keyed on the colour when one is given.
    virtual int32_t MakeMask(const Color* key) = 0;
};

// Makes empty surfaces by kind code for SurfaceRef. The graphics layer installs
// the one that builds every kind; until then no surface can be made.
class SurfaceKinds {
public:
    virtual ~SurfaceKinds() = default;
    // A new, empty (not valid) surface of the kind, nobody holding it yet; null
    // when it cannot be made.
    virtual Surface* MakeSurface(int32_t kind) = 0;
    // The graphics-world routines a reference reaches when both surfaces are of
    // kind 1; they answer whether pixels were written. The base writes none.
    virtual int32_t CopyAlpha(Surface& source, Surface& destination, const PixelDepth& depth);
    virtual int32_t ConvertToGrey(Surface& source, Surface& destination);
};

SurfaceKinds* InstalledSurfaceKinds();
// Installs kinds (null: none); returns the previous one.
SurfaceKinds* InstallSurfaceKinds(SurfaceKinds* kinds);
