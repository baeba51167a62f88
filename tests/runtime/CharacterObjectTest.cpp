// The character in a view and its asset object: the pointer assets a
// pending conversation brings, the pointer kinds of the items in use, the
// conversation a click opens, the ideas it takes and the character's own
// media with the click that follows it.
#include "runtime/CharacterObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/ConversationVisit.h"
#include "content/EventArgs.h"
#include "content/IdListClasses.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharacter.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVCursor.h"
#include "content/KVEnabled.h"
#include "content/KVGameState.h"
#include "content/KVIcons.h"
#include "content/KVIdeaMap.h"
#include "content/KVNode.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/CarriedItem.h"
#include "runtime/CharacterAssetObject.h"
#include "runtime/GameStateHolder.h"
#include "runtime/IdeaIconObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/Kind4Object.h"
#include "screens/EnabledTable.h"
#include "screens/ScreenManager.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// A live object of the kind whose definition is a stored object.
class StandIn : public FakeObject {
public:
    StandIn(Trace& trace, int32_t kind, CNeoPersist* definition)
        : FakeObject(trace, kind, definition->fID), fStored(definition)
    {
    }
    // Code that looks for a live object by its definition gets real content from this, which a
    // plain FakeObject with a bare id could not give.
    CNeoPersist* GetDefinition() const override { return fStored; }

private:
    CNeoPersist* fStored;
};

// A live conversation box whose definition is a stored conversation list.
class BoxStandIn : public StandIn {
public:
    // The list is what tells a character's own box from another character's, so two boxes of the
    // same kind can be told apart.
    BoxStandIn(Trace& trace, KVConversationList* list) : StandIn(trace, kConversationBoxKind, list) {}
};

// A character view with one conversation and one idea: the conversation's
// fourth asset list holds a picture, a text and another picture.
class CharacterTest : public WorldFixture {
protected:
    // Builds the content from the leaves up: an object is added first and its id is read only
    // afterwards, when a list or record has to name it. The enabled table stays unloaded, so
    // everything counts as enabled until a test calls Enable.
    CharacterTest()
    {
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        fPicture = Add(new KVAssetRef());
        ObjectRef<KVAssetRef> text = Add(new KVAssetRef());
        // Kind 4 makes this a text asset, which yields no pointer but still takes up position 1 of
        // the list.
        text->SetKind(4);
        fSecondPicture = Add(new KVAssetRef());
        ObjectRef<KVAssetRefList> pointers = Add(new KVAssetRefList());
        pointers->Items().Add(*fPicture.Get());
        pointers->Items().Add(*text.Get());
        pointers->Items().Add(*fSecondPicture.Get());
        fConversation = Add(new KVConversation());
        fConversation->SetFourthAssetListId(static_cast<uint32_t>(pointers->fID));
        // The conversation can only wait if it is not counted yet; being disabled is the other
        // half, which ConversationPending adds.
        fConversation->SetCounted(0);
        ObjectRef<KVConversationList> conversations = Add(new KVConversationList());
        conversations->Items().Add(*fConversation.Get());
        fConversations = conversations;
        auto* const fixed = new KVAssetRef();
        // Pointer 7 is found by this fixed id and not through the conversation's list, so the id
        // has to be set before the asset is added.
        fixed->fID = CharacterObject::kPointerAsset7Id;
        fFixedPointer = Add(fixed);

        fIdea = Add(new KVIdeaIcon());
        fIdeaConversation = Add(new KVConversation());
        ObjectRef<KVIdeaMap> map = Add(new KVIdeaMap());
        map->SetIdeaIconId(static_cast<uint32_t>(fIdea->fID));
        map->SetConversationId(static_cast<uint32_t>(fIdeaConversation->fID));
        ObjectRef<KVIdeaMapList> maps = Add(new KVIdeaMapList());
        maps->Items().Add(*map.Get());

        // Starts out empty. The media cases add their own assets, and the other tests see a
        // character without media.
        fOwnMedia = Add(new KVAssetRefList());
        fCharView = Add(new KVCharView());
        fCharView->SetConversationListId(static_cast<uint32_t>(conversations->fID));
        fCharView->SetIdeaMapListId(static_cast<uint32_t>(maps->fID));
        fCharView->SetAssetListId(static_cast<uint32_t>(fOwnMedia->fID));
        // The rectangle most tests here lean on: 40 wide, 60 high, with its middle at (120,230).
        // The second argument is the cursor id, and 0 names none.
        fCharView->SetBounds(IdRect(Rect(100, 200, 140, 260), 0));

        fWorld = std::make_unique<RuntimeWorld>();
        fWorld->fContext.fEnabledTable = &fEnabled;
        fWorld->fContext.fConversationParts.fBox = [this](KVConversationList& list, const Rect& anchor) {
            fBoxAnchor = anchor;
            return static_cast<RuntimeObject*>(new BoxStandIn(fWorld->fTrace, &list));
        };
        // Keeps the listed flag that came with the request; the object returned is a fake with the
        // conversation's id.
        fWorld->fContext.fConversationParts.fTopicItem = [this](KVConversation& conversation, int32_t listed) {
            fTopicListed = listed;
            return static_cast<RuntimeObject*>(fWorld->Make(kTopicItemKind, conversation.fID));
        };
    }
    // The order matters. The queue is emptied while the world still exists, the registered
    // inventory variable is let go, and the world ends before the enabled table its context points
    // at is unloaded.
    ~CharacterTest() override
    {
        Describe();
        ReleaseInventoryStatics();
        fWorld.reset();
        fEnabled.Unload();
    }

    // Gives the objects enable records with these flags and loads the table;
    // once per test.
    void Enable(const std::vector<std::pair<CNeoPersist*, bool>>& flags)
    {
        for (const auto& [object, flag] : flags) {
            ObjectRef<KVEnabled> record(new KVEnabled(), kAdoptRef);
            fDatabase->StateStore().AddObject(record.Get(), 1, 0);
            // A record names its target by class and id together, so an object of another class
            // with the same id is not affected.
            record->fTargetClass = static_cast<uint8_t>(object->ClassId());
            record->fTargetId = object->fID;
            record->SetEnabled(flag);
        }
        // The records must be in the store before the table loads. ASSERT returns only from this
        // helper, so after a failure the calling test carries on.
        ASSERT_TRUE(fEnabled.Load(fDatabase.get()));
    }
    // The first conversation waits: it is disabled and not counted.
    void ConversationPending() { Enable({{fConversation.Get(), false}}); }

    // The current inventory value: cached as it was registered, then set.
    void InventoryValue(int32_t cached, int32_t value)
    {
        fInventory = ObjectRef<KVVariable>(new KVVariable(), kAdoptRef);
        // Must come before the registration, which takes its cached value from the variable at
        // that moment.
        fInventory->SetInteger(cached);
        RegisterCurrentInventoryVariable(fInventory.Get());
        SetCurrentInventoryValue(value);
    }

    // Describes and empties the queue; objects posted and never delivered go
    // with their events.
    std::vector<std::string> Describe()
    {
        std::vector<std::string> posted;
        std::vector<RuntimeObject*> unposted;
        EventQueue& queue = fWorld->fQueue;
        for (uint32_t index = 0; index < queue.Count(); ++index) {
            ScreenEvent* const event = queue.EventAt(static_cast<int32_t>(index));
            RuntimeObject* const target = event->GetTarget();
            std::string line = std::to_string(event->GetKind()) + " " +
                               (target != nullptr ? std::to_string(target->GetKind()) : std::string("none"));
            if (event->GetKind() == kCommandEvent) line += " " + std::to_string(event->Value());
            if (event->GetKind() == kMouseDownEvent) {
                const Point point = static_cast<PointerEvent*>(event)->GetPoint();
                line += " at " + std::to_string(point.x) + "," + std::to_string(point.y);
            }
            posted.push_back(line);
            // An attached object that is not in the live table was made only for this event, and
            // nobody else would end it. Live objects belong to the world, and fUnderTest belongs
            // to the test, so both are left out.
            if (event->GetKind() == kActivationEvent && target != nullptr && !fWorld->fTable.Contains(target) &&
                target != fUnderTest) {
                unposted.push_back(target);
            }
        }
        queue.DeleteAll();
        // Only after the events are gone, so that none of them is left pointing at an ended
        // object.
        for (RuntimeObject* const object : unposted) object->Destroy();
        return posted;
    }
    static std::string Attach(int32_t kind) { return std::to_string(kActivationEvent) + " " + std::to_string(kind); }
    static std::string Detach(int32_t kind) { return std::to_string(kDeactivationEvent) + " " + std::to_string(kind); }
    static std::string Command(int32_t kind, int32_t value)
    {
        return std::to_string(kCommandEvent) + " " + std::to_string(kind) + " " + std::to_string(value);
    }

