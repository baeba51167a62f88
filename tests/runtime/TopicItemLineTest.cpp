// Tests of the topic item's line and its clip sequence: the player of its
// line started and ended with the item, the line put into and taken out of
// the topic lists by command, the pause clip taken from the view's media,
// adjoining clips merged, and what the item does when its sequence has
// played.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVConversation.h"
#include "content/KVEnabled.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVView.h"
#include "media/AssetPlaying.h"
#include "media/FillElement.h"
#include "media/TextListBox.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/ClipObject.h"
#include "runtime/GameStateHolder.h"
#include "runtime/Kind4Object.h"
#include "runtime/TopicItem.h"
#include "screens/AssetSequence.h"
#include "screens/EnabledTable.h"
#include "screens/ScreenEvent.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// A movie of five seconds that keeps its selection and its looping.
class TopicMovie : public FillElement {
public:
    int32_t TimeScale() override { return 1000; }
    // 5000 units at 1000 a second, so units and milliseconds are the same number.
    ScaledTime Duration() override { return ScaledTime(1000, 5000); }
    // The range is kept in milliseconds whatever time scale the caller used, so tests can compare
    // it with plain numbers.
    bool SetSelection(const ScaledTime& start, const ScaledTime& end) override
    {
        fSelection = {start.ToMilliseconds().Value(), end.ToMilliseconds().Value()};
        return true;
    }
    bool ClearSelection() override
    {
        // An element without a selection looks the same before and after this call, so the call
        // itself is recorded in fCleared too.
        fSelection.reset();
        fCleared = true;
        return true;
    }
    // A word is kept instead of a bool so that an empty string can stand for neither looping call
    // having been made.
    void LoopForever() override { fLooping = "forever"; }
    void NoLoop() override { fLooping = "once"; }
    void Play(int32_t) override { fPlaying = true; }
    void Stop() override { fPlaying = false; }
    bool IsPlaying() override { return fPlaying; }
    bool IsOpen() override { return true; }

    std::optional<std::pair<uint32_t, uint32_t>> fSelection;
    bool fCleared = false;
    std::string fLooping;
    bool fPlaying = false;
};

// Movies are TopicMovies; texts are built by the media layer itself.
class TopicPlayers final : public AssetPlayers {
public:
    void ServiceAssetPlayers() override {}
    SoundVolume MusicVolume() override { return SoundVolume(100); }
    DisplayElement* BuildFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPictureSequence(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPaintedFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildMovie(const KVAssetRef&, const ScaledTime&, const ScaledTime&, bool*, int32_t*,
                               DisplayElement**, bool*) override
    {
        // The out parameters are left as the caller set them.
        return new TopicMovie();
    }
    // The texts in these tests are stored in their assets, so an empty file text does not affect
    // them.
    SafeString ReadTextFile(const KVAssetRef&, int32_t) override { return SafeString(); }
};

// Differs from the question and answer texts, so finding it shows that the third list was read.
const char* const kLineText = "Ask about the tide";

// A movie line has an asset in the third list but no text to put into a topic list, which sets it
// apart from having no line.
enum class LineKind { kNone, kText, kMovie };

// Holds the settings, players and tables that the world's context points to, and the helpers that
// build topics. Most helpers call a handler directly and leave what it posts in the queue, so a
// test can look at the events before pumping.
class TopicLineTest : public WorldFixture {
protected:
    TopicLineTest()
    {
        // The state has to be open before Raise and EnableEntry add records to its store. EXPECT
        // is used because the fatal ASSERT macros cannot return from a constructor.
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        fWorld.fContext.fMediaSettings = &fSettings;
        fWorld.fContext.fAssetPlayers = &fPlayers;
        fWorld.fContext.fGameStateHolder = &fHolder;
    }
    ~TopicLineTest() override
    {
        // The queue is emptied while the fixture's members still exist. The two topic lists are
        // reached through free functions and are not members, so lines left in them could show up
        // in the next test.
        fWorld.fQueue.DeleteAll();
        NewTopicsList()->DeleteAll();
        RaisedTopicsList()->DeleteAll();
        fHolder.Release();
        fEnabled.Unload();
    }

