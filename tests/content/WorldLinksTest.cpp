// The links of the world graph: the counted references to owners that the
// runtime sets, the id lists, and the content comparisons of the classes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/IdListClasses.h"
#include "content/KVConversation.h"
#include "content/KVCursor.h"
#include "content/KVIcons.h"
#include "content/KVNode.h"
#include "content/KVTitle.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/objectdb/FileCheckSupport.h"

namespace KESTRO_UNITY_ID {

// One owner link with its classes reduced to CNeoPersist, so that a single test body serves them
// all. Both make functions return a new object whose first count the caller adopts. fAssign and
// fHeld cast the owner back to its class, so they must only be given an owner from the same case's
// fMakeOwner.
struct OwnerCase {
    const char* fName;
    CNeoPersist* (*fMakeOwner)();
    CNeoPersist* (*fMakeTarget)();
    void (*fAssign)(CNeoPersist& owner, CNeoPersist* target);
    CNeoPersist* (*fHeld)(CNeoPersist& owner);
};

// The setter and getter are template arguments, not parameters, so the lambdas capture nothing and
// convert to the plain function pointers of OwnerCase. The target is a KVNode unless the other
// overload supplies a different one.
template <class Owner, class Target, void (Owner::*Set)(Target*), Target* (Owner::*Get)() const>
OwnerCase Link(const char* name) {
    return OwnerCase{name, []() -> CNeoPersist* { return new Owner(); },
                     []() -> CNeoPersist* { return new KVNode(); },
                     [](CNeoPersist& owner, CNeoPersist* target) {
                         (static_cast<Owner&>(owner).*Set)(dynamic_cast<Target*>(target));
                     },
                     [](CNeoPersist& owner) -> CNeoPersist* { return (static_cast<Owner&>(owner).*Get)(); }};
}

// For links whose setter takes another class than KVNode. With the default target, the
// dynamic_cast in fAssign would give null and the test would assign nothing.
template <class Owner, class Target, void (Owner::*Set)(Target*), Target* (Owner::*Get)() const>
OwnerCase Link(const char* name, CNeoPersist* (*makeTarget)()) {
    OwnerCase link = Link<Owner, Target, Set, Get>(name);
    link.fMakeTarget = makeTarget;
    return link;
}

// Shared by the three links that are declared with CNeoPersist but are given a view here.
CNeoPersist* NewView() { return new KVView(); }

class OwnerLinkTest : public WorldFixture, public testing::WithParamInterface<OwnerCase> {};

// An owner reference holds one count of its object, however often the same
// object is assigned: a count raised on each assignment would wrap its 16
// bits and delete an object still in use.
TEST_P(OwnerLinkTest, AssigningTheHeldObjectAgainChangesNothing) {
    const OwnerCase& c = GetParam();
    ObjectRef<CNeoPersist> owner(c.fMakeOwner(), kAdoptRef);
    ObjectRef<CNeoPersist> target(c.fMakeTarget(), kAdoptRef);
    ObjectRef<CNeoPersist> other(c.fMakeTarget(), kAdoptRef);
    EXPECT_EQ(c.fHeld(*owner.Get()), nullptr);

    c.fAssign(*owner.Get(), target.Get());
    EXPECT_EQ(c.fHeld(*owner.Get()), target.Get());
    // One count belongs to the test's own reference and one to the owner.
    EXPECT_EQ(target->fRefCnt, 2);
    // 70000 is more than the 65536 values of a 16-bit count, so an extra count per assignment
    // would wrap within the loop, and a missing one would run down to 0 at once.
    for (int i = 0; i < 70000; ++i) c.fAssign(*owner.Get(), target.Get());
    EXPECT_EQ(target->fRefCnt, 2);

    // Replacing the held object must release the old one and count the new one, so the counts of 2
    // and 1 change places.
    c.fAssign(*owner.Get(), other.Get());
    EXPECT_EQ(target->fRefCnt, 1);
    EXPECT_EQ(other->fRefCnt, 2);
    // Dropping the owner must give back the count it held, which leaves only the test's own
    // reference.
    owner.Reset();
    EXPECT_EQ(other->fRefCnt, 1);
}

// Each name becomes part of a test's name, so it must be unique in the list and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Links, OwnerLinkTest,
    testing::Values(Link<KVLocaton, KVNode, &KVLocaton::SetNode, &KVLocaton::GetNode>("LocationNode"),
                    Link<KVNode, CNeoPersist, &KVNode::SetRef, &KVNode::GetRef>("NodeRef"),
                    Link<KVViewPoint, KVLocaton, &KVViewPoint::SetLocation, &KVViewPoint::GetLocation>(
                        "ViewPointLocation", []() -> CNeoPersist* { return new KVLocaton(); }),
                    Link<KVView, KVViewPoint, &KVView::SetViewPoint, &KVView::GetViewPoint>(
                        "ViewViewPoint", []() -> CNeoPersist* { return new KVViewPoint(); }),
                    Link<KVConversation, KVCharView, &KVConversation::SetCharView, &KVConversation::GetCharView>(
                        "ConversationCharView", []() -> CNeoPersist* { return new KVCharView(); }),
                    Link<KVNav, CNeoPersist, &KVNav::SetView, &KVNav::GetView>("NavView", &NewView),
                    Link<KVCharView, CNeoPersist, &KVCharView::SetView, &KVCharView::GetView>("CharViewView",
                                                                                           &NewView),
                    Link<KVExplorable, CNeoPersist, &KVExplorable::SetView, &KVExplorable::GetView>(
                        "ExplorableView", &NewView)),
    [](const testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.fName); });

