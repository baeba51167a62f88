/*
 * Answers the current child's rectangles and, in Follow, fits the child's crop to the group's new
 * position.
 */
#include "media/PeepholeElement.h"

Rect PeepholeElement::GetCropRect()
{
    DisplayElement* child = CurrentElement();
    return child != nullptr ? child->GetCropRect() : Rect();
}

Rect PeepholeElement::GetFullBounds()
{
    DisplayElement* child = CurrentElement();
    return child != nullptr ? child->GetFullBounds() : Rect();
}

bool PeepholeElement::Follow(Milliseconds now, const Point& pointer)
{
    if (!StageElement::Follow(now, pointer)) return false;
    DisplayElement* child = CurrentElement();
    if (child == nullptr || !child->IsCropped()) return false;
    const Rect crop = child->GetCropRect();
    // The crop's size is placed at the group's offset: a 100 by 80 crop at (30, 40) becomes (30,
    // 40, 130, 120).
    Rect window(0, 0, static_cast<int32_t>(crop.Width()), static_cast<int32_t>(crop.Height()));
    window.Offset(Position());
    if (!child->SetBounds(window)) return false;
    MoveTo(child->GetBounds().TopLeft());
    return true;
}
