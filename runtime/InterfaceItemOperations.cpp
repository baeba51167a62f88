// The interface item operations: finding items by id, what they show, where
// they stand, the held list's text, enabling items later and the blocking
// interface sequence.
#include "runtime/InterfaceItemOperations.h"

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVInterfaceItem.h"
#include "media/AssetPlaying.h"
#include "media/DisplayElement.h"
#include "media/TextListBox.h"
#include "runtime/ActionRunner.h"
#include "runtime/ClipObject.h"
#include "screens/HeldListObject.h"
#include "runtime/InterfaceItem.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/Triggers.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"

namespace {

// A text asset's display class.
constexpr uint8_t kTextAssetKind = 4;
// How long the sequence loop waits between two turns of the element.
constexpr uint32_t kSequenceTurnMilliseconds = 10;

// Puts the text as the one line of the list, tagged with the asset id.
void FillHeldList(TextListBox& list, const SafeString& text, int32_t assetId, const Color& colour, const Font& font)
{
    // Clearing first is what makes the appended line the only one, whatever an earlier caller left
    // in the list.
    list.DeleteAll();
    list.SetTextColorAll(colour);
    list.SetFont(font);
    // The line's tag is the asset id, widened through uint32_t so that a negative id is not
    // sign-extended on a 64-bit build: -1 is stored as 0xFFFFFFFF.
    list.AppendLine(text, static_cast<uintptr_t>(static_cast<uint32_t>(assetId)));
}

}  // namespace

// Searches the live objects, not the content, so an item that is defined but has not been made
// gives null. An object of another class gives null too, through the cast, and callers have to
// test for it.
InterfaceItem* FindInterfaceItem(int32_t itemId)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr ? dynamic_cast<InterfaceItem*>(table->FindInterfaceItemById(itemId)) : nullptr;
}

void ShowAssetInNamedObject(int32_t itemId, int32_t assetId, EventQueue& queue, const Color& colour,
                            const Font& font, int32_t word1, int32_t word2, int32_t word3)
{
    // The reference keeps the asset held until the item has been given it. The kind test stands
    // only on this path; ShowFetchedAssetInItem passes on an asset of whatever kind its caller
    // holds.
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    if (asset.IsNull() || asset->GetKind() != kTextAssetKind) return;
    ShowFetchedAssetInItem(itemId, asset.Get(), queue, colour, font, word1, word2, word3);
}

void ShowFetchedAssetInItem(int32_t itemId, KVAssetRef* asset, EventQueue& queue, const Color& colour,
                            const Font& font, int32_t word1, int32_t word2, int32_t word3)
{
    if (asset == nullptr) return;
    if (InterfaceItem* const item = FindInterfaceItem(itemId)) {
        item->ShowAsset(asset, queue, colour, font, word1, word2, word3);
    }
}

void ShowAssetInObject(int32_t itemId, const String& text, EventQueue& queue, const Color& colour,
                       const Font& font, int32_t word1, int32_t word2, int32_t word3)
{
    if (InterfaceItem* const item = FindInterfaceItem(itemId)) {
        item->ShowText(text, queue, colour, font, word1, word2, word3);
    }
}

SafeString AssetTextOrSpace(int32_t assetId)
{
    // This test comes before the media checks, so id 0 gives a space even when there are no media
    // settings or asset players. With another id and either of them absent, the result is the
    // empty text.
    if (assetId == 0) return SafeString(" ");
    SafeString text;
    const RuntimeContext& context = CurrentRuntimeContext();
    if (context.fMediaSettings == nullptr || context.fAssetPlayers == nullptr) return text;
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    return GetAssetText(text, *context.fMediaSettings, *context.fAssetPlayers, asset.Get(), 1);
}

