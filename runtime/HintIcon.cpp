// The hint icon's event handling: clicks give hints or go to the glow's view,
// the grey effect stays while no hint is ready.
#include "runtime/HintIcon.h"

#include "content/KVIcons.h"
#include "media/DisplayElement.h"
#include "runtime/HintState.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/ElementList.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

constexpr int32_t kHintLabelPointSize = 12;

}  // namespace

HintIcon::HintIcon(KVEvidenceIcon* definition) : IconObject(definition) {}

HintIcon::~HintIcon()
{
    // The grey effect goes with the icon, out of its layer first.
    DisplayElement** const holder = GetElementHolder();
    if (holder == nullptr || *holder == nullptr) return;
    // In a destructor the virtual call resolves to HintIcon's own GetElementLayer. Without a
    // screen it gives null and the element is only deleted; with one, the layer must forget the
    // element before its memory goes.
    if (SurfacePeer* const layer = GetElementLayer()) layer->RemoveElement(*holder);
    delete *holder;
    *holder = nullptr;
}

void HintIcon::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnActivate(event, queue);
    queue.PostShowState(1, this);
}

void HintIcon::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    IconObject::OnMouseClick(event, queue);
    // The highlight, not the glow value, picks the branch. After SetHintGlow(1) the icon is
    // highlighted while the stored value is 0, so GoToHintView returns at once and the click gives
    // no hint either.
    if (IsHighlighted()) {
        GoToHintView(queue);
    } else {
        GiveNextHint(queue);
    }
}

void HintIcon::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    RuntimeContext& context = CurrentRuntimeContext();
    // While an object of kind 11 is live the roll is dropped before the base handler, so neither
    // the trigger handling nor the rollover text sees it.
    if (context.fRuntimeObjects != nullptr && context.fRuntimeObjects->FirstOfKind11() != nullptr) return;
    TriggeredObject::OnRoll(event, queue);
    const auto* const roll = dynamic_cast<const RollEvent*>(&event);
    if (roll != nullptr && context.fScreenManager != nullptr) {
        context.fScreenManager->ShowRolloverText(*this, roll->GetEnterFlag());
    }
}

void HintIcon::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    IconObject::OnCommand(event, queue);
    const int32_t value = event.Value();
    // Feeds the stored value back through SetHintGlow, which also sets the glow flag that
    // SetHintCounter leaves alone. A stored 57 turns flag and highlight on; a stored 0, which is
    // also what a glow of 1 leaves behind, turns both off.
    if (value != 0) SetHintGlow(HintCounter());
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowKind34Item(*this, value);
}

void HintIcon::OnElementEvent(ScreenEvent& event, EventQueue& queue)
{
    const auto* const element = dynamic_cast<const ElementEvent*>(&event);
    // Returning before the base handler is what refuses the request. Show requests, and hide
    // requests while a hint is ready, go on to the base.
    if (element != nullptr && element->HideFlag() && !HintAvailable()) return;
    RuntimeObject::OnElementEvent(event, queue);
}

void HintIcon::OnHook23(ScreenEvent& event, EventQueue& queue)
{
    if (event.Value() != 0) return;
    // Only value 0 gets here, and only without a ready hint, so this call can add a missing grey
    // effect but finds nothing to take away.
    if (!HintAvailable()) UpdateHintIcon(queue);
}

Font HintIcon::GetLabelFont() { return IconLabelFont(kHintLabelPointSize); }

SurfacePeer* HintIcon::GetElementLayer()
{
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    return screen != nullptr ? screen->LayerForObject(*this) : nullptr;
}

bool HintIcon::EffectAttached()
{
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    DisplayElement** const holder = GetElementHolder();
    // An icon that has no element yet counts as not attached, which lets UpdateHintIcon ask for
    // the effect the first time.
    if (screen == nullptr || holder == nullptr || *holder == nullptr) return false;
    return screen->LayerOf(ScreenManager::Layer::kKind34).Contains(*holder);
}
