// The title object: its binding to the title and the title's trigger list.
#include "runtime/TitleObject.h"

#include "content/KVTitle.h"

// Binds the open title's definition and trigger list to a live object, and sends six of its events
// past the trigger-firing base TriggeredObject straight to RuntimeObject, while events not
// overridden here keep the TriggeredObject handling.
TitleObject::TitleObject(KVTitle* title)
{
    if (title != nullptr) SetDefinition(title, static_cast<int32_t>(title->GetTriggerListId()));
}

// Calling TriggeredObject here instead would let the title's triggers fire.
void TitleObject::OnDoubleClick(ScreenEvent& event, EventQueue& queue) { RuntimeObject::OnDoubleClick(event, queue); }

void TitleObject::OnMouseMove(ScreenEvent& event, EventQueue& queue) { RuntimeObject::OnMouseMove(event, queue); }

void TitleObject::OnDrop(ScreenEvent& event, EventQueue& queue) { RuntimeObject::OnDrop(event, queue); }

void TitleObject::OnKeyPress(ScreenEvent& event, EventQueue& queue) { RuntimeObject::OnKeyPress(event, queue); }

void TitleObject::OnKeyPressAlt(ScreenEvent& event, EventQueue& queue) { RuntimeObject::OnKeyPressAlt(event, queue); }

void TitleObject::OnTimerExpired(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnTimerExpired(event, queue);
}
