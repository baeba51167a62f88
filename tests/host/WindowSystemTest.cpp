/*
 * Drives a WindowSystem from scripted host events, a manual clock and an in-memory display, so no
 * real window is opened. The fixture registers a class whose procedure logs to a global list
 * before the default handling, then creates one main window. Tests push host events or post
 * messages, then read them back by peeking, getting, waiting or draining, and compare order,
 * target and packed parameters. Others check focus, capture, stacking, coordinates, paint areas
 * and the host caption. The parameterized suite calls the translation step directly, without the
 * queue.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/HostEvent.h"
#include "host/WindowSystem.h"
#include "host/headless/ManualClock.h"
#include "host/headless/MemoryDisplay.h"
#include "host/headless/ScriptedEventSource.h"

namespace KESTRO_UNITY_ID {

using namespace kestro::host;

// Global because the window procedure is a plain function pointer with nowhere to carry test
// state. Tests that count entries clear it again first, so that nothing from the fixture's window
// creation is counted.
std::vector<QueuedMessage> gSeen;

// Logs before it calls the default procedure, so a message sent from inside the default handling
// lands after the one that caused it.
intptr_t Recording(WindowSystem& system, WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    gSeen.push_back({window, message, wParam, lParam, 0});
    return WindowSystem::DefaultProcedure(system, window, message, wParam, lParam);
}

class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSeen.clear();
        WindowClassInfo info;
        info.className = "Main";
        info.procedure = &Recording;
        // A fatal assertion in SetUp also keeps the test body from running, so no test works with
        // a missing class or window.
        ASSERT_NE(system.RegisterClass(info), 0);
        WindowCreation creation;
        // The class was registered as "Main"; the other case here checks that class names are
        // matched without regard to case.
        creation.className = "main";
        creation.title = "Kestro";
        creation.width = 640;
        creation.height = 480;
        main = system.CreateWindowEx(creation);
        ASSERT_NE(main, 0u);
    }

    // Every message waiting now, taken in order.
    std::vector<uint32_t> Drain() {
        // A quit is recorded but not dispatched, and it ends the loop. Other messages are
        // dispatched, which lets the default procedure validate a window when its paint comes up.
        std::vector<uint32_t> order;
        QueuedMessage m;
        while (system.PeekMessage(m, true)) {
            order.push_back(m.message);
            if (m.message == wm::kQuit) break;
            system.DispatchMessage(m);
        }
        return order;
    }

    // Declaration order matters: the event source takes the clock, and the system takes all three.
    // They are built in this order and destroyed in reverse, so the system goes before what it was
    // given.
    ManualClock clock;
    ScriptedEventSource events{clock};
    MemoryDisplay display;
    WindowSystem system{events, clock, &display};
    WindowHandle main = 0;
};

// One row of the translation table. The name becomes part of the test's name, so it must be unique
// and hold only letters and digits.
struct Mapping {
    const char* name;
    HostEvent event;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const Mapping& m, std::ostream* out) { *out << m.name; }

HostEvent Event(HostEventType type) {
    HostEvent e;
    e.type = type;
    return e;
}
HostEvent Pointer(HostEventType type, MouseButton button, int32_t x, int32_t y, uint32_t modifiers) {
    HostEvent e = Event(type);
    e.button = button;
    e.x = x;
    e.y = y;
    e.modifiers = modifiers;
    return e;
}
// The repeat count is expected in the low bits of lParam, and isRepeat in bit 30.
HostEvent Key(HostEventType type, uint16_t key, bool repeat, uint16_t count, uint32_t modifiers = 0) {
    HostEvent e = Event(type);
    e.virtualKey = key;
    e.isRepeat = repeat;
    e.repeatCount = count;
    e.modifiers = modifiers;
    return e;
}
HostEvent Typed(uint8_t ch) {
    HostEvent e = Event(HostEventType::Char);
    e.character = ch;
    return e;
}

// SetUp still runs for each row, so the main window exists to be the target.
class WindowSystemMappingTest : public WindowSystemTest, public ::testing::WithParamInterface<Mapping> {};

TEST_P(WindowSystemMappingTest, HostEventBecomesItsMessage) {
    const Mapping& c = GetParam();
    const std::optional<QueuedMessage> m = system.Translate(c.event);
    ASSERT_TRUE(m.has_value());
    // Nothing has taken focus or capture here, so the event falls to the main window.
    EXPECT_EQ(m->window, main);
    EXPECT_EQ(m->message, c.message);
    EXPECT_EQ(m->wParam, c.wParam);
    EXPECT_EQ(m->lParam, c.lParam);
}

// Points pack y into the high 16 bits and x into the low: (639, 479) is 0x01DF027F, and (-3, -1)
// wraps to 0xFFFFFFFD. The casts from unsigned keep such values from being sign-extended where
// intptr_t has 64 bits. A repeat adds bit 30, so count 3 gives 0x40000003, and a release sets bits
// 30 and 31. Alt is dropped from a pointer's wParam, but turns a key press into the system key
// message.
INSTANTIATE_TEST_SUITE_P(
    Events, WindowSystemMappingTest,
    ::testing::Values(
        Mapping{"Move", Pointer(HostEventType::MouseMove, MouseButton::None, 10, 20, kModShift), wm::kMouseMove,
                kModShift, 0x0014000A},
        Mapping{"LeftDownAltDropped", Pointer(HostEventType::MouseDown, MouseButton::Left, 1, 2, kModLeftButton | kModAlt),
                wm::kLButtonDown, kModLeftButton, 0x00020001},
        Mapping{"RightUp", Pointer(HostEventType::MouseUp, MouseButton::Right, 639, 479, 0), wm::kRButtonUp, 0,
                0x01DF027F},
        Mapping{"MiddleDouble", Pointer(HostEventType::MouseDoubleClick, MouseButton::Middle, 0, 0, 0),
                wm::kMButtonDblClk, 0, 0},
        Mapping{"NegativePoint", Pointer(HostEventType::MouseMove, MouseButton::None, -3, -1, 0), wm::kMouseMove, 0,
                static_cast<intptr_t>(0xFFFFFFFDu)},
        Mapping{"KeyPress", Key(HostEventType::KeyDown, 0x41, false, 1), wm::kKeyDown, 0x41, 1},
        Mapping{"KeyRepeat", Key(HostEventType::KeyDown, 0x25, true, 3), wm::kKeyDown, 0x25, 0x40000003},
        Mapping{"KeyRelease", Key(HostEventType::KeyUp, 0x25, false, 1), wm::kKeyUp, 0x25,
                static_cast<intptr_t>(0xC0000001u)},
        Mapping{"AltKeyIsSystemKey", Key(HostEventType::KeyDown, 0x73, false, 1, kModAlt), wm::kSysKeyDown, 0x73, 1},
        Mapping{"Character", Typed(0xE9), wm::kChar, 0xE9, 1},
        Mapping{"Close", Event(HostEventType::Close), wm::kClose, 0, 0}),
    [](const ::testing::TestParamInfo<Mapping>& info) { return std::string(info.param.name); });

TEST_F(WindowSystemTest, QueueGivesPostedThenInputThenPaintAndQuitLast) {
    system.ShowWindow(main, sw::kShowNormal);  // leaves the window to be painted
    events.Push(Key(HostEventType::KeyDown, 0x41, false, 1));
    // The quit is posted before the timer message and still has to come out last, so the order
    // comes from the kind of message and not from the time of posting.
    system.PostQuitMessage(3);
    system.PostMessage(main, wm::kTimer, 9, 0);
    QueuedMessage peeked;
    // Peeking without removal must leave the timer message for Drain to find again.
    ASSERT_TRUE(system.PeekMessage(peeked, false));
    EXPECT_EQ(peeked.message, wm::kTimer);
    EXPECT_EQ(Drain(), (std::vector<uint32_t>{wm::kTimer, wm::kKeyDown, wm::kPaint, wm::kQuit}));
}

TEST_F(WindowSystemTest, HostQuitEndsWithItsCodeAfterTheInputBeforeIt) {
    events.Push(Key(HostEventType::KeyDown, 0x41, false, 1));
    HostEvent quit = Event(HostEventType::Quit);
    quit.exitCode = -2;
    events.Push(quit);
    // Pushed behind the quit: GetMessage must report the end before this key is ever seen.
    events.Push(Key(HostEventType::KeyDown, 0x42, false, 1));
    QueuedMessage m;
    ASSERT_EQ(system.GetMessage(m), 1);
    EXPECT_EQ(m.message, wm::kKeyDown);
    ASSERT_EQ(system.GetMessage(m), 0) << m.message;
    // The exit code travels in the unsigned wParam. Narrowing to 32 bits first gives -2 back
    // whether the value was sign-extended or zero-extended on the way.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(m.wParam)), -2);
}

TEST_F(WindowSystemTest, DroppedFilesReachOnlyAWindowThatAcceptsThem) {
    HostEvent drop = Event(HostEventType::DropFile);
    drop.path = "/games/saved.gam";
    // The main window has not asked for files yet, so the drop gives no message at all.
    EXPECT_FALSE(system.Translate(drop).has_value());
    system.DragAcceptFiles(main, true);
    const std::optional<QueuedMessage> m = system.Translate(drop);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->message, wm::kDropFiles);
    std::string path;
    // Index 0xFFFFFFFF asks for the number of files instead of a path, so no output string is
    // needed.
    EXPECT_EQ(system.DragQueryFile(m->wParam, 0xFFFFFFFF, nullptr), 1u);
    const uint32_t length = system.DragQueryFile(m->wParam, 0, &path);
    EXPECT_EQ(path, "/games/saved.gam");
    EXPECT_EQ(length, path.size());
    // wParam is the handle of the drop and stays good until this call; afterwards a query gives
    // length 0.
    system.DragFinish(m->wParam);
    EXPECT_EQ(system.DragQueryFile(m->wParam, 0, &path), 0u);
}

TEST_F(WindowSystemTest, InputGoesToTheCaptureThenTheFocusThenTheMainWindow) {
    WindowCreation child;
    child.className = "Main";
    child.style = 0x40000000;
    child.parent = main;
    const WindowHandle a = system.CreateWindowEx(child);
    const WindowHandle b = system.CreateWindowEx(child);
    // Creating children moves neither focus nor capture, so the main window is still the fallback.
    EXPECT_EQ(system.InputTarget(), main);
    system.SetFocus(a);
    EXPECT_EQ(system.InputTarget(), a);
    system.SetCapture(b);
    EXPECT_EQ(system.InputTarget(), b);
    // Destroying the parent takes its children, and with them focus and capture.
    system.DestroyWindow(main);
    EXPECT_FALSE(system.IsWindow(a));
    // Capture, focus and main window are all gone, so the answer must be 0 and not a handle to a
    // destroyed window.
    EXPECT_EQ(system.InputTarget(), 0u);
}

TEST_F(WindowSystemTest, SubclassedProcedureSeesMessagesAndDefaultCloseDestroys) {
    gSeen.clear();
    // SendMessage runs the procedure before it returns. The close is logged, its default handling
    // destroys the window, and that sends the destroy from inside the same call.
    system.SendMessage(main, wm::kClose, 0, 0);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].message, wm::kClose);
    EXPECT_EQ(gSeen[1].message, wm::kDestroy);
    EXPECT_FALSE(system.IsWindow(main));
    // Handles are never reused.
    WindowCreation again;
    again.className = "Main";
    EXPECT_NE(system.CreateWindowEx(again), main);
}

TEST_F(WindowSystemTest, WaitingTakesHostInputWhenNothingWaits) {
    // A wait of zero with nothing queued and nothing scripted reports false.
    EXPECT_FALSE(system.WaitMessage(0));
    events.Push(Key(HostEventType::KeyDown, 0x41, false, 1));
    EXPECT_TRUE(system.WaitMessage(10));
    QueuedMessage m;
    // The wait only reported the key; it must still be there to take.
    ASSERT_TRUE(system.PeekMessage(m, true));
    EXPECT_EQ(m.message, wm::kKeyDown);
}

// A loop that takes only pointer messages leaves a key press where it was,
// in front of what comes after it, and still sees the quit.
TEST_F(WindowSystemTest, RangePeekTakesOnlyItsRangeAndTheQuitWhenNothingOfItWaits) {
    events.Push(Key(HostEventType::KeyDown, 0x41, false, 1));
    events.Push(Pointer(HostEventType::MouseDown, MouseButton::Left, 5, 6, kModLeftButton));
    events.Push(Key(HostEventType::KeyUp, 0x41, false, 1));
    system.PostQuitMessage(4);
    QueuedMessage m;
    ASSERT_TRUE(system.PeekMessage(m, true, wm::kMouseMove, wm::kMButtonDblClk));
    EXPECT_EQ(m.message, wm::kLButtonDown);
    EXPECT_EQ(m.lParam, 0x00060005);
    // No pointer message is left, so the quit is given although it lies outside the range. It is
    // peeked without removal, so that Drain still ends with it.
    ASSERT_TRUE(system.PeekMessage(m, false, wm::kMouseMove, wm::kMButtonDblClk));
    EXPECT_EQ(m.message, wm::kQuit);
    EXPECT_EQ(Drain(), (std::vector<uint32_t>{wm::kKeyDown, wm::kKeyUp, wm::kQuit}));
}

TEST_F(WindowSystemTest, RangePeekGivesAPaintOnlyWhenItsRangeHoldsIt) {
    system.ShowWindow(main, sw::kShowNormal);
    QueuedMessage m;
    // A paint is due but outside the range, so the peek finds nothing, and the paint must still be
    // due for the next call.
    EXPECT_FALSE(system.PeekMessage(m, true, wm::kMouseMove, wm::kMButtonDblClk));
    ASSERT_TRUE(system.PeekMessage(m, true, wm::kPaint, wm::kClose));
    EXPECT_EQ(m.message, wm::kPaint);
    EXPECT_EQ(m.window, main);
}

// Input outside the range ends the wait (it is not a loop without rest) but
// is not counted; input inside it is.
TEST_F(WindowSystemTest, RangeWaitCountsOnlyItsRange) {
    events.Push(Key(HostEventType::KeyDown, 0x41, false, 1));
    EXPECT_FALSE(system.WaitMessage(10, wm::kMouseMove, wm::kMButtonDblClk));
    // The key has left the host source although the wait returned false: it was moved into the
    // system's own queue, which the next unfiltered wait reports without new input.
    EXPECT_EQ(events.Pending(), 0u);
    EXPECT_TRUE(system.WaitMessage(10));
    events.Push(Pointer(HostEventType::MouseMove, MouseButton::None, 1, 1, 0));
    EXPECT_TRUE(system.WaitMessage(10, wm::kMouseMove, wm::kMButtonDblClk));
    EXPECT_EQ(Drain(), (std::vector<uint32_t>{wm::kKeyDown, wm::kMouseMove}));
}

TEST_F(WindowSystemTest, ZOrderAndCoordinatesFollowParents) {
    WindowCreation creation;
    creation.className = "Main";
    creation.x = 10;
    creation.y = 20;
    creation.width = 100;
    creation.height = 50;
    const WindowHandle other = system.CreateWindowEx(creation);
    creation.parent = other;
    creation.style = 0x40000000;
    creation.x = 3;
    creation.y = 4;
    const WindowHandle child = system.CreateWindowEx(creation);
    // The topmost window comes first, and a new window starts on top. The moves below give main,
    // child, other; then main, other, child; then other, child, main.
    EXPECT_EQ(system.ZOrder(), (std::vector<WindowHandle>{child, other, main}));
    EXPECT_TRUE(system.BringToTop(main));
    EXPECT_TRUE(system.PlaceAfter(child, other));
    EXPECT_TRUE(system.SendToBottom(main));
    EXPECT_EQ(system.ZOrder(), (std::vector<WindowHandle>{other, child, main}));

    int32_t x = 1;
    int32_t y = 2;
    ASSERT_TRUE(system.ClientToScreen(child, x, y));
    // The child's client point adds up the offsets of its parents: 1 + 3 + 10 = 14 across and 2 +
    // 4 + 20 = 26 down.
    EXPECT_EQ(x, 14);
    EXPECT_EQ(y, 26);
    ASSERT_TRUE(system.ScreenToClient(child, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    // A window cannot become its own ancestor.
    EXPECT_EQ(system.SetWindowWord(other, WindowWord::Parent, static_cast<intptr_t>(child)), 0);
    // The return of 0 could also mean that there was no parent before, so the word is read back to
    // show that the change was refused.
    EXPECT_EQ(system.GetWindowWord(other, WindowWord::Parent), 0);
}

TEST_F(WindowSystemTest, UpdateSendsAPaintOnlyWhileThereIsAreaToPaint) {
    gSeen.clear();
    // A new window starts with area to paint, so this sends a paint without any invalidation.
    ASSERT_TRUE(system.UpdateWindow(main));
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].message, wm::kPaint);
    // The default procedure validated the window: nothing more to paint.
    EXPECT_FALSE(system.GetUpdateRect(main, nullptr));
    // Still true with nothing to paint: the result does not tell whether a paint was sent, so the
    // log is counted.
    ASSERT_TRUE(system.UpdateWindow(main));
    EXPECT_EQ(gSeen.size(), 1u);
    const PixelRect part{5, 5, 10, 10};
    system.InvalidateRect(main, &part);
    PixelRect area;
    ASSERT_TRUE(system.GetUpdateRect(main, &area));
    // The update area was empty before, so it is exactly the invalidated part and not a union with
    // older area.
    EXPECT_EQ(area, part);
}

TEST_F(WindowSystemTest, FirstTopLevelTitleIsTheHostCaption) {
    // Creation in SetUp already passed the title on; SetTitle must keep the caption in step
    // afterwards.
    EXPECT_EQ(display.Caption(), "Kestro");
    system.SetTitle(main, "Other");
    EXPECT_EQ(display.Caption(), "Other");
}

}  // namespace
