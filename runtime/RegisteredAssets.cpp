// The registered assets of the gadgets, panels, navigation beep and hint icon.
#include "runtime/RegisteredAssets.h"

#include <utility>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVIcons.h"
#include "core/ObjectRef.h"
#include "runtime/ClipObject.h"
#include "screens/ScreenManager.h"

namespace {

RegisteredAssetIds gRegisteredAssets;
ClipObject* gNavBeep = nullptr;
ObjectRef<KVEvidenceIcon> gHintIcon;

void LetGoOfNavBeep()
{
    // The pointer is cleared before Release runs, so code reached from the release already finds
    // no beep, and a second call does nothing.
    if (gNavBeep != nullptr) std::exchange(gNavBeep, nullptr)->Release();
}

}  // namespace

RegisteredAssetIds& RegisteredAssets() { return gRegisteredAssets; }

void RegisterNavBeepAsset(int32_t assetId, EventQueue& queue)
{
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    if (asset == nullptr) return;
    // GetMediaObject answers the object with a count of ours.
    ClipObject* const beep = GetMediaObject(asset.Get(), queue, &ViewStage());
    // The new beep is fetched before the old one is let go. If both are the same object, it holds
    // two counts for a moment and never drops to none.
    LetGoOfNavBeep();
    gNavBeep = beep;
}

ClipObject* NavBeep() { return gNavBeep; }

void ForgetNavBeep() { LetGoOfNavBeep(); }

void SetHintIcon(int32_t iconId) { gHintIcon = FindContent<KVEvidenceIcon>(iconId); }

KVEvidenceIcon* HintIconDefinition() { return gHintIcon.Get(); }

void ReleaseRegisteredAssets()
{
    LetGoOfNavBeep();
    // Assigning an empty reference gives back the count held on the icon's definition, so
    // HintIconDefinition answers null from here on.
    gHintIcon = ObjectRef<KVEvidenceIcon>();
    gRegisteredAssets = RegisteredAssetIds();
}
