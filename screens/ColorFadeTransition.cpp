/*
 * Blends an element's image over a solid colour, one step further with each successful draw. The
 * constructor fills a work surface of the bounds' size with the colour; Draw blends the image onto
 * it at the current level, copies the result to the target, then advances the step and prepares
 * the next level. Time does not move the fade: Tick only asks for another draw until the steps are
 * used up.
 */
#include "screens/ColorFadeTransition.h"

#include "core/Region.h"
#include "media/DisplayElement.h"

ColorFadeTransition::ColorFadeTransition(const Rect& bounds, int32_t direction, Milliseconds start,
                                         Milliseconds duration, int32_t steps, const Color& color,
                                         int32_t percentage)
    : GraphicBase(bounds),
      TransitionClock(start, duration),
      fDirection(direction),
      fColor(color),
      fSteps(steps)
{
    // Kept in the clock, where Percentage reads it.
    fPercentage = percentage;
    const Rect size(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top);
    fWork.DrawWithMode(size, Surface::kNone, PixelDepth(PixelDepth::kScreen), PixelFormat(), 0, 0);
    fWork.FillAll(fColor);
    ComputeLevel();
}

ColorFadeTransition::~ColorFadeTransition() = default;

void ColorFadeTransition::ComputeLevel()
{
    // p is the share that fades and q the share that stays. At 60 percent they are 153 and 102, so
    // a fade out starts at level 255 and ends at 102, not at the bare colour.
    const uint8_t p = uint8_t(fPercentage * 255 / 100);
    const uint8_t q = uint8_t((100 - fPercentage) * 255 / 100);
    int32_t level;
    if (fDirection == 1) {
        level = fSteps != 0 ? p * fStep / fSteps : 255;
    } else {
        level = fSteps != 0 ? p * (fSteps - fStep) / fSteps : 0;
    }
    fLevel = uint8_t(level + q);
    fBlend.SetBlendColor(Color(fLevel, fLevel, fLevel));
}

void ColorFadeTransition::Tick(Milliseconds now)
{
    MarkTick(now);
    if (IsDone() == 0) Invalidate();
}

int32_t ColorFadeTransition::Draw(uintptr_t context, SurfaceRef& target, const Rect& source,
                                  const Rect& destination, const RegionHolder& clip)
{
    auto* element = reinterpret_cast<DisplayElement*>(context);
    if (element == nullptr) return 0;
    const bool whole = source.IsEmpty() && destination.IsEmpty();
    const Rect from = whole ? fBounds : source;
    const Rect to = whole ? fBounds : destination;
    const Rect work(0, 0, from.right - from.left, from.bottom - from.top);
    const RegionHolder noClip;
    if (SurfaceRef::CopyBitsFrom(*element->SurfaceOf(), fWork, from, work, noClip, fBlend) == 0) return 0;
    if (SurfaceRef::CopyBitsFrom(fWork, target, work, to, clip, element->GetFill()) == 0) return 0;
    ++fStep;
    ComputeLevel();
    // Draw blends onto whatever the work surface holds, so the colour is restored or the next step
    // would mix with this one.
    fWork.FillAll(fColor);
    return 1;
}
