#pragma once

// Script events: installing a definition's triggers on its runtime object by
// event code, firing them into one action runner per action, and the
// questions game code asks of the installed triggers.
// (1) An object's trigger lists and timer actions each hold one count of what
//     they list; the timer ids only grow.
// (2) Runners of one firing are posted in trigger order and, within a
//     trigger, in action-list order.
// (3) Stored lists are read on demand; the asset players are stepped before
//     each element, so a playing movie does not stall while a long list
//     loads.

#include <cstdint>
#include <vector>

#include "core/ObjectRef.h"
#include "objectdb/lists/ObjectRefList.h"

class CNeoPersist;
class EventArgs;
class EventQueue;
class KVAction;
class KVActionList;
class KVTrigger;
class KVVariable;
class TriggeredObject;

// Steps the playing assets once, between two elements of a stored list.
void StepAssetPlayersForWalk();

// Visits each object of a stored list in order, with the asset players
// stepped before each; a visit answering false ends the walk. Missing
// members are passed over. The members are those the list's tree holds,
// read once before the first visit: the count stored beside the tree may be
// damaged, and each member is looked up by its ID rather than by a seek
// from the first entry.
template <class E, class Visit>
void WalkStoredList(ObjectRefList<E>& list, Visit&& visit)
{
    std::vector<int32_t> ids;
    list.CollectIds(ids);
    if (ids.empty()) return;
    // A visit may let go of the list's owner.
    ObjectRef<CNeoPersist> owner(list.fPart.fOwner);
    for (const int32_t id : ids) {
        StepAssetPlayersForWalk();
        ObjectRef<E> held(dynamic_cast<E*>(list.ObjectWithId(id)));
        if (held.IsNull()) continue;
        if (!visit(*held.Get())) return;
    }
}

// Files the triggers of the trigger list into the object's lists by event
// code, and the actions of its Timer Expiration triggers with their ids.
void InstallTriggers(TriggeredObject& object, int32_t triggerListId);
// For a Timer Expiration trigger: its actions and the timer ids they wait for.
void InstallTimerActions(TriggeredObject& object, KVTrigger& trigger);
// Adds the value that the action's condition compares with an event
// argument to the timer ids the object waits for.
void WatchTimerId(TriggeredObject& object, KVTrigger* trigger, KVAction* action);
// Hands the arguments to each trigger of the code and posts one runner per
// action; true when it posted one.
bool FireTriggers(TriggeredObject& object, EventQueue& queue, const EventArgs& args, int32_t code);
// Runs a stored action list from native code: one runner per action of the
// list, in list order, on behalf of the trigger, posted as a fired trigger
// posts them. A pair that does not resolve as (trigger, list) is tried the
// other way round; nothing when neither resolves.
void RunActionList(int32_t triggerId, int32_t actionListId, EventQueue& queue);
// The first callout action of the name among the actions of the object's
// triggers of the code, counted for the caller; null when none or when the
// object has no definition.
ObjectRef<KVAction> FindCalloutAction(TriggeredObject& object, int32_t code, const char* name);

// The state variable's actions: those whose condition compares the registered
// state variable with a value it holds now. They count only while the
// variable's value differs from the one cached when it was registered.
// Runs the object's such actions of the code; false when there were none or
// one had no trigger.
bool FireStateTriggers(TriggeredObject& object, int32_t code, EventQueue& queue, const EventArgs& args);
// Whether the trigger list holds such an action for the code.
bool HasStateTriggers(TriggeredObject& object, CNeoPersist* definition, int32_t triggerListId, int32_t code);
// The collectors behind the two above; each appends counted actions.
void CollectStateActions(TriggeredObject& object, int32_t code, std::vector<ObjectRef<KVAction>>& list);
void CollectStateActionsOfList(TriggeredObject& object, CNeoPersist* definition, int32_t triggerListId, int32_t code,
                               std::vector<ObjectRef<KVAction>>& list);
void CollectStateActionsOfTrigger(TriggeredObject& object, KVTrigger& trigger, KVActionList& actionList,
                                  KVVariable& stateVariable, std::vector<ObjectRef<KVAction>>& list);
