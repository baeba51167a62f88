// The conversation box: its place over the character, the dialog graphics it
// is framed with, opening with its topics, showing and hiding with its topics
// and ideas, its close button, the count of new topics, the character it
// belongs to and the dialog box callout.

#include "runtime/ConversationBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"
#include "media/ElementEntry.h"
#include "media/TextListBox.h"
#include "runtime/CarriedItem.h"
#include "runtime/DialogGraphics.h"
#include "runtime/GadgetServices.h"
#include "runtime/GameStateHolder.h"
#include "runtime/TopicItem.h"
#include "tests/runtime/PanelFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// An anchor given as left, top, right and bottom, the width of the box, and the left edge expected
// for it.
struct PlaceCase {
    const char* fName;
    Rect fAnchor;
    int32_t fWidth;
    int32_t fLeft;
};

class BoxLeftTest : public ::testing::TestWithParam<PlaceCase> {};

// The left edge is the anchor's left plus half the difference of the widths, kept between 20 and
// 620 for the whole box. For an anchor from 200 to 300 and a box of 60, that is 200 + 40 / 2 =
// 220.
TEST_P(BoxLeftTest, TheBoxIsCentredOverTheAnchorAndKeptInsideTheLayout)
{
    const PlaceCase& c = GetParam();
    EXPECT_EQ(ConversationBoxLeft(c.fAnchor, c.fWidth), c.fLeft);
}

// Halving drops the fraction toward zero: a difference of -3 gives -1 and so 199, where rounding
// down would give 198. For the box of 700 the right limit alone would give 620 - 700 = -80, so the
// left limit must have the last word and yields 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxLeftTest,
    ::testing::Values(PlaceCase{"Centred", Rect(200, 100, 300, 200), 60, 220},
                      PlaceCase{"NarrowerByThreeRoundsTowardZero", Rect(200, 100, 257, 200), 60, 199},
                      PlaceCase{"NearTheLeftEdge", Rect(0, 100, 40, 200), 200, 20},
                      PlaceCase{"NearTheRightEdge", Rect(580, 100, 640, 200), 200, 420},
                      PlaceCase{"EndingAtTheRightEdgeStays", Rect(500, 100, 620, 200), 120, 500},
                      PlaceCase{"OnePastTheRightEdgeMovesBack", Rect(501, 100, 621, 200), 120, 500},
                      PlaceCase{"StartingAtTheLeftEdgeStays", Rect(20, 100, 140, 200), 120, 20},
                      PlaceCase{"OnePastTheLeftEdgeMovesIn", Rect(19, 100, 139, 200), 120, 20},
                      PlaceCase{"NegativeHalvingRoundsTowardZero", Rect(300, 100, 301, 200), 120, 241},
                      PlaceCase{"WiderThanTheLayoutStaysAtTheLeft", Rect(0, 100, 640, 200), 700, 20}),
    [](const auto& info) { return std::string(info.param.fName); });

// A character in view (kind 6) bound to its stored view.
class CharacterStandIn : public TriggeredObject {
public:
    // Bound to its view at construction, so that the box's character can be found through the
    // conversation list the view names.
    explicit CharacterStandIn(KVCharView* view) { SetDefinition(view, 0); }
    int32_t GetKind() const override { return kCharacterKind; }
};

// Character services that record what the box asks of them.
class CharacterCalls : public GadgetServices {
public:
    // Records the call with the character's id and posts nothing, so the queue and the trace stay
    // free of what a real conversation would add.
    void StartConversation(RuntimeObject& character, EventQueue&) override
    {
        fCalls.push_back("start " + std::to_string(character.GetObjectId()));
    }
    void ShowIdeaIcons(EventQueue&, RuntimeObject& character) override
    {
        fCalls.push_back("ideas " + std::to_string(character.GetObjectId()));
    }
    std::vector<std::string> fCalls;
};

// Stored dialog graphics as pictures of a known width, a stored conversation
// list with its character view, and character services that record.
class ConversationBoxTest : public panel_fixtures::PanelTest {
protected:
    // Every picture the players make has this width, so the places expected of a framed box follow
    // from it.
    static constexpr int32_t kFrameWidth = 248;

