// The headless input script: each good line becomes its step, each step
// is written back as a line that reads as the same step, and each bad line
// is refused with its line number.

#include <gtest/gtest.h>

#include <string>

#include "host/VirtualKeys.h"
#include "host/headless/InputScript.h"

namespace KESTRO_UNITY_ID {

using kestro::host::InputScript;
using kestro::host::InputStep;
namespace vk = kestro::host::vk;

// One row of the good-line table: a script line and the fields its step must have. A row gives
// zero or "" for the fields its kind of step doesn't use, so parsing must leave those at zero or
// empty too.
struct GoodLine {
    const char* name;
    const char* text;
    InputStep::Kind kind;
    uint32_t milliseconds;
    int32_t x;
    int32_t y;
    // Letters are counted from vk::kA and digits from vk::k0: q is 16 places after a, so "key q"
    // expects vk::kA + 16, and "key 7" expects vk::k0 + 7.
    uint16_t key;
    // What the key types, in the case the line writes it; 0 for a key that types nothing, such as
    // an arrow.
    uint8_t character;
    const char* shot;
    // Last and with a default, so that only the rows for a key pressed with Alt need to name it.
    bool alt = false;
};

// Both tests below take their rows from this fixture, so a row added to the table is checked for
// parsing and for writing back.
class GoodLineTest : public testing::TestWithParam<GoodLine> {};

TEST_P(GoodLineTest, BecomesItsStep) {
    const GoodLine& c = GetParam();
    std::string error;
    const auto steps = InputScript::Parse(std::string("# a comment\n\n") + c.text + "\n", &error);
    ASSERT_TRUE(steps.has_value()) << error;
    ASSERT_EQ(steps->size(), 1u);
    const InputStep& step = steps->front();
    EXPECT_EQ(step.line, 3);
    EXPECT_EQ(step.kind, c.kind);
    EXPECT_EQ(step.milliseconds, c.milliseconds);
    EXPECT_EQ(step.x, c.x);
    EXPECT_EQ(step.y, c.y);
    EXPECT_EQ(step.virtualKey, c.key);
    EXPECT_EQ(step.character, c.character);
    EXPECT_EQ(step.name, c.shot);
    EXPECT_EQ(step.alt, c.alt);
}

// A program that writes scripts (the random run) relies on it: the step's
// line reads back as the same step.
TEST_P(GoodLineTest, IsWrittenBackAsALineOfTheSameStep) {
    const auto steps = InputScript::Parse(GetParam().text);
    // The size is read only once there is a value, and a failed assert leaves the test before
    // front() is called on nothing.
    ASSERT_TRUE(steps.has_value() && steps->size() == 1u);
    const InputStep& step = steps->front();
    // The steps are compared, not the texts, since a line may be written back in another form: a
    // row may hold extra blanks, tabs or a name in capitals. The line number is left out of the
    // comparison below.
    const std::string text = InputScript::Text(step);
    std::string error;
    const auto again = InputScript::Parse(text, &error);
    ASSERT_TRUE(again.has_value() && again->size() == 1u) << text << ": " << error;
    const InputStep& read = again->front();
    EXPECT_EQ(read.kind, step.kind) << text;
    EXPECT_EQ(read.milliseconds, step.milliseconds) << text;
    EXPECT_EQ(read.x, step.x) << text;
    EXPECT_EQ(read.y, step.y) << text;
    EXPECT_EQ(read.virtualKey, step.virtualKey) << text;
    EXPECT_EQ(read.character, step.character) << text;
    EXPECT_EQ(read.name, step.name) << text;
    EXPECT_EQ(read.alt, step.alt) << text;
}

// A letter keeps the case it types, which a case-blind name would lose; a
// key that no name gives has no line.
TEST(InputScriptText, KeepsALettersCaseAndHasNoLineForAKeyWithoutAName) {
    InputStep upper;
    upper.kind = InputStep::Kind::Key;
    // Q is the 17th letter, so its key is 16 past vk::kA. The key code is the same for q and Q;
    // only the character tells them apart.
    upper.virtualKey = vk::kA + 16;
    upper.character = 'Q';
    EXPECT_EQ(InputScript::Text(upper), "key Q");
    upper.alt = true;
    EXPECT_EQ(InputScript::Text(upper), "key Alt+Q");
    InputStep unnamed;
    unnamed.kind = InputStep::Kind::Key;
    unnamed.virtualKey = 124;  // F13
    EXPECT_EQ(InputScript::Text(unnamed), "");
    // vk::kA is a key that has a name, so here it is the mismatch alone that leaves the step
    // without a line: "key a" would lose the character and "key b" the key.
    unnamed.virtualKey = vk::kA;
    unnamed.character = 'b';  // the character of another key
    EXPECT_EQ(InputScript::Text(unnamed), "");
}

using Kind = InputStep::Kind;

// Some rows sit on a limit: 3600000 is the longest wait taken, and 639 479 is the last point of a
// 640 by 480 frame. The move row also shows that a leading tab, doubled blanks and a carriage
// return at the end do no harm. The first field becomes part of the test's name, so it must be
// unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    InputScript, GoodLineTest,
    testing::Values(GoodLine{"Wait", "wait 250", Kind::Wait, 250, 0, 0, 0, 0, ""},
                    GoodLine{"LongestWait", "wait 3600000", Kind::Wait, 3600000, 0, 0, 0, 0, ""},
                    GoodLine{"MoveWithTabsAndCarriageReturn", "\tmove  639 479\r", Kind::Move, 0, 639, 479, 0, 0, ""},
                    GoodLine{"Press", "press", Kind::Press, 0, 0, 0, 0, 0, ""},
                    GoodLine{"Release", "release", Kind::Release, 0, 0, 0, 0, 0, ""},
                    GoodLine{"Escape", "key Escape", Kind::Key, 0, 0, 0, vk::kEscape, 27, ""},
                    GoodLine{"ReturnAnyCase", "key RETURN", Kind::Key, 0, 0, 0, vk::kReturn, '\r', ""},
                    GoodLine{"Space", "key space", Kind::Key, 0, 0, 0, vk::kSpace, ' ', ""},
                    GoodLine{"ArrowTypesNothing", "key Left", Kind::Key, 0, 0, 0, vk::kLeft, 0, ""},
                    GoodLine{"Down", "key Down", Kind::Key, 0, 0, 0, vk::kDown, 0, ""},
                    GoodLine{"Letter", "key q", Kind::Key, 0, 0, 0, vk::kA + 16, 'q', ""},
                    GoodLine{"Digit", "key 7", Kind::Key, 0, 0, 0, vk::k0 + 7, '7', ""},
                    GoodLine{"Backspace", "key Backspace", Kind::Key, 0, 0, 0, vk::kBack, 0x08, ""},
                    GoodLine{"Tab", "key tab", Kind::Key, 0, 0, 0, vk::kTab, '\t', ""},
                    // The backend, not the script, drops what a key pressed with Alt sends.
                    GoodLine{"AltLetterSendsItsCharacter", "key Alt+s", Kind::Key, 0, 0, 0, vk::kA + 18, 's', "", true},
                    GoodLine{"AltAnyCaseNamedKey", "key ALT+Return", Kind::Key, 0, 0, 0, vk::kReturn, '\r', "", true},
                    GoodLine{"Shot", "shot after-click_2.v1", Kind::Shot, 0, 0, 0, 0, 0, "after-click_2.v1"},
                    GoodLine{"Close", "close", Kind::Close, 0, 0, 0, 0, 0, ""},
                    GoodLine{"CloseDuringBox", "close  during\tbox", Kind::CloseDuringBox, 0, 0, 0, 0, 0, ""}),
    [](const testing::TestParamInfo<GoodLine>& info) { return std::string(info.param.name); });

