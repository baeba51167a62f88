// The pending e-mail queue of the terminal screens.
#include "runtime/PendingEmailQueue.h"

#include <array>

#include "content/KVAssetRef.h"
#include "core/ObjectRef.h"
#include "runtime/GameStateHolder.h"
#include "runtime/RuntimeContext.h"
#include "runtime/TextEntry.h"

namespace {

// Turns the player's choices in a terminal list into pending e-mail. The open item, kept in one
// variable for the whole program, is looked up in a fixed table to find the interface item whose
// assets are the possible answers, and the chosen positions pick from that asset list.
// SetCurrentForwardedObject must therefore come before QueueEmailsForSelection; with no item set,
// or one outside the table, nothing is queued.
struct EmailSelectionRow {
    int32_t fCurrentItemId;
    int32_t fInterfaceItemId;
};

constexpr std::array<EmailSelectionRow, 10> kEmailSelectionTable{{
    {55585, 63706},
    {55592, 63708},
    {55587, 63710},
    {55586, 63712},
    {55590, 63714},
    {55588, 63716},
    {55589, 63718},
    {55591, 63720},
    {55584, 63722},
    {55583, 63724},
}};

int32_t gCurrentForwardedObject = 0;

}  // namespace

void SetCurrentForwardedObject(int32_t itemId) { gCurrentForwardedObject = itemId; }
int32_t CurrentForwardedObject() { return gCurrentForwardedObject; }

int32_t EmailSelectionItem(int32_t currentItemId)
{
    for (const EmailSelectionRow& row : kEmailSelectionTable) {
        if (row.fCurrentItemId == currentItemId) return row.fInterfaceItemId;
    }
    return 0;
}

void QueueEmailsForSelection(const std::vector<int32_t>& indices)
{
    const int32_t itemId = EmailSelectionItem(gCurrentForwardedObject);
    if (itemId == 0) return;
    std::vector<ObjectRef<KVAssetRef>> assets;
    CollectItemAssets(assets, itemId);
    GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    if (holder == nullptr) return;
    for (const int32_t index : indices) {
        // A position outside the list is skipped and the others still count: with three assets, 0,
        // 5 and 2 add the first and the third.
        if (index < 0 || static_cast<size_t>(index) >= assets.size()) continue;
        holder->AddEmailPendingObject(assets[static_cast<size_t>(index)].Get());
    }
}
