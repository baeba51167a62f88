#pragma once

// The action runner: the live object (kind 23) that executes one script
// action on behalf of one trigger, and the hooks through which it reaches the
// parts of the game that perform some kinds.
// (1) A runner executes its action at most once, when its activation event is
//     dispatched, and always ends itself by posting its own deactivation,
//     whether the condition held, failed or there was no action at all.
// (2) While it holds an action, the action's trigger link names the trigger
//     it runs for; the runner clears the link when it goes.
// (3) Transient actions are built in memory, never added to a store, and die
//     with the last runner that holds them.

#include <cstdint>
#include <functional>
#include <optional>

#include "core/Milliseconds.h"
#include "core/ObjectRef.h"
#include "core/Rect.h"
#include "runtime/RuntimeObject.h"

class KVAssetRef;

class ActionRunner : public TriggeredObject {
public:
    // Without an action; the transient builders below give it one.
    ActionRunner();
    // Holds the action and makes trigger its trigger.
    ActionRunner(KVAction* action, KVTrigger* trigger);
    ~ActionRunner() override;

    int32_t GetKind() const override { return kActionRunnerKind; }
    void OnActivate(ScreenEvent& event, EventQueue& queue) override { Execute(event, queue); }

    // Tests the condition for the trigger and, when it holds, activates the
    // runner and performs the action by its kind; then posts the runner's
    // deactivation.
    void Execute(ScreenEvent& event, EventQueue& queue);

    KVAction* GetAction() const { return fAction.Get(); }
    // Holds action instead of the one held before.
    void SetAction(KVAction* action);

    // Transient actions. Timer: verb 0 start, 1 stop.
    void SetTimerAction(int32_t timerId, int32_t verb, const Milliseconds& time, bool periodic);
    // Interface: verb 0 shows the layout, 1 takes it down.
    void SetInterfaceAction(int32_t layoutId, int32_t verb);
    // Enable: the enable record of the object (class id, object id) as the
    // enabled table knows it; without an entry the runner keeps its action.
    void SetEnableAction(int32_t classId, int32_t objectId, bool flag);

private:
    void RunAssetAction(KVAction& action, EventQueue& queue);
    void RunInterfaceAction(KVAction& action, EventQueue& queue);

    ObjectRef<KVAction> fAction;
};

// Posts a runner that switches the interface item on or off; nothing for id 0.
void PostInterfaceItemEnable(int32_t itemId, bool flag, EventQueue& queue);

// What the runner hands to parts of the game that other subsystems build. An
// empty hook performs nothing; the runner still ends as always.
struct ActionHooks {
    // Enable actions (kind 3).
    std::function<void(ActionRunner& runner, ScreenEvent& event, EventQueue& queue)> fRunEnableAction;
    // Set View actions (kind 4).
    std::function<void(ActionRunner& runner, ScreenEvent& event, EventQueue& queue)> fRunSetView;
    // Callout actions (kind 6): the native function of the action's name.
    std::function<void(KVAction& action, EventQueue& queue)> fDispatchCallout;
    // A new player (kind 27) of the asset, looping or not, at a position or
    // not; the runner posts it. Null makes none.
    std::function<RuntimeObject*(KVAssetRef& asset, bool loop, const std::optional<Point>& position)>
        fMakeAssetPlayer;
    // Stops a live player (kind 27) or shared media object (kind 28) of an
    // asset.
    std::function<void(RuntimeObject& player, EventQueue& queue)> fStopPlayer;
    // A new icon object of the kind (12, 14, 15, 16 or 18) for the stored
    // icon, which an enable action posts. Null makes none.
    std::function<RuntimeObject*(int32_t kind, CNeoPersist& icon)> fMakeIcon;
    // After a layout was taken down: lets the screen refresh what it showed.
    std::function<void()> fRefreshScreen;
};

// The installed hooks; never null.
ActionHooks& CurrentActionHooks();

// Installs hooks for the length of a scope and puts the previous ones back.
class ActionHooksScope {
public:
    explicit ActionHooksScope(const ActionHooks& hooks);
    ~ActionHooksScope();
    ActionHooksScope(const ActionHooksScope&) = delete;
    ActionHooksScope& operator=(const ActionHooksScope&) = delete;

private:
    ActionHooks fPrevious;
};
