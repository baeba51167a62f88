#pragma once

// The bars that present the player's icons: the idea bar along the top (idea
// icons), the inventory bar along the bottom (inventory items) and the thin
// strip over the evidence kit's detail (evidence icons).
// (1) A pinned bar keeps its state when the pointer rolls across its edge.
// (2) The inventory bar is pinned while the Inventory preference is 'V' and
//     while the evidence kit's strip is open.

#include <cstdint>

#include "core/Rect.h"
#include "runtime/GadgetPanel.h"

class IdeaBar : public GadgetPanel {
public:
    static Rect Bounds() { return Rect(0, 12, 500, 80); }

    IdeaBar(const Rect& bounds, int32_t pinned) : GadgetPanel(bounds, pinned) {}
    int32_t GetKind() const override { return kUpperGadgetPanelKind; }
    // Shows or hides the idea icons, then takes the event's code as state.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    int32_t ItemKind() const override { return kIdeaIconKind; }
    RuntimeObject* RollTarget() override;
};

class InventoryBar : public GadgetPanel {
public:
    static Rect Bounds() { return Rect(0, 420, 640, 480); }

    InventoryBar(const Rect& bounds, int32_t pinned) : GadgetPanel(bounds, pinned) {}
    int32_t GetKind() const override { return kLowerGadgetPanelKind; }
    // Acts only while the inventory is active; a changed current-inventory
    // variable keeps the bar up on a roll out and returns the object in hand
    // on a roll in from outside.
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    // Shows every item, or hides every item but the one in hand; then takes
    // the event's code as state.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    int32_t ItemKind() const override { return kInventoryItemKind; }
    RuntimeObject* RollTarget() override;
};

class EvidenceKitPanel : public GadgetPanel {
public:
    // The strip two pixels high along the top edge of the kit's rectangle.
    static Rect StripOver(const Rect& kit) { return Rect(kit.left, kit.top - 2, kit.right, kit.top); }

    EvidenceKitPanel(const Rect& bounds, int32_t pinned) : GadgetPanel(bounds, pinned) {}
    int32_t GetKind() const override { return kEvidenceKitPanelKind; }
    // Leaving the strip closes the kit and brings the inventory back.
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    int32_t ItemKind() const override { return kEvidenceIconKind; }
    RuntimeObject* RollTarget() override;
    // Un-highlights the first inventory item whose hit rectangle's top lies
    // strictly inside the strip.
    void ReleaseItemHighlight();
};

// Makes the idea bar and the inventory bar (pinned by the Inventory
// preference 'V') and posts them as live objects.
void PostIconBars(EventQueue& queue);
// The first live inventory bar, or null.
GadgetPanel* LiveInventoryBar();
// Keeps the inventory presentation in force, 1 for the items in view ('V')
// and 0 otherwise, as the inventory bar's pinned flag; any other object is
// left alone.
void SetInventoryPresentation(RuntimeObject& object, int32_t value);
