// The menu corner button and the two ways it opens the main menu.
#include "runtime/MenuCornerButton.h"

#include <array>

#include "content/KVCursor.h"
#include "runtime/CursorObject.h"
#include "runtime/GadgetServices.h"
#include "runtime/GameControl.h"
#include "runtime/MainMenuScreen.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"

// Both ways of opening the main menu end in one routine, OpenMainMenuAt. A click passes its own
// event there; the keyboard way first detaches most interface layouts and then makes an event of
// its own at the pointer's position. The held object's return and the suspension of live objects
// are called directly, while the menu and the pointer updates are only posted, so they take effect
// when the queue gets to them.
const Rect MenuCornerButton::kArea(501, 0, 640, 34);

namespace {

// The object groups that stay active when the keyboard opens the menu.
constexpr std::array<int32_t, 5> kGroupsKeptByMenuKey{57082, 58553, 72504, 84328, 84370};

// The cursor id of the live cursor object whose cursor is named "K"; 0 when
// none is live.
int32_t CornerCursorId(RuntimeObjectTable& table)
{
    for (RuntimeObject* object : table.Snapshot(kCursorObjectKind)) {
        // The cast gives null for an object without a definition as well as for one whose
        // definition is of another type, so both are passed over.
        auto* const cursor = dynamic_cast<KVCursor*>(object->Definition());
        if (cursor != nullptr && cursor->GetName() == String("K")) return cursor->fID;
    }
    return 0;
}

}  // namespace

void MenuCornerButton::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    if (const auto* const pointer = dynamic_cast<const PointerEvent*>(&event)) OpenMainMenuAt(this, *pointer, queue);
}

void MenuCornerButton::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnRoll(event, queue);
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    // The root's roll above has already run by now, so a carried item holds back only the pointer
    // update. Without a table nothing counts as carried.
    if (table != nullptr && table->FirstOfKind11() != nullptr) return;
    const auto* const roll = dynamic_cast<const RollEvent*>(&event);
    if (roll == nullptr) return;
    queue.PostPointerUpdate(roll->GetEnterFlag(), roll->GetPoint(), this);
}

void MenuCornerButton::OnPointTarget(ScreenEvent& event, EventQueue& queue)
{
    ShowCursorObject(1, 0, queue);
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    ShowCursorObject(event.Value(), table != nullptr ? CornerCursorId(*table) : 0, queue);
}

void OpenMainMenuAt(RuntimeObject* button, const PointerEvent& event, EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    if (RuntimeObject* const inventory = table->FirstOfKind17()) {
        CurrentGadgetServices().ReturnHeldObject(*inventory, queue);
    }
    SuspendRuntimeObjects(*table, 1, queue);
    // A menu that is still live is posted again instead of making a second one.
    RuntimeObject* menu = table->FirstOfKind25();
    SetResumeAvailable(1);
    if (menu == nullptr) menu = new MainMenuScreen();
    // The order of the three posts matters: flag 0 goes to the button before the menu is attached,
    // and flag 1 follows with no object named, once the menu can be under the point.
    queue.PostPointerUpdate(0, event.GetPoint(), button);
    queue.PostAttach(menu);
    queue.PostPointerUpdate(1, event.GetPoint(), nullptr);
}

void OpenMainMenu(RuntimeObject* button, EventQueue& queue)
{
    const RuntimeContext& context = CurrentRuntimeContext();
    if (context.fRuntimeObjects == nullptr) return;
    for (RuntimeObject* group : context.fRuntimeObjects->Snapshot(kInterfaceLayoutKind)) {
        const int32_t id = group->GetObjectId();
        bool kept = false;
        // Once one id has matched, kept stays true for the rest of the loop.
        for (const int32_t keptId : kGroupsKeptByMenuKey) kept = kept || keptId == id;
        if (!kept) queue.PostDetach(group);
    }
    // OpenMainMenuAt reads only the point of its event, so a mouse-down on the stack can stand in
    // for a click.
    const MouseDownEvent event(nullptr, context.PointerPosition());
    OpenMainMenuAt(button, event, queue);
}
