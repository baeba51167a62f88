// Script events: the triggers of a definition filed on its runtime object,
// fired into action runners, and the state variable's actions among them.
#include "runtime/Triggers.h"

#include "content/EventArgs.h"
#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "content/TriggerOperandScope.h"
#include "media/AssetPlaying.h"
#include "runtime/ActionRunner.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObject.h"
#include "screens/EventQueue.h"

namespace {

// A copy of one of the object's lists, for walks that post.
template <class T>
std::vector<T> CopyOfList(List<T>& list)
{
    // The copy takes no counts of its own: for a list of pointers it holds bare pointers, and a
    // caller that needs the objects to outlive the list counts them itself, as HeldTriggers does.
    std::vector<T> copy;
    for (Position p = list.FirstPosition(); p != list.EndPosition(); p = list.NextPosition(p)) {
        copy.push_back(*list.RefAtPosition(p));
    }
    return copy;
}

// Counted copies of the object's triggers of the code.
std::vector<ObjectRef<KVTrigger>> HeldTriggers(TriggeredObject& object, int32_t code)
{
    std::vector<ObjectRef<KVTrigger>> held;
    // The code picks the list unchecked, so each caller first makes sure that it lies from 0 to
    // kScriptEventCount - 1.
    for (KVTrigger* trigger : CopyOfList(object.Triggers(code))) held.emplace_back(trigger);
    return held;
}

// The action list of a trigger, from the current game database.
ObjectRef<KVActionList> ActionListOf(const KVTrigger& trigger) { return trigger.GetActionList(); }

// The value the operand gives for the trigger's event.
int32_t EvaluateForTrigger(const Operand& operand, KVTrigger* trigger)
{
    TriggerOperandScope scope(trigger);
    SafeString text;
    bool isText = false;
    // Only the number is returned; a text result is dropped with the local string. Without a
    // trigger the operand is evaluated with no scope at all.
    return operand.Evaluate(text, isText, trigger != nullptr ? &scope : nullptr);
}

// Whether the operand names the state variable and the variable now equals
// the other operand's value for the trigger.
bool TestsStateVariable(const Operand& variableSide, const Operand& valueSide, KVVariable& stateVariable,
                        KVTrigger& trigger)
{
    // The variable is recognised by its ID, not by its address. This test comes first, so the
    // other side is evaluated only for a condition that names the state variable.
    if (variableSide.GetKind() != Operand::kVariable || variableSide.GetData() != stateVariable.fID) return false;
    TriggerOperandScope scope(&trigger);
    return stateVariable.EqualsOperand(valueSide, &scope);
}

}  // namespace

void StepAssetPlayersForWalk()
{
    // A context without asset players makes the step do nothing, so stored lists can be walked
    // then too.
    if (AssetPlayers* const players = CurrentRuntimeContext().fAssetPlayers) players->ServiceAssetPlayers();
}

void InstallTriggers(TriggeredObject& object, int32_t triggerListId)
{
    ObjectRef<KVTriggerList> triggers = FindContent<KVTriggerList>(triggerListId);
    if (triggers.IsNull()) return;
    WalkStoredList(triggers->Items(), [&object](KVTrigger& trigger) {
        // Content holds no other code; a trigger of one has no list to go in.
        if (trigger.GetEventType() >= TriggeredObject::kScriptEventCount) return true;
        // The walk's own count ends with this visit, so the object's list needs one of its own
        // before the trigger goes in.
        trigger.AddRef();
        object.Triggers(trigger.GetEventType()).Add(&trigger);
        InstallTimerActions(object, trigger);
        return true;
    });
}

void InstallTimerActions(TriggeredObject& object, KVTrigger& trigger)
{
    // InstallTriggers calls this for every trigger it files; those of other event types leave
    // here.
    if (trigger.GetEventType() != KVTrigger::kTimerExpiration) return;
    ObjectRef<KVActionList> actions = ActionListOf(trigger);
    if (actions.IsNull()) return;
    WalkStoredList(actions->Items(), [&object, &trigger](KVAction& action) {
        // This count belongs to the entry in the timer action list and keeps the action alive
        // after the stored list is let go.
        action.AddRef();
        object.TimerActions().Add(&action);
        WatchTimerId(object, &trigger, &action);
        return true;
    });
}

