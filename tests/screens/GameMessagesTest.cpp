// The game's message boxes: what the player is shown (text, caption, buttons,
// icon) and what the box answers, the pointer around each box, and numbered
// library texts, formatted only where their conversions fit the arguments.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/MessageBox.h"
#include "host/headless/HeadlessMachine.h"
#include "platform/Cursor.h"
#include "platform/PlatformHost.h"
#include "screens/GameMessages.h"
#include "tests/core/FakeCoreEnvironment.h"

namespace KESTRO_UNITY_ID {

using kestro::host::DialogButtons;
using kestro::host::DialogIcon;
using kestro::host::DialogResult;
using kestro::host::HeadlessMachine;

// A null text becomes a visible marker, since building a std::string from a null pointer is
// undefined. The marker also keeps null apart from empty: the MissingText case expects "", so a
// null text would fail there. The result is a copy and outlives a temporary argument.
std::string TextOf(const String& s) { return s.Text() != nullptr ? s.Text() : "<no text>"; }

// The pointer as the player saw it while a box was open.
struct Pointer {
    uintptr_t fCursor;
    bool fShown;
};

// Answers boxes through the scripted dialogs and notes the pointer at each.
class WatchingDialogs : public kestro::host::Dialogs {
public:
    // Keeps only references, so the answering dialogs and the machine must outlive this object.
    WatchingDialogs(kestro::host::Dialogs& answers, HeadlessMachine& machine) : fAnswers(answers), fMachine(machine) {}

    // The pointer is noted before the call is passed on, so each entry holds the state the box
    // opened with, whatever the answering side does. One entry is added per box, which is what
    // lets the fixture count them.
    DialogResult ShowMessage(std::string_view caption, std::string_view text, DialogButtons buttons,
                             DialogIcon icon) override {
        fPointers.push_back({fMachine.Cursors().CurrentCursor(), CursorShown()});
        return fAnswers.ShowMessage(caption, text, buttons, icon);
    }

    std::vector<Pointer> fPointers;

private:
    kestro::host::Dialogs& fAnswers;
    HeadlessMachine& fMachine;
};

// Puts the watcher between the code under test and the scripted dialogs: a box opened through
// Dialogs() reaches fWatch first, then the scripted answers, whose queue and log the tests still
// reach through Scripted().
class WatchedEnvironment : public FakeCoreEnvironment {
public:
    // The qualified call is needed. An unqualified Dialogs() would pick the override below and
    // hand the watcher a reference to itself, so ShowMessage would call itself without end.
    WatchedEnvironment() : fWatch(FakeCoreEnvironment::Dialogs(), fMachine) {}
    kestro::host::Dialogs& Dialogs() override { return fWatch; }

    // Declared before fWatch, so it is built before the watcher that refers to it and destroyed
    // after it.
    HeadlessMachine fMachine;
    WatchingDialogs fWatch;
};

// A headless machine that has the game's cursor, with the game's own pointer
// shown and the system pointer hidden, as while the game runs.
class GameMessageTest : public testing::Test {
protected:
    // The pointer in place before a box opens. The tests expect kGameCursor afterwards and not
    // this handle: the game's cursor is set anew, the earlier pointer is not restored.
    static constexpr uintptr_t kGamePointer = 0x55;
    static constexpr uintptr_t kArrow = HeadlessMachine::kStandardCursorBase;
    static constexpr uintptr_t kGameCursor = HeadlessMachine::kProgramCursorBase + kGameCursorId;

    // fEnvironment is declared before fPrevious, so its machine already exists when its address
    // goes into the host here. The host that was installed before is kept for the destructor.
    GameMessageTest() : fPrevious(SetPlatformHost(PlatformHost{nullptr, &fEnvironment.fMachine, nullptr})) {
        fEnvironment.fMachine.AddProgramCursor(kGameCursorId);
        Cursor(kGamePointer, 0).Show();
        // Hidden on purpose: with the pointer already visible, the checks that it shows during and
        // after a box would prove nothing.
        ShowMouseCursor(false);
    }
    // Undoes the hiding while this machine is still the host, then puts the earlier host back.
    // Both happen before fEnvironment is destroyed, so the installed host does not keep a pointer
    // to a dead machine.
    ~GameMessageTest() override {
        ShowMouseCursor(true);
        SetPlatformHost(fPrevious);
    }

    const std::vector<kestro::host::ScriptedDialogs::Shown>& Shown() { return fEnvironment.Scripted().Log(); }
    uintptr_t CurrentCursor() { return fEnvironment.fMachine.Cursors().CurrentCursor(); }

