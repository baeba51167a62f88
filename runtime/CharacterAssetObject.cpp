// The character asset object: the character's own media and the click that
// follows it for the selected character.
#include "runtime/CharacterAssetObject.h"

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"

CharacterAssetObject::CharacterAssetObject(KVCharView* definition, bool selected) : fSelected(selected)
{
    // A null definition leaves the object unbound; OnActivate then finds no asset and posts its
    // detach.
    if (definition != nullptr) SetDefinition(definition, 0);
}

KVCharView* CharacterAssetObject::CharView() const { return dynamic_cast<KVCharView*>(GetDefinition()); }

void CharacterAssetObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnActivate(event, queue);
    const EnabledTable* const enabled = CurrentRuntimeContext().fEnabledTable;
    // CharViewAssetList accepts a null view, so a missing view, list, enabled table or enabled
    // asset all end in the single null test below.
    ObjectRef<KVAssetRefList> assets = CharViewAssetList(CharView());
    ObjectRef<KVAssetRef> asset;
    if (!assets.IsNull() && enabled != nullptr) asset = enabled->FirstEnabledMember(assets.Get());
    if (asset.IsNull()) {
        queue.PostDetach(this);
        return;
    }
    // Passing this makes the object the player's owner; OnHook15 then ends the object once the
    // media has played.
    queue.PostAttach(new AssetPlayerObject(this, asset.Get(), 0, 1, std::nullopt));
}

void CharacterAssetObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnDeactivate(event, queue);
    const KVCharView* const charView = CharView();
    if (!fSelected || charView == nullptr) return;
    const Rect area = charView->Bounds().Bounds();
    // The press lands on the middle with integer division: left 100 and right 301 give x = 200. It
    // is posted to the queue, not handled inside this call.
    queue.PostMouseDown(::Point((area.left + area.right) / 2, (area.top + area.bottom) / 2), nullptr);
}

void CharacterAssetObject::OnHook15(ScreenEvent&, EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    RuntimeObject* const box = table != nullptr ? table->FirstOfKind7() : nullptr;
    // The state test keeps a box that already shows something from being sent back to state 1. The
    // detach below follows with or without a box.
    if (box != nullptr && box->GetState() == 0) queue.PostShowState(1, box);
    queue.PostDetach(this);
}

ObjectRef<KVAssetRefList> CharViewAssetList(const KVCharView* charView, GameDatabase* database)
{
    if (charView == nullptr) return {};
    return FindContent<KVAssetRefList>(static_cast<int32_t>(charView->GetAssetListId()), database);
}
