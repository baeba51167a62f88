// The small callout bodies: random draws, the icon sweep, the e-mail header
// scroll, the scrolling text window's end and the e-mail opening adapter.
#include "runtime/SmallCalloutBodies.h"

#include "content/KVVariable.h"
#include "core/RandomGenerator.h"
#include "runtime/CalloutServices.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"

// Carries out small script callouts, either by changing an integer variable or by acting on screen
// objects and services through the event queue. The variable callouts share one path: copy the
// integer, let a draw or a service change the copy, and write it back only when it differs. The
// object table and the services are fetched from the current context at each call, and a missing
// one turns the callout into a no-op.
void RandomUpTo(int32_t& out, int32_t high) { out = RandomGenerator(0, high).Next(); }

void RandomInRange(int32_t& out, int32_t low, int32_t high) { out = RandomGenerator(low, high).Next(); }

void RandGenAssign(KVVariable* variable, int32_t high, KVAction*)
{
    if (variable == nullptr) return;
    int32_t value = variable->GetInteger();
    RandomUpTo(value, high);
    if (value != variable->GetInteger()) variable->SetInteger(value);
}

void RandGenRangeAssign(KVVariable* variable, int32_t low, int32_t high, KVAction*)
{
    if (variable == nullptr) return;
    int32_t value = variable->GetInteger();
    RandomInRange(value, low, high);
    if (value != variable->GetInteger()) variable->SetInteger(value);
}

void RandGenFor(KVVariable* variable, int32_t high, KVAction* action) { RandGenAssign(variable, high, action); }

void RandGenRangeFor(KVVariable* variable, int32_t low, int32_t high, KVAction* action)
{
    RandGenRangeAssign(variable, low, high, action);
}

void NukeAllIcons(EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    // Kind 14 stands in the list twice, so RefreshItemList has to cope with a kind it has already
    // handled in the same sweep.
    for (const int32_t kind : kNukedKinds) RefreshItemList(*table, kind, queue);
}

void ScrollHeadersBody(int32_t direction, EventQueue& queue, KVAction*)
{
    // The service may be unset, so it is tested before the call; the direction code is passed on
    // unchecked.
    if (const auto& scroll = CurrentCalloutServices().fScrollEmailHeaders) scroll(direction, queue);
}

void ScrollTextKill(EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    RuntimeObject* const window = table->FirstOfKind32();
    if (window == nullptr) return;
    // Posted ahead of the detaches, so that a queue working in posting order gives the window its
    // state change first.
    if (window->GetState() != 0) queue.PostShowState(0, window);
    queue.PostDetach(window);
    queue.PostDetach(window);
}

void UpdateIntegerVariable(int32_t parameter, KVVariable* variable, EventQueue& queue, KVAction*)
{
    if (variable == nullptr) return;
    int32_t value = variable->GetInteger();
    // The service works on the local copy; when it is unset the copy stays equal and no write
    // follows.
    if (const auto& open = CurrentCalloutServices().fInitEmailRead) open(value, parameter, queue);
    if (value != variable->GetInteger()) variable->SetInteger(value);
}
