// The action runner: activated, it ends itself through the queue.
#include "runtime/ActionRunner.h"

#include "runtime/RuntimeContext.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"

void ActionRunner::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnActivate(event, queue);
    EnabledTable* const table = CurrentRuntimeContext().fEnabledTable;
    if (fEnableClass != 0 && table != nullptr) {
        if (EnabledEntry* const entry = table->FindEntry(fEnableClass, fEnableObject)) entry->SetEnabled(fEnable != 0);
    }
    queue.PostDetach(this);
}
