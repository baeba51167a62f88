// The callouts that hand script variables and assets to native code, the
// chapter completion tests that write done flags from them, and the hint
// callouts.

#include <array>
#include <cstddef>
#include <cstdint>

#include "content/KVAction.h"
#include "content/KVVariable.h"
#include "core/ObjectRef.h"
#include "game/Callouts.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/ChapterProgress.h"
#include "runtime/HintState.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/SubliminalMessages.h"
#include "runtime/VaskelVariables.h"

namespace {

// The first N arguments read as variables, held for the length of the call.
template <size_t N>
class RegisteredArguments {
public:
    // Reads arguments 0 to N-1 in order. An argument that is no variable leaves a null entry, so
    // the ones after it keep their places.
    explicit RegisteredArguments(const KVAction& action)
    {
        for (size_t index = 0; index < N; ++index) {
            // The reference is stored before its pointer is taken; a pointer taken from the
            // temporary alone would have nothing here keeping its variable alive.
            fHeld[index] = action.GetArgument(static_cast<uint32_t>(index)).GetVariable();
            fVariables[index] = fHeld[index].Get();
        }
    }
    // Refers to the member itself, so the result may be used only while this object exists.
    const std::array<KVVariable*, N>& Variables() const { return fVariables; }
    KVVariable* operator[](size_t index) const { return fVariables[index]; }

private:
    // Keeps the variables alive while fVariables points at them. These references end with the
    // object, so a registration that wants a variable for longer has to take its own.
    std::array<ObjectRef<KVVariable>, N> fHeld;
    std::array<KVVariable*, N> fVariables{};
};

// Reads N variables and hands them to the registration.
template <size_t N, class Registration>
void RegisterArguments(const KVAction* action, Registration registration)
{
    if (action == nullptr) return;
    // A named local, so that the references last until the registration has returned. N cannot be
    // deduced and is written out by each caller.
    const RegisteredArguments<N> arguments(*action);
    registration(arguments.Variables());
}

// The counterpart for arguments that are numbers. It takes a reference, so callers test the action
// for null first.
int32_t RegistrationDatum(const KVAction& action, uint32_t index) { return action.GetArgument(index).GetData(); }

}  // namespace

