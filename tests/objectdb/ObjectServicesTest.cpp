/*
 * Tests looking objects up by class and ID, turning index entries into objects, and walking a
 * selection, all against a TestObjectStore that records the calls it gets. The fixture makes that
 * store the current database and sets the current class ID, which FetchObjectById and
 * ResolveIndexEntry depend on because their callers pass no class. The tests check reference
 * counts to fix who owns each returned pointer, and the recorded calls to fix what the store was
 * asked. The first two tests need no store and check only the global context values and how they
 * are put back.
 */
#include "objectdb/indexes/ObjectServices.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/ObjectRef.h"
#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/indexes/Cursor.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/objects/Persist.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

// The smallest persistent class these tests can store. Make is the factory that the metaclass
// needs to build an Item when an entry is read from the file.
class Item : public CNeoPersist {
public:
    static constexpr int32_t kClass = 91;
    int32_t ClassId() const override { return kClass; }
    static CNeoPersist* Make() { return new Item; }
};

// Hands out a fixed list of objects, as a class iterator would.
class ListCursor : public CNeoCursor {
public:
    // The list holds plain pointers and counts no references, so the test's own refs must outlive
    // the cursor.
    explicit ListCursor(std::vector<CNeoPersist*> objects)
        : CNeoCursor(nullptr, nullptr, nullptr, 1, 0, false), fObjects(std::move(objects)) {}
    // At the end fNext stays put, so further calls keep answering null: for {a, b} the answers are
    // a, b, null, null.
    CNeoPersist* NextObject() override { return fNext < fObjects.size() ? fObjects[fNext++] : nullptr; }

    std::vector<CNeoPersist*> fObjects;
    size_t fNext = 0;
};

class ObjectServicesTest : public testing::Test {
protected:
    // The ref adopts the count a new object starts with, and registering adds none. A test that
    // later sees a count of 2 therefore knows that one more reference was handed out.
    ObjectRef<Item> Registered(int32_t id) {
        ObjectRef<Item> item(new Item, kAdoptRef);
        item->fID = id;
        fStore.Register(item.Get());
        return item;
    }

    // Declared first and so destroyed last, after the scope and the saved values below have ended.
    TestObjectStore fStore;
    CurrentDatabaseScope fScope{&fStore};
    SavedValue<int32_t> fClassId{&CurrentClassId, Item::kClass};
    // With no index database FetchObjectById falls back to the current one. Tests may assign
    // CurrentIndexDatabase directly, as this member puts the earlier value back.
    SavedValue<ObjectDatabase*> fIndexDatabase{&CurrentIndexDatabase, nullptr};
};

// Uses no fixture, since ObjectServicesTest would already have changed CurrentClassId. It also
// relies on every test run earlier in the process having restored these globals.
TEST(ObjectContextTest, StartValues) {
    EXPECT_EQ(CurrentClassId, 0);
    EXPECT_EQ(CurrentIndexClass, 0);
    EXPECT_EQ(CurrentKeyTag, kNeoNullTag);
    EXPECT_EQ(CurrentIndexDatabase, nullptr);
}

TEST(ObjectContextTest, AFailureThroughASwitchingScopePutsTheEarlierValueBack) {
    // The inner scope has to bring back this value, not the start value.
    SavedValue<uint32_t> outer(&CurrentKeyTag, NeoCode("long"));
    // Fail leaves the lambda while both saved values are still in scope, and Try answers the code
    // that Fail was given.
    const int32_t failed = CNeoFailure::Try([] {
        SavedValue<uint32_t> tag(&CurrentKeyTag, NeoCode("ID  "));
        SavedValue<int32_t> indexClass(&CurrentIndexClass, 7);
        CNeoFailure::Fail(CNeoFailure::kBadData);
    });
    EXPECT_EQ(failed, CNeoFailure::kBadData);
    EXPECT_EQ(CurrentKeyTag, NeoCode("long"));
    EXPECT_EQ(CurrentIndexClass, 0);
}

// Each row takes away just one thing a lookup needs: the ID, the class or the database.
struct NullCase {
    const char* name;
    int32_t classId;
    int32_t id;
    bool withDatabase;
};

void PrintTo(const NullCase& c, std::ostream* os) { *os << c.name; }

class FindByIdNullTest : public ObjectServicesTest, public testing::WithParamInterface<NullCase> {};

