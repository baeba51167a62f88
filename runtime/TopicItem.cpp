// The topic item: its line in the conversation box, its clip sequence and
// the two topic lists.
#include "runtime/TopicItem.h"

#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVGameState.h"
#include "content/KVIdeaMap.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVTrigger.h"
#include "core/LayoutConstants.h"
#include "core/Milliseconds.h"
#include "media/AssetPlaying.h"
#include "media/TextListBox.h"
#include "runtime/CharacterObject.h"
#include "runtime/ClipObject.h"
#include "runtime/GameStateHolder.h"
#include "runtime/Kind4Object.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/TopicClipChoice.h"
#include "runtime/Triggers.h"
#include "screens/AssetSequence.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// Runs a conversation topic from its line in the box to its finished clips. A click on a listed
// topic, or the activation of a silent one, leads to PlayTopic, which gathers the clips, lets
// TopicClipChoice order them and posts them as one AssetSequence; OnHook14 then cleans up. The
// jump-cut values must be read on activation before anything plays. The two topic lists and the
// game's conversation history are shared by the items, and together they decide whether a topic
// counts as new or raised.
constexpr const char* kJumpCutCallout = "FixJumpCut";
// How far into the view's media a pause clip plays.
constexpr int32_t kTopicPauseMilliseconds = 750;

// Without an object table the answer is null, just as when no object of the kind lives, so callers
// need only one check.
RuntimeObject* FirstLiveOfKind(int32_t kind)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr ? table->FirstOfKind(kind) : nullptr;
}

// The open game's conversation history; null without one.
ObjectRef<KVConversationHistory> TopicHistory()
{
    const GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    const KVGameState* const state = holder != nullptr ? holder->Definition() : nullptr;
    return state != nullptr ? state->GetConversationHistory() : ObjectRef<KVConversationHistory>();
}

// The conversation's entry in the history; null when it has none.
ConversationVisit* TopicVisit(KVConversation& conversation)
{
    ObjectRef<KVConversationHistory> history = TopicHistory();
    return history.IsNull() ? nullptr : history->Find(&conversation);
}

// The first enabled member of a list; null for none.
KVAssetRef* FirstTopicAsset(const ObjectRef<KVAssetRefList>& list, ObjectRef<KVAssetRef>& keep)
{
    // The returned pointer is borrowed from keep, so the caller must hold keep for as long as it
    // uses the pointer.
    keep = FirstEnabledAssetOf(list.Get());
    return keep.Get();
}

// Whether the list offers the conversation.
bool ListOffersConversation(KVConversationList* list, const KVConversation& conversation)
{
    bool offered = false;
    if (list == nullptr) return false;
    WalkStoredList(list->Items(), [&](KVConversation& item) {
        // Each item overwrites the flag, so the walk has to stop at the match; going on would lose
        // it to the next item.
        offered = item.fID == conversation.fID;
        return !offered;
    });
    return offered;
}

// Whether an idea map of the list leads to the conversation.
bool IdeaMapsLeadTo(KVIdeaMapList* list, const KVConversation& conversation)
{
    bool mapped = false;
    if (list == nullptr) return false;
    WalkStoredList(list->Items(), [&](KVIdeaMap& map) {
        mapped = static_cast<int32_t>(map.GetConversationId()) == conversation.fID;
        return !mapped;
    });
    return mapped;
}

}  // namespace

TextListBox* NewTopicsList()
{
    // Made on the first call and shared from then on, so the lines outlast the items that added
    // them; callers must not delete the list.
    static TextListBox list{kBoxArea};
    return &list;
}

TextListBox* RaisedTopicsList()
{
    static TextListBox list{kBoxArea};
    return &list;
}

TopicItem::TopicItem(KVConversation* conversation, int32_t listed) : fListed(listed)
{
    if (conversation != nullptr) SetDefinition(conversation, static_cast<int32_t>(conversation->GetTriggerListId()));
}

TopicItem::TopicItem(int32_t listed) : fListed(listed) {}

TopicItem::~TopicItem() = default;