void WatchTimerId(TriggeredObject& object, KVTrigger* trigger, KVAction* action)
{
    // An action without a condition waits for no particular timer: it stays among the timer
    // actions but adds no id.
    if (trigger == nullptr || action == nullptr || !action->HasCondition()) return;
    const Operand left = action->GetConditionLeft();
    const Operand right = action->GetConditionRight();
    int32_t id = 0;
    // The event argument may stand on either side, and the opposite side gives the id. For
    // "argument = 7" the right side is evaluated, for "7 = argument" the left, and both file 7.
    // The value is taken at installation, so a variable that changes later does not change the id
    // on file.
    if (left.GetKind() == Operand::kEventParam) {
        id = EvaluateForTrigger(right, trigger);
    } else if (right.GetKind() == Operand::kEventParam) {
        id = EvaluateForTrigger(left, trigger);
    } else {
        return;
    }
    // Two actions that wait for timer 7 file the id once.
    if (!object.TimerIds().Contains(id)) object.TimerIds().Add(id);
}

bool FireTriggers(TriggeredObject& object, EventQueue& queue, const EventArgs& args, int32_t code)
{
    if (code < 0 || code >= TriggeredObject::kScriptEventCount) return false;
    bool posted = false;
    // Over copies: a runner posted here may not run before the walk ends, but
    // nothing may change the lists under it either.
    for (const ObjectRef<KVTrigger>& held : HeldTriggers(object, code)) {
        KVTrigger* const trigger = held.Get();
        if (trigger == nullptr) continue;
        // The runners below are given the trigger, not the arguments, so the arguments must be on
        // it before the first runner is made.
        trigger->SetEventArgs(args);
        trigger->ResetLocals();
        if (trigger->GetEventType() == KVTrigger::kTimerExpiration) {
            // Timer triggers take their actions from the object's list, filled at installation and
            // shared by its timer triggers, instead of reading their own stored list again.
            for (KVAction* const action : CopyOfList(object.TimerActions())) {
                if (action == nullptr) continue;
                queue.PostAttach(new ActionRunner(action, trigger));
                posted = true;
            }
            continue;
        }
        ObjectRef<KVActionList> actions = ActionListOf(*trigger);
        // A trigger whose action list is not found is passed over, and the later ones still fire.
        if (actions.IsNull()) continue;
        WalkStoredList(actions->Items(), [&queue, &posted, trigger](KVAction& action) {
            queue.PostAttach(new ActionRunner(&action, trigger));
            // Set per runner and not per trigger: a trigger with an empty action list leaves the
            // answer false.
            posted = true;
            return true;
        });
    }
    return posted;
}

ObjectRef<KVAction> FindCalloutAction(TriggeredObject& object, int32_t code, const char* name)
{
    if (object.GetDefinition() == nullptr || code < 0 || code >= TriggeredObject::kScriptEventCount) return {};
    ObjectRef<KVAction> found;
    for (const ObjectRef<KVTrigger>& trigger : HeldTriggers(object, code)) {
        if (trigger.IsNull()) continue;
        ObjectRef<KVActionList> actions = ActionListOf(*trigger.Get());
        if (actions.IsNull()) continue;
        WalkStoredList(actions->Items(), [&found, name](KVAction& action) {
            if (action.GetActionKind() != KVAction::kCallout
                || !action.GetFunctionName().Equals(name)) {
                return true;
            }
            // The reference takes a count, so the action outlives the walk. Answering false then
            // stops the walk, which keeps the first match from being replaced by a later one.
            found.Assign(&action);
            return false;
        });
        // The search ends with the first trigger that holds a match, so trigger order decides
        // before action order does.
        if (!found.IsNull()) return found;
    }
    return {};
}

void CollectStateActionsOfTrigger(TriggeredObject& /*object*/, KVTrigger& trigger, KVActionList& actionList,
                                  KVVariable& stateVariable, std::vector<ObjectRef<KVAction>>& list)
{
    WalkStoredList(actionList.Items(), [&](KVAction& action) {
        if (!action.HasCondition()) return true;
        const Operand left = action.GetConditionLeft();
        const Operand right = action.GetConditionRight();
        // The operator is not consulted: the state variable's value decides.
        for (const bool swapped : {false, true}) {
            // The first pass reads the condition as "variable, value" and the second as "value,
            // variable", so both "state = 5" and "5 = state" are found while the variable equals
            // 5.
            if (!TestsStateVariable(swapped ? right : left, swapped ? left : right, stateVariable, trigger)) continue;
            // The list carries actions alone, and FireStateTriggers asks each one for its trigger.
            // The link must therefore name the trigger it was collected under.
            if (action.GetTrigger() != &trigger) action.SetTrigger(&trigger);
            list.emplace_back(&action);
        }
        return true;
    });
}

