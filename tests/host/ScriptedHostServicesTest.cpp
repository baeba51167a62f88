#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/VirtualKeys.h"
#include "host/headless/ManualClock.h"
#include "host/headless/ScriptedDialogs.h"
#include "host/headless/ScriptedEventSource.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

HostEvent Key(HostEventType type, uint16_t virtualKey) {
    HostEvent e;
    e.type = type;
    e.virtualKey = virtualKey;
    return e;
}

HostEvent Mouse(HostEventType type, int32_t x, int32_t y) {
    HostEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = MouseButton::Left;
    return e;
}

TEST(ScriptedEventSourceTest, HandsOutEventsInOrderStampedWithTheClock) {
    ManualClock clock;
    ScriptedEventSource events(clock);
    events.Push(Mouse(HostEventType::MouseDown, 10, 20));
    // This event carries its own time, 5, while the one before it leaves timeMs at its default.
    // The pair shows that an unset time is filled in and a set one is kept.
    HostEvent stamped = Mouse(HostEventType::MouseUp, 11, 21);
    stamped.timeMs = 5;
    events.Push(stamped);
    // Set after both pushes, so the 42 expected below (42000 microseconds / 1000) shows that the
    // stamp is made when the event is taken, not when it is pushed.
    clock.SetMicroseconds(42000);

    HostEvent e;
    ASSERT_TRUE(events.Poll(e));
    EXPECT_EQ(e.type, HostEventType::MouseDown);
    EXPECT_EQ(e.timeMs, 42u);
    ASSERT_TRUE(events.Wait(e, 1000));
    EXPECT_EQ(e.type, HostEventType::MouseUp);
    EXPECT_EQ(e.timeMs, 5u);
    int32_t x = 0, y = 0;
    // The position is that of the last mouse event taken, the release at 11, 21, and not the press
    // at 10, 20.
    events.PointerPosition(x, y);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 21);
    EXPECT_FALSE(events.Poll(e));

    // Until this is set, an empty script makes Poll return false; afterwards the same Poll yields
    // a Quit event.
    events.SetQuitWhenEmpty(true);
    ASSERT_TRUE(events.Poll(e));
    EXPECT_EQ(e.type, HostEventType::Quit);
}

TEST(ScriptedEventSourceTest, KeyStateFollowsPressesReleasesAndFocusLoss) {
    ManualClock clock;
    ScriptedEventSource events(clock);
    events.Push(Key(HostEventType::KeyDown, vk::kShift));
    events.Push(Key(HostEventType::KeyDown, vk::kA));
    events.Push(Key(HostEventType::KeyUp, vk::kA));
    HostEvent focusLost;
    focusLost.type = HostEventType::FocusLost;
    events.Push(focusLost);
    HostEvent e;
    // Key state moves as events are taken. After two polls both keys read as down, although the
    // release of A and the focus loss are already queued.
    events.Poll(e);
    events.Poll(e);
    EXPECT_TRUE(events.IsKeyDown(vk::kShift));
    EXPECT_TRUE(events.IsKeyDown(vk::kA));
    events.Poll(e);
    EXPECT_FALSE(events.IsKeyDown(vk::kA));
    EXPECT_TRUE(events.IsKeyDown(vk::kShift));
    // No KeyUp for Shift was ever pushed, so taking the focus loss is what clears it.
    events.Poll(e);
    EXPECT_FALSE(events.IsKeyDown(vk::kShift));
}

HostEvent Typed(uint8_t character) {
    HostEvent e;
    e.type = HostEventType::Char;
    e.character = character;
    return e;
}

// A key queued with the character it sends: pressed with Alt or Ctrl, the
// character never comes; once the key is up, characters come again.
struct CommandKeyCase {
    const char* fName;
    uint32_t fModifiers;
    // Whether the 's' queued after the key press is expected to come through.
    bool fTypes;
};

class CommandKeyTest : public testing::TestWithParam<CommandKeyCase> {};

