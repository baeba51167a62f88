// The root behaviour of every runtime object and the script events that
// triggered objects fire from their event operations.
#include "runtime/RuntimeObject.h"

#include "content/EnabledQuery.h"
#include "content/EventArgs.h"
#include "content/KVAction.h"
#include "content/KVTrigger.h"
#include "core/Paint.h"
#include "graphics/SurfacePeer.h"
#include "media/FillElement.h"
#include "objectdb/objects/Persist.h"
#include "runtime/CarriedItem.h"
#include "runtime/GameStateHolder.h"
#include "runtime/IconObject.h"
#include "runtime/PhoneLogic.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/Triggers.h"
#include "screens/EventQueue.h"

namespace {

// The script event codes the event operations fire.
enum ScriptEvent : int32_t {
    // These codes index a triggered object's trigger lists through Triggers(code), so a new code
    // must stay below kScriptEventCount, which is 12.
    kMouseClickScript = 0,
    kDoubleClickScript = 1,
    kMouseMoveScript = 2,
    kKeyPressScript = 3,
    kRollIntoScript = 4,
    kRollOutOfScript = 5,
    kDropScript = 6,
    kTimerExpirationScript = 7,
    kActivationScript = 8,
    kDeactivationScript = 9,
};

CarriedItem* LiveCarriedItem()
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    // The cast is unchecked: it relies on the table's list for kind 11 holding nothing but
    // CarriedItem objects. An empty list gives null, which callers read as nothing carried.
    return table != nullptr ? static_cast<CarriedItem*>(table->FirstOfKind11()) : nullptr;
}

// Whether the game state lets an activation of this kind fire its script
// event: mode 0 all, mode 2 only the view's own objects, others none.
bool ActivationFires(int32_t kind)
{
    const GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    if (holder == nullptr) return true;
    // The place source decides only while a saved game is put back (the
    // restore's marker in hand); in play, and before any game (the menu's
    // screens), every activation fires.
    if (holder->ObjectInHand() == nullptr) return true;
    switch (holder->GetPlaceSource()) {
    case 0:
        return true;
    // In mode 2 a navigation link (kind 5) fires, while a gadget panel (kind 13) stays silent.
    case 2:
        return kind == kViewPointKind || kind == kViewKind || kind == kNavKind || kind == kCharacterKind
               || kind == kExplorableAreaKind;
    default:
        return false;
    }
}

}  // namespace

void RuntimeObject::SetShown(bool flag, const Color& colour, EventQueue& queue)
{
    // Hiding only posts the event. The element stays in its holder until OnElementEvent handles it
    // and calls DropElement.
    if (!flag) {
        queue.PostElementEvent(1, this, nullptr);
        return;
    }
    DisplayElement** const holder = GetElementHolder();
    if (holder == nullptr) return;
    // An element already held is shown again as it is, and the colour is then ignored.
    if (*holder == nullptr) {
        auto* const fill = new FillElement();
        fill->SetFill(Paint(colour));
        *holder = fill;
    }
    // The holder already has this element, so OnElementEvent stores the same pointer again and
    // adds it to the layer.
    queue.PostElementEvent(0, this, *holder);
}

void RuntimeObject::OnActivate(ScreenEvent&, EventQueue& queue)
{
    // An object that is already up is marked, so that OnDeactivate leaves it up. Otherwise the
    // show is posted here and the deactivation posts the matching hide.
    if (fShown != 0) {
        fShownBeforeActivation = 1;
    } else {
        queue.PostShow(this);
    }
    fActivated = 1;
}

void RuntimeObject::OnDeactivate(ScreenEvent&, EventQueue& queue)
{
    if (fShownBeforeActivation == 0 && fShown == 1) queue.PostHide(this);
    fActivated = 0;
}

void RuntimeObject::OnMouseUp(ScreenEvent&, EventQueue& queue)
{
    if (CarriedItem* const carried = LiveCarriedItem()) queue.PostDetach(carried);
    if (GetObjectId() == kPhoneHangUpObjectId) {
        PhoneReleaseBook();
        PhoneReleaseTones();
    }
}

