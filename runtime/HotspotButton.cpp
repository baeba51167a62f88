// The hotspot button: its outline in the debug layer, the pointer shown over
// it and the interface command its click runs.
#include "runtime/HotspotButton.h"

#include "core/LayoutConstants.h"
#include "runtime/CursorObject.h"
#include "runtime/InterfaceCommands.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RectangleObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// The standard colour of the outline's pen.
constexpr uint32_t kHotspotOutlineColour = 6;

// The cursors shown over the hotspots that have one of their own.
constexpr int32_t kItemTargetCursor = 31931;
constexpr int32_t kAlwaysTargetCursor = 17492;
constexpr int32_t kItemDoorCursor = 58095;

// What a click on a hotspot number does when its number has a plain row: the
// command code, and whether the overlay's media starts again first. These
// rows answer only while the state overlay is up.
struct OpenHotspotCommand {
    int32_t number;
    int32_t code;
    bool restartOverlay;
};

// Searched before the switch in HotspotClickFor, and the first match decides. Numbers 433, 461,
// 462 and 470 must stay out, since a row here would hide their cases. Several numbers may share a
// code, as 101 and 103 do.
constexpr OpenHotspotCommand kOpenHotspotCommands[] = {
    {100, 27, true}, {101, 1, false},  {103, 1, false},  {102, 2, false},  {104, 2, false},  {111, 4, false},
    {113, 4, false}, {121, 4, false},  {131, 4, false},  {141, 4, false},  {112, 5, false},  {114, 5, false},
    {122, 5, false}, {132, 5, false},  {142, 5, false},  {201, 9, false},  {211, 10, false}, {221, 6, false},
    {222, 7, false}, {223, 8, false},  {401, 11, false}, {411, 12, false}, {421, 13, false}, {431, 14, false},
    {432, 15, false}, {434, 23, false}, {442, 19, false}, {500, 27, true}, {600, 28, true},  {666, 3, true},
};

// The hotspots whose command runs whether the overlay is up or not.
struct AlwaysHotspotCommand {
    int32_t number;
    int32_t code;
};

constexpr AlwaysHotspotCommand kAlwaysHotspotCommands[] = {{441, 18}, {451, 20}, {463, 25}};

}  // namespace

// Works only from its arguments: first the overlay rows, then the always rows, then the numbers
// whose result depends on the held item. An unknown number gives no codes and no restart.
HotspotClick HotspotClickFor(int32_t number, bool open, bool holdsItem)
{
    for (const OpenHotspotCommand& row : kOpenHotspotCommands) {
        if (row.number != number) continue;
        // A listed number is settled here, so with the overlay down it yields nothing and the
        // later rules are not tried.
        if (!open) return {};
        // With the overlay up, 100 gives code 27 with a restart and 101 gives code 1 without one.
        return {{row.code}, row.restartOverlay};
    }
    for (const AlwaysHotspotCommand& row : kAlwaysHotspotCommands) {
        if (row.number == number) return {{row.code}, false};
    }
    switch (number) {
        case 433:
            // The held item wins over the overlay: with both, 433 gives 17 and no restart; with
            // the overlay alone, 16 and a restart.
            if (holdsItem) return {{17}, false};
            if (open) return {{16}, true};
            return {};
        case 461:
        case 470: {
            const int32_t code = number == 461 ? 21 : 26;
            HotspotClick click;
            // Replaces the whole result, so it must come before the push_back. For 461 the overlay
            // alone gives 21 with a restart, the item alone 21 without one, and both together give
            // 21 twice with a restart.
            if (open) click = {{code}, true};
            if (holdsItem) click.fCodes.push_back(code);
            return click;
        }
        case 462:
            if (holdsItem) return {{22}, false};
            if (open) return {{24}, false};
            return {};
        default:
            return {};
    }
}

// Answers 0 when the hotspot has no cursor of its own in this situation, which sends OnPointTarget
// on to its alternate pointer test. The groups mirror HotspotClickFor: the always rows show a
// cursor at any time, the other listed numbers only for a held item.
int32_t HotspotCursorFor(int32_t number, int32_t inventoryValue)
{
    const bool holdsItem = inventoryValue == HotspotButton::kItemValue;
    switch (number) {
        case 433:
        case 461:
        case 470:
            return holdsItem ? kItemTargetCursor : 0;
        case 441:
        case 451:
        case 463:
            return kAlwaysTargetCursor;
        case 462:
            return holdsItem ? kItemDoorCursor : 0;
        default:
            return 0;
    }
}

