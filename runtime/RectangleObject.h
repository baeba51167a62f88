#pragma once

// The runtime objects that stand for a rectangular area of the screen: the
// base of the screen panels, which the hit test asks for its hit mode and
// area, and the plain rectangle that the hit test never takes.
// (1) Every deactivation of a rectangle object puts the cached
//     current-inventory value back into the current-inventory variable,
//     except for a panel opened for an item in hand once another item has
//     been put in hand: that item stays.

#include <cstdint>
#include <optional>

#include "core/Rect.h"
#include "runtime/RuntimeObject.h"

class RectangleObject : public RuntimeObject {
public:
    RectangleObject() = default;
    ~RectangleObject() override = default;

    int32_t GetKind() const override { return kRectangleKind; }
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    // Each derived class answers how the hit test takes it.
    int32_t HitMode() const override = 0;
    std::optional<Rect> HitArea() const override { return fBounds; }

    Rect Bounds() const { return fBounds; }
    void SetBounds(const Rect& bounds) { fBounds = bounds; }
    // The panel shows the item of that current-inventory value in hand.
    void SetHandValue(int32_t value) { fHandValue = value; }
    std::optional<int32_t> HandValue() const { return fHandValue; }

private:
    Rect fBounds;
    std::optional<int32_t> fHandValue;
};

// Restarts the media of a screen panel (its media element is stopped, rewound
// and played again); with noWait 0 it then steps the element, redraws the
// screen and waits a turn through the host's wait until the element is done.
// Nothing for no panel or one without media.
void StopPanelMedia(RuntimeObject* panel, int32_t noWait);

// A rectangle that only marks an area: hit mode 0, never found by the hit test.
class PlainRectangleObject : public RectangleObject {
public:
    int32_t HitMode() const override { return 0; }
};
