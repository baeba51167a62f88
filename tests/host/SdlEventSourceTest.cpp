#include "host/sdl/SdlEventSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/VirtualKeys.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

SDL_Event Button(Uint32 type, Uint8 button, Uint8 clicks, Sint32 x, Sint32 y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint8 repeat = 0) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat;
    return e;
}

std::vector<HostEvent> Drain(SdlEventSource& source) {
    std::vector<HostEvent> out;
    HostEvent e;
    while (source.Poll(e)) out.push_back(e);
    return out;
}

TEST(SdlEventSourceTest, SecondPressOfADoubleClickArrivesAsDoubleClick) {
    SdlEventSource source;
    source.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 5, 6));
    source.Translate(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 5, 6));
    source.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 5, 6));
    source.Translate(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 5, 6));
    source.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 5, 6));
    auto events = Drain(source);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].type, HostEventType::MouseDown);
    EXPECT_EQ(events[0].modifiers & kModLeftButton, kModLeftButton);
    EXPECT_EQ(events[1].type, HostEventType::MouseUp);
    EXPECT_EQ(events[1].modifiers & kModLeftButton, 0u);
    EXPECT_EQ(events[2].type, HostEventType::MouseDoubleClick);
    EXPECT_EQ(events[3].type, HostEventType::MouseUp);
    EXPECT_EQ(events[4].type, HostEventType::MouseDown) << "a third press starts over";
}

TEST(SdlEventSourceTest, PositionsOutsideTheFrameAreClampedToIt) {
    SdlEventSource source;
    source.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, -20, 900));
    auto events = Drain(source);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].button, MouseButton::Right);
    EXPECT_EQ(events[0].x, 0);
    EXPECT_EQ(events[0].y, 479);
}

TEST(SdlEventSourceTest, KeysBecomeVirtualKeysAndControlKeysAlsoTypeACharacter) {
    SdlEventSource source;
    source.Translate(KeyEvent(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q));
    source.Translate(KeyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 1));
    source.Translate(KeyEvent(SDL_KEYUP, SDLK_F10, SDL_SCANCODE_F10));
    source.Translate(KeyEvent(SDL_KEYDOWN, SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON));
    auto events = Drain(source);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].virtualKey, vk::kA + ('Q' - 'A'));
    EXPECT_EQ(events[1].type, HostEventType::KeyDown);
    EXPECT_EQ(events[1].virtualKey, vk::kReturn);
    EXPECT_TRUE(events[1].isRepeat);
    EXPECT_EQ(events[2].type, HostEventType::Char);
    EXPECT_EQ(events[2].character, 0x0D);
    EXPECT_EQ(events[3].type, HostEventType::KeyUp);
    EXPECT_EQ(events[3].virtualKey, vk::kF1 + 9);
    EXPECT_EQ(events[4].virtualKey, vk::kOem1);
    EXPECT_TRUE(source.IsKeyDown(vk::kReturn));
}

TEST(SdlEventSourceTest, TypedTextArrivesAsWindows1252Characters) {
    SdlEventSource source;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "\xC3\xA9\xE2\x82\xAC");  // é€
    source.Translate(e);
    auto events = Drain(source);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].character, 0xE9);
    EXPECT_EQ(events[1].character, 0x80);
}

TEST(SdlEventSourceTest, WindowEventsMapToTheirKinds) {
    SdlEventSource source;
    for (Uint8 kind : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_EXPOSED,
                       SDL_WINDOWEVENT_CLOSE, SDL_WINDOWEVENT_MOVED}) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        source.Translate(e);
    }
    auto events = Drain(source);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, HostEventType::FocusGained);
    EXPECT_EQ(events[1].type, HostEventType::FocusLost);
    EXPECT_EQ(events[2].type, HostEventType::Paint);
    EXPECT_EQ(events[3].type, HostEventType::Close);
}

TEST(SdlEventSourceTest, AnEventPutBackIsTakenBeforeThoseWaiting) {
    SdlEventSource source;
    source.Translate(KeyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN));
    HostEvent first;
    ASSERT_TRUE(source.Poll(first));
    HostEvent close;
    close.type = HostEventType::Close;
    source.PutBack(close);
    source.PutBack(first);
    auto events = Drain(source);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, HostEventType::KeyDown);
    EXPECT_EQ(events[1].type, HostEventType::Close);
    EXPECT_EQ(events[2].type, HostEventType::Char) << "the key's character still follows";
}

}  // namespace
}  // namespace kestro::host
