// Stand-ins for screen manager operations that are built elsewhere.

#include "runtime/AssetPlayerObject.h"
#include "screens/ScreenManager.h"

void ScreenManager::ShowAssetPlayer(AssetPlayerObject& player, int32_t show) { player.SetState(show); }

void ScreenManager::ClearCaptionBand() {}
