#pragma once

// The evidence kit's zoom panel (kind 37): an asset player that shows the
// frames of its media, copied into a stage of its own, at the panel's
// rectangle in the screen manager's timed layer, for as long as the frames
// last.
// (1) The stage lists the media element's frames and never owns them; it is
//     emptied before the panel lets go of the media, whose element deletes
//     them.
// (2) Each show that finds the stage still fills it afresh from the media's
//     frames, so a frame is never listed twice.
// (3) While the stage runs, the screen's redraw keeps it at its start.

#include <cstdint>
#include <optional>

#include "core/Rect.h"
#include "media/StageElement.h"
#include "runtime/AssetPlayerObject.h"

class ElementGroup;

class KitZoomPanel : public AssetPlayerObject {
public:
    // The asset and the player's construction values as AssetPlayerObject
    // takes them; area is where the panel shows.
    KitZoomPanel(KVAssetRef* asset, RuntimeObject* owner, int32_t loop, int32_t skip,
                 const std::optional<Point>& position, const Rect& area);
    ~KitZoomPanel() override;

    int32_t GetKind() const override { return kKitZoomPanelKind; }
    // The rewind: a running stage goes back to time 0.
    void Prepare() override;
    // The player's deactivation; the stage stops and leaves the screen.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    // The player's hide; the stage stops.
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    // The player's pause; a shown panel's stage steps one frame forward
    // (nonzero) or back (0).
    int32_t SetSuspended(ScreenEvent& event, EventQueue& queue) override;
    // Shows (nonzero) or hides the stage, filled from the media's frames
    // unless it runs already.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    // What the screen manager puts in the timed layer.
    DisplayElement* GetElementOwner() override { return &fStage; }
    // Whether the stage runs: a panel whose stage runs is paused around a
    // modal dialog.
    bool IsRunning() const override;

    StageElement& Element() { return fStage; }
    const Rect& Area() const { return fArea; }

private:
    // Fills the stage with the media's frames, each with its time and place,
    // at the panel's rectangle, disabled and to be redrawn.
    void FillStage();

    StageElement fStage{0, 1000};
    Rect fArea;
};

// The frame list the object's media shows: its media element when the media
// built a picture sequence, else null.
ElementGroup* GetShownElement(const AssetPlayerObject& player);
