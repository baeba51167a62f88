#pragma once

// The state overlay: the rectangle over the view area (kind 24, hit mode 7)
// that stands while the player has an inventory item in use. It keeps the
// media of the asset the script registered for it running while shown,
// answers clicks at a few locations with a fixed sound, and hands every
// click on to the live view.
// (1) While shown the overlay holds one count of its media object, and from
//     its first nonzero show value one play request of it; Hide gives both
//     back and the destructor the count of one still held.
// (2) The overlay draws nothing itself: its show value is only stored.

#include <cstdint>

#include "runtime/RectangleObject.h"

class ClipObject;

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
    // Stores the show value; the first nonzero one asks the media to play.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    int32_t HitMode() const override { return kOverlayHitMode; }
    // The held media's element, or null.
    DisplayElement* MediaElement() const override;

    // The media object held while shown; null otherwise.
    ClipObject* Player() const { return fPlayer; }

private:
    // Gives back the play request and the count of the held media.
    void LetPlayerGo(ScreenEvent& event, EventQueue& queue);

    ClipObject* fPlayer = nullptr;
    // The held media was asked to play; undone when it is let go.
    bool fPlayRequested = false;
};

// The asset that answers a click on the overlay at the location (the object
// id of the live location, 0 for none), with the current node and the view
// state as they are; 0 for none.
int32_t StateOverlayReactionAsset(int32_t locationId, int32_t currentNode, int32_t viewState);
