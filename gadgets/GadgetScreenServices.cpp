// The gadget screens' services to the icons and the inventory.
#include "gadgets/GadgetScreenServices.h"

#include "runtime/ConversationBox.h"
#include "runtime/RuntimeObject.h"
#include "screens/EventQueue.h"

// Makes itself the current gadget services and remembers the ones it replaced, which the
// destructor puts back only while this object is still current. Closing the kit posts its hiding
// before its detaching.
GadgetScreenServices::GadgetScreenServices() : fPrevious(InstallGadgetServices(this)) {}

GadgetScreenServices::~GadgetScreenServices()
{
    if (&CurrentGadgetServices() == this) InstallGadgetServices(fPrevious);
}

void GadgetScreenServices::CloseConversationBox(EventQueue& queue) { ::CloseConversationBox(queue); }

void GadgetScreenServices::CloseEvidenceKit(RuntimeObject& kit, EventQueue& queue)
{
    if (kit.GetState() != 0) queue.PostShowState(0, &kit);
    queue.PostDetach(&kit);
}
