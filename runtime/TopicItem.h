#pragma once

// The topic item (kind 8): one conversation topic of an open conversation
// box. It shows the topic's line, plays the topic's clips as one sequence
// when clicked, and keeps the two program-wide topic lists (new topics and
// topics already raised) up to date.
// (1) A listed item shows its line and answers clicks; a silent member
//     (listed flag 0) shows nothing and plays its clips as soon as it is
//     activated.
// (2) The jump-cut values come from the topic's first "FixJumpCut" callout
//     action; both stay 0 without one.
// (3) The line is the first enabled asset of the conversation's third asset
//     list, the one list the clip sequence never plays; its player counts
//     as a text only when it built a text element.

#include <cstdint>

#include "core/ObjectRef.h"
#include "runtime/PanelMedia.h"
#include "runtime/RuntimeObject.h"

class ClipObject;
class KVAssetRef;
class KVConversation;
class TextListBox;

class TopicItem : public TriggeredObject {
public:
    // Bound to the conversation and its trigger list.
    TopicItem(KVConversation* conversation, int32_t listed);
    // Bound to nothing.
    explicit TopicItem(int32_t listed);
    ~TopicItem() override;

    int32_t GetKind() const override { return kTopicItemKind; }
    // Fires Object Activation and reads the jump-cut values; a silent member
    // then plays at once and goes when nothing could be played.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // A listed item moves a first-raised topic to the raised list, hides
    // the box and plays; with nothing to play it goes and the box returns.
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    // Only a listed item rolls, and only while no kind-11 object lives.
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    // A listed item starts the player of its line.
    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    // The line's player is taken down and let go.
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    // The sequence has played: the view's play range comes back, and the
    // item goes unless it is a listed topic still enabled.
    void OnHook14(ScreenEvent& event, EventQueue& queue) override;
    // Only a listed item shows a pointer.
    void OnPointTarget(ScreenEvent& event, EventQueue& queue) override;
    // 0 takes the line out of its list; nonzero puts the line's text in.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;

    // Builds and starts the sequence of the topic's clips; true when one
    // was started. The repeat flag lets the speaker's variations be tried.
    bool PlayTopic(KVConversation* conversation, bool repeat, EventQueue& queue);
    // Reads the jump-cut values of the bound conversation.
    void FindJumpCut();
    // The first two number arguments of the conversation's first
    // "FixJumpCut" callout action; false, and the values untouched, when
    // there is none or an argument is not a number.
    static bool ReadJumpCut(KVConversation& conversation, int32_t* first, int32_t* second);

    bool IsListed() const { return fListed != 0; }
    int32_t FirstJumpCut() const { return fFirstJumpCut; }
    int32_t SecondJumpCut() const { return fSecondJumpCut; }
    bool JumpCutUsed() const { return fJumpCutUsed != 0; }
    ClipObject* RunningElement() const { return fLine.Get(); }

    // The view's media made to play its first 750 ms, as an asset to add;
    // null unless the view's media is a live environment.
    static KVAssetRef* AddPauseClip();

private:
    KVConversation* Conversation() const;

    // The player of the line, held from Show to Hide.
    PanelMedia fLine;
    int32_t fListed;
    int32_t fFirstJumpCut = 0;
    int32_t fSecondJumpCut = 0;
    int32_t fJumpCutUsed = 0;
};

// The two topic text lists the conversation box shows: one line per topic
// object id.
TextListBox* NewTopicsList();
TextListBox* RaisedTopicsList();

// The live character (kind 6) that speaks the conversation: the only one, or
// the first whose view offers it (a listed topic) or maps an idea to it (a
// silent member); null when none does.
RuntimeObject* FindTopicSpeaker(const TopicItem& topic, KVConversation& conversation);