// Null when nothing is bound or the definition is of another type; the event handlers take either
// as having no topic.
KVConversation* TopicItem::Conversation() const { return dynamic_cast<KVConversation*>(GetDefinition()); }

void TopicItem::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnActivate(event, queue);
    KVConversation* const conversation = Conversation();
    if (conversation == nullptr) return;
    // Has to come before PlayTopic, which hands both values to the clip choice; read later, a
    // silent topic would play without its pauses.
    FindJumpCut();
    if (IsListed()) return;
    const ConversationVisit* const visit = TopicVisit(*conversation);
    // A single recorded visit still counts as the first asking; from the second on the speaker's
    // variations may be tried.
    const bool repeat = visit != nullptr && visit->GetVisits() > 1;
    // A sequence that was started leaves the detaching to OnHook14; without one that call would
    // not be prompted, so the item goes here.
    if (!PlayTopic(conversation, repeat, queue)) queue.PostDetach(this);
}

void TopicItem::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    KVConversation* const conversation = Conversation();
    if (!IsListed() || conversation == nullptr) return;
    TextListBox* const fresh = NewTopicsList();
    const uintptr_t id = static_cast<uintptr_t>(GetObjectId());
    // Taken before the line moves, because PlayTopic below needs to know whether this click was
    // the first; asked afterwards, a counted topic would always look repeated.
    const bool wasNew = fresh->ContainsData(id);
    // A topic that is not counted stays in the new list and gets no visit, so each click on it
    // there plays it as a first asking.
    if (conversation->IsCounted() && wasNew) {
        // The text is read from the new list, so the line must be copied before it is removed.
        RaisedTopicsList()->AppendLine(fresh->TextForData(id), id);
        fresh->RemoveLine(fresh->IndexOfData(id));
        ObjectRef<KVConversationHistory> history = TopicHistory();
        if (!history.IsNull()) {
            if (ConversationVisit* const visit = history->Find(conversation)) {
                // Reached only while the topic is in the new list; a click on a line already
                // raised leaves the count alone. A topic without an entry starts at 1.
                visit->SetVisits(visit->GetVisits() + 1);
            } else {
                history->Add(ConversationVisit(conversation->fID, 1));
            }
        }
    }
    RuntimeObject* const box = FirstLiveOfKind(kConversationBoxKind);
    if (box != nullptr) queue.PostShowState(0, box);
    // The repeat flag is the reverse of wasNew: a topic just moved to the raised list plays
    // without variations, and the next click on it may bring them.
    if (PlayTopic(conversation, !wasNew, queue)) {
        TriggeredObject::OnMouseClick(event, queue);
        return;
    }
    // The click's triggers fire on this path too, before the item's own detach is posted.
    TriggeredObject::OnMouseClick(event, queue);
    queue.PostDetach(this);
    if (box != nullptr) queue.PostShowState(1, box);
}

void TopicItem::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    if (!IsListed() || FirstLiveOfKind(11) != nullptr) return;
    TriggeredObject::OnRoll(event, queue);
}

// The base class's result is returned whether or not a line could be started.
RuntimeObject* TopicItem::Show(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject* const shown = RuntimeObject::Show(event, queue);
    KVConversation* const conversation = Conversation();
    if (!IsListed() || conversation == nullptr) return shown;
    ObjectRef<KVAssetRef> line;
    FirstTopicAsset(conversation->GetThirdAssetRefList(), line);
    if (!line.IsNull()) fLine.Start(line->fID, event, queue);
    return shown;
}

void TopicItem::Hide(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::Hide(event, queue);
    fLine.End(event, queue);
}