    // Each box showed the arrow with the pointer visible, and the game's
    // cursor came back visible afterwards.
    void ExpectArrowDuringAndGameCursorAfter(size_t boxes) {
        // Without the count, a test that opened no box would pass the loop untested. A failed
        // ASSERT returns from this helper only and the calling test goes on, so the helper is best
        // called last.
        ASSERT_EQ(fEnvironment.fWatch.fPointers.size(), boxes);
        for (const Pointer& pointer : fEnvironment.fWatch.fPointers) {
            EXPECT_EQ(pointer.fCursor, kArrow);
            EXPECT_TRUE(pointer.fShown);
        }
        EXPECT_EQ(CurrentCursor(), kGameCursor);
        EXPECT_TRUE(CursorShown());
    }

    WatchedEnvironment fEnvironment;
    PlatformHost fPrevious;
};

// One call of ShowGameMessage: the MB_ flags passed in, the answer queued for the box, and the
// buttons and icon the flags must turn into.
struct MessageCase {
    const char* fName;
    uint32_t fFlags;
    DialogResult fAnswer;
    DialogButtons fButtons;
    DialogIcon fIcon;
};

class ShowGameMessageTest : public GameMessageTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(ShowGameMessageTest, ShowsTheTextUnderTheApplicationsNameWithTheCallersFlags) {
    const MessageCase& c = GetParam();
    fEnvironment.SetApplicationName("Kestro");
    // Queued before the call, because the box is answered while ShowGameMessage is still running.
    fEnvironment.Scripted().QueueAnswer(c.fAnswer);
    // The answer comes back as the number of the DialogResult, so Cancel in the RetryCancel case
    // must return that enumerator's value.
    EXPECT_EQ(ShowGameMessage(SafeString("Disc two is needed."), c.fFlags), static_cast<int>(c.fAnswer));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, "Disc two is needed.");
    EXPECT_EQ(Shown()[0].caption, "Kestro");
    EXPECT_EQ(Shown()[0].buttons, c.fButtons);
    EXPECT_EQ(Shown()[0].icon, c.fIcon);
    ExpectArrowDuringAndGameCursorAfter(1);
}

// MB_ICONERROR alone still gives an Ok button, since MB_OK is zero. MB_SYSTEMMODAL leaves no trace
// in the expected buttons or icon.
INSTANTIATE_TEST_SUITE_P(
    Screens, ShowGameMessageTest,
    testing::Values(MessageCase{"Plain", MB_OK, DialogResult::Ok, DialogButtons::Ok, DialogIcon::None},
                    MessageCase{"Error", MB_ICONERROR, DialogResult::Ok, DialogButtons::Ok, DialogIcon::Error},
                    MessageCase{"SystemModalWarning", MB_SYSTEMMODAL | MB_ICONWARNING, DialogResult::Ok,
                                DialogButtons::Ok, DialogIcon::Warning},
                    MessageCase{"RetryCancel", MB_RETRYCANCEL, DialogResult::Cancel, DialogButtons::RetryCancel,
                                DialogIcon::None}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.fName); });

struct QuestionCase {
    const char* fName;
    const char* fQuestion;
    DialogResult fAnswer;
    const char* fShown;
    bool fYes;
};

class AskGameQuestionTest : public GameMessageTest, public testing::WithParamInterface<QuestionCase> {};

TEST_P(AskGameQuestionTest, AsksWithOneMoreQuestionMarkAndAnswersYes) {
    const QuestionCase& c = GetParam();
    fEnvironment.Scripted().QueueAnswer(c.fAnswer);
    EXPECT_EQ(AskGameQuestion(SafeString(c.fQuestion)), c.fYes);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, c.fShown);
    EXPECT_EQ(Shown()[0].buttons, DialogButtons::YesNo);
    EXPECT_EQ(Shown()[0].icon, DialogIcon::Question);
    ExpectArrowDuringAndGameCursorAfter(1);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, AskGameQuestionTest,
    testing::Values(QuestionCase{"Yes", "Switch to 640 by 480", DialogResult::Yes, "Switch to 640 by 480?", true},
                    QuestionCase{"No", "Switch to 640 by 480", DialogResult::No, "Switch to 640 by 480?", false},
                    QuestionCase{"AlreadyAsked", "Quit?", DialogResult::Yes, "Quit??", true},
                    QuestionCase{"Empty", "", DialogResult::No, "?", false}),
    [](const testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.fName); });

// The cursor object the application installs is the one set; the previous
// one comes back when it is taken out again.
TEST_F(GameMessageTest, TheInstalledCursorIsTheOneSet) {
    Cursor application;
    Cursor* previous = InstallGameMessageCursor(&application);
    ShowGameMessage(SafeString("x"), MB_OK);
    // The box stored the game's cursor in the installed object itself, which started out default
    // constructed.
    EXPECT_EQ(application.Handle(), kGameCursor);
    // Getting the same address back shows that the box left the installation alone. The local
    // object must also be taken out before it goes out of scope, as only its address was
    // installed.
    EXPECT_EQ(InstallGameMessageCursor(previous), &application);
    ExpectArrowDuringAndGameCursorAfter(1);
}

