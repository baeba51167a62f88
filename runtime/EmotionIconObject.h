#pragma once

// The live object (kind 15) of one emotion icon: the row the player answers
// with in a conversation. Picking one fires its click triggers and closes the
// whole row; an icon that goes away is disabled in the enabled table so that
// it is not offered again.

#include <cstdint>

#include "runtime/IconObject.h"

class KVEmotionIcon;

class EmotionIconObject : public IconObject {
public:
    explicit EmotionIconObject(KVEmotionIcon* definition);

    int32_t GetKind() const override { return kEmotionIconKind; }
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    // Arial at 12 points.
    Font GetLabelFont() override;
};

// Makes and attaches the object of the stored emotion icon of that id, unless
// a live emotion icon already stands for it or no such icon is stored.
void PreloadEmotionIcon(int32_t iconId, EventQueue& queue);