void TopicItem::OnHook14(ScreenEvent&, EventQueue& queue)
{
    if (auto* const view = dynamic_cast<Kind4Object*>(FirstLiveOfKind(kViewKind))) {
        // Undoes the shortened range AddPauseClip may have set on the view's media. It runs for
        // listed and silent items alike, before any early return, so the view does not stay cut to
        // the pause.
        if (ClipObject* const media = view->MediaObject()) ScreenManager::RestorePlayRange(*media);
    }
    if (IsListed()) {
        EnabledTable* const table = CurrentRuntimeContext().fEnabledTable;
        const EnabledEntry* const entry =
            table != nullptr ? table->FindEntry(KVConversation::kClassId, GetObjectId()) : nullptr;
        // A topic without an entry in the enabled table counts as enabled, so the item stays and
        // can be clicked again.
        if (entry == nullptr || entry->IsEnabled()) return;
    } else {
        RuntimeObject* const box = FirstLiveOfKind(kConversationBoxKind);
        // Asking for state 0 first avoids posting a second show to a box that is already back.
        if (box != nullptr && box->GetState() == 0) queue.PostShowState(1, box);
    }
    queue.PostDetach(this);
}

void TopicItem::OnPointTarget(ScreenEvent& event, EventQueue& queue)
{
    if (IsListed()) RuntimeObject::OnPointTarget(event, queue);
}

void TopicItem::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnCommand(event, queue);
    KVConversation* const conversation = Conversation();
    if (!IsListed() || conversation == nullptr) return;
    const uintptr_t id = static_cast<uintptr_t>(GetObjectId());
    // An entry in the history alone makes a topic raised, whatever its count. Removing and adding
    // both go by this test, so a line is looked for in the list it belongs to.
    const bool raised = TopicVisit(*conversation) != nullptr;
    const int32_t value = event.Value();
    if (value == 0) {
        TextListBox* const list = raised ? RaisedTopicsList() : NewTopicsList();
        list->RemoveLine(list->IndexOfData(id));
        SetState(0);
        return;
    }
    // Only a line shown as a text element gives a text.
    ClipObject* const line = fLine.Get();
    // Returning here also skips SetState, so the item keeps its old state when no text could be
    // added. The line's player exists only after Show has started it.
    if (line == nullptr || line->BuildStatus() != kBuiltText) return;
    const SafeString text = line->ElementText();
    if (raised) {
        RaisedTopicsList()->AppendLine(text, id);
        ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
        auto* const box = dynamic_cast<ConversationBoxParts*>(FirstLiveOfKind(kConversationBoxKind));
        if (screen != nullptr && box != nullptr) screen->ShowMark(*box, 0);
    } else {
        NewTopicsList()->AppendLine(text, id);
    }
    SetState(value);
}

bool TopicItem::PlayTopic(KVConversation* conversation, bool repeat, EventQueue& queue)
{
    if (conversation == nullptr) return false;
    // These references keep the three assets held until the sequence has been given its clips,
    // since the sources carry plain pointers only.
    ObjectRef<KVAssetRef> question;
    ObjectRef<KVAssetRef> answer;
    ObjectRef<KVAssetRef> variation;
    TopicClipSources sources;
    sources.fQuestion = FirstTopicAsset(conversation->GetFirstAssetRefList(), question);
    sources.fAnswer = FirstTopicAsset(conversation->GetSecondAssetRefList(), answer);
    sources.fVariation = FirstTopicAsset(conversation->GetFourthAssetRefList(), variation);
    sources.fListed = IsListed();
    // On a first asking the speaker fields keep their defaults; Choose does not look at them then,
    // so the search for a speaker is spared.
    if (repeat) {
        auto* const speaker = dynamic_cast<CharacterObject*>(FindTopicSpeaker(*this, *conversation));
        sources.fHasSpeaker = speaker != nullptr;
        if (speaker != nullptr) {
            const auto* const charView = dynamic_cast<const KVCharView*>(speaker->GetDefinition());
            sources.fSpeakerHasConversation = speaker->HasAvailableConversation(charView);
            for (int32_t index = 0; index < 3; ++index) sources.fSpeakerClips[index] = speaker->GetPointerAsset(index);
        }
        const ConversationVisit* const visit = TopicVisit(*conversation);
        // The count steers the variation rules: at 0 or 1 a speaker with a conversation left gets
        // none of them, from 3 the clip rule may add the third clip, and from 4 the count rule may
        // apply.
        sources.fAskCount = visit != nullptr ? static_cast<int32_t>(visit->GetVisits()) : 0;
    }
    // The pause callback does more than name an asset: each time the choice asks for a pause, the
    // view's media is sought to its short range.
    TopicClipChoice choice(fFirstJumpCut, fSecondJumpCut, &TopicItem::AddPauseClip);
    const std::vector<KVAssetRef*> clips = choice.Choose(sources, repeat);
    fJumpCutUsed = choice.JumpCutUsed() ? 1 : 0;
    // With no clip at all nothing is attached, and false tells the caller to take the item down
    // itself.
    if (clips.empty()) return false;
    auto* const sequence = new AssetSequence(this);
    for (KVAssetRef* const clip : clips) sequence->AddAsset(clip);
    queue.PostAttach(sequence);
    return true;
}

