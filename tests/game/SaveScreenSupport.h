#pragma once

// What the tests of the save and load screen share: a key pressed on the
// screen as its key-press trigger hands it over, and the emptying of a queue
// that no dispatcher worked.

#include "content/EventArgs.h"
#include "content/KVAction.h"
#include "content/KVTrigger.h"
#include "core/ObjectRef.h"
#include "game/SaveLoadScreen.h"
#include "runtime/RuntimeObject.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"

// The key goes to the screen as parameter 1 of the event of the action's
// trigger.
inline void PressScreenKey(SaveLoadScreen& screen, int32_t key, EventQueue& queue) {
    const EventParamRef argument(1);
    EventArgs args;
    args.Set(argument, key);
    const ObjectRef<KVTrigger> trigger(new KVTrigger(), kAdoptRef);
    trigger->SetEventArgs(args);
    const ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    action->SetTrigger(trigger.Get());
    screen.KeyPress(argument, action.Get(), queue);
    action->SetTrigger(nullptr);
}

// The objects posted for activation never became live: they are destroyed
// with their events.
inline void DestroyQueuedObjects(EventQueue& queue) {
    for (uint32_t i = 0; i < queue.Count(); ++i) {
        ScreenEvent* const event = queue.EventAt(static_cast<int32_t>(i));
        if (event != nullptr && event->GetKind() == kActivationEvent && event->GetTarget() != nullptr) {
            event->GetTarget()->Destroy();
        }
    }
    queue.DeleteAll();
}
