#pragma once

// The entry graphic that draws its element tinted: the element's pixels are
// copied blended with one colour (a Paint of kind kBlendColor). An element
// whose own Paint leaves pixels out (a transparent colour, a mask) keeps
// them out: what lay under those pixels stays as it was. The screen manager
// greys inventory items and tints carried media with it.
// (1) Nothing is drawn outside the element's frame moved to the destination
//     and held to the clip; a drawing that would touch no pixel answers 0.
// (2) Whether the element leaves pixels out is decided at the first drawing
//     and kept: a graphic serves one element for its life.

#include <cstdint>

#include "core/Color.h"
#include "core/Paint.h"
#include "core/Rect.h"
#include "graphics/GraphicBase.h"
#include "media/FillElement.h"

class Graphic : public GraphicBase {
public:
    Graphic(const Rect& frame, const Color& color);
    ~Graphic() override;

    void SetBlendColor(const Color& color);
    const Paint& Blend() const { return fBlend; }

    // context is the entry's element (a DisplayElement*); 0 for none.
    int32_t Draw(uintptr_t context, SurfaceRef& target, const Rect& source, const Rect& destination,
                 const RegionHolder& clip) override;

private:
    enum DrawingMode : int32_t { kMasked = 0, kWhole = 1, kUndecided = 2 };

    Paint fBlend;
    int32_t fMode = kUndecided;
    // The tinted copy (or the element's surface seen through the blend), and
    // the mask of what the element covers; both hold pictures only while
    // drawing.
    FillElement fTinted;
    FillElement fMask;
};
