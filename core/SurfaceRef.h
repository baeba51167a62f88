#pragma once

#include <cstdint>

#include "core/Color.h"
#include "core/PixelFormat.h"
#include "core/Rect.h"
#include "core/RefCounted.h"
#include "core/Surface.h"

class Paint;
class RegionHolder;
class Window;

// A counted reference to a Surface, copy-on-write: before an owner changes a
// surface that others also hold, its reference gets a private copy, unless the
// surface is marked shared (RefCounted::fShared). New surfaces come from the
// installed SurfaceKinds. Every operation on a reference without a surface
// answers 0, false, kind 6, an empty rectangle or the default depth.
class SurfaceRef : public CountedRef {
public:
    SurfaceRef() = default;
    // Takes one count of surface.
    explicit SurfaceRef(Surface* surface) : CountedRef(surface) {}
    // Takes one count of a surface just made by its kind, storing the shared
    // flag in it.
    SurfaceRef(Surface* surface, uint32_t shared);
    SurfaceRef(const SurfaceRef& other) = default;
    SurfaceRef& operator=(const SurfaceRef& other) {
        Assign(other);
        return *this;
    }

    // The held surface as it is, without the copy-on-write step: for reading.
    Surface* GetSurface() const { return static_cast<Surface*>(Target()); }
    // The held surface after MakeUnique with contents: for writing. It answers
    // the surface even when the private copy could not be made.
    Surface* Get();

    // The kind the installed kinds make for a code: 0 to 5 stand, anything else
    // is a graphics world.
    static int32_t NormalKind(int32_t kind);

    bool IsValid() const;
    // The surface's kind; 6 without a surface.
    int32_t Kind() const;
    // The surface's bounds; all zero without a surface.
    Rect& GetBounds(Rect& bounds) const;
    // The surface's depth; 0 without a surface.
    PixelDepth& GetPixelDepth(PixelDepth& depth) const;
    int32_t HasAlpha() const;
    uint32_t SizeInKilobytes() const;

    // When nothing is held, holds a new empty surface of the kind (NormalKind);
    // then stores shared in whatever surface is held. Without installed kinds,
    // or when the kind cannot be made, nothing is held.
    void Create(int32_t kind, uint32_t shared);
    // Create, then the held surface's Create with the other arguments; 0 when no
    // surface could be made.
    int32_t DrawWithMode(const Rect& bounds, int32_t kind, const PixelDepth& depth,
                         const PixelFormat& format, uintptr_t option, uint32_t shared);
    // Drops the surface (deleting it when this was the last count) and holds none.
    void Release();

    // True when this reference may change its surface: it holds none, holds the
    // only count, or the surface is shared. Otherwise a valid surface is replaced
    // by a private copy of the same kind, bounds and depth (with its pixels when
    // copyContents is set; false when that fails, the reference unchanged), and a
    // surface that is not valid by a new empty one of the same kind.
    bool MakeUnique(bool copyContents);
    // Replaces the held surface by a new one of the kind and depth, created over
    // createBounds; with copyContents, copyRect of the old surface is copied onto
    // the same place of the new one first. False when any step fails, the
    // reference then unchanged.
    bool Clone(const Rect& createBounds, const Rect& copyRect, int32_t kind,
               const PixelDepth& depth, bool copyContents);

    // Each makes the reference unique (FillAll without contents, the others
    // with) and answers 0 when that fails or nothing is held.
    int32_t FillAll(const Color& color);
    int32_t FillRect(const Color& color, const Rect& rect, const RegionHolder& clip);
    int32_t MarkHasContent();
    // The surface's MakeMask, without or with a key colour.
    int32_t PrepareMask();
    int32_t PrepareMask(const Color& key);

    // Changes kind, bounds or depth, in place where the surface can, else by a
    // copy of its pixels into a new surface. 1 when nothing needs to change; 0
    // without a surface or when the change fails.
    int32_t SetKind(int32_t kind);
    int32_t SetBounds(const Rect& bounds);
    // The depth is first resolved against the current one (PixelDepth::Choose).
    int32_t SetDepth(const PixelDepth& depth);

    // Turns this reference into a surface of source's kind and has the
    // installed kinds copy source's alpha (at depth) or its grey rendering into
    // it. A held surface of another kind is let go first; the shared flag of the
    // surface held before is kept. 0 unless source holds a valid surface.
    int32_t TakePicture(const SurfaceRef& source, const PixelDepth& depth);
    int32_t TakePictureFrom(const SurfaceRef& source);

    // Copies source's surface onto destination's (made unique first); 0 unless
    // both hold valid surfaces.
    static int32_t CopyBitsFrom(const SurfaceRef& source, SurfaceRef& destination,
                                const Rect& sourceRect, const Rect& destinationRect,
                                const RegionHolder& clip, const Paint& paint);
    // Draws this surface into the window; 0 unless the surface is valid and the
    // window is given. Only reads the surface: no copy.
    int32_t DrawImage(Window* window, const Rect& sourceRect, const Rect& destinationRect,
                      const RegionHolder& clip, const Paint& paint) const;
};

// Copies source onto destination through the source's copy for the
// destination's kind; 0 when the destination is not valid or of no known kind.
int32_t BlitSurface(Surface& source, Surface& destination, const Rect& sourceRect,
                    const Rect& destinationRect, const RegionHolder& clip, const Paint& paint);
