#pragma once

// The screen's tint as the script sets and clears it: a colour every shown
// pixel is scaled by, kept by the screen manager.

#include <cstdint>

// Tints the screen with the colour of the three 8-bit components.
void TintFromComponents(int32_t red, int32_t green, int32_t blue);
// Takes the tint away.
void ClearScreenTint();