namespace callouts {

// --- Chapter progress.

void RegCurrNode(KVAction* action, EventQueue*)
{
    // RegisterCurrentNode wants a single pointer and not the array, hence the lambda that picks
    // out entry 0.
    RegisterArguments<1>(action, [](const auto& v) { RegisterCurrentNode(v[0]); });
}
// The registration takes the whole array and can be passed by name. The number is how many
// arguments the action has to list, and their order decides which variable plays which part.
void RegNode2Vars(KVAction* action, EventQueue*) { RegisterArguments<3>(action, RegisterNode2Variables); }
void RegNode3Vars(KVAction* action, EventQueue*) { RegisterArguments<4>(action, RegisterNode3Variables); }
void RegNode4Vars(KVAction* action, EventQueue*) { RegisterArguments<2>(action, RegisterNode4Variables); }
void RegNode5Vars(KVAction* action, EventQueue*) { RegisterArguments<3>(action, RegisterNode5Variables); }
void RegNode6Vars(KVAction* action, EventQueue*) { RegisterArguments<2>(action, RegisterNode6Variables); }
void RegLink2Vars(KVAction* action, EventQueue*) { RegisterArguments<2>(action, RegisterLink2Variables); }
void RegLink3Vars(KVAction* action, EventQueue*) { RegisterArguments<2>(action, RegisterLink3Variables); }

void SetIsNode2Done(KVAction* action, EventQueue*)
{
    // Takes nothing from the action: the test works on variables registered beforehand, so the
    // matching registration has to run first. The leading colons select the runtime's function;
    // the plain name would find this adapter, which needs two arguments. The other tests below
    // follow the same pattern.
    if (action != nullptr) ::SetIsNode2Done();
}
void SetIsNode3Done(KVAction* action, EventQueue*)
{
    if (action != nullptr) ::SetIsNode3Done();
}
void SetIsNode4Done(KVAction* action, EventQueue*)
{
    if (action != nullptr) ::SetIsNode4Done();
}
void SetIsNode5Done(KVAction* action, EventQueue*)
{
    if (action != nullptr) ::SetIsNode5Done();
}
void SetIsNode6Done(KVAction* action, EventQueue*)
{
    if (action != nullptr) ::SetIsNode6Done();
}
void SetIsLink2Done(KVAction* action, EventQueue*)
{
    if (action != nullptr) ::SetIsLink2Done();
}
void SetIsLink3Done(KVAction* action, EventQueue*)
{
    if (action != nullptr) ::SetIsLink3Done();
}

// --- The Vaskel chapter.

void RegVaskelNode2(KVAction* action, EventQueue*) { RegisterArguments<20>(action, RegisterVaskelNode2); }
// The count belongs to the contract with the content: 18 variables here, against 20 for
// RegVaskelNode2 and 5 for RegVaskelNode6.
void RegVaskelNode3(KVAction* action, EventQueue*) { RegisterArguments<18>(action, RegisterVaskelNode3); }
void RegVaskelNode6(KVAction* action, EventQueue*) { RegisterArguments<5>(action, RegisterVaskelNode6); }
void SetVaskelVar(KVAction* action, EventQueue*)
{
    // Borrows the helper merely to read and hold the argument; the variable goes to an update and
    // not to a registration.
    RegisterArguments<1>(action, [](const auto& v) { UpdateVaskelVariable(v[0]); });
}

// --- Further variables.

void RegUberVars(KVAction* action, EventQueue*)
{
    // The three entries are spread into separate parameters, so the order of the script's
    // arguments matters.
    RegisterArguments<3>(action, [](const auto& v) { SetSubliminalVariables(v[0], v[1], v[2]); });
}
void RegViewState(KVAction* action, EventQueue*)
{
    RegisterArguments<1>(action, [](const auto& v) { RegisterViewStateVariable(v[0]); });
}
void RegViewSpecial(KVAction* action, EventQueue*)
{
    RegisterArguments<1>(action, [](const auto& v) {
        // An argument without a variable is ignored, which leaves a special-view variable held
        // earlier in place.
        if (v[0] != nullptr) TheRegisteredVariables().Hold(RegisteredVariables::kSpecialView, v[0]);
    });
}
void RegCookEmail(KVAction* action, EventQueue*)
{
    // Both variables are handed over together under one key, as a single array.
    RegisterArguments<2>(action, [](const auto& v) { TheRegisteredVariables().HoldGroup(RegisteredVariables::kCookEmail, v); });
}
// The day-night variable is read and left alone.
void RegDayNight(KVAction* action, EventQueue*)
{
    RegisterArguments<1>(action, [](const auto&) {});
}

// --- Hints and registered assets.

void RegNavBeepAss(KVAction* action, EventQueue* queue)
{
    // The registration needs a queue as well as the asset number, so a missing queue also ends the
    // call.
    if (action == nullptr || queue == nullptr) return;
    RegisterNavBeepAsset(RegistrationDatum(*action, 0), *queue);
}
void RegVYIcon(KVAction* action, EventQueue*)
{
    if (action != nullptr) SetHintIcon(RegistrationDatum(*action, 0));
}
void SetVYList(KVAction* action, EventQueue* queue)
{
    if (action == nullptr || queue == nullptr) return;
    SetHintList(RegistrationDatum(*action, 0), RegistrationDatum(*action, 1), *queue);
}
void ClearVYList(KVAction* action, EventQueue* queue)
{
    // Clearing has no function of its own: it is SetHintList with two zeros, the same call that
    // SetVYList makes when the script passes 0 and 0.
    if (action != nullptr && queue != nullptr) SetHintList(0, 0, *queue);
}
void SetVYGlow(KVAction* action, EventQueue*)
{
    if (action != nullptr) SetHintGlow(RegistrationDatum(*action, 0));
}
// Accepted from the content; nothing for them to do.
void RegDlgAss(KVAction*, EventQueue*) {}
void RegKCursorAss(KVAction*, EventQueue*) {}

}  // namespace callouts
