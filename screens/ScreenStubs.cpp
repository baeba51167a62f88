// Stand-ins for screen manager operations that are built elsewhere.

#include "runtime/AssetPlayerObject.h"
#include "runtime/MainMenuScreen.h"
#include "screens/ScreenManager.h"

void ScreenManager::ShowAssetPlayer(AssetPlayerObject& player, int32_t show) { player.SetState(show); }

void ScreenManager::ClearCaptionBand() {}

void ScreenManager::ShowMainMenu(MainMenuScreen& menu, int32_t show) { menu.SetState(show); }
