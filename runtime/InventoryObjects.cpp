// The inventory's list objects, the held icon and its cursor object, the
// inventory-shown word, the timed show of a new item and the
// current-inventory variable.
#include "runtime/InventoryObjects.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "content/GameDatabase.h"
#include "content/KVCursor.h"
#include "content/KVIcons.h"
#include "content/KVVariable.h"
#include "core/LayoutConstants.h"
#include "core/ObjectRef.h"
#include "platform/Timer.h"
#include "runtime/CursorObject.h"
#include "runtime/GadgetServices.h"
#include "runtime/Preferences.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/TimerHandOver.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// Changes only when a non-null variable is registered. Writing the variable leaves it alone, which
// is what makes a change detectable; it also stands in when no Integer variable is held.
int32_t gCachedInventoryValue = 0;
ObjectRef<KVInventory> gHeldIcon;
// Compared directly with the list objects' GetState values, so it uses the same numbers as they
// do: 0 for hidden, nonzero for shown.
int32_t gInventoryShown = 0;

constexpr int32_t kOpenPanelShowDelayMs = 500;
constexpr int32_t kPanelCloseDelayMs = 1000;
// The item in use whose pointer is the screen's alternate system pointer.
constexpr int32_t kAlternatePointerItem = 9;

RuntimeObjectTable* InventoryTable() { return CurrentRuntimeContext().fRuntimeObjects; }

RuntimeObject* FirstLiveOfKind(int32_t kind)
{
    RuntimeObjectTable* const table = InventoryTable();
    return table != nullptr ? table->FirstOfKind(kind) : nullptr;
}

std::vector<RuntimeObject*> LiveOfKind(int32_t kind)
{
    RuntimeObjectTable* const table = InventoryTable();
    return table != nullptr ? table->Snapshot(kind) : std::vector<RuntimeObject*>();
}

// The ids of the inventory icons whose enabled entry is missing or enabled,
// in the order of their store.
std::vector<int32_t> EnabledInventoryIds()
{
    // Without an enabled table every icon in the store counts as enabled.
    const EnabledTable* const enabled = CurrentRuntimeContext().fEnabledTable;
    std::vector<int32_t> ids;
    ObjectSelection icons = SelectClass(KVInventory::kClassId);
    while (CNeoPersist* object = icons.NextObject()) {
        // Adopts the count that came with the object, so each icon is let go at the end of its
        // pass; only the ids outlive the walk.
        const ObjectRef<CNeoPersist> held(object, kAdoptRef);
        if (enabled == nullptr || enabled->IsEnabledInBucket(EnabledTable::kInventoryBucket, object->fID)) {
            ids.push_back(object->fID);
        }
    }
    return ids;
}

// A new list object for the icon of id; null when the store lacks it.
InventoryListObject* MakeInventoryListObject(int32_t id)
{
    const ObjectRef<KVInventory> icon = FindContent<KVInventory>(id);
    // The caller gets a bare new object and has to post its attach; until then nothing else knows
    // of it.
    return icon.Get() != nullptr ? new InventoryListObject(icon.Get()) : nullptr;
}

// Posts the show state and shows the object in the layout colour.
void ShowInventoryItem(RuntimeObject& object, EventQueue& queue)
{
    queue.PostShowState(1, &object);
    object.SetShown(true, kLayoutColorGrey, queue);
}

// The live cursor object that stands for the cursor.
CursorObject* LiveCursorObjectFor(const KVCursor& cursor)
{
    for (RuntimeObject* object : LiveOfKind(kCursorObjectKind)) {
        // Matches by the identity of the cursor definition, not by id. The first match ends the
        // search, even if it turns out not to be a CursorObject and the result is null.
        if (object->Definition() == &cursor) return dynamic_cast<CursorObject*>(object);
    }
    return nullptr;
}

ObjectRef<KVCursor> HeldIconCursor(const KVInventory* icon)
{
    return icon != nullptr ? icon->FindFirstCursor() : ObjectRef<KVCursor>();
}

// Hands the idle turn the show of object 500 ms from now and the panel's
// close 1000 ms after that.
// Shows the object in the panel now: what the timed show comes to when no
// timer can carry it.
void ShowInPanelNow(RuntimeObject& object, EventQueue& queue)
{
    queue.PostAttach(&object);
    queue.PostShowState(1, &object);
}