    ObjectRef<KVAssetRef> TextAsset(const char* text)
    {
        ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
        asset->SetKind(4);
        asset->SetTextContent(String(text), AssetColor{}, AssetRect{});
        return asset;
    }
    ObjectRef<KVAssetRef> MovieAsset(bool liveEnvironment)
    {
        ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
        asset->SetFile(String("pier.mov"));
        // This flag alone separates a live environment from a plain view in these tests; the file
        // name is the same for both.
        asset->SetFlag3(liveEnvironment);
        return asset;
    }
    // Conversations and views refer to their lists by id, so the id is all that callers need. Each
    // call makes a new list.
    uint32_t ListOf(KVAssetRef& asset)
    {
        ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
        list->Items().Add(asset);
        return static_cast<uint32_t>(list->fID);
    }
    // A conversation with a question and an answer, and the line of the
    // kind asked for in its third list.
    ObjectRef<KVConversation> Topic(LineKind line)
    {
        ObjectRef<KVConversation> conversation = Add(new KVConversation());
        conversation->SetFirstAssetListId(ListOf(*TextAsset("Question").Get()));
        conversation->SetSecondAssetListId(ListOf(*TextAsset("Answer").Get()));
        // For kNone neither line applies and the third list id stays as the conversation was
        // created.
        if (line == LineKind::kText) conversation->SetThirdAssetListId(ListOf(*TextAsset(kLineText).Get()));
        if (line == LineKind::kMovie) conversation->SetThirdAssetListId(ListOf(*MovieAsset(false).Get()));
        return conversation;
    }
    // The open game has raised the conversation once.
    void Raise(const KVConversation& conversation)
    {
        // The game state refers to the history by id, so the history is stored first, then the
        // state, and the holder is given the state last.
        ObjectRef<KVConversationHistory> history(new KVConversationHistory(), kAdoptRef);
        fDatabase->StateStore().AddObject(history.Get(), 1, 0);
        history->Add(ConversationVisit(conversation.fID, 1));
        ObjectRef<KVGameState> state(new KVGameState(), kAdoptRef);
        fDatabase->StateStore().AddObject(state.Get(), 1, 0);
        state->SetHistoryId(history->fID);
        fHolder.SetDefinition(state.Get(), 0);
    }
    // An enable record for the conversation.
    void EnableEntry(const KVConversation& conversation, bool enabled)
    {
        ObjectRef<KVEnabled> record(new KVEnabled(), kAdoptRef);
        fDatabase->StateStore().AddObject(record.Get(), 1, 0);
        // The record names its target by class and id together; the class is narrowed to a byte to
        // fit the field.
        record->fTargetClass = static_cast<uint8_t>(KVConversation::kClassId);
        record->fTargetId = conversation.fID;
        record->SetEnabled(enabled);
    }
    // The running game's enabled table, from the records made so far.
    void LoadEnabled()
    {
        // Call this after EnableEntry, as records made later are not in the table. A failed load
        // returns from this helper only: the context then gets no table, and the calling test runs
        // on.
        ASSERT_TRUE(fEnabled.Load(fDatabase.get()));
        fWorld.fContext.fEnabledTable = &fEnabled;
    }
    // A topic in the table, not activated.
    TopicItem* Item(KVConversation& conversation, int32_t listed)
    {
        auto* const topic = new TopicItem(&conversation, listed);
        // Added straight to the table instead of through the queue, so no attach event has to be
        // pumped first.
        fWorld.fTable.Add(topic);
        return topic;
    }
    void Show(TopicItem& topic)
    {
        ShowEvent show(&topic);
        topic.Show(show, fWorld.fQueue);
        // Showing the topic queues work for its line, and the line's player is looked at only
        // after that has been handled.
        fWorld.Pump();
    }
    // Nothing is pumped here; events the command posts wait until the test pumps.
    void Command(TopicItem& topic, int32_t value)
    {
        CommandEvent command(value, &topic);
        topic.OnCommand(command, fWorld.fQueue);
    }
    // Stands for the moment the topic's sequence has played. The handler's posts stay in the
    // queue, where Queued can read them.
    void Hook14(TopicItem& topic)
    {
        Hook14Event hook(&topic);
        topic.OnHook14(hook, fWorld.fQueue);
    }
    // The queued events as "kind:target kind", first to last.
    std::vector<std::string> Queued()
    {
        std::vector<std::string> queued;
        for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
            ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
            RuntimeObject* const target = event->GetTarget();
            // An event without a target is written with -1, so it stays visible in a comparison.
            queued.push_back(std::to_string(event->GetKind()) + ":"
                             + std::to_string(target != nullptr ? target->GetKind() : -1));
        }
        return queued;
    }
    // The view, with the movie as its one asset, shown.
    Kind4Object* LiveView(KVAssetRef& movie)
    {
        // Serves plain views as well as live ones, since the difference lies in the movie's flag.
        // The pump lets the view's media object be built before MovieOf asks for it.
        ObjectRef<KVView> view = Add(new KVView());
        view->SetAssetListId(ListOf(movie));
        auto* const object = new Kind4Object(view.Get(), nullptr, Rect(), Point());
        fWorld.fTable.Add(object);
        ShowEvent show(object);
        object->Show(show, fWorld.fQueue);
        fWorld.Pump();
        return object;
    }
    // Null if the view has no media or its element is not a TopicMovie, so callers assert on the
    // result before using it.
    static TopicMovie* MovieOf(const Kind4Object& view)
    {
        ClipObject* const media = view.MediaObject();
        return media != nullptr ? dynamic_cast<TopicMovie*>(media->Element()) : nullptr;
    }