    // The recording services replace the installed ones for the length of a test. The initializer
    // passes the address of fServices, which is declared before fPrevious and so already exists.
    ConversationBoxTest() : fPrevious(InstallGadgetServices(&fServices))
    {
        fPlayers.fSize = Size{kFrameWidth, 140};
        // Stands in for the making of topics: it records the flag and the conversation's id, then
        // returns a fake of the topic kind with that id, so a test can see which topics were asked
        // for.
        fWorld->fContext.fConversationParts.fTopicItem = [this](KVConversation& conversation, int32_t flag) {
            fWorld->fTrace.push_back({"topic made " + std::to_string(flag), kTopicItemKind, conversation.fID});
            return fWorld->Make(kTopicItemKind, conversation.fID);
        };
    }
    // The services and the graphics are both held outside the fixture. Graphics left behind would
    // be found by the next test, whose load would then not start from nothing.
    ~ConversationBoxTest() override
    {
        InstallGadgetServices(fPrevious);
        DeleteDialogGraphics();
    }

    // Stores the assets the loader looks for. One id can be left out and one can be given a file
    // from which no picture is made; 0 asks for neither.
    void StoreGraphics(int32_t skipped = 0, int32_t unplayable = 0)
    {
        for (const int32_t id : kDialogGraphicAssets) {
            if (id == skipped) continue;
            auto* const asset = new KVAssetRef();
            asset->SetFile(String(id == unplayable ? "frame.none" : "frame.pic"));
            // The loader finds these assets by fixed ids, so the id is set by hand.
            asset->fID = id;
            Add(asset);
        }
    }
    // Collects the names the loader reports, so a test can check both the result and the cause of
    // a failure.
    bool Load()
    {
        return LoadDialogGraphics(fSettings, fPlayers, [this](const String& name) { fFailures.push_back(name.Text()); });
    }
    // Adds the new conversations' ids to fConversationIds without clearing it, so a second call in
    // the same test continues the list. A count of 0 stores an empty list.
    ObjectRef<KVConversationList> StoredList(int32_t conversations)
    {
        ObjectRef<KVConversationList> list = Add(new KVConversationList());
        for (int32_t index = 0; index < conversations; ++index) {
            ObjectRef<KVConversation> conversation = Add(new KVConversation());
            list->Items().Add(*conversation.Get());
            fConversationIds.push_back(conversation->fID);
        }
        return list;
    }
    // The view names the list by id, and that link is what ties a live character to the box opened
    // on the same list.
    CharacterStandIn* LiveCharacter(KVConversationList& list)
    {
        ObjectRef<KVCharView> view = Add(new KVCharView());
        view->SetConversationListId(static_cast<uint32_t>(list.fID));
        return Live(new CharacterStandIn(view.Get()));
    }

    CharacterCalls fServices;
    GadgetServices* fPrevious;
    std::vector<std::string> fFailures;
    // The conversations stored, in order.
    std::vector<int32_t> fConversationIds;
};

TEST_F(ConversationBoxTest, TheGraphicsAreMadeOnceAndTheBackgroundsBlended)
{
    StoreGraphics();
    ASSERT_TRUE(Load());
    EXPECT_TRUE(fFailures.empty());
    for (const int32_t number : kDialogGraphicNumbers) EXPECT_NE(DialogGraphic(number), nullptr) << number;
    // 5 is not one of the graphic numbers, and asking for it gives null.
    EXPECT_EQ(DialogGraphic(5), nullptr);
    EXPECT_EQ(GetDialogGraphic8(), DialogGraphic(8));
    EXPECT_EQ(DialogGraphic(3)->GetFill().Kind(), Paint::kBlend);
    EXPECT_EQ(DialogGraphic(4)->GetFill().Kind(), Paint::kBlend);
    EXPECT_NE(DialogGraphic(6)->GetFill().Kind(), Paint::kBlend);

    DisplayElement* const frame = DialogGraphic(3);
    ASSERT_TRUE(Load());
    // The second load succeeds and keeps the same element, so pointers taken after the first load
    // remain good.
    EXPECT_EQ(DialogGraphic(3), frame);
}

