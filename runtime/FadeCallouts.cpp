// The fade to black, the end of the environment sounds and the stop of the
// playing assets.
#include "runtime/FadeCallouts.h"

#include "content/EventArgs.h"
#include "content/KVAction.h"
#include "content/KVVariable.h"
#include "media/DisplayElement.h"
#include "runtime/InterfaceCommands.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"

// Script callouts act here on live asset players found through the runtime object table. The fade
// runs to its end inside the call: it resolves the asset named by the action's trigger, marks that
// player suspended, darkens the screen, waits, and clears the mark. The two stops return at once,
// since they post detaches or hand the work to StopAssetPlayers.
void FadeToBlackFor(const EventParamRef& parameter, KVAction* action)
{
    const KVTrigger* const trigger = action != nullptr ? action->GetTrigger() : nullptr;
    if (trigger == nullptr) return;
    const RuntimeContext& context = CurrentRuntimeContext();
    const int32_t assetId = GetTriggerEventValue(parameter, trigger);
    // The result may name an asset with no live player; the fade then runs all the same, with
    // nothing to mark.
    RuntimeObject* const resting =
        context.fRuntimeObjects != nullptr ? context.fRuntimeObjects->FindAssetPlayerById(assetId) : nullptr;
    if (resting != nullptr) resting->MarkSuspended();
    if (ScreenManager* const screen = context.fScreenManager) {
        screen->FadeToColour(Color::FromStandard(kFadeToBlackColour), true);
        // The wait hook is optional; without one the colour change stands but the call returns
        // without holding.
        if (screen->Hooks().fWait) screen->Hooks().fWait(kFadeHoldMilliseconds);
    }
    if (resting != nullptr) resting->ClearSuspendedMark();
}

void FadeToBlack(const EventParamRef& parameter, KVAction* action) { FadeToBlackFor(parameter, action); }

void StopEnvironmentSounds(EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    // A copy of the list: the posts may change the table's own.
    for (RuntimeObject* const player : table->Snapshot(kAssetPlayerKind)) {
        DisplayElement* const element = player->MediaElement();
        // Players without a media element are skipped, since only an element with an empty frame
        // identifies a sound.
        if (element != nullptr && element->GetBounds().IsEmpty()) queue.PostDetach(player);
    }
}

void StopEnvSounds(EventQueue& queue, KVAction* action)
{
    if (action != nullptr) StopEnvironmentSounds(queue);
}

void StopPlayAssets(KVVariable* variable, EventQueue& queue, KVAction*)
{
    if (variable != nullptr) StopAssetPlayers(queue, variable->GetBoolean() != 0 ? 1 : 0);
}
