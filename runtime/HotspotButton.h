#pragma once

// The hotspot button: the live presence (kind 29) of one hotspot of a playing
// action-scene movie, made when the hotspot comes into view and ended when it
// goes. A click turns the hotspot's number into an interface command.
// (1) It has no definition and no triggers: no script event fires for it.
// (2) Its area is the hotspot's rectangle in the view stage's coordinates;
//     its outline (that rectangle at the origin, in standard colour 6)
//     stands in the debug layer at the rectangle's corner moved by the view
//     stage's corner (20, 90) while the button is up and not suspended.
// (3) Most numbers answer a click only while the state overlay (a rectangle
//     object of hit mode 7) is up, that is while an inventory item is in use.

#include <cstdint>
#include <optional>
#include <vector>

#include "media/HotspotFile.h"
#include "media/ShapeElement.h"
#include "runtime/RuntimeObject.h"

// What a click on a hotspot runs: the interface command codes in order, and
// whether the state overlay's media starts again (without waiting) first.
struct HotspotClick {
    std::vector<int32_t> fCodes;
    bool fRestartOverlay = false;
    bool operator==(const HotspotClick&) const = default;
};

// The click of a hotspot number, with the state overlay up (open) or not and
// with the item-only inventory value (23) current or not.
HotspotClick HotspotClickFor(int32_t number, bool open, bool holdsItem);

// The cursor shown over a hotspot number for the current inventory value; 0
// when the number has none.
int32_t HotspotCursorFor(int32_t number, int32_t inventoryValue);

class HotspotButton : public RuntimeObject {
public:
    // The hit mode of the state overlay.
    static constexpr int32_t kOverlayMode = 7;
    // The current inventory value that opens the item-only commands.
    static constexpr int32_t kItemValue = 23;
    // The current inventory value under which the button shows the
    // alternate system pointer.
    static constexpr int32_t kAlternatePointerValue = 9;

    explicit HotspotButton(const HotspotRecord& hotspot);
    // Asks for the pointer to be looked at again, with no target.
    ~HotspotButton() override;
    HotspotButton(const HotspotButton&) = delete;
    HotspotButton& operator=(const HotspotButton&) = delete;

    int32_t GetKind() const override { return kHotspotButtonKind; }
    // The root's activation, then asks for its own show-state 1.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // The root's deactivation, then takes the outline down.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    // Runs the command the hotspot's number maps to.
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    // Unless an item is carried, asks for its own pointer update.
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    int32_t SetSuspended(ScreenEvent& event, EventQueue& queue) override;
    // Shows (event value nonzero) or hides the pointer of the hotspot.
    void OnPointTarget(ScreenEvent& event, EventQueue& queue) override;
    // Puts the outline up (nonzero) or takes it down (0).
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    std::optional<Rect> HitArea() const override { return fHotspot.ToRect(); }

    const HotspotRecord& Hotspot() const { return fHotspot; }
    ShapeElement& Outline() { return fOutline; }
    ::Point OutlinePosition() const { return fOffset; }

private:
    void ShowOutline(bool show, const ::Point& position);

    HotspotRecord fHotspot;
    ShapeElement fOutline;
    ::Point fOffset;
};