class WorldLinksTest : public WorldFixture {
protected:
    // count new stored objects of class T.
    template <class T>
    std::vector<ObjectRef<T>> AddMany(int count) {
        // The references keep every object alive until the caller clears the vector, and their
        // order is the order of adding, which the list tests rely on.
        std::vector<ObjectRef<T>> objects;
        for (int i = 0; i < count; ++i) objects.push_back(Add(new T()));
        return objects;
    }
};

// Owner references are never stored: read back, a location has no node.
TEST_F(WorldLinksTest, OwnerReferencesAreNotStored) {
    ObjectRef<KVNode> node = Add(new KVNode());
    ObjectRef<KVLocaton> location = Add(new KVLocaton());
    location->SetNode(node.Get());
    node->Locations().Add(*location.Get());
    const int32_t id = location->fID;
    // Both references are released first, so nothing from the first session is held across Reopen
    // and the location has to be found again by its id.
    location.Reset();
    node.Reset();
    Reopen();
    location = Find<KVLocaton>(id);
    ASSERT_FALSE(location.IsNull());
    EXPECT_EQ(location->GetNode(), nullptr);
}

// A file of an older layout is converted when it is opened: every list owner
// converts its list's tree with its record, so the ids read back in their
// order and the file holds together in the new layout.
class ConversionTest : public WorldLinksTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(ConversionTest, ListsSurviveTheConversionOfAnOlderFormat) {
    std::vector<int32_t> ids;
    // The file is written inside this call, so it gets the older format from the test parameter.
    // What follows runs outside it and meets the file as an old one.
    AsOlderBuild(GetParam(), 5, [&] {
        WriteContentFile([&](GameStore& store) {
            ObjectRef<KVNode> node(new KVNode(), kAdoptRef);
            store.AddObject(node.Get(), 1, 0);
            ids.push_back(node->fID);
            for (int i = 0; i < 3; ++i) {
                ObjectRef<KVLocaton> location(new KVLocaton(), kAdoptRef);
                // The location is added to the store before it goes into the list, because the
                // list refers to it by id.
                store.AddObject(location.Get(), 1, 0);
                node->Locations().Add(*location.Get());
                ids.push_back(location->fID);
            }
        });
    });
    // The first id is the node's own. The rest are the locations in the order they were added,
    // which is the order the walk must give.
    const std::vector<int32_t> expected(ids.begin() + 1, ids.end());
    // The application asks for the current layout first, as the game does.
    fApp->MakeFormat(nullptr, true, 0x501, 5);
    // The first pass reads the lists after the opening that converts the file, and the second
    // after another opening, so the converted lists must also have reached the file.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) {
            Open();
        } else {
            Reopen();
        }
        ObjectRef<KVNode> node = Find<KVNode>(ids[0]);
        ASSERT_FALSE(node.IsNull());
        std::vector<int32_t> found;
        // Holds a cursor on the list for the length of the walk; ToFirst, HasCurrent, ToNext and
        // CurrentObject all work on it.
        RefListCursorScope walk(&node->Locations());
        for (node->Locations().ToFirst(); node->Locations().HasCurrent(); node->Locations().ToNext()) {
            found.push_back(node->Locations().CurrentObject()->fID);
        }
        EXPECT_EQ(found, expected);
    }
    // The database is let go before the bytes are taken, so the check sees the file as closing
    // leaves it.
    fDatabase.reset();
    const CheckResult check = CheckFileBytes(FileBytes());
    EXPECT_TRUE(check.fViolations.empty()) << check.Text();
    EXPECT_EQ(check.fHeader.fFormatVersion, 0x501u);
}

