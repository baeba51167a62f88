#pragma once

// Elements for group tests: a framed element that paints its destination one
// colour and records what it was asked to draw, and a pointer source the test
// moves by hand.

#include <vector>

#include "core/Color.h"
#include "media/ElementGroup.h"
#include "media/FramedElement.h"

namespace media_test {

class ProbeElement : public FramedElement {
public:
    explicit ProbeElement(const Rect& bounds, const Color& color = Color(255, 0, 0))
        : fBounds(bounds), fColor(color)
    {
    }

    bool OpenResource(int32_t, int32_t) override { return false; }
    bool Open(const String&) override { return false; }
    bool OpenData(FileAccess&, uint32_t, int32_t) override { return false; }
    bool OpenFile(const String&, int32_t) override { return false; }
    void Close() override { fOpen = false; }
    bool IsOpen() override { return fOpen; }
    Rect GetBounds() override { return fBounds; }
    bool SetBounds(const Rect& bounds) override
    {
        fBounds = bounds;
        return fAcceptsBounds;
    }
    PixelDepth GetDepth() override { return PixelDepth(32); }
    bool SetDepth(const PixelDepth&) override { return false; }
    int32_t MemoryKB() override { return fKB; }
    bool RenderInto(DisplayElement*, const ScaledTime&) override { return false; }
    bool HasFill() override { return true; }
    Paint GetFill() override { return fFill; }
    bool SetFill(const Paint& fill) override
    {
        fFill = fill;
        return fAcceptsFill;
    }
    // Paints the destination (its whole draw bounds when a rectangle is empty).
    bool Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
              const RegionHolder& clip) override
    {
        fDrawn.push_back(destination);
        const Rect to = source.IsEmpty() || destination.IsEmpty() ? GetDrawBounds() : destination;
        return target.FillRect(fColor, to, clip) != 0;
    }

    Rect fBounds;
    Color fColor;
    bool fOpen = true;
    bool fAcceptsFill = true;
    bool fAcceptsBounds = true;
    int32_t fKB = 0;
    Paint fFill;
    std::vector<Rect> fDrawn;
};

// Installs a pointer the test moves; the platform's cursor comes back when the
// pointer goes out of scope.
class ScriptedPointer {
public:
    ScriptedPointer()
    {
        SetPointerSource([this] { return fAt; });
    }
    ~ScriptedPointer() { SetPointerSource(nullptr); }
    ScriptedPointer(const ScriptedPointer&) = delete;
    ScriptedPointer& operator=(const ScriptedPointer&) = delete;

    Point fAt;
};

}  // namespace media_test