    ObjectRef<KVAssetRef> fPicture;
    ObjectRef<KVAssetRef> fSecondPicture;
    ObjectRef<KVAssetRef> fFixedPointer;
    ObjectRef<KVConversation> fConversation;
    ObjectRef<KVConversationList> fConversations;
    ObjectRef<KVIdeaIcon> fIdea;
    ObjectRef<KVConversation> fIdeaConversation;
    ObjectRef<KVAssetRefList> fOwnMedia;
    ObjectRef<KVCharView> fCharView;
    ObjectRef<KVVariable> fInventory;
    EnabledTable fEnabled;
    std::unique_ptr<RuntimeWorld> fWorld;
    // Set by tests that own the object they activate; it keeps Describe() from ending that object
    // a second time.
    RuntimeObject* fUnderTest = nullptr;
    Rect fBoxAnchor;
    // Starts at -1, a value the test cannot confuse with the 0 of an unlisted topic, so it also
    // shows whether the topic item was asked for at all.
    int32_t fTopicListed = -1;
};

// Walks the pointer positions. The three list entries give 0, nothing and 2, position 7 comes from
// the asset with the fixed id, and positions 9 and -1 lie outside the range and give null instead
// of reading past the array.
TEST_F(CharacterTest, APendingConversationFillsThePointersByPositionPassingTextsOver)
{
    ConversationPending();
    CharacterObject character(fCharView.Get(), false);
    character.RefreshConversationPointers(fCharView.Get());
    EXPECT_TRUE(character.IsConversationPending());
    EXPECT_EQ(character.GetPointerAsset(0), fPicture.Get());
    EXPECT_EQ(character.GetPointerAsset(1), nullptr) << "a text asset stands for no pointer";
    EXPECT_EQ(character.GetPointerAsset(2), fSecondPicture.Get()) << "the text still counts as a position";
    EXPECT_EQ(character.GetPointerAsset(3), nullptr);
    EXPECT_EQ(character.GetPointerAsset(7), fFixedPointer.Get());
    EXPECT_EQ(character.GetPointerAsset(8), nullptr) << "asset 19654 is not in this content";
    EXPECT_EQ(character.GetPointerAsset(9), nullptr);
    EXPECT_EQ(character.GetPointerAsset(-1), nullptr);
}

// The first conversation blocks the pointers when it is enabled (no entry
// counts as enabled) or already counted; a character without conversations
// never has them.
struct BlockedCase {
    const char* name;
    // False means that no table is loaded at all, not that a record says enabled. The conversation
    // then counts as enabled for want of an entry.
    bool recordDisabled;
    bool counted;
    bool withoutList;
};

class PointerBlockTest : public CharacterTest, public testing::WithParamInterface<BlockedCase> {};

// Sets up one reason at a time for the conversation not to wait. The refresh must then leave even
// pointer 7 empty, although its asset is in the content and does not depend on the list.
TEST_P(PointerBlockTest, LeavesThePointersAndThePendingFlagAlone)
{
    const BlockedCase& c = GetParam();
    if (c.recordDisabled) ConversationPending();
    fConversation->SetCounted(c.counted ? 1 : 0);
    if (c.withoutList) fCharView->SetConversationListId(0);
    CharacterObject character(fCharView.Get(), false);
    character.RefreshConversationPointers(fCharView.Get());
    EXPECT_FALSE(character.IsConversationPending());
    EXPECT_EQ(character.GetPointerAsset(0), nullptr);
    EXPECT_EQ(character.GetPointerAsset(7), nullptr);
    // Goes through the items 0 to 32 with 0 cached, including those such as 9 that do ask for a
    // pointer when the conversation waits. Without a waiting conversation none of them may give a
    // kind.
    for (int32_t value = 0; value <= 32; ++value) {
        InventoryValue(0, value);
        EXPECT_EQ(character.PointerKindFor(fCharView.Get()), CharacterObject::kNoPointerKind) << "value " << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Conversations, PointerBlockTest,
                         testing::Values(BlockedCase{"Enabled", false, false, false},
                                         BlockedCase{"Counted", true, true, false},
                                         BlockedCase{"NoList", true, false, true}),
                         [](const testing::TestParamInfo<BlockedCase>& info) { return std::string(info.param.name); });

struct KindCase {
    int32_t cached;
    int32_t value;
    // The pointer number the character should use; 10 is the answer when the item in use calls for
    // none.
    int32_t kind;
};

class PointerKindTest : public CharacterTest, public testing::WithParamInterface<KindCase> {};

// The value decides only when it differs from the cached one. With 0 cached, 9 gives kind 7 and 10
// gives kind 8. With 21 cached, 21 gives 10, as no item is in use. An item without a kind of its
// own, such as 1 or 12, falls to 4.
TEST_P(PointerKindTest, FollowsTheItemInUse)
{
    const KindCase& c = GetParam();
    ConversationPending();
    InventoryValue(c.cached, c.value);
    CharacterObject character(fCharView.Get(), false);
    character.RefreshConversationPointers(fCharView.Get());
    EXPECT_EQ(character.PointerKindFor(fCharView.Get()), c.kind);
}

// Pointer 3 is not set here, so value 5 always gives 5.
INSTANTIATE_TEST_SUITE_P(Values, PointerKindTest,
                         testing::Values(KindCase{21, 21, 10}, KindCase{0, 0, 10}, KindCase{0, 32, 10},
                                         KindCase{0, -1, 10}, KindCase{0, 2, 10}, KindCase{0, 29, 10},
                                         KindCase{0, 5, 5}, KindCase{0, 9, 7}, KindCase{0, 23, 7},
                                         KindCase{0, 10, 8}, KindCase{0, 16, 6}, KindCase{0, 20, 6},
                                         KindCase{0, 1, 4}, KindCase{0, 31, 4}, KindCase{5, 12, 4}),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // minus sign of -1 cannot appear and 99 is written instead.
                             return "Cached" + std::to_string(info.param.cached) + "Value" +
                                    std::to_string(info.param.value < 0 ? 99 : info.param.value);
                         });

TEST_F(CharacterTest, AClickPlaysThePointerAssetOfTheItemInUseOrOpensTheConversation)
{
    ConversationPending();
    // Value 9 asks for pointer 7, which the content holds; value 1 for
    // pointer 4, which it lacks, so the character talks: its idea is enabled.
    const std::vector<std::pair<int32_t, std::vector<std::string>>> cases = {
        {9, {Attach(kAssetPlayerKind)}},
        {1, {Attach(kConversationBoxKind)}},
        {0, {Attach(kConversationBoxKind)}},
    };
    for (const auto& [value, expected] : cases) {
        // Registers a new variable on each pass, with 0 cached, so the pass with value 0 has no
        // item in use and goes straight to the conversation.
        InventoryValue(0, value);
        CharacterObject character(fCharView.Get(), false);
        character.RefreshConversationPointers(fCharView.Get());
        MouseDownEvent click(&character, Point(110, 210));
        character.OnMouseClick(click, fWorld->fQueue);
        EXPECT_EQ(Describe(), expected) << "value " << value;
        // Drops the registration before the next pass replaces the variable behind it.
        ReleaseInventoryStatics();
    }
    // The box is asked to open at the character's rectangle, not at the point that was clicked.
    EXPECT_EQ(fBoxAnchor, Rect(100, 200, 140, 260));
}

