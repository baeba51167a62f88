// The screen's tint, through the current screen manager.
#include "runtime/ScreenTint.h"

#include "core/Color.h"
#include "runtime/RuntimeContext.h"
#include "screens/ScreenManager.h"

void TintFromComponents(int32_t red, int32_t green, int32_t blue)
{
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    if (screen == nullptr) return;
    // Each component is the low byte of its datum.
    screen->SetScreenTint(Color(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), 0));
}

void ClearScreenTint()
{
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ResetPalette();
}
