// The saved-game prompt drawn in the game window: what keys and clicks do to
// the name and the chosen game, what the box shows, and its wait over a
// headless window system, which ends on the player's answer or on a quit.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "host/HostEvent.h"
#include "host/VirtualKeys.h"
#include "host/WindowMessages.h"
#include "host/WindowSystem.h"
#include "host/headless/HeadlessMachine.h"
#include "host/headless/ManualClock.h"
#include "host/headless/MemoryDisplay.h"
#include "host/headless/ScriptedEventSource.h"
#include "platform/Cursor.h"
#include "platform/PlatformHost.h"
#include "platform/Window.h"
#include "runtime/RuntimeContext.h"
#include "screens/SavedGamePromptBox.h"
#include "screens/ScreenManager.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using kestro::host::FilePrompt;
using kestro::host::HostEvent;
using kestro::host::HostEventType;
using Step = SavedGamePromptBox::Step;
namespace vk = kestro::host::vk;

// One thing the player does: a key (Key) or a typed character (Char).
struct Input {
    // True sends the value to the box's Key as a virtual key, false sends it to Character as a
    // byte.
    bool key;
    uint16_t value;
};
constexpr Input Key(uint16_t virtualKey) { return Input{true, virtualKey}; }
// Going through uint8_t keeps the value within one byte. Where char is signed, '\xe9' would
// otherwise widen to 0xffe9 instead of 0x00e9.
constexpr Input Char(char character) { return Input{false, static_cast<uint8_t>(character)}; }

// One row of the table: a prompt over a.k, b.k and c.k opens with the proposed name, takes the
// inputs in order, and must end in the state that the last three fields give.
struct KeysCase {
    const char* name;
    std::string proposed;
    std::vector<Input> inputs;
    // What the final input returns. The inputs before it must all return kWaiting, so one that
    // answers or cancels can only stand last.
    Step last;
    std::string typed;
    // Index into the three games, or -1 when no game is chosen.
    int32_t chosen;
};

// The TEST_F tests below share this fixture but must not call GetParam, which has a value only
// inside TEST_P.
class SavedGamePromptKeysTest : public media_test::MediaTest, public testing::WithParamInterface<KeysCase> {};

TEST_P(SavedGamePromptKeysTest, KeysEditTheNameAndChooseAmongTheGames) {
    const KeysCase& c = GetParam();
    SavedGamePromptBox box(FilePrompt{"Save", true, {"a.k", "b.k", "c.k"}, c.proposed});
    Step step = Step::kWaiting;
    for (const Input& input : c.inputs) {
        // Checked before each input, so a row that goes on after an answer or a cancel fails here
        // instead of hiding the early end behind a later result.
        ASSERT_EQ(step, Step::kWaiting);
        step = input.key ? box.Key(input.value) : box.Character(static_cast<uint8_t>(input.value));
    }
    EXPECT_EQ(step, c.last);
    EXPECT_EQ(box.Name(), c.typed);
    EXPECT_EQ(box.Chosen(), c.chosen);
}

// Parentheses pick the constructor that repeats 'x' kLongestName times. Proposed as the name, it
// starts the box at its limit, so a single further character shows whether the limit holds.
const std::string kLongestTyped(SavedGamePromptBox::kLongestName, 'x');

