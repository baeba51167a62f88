/*
 * Checks the mapping from Win32-style message box flags to the host's dialog buttons and icon, and
 * the helpers that show a box or ask a yes/no question. The flag tests call plain functions and
 * need no environment. The others first create a FakeCoreEnvironment, whose scripted dialog takes
 * the place of a real one: a test may queue answers, calls a helper, then reads the log of what
 * was shown. Answers must be queued before the call that consumes them, and they are used in the
 * order they were queued.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/MessageBox.h"
#include "tests/core/FakeCoreEnvironment.h"

namespace KESTRO_UNITY_ID {

using kestro::host::DialogButtons;
using kestro::host::DialogIcon;
using kestro::host::DialogResult;

struct FlagsCase {
    // Becomes the suffix of the generated test name, so it must be unique within the suite and
    // contain only letters, digits and underscores.
    const char* name;
    uint32_t flags;
    DialogButtons buttons;
    DialogIcon icon;
};

class MessageBoxFlagsTest : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(MessageBoxFlagsTest, MapsButtonsAndIcon) {
    EXPECT_EQ(MessageBoxButtons(GetParam().flags), GetParam().buttons);
    EXPECT_EQ(MessageBoxIcon(GetParam().flags), GetParam().icon);
}

// The buttons and the icon come from separate parts of the flags, so a row can combine one of
// each. A value without a match falls back instead of failing: 0x6 gives an Ok button and 0x50
// gives no icon. The last row adds modality and 0x100 to show that those bits disturb neither
// result.
INSTANTIATE_TEST_SUITE_P(
    Flags, MessageBoxFlagsTest,
    ::testing::Values(
        FlagsCase{"Ok", MB_OK, DialogButtons::Ok, DialogIcon::None},
        FlagsCase{"OkCancel", MB_OKCANCEL, DialogButtons::OkCancel, DialogIcon::None},
        FlagsCase{"AbortRetryIgnore", MB_ABORTRETRYIGNORE, DialogButtons::AbortRetryIgnore, DialogIcon::None},
        FlagsCase{"YesNoCancel", MB_YESNOCANCEL, DialogButtons::YesNoCancel, DialogIcon::None},
        FlagsCase{"YesNo", MB_YESNO, DialogButtons::YesNo, DialogIcon::None},
        FlagsCase{"RetryCancel", MB_RETRYCANCEL, DialogButtons::RetryCancel, DialogIcon::None},
        FlagsCase{"UnknownButtonsShowOk", 0x6, DialogButtons::Ok, DialogIcon::None},
        FlagsCase{"Error", MB_ICONERROR, DialogButtons::Ok, DialogIcon::Error},
        FlagsCase{"Question", MB_ICONQUESTION | MB_YESNO, DialogButtons::YesNo, DialogIcon::Question},
        FlagsCase{"Warning", MB_ICONWARNING | MB_OKCANCEL, DialogButtons::OkCancel, DialogIcon::Warning},
        FlagsCase{"Information", MB_ICONINFORMATION, DialogButtons::Ok, DialogIcon::Information},
        FlagsCase{"UnknownIcon", 0x50, DialogButtons::Ok, DialogIcon::None},
        FlagsCase{"ModalityAndDefaultButtonIgnored",
                  MB_TASKMODAL | MB_SYSTEMMODAL | 0x100 | MB_ICONWARNING | MB_RETRYCANCEL,
                  DialogButtons::RetryCancel, DialogIcon::Warning}),
    [](const ::testing::TestParamInfo<FlagsCase>& info) { return std::string(info.param.name); });

TEST(MessageBoxTest, BoxWithoutOwnerIsSystemModal) {
    // Without an owner the system-modal bit is added: 0x20 | 0x4 is 0x24 and becomes 0x1024. With
    // an owner the flags pass through unchanged.
    EXPECT_EQ(MessageBoxFlags(MB_ICONQUESTION | MB_YESNO, false), 0x1024u);
    EXPECT_EQ(MessageBoxFlags(MB_ICONQUESTION | MB_YESNO, true), 0x24u);
    // The bit is combined with OR, so flags that already carry it stay the same; adding it
    // arithmetically would spill into the next bit.
    EXPECT_EQ(MessageBoxFlags(MB_SYSTEMMODAL, false), MB_SYSTEMMODAL);
}

TEST(MessageBoxTest, ShowsTextAndCaptionAndReturnsTheButtonNumber) {
    FakeCoreEnvironment environment;
    // Cancel differs from the Ok and Yes answers that the tests below get with an empty queue, so
    // IDCANCEL proves that the queued answer was translated.
    environment.Scripted().QueueAnswer(DialogResult::Cancel);
    EXPECT_EQ(ShowMessageBox("Disc not found", "Setup", MB_RETRYCANCEL | MB_ICONERROR), IDCANCEL);

    // ASSERT rather than EXPECT, because the next line indexes the log and must not run when it is
    // empty.
    ASSERT_EQ(environment.Scripted().Log().size(), 1u);
    const auto& shown = environment.Scripted().Log()[0];
    EXPECT_EQ(shown.caption, "Setup");
    EXPECT_EQ(shown.text, "Disc not found");
    EXPECT_EQ(shown.buttons, DialogButtons::RetryCancel);
    EXPECT_EQ(shown.icon, DialogIcon::Error);
}

TEST(MessageBoxTest, TextsWithoutTextShowAsEmpty) {
    FakeCoreEnvironment environment;
    // Nothing is queued here, and the scripted dialog still answers an Ok box with Ok.
    EXPECT_EQ(ShowMessageBox(String(), String(), MB_OK), IDOK);
    ASSERT_EQ(environment.Scripted().Log().size(), 1u);
    EXPECT_EQ(environment.Scripted().Log()[0].caption, "");
    EXPECT_EQ(environment.Scripted().Log()[0].text, "");
}

TEST(MessageBoxTest, AppMessageBoxHasTheApplicationsNameAsCaption) {
    FakeCoreEnvironment environment;
    environment.SetApplicationName("Kestro Test");
    environment.SetApplicationClassName("KestroClass");
    EXPECT_EQ(std::string(ApplicationName().Text()), "Kestro Test");
    EXPECT_EQ(std::string(ApplicationClassName().Text()), "KestroClass");

    environment.Scripted().QueueAnswer(DialogResult::No);
    // No caption is passed; the one logged below must be the application's name and not its class
    // name, which is why the two are set to different strings.
    EXPECT_EQ(ShowAppMessageBox("Save?", MB_YESNO), IDNO);
    ASSERT_EQ(environment.Scripted().Log().size(), 1u);
    EXPECT_EQ(environment.Scripted().Log()[0].caption, "Kestro Test");
}

struct QuestionCase {
    const char* name;
    const char* text;  // null: a string without text
    const char* shown;
};

class AskYesNoTest : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(AskYesNoTest, AppendsExactlyOneQuestionMark) {
    FakeCoreEnvironment environment;
    const String text(GetParam().text);
    // No answer is queued, so both calls rely on the scripted dialog answering a yes/no box with
    // Yes.
    EXPECT_TRUE(AskYesNo(text));
    EXPECT_TRUE(AskYesNoTaskModal(text));
    for (const auto& shown : environment.Scripted().Log()) {
        EXPECT_EQ(shown.text, GetParam().shown);
        EXPECT_EQ(shown.caption, "Kestro");
        EXPECT_EQ(shown.buttons, DialogButtons::YesNo);
        EXPECT_EQ(shown.icon, DialogIcon::Question);
    }
    // Also guards the loop above, which would pass without checking anything if the log were
    // empty.
    EXPECT_EQ(environment.Scripted().Log().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Questions, AskYesNoTest,
                         ::testing::Values(QuestionCase{"Plain", "Quit", "Quit?"},
                                           QuestionCase{"EndsInQuestionMark", "Quit?", "Quit??"},
                                           QuestionCase{"Empty", "", "?"},
                                           QuestionCase{"NoText", nullptr, "?"}),
                         [](const ::testing::TestParamInfo<QuestionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(MessageBoxTest, AskYesNoIsTrueOnlyForYes) {
    FakeCoreEnvironment environment;
    // One answer for each of the four calls below, in call order. Cancel is included because a
    // result other than Yes has to count as false, not just No.
    environment.Scripted().QueueAnswer(DialogResult::No);
    environment.Scripted().QueueAnswer(DialogResult::Yes);
    environment.Scripted().QueueAnswer(DialogResult::Cancel);
    environment.Scripted().QueueAnswer(DialogResult::No);
    EXPECT_FALSE(AskYesNo("Restart", "Own caption"));
    EXPECT_TRUE(AskYesNoTaskModal("Restart", "Own caption"));
    EXPECT_FALSE(AskYesNo("Restart"));
    EXPECT_FALSE(AskYesNoTaskModal("Restart"));

    const auto& log = environment.Scripted().Log();
    ASSERT_EQ(log.size(), 4u);
    // A caption given as second argument replaces the default "Kestro", which returns when the
    // argument is left out.
    EXPECT_EQ(log[0].caption, "Own caption");
    EXPECT_EQ(log[1].caption, "Own caption");
    EXPECT_EQ(log[2].caption, "Kestro");
}

}  // namespace