// First another character's box is open. It is hidden and ended before the new one is attached, in
// that order. Then the open box has this character's own list, and the same call posts nothing, so
// a second click does not restart the conversation.
TEST_F(CharacterTest, StartingAConversationKeepsTheCharactersOwnBoxAndReplacesAnother)
{
    CharacterObject character(fCharView.Get(), false);
    ObjectRef<KVConversationList> other = Add(new KVConversationList());
    auto* const otherBox = new BoxStandIn(fWorld->fTrace, other.Get());
    fWorld->fQueue.PostAttach(otherBox);
    fWorld->Pump();
    // Marks the other box as shown; the first event expected below is the command that sets it to
    // 0.
    otherBox->SetState(1);
    StartConversation(character, fWorld->fQueue);
    EXPECT_EQ(Describe(), (std::vector<std::string>{Command(kConversationBoxKind, 0), Detach(kConversationBoxKind),
                                                    Attach(kConversationBoxKind)}));

    // The exchange is posted as detach before attach, so that after the Pump the character's own
    // box is the only live one.
    fWorld->fQueue.PostDetach(otherBox);
    fWorld->fQueue.PostAttach(new BoxStandIn(fWorld->fTrace, fConversations.Get()));
    fWorld->Pump();
    StartConversation(character, fWorld->fQueue);
    EXPECT_EQ(Describe(), std::vector<std::string>{});
}

// The idea leads through the idea map to its conversation, which starts as a topic item without a
// conversation box being opened.
TEST_F(CharacterTest, AGivenIdeaPlaysItsConversationAtOnce)
{
    CharacterObject character(fCharView.Get(), false);
    IdeaIconObject icon(fIdea.Get());
    EXPECT_TRUE(AcceptsIcon(character, icon));
    GiveIdeaIcon(character, icon, fWorld->fQueue);
    EXPECT_EQ(Describe(), std::vector<std::string>{Attach(kTopicItemKind)});
    EXPECT_EQ(fTopicListed, 0) << "the topic is not listed in the box";
}

TEST_F(CharacterTest, AGivenIdeaCountsItsConversationInTheHistory)
{
    ObjectRef<KVConversationHistory> history(new KVConversationHistory(), kAdoptRef);
    ObjectRef<KVGameState> state(new KVGameState(), kAdoptRef);
    // The state record must name the history before it is given to the holder, because the history
    // is reached through that record.
    ASSERT_TRUE(AttachRecord(fDatabase.get(), history.Get(), state.Get()));
    GameStateHolder holder;
    holder.SetDefinition(state.Get(), 0);
    fWorld->fContext.fGameStateHolder = &holder;
    CharacterObject character(fCharView.Get(), false);
    IdeaIconObject icon(fIdea.Get());
    // Gives the same idea twice. The same entry has to go from one visit to two, with no need for
    // the topic to have been played to its end.
    for (const uint32_t visits : {1U, 2U}) {
        GiveIdeaIcon(character, icon, fWorld->fQueue);
        // Ends the topic item that the gift posted, so that the next pass starts with an empty
        // queue.
        Describe();
        const ConversationVisit* const visit = history->Find(fIdeaConversation.Get());
        ASSERT_NE(visit, nullptr);
        EXPECT_EQ(visit->GetVisits(), visits);
    }
    // Only the idea's conversation is counted, not the first conversation of the character that
    // received it.
    EXPECT_EQ(history->Find(fConversation.Get()), nullptr);
    // The holder is local to this test, so the context must stop pointing at it before it goes.
    fWorld->fContext.fGameStateHolder = nullptr;
    holder.Release();
}

// The object has the kind of an idea icon, but no idea map of the character names it. It is told
// to drop back, which shows in the trace, and nothing reaches the queue.
TEST_F(CharacterTest, AnIdeaTheCharacterDoesNotKnowGoesBack)
{
    CharacterObject character(fCharView.Get(), false);
    FakeObject* const stranger = fWorld->Live(kIdeaIconKind, 77);
    // Bringing the icon up leaves entries of its own in the trace, and these would spoil the
    // comparison below.
    fWorld->fTrace.clear();
    EXPECT_FALSE(AcceptsIcon(character, *stranger));
    GiveIdeaIcon(character, *stranger, fWorld->fQueue);
    EXPECT_EQ(fWorld->fTrace, (Trace{{"held-drop 1", kIdeaIconKind, 77}}));
    EXPECT_EQ(Describe(), std::vector<std::string>{});
}

// The character has a map for this idea, so only the enable record stands in the way. The same
// record keeps the icon from being shown.
TEST_F(CharacterTest, ADisabledIdeaIsNotAccepted)
{
    Enable({{fIdea.Get(), false}});
    CharacterObject character(fCharView.Get(), false);
    IdeaIconObject icon(fIdea.Get());
    EXPECT_FALSE(AcceptsIcon(character, icon));
    ShowIdeaIcons(fWorld->fQueue, *fCharView.Get());
    EXPECT_EQ(Describe(), std::vector<std::string>{});
}

// No table is loaded, and an idea without an entry counts as enabled. The icon is attached first
// and shown by command afterwards, since it has to be live to receive it.
TEST_F(CharacterTest, EnabledIdeasAreMadeAndShown)
{
    ShowIdeaIcons(fWorld->fQueue, *fCharView.Get());
    EXPECT_EQ(Describe(), (std::vector<std::string>{Attach(kIdeaIconKind), Command(kIdeaIconKind, 1)}));
}

// Both passes ask for the show and for show-state 1. Only with an empty hand is the media object
// attached as a third event.
TEST_F(CharacterTest, ActivationStartsTheCharactersMediaUnlessAnObjectIsInHand)
{
    GameStateHolder holder;
    fWorld->fContext.fGameStateHolder = &holder;
    FakeObject hand(fWorld->fTrace, kCarriedItemKind, 5);
    for (const bool inHand : {false, true}) {
        holder.SetObjectInHand(inHand ? &hand : nullptr);
        CharacterObject character(fCharView.Get(), true);
        // The character lives on this function's stack, so Describe() must not try to end it.
        fUnderTest = &character;
        ActivationEvent activation(&character);
        character.OnActivate(activation, fWorld->fQueue);
        std::vector<std::string> expected = {std::to_string(kShowEvent) + " " + std::to_string(kCharacterKind),
                                             Command(kCharacterKind, 1)};
        if (!inHand) expected.push_back(Attach(kCharacterAssetKind));
        EXPECT_EQ(Describe(), expected) << "in hand " << inHand;
    }
    fUnderTest = nullptr;
    fWorld->fContext.fGameStateHolder = nullptr;
}

// Dropping an icon on the character has the same result as giving it directly: the idea's
// conversation starts as a topic.
TEST_F(CharacterTest, ADroppedIdeaIsGivenToTheCharacter)
{
    CharacterObject character(fCharView.Get(), false);
    IdeaIconObject icon(fIdea.Get());
    DropEvent drop(&icon, &character, Point(120, 230));
    character.OnDrop(drop, fWorld->fQueue);
    EXPECT_EQ(Describe(), std::vector<std::string>{Attach(kTopicItemKind)});
}

// The character's own media: the first enabled asset of its list plays, or
// the object ends at once.
struct MediaCase {
    const char* name;
    bool withList;
    int32_t assets;
    // Applies to the first asset only. The others get no record and so count as enabled.
    bool firstEnabled;
    bool plays;  // false: the object detaches itself
};

class CharacterMediaTest : public CharacterTest, public testing::WithParamInterface<MediaCase> {};

// Activates the media object directly and reads what it posts. The check covers whether a player
// comes up, not which asset it plays. In SecondAfterDisabledFirst a player can only come from the
// second asset, as the first is disabled.
TEST_P(CharacterMediaTest, PlaysTheFirstEnabledAssetOrEnds)
{
    const MediaCase& c = GetParam();
    std::vector<ObjectRef<KVAssetRef>> assets;
    for (int32_t index = 0; index < c.assets; ++index) {
        assets.push_back(Add(new KVAssetRef()));
        fOwnMedia->Items().Add(*assets.back().Get());
    }
    // Enable may run only once per test, and a list without assets needs no record at all.
    if (!assets.empty()) Enable({{assets.front().Get(), c.firstEnabled}});
    if (!c.withList) fCharView->SetAssetListId(0);
    auto* const media = new CharacterAssetObject(fCharView.Get(), false);
    fUnderTest = media;
    ActivationEvent activation(media);
    media->OnActivate(activation, fWorld->fQueue);
    // The root's activation asks for the object's show first.
    const std::string show = std::to_string(kShowEvent) + " " + std::to_string(kCharacterAssetKind);
    const std::vector<std::string> expected =
        !c.plays ? std::vector<std::string>{show, Detach(kCharacterAssetKind)}
                           : std::vector<std::string>{show, Attach(kAssetPlayerKind)};
    EXPECT_EQ(Describe(), expected);
    // Describe() has emptied the queue by now, so no event is left that names the object.
    delete media;
}

