// The view object: its parts, its media object and its way onto the screen
// through the screen manager.
#include "runtime/Kind4Object.h"

#include <functional>

#include "content/EnabledQuery.h"
#include "content/IdListClasses.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVNav.h"
#include "content/KVView.h"
#include "media/DisplayElement.h"
#include "objectdb/lists/ObjectRefList.h"
#include "runtime/ActionRunner.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/CharacterObject.h"
#include "runtime/ClipObject.h"
#include "runtime/ConversationBox.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventHolds.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"

namespace {

// The kinds of the objects a view brings along, ended in this order.
constexpr int32_t kViewPartKinds[] = {kNavKind, kCharacterKind, kExplorableAreaKind, kHotspotButtonKind};

bool ViewCommandsHeld()
{
    const EventHolds* const holds = CurrentRuntimeContext().fEventHolds;
    return holds != nullptr && holds->IsEventBlocked(kCommandEvent, kViewKind);
}

// Posts the activation of what make makes of each enabled member of the
// list, in list order; nothing without a list or a maker.
template <class Item, class List>
void ActivateEachEnabled(List* list, const std::function<RuntimeObject*(Item&)>& make, EventQueue& queue)
{
    // An empty maker is treated like a missing list, so a context that sets up no maker for a kind
    // of part simply gets none of those parts.
    if (list == nullptr || !make) return;
    ObjectRefListBase& items = list->Items();
    RefListCursorScope walk(&items);
    for (items.ToFirstObject(); items.HasCurrentObject(); items.ToNextObject()) {
        auto* const item = dynamic_cast<Item*>(items.CurrentObject());
        // Members of another class and disabled ones are passed over without ending the walk.
        if (item == nullptr || !IsObjectEnabled(item)) continue;
        if (RuntimeObject* const part = make(*item)) queue.PostAttach(part);
    }
}

RuntimeObjectTable* LiveObjects() { return CurrentRuntimeContext().fRuntimeObjects; }

// A turn changes where the listener faces, a move where the listener stands:
// every positioned sound is heard again from the view now shown.
void UpdatePositionalSounds()
{
    RuntimeObjectTable* const table = LiveObjects();
    if (table == nullptr) return;
    for (RuntimeObject* const object : table->Snapshot(kAssetPlayerKind)) {
        if (auto* const player = dynamic_cast<AssetPlayerObject*>(object)) player->UpdatePositionalSound(0);
    }
}

// Whether the box's character still holds a conversation back; false for a
// box without character.
bool CharacterHasPending(ConversationBox& box)
{
    const auto* const character = dynamic_cast<const CharacterObject*>(FindCharacterOfBox(box));
    return character != nullptr && character->IsConversationPending();
}

}  // namespace

// The owner is kept as a bare pointer and only until the first command that is carried out, where
// OnCommand clears it. A null definition leaves the object without triggers, and View() then
// returns null.
Kind4Object::Kind4Object(KVView* definition, RuntimeObject* owner, const Rect& area, const ::Point& point)
    : fSecondObject(owner), fArea(area), fPoint(point)
{
    if (definition != nullptr) SetDefinition(definition, static_cast<int32_t>(definition->GetTriggerListId()));
}

Kind4Object::~Kind4Object()
{
    // Gives up the count left when the view ends without a Hide; Hide sets the pointer to null, so
    // the count is never released twice.
    if (fMediaHolder != nullptr) fMediaHolder->Release();
}

KVView* Kind4Object::View() const { return dynamic_cast<KVView*>(GetDefinition()); }

DisplayElement* Kind4Object::MediaElement() const
{
    return fMediaHolder != nullptr ? fMediaHolder->Element() : nullptr;
}

void Kind4Object::Prepare()
{
    if (ViewCommandsHeld()) return;
    if (fMediaHolder != nullptr) fMediaHolder->Prepare();
}

