#pragma once

// A picture of which only one rectangle shows: the crop rectangle, in the
// picture's coordinates. Bounds are the visible part (crop rectangle within
// the picture) and drawing puts that part's top-left corner at the origin of
// the draw bounds, so moving the crop rectangle pans over a large picture.

#include "media/FillElement.h"

class CroppedFillElement : public FillElement {
public:
    CroppedFillElement() = default;
    // Shares the other's surface and fill, and takes its crop rectangle.
    CroppedFillElement(const CroppedFillElement& other);
    CroppedFillElement& operator=(const CroppedFillElement&) = delete;

    // The crop rectangle within the picture; all four edges 0 when they do
    // not meet.
    Rect GetBounds() override;
    // Sets the crop rectangle: the old and the new visible part get redrawn.
    bool SetBounds(const Rect& bounds) override;
    bool IsCropped() override { return true; }
    // Drawing shows the crop rectangle, which may not fill the draw bounds.
    bool CoversDrawBounds() override { return false; }
    Rect GetCropRect() override { return fCrop; }
    // The whole picture.
    Rect GetFullBounds() override { return FillElement::GetBounds(); }
    // A crop rectangle beside the picture shows nothing: false, nothing drawn.
    bool Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
              const RegionHolder& clip) override;

protected:
    Rect fCrop;
};
