/*
 * Checks how SDL events become host events, and how timers and other wakes end a wait. Most tests
 * hand-build an SDL_Event, feed it straight to Translate and drain the resulting HostEvents with
 * Poll, so they need no window or SDL queue. The wake and end-request tests use SDL's real event
 * queue instead, which their fixture starts and stops around each test. Because the source keeps
 * state between events (held buttons, pressed keys, wakes already taken), the order in which
 * events are fed is part of what is tested.
 */
#include "host/sdl/SdlEventSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "host/ThreadTimerService.h"
#include "host/VirtualKeys.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

// SDL_Event is a union, so it is zeroed as a whole before the fields of one kind are set; fields a
// test does not name then read as zero. The clicks argument is SDL's own count of presses in a
// row.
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

// The modifiers stay zero here; a test that needs them sets keysym.mod on the result.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint8 repeat = 0) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat;
    return e;
}

// Takes events until Poll returns false. Wakes count as no input and do not appear in the result,
// but draining does take them from the queue.
std::vector<HostEvent> Drain(SdlEventSource& source) {
    std::vector<HostEvent> out;
    HostEvent e;
    while (source.Poll(e)) out.push_back(e);
    return out;
}

// SDL counts presses 1, 2, 3 and so on, while the host knows only a press and a double click.
// Counts 1, 2 and 3 therefore arrive as MouseDown, MouseDoubleClick and MouseDown.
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
    // A press already lists its own button as held, and the release no longer does.
    EXPECT_EQ(events[0].modifiers & kModLeftButton, kModLeftButton);
    EXPECT_EQ(events[1].type, HostEventType::MouseUp);
    EXPECT_EQ(events[1].modifiers & kModLeftButton, 0u);
    EXPECT_EQ(events[2].type, HostEventType::MouseDoubleClick);
    EXPECT_EQ(events[3].type, HostEventType::MouseUp);
    EXPECT_EQ(events[4].type, HostEventType::MouseDown) << "a third press starts over";
}

// The button state in the motion event stays zero, so a button reported as held during a move
// comes from the presses the source has translated before.
SDL_Event Motion(Sint32 x, Sint32 y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Pointer input beside the frame (here the window is the frame): positions
// arrive outside the frame, never moved onto its edge, and a press beside it
// reaches nothing, nor does its release.
struct BesideCase {
    const char* name;
    std::vector<SDL_Event> given;
    // One expected host event. leftHeld is compared with the left-button bit of its modifiers.
    struct Seen {
        HostEventType type;
        int32_t x;
        int32_t y;
        bool leftHeld;
    };
    std::vector<Seen> seen;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const BesideCase& c, std::ostream* out) { *out << c.name; }

class BesideTheFrameTest : public testing::TestWithParam<BesideCase> {};

TEST_P(BesideTheFrameTest, ArrivesAsThePointerIs) {
    SdlEventSource source;
    for (const SDL_Event& event : GetParam().given) source.Translate(event);
    const std::vector<HostEvent> events = Drain(source);
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(events.size(), GetParam().seen.size());
    for (size_t i = 0; i < events.size(); ++i) {
        const BesideCase::Seen& seen = GetParam().seen[i];
        EXPECT_EQ(events[i].type, seen.type) << i;
        EXPECT_EQ(events[i].x, seen.x) << i;
        EXPECT_EQ(events[i].y, seen.y) << i;
        EXPECT_EQ((events[i].modifiers & kModLeftButton) != 0, seen.leftHeld) << i;
    }
}

// A press is judged by where it goes down. Pressed at 0, 0 and released at -30, 0, the button
// still yields its MouseUp; pressed at 700, 10 and released at 600, 10, it yields neither event,
// and the move between shows no button held. Row 480 already counts as beside the frame. In the
// last case SDL reports clicks 2, but the first press at -2, 5 was dropped, so the second arrives
// as a plain MouseDown.
INSTANTIATE_TEST_SUITE_P(
    Cases, BesideTheFrameTest,
    testing::Values(
        BesideCase{"AMoveOutsideKeepsItsPosition",
                   {Motion(-20, 900), Motion(640, 479)},
                   {{HostEventType::MouseMove, -20, 900, false}, {HostEventType::MouseMove, 640, 479, false}}},
        BesideCase{"APressBesideReachesNothing",
                   {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, -1, 100),
                    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, -1, 100),
                    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 300, 480),
                    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 300, 480)},
                   {}},
        BesideCase{"MovesWhileAPressBesideIsHeldArePlainMoves",
                   {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 700, 10), Motion(600, 10),
                    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 600, 10)},
                   {{HostEventType::MouseMove, 600, 10, false}}},
        BesideCase{"APressOnTheFrameIsReleasedWhereverTheButtonComesUp",
                   {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 0, 0), Motion(-30, 0),
                    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, -30, 0)},
                   {{HostEventType::MouseDown, 0, 0, true},
                    {HostEventType::MouseMove, -30, 0, true},
                    {HostEventType::MouseUp, -30, 0, false}}},
        BesideCase{"ASecondPressWhoseFirstWasBesideIsAPress",
                   {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, -2, 5),
                    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, -2, 5),
                    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 2, 5)},
                   {{HostEventType::MouseDown, 2, 5, true}}}),
    [](const testing::TestParamInfo<BesideCase>& info) { return std::string(info.param.name); });