// One character more than a shot's name may have.
const std::string kLongShotText = "shot " + std::string(InputScript::kMaxShotName + 1, 'a');
// This points into the string above, which must therefore be defined first and live as long as the
// rows that hold the pointer.
const char* const kLongShot = kLongShotText.c_str();

// The reason is only a part of the expected message, which starts with the line number.
struct BadLine {
    const char* name;
    const char* text;
    const char* reason;
};

class BadLineTest : public testing::TestWithParam<BadLine> {};

// The bad line comes after two good ones, so its number is 3.
TEST_P(BadLineTest, IsRefusedWithItsNumber) {
    const BadLine& c = GetParam();
    std::string error;
    // The lines around the bad one are good, yet the result must be empty: one bad line refuses
    // the whole script, not just its own step.
    EXPECT_FALSE(InputScript::Parse(std::string("wait 10\npress\n") + c.text + "\nshot fine\n", &error));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the line number.
    EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

// Several rows lie just past a limit that a good row meets: 3600001 is one millisecond over the
// longest wait, and x 640 is one past the last column. The 20-digit wait is too large even for 64
// bits, so it must be refused, not wrapped round to a small number. The Alt rows expect the whole
// name back as it was written, prefix included.
INSTANTIATE_TEST_SUITE_P(
    InputScript, BadLineTest,
    testing::Values(BadLine{"UnknownStep", "click 3 4", "unknown step click"},
                    BadLine{"WaitWithoutTime", "wait", "wait takes 1 argument"},
                    BadLine{"NegativeWait", "wait -5", "wait takes milliseconds"},
                    BadLine{"WaitTooLong", "wait 3600001", "wait takes milliseconds"},
                    BadLine{"WaitHuge", "wait 99999999999999999999", "wait takes milliseconds"},
                    BadLine{"WaitNotANumber", "wait 1e3", "wait takes milliseconds"},
                    BadLine{"MoveOutsideTheFrame", "move 640 10", "inside the 640 by 480 frame"},
                    BadLine{"MoveOneCoordinate", "move 10", "move takes 2 arguments"},
                    BadLine{"PressWithArgument", "press 1", "press takes 0 arguments"},
                    BadLine{"UnknownKey", "key F13", "no key is named F13"},
                    BadLine{"TwoLetters", "key ab", "no key is named ab"},
                    BadLine{"AltAlone", "key Alt+", "no key is named Alt+"},
                    BadLine{"AltOfNoKey", "key alt+F13", "no key is named alt+F13"},
                    BadLine{"AltTwice", "key Alt+Alt+S", "no key is named Alt+Alt+S"},
                    BadLine{"ShotWithSeparator", "shot ../up", "plain file name"},
                    BadLine{"ShotWithBackslash", "shot a\\b", "plain file name"},
                    BadLine{"ShotDotDot", "shot a..b", "plain file name"},
                    BadLine{"ShotHidden", "shot .hidden", "plain file name"},
                    BadLine{"ShotTwoNames", "shot a b", "shot takes 1 argument"},
                    BadLine{"ShotNameTooLong", kLongShot, "plain file name"},
                    BadLine{"CloseWhat", "close now", "close takes nothing or \"during box\""},
                    BadLine{"CloseDuringNothing", "close during", "close takes nothing or \"during box\""},
                    BadLine{"CloseDuringBoxes", "close during box box", "close takes nothing or \"during box\""}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

}  // namespace
