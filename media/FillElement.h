#pragma once

// A picture element: a counted reference to the surface whose pixels are the
// image, and the fill, the Paint used whenever that image is copied out (which
// pixels are left out, or how they mix). The frame is the surface's bounds.
// Several fill elements may show one surface; whether a write takes a private
// copy first is the reference's copy-on-write decision.

#include <cstdint>

#include "core/Color.h"
#include "core/Paint.h"
#include "core/SurfaceRef.h"
#include "media/FramedElement.h"

class FillElement : public FramedElement {
public:
    FillElement();
    explicit FillElement(const SurfaceRef& surface);
    // The fill is set as SetFill resolves it, the automatic kind included.
    FillElement(const SurfaceRef& surface, const Paint& fill);
    FillElement(const FillElement& other);
    FillElement& operator=(const FillElement& other);
    ~FillElement() override;

    bool OpenResource(int32_t resourceId, int32_t resourceType) override;
    bool Open(const String& path) override;
    bool OpenFile(const String& path, int32_t format) override;
    // No surface kind loads from an open file at a position: answers false.
    bool OpenData(FileAccess& file, uint32_t position, int32_t format) override;
    // Shares the given surface; always true.
    virtual bool SetSurface(const SurfaceRef& surface);

    void Close() override;
    bool IsOpen() override;
    int32_t TouchSurface() override;
    Rect GetBounds() override;
    bool SetBounds(const Rect& bounds) override;
    PixelDepth GetDepth() override;
    bool SetDepth(const PixelDepth& depth) override;
    bool HasSurface() override { return true; }
    SurfaceRef* SurfaceOf() override { return &fSurface; }
    bool HasFill() override { return true; }
    Paint GetFill() override { return fFill; }
    // Kind 8 asks for a choice: kind 3 for 32-bit images, pure blue as key
    // colour when a corner is pure blue, else the empty fill. Invalidates only
    // before the change.
    bool SetFill(const Paint& fill) override;
    bool IsDeepSurface() override;
    // A plain copy of an open graphics world, unstretched.
    bool CoversDrawBounds() override;
    int32_t MemoryKB() override;
    // Two all-zero rectangles draw the whole image at the origin.
    bool Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
              const RegionHolder& clip) override;
    // Makes target (a fill element) share this image and fill. A non-zero
    // time refuses; onto itself answers true and changes nothing.
    bool RenderInto(DisplayElement* target, const ScaledTime& time) override;
    // Gives target a surface of this one's kind holding a copy of the pixels.
    int32_t CopyImageInto(FillElement& target, int32_t option);

    // Whether a corner pixel is pure blue (standard colour 3): read top-left,
    // bottom-right, top-right, bottom-left. Only graphics worlds and DIB
    // sections can be read; every other kind answers false.
    bool HasKeyColorCorner();

    const Paint& Fill() const { return fFill; }

protected:
    // Invalidates, runs load, and invalidates again when it succeeded.
    template <typename Load>
    bool LoadBracketed(Load load);

    SurfaceRef fSurface;
    Paint fFill;
};

// Filling helpers for any element of the fill family.
namespace Element {
// Recreates the surface over rect at the depth (resolved against the current
// one) unless it already is so; a reference holding nothing gets a picture
// surface.
int32_t PrepareSurface(FillElement& element, const Rect& rect, const PixelDepth& depth);
// The image becomes the size of rect, one colour, wherever rect lies.
int32_t FillRectColor(FillElement& element, const Color& color, const Rect& rect,
                      const PixelDepth& depth);
// Fills the frame, or a rectangle of it, without resizing.
int32_t FillColor(FillElement& element, const Color& color);
int32_t FillRect(FillElement& element, const Color& color, const Rect& rect);
}  // namespace Element
