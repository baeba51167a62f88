#pragma once

// The assets the script registers once for the gadgets, the panels, the
// navigation beep and the hint icon: the gun-asset record, the flashlight,
// camera, night-vision overlay and binocular asset ids, the held beep and
// the hint icon's definition.
// (1) A registration replaces what was registered before; the held beep and
//     the hint icon's definition are counted references, released when
//     replaced and by ReleaseRegisteredAssets.
// (2) An id that names no stored object leaves the beep as it was and the
//     hint icon's slot empty.

#include <array>
#include <cstdint>

class ClipObject;
class EventQueue;
class KVEvidenceIcon;

struct RegisteredAssetIds {
    // The gun-asset record: the script registers the second and third words;
    // the third is the asset the state overlay (the gun's panel) plays.
    std::array<int32_t, 3> fGunAssets{};
    // What the flashlight panel plays.
    int32_t fFlashlightAsset = 0;
    // The camera's panel, shutter and full-view assets.
    std::array<int32_t, 3> fCameraAssets{};
    // What the gadget overlay (night vision) panel plays.
    int32_t fOverlayAsset = 0;
    // What the binocular panel plays.
    int32_t fBinocularAsset = 0;
};

// The registered ids; all 0 at program start.
RegisteredAssetIds& RegisteredAssets();

// Fetches the asset and holds its media object as the navigation beep.
void RegisterNavBeepAsset(int32_t assetId, EventQueue& queue);
ClipObject* NavBeep();
// Lets go of the beep; no beep is held afterwards.
void ForgetNavBeep();
// The hint icon's definition becomes the evidence icon with that id.
void SetHintIcon(int32_t iconId);
KVEvidenceIcon* HintIconDefinition();

// Lets go of the beep and the hint icon's definition and puts every id back
// to 0; before the stores close.
void ReleaseRegisteredAssets();
