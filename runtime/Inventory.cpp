// Taking inventory items into the hand and putting them back on the bar.
#include "runtime/Inventory.h"

#include "content/KVIcons.h"
#include "core/LayoutConstants.h"
#include "runtime/IconBars.h"
#include "runtime/IconObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"

namespace {

std::vector<RuntimeObject*> LiveItems()
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr ? table->Snapshot(kInventoryItemKind) : std::vector<RuntimeObject*>();
}

// Null both when no object of the kind lives and when the context has no object table, so callers
// need one check for the two cases.
RuntimeObject* FirstLive(int32_t kind)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr ? table->FirstOfKind(kind) : nullptr;
}

char InventoryMode()
{
    const Preferences* const preferences = CurrentRuntimeContext().fPreferences;
    return preferences != nullptr ? preferences->InventoryMode() : 'H';
}

}  // namespace

namespace Inventory {

void Select(int32_t itemId, EventQueue& queue)
{
    RuntimeObject* item = nullptr;
    for (RuntimeObject* live : LiveItems()) {
        // Objects without a definition are skipped before their id is compared.
        if (live->GetDefinition() != nullptr && live->GetObjectId() == itemId) {
            item = live;
            break;
        }
    }
    if (item == nullptr) return;
    GadgetPanel* const bar = LiveInventoryBar();
    if (bar == nullptr) return;
    // The old object goes back before anything is posted for the new one, so its hide and detach
    // stand ahead in the queue.
    if (FirstLive(kRectangleKind) != nullptr) ReturnHeldObject(bar, queue);
    if (bar->GetState() == 0) queue.PostShowState(1, bar);
    if (InventoryMode() == 'V') queue.PostElementEvent(1, item, nullptr);
    queue.PostMouseMove(Point(0, 0), Point(), item);
}

void Deselect(int32_t itemId, EventQueue& queue)
{
    const KVInventory* const held = GetHeldIcon();
    // With item 12 in hand, id 12 or 0 returns it and id 7 does nothing; id 0 goes on even with an
    // empty hand and can still close the panel.
    if (itemId != 0 && (held == nullptr || held->fID != itemId)) return;
    ReturnHeldObject(LiveInventoryBar(), queue);
}

void ReturnHeldObject(GadgetPanel* bar, EventQueue& queue)
{
    RuntimeObject* const panel = FirstLive(kRectangleKind);
    if (panel == nullptr) return;
    const KVInventory* const held = GetHeldIcon();
    const char mode = InventoryMode();
    // Without a bar nothing counts as pinned, so in mode 'H' the returned item is hidden.
    const int32_t pinned = bar != nullptr ? bar->IsPinned() : 0;
    for (RuntimeObject* item : LiveItems()) {
        if (held == nullptr || item->GetDefinition() != held) continue;
        if (auto* const icon = dynamic_cast<IconObject*>(item)) icon->SetHighlight(0);
        if (item->GetState() != 0 && pinned == 0 && mode == 'H') queue.PostShowState(0, item);
        if (mode == 'V') item->SetShown(true, kLayoutColorGrey, queue);
    }
    if (panel->GetState() != 0) queue.PostShowState(0, panel);
    queue.PostDetach(panel);
    // Comes last because the loop compares definitions with the held icon, and this call gives up
    // the count that keeps that icon.
    SetHeldIcon(nullptr, queue);
}

}  // namespace Inventory

void ShowHeldObjects(bool shown, EventQueue& queue)
{
    for (RuntimeObject* item : LiveItems()) item->SetShown(shown, kLayoutColorGrey, queue);
}