void CollectStateActions(TriggeredObject& object, int32_t code, std::vector<ObjectRef<KVAction>>& list)
{
    KVVariable* const stateVariable = CurrentInventoryVariable();
    // An unchanged variable collects nothing, even when conditions match its value, so
    // FireStateTriggers then answers false.
    if (stateVariable == nullptr || !CurrentInventoryChanged()) return;
    if (code < 0 || code >= TriggeredObject::kScriptEventCount) return;
    for (const ObjectRef<KVTrigger>& trigger : HeldTriggers(object, code)) {
        if (trigger.IsNull()) continue;
        ObjectRef<KVActionList> actions = ActionListOf(*trigger.Get());
        if (!actions.IsNull()) CollectStateActionsOfTrigger(object, *trigger.Get(), *actions.Get(), *stateVariable, list);
    }
}

void CollectStateActionsOfList(TriggeredObject& object, CNeoPersist* definition, int32_t triggerListId, int32_t code,
                               std::vector<ObjectRef<KVAction>>& list)
{
    KVVariable* const stateVariable = CurrentInventoryVariable();
    if (definition == nullptr || stateVariable == nullptr || !CurrentInventoryChanged()) return;
    ObjectRef<KVTriggerList> triggers = FindContent<KVTriggerList>(triggerListId);
    if (triggers.IsNull()) return;
    WalkStoredList(triggers->Items(), [&](KVTrigger& trigger) {
        // This walks the stored trigger list and not the object's installed lists, so it needs no
        // range check: an unknown code simply matches no trigger.
        if (trigger.GetEventType() != code) return true;
        ObjectRef<KVActionList> actions = ActionListOf(trigger);
        if (!actions.IsNull()) CollectStateActionsOfTrigger(object, trigger, *actions.Get(), *stateVariable, list);
        return true;
    });
}

bool FireStateTriggers(TriggeredObject& object, int32_t code, EventQueue& queue, const EventArgs& args)
{
    std::vector<ObjectRef<KVAction>> actions;
    CollectStateActions(object, code, actions);
    if (actions.empty()) return false;
    for (const ObjectRef<KVAction>& action : actions) {
        KVTrigger* const trigger = action->GetTrigger();
        // Runners posted for earlier actions stay in the queue when this ends the firing.
        if (trigger == nullptr) return false;
        // Unlike FireTriggers, this leaves the trigger's locals as they are.
        trigger->SetEventArgs(args);
        queue.PostAttach(new ActionRunner(action.Get(), trigger));
    }
    return true;
}

void RunActionList(int32_t triggerId, int32_t actionListId, EventQueue& queue)
{
    for (const bool swapped : {false, true}) {
        // With ids 10 and 20, the first pass looks for trigger 10 and list 20, the second for
        // trigger 20 and list 10.
        ObjectRef<KVTrigger> trigger = FindContent<KVTrigger>(swapped ? actionListId : triggerId);
        ObjectRef<KVActionList> actions = FindContent<KVActionList>(swapped ? triggerId : actionListId);
        if (trigger.IsNull() || actions.IsNull()) continue;
        WalkStoredList(actions->Items(), [&](KVAction& action) {
            // The trigger's arguments and locals are not touched here, so the runners get it as it
            // stands.
            queue.PostAttach(new ActionRunner(&action, trigger.Get()));
            return true;
        });
        // The first pair that resolves ends the search even if its list is empty, so the other
        // order is not tried after it.
        return;
    }
}

bool HasStateTriggers(TriggeredObject& object, CNeoPersist* definition, int32_t triggerListId, int32_t code)
{
    if (definition == nullptr) return false;
    std::vector<ObjectRef<KVAction>> actions;
    // The answer comes from a full collection, which also sets the trigger of each matching
    // action. Asking is therefore not free of effects.
    CollectStateActionsOfList(object, definition, triggerListId, code, actions);
    return !actions.empty();
}