// Posts in a fixed order: character views, then the show of the view itself, then navs and
// explorables. Without a view definition only the family's activation runs, and no show is posted.
void Kind4Object::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnActivate(event, queue);
    KVView* const view = View();
    if (view == nullptr) return;
    const ViewPartMakers& makers = CurrentRuntimeContext().fViewParts;
    ObjectRef<KVCharViewList> charViews = view->GetCharViewList();
    const int32_t selected = fSelectedCharView;
    std::function<RuntimeObject*(KVCharView&)> makeCharView;
    // The wrapper is built only around a maker that is set. A lambda around an empty one would
    // pass the check in ActivateEachEnabled and throw when called.
    if (makers.fCharView) {
        makeCharView = [&makers, selected](KVCharView& charView) {
            return makers.fCharView(charView, charView.fID == selected);
        };
    }
    ActivateEachEnabled<KVCharView>(charViews.Get(), makeCharView, queue);
    queue.PostShowState(1, this);
    ObjectRef<KVNav_List> navs = view->GetNavList();
    ActivateEachEnabled<KVNav>(navs.Get(), makers.fNav, queue);
    ObjectRef<KVExplorableList> explorables = view->GetExplorableList();
    ActivateEachEnabled<KVExplorable>(explorables.Get(), makers.fExplorable, queue);
}

void Kind4Object::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnDeactivate(event, queue);
    fShown = 0;
    const RuntimeContext& context = CurrentRuntimeContext();
    if (context.fRuntimeObjects != nullptr) {
        for (const int32_t kind : kViewPartKinds) {
            // Goes by kind, not by which view made the part, so every live object of the four
            // kinds is detached. The snapshot gives a list of its own to walk.
            for (RuntimeObject* const part : context.fRuntimeObjects->Snapshot(kind)) queue.PostDetach(part);
        }
    }
    if (context.fClearHotspotChanges) context.fClearHotspotChanges();
    // Called directly rather than posted, so the screen drops the view before the queued detaches
    // of its parts are handled.
    if (context.fScreenManager != nullptr) context.fScreenManager->ShowView(*this, 0);
}

// Looks up and starts the media object for the view's assets and keeps it in fMediaHolder, whose
// count is given up by Hide, by the next Show or by the destructor. MediaElement, HitArea and
// SwitchAsset all work through that holder.
RuntimeObject* Kind4Object::Show(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject* const shown = RuntimeObject::Show(event, queue);
    KVView* const view = View();
    ObjectRef<KVAssetRefList> assets = view != nullptr ? view->GetAssetList() : ObjectRef<KVAssetRefList>();
    ClipObject* const media = PlayFirstEnabledAsset(assets.Get(), queue, GetSecondaryApplicationObject());
    // The media object builds and starts its element at once, so that the
    // view's show-state finds it.
    if (media != nullptr) media->Play(event, queue);
    // The old holder is released only after the new one has been obtained, so the object survives
    // if the lookup returns the same one. With no media the holder becomes null.
    if (fMediaHolder != nullptr) fMediaHolder->Release();
    fMediaHolder = media;
    return shown;
}

void Kind4Object::Hide(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::Hide(event, queue);
    if (fMediaHolder == nullptr) return;
    // The play request of Show is undone here, the activation of the lookup
    // by the posted deactivation.
    fMediaHolder->Stop(event, queue);
    queue.PostDetachAndHide(fMediaHolder);
    // Released only after the stop and the posted detach, which both still need the object.
    fMediaHolder->Release();
    fMediaHolder = nullptr;
}

int32_t Kind4Object::SetSuspended(ScreenEvent& event, EventQueue& queue)
{
    const int32_t value = RuntimeObject::SetSuspended(event, queue);
    // A view that is not shown passes the value on but leaves the screen and the conversation box
    // alone.
    if (fShown == 0) return value;
    // Resuming (value 0) stops here while commands to views are blocked; suspending goes through
    // even then.
    if (value == 0 && ViewCommandsHeld()) return value;
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->SuspendView(*this, value);
    if (value == 0) SettleConversationBox(queue);
    return value;
}

