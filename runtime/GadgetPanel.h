#pragma once

// The base of the panels of a gadget screen that present the live items of
// one kind (the inventory, the idea icons, the evidence kit): a rolled-over
// area that tells one target item when the pointer crosses its edge, and that
// shows or hides every item of its kind on a command.
// (1) While an item is carried, rolls are ignored entirely.
// (2) Hiding every item leaves the carried item's source in view.

#include <cstdint>
#include <optional>

#include "core/Rect.h"
#include "runtime/RuntimeObject.h"

class RollEvent;

class GadgetPanel : public RuntimeObject {
public:
    // A nonzero owner value switches the roll handling off.
    GadgetPanel(const Rect& bounds, int32_t ownerValue) : fBounds(bounds), fOwnerValue(ownerValue) {}
    ~GadgetPanel() override = default;

    // Tells the roll target when the pointer crosses the area's edge.
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    // Shows (nonzero value) or hides (0) every live item of the panel's kind.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;

    // The runtime kind of the items the panel presents.
    virtual int32_t ItemKind() const = 0;
    virtual Rect Area() const { return fBounds; }
    std::optional<Rect> HitArea() const override { return Area(); }
    // The item told of rolls into and out of the area; null for none.
    virtual RuntimeObject* RollTarget() = 0;

    void SetBounds(const Rect& rect) { fBounds = rect; }
    int32_t OwnerValue() const { return fOwnerValue; }
    // The owner value as the pinned flag of a bar: a pinned bar keeps its
    // state across rolls.
    int32_t IsPinned() const { return fOwnerValue; }
    void SetPinned(int32_t pinned) { fOwnerValue = pinned; }
    // Whether the roll crosses the area's edge: rolling out to a point
    // outside it, or rolling in from one outside it; never with a nonzero
    // owner value.
    bool RollCrossesArea(const RollEvent& roll) const;

private:
    Rect fBounds;
    int32_t fOwnerValue;
};
