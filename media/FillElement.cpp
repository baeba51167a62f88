/*
 * Implements a picture element as a shared reference to a surface plus the paint used when that
 * surface is copied out. Opening, assigning or resizing changes the surface, and frame, depth and
 * open state are read back from it on demand, so none of them is cached here. Changes are
 * bracketed by Invalidate, because the frame before and the frame after may cover different areas.
 * Drawing hands surface and paint together to the surface copy routine. The helpers at the end
 * build on the public methods to recreate a surface and flood it with a colour.
 */
#include "media/FillElement.h"

#include "core/Path.h"
#include "core/Surface.h"
#include "graphics/PixelReader.h"
#include "graphics/SurfaceLoading.h"

FillElement::FillElement() = default;

FillElement::FillElement(const SurfaceRef& surface)
{
    Invalidate();
    fSurface = surface;
    Invalidate();
}

FillElement::FillElement(const SurfaceRef& surface, const Paint& fill)
{
    Invalidate();
    fSurface = surface;
    Invalidate();
    // Must follow the surface assignment: an automatic fill is chosen by examining fSurface.
    SetFill(fill);
}

// The base is default-constructed, so only the surface reference and the fill carry over. Both
// elements then refer to the same surface.
FillElement::FillElement(const FillElement& other) : FramedElement()
{
    Invalidate();
    fSurface = other.fSurface;
    fFill = other.fFill;
    Invalidate();
}

FillElement& FillElement::operator=(const FillElement& other)
{
    if (this == &other) return *this;
    Invalidate();
    fSurface = other.fSurface;
    fFill = other.fFill;
    Invalidate();
    return *this;
}

FillElement::~FillElement() = default;

template <typename Load>
bool FillElement::LoadBracketed(Load load)
{
    Invalidate();
    if (load() == 0) return false;
    Invalidate();
    return true;
}

bool FillElement::OpenResource(int32_t resourceId, int32_t resourceType)
{
    return LoadBracketed([&] {
        return LoadSurfaceFromResource(fSurface, static_cast<uintptr_t>(resourceId),
                                       static_cast<uintptr_t>(resourceType), 0);
    });
}

bool FillElement::Open(const String& path) { return OpenFile(path, 0); }

bool FillElement::OpenFile(const String& path, int32_t format)
{
    return LoadBracketed([&]() -> int32_t {
        // The surface kind has to be settled first, since the surface object itself does the
        // loading. If none could be created the lambda gives 0, which LoadBracketed turns into
        // false.
        fSurface.Create(ImageKindForPath(Path(path), format), 0);
        Surface* const surface = fSurface.Get();
        return surface != nullptr ? surface->LoadFile(path) : 0;
    });
}

bool FillElement::OpenData(FileAccess& file, uint32_t, int32_t format)
{
    return LoadBracketed([&]() -> int32_t {
        fSurface.Create(ImageKindForFile(file, format), 0);
        // No surface kind reads from a position inside an open file.
        return 0;
    });
}

bool FillElement::SetSurface(const SurfaceRef& surface)
{
    Invalidate();
    fSurface = surface;
    Invalidate();
    return true;
}

void FillElement::Close()
{
    // With no surface held, Close returns early and leaves the fill as it was.
    if (!fSurface.IsValid()) return;
    // Has to come before Release, as the frame is read from the surface about to go.
    Invalidate();
    fSurface.Release();
    fFill.Clear();
}

bool FillElement::IsOpen()
{
    const Surface* surface = fSurface.GetSurface();
    // A surface that was created but never given content still counts as closed.
    return surface != nullptr && surface->HasContent() != 0;
}

int32_t FillElement::TouchSurface() { return fSurface.GetSurface() != nullptr ? fSurface.MarkHasContent() : 0; }

Rect FillElement::GetBounds()
{
    Rect bounds;
    return fSurface.GetBounds(bounds);
}

bool FillElement::SetBounds(const Rect& bounds)
{
    Invalidate();
    const bool done = fSurface.SetBounds(bounds) != 0;
    Invalidate();
    return done;
}

PixelDepth FillElement::GetDepth()
{
    PixelDepth depth;
    return fSurface.GetPixelDepth(depth);
}

bool FillElement::SetDepth(const PixelDepth& depth)
{
    Invalidate();
    const bool done = fSurface.SetDepth(depth) != 0;
    Invalidate();
    return done;
}

bool FillElement::SetFill(const Paint& fill)
{
    // One call is enough here, since the fill has no part in the frame: the area is the same
    // before and after.
    Invalidate();
    // The automatic kind is resolved once, against the present surface, and the result is stored.
    // A later SetSurface or Open keeps that result, so a picture needing another choice needs
    // another SetFill. Alpha is tested first, so an image with alpha gets the blend even if a
    // corner is blue.
    if (fill.Kind() != Paint::kAutomatic) {
        fFill = fill;
    } else if (IsDeepSurface()) {
        fFill.Clear();
        fFill.SetBlend();
    } else if (HasKeyColorCorner()) {
        fFill = Paint(Color::FromStandard(Color::kBlue));
    } else {
        fFill = Paint();
    }
    return true;
}

bool FillElement::IsDeepSurface() { return fSurface.HasAlpha() != 0; }

int32_t FillElement::MemoryKB() { return static_cast<int32_t>(fSurface.SizeInKilobytes()); }

