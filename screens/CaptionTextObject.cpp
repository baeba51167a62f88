// The caption text object: a caption string that waits for a quiet interface.

#include "screens/CaptionTextObject.h"

#include "runtime/CaptionText.h"
#include "runtime/RuntimeContext.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

void CaptionTextObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnActivate(event, queue);
    // A posted request rather than a direct show, so that OnCommand can still turn it down when
    // the interface is busy.
    queue.PostShowState(1, this);
}

void CaptionTextObject::OnDeactivate(ScreenEvent& event, EventQueue& queue) { RuntimeObject::OnDeactivate(event, queue); }

void CaptionTextObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    const int32_t value = event.Value();
    if (value == GetState()) return;
    if (value == 0 || IsInterfaceQuiet()) {
        RuntimeObject::OnCommand(event, queue);
        if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowTextObject(*this, value);
        return;
    }
    // A refused show reaches neither the base class nor the screen manager, so nothing here
    // changes the state, and the next show is not taken for a repeat.
    if (CaptionText* const caption = CurrentRuntimeContext().fCaptionText) caption->StepBack();
}
