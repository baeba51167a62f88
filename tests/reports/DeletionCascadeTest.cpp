// Every add, remove and delete on the small world of tree.ini: the stored
// objects counted per class change by exactly what the operation owns, and
// afterwards no id field or list of either store names a missing object.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "content/IdListClasses.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVEnabled.h"
#include "content/KVHotSpot.h"
#include "content/KVIdeaMap.h"
#include "content/KVName.h"
#include "content/KVNav.h"
#include "content/KVNode.h"
#include "content/KVStdAction.h"
#include "content/KVTitle.h"
#include "content/KVTrigger.h"
#include "content/KVValueObjects.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "reports/ActionLists.h"
#include "reports/AssetLists.h"
#include "reports/AssetRefDeletion.h"
#include "reports/Conversations.h"
#include "reports/HotSpots.h"
#include "reports/MemberLists.h"
#include "reports/Referrers.h"
#include "reports/TriggerLists.h"
#include "reports/ViewHierarchy.h"
#include "tests/reports/MaintenanceFixture.h"

namespace KESTRO_UNITY_ID {

// Ids that tree.ini fixes.
enum : int32_t {
    kTitle = 300, kHarbour = 301, kPierA = 304, kPierB = 305, kLighthouse = 311, kPierEast = 312,
    kBackToPier = 334, kChairToPier = 337, kWayBack = 338, kStandardHotSpots = 339, kPierClick = 341,
    kPierActions = 342, kActWait = 344, kChairActions = 347, kHarbourEnter = 349, kGull = 354,
    kGullTriggers = 355, kGullEnter = 356, kFilm = 357, kActStdPlay = 362, kStdPlayList = 361,
    kLampTalkClips = 369, kStdWait = 380, kStandardActions = 382, kOtherStandardActions = 385,
    kHarbourActions = 386, kActUsesText = 387, kActUsesBoth = 388, kHarbourText = 600, kPierNorth = 310,
    kQuayWest = 313, kToLighthouse = 331, kLighthouseDoor = 332, kEastAssets = 358, kMasterTalks = 366,
    kAskLamp = 367, kLampClips = 368, kAskShips = 372, kDoorSpots = 390, kDefaultSpots = 391,
    kQuayCorner = 392, kMasterAtQuay = 364, kLampIdea = 371,
    // The first id that no longer fits in 24 bits, one past 0xFFFFFF. An asset ref packs its
    // trigger list id into that width, while a view point takes the wider id.
    kWideTriggers = 0x1000000,
};

// The lambdas in the case table are not members of the fixture, so the using declarations make Get
// and Stored public for them.
class Cascade : public MaintenanceFixture {
public:
    using MaintenanceFixture::Get;
    using MaintenanceFixture::Stored;

    void SetUp() override { Open("tree.ini"); }