// Which asset is absent or unplayable, the name the loader should report, and the graphics that
// should exist afterwards.
struct FailureCase {
    const char* fName;
    int32_t fSkipped;
    int32_t fUnplayable;
    std::string fShown;
    std::vector<int32_t> fMade;
};

class DialogGraphicsFailureTest : public ConversationBoxTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DialogGraphicsFailureTest, AFailureNamesItsCauseAndKeepsWhatWasMade)
{
    const FailureCase& c = GetParam();
    StoreGraphics(c.fSkipped, c.fUnplayable);
    EXPECT_FALSE(Load());
    EXPECT_EQ(fFailures, std::vector<std::string>{c.fShown});
    std::vector<int32_t> made;
    for (const int32_t number : kDialogGraphicNumbers) {
        // Gathered in the order of kDialogGraphicNumbers, which the expected lists have to follow.
        if (DialogGraphic(number) != nullptr) made.push_back(number);
    }
    EXPECT_EQ(made, c.fMade);
}

// A missing asset is reported under a general name and leaves no graphic at all. An unplayable
// file is reported by its own name and leaves 3, 4 and 6 made.
INSTANTIATE_TEST_SUITE_P(Cases, DialogGraphicsFailureTest,
                         ::testing::Values(FailureCase{"MissingAsset", 85383, 0, "dialog graphics", {}},
                                           FailureCase{"UnplayableFile", 0, 34763, "frame.none", {3, 4, 6}}),
                         [](const auto& info) { return std::string(info.param.fName); });

TEST_F(ConversationBoxTest, TheBoxStandsAt285OverItsAnchorOrStaysWithoutAFrame)
{
    ObjectRef<KVConversationList> list = StoredList(0);
    // Without graphics there is no frame to take a width from, so the box is not placed.
    ConversationBox unframed(list.Get(), Rect(300, 100, 340, 200));
    EXPECT_EQ(unframed.Position(), Point());

    StoreGraphics();
    ASSERT_TRUE(Load());
    ConversationBox near(list.Get(), Rect(560, 100, 620, 200));
    // Centring would give 560 + (60 - 248) / 2 = 466, and a right edge of 714. The box is moved
    // back to end at 620, which puts its left edge at 372.
    EXPECT_EQ(near.Position(), Point(620 - kFrameWidth, 285));
}

TEST_F(ConversationBoxTest, OpeningListsTheEnabledTopicsAndShowsTheBox)
{
    ObjectRef<KVConversationList> list = StoredList(3);
    const int32_t off = fConversationIds[1];
    struct OneOff : EnabledStates {
        int32_t fOff = 0;
        bool IsEnabled(int32_t, int32_t id) override { return id != fOff; }
    } states;
    // The middle conversation is turned off, so the result shows both that it is skipped and that
    // the others keep their order.
    states.fOff = off;
    EnabledStates* const before = InstallEnabledStates(&states);
    auto* const box = Live(new ConversationBox(list.Get(), Rect(300, 100, 340, 200)));
    // The table can be put back at once, because the topics were made while the box was going
    // live.
    InstallEnabledStates(before);

    Trace made;
    for (const Call& call : fWorld->fTrace) {
        if (call.fWhat.rfind("topic made", 0) == 0) made.push_back(call);
    }
    EXPECT_EQ(made, (Trace{{"topic made 1", kTopicItemKind, fConversationIds[0]},
                           {"topic made 1", kTopicItemKind, fConversationIds[2]}}));
    EXPECT_EQ(box->GetState(), 1);
    // Opening sends each live topic the command 1 exactly once; a second would mean it was shown
    // twice.
    for (RuntimeObject* topic : fWorld->fTable.Snapshot(kTopicItemKind)) {
        EXPECT_EQ(std::count(fWorld->fTrace.begin(), fWorld->fTrace.end(),
                             Call{"command 1", kTopicItemKind, topic->GetObjectId()}),
                  1);
    }
}

