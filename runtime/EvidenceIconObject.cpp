// The evidence icon's click, its strip and the evidence detail's state.
#include "runtime/EvidenceIconObject.h"

#include "content/KVIcons.h"
#include "core/LayoutConstants.h"
#include "runtime/GadgetServices.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

int32_t gEvidenceDetailOpen = 0;

// The point is built on the first call, so it does not depend on the order in which other files
// set up their static objects. The setter and the getter below share this one instance.
Point& EvidenceDetailPointHolder()
{
    static Point point;
    return point;
}

}  // namespace

EvidenceIconObject::EvidenceIconObject(KVEvidenceIcon* definition, int32_t mode)
    : IconObject(definition), fMode(mode)
{
}

KVEvidenceIcon* EvidenceIconObject::Definition() const { return dynamic_cast<KVEvidenceIcon*>(GetDefinition()); }

void EvidenceIconObject::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    IconObject::OnMouseClick(event, queue);
    GadgetServices& services = CurrentGadgetServices();
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    // A live object of kind 7 means the conversation box is closed, and this happens for both
    // modes because the mode 0 return comes only afterwards.
    if (table != nullptr && table->FirstOfKind7() != nullptr) services.CloseConversationBox(queue);
    if (fMode == 0) return;
    services.ShowEvidenceDetail(false, Rect(), queue);
    const Preferences* const preferences = CurrentRuntimeContext().fPreferences;
    // Without preferences the mode counts as 'H', so the click hides the panel of kind 17 and
    // leaves the items alone. Only 'V' goes on to close the kit and show the items again.
    const char mode = preferences != nullptr ? preferences->InventoryMode() : 'H';
    if (mode != 'V') {
        RuntimeObject* const panel = table != nullptr ? table->FirstOfKind17() : nullptr;
        if (panel != nullptr) queue.PostShowState(0, panel);
        return;
    }
    if (table == nullptr) return;
    if (RuntimeObject* const kit = table->FirstOfKind19()) services.CloseEvidenceKit(*kit, queue);
    for (RuntimeObject* item : table->Snapshot(kInventoryItemKind)) item->SetShown(true, kLayoutColorGrey, queue);
}

void EvidenceIconObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    // This test comes before the base call, so a dropped command reaches neither the icon's own
    // state nor the screen. Code 0 must still pass: EvidenceKit::DisplayIcons(1) posts 0 to the
    // shown mode 1 icons and sets the open flag itself, so the flag can already be up when that 0
    // is handled.
    if (event.Value() != 0 && fMode == 1 && IsEvidenceDetailOpen()) return;
    IconObject::OnCommand(event, queue);
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowKind18Item(*this, event.Value());
}

RuntimeObject* EvidenceIconObject::GetContainer()
{
    if (fMode != 1) return nullptr;
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr ? table->FirstOfKind19() : nullptr;
}

std::optional<Point> EvidenceIconObject::StripOrigin() const
{
    if (fMode != 1) return std::nullopt;
    return EvidenceDetailPoint();
}

void ShowEvidenceIcons(int32_t value, int32_t mode, EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    for (RuntimeObject* object : table->Snapshot(kEvidenceIconKind)) {
        // The value goes only to icons of the asked mode: with value 0 and mode 1, icons of mode 0
        // get no event at all.
        if (object->ItemMode() == mode) queue.PostShowState(value, object);
    }
}

void SetEvidenceDetailOpen(int32_t flag) { gEvidenceDetailOpen = flag; }

bool IsEvidenceDetailOpen() { return gEvidenceDetailOpen != 0; }

Point SetEvidenceDetailPoint(const Point& point)
{
    // Icons keep no copy of the point. StripOrigin reads it at each call, so a new point applies
    // to every icon of mode 1 the next time it is asked.
    EvidenceDetailPointHolder() = point;
    return point;
}

Point EvidenceDetailPoint() { return EvidenceDetailPointHolder(); }
