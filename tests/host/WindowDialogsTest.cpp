/*
 * Drives WindowDialogs with scripted input on an in-memory display and checks its answers, its
 * layout and drawing, and the state it leaves behind. The fixture puts StagedEvents between the
 * box and the script: when the script is empty, a wait runs the next stage, which can copy the
 * screen or push input aimed at the layout. A test therefore queues its stages first and then
 * calls ShowMessage or ShowChoice, which returns once that input has answered it. The last tests
 * cover a font service that gives no fonts, and the helpers that build message lines and button
 * labels.
 */
#include "host/WindowDialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "host/FreeTypeFontService.h"
#include "host/VirtualKeys.h"
#include "host/headless/ManualClock.h"
#include "host/headless/MemoryDisplay.h"
#include "host/headless/ScriptedEventSource.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

// Used as the paper colour by InkIn: in the text, the icon and the button labels, a pixel of
// another colour counts as ink.
constexpr uint32_t kBoxFace = 0xD4D0C8;

// The scripted events, and stages a test runs when the box has taken all of
// them and waits: a stage looks at the screen the box shows or gives it more
// input. A box left waiting with nothing to come is a failure, ended by a quit.
class StagedEvents : public EventSource {
public:
    // Keeps a reference, so the script has to outlive this object.
    explicit StagedEvents(ScriptedEventSource& script) : fScript(script) {}

    // Stages run once, in the order they were added, so a look at the screen must be queued before
    // the input that closes the box.
    void Then(std::function<void()> stage) { fStages.push_back(std::move(stage)); }

    // Polling does not start a stage; only a wait does, so a box that merely polls sees an empty
    // script until it is ready to wait.
    bool Poll(HostEvent& event) override { return fScript.Poll(event); }
    bool Wait(HostEvent& event, uint32_t timeoutMs) override {
        // Goes on until a stage has pushed input or none is left, so a stage that only looks at
        // the screen leads straight to the next one.
        while (fScript.Pending() == 0 && !fStages.empty()) {
            // Taken off the queue before it runs, so a stage may queue further stages without
            // upsetting the one under way.
            std::function<void()> stage = std::move(fStages.front());
            fStages.pop_front();
            stage();
        }
        // Counts the waits that find neither input nor a stage, over the object's whole life. The
        // first 20 are passed on to the script; the 21st records the failure and hands over a
        // Quit, so that the test ends instead of hanging.
        if (fScript.Pending() == 0 && ++fIdleWaits > 20) {
            ADD_FAILURE() << "the box waits with nothing left to answer it";
            event = HostEvent{};
            event.type = HostEventType::Quit;
            return true;
        }
        return fScript.Wait(event, timeoutMs);
    }
    void PutBack(const HostEvent& event) override { fScript.PutBack(event); }
    void PointerPosition(int32_t& x, int32_t& y) const override { fScript.PointerPosition(x, y); }
    bool IsKeyDown(uint16_t virtualKey) const override { return fScript.IsKeyDown(virtualKey); }

private:
    ScriptedEventSource& fScript;
    std::deque<std::function<void()>> fStages;
    int fIdleWaits = 0;
};

HostEvent Event(HostEventType type) {
    HostEvent event;
    event.type = type;
    return event;
}

HostEvent Mouse(HostEventType type, int32_t x, int32_t y, MouseButton button = MouseButton::Left) {
    HostEvent event = Event(type);
    event.x = x;
    event.y = y;
    // A move carries no button, even though the parameter defaults to the left one.
    event.button = type == HostEventType::MouseMove ? MouseButton::None : button;
    return event;
}

// A key's press as the window delivers it: down, the character it types, up.
std::vector<HostEvent> Press(uint16_t virtualKey, uint8_t character = 0, uint32_t modifiers = 0) {
    HostEvent down = Event(HostEventType::KeyDown);
    down.virtualKey = virtualKey;
    down.modifiers = modifiers;
    std::vector<HostEvent> events{down};
    // Character 0 stands for a key that types nothing, such as an arrow or a letter held with Alt;
    // then only the press and the release are made.
    if (character != 0) {
        HostEvent typed = Event(HostEventType::Char);
        typed.character = character;
        events.push_back(typed);
    }
    // Copied from the press, so the release has the same key and modifiers.
    HostEvent up = down;
    up.type = HostEventType::KeyUp;
    events.push_back(up);
    return events;
}

