// The character in a view and its asset object: the pointer assets a
// pending conversation brings, the pointer kinds of the items in use, the
// conversation a click opens, the ideas it takes and the character's own
// media with the click that follows it.
#include "runtime/CharacterObject.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/IdListClasses.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVEnabled.h"
#include "content/KVIcons.h"
#include "content/KVIdeaMap.h"
#include "content/KVVariable.h"
#include "runtime/CharacterAssetObject.h"
#include "runtime/GameStateHolder.h"
#include "runtime/IdeaIconObject.h"
#include "runtime/InventoryObjects.h"
#include "screens/EnabledTable.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// A live conversation box whose definition is a stored conversation list.
class BoxStandIn : public FakeObject {
public:
    BoxStandIn(Trace& trace, KVConversationList* list)
        : FakeObject(trace, kConversationBoxKind, list->fID), fList(list)
    {
    }
    CNeoPersist* GetDefinition() const override { return fList; }

private:
    KVConversationList* fList;
};

// A character view with one conversation and one idea: the conversation's
// fourth asset list holds a picture, a text and another picture.
class CharacterTest : public WorldFixture {
protected:
    CharacterTest()
    {
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        fPicture = Add(new KVAssetRef());
        ObjectRef<KVAssetRef> text = Add(new KVAssetRef());
        text->SetKind(4);
        fSecondPicture = Add(new KVAssetRef());
        ObjectRef<KVAssetRefList> pointers = Add(new KVAssetRefList());
        pointers->Items().Add(*fPicture.Get());
        pointers->Items().Add(*text.Get());
        pointers->Items().Add(*fSecondPicture.Get());
        fConversation = Add(new KVConversation());
        fConversation->SetFourthAssetListId(static_cast<uint32_t>(pointers->fID));
        fConversation->SetCounted(0);
        ObjectRef<KVConversationList> conversations = Add(new KVConversationList());
        conversations->Items().Add(*fConversation.Get());
        fConversations = conversations;
        auto* const fixed = new KVAssetRef();
        fixed->fID = CharacterObject::kPointerAsset7Id;
        fFixedPointer = Add(fixed);

        fIdea = Add(new KVIdeaIcon());
        fIdeaConversation = Add(new KVConversation());
        ObjectRef<KVIdeaMap> map = Add(new KVIdeaMap());
        map->SetIdeaIconId(static_cast<uint32_t>(fIdea->fID));
        map->SetConversationId(static_cast<uint32_t>(fIdeaConversation->fID));
        ObjectRef<KVIdeaMapList> maps = Add(new KVIdeaMapList());
        maps->Items().Add(*map.Get());

        fOwnMedia = Add(new KVAssetRefList());
        fCharView = Add(new KVCharView());
        fCharView->SetConversationListId(static_cast<uint32_t>(conversations->fID));
        fCharView->SetIdeaMapListId(static_cast<uint32_t>(maps->fID));
        fCharView->SetAssetListId(static_cast<uint32_t>(fOwnMedia->fID));
        fCharView->SetBounds(IdRect(Rect(100, 200, 140, 260), 0));

        fWorld = std::make_unique<RuntimeWorld>();
        fWorld->fContext.fEnabledTable = &fEnabled;
        fWorld->fContext.fConversationParts.fBox = [this](KVConversationList& list, const Rect& anchor) {
            fBoxAnchor = anchor;
            return static_cast<RuntimeObject*>(new BoxStandIn(fWorld->fTrace, &list));
        };
        fWorld->fContext.fConversationParts.fTopicItem = [this](KVConversation& conversation, int32_t listed) {
            fTopicListed = listed;
            return static_cast<RuntimeObject*>(fWorld->Make(kTopicItemKind, conversation.fID));
        };
    }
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
            record->fTargetClass = static_cast<uint8_t>(object->ClassId());
            record->fTargetId = object->fID;
            record->SetEnabled(flag);
        }
        ASSERT_TRUE(fEnabled.Load(fDatabase.get()));
    }
    // The first conversation waits: it is disabled and not counted.
    void ConversationPending() { Enable({{fConversation.Get(), false}}); }

    // The current inventory value: cached as it was registered, then set.
    void InventoryValue(int32_t cached, int32_t value)
    {
        fInventory = ObjectRef<KVVariable>(new KVVariable(), kAdoptRef);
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
            if (event->GetKind() == kActivationEvent && target != nullptr && !fWorld->fTable.Contains(target) &&
                target != fUnderTest) {
                unposted.push_back(target);
            }
        }
        queue.DeleteAll();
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
    RuntimeObject* fUnderTest = nullptr;
    Rect fBoxAnchor;
    int32_t fTopicListed = -1;
};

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
    bool recordDisabled;
    bool counted;
    bool withoutList;
};

