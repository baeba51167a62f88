#pragma once

// The title object: the live presence (kind 0) of the open game's title, so
// that the title's own triggers take part in the script events like those of
// any other triggered object. The game flow makes one when a game opens.
// (1) Only its activation, deactivation, click and rolls fire the title's
//     triggers; a double-click, a move, a key, a drop or a timer's expiry
//     reaching it does what it does for any plain object, so the title's
//     triggers of those events never fire.

#include "runtime/RuntimeObject.h"

class KVTitle;

class TitleObject : public TriggeredObject {
public:
    // Without a title: no definition, so it fires nothing.
    TitleObject() = default;
    // Binds the title with its trigger list; null binds nothing.
    explicit TitleObject(KVTitle* title);

    int32_t GetKind() const override { return kTitleKind; }
    void OnDoubleClick(ScreenEvent& event, EventQueue& queue) override;
    void OnMouseMove(ScreenEvent& event, EventQueue& queue) override;
    void OnDrop(ScreenEvent& event, EventQueue& queue) override;
    void OnKeyPress(ScreenEvent& event, EventQueue& queue) override;
    void OnKeyPressAlt(ScreenEvent& event, EventQueue& queue) override;
    void OnTimerExpired(ScreenEvent& event, EventQueue& queue) override;
};
