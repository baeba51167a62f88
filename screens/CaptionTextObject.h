#pragma once

// One string of the typing captions on the screen (kind 36): a text object
// that shows itself once activated, unless the interface is busy; then it
// stays hidden and the caption steps back, so that its next tick brings the
// same string again.

#include "runtime/TextObject.h"

class CaptionTextObject : public TextObject {
public:
    CaptionTextObject() = default;

    int32_t GetKind() const override { return kCaptionTextObjectKind; }
    // Asks for its own show-state 1.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    // A hide always reaches the screen; a show only while the interface is
    // quiet. The value the object holds already changes nothing.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
};
