// What interface layouts and items, conversations and idea maps answer about
// the objects they name: their names, the lists and assets their ids lead to,
// a layout's search of its items and a conversation's content comparison.
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVConversation.h"
#include "content/KVIFaceLayout.h"
#include "content/KVIcons.h"
#include "content/KVIdeaMap.h"
#include "content/KVInterfaceItem.h"
#include "content/KVTrigger.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

class InterfaceConversationTest : public WorldFixture {
protected:
    // A stored asset list holding count new stored assets.
    ObjectRef<KVAssetRefList> AssetList(int count) {
        // List and assets are all stored before they are used, so each asset has its id by the
        // time it is recorded.
        ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
        for (int i = 0; i < count; ++i) {
            ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
            list->Items().Add(*asset.Get());
            fAssetIds.push_back(asset->fID);
        }
        return list;
    }

    // Grows across calls to AssetList in order of creation, so entry 0 is the first asset of the
    // first list that wasn't empty.
    std::vector<int32_t> fAssetIds;
};

// --- Names ---------------------------------------------------------------

struct NamedCase {
    const char* fName;
    // Returns a bare new object; the test has to take it over. The arguments are the name, the
    // second name and the database that keeps the texts.
    std::function<CNeoPersist*(const String&, const String&, GameDatabase*)> fMake;
    // These functions take the general base class so that one test body can serve classes with the
    // same methods. The cast back to the real class is hidden inside each of them.
    std::function<SafeString(CNeoPersist&)> fGetName;
    std::function<SafeString(CNeoPersist&)> fGetSecondName;
    std::function<void(CNeoPersist&, uint32_t)> fSetNameId;
};

// Builds the case for one class. The casts are unchecked, so the functions of a case may be given
// only objects that its own fMake produced.
template <class T>
NamedCase Named(const char* name) {
    return NamedCase{name,
                     [](const String& text, const String& second, GameDatabase* database) -> CNeoPersist* {
                         return new T(text, second, database);
                     },
                     [](CNeoPersist& object) { return static_cast<T&>(object).GetName(); },
                     [](CNeoPersist& object) { return static_cast<T&>(object).GetSecondName(); },
                     [](CNeoPersist& object, uint32_t id) { static_cast<T&>(object).SetNameId(id); }};
}

// GoogleTest finds this overload by the argument's namespace and prints the case's name in
// messages, instead of a dump of the struct's bytes.
void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.fName; }

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in testing::Test a second time.
class NamedTest : public InterfaceConversationTest, public testing::WithParamInterface<NamedCase> {};

// The texts given at construction live in a KVName of the store and read
// back from the file; a name id that names nothing reads as the empty text.
TEST_P(NamedTest, TheTextsGivenAtConstructionReadBackAndALostNameIsEmpty) {
    const NamedCase& c = GetParam();
    // Takes over the new object, so the reference is responsible for it from here on and the test
    // never deletes it.
    ObjectRef<CNeoPersist> object(c.fMake(String("Harbour talk"), String("second"), fDatabase.get()), kAdoptRef);
    Content().AddObject(object.Get(), 1, 0);
    // The lookup after reopening needs both the id and the class, and both must be copied out
    // before the object is let go.
    const int32_t id = object->fID;
    const int32_t classId = object->ClassId();
    // Dropped before the database is reopened, so the texts checked below come from an object
    // looked up afresh, not from the one just built.
    object.Reset();
    Reopen();

    object = FindContentObject(classId, id, fDatabase.get());
    ASSERT_FALSE(object.IsNull());
    EXPECT_STREQ(c.fGetName(*object.Get()).Text(), "Harbour talk");
    EXPECT_STREQ(c.fGetSecondName(*object.Get()).Text(), "second");
    // Points the name at an id that no object here has. The getter answers with an empty text
    // instead of failing, and setting the id still marks the object changed.
    c.fSetNameId(*object.Get(), 0x7777);
    EXPECT_STREQ(c.fGetName(*object.Get()).Text(), "");
    EXPECT_EQ(object->Dirty(), CNeoPersist::kChanged);
}

