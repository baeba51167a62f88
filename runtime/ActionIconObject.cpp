// The action icon: shown when activated, disabled when it goes, and every
// action icon closed by a click on one.
#include "runtime/ActionIconObject.h"

#include "content/KVIcons.h"
#include "runtime/RuntimeContext.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

// Wraps the inherited icon handlers so that an icon's activation, end, click and show-state each
// add one step, passed on through the event queue, the enabled table or the screen manager.
ActionIconObject::ActionIconObject(KVActionIcon* definition) : IconObject(definition) {}

KVActionIcon* ActionIconObject::Definition() const { return dynamic_cast<KVActionIcon*>(GetDefinition()); }

void ActionIconObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    // Names TriggeredObject directly, so an activation step that IconObject might define is passed
    // over.
    TriggeredObject::OnActivate(event, queue);
    queue.PostShowState(1, this);
}

void ActionIconObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnDeactivate(event, queue);
    DisableEnabledEntry();
}

void ActionIconObject::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    IconObject::OnMouseClick(event, queue);
    CloseLiveIconsOfKind(queue);
}

void ActionIconObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    IconObject::OnCommand(event, queue);
    // The event's value is the show-state; without a screen manager it goes no further than the
    // inherited handler.
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowKind14Item(*this, event.Value());
}

Font ActionIconObject::GetLabelFont() { return IconLabelFont(12); }
