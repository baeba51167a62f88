/*
 * Keeps a group of elements under the pointer and narrows its drawing to a clip rectangle. Follow
 * turns the pointer and the hot spot into an offset for MoveTo; Draw joins fClipRect to the
 * caller's clip before ElementGroup draws.
 */
#include "media/StageElement.h"

StageElement::StageElement(int32_t followFlag, uint32_t timeScale)
    : ElementGroup(timeScale), fFollowFlag(followFlag)
{
}

void StageElement::Close()
{
    fHotSpot = Point();
    fFollowFlag = 0;
    ElementGroup::Close();
}

bool StageElement::Follow(Milliseconds, const Point& pointer)
{
    if (fFollowFlag == 0) return false;
    // Pointer (100, 80) with hot spot (10, 5) gives offset (90, 75).
    const Point target(pointer.x - fHotSpot.x, pointer.y - fHotSpot.y);
    if (target.x == fOffset.x && target.y == fOffset.y) return false;
    MoveTo(target);
    return true;
}

bool StageElement::Draw(SurfaceRef& target, const Rect& source, const Rect& destination, const RegionHolder& clip)
{
    if (fClipRect.IsEmpty()) return ElementGroup::Draw(target, source, destination, clip);
    // A clip that holds no region means no clip: the rectangle alone holds.
    const RegionHolder held = clip.IsEmpty() ? RegionHolder(fClipRect) : (clip & fClipRect);
    return ElementGroup::Draw(target, source, destination, held);
}
