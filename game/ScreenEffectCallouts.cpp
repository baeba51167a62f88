// The screen effect and media callouts: the fade to black and back, an asset
// played at a point, the text shown with a video, the jump-cut pause, stopping
// timers, environment sounds and playing assets, and the page-turn sound.

#include <optional>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "game/CalloutArguments.h"
#include "game/Callouts.h"
#include "runtime/ActionRunner.h"
#include "runtime/CalloutServices.h"
#include "runtime/FadeCallouts.h"
#include "runtime/InterfaceCalloutBodies.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/ScriptTimers.h"
#include "screens/EventQueue.h"

namespace callouts {

// The leading :: in the call names the global function of the same name, which does the fade; this
// callout only turns the script's first argument into the event parameter it takes.
void FadeToBlack(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    ::FadeToBlack(EventParamArgument(*action, 0), action);
}

// A nonzero Boolean in the script's variable shows the items and zero hides them. Without a
// variable or an object table nothing changes.
void FadeBack(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> shown = VariableArgument(*action, 0);
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (shown.IsNull() || table == nullptr) return;
    table->SetItemsShown(shown->GetBoolean() != 0, *queue);
}

// Argument 0 is the asset's id and arguments 1 and 2 are the two numbers of the point, in that
// order. An id that finds no asset ends the callout before the table or the hooks are asked.
void PlayAssetAt(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(DatumArgument(*action, 0));
    if (asset.IsNull()) return;
    const Point point(DatumArgument(*action, 1), DatumArgument(*action, 2));
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    // An asset that already has a player is left as it is, so a script that repeats this callout
    // starts no second one. Without a table this check is skipped and the asset is still played.
    if (table != nullptr && table->FindAssetPlayerFor(asset.Get()) != nullptr) return;
    const ActionHooks& hooks = CurrentActionHooks();
    if (!hooks.fMakeAssetPlayer) return;
    // The hook may give no player; then nothing is posted to the queue.
    if (RuntimeObject* const player = hooks.fMakeAssetPlayer(*asset.Get(), false, point)) queue->PostAttach(player);
}

void StartVideoText(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> first = VariableArgument(*action, 1);
    const ObjectRef<KVVariable> second = VariableArgument(*action, 2);
    const ObjectRef<KVVariable> flag = VariableArgument(*action, 3);
    // All three variables must be there before the video text runs, as two of them are written
    // afterwards.
    if (first.IsNull() || second.IsNull() || flag.IsNull()) return;
    // The numbers go through locals, so the script's variables are written only after the run.
    // When no service is set, the locals still hold what was read.
    int32_t firstValue = first->GetInteger();
    int32_t secondValue = second->GetInteger();
    if (const auto& run = CurrentCalloutServices().fRunVideoText) {
        run(DatumArgument(*action, 0), firstValue, secondValue, flag->GetBoolean() != 0, *queue);
    }
    StoreIntegerIfChanged(*first.Get(), firstValue);
    StoreIntegerIfChanged(*second.Get(), secondValue);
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

// Unlike the other callouts that take a variable, this one does not end when the variable is
// missing: the pointer is handed on unchecked, so the body has to cope with none.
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
