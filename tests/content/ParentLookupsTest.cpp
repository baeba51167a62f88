// The upward lookups of the world graph over a small world read back from its
// file: from each kind of child to the container whose list holds it, by
// object and by id, and the saved-state records that belong to an object.
#include <cctype>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "content/IdListClasses.h"
#include "content/KVConversation.h"
#include "content/KVEnabled.h"
#include "content/KVIFaceLayout.h"
#include "content/KVNode.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "content/ParentLookups.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

// Two containers of each kind, the first empty and the second holding the
// child; a third child of each kind that nothing lists. Every list object
// that a view or character view keeps by id is stored on its own.
class ParentLookupsTest : public WorldFixture {
protected:
    ParentLookupsTest() {
        Build();
        Reopen();
    }

    template <class T>
    ObjectRef<T> Named(const char* name, T* object) {
        ObjectRef<T> added = Add(object);
        fIds[name] = added->fID;
        return added;
    }

    void Build() {
        ObjectRef<KVNode> node = Named("node", new KVNode());
        Named("emptyNode", new KVNode());
        ObjectRef<KVLocaton> location = Named("location", new KVLocaton());
        Named("emptyLocation", new KVLocaton());
        ObjectRef<KVViewPoint> viewPoint = Named("viewPoint", new KVViewPoint());
        Named("emptyViewPoint", new KVViewPoint());
        Named("emptyView", new KVView());
        ObjectRef<KVView> view = Named("view", new KVView());
        ObjectRef<KVCharView> charView = Named("charView", new KVCharView());
        ObjectRef<KVNav> nav = Named("nav", new KVNav());
        ObjectRef<KVExplorable> explorable = Named("explorable", new KVExplorable());
        ObjectRef<KVConversation> conversation = Named("conversation", new KVConversation());
        Named("emptyCharView", new KVCharView());
        Named("emptyLayout", new KVIFaceLayout());
        ObjectRef<KVIFaceLayout> layout = Named("layout", new KVIFaceLayout());
        ObjectRef<KVInterfaceItem> item = Named("item", new KVInterfaceItem());
        Named("strayLocation", new KVLocaton());
        Named("strayViewPoint", new KVViewPoint());
        Named("strayView", new KVView());
        Named("strayNav", new KVNav());
        Named("strayExplorable", new KVExplorable());
        Named("strayCharView", new KVCharView());
        Named("strayConversation", new KVConversation());
        Named("strayItem", new KVInterfaceItem());

        // The empty containers list one object each, so that a search must
        // look at the ids and not only at whether a list has anything.
        ObjectRef<KVLocaton> other = Add(new KVLocaton());
        Find<KVNode>(fIds["emptyNode"])->Locations().Add(*other.Get());

        node->Locations().Add(*location.Get());
        location->ViewPoints().Add(*viewPoint.Get());
        viewPoint->Views().Add(*view.Get());
        ObjectRef<KVNav_List> navs = Add(new KVNav_List());
        ObjectRef<KVExplorableList> explorables = Add(new KVExplorableList());
        ObjectRef<KVCharViewList> charViews = Add(new KVCharViewList());
        ObjectRef<KVConversationList> conversations = Add(new KVConversationList());
        navs->Items().Add(*nav.Get());
        explorables->Items().Add(*explorable.Get());
        charViews->Items().Add(*charView.Get());
        conversations->Items().Add(*conversation.Get());
        view->SetNavListId(static_cast<uint32_t>(navs->fID));
        view->SetExplorableListId(static_cast<uint32_t>(explorables->fID));
        view->SetCharViewListId(static_cast<uint32_t>(charViews->fID));
        charView->SetConversationListId(static_cast<uint32_t>(conversations->fID));
        layout->Items().Add(*item.Get());
        // A view whose list ids name nothing is passed by.
        Find<KVView>(fIds["emptyView"])->SetNavListId(0x7777);
    }

    std::map<std::string, int32_t> fIds;
};

struct FinderCase {
    const char* fName;
    int32_t fChildClass;
    const char* fChild;
    const char* fStray;
    const char* fContainer;
    // The container that finder finds for child, or null.
    std::function<ObjectRef<CNeoPersist>(GameDatabase*, CNeoPersist*)> fFind;
    // Sets the child's own container reference; null: it has none.
    std::function<void(CNeoPersist&, CNeoPersist*)> fCache;
    // The child's own container reference.
    std::function<CNeoPersist*(CNeoPersist&)> fCached;
};

void PrintTo(const FinderCase& c, std::ostream* os) { *os << c.fName; }

template <class Child, class Container, ObjectRef<Container> (*Finder)(GameDatabase*, Child*)>
std::function<ObjectRef<CNeoPersist>(GameDatabase*, CNeoPersist*)> Finds() {
    return [](GameDatabase* database, CNeoPersist* child) {
        ObjectRef<Container> found = Finder(database, dynamic_cast<Child*>(child));
        return ObjectRef<CNeoPersist>(found.Get());
    };
}