    MediaSettings fSettings;
    TopicPlayers fPlayers;
    GameStateHolder fHolder;
    EnabledTable fEnabled;
    // Declared last and so destroyed first, while the settings, players and tables its context
    // points to are still there.
    RuntimeWorld fWorld;
};

// Expected entries in the form Queued writes: the event kind, a colon and the kind of its target.
const std::string kEnd = std::to_string(kDeactivationEvent) + ":" + std::to_string(kTopicItemKind);
const std::string kBoxShown = std::to_string(kCommandEvent) + ":" + std::to_string(kConversationBoxKind);

// --- The line's player.

TEST_F(TopicLineTest, AListedTopicPlaysTheTextOfItsThirdList)
{
    ObjectRef<KVConversation> conversation = Topic(LineKind::kText);
    TopicItem* const topic = Item(*conversation.Get(), 1);
    Show(*topic);
    ClipObject* const line = topic->RunningElement();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->BuildStatus(), kBuiltText);
    EXPECT_EQ(line->ElementText(), SafeString(kLineText));
}

TEST_F(TopicLineTest, ASilentMemberShowsNoLine)
{
    ObjectRef<KVConversation> conversation = Topic(LineKind::kText);
    // The conversation has a text line as in the test before; the listed value 0 is the one
    // difference, and it alone keeps the line from being shown.
    TopicItem* const topic = Item(*conversation.Get(), 0);
    Show(*topic);
    EXPECT_EQ(topic->RunningElement(), nullptr);
}

TEST_F(TopicLineTest, HidingStopsTheLineAndTakesItDown)
{
    ObjectRef<KVConversation> conversation = Topic(LineKind::kText);
    TopicItem* const topic = Item(*conversation.Get(), 1);
    Show(*topic);
    ClipObject* const line = topic->RunningElement();
    ASSERT_NE(line, nullptr);
    line->AddRef();  // kept to be looked at after the hide
    HideEvent hide(topic);
    // The hide is not pumped, so the checks below see what the handler did at once as well as what
    // it left for the queue.
    topic->Hide(hide, fWorld.fQueue);
    EXPECT_EQ(topic->RunningElement(), nullptr);
    // The play count and the element are already gone before the queued events are handled.
    EXPECT_EQ(line->PlayCount(), 0);
    EXPECT_EQ(line->Element(), nullptr);
    const std::string media = std::to_string(kMediaObjectKind);
    // The order matters here: the media object is deactivated first and hidden second.
    EXPECT_EQ(Queued(), (std::vector<std::string>{std::to_string(kDeactivationEvent) + ":" + media,
                                                  std::to_string(kHideEvent) + ":" + media}));
    // Gives back the reference taken above, and line is not used after this.
    line->Release();
    fWorld.Pump();
}

// --- Commands: the line in and out of the topic lists.

constexpr int32_t kStateBefore = 9;

