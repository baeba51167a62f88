#include "media/CroppedFillElement.h"

#include <algorithm>

CroppedFillElement::CroppedFillElement(const CroppedFillElement& other) : FillElement(other), fCrop(other.fCrop) {}

Rect CroppedFillElement::GetBounds()
{
    const Rect full = GetFullBounds();
    const Rect visible(std::max(fCrop.left, full.left), std::max(fCrop.top, full.top),
                       std::min(fCrop.right, full.right), std::min(fCrop.bottom, full.bottom));
    if (visible.left >= visible.right || visible.top >= visible.bottom) return Rect();
    return visible;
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
