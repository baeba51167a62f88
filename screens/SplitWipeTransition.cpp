/*
 * Blends two still images through a moving pair of soft-edged strips. The constructor takes both
 * surfaces, sets the starting edges and prepares the smeared opening frame. After that, Tick only
 * moves the edges, and Draw turns them into bands of the side image, a strip, the middle image, a
 * strip and the side image again. Draw also ends the first-draw phase and sets done, so ticks
 * without draws never finish the wipe.
 */
#include "screens/SplitWipeTransition.h"

#include <algorithm>

#include "core/Region.h"
#include "media/DisplayElement.h"
#include "screens/TransitionPixels.h"

namespace {

// A null element gives an empty SurfaceRef, so the constructor can pass its arguments on
// unchecked.
SurfaceRef SurfaceOfElement(DisplayElement* element)
{
    return element != nullptr ? *element->SurfaceOf() : SurfaceRef();
}

int32_t WidthOf(const SurfaceRef& surface)
{
    Rect bounds;
    surface.GetBounds(bounds);
    return bounds.right - bounds.left;
}

int32_t HeightOf(const SurfaceRef& surface)
{
    Rect bounds;
    surface.GetBounds(bounds);
    return bounds.bottom - bounds.top;
}

}  // namespace

SplitWipeTransition::SplitWipeTransition(const Point& anchor, const Rect& bounds, DisplayElement* side,
                                         DisplayElement* middle, Milliseconds start, Milliseconds duration,
                                         int32_t direction, const Paint& paint)
    : GraphicBase(bounds),
      TransitionClock(start, duration),
      fDirection(direction),
      fMiddle(SurfaceOfElement(middle)),
      fSide(SurfaceOfElement(side)),
      fPaint(paint)
{
    // Opening, the strips start side by side and meet at the anchor: with x 300 they cover 200 to
    // 300 and 300 to 400. Closing, they start inside the two ends: at width 600 the edges are 0
    // and 500.
    if (direction == 1) {
        fFirstEdge = anchor.x - Transitions::kStripWidth;
        fSecondEdge = anchor.x;
    } else {
        fFirstEdge = 0;
        fSecondEdge = (bounds.right - bounds.left) - Transitions::kStripWidth;
    }
    fStrip.DrawWithMode(Transitions::kStripSize, Surface::kNone, PixelDepth(PixelDepth::kScreen), PixelFormat(), 0,
                        0);
    // Called only so that the mask is built now instead of during the first strip's draw.
    Transitions::RisingMask();
    // The reference shares the image until the smear writes into it, which
    // gives the prepared frame a copy of its own.
    const SurfaceRef& from = direction == 1 ? fSide : fMiddle;
    fPrepared = from;
    Paint level;
    level.SetBlendLevel(52);
    // Two faint copies, 4 and 8 pixels from the original, to the right when opening and to the
    // left when closing.
    SmearEdge(fPrepared, from, level, 2, 4, anchor.x, direction);
}

SplitWipeTransition::~SplitWipeTransition() = default;

void SplitWipeTransition::Tick(Milliseconds now)
{
    MarkTick(now);
    // The edges wait for the prepared frame to be drawn and stop once the wipe is done; the tick
    // is recorded and the redraw requested either way.
    if (fDone == 0 && fFirstDraw == 0) {
        if (fDirection == 1) {
            fFirstEdge -= Transitions::kStripWidth;
            fSecondEdge += Transitions::kStripWidth;
        } else {
            fFirstEdge += Transitions::kStripWidth;
            fSecondEdge -= Transitions::kStripWidth;
        }
    }
    Invalidate();
}

bool SplitWipeTransition::CopyPart(const SurfaceRef& image, SurfaceRef& target, int32_t from, int32_t to,
                                   int32_t height, const Point& offset, const RegionHolder& clip)
{
    // Draw passes bands without checking their width; an empty or inverted one ends here.
    if (to <= from || height <= 0) return false;
    Rect destination(from, 0, to, height);
    destination.Offset(offset);
    return SurfaceRef::CopyBitsFrom(image, target, Rect(from, 0, to, height), destination, clip, fPaint) != 0;
}

bool SplitWipeTransition::CopyStrip(const SurfaceRef& under, const SurfaceRef& over, SurfaceRef& target,
                                    int32_t from, int32_t to, int32_t height, const Point& offset,
                                    const RegionHolder& clip)
{
    if (to <= from || height <= 0) return false;
    const Rect part(from, 0, to, height);
    // The part is moved to x 0 because fStrip is only one strip wide, while from and to are
    // positions in the whole image.
    const Rect work(0, 0, to - from, height);
    const RegionHolder noClip;
    SurfaceRef::CopyBitsFrom(under, fStrip, part, work, noClip, Paint());
    // This must follow the plain copy of under, which has to be in place for the mask to blend
    // over.
    SurfaceRef::CopyBitsFrom(over, fStrip, part, work, noClip, Transitions::RisingMask());
    Rect destination = part;
    destination.Offset(offset);
    return SurfaceRef::CopyBitsFrom(fStrip, target, work, destination, clip, fPaint) != 0;
}

int32_t SplitWipeTransition::Draw(uintptr_t /*context*/, SurfaceRef& target, const Rect& source,
                                  const Rect& destination, const RegionHolder& clip)
{
    const Point offset(destination.left - source.left, destination.top - source.top);
    RegionHolder area(fBounds);
    area.Offset(offset);
    // An empty clip means no limit, so the whole moved area stays.
    if (!clip.IsEmpty()) area.Intersect(clip);
    const Point at = destination.TopLeft();

    if (fFirstDraw != 0) {
        Rect frame;
        fPrepared.GetBounds(frame);
        Rect to = frame;
        to.Offset(at);
        const int32_t drawn = SurfaceRef::CopyBitsFrom(fPrepared, target, frame, to, area, fPaint);
        // The prepared frame is needed once only; clearing fFirstDraw below lets Tick start moving
        // the edges.
        fPrepared.Release();
        fFirstDraw = 0;
        return drawn;
    }

    // The strip surface limits the height too, so bands and strips end at the same row.
    const int32_t height = std::min({HeightOf(fMiddle), HeightOf(fSide), Transitions::kStripSize.bottom});
    const int32_t width = WidthOf(fMiddle);
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    auto clamp = [width](int32_t x) { return std::clamp(x, 0, std::max(width, 0)); };
    // At width 600 the closing edges run 0/500, 100/400, 200/300 and then 300/200, so the third
    // tick crosses them and the side image covers everything.
    if (fDirection != 1 && fSecondEdge < fFirstEdge) {
        CopyPart(fSide, target, 0, WidthOf(fSide), height, at, area);
        fDone = 1;
        return 1;
    }
    const int32_t a = clamp(fFirstEdge), b = clamp(fFirstEdge + Transitions::kStripWidth);
    const int32_t c = clamp(fSecondEdge), e = clamp(fSecondEdge + Transitions::kStripWidth);
    CopyPart(fSide, target, 0, a, height, at, area);
    CopyStrip(fSide, fMiddle, target, a, b, height, at, area);
    CopyPart(fMiddle, target, b, c, height, at, area);
    CopyStrip(fMiddle, fSide, target, c, e, height, at, area);
    CopyPart(fSide, target, e, width, height, at, area);
    // A strip clamped to no width has left the image. Opening from x 300 at width 600, the third
    // tick puts the edges at -100 and 600, and both strips are empty.
    if (a == b && c == e) fDone = 1;
    return 1;
}
