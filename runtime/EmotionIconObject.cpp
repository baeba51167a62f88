// The emotion icon: disabled when it goes, every emotion icon closed by a
// click on one, and the preloading of one icon's object.
#include "runtime/EmotionIconObject.h"

#include "content/GameDatabase.h"
#include "content/KVIcons.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

EmotionIconObject::EmotionIconObject(KVEmotionIcon* definition) : IconObject(definition) {}

void EmotionIconObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    // The call names TriggeredObject directly, so IconObject's own handling, if it has one, does
    // not run here. The table entry is disabled after that.
    TriggeredObject::OnDeactivate(event, queue);
    DisableEnabledEntry();
}

void EmotionIconObject::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    IconObject::OnMouseClick(event, queue);
    CloseLiveIconsOfKind(queue);
}

void EmotionIconObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    IconObject::OnCommand(event, queue);
    // The event's value goes on unchanged to the screen manager; without one, the base handling is
    // all that happens.
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowKind15Item(*this, event.Value());
}

Font EmotionIconObject::GetLabelFont() { return IconLabelFont(12); }

// Attaches the object without a show command, so it waits unseen. While its state is 0,
// EnableEmotionIcon shows this object instead of making a second one.
void PreloadEmotionIcon(int32_t iconId, EventQueue& queue)
{
    if (RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects) {
        for (RuntimeObject* icon : table->Snapshot(kEmotionIconKind)) {
            // Objects without a definition are skipped before their id is compared.
            if (icon->GetDefinition() != nullptr && icon->GetObjectId() == iconId) return;
        }
    }
    const ObjectRef<KVEmotionIcon> definition = FindContent<KVEmotionIcon>(iconId);
    if (definition.Get() == nullptr) return;
    queue.PostAttach(new EmotionIconObject(definition.Get()));
}
