#pragma once

// A wipe that opens from a point (or closes from the sides) with soft edges:
// two strips the width of one tick's move run apart (or together); between
// them the middle image shows, outside them the side image, and inside each
// strip one image fades into the other through the rising mask.
// (1) The first draw shows the prepared frame (the image the wipe starts from,
//     smeared a little at the anchor); ticks move the edges only after it.
// (2) Done once both strips have left the image, or (closing) once the edges
//     have crossed; done is final.

#include <cstdint>

#include "core/Paint.h"
#include "core/SurfaceRef.h"
#include "graphics/GraphicBase.h"
#include "screens/TransitionClock.h"

class DisplayElement;

class SplitWipeTransition : public GraphicBase, public TransitionClock {
public:
    // direction 1 opens from the anchor's x, 0 closes from both sides. The
    // Paint is used for every copy onto the target.
    SplitWipeTransition(const Point& anchor, const Rect& bounds, DisplayElement* side, DisplayElement* middle,
                        Milliseconds start, Milliseconds duration, int32_t direction, const Paint& paint);
    ~SplitWipeTransition() override;

    int32_t IsDone() override { return fDone; }
    void Tick(Milliseconds now) override;
    // The context word is not used.
    int32_t Draw(uintptr_t context, SurfaceRef& target, const Rect& source, const Rect& destination,
                 const RegionHolder& clip) override;

    int32_t FirstEdge() const { return fFirstEdge; }
    int32_t SecondEdge() const { return fSecondEdge; }

private:
    // Copies from..to of image (or of the work surface) onto the target.
    bool CopyPart(const SurfaceRef& image, SurfaceRef& target, int32_t from, int32_t to, int32_t height,
                  const Point& offset, const RegionHolder& clip);
    // A strip: under's part, over's part blended over it, then onto the target.
    bool CopyStrip(const SurfaceRef& under, const SurfaceRef& over, SurfaceRef& target, int32_t from, int32_t to,
                   int32_t height, const Point& offset, const RegionHolder& clip);

    int32_t fDone = 0;
    int32_t fFirstEdge = 0;
    int32_t fSecondEdge = 0;
    int32_t fFirstDraw = 1;
    int32_t fDirection = 1;
    SurfaceRef fMiddle;
    SurfaceRef fSide;
    SurfaceRef fStrip;
    SurfaceRef fPrepared;
    Paint fPaint;
};