template <class Child, class Container>
std::function<void(CNeoPersist&, CNeoPersist*)> Caches(void (Child::*set)(Container*)) {
    return [set](CNeoPersist& child, CNeoPersist* container) {
        (static_cast<Child&>(child).*set)(dynamic_cast<Container*>(container));
    };
}

template <class Child, class Container>
std::function<CNeoPersist*(CNeoPersist&)> Cached(Container* (Child::*get)() const) {
    return [get](CNeoPersist& child) -> CNeoPersist* { return (static_cast<Child&>(child).*get)(); };
}

const FinderCase kFinders[] = {
    {"NodeOfLocation", KVLocaton::kClassId, "location", "strayLocation", "node",
     Finds<KVLocaton, KVNode, &FindNodeOfLocation>(), Caches(&KVLocaton::SetNode), Cached(&KVLocaton::GetNode)},
    {"LocationOfViewPoint", KVViewPoint::kClassId, "viewPoint", "strayViewPoint", "location",
     Finds<KVViewPoint, KVLocaton, &FindLocationOfViewPoint>(), Caches(&KVViewPoint::SetLocation),
     Cached(&KVViewPoint::GetLocation)},
    {"ViewPointOfView", KVView::kClassId, "view", "strayView", "viewPoint",
     Finds<KVView, KVViewPoint, &FindViewPointOfView>(), Caches(&KVView::SetViewPoint), Cached(&KVView::GetViewPoint)},
    {"ViewOfNav", KVNav::kClassId, "nav", "strayNav", "view", Finds<KVNav, KVView, &FindViewOfNav>(),
     Caches(&KVNav::SetView), Cached(&KVNav::GetView)},
    {"ViewOfExplorable", KVExplorable::kClassId, "explorable", "strayExplorable", "view",
     Finds<KVExplorable, KVView, &FindViewOfExplorable>(), Caches(&KVExplorable::SetView),
     Cached(&KVExplorable::GetView)},
    {"ViewOfCharView", KVCharView::kClassId, "charView", "strayCharView", "view",
     Finds<KVCharView, KVView, &FindViewOfCharView>(), Caches(&KVCharView::SetView), Cached(&KVCharView::GetView)},
    {"CharViewOfConversation", KVConversation::kClassId, "conversation", "strayConversation", "charView",
     Finds<KVConversation, KVCharView, &FindCharViewOfConversation>(), Caches(&KVConversation::SetCharView),
     Cached(&KVConversation::GetCharView)},
    {"LayoutOfItem", KVInterfaceItem::kClassId, "item", "strayItem", "layout",
     Finds<KVInterfaceItem, KVIFaceLayout, &FindLayoutOfItem>(), nullptr, nullptr},
};

class FinderTest : public ParentLookupsTest, public testing::WithParamInterface<FinderCase> {
protected:
    ObjectRef<CNeoPersist> Object(const char* name, int32_t classId) {
        return FindContentObject(classId, fIds[name], fDatabase.get());
    }
    int32_t FoundId(GameDatabase* database, CNeoPersist* child) {
        ObjectRef<CNeoPersist> found = GetParam().fFind(database, child);
        return found.IsNull() ? 0 : found->fID;
    }
};

// Without its own reference a child is found in the list of the one container
// that holds it, whichever database is current; the search leaves the child's
// reference unset. A child nothing lists, and no child, have no container.
TEST_P(FinderTest, SearchesTheContainersForTheOneThatListsTheChild) {
    const FinderCase& c = GetParam();
    ObjectRef<CNeoPersist> child = Object(c.fChild, c.fChildClass);
    ASSERT_FALSE(child.IsNull());
    EXPECT_EQ(FoundId(fDatabase.get(), child.Get()), fIds[c.fContainer]);
    EXPECT_EQ(FoundId(nullptr, child.Get()), fIds[c.fContainer]);
    if (c.fCached) {
        EXPECT_EQ(c.fCached(*child.Get()), nullptr);
    }

    ObjectRef<CNeoPersist> stray = Object(c.fStray, c.fChildClass);
    ASSERT_FALSE(stray.IsNull());
    EXPECT_EQ(FoundId(fDatabase.get(), stray.Get()), 0);
    EXPECT_EQ(FoundId(fDatabase.get(), nullptr), 0);
}