void ShowAssetTextInItemArea(int32_t itemId, int32_t assetId, EventQueue& queue, const Color& colour,
                             const Font& font)
{
    if (itemId == 0) return;
    TextListBox* const list = MainScrollList();
    ObjectRef<KVInterfaceItem> item = FindContent<KVInterfaceItem>(itemId);
    if (list == nullptr || item.IsNull()) return;
    // The rectangle comes from the item's content definition. No live item is needed, and a live
    // item that was moved with SetInterfaceItemRect does not move this text with it.
    list->SetRowsRect(Rect(item->Bounds().Bounds()));
    // The main list is shared with other users, so the sort comparison and flag word are set anew
    // before the line goes in.
    list->SetSortComparison(nullptr);
    list->SetFlagWord(0);
    FillHeldList(*list, AssetTextOrSpace(assetId), assetId, colour, font);
    // The list is already filled when the object that shows it is posted. The new object is handed
    // over to the queue and not kept here.
    queue.PostAttach(new HeldListObject(itemId, 0));
}

void ShowAssetTextInScrollPanel(int32_t assetId, EventQueue& queue, const Color& colour, const Font& font)
{
    (void)queue;
    const RuntimeContext& context = CurrentRuntimeContext();
    RuntimeObjectTable* const table = context.fRuntimeObjects;
    // This only changes text that is already up: without a live held list object nothing happens,
    // and none is made. Unlike ShowAssetTextInItemArea, it leaves the list's rectangle, sort
    // comparison and flag word as they are.
    auto* const held = table != nullptr ? dynamic_cast<HeldListObject*>(table->FirstOfKind32()) : nullptr;
    TextListBox* const list = MainScrollList();
    if (held == nullptr || list == nullptr) return;
    held->ShowList(0);
    FillHeldList(*list, AssetTextOrSpace(assetId), assetId, colour, font);
    held->ShowList(1);
}

int32_t AssetListHasText(const String& text, KVAssetRefList* list)
{
    // The first member is never compared, so a list with fewer than two members cannot match.
    if (list == nullptr || list->Items().ObjectCount() < 2) return 0;
    const RuntimeContext& context = CurrentRuntimeContext();
    if (context.fMediaSettings == nullptr || context.fAssetPlayers == nullptr) return 0;
    bool first = true;
    bool found = false;
    WalkStoredList(list->Items(), [&](KVAssetRef& asset) {
        // Returning true goes on to the next member and false ends the walk. With the texts A, B,
        // C, looking for A gives 0 and looking for C gives 1; with A, B, A, looking for A gives 1
        // because of the third member.
        if (first) {
            first = false;
            return true;
        }
        SafeString memberText;
        GetAssetText(memberText, *context.fMediaSettings, *context.fAssetPlayers, &asset, 1);
        // Overwritten for each member compared, but the walk stops at the first match, so a later
        // member cannot reset it.
        found = CompareText(memberText.CharPtr(0), text.CharPtr(0)) == 0;
        return !found;
    });
    return found ? 1 : 0;
}

void SetInterfaceItemRect(InterfaceItem& item, const Rect& rect, EventQueue&)
{
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    // Worked out once, before anything changes, so that taking down and putting up stay paired. An
    // item without an element, or one not shown, just stores the new rectangle.
    const bool carried = item.CarriedElement() != nullptr && item.IsShown() && screen != nullptr;
    if (carried) screen->ShowCarried(item, 0);
    // The rectangle changes only between the two calls, so the element is taken down while the
    // item still reports its old place and put up at the new one.
    item.SetDisplayRect(rect);
    if (carried) screen->ShowCarried(item, 1);
}

void RelocateInterfaceItem(EventQueue& queue, int32_t itemId, const Rect& rect)
{
    if (InterfaceItem* const item = FindInterfaceItem(itemId)) SetInterfaceItemRect(*item, rect, queue);
}

