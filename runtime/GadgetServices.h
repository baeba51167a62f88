#pragma once

// What the icons and the inventory ask of the gadget screens: the inventory
// panel (kind 17) taking back the icon in hand and showing its items, the
// evidence kit's detail and list closing, the conversation box closing and
// the character of a conversation box taking an idea icon, a character
// opening its conversation and showing its ideas. The gadget screens
// install their own; without one every service does nothing but the
// character's, which the characters in view answer.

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
    virtual void ReturnHeldObject(RuntimeObject& inventory, EventQueue& queue);
    // Shows (true) or hides every live inventory item.
    virtual void ShowHeldObjects(RuntimeObject& inventory, bool shown, EventQueue& queue);
    // Forgets the inventory panel's current item.
    virtual void ClearCurrentItem(RuntimeObject& /*inventory*/) {}
    // Shows (true) the evidence kit's detail over the rectangle, or hides it.
    virtual void ShowEvidenceDetail(bool shown, const Rect& rect, EventQueue& queue);
    // Closes the live conversation box, when one lives.
    virtual void CloseConversationBox(EventQueue& /*queue*/) {}
    // Closes the evidence kit's list object (kind 19).
    virtual void CloseEvidenceKit(RuntimeObject& /*kit*/, EventQueue& /*queue*/) {}
    // The character in view (kind 6) whose conversation list is the box's;
    // null for none.
    virtual RuntimeObject* FindCharacterOfBox(RuntimeObject& box);
    // Whether the character has an enabled idea for the icon's definition.
    virtual bool AcceptsIcon(RuntimeObject& character, RuntimeObject& icon);
    // Opens the character's conversation box.
    virtual void StartConversation(RuntimeObject& character, EventQueue& queue);
    // Makes and shows the idea icons the character takes.
    virtual void ShowIdeaIcons(EventQueue& queue, RuntimeObject& character);
    // Hands the idea icon to the character, which raises the idea.
    virtual void GiveIdeaIcon(RuntimeObject& character, RuntimeObject& icon, EventQueue& queue);
    // Selects the inventory icon of that id as the item in use (the SelectInv
    // callout's body), so that it is drawn afresh.
    virtual void SelectInv(int32_t iconId, EventQueue& queue, int32_t flag);
};

// The installed services, or ones that do nothing; never null.
GadgetServices& CurrentGadgetServices();
// Installs services (null puts the empty ones back) and answers the ones
// replaced. The caller keeps ownership.
GadgetServices* InstallGadgetServices(GadgetServices* services);
