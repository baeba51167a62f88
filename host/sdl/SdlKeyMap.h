#pragma once

#include <SDL.h>

#include <cstdint>

namespace kestro::host {

// The Windows virtual-key code of an SDL key, or 0 when it has none.
uint16_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);

}  // namespace kestro::host
