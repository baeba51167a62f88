#pragma once

// The state overlay: the rectangle over the view area (kind 24, hit mode 7)
// that stands while the gun is in the player's hand. While shown, an asset
// player of its own loops the gun's registered asset at the view area's
// corner; the overlay answers clicks at a few locations with a fixed sound
// and hands every click on to the live view.
// (1) The overlay draws nothing itself (its show value is only stored): its
//     player draws the asset. Hide ends the player; a player that something
//     else ended is let go of, never touched again.
// (2) The overlay only knows its player while the player is in the table,
//     so a player ended by another object leaves no dangling pointer.

#include <cstdint>

#include "runtime/RectangleObject.h"

class AssetPlayerObject;

class StateOverlay : public RectangleObject {
public:
    static constexpr int32_t kOverlayHitMode = 7;

    StateOverlay();
    ~StateOverlay() override;
    StateOverlay(const StateOverlay&) = delete;
    StateOverlay& operator=(const StateOverlay&) = delete;

    // The rectangle's deactivation, then the standard pointer again.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    // Asks for the pointer over the overlay to be brought up to date.
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    // The alternate pointer while the pointer is over the overlay; no drawn
    // pointer object.
    void OnPointTarget(ScreenEvent& event, EventQueue& queue) override;
    // Stores the show value.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    int32_t HitMode() const override { return kOverlayHitMode; }
    // The element of the player's media, or null.
    DisplayElement* MediaElement() const override;

    // The live player of the overlay's asset; null while none is live.
    AssetPlayerObject* Player() const;

private:
    AssetPlayerObject* fPlayer = nullptr;
};

// The asset that answers a click on the overlay at the location (the object
// id of the live location, 0 for none), with the current node and the view
// state as they are; 0 for none.
int32_t StateOverlayReactionAsset(int32_t locationId, int32_t currentNode, int32_t viewState);
