// The event dispatcher: one handler per event kind.
#include "screens/EventDispatcher.h"

#include "runtime/CarriedItem.h"
#include "runtime/GameStateHolder.h"
#include "runtime/IconObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"

namespace {

// The reference points into the event, so it is good only while the event lives. An event of
// another type gets the shared default point, which is static so that it outlives the call.
const Point& EventPoint(const ScreenEvent& event)
{
    static const Point kNoPoint;
    if (const auto* pointer = dynamic_cast<const PointerEvent*>(&event)) return pointer->GetPoint();
    if (const auto* drop = dynamic_cast<const DropEvent*>(&event)) return drop->GetPoint();
    if (const auto* update = dynamic_cast<const PointTargetEvent*>(&event)) return update->GetPoint();
    return kNoPoint;
}

// Null when nothing is being carried. The cast is unchecked, so the kind 11 list must hold nothing
// but CarriedItem objects.
CarriedItem* Carried(RuntimeObjectTable& table)
{
    return static_cast<CarriedItem*>(table.FirstOfKind11());
}

}  // namespace

// Works in two stages. Kinds in the first switch go to a handler that settles its own target; the
// six that break out share one check of the target and are told apart by the second switch. A new
// kind of the second sort needs a case in both: without the first it is dropped, without the
// second it ends in OnHook23.
void EventDispatcher::DispatchEvent(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue)
{
    switch (event.GetKind()) {
    case kActivationEvent:
        OnActivation(event, table, queue);
        return;
    case kDeactivationEvent:
        OnDeactivation(event, table, queue);
        return;
    case kMouseDownEvent:
        OnPress(event, table, queue);
        return;
    case kDoubleClickEvent:
        OnDoubleClick(event, table, queue);
        return;
    case kMouseUpEvent:
        OnRelease(event, table, queue);
        return;
    case kMouseMoveEvent:
        OnMove(event, table, queue, false);
        return;
    case kDragEvent:
        OnMove(event, table, queue, true);
        return;
    case kKeyPressEvent:
        // Keys go to the focus object, whatever target the event names, and are dropped when there
        // is no focus.
        if (RuntimeObject* const focus = table.FocusObject()) focus->OnKeyPress(event, queue);
        return;
    case kKeyPressAltEvent:
        if (RuntimeObject* const focus = table.FocusObject()) focus->OnKeyPressAlt(event, queue);
        return;
    case kRollEvent:
        OnRoll(event, table, queue);
        return;
    case kDropEvent:
        OnDrop(event, table, queue);
        return;
    case kShowEvent:
        OnShow(event, table, queue);
        return;
    case kHideEvent:
        OnHide(event, table, queue);
        return;
    case kPointTargetEvent:
        OnPointTarget(event, table, queue);
        return;
    case kTimerEvent:
        OnTimer(event, table, queue);
        return;
    case kHoldEvent:
        OnHold(event, queue);
        return;
    case kCommandEvent:
    case kHook14Event:
    case kHook15Event:
    case kSuspendEvent:
    case kElementEvent:
    case kHook23Event:
        break;
    default:
        return;
    }
    RuntimeObject* const target = event.GetTarget();
    if (target == nullptr || !table.Contains(target)) return;
    switch (event.GetKind()) {
    case kCommandEvent:
        target->OnCommand(event, queue);
        break;
    case kHook14Event:
        target->OnHook14(event, queue);
        break;
    case kHook15Event:
        target->OnHook15(event, queue);
        break;
    case kSuspendEvent:
        target->SetSuspended(event, queue);
        break;
    case kElementEvent:
        target->OnElementEvent(event, queue);
        break;
    default:
        target->OnHook23(event, queue);
        break;
    }
}

// The object is already in the table when OnRegistered runs.
void EventDispatcher::Register(RuntimeObject& object, RuntimeObjectTable& table)
{
    table.Add(&object);
    object.OnRegistered();
}

void EventDispatcher::Release(RuntimeObject& object, RuntimeObjectTable& table, EventQueue& queue)
{
    if (table.FocusObject() == &object) table.SetFocusObject(nullptr);
    if (table.PressedObject() == &object) table.SetPressedObject(nullptr);
    // Object and kind are reset together, because OnMove reads kNoRuntimeKind as "nothing to roll
    // out of".
    if (fRolledObject == &object) {
        fRolledObject = nullptr;
        fRolledKind = kNoRuntimeKind;
    }
    queue.VoidEventsFor(&object);
    table.Remove(&object);
    // The object must not be used after this, so both callers make Release their last step.
    object.Destroy();
}

