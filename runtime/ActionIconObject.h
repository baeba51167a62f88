#pragma once

// The live object (kind 14) of one action icon: one of the action choices
// offered to the player. Its activation shows it in the action strip, its
// deactivation records the icon as disabled in the enabled table, and a click
// takes every action icon off the screen.

#include <cstdint>

#include "runtime/IconObject.h"

class KVActionIcon;

class ActionIconObject : public IconObject {
public:
    explicit ActionIconObject(KVActionIcon* definition);

    int32_t GetKind() const override { return kActionIconKind; }
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    // Arial at 12 points.
    Font GetLabelFont() override;

    // The definition as the action icon it is; null without one.
    KVActionIcon* Definition() const;
};
