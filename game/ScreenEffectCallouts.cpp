// The screen effect and media callouts: the fade to black, an asset played
// at a point, the jump-cut pause, stopping timers, environment sounds and
// playing assets, and the page-turn sound.

#include <optional>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "game/CalloutArguments.h"
#include "game/Callouts.h"
#include "runtime/ActionRunner.h"
#include "runtime/FadeCallouts.h"
#include "runtime/InterfaceCalloutBodies.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/ScriptTimers.h"
#include "screens/EventQueue.h"

namespace callouts {

void FadeToBlack(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    ::FadeToBlack(EventParamArgument(*action, 0), action);
}

void PlayAssetAt(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(DatumArgument(*action, 0));
    if (asset.IsNull()) return;
    const Point point(DatumArgument(*action, 1), DatumArgument(*action, 2));
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table != nullptr && table->FindAssetPlayerFor(asset.Get()) != nullptr) return;
    const ActionHooks& hooks = CurrentActionHooks();
    if (!hooks.fMakeAssetPlayer) return;
    if (RuntimeObject* const player = hooks.fMakeAssetPlayer(*asset.Get(), false, point)) queue->PostAttach(player);
}

// The script hands the jump cut two Boolean variables; nothing depends on
// their values.
void FixJumpCut(KVAction*, EventQueue*) {}

void StopAllTimers(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    ::StopAllTimers(*queue);
}

void StopEnvSounds(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    ::StopEnvSounds(*queue, action);
}

void StopPlayAssets(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> variable = VariableArgument(*action, 0);
    ::StopPlayAssets(variable.Get(), *queue, action);
}

void PageTurnSound(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    PageTurnSoundBody(*queue, action);
}

}  // namespace callouts
