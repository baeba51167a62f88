// Insertion by position, walks over entries whose object is gone, and the
// owner families of asset lists, on the small world of tree.ini.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVConversation.h"
#include "content/KVNode.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "content/Operand.h"
#include "reports/AssetLists.h"
#include "reports/MaintenanceSupport.h"
#include "reports/ViewHierarchy.h"
#include "tests/reports/MaintenanceFixture.h"

namespace KESTRO_UNITY_ID {

enum : int32_t { kPier = 302, kPierA = 304, kPierB = 305, kPierC = 306, kPierNorth = 310, kPierEast = 312,
                 kQuay = 303, kGull = 354, kFilm = 357, kAskLamp = 367, kLampTalkClips = 369 };

class ListEditing : public MaintenanceFixture {
protected:
    void SetUp() override { Open("tree.ini"); }

    // Keeps the order of the list, so the comparisons below check positions and not just
    // membership.
    static std::vector<int32_t> Ids(ObjectRefListBase& list) {
        std::vector<int32_t> ids;
        list.CollectIds(ids);
        return ids;
    }
};

// For a list of three entries, -1 appends, 0 puts the new one first, 2 puts it before the third,
// and 5 is refused.
struct PositionCase {
    int32_t fPosition;
    bool fInserted;
    std::vector<int32_t> fOrder;  // 0 stands for the new view point
};

class InsertPositionTest : public ListEditing, public testing::WithParamInterface<PositionCase> {};

TEST_P(InsertPositionTest, PutsTheEntryAtItsIndexOrRefusesPastTheEnd) {
    ObjectRef<KVViewPoint> added(new KVViewPoint(), kAdoptRef);
    // Stored before it is inserted, because the list keeps ids and the new view point needs one
    // that resolves.
    ASSERT_TRUE(AddToContentStore(Db(), added.Get()));
    ObjectRef<KVLocaton> pier = Get<KVLocaton>(kPier);
    EXPECT_EQ(InsertViewPointInLocation(Db(), added.Get(), pier.Get(), GetParam().fPosition), GetParam().fInserted);
    std::vector<int32_t> expected = GetParam().fOrder;
    // The new id is known only at run time, so the 0 in the row is replaced here. A refused row
    // has no 0 and expects the original three entries unchanged.
    for (int32_t& id : expected) {
        if (id == 0) id = added->fID;
    }
    EXPECT_EQ(Ids(pier->ViewPoints()), expected);
}

INSTANTIATE_TEST_SUITE_P(OfThree, InsertPositionTest,
                         testing::Values(PositionCase{-1, true, {kPierA, kPierB, kPierC, 0}},
                                         PositionCase{0, true, {0, kPierA, kPierB, kPierC}},
                                         PositionCase{2, true, {kPierA, kPierB, 0, kPierC}},
                                         PositionCase{5, false, {kPierA, kPierB, kPierC}}));

// A view point whose list names a view that is gone, first and last: deleting
// it ends, drops both stale entries and deletes the view between them.
TEST_F(ListEditing, DeletingAViewPointDropsAnEntryWhoseViewIsGone) {
    Run([&] {
        ObjectRef<KVViewPoint> pierB = Get<KVViewPoint>(kPierB);
        ObjectRef<KVView> stale(new KVView(2), kAdoptRef);
        ASSERT_TRUE(AddViewToViewPoint(Db(), stale.Get(), pierB.Get()));
        ASSERT_TRUE(InsertViewInViewPoint(Db(), stale.Get(), pierB.Get(), 0));
        // Removing the view straight from the store bypasses the list upkeep, so both entries in
        // the view point's list stay behind with an id that no longer resolves.
        Db()->ContentStore().RemoveObject(stale.Get(), 1);
        // Counted after the stale view is gone, so the single view lost below is 312 and the stale
        // entries do not count as deletions.
        const int32_t views = Db()->CountObjects(KVView::kClassId, false);

        DeleteViewPoint(Db(), pierB.Get(), Get<KVLocaton>(kPier).Get());
        EXPECT_FALSE(Stored<KVView>(kPierEast));
        EXPECT_EQ(Db()->CountObjects(KVView::kClassId, false), views - 1);
    });
    EXPECT_EQ(FindDanglingIds(*Db()), std::vector<std::string>{});
}

TEST_F(ListEditing, FirstAssetMakesTheOwnersListAndTheLastOneDeletesIt) {
    Run([&] {
        ObjectRef<KVViewPoint> pierC = Get<KVViewPoint>(kPierC);
        ObjectRef<KVView> view(new KVView(4), kAdoptRef);
        ASSERT_TRUE(AddViewToViewPoint(Db(), view.Get(), pierC.Get()));
        // Taken while the new view still has no list, so the add must give one more and the
        // removal must return to exactly this number.
        const int32_t lists = Db()->CountObjects(KVAssetRefList::kClassId, false);
        ObjectRef<KVAssetRef> gull = Get<KVAssetRef>(kGull);

        ASSERT_TRUE(AddAssetRefToOwner(Db(), gull.Get(), view.Get()));
        EXPECT_EQ(Db()->CountObjects(KVAssetRefList::kClassId, false), lists + 1);
        ObjectRef<KVAssetRefList> list = GetOwnerAssetList(Db(), view.Get());
        ASSERT_FALSE(list.IsNull());
        EXPECT_EQ(view->GetAssetListId(), static_cast<uint32_t>(list->fID));
        EXPECT_EQ(Ids(list->Items()), std::vector<int32_t>{kGull});

        // The gull is the only entry, so removing it deletes the list and clears the view's id.
        // The asset ref itself stays stored, since it is only listed here and not owned.
        RemoveAssetRefFromOwner(Db(), gull.Get(), view.Get());
        EXPECT_EQ(view->GetAssetListId(), 0u);
        EXPECT_EQ(Db()->CountObjects(KVAssetRefList::kClassId, false), lists);
        EXPECT_TRUE(Stored<KVAssetRef>(kGull));
    });
    EXPECT_EQ(FindDanglingIds(*Db()), std::vector<std::string>{});
}

// Tags choose a conversation's list; a tag outside its set (or a tag given
// to an owner with one list) chooses nothing and changes nothing.
TEST_F(ListEditing, TagsOutsideTheOwnersSetChooseNoList) {
    Run([&] {
        ObjectRef<KVConversation> talk = Get<KVConversation>(kAskLamp);
        ObjectRef<KVAssetRef> gull = Get<KVAssetRef>(kGull);
        // Tag 103 does choose a list of this conversation, as the last call shows, while these
        // three choose none. The removal gives no answer, so its effect is checked on the list
        // after the loop.
        for (uint32_t tag : {0u, 101u, 106u}) {
            EXPECT_FALSE(AddAssetRefToOwner(Db(), gull.Get(), talk.Get(), tag)) << tag;
            RemoveAssetRefFromOwner(Db(), gull.Get(), talk.Get(), tag);
        }
        // A view has one asset list and is addressed without a tag, so even a tag such as 102 must
        // be refused.
        EXPECT_FALSE(AddAssetRefToOwner(Db(), gull.Get(), Get<KVView>(kPierNorth).Get(), 102));
        EXPECT_EQ(Ids(Get<KVAssetRefList>(kLampTalkClips)->Items()), (std::vector<int32_t>{kGull, kFilm}));
        // The same removal with a valid tag turns 354, 357 into 357. This shows that the earlier
        // calls did nothing because of their tags, not because the gull was absent.
        RemoveAssetRefFromOwner(Db(), gull.Get(), talk.Get(), 103);
        EXPECT_EQ(Ids(Get<KVAssetRefList>(kLampTalkClips)->Items()), std::vector<int32_t>{kFilm});
    });
}

// An action's list goes with its kind kept; attaching one makes a 3D Sound
// action an Asset action without giving up anything.
TEST_F(ListEditing, ActionListsKeepOrSetTheKind) {
    Run([&] {
        ObjectRef<KVAssetRefList> first(new KVAssetRefList(), kAdoptRef);
        ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
        ASSERT_TRUE(AddToContentStore(Db(), action.Get()));
        Operand none;
        action->SetAssetList(none, true);
        ASSERT_TRUE(AttachNewAssetList(Db(), first.Get(), action.Get()));
        EXPECT_EQ(action->GetActionKind(), KVAction::kAsset);
        EXPECT_EQ(action->GetAssetOperand().GetData(), first->fID);

        // Moving from one asset kind to the other must keep the list, because the next call
        // deletes it as the action's own and then checks that this kind survived.
        action->SetKind(KVAction::kPositionedAsset);
        DeleteOwnedAssetList(Db(), first.Get(), action.Get());
        EXPECT_EQ(action->GetActionKind(), KVAction::kPositionedAsset);
        EXPECT_EQ(action->GetAssetOperand().GetData(), 0);
        // The reference still holds the object, so its id can be read after the store has dropped
        // it.
        EXPECT_TRUE(FindContent<KVAssetRefList>(first->fID, Db()).IsNull());
    });
    EXPECT_EQ(FindDanglingIds(*Db()), std::vector<std::string>{});
}

// Leaving the Asset kind gives the action's list up through the installed
// maintenance.
TEST_F(ListEditing, AnActionLeavingTheAssetKindDeletesItsList) {
    Run([&] {
        ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
        ASSERT_TRUE(AddToContentStore(Db(), action.Get()));
        ASSERT_TRUE(AddAssetRefToOwner(Db(), Get<KVAssetRef>(kGull).Get(), action.Get()));
        // The id is read before the kind changes, because the action no longer leads to the list
        // afterwards. Checking that the list exists first keeps the final check from passing
        // trivially.
        const int32_t listId = action->GetAssetOperand().GetData();
        ASSERT_FALSE(FindContent<KVAssetRefList>(listId, Db()).IsNull());
        // The call is given no database, so the list can only be deleted through the maintenance
        // that is installed for the action.
        action->SetKind(KVAction::kTimer);
        EXPECT_TRUE(FindContent<KVAssetRefList>(listId, Db()).IsNull());
    });
}

}  // namespace KESTRO_UNITY_ID
