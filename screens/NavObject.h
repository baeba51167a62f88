#pragma once

// Navigation links: the live presence (kind 5) of one enabled navigation link
// of the current view, whose click moves the player to the link's
// destination, and the arrow keys that pick a link or an explorable area by
// the direction its cursor shows, with the beep when none fits.
// (1) A click never leaves the node: a destination in another node, or one
//     whose view, view point, location or node is missing or disabled,
//     moves nothing (the click's triggers still fire).
// (2) Only the levels whose content changes are ended and made anew; the new
//     view comes with the transition its link's cursor gives.
// (3) The outline (the hotspot's rectangle at the origin) stands in the
//     screen manager's debug layer at the rectangle's corner while the link
//     is shown and not suspended.

#include <cstdint>
#include <optional>

#include "core/Rect.h"
#include "media/ShapeElement.h"
#include "runtime/RuntimeObject.h"

class EventQueue;
class KVNav;

class NavObject : public TriggeredObject {
public:
    // The cursors that show the four directions, in the order of the arrow
    // keys' directions: left, right, up, down.
    static constexpr int32_t kDirectionCursors[4] = {284, 285, 286, 287};

    // Binds the link with its trigger list and takes its hotspot's rectangle
    // and cursor; null binds nothing.
    explicit NavObject(KVNav* nav);
    ~NavObject() override;
    NavObject(const NavObject&) = delete;
    NavObject& operator=(const NavObject&) = delete;

    int32_t GetKind() const override { return kNavKind; }
    // Fires Object Activation, then asks for its own show-state 1.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Fires Object Deactivation, then takes the outline down.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    // Fires the click's triggers, then moves to the destination (1, 2).
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    // Nothing while an item is in the player's hand.
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    int32_t SetSuspended(ScreenEvent& event, EventQueue& queue) override;
    // Shows (event value nonzero) or hides the hotspot's cursor object.
    void OnPointTarget(ScreenEvent& event, EventQueue& queue) override;
    // Puts the outline up (nonzero) or takes it down (0).
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    // The hotspot's rectangle; none without a hotspot.
    std::optional<Rect> HitArea() const override { return fArea; }

    KVNav* Nav() const;
    // The cursor the hotspot names; 0 without a hotspot.
    int32_t CursorId() const { return fCursorId; }
    ShapeElement& Outline() { return fOutline; }
    ::Point OutlinePosition() const { return fPosition; }

private:
    void ShowOutline(bool show);

    ShapeElement fOutline;
    ::Point fPosition;
    std::optional<Rect> fArea;
    int32_t fCursorId = 0;
};

// The view transition a link's cursor gives: 1 and 2 push the new view in
// from either side, 3 opens it from the click, any other cursor none (0).
int32_t NavTransitionFor(int32_t cursorId);

// The arrow keys: direction 0 left, 1 right, 2 up, 3 down. Clicks the enabled
// explorable area or, when none fits, the enabled link whose cursor shows the
// direction, the best placed for it; beeps when none fits or a rectangle
// object takes every click.
void NavigateByKey(int32_t direction, EventQueue& queue);
// Whether an interface layout other than the three that leave the arrow keys
// alone is up, or more than one layout is.
bool KeyNavigationBlocked();

// Plays the registered beep once, retiring a player still playing it.
void PlayNavBeep(EventQueue& queue);
// Ends the registered beep's media object and lets go of it.
void StopNavBeep(EventQueue& queue);