TEST_P(CommandKeyTest, AKeyPressedAsACommandTypesNothing) {
    ManualClock clock;
    ScriptedEventSource events(clock);
    // Letter key codes run in alphabetical order, so S is kA + 18.
    HostEvent down = Key(HostEventType::KeyDown, vk::kA + ('S' - 'A'));
    down.modifiers = GetParam().fModifiers;
    // The release copies the press, modifiers included, so the second key below, pressed with
    // none, is the first event free of them.
    HostEvent up = down;
    up.type = HostEventType::KeyUp;
    events.Push(down);
    events.Push(Typed('s'));
    events.Push(up);
    // The 'a' must arrive in each case. It shows that the suppression ends with the command key's
    // release and does not swallow later typing.
    events.Push(Key(HostEventType::KeyDown, vk::kA));
    events.Push(Typed('a'));
    std::vector<HostEvent> taken;
    // Quit-when-empty is left off here, so Poll returns false once the script runs out and the
    // loop ends.
    for (HostEvent e; events.Poll(e);) taken.push_back(e);
    std::vector<uint8_t> typed;
    for (const HostEvent& e : taken) {
        if (e.type == HostEventType::Char) typed.push_back(e.character);
    }
    const std::vector<uint8_t> expected = GetParam().fTypes ? std::vector<uint8_t>{'s', 'a'} : std::vector<uint8_t>{'a'};
    EXPECT_EQ(typed, expected);
    EXPECT_EQ(taken.front().type, HostEventType::KeyDown) << "the key itself still comes";
    EXPECT_EQ(taken.front().modifiers, GetParam().fModifiers);
}

INSTANTIATE_TEST_SUITE_P(ScriptedEventSourceTest, CommandKeyTest,
                         testing::Values(CommandKeyCase{"Plain", 0, true}, CommandKeyCase{"Shifted", kModShift, true},
                                         CommandKeyCase{"Alt", kModAlt, false},
                                         CommandKeyCase{"ShiftAndAlt", kModShift | kModAlt, false},
                                         CommandKeyCase{"Control", kModControl, false}),
                         [](const testing::TestParamInfo<CommandKeyCase>& info) { return std::string(info.param.fName); });

TEST(ScriptedDialogsTest, AnswersFromTheScriptThenWithTheFirstButtonAndLogsEach) {
    ScriptedDialogs dialogs;
    dialogs.QueueAnswer(DialogResult::No);
    // The one queued answer, No, is used up here. The same question then gets Yes, the first
    // button of a yes/no box, and the RetryCancel box gets Retry.
    EXPECT_FALSE(dialogs.AskYesNo("Kestro", "Quit the game?"));
    EXPECT_TRUE(dialogs.AskYesNo("Kestro", "Quit the game?"));
    EXPECT_EQ(dialogs.ShowMessage("Error", "File open failed!", DialogButtons::RetryCancel, DialogIcon::Error),
              DialogResult::Retry);
    ASSERT_EQ(dialogs.Log().size(), 3u);
    EXPECT_EQ(dialogs.Log()[0].answer, DialogResult::No);
    EXPECT_EQ(dialogs.Log()[2].text, "File open failed!");
    EXPECT_EQ(dialogs.Log()[2].icon, DialogIcon::Error);
}

// A file prompt takes the scripted names (a cancel among them), then, with the
// script used up, the name it starts with, and cancels when that is empty.
TEST(ScriptedDialogsTest, AnswersFilePromptsFromTheirScriptThenWithTheProposedName) {
    ScriptedDialogs dialogs;
    dialogs.QueueFileName("Mine");
    dialogs.QueueFileName(std::nullopt);
    // Queued only to show that file prompts leave the message-box answers alone; it is taken by
    // AskYesNo at the end.
    dialogs.QueueAnswer(DialogResult::No);
    FilePrompt save{"Save", true, {"a.k", "b.k"}, "b.k"};
    EXPECT_EQ(dialogs.AskFileName(save), std::optional<std::string>("Mine"));
    EXPECT_EQ(dialogs.AskFileName(save), std::nullopt);
    EXPECT_EQ(dialogs.AskFileName(save), std::optional<std::string>("b.k"));
    const FilePrompt load{"Load", false, {"a.k"}, ""};
    EXPECT_EQ(dialogs.AskFileName(load), std::nullopt);
    // Prompts that gave no name are logged too: four calls, two of them answered with nullopt.
    ASSERT_EQ(dialogs.PromptLog().size(), 4u);
    EXPECT_EQ(dialogs.PromptLog()[0].prompt.names, (std::vector<std::string>{"a.k", "b.k"}));
    EXPECT_EQ(dialogs.PromptLog()[3].prompt.title, "Load");
    // The message-box script is its own: its answer is still waiting.
    EXPECT_TRUE(dialogs.Log().empty());
    EXPECT_FALSE(dialogs.AskYesNo("Kestro", "Replace?"));
}

// A close during the next box closes that box as the window's close would:
// a box answers its escape button, a choice no button, a prompt no name; the
// close request goes in front of the events for the program to take; the
// scripted answers wait for the boxes after it, which answer as before.
struct CloseCase {
    const char* name;
    DialogButtons buttons;
    // What the box must return when the close ends it, in place of the scripted answer.
    DialogResult closedAnswer;
};