// The lists a view or character view keeps by id come from the database
// searched, not from whichever database happens to be current.
TEST_P(FinderTest, ListsComeFromTheDatabaseSearched) {
    const FinderCase& c = GetParam();
    ObjectRef<CNeoPersist> child = Object(c.fChild, c.fChildClass);
    ASSERT_FALSE(child.IsNull());
    const char* otherPath = "C:\\Other.hdb";
    {
        GameStore store(otherPath);
        ASSERT_EQ(store.Create(), 0);
        ASSERT_EQ(store.OpenOrCreate(kGenericRead | kGenericWrite), 0);
        store.Close(false);
    }
    GameDatabase other{Path(String(otherPath))};
    ASSERT_TRUE(other.OpenContent(GameDatabase::kModeReadWrite));
    other.MakeCurrent();
    EXPECT_EQ(FoundId(fDatabase.get(), child.Get()), fIds[c.fContainer]);
    EXPECT_EQ(FoundId(nullptr, child.Get()), 0);
    fDatabase->MakeCurrent();
}

// A child's own reference answers at once, even one that names a container
// other than the one that lists it; the finder counts it for the caller.
class CachedFinderTest : public FinderTest {};

TEST_P(CachedFinderTest, TheChildsOwnReferenceIsTheAnswerWhenSet) {
    const FinderCase& c = GetParam();
    ASSERT_TRUE(c.fCache);
    ObjectRef<CNeoPersist> child = Object(c.fChild, c.fChildClass);
    const std::string emptyName = std::string("empty") + static_cast<char>(std::toupper(c.fContainer[0])) +
                                  std::string(c.fContainer + 1);
    ObjectRef<CNeoPersist> listed = c.fFind(fDatabase.get(), child.Get());
    ASSERT_FALSE(listed.IsNull());
    ObjectRef<CNeoPersist> elsewhere = FindContentObject(listed->ClassId(), fIds[emptyName], fDatabase.get());
    ASSERT_FALSE(elsewhere.IsNull()) << emptyName;

    c.fCache(*child.Get(), elsewhere.Get());
    const uint16_t count = elsewhere->fRefCnt;
    {
        ObjectRef<CNeoPersist> found = c.fFind(fDatabase.get(), child.Get());
        EXPECT_EQ(found.Get(), elsewhere.Get());
        EXPECT_EQ(elsewhere->fRefCnt, count + 1);
    }
    EXPECT_EQ(elsewhere->fRefCnt, count);
    c.fCache(*child.Get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Finders, FinderTest, testing::ValuesIn(kFinders),
                         [](const testing::TestParamInfo<FinderCase>& info) { return info.param.fName; });
// The last finder's children keep no reference to their container.
INSTANTIATE_TEST_SUITE_P(Finders, CachedFinderTest, testing::ValuesIn(std::begin(kFinders), std::end(kFinders) - 1),
                         [](const testing::TestParamInfo<FinderCase>& info) { return info.param.fName; });

// --- By id ----------------------------------------------------------------

struct IdCase {
    const char* fName;
    int32_t (*fEntry)(GameDatabase*, int32_t, int32_t);
    int32_t fClassId;
    const char* fChild;
    const char* fContainer;  // null: no container
};

void PrintTo(const IdCase& c, std::ostream* os) { *os << c.fName; }

class ParentIdTest : public ParentLookupsTest, public testing::WithParamInterface<IdCase> {};

TEST_P(ParentIdTest, AnswersTheContainersIdForTheAcceptedClassOnly) {
    const IdCase& c = GetParam();
    const int32_t expected = c.fContainer != nullptr ? fIds[c.fContainer] : 0;
    EXPECT_EQ(c.fEntry(fDatabase.get(), c.fClassId, fIds[c.fChild]), expected);
    EXPECT_EQ(c.fEntry(nullptr, c.fClassId, fIds[c.fChild]), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ParentIdTest,
    testing::Values(IdCase{"Node", &ParentNodeId, 41, "location", "node"},
                    IdCase{"NodeOfAStray", &ParentNodeId, 41, "strayLocation", nullptr},
                    IdCase{"NodeOfAViewPoint", &ParentNodeId, 42, "viewPoint", nullptr},
                    IdCase{"NodeOfAnIdNotStored", &ParentNodeId, 41, "noSuchObject", nullptr},
                    IdCase{"Location", &ParentLocationId, 42, "viewPoint", "location"},
                    IdCase{"LocationOfALocation", &ParentLocationId, 41, "location", nullptr},
                    IdCase{"ViewPoint", &ParentViewPointId, 43, "view", "viewPoint"},
                    IdCase{"ViewPointUnderAnotherClass", &ParentViewPointId, 42, "view", nullptr},
                    IdCase{"ViewOfCharView", &ParentViewId, '-', "charView", "view"},
                    IdCase{"ViewOfNav", &ParentViewId, '3', "nav", "view"},
                    IdCase{"ViewOfExplorable", &ParentViewId, '7', "explorable", "view"},
                    IdCase{"ViewOfAStrayNav", &ParentViewId, '3', "strayNav", nullptr},
                    IdCase{"ViewOfAConversation", &ParentViewId, 49, "conversation", nullptr},
                    // The id names a navigation link; as a character view it is not there.
                    IdCase{"ViewOfANavAsACharView", &ParentViewId, '-', "nav", nullptr}),
    [](const testing::TestParamInfo<IdCase>& info) { return info.param.fName; });

// --- Saved-state records of an object -------------------------------------

class OwnedRecordTest : public ParentLookupsTest {
protected:
    OwnedRecordTest() { EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite)); }

    template <class T>
    ObjectRef<T> AddState(T* object) {
        ObjectRef<T> held(object, kAdoptRef);
        fDatabase->StateStore().AddObject(object, 1, 0);
        return held;
    }
};

