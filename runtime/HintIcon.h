#pragma once

// The hint icon (kind 34): the icon that greys while no hint is ready, runs
// the next hint on a click, or takes the player to the view its glow names.
// (1) The grey effect is the icon's runtime element, kept in the kind-34
//     layer; a request to take it away is refused while no hint is ready.
// (2) A command with a nonzero value applies the glow value again: a view to
//     go to keeps the icon glowing, a value of 0 takes the glow away.

#include <cstdint>

#include "runtime/IconObject.h"

class KVEvidenceIcon;
class SurfacePeer;

class HintIcon : public IconObject {
public:
    // Bound to the definition; null binds nothing.
    explicit HintIcon(KVEvidenceIcon* definition);
    ~HintIcon() override;

    int32_t GetKind() const override { return kHintIconKind; }
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    void OnElementEvent(ScreenEvent& event, EventQueue& queue) override;
    void OnHook23(ScreenEvent& event, EventQueue& queue) override;
    Font GetLabelFont() override;
    // The screen manager's kind-34 layer; null without a screen.
    SurfacePeer* GetElementLayer() override;

    // Whether the kind-34 layer holds the grey effect of this icon.
    bool EffectAttached();
};