class PointerBlockTest : public CharacterTest, public testing::WithParamInterface<BlockedCase> {};

TEST_P(PointerBlockTest, LeavesThePointersAndThePendingFlagAlone)
{
    const BlockedCase& c = GetParam();
    if (c.recordDisabled) ConversationPending();
    fConversation->SetCounted(c.counted ? 1 : 0);
    if (c.withoutList) fCharView->SetConversationListId(0);
    InventoryValue(0, 21);
    CharacterObject character(fCharView.Get(), false);
    character.RefreshConversationPointers(fCharView.Get());
    EXPECT_FALSE(character.IsConversationPending());
    EXPECT_EQ(character.GetPointerAsset(0), nullptr);
    EXPECT_EQ(character.GetPointerAsset(7), nullptr);
    EXPECT_EQ(character.PointerKindFor(fCharView.Get()), CharacterObject::kNoPointerKind);
}

INSTANTIATE_TEST_SUITE_P(Conversations, PointerBlockTest,
                         testing::Values(BlockedCase{"Enabled", false, false, false},
                                         BlockedCase{"Counted", true, true, false},
                                         BlockedCase{"NoList", true, false, true}),
                         [](const testing::TestParamInfo<BlockedCase>& info) { return std::string(info.param.name); });

struct KindCase {
    int32_t cached;
    int32_t value;
    int32_t kind;
};

class PointerKindTest : public CharacterTest, public testing::WithParamInterface<KindCase> {};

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
        InventoryValue(0, value);
        CharacterObject character(fCharView.Get(), false);
        character.RefreshConversationPointers(fCharView.Get());
        MouseDownEvent click(&character, Point(110, 210));
        character.OnMouseClick(click, fWorld->fQueue);
        EXPECT_EQ(Describe(), expected) << "value " << value;
        ReleaseInventoryStatics();
    }
    EXPECT_EQ(fBoxAnchor, Rect(100, 200, 140, 260));
}

TEST_F(CharacterTest, StartingAConversationKeepsTheCharactersOwnBoxAndReplacesAnother)
{
    CharacterObject character(fCharView.Get(), false);
    ObjectRef<KVConversationList> other = Add(new KVConversationList());
    auto* const otherBox = new BoxStandIn(fWorld->fTrace, other.Get());
    fWorld->fQueue.PostAttach(otherBox);
    fWorld->Pump();
    otherBox->SetState(1);
    StartConversation(character, fWorld->fQueue);
    EXPECT_EQ(Describe(), (std::vector<std::string>{Command(kConversationBoxKind, 0), Detach(kConversationBoxKind),
                                                    Attach(kConversationBoxKind)}));

    fWorld->fQueue.PostDetach(otherBox);
    fWorld->fQueue.PostAttach(new BoxStandIn(fWorld->fTrace, fConversations.Get()));
    fWorld->Pump();
    StartConversation(character, fWorld->fQueue);
    EXPECT_EQ(Describe(), std::vector<std::string>{});
}

TEST_F(CharacterTest, AGivenIdeaPlaysItsConversationAtOnce)
{
    CharacterObject character(fCharView.Get(), false);
    IdeaIconObject icon(fIdea.Get());
    EXPECT_TRUE(AcceptsIcon(character, icon));
    GiveIdeaIcon(character, icon, fWorld->fQueue);
    EXPECT_EQ(Describe(), std::vector<std::string>{Attach(kTopicItemKind)});
    EXPECT_EQ(fTopicListed, 0) << "the topic is not listed in the box";
}