// Counts on the letter keys following one another from kA: 'N' gives kA + 13. The argument must be
// a capital, since 'n' would give kA + 45.
uint16_t Letter(char upper) { return static_cast<uint16_t>(vk::kA + (upper - 'A')); }

int32_t CentreX(const PixelRect& r) { return (r.left + r.right) / 2; }
int32_t CentreY(const PixelRect& r) { return (r.top + r.bottom) / 2; }

// The move comes first, so the pointer is already over the rectangle when the button goes down.
// All three events share the centre, which makes press and release fall on the same part.
std::vector<HostEvent> Click(const PixelRect& r, MouseButton button = MouseButton::Left) {
    return {Mouse(HostEventType::MouseMove, CentreX(r), CentreY(r)),
            Mouse(HostEventType::MouseDown, CentreX(r), CentreY(r), button),
            Mouse(HostEventType::MouseUp, CentreX(r), CentreY(r), button)};
}

std::vector<HostEvent> Join(std::initializer_list<std::vector<HostEvent>> parts) {
    std::vector<HostEvent> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Right and bottom are exclusive edges, so rectangles whose edges coincide still count as inside.
bool Inside(const PixelRect& inner, const PixelRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

class WindowDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A picture with no two neighbours alike, shown in full.
        Frame& frame = display.GetFrame();
        for (int32_t y = 0; y < frame.height; ++y) {
            for (int32_t x = 0; x < frame.width; ++x) {
                // A step to the right adds 5 to red and 1 to blue, a step down adds 3 to green and
                // 1 to blue, all modulo 256, so a restore that is off by one pixel shows. At x 2,
                // y 1 the pixel is 0x0A0303.
                frame.At(x, y) = static_cast<uint32_t>((x * 5 & 0xFF) << 16 | (y * 3 & 0xFF) << 8 | ((x + y) & 0xFF));
            }
        }
        // This is the first entry in the present log. Tests that expect a box to draw nothing look
        // for a log that still has one entry.
        display.Present(frame.Bounds());
        picture = display.Presented();
    }

    // Gives the box input once it shows; the input may depend on where its
    // parts lie.
    void WhenShown(std::function<std::vector<HostEvent>(const DialogLayout&)> input) {
        // The layout is read when the stage runs, because the box has not been laid out when the
        // test queues it. The function is captured by copy, since the caller's temporary is gone
        // by then.
        events.Then([this, input] {
            for (const HostEvent& event : input(dialogs.LastLayout())) script.Push(event);
        });
    }

    // Returns a copy, so that later drawing in the frame does not alter it. It spans the whole
    // pitch, so pixels beyond the visible width, if there are some, are compared too.
    std::vector<uint32_t> FramePixels() {
        const Frame& frame = display.GetFrame();
        return std::vector<uint32_t>(frame.pixels, frame.pixels + frame.pitch * frame.height);
    }

    // The events the box left for the program.
    std::vector<HostEvent> Remaining() {
        std::vector<HostEvent> left;
        HostEvent event;
        while (script.Poll(event)) left.push_back(event);
        return left;
    }

    // Counts the pixels in r that differ from paper. The screen must have kFrameWidth pixels to a
    // row and r must lie within it, as nothing is clipped; an empty rectangle gives 0.
    static size_t InkIn(const std::vector<uint32_t>& screen, const PixelRect& r, uint32_t paper) {
        size_t ink = 0;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) ink += screen[static_cast<size_t>(y * kFrameWidth + x)] != paper;
        }
        return ink;
    }

    // The order of these members matters: script, events and dialogs are built on members declared
    // above them, and destruction runs in reverse, so what they refer to outlives them.
    ManualClock clock;
    ScriptedEventSource script{clock};
    StagedEvents events{script};
    MemoryDisplay display;
    FreeTypeFontService fonts;
    WindowDialogs dialogs{display, events, fonts};
    // The screen as it was before a box was shown, for tests to compare with.
    std::vector<uint32_t> picture;
};

