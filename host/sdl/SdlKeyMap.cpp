/*
 * Translates an SDL key into a Windows virtual-key code and keeps no state. The key symbol is
 * tried first, by arithmetic on runs of consecutive symbols and then by a table; the physical
 * position decides only for keys that the symbol leaves unresolved.
 */
#include "host/sdl/SdlKeyMap.h"

#include "host/VirtualKeys.h"

namespace kestro::host {

uint16_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode) {
    // Letters go by symbol and so follow the user's layout: on a French keyboard the M key, in the
    // place of the US semicolon, gives kA + 12 here and does not reach the position table.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>(vk::kA + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint16_t>(vk::k0 + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint16_t>(vk::kF1 + (key - SDLK_F1));
    // SDL numbers keypad 0 after keypad 9, so only 1 to 9 form a run and 0 has its own case below.
    // Keypad 3 gives kNumpad0 + 1 + 2.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<uint16_t>(vk::kNumpad0 + 1 + (key - SDLK_KP_1));
    switch (key) {
        case SDLK_BACKSPACE: return vk::kBack;
        case SDLK_TAB: return vk::kTab;
        case SDLK_CLEAR: return vk::kClear;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return vk::kReturn;
        // Left and right modifiers share one code, so the result cannot tell which side was
        // pressed.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return vk::kShift;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return vk::kControl;
        case SDLK_LALT:
        case SDLK_RALT: return vk::kMenu;
        case SDLK_PAUSE: return vk::kPause;
        case SDLK_CAPSLOCK: return vk::kCapital;
        case SDLK_ESCAPE: return vk::kEscape;
        case SDLK_SPACE: return vk::kSpace;
        case SDLK_PAGEUP: return vk::kPrior;
        case SDLK_PAGEDOWN: return vk::kNext;
        case SDLK_END: return vk::kEnd;
        case SDLK_HOME: return vk::kHome;
        case SDLK_LEFT: return vk::kLeft;
        case SDLK_UP: return vk::kUp;
        case SDLK_RIGHT: return vk::kRight;
        case SDLK_DOWN: return vk::kDown;
        case SDLK_PRINTSCREEN: return vk::kSnapshot;
        case SDLK_INSERT: return vk::kInsert;
        case SDLK_DELETE: return vk::kDelete;
        case SDLK_KP_0: return vk::kNumpad0;
        case SDLK_KP_MULTIPLY: return vk::kMultiply;
        case SDLK_KP_PLUS: return vk::kAdd;
        case SDLK_KP_MINUS: return vk::kSubtract;
        case SDLK_KP_PERIOD: return vk::kDecimal;
        case SDLK_KP_DIVIDE: return vk::kDivide;
        case SDLK_NUMLOCKCLEAR: return vk::kNumLock;
        case SDLK_SCROLLLOCK: return vk::kScroll;
        default: break;
    }
    // Punctuation keys are named by position: each takes the OEM code of the key
    // in its place on a US layout.
    switch (scancode) {
        case SDL_SCANCODE_SEMICOLON: return vk::kOem1;
        case SDL_SCANCODE_EQUALS: return vk::kOemPlus;
        case SDL_SCANCODE_COMMA: return vk::kOemComma;
        case SDL_SCANCODE_MINUS: return vk::kOemMinus;
        case SDL_SCANCODE_PERIOD: return vk::kOemPeriod;
        case SDL_SCANCODE_SLASH: return vk::kOem2;
        case SDL_SCANCODE_GRAVE: return vk::kOem3;
        case SDL_SCANCODE_LEFTBRACKET: return vk::kOem4;
        case SDL_SCANCODE_BACKSLASH: return vk::kOem5;
        case SDL_SCANCODE_RIGHTBRACKET: return vk::kOem6;
        case SDL_SCANCODE_APOSTROPHE: return vk::kOem7;
        // F13, which is outside the run above and has no position here, ends up as 0.
        default: return 0;
    }
}

}  // namespace kestro::host
