#pragma once

// A text shown on its own at a position of the screen (kind 35): it owns its
// text element, which the screen manager puts into its text layer.

#include "core/Rect.h"
#include "media/TextElement.h"
#include "runtime/RuntimeObject.h"

class TextObject : public RuntimeObject {
public:
    TextObject() = default;

    int32_t GetKind() const override { return kTextObjectKind; }
    // Cancels the caption's shown string and asks for its own show-state 1.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Shows (nonzero) or hides (0) the text.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;

    TextElement& Text() { return fText; }
    const TextElement& Text() const { return fText; }
    ::Point TextPosition() const { return fPosition; }
    void SetPosition(const ::Point& position) { fPosition = position; }

protected:
    TextElement fText;
    ::Point fPosition;
};

// The text element's frame at the object's position.
Rect TextObjectArea(const TextObject& object);
