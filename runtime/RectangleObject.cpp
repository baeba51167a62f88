// The rectangle object's deactivation and the restart of a panel's media.
#include "runtime/RectangleObject.h"

#include "core/Milliseconds.h"
#include "media/DisplayElement.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RuntimeContext.h"
#include "screens/ScreenManager.h"

namespace {
// How long each turn of a waited-for panel media lasts on the host's clock.
constexpr uint32_t kPanelMediaTurnMilliseconds = 10;
}  // namespace

void RectangleObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnDeactivate(event, queue);
    if (CurrentInventoryVariable() == nullptr) return;
    if (fHandValue && GetCurrentInventoryValue() != *fHandValue) return;
    SetCurrentInventoryValue(CachedInventoryValue());
}

void StopPanelMedia(RuntimeObject* panel, int32_t noWait)
{
    DisplayElement* const media = panel != nullptr ? panel->MediaElement() : nullptr;
    if (media == nullptr) return;
    media->Stop();
    media->GoToStart();
    media->Play(1);
    // A looping media never ends: it plays on without a wait.
    if (noWait != 0 || media->IsLooping()) return;
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    // The host's wait moves the clock between turns, so a movie reaches its
    // end on a headless host as it does on a screen. Media that stops playing
    // without calling itself done (a picture, a sound that failed to start)
    // ends the wait as well, and so does a wait that could not move time or
    // a request to end the program.
    while (!media->IsDone() && media->IsPlaying()) {
        media->Task(Milliseconds(0));
        if (screen == nullptr) break;
        screen->RedrawAll();
        if (!screen->Hooks().fWait || !screen->Hooks().fWait(kPanelMediaTurnMilliseconds)) break;
    }
}