INSTANTIATE_TEST_SUITE_P(Lists, CharacterMediaTest,
                         testing::Values(MediaCase{"NoList", false, 1, true, false},
                                         MediaCase{"EmptyList", true, 0, true, false},
                                         MediaCase{"OnlyDisabled", true, 1, false, false},
                                         MediaCase{"FirstEnabled", true, 1, true, true},
                                         MediaCase{"SecondAfterDisabledFirst", true, 2, false, true}),
                         [](const testing::TestParamInfo<MediaCase>& info) { return std::string(info.param.name); });

// The press is how the selected character goes on to its click once its media has ended. It
// carries no target, only the point: (100+140)/2 is 120 and (200+260)/2 is 230. Without the
// selection nothing follows.
TEST_F(CharacterTest, OnlyTheSelectedCharactersMediaPressesTheMiddleOfItsRectangleWhenItEnds)
{
    for (const bool selected : {false, true}) {
        CharacterAssetObject media(fCharView.Get(), selected);
        DeactivationEvent end(&media);
        media.OnDeactivate(end, fWorld->fQueue);
        const std::vector<std::string> expected =
            selected ? std::vector<std::string>{std::to_string(kMouseDownEvent) + " none at 120,230"}
                     : std::vector<std::string>{};
        EXPECT_EQ(Describe(), expected) << "selected " << selected;
    }
}

// The box is brought back only when its state is 0; one that is already shown gets no second
// command. The media object detaches itself in both cases.
TEST_F(CharacterTest, TheEndOfTheMediaBringsAHiddenBoxBackAndEndsTheObject)
{
    for (const int32_t boxState : {0, 1}) {
        FakeObject* const box = fWorld->Live(kConversationBoxKind, 7);
        box->SetState(boxState);
        // Drops anything that bringing the box up has posted, so that only the events of the hook
        // remain.
        Describe();
        CharacterAssetObject media(fCharView.Get(), false);
        ScreenEvent* const ended = new Hook15Event(&media);
        media.OnHook15(*ended, fWorld->fQueue);
        delete ended;
        std::vector<std::string> expected;
        if (boxState == 0) expected.push_back(Command(kConversationBoxKind, 1));
        expected.push_back(Detach(kCharacterAssetKind));
        EXPECT_EQ(Describe(), expected) << "box state " << boxState;
        // The box must be gone before the next pass, or two live boxes of the same kind would be
        // there at once.
        fWorld->fQueue.PostDetach(box);
        fWorld->Pump();
    }
}

// The levels of the world a teleport names.
enum class Pick { kCurrent, kOther, kMissing };

struct TeleportCase {
    const char* name;
    Pick node;
    Pick location;
    Pick viewPoint;
    Pick view;
    // Without a trigger the action has no event values, so the point cannot be read and nothing
    // may happen.
    bool withTrigger;
    Point point;
    // The expected events in their exact order, written with the names given through Named().
    std::vector<std::string> posted;
};

// The character stands at (100,200)-(140,260) in the live node, location,
// view point and view; the other view lists a stranger's view first, then a
// view of the same character.
class CharTeleportTest : public CharacterTest, public testing::WithParamInterface<TeleportCase> {
protected:
    // Makes two of each level, but brings only the first of each up as live objects. The "other"
    // ones exist as content alone, so a teleport to them has to make new objects.
    CharTeleportTest()
    {
        ObjectRef<KVCharacter> character = Add(new KVCharacter());
        ObjectRef<KVCharacter> stranger = Add(new KVCharacter());
        fCharView->SetCharacterId(static_cast<uint32_t>(character->fID));
        ObjectRef<KVCharView> strangerView = Add(new KVCharView());
        strangerView->SetCharacterId(static_cast<uint32_t>(stranger->fID));
        fTargetCharView = Add(new KVCharView());
        fTargetCharView->SetCharacterId(static_cast<uint32_t>(character->fID));
        fView = ViewListing({fCharView.Get()}, "view");
        // The stranger stands first, so taking the first entry of the view instead of comparing
        // characters would select the wrong one.
        fOtherView = ViewListing({strangerView.Get(), fTargetCharView.Get()}, "view other");
        fNode = Named(Add(new KVNode()), "node");
        fOtherNode = Named(Add(new KVNode()), "node other");
        fLocation = Named(Add(new KVLocaton()), "location");
        fOtherLocation = Named(Add(new KVLocaton()), "location other");
        fViewPoint = Named(Add(new KVViewPoint()), "viewpoint");
        fOtherViewPoint = Named(Add(new KVViewPoint()), "viewpoint other");
        for (const auto& [kind, definition] : std::vector<std::pair<int32_t, CNeoPersist*>>{
                 {kNodeKind, fNode.Get()},
                 {kLocationKind, fLocation.Get()},
                 {kViewPointKind, fViewPoint.Get()},
                 {kViewKind, fView.Get()},
                 {kCharacterKind, fCharView.Get()}}) {
            fWorld->fQueue.PostAttach(new StandIn(fWorld->fTrace, kind, definition));
        }
        fWorld->Pump();
        // Clears what the deliveries have posted, so that each case begins with an empty queue.
        Describe();
    }
    ~CharTeleportTest() override
    {
        // Unhooks the trigger while both objects are still alive, as they are members and are
        // destroyed one after the other.
        fAction->SetTrigger(nullptr);
        Posted();
    }

    // Notes a name under the object's address and hands the reference straight on, so it can wrap
    // the call that makes the object.
    template <class T>
    ObjectRef<T> Named(ObjectRef<T> object, const std::string& name)
    {
        fNames[object.Get()] = name;
        return object;
    }
    // The chain is view, character view list, members. The members keep the order given, and the
    // order of the list matters to the tests.
    ObjectRef<KVView> ViewListing(const std::vector<KVCharView*>& members, const std::string& name)
    {
        ObjectRef<KVCharViewList> list = Add(new KVCharViewList());
        for (KVCharView* const member : members) list->Items().Add(*member);
        ObjectRef<KVView> view = Add(new KVView());
        view->SetCharViewListId(static_cast<uint32_t>(list->fID));
        return Named(view, name);
    }
    // The id of the picked object of a level; a missing one names nothing.
    static int32_t IdOf(Pick pick, const CNeoPersist* current, const CNeoPersist* other)
    {
        // No object is stored under this id, so looking it up must fail.
        if (pick == Pick::kMissing) return 9999;
        return (pick == Pick::kCurrent ? current : other)->fID;
    }

    // The trigger of the running action carries the point as its second and
    // third event values.
    void Teleport(const TeleportCase& c)
    {
        if (c.withTrigger) {
            EventArgs args;
            args.Set(EventParamRef(0), 7);
            // Event values count from 0. The 7 in front belongs to neither coordinate and would
            // give a wrong point if the positions were read one too low.
            args.Set(EventParamRef(1), c.point.x);
            args.Set(EventParamRef(2), c.point.y);
            fTrigger->SetEventArgs(args);
            fAction->SetTrigger(fTrigger.Get());
        }
        // The first two arguments are references to event values 1 and 2, not numbers. They can be
        // resolved only through the trigger of the action passed last.
        CharTeleport(EventParamRef(1), EventParamRef(2), IdOf(c.node, fNode.Get(), fOtherNode.Get()),
                     IdOf(c.location, fLocation.Get(), fOtherLocation.Get()),
                     IdOf(c.viewPoint, fViewPoint.Get(), fOtherViewPoint.Get()),
                     IdOf(c.view, fView.Get(), fOtherView.Get()), fWorld->fQueue, fAction.Get());
    }

    // Describes and empties the queue: "attach" or "detach" and the named
    // definition of the target; a new view names the character view it has
    // selected. New objects never delivered are ended.
    std::vector<std::string> Posted()
    {
        std::vector<std::string> posted;
        std::vector<RuntimeObject*> unposted;
        EventQueue& queue = fWorld->fQueue;
        for (uint32_t index = 0; index < queue.Count(); ++index) {
            ScreenEvent* const event = queue.EventAt(static_cast<int32_t>(index));
            RuntimeObject* const target = event->GetTarget();
            const bool attach = event->GetKind() == kActivationEvent;
            std::string line = attach ? "attach " : event->GetKind() == kDeactivationEvent ? "detach " : "other ";
            line += target != nullptr ? fNames[target->GetDefinition()] : std::string("none");
            if (const auto* const view = dynamic_cast<const Kind4Object*>(target)) {
                const int32_t selected = view->SelectedCharView();
                line += selected == fTargetCharView->fID ? " selecting the character"
                                                         : " selecting " + std::to_string(selected);
            }
            posted.push_back(line);
            // Levels that already live belong to the world and are ended there; only new objects
            // nobody delivered are collected.
            if (attach && target != nullptr && !fWorld->fTable.Contains(target)) unposted.push_back(target);
        }
        queue.DeleteAll();
        for (RuntimeObject* const object : unposted) object->Destroy();
        return posted;
    }

