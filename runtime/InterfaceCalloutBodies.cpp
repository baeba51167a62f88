// The interface callout bodies, the isolation-chamber rule and the start-up
// registration of the built-in asset ids.
#include "runtime/InterfaceCalloutBodies.h"

#include "content/EventArgs.h"
#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVVariable.h"
#include "core/LayoutConstants.h"
#include "core/ObjectRef.h"
#include "core/String.h"
#include "media/AssetPlaying.h"
#include "runtime/CalloutServices.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/SBaseEntry.h"
#include "runtime/TextEntry.h"
#include "runtime/Triggers.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"

namespace {

// Both constants are indices for Color::FromStandard. The dark one also serves every letter that
// CalloutTextColour does not name, so a script with an unknown letter still gets a usable colour.
constexpr uint32_t kDarkTextColour = 18;
constexpr uint32_t kLightTextColour = 0;

// The kinds whose queued activations and shows the alien blast cancels.
bool IsSceneKind(int32_t kind) { return kind >= kNodeKind && kind <= kViewKind; }

}  // namespace

void SetItemFocusBody(int32_t itemId, EventQueue&, KVAction*) { SetFocusedItem(itemId); }

void RelocateItemFromEvent(int32_t left, int32_t top, int32_t right, int32_t bottom, const EventParamRef& argument,
                           EventQueue& queue, KVAction* action)
{
    // The trigger is what GetTriggerEventValue uses to look up the item id in the event arguments,
    // so an action started without one cannot name an item.
    const KVTrigger* const trigger = action != nullptr ? action->GetTrigger() : nullptr;
    if (trigger == nullptr) return;
    RelocateInterfaceItem(queue, GetTriggerEventValue(argument, trigger), Rect(left, top, right, bottom));
}

void RelocateItemById(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t itemId, EventQueue& queue,
                      KVAction*)
{
    RelocateInterfaceItem(queue, itemId, Rect(left, top, right, bottom));
}

void IsItemHeldBody(int32_t itemId, KVVariable* variable, EventQueue&, KVAction*)
{
    if (variable == nullptr) return;
    // The old value is read first because it has two uses: it is the result for a pressed item
    // without a definition, and it decides at the end whether a write is needed.
    const int32_t before = variable->GetBoolean();
    int32_t held = 0;
    const RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    const RuntimeObject* const pressed = table != nullptr ? table->PressedObject() : nullptr;
    // The kind is checked before the id, so a pressed object of another kind gives 0 even when its
    // definition carries the same id as itemId.
    if (pressed != nullptr && pressed->GetKind() == kInterfaceItemKind) {
        const CNeoPersist* const definition = pressed->Definition();
        held = definition == nullptr ? before : (definition->fID == itemId ? 1 : 0);
    }
    if (held != before) variable->SetBoolean(held);
}

void ReturnFromHelpBody(EventQueue& queue, KVAction*)
{
    // The factory is an optional service and may itself answer null. In both cases nothing is
    // posted and the current screen stays.
    const auto& make = CurrentCalloutServices().fMakeMainMenu;
    if (!make) return;
    if (RuntimeObject* const menu = make()) queue.PostAttach(menu);
}

void PageTurnSoundBody(EventQueue& queue, KVAction*) { RunActionList(kPageTurnTrigger, kPageTurnActionList, queue); }

// The letters are case sensitive: 'w' gives standard colour 0, while 'W' falls to the default and
// gives standard colour 18.
Color CalloutTextColour(char letter)
{
    switch (letter) {
        case 'w':
            return Color::FromStandard(kLightTextColour);
        case 'k':
        case 'x':
            return kLayoutColorBlue;
        default:
            return Color::FromStandard(kDarkTextColour);
    }
}

// Only the capital 'H' selects the heading font; 'h' gives plain Courier New. The size is handed
// on unchecked in both branches.
Font CalloutTextFont(char style, int32_t size)
{
    Font font;
    if (style == 'H') {
        font.SetKind(Font::kArialKind, size, true, false, 0);
    } else {
        font.SetKind(Font::kCourierNewKind, size, false, false, 0);
    }
    return font;
}

int32_t CalloutWrapWord(char letter) { return letter == 'y' ? 1 : 0; }

// Left, the word 1, is the fallback, so a letter such as 'l' needs no case of its own.
int32_t CalloutAlignmentWord(char letter)
{
    if (letter == 'c') return 0;
    return letter == 'r' ? 2 : 1;
}

void SetItemTextBody(int32_t itemId, int32_t assetId, char colour, char style, int32_t size, char wrap,
                     char alignment, EventQueue& queue, KVAction*)
{
    // Wrap and alignment are both plain integers and are told apart only by position: wrap comes
    // first, then alignment, then a fixed 0. Swapping them would still compile.
    ShowAssetInNamedObject(itemId, assetId, queue, CalloutTextColour(colour), CalloutTextFont(style, size),
                           CalloutWrapWord(wrap), CalloutAlignmentWord(alignment), 0);
}

void ScrollTextListBody(int32_t itemId, int32_t assetId, char colour, char style, int32_t size, EventQueue& queue,
                        KVAction*)
{
    ShowAssetTextInItemArea(itemId, assetId, queue, CalloutTextColour(colour), CalloutTextFont(style, size));
}

void SBaseInitBody(EventQueue& queue, KVAction*) { OpenSBaseEntry(queue); }