bool Kind4Object::PlaysItsFirstAsset() const
{
    const KVAssetRef* const playing = fMediaHolder != nullptr ? fMediaHolder->Asset() : nullptr;
    // False only while the asset chosen by the last SwitchAsset is the one playing. After a switch
    // from asset 11 to 12 this stays true while 11 is still in the holder and turns false once
    // Show has put 12 there.
    return fAssetRef.IsNull() || playing != fAssetRef.Get();
}

void Kind4Object::SettleConversationBox(EventQueue& queue)
{
    RuntimeObjectTable* const table = LiveObjects();
    auto* const box = table != nullptr ? dynamic_cast<ConversationBox*>(table->FirstOfKind(kConversationBoxKind)) : nullptr;
    if (box == nullptr) return;
    // The box closes only if all three hold: no switched asset playing, no new topics and no
    // pending conversation. One new topic is enough to keep it, and the box is then shown again if
    // it was hidden.
    if (PlaysItsFirstAsset() && CountNewTopics(*box) == 0 && !CharacterHasPending(*box)) {
        CloseConversationBox(queue);
    } else if (box->GetState() == 0) {
        queue.PostShowState(1, box);
    }
}

void Kind4Object::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    // A suspended view ignores show and hide commands altogether, so fSecondObject is kept as
    // well.
    if (fSuspended != 0) return;
    RuntimeObject::OnCommand(event, queue);
    if (event.Value() != 0) UpdatePositionalSounds();
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowView(*this, event.Value());
    // Cleared only after the screen has handled the view, so the owner can still be read during
    // the first ShowView.
    fSecondObject = nullptr;
}

void Kind4Object::OnElementEvent(ScreenEvent& event, EventQueue& queue)
{
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        // The mode is set before the family handles the event, so whatever that sets off already
        // finds the composited mode.
        screen->SetViewMode(ScreenManager::kComposited);
    }
    RuntimeObject::OnElementEvent(event, queue);
}

SurfacePeer* Kind4Object::GetElementLayer()
{
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    return screen != nullptr ? screen->LayerForObject(*this) : nullptr;
}

DisplayElement* Kind4Object::GetElementOwner() { return GetSecondaryApplicationObject(); }

std::optional<Rect> Kind4Object::HitArea() const
{
    DisplayElement* const element = MediaElement();
    // No element gives no area at all, which callers can tell apart from an empty rectangle.
    if (element == nullptr) return std::nullopt;
    return element->GetBounds();
}

void Kind4Object::SwitchAsset(int32_t assetRefId, EventQueue& queue)
{
    KVAssetRef* const playing = fMediaHolder != nullptr ? fMediaHolder->Asset() : nullptr;
    DisplayElement* const element = fMediaHolder != nullptr ? fMediaHolder->Element() : nullptr;
    // A switch needs something still running to take over from; with no media, no element or a
    // finished one, nothing is changed and no action is posted.
    if (playing == nullptr || element == nullptr || element->IsDone()) return;
    // Read before anything is switched, while the element still reports its position.
    const Milliseconds now = element->CurrentTime().ToMilliseconds();
    fAssetRef = FindContent<KVAssetRef>(assetRefId);
    // An asset with flag 6 set does not take over the position; fResumeTime then keeps the value
    // it had.
    if (!fAssetRef.IsNull() && !fAssetRef->GetFlag6()) fResumeTime = now;
    auto* const disable = new ActionRunner();
    disable->SetEnableAction(KVAssetRef::kClassId, playing->fID, false);
    // Posted ahead of the enabling, so the playing asset is switched off before the new one comes
    // on. Show looks for an enabled asset in the view's list, and the old one left enabled could
    // be found first.
    queue.PostAttach(disable);
    auto* const enable = new ActionRunner();
    enable->SetEnableAction(KVAssetRef::kClassId, assetRefId, true);
    queue.PostAttach(enable);
}
