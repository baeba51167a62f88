// The choice box over a headless window system: where its buttons stand,
// which scripted click answers what, and how it ends on a quit or a close
// and serves the window meanwhile.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/HostEvent.h"
#include "host/WindowSystem.h"
#include "host/headless/HeadlessMachine.h"
#include "host/headless/ManualClock.h"
#include "host/headless/MemoryDisplay.h"
#include "host/headless/ScriptedEventSource.h"
#include "media/FillElement.h"
#include "platform/Cursor.h"
#include "platform/PlatformHost.h"
#include "platform/Window.h"
#include "runtime/RuntimeContext.h"
#include "screens/ChoiceBox.h"
#include "screens/ScreenManager.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using kestro::host::HostEvent;
using kestro::host::HostEventType;
using kestro::host::QueuedMessage;
using kestro::host::WindowHandle;
using kestro::host::WindowSystem;
namespace wm = kestro::host::wm;

std::vector<uint32_t> gWindowSaw;
// What the main window does once it painted.
std::function<void()> gAfterPaint;

// The main window: records what reaches it; a close request ends the program.
intptr_t MainProcedure(WindowSystem& system, WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    gWindowSaw.push_back(message);
    if (message == wm::kPaint && gAfterPaint) gAfterPaint();
    if (message == wm::kClose) {
        system.PostQuitMessage(0);
        return 0;
    }
    return WindowSystem::DefaultProcedure(system, window, message, wParam, lParam);
}

class ChoiceBoxTest : public media_test::MediaTest {
protected:
    ChoiceBoxTest() : fPreviousHost(SetPlatformHost(PlatformHost{nullptr, &fMachine, nullptr}))
    {
        fMachine.AddProgramCursor(kStandardPointerId);
        fMachine.AddProgramCursor(kAlternatePointerId);
        gWindowSaw.clear();
        gAfterPaint = nullptr;
        fEvents.SetQuitWhenEmpty(true);
        kestro::host::WindowClassInfo info;
        info.className = "ChoiceBoxTest";
        info.procedure = &MainProcedure;
        fSystem.RegisterClass(info);
        kestro::host::WindowCreation creation;
        creation.className = "ChoiceBoxTest";
        creation.width = 800;
        creation.height = 600;
        fMain = fSystem.CreateWindowEx(creation);
        gWindowSaw.clear();
        fPreviousWindows = UseWindowSystem(&fSystem);
        ScreenManagerHooks hooks;
        fScreen.SetHooks(std::move(hooks));
        fContext.fScreenManager = &fScreen;
    }
    ~ChoiceBoxTest() override
    {
        gAfterPaint = nullptr;
        fScreen.Shutdown();
        UseWindowSystem(fPreviousWindows);
        ShowMouseCursor(true);
        SetPlatformHost(fPreviousHost);
    }

    // Pictures by asset id, each a plain world of its size; a missing id
    // has no picture.
    ChoiceBoxMedia Media()
    {
        ChoiceBoxMedia media;
        media.fPicture = [this](int32_t assetId) -> DisplayElement* {
            fAsked.push_back(assetId);
            const auto found = fSizes.find(assetId);
            if (found == fSizes.end()) return nullptr;
            return new FillElement(media_test::MakeWorld(Rect(0, 0, found->second.x, found->second.y), Color(0, 0, 255)));
        };
        media.fPlaySequence = [this](int32_t assetId) { fSequences.push_back(assetId); };
        return media;
    }
    // A background of the size and 80 by 30 buttons of every code.
    void Pictures(const Point& background, int32_t buttonWidth = 80)
    {
        fSizes[ChoiceBox::kBackgroundAssetId] = background;
        for (int32_t code = 0; code < 5; ++code) fSizes[ChoiceBox::ButtonAssetId(code)] = Point(buttonWidth, 30);
    }
    // A press of the left button at a point of the game area.
    void Click(const Point& at)
    {
        HostEvent press;
        press.type = HostEventType::MouseDown;
        press.button = kestro::host::MouseButton::Left;
        press.x = at.x;
        press.y = at.y;
        fEvents.Push(press);
    }
    void Push(HostEventType type)
    {
        HostEvent event;
        event.type = type;
        fEvents.Push(event);
    }
    // A click into the box at (x, y) of the box.
    void ClickInBox(const ChoiceBox& box, int32_t x, int32_t y)
    {
        Click(Point(box.BoxPosition().x + x, box.BoxPosition().y + y));
    }

