// The callouts of the inventory bar and the evidence kit: selecting and
// deselecting an inventory item, showing the kit's icons, enabling one, and
// the clicks and rolls on its icons.

#include "game/CalloutArguments.h"
#include "game/Callouts.h"
#include "runtime/EvidenceKit.h"
#include "runtime/Inventory.h"

namespace callouts {

void SelectInv(KVAction* action, EventQueue* queue) {
    if (action == nullptr || queue == nullptr) return;
    Inventory::Select(DatumArgument(*action, 0), *queue);
}

void DeselectInv(KVAction* action, EventQueue* queue) {
    if (action == nullptr || queue == nullptr) return;
    Inventory::Deselect(DatumArgument(*action, 0), *queue);
}

void DispEvIcons(KVAction* action, EventQueue* queue) {
    if (action == nullptr || queue == nullptr) return;
    EvidenceKit::DisplayIcons(DatumArgument(*action, 0), *queue);
}

void EnableKitIcon(KVAction* action, EventQueue* queue) {
    if (action == nullptr || queue == nullptr) return;
    EvidenceKit::EnableIcon(DatumArgument(*action, 0), *queue);
}

void EvKitIconClick(KVAction* action, EventQueue* queue) {
    if (action == nullptr || queue == nullptr) return;
    EvidenceKit::IconClicked(*queue);
}

void RollOnEvKit(KVAction* action, EventQueue* queue) {
    if (action == nullptr || queue == nullptr) return;
    const int32_t id = DatumArgument(*action, 0);
    const int32_t entering = DatumArgument(*action, 1);
    EvidenceKit::RollOver(id, entering, *queue);
}

}  // namespace callouts
