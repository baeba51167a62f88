#pragma once

// The smallest panel that runs one asset's media while it is shown, and the
// gadget overlay laid over the view while a view gadget is switched on: it
// plays the overlay asset in the panel layer and keeps the caption texts
// paused while it is up.

#include <cstdint>

#include "runtime/PanelMedia.h"
#include "runtime/RectangleObject.h"
#include "screens/ScreenManager.h"

class AssetPanel : public RectangleObject {
public:
    AssetPanel() = default;
    ~AssetPanel() override = default;

    // Shows the panel and starts the asset's media.
    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    // Hides the panel and ends the running media.
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    DisplayElement* MediaElement() const override { return fMedia.Element(); }

    // The object id of the asset to play.
    virtual int32_t PanelAsset() const = 0;
    // The running media's element when it is a picture; null otherwise.
    FillElement* PlayerElement() const { return fMedia.PictureElement(); }
    ClipObject* RunningMedia() const { return fMedia.Get(); }

private:
    PanelMedia fMedia;
};

class GadgetOverlayPanel : public AssetPanel, public PanelLayerMember {
public:
    GadgetOverlayPanel() = default;
    ~GadgetOverlayPanel() override = default;

    // Pauses the caption texts, then activates.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Deactivates, then lets the caption texts type again.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    // A panel still on the screen leaves it before its media ends.
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    // Shows or hides the panel over the colour backdrop by the command's value.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    int32_t HitMode() const override { return 4; }
    // The overlay asset id.
    int32_t PanelAsset() const override;

    // The picture at the view band's top-left corner; nothing without one.
    void AddToLayer(ElementList& layer) override { AddToPanel(layer); }
    void RemoveFromLayer(ElementList& layer) override { RemoveFromPanel(layer); }
    void AddToPanel(ElementList& panel);
    void RemoveFromPanel(ElementList& panel);
};

// Stores the asset the overlay panels play (the RefNVisionAss callout's
// body); it holds until the next call.
void SetOverlayAssetId(int32_t assetId);
