// The preference callouts: the options screen's toggles, cycles and volume
// sliders, the presets, the audio page's set-up, the click sound, the
// binding of the 24 preference variables and the way back to the main menu.

#include <array>
#include <cstddef>

#include "content/KVVariable.h"
#include "game/CalloutArguments.h"
#include "game/Callouts.h"
#include "runtime/GameControl.h"
#include "runtime/PreferenceCallouts.h"

namespace {

// Runs a single-variable body on the callout's first argument; nothing when
// the action is null or the argument names no variable.
void WithPreferenceVariable(KVAction* action, void (*body)(KVVariable&)) {
    if (action == nullptr) return;
    // The local reference keeps the variable alive until the body, which gets it as a plain C++
    // reference, has returned.
    const ObjectRef<KVVariable> variable = callouts::VariableArgument(*action, 0);
    if (!variable.IsNull()) body(*variable.Get());
}

// The counterpart of WithPreferenceVariable for bodies that need more than the variable: they also
// get the number in argument 1 and the event queue. Argument 1 is read only after argument 0 has
// proved to name a variable.
void StepPreferenceVolume(KVAction* action, EventQueue* queue,
                          void (*body)(KVVariable&, int32_t, EventQueue&)) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> variable = callouts::VariableArgument(*action, 0);
    if (!variable.IsNull()) body(*variable.Get(), callouts::DatumArgument(*action, 1), *queue);
}

}  // namespace

namespace callouts {

// The leading colons are needed here and below. Inside this namespace the plain name means the
// adapter itself, whose parameters do not fit the body pointer, so the line would not compile
// without them.
void Pref3DSound(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::Pref3DSound); }
void PrefVeyrance(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefVeyrance); }
void PrefAutoRewind(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefAutoRewind); }
void PrefClosedCap(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefClosedCap); }
void PrefHighVideo(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefHighVideo); }
void PrefLiveEnviro(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefLiveEnviro); }
void PrefRollover(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefRollover); }
void PrefSkipIntro(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefSkipIntro); }
void PrefSkipVideo(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefSkipVideo); }
void PrefSmoothText(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefSmoothText); }
void PrefSubliminal(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefSubliminal); }
void PrefTransition(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefTransition); }
void PrefTranslucnt(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefTranslucnt); }

// These options use the same helper as the toggles above. The adapter passes only the variable and
// no wanted value, so which value comes next is decided in the body.
void PrefAutoDepth(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefAutoDepth); }
void PrefAutoRes(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefAutoRes); }
void PrefInventory(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefInventory); }
void PrefFlashBrght(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefFlashBrght); }
void PrefFlashBeam(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefFlashBeam); }
void PrefActionDiff(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefActionDiff); }
void PrefSaveOnExit(KVAction* action, EventQueue*) { WithPreferenceVariable(action, &::PrefSaveOnExit); }

// The volumes go through the second helper because their bodies take a number and the queue. The
// number from argument 1 is passed on as it stands, which leaves its interpretation and the limits
// of the volume to the body.
void PrefDialogVol(KVAction* action, EventQueue* queue) { StepPreferenceVolume(action, queue, &::PrefDialogVol); }
void PrefMusicVol(KVAction* action, EventQueue* queue) { StepPreferenceVolume(action, queue, &::PrefMusicVol); }
void PrefEffectVol(KVAction* action, EventQueue* queue) { StepPreferenceVolume(action, queue, &::PrefEffectVol); }
void PrefVolume(KVAction* action, EventQueue* queue) { StepPreferenceVolume(action, queue, &::PrefVolume); }

// Takes a character and no variable, so the body has to reach whatever it changes without help
// from the action.
void PrefDefaults(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    ::PrefDefaults(CharacterArgument(*action, 0));
}

void AudioInit(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    ::AudioInit(*queue);
}

// Asks only for a non-null action: it reads no argument and has no use for the queue.
void PrefInit(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    ::PrefInit();
}

// Besides running from the script, this is the callout that PlayerPreferences::PushPreferences
// looks up by name in the title's triggers and dispatches. A push therefore binds the variables
// again, from the first such action it finds.
void RegPreferences(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    // Owns the references behind the raw pointers in the second array. It is declared outside the
    // loop because the pointers must stay valid until BindPreferences has returned.
    std::array<ObjectRef<KVVariable>, kPreferenceVariableCount> held;
    PreferenceVariables variables{};
    // Argument i goes to place i, so the 24 variables come from arguments 0 to 23. An argument
    // that names no variable leaves a null in its place and does not move the later ones up, so
    // each place keeps its meaning.
    for (size_t i = 0; i < kPreferenceVariableCount; ++i) {
        held[i] = VariableArgument(*action, static_cast<uint32_t>(i));
        variables[i] = held[i].Get();
    }
    BindPreferences(variables);
}

// Takes nothing from the script; the queue is all the body receives.
void ReturnMainMenu(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    ::ReturnMainMenu(*queue);
}

}  // namespace callouts
