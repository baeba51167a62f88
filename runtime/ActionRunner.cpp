// The action runner: one script action executed for one trigger, the
// transient actions that game code builds for it, and the hooks it reaches
// other subsystems through.
#include "runtime/ActionRunner.h"

#include <cstdio>

#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVIFaceLayout.h"
#include "content/KVInterfaceItem.h"
#include "content/KVTrigger.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/ScriptTimers.h"
#include "runtime/Triggers.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"

namespace {

// Carries out one script action when its runner is activated, then posts the runner's own end.
// Execute tests the condition, picks the work by the action's kind and either does it here
// (assets, interface layouts) or hands it to a timer function or an installed hook. The Set
// functions build an action in memory for a runner that game code posts itself. The hooks are one
// shared set, read anew for each action, so a scope that swaps them affects runners posted earlier
// but executed within it.
ActionHooks gActionHooks;

enum AssetVerb : uint8_t { kPreloadVerb = 0, kPlayOnceVerb = 1, kPlayLoopingVerb = 2, kStopVerb = 3 };

// A new action of the kind, built in memory and never stored.
ObjectRef<KVAction> NewTransientAction(uint8_t kind)
{
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    action->SetKind(kind);
    return action;
}

}  // namespace

ActionHooks& CurrentActionHooks() { return gActionHooks; }

// The initializer copies the installed hooks before the body overwrites them; the destructor puts
// that copy back, so nested scopes must end in the reverse order of their start.
ActionHooksScope::ActionHooksScope(const ActionHooks& hooks) : fPrevious(gActionHooks) { gActionHooks = hooks; }

ActionHooksScope::~ActionHooksScope() { gActionHooks = fPrevious; }

ActionRunner::ActionRunner() = default;

ActionRunner::ActionRunner(KVAction* action, KVTrigger* trigger) : fAction(action)
{
    if (action != nullptr && action->GetTrigger() != trigger) action->SetTrigger(trigger);
}

ActionRunner::~ActionRunner()
{
    if (!fAction.IsNull()) fAction->SetTrigger(nullptr);
}

void ActionRunner::SetAction(KVAction* action) { fAction.Assign(action); }

void ActionRunner::Execute(ScreenEvent& event, EventQueue& queue)
{
    // The condition comes before the inherited activation: when it fails, the runner is not
    // activated as a triggered object and goes straight to the detach below.
    if (KVAction* const action = fAction.Get(); action != nullptr && action->TestCondition(action->GetTrigger())) {
        TriggeredObject::OnActivate(event, queue);
        ActionHooks& hooks = CurrentActionHooks();
        switch (action->GetActionKind()) {
        case KVAction::kStatement:
            action->ExecuteStatement(action->GetTrigger());
            break;
        case KVAction::kAsset:
        case KVAction::kPositionedAsset:
            RunAssetAction(*action, queue);
            break;
        case KVAction::kTimer:
            RunTimerAction(*this, event, queue);
            break;
        case KVAction::kEnable:
            if (hooks.fRunEnableAction) hooks.fRunEnableAction(*this, event, queue);
            break;
        case KVAction::kSetView:
            if (hooks.fRunSetView) hooks.fRunSetView(*this, event, queue);
            break;
        case KVAction::kInterface:
            RunInterfaceAction(*action, queue);
            break;
        case KVAction::kCallout:
            if (hooks.fDispatchCallout) hooks.fDispatchCallout(*action, queue);
            break;
        default:
            break;
        }
    }
    // Also without an action: a runner that never deactivated would stay in
    // the table for good.
    queue.PostDetach(this);
}

void ActionRunner::RunAssetAction(KVAction& action, EventQueue& queue)
{
    ObjectRef<KVAssetRefList> list = action.GetAssetOperand().GetAssetRefList();
    if (list.IsNull()) return;
    RuntimeContext& context = CurrentRuntimeContext();
    RuntimeObjectTable* const table = context.fRuntimeObjects;
    ActionHooks& hooks = CurrentActionHooks();
    const uint8_t verb = action.GetAssetVerb();
    if (verb == kPlayOnceVerb || verb == kPlayLoopingVerb) {
        // Only one asset of the list is played, the first enabled one. The enabled table decides
        // when there is one, otherwise the list itself does.
        ObjectRef<KVAssetRef> asset = context.fEnabledTable != nullptr
                                          ? context.fEnabledTable->FirstEnabledMember(list.Get())
                                          : list->FirstEnabledAsset();
        if (asset.IsNull()) return;
        // An asset that already has a live player is left as it is: a looping request for one that
        // is playing once does not turn it into a loop.
        if (table != nullptr && table->FindAssetPlayerFor(asset.Get()) != nullptr) return;
        if (!hooks.fMakeAssetPlayer) return;
        std::optional<Point> position;
        if (action.GetActionKind() == KVAction::kPositionedAsset) position = action.GetPosition();
        if (RuntimeObject* const player = hooks.fMakeAssetPlayer(*asset.Get(), verb == kPlayLoopingVerb, position)) {
            queue.PostAttach(player);
        }
        return;
    }
    // Verb 0 ends here as well, so a preload does no work in the runner.
    if (verb != kStopVerb || table == nullptr) return;
    // Stopping does not ask whether an asset is enabled, so one that was disabled after it began
    // to play is still found.
    WalkStoredList(list->Items(), [&](KVAssetRef& asset) {
        RuntimeObject* player = table->FindAssetPlayerFor(&asset);
        // Without a player, the asset may still have a shared media object (kind 28), which the
        // stop hook accepts too.
        if (player == nullptr) player = table->FindKind28ByDefinition(&asset);
        if (player != nullptr && hooks.fStopPlayer) hooks.fStopPlayer(*player, queue);
        return true;
    });
}

