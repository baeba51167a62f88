// The held list object: showing the main scrolling text list over an item
// and the two layout runners of a click on it.
#include "screens/HeldListObject.h"

#include "media/TextListBox.h"
#include "runtime/ActionRunner.h"
#include "runtime/RuntimeContext.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// Written only by a click that passes the tests in OnMouseClick; the list isn't owned here.
TextListBox* gSelectedHeldEntry = nullptr;

}  // namespace

TextListBox* SelectedHeldEntry() { return gSelectedHeldEntry; }

void HeldListObject::ShowList(int32_t show)
{
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        screen->ShowHeldList(*this, fTargetId, MainScrollList(), show);
    }
}

void HeldListObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnActivate(event, queue);
    // The list isn't shown directly: the posted command carries the value 1, and OnCommand passes
    // it to ShowList.
    queue.PostShowState(1, this);
}

void HeldListObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnDeactivate(event, queue);
    // Hiding is done by a direct call, not by an event, so that the list is out of the held layer
    // before its lines are deleted below.
    ShowList(0);
    if (TextListBox* const list = MainScrollList()) list->DeleteAll();
}

void HeldListObject::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    const auto* const pointer = dynamic_cast<const PointerEvent*>(&event);
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    TextListBox* const list = MainScrollList();
    // In a click mode other than 1 the click has no effect here.
    if (pointer == nullptr || screen == nullptr || list == nullptr || fClickMode != 1) return;
    const Point& point = pointer->GetPoint();
    // The list's area is its rows, and its background where it has one.
    if (screen->HeldLayer().IndexOf(list) < 0 || !(list->RowsRect().Contains(point) || list->ListRect().Contains(point))) {
        // Also reached when the list isn't in the held layer, wherever the point lies.
        return;
    }
    gSelectedHeldEntry = list;
    // The order of the two posts matters: by the queue's posting rule the runner that closes
    // layout 32821 stays ahead of the one that shows layout 40509.
    auto* const close = new ActionRunner();
    close->SetInterfaceAction(kClickClosesLayoutId, 1);
    queue.PostAttach(close);
    auto* const show = new ActionRunner();
    show->SetInterfaceAction(kClickShowsLayoutId, 0);
    queue.PostAttach(show);
}

void HeldListObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnCommand(event, queue);
    ShowList(event.Value());
}
