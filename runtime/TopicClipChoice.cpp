// Chooses and orders the clips of a conversation topic.
#include "runtime/TopicClipChoice.h"

#include <utility>

#include "core/RandomGenerator.h"

namespace {

// Every variation rule draws from 1 to 10.
constexpr int32_t kTopicDrawLow = 1;
constexpr int32_t kTopicDrawHigh = 10;

// The count rule's threshold for an ask count of 4 or more.
int32_t CountRuleThreshold(int32_t askCount)
{
    // A draw below the threshold passes, so the odds grow with the count: 4 gives 6 and lets 1 to
    // 5 through, 6 gives 8 and lets 1 to 7 through, and 7 or more stays at 9 and lets 1 to 8
    // through.
    if (askCount >= 7) return 9;
    return askCount + 2;
}

}  // namespace

TopicClipChoice::TopicClipChoice(int32_t firstJumpCut, int32_t secondJumpCut, std::function<KVAssetRef*()> pauseClip)
    : fFirstJumpCut(firstJumpCut), fSecondJumpCut(secondJumpCut), fPauseClip(std::move(pauseClip))
{
}

std::vector<KVAssetRef*> TopicClipChoice::Choose(const TopicClipSources& sources, bool repeat)
{
    // Both are reset so that one object can choose again without clips or a used pause left from
    // the last call.
    fClips.clear();
    fJumpCutUsed = false;
    if (sources.fQuestion != nullptr) fClips.push_back(sources.fQuestion);
    const bool decided = repeat && PlayVariations(sources);
    // An undecided repeat has added nothing after the question, so the answer can follow as on a
    // first asking.
    if (!decided && sources.fAnswer != nullptr) AddUnderSecondRule(sources.fAnswer);
    return fClips;
}

bool TopicClipChoice::PlayVariations(const TopicClipSources& sources)
{
    if (!sources.fHasSpeaker) return false;
    if (!sources.fSpeakerHasConversation) {
        AddUnderFirstRule(sources.fVariation);
        AddUnderSecondRule(sources.fAnswer);
        return true;
    }
    if (sources.fAskCount <= 1) return false;
    // The first rule to return true ends the chain; the later ones are then not tried and draw
    // nothing.
    if (CountRule(sources) || ListRule(sources) || ClipRule(sources)) return true;
    if (sources.fAnswer == nullptr) return false;
    AddUnderSecondRule(sources.fAnswer);
    return true;
}

bool TopicClipChoice::CountRule(const TopicClipSources& sources)
{
    KVAssetRef* const first = sources.fSpeakerClips[0];
    KVAssetRef* const third = sources.fSpeakerClips[2];
    if (sources.fAskCount < 4 || first == nullptr) return false;
    RandomGenerator draw(kTopicDrawLow, kTopicDrawHigh);
    if (draw.Next() >= CountRuleThreshold(sources.fAskCount)) return false;
    if (sources.fListed) {
        AddUnderFirstRule(first);
        // The pause before the third clip does not depend on the jump-cut values; the first clip
        // has already marked the first pause used, so the first rule adds no second one.
        if (third != nullptr && draw.Next() < 4) {
            AddPauseClip();
            AddUnderFirstRule(third);
        }
        return true;
    }
    if (third == nullptr) return false;
    AddUnderFirstRule(third);
    return true;
}

bool TopicClipChoice::ListRule(const TopicClipSources& sources)
{
    if (sources.fVariation == nullptr) return false;
    RandomGenerator draw(kTopicDrawLow, kTopicDrawHigh);
    if (draw.Next() >= 9) return false;
    AddUnderFirstRule(sources.fVariation);
    // Draws 1 to 3 let the answer follow; on 4 to 10 the variation replaces it, as returning true
    // keeps Choose from adding it.
    if (sources.fAnswer != nullptr && draw.Next() < 4) AddUnderSecondRule(sources.fAnswer);
    return true;
}

bool TopicClipChoice::ClipRule(const TopicClipSources& sources)
{
    KVAssetRef* const first = sources.fSpeakerClips[0];
    KVAssetRef* const second = sources.fSpeakerClips[1];
    KVAssetRef* const third = sources.fSpeakerClips[2];
    if (first == nullptr && second == nullptr) return false;
    RandomGenerator draw(kTopicDrawLow, kTopicDrawHigh);
    if (draw.Next() >= 4) return false;
    if (!sources.fListed) {
        if (second != nullptr) AddUnderFirstRule(second);
    } else if (first != nullptr && second != nullptr) {
        // Draws 1 to 5 take the first clip, 6 to 10 the second.
        AddUnderFirstRule(draw.Next() < 6 ? first : second);
    } else {
        AddUnderFirstRule(first != nullptr ? first : second);
    }
    if (third != nullptr && sources.fAskCount >= 3 && draw.Next() < 4) {
        AddPauseClip();
        AddUnderFirstRule(third);
    }
    if (sources.fAnswer != nullptr) AddUnderSecondRule(sources.fAnswer);
    return true;
}

void TopicClipChoice::AddPauseClip()
{
    if (!fPauseClip) return;
    if (KVAssetRef* const pause = fPauseClip()) fClips.push_back(pause);
}

void TopicClipChoice::AddUnderFirstRule(KVAssetRef* clip)
{
    if (clip == nullptr) return;
    // With both jump-cut values set, a repeated topic whose speaker has no conversation left gives
    // question, pause, variation, pause, answer: this rule adds the former pause, the second rule
    // the latter.
    if (fFirstJumpCut != 0 && !fJumpCutUsed) AddPauseClip();
    fClips.push_back(clip);
    fJumpCutUsed = true;
}

void TopicClipChoice::AddUnderSecondRule(KVAssetRef* clip)
{
    if (clip == nullptr) return;
    if (fSecondJumpCut != 0 && fJumpCutUsed) AddPauseClip();
    fClips.push_back(clip);
}
