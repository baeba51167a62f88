/*
 * Gathers changes into one rectangle until ClearDirty; an empty fDirty means clean, so an empty
 * rectangle passed in changes nothing.
 */
#include "media/FramedElement.h"

FramedElement::~FramedElement() = default;

void FramedElement::InvalidateRegion(const Region& region) { InvalidateRect(region.GetBounds()); }

void FramedElement::InvalidateRect(const Rect& rect)
{
    if (rect.IsEmpty()) return;
    if (fDirty.IsEmpty()) {
        fDirty = rect;
    } else {
        fDirty.Union(rect);
    }
}

bool FramedElement::IsDirty() { return !fDirty.IsEmpty(); }

void FramedElement::ClearDirty() { fDirty.ClearEdges(); }

Region FramedElement::DirtyRegion() { return Region(fDirty); }

bool FramedElement::AddDirtyArea(RegionHolder& accumulator)
{
    if (!IsDirty()) return false;
    // Adding the area does not clear it; that is left to ClearDirty.
    accumulator.Union(fDirty);
    return true;
}
