#pragma once

// A window that moves with the pointer over a large cropped picture: the
// picture stays where it is and its crop rectangle follows the group's offset,
// so each part of the picture shows at its own screen place. The window stops
// at the picture's left and top edges and shrinks at its right and bottom
// edges. With a current child that is not cropped it is a plain following
// stage.

#include "media/StageElement.h"

class PeepholeElement : public StageElement {
public:
    PeepholeElement() : StageElement(1, 1000) {}

    bool IsCropped() override { return true; }
    // The current child's; empty without one.
    Rect GetCropRect() override;
    Rect GetFullBounds() override;
    // Moves with the pointer, then moves the child's crop rectangle to the new
    // offset and the group to the visible part's corner; true when it did.
    bool Follow(Milliseconds now, const Point& pointer) override;
};