// Builds two wait records: the first holds the event that hides the panel, the second the events
// that bring in the item. The second names the first one's timer in fTimer, which chains the close
// behind the show: item at 500 ms, close at about 1500 ms. Each path that cannot hand over the
// records falls back to showing the item now.
void ShowInOpenedPanelLater(RuntimeObject& object, RuntimeObject& panel, EventQueue& queue)
{
    TimerHandOver* const handOver = CurrentRuntimeContext().fTimerHandOver;
    if (handOver == nullptr) {
        ShowInPanelNow(object, queue);
        return;
    }
    auto closing = std::make_unique<WaitRecord>();
    closing->fObject = std::make_unique<Timer>(Milliseconds(kPanelCloseDelayMs), false);
    closing->fEvents.emplace();
    closing->fEvents->push_back(new CommandEvent(0, &panel));
    // Taken before the record is moved away, because the showing record needs the pointer
    // afterwards.
    Timer* const closeTimer = closing->fObject.get();
    auto showing = std::make_unique<WaitRecord>();
    showing->fObject = std::make_unique<Timer>(Milliseconds(kOpenPanelShowDelayMs), false);
    showing->fEvents.emplace();
    showing->fEvents->push_back(new ActivationEvent(&object));
    // The activation stands before the show command in the list, matching the attach-then-show
    // order of ShowInPanelNow.
    showing->fEvents->push_back(new CommandEvent(1, &object));
    showing->fTimer = closeTimer;
    Timer* const showTimer = showing->fObject.get();
    // A refused record leaves the panel open with the item in it rather than
    // losing the item.
    if (handOver->AddWaitRecord(std::move(closing)) == 0) {
        ShowInPanelNow(object, queue);
        return;
    }
    // The bare pointer is kept because the move empties showing; it is used only after the
    // hand-over has returned a nonzero handle.
    WaitRecord* const held = showing.get();
    const int32_t handle = handOver->AddWaitRecord(std::move(showing));
    if (handle == 0) {
        ShowInPanelNow(object, queue);
        return;
    }
    // Taken, the record ends the item when its show never comes (it still
    // waits at shut-down).
    held->fMadeObjects.push_back(&object);
    // A timer that cannot run hands the record over at once.
    if (!showTimer->Start()) handOver->RegisterWaitObject(handle);
}

}  // namespace

bool InventoryModeKeepsItemsInView()
{
    const Preferences* const preferences = CurrentRuntimeContext().fPreferences;
    // Without preferences the answer is false, so items are shown only on demand.
    return preferences != nullptr && preferences->InventoryMode() == 'V';
}

InventoryListObject::InventoryListObject(KVInventory* definition) : IconObject(definition) {}

// Looked up on every call instead of being stored, so a panel that has gone is never used; callers
// must check for null.
RuntimeObject* InventoryListObject::GetContainer() { return FirstLiveOfKind(kLowerGadgetPanelKind); }

// Clicking the icon already in hand does nothing at all. Otherwise the old object is returned
// before the new icon is set, because returning it works on the icon held at that moment. Without
// a panel the conversation box is still closed, but nothing is picked up.
void InventoryListObject::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    KVInventory* const definition = dynamic_cast<KVInventory*>(Definition());
    if (definition != nullptr && definition == GetHeldIcon()) return;
    GadgetServices& gadgets = CurrentGadgetServices();
    gadgets.CloseConversationBox(queue);
    RuntimeObject* const panel = GetContainer();
    if (panel == nullptr) return;
    gadgets.ReturnHeldObject(*panel, queue);
    SetHeldIcon(definition, queue);
    IconObject::OnMouseClick(event, queue);
}

void InventoryListObject::OnDoubleClick(ScreenEvent& event, EventQueue& queue)
{
    IconObject::OnDoubleClick(event, queue);
    GadgetServices& gadgets = CurrentGadgetServices();
    gadgets.CloseConversationBox(queue);
    gadgets.ShowEvidenceDetail(false, Rect(), queue);
    RuntimeObject* const panel = GetContainer();
    if (panel == nullptr) return;
    // Outside mode 'V' a double click closes the panel and ends here; in 'V' the panel stays, the
    // items are shown again and this item's rollover text appears.
    if (!InventoryModeKeepsItemsInView()) {
        if (panel->GetState() != 0) queue.PostShowState(0, panel);
        return;
    }
    gadgets.ShowHeldObjects(*panel, true, queue);
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowRolloverText(*this, 0);
}