INSTANTIATE_TEST_SUITE_P(Classes, NamedTest,
                         testing::Values(Named<KVIFaceLayout>("Layout"), Named<KVConversation>("Conversation")),
                         [](const testing::TestParamInfo<NamedCase>& info) { return info.param.fName; });

// --- Lists and assets by id ----------------------------------------------

struct AssetListCase {
    const char* fName;
    std::function<CNeoPersist*()> fMake;
    // The setter and the two getters must belong to the same list, as the test sets an id with the
    // first and follows it with the other two.
    std::function<void(CNeoPersist&, uint32_t)> fSetListId;
    std::function<ObjectRef<KVAssetRefList>(CNeoPersist&, GameDatabase*)> fList;
    std::function<ObjectRef<KVAssetRef>(CNeoPersist&, GameDatabase*)> fFirstAsset;
};

void PrintTo(const AssetListCase& c, std::ostream* os) { *os << c.fName; }

// Turns three member functions of one class into a case. The member pointers are captured by
// value, so the closures stay usable after this function returns. A class with several lists gets
// one case per list.
template <class T>
AssetListCase ListCase(const char* name, void (T::*set)(uint32_t),
                       ObjectRef<KVAssetRefList> (T::*list)(GameDatabase*) const,
                       ObjectRef<KVAssetRef> (T::*first)(GameDatabase*) const) {
    return AssetListCase{
        name, []() -> CNeoPersist* { return new T(); },
        [set](CNeoPersist& object, uint32_t id) { (static_cast<T&>(object).*set)(id); },
        [list](CNeoPersist& object, GameDatabase* database) { return (static_cast<T&>(object).*list)(database); },
        [first](CNeoPersist& object, GameDatabase* database) { return (static_cast<T&>(object).*first)(database); }};
}

class AssetListTest : public InterfaceConversationTest, public testing::WithParamInterface<AssetListCase> {};

// Each asset list id leads to its own list and to that list's first asset;
// no id, an id that names nothing and an empty list lead to no asset.
TEST_P(AssetListTest, TheListIdLeadsToTheListAndItsFirstAsset) {
    const AssetListCase& c = GetParam();
    // The object itself is never stored. It only carries the id, and the lookup goes through the
    // database that holds the lists.
    ObjectRef<CNeoPersist> object(c.fMake(), kAdoptRef);
    // The empty list below adds no assets, so fAssetIds[0] is certain to be the first asset of
    // this one.
    ObjectRef<KVAssetRefList> full = AssetList(2);
    ObjectRef<KVAssetRefList> empty = AssetList(0);

    c.fSetListId(*object.Get(), static_cast<uint32_t>(full->fID));
    // Compares pointers, not ids: the lookup must return the object already loaded. The calls in
    // this test alternate between naming the database and passing null, which falls back on the
    // current one.
    EXPECT_EQ(c.fList(*object.Get(), fDatabase.get()).Get(), full.Get());
    ObjectRef<KVAssetRef> first = c.fFirstAsset(*object.Get(), nullptr);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first->fID, fAssetIds[0]);

    // Tells an empty list from a missing one: the list itself is found here, only its first asset
    // is not.
    c.fSetListId(*object.Get(), static_cast<uint32_t>(empty->fID));
    EXPECT_EQ(c.fList(*object.Get(), nullptr).Get(), empty.Get());
    EXPECT_TRUE(c.fFirstAsset(*object.Get(), fDatabase.get()).IsNull());

    // Zero stands for no id and 0x7777 for an id without an object. Both come after valid ids, so
    // the getters must follow the new id and not an earlier answer.
    for (uint32_t id : {0u, 0x7777u}) {
        c.fSetListId(*object.Get(), id);
        EXPECT_TRUE(c.fList(*object.Get(), nullptr).IsNull()) << id;
        EXPECT_TRUE(c.fFirstAsset(*object.Get(), nullptr).IsNull()) << id;
    }
}