// The first record whose class and id both match belongs to the object;
// another class with the same id, or the same class with another id, does not.
TEST_F(OwnedRecordTest, TheFirstRecordMatchingClassAndIdBelongsToTheObject) {
    ObjectRef<CNeoPersist> nav = FindContentObject(KVNav::kClassId, fIds["nav"], fDatabase.get());
    ObjectRef<CNeoPersist> view = FindContentObject(KVView::kClassId, fIds["view"], fDatabase.get());
    ObjectRef<CNeoPersist> stray = FindContentObject(KVNav::kClassId, fIds["strayNav"], fDatabase.get());
    ASSERT_FALSE(nav.IsNull());
    ASSERT_FALSE(view.IsNull());

    ObjectRef<KVEnabled> sameIdOtherClass = AddState(new KVEnabled());
    sameIdOtherClass->fTargetClass = KVView::kClassId;
    sameIdOtherClass->fTargetId = nav->fID;
    ObjectRef<KVEnabled> ofView = AddState(new KVEnabled());
    ofView->SetTarget(view.Get());
    ObjectRef<KVEnabled> ofNav = AddState(new KVEnabled());
    ofNav->SetTarget(nav.Get());
    ObjectRef<KVEnabled> secondOfNav = AddState(new KVEnabled());
    secondOfNav->SetTarget(nav.Get());

    ObjectRef<KVVariable> ofViewVariable = AddState(new KVVariable());
    ofViewVariable->SetOwner(view.Get());
    ObjectRef<KVVariable> sameIdOtherClassVariable = AddState(new KVVariable());
    sameIdOtherClassVariable->fOwnerClass = KVView::kClassId;
    sameIdOtherClassVariable->fOwnerId = static_cast<uint32_t>(nav->fID);
    ObjectRef<KVVariable> ofNavVariable = AddState(new KVVariable());
    ofNavVariable->SetOwner(nav.Get());

    EXPECT_EQ(FindEnabledRecord(fDatabase.get(), nav.Get()).Get(), ofNav.Get());
    EXPECT_EQ(EnabledRecordId(nullptr, view.Get()), ofView->fID);
    EXPECT_EQ(EnabledRecordId(fDatabase.get(), stray.Get()), 0);
    EXPECT_TRUE(FindEnabledRecord(fDatabase.get(), nullptr).IsNull());

    EXPECT_EQ(FindOwnedVariable(fDatabase.get(), nav.Get()).Get(), ofNavVariable.Get());
    EXPECT_EQ(OwnedVariableId(nullptr, view.Get()), ofViewVariable->fID);
    EXPECT_EQ(OwnedVariableId(fDatabase.get(), stray.Get()), 0);
    EXPECT_TRUE(FindOwnedVariable(fDatabase.get(), nullptr).IsNull());
}

}  // namespace

namespace KESTRO_UNITY_ID {

// With no database given and none current there is nothing to search; a
// child's own reference still answers.
TEST(ParentLookupsWithoutDatabaseTest, OnlyAChildsOwnReferenceAnswers) {
    ASSERT_EQ(CurrentGameDatabase(), nullptr);
    ObjectRef<KVLocaton> location(new KVLocaton(), kAdoptRef);
    ObjectRef<KVNode> node(new KVNode(), kAdoptRef);
    EXPECT_TRUE(FindNodeOfLocation(nullptr, location.Get()).IsNull());
    location->SetNode(node.Get());
    EXPECT_EQ(FindNodeOfLocation(nullptr, location.Get()).Get(), node.Get());
    location->SetNode(nullptr);
    ObjectRef<KVInterfaceItem> item(new KVInterfaceItem(), kAdoptRef);
    EXPECT_TRUE(FindLayoutOfItem(nullptr, item.Get()).IsNull());
    EXPECT_EQ(ParentViewId(nullptr, KVNav::kClassId, 3), 0);
    EXPECT_TRUE(FindEnabledRecord(nullptr, location.Get()).IsNull());
    EXPECT_EQ(OwnedVariableId(nullptr, location.Get()), 0);
}

}  // namespace
