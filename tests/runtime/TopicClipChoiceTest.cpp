/*
 * Each table row is turned into a TopicClipSources whose pointers are clips owned by the fixture,
 * or null for clips the row leaves out. The fake clock is set first, since the random draws depend
 * on it. TopicClipChoice then returns the play order and asks for pause clips through a callback
 * that counts the requests. The returned pointers are spelled as letters by address, so a row can
 * state its result as a short string. A separate test runs one chooser twice to see whether state
 * leaks between sequences.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/KVAssetRef.h"
#include "runtime/TopicClipChoice.h"
#include "tests/core/FakeCoreEnvironment.h"

namespace KESTRO_UNITY_ID {

// One row: the millisecond the generators are seeded from, the clips that
// exist (letters of "QAV012": question, answer, variation, speaker clips),
// the speaker, the ask count, the jump-cut values, whether a pause clip can
// be had, and the expected play order ("P" a pause clip).
struct ChoiceCase {
    const char* name;
    uint64_t clock;
    // A letter missing here becomes a null source. "QA012" has no V, and the rows with it expect
    // the clip rule, with the answer last.
    const char* present;
    bool repeat;
    bool listed;
    bool hasSpeaker;
    bool speakerHasConversation;
    int32_t askCount;
    int32_t firstJumpCut;
    int32_t secondJumpCut;
    // When false the callback returns null and the sequence goes on without a pause: with both
    // jump cuts at 1 the result is "Q V A" instead of "Q P V P A".
    bool pauseAvailable;
    const char* expected;
};

// Draws from a generator over 1..10 by seed millisecond (first draws):
// 0: 6 5 4; 1: 1 4 5; 3: 1 2 3; 12: 8 1 2; 39: 1 10 7.
const ChoiceCase kChoiceCases[] = {
    {"FirstAskQuestionThenAnswer", 3, "QAV012", false, true, true, true, 5, 1, 1, true, "Q A"},
    {"AskedOnceIgnoresSpeakerClips", 3, "QAV012", true, true, true, true, 1, 1, 1, true, "Q A"},
    {"NoSpeakerPlaysAnswer", 3, "QAV012", true, true, false, true, 6, 0, 0, true, "Q A"},
    {"SpeakerDoneQuestionVariationAnswer", 4, "QAV012", true, true, true, false, 9, 0, 0, true, "Q V A"},
    {"SpeakerDoneWithBothPauses", 4, "QAV012", true, true, true, false, 9, 1, 1, true, "Q P V P A"},
    {"SpeakerDoneNoPauseWithoutViewMedia", 4, "QAV012", true, true, true, false, 9, 1, 1, false, "Q V A"},
    {"CountRuleListedClipZeroOnly", 1, "QAV012", true, true, true, true, 4, 0, 0, true, "Q 0"},
    {"CountRuleListedAddsPausedClipTwo", 3, "QAV012", true, true, true, true, 4, 0, 0, true, "Q 0 P 2"},
    {"CountRuleFirstJumpCutPausesOnce", 3, "QAV012", true, true, true, true, 4, 1, 0, true, "Q P 0 P 2"},
    {"CountFourMissesThresholdSix", 0, "QAV012", true, true, true, true, 4, 0, 0, true, "Q V"},
    {"CountFiveMeetsThresholdSeven", 0, "QAV012", true, true, true, true, 5, 0, 0, true, "Q 0"},
    {"CountSevenSilentGetsClipTwo", 12, "QAV012", true, false, true, true, 7, 0, 0, true, "Q 2"},
    {"CountSilentWithoutClipTwoFallsToList", 12, "QAV01", true, false, true, true, 7, 0, 0, true, "Q V A"},
    {"ClipRuleListedClipZeroPauseClipTwo", 3, "QA012", true, true, true, true, 3, 0, 0, true, "Q 0 P 2 A"},
    {"ClipRuleSecondJumpCutBeforeAnswer", 3, "QA012", true, true, true, true, 3, 0, 1, true, "Q 0 P 2 P A"},
    {"ClipRuleListedHighDrawTakesClipOne", 39, "QA012", true, true, true, true, 3, 0, 0, true, "Q 1 A"},
    {"ClipRuleListedOnlyClipOne", 3, "QA1", true, true, true, true, 2, 0, 0, true, "Q 1 A"},
    {"ClipRuleSilentNeverClipZero", 39, "QA0", true, false, true, true, 2, 0, 0, true, "Q A"},
    {"ClipRuleSilentClipOneNoClipTwoBelowThree", 3, "QA012", true, false, true, true, 2, 0, 0, true, "Q 1 A"},
    {"NoRuleSecondJumpCutUnused", 12, "QA012", true, true, true, true, 3, 0, 1, true, "Q A"},
    {"NoRuleNoAnswer", 12, "Q", true, true, true, true, 3, 1, 1, true, "Q"},
    {"NothingAtAll", 3, "", true, true, true, false, 5, 1, 1, true, ""},
};

class TopicClipChoiceTest : public testing::TestWithParam<ChoiceCase> {
protected:
    // The first use of a letter creates its asset in the map. A std::map doesn't move its nodes,
    // so pointers handed out earlier stay valid as further letters are added.
    KVAssetRef* Clip(char letter, const char* present)
    {
        return std::string(present).find(letter) != std::string::npos ? &fClips[letter] : nullptr;
    }

    // Clips are recognised by address, not by content, as all the assets are default-made and
    // alike. An unknown pointer after the first clip leaves a stray blank and so fails the
    // comparison.
    std::string Names(const std::vector<KVAssetRef*>& clips)
    {
        std::string names;
        for (KVAssetRef* clip : clips) {
            if (!names.empty()) names += ' ';
            if (clip == &fPause) {
                names += 'P';
                continue;
            }
            for (auto& [letter, asset] : fClips)
                if (&asset == clip) names += letter;
        }
        return names;
    }

    FakeCoreEnvironment fEnvironment;
    std::map<char, KVAssetRef> fClips;
    KVAssetRef fPause;
};

TEST_P(TopicClipChoiceTest, PlaysTheClipsInOrder)
{
    const ChoiceCase& c = GetParam();
    // The rows count in milliseconds and the clock in microseconds, so clock 3 is set as 3000.
    // This has to come before Choose, or the draws would not be those listed above the table.
    fEnvironment.Manual().SetMicroseconds(c.clock * 1000);
    TopicClipSources sources;
    sources.fQuestion = Clip('Q', c.present);
    sources.fAnswer = Clip('A', c.present);
    sources.fVariation = Clip('V', c.present);
    // Slots 0 to 2 take the letters '0' to '2', so slot 2 is null for "QAV01".
    for (int i = 0; i < 3; ++i) sources.fSpeakerClips[i] = Clip(static_cast<char>('0' + i), c.present);
    sources.fHasSpeaker = c.hasSpeaker;
    sources.fSpeakerHasConversation = c.speakerHasConversation;
    sources.fAskCount = c.askCount;
    sources.fListed = c.listed;
    int pausesMade = 0;
    TopicClipChoice choice(c.firstJumpCut, c.secondJumpCut, [&]() -> KVAssetRef* {
        // Counts every request, also those answered with null.
        ++pausesMade;
        return c.pauseAvailable ? &fPause : nullptr;
    });
    EXPECT_EQ(Names(choice.Choose(sources, c.repeat)), c.expected);
    // Without an available pause the expected string has no P although pauses may have been
    // requested, so the counts are compared only when one can be had. "Q P V P A" must have made
    // exactly two.
    if (c.pauseAvailable) {
        const std::string expected = c.expected;
        int pauses = 0;
        for (char letter : expected) pauses += letter == 'P' ? 1 : 0;
        EXPECT_EQ(pausesMade, pauses);
    }
}

INSTANTIATE_TEST_SUITE_P(Topics, TopicClipChoiceTest, testing::ValuesIn(kChoiceCases),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// Choosing again starts from a clear used flag: a second sequence pauses in
// front of its first clip just like the first did.
TEST(TopicClipChoiceAgainTest, EverySequenceStartsUnused)
{
    FakeCoreEnvironment environment;
    KVAssetRef variation;
    KVAssetRef pause;
    TopicClipSources sources;
    // With no question and no answer, the variation is the first clip of the sequence.
    sources.fVariation = &variation;
    sources.fHasSpeaker = true;
    TopicClipChoice choice(1, 0, [&]() { return &pause; });
    const std::vector<KVAssetRef*> expected = {&pause, &variation};
    EXPECT_EQ(choice.Choose(sources, true), expected);
    // The flag is still set when the second sequence begins, so getting the same pause again shows
    // that Choose clears it.
    EXPECT_TRUE(choice.JumpCutUsed());
    EXPECT_EQ(choice.Choose(sources, true), expected);
}

}  // namespace
