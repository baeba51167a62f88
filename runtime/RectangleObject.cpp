// The rectangle object's deactivation and the restart of a panel's media.
#include "runtime/RectangleObject.h"

#include "core/Milliseconds.h"
#include "media/DisplayElement.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RuntimeContext.h"
#include "screens/ScreenManager.h"

void RectangleObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnDeactivate(event, queue);
    if (CurrentInventoryVariable() != nullptr) SetCurrentInventoryValue(CachedInventoryValue());
}

void StopPanelMedia(RuntimeObject* panel, int32_t noWait)
{
    DisplayElement* const media = panel != nullptr ? panel->MediaElement() : nullptr;
    if (media == nullptr) return;
    media->Stop();
    media->GoToStart();
    media->Play(1);
    if (noWait != 0) return;
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    while (!media->IsDone()) {
        media->Task(Milliseconds(0));
        if (screen != nullptr) screen->RedrawAll();
    }
}