INSTANTIATE_TEST_SUITE_P(Formats, ConversionTest, testing::Values(0x200u, 0x400u),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             // The shift leaves the leading digit: 0x200 >> 8 is 2, which gives
                             // Format200.
                             return "Format" + std::to_string(info.param >> 8) + "00";
                         });

// Emptying a list needs no cursor of the caller's: the list opens one for the
// length of the call and leaves none behind.
TEST_F(WorldLinksTest, RemoveAllEmptiesAListWithoutAnOpenCursor) {
    ObjectRef<KVNav_List> list = Add(new KVNav_List());
    for (ObjectRef<KVNav>& nav : AddMany<KVNav>(3)) list->Items().Add(*nav.Get());
    ASSERT_EQ(list->Items().Count(), 3u);
    // Adding must have left no cursor open, otherwise RemoveAll would not be tested on a list
    // without one.
    ASSERT_EQ(list->Items().fCursor, nullptr);

    // True means that something was removed; on the list that is already empty, the call at the
    // end returns false.
    EXPECT_TRUE(list->Items().RemoveAll());
    EXPECT_EQ(list->Items().Count(), 0u);
    EXPECT_EQ(list->Items().fCursor, nullptr);

    const int32_t id = list->fID;
    list.Reset();
    Reopen();
    list = Find<KVNav_List>(id);
    ASSERT_FALSE(list.IsNull());
    EXPECT_EQ(list->Items().Count(), 0u);
    EXPECT_FALSE(list->Items().RemoveAll());
}

// View points compare by their views in order, position, trigger list and
// name texts; the name ids may differ. The views come back from the file in
// the order they were added.
TEST_F(WorldLinksTest, ViewPointsAreEqualWithTheSameViewsInTheSameOrder) {
    std::vector<ObjectRef<KVView>> views = AddMany<KVView>(3);
    ObjectRef<KVViewPoint> first = Add(new KVViewPoint("Pier end", "", fDatabase.get()));
    ObjectRef<KVViewPoint> same = Add(new KVViewPoint("Pier end", "", fDatabase.get()));
    ObjectRef<KVViewPoint> reversed = Add(new KVViewPoint("Pier end", "", fDatabase.get()));
    // The same text was entered separately for each view point and has a different id each time.
    // Without this, the comparison below could pass by comparing ids.
    ASSERT_NE(first->GetNameId(), same->GetNameId());
    for (size_t i = 0; i < views.size(); ++i) {
        first->Views().Add(*views[i].Get());
        same->Views().Add(*views[i].Get());
        // Adds the same three views from the last to the first, indexes 2, 1 and 0, so that only
        // their order differs from the other two.
        reversed->Views().Add(*views[views.size() - 1 - i].Get());
    }
    for (KVViewPoint* viewPoint : {first.Get(), same.Get(), reversed.Get()}) {
        viewPoint->SetPosition(Point(320, 200));
        viewPoint->SetTriggerListId(4);
    }
    // The ids are noted while the objects are still held, since they are the only way to find them
    // after Reopen.
    const int32_t ids[] = {first->fID, same->fID, reversed->fID};
    first.Reset();
    same.Reset();
    reversed.Reset();
    views.clear();
    Reopen();

    first = Find<KVViewPoint>(ids[0]);
    same = Find<KVViewPoint>(ids[1]);
    reversed = Find<KVViewPoint>(ids[2]);
    ASSERT_FALSE(first.IsNull() || same.IsNull() || reversed.IsNull());
    EXPECT_TRUE(first->Equals(*same.Get()));
    EXPECT_FALSE(first->Equals(*reversed.Get()));
    // Each later check changes one thing from the equal state. The position is put back before the
    // name changes, so the last inequality comes from the name alone.
    same->SetPosition(Point(320, 201));
    EXPECT_FALSE(first->Equals(*same.Get()));
    same->SetPosition(Point(320, 200));
    same->SetName("Pier");
    EXPECT_FALSE(first->Equals(*same.Get()));
}

