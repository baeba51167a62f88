// The program's English message library, as the build writes it: every
// numbered message the program shows has a text, so that no box comes up
// empty, and a message asked as a question leaves its "?" to the box, which
// adds one.

#include <gtest/gtest.h>

#include <memory>

#include "host/ResourceLibrary.h"
#include "runtime/GameControl.h"
#include "screens/MessageNumbers.h"

namespace KESTRO_UNITY_ID {

// Each test case opens the built library anew and looks up the one message number it gets as its
// parameter, so a failure points to a single message. Two suites share this scheme: one checks
// that a text exists and isn't empty, the other checks its last character. Each suite runs only
// over the numbers in its own list.
class MessageTextTest : public testing::TestWithParam<uint32_t> {};

TEST_P(MessageTextTest, IsInTheEnglishLibrary) {
    // The directory macro must expand to a string literal, since it is joined to the file name at
    // compile time.
    const std::unique_ptr<kestro::host::ResourceLibrary> library =
        kestro::host::ResourceLibrary::FromFile(KESTRO_STRING_LIBRARY_DIR "/KestroE.dll");
    ASSERT_NE(library, nullptr);
    const std::optional<std::string> text = library->LoadString(GetParam());
    ASSERT_TRUE(text.has_value()) << "message " << GetParam();
    EXPECT_FALSE(text->empty()) << "message " << GetParam();
}

// A number missing from this list goes unchecked. The parameter's number becomes the case name,
// and GoogleTest rejects duplicate names, so no two constants here may share a value.
INSTANTIATE_TEST_SUITE_P(
    MessageLibrary, MessageTextTest,
    testing::Values(kBadDepthMessage, kTooSmallMessage, kQuickTimeMessage, kMemoryMessage, kAskBothMessage,
                    kAskSizeMessage, kAskDepthMessage, kMissingFileMessage, kWindowMessage, kDiskSpaceMessage,
                    kSystemMessage, kOutOfDateMessage, kConfigurationMessage, kConfigurationCaptionMessage,
                    kBestQualityMessage, kBestPerformanceMessage, kNotSavedGameMessage, kCannotSaveMessage,
                    kReplaceSlotMessage, kNoSaveNameMessage, kDuplicateSlotMessage, kOldSavedGameMessage,
                    kSaveBeforeLeavingMessage, kRewindMessage, kDepthAdviceMessage, kFolderInTheWayMessage,
                    kSaveFolderInTheWayMessage),
    [](const testing::TestParamInfo<uint32_t>& info) { return "Message" + std::to_string(info.param); });

// Deriving reuses the parameter type but doesn't run the base suite's test again, so a question's
// number belongs in both lists.
class QuestionTextTest : public MessageTextTest {};

TEST_P(QuestionTextTest, LeavesItsQuestionMarkToTheBox) {
    const std::unique_ptr<kestro::host::ResourceLibrary> library =
        kestro::host::ResourceLibrary::FromFile(KESTRO_STRING_LIBRARY_DIR "/KestroE.dll");
    ASSERT_NE(library, nullptr);
    const std::optional<std::string> text = library->LoadString(GetParam());
    // Stops the test on an empty text too, because back() on an empty string is undefined.
    ASSERT_TRUE(text.has_value() && !text->empty()) << "message " << GetParam();
    EXPECT_NE(text->back(), '?') << "message " << GetParam() << " would be shown ending in \"??\"";
}

INSTANTIATE_TEST_SUITE_P(
    MessageLibrary, QuestionTextTest,
    testing::Values(kAskBothMessage, kAskSizeMessage, kAskDepthMessage, kReplaceSlotMessage, kDuplicateSlotMessage,
                    kSaveBeforeLeavingMessage, kRewindMessage),
    [](const testing::TestParamInfo<uint32_t>& info) { return "Message" + std::to_string(info.param); });

}  // namespace KESTRO_UNITY_ID
