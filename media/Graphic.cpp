/*
 * Draws an element blended with fBlend by one of two paths, chosen at the first drawing. An
 * element without a fill of its own is seen through fTinted and drawn straight to the target.
 * Otherwise the blended picture is composed off screen in fTinted and copied back through the mask
 * built in fMask.
 */
#include "media/Graphic.h"

#include "core/PixelFormat.h"
#include "core/Region.h"
#include "core/Surface.h"
#include "core/SurfaceRef.h"
#include "media/DisplayElement.h"

namespace {

// An off-screen picture over rect at the screen's depth, in one colour.
bool MakeWorkPicture(FillElement& work, const Rect& rect, const Color& color)
{
    SurfaceRef surface;
    if (surface.DrawWithMode(rect, Surface::kNone, PixelDepth(PixelDepth::kScreen), PixelFormat(), 0, 0) == 0) {
        return false;
    }
    // Pixels that no later copy reaches keep this colour; in the mask, that white keeps them off
    // the target.
    surface.FillAll(color);
    return work.SetSurface(surface);
}

}  // namespace

Graphic::Graphic(const Rect& frame, const Color& color) : GraphicBase(frame) { fBlend.SetBlendColor(color); }

Graphic::~Graphic() = default;

void Graphic::SetBlendColor(const Color& color) { fBlend.SetBlendColor(color); }

int32_t Graphic::Draw(uintptr_t context, SurfaceRef& target, const Rect& source, const Rect& destination,
                      const RegionHolder& clip)
{
    auto* const element = reinterpret_cast<DisplayElement*>(context);
    if (element == nullptr) return 0;
    // Source left 10 and destination left 110 give a shift of 100. Only the corners count, so a
    // difference in size is not scaled into the frame.
    const Point shift(destination.left - source.left, destination.top - source.top);
    Rect frame = element->GetBounds();
    frame.Offset(shift);
    RegionHolder area(frame);
    // An empty clip stands for no clip, so the frame alone limits the drawing then.
    if (!clip.IsEmpty()) area.Intersect(clip);
    if (area.CoversNothing()) return 0;
    if (fMode == kUndecided) fMode = element->GetFill().HasKind() ? kMasked : kWhole;
    SurfaceRef& picture = *element->SurfaceOf();
    if (fMode == kWhole) {
        fTinted.SetSurface(picture);
        fTinted.SetFill(fBlend);
        const Rect under = clip.IsEmpty() ? destination : Rect::Overlap(destination, clip.GetBounds());
        // The blended copy lands on black rather than on the target's old pixels.
        target.FillRect(Color::FromStandard(Color::kBlack), under, RegionHolder());
        const bool drawn = fTinted.Draw(target, source, destination, clip);
        fTinted.Close();
        return drawn ? 1 : 0;
    }
    // The tinted copy starts as what lies under the element on the target,
    // the element blended over it; the mask is white where the element
    // leaves pixels out.
    RegionHolder local = area;
    // Back to source coordinates, which the work pictures use: with a shift of 100, target x 150
    // becomes 50.
    local.Offset(Point(-shift.x, -shift.y));
    if (!MakeWorkPicture(fTinted, source, Color::FromStandard(Color::kBlack)) ||
        !MakeWorkPicture(fMask, source, Color::FromStandard(Color::kWhite))) {
        fTinted.Close();
        return 0;
    }
    SurfaceRef::CopyBitsFrom(target, *fTinted.SurfaceOf(), destination, source, local, Paint());
    SurfaceRef::CopyBitsFrom(picture, *fTinted.SurfaceOf(), source, source, local, fBlend);
    SurfaceRef::CopyBitsFrom(picture, *fMask.SurfaceOf(), source, source, local, element->GetFill());
    const Paint masked(*fMask.SurfaceOf(), true);
    // This copy lands on the target, so it takes the caller's clip and not local.
    SurfaceRef::CopyBitsFrom(*fTinted.SurfaceOf(), target, source, destination, clip, masked);
    fTinted.Close();
    fMask.Close();
    return 1;
}
