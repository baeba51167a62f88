#pragma once

// The flashlight panel: plays the registered beam picture over the view and
// shades the beam or the whole picture by the flashlight's properties and the
// player's flashlight preferences; and the flashlight's three properties.
// (1) Every refresh makes the picture again from the element's untouched
//     picture (the panel's kept picture), so scaling and shading never pile
//     up.
// (2) The panel owns at most one shade effect: a new one frees the one
//     before, and the layer entry that showed the old one shows the new one.

#include <cstdint>
#include <memory>

#include "media/Graphic.h"
#include "runtime/ScreenPanel.h"

class FlashlightPanel : public ScreenPanel {
public:
    FlashlightPanel();
    ~FlashlightPanel() override;

    // Pauses the caption texts and asks for the panel to be shown.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Lets the caption texts type again.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    // Ends the media and frees the shade effect.
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    // Refreshes as a screen panel does, then shows or hides the panel in the
    // panel layer by the command's value.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    // The hit test never takes the panel.
    int32_t HitMode() const override { return 3; }
    int32_t Refresh() override;
    int32_t PanelAsset() const override;

    // The stage at (0, 0), drawn through the shade effect unless the beam
    // mode is set.
    void AddToLayer(ElementList& layer) override;
    void RemoveFromLayer(ElementList& layer) override;

    // The element's untouched picture scaled by the Flashlight Beam
    // preference and the lamp; unscaled for a preference without a factor.
    void ScalePicture(FillElement& element);
    // Darkens the picture by grey (a black fill blended in at that weight):
    // ShadeBeam only the pixels the beam covers (all but the fill's
    // transparent colour), ShadePicture every pixel of the frame.
    static void ShadeBeam(FillElement& element, uint8_t grey);
    static void ShadePicture(FillElement& element, uint8_t grey);

    // The shade level of a Flashlight Brightness preference and a shade.
    static int32_t ShadeLevel(char brightness, int32_t shade);
    // The scale factor of a Flashlight Beam preference with the lamp on (1)
    // or off (0); 1 for none.
    static double BeamFactor(char beam, int32_t lampOn);
    // The grey of the shade effect for a shade level.
    static uint8_t EffectGrey(int32_t level);

    Graphic* ShadeEffect() const { return fShadeEffect.get(); }

private:
    void SetShadeEffect(std::unique_ptr<Graphic> effect);

    std::unique_ptr<Graphic> fShadeEffect;
    // The layer that shows the stage; null while the panel is not in one.
    ElementList* fLayer = nullptr;
};

// The flashlight's properties: beam mode (1 or 0), lamp on (1 or 0), shade
// (0, 1 or 2); all 0 at program start.
struct FlashlightProps {
    int32_t fBeamMode = 0;
    int32_t fLampOn = 0;
    int32_t fShade = 0;
};

// Stores the properties; while the flashlight is the held inventory item,
// selects it again so that it is drawn with them.
void SetFlashlightProps(int32_t beamMode, int32_t lampOn, int32_t shade, EventQueue& queue);
void GetFlashlightProps(int32_t* beamMode, int32_t* lampOn, int32_t* shade);
// The body of the SetFLightProps callout: mode 2 sets the beam mode, lamp
// 'O' the lamp, shade 'B' gives 0, 'D' 2 and any other 1.
void SetFLightProps(int32_t mode, char lamp, char shade, EventQueue& queue);
