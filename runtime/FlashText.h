#pragma once

// A text flashed on the screen for a moment (kind 38): its activation has the
// screen manager flash the text element, and then it detaches itself.

#include "runtime/TextObject.h"

class FlashText : public TextObject {
public:
    int32_t GetKind() const override { return kFlashTextKind; }
    // Asks for its own show-state 1; the caption is left alone.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Flashes the text for a nonzero value, then detaches in every case.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;

    void SetFlashDisplayWord(int32_t word);
    void SetFlashText(const String& text) { fText.SetText(text); }
};
