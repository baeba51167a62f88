#pragma once

// The base of the elements that hold a still picture of their own (fill,
// cropped and painted pictures, text, shapes and the composed screen). Framed
// elements can be shared through counted references, and keep their dirty
// area as a single rectangle: two separate changes grow it to the rectangle
// that covers both.

#include <cstdint>

#include "core/RefCounted.h"
#include "media/DisplayElement.h"

class FileAccess;

class FramedElement : public DisplayElement, public RefCounted {
public:
    FramedElement() = default;
    ~FramedElement() override;

    bool CanOpenResource() override { return true; }
    bool TracksDirtyArea() override { return true; }
    // Grows the dirty rectangle by the region's bounding rectangle.
    void InvalidateRegion(const Region& region) override;
    void InvalidateRect(const Rect& rect) override;
    bool IsDirty() override;
    void ClearDirty() override;
    Region DirtyRegion() override;
    bool AddDirtyArea(RegionHolder& accumulator) override;
    bool HasBounds() override { return true; }
    bool HasDepth() override { return true; }
    bool CanDraw() override { return true; }
    int32_t UpdateKind() override { return 2; }

    bool OpenResource(int32_t resourceId, int32_t resourceType) override = 0;
    bool Open(const String& path) override = 0;
    void Close() override = 0;
    bool IsOpen() override = 0;
    Rect GetBounds() override = 0;
    bool SetBounds(const Rect& bounds) override = 0;
    PixelDepth GetDepth() override = 0;
    bool SetDepth(const PixelDepth& depth) override = 0;
    int32_t MemoryKB() override = 0;
    bool RenderInto(DisplayElement* target, const ScaledTime& time) override = 0;
    bool Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
              const RegionHolder& clip) override = 0;

    // Loads the content from a file already open, from position on, in format.
    virtual bool OpenData(FileAccess& file, uint32_t position, int32_t format) = 0;
    virtual bool OpenFile(const String& path, int32_t format) = 0;

    Rect DirtyRect() const { return fDirty; }

protected:
    Rect fDirty;
};
