#pragma once

// The explorable area object: the live presence (kind 20) of one enabled
// explorable of the current view, a rectangle the player can examine.
// (1) Its outline (the explorable's rectangle at the origin, in standard
//     colour 3) stands in the screen manager's debug layer at the
//     rectangle's corner while the area is shown and not suspended.
// (2) While an item is in the player's hand, rolling over it fires nothing.
// (3) Over the area the pointer is the cursor its rectangle names, or, when
//     its click triggers test the state variable, the held icon's; while the
//     current inventory value is 9 it is the cursor object without cursor,
//     the system pointer taking its alternate shape.

#include <optional>

#include "core/Rect.h"
#include "media/ShapeElement.h"
#include "runtime/RuntimeObject.h"

class KVExplorable;

class ExplorableAreaObject : public TriggeredObject {
public:
    ExplorableAreaObject() = default;
    // Binds the explorable with its trigger list and takes its rectangle; null
    // binds nothing.
    explicit ExplorableAreaObject(KVExplorable* explorable);
    ~ExplorableAreaObject() override;
    ExplorableAreaObject(const ExplorableAreaObject&) = delete;
    ExplorableAreaObject& operator=(const ExplorableAreaObject&) = delete;

    int32_t GetKind() const override { return kExplorableAreaKind; }
    // Fires Object Activation, then asks for its own show-state 1.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Fires Object Deactivation, then takes the outline down.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    int32_t SetSuspended(ScreenEvent& event, EventQueue& queue) override;
    // Shows (event value nonzero) or hides the pointer of (3).
    void OnPointTarget(ScreenEvent& event, EventQueue& queue) override;
    // Puts the outline up (nonzero) or takes it down (0).
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    // The explorable's rectangle; none without a definition.
    std::optional<Rect> HitArea() const override;

    KVExplorable* Explorable() const;
    ShapeElement& Outline() { return fOutline; }
    ::Point OutlinePosition() const { return fPosition; }

private:
    void ShowOutline(bool show);

    ShapeElement fOutline;
    ::Point fPosition;
};
