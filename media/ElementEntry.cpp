/*
 * Places one element in its owner's coordinates and lets an optional graphic take part in its
 * drawing. Areas from the element and the graphic are united first and then moved by fPosition,
 * while drawing goes to the graphic until it is done and to the element after that. An owner asks
 * for the area to redraw, draws, and then calls ClearDirty, which cleans both.
 */
#include "media/ElementEntry.h"

#include "core/SurfaceRef.h"
#include "graphics/GraphicBase.h"
#include "media/DisplayElement.h"

Rect ElementEntry::Bounds() const
{
    if (fElement == nullptr) return Rect();
    Rect bounds = fElement->GetDrawBounds();
    bounds.Offset(fPosition);
    return bounds;
}

int32_t ElementEntry::MemoryKB() const { return fElement != nullptr ? fElement->MemoryKB() : 0; }

PixelDepth ElementEntry::GetDepth() const { return fElement != nullptr ? fElement->GetDepth() : PixelDepth(0); }

void ElementEntry::Invalidate() const
{
    if (fElement != nullptr) fElement->Invalidate();
}

void ElementEntry::InvalidateRect(const Rect& rect) const
{
    if (fElement != nullptr) fElement->InvalidateRect(rect);
}

bool ElementEntry::Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
                        const RegionHolder& clip) const
{
    if (fElement == nullptr || !fElement->IsOpen()) return false;
    if (fGraphic == nullptr || fGraphic->IsDone() != 0) return fElement->Draw(target, source, destination, clip);
    // The element travels as an integer word, so the graphic has to turn it back into a
    // DisplayElement pointer.
    return fGraphic->Draw(reinterpret_cast<uintptr_t>(fElement), target, source, destination, clip) != 0;
}

bool ElementEntry::Draw(SurfaceRef& target, const RegionHolder& clip) const
{
    if (fElement == nullptr) return false;
    // Source is in the element's coordinates and destination in the owner's. An element cropped to
    // (40,30)-(60,50) and placed at (5,5) is drawn to (5,5)-(25,25).
    return Draw(target, fElement->GetBounds(), Bounds(), clip);
}

bool ElementEntry::NeedsRedraw() const
{
    if (fElement == nullptr) return false;
    return fElement->IsDirty() || (fGraphic != nullptr && !fGraphic->GetDirty().IsEmpty());
}

Region ElementEntry::DirtyRegion() const
{
    // A missing element also counts as clean, so the element can be read below without another
    // test.
    if (!NeedsRedraw()) return Region();
    Region area = fElement->DirtyRegion();
    if (fGraphic == nullptr && fPosition.x == 0 && fPosition.y == 0) return area;
    if (fGraphic != nullptr) area.Union(fGraphic->GetDirty());
    // The move comes after the union because the graphic's area, like the element's, does not yet
    // contain the position.
    area.Offset(fPosition);
    return area;
}

bool ElementEntry::AddRedrawRegion(RegionHolder& accumulator) const
{
    if (!NeedsRedraw()) return false;
    if (fGraphic == nullptr && fPosition.x == 0 && fPosition.y == 0) return fElement->AddDirtyArea(accumulator);
    accumulator.Union(RegionHolder(DirtyRegion()));
    return true;
}

void ElementEntry::ClearDirty() const
{
    if (fElement != nullptr) fElement->ClearDirty();
    if (fGraphic != nullptr) fGraphic->ClearDirty();
}

void ElementEntry::Task(Milliseconds now) const
{
    if (fElement == nullptr) return;
    // The element takes its turn before the graphic, and a graphic without an element gets no
    // tick.
    fElement->Task(now);
    if (fGraphic != nullptr) fGraphic->Tick(now);
}
