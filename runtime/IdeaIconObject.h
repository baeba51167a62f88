#pragma once

// The runtime object of an idea icon the player has learnt (kind 12): shown
// in the idea strip of the conversation screen, picked up with a click and
// dropped on the character of the conversation box to raise the idea.
// (1) An idea icon always holds itself, so a click always picks it up.
// (2) Dropped, the icon leaves the screen; the character takes it only when
//     it was not dragged and the character knows the idea, otherwise the
//     conversation box comes back when it was hidden.

#include <cstdint>

#include "runtime/IconObject.h"

class KVIdeaIcon;

class IdeaIconObject : public IconObject {
public:
    explicit IdeaIconObject(KVIdeaIcon* definition);
    ~IdeaIconObject() override = default;

    int32_t GetKind() const override { return kIdeaIconKind; }
    // The icon's own steps, then the idea strip shows or hides it by the code.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    void OnHeldDrop(int32_t moved, EventQueue& queue) override;
    // The upper gadget panel (kind 13) that lists the idea icons; null
    // without one.
    RuntimeObject* GetContainer() override;

    KVIdeaIcon* GetIdea() const;
};

// Flag 1 puts every live idea icon that is not shown into the idea strip;
// flag 0 takes every shown one out of it.
void SetIdeaIconsShown(int32_t flag);