    // Comparing the returned vector checks order and duplicates as well as membership, so an entry
    // left in twice or moved fails a row.
    std::vector<int32_t> Ids(ObjectRefListBase& list) {
        std::vector<int32_t> ids;
        list.CollectIds(ids);
        return ids;
    }
};

// One row of the table. An empty fChanges states that no class count may change. The default for
// fAfter lets a row leave it out: the test calls it unconditionally, and calling an empty
// std::function throws.
struct CascadeCase {
    const char* fName;
    std::function<void(Cascade&, GameDatabase*)> fOperation;
    std::map<int32_t, int32_t> fChanges;  // class id -> stored count after minus before
    // What else must hold afterwards.
    std::function<void(Cascade&, GameDatabase*)> fAfter = [](Cascade&, GameDatabase*) {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CascadeCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const CascadeCase& row, std::ostream* out) { *out << row.fName; }

class CascadeTest : public Cascade, public testing::WithParamInterface<CascadeCase> {};

TEST_P(CascadeTest, ChangesWhatItOwnsAndLeavesNoDanglingId) {
    // Asserted before anything runs, so that a dangling id found afterwards can only come from the
    // operation and not from the loaded world.
    ASSERT_EQ(FindDanglingIds(*Db()), std::vector<std::string>{});
    const std::map<int32_t, int32_t> before = CountsByClass(*Db());
    Run([&] { GetParam().fOperation(*this, Db()); });
    // The maps are compared whole, so a row has to name each class whose count changes, including
    // side effects such as a list that goes when it empties.
    EXPECT_EQ(Changes(before, CountsByClass(*Db())), GetParam().fChanges);
    EXPECT_EQ(FindDanglingIds(*Db()), std::vector<std::string>{});
    GetParam().fAfter(*this, Db());
}

constexpr int32_t kNode = KVNode::kClassId, kLocation = KVLocaton::kClassId, kViewPoint = KVViewPoint::kClassId,
                  kView = KVView::kClassId, kName = KVName::kClassId, kNav = KVNav::kClassId,
                  kNavList = KVNav_List::kClassId, kHotSpot = KVHotSpot::kClassId,
                  kAction = KVAction::kClassId, kActionList = KVActionList::kClassId,
                  kTriggerList = KVTriggerList::kClassId, kTrigger = KVTrigger::kClassId,
                  kAssetRef = KVAssetRef::kClassId, kAssetList = KVAssetRefList::kClassId,
                  kVariable = KVVariable::kClassId, kString = KVString::kClassId,
                  kEnabled = KVEnabled::kClassId, kStdAction = KVStdAction::kClassId;

// Each row gives a name, the operation, the expected count changes and, if needed, further checks.
// The rows depend on what tree.ini puts into shared lists, so a change to that world can alter
// several of them.
const CascadeCase kCascades[] = {
    {"ReleasingATextValueRemovesOnlyTheString",
     [](Cascade& t, GameDatabase* db) { t.Get<KVVariable>(kHarbourText)->SetInteger(5, db); },
     {{kString, -1}},
     [](Cascade& t, GameDatabase*) {
         // The variable changes type in place and keeps its id. The actions that use it therefore
         // stay in their list, and only the string object that held the text goes.
         EXPECT_EQ(t.Get<KVVariable>(kHarbourText)->GetType(), KVVariable::kInteger);
         EXPECT_EQ(t.Ids(t.Get<KVActionList>(kHarbourActions)->Items()),
                   (std::vector<int32_t>{kActUsesText, kActUsesBoth}));
     }},
    {"NodeVariablesTakeTheirActionsFromEveryList",
     [](Cascade& t, GameDatabase* db) { UnlinkReferences(db, nullptr, t.Get<KVNode>(kHarbour).Get()); },
     {{kVariable, -2}, {kString, -1}, {kAction, -2}, {kActionList, -1}},
     [](Cascade& t, GameDatabase*) {
         // List 386 holds just actions 387 and 388. Both go with the variables, so the list
         // empties and is deleted, and the trigger that named it must fall back to 0.
         EXPECT_EQ(t.Get<KVTrigger>(kHarbourEnter)->GetActionListId(), 0);
         // This list held 343, 344 and 388. It loses only 388, which list 386 held as well, and
         // survives because it is not empty.
         EXPECT_EQ(t.Ids(t.Get<KVActionList>(kChairActions)->Items()), (std::vector<int32_t>{343, kActWait}));
     }},
    {"ViewTakesTheNavsLeadingToItAndItsActionFromTwoLists",
     [](Cascade& t, GameDatabase* db) {
         DeleteView(db, t.Get<KVView>(kLighthouse).Get(), t.Get<KVViewPoint>(kPierA).Get());
     },
     {{kView, -1}, {kName, -1}, {kNav, -3}, {kNavList, -2}, {kHotSpot, -1}, {kAction, -1}},
     [](Cascade& t, GameDatabase*) {
         // Action 343 goes with the view and stood in this list as well as in list 342, so it has
         // to be taken out of both, not only out of the first one found.
         EXPECT_EQ(t.Ids(t.Get<KVActionList>(kChairActions)->Items()),
                   (std::vector<int32_t>{kActWait, kActUsesBoth}));
         // Hot spot 338 is also an entry of the standard list 339 and is used by navs 334 and 337,
         // so it must outlive the navs deleted with the view.
         EXPECT_TRUE(t.Stored<KVHotSpot>(kWayBack));
     }},
    {"NodeOfTwoLocationsOfThreeViewPoints",
     [](Cascade& t, GameDatabase* db) { DeleteNode(db, t.Get<KVNode>(kHarbour).Get(), t.Get<KVTitle>(kTitle).Get()); },
     {{kNode, -1}, {kName, -5}, {kLocation, -2}, {kViewPoint, -6}, {kView, -4}, {kNav, -4}, {kNavList, -3},
      {kHotSpot, -1}, {kTriggerList, -4}, {kAction, -3}, {kActionList, -1}, {kAssetList, -5},
      {KVCharViewList::kClassId, -1}, {KVCharView::kClassId, -1}, {KVConversationList::kClassId, -1},
      {KVConversation::kClassId, -2}, {KVIdeaMapList::kClassId, -1}, {KVIdeaMap::kClassId, -1},
      {KVExplorableList::kClassId, -1}, {KVExplorable::kClassId, -1}, {kVariable, -3}, {kString, -1},
      {kEnabled, -1}},
     [](Cascade& t, GameDatabase*) {
         // The cascade runs down and up: two locations of three view points each account for the
         // six view points in the changes, and the title's own list must drop 301 while keeping
         // node 320.
         EXPECT_EQ(t.Ids(t.Get<KVTitle>(kTitle)->Nodes()), std::vector<int32_t>{320});
         EXPECT_TRUE(t.Stored<KVAssetRefList>(kLampTalkClips));
     }},
    {"AssetRefInAViewsListAndAConversationsSecondList",
     [](Cascade& t, GameDatabase* db) { DeleteAssetRef(db, t.Get<KVAssetRef>(kGull).Get()); },
     {{kAssetRef, -1}, {kAssetList, -4}, {kAction, -1}, {kName, -1}, {kTriggerList, -1}},
     [](Cascade& t, GameDatabase*) {
         // The two views share list 358, whose only entry is the gull. Once it empties it is
         // deleted, and both ids have to be cleared, or the second view would name a list that is
         // gone.
         EXPECT_EQ(t.Get<KVView>(kPierEast)->GetAssetListId(), 0u);
         EXPECT_EQ(t.Get<KVView>(kQuayWest)->GetAssetListId(), 0u);
         // This list held 354 and 357, so it loses one entry and is not among the four lists that
         // go.
         EXPECT_EQ(t.Ids(t.Get<KVAssetRefList>(kLampTalkClips)->Items()), std::vector<int32_t>{kFilm});
         // Deleting the asset ref takes its trigger list but not the trigger in it, which is why
         // the changes show a trigger list and no trigger.
         EXPECT_TRUE(t.Stored<KVTrigger>(kGullEnter));
     }},
    // The list the east and west views share stays, empty, for the west
    // view when the east one's last entry goes, and goes with the west's.
    {"SharedAssetListGoesWithItsLastOwner",
     [](Cascade& t, GameDatabase* db) {
         ObjectRef<KVAssetRef> gull = t.Get<KVAssetRef>(kGull);
         // The first removal empties the list but may only clear the east view's id. Deleting the
         // list here would leave the west view pointing at nothing.
         RemoveAssetRefFromOwner(db, gull.Get(), t.Get<KVView>(kPierEast).Get());
         EXPECT_EQ(t.Get<KVView>(kPierEast)->GetAssetListId(), 0u);
         ASSERT_TRUE(t.Stored<KVAssetRefList>(kEastAssets));
         EXPECT_TRUE(t.Get<KVAssetRefList>(kEastAssets)->Items().IsEmpty());
         EXPECT_EQ(t.Get<KVView>(kQuayWest)->GetAssetListId(), static_cast<uint32_t>(kEastAssets));
         // The gull is already out of the shared list at this point, so there is no entry left to
         // remove. The call must still clear the west view's id and delete the list, which now has
         // no owner.
         RemoveAssetRefFromOwner(db, gull.Get(), t.Get<KVView>(kQuayWest).Get());
     },
     {{kAssetList, -1}},
     [](Cascade& t, GameDatabase*) { EXPECT_EQ(t.Get<KVView>(kQuayWest)->GetAssetListId(), 0u); }},
    {"ConversationLeavesTheFirstListAnotherConversationShares",
     [](Cascade& t, GameDatabase* db) {
         DeleteListedConversation(db, t.Get<KVConversation>(kAskLamp).Get(),
                                  t.Get<KVConversationList>(kMasterTalks).Get());
     },
     {{KVConversation::kClassId, -1}, {kName, -1}},
     [](Cascade& t, GameDatabase*) {
         // Conversations 367 and 372 both name list 368. Deleting 367 must therefore leave the
         // number of asset lists unchanged and the entry 357 in place.
         EXPECT_EQ(t.Get<KVConversation>(kAskShips)->GetFirstAssetListId(), static_cast<uint32_t>(kLampClips));
         ASSERT_TRUE(t.Stored<KVAssetRefList>(kLampClips));
         EXPECT_EQ(t.Ids(t.Get<KVAssetRefList>(kLampClips)->Items()), std::vector<int32_t>{kFilm});
     }},
    {"IdeaMapLeavesTheConversationAListHolds",
     [](Cascade& t, GameDatabase* db) {
         DeleteIdeaMapFromCharView(db, t.Get<KVIdeaMap>(kLampIdea).Get(), t.Get<KVCharView>(kMasterAtQuay).Get());
     },
     {{KVIdeaMap::kClassId, -1}, {KVIdeaMapList::kClassId, -1}},
     [](Cascade& t, GameDatabase*) {
         // The idea map was the last entry of its list, so that list goes too. The conversations
         // are entries of list 366 and stay, together with the asset list 368 that they share.
         EXPECT_EQ(t.Ids(t.Get<KVConversationList>(kMasterTalks)->Items()),
                   (std::vector<int32_t>{kAskLamp, kAskShips}));
         EXPECT_EQ(t.Get<KVConversation>(kAskShips)->GetFirstAssetListId(), static_cast<uint32_t>(kLampClips));
     }},
    {"NavsOwnHotSpotLeavesThePlainListsAndDefaultEntries",
     [](Cascade& t, GameDatabase* db) {
         DeleteNavFromView(db, t.Get<KVNav>(kToLighthouse).Get(), t.Get<KVView>(kPierNorth).Get());
     },
     {{kNav, -1}, {kNavList, -1}, {kHotSpot, -1}},
     [](Cascade& t, GameDatabase*) {
         // The plain list loses its only entry but stays stored, unlike the nav list, which is
         // deleted with its last nav.
         EXPECT_TRUE(t.Get<KVHotSpotList>(kDoorSpots)->Items().IsEmpty());
         ObjectRef<KVDefaultHotSpots> defaults = t.Get<KVDefaultHotSpots>(kDefaultSpots);
         EXPECT_EQ(defaults->SlotId(0), static_cast<uint32_t>(kQuayCorner));
         // A default slot that named the deleted hot spot is set to 0, while slot 0 keeps its own
         // hot spot, 392.
         EXPECT_EQ(defaults->SlotId(1), 0u);
         EXPECT_EQ(t.Ids(t.Get<KVStdHotSpotList>(kStandardHotSpots)->Items()), std::vector<int32_t>{kWayBack});
     }},
    {"StandardActionTwiceInOneListOnceInAnother",
     [](Cascade& t, GameDatabase* db) { DeleteStandardAction(db, t.Get<KVStdAction>(kStdWait).Get()); },
     {{kStdAction, -1}, {kAction, -1}, {kName, -1}},
     [](Cascade& t, GameDatabase*) {
         // Action 344 stands twice among the five entries of this list. A removal that stopped at
         // the first match would leave a dangling id; taking both leaves three.
         EXPECT_EQ(t.Ids(t.Get<KVActionList>(kPierActions)->Items()), (std::vector<int32_t>{343, 360, kActStdPlay}));
         EXPECT_EQ(t.Ids(t.Get<KVActionList>(kChairActions)->Items()), (std::vector<int32_t>{343, kActUsesBoth}));
     }},
    {"ActionKeptByAStandardActionKeepsItsAssetList",
     [](Cascade& t, GameDatabase* db) {
         RemoveActionFromList(db, t.Get<KVAction>(kActStdPlay).Get(), t.Get<KVActionList>(kPierActions).Get(), true,
                              t.Get<KVTrigger>(kPierClick).Get());
     },
     {},
     [](Cascade& t, GameDatabase*) {
         // A standard action still holds action 362, so leaving this list must delete neither the
         // action nor the asset list 361 that it names. That is why the expected changes are
         // empty.
         EXPECT_EQ(t.Get<KVAction>(kActStdPlay)->GetAssetOperand().GetData(), kStdPlayList);
         // One of the five entries goes. The two uses of action 344 each count, which makes four.
         EXPECT_EQ(t.Ids(t.Get<KVActionList>(kPierActions)->Items()).size(), 4u);
     }},
    {"StandardActionsOfASecondListLeaveIt",
     [](Cascade& t, GameDatabase* db) {
         RemoveAllStandardActions(db, t.Get<KVStdActionList>(kOtherStandardActions).Get());
     },
     {{kStdAction, -1}, {kAction, -1}},
     [](Cascade& t, GameDatabase*) {
         // The list object itself stays stored when it is emptied, so only the standard action and
         // its action appear in the changes.
         EXPECT_TRUE(t.Get<KVStdActionList>(kOtherStandardActions)->Items().IsEmpty());
         EXPECT_EQ(t.Get<KVStdActionList>(kStandardActions)->Items().Count(), 2u);
     }},
    {"StandardHotSpotOfTwoNavsGivesEachACopy",
     [](Cascade& t, GameDatabase* db) { DeleteStdHotSpot(db, t.Get<KVHotSpot>(kWayBack).Get(), nullptr); },
     {{kHotSpot, 1}},
     [](Cascade& t, GameDatabase* db) {
         // Both navs shared hot spot 338. Each now gets a copy and the original is deleted, so the
         // count changes by 2 - 1 = 1.
         ObjectRef<KVHotSpot> first = t.Get<KVNav>(kBackToPier)->GetHotSpot(db);
         ObjectRef<KVHotSpot> second = t.Get<KVNav>(kChairToPier)->GetHotSpot(db);
         ASSERT_FALSE(first.IsNull() || second.IsNull());
         // Distinct ids show that the navs no longer share an object, so an edit to the hot spot
         // of one cannot reach the other.
         EXPECT_NE(first->fID, second->fID);
         for (KVHotSpot* copy : {first.Get(), second.Get()}) {
             // The cursor and the rectangle must come over from the original, since a hot spot
             // merely created anew would not carry these values.
             EXPECT_EQ(copy->Bounds().CursorId(), 7u);
             EXPECT_EQ(copy->GetRect().top, 440);
         }
         EXPECT_TRUE(t.Get<KVStdHotSpotList>(kStandardHotSpots)->Items().IsEmpty());
     }},
    {"TriggerListOfAnAssetRefKeepsItsMarks",
     [](Cascade& t, GameDatabase*) {
         EXPECT_TRUE(SetOwnerTriggerListId(t.Get<KVAssetRef>(kFilm).Get(), kGullTriggers));
     },
     {},
     [](Cascade& t, GameDatabase*) {
         // The field packs marks into its upper 8 bits and the trigger list id into the lower 24:
         // 0xA0000000 with list 355 (0x163) gives 0xA0000163. Writing the id alone would wipe the
         // marks.
         EXPECT_EQ(t.Get<KVAssetRef>(kFilm)->fTriggersAndLocales, 0xA0000000u | kGullTriggers);
     }},
    {"LastTriggerOfAnAssetRefTakesItsListButNotItsMarks",
     [](Cascade& t, GameDatabase* db) {
         // The trigger is the only one in list 355, so the list goes with it. The gull's field
         // falls from 0x85000163 to 0x85000000: the id part is cleared and the marks stay.
         DeleteTriggerFromOwner(db, t.Get<KVTrigger>(kGullEnter).Get(), t.Get<KVAssetRef>(kGull).Get());
     },
     {{kTrigger, -1}, {kTriggerList, -1}},
     [](Cascade& t, GameDatabase*) { EXPECT_EQ(t.Get<KVAssetRef>(kGull)->fTriggersAndLocales, 0x85000000u); }},
    // The wide list makes the store hand out ids beyond 24 bits from there on:
    // a new list for the film is taken out again; the trigger stays stored.
    {"TriggerListIdBeyondTwentyFourBitsIsRefused",
     [](Cascade& t, GameDatabase* db) {
         // The id needs a 25th bit. Put into the film's field, for example, it would turn
         // 0xA0000000 into 0xA1000000, which reads as a changed mark and list id 0, so the setter
         // has to refuse it.
         EXPECT_FALSE(SetOwnerTriggerListId(t.Get<KVAssetRef>(kGull).Get(), kWideTriggers));
         EXPECT_TRUE(SetOwnerTriggerListId(t.Get<KVViewPoint>(kPierB).Get(), kWideTriggers));
         ObjectRef<KVTrigger> trigger(new KVTrigger(), kAdoptRef);
         // The call fails only after the trigger has been stored, because the new list's id does
         // not fit the film. Hence the changes show one more trigger and no added trigger list.
         EXPECT_FALSE(AddTriggerToOwner(db, trigger.Get(), t.Get<KVAssetRef>(kFilm).Get()));
     },
     {{kTrigger, 1}},
     [](Cascade& t, GameDatabase*) {
         EXPECT_EQ(t.Get<KVAssetRef>(kGull)->fTriggersAndLocales, 0x85000000u | kGullTriggers);
         // The failed call must leave the film as it was, with its marks and no list id.
         EXPECT_EQ(t.Get<KVAssetRef>(kFilm)->fTriggersAndLocales, 0xA0000000u);
     }},
};

// The row name becomes part of the test name, so GoogleTest requires it to be unique and to
// consist of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Tree, CascadeTest, testing::ValuesIn(kCascades),
                         [](const testing::TestParamInfo<CascadeCase>& info) { return info.param.fName; });

}  // namespace KESTRO_UNITY_ID