// Four SDL events give five host events, because Return yields a KeyDown and then its character
// 0x0D. Q yields only its KeyDown: the text of printable keys comes in separate SDL_TEXTINPUT
// events.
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
    // Function keys are numbered in a row from F1, so F10 is kF1 + 9.
    EXPECT_EQ(events[3].virtualKey, vk::kF1 + 9);
    EXPECT_EQ(events[4].virtualKey, vk::kOem1);
    // Return was pressed and never released, so it still reads as down after the events are
    // drained.
    EXPECT_TRUE(source.IsKeyDown(vk::kReturn));
}

// SDL delivers text as UTF-8, and one text event may hold several characters. The two bytes C3 A9
// become the single character E9, and the three bytes E2 82 AC become 80, the euro sign's place in
// Windows-1252.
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

// The string is copied into the event's fixed-size text array, so it must be short enough to fit
// there with its terminator.
SDL_Event TextEvent(const char* utf8) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, utf8);
    return e;
}

// A key pressed with modifiers and the text SDL sends with it, and the
// characters that come through.
struct TypedKeyCase {
    const char* fName;
    Uint16 fModifiers;
    SDL_Keycode fKey;
    SDL_Scancode fScancode;
    // The text SDL is taken to send for the key. Backspace has none, so its cases pass an empty
    // string, which adds no character.
    const char* fText;
    // Characters expected from the key itself, as Windows-1252 codes; the test adds the 'x' that
    // follows the release.
    std::vector<uint8_t> fTyped;
};

class TypedKeyTest : public testing::TestWithParam<TypedKeyCase> {};

// Follows SDL's order of press, text, release. For left Alt with S, the KeyDown arrives with its
// Alt flag, the "s" is dropped, and the "x" sent after the release is typed, so the expected list
// is just 'x'.
TEST_P(TypedKeyTest, OnlyKeysThatAreNoCommandsTypeTheirText) {
    const TypedKeyCase& c = GetParam();
    SdlEventSource source;
    SDL_Event down = KeyEvent(SDL_KEYDOWN, c.fKey, c.fScancode);
    // The modifiers travel inside the key event, so no real keyboard state is needed.
    down.key.keysym.mod = c.fModifiers;
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    source.Translate(down);
    source.Translate(TextEvent(c.fText));
    source.Translate(up);
    // Text that comes after the key is up, as from an input method, is typed
    // whatever the key was.
    source.Translate(TextEvent("x"));
    std::vector<uint8_t> typed;
    bool altFlagged = false;
    for (const HostEvent& event : Drain(source)) {
        if (event.type == HostEventType::Char) typed.push_back(event.character);
        // Each case holds a single press, so this ends up as the Alt flag of that press. It is
        // checked even where the text is dropped, since a command handler needs the flag.
        if (event.type == HostEventType::KeyDown) altFlagged = (event.modifiers & kModAlt) != 0;
    }
    std::vector<uint8_t> expected = c.fTyped;
    expected.push_back('x');
    EXPECT_EQ(typed, expected);
    EXPECT_EQ(altFlagged, (c.fModifiers & KMOD_ALT) != 0) << "the key's own press keeps its Alt";
}