// A null result has two meanings, which found separates: false means the named target is gone and
// the event is to be dropped, true means the point hit nothing, and callers may still have work to
// do.
RuntimeObject* EventDispatcher::TargetOrHit(ScreenEvent& event, RuntimeObjectTable& table, bool& found)
{
    RuntimeObject* const target = event.GetTarget();
    if (target != nullptr) {
        found = table.Contains(target);
        return found ? target : nullptr;
    }
    found = true;
    return table.HitTest(EventPoint(event), event.GetKind());
}

void EventDispatcher::OnActivation(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue)
{
    RuntimeObject* const target = event.GetTarget();
    if (target == nullptr) return;
    // An object belongs in the table while it is shown or activated, so it is entered only when it
    // is neither. The flags are read before OnActivate so that they tell its state before this
    // event.
    if (!target->IsShown() && !target->IsActivated()) Register(*target, table);
    target->OnActivate(event, queue);
}

void EventDispatcher::OnDeactivation(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue)
{
    RuntimeObject* const target = event.GetTarget();
    if (target == nullptr) return;
    if (table.FocusObject() == target) table.SetFocusObject(nullptr);
    // Read before the call, so that an object still on show stays in the table. For an object both
    // shown and activated, whichever of OnDeactivation and OnHide comes last releases it.
    const bool wasShown = target->IsShown();
    target->OnDeactivate(event, queue);
    if (wasShown || target->IsActivated()) return;
    Release(*target, table, queue);
}

void EventDispatcher::OnShow(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue)
{
    RuntimeObject* const target = event.GetTarget();
    if (target == nullptr) return;
    if (!target->IsActivated() && !target->IsShown()) Register(*target, table);
    target->Show(event, queue);
}

void EventDispatcher::OnHide(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue)
{
    RuntimeObject* const target = event.GetTarget();
    if (target == nullptr) return;
    const bool wasActivated = target->IsActivated();
    target->Hide(event, queue);
    if (wasActivated || target->IsShown()) return;
    Release(*target, table, queue);
}

void EventDispatcher::OnPress(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue)
{
    // A press during suspension only ends the suspension; no object receives it as a click.
    if (table.IsSuspended()) {
        table.SetSuspended(0, queue);
        return;
    }
    bool found = false;
    RuntimeObject* const object = TargetOrHit(event, table, found);
    if (!found) return;
    const Point& point = EventPoint(event);
    if (object != nullptr) {
        table.SetPressedObject(object);
        // Posted before the click handler runs, so it is queued ahead of whatever that handler
        // posts.
        queue.PostPointerUpdate(0, point, object);
        object->OnMouseClick(event, queue);
    }
    queue.PostPointerUpdate(1, point, nullptr);
}

void EventDispatcher::OnDoubleClick(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue)
{
    bool found = false;
    RuntimeObject* const object = TargetOrHit(event, table, found);
    if (!found) return;
    if (object != nullptr) object->OnDoubleClick(event, queue);
    queue.PostPointerUpdate(1, EventPoint(event), nullptr);
}

// While an item is carried, a release becomes a drop from its source onto the object under the
// point, which may be null, and OnMouseUp is not called. The pressed object is cleared first, so
// this happens even when the event's target is gone.
void EventDispatcher::OnRelease(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue)
{
    table.SetPressedObject(nullptr);
    bool found = false;
    RuntimeObject* const object = TargetOrHit(event, table, found);
    if (!found) return;
    if (CarriedItem* const carried = Carried(table)) {
        if (RuntimeObject* const source = carried->SourceObject()) queue.PostDrop(source, object, EventPoint(event));
        return;
    }
    if (object != nullptr) object->OnMouseUp(event, queue);
}