void RuntimeObject::OnDrag(ScreenEvent& event, EventQueue& queue)
{
    if (LiveCarriedItem() != nullptr) return;
    const auto* const pointer = dynamic_cast<const PointerEvent*>(&event);
    if (pointer == nullptr) return;
    queue.PostMouseMove(pointer->GetPoint(), pointer->PreviousPoint(), nullptr);
}

void RuntimeObject::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    const auto* const roll = dynamic_cast<const RollEvent*>(&event);
    if (roll == nullptr || roll->GetEnterFlag() == 0 || LiveCarriedItem() != nullptr) return;
    queue.PostPointerUpdate(roll->GetEnterFlag(), roll->GetPoint(), nullptr);
}

void RuntimeObject::OnDrop(ScreenEvent& event, EventQueue& queue)
{
    const auto* const drop = dynamic_cast<const DropEvent*>(&event);
    if (drop == nullptr) return;
    RuntimeObject* const dropped = drop->CarriedSource();
    CarriedItem* const carried = LiveCarriedItem();
    // The kind test comes first because IconObject alone does not say that the icon is an idea
    // icon. The value handed back is that of the live carried item, so without one there is
    // nothing to return.
    if (dropped == nullptr || carried == nullptr || dropped->GetKind() != kIdeaIconKind) return;
    if (auto* const icon = dynamic_cast<IconObject*>(dropped)) icon->OnHeldDrop(carried->ItemValue(), queue);
}

RuntimeObject* RuntimeObject::Show(ScreenEvent&, EventQueue&)
{
    // OnDeactivate compares this flag with exactly 1 before it posts a hide, so keep that value.
    fShown = 1;
    return this;
}

void RuntimeObject::Hide(ScreenEvent&, EventQueue&)
{
    DropElement();
    fShown = 0;
}

int32_t RuntimeObject::SetSuspended(ScreenEvent& event, EventQueue&)
{
    // The event's value is stored as it comes. IsSuspended counts any nonzero value as suspended,
    // and 0 resumes the object.
    fSuspended = event.Value();
    return fSuspended;
}

void RuntimeObject::OnPointTarget(ScreenEvent&, EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    if (RuntimeObject* const pointer = table->DefaultPointerObject()) queue.PostShowState(1, pointer);
}

void RuntimeObject::OnElementEvent(ScreenEvent& event, EventQueue&)
{
    const auto* const element = dynamic_cast<const ElementEvent*>(&event);
    if (element == nullptr) return;
    if (element->HideFlag()) {
        DropElement();
        return;
    }
    SurfacePeer* const layer = GetElementLayer();
    DisplayElement* const owner = GetElementOwner();
    DisplayElement** const holder = GetElementHolder();
    // The holder is written only when layer, owner, holder and element all exist, so an early
    // return leaves it as it was.
    if (layer == nullptr || owner == nullptr || holder == nullptr || element->Element() == nullptr) return;
    *holder = element->Element();
    const Rect ownerBounds = owner->GetBounds();
    // The element is placed at the owner's top left corner: an owner at left 40, top 30 gives the
    // point (40, 30).
    layer->AddEntry(*holder, Point(ownerBounds.left, ownerBounds.top));
    owner->InvalidateRect(ownerBounds);
}

void RuntimeObject::DropElement()
{
    DisplayElement** const holder = GetElementHolder();
    // DropElement clears the holder at its end, so a repeated hide stops here instead of deleting
    // twice.
    if (holder == nullptr || *holder == nullptr) return;
    SurfacePeer* const layer = GetElementLayer();
    DisplayElement* const owner = GetElementOwner();
    if (layer != nullptr && owner != nullptr) {
        // The layer must let go of the element before the delete below, or it would keep a
        // dangling pointer. Without a layer or an owner this step is skipped and the element is
        // still deleted.
        layer->RemoveElement(*holder);
        owner->InvalidateRect(owner->GetBounds());
    }
    delete *holder;
    *holder = nullptr;
}

TriggeredObject::~TriggeredObject()
{
    // The lists hold plain pointers, so their counts have to be given back by hand before the
    // members are destroyed.
    if (!fDefinition.IsNull()) ReleaseTriggers();
}

int32_t TriggeredObject::GetObjectId() const
{
    const CNeoPersist* const definition = fDefinition.Get();
    return definition != nullptr ? definition->fID : 0;
}

