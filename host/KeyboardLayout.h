#pragma once

#include <cstdint>

// The US keyboard layout in virtual-key codes, which both backends answer
// character questions from: the program's keys are named by these codes
// whatever keyboard the player has.
namespace kestro::host {

// The character a key types without Shift, letters in upper case; 0 for a key
// that types none.
uint8_t UsLayoutCharOfKey(uint16_t virtualKey);

// The key that types character, with 1 in the high byte when it needs Shift;
// -1 when no key types it.
int16_t UsLayoutKeyOfChar(uint8_t character);

}  // namespace kestro::host