void SBaseKeyPressBody(const EventParamRef& argument, EventQueue& queue, KVAction* action)
{
    SBaseEntryKeyPress(argument, action, queue);
}

void MSKeyPressedBody(const EventParamRef& argument, EventQueue& queue, KVAction* action)
{
    if (const auto& key = CurrentCalloutServices().fMSTextEntryKey) key(argument, action, queue);
}

// Exactly two of s3 to s10 end up as 1. With s0 = 1, s1 = 0, s2 = 1 these are s4 and s9; with s0 =
// 0, s1 = 1, s2 = 1 they are s5 and s8. When s2 is not 1, s0 and s1 do not matter and the result
// is s3 and s6.
void UpdateIsoChamberState(std::array<int32_t, 11>& s)
{
    // The outputs are cleared first because the steps below only ever set ones; without this a
    // status from an earlier run would stay on beside the new one.
    for (size_t i = 3; i < s.size(); ++i) s[i] = 0;
    if (s[2] != 1) {
        s[3] = 1;
        s[6] = 1;
        return;
    }
    s[s[1] != 0 ? 5 : 4] = 1;
    if (s[0] != 0) {
        s[s[1] != 0 ? 7 : 9] = 1;
    } else {
        s[s[1] != 0 ? 8 : 10] = 1;
    }
}

void IsoChamberStatBody(const std::array<KVVariable*, 11>& variables, EventQueue&, KVAction*)
{
    std::array<int32_t, 11> state{};
    // All eleven variables are checked and read before the first write, so a missing one leaves
    // the whole group untouched instead of half updated.
    for (size_t i = 0; i < variables.size(); ++i) {
        if (variables[i] == nullptr) return;
        state[i] = variables[i]->GetBoolean();
    }
    UpdateIsoChamberState(state);
    // The rule never changes state 0 to 2, so the comparison leaves the three inputs unwritten and
    // only outputs that differ are set.
    for (size_t i = 0; i < variables.size(); ++i) {
        if (variables[i]->GetBoolean() != state[i]) variables[i]->SetBoolean(state[i]);
    }
}

void AlienBlastBody(EventQueue& queue)
{
    // The cancelling pass runs before the closing calls below, so it reaches only events that were
    // already waiting, not those that the calls may add to the same queue.
    for (uint32_t index = 0; index < queue.Count(); ++index) {
        ScreenEvent* const event = queue.EventAt(static_cast<int32_t>(index));
        const RuntimeObject* const target = event->GetTarget();
        // IsSceneKind tests a range, so it depends on the kind numbers from kNodeKind to kViewKind
        // staying next to each other.
        if (event->IsHandled() || target == nullptr || !IsSceneKind(target->GetKind())) continue;
        // Events are marked as handled and not removed, which keeps the count and the indices of
        // this loop valid.
        if (event->GetKind() == kActivationEvent || event->GetKind() == kShowEvent) event->SetHandled(1);
    }
    const RuntimeContext& context = CurrentRuntimeContext();
    // The object table and the screen manager are checked apart, so the fade still happens when
    // there is no table.
    if (context.fRuntimeObjects != nullptr) {
        RefreshItemList(*context.fRuntimeObjects, kNavKind, queue);
        RefreshItemList(*context.fRuntimeObjects, kExplorableAreaKind, queue);
    }
    if (context.fScreenManager != nullptr) context.fScreenManager->FadeToColour(Color::FromStandard(0), true);
}

// Word 0 of the record is not touched and keeps what it held.
void RegisterGunAssets(int32_t first, int32_t second)
{
    RegisteredAssets().fGunAssets[1] = first;
    RegisteredAssets().fGunAssets[2] = second;
}

void CopyAssetTextToVariable(int32_t assetId, int32_t variableId)
{
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    if (asset == nullptr) return;
    ObjectRef<KVVariable> variable = FindContent<KVVariable>(variableId);
    const RuntimeContext& context = CurrentRuntimeContext();
    // Everything is checked before the text is fetched, so a missing service leaves the old string
    // in the variable and does not empty it.
    if (variable == nullptr || context.fMediaSettings == nullptr || context.fAssetPlayers == nullptr) return;
    SafeString text;
    GetAssetText(text, *context.fMediaSettings, *context.fAssetPlayers, asset.Get(), 1);
    variable->SetString(text.Text());
}

void RegisterBuiltInAssets(EventQueue& queue)
{
    // The dialog graphics and the cursor asset are loaded by their ids where
    // they are used; their registrations do nothing.
    RegisterGunAssets(7158, 34743);
    // This is a reference to the shared record, so the assignments below take effect for every
    // later reader of RegisteredAssets.
    RegisteredAssetIds& ids = RegisteredAssets();
    ids.fFlashlightAsset = 34745;
    ids.fCameraAssets = {34749, 34747, 57104};
    ids.fOverlayAsset = 34751;
    ids.fBinocularAsset = 34753;
    RegisterNavBeepAsset(62422, queue);
    SetHintIcon(56185);
    // Emptying the list first makes a repeated call end with the same list, but it also drops
    // exceptions that were added before this call.
    ClearItemListExceptions();
    for (const int32_t id : kBuiltInLayoutExceptions) AddItemListException(id);
    // This step needs the content store, the media settings and the asset players to be set up
    // already; without them it returns silently and the language variable keeps its old value.
    CopyAssetTextToVariable(kLanguageTextAsset, kLanguageTextVariable);
}