void PlaceItemBesideHotspot(int32_t itemId, const Point& point, EventQueue& queue)
{
    InterfaceItem* const item = FindInterfaceItem(itemId);
    KVInterfaceItem* const definition = item != nullptr ? item->Item() : nullptr;
    if (definition == nullptr) return;
    // The size is read from the definition and not from the current display rectangle, so earlier
    // moves do not affect it. A definition 100 wide and 40 high placed at (300, 200) gives the
    // rectangle 300, 200, 400, 240.
    const Rect bounds(definition->Bounds().Bounds());
    SetInterfaceItemRect(*item, Rect(point.x, point.y, point.x + bounds.Width(), point.y + bounds.Height()), queue);
}

void EnableObjectLater(int32_t classId, int32_t objectId, bool on)
{
    // The runner goes on the context's run queue, since callers pass none. Both checks come before
    // the runner is made, so one is never created without a queue to take it.
    EventQueue* const queue = CurrentRuntimeContext().fRunQueue;
    if (objectId == 0 || queue == nullptr) return;
    auto* const runner = new ActionRunner();
    runner->SetEnableAction(classId, objectId, on);
    queue->PostAttach(runner);
}

void ShowLayoutAndEnableItem(int32_t itemId, EventQueue& queue)
{
    // The layout's runner is posted first, on the caller's queue; the enabling goes through the
    // run queue. With item id 0 the layout is still shown and nothing is enabled.
    auto* const runner = new ActionRunner();
    runner->SetInterfaceAction(kItemEnableLayoutId, 0);
    queue.PostAttach(runner);
    EnableObjectLater(KVInterfaceItem::kClassId, itemId, true);
}

int32_t CollectEnabledItemAssets(std::vector<ObjectRef<KVAssetRef>>& out, int32_t itemId)
{
    ObjectRef<KVInterfaceItem> item = FindContent<KVInterfaceItem>(itemId);
    ObjectRef<KVAssetRefList> list = item.IsNull() ? ObjectRef<KVAssetRefList>() : item->GetAssetRefList();
    if (!list.IsNull()) {
        EnabledTable* const enabled = CurrentRuntimeContext().fEnabledTable;
        WalkStoredList(list->Items(), [&](KVAssetRef& asset) {
            const EnabledEntry* const entry =
                enabled != nullptr ? enabled->FindEntry(KVAssetRef::kClassId, asset.fID) : nullptr;
            // An asset counts as enabled unless its entry says otherwise: no table or no entry
            // also lets it in.
            if (entry == nullptr || entry->IsEnabled()) out.emplace_back(&asset);
            return true;
        });
    }
    // The answer depends on the whole vector, not on what this call added. A caller that passes a
    // vector already holding assets gets 1 even if the item adds none.
    return out.empty() ? 0 : 1;
}

void PlayInterfaceSequence(int32_t assetId)
{
    const RuntimeContext& context = CurrentRuntimeContext();
    if (context.fMediaSettings == nullptr || context.fAssetPlayers == nullptr) return;
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    if (asset.IsNull()) return;
    // The element belongs to this function from here on, and each way out of the loop below leads
    // to its deletion.
    DisplayElement* const element = PlayAssetSimple(*context.fMediaSettings, *context.fAssetPlayers, asset.Get(), false);
    if (element == nullptr) return;
    element->GoToStart();
    element->Play(1);
    ScreenManager* const screen = context.fScreenManager;
    // An element that stops playing without calling itself done (a picture,
    // a sound that failed to start) ends the wait as well, and so does a
    // request to end the program.
    while (!element->IsDone() && element->IsPlaying()) {
        element->Task(Milliseconds(0));
        // Without a screen manager there is nothing to redraw or wait with, so the element gets a
        // single turn.
        if (screen == nullptr) break;
        screen->RedrawAll();
        // A missing wait hook or one that answers false ends the sequence, even while the element
        // is still playing.
        if (!screen->Hooks().fWait || !screen->Hooks().fWait(kSequenceTurnMilliseconds)) break;
    }
    delete element;
}
