// The enable action: the entry change and, class by class, the runtime
// objects made or ended so that the change shows at once.
#include "runtime/EnableAction.h"

#include <functional>
#include <vector>

#include "content/GameDatabase.h"
#include "content/IdListClasses.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVEnabled.h"
#include "content/KVIcons.h"
#include "content/KVIdeaMap.h"
#include "content/KVInterfaceItem.h"
#include "content/KVNav.h"
#include "content/KVView.h"
#include "core/LayoutConstants.h"
#include "runtime/ActionRunner.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/GadgetServices.h"
#include "runtime/IconObject.h"
#include "runtime/InterfaceItem.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/TopicItem.h"
#include "runtime/Triggers.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"

namespace {

RuntimeObjectTable* EnableObjects() { return CurrentRuntimeContext().fRuntimeObjects; }

// The live view object and its stored view; both null without one.
struct CurrentViewOfEnable {
    RuntimeObject* fObject = nullptr;
    KVView* fView = nullptr;
};

// The stored view is null when no view object is live or its definition is no KVView. A non-null
// fView therefore implies a non-null fObject, and callers test fView alone.
CurrentViewOfEnable FindCurrentViewOfEnable()
{
    CurrentViewOfEnable current;
    RuntimeObjectTable* const table = EnableObjects();
    if (table == nullptr) return current;
    current.fObject = table->FirstOfKind4();
    if (current.fObject != nullptr) current.fView = dynamic_cast<KVView*>(current.fObject->GetDefinition());
    return current;
}

// Whether the stored list holds a member with the id.
template <class E>
bool StoredListHolds(ObjectRefList<E>& list, int32_t id)
{
    bool found = false;
    // The callback returns whether to go on. The walk has to stop at the match, because the next
    // member would otherwise overwrite found with false.
    WalkStoredList(list, [&](E& member) {
        found = member.fID == id;
        return !found;
    });
    return found;
}

// Makes the view part for the id when the current view's list holds it.
template <class E, class ListClass>
void EnableViewPart(ObjectRef<ListClass> (KVView::*listOf)(GameDatabase*) const,
                    const std::function<RuntimeObject*(E&)>& make, int32_t id, EventQueue& queue)
{
    // Without a current view, a maker or the id in the view's list, nothing is made: the changed
    // entry is then the whole effect. The maker may also answer null, and then nothing is
    // attached.
    const CurrentViewOfEnable current = FindCurrentViewOfEnable();
    if (current.fView == nullptr || !make) return;
    ObjectRef<ListClass> list = (current.fView->*listOf)(nullptr);
    if (list.IsNull() || !StoredListHolds(list->Items(), id)) return;
    ObjectRef<E> part = FindContent<E>(id);
    if (part.IsNull()) return;
    if (RuntimeObject* const object = make(*part.Get())) queue.PostAttach(object);
}

// A new icon object of the kind for the stored icon of the class; null
// without the icon or a maker.
template <class Icon>
RuntimeObject* MakeEnabledIcon(int32_t kind, int32_t id)
{
    // The maker comes from the action hooks, so this code need not know the concrete icon classes.
    // Callers must attach or delete the object they get.
    const ActionHooks& hooks = CurrentActionHooks();
    if (!hooks.fMakeIcon) return nullptr;
    ObjectRef<Icon> icon = FindContent<Icon>(id);
    if (icon.IsNull()) return nullptr;
    return hooks.fMakeIcon(kind, *icon.Get());
}

// Whether a view change waits in the queue: the activation of a view object
// or of a runner holding a Set View action.
bool ViewChangePending(EventQueue& queue)
{
    // Reads the queue by index and takes nothing out. Besides a view's own activation it counts a
    // waiting runner whose action sets a view, since that change has been decided but its view
    // activation may not be posted yet.
    const auto count = static_cast<int32_t>(queue.Count());
    for (int32_t index = 0; index < count; ++index) {
        ScreenEvent* const event = queue.EventAt(index);
        if (event == nullptr || event->GetKind() != kActivationEvent) continue;
        RuntimeObject* const target = event->GetTarget();
        if (target == nullptr) continue;
        if (target->GetKind() == kViewKind) return true;
        if (target->GetKind() != kActionRunnerKind) continue;
        // The kind test just above is what makes this static cast valid.
        const KVAction* const action = static_cast<ActionRunner*>(target)->GetAction();
        if (action != nullptr && action->GetActionKind() == KVAction::kSetView) return true;
    }
    return false;
}

// Ends the object: a command event 0 first when it shows a state.
void TakeDownForEnable(RuntimeObject& object, EventQueue& queue)
{
    // The command goes in ahead of the detach, so the object is told to hide while it is still
    // attached. An object with state 0 needs the detach alone.
    if (object.GetState() != 0) queue.PostShowState(0, &object);
    queue.PostDetach(&object);
}

// An icon is outside the strip when it has a strip origin value; one without that value, or an
// object that is no IconObject, counts as part of the strip.
bool IsEvidenceStripMode(const RuntimeObject& object)
{
    const auto* const icon = dynamic_cast<const IconObject*>(&object);
    return icon == nullptr || !icon->StripOrigin().has_value();
}

// Runs after the entry has changed and brings the live objects into line with it. Navs, character
// views, explorables and conversations are ended through the object table by id; the other classes
// have rules of their own, mostly because the objects around them must be laid out again.
void RunClassOperation(ActionRunner& runner, int32_t classId, int32_t id, bool flag, EventQueue& queue)
{
    RuntimeObjectTable* const table = EnableObjects();
    switch (classId) {
    case KVNav::kClassId:
        if (flag) {
            EnableNav(runner, id, queue);
        } else if (table != nullptr) {
            table->DeactivateAllById(&runner, kNavKind, id, queue);
        }
        break;
    case KVCharView::kClassId:
        if (flag) {
            EnableCharView(runner, id, queue);
        } else if (table != nullptr) {
            table->DeactivateAllById(&runner, kCharacterKind, id, queue);
        }
        break;
    case KVExplorable::kClassId:
        if (flag) {
            EnableExplorable(runner, id, queue);
        } else if (table != nullptr) {
            table->DeactivateAllById(&runner, kExplorableAreaKind, id, queue);
        }
        break;
    case KVAssetRef::kClassId:
        if (flag) {
            EnableAssetRef(runner, id, queue);
        } else {
            DisableAssetRef(runner, id, queue);
        }
        break;
    case KVActionIcon::kClassId:
        if (flag) {
            // The stored icon is needed here just for its id; when it is not found, no live object
            // is taken down.
            EnableActionIcon(runner, id, queue);
        } else if (ObjectRef<KVActionIcon> icon = FindContent<KVActionIcon>(id); !icon.IsNull()) {
            DeactivateInList(*icon.Get(), kActionIconKind, queue);
        }
        break;
    case KVEmotionIcon::kClassId:
        if (flag) {
            EnableEmotionIcon(runner, id, queue);
        } else if (ObjectRef<KVEmotionIcon> icon = FindContent<KVEmotionIcon>(id); !icon.IsNull()) {
            DeactivateInList(*icon.Get(), kEmotionIconKind, queue);
        }
        break;
    case KVEvidenceIcon::kClassId:
        if (flag) {
            EnableEvidenceIcon(runner, id, queue);
        } else {
            DisableEvidenceIcon(runner, id, queue);
        }
        break;
    case KVIdeaIcon::kClassId:
        if (flag) {
            EnableIdeaIcon(runner, id, queue);
        } else {
            DisableIdeaIcon(runner, id, queue);
        }
        break;
    case KVInventory::kClassId:
        if (flag) {
            EnableInventoryItem(runner, id, queue);
        } else {
            DisableInventoryItem(runner, id, queue);
        }
        break;
    case KVInterfaceItem::kClassId:
        if (flag) {
            EnableInterfaceItem(runner, id, queue);
        } else {
            DisableInterfaceItem(runner, id, queue);
        }
        break;
    case KVConversation::kClassId:
        if (flag) {
            EnableConversation(runner, id, queue);
        } else if (table != nullptr) {
            table->DeactivateAllById(&runner, kTopicItemKind, id, queue);
        }
        break;
    default:
        // Every other class: the entry only.
        break;
    }
}

}  // namespace

