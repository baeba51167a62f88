// The evidence kit's icons and its detail strip.
#include "runtime/EvidenceKit.h"

#include "content/GameDatabase.h"
#include "content/KVIcons.h"
#include "runtime/EvidenceIconObject.h"
#include "runtime/IconBars.h"
#include "runtime/InventoryObjects.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"

namespace {

// Without an object table the answer is null, the same as when nothing of the kind is live, so
// callers need only one test.
RuntimeObject* FirstLive(int32_t kind)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr ? table->FirstOfKind(kind) : nullptr;
}

// A missing table gives an empty list, so the loops over it simply do nothing.
std::vector<RuntimeObject*> LiveOf(int32_t kind)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr ? table->Snapshot(kind) : std::vector<RuntimeObject*>();
}

char InventoryMode()
{
    const Preferences* const preferences = CurrentRuntimeContext().fPreferences;
    return preferences != nullptr ? preferences->InventoryMode() : 'H';
}

// An object that is not an evidence icon, or a null pointer, fails the cast and counts as mode 0.
int32_t IconMode(const RuntimeObject* icon)
{
    const auto* const evidence = dynamic_cast<const EvidenceIconObject*>(icon);
    return evidence != nullptr ? evidence->GetMode() : 0;
}

}  // namespace

namespace EvidenceKit {

void DisplayIcons(int32_t show, EventQueue& queue)
{
    const std::vector<RuntimeObject*> icons = LiveOf(kEvidenceIconKind);
    for (RuntimeObject* icon : icons) {
        if (IconMode(icon) == 1 && icon->GetState() != 0) queue.PostShowState(0, icon);
    }
    // The flag changes here directly, not through the queue. While it is 1, icons of mode 1 ignore
    // nonzero commands, so only the hiding posted above gets through to them.
    SetEvidenceDetailOpen(show != 0 ? 1 : 0);
    for (RuntimeObject* icon : icons) {
        // Icons of mode 0 get the command whatever their present state, and any nonzero argument
        // is reduced to 1: show = 5 posts 1.
        if (IconMode(icon) == 0) queue.PostShowState(show != 0 ? 1 : 0, icon);
    }
}

void EnableIcon(int32_t id, EventQueue& queue)
{
    if (EnabledTable* const enabled = CurrentRuntimeContext().fEnabledTable) {
        // The entry is switched on before the content is looked up, so it changes even when no
        // icon of the id is found. A missing entry in turn does not stop the icon from being made.
        if (EnabledEntry* const entry = enabled->FindEntry(KVEvidenceIcon::kClassId, id)) entry->SetEnabled(true);
    }
    const ObjectRef<KVEvidenceIcon> icon = FindContent<KVEvidenceIcon>(id);
    if (icon.Get() != nullptr) queue.PostAttach(new EvidenceIconObject(icon.Get(), 1));
}

void IconClicked(EventQueue& queue)
{
    ShowDetail(0, Rect(), queue);
    if (InventoryMode() == 'V') return;
    if (RuntimeObject* const bar = FirstLive(kLowerGadgetPanelKind)) queue.PostShowState(0, bar);
    const KVInventory* const held = GetHeldIcon();
    for (RuntimeObject* item : LiveOf(kInventoryItemKind)) {
        // The item in hand is recognised by its definition pointer, not by its id, and stays
        // shown.
        if (held != nullptr && item->GetDefinition() == held) continue;
        if (item->GetState() != 0) queue.PostShowState(0, item);
    }
}

void RollOver(int32_t id, int32_t entering, EventQueue& queue)
{
    const KVInventory* const held = GetHeldIcon();
    if (held != nullptr && held->fID == id) return;
    Rect rect;
    for (RuntimeObject* item : LiveOf(kInventoryItemKind)) {
        const auto* const icon = dynamic_cast<const IconObject*>(item);
        if (icon != nullptr && item->GetDefinition() != nullptr && item->GetObjectId() == id) {
            rect = icon->HitRect();
            break;
        }
    }
    if (entering != 0) {
        ShowDetail(1, rect, queue);
        return;
    }
    RuntimeObject* const strip = FirstLive(kEvidenceKitPanelKind);
    if (strip == nullptr) return;
    const std::optional<Rect> area = strip->HitArea();
    // The strip is placed over the item, so moving onto it can count as leaving the item. Closing
    // then would take the strip away from under the pointer. A strip without a hit area is closed.
    if (area && area->Contains(CurrentRuntimeContext().PointerPosition())) return;
    ShowDetail(0, Rect(), queue);
}

void ShowDetail(int32_t flag, const Rect& rect, EventQueue& queue)
{
    GadgetPanel* const bar = LiveInventoryBar();
    if (flag != 0) {
        // The strip's top left corner becomes the origin of the mode 1 icons: a rectangle with
        // left 40 and top 200 gives the point (40, 200). It is set before the strip is posted, so
        // icons asked later already line up there.
        SetEvidenceDetailPoint(Point(rect.left, rect.top));
        auto* const strip = new EvidenceKitPanel(EvidenceKitPanel::StripOver(rect), 0);
        queue.PostAttach(strip);
        queue.PostShowState(1, strip);
        if (bar != nullptr) bar->SetPinned(1);
        return;
    }
    RuntimeObject* const strip = FirstLive(kEvidenceKitPanelKind);
    if (strip == nullptr) return;
    // The bar is unpinned only in mode 'H' and only when a strip was live, since the return above
    // comes first. In other modes a pin set on opening stays.
    if (bar != nullptr && InventoryMode() == 'H') bar->SetPinned(0);
    // The hide is posted ahead of the detach, as the strip has to be live to take the command.
    queue.PostShowState(0, strip);
    queue.PostDetach(strip);
}

}  // namespace EvidenceKit
