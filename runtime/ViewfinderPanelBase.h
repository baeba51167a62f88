#pragma once

// The base of a panel that shows its playing asset centred in a viewfinder
// frame over the view band: it starts the asset's media when shown, ends it
// when hidden, and on a command places the media's picture in its stage.

#include <cstdint>

#include "media/StageElement.h"
#include "runtime/PanelMedia.h"
#include "runtime/RectangleObject.h"

class ViewfinderPanelBase : public RectangleObject {
public:
    ViewfinderPanelBase() = default;
    ~ViewfinderPanelBase() override = default;

    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    // A nonzero command, while no element of the stage plays, puts the
    // media's picture into the stage, held to the view band and centred on
    // the picture's frame.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    DisplayElement* MediaElement() const override { return fMedia.Element(); }

    // The object id of the asset to play.
    virtual int32_t PanelAsset() const = 0;

    StageElement* Stage() { return &fStage; }
    ClipObject* RunningMedia() const { return fMedia.Get(); }

private:
    // Destroyed before the media is let go.
    PanelMedia fMedia;
    StageElement fStage{0, 1000};
};