TEST_P(FindByIdNullTest, AnswersNullWithoutAskingTheDatabase) {
    const NullCase& c = GetParam();
    // Two of the rows ask for ID 4, so their null can't come from an ID that is missing in the
    // store.
    ObjectRef<Item> item = Registered(4);
    EXPECT_EQ(FindObjectById(c.classId, c.id, c.withDatabase ? &fStore : nullptr), nullptr);
    // In the NoDatabase row this also shows that a null database is not replaced by the current
    // one, which is fStore.
    EXPECT_TRUE(fStore.fFindCalls.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, FindByIdNullTest,
                         testing::Values(NullCase{"IDZero", Item::kClass, 0, true},
                                         NullCase{"ClassZero", 0, 4, true},
                                         NullCase{"NoDatabase", Item::kClass, 4, false}),
                         [](const testing::TestParamInfo<NullCase>& info) { return std::string(info.param.name); });

TEST_F(ObjectServicesTest, FindObjectByIdHandsTheCallerAReference) {
    ObjectRef<Item> three = Registered(3);
    ObjectRef<Item> four = Registered(4);
    CNeoPersist* found = FindObjectById(Item::kClass, 4, &fStore);
    ASSERT_EQ(found, four.Get());
    // One count is the test's own and one belongs to the caller, who has to release it.
    EXPECT_EQ(four->fRefCnt, 2);
    found->ReleaseRef();
    ASSERT_EQ(fStore.fFindCalls.size(), 1u);
    EXPECT_FALSE(fStore.fFindCalls[0].fDeep);
    EXPECT_EQ(fStore.fFindCalls[0].fArgument, -1);
    // An unknown ID is a plain null here, whereas ResolveIndexEntry fails with kNoSuchObject.
    EXPECT_EQ(FindObjectById(Item::kClass, 5, &fStore), nullptr);
}

TEST_F(ObjectServicesTest, FetchObjectByIdLeavesTheReferenceWithTheDatabase) {
    ObjectRef<Item> item = Registered(8);
    const int32_t id = 8;
    EXPECT_EQ(FetchObjectById(&id), item.Get());
    // The count is unchanged, so the pointer is only borrowed and must not be released.
    EXPECT_EQ(item->fRefCnt, 1);
    ASSERT_EQ(fStore.fFindCalls.size(), 1u);
    EXPECT_TRUE(fStore.fFindCalls[0].fDeep);
    EXPECT_EQ(fStore.fFindCalls[0].fClassId, Item::kClass);

    // The index database goes before the current one.
    TestObjectStore other;
    // The other store is empty while fStore holds ID 8, so the null shows that a miss in the index
    // database does not go on to the current one.
    CurrentIndexDatabase = &other;
    EXPECT_EQ(FetchObjectById(&id), nullptr);
    EXPECT_EQ(other.fFindCalls.size(), 1u);
    EXPECT_EQ(fStore.fFindCalls.size(), 1u);
}

TEST_F(ObjectServicesTest, AnEntryWithAPositionIsReadFromTheCurrentDatabase) {
    RegistrySnapshot snapshot;
    // Constructing the metaclass is what registers it, so the pointer is not kept.
    new CNeoMetaClass(Item::kClass, 1, "Item", &Item::Make, nullptr, kNeoNullTag);
    {
        // The block drops the test's reference to the original before the entry is resolved.
        ObjectRef<Item> original(new Item, kAdoptRef);
        original->fVersion = 0x0102;
        original->SetBool1(true);
        original->SetRoot(false);
        original->AddToFile();
        fStore.WriteObject(original.Get());
    }
    ObjectRef<Item> holder(new Item, kAdoptRef);
    // An ID, no object yet, and the position 256, where a new store puts its first object. A
    // position of 0 would send the lookup by ID instead.
    CNeoIDEntry entry{21, nullptr, 256};
    CNeoPersist* object = ResolveIndexEntry(&entry, holder.Get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(entry.fObject, object);
    EXPECT_EQ(object->ClassId(), Item::kClass);
    EXPECT_EQ(object->fID, 21);
    EXPECT_EQ(object->fMark, 256u);
    EXPECT_EQ(object->fParent, holder.Get());
    EXPECT_EQ(object->fVersion, 0x0102);
    EXPECT_FALSE(object->Root());
    // The single reference is the entry's, and the test releases it below in the entry's place.
    EXPECT_EQ(object->fRefCnt, 1);
    object->fParent = nullptr;
    object->ReleaseRef();
}

// A class the program cannot make objects of is not a lack of memory: the
// failure says which class it was.
struct UnmakeableCase {
    const char* name;
    bool registered;  // as an abstract class, without a factory
    // Compared with the whole failure text, so the 91 in it has to follow Item::kClass.
    const char* message;
};

class UnmakeableClassTest : public ObjectServicesTest, public testing::WithParamInterface<UnmakeableCase> {};

TEST_P(UnmakeableClassTest, AnEntryOfTheClassFailsNamingIt) {
    RegistrySnapshot snapshot;
    // Empties the registry, so that class 91 is known only if the row registers it again.
    ReleaseAllMetaClasses();
    if (GetParam().registered) new CNeoMetaClass(Item::kClass, 1, "Item", nullptr, nullptr, kNeoNullTag);
    // Nothing was written at 256: the class alone has to cause the failure.
    CNeoIDEntry entry{21, nullptr, 256};
    EXPECT_EQ(CNeoFailure::Try([&] { ResolveIndexEntry(&entry, nullptr); }), CNeoFailure::kUnregisteredClass);
    EXPECT_STREQ(CNeoFailure::LastMessage(), GetParam().message);
    EXPECT_EQ(entry.fObject, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, UnmakeableClassTest,
                         testing::Values(UnmakeableCase{"NotRegistered", false, "No class registered for class id 91"},
                                         UnmakeableCase{"WithoutFactory", true,
                                                        "Class id 91 has no factory to make its objects"}),
                         [](const testing::TestParamInfo<UnmakeableCase>& info) { return info.param.name; });

TEST_F(ObjectServicesTest, AnEntryWithoutAPositionIsLookedUpByID) {
    ObjectRef<Item> item = Registered(30);
    CurrentIndexDatabase = &fStore;
    CNeoIDEntry known{30, nullptr, 0};
    // The result and entry.fObject are the same pointer sharing one added reference, so it is
    // released once.
    EXPECT_EQ(ResolveIndexEntry(&known, nullptr), item.Get());
    EXPECT_EQ(known.fObject, item.Get());
    EXPECT_EQ(item->fRefCnt, 2);  // the entry's
    ASSERT_EQ(fStore.fFindCalls.size(), 1u);
    EXPECT_TRUE(fStore.fFindCalls[0].fDeep);
    item->ReleaseRef();

    CNeoIDEntry unknown{31, nullptr, 0};
    EXPECT_EQ(CNeoFailure::Try([&] { ResolveIndexEntry(&unknown, nullptr); }), CNeoFailure::kNoSuchObject);
    EXPECT_EQ(unknown.fObject, nullptr);
}

TEST_F(ObjectServicesTest, SelectionHandsOutEachObjectWithAReferenceThenNull) {
    ObjectRef<Item> a = Registered(1);
    ObjectRef<Item> b = Registered(2);
    fStore.fMakeIterator = [&](int32_t, DatabaseSelect*) -> CNeoCursor* {
        return new ListCursor({a.Get(), b.Get()});
    };
    CNeoIDSelect select(0);
    ObjectSelection selection(Item::kClass, &fStore, &select);
    // The iterator is requested by the constructor, before the first NextObject.
    ASSERT_EQ(fStore.fIteratorCalls.size(), 1u);
    const auto& call = fStore.fIteratorCalls[0];
    EXPECT_EQ(call.fClassId, Item::kClass);
    EXPECT_EQ(call.fSelect, &select);
    EXPECT_FALSE(call.fDeep);
    EXPECT_EQ(call.fDirection, 1);
    EXPECT_EQ(call.fSpare, -1);
    for (Item* expected : {a.Get(), b.Get()}) {
        // ListCursor adds no count, so the extra reference comes from the selection. Adopting it
        // drops it at the end of each pass, which keeps the expected count at 2.
        ObjectRef<CNeoPersist> got(selection.NextObject(), kAdoptRef);
        EXPECT_EQ(got.Get(), expected);
        EXPECT_EQ(expected->fRefCnt, 2);
    }
    EXPECT_EQ(selection.NextObject(), nullptr);
    EXPECT_EQ(selection.NextObject(), nullptr);
}

TEST_F(ObjectServicesTest, SelectionWithoutADatabaseHasNothing) {
    ObjectSelection selection(Item::kClass, nullptr, nullptr);
    EXPECT_EQ(selection.fIterator, nullptr);
    EXPECT_EQ(selection.NextObject(), nullptr);
    // fStore is the current database, yet it is not asked in place of the null one.
    EXPECT_TRUE(fStore.fIteratorCalls.empty());
}

}  // namespace
