#include <gtest/gtest.h>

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
    HostEvent stamped = Mouse(HostEventType::MouseUp, 11, 21);
    stamped.timeMs = 5;
    events.Push(stamped);
    clock.SetMicroseconds(42000);

    HostEvent e;
    ASSERT_TRUE(events.Poll(e));
    EXPECT_EQ(e.type, HostEventType::MouseDown);
    EXPECT_EQ(e.timeMs, 42u);
    ASSERT_TRUE(events.Wait(e, 1000));
    EXPECT_EQ(e.type, HostEventType::MouseUp);
    EXPECT_EQ(e.timeMs, 5u);
    int32_t x = 0, y = 0;
    events.PointerPosition(x, y);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 21);
    EXPECT_FALSE(events.Poll(e));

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
    events.Poll(e);
    events.Poll(e);
    EXPECT_TRUE(events.IsKeyDown(vk::kShift));
    EXPECT_TRUE(events.IsKeyDown(vk::kA));
    events.Poll(e);
    EXPECT_FALSE(events.IsKeyDown(vk::kA));
    EXPECT_TRUE(events.IsKeyDown(vk::kShift));
    events.Poll(e);
    EXPECT_FALSE(events.IsKeyDown(vk::kShift));
}

TEST(ScriptedDialogsTest, AnswersFromTheScriptThenWithTheFirstButtonAndLogsEach) {
    ScriptedDialogs dialogs;
    dialogs.QueueAnswer(DialogResult::No);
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
    dialogs.QueueAnswer(DialogResult::No);
    FilePrompt save{"Save", true, {"a.k", "b.k"}, "b.k"};
    EXPECT_EQ(dialogs.AskFileName(save), std::optional<std::string>("Mine"));
    EXPECT_EQ(dialogs.AskFileName(save), std::nullopt);
    EXPECT_EQ(dialogs.AskFileName(save), std::optional<std::string>("b.k"));
    const FilePrompt load{"Load", false, {"a.k"}, ""};
    EXPECT_EQ(dialogs.AskFileName(load), std::nullopt);
    ASSERT_EQ(dialogs.PromptLog().size(), 4u);
    EXPECT_EQ(dialogs.PromptLog()[0].prompt.names, (std::vector<std::string>{"a.k", "b.k"}));
    EXPECT_EQ(dialogs.PromptLog()[3].prompt.title, "Load");
    // The message-box script is its own: its answer is still waiting.
    EXPECT_TRUE(dialogs.Log().empty());
    EXPECT_FALSE(dialogs.AskYesNo("Kestro", "Replace?"));
}

}  // namespace
}  // namespace kestro::host