// The action names a stored enable record, and the record names the class and id whose entry
// changes. If any of these is missing, nothing happens.
void RunEnableAction(ActionRunner& runner, ScreenEvent&, EventQueue& queue)
{
    KVAction* const action = runner.GetAction();
    EnabledTable* const table = CurrentRuntimeContext().fEnabledTable;
    if (action == nullptr || table == nullptr) return;
    const bool flag = action->IsEnable();
    ObjectRef<KVEnabled> record = FindContent<KVEnabled>(action->GetEnableRecordId());
    if (record.IsNull()) return;
    const int32_t classId = record->GetTargetClass();
    const int32_t id = record->GetTargetId();
    EnabledEntry* const entry = table->FindEntry(classId, id);
    // Only a real change goes on. Enabling an emotion icon that is already enabled ends here,
    // which keeps the class operation from attaching a second object for it.
    if (entry == nullptr || entry->IsEnabled() == flag) return;
    // The entry is set before the class operation so that whatever reads the table from here on,
    // such as a view choosing its first enabled asset, finds the new value.
    entry->SetEnabled(flag);
    RunClassOperation(runner, classId, id, flag, queue);
}

void EnableNav(ActionRunner&, int32_t id, EventQueue& queue)
{
    EnableViewPart<KVNav, KVNav_List>(&KVView::GetNavList, CurrentRuntimeContext().fViewParts.fNav, id, queue);
}

