#include "media/ShapeElement.h"

#include "core/SurfaceRef.h"
#include "graphics/DcSurface.h"
#include "graphics/DibSurface.h"
#include "host/gdi/DeviceContext.h"

namespace gdi = kestro::host;

namespace {

Brush HollowBrush() { return Brush(static_cast<gdi::GdiBrush*>(gdi::GetStockObject(gdi::kNullBrush)), 0); }

bool AllZero(const Rect& rect) { return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0; }

}  // namespace

ShapeElement::ShapeElement() : fBrush(HollowBrush()) { RecreatePen(); }

ShapeElement::ShapeElement(const Rect& rect) : ShapeElement()
{
    Invalidate();
    fShapeBounds = Rect(rect).MoveToOrigin();
    Invalidate();
}

ShapeElement::~ShapeElement() { DeletePen(); }

bool ShapeElement::SetBounds(const Rect& bounds)
{
    Invalidate();
    fShapeBounds = Rect(bounds).MoveToOrigin();
    Invalidate();
    return true;
}

Rect ShapeElement::GetDrawBounds()
{
    const Rect grown(fShapeBounds.left - 1, fShapeBounds.top - 1, fShapeBounds.right + 1, fShapeBounds.bottom + 1);
    if (grown.right <= grown.left || grown.bottom <= grown.top) return Rect();
    return grown;
}

Paint ShapeElement::GetFill() { return Paint(fFillColor); }

void ShapeElement::SetPenStyle(uint32_t style)
{
    fPenStyle = style;
    RecreatePen();
    Invalidate();
}

void ShapeElement::SetPenWidth(int32_t width)
{
    fPenWidth = width;
    RecreatePen();
    Invalidate();
}

void ShapeElement::SetPenColor(const Color& color)
{
    fPenColor = color;
    RecreatePen();
    Invalidate();
}

void ShapeElement::SetFillColor(const Color& color)
{
    fFillColor = color;
    Invalidate();
}

void ShapeElement::SetFillMode(int32_t mode)
{
    if (mode == fFillMode) return;
    fFillMode = mode;
    Invalidate();
}

void ShapeElement::SetBrush(const Brush& brush)
{
    // A copy rather than a brush remade from its description: a pattern
    // brush cannot be remade from the description alone and would be lost.
    fBrush = brush;
    Invalidate();
}

int32_t ShapeElement::BackgroundMode() const { return fFillMode == 1 ? gdi::kOpaque : gdi::kTransparent; }

void ShapeElement::ResetStyle()
{
    fPenStyle = 1;
    fPenWidth = 1;
    fPenColor = Color::FromStandard(0);
    RecreatePen();
    fFillColor = Color::FromStandard(18);
    fFillMode = 0;
    fBrush = Brush(HollowBrush());
    Invalidate();
}

void ShapeElement::RecreatePen()
{
    DeletePen();
    fPen = gdi::CreatePen(fPenStyle, fPenWidth, fPenColor.ToColorRef());
}

void ShapeElement::DeletePen()
{
    if (fPen != nullptr) gdi::DeleteObject(fPen);
    fPen = nullptr;
}

bool ShapeElement::Draw(SurfaceRef& target, const Rect& source, const Rect& destination, const RegionHolder& clip)
{
    const Rect to = AllZero(source) && AllZero(destination) ? GetDrawBounds() : destination;
    const bool drawn = DrawThroughDc(target, [&](DcSurface& dc) { return DrawIntoDc(dc, to, clip); });
    // A DIB learns it now holds an image, as it does from a copy into it.
    if (drawn && target.Kind() == Surface::kDib) static_cast<DibSurface*>(target.GetSurface())->MarkDrawn();
    return drawn;
}

bool ShapeElement::DrawIntoDc(DcSurface& dc, const Rect& destination, const RegionHolder& clip)
{
    if (dc.GetDc() == nullptr) return false;
    // Held to the destination and to the caller's clip: an owner that redraws
    // only a dirty area must not have the outline drawn over what lies outside
    // it. Both are in logical coordinates, the device context's clip in device
    // ones.
    RegionHolder area(destination);
    if (!clip.IsEmpty()) area.Intersect(clip);
    const Point device = dc.GetViewportOrigin() - dc.GetWindowOrigin();
    area.Offset(device);
    dc.SelectClip(&area.GetRegion());

    DcSurface::HGDIOBJ oldPen = dc.Select(fPen);
    DcSurface::HGDIOBJ oldBrush = dc.Select(fBrush);
    const int32_t oldMode = dc.SetBkMode(BackgroundMode());
    const Color oldBackground = dc.GetBkColor();
    if (fFillMode != 0) dc.SetBkColor(fFillColor);
    const bool drawn = dc.DrawRectangle(destination) != 0;
    dc.SetBkColor(oldBackground);
    dc.SetBkMode(oldMode);
    if (oldBrush != nullptr) dc.Select(oldBrush);
    if (oldPen != nullptr) dc.Select(oldPen);
    // Always released: a clip left behind would hold every later drawing into
    // this device context to the shape's rectangle.
    dc.SelectClip(nullptr);
    return drawn;
}