// Without the game's cursor resource the arrow stays, still visible.
TEST_F(GameMessageTest, WithoutTheGameCursorTheArrowStays) {
    // No program cursor is added to this machine, so the game's cursor cannot be found on it.
    HeadlessMachine bare;
    const PlatformHost game = SetPlatformHost(PlatformHost{nullptr, &bare, nullptr});
    // Sets a pointer on the new machine first, so that an arrow found afterwards was put there by
    // the box.
    Cursor(kGamePointer, 0).Show();
    ShowGameMessage(SafeString("x"), MB_OK);
    EXPECT_EQ(bare.Cursors().CurrentCursor(), kArrow);
    EXPECT_TRUE(CursorShown());
    // The fixture's host has to return before bare is destroyed. The checks above are EXPECTs,
    // which do not leave the test early, so this line is reached even when they fail.
    SetPlatformHost(game);
}

#ifdef KESTRO_SCREENS_FIXTURE_DIR
// fixtures/messages.rc: 15 "Kestro could not open %s.", 17 "Please insert disc
// %d.", 20 "Kestro needs %d KB free on %s.", 21 "Loading %s", 22 "%d%% done".
struct TextCase {
    const char* fName;
    // A function instead of stored arguments, because the cases differ in the number and types of
    // what they pass to GameMessageText.
    std::function<SafeString(const ResourceModule&)> fText;
    const char* fExpected;
};

// Messages.dll, from the fixture, installed and loaded.
class NumberedMessageFixture : public GameMessageTest {
protected:
    // The library is installed first so that Load can find it by name. A failed ASSERT here keeps
    // the test body from running with no texts loaded.
    void SetUp() override {
        ASSERT_TRUE(fEnvironment.Install(std::filesystem::path(KESTRO_SCREENS_FIXTURE_DIR) / "messages.dll",
                                         "Messages.dll"));
        ASSERT_TRUE(fStrings.Load("Messages.dll"));
    }

    // A member of the derived fixture, so it is destroyed before the base destructor swaps the
    // host and before the environment goes.
    ResourceModule fStrings;
};

class NumberedMessageTest : public NumberedMessageFixture, public testing::WithParamInterface<TextCase> {};

TEST_P(NumberedMessageTest, LibraryTextsAreFormattedOnlyWhereTheArgumentsFit) {
    const TextCase& c = GetParam();
    EXPECT_EQ(TextOf(c.fText(fStrings)), c.fExpected);
}

// Formatting is all or nothing. Text 20 wants a number and then a string: 375 with a folder fits,
// while 375 alone or the two swapped return the text with both conversions untouched, not half
// filled in. Number 99 is not in the library and gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Screens, NumberedMessageTest,
    testing::Values(
        TextCase{"FileName", [](const ResourceModule& m) { return GameMessageText(m, 15, "Kestro.hdb"); },
                 "Kestro could not open Kestro.hdb."},
        TextCase{"NumberAndFolder",
                 [](const ResourceModule& m) { return GameMessageText(m, 20, 375, SafeString("C:\\Games\\")); },
                 "Kestro needs 375 KB free on C:\\Games\\."},
        TextCase{"DiscNumber", [](const ResourceModule& m) { return GameMessageText(m, 17, 2); },
                 "Please insert disc 2."},
        TextCase{"LiteralPercent", [](const ResourceModule& m) { return GameMessageText(m, 22, 50); }, "50% done"},
        // A number where the text wants a string is never read as one.
        TextCase{"NumberForAString", [](const ResourceModule& m) { return GameMessageText(m, 15, 17); },
                 "Kestro could not open %s."},
        TextCase{"StringForANumber", [](const ResourceModule& m) { return GameMessageText(m, 17, "two"); },
                 "Please insert disc %d."},
        TextCase{"ArgumentMissing", [](const ResourceModule& m) { return GameMessageText(m, 20, 375); },
                 "Kestro needs %d KB free on %s."},
        TextCase{"ArgumentsSwapped", [](const ResourceModule& m) { return GameMessageText(m, 20, "C:\\", 375); },
                 "Kestro needs %d KB free on %s."},
        TextCase{"NoArguments", [](const ResourceModule& m) { return GameMessageText(m, 21); }, "Loading %s"},
        TextCase{"MissingText", [](const ResourceModule& m) { return GameMessageText(m, 99, "x"); }, ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.fName); });

// Joins both halves: text 15 is formatted with the file name, then shown through the same box
// path, so the pointer rules must hold here too.
TEST_F(NumberedMessageFixture, ShowsTheFormattedText) {
    ShowNumberedMessage(fStrings, 15, MB_OK, "Temp.gam");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, "Kestro could not open Temp.gam.");
    ExpectArrowDuringAndGameCursorAfter(1);
}
#endif

}  // namespace
