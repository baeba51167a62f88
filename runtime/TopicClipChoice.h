#pragma once

// The order in which a conversation topic plays its clips: the question, the
// speaker's variations when the topic is raised again, the answer, and the
// pauses that cover a jump cut in front of a clip.
// (1) Each variation rule draws from its own generator over 1 to 10, built
//     when the rule is tried; a draw is taken only when the clips the rule
//     needs are there.
// (2) A pause goes in front of a clip by one of two rules: the first adds it
//     while the first jump-cut value is set and no clip has used it yet, and
//     marks it used after the clip; the second adds it once the first has
//     been used, while the second jump-cut value is set.

#include <cstdint>
#include <functional>
#include <vector>

class KVAssetRef;

// What a topic draws its clips from. Null members are missing clips.
struct TopicClipSources {
    KVAssetRef* fQuestion = nullptr;
    KVAssetRef* fAnswer = nullptr;
    KVAssetRef* fVariation = nullptr;
    // Whether a live character speaks the topic, whether it still has a
    // conversation to offer, and its clips 0 to 2.
    bool fHasSpeaker = false;
    bool fSpeakerHasConversation = false;
    KVAssetRef* fSpeakerClips[3] = {nullptr, nullptr, nullptr};
    // How often the topic has been asked (0 when never).
    int32_t fAskCount = 0;
    // A listed topic shows its line in the box; a silent one does not.
    bool fListed = true;
};

class TopicClipChoice {
public:
    // The pause clip answers the asset that covers a jump cut (made ready to
    // play), or null when there is none to add.
    TopicClipChoice(int32_t firstJumpCut, int32_t secondJumpCut, std::function<KVAssetRef*()> pauseClip);

    // The clips in play order: the question, then the variations when the
    // topic is repeated, then the answer unless a variation rule has
    // already decided about it.
    std::vector<KVAssetRef*> Choose(const TopicClipSources& sources, bool repeat);
    // Whether a clip has used the first jump-cut pause.
    bool JumpCutUsed() const { return fJumpCutUsed; }

private:
    // True when the variation rules decided what follows the question.
    bool PlayVariations(const TopicClipSources& sources);
    bool CountRule(const TopicClipSources& sources);
    bool ListRule(const TopicClipSources& sources);
    bool ClipRule(const TopicClipSources& sources);
    void AddPauseClip();
    void AddUnderFirstRule(KVAssetRef* clip);
    void AddUnderSecondRule(KVAssetRef* clip);

    int32_t fFirstJumpCut;
    int32_t fSecondJumpCut;
    std::function<KVAssetRef*()> fPauseClip;
    bool fJumpCutUsed = false;
    std::vector<KVAssetRef*> fClips;
};
