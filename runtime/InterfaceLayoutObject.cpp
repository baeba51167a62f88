// The interface layout object: opening and closing a layout with its items,
// its layer key, the layout made a view, and the layouts that leave the other
// objects' display alone.
#include "runtime/InterfaceLayoutObject.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "content/EnabledQuery.h"
#include "content/GameDatabase.h"
#include "content/KVIFaceLayout.h"
#include "content/KVInterfaceItem.h"
#include "content/KVVariable.h"
#include "objectdb/base/FailureFrame.h"
#include "runtime/AddressPages.h"
#include "runtime/CaptionText.h"
#include "runtime/GameControl.h"
#include "runtime/InterfaceItem.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/Triggers.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"

namespace {

// Layouts whose opening leaves the game items running and the caption alone.
constexpr int32_t kLayoutsKeepingGameItems[] = {57082, 84328, 84370, 58553, 72504};
// Layouts whose opening leaves the other interface kinds shown as they are,
// beside the exceptions of the list.
constexpr int32_t kLayoutsKeepingDisplayOnOpen[] = {49738, 49781, 49783, 49785, 72933, 50460};
// The layout whose closing first resumes the game items when the variable
// says so.
constexpr int32_t kResumeCheckLayoutId = 61792;
constexpr int32_t kResumeVariableId = 4878;

// Taking the array by reference lets the compiler deduce its length, so ids can be added to the
// lists above without keeping a count.
template <size_t N>
bool LayoutIdIsOneOf(int32_t id, const int32_t (&ids)[N])
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// The one list behind the three exception functions. As a local static it is built on first use,
// so it can be filled during static initialisation elsewhere.
std::vector<int32_t>& ItemListExceptions()
{
    static std::vector<int32_t> exceptions;
    return exceptions;
}

}  // namespace

bool IsItemListException(int32_t layoutId)
{
    const std::vector<int32_t>& exceptions = ItemListExceptions();
    return std::find(exceptions.begin(), exceptions.end(), layoutId) != exceptions.end();
}

// An id added twice is stored twice, which makes no difference: the lookup only asks for presence,
// and clearing empties the whole list.
void AddItemListException(int32_t layoutId) { ItemListExceptions().push_back(layoutId); }

void ClearItemListExceptions() { ItemListExceptions().clear(); }

void ForEachItem(RuntimeObjectTable& table, int32_t value, EventQueue& queue)
{
    if (RuntimeObject* const view = table.FirstOfKind4()) queue.PostPause(value, view);
    for (const int32_t kind : {kCharacterKind, kExplorableAreaKind, kNavKind, kHotspotButtonKind}) {
        // The snapshot gives the loop its own set of objects to post for, and the value goes
        // unchanged to every one of them.
        for (RuntimeObject* const object : table.Snapshot(kind)) queue.PostPause(value, object);
    }
}

InterfaceLayoutObject::InterfaceLayoutObject(KVIFaceLayout* layout)
{
    if (layout != nullptr) SetDefinition(layout, 0);
}

InterfaceLayoutObject::~InterfaceLayoutObject() = default;

// Null both without a definition and with one of another class; opening and closing test for this
// before they use the layout.
KVIFaceLayout* InterfaceLayoutObject::Layout() const { return dynamic_cast<KVIFaceLayout*>(GetDefinition()); }

bool InterfaceLayoutObject::ListsItem(int32_t itemId) { return fItemIds.Contains(itemId); }

void InterfaceLayoutObject::AddItemId(int32_t itemId) { fItemIds.Add(itemId); }

void InterfaceLayoutObject::AddMember(RuntimeObject* item)
{
    if (item != nullptr) fMembers.Add(item);
}

bool InterfaceLayoutObject::RemoveMember(RuntimeObject* item)
{
    // The item is looked up by its pointer alone and is not dereferenced, so this can be called
    // while the item is being destroyed.
    const ::Position at = fMembers.Find(item);
    if (at == fMembers.EndPosition()) return false;
    fMembers.RemoveAtPosition(at);
    return true;
}

void InterfaceLayoutObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    KVIFaceLayout* const layout = Layout();
    if (layout == nullptr) return;
    const int32_t id = layout->fID;
    const RuntimeContext& context = CurrentRuntimeContext();
    RuntimeObjectTable* const table = context.fRuntimeObjects;
    // The listed layouts skip both steps together: the caption timers keep running and no pause is
    // posted.
    if (!LayoutIdIsOneOf(id, kLayoutsKeepingGameItems)) {
        if (context.fCaptionText != nullptr) context.fCaptionText->ResetTimers();
        if (table != nullptr) ForEachItem(*table, 1, queue);
    }
    TriggeredObject::OnActivate(event, queue);

    // A layout that never opened (key 0) lies nowhere yet and is passed over.
    uint32_t lowest = kBaseLayerKey;
    if (table != nullptr) {
        for (RuntimeObject* const object : table->Snapshot(kInterfaceLayoutKind)) {
            const auto* const other = dynamic_cast<const InterfaceLayoutObject*>(object);
            if (other == nullptr || other == this || other->BaseKey() == 0) continue;
            lowest = std::min(lowest, other->BaseKey());
        }
    }
    // With no other layout open the key is 0x80010 - 0x100 = 0x7FF10, and the next one gets
    // 0x7FE10. An item adds at most 0xFF to its layout's key, so the second layout's items end at
    // 0x7FF0F, just below the first. A layout made a view has 0x80800, which is above the starting
    // value and so does not lower the result.
    fBaseKey = lowest - kLayerSpacing;

    // Opening is held back by either list, while closing looks only at the exceptions. By the
    // class's contract, true hides the other interface kinds and false shows them again.
    if (table != nullptr && !IsItemListException(id) && !LayoutIdIsOneOf(id, kLayoutsKeepingDisplayOnOpen)) {
        table->SetItemsShown(true, queue);
    }
    std::vector<RuntimeObject*> made;
    const auto attachMade = [&] {
        for (RuntimeObject* const object : made) queue.PostAttach(object);
    };
    // A list that fails to read part-way still hands the items made so far
    // to the table, which owns them from then on, as the layout's members.
    CNeoFailure::Guard(
        [&] {
            WalkStoredList(layout->Items(), [&](KVInterfaceItem& item) {
                // Every listed id is recorded, but only enabled items are made. A list of three
                // with the second disabled gives three ids and two members, so ListsItem can be
                // true for an item that has no live object.
                AddItemId(item.fID);
                if (IsObjectEnabled(&item)) {
                    auto* const object = new InterfaceItem(&item);
                    AddMember(object);
                    made.push_back(object);
                }
                return true;
            });
        },
        attachMade);
    // A complete walk posts its items here, in list order. Until they are posted, the new items
    // are held only by plain pointers.
    attachMade();
}

void InterfaceLayoutObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    // The root deactivation: closing a layout fires no deactivation triggers.
    RuntimeObject::OnDeactivate(event, queue);
    // The root deactivation has already run, so a layout without a definition is deactivated as
    // well and skips only the work on its items and the game.
    KVIFaceLayout* const layout = Layout();
    if (layout == nullptr) return;
    const int32_t id = layout->fID;
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table != nullptr && !IsItemListException(id)) table->SetItemsShown(false, queue);
    if (table != nullptr && id == kResumeCheckLayoutId) {
        ObjectRef<KVVariable> resume = FindContent<KVVariable>(kResumeVariableId);
        // This resume is posted ahead of the members' detaches; the general one further down still
        // follows.
        if (!resume.IsNull() && resume->GetBoolean() != 0) ForEachItem(*table, 0, queue);
    }
    for (::Position p = fMembers.FirstPosition(); p != fMembers.EndPosition(); p = fMembers.NextPosition(p)) {
        // Posting leaves the member list unchanged, which the walk by position relies on. Items
        // take themselves out later, when they go.
        queue.PostDetach(*fMembers.RefAtPosition(p));
    }
    // Runs for every layout that has a definition, including those whose opening posted no pause.
    if (table != nullptr) ForEachItem(*table, 0, queue);
    if (id == kAddressScreenLayout) ClearAddressPages();
    if (GameSession* const session = CurrentGameSession()) session->LayoutClosed(id);
}

void RekeyLayoutItem(InterfaceItem& item, uint32_t baseKey)
{
    // Key 0 means that the item has not been shown yet. It works out its key when it is shown, so
    // there is nothing to refile.
    if (item.LayerKey() == 0) return;
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    const bool shown = item.IsShown();
    // The element has to come down while the item still reports its old key, because the screen
    // manager reads the key from the item.
    if (shown && screen != nullptr) screen->ShowCarried(item, 0);
    if (item.GetDefinition() == nullptr) return;
    // The layer byte keeps the item's place within its group: byte 5 under 0x80800 gives 0x80805.
    item.SetLayerKey(baseKey + item.LayerByte());
    if (shown && screen != nullptr) screen->ShowCarried(item, 1);
}

void SetLayoutAsView(InterfaceLayoutObject& layout, uint32_t flag)
{
    layout.SetFixedKey(flag);
    // The layout's own key changes along with its members' keys, so the key of a layout and those
    // of its shown items stay in the same range.
    layout.SetBaseKey(InterfaceItem::kViewLayerKey);
    List<RuntimeObject*>& members = *layout.LayoutMembers();
    for (::Position p = members.FirstPosition(); p != members.EndPosition(); p = members.NextPosition(p)) {
        auto* const item = dynamic_cast<InterfaceItem*>(*members.RefAtPosition(p));
        if (item == nullptr) return;
        RekeyLayoutItem(*item, InterfaceItem::kViewLayerKey);
    }
}
