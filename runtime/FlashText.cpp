// The flashed text: shown once by the screen manager, then detached.

#include "runtime/FlashText.h"

#include "runtime/RuntimeContext.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

// Activation only posts show-state 1 to the object itself; the flash happens later, when that
// command arrives, and ends with a posted detach.
void FlashText::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnActivate(event, queue);
    queue.PostShowState(1, this);
}

void FlashText::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->FlashElement(*this, event.Value());
    // Posted outside the screen test, so the object goes even without a screen manager.
    queue.PostDetach(this);
}

void FlashText::SetFlashDisplayWord(int32_t word)
{
    fText.SetShadow(word);
    fText.Invalidate();
}
