// The idea bar, the inventory bar and the evidence kit's strip.
#include "runtime/IconBars.h"

#include "content/KVIcons.h"
#include "core/LayoutConstants.h"
#include "runtime/CarriedItem.h"
#include "runtime/EvidenceIconObject.h"
#include "runtime/Inventory.h"
#include "runtime/InventoryObjects.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// Turns pointer rolls and command events on the bars into show-states posted to the queue for the
// icons and the bars themselves. The bars keep no pointers to one another or to their icons. Each
// use looks the objects up by kind in the runtime object table, and without a table the lookups
// give null or an empty list, so the loops do nothing. Pinning ties the bars together: leaving the
// evidence strip changes the inventory bar's pinned flag before deciding whether that bar goes
// down.
RuntimeObjectTable* Table() { return CurrentRuntimeContext().fRuntimeObjects; }

RuntimeObject* FirstLive(int32_t kind)
{
    RuntimeObjectTable* const table = Table();
    return table != nullptr ? table->FirstOfKind(kind) : nullptr;
}

std::vector<RuntimeObject*> LiveOf(int32_t kind)
{
    RuntimeObjectTable* const table = Table();
    return table != nullptr ? table->Snapshot(kind) : std::vector<RuntimeObject*>();
}

// Without preferences the answer is 'H', so the inventory bar is unpinned and hidden when the
// evidence strip is left.
char InventoryMode()
{
    const Preferences* const preferences = CurrentRuntimeContext().fPreferences;
    return preferences != nullptr ? preferences->InventoryMode() : 'H';
}

}  // namespace

void IdeaBar::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    GadgetPanel::OnCommand(event, queue);
    SetState(event.Code());
}

RuntimeObject* IdeaBar::RollTarget() { return FirstLive(kUpperGadgetPanelKind); }

// With a changed current inventory, a roll out stops before the base handler, which is what keeps
// the bar up. In mode 'V' the held objects are shown on leaving and hidden on entering.
void InventoryBar::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    if (InventoryShownValue() == 0) return;
    const auto* const roll = dynamic_cast<const RollEvent*>(&event);
    if (roll == nullptr) return;
    const bool entering = roll->GetEnterFlag() != 0;
    if (CurrentInventoryChanged()) {
        if (!entering) return;
        // Only a roll from outside returns the object: with the standard bounds (y 420 to 480),
        // coming from y 400 does, while coming from y 450 does not.
        if (!Area().Contains(roll->PreviousPoint())) Inventory::ReturnHeldObject(this, queue);
    } else if (InventoryMode() == 'V') {
        ShowHeldObjects(!entering, queue);
    }
    GadgetPanel::OnRoll(event, queue);
}

void InventoryBar::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    const int32_t code = event.Code();
    const KVInventory* const held = GetHeldIcon();
    // The base handler is not called here, since the item in hand has to be left out when hiding.
    // The separate null test makes an empty hand hide every item, even one without a definition.
    for (RuntimeObject* item : LiveOf(kInventoryItemKind)) {
        if (code != 0) {
            queue.PostShowState(1, item);
        } else if (held == nullptr || item->GetDefinition() != held) {
            queue.PostShowState(0, item);
        }
    }
    if (GetState() != code) SetState(code);
}

RuntimeObject* InventoryBar::RollTarget() { return FirstLive(kLowerGadgetPanelKind); }

// Acts only on a roll out that crosses the strip's area. The kit and its mode 1 icons are closed
// first, then the inventory bar is settled.
void EvidenceKitPanel::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    const auto* const roll = dynamic_cast<const RollEvent*>(&event);
    if (roll == nullptr || roll->GetEnterFlag() != 0 || !RollCrossesArea(*roll)) return;
    if (RuntimeObject* const kit = FirstLive(kEvidenceKitPanelKind)) {
        queue.PostShowState(0, kit);
        queue.PostDetach(kit);
    }
    for (RuntimeObject* icon : LiveOf(kEvidenceIconKind)) {
        const auto* const evidence = dynamic_cast<const EvidenceIconObject*>(icon);
        if (evidence != nullptr && evidence->GetMode() == 1) queue.PostShowState(0, icon);
    }
    GadgetPanel* const bar = LiveInventoryBar();
    if (bar == nullptr) return;
    const char mode = InventoryMode();
    if (mode == 'H') bar->SetPinned(0);
    // Read after the 'H' unpinning above, so the test sees the flag as it now stands.
    if (bar->IsPinned() != 0) ReleaseItemHighlight();
    // With the pointer already on the inventory bar, the bar stays as it is.
    if (bar->Area().Contains(roll->GetPoint())) return;
    if (mode != 'H') {
        ShowHeldObjects(true, queue);
    } else {
        queue.PostShowState(0, bar);
    }
}

void EvidenceKitPanel::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    GadgetPanel::OnCommand(event, queue);
    SetState(event.Code());
}

RuntimeObject* EvidenceKitPanel::RollTarget() { return FirstLive(kEvidenceKitPanelKind); }

void EvidenceKitPanel::ReleaseItemHighlight()
{
    const Rect strip = Area();
    for (RuntimeObject* item : LiveOf(kInventoryItemKind)) {
        auto* const icon = dynamic_cast<IconObject*>(item);
        if (icon == nullptr) continue;
        const int32_t y = icon->HitRect().top;
        // Both edges are excluded. For a kit whose top is 300, StripOver gives 298 to 300, so only
        // an item whose top is 299 matches.
        if (y <= strip.top || y >= strip.bottom) continue;
        icon->SetHighlight(0);
        if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowRolloverText(*icon, 0);
        return;
    }
}

void PostIconBars(EventQueue& queue)
{
    queue.PostAttach(new IdeaBar(IdeaBar::Bounds(), 1));
    queue.PostAttach(new InventoryBar(InventoryBar::Bounds(), InventoryModeKeepsItemsInView() ? 1 : 0));
}

GadgetPanel* LiveInventoryBar() { return dynamic_cast<GadgetPanel*>(FirstLive(kLowerGadgetPanelKind)); }

void SetInventoryPresentation(RuntimeObject& object, int32_t value)
{
    if (object.GetKind() != kLowerGadgetPanelKind) return;
    if (auto* const bar = dynamic_cast<GadgetPanel*>(&object)) bar->SetPinned(value);
}