// Each row's name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation. A proposed name that matches a game starts as the choice: from "b.k", three Downs
// go 1, 2, 2, 2. Typing after a choice edits the copied name, so Down and then '2' give "a.k2",
// which matches no game and drops the choice to -1.
INSTANTIATE_TEST_SUITE_P(
    SavedGamePromptBox, SavedGamePromptKeysTest,
    testing::Values(
        KeysCase{"TypedNameAnswered", "", {Char('G'), Char('a'), Key(vk::kReturn)}, Step::kAnswered, "Ga", -1},
        KeysCase{"ReturnOnAnEmptyNameWaits", "", {Key(vk::kReturn)}, Step::kWaiting, "", -1},
        KeysCase{"EscapeCancels", "b.k", {Key(vk::kEscape)}, Step::kCancelled, "b.k", 1},
        KeysCase{"ProposedNameAnswered", "c.k", {Key(vk::kReturn)}, Step::kAnswered, "c.k", 2},
        KeysCase{"DownChoosesTheFirstThenTheNext", "", {Key(vk::kDown), Key(vk::kDown)}, Step::kWaiting, "b.k", 1},
        KeysCase{"DownStopsAtTheLast", "b.k", {Key(vk::kDown), Key(vk::kDown), Key(vk::kDown)}, Step::kWaiting,
                 "c.k", 2},
        KeysCase{"UpStopsAtTheFirst", "b.k", {Key(vk::kUp), Key(vk::kUp)}, Step::kWaiting, "a.k", 0},
        KeysCase{"TypingAfterChoosingEditsTheName", "", {Key(vk::kDown), Char('2')}, Step::kWaiting, "a.k2", -1},
        KeysCase{"BackspaceTakesTheLastOff", "", {Char('a'), Char('b'), Key(vk::kBack)}, Step::kWaiting, "a", -1},
        KeysCase{"BackspaceOnNothing", "", {Key(vk::kBack)}, Step::kWaiting, "", -1},
        KeysCase{"ControlCharactersAreNotTyped", "", {Char('\t'), Char('\x7f'), Char('\r')}, Step::kWaiting, "", -1},
        KeysCase{"OtherKeysDoNothing", "", {Key(vk::kLeft)}, Step::kWaiting, "", -1},
        KeysCase{"NameStopsAtItsLongest", kLongestTyped, {Char('y')}, Step::kWaiting, kLongestTyped, -1}),
    [](const testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

TEST_F(SavedGamePromptKeysTest, ShowsTheTitleTheGamesAroundTheChosenOneAndTheName) {
    SavedGamePromptBox few(FilePrompt{"Load", false, {"a.k", "b.k"}, "b.k"});
    EXPECT_EQ(few.Lines(), "Load\n\n  a.k\n> b.k\n\nName: b.k_");

    std::vector<std::string> names;
    // Twelve games, a.k to l.k, are two more than the ten rows the box shows at once.
    for (char letter = 'a'; letter <= 'l'; ++letter) names.push_back(std::string(1, letter) + ".k");
    SavedGamePromptBox many(FilePrompt{"Save", true, names, "l.k"});
    // The choice is index 11, so the rows are indexes 2 to 11 and the first two games are out of
    // view.
    EXPECT_EQ(many.Lines(), "Save\n\n  c.k\n  d.k\n  e.k\n  f.k\n  g.k\n  h.k\n  i.k\n  j.k\n  k.k\n> l.k\n\nName: l.k_");
    many.Key(vk::kUp);
    many.Key(vk::kUp);
    EXPECT_NE(many.Lines().find("  c.k\n"), std::string::npos);
    // The two Ups above moved the choice from 11 to 9, so nine more reach index 0 exactly.
    for (int step = 0; step < 9; ++step) many.Key(vk::kUp);
    EXPECT_EQ(many.Chosen(), 0);
    // By now the name line reads a.k, so a match could only come from a game row. Ten rows that
    // include the first game cannot reach the twelfth.
    EXPECT_EQ(many.Lines().find("l.k"), std::string::npos);
}

// The middle of line of the box's text, in game coordinates.
Point LineMiddle(SavedGamePromptBox& box, int32_t line) {
    const std::string lines = box.Lines();
    // The last line has no newline after it, hence the one added. Three games give seven lines:
    // title 0, blank 1, games 2 to 4, blank 5, name 6.
    const int32_t count = static_cast<int32_t>(std::count(lines.begin(), lines.end(), '\n')) + 1;
    const int32_t height = box.Text().Frame().Height();
    return Point(box.TextPosition().x + 20, box.TextPosition().y + (2 * line + 1) * height / (2 * count));
}

TEST_F(SavedGamePromptKeysTest, AClickChoosesAGameAndASecondClickAnswersIt) {
    SavedGamePromptBox box(FilePrompt{"Load", false, {"a.k", "b.k", "c.k"}, ""});
    // With no height every line would have the same middle, and the clicks below would tell
    // nothing apart.
    ASSERT_GT(box.Text().Frame().Height(), 0);
    EXPECT_EQ(box.Click(LineMiddle(box, 0)), Step::kWaiting);  // the title
    EXPECT_EQ(box.Click(LineMiddle(box, 6)), Step::kWaiting);  // the name line
    EXPECT_EQ(box.Chosen(), -1);
    EXPECT_EQ(box.Click(LineMiddle(box, 3)), Step::kWaiting);
    EXPECT_EQ(box.Chosen(), 1);
    EXPECT_EQ(box.Name(), "b.k");
    // A click on a different game only moves the choice; the answer takes a click on the game
    // already chosen.
    EXPECT_EQ(box.Click(LineMiddle(box, 4)), Step::kWaiting);
    EXPECT_EQ(box.Name(), "c.k");
    EXPECT_EQ(box.Click(LineMiddle(box, 4)), Step::kAnswered);
    // The height is that of the chosen game, so only the horizontal position can keep this click
    // from answering.
    EXPECT_EQ(box.Click(Point(box.BoxPosition().x + 2, LineMiddle(box, 4).y)), Step::kWaiting);  // left of the text
}

intptr_t PromptMainProcedure(kestro::host::WindowSystem& system, kestro::host::WindowHandle window, uint32_t message,
                             uintptr_t wParam, intptr_t lParam) {
    return kestro::host::WindowSystem::DefaultProcedure(system, window, message, wParam, lParam);
}

class SavedGamePromptRunTest : public media_test::MediaTest {
protected:
    // The initializer swaps in the headless host and keeps the earlier one for the destructor to
    // put back.
    SavedGamePromptRunTest() : fPreviousHost(SetPlatformHost(PlatformHost{nullptr, &fMachine, nullptr})) {
        // Once the scripted events run out the source reports a quit, so Run ends even in a test
        // that scripts no answer.
        fEvents.SetQuitWhenEmpty(true);
        kestro::host::WindowClassInfo info;
        info.className = "SavedGamePromptTest";
        info.procedure = &PromptMainProcedure;
        fSystem.RegisterClass(info);
        kestro::host::WindowCreation creation;
        creation.className = "SavedGamePromptTest";
        creation.width = 800;
        creation.height = 600;
        fSystem.CreateWindowEx(creation);
        fPreviousWindows = UseWindowSystem(&fSystem);
        fContext.fScreenManager = &fScreen;
    }
    // The screen shuts down first, while this fixture's window system and host are still
    // installed; the earlier ones are put back after that.
    ~SavedGamePromptRunTest() override {
        fScreen.Shutdown();
        UseWindowSystem(fPreviousWindows);
        ShowMouseCursor(true);
        SetPlatformHost(fPreviousHost);
    }
    void Push(HostEventType type, uint16_t virtualKey, uint8_t character = 0) {
        HostEvent event;
        event.type = type;
        event.virtualKey = virtualKey;
        event.character = character;
        fEvents.Push(event);
    }
    void Type(const std::string& text) {
        for (char c : text) Push(HostEventType::Char, 0, static_cast<uint8_t>(c));
    }
    // Pushes no Char event, just as Type pushes no key events, so a test scripts each kind
    // separately.
    void Press(uint16_t virtualKey) {
        Push(HostEventType::KeyDown, virtualKey);
        Push(HostEventType::KeyUp, virtualKey);
    }
    // Only the press is scripted, without a release, and the point goes in unchanged.
    void ClickAt(const Point& inGame) {
        HostEvent press;
        press.type = HostEventType::MouseDown;
        press.button = kestro::host::MouseButton::Left;
        press.x = inGame.x;
        press.y = inGame.y;
        fEvents.Push(press);
    }

    kestro::host::HeadlessMachine fMachine;
    PlatformHost fPreviousHost;
    kestro::host::ManualClock fClock;
    // Holds the clock, and fSystem below takes both along with the display, so these members must
    // keep this order.
    kestro::host::ScriptedEventSource fEvents{fClock};
    kestro::host::MemoryDisplay fDisplay;
    kestro::host::WindowSystem fSystem{fEvents, fClock, &fDisplay};
    kestro::host::WindowSystem* fPreviousWindows = nullptr;
    ScreenManager fScreen;
    RuntimeContext fContext;
    // Declared after the context so that it is destroyed before it.
    RuntimeContextScope fContextScope{fContext};
};

// Down copies "a.k" into the name, 'x' makes it "a.kx", and Return answers with that, though no
// such game exists.
TEST_F(SavedGamePromptRunTest, TypedKeysAnswerAndTheBoxGoes) {
    SavedGamePromptBox box(FilePrompt{"Save", true, {"a.k", "b.k"}, ""});
    Press(vk::kDown);
    Type("x");
    Press(vk::kReturn);
    EXPECT_EQ(box.Run(), std::optional<std::string>("a.kx"));
    EXPECT_EQ(box.Shown(), 0);
}

TEST_F(SavedGamePromptRunTest, ClicksChooseAndAnswer) {
    SavedGamePromptBox box(FilePrompt{"Load", false, {"a.k", "b.k"}, ""});
    const Point second = LineMiddle(box, 3);
    ClickAt(second);
    ClickAt(second);
    EXPECT_EQ(box.Run(), std::optional<std::string>("b.k"));
}

TEST_F(SavedGamePromptRunTest, EscapeCancels) {
    // The proposed game is already chosen, so an empty result shows that Escape discards a name
    // Return would have answered with.
    SavedGamePromptBox box(FilePrompt{"Load", false, {"a.k"}, "a.k"});
    Press(vk::kEscape);
    EXPECT_EQ(box.Run(), std::nullopt);
}

// A quit cancels once the keys before it are taken, and is posted again for
// the game loop.
TEST_F(SavedGamePromptRunTest, AQuitCancelsAfterTheKeysBeforeIt) {
    // No Return is scripted, so the quit that follows the four characters is what ends Run.
    SavedGamePromptBox box(FilePrompt{"Save", true, {}, ""});
    Type("Mine");
    EXPECT_EQ(box.Run(), std::nullopt);
    EXPECT_EQ(box.Name(), "Mine");
    kestro::host::QueuedMessage message;
    ASSERT_TRUE(fSystem.PeekMessage(message, true));
    EXPECT_EQ(message.message, kestro::host::wm::kQuit);
}

}  // namespace
