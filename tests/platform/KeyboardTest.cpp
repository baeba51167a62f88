/*
 * Drives the keyboard and mouse classes against a headless machine whose keys, toggles, buttons
 * and acceleration values the tests set by hand. Neither class is handed the machine: both find it
 * through the platform host that the fixture's host member installs, so a test writes state
 * through machine() and reads it back through keyboard or mouse. The parameterized suites run one
 * body over a table of cases, with each row's name becoming the test's name. Capture is the
 * exception, being observed on the core environment instead of the machine.
 */
#include "platform/Keyboard.h"

#include <gtest/gtest.h>

#include "host/VirtualKeys.h"
#include "host/headless/ScriptedEventSource.h"
#include "tests/platform/PlatformTestHost.h"

namespace KESTRO_UNITY_ID {

namespace vk = kestro::host::vk;
using kestro::host::HeadlessMachine;

class KeyboardTest : public ::testing::Test {
protected:
    HeadlessMachine& machine() { return host.Machine(); }

    // Declared first so that it is constructed before the keyboard and mouse and destroyed after
    // them; the headless machine is therefore installed for as long as either exists.
    PlatformTestHost host;
    Keyboard keyboard;
    MouseSettings mouse;
};

struct LockCase {
    const char* name;
    uint16_t key;
    bool scroll;
    bool caps;
    bool num;
};

class LockKeyTest : public KeyboardTest, public ::testing::WithParamInterface<LockCase> {};

// The key is both toggled and held, then only the toggle is cleared. As the key stays down, the
// last check passes only if the answer comes from the toggle state and not from the key being
// held. The Shift row shows the other side: even a toggled, held key gives false when it is not
// one of the three locks.
TEST_P(LockKeyTest, EachLockAnswersOnlyForItsOwnKey) {
    const LockCase& c = GetParam();
    machine().SetToggled(c.key, true);
    machine().SetKeyDown(c.key, true);
    EXPECT_EQ(keyboard.ScrollLockOn(), c.scroll);
    EXPECT_EQ(keyboard.CapsLockOn(), c.caps);
    EXPECT_EQ(keyboard.NumLockOn(), c.num);
    EXPECT_EQ(keyboard.LockKeyOn(c.key), c.scroll || c.caps || c.num);
    machine().SetToggled(c.key, false);
    EXPECT_FALSE(keyboard.LockKeyOn(c.key)) << "held down but switched off";
}

INSTANTIATE_TEST_SUITE_P(Keys, LockKeyTest,
                         ::testing::Values(LockCase{"Scroll", vk::kScroll, true, false, false},
                                           LockCase{"Caps", vk::kCapital, false, true, false},
                                           LockCase{"Num", vk::kNumLock, false, false, true},
                                           LockCase{"ShiftHasNoLock", vk::kShift, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, ModifiersAreReadFromTheKeysHeldNow) {
    EXPECT_FALSE(keyboard.ShiftDown());
    machine().SetKeyDown(vk::kShift, true);
    machine().SetKeyDown(vk::kControl, true);
    EXPECT_TRUE(keyboard.ShiftDown());
    EXPECT_TRUE(keyboard.ControlDown());
    EXPECT_FALSE(keyboard.AltDown());
    machine().SetKeyDown(vk::kMenu, true);
    // Shift goes up while Control stays down, so the checks below show that releasing one modifier
    // leaves the others alone.
    machine().SetKeyDown(vk::kShift, false);
    EXPECT_TRUE(keyboard.AltDown());
    EXPECT_FALSE(keyboard.ShiftDown());
    EXPECT_TRUE(keyboard.KeyDown(vk::kControl));
}

TEST_F(KeyboardTest, PressKeyQueuesThePressAndItsReleaseInTheProgramsOwnQueue) {
    keyboard.PressKey(vk::kF1);
    EXPECT_EQ(machine().QueuedKeys(),
              (std::vector<HeadlessMachine::QueuedKey>{{vk::kF1, true}, {vk::kF1, false}}));
    EXPECT_FALSE(keyboard.KeyDown(vk::kF1)) << "nothing is left held";

    // The second half gives a new machine an event source and installs it in place of the
    // fixture's, to show that a pressed key also comes out as host events.
    kestro::host::ScriptedEventSource events(host.Clock());
    HeadlessMachine scripted(&events);
    const PlatformHost previous = SetPlatformHost(PlatformHost{&host.Timers(), &scripted});
    keyboard.PressKey(vk::kReturn);
    // Put back before the first ASSERT, which leaves the test on failure: scripted is a local and
    // must not stay installed once it is gone.
    SetPlatformHost(previous);
    kestro::host::HostEvent event;
    ASSERT_TRUE(events.Poll(event));
    EXPECT_EQ(event.type, kestro::host::HostEventType::KeyDown);
    EXPECT_EQ(event.virtualKey, vk::kReturn);
    ASSERT_TRUE(events.Poll(event));
    EXPECT_EQ(event.type, kestro::host::HostEventType::KeyUp);
    // A third poll finds nothing, so one PressKey makes exactly one down and one up event.
    EXPECT_FALSE(events.Poll(event));
}

// Shared by two suites that read it in opposite directions: CharOfKeyTest goes from key to
// character, KeyOfCharTest from character to key.
struct CharCase {
    const char* name;
    uint16_t key;
    uint8_t character;
};

class CharOfKeyTest : public KeyboardTest, public ::testing::WithParamInterface<CharCase> {};

TEST_P(CharOfKeyTest, GivesTheUpperCaseCharacter) {
    EXPECT_EQ(keyboard.CharOfKey(GetParam().key), GetParam().character);
}

// Letters and digits are offsets from the first key of their run: Q is the 17th letter, hence kA +
// 16. A key that has no character, such as F1, answers 0.
INSTANTIATE_TEST_SUITE_P(Keys, CharOfKeyTest,
                         ::testing::Values(CharCase{"Letter", vk::kA + 16, 'Q'}, CharCase{"Digit", vk::k0 + 5, '5'},
                                           CharCase{"Keypad", vk::kNumpad0 + 3, '3'},
                                           CharCase{"Semicolon", vk::kOem1, ';'},
                                           CharCase{"Space", vk::kSpace, ' '}, CharCase{"F1", vk::kF1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class KeyOfCharTest : public KeyboardTest, public ::testing::WithParamInterface<CharCase> {};

TEST_P(KeyOfCharTest, GivesTheKeyWithoutItsShiftState) {
    EXPECT_EQ(keyboard.KeyOfChar(GetParam().character), GetParam().key);
}

// Characters that share a key answer alike, because the shift state is dropped: 'c' and 'C' both
// give kA + 2, and '!' gives the key of the digit 1. A character that no key produces answers
// 0xFF.
INSTANTIATE_TEST_SUITE_P(Characters, KeyOfCharTest,
                         ::testing::Values(CharCase{"Lower", vk::kA + 2, 'c'}, CharCase{"Upper", vk::kA + 2, 'C'},
                                           CharCase{"Question", vk::kOem2, '?'},
                                           CharCase{"Exclamation", vk::k0 + 1, '!'},
                                           CharCase{"Minus", vk::kOemMinus, '-'},
                                           CharCase{"NoKey", 0xFF, 0x80}),
                         [](const auto& info) { return std::string(info.param.name); });

// The values are what the machine must hold after level is set; readBack is the level then worked
// out from them, which differs from level when that is outside 1 to 9.
struct SpeedCase {
    const char* name;
    int32_t level;
    kestro::host::PointerAcceleration values;
    int32_t readBack;
};

class MouseSpeedTest : public KeyboardTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(MouseSpeedTest, WritesTheLevelsValuesAndReadsTheLevelBack) {
    const SpeedCase& c = GetParam();
    ASSERT_TRUE(mouse.SetSpeed(c.level));
    // Read straight from the machine, so that a matching mistake in SetSpeed and Speed could not
    // hide itself.
    kestro::host::PointerAcceleration written;
    ASSERT_TRUE(machine().Mouse().GetAcceleration(written));
    EXPECT_EQ(written, c.values);
    EXPECT_EQ(mouse.Speed(), c.readBack);
}

// Levels 1 to 9 each have their own triple, which is what lets Speed find the level again. Level 0
// writes the triple of level 1 and so reads back as 1; level 10 writes {0, 0, 1}, the triple of
// level 5, and reads back as 5.
INSTANTIATE_TEST_SUITE_P(
    Levels, MouseSpeedTest,
    ::testing::Values(SpeedCase{"Zero", 0, {0, 0, 0}, 1}, SpeedCase{"One", 1, {0, 0, 0}, 1},
                      SpeedCase{"Two", 2, {10, 0, 1}, 2}, SpeedCase{"Three", 3, {6, 0, 1}, 3},
                      SpeedCase{"Four", 4, {1, 0, 1}, 4}, SpeedCase{"Five", 5, {0, 0, 1}, 5},
                      SpeedCase{"Six", 6, {6, 12, 2}, 6}, SpeedCase{"Seven", 7, {6, 7, 2}, 7},
                      SpeedCase{"Eight", 8, {1, 1, 2}, 8}, SpeedCase{"Nine", 9, {0, 0, 2}, 9},
                      SpeedCase{"AboveNine", 10, {0, 0, 1}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, MouseSettingsReadTheMachine) {
    // When the acceleration cannot be read, Speed falls back to the middle level, 5.
    machine().SetAccelerationReadable(false);
    EXPECT_EQ(mouse.Speed(), 5);

    EXPECT_TRUE(mouse.SetDoubleClickTime(0));
    EXPECT_EQ(mouse.DoubleClickTime(), Milliseconds(1)) << "0 asks for 1 ms, not the default";
    machine().SetButtons(3);
    EXPECT_EQ(mouse.ButtonCount(), 3);
    EXPECT_TRUE(mouse.MousePresent());
    // Presence follows from the button count: a machine with no buttons has no mouse.
    machine().SetButtons(0);
    EXPECT_FALSE(mouse.MousePresent());
}

TEST_F(KeyboardTest, CaptureGoesToTheWindowGiven) {
    // A null window is refused, and the refusal must leave no trace in the environment's log.
    EXPECT_FALSE(mouse.SetCapture(nullptr));
    EXPECT_TRUE(host.Environment().Log().empty());
    // Only a distinct non-null address is needed for the comparison below, so no Window is built;
    // code on this path must not dereference it.
    int stand_in = 0;
    Window* window = reinterpret_cast<Window*>(&stand_in);
    EXPECT_TRUE(mouse.SetCapture(window));
    EXPECT_EQ(host.Environment().CapturingWindow(), window);
    mouse.ReleaseCapture();
    EXPECT_EQ(host.Environment().CapturingWindow(), nullptr);
}

}  // namespace
