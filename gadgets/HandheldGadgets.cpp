// The hand-held gadgets' clicks, the characters' delayed reaction and the
// inventory button's put-away.
#include "gadgets/HandheldGadgets.h"

#include <memory>
#include <optional>
#include <vector>

#include "content/EnabledQuery.h"
#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVCharView.h"
#include "content/KVIcons.h"
#include "content/KVVariable.h"
#include "core/LayoutConstants.h"
#include "core/ObjectRef.h"
#include "gadgets/ViewfinderPanel.h"
#include "platform/Timer.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/CharacterObject.h"
#include "runtime/FlashlightPanel.h"
#include "runtime/GadgetPanel.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/InventoryObjects.h"
#include "runtime/Preferences.h"
#include "runtime/RectangleObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeKinds.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/StateOverlay.h"
#include "runtime/TimerHandOver.h"
#include "screens/BinocularPanel.h"
#include "screens/EventHolds.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

// Turns a gadget click into a new value in hand, a posted panel and, for some gadgets, a delayed
// reaction by a character. GadgetClick and SwitchInventoryItem keep the same order: stop when the
// value is already current, put back the held object, close the open panel, set the value and, if
// that counts as a change, post an object carrying it. PutAllAway clears the hand and the panel
// instead. The managers come from the runtime context and are checked for null, while panels and
// items are shown, hidden and attached through the event queue.
NightVisionPanel::NightVisionPanel() { SetBounds(kLayoutBand); }

namespace {

RuntimeObjectTable* Objects() { return CurrentRuntimeContext().fRuntimeObjects; }

char InventoryMode()
{
    const Preferences* const preferences = CurrentRuntimeContext().fPreferences;
    // Without preferences the mode is 0, which is neither 'H' nor 'V', so PutBackHeldObject then
    // changes nothing.
    return preferences != nullptr ? preferences->InventoryMode() : 0;
}

int32_t SpecialView()
{
    const ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    return screen != nullptr ? screen->SpecialViewValue() : 0;
}

// The first live object of the kind, or null.
RuntimeObject* FirstLive(int32_t kind)
{
    RuntimeObjectTable* const table = Objects();
    return table != nullptr ? table->FirstOfKind(kind) : nullptr;
}

// The live inventory items whose icon is not the one in hand, or all of them.
std::vector<RuntimeObject*> InventoryItems(int32_t all)
{
    std::vector<RuntimeObject*> items;
    RuntimeObjectTable* const table = Objects();
    if (table == nullptr) return items;
    const KVInventory* const held = GetHeldIcon();
    for (RuntimeObject* item : table->Snapshot(kInventoryItemKind)) {
        // With nothing in hand no item is left out, whatever the argument.
        if (all == 0 && held != nullptr && item->GetDefinition() == held) continue;
        items.push_back(item);
    }
    return items;
}

// The panel a gadget opens.
RectangleObject* MakeGadgetPanel(Gadget gadget, int32_t mode)
{
    switch (gadget) {
    case Gadget::kBinoculars:
        return new BinocularPanel(mode);
    case Gadget::kCamera:
        return new ViewfinderPanel(mode);
    case Gadget::kFlashlight:
        return new FlashlightPanel();
    case Gadget::kGun:
        return new StateOverlay();
    case Gadget::kNightVision:
        return new NightVisionPanel();
    }
    return nullptr;
}

// Whether a live asset player's companion shows a non-empty frame.
bool SomethingShownOnScreen()
{
    RuntimeObjectTable* const table = Objects();
    if (table == nullptr) return false;
    for (RuntimeObject* player : table->Snapshot(kAssetPlayerKind)) {
        const std::optional<Rect> frame = player->CompanionBounds();
        if (frame && !frame->IsEmpty()) return true;
    }
    return false;
}

}  // namespace

bool CloseOpenPanel(EventQueue& queue)
{
    RuntimeObject* const panel = FirstLive(kRectangleKind);
    if (panel == nullptr) return false;
    if (panel->GetState() != 0) queue.PostShowState(0, panel);
    queue.PostDetach(panel);
    return true;
}

void GadgetClick(Gadget gadget, int32_t value, EventQueue& queue)
{
    // A second click on the gadget in hand ends here, so it brings neither a new panel nor another
    // reaction.
    if (value == GetCurrentInventoryValue()) return;
    // The binoculars' mode, or the camera's armed flag.
    int32_t mode = 0;
    if (gadget == Gadget::kBinoculars) {
        // Has to run before the panel is made, because it fills in the mode that the panel is
        // built with.
        SpecialViewSwitch(true, queue, &mode);
        if (mode == BinocularPanel::kOverlay) GadgetReaction(value, queue);
    } else if (gadget == Gadget::kCamera) {
        // Armed unless the special view value is 1. Without a screen manager the value is 0, so
        // the camera counts as armed.
        mode = SpecialView() != 1 ? 1 : 0;
        if (mode != 0) GadgetReaction(value, queue);
    }
    PutBackHeldObject(0, queue);
    CloseOpenPanel(queue);
    SetCurrentInventoryValue(value);
    // A panel is made only when the change took effect, and goes straight to the queue.
    if (CurrentInventoryChanged()) {
        RectangleObject* const panel = MakeGadgetPanel(gadget, mode);
        panel->SetHandValue(value);
        queue.PostAttach(panel);
    }
    // Outside the test above, so these two react even when no panel was posted. The binoculars and
    // the camera have had their turn already, as theirs depends on the mode.
    if (gadget == Gadget::kFlashlight || gadget == Gadget::kNightVision) GadgetReaction(value, queue);
}