// Right Alt can act as plain Alt or as AltGr, and the text tells which: S sending "s" or "S" is a
// command and types nothing, while Q sending "@" has composed a character and types it. Control
// suppresses the text even with a composed "@". Backspace gets its 0x08 from the key press rather
// than from text, and Alt suppresses that as well.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypedKeyTest,
    testing::Values(TypedKeyCase{"Plain", KMOD_NONE, SDLK_s, SDL_SCANCODE_S, "s", {'s'}},
                    TypedKeyCase{"Shifted", KMOD_LSHIFT, SDLK_s, SDL_SCANCODE_S, "S", {'S'}},
                    TypedKeyCase{"LeftAlt", KMOD_LALT, SDLK_s, SDL_SCANCODE_S, "s", {}},
                    TypedKeyCase{"ShiftAndAlt", KMOD_LALT | KMOD_LSHIFT, SDLK_i, SDL_SCANCODE_I, "I", {}},
                    TypedKeyCase{"Control", KMOD_LCTRL, SDLK_s, SDL_SCANCODE_S, "s", {}},
                    TypedKeyCase{"AltDigit", KMOD_LALT, SDLK_5, SDL_SCANCODE_5, "5", {}},
                    TypedKeyCase{"RightAltAsAlt", KMOD_RALT, SDLK_s, SDL_SCANCODE_S, "s", {}},
                    TypedKeyCase{"RightAltAsAltShifted", KMOD_RALT | KMOD_RSHIFT, SDLK_s, SDL_SCANCODE_S, "S", {}},
                    TypedKeyCase{"AltGrComposes", KMOD_RALT, SDLK_q, SDL_SCANCODE_Q, "@", {'@'}},
                    TypedKeyCase{"ModeSwitchComposes", KMOD_MODE, SDLK_e, SDL_SCANCODE_E, "\xE2\x82\xAC", {0x80}},
                    TypedKeyCase{"ControlWithAltGr", KMOD_LCTRL | KMOD_RALT, SDLK_q, SDL_SCANCODE_Q, "@", {}},
                    TypedKeyCase{"Backspace", KMOD_NONE, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, "", {0x08}},
                    TypedKeyCase{"AltBackspace", KMOD_LALT, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, "", {}}),
    [](const testing::TestParamInfo<TypedKeyCase>& info) { return std::string(info.param.fName); });

// Five window events go in and four host events come out: a moved window has no host event and is
// dropped without disturbing the order of the rest.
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

// PutBack works like a stack, the last event put back being the first taken. Return queues KeyDown
// and Char; KeyDown is taken, then Close and KeyDown are put back in that order, giving KeyDown,
// Close, Char.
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

// Waits that only a wake can end: one that a wake fails to end outlasts the
// suite's time limit, so a lost wake fails the run instead of passing late.
constexpr uint32_t kUnendingWaitMs = 3600000;

// SDL's event queue, which wakes travel through, without a window.
class SdlWakeTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test waits on a queue
    // that never started. SDL counts subsystem starts, so each one is matched by the quit in
    // TearDown.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // Counts the queued wakes without removing them. Pumping first brings pending events into the
    // queue, and giving the wake type as both ends of the range leaves out other events. The count
    // stops at 8, the size of the buffer.
    int WakesQueued(const SdlEventSource& source) {
        SDL_PumpEvents();
        SDL_Event events[8];
        return SDL_PeepEvents(events, 8, SDL_PEEKEVENT, source.WakeEventType(), source.WakeEventType());
    }
};

// Global because the timer callback is a plain function with only a uintptr_t argument, and atomic
// because it can be set while the test's thread is inside Wait. The test resets it before starting
// the timer.
std::atomic<int> gStored{0};
void StoreWord(uintptr_t) { gStored.store(1); }

