#include "graphics/GraphicBase.h"

TickableBase::~TickableBase() = default;

int32_t GraphicBase::SetBounds(const Rect& bounds) {
    fBounds = bounds;
    return 1;
}

void GraphicBase::AddDirtyRegion(const Region& region) {
    if (!region.IsEmpty()) fDirty.Union(RegionHolder(region));
}

int32_t GraphicBase::AddDirtyRect(const Rect& rect) {
    if (rect.IsEmpty()) return 1;
    fDirty.Union(rect);
    return 1;
}

void GraphicBase::Invalidate() { AddDirtyRect(GetBounds()); }

int32_t GraphicBase::IsDirty() const { return fDirty.IsEmpty() ? 0 : 1; }

void GraphicBase::ClearDirty() { fDirty.MakeEmpty(); }

Region GraphicBase::GetDirty() const { return fDirty.GetRegion(); }

int32_t GraphicBase::CollectDirty(RegionHolder& region) const {
    if (IsDirty() == 0) return 0;
    region.Union(fDirty);
    return 1;
}
