#include "media/GroupSubElement.h"

GroupSubElement::GroupSubElement(int32_t followFlag, const Rect& clip, uint32_t timeScale)
    : StageElement(followFlag, timeScale), fClipRect(clip)
{
}

bool GroupSubElement::Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
                           const RegionHolder& clip)
{
    if (!HasCurrent()) return false;
    RegionHolder used(fClipRect);
    if (!clip.IsEmpty() && !clip.CoversNothing()) used = clip & fClipRect;
    // The surfaces read a clip of no area as no clip at all, which would draw
    // the whole picture where nothing was meant to show.
    if (used.CoversNothing()) return true;
    return ElementGroup::Draw(target, source, destination, used);
}
