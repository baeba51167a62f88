/*
 * Exercises the engine's Window and main window classes on a window system held in memory. A
 * message sent to a window passes through the engine procedure, which finds the object by its
 * handle, splits the parameters and calls a handler. Handlers that are not replaced pack the
 * message again for the class's procedure, which here logs it in gClassLog. Tests usually make a
 * window, which empties that log, then send messages and compare the log, the handler's own
 * records or the system's state. The fixture installs its window system before each test and puts
 * the previous one back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/ManualClock.h"
#include "host/headless/MemoryDisplay.h"
#include "host/headless/ScriptedEventSource.h"
#include "platform/Cursor.h"
#include "platform/Keyboard.h"
#include "platform/Window.h"
#include "tests/platform/PlatformTestHost.h"

namespace KESTRO_UNITY_ID {

using namespace kestro::host;

// What the procedure under the engine's saw: the "previous procedure" of every
// window the tests create.
struct Received {
    HWND window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    // Lets whole records be compared in one check, so a difference in one field is enough to fail.
    bool operator==(const Received&) const = default;
};
// Kept at namespace scope because the window procedure is a plain function and has no fixture to
// write to.
std::vector<Received> gClassLog;
// Not 0, so the procedure's answer can be told from the 0 that cracked messages return.
constexpr intptr_t kClassAnswer = 0x5A5A;

intptr_t RecordingProcedure(WindowSystem& system, HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    gClassLog.push_back({window, message, wParam, lParam});
    // A close is logged and then goes on to the system's default handling. Other messages stop
    // here with the fixed answer.
    if (message == wm::kClose) return WindowSystem::DefaultProcedure(system, window, message, wParam, lParam);
    return kClassAnswer;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        gClassLog.clear();
        // The earlier window system is returned here and kept, as TearDown needs it to restore the
        // state.
        previous = UseWindowSystem(&system);
    }
    void TearDown() override { UseWindowSystem(previous); }

    // A window of a class whose procedure records what reaches it.
    void Make(Window& window, const char* className = "Recorded") {
        WindowClassParams params{SafeString(className)};
        params.fClass.procedure = &RecordingProcedure;
        // RegisterClassParams refuses a name that is already registered. A second window in the
        // same test therefore goes through RegisterClass, which accepts an existing class.
        if (!ClassExists(0, className)) {
            ASSERT_EQ(window.RegisterClassParams(params), 1);
        } else {
            ASSERT_EQ(window.RegisterClass(SafeString(className)), 1);
        }
        WindowSpec spec;
        spec.fTitle = "A window";
        ASSERT_EQ(window.Create(spec), 1);
        // Drops what creation sent to the class's procedure, so the log starts with the test's own
        // messages.
        gClassLog.clear();
    }

    // The order matters: the events take the clock, and the system takes the events, clock and
    // display, so each is built before its users and destroyed after them.
    ManualClock clock;
    ScriptedEventSource events{clock};
    MemoryDisplay display;
    WindowSystem system{events, clock, &display};
    WindowSystem* previous = nullptr;
};

// --- Handlers the object does not replace rebuild the message for the
// procedure under it. ---

struct PassedOn {
    // One message as sent, followed by the two parameters expected to arrive at the class's
    // procedure.
    const char* name;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    // What the procedure under the object receives.
    uintptr_t expectedW;
    intptr_t expectedL;
};
// Without this, gtest would print a failing parameter as raw bytes.
void PrintTo(const PassedOn& c, std::ostream* out) { *out << c.name; }

class WindowPassOnTest : public WindowTest, public ::testing::WithParamInterface<PassedOn> {};

TEST_P(WindowPassOnTest, DefaultHandlerRebuildsTheMessage) {
    const PassedOn& c = GetParam();
    Window window;
    Make(window);
    const intptr_t result = window.Send(c.message, c.wParam, c.lParam);
    // Exactly one record: the message must be neither swallowed nor passed on twice.
    ASSERT_EQ(gClassLog.size(), 1u);
    EXPECT_EQ(gClassLog[0], (Received{window.Handle(), c.message, c.expectedW, c.expectedL}));
    // Cracked messages answer 0 whatever the procedure under them said; others
    // answer what it said.
    const bool cracked = c.message != 0x0400;
    // Only 0x0400 is outside the cracked set in this table, so it alone brings back the class's
    // answer.
    EXPECT_EQ(result, cracked ? 0 : kClassAnswer);
}

// Most rows expect the parameters back unchanged, which tests the repacking. In MouseMoveNegative,
// 0x012CFFFB splits into x 0xFFFB = -5 and y 0x012C = 300. When joined again, x must be cut to 16
// bits, or its sign bits would overwrite y. HScrollNegativePosition does the same in the high
// word: 0xFFFE is position -2, with code 5 below it.
INSTANTIATE_TEST_SUITE_P(
    Messages, WindowPassOnTest,
    ::testing::Values(
        PassedOn{"KeyDown", wm::kKeyDown, 0x41, 0x001E0003, 0x41, 0x001E0003},
        PassedOn{"KeyUp", wm::kKeyUp, 0x25, static_cast<intptr_t>(0xC1480001u), 0x25,
                 static_cast<intptr_t>(0xC1480001u)},
        PassedOn{"SysKeyDown", wm::kSysKeyDown, 0x73, 0x20000001, 0x73, 0x20000001},
        PassedOn{"Char", wm::kChar, 'k', 2, 'k', 2},
        PassedOn{"MouseMoveNegative", wm::kMouseMove, 0x0001, 0x012CFFFB, 0x0001, 0x012CFFFB},
        PassedOn{"LeftDoubleClick", wm::kLButtonDblClk, 0x0009, 0x00100020, 0x0009, 0x00100020},
        PassedOn{"RightUp", wm::kRButtonUp, 0, 0x00050006, 0, 0x00050006},
        PassedOn{"MiddleDown", wm::kMButtonDown, 0x10, 0x00070008, 0x10, 0x00070008},
        PassedOn{"Command", wm::kCommand, 0x00020101, 0x44, 0x00020101, 0x44},
        PassedOn{"Activate", wm::kActivate, 0x00010002, 0x30, 0x00010002, 0x30},
        PassedOn{"Size", wm::kSize, 2, 0x01E00280, 2, 0x01E00280},
        PassedOn{"Move", wm::kMove, 0, 0x00640032, 0, 0x00640032},
        PassedOn{"Timer", wm::kTimer, 17, 0, 17, 0},
        PassedOn{"HScrollNegativePosition", wm::kHScroll, 0xFFFE0005, 0x80, 0xFFFE0005, 0x80},
        PassedOn{"SetFocus", wm::kSetFocus, 0x24, 0, 0x24, 0},
        PassedOn{"MenuSelectClosing", wm::kMenuSelect, 0xFFFF0000, 0x90, 0xFFFF0000, 0x90},
        // A paint reaches the procedure under with both parameters 0.
        PassedOn{"Paint", wm::kPaint, 5, 6, 0, 0},
        // Not in the cracking table: handed on untouched, its answer returned.
        PassedOn{"Unknown", 0x0400, 1, 2, 1, 2}),
    [](const ::testing::TestParamInfo<PassedOn>& info) { return std::string(info.param.name); });

// --- Cracking into the handlers ---

class CrackingWindow : public Window {
public:
    // None of the handlers here calls the base version, so a message that lands in one goes no
    // further.
    void OnLButtonDown(HWND, bool isDouble, int32_t x, int32_t y, uint32_t keys) override {
        log.push_back("L" + std::to_string(isDouble) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                      std::to_string(keys));
    }
    // Key down and key up share this handler and differ in the down flag.
    void OnKey(HWND, uint32_t key, bool down, uint32_t repeat, uint32_t flags) override {
        log.push_back("K" + std::to_string(key) + " " + std::to_string(down) + " " + std::to_string(repeat) + " " +
                      std::to_string(flags));
    }
    // The unnamed fourth argument is left out of the log.
    void OnMenuSelect(HWND, uintptr_t menu, uint32_t item, uintptr_t, int32_t flags) override {
        log.push_back("M" + std::to_string(menu) + " " + std::to_string(item) + " " + std::to_string(flags));
    }
    void OnHScroll(HWND, HWND bar, uint32_t code, int32_t position) override {
        log.push_back("H" + std::to_string(bar) + " " + std::to_string(code) + " " + std::to_string(position));
    }
    // Wider than 16 bits on purpose: the sender must get back the low word, 0x2345.
    int32_t OnQueryEndSession(HWND) override { return 0x12345; }
    std::vector<std::string> log;
};

TEST_F(WindowTest, HandlersReceiveTheCrackedArguments) {
    CrackingWindow window;
    Make(window);
    // The high word 0xFF38 is 65336, which read as a signed 16-bit number is 65336 - 65536 = -200.
    window.Send(wm::kLButtonDblClk, 0x0001, 0xFF380010);  // x 16, y -200
    window.Send(wm::kLButtonDown, 0x0008, 0x0002FFFF);    // x -1, y 2
    // The low word 1 is the repeat count and the high word 0xC050 is 49232, the flags. Key 0x28 is
    // logged as 40.
    window.Send(wm::kKeyUp, 0x28, static_cast<intptr_t>(0xC0500001u));
    // The low word is the item, 3, and the high word 0x0010 gives the flags, 16. Menu 0x77 is
    // logged as 119.
    window.Send(wm::kMenuSelect, 0x00100003, 0x77);
    // Flags of 0xFFFF arrive as -1 and not 65535, so a handler can test for the closing menu by
    // that value.
    window.Send(wm::kMenuSelect, 0xFFFF0000, 0x77);
    // The low word is the code, 4, and the high word 0xFFFF is the signed position -1. The bar
    // handle 0x99 is logged as 153.
    window.Send(wm::kHScroll, 0xFFFF0004, 0x99);
    EXPECT_EQ(window.log, (std::vector<std::string>{"L1 16,-200 1", "L0 -1,2 8", "K40 0 1 49232", "M119 3 16",
                                                     "M119 0 -1", "H153 4 -1"}));
    EXPECT_TRUE(gClassLog.empty());
    // The session query's answer comes back as a 16-bit value.
    EXPECT_EQ(window.Send(wm::kQueryEndSession, 0, 0), 0x2345);
}

TEST_F(WindowTest, CreationMessagesReachTheClassProcedureAndLaterOnesTheObject) {
    CrackingWindow window;
    WindowClassParams params{SafeString("Early")};
    params.fClass.procedure = &RecordingProcedure;
    ASSERT_EQ(window.RegisterClassParams(params), 1);
    ASSERT_EQ(window.Create(WindowSpec()), 1);
    ASSERT_FALSE(gClassLog.empty());
    // The class's procedure is the one to see creation, so work that must go through the object's
    // handlers belongs after Create.
    EXPECT_EQ(gClassLog[0].message, wm::kCreate);
    gClassLog.clear();
    window.Send(wm::kLButtonDown, 0, 0);
    // The click ends in the object's handler, which shows that the object now comes before the
    // class's procedure.
    EXPECT_TRUE(gClassLog.empty());
    EXPECT_EQ(window.log.size(), 1u);
    EXPECT_EQ(Window::FromHandle(window.Handle()), &window);
}

TEST_F(WindowTest, DestroyMessageUnhooksTheObjectWithoutReachingIt) {
    CrackingWindow window;
    Make(window);
    // Kept apart because the destroy message sets the object's own handle to 0.
    const HWND handle = window.Handle();
    // Destroyed through the system and not through the object, so the object can learn of it only
    // from the message.
    ASSERT_TRUE(system.DestroyWindow(handle));
    EXPECT_EQ(window.Handle(), 0u);
    EXPECT_EQ(Window::FromHandle(handle), nullptr);
    // The destroy message ends with the engine procedure: neither the object
    // nor the procedure under it sees it.
    EXPECT_TRUE(gClassLog.empty());
    EXPECT_TRUE(window.log.empty());
    // A handle not in the registry gets 0 from the engine procedure.
    EXPECT_EQ(Window::EngineProcedure(system, handle, wm::kLButtonDown, 0, 0), 0);
}

TEST_F(WindowTest, DeletedObjectOfAWindowItDoesNotOwnNoLongerReceivesItsMessages) {
    WindowClassParams params{SafeString("Foreign")};
    params.fClass.procedure = &RecordingProcedure;
    // Class and window are made directly on the system, so no Window object is involved until one
    // is attached below.
    ASSERT_NE(system.RegisterClass(params.Record()), 0);
    WindowCreation creation;
    creation.className = "Foreign";
    const HWND handle = system.CreateWindowEx(creation);
    ASSERT_NE(handle, 0u);
    {
        // The false says the object does not own the window, so its destructor must leave the
        // window in place.
        auto attached = std::make_unique<Window>(handle, false);
        attached->Attach(handle);
        EXPECT_EQ(Window::FromHandle(handle), attached.get());
    }
    EXPECT_TRUE(system.IsWindow(handle));
    EXPECT_EQ(Window::FromHandle(handle), nullptr);
    gClassLog.clear();
    // The class's answer shows that its procedure is back in place. Had the engine procedure
    // stayed, it would find no object for the handle and return 0.
    EXPECT_EQ(system.SendMessage(handle, wm::kLButtonDown, 0, 0), kClassAnswer);
    ASSERT_EQ(gClassLog.size(), 1u);
}

TEST_F(WindowTest, ClassRegistrationFindsRegistersAndRefuses) {
    Window first;
    // Create returns 0 on failure here, and 1 when it succeeds.
    EXPECT_EQ(first.Create(WindowSpec()), 0);  // no class name yet
    EXPECT_EQ(first.RegisterClass(SafeString("Plain")), 1);
    EXPECT_EQ(first.ClassName(), "Plain");
    Window second;
    EXPECT_EQ(second.RegisterClass(SafeString("plain")), 1);  // found, whatever its case
    // Parameters are not applied to a class that already exists, so this is refused although the
    // plain lookup above succeeds.
    EXPECT_EQ(second.RegisterClassParams(WindowClassParams(SafeString("Plain"))), 0);
    WindowClassParams read;
    ASSERT_EQ(first.Create(WindowSpec()), 1);
    ASSERT_EQ(first.ReadClassParams(read), 1);
    // Only a name was given when the class was registered, so the style, arrow cursor and white
    // brush read back here are the defaults.
    EXPECT_EQ(read.fClass.style, 0x23u);
    EXPECT_EQ(read.fClass.cursor, Cursor(CursorKind::kArrow).Handle());
    EXPECT_EQ(read.fClass.background, kWhiteBrush);
    EXPECT_EQ(read.fClassName, "Plain");
}

TEST_F(WindowTest, WindowLikeAnotherTakesItsClassAndCreation) {
    Window original;
    Make(original);
    // Style and place are changed after creation, so the copy must read the window as it is now
    // and not as it was specified.
    original.SetStyle(0x00CF0000);
    original.MoveTo(Rect(10, 20, 110, 220), false);
    // Copying creates a second window in the system with its own handle. Pass a Window by
    // reference where no new window is wanted.
    Window copy(original);
    ASSERT_NE(copy.Handle(), 0u);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy.ClassName(), "Recorded");
    EXPECT_EQ(copy.Style(), 0x00CF0000);
    EXPECT_EQ(copy.WindowRect(), Rect(10, 20, 110, 220));
    String title;
    copy.GetTitle(title);
    EXPECT_EQ(title, "A window");
}

TEST_F(WindowTest, ThinOperationsWithoutAHandleDoNothing) {
    Window none;
    // The old text shows that GetTitle empties the string and does not merely leave it alone.
    String title("old");
    none.GetTitle(title);
    EXPECT_EQ(title, "");
    EXPECT_FALSE(none.SetTitle("x"));
    // A default rectangle takes the place of an error value, so callers have to check the handle
    // to tell the cases apart.
    EXPECT_EQ(none.WindowRect(), Rect());
    EXPECT_FALSE(none.IsVisible());
    EXPECT_EQ(none.Style(), 0);
    EXPECT_FALSE(none.SetProp("p", 1));
    EXPECT_EQ(none.ParentWindow(), nullptr);
    // Close passes the null handle on, which no window answers.
    EXPECT_TRUE(none.Close());
}

TEST_F(WindowTest, CoordinatesMenuAndOrderReachTheSystem) {
    Window window;
    Make(window);
    window.MoveTo(Rect(30, 40, 130, 140), false);
    Point point(1, 2);
    // The client area begins at the window's corner in this system: 30 + 1 = 31 and 40 + 2 = 42,
    // with no room taken by a frame.
    ASSERT_TRUE(window.ClientToScreen(point));
    EXPECT_EQ(point, Point(31, 42));
    ASSERT_TRUE(window.ScreenToClient(point));
    EXPECT_EQ(point, Point(1, 2));
    EXPECT_TRUE(window.SetMenu(0x77));
    EXPECT_EQ(window.GetMenu(), 0x77u);
    Window other;
    Make(other);
    // The window goes directly below the other one, which leaves the other in front.
    EXPECT_TRUE(window.PlaceBehind(&other));
    EXPECT_EQ(system.ZOrder().front(), other.Handle());
    EXPECT_TRUE(window.BringToTop());
    EXPECT_EQ(system.ZOrder().front(), window.Handle());
    Window none;
    // The call reports failure for a window without a handle.
    EXPECT_FALSE(none.ScreenToClient(point));  // the null handle is no window
    EXPECT_FALSE(none.BringToTop());
}

TEST_F(WindowTest, EmptyTitleReadsEmptyAndTheHostWindowTitleIsTheCaption) {
    Window window;
    Make(window);
    ASSERT_TRUE(window.SetTitle(""));
    String title("old");
    window.GetTitle(title);
    EXPECT_EQ(title, "");
    EXPECT_EQ(window.TitleLength(), 0);
    // The title set on the window must also reach the display, where it becomes the caption.
    window.SetTitle("Kestro");
    EXPECT_EQ(display.Caption(), "Kestro");
}

// --- The main window ---

class TestMainWindow : public MainWindowBase {
public:
    // The main window asks this before it closes, so a test can refuse or permit the close through
    // allowClose.
    int32_t OnQueryEndSession(HWND) override { return allowClose; }
    // Records the key with the step in force at that moment, in place of moving the pointer.
    void MoveCursorByKey(uint32_t key) override { moves.push_back({key, fKeyStep}); }
    // Each command handler logs its own number, so the log shows both which handlers ran and in
    // what order.
    void OnCommand1(HWND) override { commands.push_back(1); }
    void OnCommand2(HWND) override { commands.push_back(2); }
    void OnCommand3(HWND) override { commands.push_back(3); }
    void OnCommand4(HWND) override { commands.push_back(4); }
    void OnCommand5(HWND) override { commands.push_back(5); }
    void OnCommand6(HWND) override { commands.push_back(6); }
    void OnCommand7(HWND) override { commands.push_back(7); }
    void OnCommand8(HWND) override { commands.push_back(8); }
    void OnCommand9(HWND) override { commands.push_back(9); }
    void OnCommand10(HWND) override { commands.push_back(10); }
    void OnCommand11(HWND) override { commands.push_back(11); }
    void OnCommand12(HWND) override { commands.push_back(12); }
    void OnCommand13(HWND) override { commands.push_back(13); }

    int32_t allowClose = 1;
    std::vector<std::pair<uint32_t, int32_t>> moves;
    std::vector<int> commands;
};

TEST_F(WindowTest, MainWindowCloseEndsTheProgramOnlyWhenAllowed) {
    TestMainWindow window;
    Make(window);
    // Closing sets the object's handle to 0, so the value is kept for the checks afterwards.
    const HWND handle = window.Handle();
    QueuedMessage message;

    // An answer of 0 refuses the close: the window has to survive and no quit message may be
    // queued.
    window.allowClose = 0;
    window.Send(wm::kClose, 0, 0);
    EXPECT_TRUE(system.IsWindow(handle));
    while (system.PeekMessage(message, true)) EXPECT_NE(message.message, wm::kQuit);

    window.allowClose = 1;
    window.Send(wm::kClose, 0, 0);
    EXPECT_FALSE(system.IsWindow(handle));
    EXPECT_EQ(window.Handle(), 0u);
    // GetMessage returns 0 for the quit message, which is what ends a message loop. The exit code
    // travels in wParam.
    ASSERT_EQ(system.GetMessage(message), 0);
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(WindowTest, MainWindowCommandsReachTheirHandlers) {
    TestMainWindow window;
    Make(window);
    // Fourteen ids for thirteen handlers. The handler numbers do not follow the ids: 256 runs
    // handler 2, 258 runs 4, 263 runs 3 and 269 runs 1.
    for (uint32_t id = 256; id <= 269; ++id) window.Send(wm::kCommand, id, 0);
    EXPECT_EQ(window.commands, (std::vector<int>{2, 4, 5, 6, 7, 8, 3, 9, 10, 11, 12, 13, 1}));
    // 257 has no handler: only it reached the procedure under the window.
    ASSERT_EQ(gClassLog.size(), 1u);
    EXPECT_EQ(gClassLog[0].message, wm::kCommand);
    EXPECT_EQ(gClassLog[0].wParam, 257u);
}

TEST_F(WindowTest, ArrowKeysMoveTheCursorByAGrowingStep) {
    TestMainWindow window;
    Make(window);
    // The step starts at 0 and grows by the repeat count of each key down before the move, so the
    // first press moves by 1 and the two held ones by 2 and 3.
    window.Send(wm::kKeyDown, 0x25, 1);  // left, first press
    window.Send(wm::kKeyDown, 0x25, static_cast<intptr_t>(0x40000001u));  // held
    window.Send(wm::kKeyDown, 0x25, static_cast<intptr_t>(0x40000001u));
    // Releasing a key sets the step back to 1, not 0, which is why the next press moves by 2.
    window.Send(wm::kKeyUp, 0x25, static_cast<intptr_t>(0xC0000001u));
    window.Send(wm::kKeyDown, 0x28, 1);  // down
    window.Send(wm::kKeyDown, 0x41, 1);  // not an arrow: the step grows, nothing moves
    // The step is 3 after the letter key, and the two repeats bring it to 5.
    window.Send(wm::kKeyDown, 0x26, 2);  // up, two repeats at once
    EXPECT_EQ(window.moves, (std::vector<std::pair<uint32_t, int32_t>>{
                                {0x25, 1}, {0x25, 2}, {0x25, 3}, {0x28, 2}, {0x26, 5}}));
    EXPECT_TRUE(gClassLog.empty());  // keys never reach the procedure under
}

TEST_F(WindowTest, ArrowKeysMoveThePointerWithinTheWindowRectangle) {
    // The pointer functions work on the platform's machine, so this test needs a platform host
    // beside the window system.
    PlatformTestHost platform;
    // The base class itself, so its real pointer movement runs and not the recording override.
    MainWindowBase window;
    Make(window);  // 0, 0, 480, 360
    SetCursorPosition(Point(100, 100));
    window.Send(wm::kKeyDown, 0x25, 1);
    EXPECT_EQ(CursorPosition(), Point(99, 100));
    window.Send(wm::kKeyDown, 0x25, static_cast<intptr_t>(0x40000001u));
    // The second step is 2, taken from where the first one ended: 99 - 2 = 97.
    EXPECT_EQ(CursorPosition(), Point(97, 100));
    window.Send(wm::kKeyUp, 0x25, static_cast<intptr_t>(0xC0000001u));
    window.Send(wm::kKeyDown, 0x28, 1);
    EXPECT_EQ(CursorPosition(), Point(97, 102));
    // Placed so that both of the next moves would leave the window: 1 - 3 = -2 and 359 + 4 = 363.
    SetCursorPosition(Point(1, 359));
    window.Send(wm::kKeyDown, 0x25, 1);  // step 3: clamped at the left edge
    window.Send(wm::kKeyDown, 0x28, 1);  // step 4: clamped at the last row
    // The right and bottom edges lie outside the rectangle, so with a height of 360 the last row
    // is 359.
    EXPECT_EQ(CursorPosition(), Point(0, 359));
}

TEST_F(WindowTest, CenterOverAnotherWindowOrTheScreenKeepsTheWindowOnIt) {
    PlatformTestHost platform;
    Window window;
    Make(window);
    window.MoveTo(Rect(5, 5, 105, 105), false);
    Window none;
    // A window without a handle stands for the screen. The result is centred on 320, 240: 320 - 50
    // = 270 and 240 - 50 = 190.
    EXPECT_TRUE(window.CenterOver(none));
    EXPECT_EQ(window.WindowRect(), Rect(270, 190, 370, 290));
    // The window is already in place, so the return value says whether it moved and not whether
    // the call worked.
    EXPECT_FALSE(window.CenterOver(none));
    Window other;
    Make(other);
    other.MoveTo(Rect(-200, 400, 0, 500), false);  // off the left and bottom edges
    EXPECT_TRUE(window.CenterOver(other));
    // Centring on -100, 450 would give -150, 400, -50, 500. Shifting that back onto the 480-row
    // screen gives left 0 and top 380, with the size kept.
    EXPECT_EQ(window.WindowRect(), Rect(0, 380, 100, 480));
}

// The keyboard, mouse and cursor services that answer about a window read the
// window as the window system holds it at the moment of the call.
TEST_F(WindowTest, InputCaptureAndCursorClipFollowTheWindow) {
    PlatformTestHost platform;
    Window window;
    Make(window);
    const Keyboard keyboard;
    const MouseSettings mouse;
    EXPECT_TRUE(keyboard.InputEnabled(&window));
    window.Enable(false);
    EXPECT_FALSE(keyboard.InputEnabled(&window));
    // A null window counts as one without input, so callers need no check of their own.
    EXPECT_FALSE(keyboard.InputEnabled(nullptr));

    EXPECT_EQ(mouse.CaptureWindow(), nullptr);
    window.SetCapture();
    EXPECT_EQ(mouse.CaptureWindow(), &window);
    // Released through the system, without telling the Window object, so the next answer cannot
    // come from a value the object kept.
    system.ReleaseCapture();
    EXPECT_EQ(mouse.CaptureWindow(), nullptr);

    window.MoveTo(Rect(40, 30, 240, 130), false);
    // Takes the window's rectangle in screen coordinates as the limit for the pointer.
    ClipCursorToWindow(window);
    Rect clip;
    GetCursorClip(clip);
    EXPECT_EQ(clip, Rect(40, 30, 240, 130));
    SetCursorScreenPosition(Point(500, 0));
    // The pointer is pulled to the nearest point inside: 500 becomes 239, the last column before
    // the right edge 240, and 0 becomes the top row 30.
    EXPECT_EQ(CursorScreenPosition(), Point(239, 30));
    ReleaseCursorClip();
}

TEST_F(WindowTest, MainWindowClassAndCreationDefaults) {
    PlatformTestHost platform;
    // Built while the machine has no cursor by the program's name, so the arrow is the fallback.
    const AppWindowClass plain{SafeString("Main")};
    EXPECT_EQ(plain.fClass.icon, kSystemApplicationIcon);
    EXPECT_EQ(plain.fClass.cursor, Cursor(CursorKind::kArrow).Handle());
    EXPECT_NE(plain.fClass.cursor, 0u);
    EXPECT_EQ(plain.fMenuName, "APPMENU");
    // The program's own cursor, when it has one by that name.
    platform.Machine().AddNamedCursor("APPCURSOR", 7);
    // The cursor is looked up on construction, so a new object is needed to see the added one; the
    // first keeps its arrow handle.
    const AppWindowClass own{SafeString("Main")};
    EXPECT_EQ(own.fClass.cursor, Cursor("APPCURSOR").Handle());
    EXPECT_NE(own.fClass.cursor, plain.fClass.cursor);
    MainWindowSpec spec;
    EXPECT_EQ(spec.fStyle, 0x00CF0000);
    // The arrow key test relies on this default size for its edges.
    EXPECT_EQ(spec.fFrame, Rect(0, 0, 480, 360));
}

}  // namespace
