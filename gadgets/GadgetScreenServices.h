#pragma once

// What the gadget screens do for the icons and the inventory: on top of what
// the runtime answers itself, the conversation box and the evidence kit close
// when an icon is picked up.

#include "runtime/GadgetServices.h"

class GadgetScreenServices : public GadgetServices {
public:
    // Installs itself for as long as it lives; the services installed before
    // come back when it goes, unless others were installed over it.
    GadgetScreenServices();
    ~GadgetScreenServices() override;

    void CloseConversationBox(EventQueue& queue) override;
    // The kit hides when shown, then ends.
    void CloseEvidenceKit(RuntimeObject& kit, EventQueue& queue) override;

private:
    GadgetServices* fPrevious = nullptr;
};
