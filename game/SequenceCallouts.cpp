// The callouts of the game's scripted sequences: the shoot-out and its
// one-shot flags, the drawn gun, the bomb's countdown display and the
// suicide note page.

#include "game/BombCountdown.h"
#include "game/CalloutArguments.h"
#include "game/Callouts.h"
#include "game/ShootoutSequence.h"
#include "game/SuicideNote.h"
#include "runtime/GoToView.h"

namespace callouts {
namespace {

// The variable is looked up before the flag is consumed. In the other order a call without a
// variable would use up the flag's single 1 with nowhere to put it.
void CopyOneShot(KVAction* action, OneShotFlag flag)
{
    if (action == nullptr) return;
    const ObjectRef<KVVariable> variable = VariableArgument(*action, 0);
    if (variable.IsNull()) return;
    StoreBooleanIfChanged(*variable.Get(), ConsumeOneShot(flag));
}

}  // namespace

// Missing variables are passed on rather than ending the callout: StartShootout keeps id 0 for
// such a goon, and the round still starts for the others.
void InitSmShootout(KVAction* action, EventQueue*)
{
    if (action == nullptr) return;
    const ObjectRef<KVVariable> goon1 = VariableArgument(*action, 0);
    const ObjectRef<KVVariable> goon2 = VariableArgument(*action, 1);
    const ObjectRef<KVVariable> goon3 = VariableArgument(*action, 2);
    StartShootout(goon1.Get(), goon2.Get(), goon3.Get());
}

void DoSmolShootout(KVAction* action, EventQueue* queue)
{
    if (action == nullptr) return;
    NextShootoutView(*queue);
}

// Argument 0 receives the result, argument 1 holds the stage and argument 2 is the timer's id.
// Without both variables there is no draw, so the timer is not touched either.
void SmGoonShoots(KVAction* action, EventQueue* queue)
{
    if (action == nullptr) return;
    const ObjectRef<KVVariable> hit = VariableArgument(*action, 0);
    const ObjectRef<KVVariable> stage = VariableArgument(*action, 1);
    if (hit.IsNull() || stage.IsNull()) return;
    RollGoonShot(*hit.Get(), *stage.Get(), DatumArgument(*action, 2), *queue);
}

void SmIsQuelShot1(KVAction* action, EventQueue* queue)
{
    if (action == nullptr) return;
    RollQuelShot(DatumArgument(*action, 0), *queue);
}

// No argument names the goon: the one downed is the goon that the last DoSmolShootout put on
// screen.
void SmolGoonShot1(KVAction* action, EventQueue*)
{
    if (action == nullptr) return;
    MarkGoonShot();
}

void GetPlayFBIShot(KVAction* action, EventQueue*) { CopyOneShot(action, OneShotFlag::kFBIShot); }

void GetPlayBones(KVAction* action, EventQueue*) { CopyOneShot(action, OneShotFlag::kBones); }

void GetPlayCancer(KVAction* action, EventQueue*) { CopyOneShot(action, OneShotFlag::kCancer); }

// Nothing happens while the first variable is false. Otherwise the state becomes 'b' before the
// view change is requested, and the view is requested even when the state was 'b' already.
void DrawGunTolve(KVAction* action, EventQueue* queue)
{
    if (action == nullptr) return;
    const ObjectRef<KVVariable> drawn = VariableArgument(*action, 0);
    const ObjectRef<KVVariable> state = VariableArgument(*action, 1);
    if (drawn.IsNull() || state.IsNull() || drawn->GetBoolean() == 0) return;
    // The test spares a write that would change nothing.
    if (state->GetCharacter() != 'b') state->SetCharacter('b');
    GoToView(shootout::kDrawnGunView, *queue);
}

// The scene's attack and the sleeping guard need nothing of native code.
void SmAttack(KVAction*, EventQueue*) {}
void QuellmarSleeps(KVAction*, EventQueue*) {}

void PrepBombTime(KVAction* action, EventQueue*)
{
    if (action == nullptr) return;
    StartBombCountdown(DatumArgument(*action, 0), DatumArgument(*action, 1));
}

// The note's function takes the action by reference, so the null test has to come first.
void SuicideNote(KVAction* action, EventQueue* queue)
{
    if (action == nullptr) return;
    ShowSuicideNote(EventParamArgument(*action, 0), *queue, *action);
}

}  // namespace callouts
