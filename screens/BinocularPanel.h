#pragma once

// The binocular panel and the special-view switch. Looking through the
// binoculars either shows the registered binoculars asset over the view band
// or, for a view with a close-up twin, switches the view itself to its twin;
// the special-view variable tells which.
// (1) SpecialViewSwitch answers true exactly for the values of its table;
//     the result code is 1 for a view that only shows plainly, 2 for one that
//     switches (or shows nothing), 0 for any other value.
// (2) A switch acts on the first live view object (a view's twin asset) or
//     on the live player of the paired asset; without one it does nothing.
// (3) The panel scales its picture from the picture the element first had,
//     never from an earlier scaled copy, and owns at most one effect.

#include <cstdint>
#include <memory>

#include "runtime/ScreenPanel.h"

class EventQueue;
class GraphicBase;

class BinocularPanel : public ScreenPanel {
public:
    // 0: the binoculars' picture over the view, through an effect; 1: the
    // panel's stage as it is; 2: the view itself was switched, the panel
    // shows nothing.
    enum Style : int32_t { kOverlay = 0, kPlain = 1, kSwitched = 2 };
    static inline const Rect kBounds{0, 90, 640, 330};
    // The special-view value that takes the panel out of the hit test.
    static constexpr int32_t kUnhitView = 7878;

    explicit BinocularPanel(int32_t style);
    ~BinocularPanel() override;

    // Stops the typing of both caption texts while the panel is up.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Switches a special view back down and lets the caption texts type again.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    // A switched panel only takes the shown state; the others start and end
    // their media as screen panels do.
    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    // Shows (nonzero) or hides (0) the panel over the view; an overlay panel
    // makes its effect at the first show and is not shown before it can.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    int32_t HitMode() const override { return 1; }
    std::optional<Rect> HitArea() const override;
    int32_t Refresh() override;
    int32_t PanelAsset() const override;

    // The backdrop behind the view while the panel shows: standard colour 18,
    // none for a switched view.
    Paint PatternPaint() const override;
    void AddToLayer(ElementList& layer) override;
    void RemoveFromLayer(ElementList& layer) override;

    GraphicBase* GetEffect() const { return fEffect.get(); }
    int32_t Style() const { return fStyle; }

private:
    // The active element's picture scaled by the Flashlight Beam preference.
    void ScalePicture(FillElement& element);

    int32_t fStyle;
    std::unique_ptr<GraphicBase> fEffect;
};

// What the binoculars do at the special-view value: switches upwards (to the
// close-up) or downwards (back) and answers whether the value is special,
// with the result code through resultCode when given (0 when not special).
bool SpecialViewSwitch(bool upwards, EventQueue& queue, int32_t* resultCode = nullptr);