void ActionRunner::RunInterfaceAction(KVAction& action, EventQueue& queue)
{
    ObjectRef<KVIFaceLayout> layout = action.GetInterfaceLayout();
    if (layout.IsNull()) {
        // Nothing changes on the screen: the player stays where he is.
        std::fprintf(stderr, "kestro: interface layout %d is not in the title; nothing opened or closed\n",
                     static_cast<int>(action.GetInterfaceLayoutId()));
        return;
    }
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    ActionHooks& hooks = CurrentActionHooks();
    // Layouts are matched by class id and object id, not by address, so two objects in memory for
    // the same stored layout count as one.
    const auto isLayout = [&layout](const CNeoPersist* definition) {
        return definition != nullptr && definition->ClassId() == KVIFaceLayout::kClassId
               && definition->fID == layout->fID;
    };
    if (action.GetInterfaceVerb() == 0) {
        for (RuntimeObject* const shown : table->Snapshot(kInterfaceLayoutKind)) {
            // The same layout already on show makes opening do nothing, and so does a live layout
            // without a definition; a different layout does not stand in the way.
            if (shown == nullptr || shown->GetDefinition() == nullptr || isLayout(shown->GetDefinition())) return;
        }
        queue.PostAttach(new InterfaceLayoutObject(layout.Get()));
        return;
    }
    if (action.GetInterfaceVerb() != 1) return;
    for (RuntimeObject* const shown : table->Snapshot(kInterfaceLayoutKind)) {
        if (shown == nullptr || !isLayout(shown->GetDefinition())) continue;
        // The first match ends the search, so one action takes down one live layout.
        queue.PostDetach(shown);
        if (hooks.fRefreshScreen) hooks.fRefreshScreen();
        return;
    }
}

void ActionRunner::SetTimerAction(int32_t timerId, int32_t verb, const Milliseconds& time, bool periodic)
{
    ObjectRef<KVAction> action = NewTransientAction(KVAction::kTimer);
    // The cast keeps the low byte, so ids must lie in 0 to 255: 257 would name timer 1. The verb
    // below is narrowed in the same way.
    action->SetTimerId(static_cast<uint8_t>(timerId));
    action->SetTimerDuration(time);
    action->SetTimerPeriodic(periodic);
    action->SetTimerVerb(static_cast<uint8_t>(verb));
    SetAction(action.Get());
}

void ActionRunner::SetInterfaceAction(int32_t layoutId, int32_t verb)
{
    ObjectRef<KVAction> action = NewTransientAction(KVAction::kInterface);
    action->SetInterfaceLayoutId(layoutId);
    action->SetInterfaceVerb(static_cast<uint8_t>(verb));
    SetAction(action.Get());
}

void ActionRunner::SetEnableAction(int32_t classId, int32_t objectId, bool flag)
{
    EnabledTable* const table = CurrentRuntimeContext().fEnabledTable;
    const EnabledEntry* const entry = table != nullptr ? table->FindEntry(classId, objectId) : nullptr;
    if (entry == nullptr) return;
    ObjectRef<KVAction> action = NewTransientAction(KVAction::kEnable);
    // The action names the entry's record id, not the object's own id, so the entry has to be
    // found before the action can be built.
    action->SetEnableRecordId(entry->RecordId());
    action->SetEnable(flag);
    SetAction(action.Get());
}

void PostInterfaceItemEnable(int32_t itemId, bool flag, EventQueue& queue)
{
    if (itemId == 0) return;
    auto* const runner = new ActionRunner();
    runner->SetEnableAction(KVInterfaceItem::kClassId, itemId, flag);
    // Posted even when the item has no entry in the enabled table: the runner then holds no action
    // and does nothing but detach itself.
    queue.PostAttach(runner);
}