TEST_F(ConversationBoxTest, ShowingAsksForTheIdeasOfItsOwnCharacterOnly)
{
    ObjectRef<KVConversationList> list = StoredList(1);
    ObjectRef<KVConversationList> other = StoredList(1);
    // The other character goes live first, so a search that took the first character it met would
    // find the wrong one. Both are live before the box, which asks for the ideas as it is shown.
    LiveCharacter(*other.Get());
    CharacterStandIn* const character = LiveCharacter(*list.Get());
    auto* const box = Live(new ConversationBox(list.Get(), Rect(300, 100, 340, 200)));
    EXPECT_EQ(FindCharacterOfBox(*box), character);
    EXPECT_EQ(fServices.fCalls, std::vector<std::string>{"ideas " + std::to_string(character->GetObjectId())});
}

// Icon 1 is shown, icon 2 is live but not shown, and icon 3 is shown and carried. Hiding sends the
// command 0 to icon 1 before destroying it, destroys icon 2 without a command, and leaves icon 3
// alone.
TEST_F(ConversationBoxTest, HidingTakesDownEveryIdeaButTheOneCarried)
{
    ObjectRef<KVConversationList> list = StoredList(0);
    auto* const box = Live(new ConversationBox(list.Get(), Rect(300, 100, 340, 200)));
    FakeObject* const shown = fWorld->Live(kIdeaIconKind, 1);
    shown->SetState(1);
    fWorld->Live(kIdeaIconKind, 2);
    FakeObject* const carried = fWorld->Live(kIdeaIconKind, 3);
    carried->SetState(1);
    Live(new CarriedItem(carried, Point()));
    // Cleared so that the comparison covers what hiding does and not the setting up.
    fWorld->fTrace.clear();

    Post(new CommandEvent(0, box));
    EXPECT_EQ(fWorld->fTrace, (Trace{{"command 0", kIdeaIconKind, 1},
                                     {"destroyed", kIdeaIconKind, 1},
                                     {"destroyed", kIdeaIconKind, 2}}));
    EXPECT_EQ(box->GetState(), 0);
}

// Whether a box is live, its state, and the kinds of event expected in the queue, in order.
struct CloseCase {
    const char* fName;
    bool fBoxLive;
    int32_t fState;
    std::vector<int32_t> fQueued;
};

class CloseBoxTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseBoxTest, TheDialogBoxCalloutWithIdZeroClosesTheLiveBox)
{
    const CloseCase& c = GetParam();
    RuntimeWorld world;
    // A fake of the box's kind is enough here, since the callout has just the queue and finds the
    // box by its kind.
    if (c.fBoxLive) world.Live(kConversationBoxKind, 7)->SetState(c.fState);
    DisplayDialogBox(0, world.fQueue);
    // The queue is read without a pump, so the events are seen as posted and in their order.
    EXPECT_EQ(world.QueuedKinds(), c.fQueued);
}

// A shown box has to get its hide command ahead of the deactivation. For a hidden one the command
// is left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseBoxTest,
    ::testing::Values(CloseCase{"NoBox", false, 0, {}},
                      CloseCase{"HiddenBoxIsDeactivated", true, 0, {kDeactivationEvent}},
                      CloseCase{"ShownBoxIsHiddenFirst", true, 1, {kCommandEvent, kDeactivationEvent}}),
    [](const auto& info) { return std::string(info.param.fName); });

TEST_F(ConversationBoxTest, TheDialogBoxCalloutStartsTheConversationOfTheCharacterNamed)
{
    ObjectRef<KVConversationList> list = StoredList(1);
    CharacterStandIn* const character = LiveCharacter(*list.Get());
    // An id that belongs to no live character must start nothing; the same call with the right id
    // then starts exactly one conversation.
    DisplayDialogBox(character->GetObjectId() + 1000, fWorld->fQueue);
    EXPECT_TRUE(fServices.fCalls.empty());
    DisplayDialogBox(character->GetObjectId(), fWorld->fQueue);
    EXPECT_EQ(fServices.fCalls, std::vector<std::string>{"start " + std::to_string(character->GetObjectId())});
}

