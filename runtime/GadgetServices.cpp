// The installed gadget services and the ones that do nothing.
#include "runtime/GadgetServices.h"

#include "content/KVCharView.h"
#include "runtime/CharacterObject.h"
#include "runtime/ConversationBox.h"
#include "runtime/EvidenceKit.h"
#include "runtime/GadgetPanel.h"
#include "runtime/Inventory.h"

namespace {

// Callers always reach a usable service object: the installed one, or this default when none is
// installed. The default is the base class itself, so its methods forward to the free functions
// and static methods of the characters, the inventory and the evidence kit. Installed services
// override what they need and inherit the rest.
GadgetServices gNoGadgetServices;
GadgetServices* gInstalledGadgetServices = nullptr;

}  // namespace

GadgetServices& CurrentGadgetServices()
{
    return gInstalledGadgetServices != nullptr ? *gInstalledGadgetServices : gNoGadgetServices;
}

GadgetServices* InstallGadgetServices(GadgetServices* services)
{
    GadgetServices* const previous = gInstalledGadgetServices;
    gInstalledGadgetServices = services;
    // Handing this back to a later call restores the services that were replaced.
    return previous;
}

// The leading colons pick the free function; without them the method would call itself without
// end.
RuntimeObject* GadgetServices::FindCharacterOfBox(RuntimeObject& box) { return ::FindCharacterOfBox(box); }

bool GadgetServices::AcceptsIcon(RuntimeObject& character, RuntimeObject& icon)
{
    return ::AcceptsIcon(character, icon);
}

void GadgetServices::GiveIdeaIcon(RuntimeObject& character, RuntimeObject& icon, EventQueue& queue)
{
    ::GiveIdeaIcon(character, icon, queue);
}

void GadgetServices::StartConversation(RuntimeObject& character, EventQueue& queue)
{
    // An object of another class starts nothing.
    if (auto* const live = dynamic_cast<CharacterObject*>(&character)) ::StartConversation(*live, queue);
}

void GadgetServices::ShowIdeaIcons(EventQueue& queue, RuntimeObject& character)
{
    if (const auto* const charView = dynamic_cast<const KVCharView*>(character.GetDefinition())) {
        ::ShowIdeaIcons(queue, *charView);
    }
}

void GadgetServices::ReturnHeldObject(RuntimeObject& inventory, EventQueue& queue)
{
    // The cast gives null for an object that is not a gadget panel, and that null is passed on.
    Inventory::ReturnHeldObject(dynamic_cast<GadgetPanel*>(&inventory), queue);
}

void GadgetServices::ShowHeldObjects(RuntimeObject& /*inventory*/, bool shown, EventQueue& queue)
{
    ::ShowHeldObjects(shown, queue);
}

void GadgetServices::ShowEvidenceDetail(bool shown, const Rect& rect, EventQueue& queue)
{
    EvidenceKit::ShowDetail(shown ? 1 : 0, rect, queue);
}

void GadgetServices::SelectInv(int32_t iconId, EventQueue& queue, int32_t /*flag*/) { Inventory::Select(iconId, queue); }
