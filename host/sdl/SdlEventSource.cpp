#include "host/sdl/SdlEventSource.h"

#include <algorithm>
#include <string>

#include "host/Display.h"
#include "host/TextEncoding.h"
#include "host/VirtualKeys.h"
#include "host/sdl/SdlDisplay.h"
#include "host/sdl/SdlKeyMap.h"

namespace kestro::host {

namespace {

uint32_t HostModifiers(uint16_t mod) {
    uint32_t flags = 0;
    if (mod & KMOD_SHIFT) flags |= kModShift;
    if (mod & KMOD_CTRL) flags |= kModControl;
    if (mod & KMOD_ALT) flags |= kModAlt;
    return flags;
}

uint32_t KeyModifiers() { return HostModifiers(static_cast<uint16_t>(SDL_GetModState())); }

uint32_t ButtonFlag(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return kModLeftButton;
        case SDL_BUTTON_RIGHT: return kModRightButton;
        case SDL_BUTTON_MIDDLE: return kModMiddleButton;
        default: return 0;
    }
}

MouseButton ButtonOf(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        default: return MouseButton::None;
    }
}

// Keys whose press is also delivered as a control character.
uint8_t ControlCharacterOf(uint16_t virtualKey) {
    switch (virtualKey) {
        case vk::kBack: return 0x08;
        case vk::kTab: return 0x09;
        case vk::kReturn: return 0x0D;
        case vk::kEscape: return 0x1B;
        default: return 0;
    }
}

// What a key pressed with these modifiers lets through of the text it types:
// nothing with Ctrl or Left Alt held, whose keys are commands; with Right Alt
// alone (or the mode switch), which is AltGr on the layouts that compose
// characters with it, only a character that differs from the key's own.
SdlEventSource::TextAfterKey TextAllowedAfter(const SDL_Keysym& key) {
    if ((key.mod & (KMOD_CTRL | KMOD_LALT)) != 0) return SdlEventSource::TextAfterKey::None;
    if ((key.mod & (KMOD_RALT | KMOD_MODE)) != 0) return SdlEventSource::TextAfterKey::Composed;
    return SdlEventSource::TextAfterKey::All;
}

// Whether the text is the key's own character in either case: what the
// layout types under a Right Alt that is plain Alt, not AltGr.
bool IsKeysOwnCharacter(const std::string& text, SDL_Keycode key) {
    if (text.size() != 1 || key <= 0 || (key & SDLK_SCANCODE_MASK) != 0) return false;
    const uint8_t own = CodePointToWindows1252(static_cast<char32_t>(key));
    return Windows1252UpperCase(static_cast<uint8_t>(text[0])) == Windows1252UpperCase(own);
}

}  // namespace

SdlEventSource::SdlEventSource(SdlDisplay* display) : fDisplay(display), fWakeType(SDL_RegisterEvents(1)) {}

void SdlEventSource::Wake() {
    if (fWakeType == static_cast<uint32_t>(-1)) return;
    // One waiting wake ends the wait; more would only fill SDL's queue.
    if (SDL_HasEvent(fWakeType) == SDL_TRUE) return;
    SDL_Event wake;
    SDL_zero(wake);
    wake.type = fWakeType;
    SDL_PushEvent(&wake);
}

void SdlEventSource::ToFrame(int32_t windowX, int32_t windowY, int32_t& x, int32_t& y) const {
    if (fDisplay != nullptr) {
        fDisplay->WindowToFrame(windowX, windowY, x, y);
        return;
    }
    FramePointOnOutput(PixelRect{}, windowX, windowY, x, y);
}