void EnableCharView(ActionRunner&, int32_t id, EventQueue& queue)
{
    const auto& make = CurrentRuntimeContext().fViewParts.fCharView;
    // Adapts the two-argument maker to the one-argument form EnableViewPart takes. Without a maker
    // the function stays empty, which EnableViewPart tests for; wrapping an empty maker would pass
    // that test and throw when called.
    std::function<RuntimeObject*(KVCharView&)> makeUnselected;
    // The maker is captured by reference, which holds because the wrapper is used only within this
    // call.
    if (make) makeUnselected = [&make](KVCharView& charView) { return make(charView, false); };
    EnableViewPart<KVCharView, KVCharViewList>(&KVView::GetCharViewList, makeUnselected, id, queue);
}

// A topic is made only while a conversation box is live and its list holds the conversation.
// Otherwise the enabled entry alone is enough, as a box posts items for its enabled conversations
// when it is activated.
void EnableConversation(ActionRunner&, int32_t id, EventQueue& queue)
{
    RuntimeObjectTable* const table = EnableObjects();
    RuntimeObject* const box = table != nullptr ? table->FirstOfKind7() : nullptr;
    auto* const list = box != nullptr ? dynamic_cast<KVConversationList*>(box->GetDefinition()) : nullptr;
    if (list == nullptr || !StoredListHolds(list->Items(), id)) return;
    ObjectRef<KVConversation> conversation = FindContent<KVConversation>(id);
    if (conversation.IsNull()) return;
    auto* const topic = new TopicItem(conversation.Get(), 1);
    queue.PostAttach(topic);
    // In a hidden box the new topic stays hidden too; it is shown with the others when the box is.
    if (box->GetState() != 0) queue.PostShowState(1, topic);
}

void EnableExplorable(ActionRunner&, int32_t id, EventQueue& queue)
{
    EnableViewPart<KVExplorable, KVExplorableList>(&KVView::GetExplorableList,
                                                   CurrentRuntimeContext().fViewParts.fExplorable, id, queue);
}

