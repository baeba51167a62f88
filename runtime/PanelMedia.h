#pragma once

// The running media of a panel: the shared media object of the panel's asset,
// held with one count from the show that started it until the hide that ends
// it, or until the holder goes.
// (1) The holder makes one play request of the object it holds, which builds
//     the object's element, and undoes it when it ends the media; a new
//     request is made before the old one is undone, so that an object held
//     again keeps its element.

#include <cstdint>

class ClipObject;
class DisplayElement;
class ElementGroup;
class EventQueue;
class FillElement;
class ScreenEvent;

class PanelMedia {
public:
    PanelMedia() = default;
    ~PanelMedia();
    PanelMedia(const PanelMedia&) = delete;
    PanelMedia& operator=(const PanelMedia&) = delete;

    // Gets the media object of the asset (its show and activation posted),
    // asks it to play and holds it in place of the one held before; an asset
    // that cannot be played leaves none held.
    void Start(int32_t assetId, ScreenEvent& event, EventQueue& queue);
    // Undoes the play request, posts the held object's deactivation and hide
    // and lets it go; nothing when none is held.
    void End(ScreenEvent& event, EventQueue& queue);

    ClipObject* Get() const { return fMedia; }
    // The held object's element; null without one.
    DisplayElement* Element() const;
    // The held object's element when it was built as a picture; else null.
    FillElement* PictureElement() const;

private:
    ClipObject* fMedia = nullptr;
};

// Whether any element of the group is still playing; a panel's command
// leaves its stage alone while one is.
bool AnyElementPlaying(const ElementGroup& group);