    ObjectRef<KVNode> fNode;
    ObjectRef<KVNode> fOtherNode;
    ObjectRef<KVLocaton> fLocation;
    ObjectRef<KVLocaton> fOtherLocation;
    ObjectRef<KVViewPoint> fViewPoint;
    ObjectRef<KVViewPoint> fOtherViewPoint;
    ObjectRef<KVView> fView;
    ObjectRef<KVView> fOtherView;
    ObjectRef<KVCharView> fTargetCharView;
    ObjectRef<KVTrigger> fTrigger{new KVTrigger(), kAdoptRef};
    ObjectRef<KVAction> fAction{new KVAction(), kAdoptRef};
    std::map<const CNeoPersist*, std::string> fNames;
};

// Levels are ended from the view upwards and made again from the top down. With a new view point
// and view that gives detach view, detach viewpoint, attach viewpoint other, attach view other.
// Levels whose id stays the same get no event.
TEST_P(CharTeleportTest, ReplacesOnlyTheChangedLevelsWithinTheNode)
{
    const TeleportCase& c = GetParam();
    Teleport(c);
    EXPECT_EQ(Posted(), c.posted);
}

// The middle of the character's rectangle (100,200)-(140,260).
const Point kOnTheCharacter(120, 230);

// The empty rows show that the jump is made whole or not at all: a missing view point stops it
// although the view exists. Another node stops it too. Point (99,230) lies one to the left of the
// rectangle's edge at 100 and finds no character.
INSTANTIATE_TEST_SUITE_P(
    Jumps, CharTeleportTest,
    testing::Values(
        TeleportCase{"ViewOnly", Pick::kCurrent, Pick::kCurrent, Pick::kCurrent, Pick::kOther, true, kOnTheCharacter,
                     {"detach view", "attach view other selecting the character"}},
        TeleportCase{"ViewPointAndView", Pick::kCurrent, Pick::kCurrent, Pick::kOther, Pick::kOther, true,
                     kOnTheCharacter,
                     {"detach view", "detach viewpoint", "attach viewpoint other",
                      "attach view other selecting the character"}},
        TeleportCase{"EveryLevelBelowTheNode", Pick::kCurrent, Pick::kOther, Pick::kOther, Pick::kOther, true,
                     kOnTheCharacter,
                     {"detach view", "detach viewpoint", "detach location", "attach location other",
                      "attach viewpoint other", "attach view other selecting the character"}},
        TeleportCase{"LocationAloneLeavesTheLevelsBelow", Pick::kCurrent, Pick::kOther, Pick::kCurrent,
                     Pick::kCurrent, true, kOnTheCharacter, {"detach location", "attach location other"}},
        TeleportCase{"AnotherNode", Pick::kOther, Pick::kOther, Pick::kOther, Pick::kOther, true, kOnTheCharacter, {}},
        TeleportCase{"MissingNode", Pick::kMissing, Pick::kOther, Pick::kOther, Pick::kOther, true, kOnTheCharacter,
                     {}},
        TeleportCase{"MissingViewPoint", Pick::kCurrent, Pick::kCurrent, Pick::kMissing, Pick::kOther, true,
                     kOnTheCharacter, {}},
        TeleportCase{"MissingView", Pick::kCurrent, Pick::kCurrent, Pick::kCurrent, Pick::kMissing, true,
                     kOnTheCharacter, {}},
        TeleportCase{"NoCharacterAtThePoint", Pick::kCurrent, Pick::kCurrent, Pick::kCurrent, Pick::kOther, true,
                     Point(99, 230), {}},
        TeleportCase{"NoTrigger", Pick::kCurrent, Pick::kCurrent, Pick::kCurrent, Pick::kOther, false,
                     kOnTheCharacter, {}}),
    [](const testing::TestParamInfo<TeleportCase>& info) { return std::string(info.param.name); });

// Uses the same world without a parameter. This works because the fixture's own code does not call
// GetParam().
class CharTeleportDeliveryTest : public CharTeleportTest {};

TEST_F(CharTeleportDeliveryTest, TheNewViewMakesTheCharacterSelected)
{
    std::vector<std::pair<int32_t, bool>> made;
    // Records which character views the new view asks for and with which flag. The lambda refers
    // to a local vector, so it is removed from the context at the end of the test.
    fWorld->fContext.fViewParts.fCharView = [&](KVCharView& charView, bool selected) {
        made.emplace_back(charView.fID, selected);
        return static_cast<RuntimeObject*>(fWorld->Make(kCharacterKind, charView.fID));
    };
    Teleport(TeleportCase{"", Pick::kCurrent, Pick::kCurrent, Pick::kCurrent, Pick::kOther, true, kOnTheCharacter, {}});
    // Here the events are delivered. The new view is activated and makes its characters, which the
    // cases above leave out.
    fWorld->Pump();
    // Both members of the list are made, in list order, and only the second carries the selection.
    // The size check is fatal because the next lines index the vector.
    ASSERT_EQ(made.size(), 2U);
    EXPECT_FALSE(made[0].second) << "the stranger";
    EXPECT_EQ(made[1], std::make_pair(fTargetCharView->fID, true));
    fWorld->fContext.fViewParts.fCharView = nullptr;
}

// Live stand-ins for the plain pointer, the cursor of the character's
// rectangle and the cursor of the held icon; a screen manager that takes the
// alternate pointer.
class CharacterPointerTest : public CharacterTest {
protected:
    CharacterPointerTest()
    {
        fRectCursor = Add(new KVCursor());
        fHeldCursor = Add(new KVCursor());
        // Replaces the bounds of the base fixture with the same rectangle, this time naming a
        // cursor.
        fCharView->SetBounds(IdRect(Rect(100, 200, 140, 260), static_cast<uint32_t>(fRectCursor->fID)));
        fWorld->fContext.fScreenManager = &fScreen;
        // Object id 0 without a definition is the plain pointer; the two cursors after it carry
        // the ids of their content.
        fWorld->Live(kCursorObjectKind, 0);
        LiveCursor(*fRectCursor.Get(), "rect");
        LiveCursor(*fHeldCursor.Get(), "held");
    }
    // The screen manager belongs to this class and ends before the world of the base fixture, so
    // the context has to let go of it first.
    ~CharacterPointerTest() override
    {
        Describe();
        fWorld->fContext.fScreenManager = nullptr;
    }

    // Appends assets to the fourth list of the first conversation, after its
    // three: a picture for true, a text for false.
    void AppendPointers(const std::vector<bool>& pictures)
    {
        ObjectRef<KVAssetRefList> list = fConversation->GetFourthAssetRefList();
        for (const bool picture : pictures) {
            ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
            if (!picture) asset->SetKind(4);
            list->Items().Add(*asset.Get());
        }
    }
    void HoldIcon(bool namesCursor)
    {
        fHeld = Add(new KVInventory());
        // Cursor id 0 gives a held icon that names no cursor, for the case in which nothing can be
        // shown.
        fHeld->fFirstCursorId = namesCursor ? fHeldCursor->fID : 0;
        SetHeldIcon(fHeld.Get(), fWorld->fQueue);
        // Drops what taking the icon in hand has posted, so that CursorsShown() sees only the
        // pointer's own events.
        Describe();
    }
    void LiveCursor(const KVCursor& cursor, const std::string& name)
    {
        // With this flag set the fake reports a definition, and that is what separates it from the
        // plain pointer in CursorsShown().
        fWorld->Live(kCursorObjectKind, cursor.fID)->fHasDefinition = true;
        fCursorNames[cursor.fID] = name;
    }
    // The cursor objects asked to show or hide, by the names they live
    // under or "plain", with " off" for a hide; the queue is emptied.
    std::vector<std::string> CursorsShown()
    {
        std::vector<std::string> shown;
        EventQueue& queue = fWorld->fQueue;
        for (uint32_t index = 0; index < queue.Count(); ++index) {
            ScreenEvent* const event = queue.EventAt(static_cast<int32_t>(index));
            const RuntimeObject* const target = event->GetTarget();
            // Show and hide are commands to cursor objects. Other events may be in the queue and
            // are passed over.
            if (event->GetKind() != kCommandEvent || target == nullptr || target->GetKind() != kCursorObjectKind) {
                continue;
            }
            std::string name = target->GetDefinition() == nullptr ? "plain" : fCursorNames[target->GetObjectId()];
            if (event->Value() == 0) name += " off";
            shown.push_back(name);
        }
        // Called for its side effect: it empties the queue and ends undelivered objects.
        Describe();
        return shown;
    }

