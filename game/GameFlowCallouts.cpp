// The game flow callouts: action lists run from the script, the start view,
// the return from the help screen, the character's move, random draws, the
// language text, the alien blast, the isolation chamber, the credits roll and
// the debugger stop.

#include <array>

#include "content/KVVariable.h"
#include "gadgets/BookViewer.h"
#include "game/CalloutArguments.h"
#include "game/Callouts.h"
#include "runtime/CaptionText.h"
#include "runtime/ChapterCallouts.h"
#include "runtime/CharacterObject.h"
#include "runtime/GameControl.h"
#include "runtime/InterfaceCalloutBodies.h"
#include "runtime/SmallCalloutBodies.h"
#include "runtime/Triggers.h"
#include "runtime/WorldStart.h"

namespace callouts {

// Both ids are written in the action itself. The queue is dereferenced without a check, here and
// in the callouts below, so it must be there whenever the action is.
void DoActionList(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    RunActionList(DatumArgument(*action, 0), DatumArgument(*action, 1), *queue);
}

// Unlike DoActionList, the arguments name variables, and the ids are what those hold at the moment
// of the call. If either variable is missing, no list runs.
void DoActionListID(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> trigger = VariableArgument(*action, 0);
    const ObjectRef<KVVariable> list = VariableArgument(*action, 1);
    if (trigger.IsNull() || list.IsNull()) return;
    RunActionList(trigger->GetInteger(), list->GetInteger(), *queue);
}

void SetStartView(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    StartAtView(DatumArgument(*action, 0), DatumArgument(*action, 1), DatumArgument(*action, 2),
                DatumArgument(*action, 3), *queue);
}

void ReturnFromHelp(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    ReturnFromHelpBody(*queue, action);
}

// Arguments 0 and 1 are read as event parameters, 2 to 5 as plain data. The leading :: picks the
// global function; without it the name would find this adapter.
void CharTeleport(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    ::CharTeleport(EventParamArgument(*action, 0), EventParamArgument(*action, 1), DatumArgument(*action, 2),
                   DatumArgument(*action, 3), DatumArgument(*action, 4), DatumArgument(*action, 5), *queue, action);
}

void RandGen(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    // The local reference keeps the variable held while its raw pointer is in use. A missing
    // variable isn't stopped here but passed on to RandGenFor.
    const ObjectRef<KVVariable> variable = VariableArgument(*action, 0);
    RandGenFor(variable.Get(), DatumArgument(*action, 1), action);
}

void RandGenRange(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> variable = VariableArgument(*action, 0);
    RandGenRangeFor(variable.Get(), DatumArgument(*action, 1), DatumArgument(*action, 2), action);
}

void SetLanguage(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    const int32_t assetId = DatumArgument(*action, 0);
    const ObjectRef<KVVariable> variable = VariableArgument(*action, 1);
    if (variable.IsNull()) return;
    // The asset's text is written straight into the variable's own text inside EditTextOf, so no
    // separate copy has to be stored afterwards.
    EditTextOf(*variable.Get(), [&](SafeString& text) { AssetTextInto(assetId, text); });
}

void AlienBlast(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    AlienBlastBody(*queue);
}

void IsoChamberStat(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    // Two arrays in step: held owns the references, variables carries the raw pointers the body
    // takes. held must outlive the body's call. A missing variable keeps its slot, so position
    // still equals argument number, 0 to 10.
    std::array<ObjectRef<KVVariable>, 11> held;
    std::array<KVVariable*, 11> variables{};
    for (uint32_t index = 0; index < held.size(); ++index) {
        held[index] = VariableArgument(*action, index);
        variables[index] = held[index].Get();
    }
    IsoChamberStatBody(variables, *queue, action);
}

void BibleInit(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    BookViewer::Open(*queue);
}

void BibleFlip(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    BookViewer::Flip(DatumArgument(*action, 0), *queue);
}

void RollHdCredits(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    RollCaptions(*queue, action);
}

void BreakPoint(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    ::BreakPoint();
}

void SwapDisc(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    // The transition is the last argument but is fetched first, so its reference lives through the
    // call. A missing one is passed on rather than ending the callout.
    const ObjectRef<KVVariable> transition = VariableArgument(*action, 4);
    ::SwapDisc(DatumArgument(*action, 0), DatumArgument(*action, 1), DatumArgument(*action, 2),
               DatumArgument(*action, 3), transition.Get(), *queue);
}

void EndGame(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> askRewind = VariableArgument(*action, 0);
    if (askRewind.IsNull()) return;
    // Reduces the variable to true or false, so the comparison after the call sees only a real
    // change of the answer.
    const bool before = askRewind->GetBoolean() != 0;
    bool ask = before;
    ReturnToMainMenu(ask, *queue);
    // ReturnToMainMenu can change ask. The variable is written only then: one that held true and
    // comes back false is set to 0, while an unchanged answer leaves it untouched.
    if (ask != before) askRewind->SetBoolean(ask ? 1 : 0);
}

}  // namespace callouts