TEST_F(WorldLinksTest, LocationsAreEqualByContentNotByNameId) {
    ObjectRef<KVViewPoint> viewPoint = Add(new KVViewPoint());
    ObjectRef<KVLocaton> first = Add(new KVLocaton("Pier", "", fDatabase.get()));
    ObjectRef<KVLocaton> second = Add(new KVLocaton("Pier", "", fDatabase.get()));
    for (KVLocaton* location : {first.Get(), second.Get()}) {
        // Both locations refer to the same view point, so their lists match and only the fields
        // set below can make them differ.
        location->ViewPoints().Add(*viewPoint.Get());
        location->SetAssetListId(4);
        location->SetTriggerListId(5);
        location->SetFlag(1);
    }
    EXPECT_TRUE(first->Equals(*second.Get()));
    // Equal locations must not order either way, so Greater is false here.
    EXPECT_FALSE(first->Greater(*second.Get()));
    second->SetFlag(0);
    EXPECT_FALSE(first->Equals(*second.Get()));
    // The flag is restored so that the asset list id alone accounts for the next difference.
    second->SetFlag(1);
    second->SetAssetListId(6);
    EXPECT_FALSE(first->Equals(*second.Get()));
}

TEST_F(WorldLinksTest, ViewsAreEqualByNameTextAndListIds) {
    // One view takes its name from direction code 5 and the other from the text South. Their name
    // codes differ, but the texts agree, so they are equal. The second name is set on only one of
    // them and must not count.
    ObjectRef<KVView> direction = Add(new KVView(5));
    ObjectRef<KVView> named = Add(new KVView());
    named->SetSecondName("Lamp");
    named->SetName("South");
    EXPECT_NE(direction->GetNameCode(), named->GetNameCode());
    EXPECT_TRUE(direction->Equals(*named.Get()));
    named->SetNavListId(3);
    EXPECT_FALSE(direction->Equals(*named.Get()));
}

// Pairs a maker that gives a new owner the asset list id with the getter under test. fFirst casts
// the owner back to its class, so it needs an owner from the same case's fMake.
struct FirstAssetCase {
    const char* fName;
    CNeoPersist* (*fMake)(uint32_t assetListId);
    ObjectRef<KVAssetRef> (*fFirst)(CNeoPersist& owner);
};

template <class T>
FirstAssetCase FirstAssetOwner(const char* name) {
    return FirstAssetCase{name,
                          [](uint32_t assetListId) -> CNeoPersist* {
                              auto* owner = new T();
                              owner->SetAssetListId(assetListId);
                              return owner;
                          },
                          [](CNeoPersist& owner) { return static_cast<T&>(owner).GetFirstAsset(); }};
}

// An icon's three lists, each through its own getter.
template <void (KVIcon::*Set)(int32_t), ObjectRef<KVAssetRef> (ContentIcon::*First)(GameDatabase*) const>
FirstAssetCase IconList(const char* name) {
    // A KVInventory serves as the icon for all three lists. The getter is passed a null database
    // and must still find the list.
    return FirstAssetCase{name,
                          [](uint32_t assetListId) -> CNeoPersist* {
                              auto* icon = new KVInventory();
                              (icon->*Set)(static_cast<int32_t>(assetListId));
                              return icon;
                          },
                          [](CNeoPersist& owner) { return (static_cast<KVInventory&>(owner).*First)(nullptr); }};
}

class FirstAssetTest : public WorldLinksTest, public testing::WithParamInterface<FirstAssetCase> {
protected:
    // The owner is released on return, so the returned reference has to keep a count of its own.
    // An owner count left behind would show in the caller's comparison.
    ObjectRef<KVAssetRef> FirstOf(uint32_t assetListId) {
        ObjectRef<CNeoPersist> owner = Add(GetParam().fMake(assetListId));
        return GetParam().fFirst(*owner.Get());
    }
};

