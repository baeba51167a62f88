#pragma once

// One child of a group or of a screen layer: the element, where its top-left
// corner stands in its owner, and an optional graphic that draws and clips it
// in its place. The entry never owns its element or its graphic.
// (1) Areas an entry answers are in its owner's coordinates: the element's
//     own area moved by the position, united with the graphic's area.
// (2) At position (0,0) without a graphic the element answers unchanged.

#include <cstdint>

#include "core/EmptyBase.h"
#include "core/PixelFormat.h"
#include "core/Milliseconds.h"
#include "core/Rect.h"
#include "core/Region.h"

class DisplayElement;
class GraphicBase;
class SurfaceRef;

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

    // Drawing in the element's place: nothing (false) without an open
    // element. The graphic draws instead of the element unless it is done.
    bool Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
              const RegionHolder& clip) const;
    // The whole element at its bounds in the owner.
    bool Draw(SurfaceRef& target, const RegionHolder& clip) const;
    // Whether the element or the graphic has something to redraw.
    bool NeedsRedraw() const;
    Region DirtyRegion() const;
    // Unites the area to redraw into accumulator; false and untouched when clean.
    bool AddRedrawRegion(RegionHolder& accumulator) const;
    void ClearDirty() const;
    void Task(Milliseconds now) const;

    DisplayElement* fElement = nullptr;
    Point fPosition;
    GraphicBase* fGraphic = nullptr;
};
