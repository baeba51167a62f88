// Stand-ins for screen operations that are not written yet.
#include "runtime/MainMenuScreen.h"
#include "screens/ScreenManager.h"

void ScreenManager::ShowMainMenu(MainMenuScreen& menu, int32_t show) { menu.SetState(show); }
