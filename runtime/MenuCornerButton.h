#pragma once

// The menu corner button (kind 26): the strip at the top right of the game
// screen whose click pauses the live objects and brings up the main menu,
// marking that the game can be resumed; the keyboard opens the menu the same
// way through OpenMainMenu.

#include <optional>

#include "core/Rect.h"
#include "runtime/RuntimeObject.h"

class PointerEvent;

class MenuCornerButton : public RuntimeObject {
public:
    // The strip every corner button takes hits in.
    static const Rect kArea;
    static Rect Area() { return kArea; }

    int32_t GetKind() const override { return kMenuCornerButtonKind; }
    std::optional<Rect> HitArea() const override { return kArea; }
    // Opens the main menu at the click's point.
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    // The root's roll, then, unless an item is carried, a pointer update with
    // the enter flag for itself.
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    // The plain system pointer, and the cursor named "K" shown or hidden by
    // the event's value.
    void OnPointTarget(ScreenEvent& event, EventQueue& queue) override;
};

// The click body: returns the held object to the inventory, pauses every live
// object, marks the game resumable and posts the main menu (the live one, or
// a new one) between two pointer updates at the event's point.
void OpenMainMenuAt(RuntimeObject* button, const PointerEvent& event, EventQueue& queue);
// Deactivates the object groups but five and opens the main menu at the
// current pointer position.
void OpenMainMenu(RuntimeObject* button, EventQueue& queue);
