#pragma once

#include <cstdint>

#include "core/Color.h"
#include "core/Rect.h"
#include "core/RefCounted.h"

class Paint;
// The graphics layer's clip region; the core only passes it on.
class RegionHolder;

// A drawing surface, shared by count through SurfaceRef. The graphics layer
// builds the kinds (device context, DIB section, picture, graphics world,
// DirectDraw, bitmap handle); this is the part of the interface that the core
// itself calls.
class Surface : public RefCounted {
public:
    // Whether the surface has its system object.
    virtual bool IsValid() const = 0;
    virtual void GetBounds(Rect& bounds) const = 0;
    virtual int32_t FlagQueryB() const = 0;
    // 0 to 5: which transfer a copy onto this surface takes.
    virtual uint32_t KindCode() const = 0;

    // Each copies this surface onto a destination of that kind.
    virtual int32_t TransferToKind5(Surface& destination, const Rect& source, const Rect& target,
                                    const RegionHolder& clip, const Paint& paint) = 0;
    virtual int32_t TransferToKind4(Surface& destination, const Rect& source, const Rect& target,
                                    const RegionHolder& clip, const Paint& paint) = 0;
    virtual int32_t TransferToKind3(Surface& destination, const Rect& source, const Rect& target,
                                    const RegionHolder& clip, const Paint& paint) = 0;
    // Copies this surface onto the object that target holds.
    virtual int32_t DrawInto(const CountedRef& target, const Rect& source, const Rect& destination,
                             const RegionHolder& clip, const Paint& paint) = 0;
    virtual int32_t TransferToKind2(Surface& destination, const Rect& source, const Rect& target,
                                    const RegionHolder& clip, const Paint& paint) = 0;
    virtual int32_t TransferToKind0(Surface& destination, const Rect& source, const Rect& target,
                                    const RegionHolder& clip, const Paint& paint) = 0;
    virtual int32_t TransferToKind1(Surface& destination, const Rect& source, const Rect& target,
                                    const RegionHolder& clip, const Paint& paint) = 0;

    // Makes the surface's mask, keyed on color when one is given.
    virtual int32_t PrepareMask(const Color* color) = 0;
};

// A counted reference to a Surface, copy-on-write: before an owner changes a
// surface that others also hold, its reference gets a private copy, unless the
// surface is marked shared. Every operation on a reference without a surface
// answers 0, false or an empty rectangle.
class SurfaceRef : public CountedRef {
public:
    SurfaceRef() = default;
    // Takes one count of surface.
    explicit SurfaceRef(Surface* surface) : CountedRef(surface) {}
    SurfaceRef(const SurfaceRef& other) = default;
    SurfaceRef& operator=(const SurfaceRef& other) {
        Assign(other);
        return *this;
    }

    Surface* GetSurface() const { return static_cast<Surface*>(Target()); }

    bool IsValid() const;
    // The surface's bounds; all zero without a surface.
    Rect& GetBounds(Rect& bounds) const;
    int32_t FlagQueryB() const;

    // True when this reference may change its surface: it holds none, holds the
    // only count, or the surface is shared. A private copy needs a new surface of
    // the same kind, which only the graphics layer can make; until it provides
    // one, a surface counted elsewhere cannot be made unique (false).
    bool MakeUnique(bool copyContents);

    // The surface's mask preparation, after making the reference unique.
    int32_t PrepareMask();
    int32_t PrepareMask(const Color& color);

    // Copies source's surface onto destination's (made unique first); 0 unless
    // both hold valid surfaces.
    static int32_t CopyBitsFrom(const SurfaceRef& source, SurfaceRef& destination,
                                const Rect& sourceRect, const Rect& destinationRect,
                                const RegionHolder& clip, const Paint& paint);
    // Draws this surface onto the object target holds; 0 unless the surface is
    // valid and target holds something. Only reads the surface: no copy.
    int32_t DrawImage(const CountedRef& target, const Rect& sourceRect, const Rect& destinationRect,
                      const RegionHolder& clip, const Paint& paint) const;
};

// Copies source onto destination through the source's transfer for the
// destination's kind; 0 when the destination is not valid or of no known kind.
int32_t BlitSurface(Surface& source, Surface& destination, const Rect& sourceRect,
                    const Rect& destinationRect, const RegionHolder& clip, const Paint& paint);