// The first asset of the owner's list, counted for the caller, whatever the
// list's cursor stands on; the cursor stays there.
TEST_P(FirstAssetTest, FirstAssetOfTheListLeavesItsCursorAlone) {
    std::vector<ObjectRef<KVAssetRef>> assets = AddMany<KVAssetRef>(2);
    ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
    for (ObjectRef<KVAssetRef>& asset : assets) list->Items().Add(*asset.Get());
    RefListCursorScope walk(&list->Items());
    // The cursor is put on the second asset, so a getter that read at the cursor would return that
    // one, and a getter that moved it would fail the index check at the end.
    list->Items().ToIndex(1);
    // Taken after the list and the cursor have made their own references, so the only difference
    // left to measure is the one count held by first.
    const uint16_t count = assets[0]->fRefCnt;

    ObjectRef<KVAssetRef> first = FirstOf(static_cast<uint32_t>(list->fID));
    EXPECT_EQ(first.Get(), assets[0].Get());
    EXPECT_EQ(assets[0]->fRefCnt, count + 1);
    EXPECT_EQ(list->Items().CurrentIndex(), 1);
}

TEST_P(FirstAssetTest, NoListOrAnEmptyOneHasNoFirstAsset) {
    // An id of 0 means no list, and 4711 is an id that this test gives to no object. Both must
    // give a null reference, not a failure.
    EXPECT_TRUE(FirstOf(0).IsNull());
    EXPECT_TRUE(FirstOf(4711).IsNull());
    ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
    EXPECT_TRUE(FirstOf(static_cast<uint32_t>(list->fID)).IsNull());
    // Looking into the empty list must not leave a cursor open on it.
    EXPECT_EQ(list->Items().fCursor, nullptr);
}

// Every owner of a trigger list finds it by its id.
TEST_F(WorldLinksTest, TriggerListsAreFoundByTheirId) {
    ObjectRef<KVTriggerList> list = Add(new KVTriggerList());
    const auto id = static_cast<uint32_t>(list->fID);
    ObjectRef<KVTitle> title = Add(new KVTitle());
    ObjectRef<KVNode> node = Add(new KVNode());
    ObjectRef<KVLocaton> location = Add(new KVLocaton());
    ObjectRef<KVViewPoint> viewPoint = Add(new KVViewPoint());
    ObjectRef<KVView> view = Add(new KVView());
    // A new view has no trigger list id yet, so the lookup gives null.
    EXPECT_TRUE(view->GetTriggerList().IsNull());
    title->SetTriggerListId(id);
    node->SetTriggerListId(id);
    location->SetTriggerListId(id);
    viewPoint->SetTriggerListId(id);
    view->SetTriggerListId(id);
    EXPECT_EQ(title->GetTriggerList().Get(), list.Get());
    EXPECT_EQ(node->GetTriggerList().Get(), list.Get());
    EXPECT_EQ(location->GetTriggerList().Get(), list.Get());
    EXPECT_EQ(viewPoint->GetTriggerList().Get(), list.Get());
    EXPECT_EQ(view->GetTriggerList().Get(), list.Get());
    // This id belongs to a stored object, but to a node. The lookup must go by class as well as by
    // id and return null instead of the node.
    title->SetTriggerListId(static_cast<uint32_t>(node->fID));
    EXPECT_TRUE(title->GetTriggerList().IsNull());
}

// Each icon setter is paired with the getter of the same list. The other two ids are not set, so a
// getter that read the wrong list would return no asset.
INSTANTIATE_TEST_SUITE_P(Owners, FirstAssetTest,
                         testing::Values(FirstAssetOwner<KVCursor>("Cursor"), FirstAssetOwner<KVLocaton>("Location"),
                                         FirstAssetOwner<KVView>("View"), FirstAssetOwner<KVCharView>("CharView"),
                                         IconList<&KVIcon::SetFirstAssetListId, &ContentIcon::GetFirstListAsset>(
                                             "IconFirstList"),
                                         IconList<&KVIcon::SetSecondAssetListId, &ContentIcon::GetSecondListAsset>(
                                             "IconSecondList"),
                                         IconList<&KVIcon::SetThirdAssetListId, &ContentIcon::GetThirdListAsset>(
                                             "IconThirdList")),
                         [](const testing::TestParamInfo<FirstAssetCase>& info) {
                             return std::string(info.param.fName);
                         });

}  // namespace