    kestro::host::HeadlessMachine fMachine;
    PlatformHost fPreviousHost;
    kestro::host::ManualClock fClock;
    kestro::host::ScriptedEventSource fEvents{fClock};
    kestro::host::MemoryDisplay fDisplay;
    WindowSystem fSystem{fEvents, fClock, &fDisplay};
    WindowSystem* fPreviousWindows = nullptr;
    WindowHandle fMain = 0;
    ScreenManager fScreen;
    RuntimeContext fContext;
    RuntimeContextScope fContextScope{fContext};
    std::map<int32_t, Point> fSizes;
    std::vector<int32_t> fAsked;
    std::vector<int32_t> fSequences;
};

struct ClickCase {
    const char* name;
    int32_t a, b, c;
    std::vector<int32_t> offsets;  // of the buttons shown
    int32_t clickAt;               // left offset in the box of the click
    int32_t answer;
};
void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }

class ChoiceBoxClickTest : public ChoiceBoxTest, public testing::WithParamInterface<ClickCase> {};

// The buttons stand 95 below the box's top at the offsets of their number,
// each shows the picture of its code, and a click on one answers its code
// after the click sound.
TEST_P(ChoiceBoxClickTest, AClickOnAButtonAnswersItsCode)
{
    const ClickCase& c = GetParam();
    Pictures(Point(400, 200));
    ChoiceBox box(String("Sure"), Media());
    EXPECT_EQ(box.BoxPosition(), Point(120, 140));
    ClickInBox(box, c.clickAt + 5, ChoiceBox::kButtonTop + 5);
    EXPECT_EQ(box.Run(c.a, c.b, c.c), c.answer);
    const int32_t codes[3] = {c.a, c.b, c.c};
    std::vector<int32_t> asked{ChoiceBox::kBackgroundAssetId};
    for (size_t index = 0; index < 3; ++index) {
        if (index < c.offsets.size()) {
            asked.push_back(ChoiceBox::ButtonAssetId(codes[index]));
            EXPECT_EQ(box.ButtonPosition(static_cast<int32_t>(index)),
                      Point(120 + c.offsets[index], 140 + ChoiceBox::kButtonTop));
            EXPECT_NE(box.Button(static_cast<int32_t>(index)), nullptr);
        } else {
            EXPECT_EQ(box.Button(static_cast<int32_t>(index)), nullptr);
        }
    }
    EXPECT_EQ(fAsked, asked);
    EXPECT_EQ(fSequences, std::vector<int32_t>{ChoiceBox::kClickSequenceId});
    EXPECT_EQ(box.IsShown(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ChoiceBoxClickTest,
    testing::Values(ClickCase{"One", 2, 5, 5, {134}, 134, 2}, ClickCase{"TwoFirst", 0, 1, 5, {88, 180}, 88, 0},
                    ClickCase{"TwoSecond", 0, 1, 5, {88, 180}, 180, 1},
                    ClickCase{"ThreeFirst", 2, 3, 4, {42, 134, 226}, 42, 2},
                    ClickCase{"ThreeSecond", 2, 3, 4, {42, 134, 226}, 134, 3},
                    ClickCase{"ThreeThird", 2, 3, 4, {42, 134, 226}, 226, 4}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// Clicks beside the buttons, other pointer messages and a key press keep the
// box up; the key press is left for the game.
TEST_F(ChoiceBoxTest, AClickBetweenButtonsDoesNothingAndKeysAreLeftWaiting)
{
    Pictures(Point(400, 200));
    ChoiceBox box(String("Which disc?"), Media());
    HostEvent key;
    key.type = HostEventType::KeyDown;
    key.virtualKey = 0x41;
    fEvents.Push(key);
    ClickInBox(box, 42 + 80 + 5, ChoiceBox::kButtonTop + 5);  // between the first two
    ClickInBox(box, 226 + 5, ChoiceBox::kButtonTop + 40);      // below the third
    HostEvent move;
    move.type = HostEventType::MouseMove;
    move.x = 226 + 5 + 120;
    move.y = 140 + ChoiceBox::kButtonTop + 5;
    fEvents.Push(move);
    ClickInBox(box, 226 + 5, ChoiceBox::kButtonTop + 5);
    EXPECT_EQ(box.Run(2, 3, 4), 4);
    EXPECT_EQ(fSequences.size(), 1u);
    QueuedMessage left;
    ASSERT_TRUE(fSystem.PeekMessage(left, true));
    EXPECT_EQ(left.message, wm::kKeyDown);
}

// Buttons wider than their spacing overlap: a click on both is the first's.
TEST_F(ChoiceBoxTest, AClickWhereButtonsOverlapAnswersTheFirst)
{
    Pictures(Point(400, 200), 100);
    ChoiceBox box(String("Overlap"), Media());
    ClickInBox(box, 138, ChoiceBox::kButtonTop + 5);
    EXPECT_EQ(box.Run(2, 3, 4), 2);
}

// The quit ends the question without an answer and stays for the game loop,
// with its code.
TEST_F(ChoiceBoxTest, TheQuitAnswersNoChoiceAndIsPostedAgain)
{
    Pictures(Point(400, 200));
    ChoiceBox box(String("Quit?"), Media());
    fEvents.SetQuitWhenEmpty(false);
    ClickInBox(box, 5, 5);
    HostEvent quit;
    quit.type = HostEventType::Quit;
    quit.exitCode = 3;
    fEvents.Push(quit);
    EXPECT_EQ(box.Run(0, 1, ChoiceBox::kNoChoice), ChoiceBox::kNoChoice);
    EXPECT_TRUE(fSequences.empty());
    EXPECT_EQ(box.IsShown(), 0);
    QueuedMessage message;
    ASSERT_TRUE(fSystem.PeekMessage(message, true));
    EXPECT_EQ(message.message, wm::kQuit);
    EXPECT_EQ(message.wParam, 3u);
}

// An exposure is painted while the box waits, and the box waits on.
TEST_F(ChoiceBoxTest, AnExposureIsPaintedWhileTheBoxWaits)
{
    fSystem.ShowWindow(fMain, kestro::host::sw::kShowNormal);
    QueuedMessage first;
    while (fSystem.PeekMessage(first, true, wm::kPaint, wm::kPaint) && first.message == wm::kPaint) {
        fSystem.DispatchMessage(first);
    }
    gWindowSaw.clear();
    Pictures(Point(400, 200));
    ChoiceBox box(String("Leave?"), Media());
    fEvents.SetQuitWhenEmpty(false);
    gAfterPaint = [this, &box] { ClickInBox(box, 180 + 5, ChoiceBox::kButtonTop + 5); };
    Push(HostEventType::Paint);
    EXPECT_EQ(box.Run(0, 1, ChoiceBox::kNoChoice), 1);
    EXPECT_EQ(gWindowSaw, std::vector<uint32_t>{wm::kPaint});
}

// Return answers the first button and Escape the last; a key press of
// another key before them stays waiting for the game. A wait that says no
// input will come answers as Escape.
struct KeyCase {
    const char* name;
    std::vector<uint16_t> keys;  // pressed while the box is up
    bool inputEnds;              // the media's wait says no input will come
    int32_t a, b, c;
    int32_t answer;
    std::vector<uint16_t> left;  // key presses still waiting afterwards
};
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class ChoiceBoxKeyTest : public ChoiceBoxTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(ChoiceBoxKeyTest, ReturnAndEscapeAnswerTheFirstAndLastButtons)
{
    const KeyCase& c = GetParam();
    Pictures(Point(400, 200));
    ChoiceBoxMedia media = Media();
    int waits = 0;
    media.fWait = [&waits, &c](uint32_t) {
        ++waits;
        return !c.inputEnds;
    };
    ChoiceBox box(String("Which?"), media);
    fEvents.SetQuitWhenEmpty(!c.inputEnds);
    for (const uint16_t key : c.keys) {
        HostEvent press;
        press.type = HostEventType::KeyDown;
        press.virtualKey = key;
        fEvents.Push(press);
    }
    EXPECT_EQ(box.Run(c.a, c.b, c.c), c.answer);
    EXPECT_TRUE(box.WasShown());
    EXPECT_EQ(box.IsShown(), 0);
    std::vector<uint16_t> left;
    for (QueuedMessage message; fSystem.PeekMessage(message, true, wm::kKeyDown, wm::kKeyDown) &&
                                message.message == wm::kKeyDown;) {
        left.push_back(static_cast<uint16_t>(message.wParam));
    }
    EXPECT_EQ(left, c.left);
    if (c.inputEnds) {
        EXPECT_GT(waits, 0) << "the media's wait is the box's wait";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChoiceBoxKeyTest,
    testing::Values(KeyCase{"ReturnOnYesNo", {0x0D}, false, 0, 1, ChoiceBox::kNoChoice, 0, {}},
                    KeyCase{"EscapeOnYesNo", {0x1B}, false, 0, 1, ChoiceBox::kNoChoice, 1, {}},
                    KeyCase{"EscapeOnThree", {0x1B}, false, 2, 3, 4, 4, {}},
                    KeyCase{"EscapeOnOne", {0x1B}, false, 2, ChoiceBox::kNoChoice, ChoiceBox::kNoChoice, 2, {}},
                    KeyCase{"AnotherKeyFirstStays", {0x41, 0x0D}, false, 0, 1, ChoiceBox::kNoChoice,
                            ChoiceBox::kNoChoice, {0x41, 0x0D}},
                    KeyCase{"InputUsedUpOnYesNo", {}, true, 0, 1, ChoiceBox::kNoChoice, 1, {}},
                    KeyCase{"InputUsedUpOnThree", {}, true, 2, 3, 4, 4, {}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A close request reaches the window, whose quit ends the box.
TEST_F(ChoiceBoxTest, ACloseRequestEndsTheBox)
{
    Pictures(Point(400, 200));
    ChoiceBox box(String("Leave?"), Media());
    fEvents.SetQuitWhenEmpty(false);
    Push(HostEventType::Close);
    EXPECT_EQ(box.Run(0, 1, ChoiceBox::kNoChoice), ChoiceBox::kNoChoice);
    EXPECT_EQ(gWindowSaw, std::vector<uint32_t>{wm::kClose});
    QueuedMessage message;
    ASSERT_TRUE(fSystem.PeekMessage(message, true));
    EXPECT_EQ(message.message, wm::kQuit);
}

// Without its background or its first button the box answers at once and
// is never shown.
TEST_F(ChoiceBoxTest, AMissingBackgroundOrFirstButtonAnswersNoChoiceAtOnce)
{
    ChoiceBox bare(String("No picture"), Media());
    ClickInBox(bare, 134 + 5, ChoiceBox::kButtonTop + 5);
    EXPECT_EQ(bare.Run(2, 5, 5), ChoiceBox::kNoChoice);
    EXPECT_EQ(fAsked, std::vector<int32_t>{ChoiceBox::kBackgroundAssetId});

    fSizes[ChoiceBox::kBackgroundAssetId] = Point(400, 200);
    ChoiceBox buttonless(String("No button"), Media());
    EXPECT_EQ(buttonless.Run(9, 5, 5), ChoiceBox::kNoChoice);
    EXPECT_EQ(buttonless.IsShown(), 0);
    EXPECT_EQ(fEvents.Pending(), 1u);
}

// A background larger than the screen puts the box at the screen's corner.
TEST_F(ChoiceBoxTest, ABackgroundLargerThanTheScreenStandsAtTheCorner)
{
    Pictures(Point(700, 520));
    ChoiceBox box(String("Large"), Media());
    EXPECT_EQ(box.BoxPosition(), Point(0, 0));
    ClickInBox(box, 134 + 5, ChoiceBox::kButtonTop + 5);
    EXPECT_EQ(box.Run(2, 5, 5), 2);
}

// Each question adds its mark; the first button says yes.
TEST_F(ChoiceBoxTest, AskYesNoAddsAQuestionMarkEachTime)
{
    Pictures(Point(400, 200));
    ChoiceBox box(String("Save"), Media());
    ClickInBox(box, 88 + 5, ChoiceBox::kButtonTop + 5);
    EXPECT_TRUE(box.AskYesNo());
    EXPECT_EQ(std::string(box.Message().Text()), "Save?");
    ClickInBox(box, 180 + 5, ChoiceBox::kButtonTop + 5);
    EXPECT_FALSE(box.AskYesNo());
    EXPECT_EQ(std::string(box.Message().Text()), "Save??");
    EXPECT_EQ(box.ButtonPosition(1), Point(120 + 180, 140 + ChoiceBox::kButtonTop));
}

}  // namespace