// One command to a listed topic. The value 1 or 5 puts a text line into one list, chosen by
// whether the conversation was raised before, and becomes the topic's state; 0 takes the line out
// of that same list.
struct CommandCase {
    const char* name;
    bool raised;
    int32_t value;
    LineKind line;
    // The text each list then holds for the topic; empty for no line.
    std::string fresh;
    std::string raisedList;
    // Equals kStateBefore, 9, where the command had no text to add and so left the state alone.
    // The value 0 sets the state even without a line.
    int32_t state;
};

// Before a command 0 both lists hold the topic as "Old", so that the list
// it leaves shows.
const CommandCase kCommandCases[] = {
    {"NewLineGoesToTheNewTopics", false, 1, LineKind::kText, kLineText, "", 1},
    {"RaisedLineGoesToTheRaisedTopics", true, 1, LineKind::kText, "", kLineText, 1},
    {"AnyNonzeroValueIsKept", false, 5, LineKind::kText, kLineText, "", 5},
    {"AMovieLineAddsNothing", false, 1, LineKind::kMovie, "", "", kStateBefore},
    {"NoLineAddsNothing", false, 1, LineKind::kNone, "", "", kStateBefore},
    {"ZeroTakesANewLineOut", false, 0, LineKind::kText, "", "Old", 0},
    {"ZeroTakesARaisedLineOut", true, 0, LineKind::kText, "Old", "", 0},
    {"ZeroWithoutALine", false, 0, LineKind::kNone, "", "Old", 0},
};

// The fixture is not a parameterised test itself, so WithParamInterface adds just the row access
// to it.
class TopicCommandTest : public TopicLineTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(TopicCommandTest, PutsTheLineInItsListOrTakesItOut)
{
    const CommandCase& c = GetParam();
    ObjectRef<KVConversation> conversation = Topic(c.line);
    // The history has to be in place before the command, because it decides between the new and
    // the raised list.
    if (c.raised) Raise(*conversation.Get());
    TopicItem* const topic = Item(*conversation.Get(), 1);
    // Lines in both lists are keyed by the topic's object id, so the "Old" lines below count as
    // this topic's own.
    const auto id = static_cast<uintptr_t>(topic->GetObjectId());
    if (c.value == 0) {
        ASSERT_EQ(NewTopicsList()->AppendLine(String("Old"), id), 1);
        ASSERT_EQ(RaisedTopicsList()->AppendLine(String("Old"), id), 1);
    }
    Show(*topic);
    // Set after Show so that showing cannot disturb it. 9 is none of the values sent, which makes
    // an untouched state recognisable.
    topic->SetState(kStateBefore);

    Command(*topic, c.value);
    const auto textIn = [id](TextListBox* list) {
        // A topic without a line gives an empty string, matching the empty fields of the rows.
        return list->ContainsData(id) ? std::string(list->TextForData(id).Text()) : std::string();
    };
    EXPECT_EQ(textIn(NewTopicsList()), c.fresh);
    EXPECT_EQ(textIn(RaisedTopicsList()), c.raisedList);
    EXPECT_EQ(topic->GetState(), c.state);
    // Handles what is still queued while the topic's conversation is held by this test.
    fWorld.Pump();
}

