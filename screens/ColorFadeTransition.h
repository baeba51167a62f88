#pragma once

// A fade of an element's image into a colour (or out of it) in a fixed
// number of steps, one per draw: each draw blends the image over the colour
// at the step's level and shows the result.
// (1) The level runs from the image alone to the colour alone (fading out),
//     or back (fading in); a percentage below 100 keeps part of the image at
//     every step.
// (2) Done once a draw beyond the last step has been made; done is final.

#include <cstdint>

#include "core/Color.h"
#include "core/Paint.h"
#include "core/SurfaceRef.h"
#include "graphics/GraphicBase.h"
#include "screens/TransitionClock.h"

class DisplayElement;

class ColorFadeTransition : public GraphicBase, public TransitionClock {
public:
    // direction 1 fades the image in, 0 fades it out.
    ColorFadeTransition(const Rect& bounds, int32_t direction, Milliseconds start, Milliseconds duration,
                        int32_t steps, const Color& color, int32_t percentage);
    ~ColorFadeTransition() override;

    int32_t IsDone() override { return fSteps < fStep ? 1 : 0; }
    void Tick(Milliseconds now) override;
    // context: the DisplayElement whose image is faded. Two all-zero
    // rectangles draw the bounds onto the same place. False, and no step
    // taken, without an element or when nothing could be drawn.
    int32_t Draw(uintptr_t context, SurfaceRef& target, const Rect& source, const Rect& destination,
                 const RegionHolder& clip) override;

    // The blend level of the next draw: 255 the image alone, 0 the colour.
    uint8_t Level() const { return fLevel; }
    int32_t CurrentStep() const { return fStep; }

private:
    void ComputeLevel();

    int32_t fDirection = 1;
    Color fColor;
    int32_t fSteps = 0;
    int32_t fStep = 0;
    SurfaceRef fWork;
    Paint fBlend;
    uint8_t fLevel = 0;
};