KVAssetRef* TopicItem::AddPauseClip()
{
    auto* const view = dynamic_cast<Kind4Object*>(FirstLiveOfKind(kViewKind));
    ClipObject* const media = view != nullptr ? view->MediaObject() : nullptr;
    KVAssetRef* const asset = media != nullptr ? media->Asset() : nullptr;
    // Tested before the seek, so a view that can give no pause keeps its play range untouched.
    if (asset == nullptr || !asset->GetFlag3()) return nullptr;
    media->SeekInClip(Milliseconds(kTopicPauseMilliseconds), nullptr);
    return asset;
}

void TopicItem::FindJumpCut()
{
    if (KVConversation* const conversation = Conversation()) ReadJumpCut(*conversation, &fFirstJumpCut, &fSecondJumpCut);
}

// Walks the triggers and, inside each, its actions. A first matching callout with the integers 2
// and 5 sets first to 2 and second to 5; with an integer and a text it ends the search, writes
// neither and gives false.
bool TopicItem::ReadJumpCut(KVConversation& conversation, int32_t* first, int32_t* second)
{
    ObjectRef<KVTriggerList> triggers = conversation.GetTriggerList();
    if (triggers.IsNull()) return false;
    bool found = false;
    bool done = false;
    WalkStoredList(triggers->Items(), [&](KVTrigger& trigger) {
        ObjectRef<KVActionList> actions = trigger.GetActionList();
        // True keeps the outer walk going, so a trigger without actions does not hide a callout in
        // a later one.
        if (actions.IsNull()) return true;
        WalkStoredList(actions->Items(), [&](KVAction& action) {
            if (action.GetActionKind() != KVAction::kCallout || !action.GetFunctionName().Equals(kJumpCutCallout)) {
                return true;
            }
            // Set before the arguments are checked, so the first matching callout settles the
            // search even when its arguments are unusable.
            done = true;
            const Operand one = action.GetArgument(0);
            const Operand two = action.GetArgument(1);
            // Both kinds are checked before either value is written, so the caller never gets half
            // a pair.
            if (one.GetKind() != Operand::kInteger || two.GetKind() != Operand::kInteger) return false;
            *first = one.GetData();
            *second = two.GetData();
            found = true;
            return false;
        });
        // The inner false ends only the walk over this trigger's actions; done carries the stop to
        // the outer walk.
        return !done;
    });
    return found;
}

RuntimeObject* FindTopicSpeaker(const TopicItem& topic, KVConversation& conversation)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return nullptr;
    const std::vector<RuntimeObject*> characters = table->Snapshot(kCharacterKind);
    // A lone character is taken without asking whether it offers the topic; the tests below only
    // decide between several.
    if (characters.size() == 1) return characters.front();
    for (RuntimeObject* const character : characters) {
        const auto* const charView = dynamic_cast<const KVCharView*>(character->GetDefinition());
        if (charView == nullptr) continue;
        // The two kinds of topic are matched through different data of the view: a listed one by
        // its conversation list, a silent one by its idea maps. In both the first match in table
        // order wins.
        if (topic.IsListed()) {
            ObjectRef<KVConversationList> list = charView->FindConversationList();
            if (ListOffersConversation(list.Get(), conversation)) return character;
        } else {
            ObjectRef<KVIdeaMapList> maps = FindIdeaMapListOf(charView);
            if (IdeaMapsLeadTo(maps.Get(), conversation)) return character;
        }
    }
    return nullptr;
}
