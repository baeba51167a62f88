#pragma once

// One child of a group or of a screen layer: the element, where its top-left
// corner stands in its owner, and an optional graphic that draws and clips it
// in its place. The entry never owns its element or its graphic.

#include <cstdint>

#include "core/EmptyBase.h"
#include "core/PixelFormat.h"
#include "core/Rect.h"

class DisplayElement;
class GraphicBase;
class RegionHolder;
class Region;
class SurfaceRef;
class Milliseconds;

class ElementEntry : public EmptyBase {
public:
    ElementEntry() = default;
    ElementEntry(DisplayElement* element, const Point& position, GraphicBase* graphic = nullptr)
        : fElement(element), fPosition(position), fGraphic(graphic)
    {
    }

    void SetPosition(const Point& position) { fPosition = position; }
    // Entries are the same when element and position are.
    bool operator==(const ElementEntry& other) const
    {
        return fElement == other.fElement && fPosition.x == other.fPosition.x &&
               fPosition.y == other.fPosition.y;
    }
    bool operator!=(const ElementEntry& other) const { return !(*this == other); }
    // For sorting: the entry further right comes first.
    bool Greater(const ElementEntry& other) const { return fPosition.x > other.fPosition.x; }

    // The element's draw bounds moved by the position; empty without element.
    Rect Bounds() const;
    // Null-safe forwards to the element.
    int32_t MemoryKB() const;
    PixelDepth GetDepth() const;
    void Invalidate() const;
    void InvalidateRect(const Rect& rect) const;

    // The operations that let the graphic take part (media/EntryGraphic.cpp).
    // Draws the element's bounds at Bounds(); a graphic that is not done draws
    // in the element's place. False when nothing was drawn.
    bool Draw(SurfaceRef& target, const RegionHolder& clip) const;
    // The element is dirty or the graphic's dirty region is not empty.
    bool NeedsRedraw() const;
    // In the owner's coordinates: the element's dirty region, with the
    // graphic's, moved by the position.
    Region DirtyRegion() const;
    // Unites DirtyRegion into accumulator; false, nothing added, when clean.
    bool AddRedrawRegion(RegionHolder& accumulator) const;
    // The element's turn, then the graphic's.
    void Task(Milliseconds now) const;

    DisplayElement* fElement = nullptr;
    Point fPosition;
    GraphicBase* fGraphic = nullptr;
};
