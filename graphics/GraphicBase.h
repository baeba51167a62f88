#pragma once

// The base of the drawables that are not display elements: screen transitions,
// the magnifier and the graphic an element entry may carry. A drawable has a
// rectangle and a dirty region; it is dirty from its first invalidation until
// the screen framework, having collected and redrawn the area, clears it.

#include <cstdint>

#include "core/EmptyBase.h"
#include "core/Milliseconds.h"
#include "core/Rect.h"
#include "core/Region.h"

class SurfaceRef;
class Window;
namespace kestro::host {
class GraphicsPort;
}

// What can be stepped with the time until it is done.
class TickableBase : public EmptyBase {
public:
    virtual ~TickableBase() = 0;
    virtual int32_t IsDone() { return 0; }
    virtual void Tick(Milliseconds /*now*/) {}
};

class GraphicBase : public TickableBase {
public:
    explicit GraphicBase(const Rect& bounds) : fBounds(bounds) {}
    ~GraphicBase() override = default;

    int32_t IsDone() override { return 0; }
    void Tick(Milliseconds /*now*/) override {}
    virtual Rect GetBounds() const { return fBounds; }
    virtual int32_t SetBounds(const Rect& bounds);
    // Whether the drawable takes part in drawing; every drawable does.
    virtual int32_t CanDraw() const { return 1; }
    // An empty region adds nothing.
    virtual void AddDirtyRegion(const Region& region);
    // An empty rectangle answers 1 and adds nothing.
    virtual int32_t AddDirtyRect(const Rect& rect);
    virtual void Invalidate();
    virtual int32_t IsDirty() const;
    virtual void ClearDirty();
    virtual Region GetDirty() const;
    // Adds the dirty region to region without clearing it; 0, region untouched,
    // when there is nothing dirty.
    virtual int32_t CollectDirty(RegionHolder& region) const;
    // Draw onto a surface that borrows the port, or the window's client area;
    // neither the port nor the window's device context is given up by it.
    virtual int32_t DrawToPort(uintptr_t context, kestro::host::GraphicsPort* port,
                               const Rect& source, const Rect& destination,
                               const RegionHolder& clip);
    virtual int32_t DrawToWindow(uintptr_t context, Window& window, const Rect& source,
                                 const Rect& destination, const RegionHolder& clip);
    virtual int32_t Draw(uintptr_t context, SurfaceRef& target, const Rect& source,
                         const Rect& destination, const RegionHolder& clip) = 0;

    Size GetSize() const { return fBounds.GetSize(); }

protected:
    Rect fBounds;
    RegionHolder fDirty;
};