class CloseDuringBoxTest : public testing::TestWithParam<CloseCase> {};

TEST_P(CloseDuringBoxTest, ClosesTheNextBoxAndGivesTheProgramTheClose) {
    const CloseCase& c = GetParam();
    ManualClock clock;
    ScriptedEventSource events(clock);
    // Queued before the close, so that taking Close first below proves it went to the front rather
    // than the back.
    events.Push(Key(HostEventType::KeyDown, 'A'));
    ScriptedDialogs dialogs(&events);
    // Retry is not the closed answer in any case, so a box that wrongly took the script would be
    // noticed. The second box returns it even where its buttons include no Retry: scripted answers
    // are not checked against the buttons.
    dialogs.QueueAnswer(DialogResult::Retry);
    dialogs.CloseDuringNextBox();
    EXPECT_TRUE(dialogs.CloseWaitsForABox());
    EXPECT_EQ(dialogs.ShowMessage("Kestro", "Save the game?", c.buttons, DialogIcon::Question), c.closedAnswer);
    EXPECT_FALSE(dialogs.CloseWaitsForABox());
    EXPECT_TRUE(dialogs.CloseRequested());
    ASSERT_EQ(dialogs.Log().size(), 1u);
    EXPECT_TRUE(dialogs.Log()[0].closed);
    HostEvent taken;
    ASSERT_TRUE(events.Poll(taken));
    EXPECT_EQ(taken.type, HostEventType::Close);
    ASSERT_TRUE(events.Poll(taken));
    EXPECT_EQ(taken.type, HostEventType::KeyDown);
    // The next box takes the answer the script holds.
    EXPECT_EQ(dialogs.ShowMessage("Kestro", "Again?", c.buttons, DialogIcon::None), DialogResult::Retry);
    // CloseRequested tells of the latest box, so a box answered normally turns it off again.
    EXPECT_FALSE(dialogs.CloseRequested());
    EXPECT_FALSE(dialogs.Log()[1].closed);
    EXPECT_FALSE(events.Poll(taken));
}

// A box with a Cancel button closes as Cancel; Ok alone answers Ok, YesNo answers No, and
// AbortRetryIgnore answers Abort.
INSTANTIATE_TEST_SUITE_P(
    ScriptedDialogsTest, CloseDuringBoxTest,
    testing::Values(CloseCase{"Ok", DialogButtons::Ok, DialogResult::Ok},
                    CloseCase{"OkCancel", DialogButtons::OkCancel, DialogResult::Cancel},
                    CloseCase{"YesNo", DialogButtons::YesNo, DialogResult::No},
                    CloseCase{"YesNoCancel", DialogButtons::YesNoCancel, DialogResult::Cancel},
                    CloseCase{"RetryCancel", DialogButtons::RetryCancel, DialogResult::Cancel},
                    CloseCase{"AbortRetryIgnore", DialogButtons::AbortRetryIgnore, DialogResult::Abort}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST(ScriptedDialogsTest, ACloseDuringTheNextBoxClosesAChoiceOrAPromptToo) {
    ManualClock clock;
    ScriptedEventSource events(clock);
    ScriptedDialogs dialogs(&events);
    // Index 1, counted from zero, is "Best Performance". It waits through both closed boxes and
    // answers the last ShowChoice.
    dialogs.QueueChoice(1);
    dialogs.CloseDuringNextBox();
    EXPECT_EQ(dialogs.ShowChoice("Game Configuration", "How?", {"Best Quality", "Best Performance"}), std::nullopt);
    EXPECT_TRUE(dialogs.CloseRequested());
    EXPECT_TRUE(dialogs.ChoiceLog()[0].closed);
    // One call covers one box, so the close must be requested again for the prompt.
    dialogs.CloseDuringNextBox();
    const FilePrompt save{"Save", true, {"a.k"}, "a.k"};
    EXPECT_EQ(dialogs.AskFileName(save), std::nullopt);
    EXPECT_TRUE(dialogs.PromptLog()[0].closed);
    EXPECT_EQ(dialogs.ShowChoice("Game Configuration", "How?", {"Best Quality", "Best Performance"}),
              std::optional<size_t>(1));
    EXPECT_FALSE(dialogs.CloseRequested());
    HostEvent taken;
    // Each closed box left its own Close event. Both are still queued after CloseRequested has
    // gone false, so it is the later box, not the taking of the events, that resets it.
    for (int close = 0; close < 2; ++close) {
        ASSERT_TRUE(events.Poll(taken));
        EXPECT_EQ(taken.type, HostEventType::Close);
    }
    EXPECT_FALSE(events.Poll(taken));
}

}  // namespace
}  // namespace kestro::host
