// The action runner: activated, it ends itself through the queue.
#include "runtime/ActionRunner.h"

#include "screens/EventQueue.h"

void ActionRunner::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnActivate(event, queue);
    queue.PostDetach(this);
}