bool FillElement::Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
                       const RegionHolder& clip)
{
    const Rect zero;
    Rect from = source;
    Rect to = destination;
    // Both rectangles must be zero to get the defaults. If only one is, the pair is passed on
    // unchanged.
    if (source == zero && destination == zero) {
        from = GetBounds();
        to = GetDrawBounds();
    }
    return SurfaceRef::CopyBitsFrom(fSurface, target, from, to, clip, fFill) != 0;
}

bool FillElement::CoversDrawBounds()
{
    // Each condition rules out a case where the copy might not fill the area. Only sizes are
    // compared, so a 64 by 48 frame drawn at (10, 20) still qualifies.
    if (fFill.Kind() != Paint::kPlain || fSurface.Kind() != Surface::kGWorld || !IsOpen()) return false;
    const Rect from = GetBounds();
    const Rect to = GetDrawBounds();
    return !from.IsEmpty() && from.Width() == to.Width() && from.Height() == to.Height();
}

bool FillElement::RenderInto(DisplayElement* target, const ScaledTime& time)
{
    // A still picture exists only at time 0. This test precedes the self test, so a non-zero time
    // is refused even onto itself.
    if (time.Count() != 0) return false;
    if (target == this) return true;
    // A null target or one of another type ends up null here and is left untouched.
    auto* fill = dynamic_cast<FillElement*>(target);
    if (fill == nullptr) return false;
    fill->Invalidate();
    fill->fSurface = fSurface;
    fill->fFill = fFill;
    fill->Invalidate();
    return true;
}

int32_t FillElement::CopyImageInto(FillElement& target, int32_t)
{
    if (!fSurface.IsValid()) return 0;
    const Rect bounds = GetBounds();
    const int32_t kind = fSurface.Kind();
    // A fresh surface: the target may share this element's surface.
    SurfaceRef copy;
    copy.Create(kind, 0);
    if (copy.DrawWithMode(bounds, kind, GetDepth(), PixelFormat(), 0, 0) == 0) return 0;
    const int32_t copied = SurfaceRef::CopyBitsFrom(fSurface, copy, bounds, bounds, RegionHolder(), Paint());
    // The target changes only once the pixels are copied, so a failure leaves its old picture. Its
    // fill is kept either way.
    if (copied != 0) target.SetSurface(copy);
    return copied;
}

bool FillElement::HasKeyColorCorner()
{
    const int32_t kind = fSurface.Kind();
    if (kind != 1 && kind != 3) return false;
    const Rect frame = GetBounds();
    if (frame.IsEmpty()) return false;
    PixelReader reader(fSurface);
    if (!reader.HasAccess()) return false;
    const Color blue = Color::FromStandard(Color::kBlue);
    // Right and bottom lie just outside the frame, hence the minus one: a frame from (0, 0) to
    // (64, 48) is read at (0, 0), (63, 47), (63, 0) and (0, 47).
    const Point corners[] = {{frame.left, frame.top},
                             {frame.right - 1, frame.bottom - 1},
                             {frame.right - 1, frame.top},
                             {frame.left, frame.bottom - 1}};
    for (const Point& corner : corners) {
        const Color pixel = reader.GetPixel(corner);
        if (pixel.red == blue.red && pixel.green == blue.green && pixel.blue == blue.blue) return true;
    }
    return false;
}

namespace Element {

int32_t PrepareSurface(FillElement& element, const Rect& rect, const PixelDepth& depth)
{
    // Marks the old frame before it may be replaced. Marking the new one is left to the caller, as
    // FillRectColor does after filling.
    element.Invalidate();
    SurfaceRef& surface = *element.SurfaceOf();
    const PixelDepth current = element.GetDepth();
    const PixelDepth wanted = PixelDepth::Choose(depth, current);
    // A matching surface is kept with its pixels, so callers wanting a uniform image must still
    // fill it.
    if (surface.GetSurface() != nullptr && element.GetBounds() == rect && current == wanted) return 1;
    const int32_t kind = surface.GetSurface() != nullptr ? surface.Kind() : 0;
    return surface.Clone(rect, Rect(), kind, wanted, false) ? 1 : 0;
}

int32_t FillRectColor(FillElement& element, const Color& color, const Rect& rect, const PixelDepth& depth)
{
    if (PrepareSurface(element, rect, depth) == 0 || !element.SurfaceOf()->IsValid()) return 0;
    // The surface made for rect may start at the origin: fill the frame it has.
    const Rect frame = element.GetBounds();
    if (element.SurfaceOf()->FillRect(color, frame, RegionHolder()) == 0) return 0;
    element.InvalidateRect(frame);
    return 1;
}

int32_t FillColor(FillElement& element, const Color& color)
{
    if (!element.SurfaceOf()->IsValid()) return 0;
    const Rect frame = element.GetBounds();
    // The fill's own result is not passed on: 1 means that a surface was there.
    element.SurfaceOf()->FillRect(color, frame, RegionHolder());
    element.InvalidateRect(frame);
    return 1;
}

int32_t FillRect(FillElement& element, const Color& color, const Rect& rect)
{
    if (!element.SurfaceOf()->IsValid()) return 0;
    // The rectangle is in the surface's own coordinates, the same ones GetBounds uses.
    element.SurfaceOf()->FillRect(color, rect, RegionHolder());
    element.InvalidateRect(rect);
    return 1;
}

}  // namespace Element
