// The runtime object table: its kind lists, lookups and the suspended state.
#include "runtime/RuntimeObjectTable.h"

#include <optional>

#include "core/DebugCheck.h"
#include "core/LayoutConstants.h"
#include "objectdb/objects/Persist.h"
#include "runtime/ActionRunner.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObject.h"
#include "runtime/ScriptTimers.h"
#include "screens/CaptionTextSwitch.h"
#include "screens/EventQueue.h"

namespace {

// The interface layout that stands over the screen while the game is suspended.
constexpr int32_t kSuspendedLayout = 62952;

// SetSuspended passes verb 0 when the suspension begins and 1 when it ends. The runner is new for
// each call, and this function keeps no pointer to it once it is posted.
void PostLayoutRunner(int32_t verb, EventQueue& queue)
{
    auto* const runner = new ActionRunner();
    runner->SetInterfaceAction(kSuspendedLayout, verb);
    queue.PostAttach(runner);
}

// Whether hiding the items takes the inventory items too: always, unless they
// stay in view ('V'), when only a pointer inside the inventory bar does.
bool InventoryItemsLeaveView(RuntimeObjectTable& table)
{
    const RuntimeContext& context = CurrentRuntimeContext();
    // Without preferences the inventory items count as leaving view, the same as in any mode other
    // than 'V'.
    if (context.fPreferences == nullptr || context.fPreferences->InventoryMode() != 'V') return true;
    const RuntimeObject* const bar = table.FirstOfKind(kLowerGadgetPanelKind);
    // In mode 'V' a missing inventory bar means there is no area the pointer could be in, so the
    // items stay.
    if (bar == nullptr) return false;
    const std::optional<Rect> area = bar->HitArea();
    // The bar may have no hit area. The test on area must come first, because the optional is
    // dereferenced right after it.
    return area && area->Contains(context.PointerPosition());
}

}  // namespace

RuntimeObjectTable::ObjectList* RuntimeObjectTable::KindList(int32_t kind)
{
    // The check guards the array index below. Callers have to handle the null: Add and Remove then
    // do nothing, FirstOfKind answers null and Snapshot an empty vector.
    if (KESTRO_NEVER(!IsRuntimeKind(kind))) return nullptr;
    return &fKindLists[kind];
}

RuntimeObject* RuntimeObjectTable::FirstOfKind(int32_t kind)
{
    ObjectList* const list = KindList(kind);
    // The empty test comes before the first position is dereferenced, since an empty list has no
    // element to read there.
    if (list == nullptr || list->IsEmpty()) return nullptr;
    return *list->RefAtPosition(list->FirstPosition());
}

// Copies the pointers in list order, not the objects. The walk is therefore independent of later
// changes to the list, but the copy does not keep an object alive.
std::vector<RuntimeObject*> RuntimeObjectTable::Snapshot(int32_t kind)
{
    std::vector<RuntimeObject*> copy;
    ObjectList* const list = KindList(kind);
    if (list == nullptr) return copy;
    for (Position p = list->FirstPosition(); p != list->EndPosition(); p = list->NextPosition(p)) {
        copy.push_back(*list->RefAtPosition(p));
    }
    return copy;
}

void RuntimeObjectTable::Add(RuntimeObject* object)
{
    // The list is chosen by the kind the object reports now, and Remove asks again in the same
    // way. An object's kind must therefore stay the same while it is in the table. The object must
    // not be null.
    if (ObjectList* const list = KindList(object->GetKind())) list->AddTail(object);
}

void RuntimeObjectTable::Remove(RuntimeObject* object)
{
    if (ObjectList* const list = KindList(object->GetKind())) list->Remove(object);
}

bool RuntimeObjectTable::Contains(const RuntimeObject* object)
{
    // Searches each kind list in turn instead of asking the object for its kind, so this function
    // never reads through the pointer. The const_cast only matches the element type of the lists.
    for (ObjectList& list : fKindLists) {
        if (list.Contains(const_cast<RuntimeObject*>(object))) return true;
    }
    return false;
}