HotspotButton::HotspotButton(const HotspotRecord& hotspot) : fHotspot(hotspot)
{
    const Rect area = fHotspot.ToRect();
    // Position and size are kept apart: the outline's bounds start at 0,0 and fOffset places it.
    // An area from 100,50 to 180,90 gives bounds of 80 by 40 and an offset of 100 and 50 plus the
    // inset's left and top.
    fOffset = ::Point(area.left + kLayoutInset.left, area.top + kLayoutInset.top);
    fOutline.SetBounds(Rect(0, 0, area.right - area.left, area.bottom - area.top));
    fOutline.SetPenColor(Color::FromStandard(kHotspotOutlineColour));
}

HotspotButton::~HotspotButton()
{
    // The outline is a member of this object, so the debug layer has to let go of it before the
    // memory goes.
    ShowOutline(false, ::Point(0, 0));
    if (EventQueue* const queue = CurrentRuntimeContext().fRunQueue) {
        // Queued with a null target, so this update carries no pointer to the dying button.
        queue->PostPointerUpdate(1, ::Point(0, 0), nullptr);
    }
}

void HotspotButton::ShowOutline(bool show, const ::Point& position)
{
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        screen->ShowDebugElement(&fOutline, show, position);
    }
}

void HotspotButton::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnActivate(event, queue);
    queue.PostShowState(1, this);
}

void HotspotButton::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnDeactivate(event, queue);
    ShowOutline(false, ::Point(0, 0));
}

void HotspotButton::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnMouseClick(event, queue);
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    RuntimeObject* const overlay = table != nullptr ? table->FirstOfKind24() : nullptr;
    // A live kind-24 object is not enough; it must also be in overlay mode to count as open.
    const bool open = overlay != nullptr && overlay->HitMode() == kOverlayMode;
    const HotspotClick click = HotspotClickFor(fHotspot.Id(), open, GetCurrentInventoryValue() == kItemValue);
    // The restart flag is only set when open is true, so overlay cannot be null here. The media
    // stops before the commands run.
    if (click.fRestartOverlay) StopPanelMedia(overlay, 1);
    // Runs the codes in list order, and a code listed twice runs twice.
    for (const int32_t code : click.fCodes) RunInterfaceCommand(this, code, queue);
}

void HotspotButton::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table != nullptr && table->FirstOfKind11() != nullptr) return;
    const auto* const roll = dynamic_cast<const RollEvent*>(&event);
    // Entering and leaving both post an update, told apart by the enter flag, with this button as
    // the target.
    if (roll != nullptr) queue.PostPointerUpdate(roll->GetEnterFlag(), roll->GetPoint(), this);
}

int32_t HotspotButton::SetSuspended(ScreenEvent& event, EventQueue& queue)
{
    const int32_t value = RuntimeObject::SetSuspended(event, queue);
    // The outline follows the value the base returns: 0 shows it at the button's place, anything
    // else takes it away.
    ShowOutline(value == 0, fOffset);
    return value;
}

void HotspotButton::OnPointTarget(ScreenEvent& event, EventQueue& queue)
{
    const int32_t show = event.Value();
    const int32_t inventory = GetCurrentInventoryValue();
    // A cursor of the hotspot's own comes first and ends the handling, so the alternate pointer is
    // not considered for it.
    if (const int32_t cursorId = HotspotCursorFor(fHotspot.Id(), inventory); cursorId != 0) {
        ShowCursorObject(show, cursorId, queue);
        return;
    }
    // Hotspots without their own cursor change the pointer only for this one inventory value;
    // otherwise it stays as it is.
    if (inventory != kAlternatePointerValue) return;
    // Switched on before ShowCursorObject is called with id 0, the call that names no particular
    // cursor.
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->SetUseAlternatePointer(true);
    ShowCursorObject(show, 0, queue);
}

void HotspotButton::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnCommand(event, queue);
    // A nonzero command value shows the outline and 0 hides it, the reverse of the test in
    // SetSuspended.
    ShowOutline(event.Value() != 0, fOffset);
}
