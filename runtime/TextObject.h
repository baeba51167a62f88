#pragma once

// The runtime objects that show one text element at a place on the screen:
// the text object (kind 35), which the screen manager puts into its text
// layer, and the flash text (kind 38), which the screen manager shows for a
// moment only, after which the object ends itself.
// (1) The object owns its text element; the element never outlives the
//     object in a layer.
// (2) A flash text never stays on the screen once its command event was
//     handled, whatever the event's value.

#include <cstdint>

#include "core/Rect.h"
#include "media/TextElement.h"
#include "runtime/RuntimeObject.h"

class TextObject : public RuntimeObject {
public:
    TextObject() = default;
    // A text still on the screen leaves its layer with the object.
    ~TextObject() override;

    int32_t GetKind() const override { return kTextObjectKind; }
    // Cancels the caption text and asks to be shown.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Shows or hides the text by the event's value.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    std::optional<Point> Position() const override { return fPosition; }
    // The hit test finds the object by its text's area (TextObjectArea).
    std::optional<Rect> HitArea() const override;

    TextElement& Text() { return fText; }
    const TextElement& Text() const { return fText; }
    // Where the text element's frame stands on the screen.
    Point TextPosition() const { return fPosition; }
    void SetTextPosition(const Point& position) { fPosition = position; }

private:
    TextElement fText;
    Point fPosition;
};

// The text's frame moved to the object's position; a text drawn with a
// shadow (its mode word 1) reaches one pixel further right and down.
Rect TextObjectArea(const TextObject& object);

class FlashText : public TextObject {
public:
    int32_t GetKind() const override { return kFlashTextKind; }
    // Asks for its flash; the caption text is left alone.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Flashes the text for a nonzero value, then ends itself.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
};