// --- Answers ---

using Input = std::function<std::vector<HostEvent>(const DialogLayout&)>;

// The input is a function of the layout because the place to click is known only once the box
// shows. Cases that use keys ignore the argument.
struct MessageCase {
    const char* name;
    DialogButtons buttons;
    Input input;
    DialogResult answer;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump its bytes.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class MessageAnswerTest : public WindowDialogsTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(MessageAnswerTest, TheBoxAnswersTheButtonChosenAndLeavesNoTypedCharacter) {
    const MessageCase& c = GetParam();
    WhenShown(c.input);
    EXPECT_EQ(dialogs.ShowMessage("Kestro", "Go on?", c.buttons, DialogIcon::Question), c.answer);
    // In these scripts the Char stands behind the key press, so a box that closes on the press has
    // to remove it as well. Other events, such as the key's release, may stay.
    for (const HostEvent& left : Remaining()) {
        EXPECT_NE(left.type, HostEventType::Char) << "the answering key's character reached the program";
    }
    EXPECT_FALSE(dialogs.CloseRequested());
}

INSTANTIATE_TEST_SUITE_P(
    Input, MessageAnswerTest,
    testing::Values(
        MessageCase{"EnterTakesTheFirst", DialogButtons::YesNo, [](auto&) { return Press(vk::kReturn, 0x0D); },
                    DialogResult::Yes},
        MessageCase{"EscapeTakesNoOfYesNo", DialogButtons::YesNo, [](auto&) { return Press(vk::kEscape, 0x1B); },
                    DialogResult::No},
        MessageCase{"EscapeTakesCancel", DialogButtons::YesNoCancel,
                    [](auto&) { return Press(vk::kEscape, 0x1B); }, DialogResult::Cancel},
        MessageCase{"EscapeTakesAbortOfAbortRetryIgnore", DialogButtons::AbortRetryIgnore,
                    [](auto&) { return Press(vk::kEscape, 0x1B); }, DialogResult::Abort},
        MessageCase{"MarkedLetterPressesItsButton", DialogButtons::YesNoCancel,
                    [](auto&) { return Press(Letter('N'), 'n'); }, DialogResult::No},
        MessageCase{"OPressesOk", DialogButtons::OkCancel, [](auto&) { return Press(Letter('O'), 'o'); },
                    DialogResult::Ok},
        MessageCase{"AltWithTheLetterPressesToo", DialogButtons::RetryCancel,
                    [](auto&) { return Press(Letter('C'), 0, kModAlt); }, DialogResult::Cancel},
        MessageCase{"ClickOnTheSecond", DialogButtons::YesNo, [](auto& l) { return Click(l.buttons[1]); },
                    DialogResult::No},
        MessageCase{"ClickOnTheThird", DialogButtons::AbortRetryIgnore,
                    [](auto& l) { return Click(l.buttons[2]); }, DialogResult::Ignore},
        MessageCase{"RightMovesTheFocusEnterPressesIt", DialogButtons::YesNo,
                    [](auto&) { return Join({Press(vk::kRight), Press(vk::kReturn, 0x0D)}); }, DialogResult::No},
        MessageCase{"TabWrapsRound", DialogButtons::YesNoCancel,
                    [](auto&) {
                        // With three buttons the focus goes from 0 to 1, 2 and back to 0, so Enter
                        // takes Yes.
                        return Join({Press(vk::kTab, 0x09), Press(vk::kTab, 0x09), Press(vk::kTab, 0x09),
                                     Press(vk::kReturn, 0x0D)});
                    },
                    DialogResult::Yes},
        MessageCase{"ShiftTabAndLeftGoBack", DialogButtons::YesNoCancel,
                    [](auto&) { return Join({Press(vk::kTab, 0x09, kModShift), Press(vk::kLeft), Press(vk::kSpace, ' ')}); },
                    DialogResult::No},
        MessageCase{"AHeldKeyRepeatingDoesNotAnswer", DialogButtons::YesNo,
                    [](auto&) {
                        // If this repeat counted as a press of Enter, the answer would be Yes. The
                        // box has to pass over it and take No from the fresh press of N.
                        HostEvent held = Event(HostEventType::KeyDown);
                        held.virtualKey = vk::kReturn;
                        held.isRepeat = true;
                        return Join({{held}, Press(Letter('N'), 'n')});
                    },
                    DialogResult::No},
        MessageCase{"ReleasedOffTheButtonIsNoPress", DialogButtons::OkCancel,
                    [](auto& l) {
                        const PixelRect ok = l.buttons[0];
                        // The press starts on OK but ends in the corner at 2, 2. Escape then shows
                        // that the box was still open: a press that counted would have answered Ok
                        // before it.
                        return Join({{Mouse(HostEventType::MouseDown, CentreX(ok), CentreY(ok)),
                                      Mouse(HostEventType::MouseMove, 2, 2), Mouse(HostEventType::MouseUp, 2, 2)},
                                     Press(vk::kEscape, 0x1B)});
                    },
                    DialogResult::Cancel},
        MessageCase{"ReleasedOnAButtonNotPressedIsNoPress", DialogButtons::OkCancel,
                    [](auto& l) {
                        const PixelRect ok = l.buttons[0];
                        // The reverse of the case above: the button goes down in the corner and
                        // comes up on OK. Again Cancel proves that the release alone chose
                        // nothing.
                        return Join({{Mouse(HostEventType::MouseDown, 2, 2),
                                      Mouse(HostEventType::MouseUp, CentreX(ok), CentreY(ok))},
                                     Press(vk::kEscape, 0x1B)});
                    },
                    DialogResult::Cancel},
        MessageCase{"TheRightButtonPressesNothing", DialogButtons::OkCancel,
                    [](auto& l) { return Join({Click(l.buttons[0], MouseButton::Right), Press(vk::kEscape, 0x1B)}); },
                    DialogResult::Cancel}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChoiceCase {
    const char* name;
    std::vector<std::string> buttons;
    Input input;
    // The index of the chosen button, or none when the box is closed without a choice.
    std::optional<size_t> answer;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class ChoiceAnswerTest : public WindowDialogsTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceAnswerTest, TheBoxAnswersTheButtonChosenOrNone) {
    const ChoiceCase& c = GetParam();
    WhenShown(c.input);
    EXPECT_EQ(dialogs.ShowChoice("Game Configuration", "Choose one.", c.buttons), c.answer);
    for (const HostEvent& left : Remaining()) EXPECT_NE(left.type, HostEventType::Char);
}

// The ampersand marks the letter behind it, so Q chooses index 0 and P index 1.
const std::vector<std::string> kPresets = {"Best &Quality", "Best &Performance"};

INSTANTIATE_TEST_SUITE_P(
    Input, ChoiceAnswerTest,
    testing::Values(
        ChoiceCase{"EnterTakesTheFirst", kPresets, [](auto&) { return Press(vk::kReturn, 0x0D); }, 0},
        ChoiceCase{"EscapeClosesWithoutOne", kPresets, [](auto&) { return Press(vk::kEscape, 0x1B); },
                   std::nullopt},
        ChoiceCase{"MarkedLetter", kPresets, [](auto&) { return Press(Letter('P'), 'p'); }, 1},
        ChoiceCase{"ClickOnTheSecond", kPresets, [](auto& l) { return Click(l.buttons[1]); }, 1},
        ChoiceCase{"AccentedMarkByItsCharacter", {"&Oui", "&\xC9lan"},
                   [](auto&) { return std::vector<HostEvent>{[] {
                       // Only the character is sent, with no key press, so the match has to come
                       // from the Char event. The label is marked with the capital 0xC9, so the
                       // comparison must ignore case beyond ASCII too.
                       HostEvent typed = Event(HostEventType::Char);
                       typed.character = 0xE9;  // lower-case e acute
                       return typed;
                   }()}; },
                   1},
        ChoiceCase{"DoubledAmpersandMarksNothing", {"A&&B", "&C"},
                   [](auto&) { return Join({Press(Letter('B'), 'b'), Press(Letter('C'), 'c')}); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// No stage is queued, so the call has to return by itself. The one entry in the present log is the
// fixture's own.
TEST_F(WindowDialogsTest, AChoiceWithNoButtonsShowsNothing) {
    EXPECT_EQ(dialogs.ShowChoice("Caption", "Text", {}), std::nullopt);
    EXPECT_EQ(display.PresentLog().size(), 1u);
}

// --- Layout and drawing ---

struct TextCase {
    const char* name;
    std::string text;
    DialogIcon icon;
    // Receives the text as passed and the lines as laid out, so a case can join the lines and see
    // whether wrapping lost something.
    std::function<void(const std::string& text, const std::vector<std::string>& lines)> checkLines;
};

// Makes words such as word0, word37 and word74, whose changing numbers reveal a lost or swapped
// word. The length is a minimum that the last word may overshoot, and it must be above 0, because
// pop_back needs a character to remove.
std::string ManyWords(size_t length) {
    std::string text;
    for (int i = 0; text.size() < length; ++i) text += "word" + std::to_string(i * 37 % 1000) + (i % 9 == 8 ? ". " : " ");
    // Drops the last space, which the joined lines would not have.
    text.pop_back();
    return text;
}

// The separator goes between lines only, so it should be whatever wrapping took out: a space where
// lines break between words, nothing where a single word was split.
std::string Joined(const std::vector<std::string>& lines, const char* between) {
    std::string all;
    for (size_t i = 0; i < lines.size(); ++i) all += (i == 0 ? "" : between) + lines[i];
    return all;
}

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class BoxLayoutTest : public WindowDialogsTest, public testing::WithParamInterface<TextCase> {};

TEST_P(BoxLayoutTest, TheBoxAndAllItDrawsLieInsideTheFrame) {
    const TextCase& c = GetParam();
    std::vector<uint32_t> shown;
    // Queued ahead of the Escape, so the copy is made while the box is on the screen.
    events.Then([&] { shown = display.Presented(); });
    WhenShown([](auto&) { return Press(vk::kEscape, 0x1B); });
    dialogs.ShowMessage("A caption", c.text, DialogButtons::YesNoCancel, c.icon);
    const DialogLayout& layout = dialogs.LastLayout();
    // The copy starts out empty, so this also proves that the stage ran, and it makes the indexing
    // below valid.
    ASSERT_EQ(shown.size(), picture.size());

    EXPECT_TRUE(Inside(layout.box, PixelRect{0, 0, kFrameWidth, kFrameHeight}));
    EXPECT_GT(layout.box.Width(), 0);
    // An empty part passes, since a box shown without an icon need not set aside a place for one.
    for (const PixelRect& part : {layout.title, layout.text, layout.icon}) EXPECT_TRUE(part.IsEmpty() || Inside(part, layout.box));
    ASSERT_EQ(layout.buttons.size(), 3u);

    // Everything that changed on the screen lies in the box.
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            const size_t at = static_cast<size_t>(y * kFrameWidth + x);
            if (shown[at] == picture[at]) continue;
            // Asserts rather than expects, so that a stray area stops the test at its first pixel
            // instead of reporting thousands.
            ASSERT_TRUE(x >= layout.box.left && x < layout.box.right && y >= layout.box.top && y < layout.box.bottom)
                << "changed at " << x << "," << y;
        }
    }
    // The text, the caption, the icon and every button's label are drawn in
    // their own rectangles: the first and last lines have ink.
    const int32_t lineHeight = layout.text.Height() / static_cast<int32_t>(layout.lines.size());
    // The text rectangle is taken as lines of equal height, so its top and bottom strips are the
    // first and last line. A strip without ink would mean a line that was lost or cut off.
    EXPECT_GT(InkIn(shown, {layout.text.left, layout.text.top, layout.text.right, layout.text.top + lineHeight}, kBoxFace), 0u);
    EXPECT_GT(InkIn(shown, {layout.text.left, layout.text.bottom - lineHeight, layout.text.right, layout.text.bottom}, kBoxFace),
              0u);
    // The title has a paper colour of its own. Measured against the box's face, its plain
    // background would count as ink and the check would prove nothing.
    EXPECT_GT(InkIn(shown, layout.title, 0x0A246A), 0u);
    if (c.icon != DialogIcon::None) {
        EXPECT_GT(InkIn(shown, layout.icon, kBoxFace), 0u);
    }
    for (const PixelRect& button : layout.buttons) {
        // Leaves out 6 pixels on each side, so that the button's edges are not taken for its
        // label.
        const PixelRect label{button.left + 6, button.top + 6, button.right - 6, button.bottom - 6};
        EXPECT_GT(InkIn(shown, label, kBoxFace), 0u);
        EXPECT_TRUE(Inside(button, layout.box));
    }
    c.checkLines(c.text, layout.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BoxLayoutTest,
    testing::Values(
        TextCase{"SixHundredCharacters", ManyWords(600), DialogIcon::Information,
                 [](const std::string& text, const std::vector<std::string>& lines) {
                     EXPECT_GT(lines.size(), 3u);
                     // Lines break at the spaces, and a break takes the place of one space, so
                     // joining with a space must give back the exact text.
                     EXPECT_EQ(Joined(lines, " "), text) << "wrapping lost or changed words";
                 }},
        TextCase{"AWordOfTwoHundredCharacters", std::string(200, 'W'), DialogIcon::Warning,
                 [](const std::string& text, const std::vector<std::string>& lines) {
                     EXPECT_GT(lines.size(), 3u);
                     // One word without spaces has to be split between characters, with no hyphen
                     // or other mark added, so the lines join to the text directly.
                     EXPECT_EQ(Joined(lines, ""), text);
                 }},
        TextCase{"LineBreaksKeptAndAccentsDrawn", "Premi\xE8re ligne\r\nDeuxi\xE8me\n\nQuatri\xE8me", DialogIcon::Error,
                 [](const std::string&, const std::vector<std::string>& lines) {
                     // Three breaks make four lines: the pair \r\n counts as one break, and the
                     // two \n in a row leave an empty line between them.
                     EXPECT_EQ(lines, (std::vector<std::string>{"Premi\xE8re ligne", "Deuxi\xE8me", "", "Quatri\xE8me"}));
                 }},
        TextCase{"MoreLinesThanFitEndInAnEllipsis",
                 [] {
                     std::string text;
                     for (int i = 0; i < 80; ++i) text += "Line " + std::to_string(i) + "\n";
                     return text;
                 }(),
                 DialogIcon::None,
                 [](const std::string&, const std::vector<std::string>& lines) {
                     ASSERT_FALSE(lines.empty());
                     // Fewer lines than the 80 given shows that the layout dropped some to stay
                     // within the frame.
                     EXPECT_LT(lines.size(), 80u);
                     EXPECT_EQ(lines.front(), "Line 0");
                     // 0x85 is the ellipsis in Windows-1252, a single byte, so looking at the last
                     // character is enough.
                     EXPECT_EQ(lines.back().back(), '\x85');
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- What the box leaves behind ---

class FrameRestoreTest : public WindowDialogsTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(FrameRestoreTest, ThePictureComesBackExactlyAndLooksTheSameAroundTheBox) {
    const uint32_t tint = GetParam();
    // The tint and the hidden pointer are set before the copies are taken, so the box has to bring
    // back this state and not the display's defaults.
    display.SetTint(tint);
    display.ShowCursor(false);
    // Frame and screen are kept separately, because a box could restore one and leave the other
    // changed.
    const std::vector<uint32_t> frameBefore = FramePixels();
    const std::vector<uint32_t> screenBefore = display.Presented();
    std::vector<uint32_t> shown;
    bool pointerShown = false;
    events.Then([&] {
        shown = display.Presented();
        pointerShown = display.IsCursorVisible();
    });
    WhenShown([](auto& l) { return Click(l.buttons[0]); });
    EXPECT_EQ(dialogs.ShowMessage("Kestro", "The disc could not be read.", DialogButtons::Ok, DialogIcon::Error),
              DialogResult::Ok);

    const PixelRect box = dialogs.LastLayout().box;
    size_t changedInside = 0;
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            const size_t at = static_cast<size_t>(y * kFrameWidth + x);
            const bool inBox = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            if (inBox) {
                changedInside += shown[at] != screenBefore[at];
            } else {
                ASSERT_EQ(shown[at], screenBefore[at]) << "around the box at " << x << "," << y;
            }
        }
    }
    // Guards against a box that drew nothing or merely an outline: a box of 300 by 100 pixels
    // needs more than 15000 changed ones.
    EXPECT_GT(changedInside, static_cast<size_t>(box.Width() * box.Height() / 2));
    // The box itself is never dimmed by the tint.
    EXPECT_EQ(shown[static_cast<size_t>(CentreY(box) * kFrameWidth + box.left)], 0xFFFFFFu);
    EXPECT_TRUE(pointerShown);

    EXPECT_EQ(FramePixels(), frameBefore);
    EXPECT_EQ(display.Presented(), screenBefore);
    EXPECT_EQ(display.Tint(), tint);
    EXPECT_FALSE(display.IsCursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Tints, FrameRestoreTest, testing::Values(kNoTint, 0x806040u),
                         [](const auto& info) { return info.param == kNoTint ? "Untinted" : "Tinted"; });

struct CloseCase {
    const char* name;
    HostEventType request;
    std::optional<DialogButtons> buttons;  // none: a choice
    int answer;                            // a DialogResult, or for a choice its index; -1 for none
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class CloseRequestTest : public WindowDialogsTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequestTest, ARequestToEndAnswersTheEscapeButtonAndStillReachesTheProgram) {
    const CloseCase& c = GetParam();
    // Puts both kinds of box behind one call with an int for an answer, so the same steps serve
    // all the cases. -1 cannot be mistaken for an index.
    auto ask = [&]() -> int {
        if (c.buttons.has_value()) return static_cast<int>(dialogs.ShowMessage("Kestro", "Save first?", *c.buttons, DialogIcon::Question));
        const std::optional<size_t> chosen = dialogs.ShowChoice("Game Configuration", "Choose.", kPresets);
        return chosen.has_value() ? static_cast<int>(*chosen) : -1;
    };
    // The move behind the request is a marker: it shows later whether the request kept its place
    // in front or was put back at the end.
    WhenShown([&](auto&) { return std::vector<HostEvent>{Event(c.request), Event(HostEventType::MouseMove)}; });
    EXPECT_EQ(ask(), c.answer);
    EXPECT_TRUE(dialogs.CloseRequested());
    EXPECT_EQ(display.Presented(), picture);

    // While the program has not taken the request, another box answers at
    // once and draws nothing.
    const size_t presents = display.PresentLog().size();
    // No new input is queued for this call; the request still waiting in the script has to answer
    // it.
    EXPECT_EQ(ask(), c.answer);
    EXPECT_EQ(display.PresentLog().size(), presents);

    HostEvent next;
    // Takes the request out of the script, which is what allows the next box to ask again.
    ASSERT_TRUE(script.Poll(next));
    EXPECT_EQ(next.type, c.request) << "the request was lost";
    ASSERT_TRUE(script.Poll(next));
    EXPECT_EQ(next.type, HostEventType::MouseMove) << "what came after it kept its place";

    // Once it was taken, boxes ask again.
    WhenShown([](auto&) { return Press(vk::kReturn, 0x0D); });
    // Enter takes the first button: Ok for OkCancel, Yes for the other two sets, and index 0 for a
    // choice.
    EXPECT_EQ(ask(), c.buttons.has_value() ? static_cast<int>(c.buttons == DialogButtons::OkCancel ? DialogResult::Ok
                                                                                                  : DialogResult::Yes)
                                           : 0);
    // The flag has to fall again once a box has been answered in the ordinary way.
    EXPECT_FALSE(dialogs.CloseRequested());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CloseRequestTest,
    testing::Values(CloseCase{"CloseOfYesNo", HostEventType::Close, DialogButtons::YesNo, static_cast<int>(DialogResult::No)},
                    CloseCase{"CloseOfOkCancel", HostEventType::Close, DialogButtons::OkCancel,
                              static_cast<int>(DialogResult::Cancel)},
                    CloseCase{"QuitOfYesNoCancel", HostEventType::Quit, DialogButtons::YesNoCancel,
                              static_cast<int>(DialogResult::Cancel)},
                    CloseCase{"CloseOfAChoice", HostEventType::Close, std::nullopt, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Without fonts ---

class NoFonts : public FontService {
public:
    int32_t LogPixelsY() const override { return 96; }
    int AddFontFile(const std::filesystem::path&) override { return 0; }
    bool RemoveFontFile(const std::filesystem::path&) override { return false; }
    // With null from this and from CreateStockFont, the dialogs have nothing to draw text with,
    // which is the condition the next test needs.
    std::unique_ptr<FontHandle> CreateFont(const FontRequest&) override { return nullptr; }
    std::unique_ptr<FontHandle> CreateStockFont(StockFont) override { return nullptr; }
    std::string QuickDrawFontName(int16_t) override { return {}; }
};

TEST_F(WindowDialogsTest, WithNoFontTheMessageGoesToStandardErrorAsOneLineAndTheFirstButtonIsTaken) {
    NoFonts none;
    // Shares the fixture's display and events, so the present log shows whether it drew, and a
    // wait for input would end in the failure that StagedEvents records.
    WindowDialogs bare(display, events, none);
    // One capture spans both calls, so the expected text also fixes their order and that each
    // writes a single line.
    testing::internal::CaptureStderr();
    const DialogResult result = bare.ShowMessage("Kestro", "Insert disc 2\r\nin the drive.", DialogButtons::AbortRetryIgnore,
                                                 DialogIcon::Warning);
    const std::optional<size_t> chosen = bare.ShowChoice("Game Configuration", "Choose:\nnow", kPresets);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kestro: Kestro: Insert disc 2 in the drive.\nkestro: Game Configuration: Choose: now\n");
    EXPECT_EQ(result, DialogResult::Abort);
    EXPECT_EQ(chosen, size_t{0});
    EXPECT_EQ(display.PresentLog().size(), 1u);
}

// The pair \r\n gives one space, as a lone \r or \n does. An empty caption takes its colon and
// space away with it.
TEST(DialogMessageLineTest, LineBreaksBecomeSpacesAndTextBecomesUtf8) {
    const struct {
        const char* caption;
        const char* text;
        const char* line;
    } cases[] = {
        {"Kestro", "a\r\nb\rc\nd", "kestro: Kestro: a b c d"},
        {"", "no caption", "kestro: no caption"},
        {"Caf\xE9", "\x93quoted\x94", "kestro: Caf\xC3\xA9: \xE2\x80\x9Cquoted\xE2\x80\x9D"},
    };
    for (const auto& c : cases) EXPECT_EQ(DialogMessageLine(c.caption, c.text), c.line) << c.text;
}

TEST(ButtonLabelTest, TheMarkedCharacterIsTheKeyAndTheMarksAreNotShown) {
    // Ampersands are read from the left: in "&&&x" the first two give a shown ampersand and the
    // third marks the x. Where two letters are marked the first one counts, though both marks
    // vanish, and an ampersand at the very end is dropped.
    const struct {
        const char* text;
        const char* shown;
        // An index into the shown text, not the source. In "Best &Quality" the Q moves from 6 to 5
        // once the mark is gone.
        std::optional<size_t> marked;
        // The marked character as a capital in Windows-1252, so 0xE9 gives 0xC9; 0 when nothing is
        // marked.
        uint8_t key;
    } cases[] = {
        {"&Yes", "Yes", 0, 'Y'},
        {"Best &Quality", "Best Quality", 5, 'Q'},
        {"A&&B", "A&B", std::nullopt, 0},
        {"&&&x", "&x", 1, 'X'},
        {"Two &marks &here", "Two marks here", 4, 'M'},
        {"Trailing&", "Trailing", std::nullopt, 0},
        {"&\xE9lan", "\xE9lan", 0, 0xC9},
    };
    for (const auto& c : cases) {
        const ButtonLabel label = ButtonLabel::Parse(c.text);
        // The source text is added to the message because all rows share one test and a failure
        // would not name its row.
        EXPECT_EQ(label.shown, c.shown) << c.text;
        EXPECT_EQ(label.marked, c.marked) << c.text;
        EXPECT_EQ(label.key, c.key) << c.text;
    }
}

}  // namespace KESTRO_UNITY_ID
}  // namespace kestro::host