// The click is given as an offset from the box's top left corner, so the cases do not depend on
// where the box stands.
struct ClickCase {
    const char* fName;
    Point fFromBox;
    bool fCloses;
};

class BoxClickTest : public ConversationBoxTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(BoxClickTest, OnlyTheCloseButtonClosesTheBox)
{
    const ClickCase& c = GetParam();
    StoreGraphics();
    ASSERT_TRUE(Load());
    ObjectRef<KVConversationList> list = StoredList(0);
    auto* const box = Live(new ConversationBox(list.Get(), Rect(300, 100, 340, 200)));
    const Point origin = *box->Position();
    // The box is called directly and nothing is pumped, so what the click posts stays in the queue
    // to be read. The box stands at 300 + (40 - 248) / 2 = 196, so the first case clicks at (432,
    // 305).
    box->OnMouseClick(*std::make_unique<MouseDownEvent>(box, Point(origin.x + c.fFromBox.x, origin.y + c.fFromBox.y)),
                      fWorld->fQueue);
    const std::vector<int32_t> closing{kCommandEvent, kDeactivationEvent};
    EXPECT_EQ(fWorld->QueuedKinds(), c.fCloses ? closing : std::vector<int32_t>());
}

// The first two points differ by 6 in x alone, so the left edge of the button lies between them.
INSTANTIATE_TEST_SUITE_P(Cases, BoxClickTest,
                         ::testing::Values(ClickCase{"OnTheCloseButton", Point(236, 20), true},
                                           ClickCase{"BesideTheCloseButton", Point(230, 20), false},
                                           ClickCase{"InTheTopicArea", Point(100, 60), false}),
                         [](const auto& info) { return std::string(info.param.fName); });

TEST_F(ConversationBoxTest, NewTopicsLeaveOutTheDisabledOnes)
{
    ObjectRef<KVConversationList> list = StoredList(0);
    auto* const box = Live(new ConversationBox(list.Get(), Rect(300, 100, 340, 200)));
    // No game state is installed, so no history can rule a topic out. The count goes from 3 to 0
    // through the installed table alone, which shows that it is taken afresh at each call.
    for (int32_t id : {41, 42, 43}) fWorld->Live(kTopicItemKind, id)->fHasDefinition = true;
    EXPECT_EQ(CountNewTopics(*box), 3);
    struct NoneEnabled : EnabledStates {
        bool IsEnabled(int32_t, int32_t) override { return false; }
    } none;
    EnabledStates* const before = InstallEnabledStates(&none);
    EXPECT_EQ(CountNewTopics(*box), 0);
    InstallEnabledStates(before);
}

// A topic the open game's history holds is not new; without a game state
// every enabled topic is.
TEST_F(ConversationBoxTest, TopicsInTheHistoryAreNotNew)
{
    // The history is added to the state store below, so the store has to be open for writing
    // first.
    ASSERT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
    ObjectRef<KVConversationList> list = StoredList(3);
    auto* const box = Live(new ConversationBox(list.Get(), Rect(300, 100, 340, 200)));
    for (const int32_t id : fConversationIds) {
        // Real topic items, bound to the stored conversations, because the history is matched by
        // conversation.
        Live(new TopicItem(FindContent<KVConversation>(id, fDatabase.get()).Get(), 1));
    }
    ObjectRef<KVConversationHistory> history(new KVConversationHistory(), kAdoptRef);
    // Added to the store before the game state is given its id, since the state refers to the
    // history by id and holds no pointer to it.
    fDatabase->StateStore().AddObject(history.Get(), 1, 0);
    history->Add(ConversationVisit(fConversationIds[1], 1));
    ObjectRef<KVGameState> state(new KVGameState(), kAdoptRef);
    state->SetHistoryId(history->fID);
    GameStateHolder holder;
    holder.SetDefinition(state.Get(), 0);
    fWorld->fContext.fGameStateHolder = &holder;

    // Three topics less the one visited. After the holder lets go of the game state there is no
    // history to consult, and the count is 3 again.
    EXPECT_EQ(CountNewTopics(*box), 2);
    holder.Release();
    EXPECT_EQ(CountNewTopics(*box), 3);
    // The context points at a holder on this stack frame, so the pointer is cleared before the
    // holder ends.
    fWorld->fContext.fGameStateHolder = nullptr;
}

