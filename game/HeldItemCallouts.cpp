// The callouts of the hand-held gadgets, the inventory and the mail header
// list whose features the runtime holds: the assets the gadget panels play,
// the flashlight's properties, the current-inventory variable, the held
// interface item, the caption texts' typing, the header scroll and the
// opening of an e-mail.

#include "game/CalloutArguments.h"
#include "game/Callouts.h"
#include "runtime/FlashlightPanel.h"
#include "runtime/GadgetOverlayPanel.h"
#include "runtime/InterfaceCalloutBodies.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/SmallCalloutBodies.h"
#include "screens/CaptionTextSwitch.h"

namespace callouts {

// Turns callout actions into calls on the gadget, inventory and mail code of the runtime. Each
// function returns at once on a null action, reads the arguments by position and hands the values
// on. The registering ones put asset numbers or a variable where the runtime finds them later and
// have no use for the queue; the others pass the queue along. Answers for the script go into
// variables that the action itself names as arguments.
void RegGunAss(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    RegisterGunAssets(DatumArgument(*action, 0), DatumArgument(*action, 1));
}

void RegFLightAss(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    RegisteredAssets().fFlashlightAsset = DatumArgument(*action, 0);
}

void RegBinocAss(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    RegisteredAssets().fBinocularAsset = DatumArgument(*action, 0);
}

void RegCameraAss(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    RegisteredAssetIds& assets = RegisteredAssets();
    // The bound is the array's own size and argument n lands in element n, so resizing the array
    // also changes how many arguments the script has to give.
    for (uint32_t index = 0; index < assets.fCameraAssets.size(); ++index) {
        assets.fCameraAssets[index] = DatumArgument(*action, index);
    }
}

void RefNVisionAss(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    SetOverlayAssetId(DatumArgument(*action, 0));
}

void SetFLightProps(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    ::SetFLightProps(DatumArgument(*action, 0), CharacterArgument(*action, 1), CharacterArgument(*action, 2), *queue);
}

void RegCurrInvVar(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> current = VariableArgument(*action, 0);
    const ObjectRef<KVVariable> initial = VariableArgument(*action, 1);
    // Both variables are needed before anything is written or registered; with one missing,
    // neither the current variable nor the registration is touched.
    if (current.IsNull() || initial.IsNull()) return;
    // The starting value goes in before the registration, so whoever reaches the variable through
    // the registration finds it set. With an initial 7 and a current 3, the current variable is
    // given 7.
    StoreIntegerIfChanged(*current.Get(), initial->GetInteger());
    RegisterCurrentInventoryVariable(current.Get());
}

void IsIItemHeld(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const int32_t itemId = DatumArgument(*action, 0);
    // Argument 1 is the output. The local reference keeps the variable alive until the body, which
    // gets only a raw pointer, has returned.
    const ObjectRef<KVVariable> result = VariableArgument(*action, 1);
    IsItemHeldBody(itemId, result.Get(), *queue, action);
}

void TextOn(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> flag = VariableArgument(*action, 0);
    ::TextOn(flag.Get(), *queue);
}

void ScrollHeaders(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    ScrollHeadersBody(DatumArgument(*action, 0), *queue, action);
}

void InitEmailRead(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const int32_t itemId = DatumArgument(*action, 0);
    // Argument 0 supplies the number and argument 1 the variable meant to receive it; no mail is
    // looked up here.
    const ObjectRef<KVVariable> emailId = VariableArgument(*action, 1);
    UpdateIntegerVariable(itemId, emailId.Get(), *queue, action);
}

}  // namespace callouts