    ScreenManager fScreen;
    ObjectRef<KVCursor> fRectCursor;
    ObjectRef<KVCursor> fHeldCursor;
    ObjectRef<KVInventory> fHeld;
    std::map<int32_t, std::string> fCursorNames;
};

struct PointerCase {
    const char* name;
    // Whether a screen panel is live. Without one an item in use has no influence on the cursor.
    bool panel;
    bool conversationEnabled;
    bool ideaEnabled;
    // The item is in use when this differs from value; equal numbers mean that none is.
    int32_t cached;
    int32_t value;
    // Whether the held icon names a cursor; when false, an item in use results in no cursor event
    // at all.
    bool heldNamesCursor;
    bool ownBoxOpen;
    // The argument of the point event: 1 when the pointer comes onto the character and 0 when it
    // leaves.
    int32_t on;
    std::vector<std::string> shown;
    bool alternate;
};

class ChoosePointerTest : public CharacterPointerTest, public testing::WithParamInterface<PointerCase> {};

// Sets up everything the choice depends on before the character is made, then sends one point
// event. It checks both the cursor commands and the pointer mode of the screen manager, since
// value 9 changes the mode and shows the plain pointer.
TEST_P(ChoosePointerTest, ShowsTheCursorTheCharacterAsksFor)
{
    const PointerCase& c = GetParam();
    // Enable may run only once per test, so both flags are gathered into one call.
    std::vector<std::pair<CNeoPersist*, bool>> flags{{fIdea.Get(), c.ideaEnabled}};
    if (!c.conversationEnabled) flags.emplace_back(fConversation.Get(), false);
    Enable(flags);
    InventoryValue(c.cached, c.value);
    HoldIcon(c.heldNamesCursor);
    // An object of this kind is what the character takes as a live screen panel.
    if (c.panel) fWorld->Live(kRectangleKind, 1);
    if (c.ownBoxOpen) {
        // This box has the character's own list, so the character is already in conversation and
        // has nothing more to offer to a click.
        fWorld->fQueue.PostAttach(new BoxStandIn(fWorld->fTrace, fConversations.Get()));
        fWorld->Pump();
    }
    CharacterObject character(fCharView.Get(), false);
    character.RefreshConversationPointers(fCharView.Get());
    PointTargetEvent target(c.on, Point(120, 230), &character);
    character.OnPointTarget(target, fWorld->fQueue);
    EXPECT_EQ(CursorsShown(), c.shown);
    EXPECT_EQ(fScreen.UsesAlternatePointer(), c.alternate);
}

