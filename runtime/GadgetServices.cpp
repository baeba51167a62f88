// The installed gadget services and the ones that do nothing.
#include "runtime/GadgetServices.h"

#include "runtime/CharacterObject.h"
#include "runtime/CharacterStubs.h"

namespace {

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
    return previous;
}

RuntimeObject* GadgetServices::FindCharacterOfBox(RuntimeObject& box) { return ::FindCharacterOfBox(box); }

bool GadgetServices::AcceptsIcon(RuntimeObject& character, RuntimeObject& icon)
{
    return ::AcceptsIcon(character, icon);
}

void GadgetServices::GiveIdeaIcon(RuntimeObject& character, RuntimeObject& icon, EventQueue& queue)
{
    ::GiveIdeaIcon(character, icon, queue);
}
