// The data terminal's page and its name cycle.
#include "game/DataTerminalPage.h"

#include <string>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "core/String.h"
#include "gadgets/AddressView.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/PendingEmailQueue.h"
#include "runtime/TextEntryServices.h"

namespace {

// Index into kDataFileNameBases of the next file name. The modulo in DataTerminalKey keeps it at 0
// to 8, so the lookup there needs no range check.
uint32_t gNameCycle = 0;

void ShowAssetOnPage(int32_t assetId, EventQueue& queue)
{
    // The reference is held in a local so that the raw pointer handed to the address view stays
    // valid for the whole call.
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    AddressView::ShowTextAsset(kDataTerminalText, asset.Get(), queue);
}

}  // namespace

void DataTerminalKey(char key, EventQueue& queue, KVAction*)
{
    AddressView::SetForwardingMode(key);
    TextEntryServices& services = CurrentTextEntryServices();
    if (key == 'I') {
        ShowAssetOnPage(CurrentForwardedObject(), queue);
        std::string name(kDataFileNameBases[gNameCycle]);
        name += kDataFileExtension;
        services.ShowText(kDataTerminalFileName, SafeString(name.c_str()), queue, AddressView::ListColour(),
                          AddressView::ListFont(), 0, 1, 0);
        // Advances only after the name is shown, so DataFileNameCycle reports the next one: after
        // index 8, (8 + 1) % 9 starts again at 0.
        gNameCycle = (gNameCycle + 1) % static_cast<uint32_t>(kDataFileNameBases.size());
    } else if (key == 'M') {
        ShowAssetOnPage(kDataTerminalMessage, queue);
        ShowAssetTextInScrollPanel(CurrentForwardedObject(), queue, AddressView::ListColour(), AddressView::ListFont());
    } else {
        // Other keys leave the page and the forward button as they were, though their mode is
        // already stored.
        return;
    }
    services.EnableItem(AddressView::kForwardButton, false, queue);
}

uint32_t DataFileNameCycle() { return gNameCycle; }
