// The interface events: the arguments each kind hands to script triggers.
#include "screens/ScreenEvent.h"

#include "content/EventArgs.h"
#include "runtime/CarriedItem.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"

GameRequest* gPendingFlowRequest = nullptr;
DiscRequest* gPendingDiscRequest = nullptr;

namespace {

void SetArg(EventArgs& out, uint32_t index, int32_t value) { out.Set(EventParamRef(index), value); }

// Fills two neighbouring values: the class id at first and the object id at first + 1, both 0 for
// a null object. A caller that adds more values must leave room: the roll event passes 3 and so
// takes up 3 and 4.
void SetObjectArgs(EventArgs& out, const RuntimeObject* object, uint32_t first)
{
    SetArg(out, first, object != nullptr ? object->GetClassId() : 0);
    SetArg(out, first + 1, object != nullptr ? object->GetObjectId() : 0);
}

}  // namespace

void ScreenEvent::MakeEventArgs(EventArgs& out) const { out = EventArgs(); }

void ActivationEvent::MakeEventArgs(EventArgs& out) const
{
    out = EventArgs();
    SetObjectArgs(out, GetTarget(), 0);
}

void DeactivationEvent::MakeEventArgs(EventArgs& out) const
{
    out = EventArgs();
    SetObjectArgs(out, GetTarget(), 0);
}

void PointerEvent::MakeEventArgs(EventArgs& out) const
{
    out = EventArgs();
    SetArg(out, 0, fPoint.x);
    SetArg(out, 1, fPoint.y);
}

void RollEvent::MakeEventArgs(EventArgs& out) const
{
    // Must come before the other values, since the base call starts by replacing out with an empty
    // set and would wipe them.
    PointerEvent::MakeEventArgs(out);
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    const auto* const carried = table != nullptr ? static_cast<CarriedItem*>(table->FirstOfKind11()) : nullptr;
    SetArg(out, 2, carried != nullptr ? 1 : 0);
    SetObjectArgs(out, carried != nullptr ? carried->SourceObject() : nullptr, 3);
}

// Steps past the pointer version on purpose: the event carries a point, but its triggers get no
// values. The drag event does the same.
void MouseUpEvent::MakeEventArgs(EventArgs& out) const { ScreenEvent::MakeEventArgs(out); }

void DragEvent::MakeEventArgs(EventArgs& out) const { ScreenEvent::MakeEventArgs(out); }

void KeyPressEvent::MakeEventArgs(EventArgs& out) const
{
    out = EventArgs();
    // With character 0 and key 0x170, value 0 becomes 0x70.
    SetArg(out, 0, fCharacter != 0 ? fCharacter : (fKey & 0xFF));
    for (uint32_t index = 1; index <= 3; ++index) SetArg(out, index, 0);
}

void KeyPressAltEvent::MakeEventArgs(EventArgs& out) const
{
    out = EventArgs();
    SetArg(out, 0, fValue != 0 ? fValue : (fObject != nullptr ? fObject->GetObjectId() : 0));
}

void DropEvent::MakeEventArgs(EventArgs& out) const
{
    out = EventArgs();
    SetArg(out, 0, fPoint.x);
    SetArg(out, 1, fPoint.y);
    SetObjectArgs(out, fSource, 2);
}

void TimerEvent::MakeEventArgs(EventArgs& out) const
{
    out = EventArgs();
    SetArg(out, 0, fTimerId);
}

DiscRequest::DiscRequest(int32_t discNumber, RuntimeObject* reloadSource)
    : fDiscNumber(discNumber), fReloadSource(reloadSource)
{
}

// Ends whatever is still in the two lists, so code that passes the events on must empty both lists
// before the request is deleted.
DiscRequest::~DiscRequest()
{
    for (ScreenEvent* event : fHeldEvents) delete event;
    for (RuntimeObject* object : fMadeObjects) object->Destroy();
}

void SetDiscRequest(int32_t disc, RuntimeObject* reloadSource, const std::vector<ScreenEvent*>& events,
                    int32_t value1, int32_t value2, int32_t value3, int32_t value4,
                    const std::vector<RuntimeObject*>& madeObjects)
{
    // Deletes an earlier request along with the events and objects it still holds, so the lists
    // passed in must not be that request's own.
    ClearDiscRequest();
    auto* const request = new DiscRequest(disc, reloadSource);
    request->fHeldEvents = events;
    request->fMadeObjects = madeObjects;
    request->fStates[0] = value1;
    request->fStates[1] = value2;
    request->fStates[2] = value3;
    request->fStates[3] = value4;
    gPendingDiscRequest = request;
}

void ClearDiscRequest()
{
    // Deleting null does nothing, so this may be called with no request waiting.
    delete gPendingDiscRequest;
    gPendingDiscRequest = nullptr;
}