void SdlEventSource::Translate(const SDL_Event& sdl) {
    if (sdl.type == fWakeType && fWakeType != static_cast<uint32_t>(-1)) {
        fWoken = true;
        return;
    }
    HostEvent event;
    event.timeMs = sdl.common.timestamp;
    switch (sdl.type) {
        case SDL_MOUSEMOTION:
            event.type = HostEventType::MouseMove;
            ToFrame(sdl.motion.x, sdl.motion.y, event.x, event.y);
            event.modifiers = fButtons | KeyModifiers();
            fQueue.push_back(event);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = sdl.type == SDL_MOUSEBUTTONDOWN;
            event.button = ButtonOf(sdl.button.button);
            if (event.button == MouseButton::None) break;
            const uint32_t flag = ButtonFlag(sdl.button.button);
            ToFrame(sdl.button.x, sdl.button.y, event.x, event.y);
            if (down) {
                if (fDisplay != nullptr) fDisplay->TakeKeyboard();
                // A press beside the frame reaches nothing, nor does its
                // release; moves while it is held are plain moves.
                if (!IsOnFrame(event.x, event.y)) {
                    fPressesBeside |= flag;
                    break;
                }
                // The second press of each pair is the double click; the first of the
                // next pair starts again with a press. A second press whose first went
                // beside the frame is a press.
                const bool firstTaken = (fPressesBeside & flag) == 0;
                fPressesBeside &= ~flag;
                fButtons |= flag;
                event.type = sdl.button.clicks >= 2 && sdl.button.clicks % 2 == 0 && firstTaken
                                 ? HostEventType::MouseDoubleClick
                                 : HostEventType::MouseDown;
            } else {
                if ((fButtons & flag) == 0) break;
                fButtons &= ~flag;
                event.type = HostEventType::MouseUp;
            }
            event.modifiers = fButtons | KeyModifiers();
            fQueue.push_back(event);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The text a key types comes between its press and its release,
            // also for a key that has no virtual key.
            if (sdl.type == SDL_KEYDOWN) {
                fTextAfterKey = TextAllowedAfter(sdl.key.keysym);
                fLastKey = sdl.key.keysym.sym;
            } else if (sdl.key.keysym.sym == fLastKey) {
                fTextAfterKey = TextAfterKey::All;
            }
            event.virtualKey = VirtualKeyFromSdl(sdl.key.keysym.sym, sdl.key.keysym.scancode);
            if (event.virtualKey == 0) break;
            event.type = sdl.type == SDL_KEYDOWN ? HostEventType::KeyDown : HostEventType::KeyUp;
            event.isRepeat = sdl.key.repeat != 0;
            event.modifiers = HostModifiers(sdl.key.keysym.mod);
            fQueue.push_back(event);
            uint8_t control = ControlCharacterOf(event.virtualKey);
            if (sdl.type == SDL_KEYDOWN && control != 0 && fTextAfterKey == TextAfterKey::All) {
                HostEvent character;
                character.type = HostEventType::Char;
                character.timeMs = event.timeMs;
                character.character = control;
                character.isRepeat = event.isRepeat;
                fQueue.push_back(character);
            }
            break;
        }
        case SDL_TEXTINPUT: {
            // SDL sends the text a key types besides the key itself, also when
            // the key was pressed with Alt or Ctrl as a command.
            const std::string text = Utf8ToWindows1252(sdl.text.text);
            if (fTextAfterKey == TextAfterKey::None) break;
            if (fTextAfterKey == TextAfterKey::Composed && IsKeysOwnCharacter(text, fLastKey)) break;
            for (char c : text) {
                event.type = HostEventType::Char;
                event.character = static_cast<uint8_t>(c);
                fQueue.push_back(event);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (sdl.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: event.type = HostEventType::FocusGained; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: event.type = HostEventType::FocusLost; break;
                case SDL_WINDOWEVENT_EXPOSED: event.type = HostEventType::Paint; break;
                case SDL_WINDOWEVENT_CLOSE:
                    event.type = HostEventType::Close;
                    fEndRequested = true;
                    break;
                default: return;
            }
            fQueue.push_back(event);
            break;
        case SDL_QUIT:
            event.type = HostEventType::Quit;
            fEndRequested = true;
            fQueue.push_back(event);
            break;
        case SDL_DROPFILE:
            if (sdl.drop.file != nullptr) {
                event.type = HostEventType::DropFile;
                event.path = sdl.drop.file;
                fQueue.push_back(event);
            }
            break;
        default:
            break;
    }
}

bool SdlEventSource::Take(HostEvent& event) {
    if (fQueue.empty()) return false;
    event = std::move(fQueue.front());
    fQueue.pop_front();
    fInput.Apply(event);
    return true;
}

void SdlEventSource::TranslateWaiting(bool all) {
    SDL_Event sdl;
    while ((all || fQueue.empty()) && SDL_PollEvent(&sdl) != 0) {
        Translate(sdl);
        if (sdl.type == SDL_DROPFILE) SDL_free(sdl.drop.file);
    }
}

bool SdlEventSource::Poll(HostEvent& event) {
    TranslateWaiting(false);
    return Take(event);
}

bool SdlEventSource::Wait(HostEvent& event, uint32_t timeoutMs) {
    if (Poll(event)) return true;
    // A wake taken by an earlier look (a peek before this wait) still ends
    // this wait: the word it stands for may not have been picked up yet.
    if (fWoken) {
        fWoken = false;
        return false;
    }
    SDL_Event sdl;
    if (SDL_WaitEventTimeout(&sdl, static_cast<int>(std::min<uint32_t>(timeoutMs, INT32_MAX))) != 0) {
        Translate(sdl);
        if (sdl.type == SDL_DROPFILE) SDL_free(sdl.drop.file);
    }
    // A wake that ended this wait is spent; one taken by the look below ends
    // the next.
    fWoken = false;
    return Poll(event);
}

bool SdlEventSource::EndRequested() {
    TranslateWaiting(true);
    return fEndRequested;
}

void SdlEventSource::PointerPosition(int32_t& x, int32_t& y) const {
    x = fInput.X();
    y = fInput.Y();
}

}  // namespace kestro::host