bool RuntimeObjectTable::ContainsInKind(const RuntimeObject* object, int32_t kind)
{
    // Tests the kind itself rather than going through KindList, so a kind out of range is an
    // ordinary "no" here and not a caller bug.
    if (!IsRuntimeKind(kind)) return false;
    return fKindLists[kind].Contains(const_cast<RuntimeObject*>(object));
}

int32_t RuntimeObjectTable::PanelMode()
{
    const RuntimeObject* const panel = FirstOfKind(kRectangleKind);
    return panel != nullptr ? panel->HitMode() : 8;
}

RuntimeObject* RuntimeObjectTable::FindAssetPlayerById(int32_t id)
{
    // Where several players carry the same asset id, the one added first is found.
    for (RuntimeObject* player : Snapshot(kAssetPlayerKind)) {
        if (player->AssetId() == id) return player;
    }
    return nullptr;
}

RuntimeObject* RuntimeObjectTable::FindAssetPlayerFor(const CNeoPersist* object)
{
    return object != nullptr ? FindAssetPlayerById(object->fID) : nullptr;
}

RuntimeObject* RuntimeObjectTable::FindInterfaceItemById(int32_t id)
{
    for (RuntimeObject* item : Snapshot(kInterfaceItemKind)) {
        // Items without a definition are passed over before their id is compared, so a search for
        // id 0 cannot match one of them by accident.
        if (item->GetDefinition() != nullptr && item->GetObjectId() == id) return item;
    }
    return nullptr;
}

RuntimeObject* RuntimeObjectTable::FindKind28ByDefinition(const CNeoPersist* object)
{
    if (object == nullptr) return nullptr;
    for (RuntimeObject* media : Snapshot(kMediaObjectKind)) {
        const CNeoPersist* const definition = media->GetDefinition();
        if (definition == nullptr) continue;
        // With a nonzero id the ids decide: an object of id 500 finds media whose definition is a
        // different instance with id 500. With id 0 the ids say nothing, so only the very same
        // definition pointer matches.
        if (object->fID == 0 ? definition == object : media->GetObjectId() == object->fID) return media;
    }
    return nullptr;
}

RuntimeObject* RuntimeObjectTable::FindCursorObject(const CNeoPersist* object)
{
    if (object == nullptr) return nullptr;
    for (RuntimeObject* cursor : Snapshot(kCursorObjectKind)) {
        if (cursor->GetDefinition() != nullptr && cursor->GetObjectId() == object->fID) return cursor;
    }
    return nullptr;
}

RuntimeObject* RuntimeObjectTable::DefaultPointerObject()
{
    for (RuntimeObject* cursor : Snapshot(kCursorObjectKind)) {
        // Takes the cursors that FindCursorObject passes over for lack of a definition, and those
        // of object id 0 as well.
        if (cursor->GetDefinition() == nullptr || cursor->GetObjectId() == 0) return cursor;
    }
    return nullptr;
}

bool RuntimeObjectTable::HasAssetSequence(const RuntimeObject* object)
{
    if (object == nullptr) return false;
    for (RuntimeObject* sequence : Snapshot(kAssetSequenceKind)) {
        if (sequence->SequenceOwner() == object) return true;
    }
    return false;
}

void RuntimeObjectTable::DeactivateAllById(const RuntimeObject* requester, int32_t kind, int32_t id,
                                           EventQueue& queue)
{
    // The kind is tested here first, so a bad one ends the call quietly before Snapshot reaches
    // the check in KindList.
    if (requester == nullptr || !requester->IsTriggered() || !IsRuntimeKind(kind)) return;
    for (RuntimeObject* object : Snapshot(kind)) {
        // An object that an asset sequence plays for is left alone, even when its id matches.
        if (object->GetObjectId() != id || HasAssetSequence(object)) continue;
        // The state event has to precede the detach event for the same object. An object already
        // in state 0 gets the detach alone.
        if (object->GetState() != 0) queue.PostShowState(0, object);
        queue.PostDetach(object);
    }
}

