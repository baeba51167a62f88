// The callouts of the hand-held gadgets and the camera: a gadget icon's click,
// the inventory button's put-away and the script's photo of an asset.

#include "content/KVVariable.h"
#include "gadgets/HandheldGadgets.h"
#include "gadgets/ViewfinderPanel.h"
#include "game/CalloutArguments.h"
#include "game/Callouts.h"

namespace callouts {
namespace {

// The click of the gadget with the inventory value the first argument holds;
// nothing without the variable.
void ClickGadget(Gadget gadget, KVAction* action, EventQueue* queue)
{
    if (action == nullptr || queue == nullptr) return;
    const ObjectRef<KVVariable> value = VariableArgument(*action, 0);
    if (value.IsNull()) return;
    GadgetClick(gadget, value->GetInteger(), *queue);
}

}  // namespace

void OnBinocClick(KVAction* action, EventQueue* queue) { ClickGadget(Gadget::kBinoculars, action, queue); }
void OnCameraClick(KVAction* action, EventQueue* queue) { ClickGadget(Gadget::kCamera, action, queue); }
void OnFLightClick(KVAction* action, EventQueue* queue) { ClickGadget(Gadget::kFlashlight, action, queue); }
void OnGunClick(KVAction* action, EventQueue* queue) { ClickGadget(Gadget::kGun, action, queue); }
void OnNVisionClick(KVAction* action, EventQueue* queue) { ClickGadget(Gadget::kNightVision, action, queue); }

void OnIntInvClick(KVAction* action, EventQueue* queue)
{
    if (action == nullptr || queue == nullptr) return;
    const ObjectRef<KVVariable> value = VariableArgument(*action, 0);
    if (value.IsNull()) return;
    PutAllAway(value->GetInteger(), *queue);
}

void OnInvClick(KVAction* action, EventQueue* queue)
{
    if (action == nullptr || queue == nullptr) return;
    const ObjectRef<KVVariable> value = VariableArgument(*action, 0);
    if (value.IsNull()) return;
    SwitchInventoryItem(value->GetInteger(), *queue);
}

void TakePhoto(KVAction* action, EventQueue*)
{
    if (action == nullptr) return;
    TakePhotoOfAsset(DatumArgument(*action, 0));
}

}  // namespace callouts
