// The idea icon's strip, container and drop on a character.
#include "runtime/IdeaIconObject.h"

#include "content/KVIcons.h"
#include "runtime/GadgetServices.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

// Makes an icon its own holder, which is the condition IconObject::OnMouseClick sets for picking
// it up. A command first fills the icon's group and then places it in or takes it from the strip,
// and a drop either gives the idea to a character or brings the kind 7 box back.
IdeaIconObject::IdeaIconObject(KVIdeaIcon* definition) : IconObject(definition) { SetHolderLink(this); }

KVIdeaIcon* IdeaIconObject::GetIdea() const { return dynamic_cast<KVIdeaIcon*>(GetDefinition()); }

void IdeaIconObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    IconObject::OnCommand(event, queue);
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowKind12Item(*this, event.Value());
}

RuntimeObject* IdeaIconObject::GetContainer()
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr ? table->FirstOfKind13() : nullptr;
}

// The icon is hidden and detached on every drop, even when no box or character is found.
void IdeaIconObject::OnHeldDrop(int32_t moved, EventQueue& queue)
{
    queue.PostShowState(0, this);
    queue.PostDetach(this);
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    RuntimeObject* const box = table != nullptr ? table->FirstOfKind7() : nullptr;
    if (box == nullptr) return;
    GadgetServices& services = CurrentGadgetServices();
    RuntimeObject* const character = services.FindCharacterOfBox(*box);
    if (character == nullptr) return;
    // Only a drop with moved at 0 is offered to the character. Otherwise, or when the icon is
    // refused, a box hidden by the pick-up is shown again.
    if (moved == 0 && services.AcceptsIcon(*character, *this)) {
        services.GiveIdeaIcon(*character, *this, queue);
    } else if (box->GetState() == 0) {
        queue.PostShowState(1, box);
    }
}

// Only icons whose strip state differs from the flag are touched: with flag 1, an icon in state 0
// is shown and one in state 1 is skipped.
void SetIdeaIconsShown(int32_t flag)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    if (table == nullptr || screen == nullptr) return;
    for (RuntimeObject* object : table->Snapshot(kIdeaIconKind)) {
        auto* const icon = dynamic_cast<IconObject*>(object);
        // The strip state, not the activation's show: an icon taken out of
        // the strip for a movie is still shown and must come back.
        if (icon == nullptr || (icon->GetState() != 0) == (flag != 0)) continue;
        screen->ShowKind12Item(*icon, flag);
    }
}