// Item 1 is tried from several sides. With a panel and a waiting conversation it shows the held
// icon's cursor. Without a panel, or with 1 also cached, the rectangle's cursor comes up instead.
// Item 2 has no pointer kind and ends there too, while turning off hides the same cursor that
// turning on would show.
INSTANTIATE_TEST_SUITE_P(
    Pointers, ChoosePointerTest,
    testing::Values(
        // Without a screen panel no item in use counts.
        PointerCase{"NoPanelShowsTheRectanglesCursor", false, false, true, 0, 1, true, false, 1, {"rect"}, false},
        PointerCase{"NothingToSayShowsThePlainPointer", false, false, false, 0, 1, true, false, 1, {"plain"}, false},
        PointerCase{"AnEnabledConversationAloneIsSomethingToSay", true, true, false, 0, 1, true, false, 1, {"rect"},
                    false},
        PointerCase{"AnItemInUseShowsTheHeldIconsCursor", true, false, true, 0, 1, true, false, 1, {"held"}, false},
        PointerCase{"AHeldIconWithoutCursorShowsNothing", true, false, true, 0, 1, false, false, 1, {}, false},
        PointerCase{"Value9TakesTheAlternatePointer", true, false, true, 0, 9, true, false, 1, {"plain"}, true},
        PointerCase{"NoItemInUseShowsTheRectanglesCursor", true, false, true, 1, 1, true, false, 1, {"rect"}, false},
        PointerCase{"AValueWithoutPointerKindShowsTheRectanglesCursor", true, false, true, 0, 2, true, false, 1,
                    {"rect"}, false},
        PointerCase{"TheCharactersOwnBoxShowsThePlainPointer", false, false, true, 0, 1, true, true, 1, {"plain"},
                    false},
        PointerCase{"OffHidesTheCursor", true, false, true, 0, 1, true, false, 0, {"held off"}, false}),
    [](const testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

struct InteractiveCase {
    const char* name;
    bool panel;
    bool conversationEnabled;
    int32_t cached;
    int32_t value;
    // When false, the pointers are not read beforehand, which matters only for the character's own
    // view.
    bool refreshed;
    bool askAnotherView;
    bool interactive;
};

class InteractiveTest : public CharacterPointerTest, public testing::WithParamInterface<InteractiveCase> {};

// Asks about the character's own view or about another one that shares its conversation list. For
// its own view the character goes by what the last refresh found. For another view it reads the
// conversation itself.
TEST_P(InteractiveTest, FollowsThePanelTheConversationAndTheItemInUse)
{
    const InteractiveCase& c = GetParam();
    if (c.conversationEnabled) {
        // Loads a table without entries, in which the conversation counts as enabled.
        Enable({});
    } else {
        ConversationPending();
    }
    InventoryValue(c.cached, c.value);
    if (c.panel) fWorld->Live(kRectangleKind, 1);
    // Another view of the character, sharing its conversations.
    ObjectRef<KVCharView> another = Add(new KVCharView());
    another->SetConversationListId(static_cast<uint32_t>(fConversations->fID));
    CharacterObject character(fCharView.Get(), false);
    if (c.refreshed) character.RefreshConversationPointers(fCharView.Get());
    // Before a refresh the own view answers no and the other one yes, although both name the same
    // waiting conversation.
    EXPECT_EQ(character.IsInteractive(c.askAnotherView ? another.Get() : fCharView.Get()), c.interactive);
}

// Four things must come together: a live panel, a waiting conversation, an item in use and a
// pointer kind for that item. Items 1 and 10 pass; item 2 fails for want of a kind, and item 1
// fails when 1 is also the cached value.
INSTANTIATE_TEST_SUITE_P(
    Cases, InteractiveTest,
    testing::Values(InteractiveCase{"NoPanel", false, false, 0, 1, true, false, false},
                    InteractiveCase{"AnItemWithAPointerKind", true, false, 0, 1, true, false, true},
                    InteractiveCase{"Value10", true, false, 0, 10, true, false, true},
                    InteractiveCase{"AnItemWithoutAPointerKind", true, false, 0, 2, true, false, false},
                    InteractiveCase{"NoItemInUse", true, false, 1, 1, true, false, false},
                    InteractiveCase{"AnEnabledConversation", true, true, 0, 1, true, false, false},
                    InteractiveCase{"TheOwnViewBeforeItsRefresh", true, false, 0, 1, false, false, false},
                    InteractiveCase{"AnotherViewReadsItsConversation", true, false, 0, 1, false, true, true}),
    [](const testing::TestParamInfo<InteractiveCase>& info) { return std::string(info.param.name); });

// Value 5 draws between pointers 3 and 5 when both are there; otherwise the
// one there, and 5 when neither is.
struct DrawCase {
    const char* name;
    bool three;
    bool five;
    std::vector<int32_t> kinds;
};

class PointerDrawTest : public CharacterPointerTest, public testing::WithParamInterface<DrawCase> {};

// Item 5 may give a different answer on each call when pointers 3 and 5 are both there. So the
// test checks that each answer is allowed, and not that both turn up.
TEST_P(PointerDrawTest, Value5TakesAPointerThatIsThere)
{
    const DrawCase& c = GetParam();
    // The three flags fill positions 3, 4 and 5; the picture in the middle only keeps position 5
    // in its place.
    AppendPointers({c.three, true, c.five});
    ConversationPending();
    InventoryValue(0, 5);
    CharacterObject character(fCharView.Get(), false);
    character.RefreshConversationPointers(fCharView.Get());
    // Makes sure that the list was laid out as intended, or the draws below would say nothing
    // about the rule.
    ASSERT_EQ(character.GetPointerAsset(3) != nullptr, c.three);
    ASSERT_EQ(character.GetPointerAsset(5) != nullptr, c.five);
    // Repeats the question so that a kind whose pointer is missing has several chances to show up.
    for (int32_t draw = 0; draw < 16; ++draw) {
        const int32_t kind = character.PointerKindFor(fCharView.Get());
        EXPECT_NE(std::find(c.kinds.begin(), c.kinds.end(), kind), c.kinds.end()) << "drew " << kind;
    }
}

INSTANTIATE_TEST_SUITE_P(Pointers, PointerDrawTest,
                         testing::Values(DrawCase{"Both", true, true, {3, 5}}, DrawCase{"OnlyThree", true, false, {3}},
                                         DrawCase{"OnlyFive", false, true, {5}},
                                         DrawCase{"Neither", false, false, {5}}),
                         [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

struct RollCase {
    const char* name;
    bool conversationEnabled;
    int32_t cached;
    int32_t value;
    bool withPointer5;
    // 1 when the pointer comes into the rectangle and 0 when it leaves.
    int32_t enter;
    bool plays;
};

class CharacterRollTest : public CharacterPointerTest, public testing::WithParamInterface<RollCase> {};

// Sends one roll event and collects the asset players found in the queue. An expected play means
// exactly one player, owned by the character and holding pointer 5, whichever of the items 9, 10
// or 23 is in use.
TEST_P(CharacterRollTest, EnteringWithARollItemPlaysPointer5)
{
    const RollCase& c = GetParam();
    AppendPointers({true, true, c.withPointer5});
    if (c.conversationEnabled) {
        Enable({});
    } else {
        ConversationPending();
    }
    InventoryValue(c.cached, c.value);
    CharacterObject character(fCharView.Get(), false);
    character.RefreshConversationPointers(fCharView.Get());
    RollEvent roll(&character, Point(90, 230), Point(120, 230), c.enter);
    character.OnRoll(roll, fWorld->fQueue);
    std::vector<KVAssetRef*> played;
    for (uint32_t index = 0; index < fWorld->fQueue.Count(); ++index) {
        // The cast picks out real asset players; events with other targets, or with none, give
        // null and are skipped.
        const auto* const player =
            dynamic_cast<const AssetPlayerObject*>(fWorld->fQueue.EventAt(static_cast<int32_t>(index))->GetTarget());
        if (player == nullptr) continue;
        EXPECT_EQ(player->Owner(), &character);
        played.push_back(player->Asset());
    }
    // Ends the players only after their assets have been noted. The assets are content objects, so
    // the noted pointers remain good.
    Describe();
    const std::vector<KVAssetRef*> expected =
        c.plays ? std::vector<KVAssetRef*>{character.GetPointerAsset(5)} : std::vector<KVAssetRef*>{};
    EXPECT_EQ(played, expected);
}

// Each of the later rows takes away one condition: an item that rolls, an item in use at all,
// pointer 5, the direction of the roll and the waiting conversation.
INSTANTIATE_TEST_SUITE_P(
    Rolls, CharacterRollTest,
    testing::Values(RollCase{"Value9", false, 0, 9, true, 1, true}, RollCase{"Value10", false, 0, 10, true, 1, true},
                    RollCase{"Value23", false, 0, 23, true, 1, true},
                    RollCase{"AnotherItem", false, 0, 1, true, 1, false},
                    RollCase{"NoItemInUse", false, 9, 9, true, 1, false},
                    RollCase{"WithoutPointer5", false, 0, 9, false, 1, false},
                    RollCase{"Leaving", false, 0, 9, true, 0, false},
                    RollCase{"AnEnabledConversation", true, 0, 9, true, 1, false}),
    [](const testing::TestParamInfo<RollCase>& info) { return std::string(info.param.name); });

// Carries first the idea the character has a map for and then one it does not know. Only the known
// one lights up, only on the way in, and rolling out puts the light off again.
TEST_F(CharacterPointerTest, ACarriedIdeaLightsUpOnlyOverACharacterThatTakesIt)
{
    ObjectRef<KVIdeaIcon> strangeIdea = Add(new KVIdeaIcon());
    CharacterObject character(fCharView.Get(), false);
    for (KVIdeaIcon* const idea : {fIdea.Get(), strangeIdea.Get()}) {
        IdeaIconObject icon(idea);
        CarriedItem carried(&icon, Point());
        // The carried item is found through the table of live objects. It is on the stack, so it
        // is added by hand and must be taken out again before the pass ends.
        fWorld->fTable.Add(&carried);
        for (const int32_t enter : {1, 0}) {
            RollEvent roll(&character, Point(90, 230), Point(120, 230), enter);
            character.OnRoll(roll, fWorld->fQueue);
            EXPECT_EQ(icon.IsHighlighted(), idea == fIdea.Get() && enter == 1) << "enter " << enter;
            EXPECT_EQ(Describe(), std::vector<std::string>{}) << "no roll of the character's own";
        }
        fWorld->fTable.Remove(&carried);
    }
}

// The character's click jumps to another view, where a view of the same
// character stands at (300,200)-(340,260) with its own cursor; the character
// is live at its rectangle, so that pointing at it finds that view.
struct TeleportPointerCase {
    const char* name;
    // Gives the target view the ideas of the character, so that it has something to say. Without
    // them its one conversation is disabled and it has nothing.
    bool targetTalks;
    bool panel;
    int32_t value;
    Point point;
    std::vector<std::string> shown;
};

class TeleportPointerTest : public CharacterPointerTest, public testing::WithParamInterface<TeleportPointerCase> {
protected:
    // Besides the target view this builds the script that leads there: trigger list, click
    // trigger, action list and an action calling CharTeleport. The pointer code can learn the
    // jump's target only by reading that script, since no click takes place.
    TeleportPointerTest()
    {
        fTargetCursor = Add(new KVCursor());
        LiveCursor(*fTargetCursor.Get(), "target");
        ObjectRef<KVCharacter> character = Add(new KVCharacter());
        fCharView->SetCharacterId(static_cast<uint32_t>(character->fID));
        fTargetConversation = Add(new KVConversation());
        fTargetConversation->SetCounted(0);
        ObjectRef<KVConversationList> conversations = Add(new KVConversationList());
        conversations->Items().Add(*fTargetConversation.Get());
        fTarget = Add(new KVCharView());
        fTarget->SetCharacterId(static_cast<uint32_t>(character->fID));
        fTarget->SetConversationListId(static_cast<uint32_t>(conversations->fID));
        fTarget->SetBounds(IdRect(Rect(300, 200, 340, 260), static_cast<uint32_t>(fTargetCursor->fID)));
        ObjectRef<KVCharViewList> members = Add(new KVCharViewList());
        members->Items().Add(*fTarget.Get());
        ObjectRef<KVView> view = Add(new KVView());
        view->SetCharViewListId(static_cast<uint32_t>(members->fID));

        ObjectRef<KVAction> teleport = Add(new KVAction());
        teleport->SetFunctionName("CharTeleport");
        teleport->SetArgumentCount(6);
        // Argument 5 is the last of the six and names the view, as in the direct call of
        // CharTeleport above. It is the only one set here.
        teleport->SetArgument(5, Operand(view->fID, Operand::kInteger));
        ObjectRef<KVActionList> actions = Add(new KVActionList());
        actions->Items().Add(*teleport.Get());
        ObjectRef<KVTrigger> click = Add(new KVTrigger());
        click->SetEventType(KVTrigger::kMouseClick);
        click->SetActionListId(actions->fID);
        ObjectRef<KVTriggerList> triggers = Add(new KVTriggerList());
        triggers->Items().Add(*click.Get());
        fCharView->SetTriggerListId(static_cast<uint32_t>(triggers->fID));
        // Finding the character at a point goes through the live objects, and the CharacterObject
        // in the test is not one of them.
        fWorld->fQueue.PostAttach(new StandIn(fWorld->fTrace, kCharacterKind, fCharView.Get()));
        fWorld->Pump();
    }

    ObjectRef<KVCursor> fTargetCursor;
    ObjectRef<KVConversation> fTargetConversation;
    ObjectRef<KVCharView> fTarget;
};

TEST_P(TeleportPointerTest, ShowsTheCursorOfTheViewTheClickJumpsTo)
{
    const TeleportPointerCase& c = GetParam();
    // The character's own conversation is open, so that it is no item's
    // target; the target's only conversation waits.
    Enable({{fTargetConversation.Get(), false}});
    // Shares the character's idea map list. Its idea has no enable record and therefore counts as
    // enabled.
    if (c.targetTalks) fTarget->SetIdeaMapListId(fCharView->GetIdeaMapListId());
    InventoryValue(0, c.value);
    HoldIcon(true);
    if (c.panel) fWorld->Live(kRectangleKind, 1);
    CharacterObject character(fCharView.Get(), false);
    character.RefreshConversationPointers(fCharView.Get());
    PointTargetEvent target(1, c.point, &character);
    character.OnPointTarget(target, fWorld->fQueue);
    EXPECT_EQ(CursorsShown(), c.shown);
}

// With something to say the target's own cursor comes up. When it is also interactive, with a
// panel and item 1, the held icon's cursor takes over. When the target is silent, or the point
// (20,20) hits no character, the character keeps its own cursor.
INSTANTIATE_TEST_SUITE_P(
    Targets, TeleportPointerTest,
    testing::Values(
        TeleportPointerCase{"TheTargetsCursor", true, false, 0, Point(120, 230), {"target"}},
        TeleportPointerCase{"ATargetWithNothingToSayLeavesTheOwnCursor", false, false, 0, Point(120, 230), {"rect"}},
        TeleportPointerCase{"AnInteractiveTargetShowsTheHeldIconsCursor", true, true, 1, Point(120, 230), {"held"}},
        TeleportPointerCase{"NoCharacterAtThePoint", true, false, 0, Point(20, 20), {"rect"}}),
    [](const testing::TestParamInfo<TeleportPointerCase>& info) { return std::string(info.param.name); });

// The character's click and roll-into triggers each hold actions that test
// the item in use for 9 and for 2: while one of those is in use, the scripts
// take the click and the roll, and the character counts as interactive even
// for an item without a pointer kind.
TEST_F(CharacterPointerTest, ScriptsThatTestTheItemInUseTakeTheClickAndTheRoll)
{
    // Fills pointers 3 to 5. Without the scripts a roll with item 9 would play pointer 5, so its
    // absence below shows that the scripts came first.
    AppendPointers({true, true, true});
    ConversationPending();
    fWorld->Live(kRectangleKind, 1);
    // Stored in the database, unlike the variable InventoryValue() makes, because the conditions
    // name it by its id.
    fInventory = Add(new KVVariable());
    fInventory->SetInteger(0);
    RegisterCurrentInventoryVariable(fInventory.Get());
    ObjectRef<KVTriggerList> triggers = Add(new KVTriggerList());
    // Builds the same pair of actions for both event types, so that click and roll can be held to
    // the same result.
    for (const uint8_t type : {KVTrigger::kMouseClick, KVTrigger::kRollInto}) {
        ObjectRef<KVActionList> actions = Add(new KVActionList());
        for (const int32_t value : {9, 2}) {
            ObjectRef<KVAction> action = Add(new KVAction());
            action->SetStatementLeft(Operand(0, Operand::kLocal));
            action->SetStatementRight(Operand(1, Operand::kInteger));
            action->SetStatementOperator(0);
            // The condition compares the inventory variable with the number. This is what marks
            // the trigger as one that tests the item in use.
            action->SetConditionLeft(Operand(fInventory->fID, Operand::kVariable));
            action->SetConditionRight(Operand(value, Operand::kInteger));
            action->SetConditionOperator(0);
            actions->Items().Add(*action.Get());
        }
        ObjectRef<KVTrigger> trigger = Add(new KVTrigger());
        trigger->SetEventType(type);
        trigger->SetActionListId(actions->fID);
        triggers->Items().Add(*trigger.Get());
    }
    fCharView->SetTriggerListId(static_cast<uint32_t>(triggers->fID));
    // Kinds of the objects the queue would bring up.
    const auto attached = [this] {
        // Looks only at activations. Describe() then empties the queue and ends the runners, so
        // that click and roll are seen apart.
        std::vector<int32_t> kinds;
        for (uint32_t index = 0; index < fWorld->fQueue.Count(); ++index) {
            const ScreenEvent* const event = fWorld->fQueue.EventAt(static_cast<int32_t>(index));
            if (event->GetKind() == kActivationEvent) kinds.push_back(event->GetTarget()->GetKind());
        }
        Describe();
        return kinds;
    };
    // Each action of the trigger runs; nothing else comes up.
    const std::vector<int32_t> runners{kActionRunnerKind, kActionRunnerKind};
    // Item 2 has no pointer kind, so only the scripts can make the character interactive for it.
    // Item 9 has one, and a click would otherwise play pointer 7. For both the queue holds two
    // action runners, although only one of the two conditions fits the item.
    for (const int32_t value : {9, 2}) {
        SetCurrentInventoryValue(value);
        CharacterObject character(fCharView.Get(), false);
        character.RefreshConversationPointers(fCharView.Get());
        EXPECT_TRUE(character.IsInteractive(fCharView.Get())) << "value " << value;
        MouseDownEvent click(&character, Point(110, 210));
        character.OnMouseClick(click, fWorld->fQueue);
        EXPECT_EQ(attached(), runners) << "click, value " << value;
        RollEvent roll(&character, Point(90, 230), Point(120, 230), 1);
        character.OnRoll(roll, fWorld->fQueue);
        EXPECT_EQ(attached(), runners) << "roll, value " << value;
    }
}

// The outline is the character's rectangle at the origin, standing at the
// rectangle's corner while the character is shown and not suspended; it
// leaves with the character.
TEST_F(CharacterPointerTest, TheOutlineStandsInTheDebugLayerWhileTheCharacterIsUpAndNotSuspended)
{
    ElementList& debug = fScreen.LayerOf(ScreenManager::Layer::kDebug);
    fScreen.ToggleDebugLayer();
    // Handed to the world by the attach below and ended by the detach at the end, so the test does
    // not delete it.
    auto* const character = new CharacterObject(fCharView.Get(), false);
    // The outline is measured from its own corner: 140-100 is 40 and 260-200 is 60. The place on
    // the screen is given only when it is put into the layer.
    EXPECT_EQ(character->Outline().GetBounds(), Rect(0, 0, 40, 60));
    fWorld->fQueue.PostAttach(character);
    fWorld->Pump();
    ASSERT_TRUE(debug.Contains(&character->Outline())) << "activation asks for show-state 1";
    // An element put at (100,200) by hand gives the origin to compare with, so the test need not
    // know how the layer turns a point into an origin.
    ShapeElement probe;
    probe.SetBounds(Rect(0, 0, 40, 60));
    fScreen.ShowDebugElement(&probe, true, Point(100, 200));
    EXPECT_EQ(debug.ElementOrigin(&character->Outline()), debug.ElementOrigin(&probe));
    // Taken out again because the probe is on the stack, and because the last check counts the
    // elements in the layer.
    fScreen.ShowDebugElement(&probe, false, Point(0, 0));
    // A pause of 1 takes the outline away and 0 brings it back, without a change of the show state
    // in between.
    for (const int32_t pause : {1, 0}) {
        fWorld->fQueue.PostPause(pause, character);
        fWorld->Pump();
        EXPECT_EQ(debug.Contains(&character->Outline()), pause == 0) << pause;
    }
    fWorld->fQueue.PostShowState(0, character);
    fWorld->Pump();
    EXPECT_FALSE(debug.Contains(&character->Outline())) << "show-state 0";
    // Shown again and detached within one Pump, so the outline has to leave through the detach and
    // not through a show-state 0.
    fWorld->fQueue.PostShowState(1, character);
    fWorld->fQueue.PostDetach(character);
    fWorld->Pump();
    // Only the layer is looked at from here on, since the detached character may already be gone.
    EXPECT_EQ(debug.ElementCount(), 0U);
}

}  // namespace
