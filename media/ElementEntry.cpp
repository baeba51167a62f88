#include "media/ElementEntry.h"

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
