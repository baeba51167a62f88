// Stand-ins for screen manager operations that are built elsewhere.
#include "screens/ChoiceBox.h"
#include "screens/ScreenManager.h"

void ScreenManager::ShowChoiceBox(ChoiceBox& box, int32_t show) {
    if (box.IsShown() == show) return;
    box.SetShown(show);
}