void EnableAssetRef(ActionRunner&, int32_t id, EventQueue& queue)
{
    const CurrentViewOfEnable current = FindCurrentViewOfEnable();
    EnabledTable* const table = CurrentRuntimeContext().fEnabledTable;
    if (current.fView == nullptr || table == nullptr) return;
    ObjectRef<KVAssetRefList> list = current.fView->GetAssetList();
    if (list.IsNull()) return;
    // The view shows its first enabled asset: an enabled one before the
    // target keeps showing.
    bool reached = false;
    // For a list 10, 20, 30 with 20 just enabled: if 10 is enabled the walk stops there with
    // reached false, and the view is left alone. If 10 is disabled the walk gets to 20, which is
    // now the first enabled asset, so the view must be shown again.
    WalkStoredList(list->Items(), [&](KVAssetRef& asset) {
        if (asset.fID == id) {
            reached = true;
            return false;
        }
        return !table->IsEnabledInBucket(EnabledTable::kAssetRefBucket, asset.fID);
    });
    // A target that is not in the list also leaves reached false. With a view change waiting, this
    // view is about to be replaced, so showing it again would be wasted.
    if (!reached || ViewChangePending(queue)) return;
    RuntimeObject* const view = current.fObject;
    // The order is command 0, hide, show, command 1, so the view lets go of the old asset before
    // it takes up the new one. While a visible movie runs, the two commands are left out and just
    // the hide and show are posted.
    if (!IsVisibleMovieRunning()) queue.PostShowState(0, view);
    queue.PostHide(view);
    queue.PostShow(view);
    if (!IsVisibleMovieRunning()) queue.PostShowState(1, view);
}

// Unlike enabling, this does not ask whether the asset was the one showing: any member of the
// view's list causes the hide and show, after which the view takes its first asset still enabled.
void DisableAssetRef(ActionRunner&, int32_t id, EventQueue& queue)
{
    const CurrentViewOfEnable current = FindCurrentViewOfEnable();
    if (current.fView == nullptr) return;
    ObjectRef<KVAssetRefList> list = current.fView->GetAssetList();
    if (list.IsNull() || !StoredListHolds(list->Items(), id) || ViewChangePending(queue)) return;
    queue.PostHide(current.fObject);
    queue.PostShow(current.fObject);
}

void EnableActionIcon(ActionRunner&, int32_t id, EventQueue& queue)
{
    // The icon is attached without a show command, unlike an emotion icon.
    if (RuntimeObject* const icon = MakeEnabledIcon<KVActionIcon>(kActionIconKind, id)) queue.PostAttach(icon);
}

void EnableEmotionIcon(ActionRunner&, int32_t id, EventQueue& queue)
{
    // An object made earlier by PreloadEmotionIcon is live with state 0; showing it avoids a
    // second object for the same icon. One that already shows a state is passed over.
    if (RuntimeObjectTable* const table = EnableObjects(); table != nullptr) {
        for (RuntimeObject* const object : table->Snapshot(kEmotionIconKind)) {
            if (object->GetObjectId() == id && object->GetState() == 0) {
                queue.PostShowState(1, object);
                return;
            }
        }
    }
    if (RuntimeObject* const icon = MakeEnabledIcon<KVEmotionIcon>(kEmotionIconKind, id)) {
        queue.PostAttach(icon);
        // The attach is posted first, so the object is attached by the time its show command
        // comes.
        queue.PostShowState(1, icon);
    }
}

void EnableEvidenceIcon(ActionRunner&, int32_t id, EventQueue& queue)
{
    if (RuntimeObject* const icon = MakeEnabledIcon<KVEvidenceIcon>(kEvidenceIconKind, id)) queue.PostAttach(icon);
}

void DisableEvidenceIcon(ActionRunner&, int32_t id, EventQueue& queue)
{
    RuntimeObjectTable* const table = EnableObjects();
    if (table == nullptr) return;
    // One snapshot serves the search and both passes below, so the icons hidden and the icons
    // shown again come from the same set.
    const std::vector<RuntimeObject*> icons = table->Snapshot(kEvidenceIconKind);
    RuntimeObject* target = nullptr;
    for (RuntimeObject* const object : icons) {
        if (object->GetObjectId() == id) {
            target = object;
            break;
        }
    }
    if (target == nullptr) return;
    // An icon outside the strip, or one not showing, takes up no place in the row, so it can go
    // without moving the others.
    if (!IsEvidenceStripMode(*target) || target->GetState() == 0) {
        queue.PostDetach(target);
        return;
    }
    // The strip is laid out again without the icon.
    for (RuntimeObject* const object : icons) {
        if (IsEvidenceStripMode(*object)) queue.PostShowState(0, object);
    }
    queue.PostDetach(target);
    for (RuntimeObject* const object : icons) {
        if (object != target && IsEvidenceStripMode(*object)) queue.PostShowState(1, object);
    }
}