// The start-up set-up loads the graphics, gives the screen's hit test the
// box's frame and the two topic lists their font, colours, no line
// comparison and flag word 1; shut-down's
// delete takes the graphics and the lines off the lists, which outlive them.
TEST_F(ConversationBoxTest, TheStartUpSetUpFramesTheBoxAndDressesTheTopicLists)
{
    StoreGraphics();
    // Both lists start with a comparison and a flag word of 0, so the checks below can pass only
    // if the set-up has changed them.
    const TextListBox::LineComparison byText = [](const String&, const String&) { return 0; };
    for (TextListBox* const list : {NewTopicsList(), RaisedTopicsList()}) {
        list->SetSortComparison(byText);
        list->SetFlagWord(0);
    }
    ASSERT_TRUE(SetupPanelTextGroups(*fScreen));
    ObjectRef<KVConversationList> list = StoredList(1);
    // The anchor is exactly as wide as the frame, so centring moves nothing and the box stands at
    // 200. The frame then covers x from 200 to 447: 448 and 199 are both outside.
    auto* const box = Live(new ConversationBox(list.Get(), Rect(200, 100, 200 + kFrameWidth, 200)));
    ASSERT_EQ(box->BoxOrigin(), Point(200, 285));
    EXPECT_TRUE(fScreen->InBoxFrame(Point(200, 285)));
    EXPECT_TRUE(fScreen->InBoxFrame(Point(200 + kFrameWidth - 1, 300)));
    EXPECT_FALSE(fScreen->InBoxFrame(Point(200 + kFrameWidth, 300)));
    EXPECT_FALSE(fScreen->InBoxFrame(Point(199, 300)));

    struct Look {
        TextListBox* fList;
        Color fText;
        Color fSecond;
    };
    for (const Look& look : {Look{NewTopicsList(), Color(205, 205, 205), Color::FromStandard(0)},
                             Look{RaisedTopicsList(), Color(46, 107, 140), Color(65, 140, 175)}}) {
        EXPECT_EQ(look.fList->TextColor(), look.fText);
        EXPECT_EQ(look.fList->BackgroundColor(), look.fSecond);
        EXPECT_EQ(look.fList->Alignment(), 0);
        EXPECT_EQ(look.fList->GetFont().Size(), 12);
        EXPECT_EQ(look.fList->SortComparison(), nullptr);
        EXPECT_EQ(look.fList->FlagWord(), 1);
        // Gives each list a background and a line, so that the delete below has something to take
        // off.
        look.fList->SetBackground(ElementEntry(DialogGraphic(3), Point(200, 285)));
        look.fList->AppendLine(String("The tide"), uintptr_t(7));
    }
    // The backgrounds point at graphic 3, which is deleted here. A list that kept its background
    // would be left pointing at a deleted element.
    DeleteDialogGraphics();
    for (TextListBox* const list : {NewTopicsList(), RaisedTopicsList()}) {
        EXPECT_EQ(list->Background().fElement, nullptr);
        EXPECT_EQ(list->LineCount(), 0);
    }
}

// Without its graphics the set-up fails, and the hit test finds no frame.
TEST_F(ConversationBoxTest, TheStartUpSetUpFailsWithoutTheGraphics)
{
    // One missing asset is enough to make the whole set-up fail.
    StoreGraphics(34761);
    EXPECT_FALSE(SetupPanelTextGroups(*fScreen));
    ObjectRef<KVConversationList> list = StoredList(1);
    Live(new ConversationBox(list.Get(), Rect(200, 100, 300, 200)));
    // A frame of 248 would stand at 200 + (100 - 248) / 2 = 126 and reach to 373, so this point
    // would lie inside it. The answer is false because there is no frame, not because of the
    // place.
    EXPECT_FALSE(fScreen->InBoxFrame(Point(250, 300)));
}

}  // namespace