void InventoryListObject::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    const auto* const roll = dynamic_cast<const RollEvent*>(&event);
    RuntimeObject* const kit = FirstLiveOfKind(kEvidenceKitPanelKind);
    if (kit != nullptr && roll != nullptr && roll->GetEnterFlag() == 0) {
        const std::optional<Rect> kitArea = kit->HitArea();
        // A pointer that leaves the item but is still inside the evidence kit's area ends the
        // handling here, before the current item is cleared and before the family sees the roll.
        if (kitArea && kitArea->Contains(roll->GetPoint())) return;
        RuntimeObject* const panel = GetContainer();
        if (!InventoryModeKeepsItemsInView() && panel != nullptr) CurrentGadgetServices().ClearCurrentItem(*panel);
    }
    IconObject::OnRoll(event, queue);
    const KVInventory* const held = GetHeldIcon();
    // Has to follow the family's roll, which could otherwise have the last word on the highlight
    // of the icon in hand.
    if (held != nullptr && held->fID == GetObjectId()) SetHighlight(1);
}

void InventoryListObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    IconObject::OnCommand(event, queue);
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        screen->ShowKind16Item(*this, event.Value(), nullptr);
    }
}

// Only adds objects and never takes one down. With 4 live objects and 5 enabled ids, the id that
// no live object carries gets a new one; with equal counts the call ends before ids are compared.
void RefreshInventoryObjects(EventQueue& queue)
{
    const std::vector<RuntimeObject*> live = LiveOfKind(kInventoryItemKind);
    // An empty row is left empty: the first list objects have to come from elsewhere, such as
    // ResetInventory or AddInventoryObject.
    if (live.empty()) return;
    const std::vector<int32_t> ids = EnabledInventoryIds();
    if (live.size() == ids.size()) return;
    const bool keepInView = InventoryModeKeepsItemsInView();
    for (const int32_t id : ids) {
        const bool standing = std::any_of(live.begin(), live.end(),
                                          [id](const RuntimeObject* object) { return object->GetObjectId() == id; });
        if (standing) continue;
        InventoryListObject* const object = MakeInventoryListObject(id);
        if (object == nullptr) continue;
        queue.PostAttach(object);
        if (keepInView) ShowInventoryItem(*object, queue);
    }
}

void SetInventoryShown(int32_t value, EventQueue* queue)
{
    if (value == gInventoryShown) return;
    // Recorded before the mode is looked at, so the word is right even when no item is touched.
    gInventoryShown = value;
    // Showing items is left to demand outside mode 'V', but hiding goes through in every mode.
    if (value != 0 && !InventoryModeKeepsItemsInView()) return;
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    for (RuntimeObject* object : LiveOfKind(kInventoryItemKind)) {
        if (object->GetState() == value) continue;
        if (queue != nullptr) {
            queue->PostShowState(value, object);
            if (value != 0) object->SetShown(true, kLayoutColorGrey, *queue);
        } else if (auto* const icon = dynamic_cast<IconObject*>(object); icon != nullptr && screen != nullptr) {
            screen->ShowKind16Item(*icon, value, nullptr);
        }
    }
}

int32_t InventoryShownValue() { return gInventoryShown; }

// Sets the word alone and touches no item. A later SetInventoryShown with the same value then
// returns at once.
void SetInventoryShownValue(int32_t value) { gInventoryShown = value; }

void SetHeldIcon(KVInventory* icon, EventQueue& queue)
{
    // Picking the same icon again must not take down and remake its cursor object.
    if (icon == gHeldIcon.Get()) return;
    const ObjectRef<KVCursor> oldCursor = HeldIconCursor(gHeldIcon.Get());
    const ObjectRef<KVCursor> newCursor = HeldIconCursor(icon);
    // Icons that share a cursor keep the standing cursor object; only the held icon changes.
    if (oldCursor.Get() != newCursor.Get()) {
        if (oldCursor.Get() != nullptr) {
            CursorObject* const standing = LiveCursorObjectFor(*oldCursor.Get());
            // A cursor object with a nonzero keep flag outlives the swap. Those made below carry
            // 0, so the next change of cursor can remove them.
            if (standing != nullptr && standing->KeepFlag() == 0) {
                if (standing->GetState() != 0) queue.PostShowState(0, standing);
                queue.PostDetach(standing);
            }
        }
        if (newCursor.Get() != nullptr && LiveCursorObjectFor(*newCursor.Get()) == nullptr) {
            auto* const made = new CursorObject(newCursor.Get(), 0);
            made->SetKeepFlag(0);
            queue.PostAttach(made);
        }
    }
    // Assigned last because the old cursor is found through the icon held so far. A null icon
    // takes this same path: the old cursor object goes and none is made.
    gHeldIcon.Assign(icon);
}

