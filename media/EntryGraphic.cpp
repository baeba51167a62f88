// The element entry operations that consult the entry's graphic. Groups,
// stages and the text list box draw, collect and tick every entry through
// these, so an entry carrying a graphic is drawn, redrawn and stepped by it
// without its owner knowing.
//
// (1) A graphic that reports itself done (IsDone) steps aside: the element
//     draws itself again.
// (2) The graphic's dirty region counts as the element's: an entry needs
//     redrawing when either is dirty, and both are moved by the position.

#include "core/Milliseconds.h"
#include "core/Region.h"
#include "core/SurfaceRef.h"
#include "graphics/GraphicBase.h"
#include "media/DisplayElement.h"
#include "media/ElementEntry.h"

bool ElementEntry::Draw(SurfaceRef& target, const RegionHolder& clip) const
{
    if (fElement == nullptr || !fElement->IsOpen()) return false;
    const Rect source = fElement->GetBounds();
    const Rect destination = Bounds();
    if (fGraphic == nullptr || fGraphic->IsDone() != 0) {
        return fElement->Draw(target, source, destination, clip);
    }
    return fGraphic->Draw(reinterpret_cast<uintptr_t>(fElement), target, source, destination, clip) != 0;
}

bool ElementEntry::NeedsRedraw() const
{
    if (fElement == nullptr) return false;
    return fElement->IsDirty() || (fGraphic != nullptr && !fGraphic->GetDirty().IsEmpty());
}

Region ElementEntry::DirtyRegion() const
{
    if (!NeedsRedraw()) return Region();
    Region dirty = fElement->DirtyRegion();
    if (fGraphic == nullptr && fPosition.x == 0 && fPosition.y == 0) return dirty;
    if (fGraphic != nullptr) dirty.Union(fGraphic->GetDirty());
    dirty.Offset(fPosition);
    return dirty;
}

bool ElementEntry::AddRedrawRegion(RegionHolder& accumulator) const
{
    if (!NeedsRedraw()) return false;
    if (fGraphic == nullptr && fPosition.x == 0 && fPosition.y == 0) {
        return fElement->AddDirtyArea(accumulator);
    }
    accumulator.Union(RegionHolder(DirtyRegion()));
    return true;
}

void ElementEntry::Task(Milliseconds now) const
{
    if (fElement == nullptr) return;
    fElement->Task(now);
    if (fGraphic != nullptr) fGraphic->Tick(now);
}
