#pragma once

// What the icons and the inventory ask of the gadget screens: the inventory
// panel (kind 17) taking back the icon in hand and showing its items, the
// evidence kit's detail and the conversation box closing. The gadget screens
// install their own; without one every service does nothing.

#include <cstdint>

#include "core/Rect.h"

class EventQueue;
class RuntimeObject;

class GadgetServices {
public:
    GadgetServices() = default;
    virtual ~GadgetServices() = default;
    GadgetServices(const GadgetServices&) = delete;
    GadgetServices& operator=(const GadgetServices&) = delete;

    // Takes the held icon back into the inventory panel's row.
    virtual void ReturnHeldObject(RuntimeObject& /*inventory*/, EventQueue& /*queue*/) {}
    // Shows (true) or hides every live inventory item.
    virtual void ShowHeldObjects(RuntimeObject& /*inventory*/, bool /*shown*/, EventQueue& /*queue*/) {}
    // Forgets the inventory panel's current item.
    virtual void ClearCurrentItem(RuntimeObject& /*inventory*/) {}
    // Shows (true) the evidence kit's detail over the rectangle, or hides it.
    virtual void ShowEvidenceDetail(bool /*shown*/, const Rect& /*rect*/, EventQueue& /*queue*/) {}
    // Closes the live conversation box, when one lives.
    virtual void CloseConversationBox(EventQueue& /*queue*/) {}
};

// The installed services, or ones that do nothing; never null.
GadgetServices& CurrentGadgetServices();
// Installs services (null puts the empty ones back) and answers the ones
// replaced. The caller keeps ownership.
GadgetServices* InstallGadgetServices(GadgetServices* services);
