// The explorable area object: its outline in the debug layer, its rolls and
// the pointer shown over it.
#include "runtime/ExplorableAreaObject.h"

#include "content/GameDatabase.h"
#include "content/KVCharView.h"
#include "content/KVCursor.h"
#include "runtime/CursorObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/Triggers.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"

namespace {

// The script event a click fires.
constexpr int32_t kExplorableClickCode = 0;
// The standard colour of the outline's pen.
constexpr uint32_t kOutlineColour = 3;

}  // namespace

ExplorableAreaObject::ExplorableAreaObject(KVExplorable* explorable)
{
    // Without a definition the object stays inert: HitArea answers nothing and OnPointTarget
    // returns at once.
    if (explorable == nullptr) return;
    SetDefinition(explorable, static_cast<int32_t>(explorable->GetTriggerListId()));
    const Rect area = explorable->Bounds().Bounds();
    // The area is split into a position and an outline that starts at the origin. An area from
    // (100, 50) to (180, 90) gives position (100, 50) and an outline of 80 by 40. Keeping the full
    // coordinates in the outline would count the offset twice when it is shown at fPosition.
    fPosition = ::Point(area.left, area.top);
    fOutline.SetBounds(Rect(0, 0, area.right - area.left, area.bottom - area.top));
    fOutline.SetPenColor(Color::FromStandard(kOutlineColour));
}

// The screen is given the address of fOutline, a member of this object, so the outline has to be
// taken off before that memory goes away.
ExplorableAreaObject::~ExplorableAreaObject() { ShowOutline(false); }

KVExplorable* ExplorableAreaObject::Explorable() const { return dynamic_cast<KVExplorable*>(GetDefinition()); }

std::optional<Rect> ExplorableAreaObject::HitArea() const
{
    const KVExplorable* const explorable = Explorable();
    if (explorable == nullptr) return std::nullopt;
    return Rect(explorable->Bounds().Bounds());
}

void ExplorableAreaObject::ShowOutline(bool show)
{
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    if (screen == nullptr) return;
    // The position matters only when showing; hiding passes (0, 0).
    screen->ShowDebugElement(&fOutline, show, show ? fPosition : ::Point(0, 0));
}

void ExplorableAreaObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnActivate(event, queue);
    // The outline is not drawn here. The posted state comes back through OnCommand, which shows
    // it.
    queue.PostShowState(1, this);
}

void ExplorableAreaObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnDeactivate(event, queue);
    ShowOutline(false);
}

void ExplorableAreaObject::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    // While an object of kind 11 is live the roll stops here, so the base class never sees it.
    if (table != nullptr && table->FirstOfKind11() != nullptr) return;
    TriggeredObject::OnRoll(event, queue);
}

int32_t ExplorableAreaObject::SetSuspended(ScreenEvent& event, EventQueue& queue)
{
    // The base call comes first because its result decides the outline: 0 shows it, any other
    // value hides it. The same value is passed on to the caller.
    const int32_t value = RuntimeObject::SetSuspended(event, queue);
    ShowOutline(value == 0);
    return value;
}

void ExplorableAreaObject::OnPointTarget(ScreenEvent& event, EventQueue& queue)
{
    KVExplorable* const explorable = Explorable();
    if (explorable == nullptr) return;
    const int32_t show = event.Value();
    // An area with triggers for the click code uses the held icon's pointer, and its own cursor id
    // is then not looked at.
    if (HasStateTriggers(*this, explorable, static_cast<int32_t>(explorable->GetTriggerListId()),
                         kExplorableClickCode)) {
        ShowHeldIconPointer(show, queue);
        return;
    }
    const auto cursorId = static_cast<int32_t>(explorable->Bounds().CursorId());
    // Id 0 is never looked up, and an id without cursor content is treated like 0. With id 12 and
    // no such cursor, ShowCursorObject gets 0 along with the event's show value.
    const bool found = cursorId != 0 && !FindContent<KVCursor>(cursorId).IsNull();
    ShowCursorObject(show, found ? cursorId : 0, queue);
}

void ExplorableAreaObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    // Any nonzero code shows the outline, and 0 hides it. The base step runs in both cases.
    ShowOutline(event.Value() != 0);
    RuntimeObject::OnCommand(event, queue);
}
