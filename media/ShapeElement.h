#pragma once

// A rectangle outline drawn with a GDI pen and brush: the frame or selection
// box that interface items place over other elements. It has no content and
// no pixels of its own, and draws through GDI onto every surface kind that
// has (or can lend) a device context.
// (1) The bounds are always at the origin: the owner places the element.
// (2) The outline lies one pixel outside the bounds on every side, so the
//     draw bounds are the bounds grown by one.
// (3) A draw leaves the device context as it found it, with no clip: the
//     clip it draws through (the destination and the caller's clip) is
//     always removed afterwards.

#include <cstdint>

#include "core/Color.h"
#include "graphics/Brush.h"
#include "media/FramedElement.h"

class DcSurface;

class ShapeElement : public FramedElement {
public:
    // Dashed (GDI's style 1), one pixel wide, in standard colour 0, with the
    // hollow stock brush and gaps left transparent.
    ShapeElement();
    // Bounds: the rectangle moved to the origin.
    explicit ShapeElement(const Rect& rect);
    ~ShapeElement() override;

    bool OpenResource(int32_t, int32_t) override { return false; }
    bool Open(const String&) override { return false; }
    bool CanOpenResource() override { return false; }
    bool OpenData(FileAccess&, uint32_t, int32_t) override { return false; }
    bool OpenFile(const String&, int32_t) override { return false; }
    void Close() override {}
    bool IsOpen() override { return true; }

    bool HasBounds() override { return true; }
    Rect GetBounds() override { return fShapeBounds; }
    // Keeps the size, drops the position; always true.
    bool SetBounds(const Rect& bounds) override;
    // All zeros when the grown bounds have no area.
    Rect GetDrawBounds() override;
    bool HasDepth() override { return false; }
    PixelDepth GetDepth() override { return PixelDepth(0); }
    bool SetDepth(const PixelDepth&) override { return false; }
    bool HasFill() override { return true; }
    // A transparent-colour Paint of the fill colour.
    Paint GetFill() override;
    // The fill colour is changed by SetFillColor only.
    bool SetFill(const Paint&) override { return false; }
    int32_t MemoryKB() override { return 0; }
    bool RenderInto(DisplayElement*, const ScaledTime&) override { return false; }
    bool CanDraw() override { return true; }
    // Two all-zero rectangles draw the bounds at the draw bounds. False onto a
    // picture surface (after the copy-on-write step) or a reference that holds
    // no device-context kind. Drawn only inside both the destination and clip.
    bool Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
              const RegionHolder& clip) override;

    // The setters store, re-create the pen where it depends on the value, and
    // invalidate; SetFillMode does nothing when the mode is unchanged.
    void SetPenStyle(uint32_t style);
    void SetPenWidth(int32_t width);
    void SetPenColor(const Color& color);
    void SetFillColor(const Color& color);
    // 1 paints the gaps of a broken pen in the fill colour; any other non-zero
    // value only sets the background colour; 0 leaves the gaps transparent.
    void SetFillMode(int32_t mode);
    // The interior is painted with an independent copy of brush.
    void SetBrush(const Brush& brush);

    uint32_t GetPenStyle() const { return fPenStyle; }
    int32_t GetPenWidth() const { return fPenWidth; }
    Color GetPenColor() const { return fPenColor; }
    Color GetFillColor() const { return fFillColor; }
    int32_t GetFillMode() const { return fFillMode; }
    const Brush& GetBrush() const { return fBrush; }
    // GDI's background mode for the fill mode: 2 (opaque) for 1, else 1.
    int32_t BackgroundMode() const;

    // Back to the defaults of construction, then invalidates; the bounds stay.
    void ResetStyle();
    void RecreatePen();
    void DeletePen();

private:
    bool DrawIntoDc(DcSurface& dc, const Rect& destination, const RegionHolder& clip);

    Rect fShapeBounds;
    kestro::host::GdiPen* fPen = nullptr;
    uint32_t fPenStyle = 1;
    int32_t fPenWidth = 1;
    Color fPenColor = Color::FromStandard(0);
    Color fFillColor = Color::FromStandard(18);
    int32_t fFillMode = 0;
    Brush fBrush;
};