void RuntimeObjectTable::SetItemsShown(bool flag, EventQueue& queue)
{
    static constexpr int32_t kItemKinds[] = {kViewKind,          kIdeaIconKind,      kActionIconKind,
                                             kEmotionIconKind,   kEvidenceIconKind,  kInterfaceItemKind,
                                             kHintIconKind,      kInventoryItemKind, kAssetPlayerKind};
    for (int32_t kind : kItemKinds) {
        // Only hiding can skip the inventory items; showing always includes them. In mode 'V' with
        // the pointer outside the bar, a hide reaches the other eight kinds and leaves this one as
        // it is.
        if (!flag && kind == kInventoryItemKind && !InventoryItemsLeaveView(*this)) continue;
        for (RuntimeObject* object : Snapshot(kind)) object->SetShown(flag, kLayoutColorGrey, queue);
    }
}

void RuntimeObjectTable::SetSuspended(int32_t flag, EventQueue& queue)
{
    // The two directions mirror each other. Leaving posts the layout runner before the resume
    // events; entering posts the pause events first, then the pointer update, then the runner.
    if (flag == 0) PostLayoutRunner(1, queue);
    SuspendRuntimeObjects(*this, flag, queue);
    if (flag != 0) {
        queue.PostPointerUpdate(1, CurrentRuntimeContext().PointerPosition(), nullptr);
        PostLayoutRunner(0, queue);
    }
    // Set last, so IsSuspended still gives the old answer while the calls above run.
    fSuspended = flag;
}

void RefreshItemList(RuntimeObjectTable& table, int32_t kind, EventQueue& queue)
{
    for (RuntimeObject* object : table.Snapshot(kind)) {
        // The order per object is state, hide, detach. An object in state 2 that was shown before
        // its activation gets all three; one in state 0 that was not gets only the detach.
        if (object->GetState() != 0) queue.PostShowState(0, object);
        if (object->WasShownBeforeActivation()) queue.PostHide(object);
        queue.PostDetach(object);
    }
}

void RelayoutKind(RuntimeObjectTable& table, int32_t kind, EventQueue& queue)
{
    for (RuntimeObject* object : table.Snapshot(kind)) {
        // Objects in state 0 must be skipped, or the event with 1 below would bring up something
        // that was not on screen.
        if (object->GetState() == 0) continue;
        queue.PostShowState(0, object);
        queue.PostShowState(1, object);
    }
}

void SuspendRuntimeObjects(RuntimeObjectTable& table, int32_t flag, EventQueue& queue)
{
    // The timers take the flag as it is, while the caption texts take the opposite sense: flag 1
    // stops them with 0.
    SuspendScriptTimers(flag);
    // No caption or subliminal flash goes on behind a modal screen.
    SetCaptionTextsRunning(flag != 0 ? 0 : 1, queue);
    for (int32_t kind = 0; kind < kRuntimeKindCount; ++kind) {
        // Cursor objects and the main menu get no pause event at all. Asset players and kit zoom
        // panels are left to the loops below, which have conditions of their own.
        if (kind == kCursorObjectKind || kind == kMainMenuKind || kind == kAssetPlayerKind
            || kind == kKitZoomPanelKind) {
            continue;
        }
        for (RuntimeObject* object : table.Snapshot(kind)) queue.PostPause(flag, object);
    }
    for (RuntimeObject* player : table.Snapshot(kAssetPlayerKind)) {
        // A pause goes to each player, but a resume only to those that report being suspended.
        if (flag != 0 || player->IsSuspended()) queue.PostPause(flag, player);
    }
    for (RuntimeObject* element : table.Snapshot(kKitZoomPanelKind)) {
        // Stricter than for the players: a pause reaches only running elements and a resume only
        // suspended ones, so an element that was already stopped is not started by the resume.
        if (flag != 0 ? element->IsRunning() : element->IsSuspended()) queue.PostPause(flag, element);
    }
}
