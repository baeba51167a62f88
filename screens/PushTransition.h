#pragma once

// A push: the incoming image slides in from one side while the outgoing one
// slides out at the other, a soft seam between them, each image drawn with a
// faint ghost of itself trailing behind. The slide eases in and out: its
// steps grow, then shrink, tick by tick.
// (1) Direction 0 pushes to the right (the incoming image enters from the
//     left, its right part first), direction 1 to the left.
// (2) The incoming image's edge always meets the seam's, and the seam's
//     other edge the outgoing image's, until the seam reaches the far side.
// (3) Once finished, the next draw shows the incoming image whole and the
//     push is done; done is final.

#include <cstdint>

#include "core/Paint.h"
#include "graphics/GraphicBase.h"
#include "media/FillElement.h"
#include "screens/TransitionClock.h"

class DisplayElement;

class PushTransition : public GraphicBase, public TransitionClock {
public:
    PushTransition(const Rect& bounds, DisplayElement* outgoing, DisplayElement* incoming, int32_t direction,
                   Milliseconds start, Milliseconds duration, const Paint& seamPaint);
    ~PushTransition() override;

    int32_t IsDone() override { return fDone; }
    void Tick(Milliseconds now) override;
    // The context word is not used.
    int32_t Draw(uintptr_t context, SurfaceRef& target, const Rect& source, const Rect& destination,
                 const RegionHolder& clip) override;

    // The distance the last tick moved.
    int32_t CurrentStep() const { return fStep; }
    int32_t IsFinished() const { return fFinished; }
    // How many ticks moved the push so far.
    int32_t TickCount() const { return fTickCount; }
    // In the images' own coordinates, before the first draw's offset.
    Rect IncomingDestination() const { return fIncomingDestination; }
    Rect OutgoingDestination() const { return fOutgoingDestination; }
    Rect SeamDestination() const { return fSeamDestination; }

private:
    void StepRight(int32_t step);
    void StepLeft(int32_t step);

    int32_t fDirection = 0;
    Rect fIncomingSource;
    Rect fOutgoingSource;
    Rect fIncomingDestination;
    Rect fOutgoingDestination;
    Rect fSeamSource;
    Rect fSeamDestination;
    FillElement fOutgoing;
    FillElement fIncoming;
    FillElement fSeam;
    FillElement fGhostIncoming;
    FillElement fGhostOutgoing;
    Point fOrigin;
    int32_t fFirstDraw = 1;
    int32_t fFinished = 0;
    int32_t fDone = 0;
    int32_t fTickCount = 0;
    int32_t fStep = 100;
};
