#pragma once

// A stage that draws only inside a clip rectangle of its own, for a picture
// sequence that follows the pointer but must stay inside a frame. The clip
// rectangle is in the coordinates of the destinations given to Draw.
// (1) Drawing never reaches outside the clip rectangle: an empty clip
//     rectangle, or a given clip that misses it, draws nothing.

#include "media/StageElement.h"

class GroupSubElement : public StageElement {
public:
    explicit GroupSubElement(int32_t followFlag = 1, const Rect& clip = Rect(), uint32_t timeScale = 1000);

    // Nothing is invalidated: the owner redraws when it moves the frame.
    void SetClipRect(const Rect& clip) { fClipRect = clip; }
    Rect ClipRect() const { return fClipRect; }

    // The given clip within the clip rectangle; without a given clip (or with
    // an empty one) the clip rectangle alone.
    bool Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
              const RegionHolder& clip) override;

protected:
    Rect fClipRect;
};