KVInventory* GetHeldIcon() { return gHeldIcon.Get(); }

void ShowHeldIconPointer(int32_t show, EventQueue& queue)
{
    if (GetCurrentInventoryValue() == kAlternatePointerItem) {
        if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->SetUseAlternatePointer(true);
        ShowCursorObject(show, 0, queue);
        return;
    }
    const ObjectRef<KVCursor> cursor = HeldIconCursor(gHeldIcon.Get());
    if (!cursor.IsNull()) ShowCursorObject(show, cursor->fID, queue);
}

void AddInventoryObject(RuntimeObject* object, RuntimeObject* panel, EventQueue& queue)
{
    if (object == nullptr || panel == nullptr) return;
    // Tested before the panel's state, so the reset item rebuilds the row whether the panel is
    // open or closed.
    if (object->GetObjectId() == kInventoryResetItemId) {
        ResetInventory(object, panel, queue);
        return;
    }
    if (panel->GetState() != 0) {
        queue.PostAttach(object);
        queue.PostShowState(1, object);
        return;
    }
    // Items still showing are hidden before the panel opens, so that the new one appears in it
    // alone.
    for (RuntimeObject* item : LiveOfKind(kInventoryItemKind)) {
        if (item->GetState() != 0) queue.PostShowState(0, item);
    }
    queue.PostShowState(1, panel);
    ShowInOpenedPanelLater(*object, *panel, queue);
}

void ResetInventory(RuntimeObject* object, RuntimeObject* panel, EventQueue& queue)
{
    // The icon in hand goes back while its list object is still in the row; after the loop below
    // that object is already on its way out.
    if (panel != nullptr) CurrentGadgetServices().ReturnHeldObject(*panel, queue);
    for (RuntimeObject* item : LiveOfKind(kInventoryItemKind)) {
        queue.PostShowState(0, item);
        queue.PostDetach(item);
    }
    if (object != nullptr) queue.PostAttach(object);
    for (const int32_t id : EnabledInventoryIds()) {
        // The passed object stands for the reset item, so making another from its id would put it
        // in the row twice.
        if (id == kInventoryResetItemId) continue;
        if (InventoryListObject* const made = MakeInventoryListObject(id)) queue.PostAttach(made);
    }
    if (object != nullptr && !InventoryModeKeepsItemsInView()) queue.PostShowState(0, object);
}

void RegisterCurrentInventoryVariable(KVVariable* variable)
{
    TheRegisteredVariables().Hold(RegisteredVariables::kCurrentInventory, variable);
    // Registering null empties the slot but keeps the last cached value, which
    // GetCurrentInventoryValue then returns.
    if (variable != nullptr) gCachedInventoryValue = variable->GetInteger();
}

KVVariable* CurrentInventoryVariable() { return TheRegisteredVariables().Get(RegisteredVariables::kCurrentInventory); }

int32_t GetCurrentInventoryValue()
{
    const KVVariable* const variable = TheRegisteredVariables().Get(RegisteredVariables::kCurrentInventory);
    if (variable == nullptr || variable->GetType() != KVVariable::kInteger) return gCachedInventoryValue;
    return variable->GetInteger();
}

int32_t CachedInventoryValue() { return gCachedInventoryValue; }

// If the variable held 3 at registration and is later set to 5, this stays true until it returns
// to 3 or is registered again. Without an Integer variable both sides are the cached value, so it
// is false.
bool CurrentInventoryChanged() { return GetCurrentInventoryValue() != gCachedInventoryValue; }

void SetCurrentInventoryValue(int32_t value)
{
    if (KVVariable* const variable = TheRegisteredVariables().Get(RegisteredVariables::kCurrentInventory)) variable->SetInteger(value);
}

void ReleaseInventoryStatics()
{
    // Drops the count at a chosen moment instead of at static destruction. No events are posted,
    // so a live cursor object is not taken down here.
    gHeldIcon.Assign(nullptr);
}
