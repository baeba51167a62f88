#pragma once

// A magnifying glass over an element: the part of the content under the
// lens, shrunk towards its centre by the zoom divisor, is stretched over the
// lens and shown through the lens image as a mask.
// (1) The sampled part always lies inside the screen area, however close to
//     its edges the lens is moved.
// (2) Nothing is drawn below the magnified area.

#include <cstdint>

#include "graphics/GraphicBase.h"
#include "media/FillElement.h"

class DisplayElement;

class MagnifierEffect : public GraphicBase {
public:
    // zoom: how many times the sampled part is enlarged; 0 and below count as
    // 1. The lens element's surface is the mask.
    MagnifierEffect(const Rect& bounds, const Rect& area, int32_t zoom, DisplayElement* lens);
    ~MagnifierEffect() override;

    // The context word is the content element to magnify.
    int32_t Draw(uintptr_t context, SurfaceRef& target, const Rect& source, const Rect& destination,
                 const RegionHolder& clip) override;
    int32_t Draw(DisplayElement* content, SurfaceRef& target, const Rect& source, const Rect& destination,
                 const RegionHolder& clip);

    // The content rectangle the last draw sampled.
    Rect Sampled() const { return fSampled; }
    Rect Area() const { return fArea; }

private:
    int32_t fZoom = 1;
    FillElement fBuffer;
    Rect fArea;
    Rect fLensFrame;
    Rect fSampled;
};