TEST_F(SdlWakeTest, ATimerThatFiresEndsTheWaitUnderWayAfterStoringItsWord) {
    gStored = 0;
    SdlEventSource source;
    ThreadTimerService timers;
    // The hook is set before the timer starts, so the timer cannot fire without it. The timers are
    // declared after the source and so destroyed before it, which keeps the pointer given to the
    // hook valid for as long as they exist.
    timers.SetFiredHook(&SdlEventSource::WakeSource, &source);
    ASSERT_NE(timers.Start(20, 1, false, StoreWord, 0), 0u);
    HostEvent event;
    // Wait returns false when a wake ends it, just as when there is no input, so a caller learns
    // from the result only whether an event was filled in.
    EXPECT_FALSE(source.Wait(event, kUnendingWaitMs)) << "a wake is no input";
    EXPECT_EQ(gStored.load(), 1) << "the word is stored before the wait ends";
}

// The loop looks for input (taking the wake with it) and only then waits:
// the wake it took still ends that wait.
TEST_F(SdlWakeTest, AWakeTakenByALookBeforeTheWaitStillEndsIt) {
    SdlEventSource source;
    source.Wake();
    HostEvent event;
    EXPECT_FALSE(source.Poll(event));
    // The queue holds no wake any more, so the Wait below can end early only because the source
    // remembers the one that Poll took.
    EXPECT_EQ(WakesQueued(source), 0);
    EXPECT_FALSE(source.Wait(event, kUnendingWaitMs));
}

TEST_F(SdlWakeTest, WakesWhileNoOneLooksWaitInTheQueueAsOne) {
    SdlEventSource source;
    // Five calls leave one queued wake, so a fast timer cannot fill SDL's queue while the program
    // is busy elsewhere.
    for (int fired = 0; fired < 5; ++fired) source.Wake();
    EXPECT_EQ(WakesQueued(source), 1);
    HostEvent event;
    EXPECT_FALSE(source.Poll(event));
    EXPECT_EQ(WakesQueued(source), 0);
    source.Wake();
    EXPECT_EQ(WakesQueued(source), 1) << "a wake taken makes room for the next";
}

// A wake among input ends a wait as the input does, and the input is given.
TEST_F(SdlWakeTest, InputQueuedWithAWakeIsStillDelivered) {
    SdlEventSource source;
    // The wake is queued ahead of the key, so Wait has to look past it and return the key rather
    // than report no input.
    source.Wake();
    SDL_Event key = KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    HostEvent event;
    ASSERT_TRUE(source.Wait(event, kUnendingWaitMs));
    EXPECT_EQ(event.type, HostEventType::KeyDown);
}

// The system's close (the window manager's) or quit (a SIGTERM) asks the
// program to end from the moment it reaches SDL's queue, and still once it is
// taken; the input before it is given first.
class SdlEndRequestTest : public SdlWakeTest, public testing::WithParamInterface<HostEventType> {};

// Both kinds of request go through the same steps. The fixture's SDL queue is needed because
// EndRequested must notice a request that has not been taken yet.
TEST_P(SdlEndRequestTest, ACloseOrQuitAsksTheProgramToEndUntilItEnds) {
    SdlEventSource source;
    SDL_Event key = KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    // The queue already holds a key press here, so waiting input alone does not count as a request
    // to end.
    EXPECT_FALSE(source.EndRequested());
    SDL_Event end;
    std::memset(&end, 0, sizeof end);
    if (GetParam() == HostEventType::Quit) {
        end.type = SDL_QUIT;
    } else {
        end.type = SDL_WINDOWEVENT;
        end.window.event = SDL_WINDOWEVENT_CLOSE;
    }
    ASSERT_EQ(SDL_PushEvent(&end), 1);
    // Nothing has been polled yet, so this answer comes from the request still sitting in SDL's
    // queue behind the key press.
    EXPECT_TRUE(source.EndRequested());
    const std::vector<HostEvent> events = Drain(source);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, HostEventType::KeyDown);
    EXPECT_EQ(events[1].type, GetParam());
    // The queue has been drained by now, so the source itself must remember the request.
    EXPECT_TRUE(source.EndRequested()) << "taken, the request still stands";
}

INSTANTIATE_TEST_SUITE_P(Requests, SdlEndRequestTest, testing::Values(HostEventType::Close, HostEventType::Quit),
                         [](const testing::TestParamInfo<HostEventType>& info) {
                             return std::string(info.param == HostEventType::Quit ? "Quit" : "Close");
                         });

}  // namespace
}  // namespace kestro::host
