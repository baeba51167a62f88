#pragma once

// The base of the player's icons: the items the strips of the screen line up
// (idea, action, emotion, inventory and evidence icons), which a carried item
// can be picked up from and handed back to. The icon's element, its hit
// rectangle and its label are what the screen manager places.

#include <cstdint>
#include <optional>

#include "core/Rect.h"
#include "runtime/RuntimeObject.h"

class TextElement;

class IconObject : public TriggeredObject {
public:
    IconObject() = default;
    ~IconObject() override = default;

    // Takes back the carried item's value when it was dropped on nothing.
    virtual void OnHeldDrop(int32_t /*itemValue*/, EventQueue& /*queue*/) {}

    // The text element of the icon's label (its rollover caption); null
    // without one.
    virtual TextElement* LabelText() { return nullptr; }
    // Where the strip of the icon's kind starts for this icon; none when the
    // strip keeps its own origin (an evidence icon of mode 1 answers one).
    virtual std::optional<Point> StripOrigin() const { return std::nullopt; }
    // The icon's own rectangle, whose size the hit rectangle takes when the
    // icon is placed: its element's bounds.
    virtual Rect ItemRect();

    // The hit rectangle, empty while the icon is not on the screen.
    std::optional<Rect> HitArea() const override { return fHitRect; }
    Rect HitRect() const { return fHitRect; }
    void SetHitRect(const Rect& rect) { fHitRect = rect; }

protected:
    Rect fHitRect;
};