void EnableIdeaIcon(ActionRunner&, int32_t id, EventQueue& queue)
{
    RuntimeObjectTable* const table = EnableObjects();
    RuntimeObject* const box = table != nullptr ? table->FirstOfKind7() : nullptr;
    // Ideas appear only beside a shown conversation box; with none, the entry alone is changed.
    if (box == nullptr || box->GetState() == 0) return;
    RuntimeObject* const icon = MakeEnabledIcon<KVIdeaIcon>(kIdeaIconKind, id);
    if (icon == nullptr) return;
    GadgetServices& services = CurrentGadgetServices();
    RuntimeObject* const character = services.FindCharacterOfBox(*box);
    // The test takes a live icon object, so the icon has to be made before it is known whether the
    // box's character accepts it.
    if (character != nullptr && services.AcceptsIcon(*character, *icon)) {
        queue.PostAttach(icon);
        queue.PostShowState(1, icon);
    } else {
        // A refused icon was never posted to the queue, so it must be deleted here or it would
        // leak.
        delete icon;
    }
}

void DisableIdeaIcon(ActionRunner&, int32_t id, EventQueue& queue)
{
    RuntimeObjectTable* const table = EnableObjects();
    if (table == nullptr) return;
    const std::vector<RuntimeObject*> icons = table->Snapshot(kIdeaIconKind);
    for (RuntimeObject* const object : icons) {
        if (object->GetObjectId() != id) continue;
        // A hidden icon holds no place among the others, so the detach is enough.
        if (object->GetState() == 0) {
            queue.PostDetach(object);
            return;
        }
        queue.PostShowState(0, object);
        queue.PostDetach(object);
        // The remaining icons get command 1 without being hidden first, which differs from the
        // evidence strip. It comes after the removed icon's hide and detach, so they are placed
        // without it.
        for (RuntimeObject* const other : icons) {
            if (other != object) queue.PostShowState(1, other);
        }
        return;
    }
}

// Needs a live panel to put the item in; without one, or without the stored item, only the entry
// changes. The item is shown in grey at once just in the mode that keeps items in view.
void EnableInventoryItem(ActionRunner&, int32_t id, EventQueue& queue)
{
    RuntimeObjectTable* const table = EnableObjects();
    RuntimeObject* const panel = table != nullptr ? table->FirstOfKind17() : nullptr;
    ObjectRef<KVInventory> icon = FindContent<KVInventory>(id);
    if (panel == nullptr || icon.IsNull()) return;
    auto* const object = new InventoryListObject(icon.Get());
    AddInventoryObject(object, panel, queue);
    if (InventoryModeKeepsItemsInView()) object->SetShown(true, kLayoutColorGrey, queue);
}

void DisableInventoryItem(ActionRunner&, int32_t id, EventQueue& queue)
{
    RuntimeObjectTable* const table = EnableObjects();
    if (table == nullptr) return;
    const bool keepInView = InventoryModeKeepsItemsInView();
    const std::vector<RuntimeObject*> items = table->Snapshot(kInventoryItemKind);
    // With A, B and C showing in the mode that keeps items in view and B disabled, A and C are
    // hidden and B is taken down in this pass; the pass below shows A and C again. In other modes
    // the other items are left as they are.
    for (RuntimeObject* const object : items) {
        if (object->GetObjectId() != id) {
            if (keepInView && object->GetState() != 0) queue.PostShowState(0, object);
            continue;
        }
        const KVInventory* const held = GetHeldIcon();
        // An item the player is carrying is first given back to the panel and a pointer update is
        // posted, so the pointer does not go on holding an item that is being taken down.
        if (held != nullptr && held->fID == id) {
            if (RuntimeObject* const panel = table->FirstOfKind17()) {
                CurrentGadgetServices().ReturnHeldObject(*panel, queue);
            }
            queue.PostPointerUpdate(1, CurrentRuntimeContext().PointerPosition(), nullptr);
        }
        TakeDownForEnable(*object, queue);
    }
    if (!keepInView) return;
    // The row is laid out again without the item.
    for (RuntimeObject* const object : items) {
        if (object->GetObjectId() == id) continue;
        queue.PostShowState(1, object);
        object->SetShown(true, kLayoutColorGrey, queue);
    }
}

