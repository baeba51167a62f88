// The installed gadget services and the ones that do nothing.
#include "runtime/GadgetServices.h"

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