// The conversation appears four times, once per list. Each case sets just one of the four ids, so
// a getter that read a neighbour's field would find no list and fail.
INSTANTIATE_TEST_SUITE_P(
    Lists, AssetListTest,
    testing::Values(ListCase<KVInterfaceItem>("Item", &KVInterfaceItem::SetAssetListId,
                                              &KVInterfaceItem::GetAssetRefList, &KVInterfaceItem::GetFirstAsset),
                    ListCase<KVConversation>("ConversationFirst", &KVConversation::SetFirstAssetListId,
                                             &KVConversation::GetFirstAssetRefList, &KVConversation::GetFirstListAsset),
                    ListCase<KVConversation>("ConversationSecond", &KVConversation::SetSecondAssetListId,
                                             &KVConversation::GetSecondAssetRefList,
                                             &KVConversation::GetSecondListAsset),
                    ListCase<KVConversation>("ConversationThird", &KVConversation::SetThirdAssetListId,
                                             &KVConversation::GetThirdAssetRefList, &KVConversation::GetThirdListAsset),
                    ListCase<KVConversation>("ConversationFourth", &KVConversation::SetFourthAssetListId,
                                             &KVConversation::GetFourthAssetRefList,
                                             &KVConversation::GetFourthListAsset)),
    [](const testing::TestParamInfo<AssetListCase>& info) { return info.param.fName; });

// Item and conversation may share one trigger list. Neither is stored, since only their ids
// matter. The refusals use 0 for the one and an unknown id for the other.
TEST_F(InterfaceConversationTest, TriggerListIdsLeadToTheirTriggerLists) {
    ObjectRef<KVTriggerList> triggers = Add(new KVTriggerList());
    KVInterfaceItem item;
    KVConversation conversation;
    item.SetTriggerListId(static_cast<uint32_t>(triggers->fID));
    conversation.SetTriggerListId(static_cast<uint32_t>(triggers->fID));
    EXPECT_EQ(item.GetTriggerList().Get(), triggers.Get());
    EXPECT_EQ(conversation.GetTriggerList(fDatabase.get()).Get(), triggers.Get());
    item.SetTriggerListId(0);
    conversation.SetTriggerListId(0x7777);
    EXPECT_TRUE(item.GetTriggerList().IsNull());
    EXPECT_TRUE(conversation.GetTriggerList().IsNull());
}

// An idea map's two ids lead to the icon and the conversation; an id that
// names nothing leads nowhere, so the icon offers no conversation.
TEST_F(InterfaceConversationTest, AnIdeaMapLeadsToItsIconAndConversation) {
    // Both targets are stored first, because the map holds nothing but their ids and finds the
    // objects through the database.
    ObjectRef<KVIdeaIcon> icon = Add(new KVIdeaIcon());
    ObjectRef<KVConversation> conversation = Add(new KVConversation());
    KVIdeaMap map;
    map.SetIdeaIconId(static_cast<uint32_t>(icon->fID));
    map.SetConversationId(static_cast<uint32_t>(conversation->fID));
    EXPECT_EQ(map.GetIdeaIcon().Get(), icon.Get());
    EXPECT_EQ(map.GetConversation(fDatabase.get()).Get(), conversation.Get());

    // Ids of objects of another class are no icon and no conversation.
    map.SetIdeaIconId(static_cast<uint32_t>(conversation->fID));
    // Swapping the two ids leaves each pointing at a real object of the wrong class, so the
    // lookups must check the class as well as the id.
    map.SetConversationId(static_cast<uint32_t>(icon->fID));
    EXPECT_TRUE(map.GetIdeaIcon().IsNull());
    EXPECT_TRUE(map.GetConversation().IsNull());
    map.SetConversationId(0);
    EXPECT_TRUE(map.GetConversation().IsNull());
}

// --- A layout's search of its items --------------------------------------

struct HasItemCase {
    const char* fName;
    bool fCursorBefore;  // the list had a cursor before the call
    int fSought;         // index of the item sought; -1 an item not in the list
    bool fFound;
};

void PrintTo(const HasItemCase& c, std::ostream* os) { *os << c.fName; }

class HasItemTest : public InterfaceConversationTest, public testing::WithParamInterface<HasItemCase> {};

