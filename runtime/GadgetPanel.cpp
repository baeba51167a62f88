// The gadget panel base: rolls across its area and commands to its items.
#include "runtime/GadgetPanel.h"

#include "runtime/CarriedItem.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"

namespace {

// A gadget panel turns pointer rolls and commands into show-states posted to its items, and the
// carried item looked up here restrains both. While one exists, rolls end before even the base
// handling, and a hide command passes over the object it came from.
CarriedItem* PanelCarriedItem()
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr ? static_cast<CarriedItem*>(table->FirstOfKind11()) : nullptr;
}

}  // namespace

bool GadgetPanel::RollCrossesArea(const RollEvent& roll) const
{
    if (fOwnerValue != 0) return false;
    const Rect area = Area();
    // Leaving is judged by where the pointer is now, entering by where it was. With an area from 0
    // to 100 both ways, rolling out to (50, 50) is no crossing, but rolling out to (150, 50) is.
    if (roll.GetEnterFlag() == 0) return !area.Contains(roll.GetPoint());
    return !area.Contains(roll.PreviousPoint());
}

void GadgetPanel::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    if (PanelCarriedItem() != nullptr) return;
    RuntimeObject::OnRoll(event, queue);
    const auto* const roll = dynamic_cast<const RollEvent*>(&event);
    if (roll == nullptr || !RollCrossesArea(*roll)) return;
    if (RuntimeObject* const target = RollTarget()) queue.PostShowState(roll->GetEnterFlag(), target);
}

void GadgetPanel::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    const int32_t value = event.Value();
    const CarriedItem* const carried = PanelCarriedItem();
    const RuntimeObject* const kept = carried != nullptr ? carried->SourceObject() : nullptr;
    for (RuntimeObject* item : table->Snapshot(ItemKind())) {
        if (value != 0) {
            // Showing makes no exception for the carried item's source.
            queue.PostShowState(1, item);
        } else if (item != kept) {
            queue.PostShowState(0, item);
        }
    }
}