TEST_F(CharacterTest, AnIdeaTheCharacterDoesNotKnowGoesBack)
{
    CharacterObject character(fCharView.Get(), false);
    FakeObject* const stranger = fWorld->Live(kIdeaIconKind, 77);
    fWorld->fTrace.clear();
    EXPECT_FALSE(AcceptsIcon(character, *stranger));
    GiveIdeaIcon(character, *stranger, fWorld->fQueue);
    EXPECT_EQ(fWorld->fTrace, (Trace{{"held-drop 1", kIdeaIconKind, 77}}));
    EXPECT_EQ(Describe(), std::vector<std::string>{});
}

TEST_F(CharacterTest, ADisabledIdeaIsNotAccepted)
{
    Enable({{fIdea.Get(), false}});
    CharacterObject character(fCharView.Get(), false);
    IdeaIconObject icon(fIdea.Get());
    EXPECT_FALSE(AcceptsIcon(character, icon));
    ShowIdeaIcons(fWorld->fQueue, *fCharView.Get());
    EXPECT_EQ(Describe(), std::vector<std::string>{});
}

TEST_F(CharacterTest, EnabledIdeasAreMadeAndShown)
{
    ShowIdeaIcons(fWorld->fQueue, *fCharView.Get());
    EXPECT_EQ(Describe(), (std::vector<std::string>{Attach(kIdeaIconKind), Command(kIdeaIconKind, 1)}));
}

TEST_F(CharacterTest, ActivationStartsTheCharactersMediaUnlessAnObjectIsInHand)
{
    GameStateHolder holder;
    fWorld->fContext.fGameStateHolder = &holder;
    FakeObject hand(fWorld->fTrace, kCarriedItemKind, 5);
    for (const bool inHand : {false, true}) {
        holder.SetObjectInHand(inHand ? &hand : nullptr);
        CharacterObject character(fCharView.Get(), true);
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
    bool firstEnabled;
    bool plays;  // false: the object detaches itself
};

class CharacterMediaTest : public CharacterTest, public testing::WithParamInterface<MediaCase> {};

TEST_P(CharacterMediaTest, PlaysTheFirstEnabledAssetOrEnds)
{
    const MediaCase& c = GetParam();
    std::vector<ObjectRef<KVAssetRef>> assets;
    for (int32_t index = 0; index < c.assets; ++index) {
        assets.push_back(Add(new KVAssetRef()));
        fOwnMedia->Items().Add(*assets.back().Get());
    }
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
    delete media;
}

INSTANTIATE_TEST_SUITE_P(Lists, CharacterMediaTest,
                         testing::Values(MediaCase{"NoList", false, 1, true, false},
                                         MediaCase{"EmptyList", true, 0, true, false},
                                         MediaCase{"OnlyDisabled", true, 1, false, false},
                                         MediaCase{"FirstEnabled", true, 1, true, true},
                                         MediaCase{"SecondAfterDisabledFirst", true, 2, false, true}),
                         [](const testing::TestParamInfo<MediaCase>& info) { return std::string(info.param.name); });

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

TEST_F(CharacterTest, TheEndOfTheMediaBringsAHiddenBoxBackAndEndsTheObject)
{
    for (const int32_t boxState : {0, 1}) {
        FakeObject* const box = fWorld->Live(kConversationBoxKind, 7);
        box->SetState(boxState);
        Describe();
        CharacterAssetObject media(fCharView.Get(), false);
        ScreenEvent* const ended = new Hook15Event(&media);
        media.OnHook15(*ended, fWorld->fQueue);
        delete ended;
        std::vector<std::string> expected;
        if (boxState == 0) expected.push_back(Command(kConversationBoxKind, 1));
        expected.push_back(Detach(kCharacterAssetKind));
        EXPECT_EQ(Describe(), expected) << "box state " << boxState;
        fWorld->fQueue.PostDetach(box);
        fWorld->Pump();
    }
}

}  // namespace