// A cursor the list had stays open, on the entry found or past the last;
// a cursor the call opened is gone afterwards.
TEST_P(HasItemTest, FindsAnItemByIdAndLeavesTheCursorAsItSays) {
    // Covers the search both with a cursor the caller has opened and without one, since HasItem
    // moves the list's own cursor and has to respect the caller's.
    const HasItemCase& c = GetParam();
    ObjectRef<KVIFaceLayout> layout = Add(new KVIFaceLayout());
    // Filled in list order, so an index here equals the item's index in the layout.
    std::vector<ObjectRef<KVInterfaceItem>> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(Add(new KVInterfaceItem()));
        layout->Items().Add(*items.back().Get());
    }
    // A stored item that isn't in the layout. Its id is valid in the database, so a search that
    // asked only whether the object exists would wrongly succeed.
    ObjectRef<KVInterfaceItem> outsider = Add(new KVInterfaceItem());
    const int32_t sought = c.fSought < 0 ? outsider->fID : items[static_cast<size_t>(c.fSought)]->fID;

    if (c.fCursorBefore) {
        ASSERT_TRUE(layout->Items().OpenCursor());
        // Puts the cursor on index 2, behind the item at index 1 that one case looks for. The
        // search must therefore begin at the first entry, not at the cursor's place.
        layout->Items().ToLastObject();
    }
    EXPECT_EQ(layout->HasItem(sought), c.fFound);
    if (!c.fCursorBefore) {
        // Without a cursor beforehand, the call must close the one it opened whether or not the
        // item was found, and the test ends here.
        EXPECT_EQ(layout->Items().fCursor, nullptr);
        return;
    }
    ASSERT_NE(layout->Items().fCursor, nullptr);
    // A hit leaves the cursor on the entry found, index 1 in the case that uses it; a miss leaves
    // it open with no current object.
    EXPECT_EQ(layout->Items().HasCurrentObject(), c.fFound);
    if (c.fFound) {
        EXPECT_EQ(layout->Items().CurrentObjectIndex(), c.fSought);
    }
    // The cursor was opened by this test, so this test closes it; HasItem leaves that to its
    // caller.
    layout->Items().CloseCursor();
}

INSTANTIATE_TEST_SUITE_P(Searches, HasItemTest,
                         testing::Values(HasItemCase{"FirstWithoutCursor", false, 0, true},
                                         HasItemCase{"LastWithoutCursor", false, 2, true},
                                         HasItemCase{"MissingWithoutCursor", false, -1, false},
                                         HasItemCase{"MiddleWithCursor", true, 1, true},
                                         HasItemCase{"MissingWithCursor", true, -1, false}),
                         [](const testing::TestParamInfo<HasItemCase>& info) { return info.param.fName; });

// An empty list is searched without trouble, for a real id and for 0, and no cursor stays open
// behind the call.
TEST_F(InterfaceConversationTest, AnEmptyLayoutHasNoItem) {
    ObjectRef<KVIFaceLayout> layout = Add(new KVIFaceLayout());
    ObjectRef<KVInterfaceItem> item = Add(new KVInterfaceItem());
    EXPECT_FALSE(layout->HasItem(item->fID));
    EXPECT_FALSE(layout->HasItem(0));
    EXPECT_EQ(layout->Items().fCursor, nullptr);
}

// --- A conversation's content comparison ---------------------------------

struct EqualsCase {
    const char* fName;
    const char* fOtherName;
    // May be empty, which means the two conversations differ in nothing but what fOtherName says.
    std::function<void(KVConversation&)> fChange;
    bool fEqual;
};

void PrintTo(const EqualsCase& c, std::ostream* os) { *os << c.fName; }

class ConversationEqualsTest : public InterfaceConversationTest, public testing::WithParamInterface<EqualsCase> {};