// Moving from object A to B posts a roll-out (0) for A and a roll-in (1) for B; B gets its
// OnMouseMove or OnDrag calls from the next move on. An asset player takes moves without becoming
// the rolled object, so going from A over a player and back to A posts no roll at all.
void EventDispatcher::OnMove(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue, bool drag)
{
    RuntimeObject* object = nullptr;
    if (drag) {
        if (CarriedItem* const carried = Carried(table)) carried->SetMoved();
        // In a drag, what lies under the pointer decides, and a target named by the event is
        // ignored.
        object = table.HitTest(EventPoint(event), event.GetKind());
    } else {
        bool found = false;
        object = TargetOrHit(event, table, found);
        if (!found) return;
    }
    const auto& pointer = static_cast<const PointerEvent&>(event);
    if (object == fRolledObject || (object != nullptr && object->GetKind() == kAssetPlayerKind)) {
        if (object == nullptr) return;
        if (drag) {
            object->OnDrag(event, queue);
        } else {
            object->OnMouseMove(event, queue);
        }
        return;
    }
    // The kind saved with the pointer lets the table be asked without calling the rolled object,
    // which may be gone by now.
    if (fRolledKind != kNoRuntimeKind && table.ContainsInKind(fRolledObject, fRolledKind)) {
        queue.PostRoll(fRolledObject, pointer.PreviousPoint(), pointer.GetPoint(), 0);
    }
    // Posted with a null object too, when the pointer moves onto nothing; OnRoll handles that
    // case.
    queue.PostRoll(object, pointer.PreviousPoint(), pointer.GetPoint(), 1);
    fRolledObject = object;
    fRolledKind = object != nullptr ? object->GetKind() : kNoRuntimeKind;
}

void EventDispatcher::OnRoll(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue)
{
    RuntimeObject* const target = event.GetTarget();
    if (target != nullptr) {
        if (table.Contains(target)) target->OnRoll(event, queue);
        return;
    }
    if (Carried(table) == nullptr) queue.PostPointerUpdate(1, EventPoint(event), nullptr);
}

void EventDispatcher::OnDrop(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue)
{
    CarriedItem* const carried = Carried(table);
    if (carried == nullptr) return;
    // The detach is only posted here, so carried can still be read for its item value at the end
    // of this handler.
    queue.PostDetach(carried);
    const auto& drop = static_cast<const DropEvent&>(event);
    RuntimeObject* const source = drop.CarriedSource();
    if (source == nullptr) return;
    queue.PostShowState(0, source);
    queue.PostDetach(source);
    if (RuntimeObject* const target = event.GetTarget()) {
        target->OnDrop(event, queue);
        return;
    }
    const int32_t kind = source->GetKind();
    // Reached when the drop hit no object: only an idea or evidence icon still in the table is
    // told, and other kinds have just the posted steps above.
    if ((kind != kIdeaIconKind && kind != kEvidenceIconKind) || !table.Contains(source)) return;
    if (auto* const icon = dynamic_cast<IconObject*>(source)) icon->OnHeldDrop(carried->ItemValue(), queue);
}

void EventDispatcher::OnPointTarget(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue)
{
    RuntimeObject* object = event.GetTarget();
    if (object == nullptr) {
        // Uses the pointer's present position rather than the event's point, since the pointer may
        // have moved while the event was queued.
        object = table.HitTest(CurrentRuntimeContext().PointerPosition(), kPointTargetEvent);
    } else if (!table.Contains(object)) {
        return;
    }
    if (object != nullptr) {
        object->OnPointTarget(event, queue);
        return;
    }
    queue.PostShowState(1, table.DefaultPointerObject());
}

// Goes to the objects of every kind, in ascending kind order, without regard to the event's
// target.
void EventDispatcher::OnTimer(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue)
{
    for (int32_t kind = 0; kind < kRuntimeKindCount; ++kind) {
        for (RuntimeObject* object : table.Snapshot(kind)) object->OnTimerExpired(event, queue);
    }
}

void EventDispatcher::OnHold(ScreenEvent& event, EventQueue& queue)
{
    GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    if (holder == nullptr) return;
    // Taken before the hand changes, because only going from holding something to holding nothing
    // refreshes the inventory. Taking a first object or swapping one for another does not.
    const bool hadObject = holder->ObjectInHand() != nullptr;
    holder->SetObjectInHand(static_cast<const HoldEvent&>(event).HeldObject());
    if (hadObject && holder->ObjectInHand() == nullptr) RefreshInventoryObjects(queue);
}