int32_t TriggeredObject::GetClassId() const
{
    const CNeoPersist* const definition = fDefinition.Get();
    return definition != nullptr ? definition->ClassId() : 0;
}

bool TriggeredObject::IsEnabled() const
{
    const CNeoPersist* const definition = fDefinition.Get();
    // Without a definition the object counts as disabled, unlike a plain RuntimeObject, which is
    // enabled by default.
    return definition != nullptr && IsObjectEnabled(definition);
}

void TriggeredObject::FireEvent(int32_t code, ScreenEvent& event, EventQueue& queue)
{
    EventArgs args;
    // The event fills in its own arguments, so one path serves clicks, keys, rolls, drops and
    // timers.
    event.MakeEventArgs(args);
    FireTriggers(*this, queue, args, code);
}

void TriggeredObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnActivate(event, queue);
    // The base step has already set the activated flag and posted any show, even when the game
    // state keeps the script silent.
    if (ActivationFires(GetKind())) FireEvent(kActivationScript, event, queue);
}

void TriggeredObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnDeactivate(event, queue);
    // A pending flow request silences the script event only. The hide and the cleared activated
    // flag above happen regardless.
    if (gPendingFlowRequest == nullptr) FireEvent(kDeactivationScript, event, queue);
}

void TriggeredObject::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    FireEvent(kMouseClickScript, event, queue);
}

void TriggeredObject::OnDoubleClick(ScreenEvent& event, EventQueue& queue)
{
    FireEvent(kDoubleClickScript, event, queue);
}

void TriggeredObject::OnMouseMove(ScreenEvent& event, EventQueue& queue)
{
    FireEvent(kMouseMoveScript, event, queue);
}

void TriggeredObject::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnRoll(event, queue);
    const auto* const roll = dynamic_cast<const RollEvent*>(&event);
    // Whatever is not an entering roll, including an event that is no RollEvent, fires the
    // roll-out script.
    const bool enter = roll != nullptr && roll->GetEnterFlag() != 0;
    FireEvent(enter ? kRollIntoScript : kRollOutOfScript, event, queue);
}

void TriggeredObject::OnDrop(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnDrop(event, queue);
    // The script fires even when the base step found no idea to hand back.
    FireEvent(kDropScript, event, queue);
}

void TriggeredObject::OnKeyPress(ScreenEvent& event, EventQueue& queue) { FireEvent(kKeyPressScript, event, queue); }

void TriggeredObject::OnKeyPressAlt(ScreenEvent& event, EventQueue& queue)
{
    // Both key operations fire code 3, so a script cannot tell them apart by the code.
    FireEvent(kKeyPressScript, event, queue);
}

void TriggeredObject::OnTimerExpired(ScreenEvent& event, EventQueue& queue)
{
    // The event's value is the timer's id. An expiry whose id is not in this object's list is
    // ignored.
    if (fTimerIds.Contains(event.Value())) FireEvent(kTimerExpirationScript, event, queue);
}

void TriggeredObject::SetDefinition(CNeoPersist* definition, int32_t triggerListId)
{
    // The old triggers go before the new ones are installed, so binding the same definition again
    // does not list its triggers twice.
    if (!fDefinition.IsNull()) ReleaseTriggers();
    fDefinition.Assign(definition);
    InstallTriggers(*this, triggerListId);
}

void TriggeredObject::ReleaseTriggers()
{
    for (List<KVTrigger*>& triggers : fTriggers) {
        while (!triggers.IsEmpty()) {
            // The pointer is copied out and its entry removed before the release, so the list
            // never holds a trigger whose count was given back. Each entry is released once, and a
            // null entry is just removed.
            KVTrigger* const trigger = *triggers.FirstRef();
            triggers.RemoveFirst();
            if (trigger != nullptr) trigger->ReleaseRef();
        }
    }
    // Timer actions follow the same order as the triggers. Both loops leave their lists empty, so
    // a second call releases nothing.
    while (!fTimerActions.IsEmpty()) {
        KVAction* const action = *fTimerActions.FirstRef();
        fTimerActions.RemoveFirst();
        if (action != nullptr) action->ReleaseRef();
    }
}