void EnableInterfaceItem(ActionRunner&, int32_t id, EventQueue& queue)
{
    RuntimeObjectTable* const table = EnableObjects();
    if (table == nullptr) return;
    for (RuntimeObject* const object : table->Snapshot(kInterfaceLayoutKind)) {
        auto* const layout = dynamic_cast<InterfaceLayoutObject*>(object);
        // The first live layout that lists the id takes the item, and the search ends there.
        if (layout == nullptr || !layout->ListsItem(id)) continue;
        ObjectRef<KVInterfaceItem> item = FindContent<KVInterfaceItem>(id);
        if (item.IsNull()) return;
        auto* const itemObject = new InterfaceItem(item.Get());
        // The layout learns of the item before its attach is posted, so it already counts as a
        // member when the attach is handled.
        layout->AddMember(itemObject);
        queue.PostAttach(itemObject);
        return;
    }
}

void DisableInterfaceItem(ActionRunner&, int32_t id, EventQueue& queue)
{
    RuntimeObjectTable* const table = EnableObjects();
    if (table == nullptr) return;
    // The live item is found once, before the layouts are searched. With no live item there is
    // nothing to remove, and an item that no live layout lists is not detached.
    RuntimeObject* const item = table->FindInterfaceItemById(id);
    if (item == nullptr) return;
    for (RuntimeObject* const object : table->Snapshot(kInterfaceLayoutKind)) {
        auto* const layout = dynamic_cast<InterfaceLayoutObject*>(object);
        if (layout == nullptr || !layout->ListsItem(id)) continue;
        // The layout drops the item before the detach is posted, so it does not keep a pointer to
        // an object that is going away.
        layout->RemoveMember(item);
        queue.PostDetach(item);
    }
}

// Only the definition's id is used: the first live object of the kind with that id is taken down,
// and any further one is left.
void DeactivateInList(const CNeoPersist& definition, int32_t kind, EventQueue& queue)
{
    RuntimeObjectTable* const table = EnableObjects();
    if (table == nullptr) return;
    for (RuntimeObject* const object : table->Snapshot(kind)) {
        if (object->GetObjectId() != definition.fID) continue;
        TakeDownForEnable(*object, queue);
        return;
    }
}

// With a null icon the question is whether the character has any enabled idea at all. The
// character's live object is tested only for null; the ideas come from the stored view's idea
// maps.
bool CharacterHasIdea(const RuntimeObject* characterObject, const KVCharView* character, const KVIdeaIcon* icon)
{
    if (characterObject == nullptr || character == nullptr) return false;
    ObjectRef<KVIdeaMapList> maps = FindIdeaMapListOf(character);
    if (maps.IsNull()) return false;
    const EnabledTable* const table = CurrentRuntimeContext().fEnabledTable;
    bool found = false;
    WalkStoredList(maps->Items(), [&](KVIdeaMap& map) {
        const auto iconId = static_cast<int32_t>(map.GetIdeaIconId());
        // Without an enabled table every mapped idea counts as enabled.
        const bool enabled = table == nullptr || table->IsEnabledInBucket(EnabledTable::kIdeaIconBucket, iconId);
        // If the maps name idea 5, disabled, and idea 8, enabled, then asking for 8 gives true,
        // asking for 5 gives false, and a null icon gives true on reaching 8.
        found = enabled && (icon == nullptr || icon->fID == iconId);
        return !found;
    });
    return found;
}
