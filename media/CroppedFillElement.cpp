#include "media/CroppedFillElement.h"

CroppedFillElement::CroppedFillElement(const CroppedFillElement& other) : FillElement(other), fCrop(other.fCrop) {}

Rect CroppedFillElement::GetBounds()
{
    return Rect::Overlap(fCrop, GetFullBounds());
}

bool CroppedFillElement::SetBounds(const Rect& bounds)
{
    Invalidate();
    fCrop = bounds;
    Invalidate();
    return true;
}

bool CroppedFillElement::Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
                              const RegionHolder& clip)
{
    // Without this the copy would be handed empty rectangles, which the
    // surfaces are free to read as "everything".
    if (GetBounds().IsEmpty()) return false;
    return FillElement::Draw(target, source, destination, clip);
}
