#pragma once

// A group that can follow the pointer: while its follow flag is set, every
// task turn moves it so that its hot spot (a point relative to its offset)
// lies under the pointer. Screens build plain stages (follow flag 0) to hold
// animated pictures.

#include <cstdint>

#include "media/ElementGroup.h"

class StageElement : public ElementGroup {
public:
    explicit StageElement(int32_t followFlag = 0, uint32_t timeScale = 1000);

    // Also forgets the hot spot and stops following.
    void Close() override;
    bool FollowsPointer() override { return fFollowFlag != 0; }
    // Moves the group so that offset plus hot spot is the pointer; false, and
    // nothing invalidated, when it already is or the stage does not follow.
    bool Follow(Milliseconds now, const Point& pointer) override;

    Point HotSpot() const { return fHotSpot; }
    void SetHotSpot(const Point& hotSpot) { fHotSpot = hotSpot; }
    void SetFollowFlag(int32_t followFlag) { fFollowFlag = followFlag; }
    // Drawing is held to the clip rectangle (in the target's coordinates)
    // together with the caller's clip; an empty one holds nothing back.
    void SetClipRect(const Rect& clip) { fClipRect = clip; }
    Rect ClipRect() const { return fClipRect; }
    bool Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
              const RegionHolder& clip) override;

protected:
    Point fHotSpot;
    int32_t fFollowFlag = 0;
    Rect fClipRect;
};