INSTANTIATE_TEST_SUITE_P(Commands, TopicCommandTest, testing::ValuesIn(kCommandCases),
                         [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// --- The sequence has played.

constexpr int32_t kNoEntry = -1;
// Outside the box states used in the rows, where 0 is hidden and 1 is shown.
constexpr int32_t kNoBox = -1;

// Whether the topic ends depends on listed and entry, and whether the box is shown again on listed
// and box. The posted events are compared in order.
struct HookCase {
    const char* name;
    int32_t listed;
    int32_t entry;  // the conversation's enable flag; kNoEntry for none
    int32_t box;    // the box's state word; kNoBox for no box
    std::vector<std::string> posted;
};

// A listed topic goes only when its entry is disabled, and it leaves the box alone. A silent one
// goes in every row, even with an enabled entry, and first has a box in state 0 shown again, hence
// kBoxShown before kEnd.
const HookCase kHookCases[] = {
    {"ListedWithoutAnEntryStays", 1, kNoEntry, 1, {}},
    {"ListedStillEnabledStays", 1, 1, 1, {}},
    {"ListedDisabledGoes", 1, 0, 1, {kEnd}},
    {"ListedDisabledLeavesAHiddenBoxHidden", 1, 0, 0, {kEnd}},
    {"SilentShowsAHiddenBoxAgain", 0, kNoEntry, 0, {kBoxShown, kEnd}},
    {"SilentLeavesAShownBoxAlone", 0, kNoEntry, 1, {kEnd}},
    {"SilentWithoutABox", 0, kNoEntry, kNoBox, {kEnd}},
    {"SilentGoesWhateverItsEntry", 0, 1, 1, {kEnd}},
};

class TopicHookTest : public TopicLineTest, public testing::WithParamInterface<HookCase> {};

TEST_P(TopicHookTest, TheTopicStaysOrGoes)
{
    const HookCase& c = GetParam();
    ObjectRef<KVConversation> conversation = Topic(LineKind::kNone);
    if (c.entry != kNoEntry) EnableEntry(*conversation.Get(), c.entry != 0);
    // Loaded even when no record was made, so the topic finds a table that simply has no entry for
    // its conversation.
    LoadEnabled();
    if (c.box != kNoBox) {
        FakeObject* const box = fWorld.Make(kConversationBoxKind, 1);
        box->SetState(c.box);
        fWorld.fTable.Add(box);
    }
    TopicItem* const topic = Item(*conversation.Get(), c.listed);

    // The topic was not shown and has no line, so the queue holds nothing but what this call
    // posts.
    Hook14(*topic);
    EXPECT_EQ(Queued(), c.posted);
    fWorld.Pump();
}

INSTANTIATE_TEST_SUITE_P(Ends, TopicHookTest, testing::ValuesIn(kHookCases),
                         [](const testing::TestParamInfo<HookCase>& info) { return info.param.name; });

// --- The view's media: the pause clip and the play range.

struct ViewMediaCase {
    const char* name;
    bool liveEnvironment;
    const char* looping;  // after the sequence has played
};

// The live view goes back to looping forever, while the plain one is set to play once.
const ViewMediaCase kViewMediaCases[] = {
    {"LiveEnvironment", true, "forever"},
    {"PlainView", false, "once"},
};

class TopicViewMediaTest : public TopicLineTest, public testing::WithParamInterface<ViewMediaCase> {};

TEST_P(TopicViewMediaTest, OnlyALiveEnvironmentGivesAPauseOfItsFirst750Ms)
{
    const ViewMediaCase& c = GetParam();
    ObjectRef<KVAssetRef> movie = MovieAsset(c.liveEnvironment);
    const Kind4Object* const view = LiveView(*movie.Get());
    TopicMovie* const element = MovieOf(*view);
    ASSERT_NE(element, nullptr);
    // Showing the view may already have chosen a range, so it is dropped to make sure that what is
    // seen below comes from AddPauseClip.
    element->fSelection.reset();

    KVAssetRef* const pause = TopicItem::AddPauseClip();
    if (c.liveEnvironment) {
        // The pause is the view's own asset and not a new one. Its element is limited to 0 to 750
        // of the 5000 ms and set playing.
        EXPECT_EQ(pause, movie.Get());
        EXPECT_EQ(element->fSelection, (std::pair<uint32_t, uint32_t>{0, 750}));
        EXPECT_TRUE(element->fPlaying);
    } else {
        EXPECT_EQ(pause, nullptr);
        EXPECT_EQ(element->fSelection, std::nullopt) << "a plain view's media is left alone";
    }
}

TEST_P(TopicViewMediaTest, TheViewsPlayRangeComesBackWhenTheSequenceHasPlayed)
{
    const ViewMediaCase& c = GetParam();
    ObjectRef<KVAssetRef> movie = MovieAsset(c.liveEnvironment);
    const Kind4Object* const view = LiveView(*movie.Get());
    TopicMovie* const element = MovieOf(*view);
    ASSERT_NE(element, nullptr);
    // Both traces of showing the view are wiped, so the looping word and the cleared flag below
    // can come only from the hook.
    element->fLooping.clear();
    element->fCleared = false;
    ObjectRef<KVConversation> conversation = Topic(LineKind::kNone);
    LoadEnabled();
    // Listed and without an enable entry, so the topic stays and the hook's visible work is
    // restoring the view.
    TopicItem* const topic = Item(*conversation.Get(), 1);

    Hook14(*topic);
    EXPECT_EQ(element->fLooping, c.looping);
    EXPECT_TRUE(element->fCleared) << "a range of the whole file plays it all";
    fWorld.Pump();
}

TEST_F(TopicLineTest, WithoutAViewThereIsNoPause)
{
    // No view was put into the table, and the call has to cope with that by returning null.
    EXPECT_EQ(TopicItem::AddPauseClip(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Views, TopicViewMediaTest, testing::ValuesIn(kViewMediaCases),
                         [](const testing::TestParamInfo<ViewMediaCase>& info) { return info.param.name; });

// --- The clip sequence: segments of one file that follow closely play as one.

struct SegmentCase {
    const char* name;
    // The gap to the question's end at 1000 decides: 1001 and 1004 are 1 and 4 ms later and merge,
    // 1005 is 5 ms later and does not. A start at exactly 1000, a gap of 0, stays apart too.
    uint32_t answerStart;  // the question is 0 to 1000 ms of the same file
    std::vector<std::pair<uint32_t, uint32_t>> players;
};

const SegmentCase kSegmentCases[] = {
    {"OneMillisecondLaterMerges", 1001, {{0, 2000}}},
    {"FourMillisecondsLaterMerges", 1004, {{0, 2000}}},
    {"FiveMillisecondsLaterStaysApart", 1005, {{0, 1000}, {1005, 2000}}},
    {"StartingAtTheEndStaysApart", 1000, {{0, 1000}, {1000, 2000}}},
};

class TopicSegmentTest : public TopicLineTest, public testing::WithParamInterface<SegmentCase> {};

TEST_P(TopicSegmentTest, TheQuestionAndTheAnswerPlayInOneSequence)
{
    const SegmentCase& c = GetParam();
    ObjectRef<KVAssetRef> question = Add(new KVAssetRef());
    question->SetFileClip(String("tide.mov"), 0, 1000);
    ObjectRef<KVAssetRef> answer = Add(new KVAssetRef());
    answer->SetFileClip(String("tide.mov"), c.answerStart, 2000);
    ObjectRef<KVConversation> conversation = Add(new KVConversation());
    conversation->SetFirstAssetListId(ListOf(*question.Get()));
    conversation->SetSecondAssetListId(ListOf(*answer.Get()));
    TopicItem* const topic = Item(*conversation.Get(), 1);

    ASSERT_TRUE(topic->PlayTopic(conversation.Get(), false, fWorld.fQueue));
    // One event is expected for the whole topic, aimed at the sequence and not at its single
    // clips.
    ASSERT_EQ(fWorld.fQueue.Count(), 1u);
    auto* const sequence = dynamic_cast<AssetSequence*>(fWorld.fQueue.EventAt(0)->GetTarget());
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->SequenceOwner(), topic);
    ActivationEvent start(sequence);
    // The posted event is dropped because the sequence is added and activated by hand below;
    // otherwise the final pump would handle that event as well.
    fWorld.fQueue.DeleteAll();
    fWorld.fTable.Add(sequence);
    sequence->OnActivate(start, fWorld.fQueue);
    std::vector<std::pair<uint32_t, uint32_t>> players;
    for (const AssetPlayerObject* const player : sequence->Players()) {
        uint32_t from = 0;
        uint32_t to = 0;
        player->Asset()->GetFileName(&from, &to);
        // A merged player still has the question's asset, whose range ends at 1000, and carries
        // the later end in its second mark. For a start of 1001 the asset gives 0 to 1000 and the
        // mark 2000, so the pair is 0 and 2000. Without a mark the asset's own end counts.
        const uint32_t end = player->HasSecondMark() ? player->SecondMark().Value() : to;
        players.emplace_back(from, end);
    }
    EXPECT_EQ(players, c.players);
    fWorld.Pump();
}

INSTANTIATE_TEST_SUITE_P(Segments, TopicSegmentTest, testing::ValuesIn(kSegmentCases),
                         [](const testing::TestParamInfo<SegmentCase>& info) { return info.param.name; });

}  // namespace