void SwitchInventoryItem(int32_t value, EventQueue& queue)
{
    if (value == GetCurrentInventoryValue()) return;
    PutBackHeldObject(0, queue);
    CloseOpenPanel(queue);
    SetCurrentInventoryValue(value);
    if (CurrentInventoryChanged()) {
        // Posted where GadgetClick would post a gadget's panel: a plain rectangle that carries the
        // value in hand.
        auto* const marker = new PlainRectangleObject();
        marker->SetHandValue(value);
        queue.PostAttach(marker);
    }
}

int32_t GadgetReactionSlot(int32_t value)
{
    if (value == 2 || value == 8) return 2;
    if (value == 13) return 3;
    // Makes GadgetReaction return before it looks at any character; a value of 5, for example,
    // brings no reaction.
    return -1;
}

void GadgetReaction(int32_t value, EventQueue& queue)
{
    const int32_t slot = GadgetReactionSlot(value);
    RuntimeObjectTable* const table = Objects();
    if (slot < 0 || table == nullptr) return;
    KVAssetRef* asset = nullptr;
    // The first enabled character with an asset in the slot reacts, and the search stops there, so
    // one click starts at most one reaction.
    for (RuntimeObject* object : table->Snapshot(kCharacterKind)) {
        auto* const character = dynamic_cast<CharacterObject*>(object);
        if (character == nullptr || character->CharView() == nullptr) continue;
        if (!IsObjectEnabled(character->CharView())) continue;
        asset = character->GetPointerAsset(slot);
        if (asset != nullptr) break;
    }
    if (asset == nullptr) return;
    auto* const player = new AssetPlayerObject(nullptr, asset, 0, 1, std::nullopt);
    TimerHandOver* const handOver = CurrentRuntimeContext().fTimerHandOver;
    // With nothing to hold the wait, the reaction is attached at once instead of after the delay.
    if (handOver == nullptr) {
        queue.PostAttach(player);
        return;
    }
    auto record = std::make_unique<WaitRecord>();
    record->fObject = std::make_unique<Timer>(Milliseconds(kGadgetReactionDelayMs), false);
    record->fEvents.emplace();
    record->fEvents->push_back(new ActivationEvent(player));
    // The record ends the player when the reaction never comes: refused here,
    // or still waiting at shut-down.
    record->fMadeObjects.push_back(player);
    // Taken before the record is moved away, since the local pointer is empty after that call.
    Timer* const timer = record->fObject.get();
    const int32_t handle = handOver->AddWaitRecord(std::move(record));
    // Handle 0 means that the record was not taken. The timer belongs to the record and may have
    // gone with it, so it must not be touched past this point.
    if (handle == 0) return;
    SetSoundAndTimer(handOver, handle, asset->fID);
    if (!timer->Start()) handOver->RegisterWaitObject(handle);
}

void PutBackHeldObject(int32_t all, EventQueue& queue)
{
    RuntimeObject* const bar = FirstLive(kLowerGadgetPanelKind);
    if (bar == nullptr) return;
    const char mode = InventoryMode();
    // A pinned bar (the evidence kit holds it open) stays up with its items.
    const auto* const panel = dynamic_cast<const GadgetPanel*>(bar);
    // A bar that is not a gadget panel counts as not pinned. In mode 'H' with a pinned bar neither
    // branch in the loop applies, so the items stay as they are.
    const bool hiding = mode == 'H' && (panel == nullptr || panel->IsPinned() == 0);
    if (hiding) queue.PostShowState(0, bar);
    for (RuntimeObject* item : InventoryItems(all)) {
        if (hiding) {
            queue.PostShowState(0, item);
        } else if (mode == 'V') {
            item->SetShown(true, kLayoutColorGrey, queue);
        }
    }
}

void PutAllAway(int32_t value, EventQueue& queue)
{
    if (value == kPutAwayShownValue) {
        // With a frame on screen the put-away goes no further than the flag, the sequence and the
        // emptied hand: the open panel and the inventory items are left alone.
        if (SomethingShownOnScreen()) {
            ObjectRef<KVVariable> flag = FindContent<KVVariable>(kPutAwayShownVariableId);
            if (!flag.IsNull()) flag->SetBoolean(1);
            PlayInterfaceSequence(kPutAwayShownSequenceId);
            SetHeldIcon(nullptr, queue);
            return;
        }
        // With no frame showing, players, sound and event holds are dealt with first, and then the
        // same put-away follows as for any other value.
        SetFramelessPlayersSuspended(1, queue);
        StopSoundAndTimer(queue);
        if (EventHolds* const holds = CurrentRuntimeContext().fEventHolds) holds->SetHoldSwitch(true);
    }
    CloseOpenPanel(queue);
    if (InventoryMode() == 'H') {
        // Passing 1 takes in the icon in hand too, which a gadget click leaves out.
        PutBackHeldObject(1, queue);
    } else {
        // Read before the hand is emptied below, because the loop needs it to find the one icon
        // whose highlight and rollover text have to go. Every mode but 'H' comes here and turns
        // all items grey.
        const KVInventory* const held = GetHeldIcon();
        ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
        for (RuntimeObject* item : InventoryItems(1)) {
            item->SetShown(true, kLayoutColorGrey, queue);
            if (held == nullptr || item->GetDefinition() != held) continue;
            auto* const icon = dynamic_cast<IconObject*>(item);
            if (icon == nullptr) continue;
            icon->SetHighlight(0);
            if (screen != nullptr) screen->ShowRolloverText(*icon, 0);
        }
    }
    // Comes after the loop that compares against the held icon, and before the refresh, which so
    // runs with the hand already told to empty.
    SetHeldIcon(nullptr, queue);
    RefreshInventoryObjects(queue);
}