// Two conversations compare by their name texts, never by their name ids,
// and by every other stored field.
TEST_P(ConversationEqualsTest, ComparesNameTextsAndStoredIds) {
    const EqualsCase& c = GetParam();
    // Gives both conversations the same five ids, none of which has to lead to an object, because
    // they are compared as plain numbers. What remains different is the name text, the name id and
    // whatever fChange alters.
    auto make = [&](const char* name) {
        ObjectRef<KVConversation> conversation = Add(new KVConversation(String(name), String(""), fDatabase.get()));
        conversation->SetFirstAssetListId(1);
        conversation->SetSecondAssetListId(2);
        conversation->SetThirdAssetListId(3);
        conversation->SetFourthAssetListId(4);
        conversation->SetTriggerListId(5);
        return conversation;
    };
    ObjectRef<KVConversation> one = make("Lighthouse");
    ObjectRef<KVConversation> other = make(c.fOtherName);
    // Guards the meaning of the test: if the two shared one name id, an equal result would not
    // prove that the texts are compared.
    ASSERT_NE(one->GetNameId(), other->GetNameId());
    // Calling an empty std::function throws, so cases without a change have to be skipped.
    if (c.fChange) c.fChange(*other.Get());
    // Asked from both sides, because a comparison that looked at only one object's fields could
    // pass in one direction.
    EXPECT_EQ(one->Equals(*other.Get()), c.fEqual);
    EXPECT_EQ(other->Equals(*one.Get()), c.fEqual);
    // Conversations have no order: neither is greater, even when the two are unequal. Code that
    // sorts can't conclude equality from this.
    EXPECT_FALSE(one->Greater(*other.Get()));
    EXPECT_FALSE(other->Greater(*one.Get()));
}

// The name comparison minds upper and lower case, so "lighthouse" is another name. The cases after
// it keep the name and change one stored value each, and a single difference is enough to make the
// pair unequal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversationEqualsTest,
    testing::Values(EqualsCase{"SameTextOtherNameId", "Lighthouse", nullptr, true},
                    EqualsCase{"OtherText", "Harbour", nullptr, false},
                    EqualsCase{"TextInOtherCase", "lighthouse", nullptr, false},
                    EqualsCase{"OtherSecondList", "Lighthouse", [](KVConversation& c) { c.SetSecondAssetListId(9); },
                               false},
                    EqualsCase{"OtherFourthList", "Lighthouse", [](KVConversation& c) { c.SetFourthAssetListId(9); },
                               false},
                    EqualsCase{"OtherTriggers", "Lighthouse", [](KVConversation& c) { c.SetTriggerListId(9); },
                               false},
                    EqualsCase{"NotCounted", "Lighthouse", [](KVConversation& c) { c.SetCounted(0); }, false}),
    [](const testing::TestParamInfo<EqualsCase>& info) { return info.param.fName; });

}  // namespace

namespace KESTRO_UNITY_ID {

// With no database given and none current, names are empty and no id leads
// anywhere.
TEST(InterfaceConversationWithoutDatabaseTest, NamesAreEmptyAndIdsLeadNowhere) {
    // The fixture isn't used here, and this makes sure that no other test has left a database
    // current.
    ASSERT_EQ(CurrentGameDatabase(), nullptr);
    KVIFaceLayout layout;
    // Written straight into the field, so the id is present whatever the setters do. SetName has
    // no store to keep a text in and must leave the id at 1, and reading that name then gives an
    // empty text.
    layout.fNameId = 1;
    layout.SetName(String("Inventory"));
    EXPECT_EQ(layout.GetNameId(), 1u);
    EXPECT_STREQ(layout.GetName().Text(), "");
    KVInterfaceItem item;
    // Both ids look valid but have no database to be looked up in. The getters answer null instead
    // of failing, even GetFirstAsset, which needs the list before it can reach an asset.
    item.fAssetListId = 1;
    item.fTriggerListId = 2;
    EXPECT_TRUE(item.GetAssetRefList().IsNull());
    EXPECT_TRUE(item.GetFirstAsset().IsNull());
    EXPECT_TRUE(item.GetTriggerList().IsNull());
    KVConversation conversation;
    // One of the four lists stands in for the others; the name is also read here without ever
    // having been set.
    conversation.fFourthAssetListId = 1;
    EXPECT_TRUE(conversation.GetFourthAssetRefList().IsNull());
    EXPECT_TRUE(conversation.GetFourthListAsset().IsNull());
    EXPECT_STREQ(conversation.GetName().Text(), "");
    KVIdeaMap map;
    map.fIdeaIconId = 1;
    map.fConversationId = 2;
    EXPECT_TRUE(map.GetIdeaIcon().IsNull());
    EXPECT_TRUE(map.GetConversation().IsNull());
}

}  // namespace
