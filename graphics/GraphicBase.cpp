/*
 * Tracks which part of a drawable needs redrawing, and leads drawing to a port or a window into
 * the one pure virtual Draw. Invalidated areas gather in fDirty; CollectDirty copies them into a
 * caller's region, and they stay until ClearDirty is called. Both drawing routes wrap their
 * destination in a surface for a single call.
 */
#include "graphics/GraphicBase.h"

#include "core/SurfaceRef.h"
#include "graphics/DcSurface.h"
#include "graphics/GWorldSurface.h"

TickableBase::~TickableBase() = default;

// Neither the old nor the new area becomes dirty here; a caller that wants both redrawn
// invalidates before and after.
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

// Goes through the virtual GetBounds and AddDirtyRect, so a class that overrides either is
// honoured.
void GraphicBase::Invalidate() { AddDirtyRect(GetBounds()); }

int32_t GraphicBase::IsDirty() const { return fDirty.IsEmpty() ? 0 : 1; }

void GraphicBase::ClearDirty() { fDirty.MakeEmpty(); }

Region GraphicBase::GetDirty() const { return fDirty.GetRegion(); }

int32_t GraphicBase::CollectDirty(RegionHolder& region) const {
    if (IsDirty() == 0) return 0;
    region.Union(fDirty);
    return 1;
}

int32_t GraphicBase::DrawToPort(uintptr_t context, kestro::host::GraphicsPort* port,
                                const Rect& source, const Rect& destination,
                                const RegionHolder& clip) {
    SurfaceRef target(new GWorldSurface(port), 0);
    return Draw(context, target, source, destination, clip);
}

int32_t GraphicBase::DrawToWindow(uintptr_t context, Window& window, const Rect& source,
                                  const Rect& destination, const RegionHolder& clip) {
    const WindowDcSurface windowDc(window, 1);
    // The reference's surface borrows the window's device context, which goes
    // back to the window when windowDc does, after the reference has let go.
    SurfaceRef target(new DcSurface(windowDc.GetDc(), 0), 0);
    const int32_t result = Draw(context, target, source, destination, clip);
    target.Release();
    return result;
}
