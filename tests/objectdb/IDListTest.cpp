/*
 * Checks a tree node whose entries are bare object IDs: how insertion, search and object lookup
 * treat them, and which bytes they become in a stream. The fixture makes a test store current and
 * sets the global database, class and index class that the node code reads, so they must be in
 * place before a node is used. An insertion may put a new root above the old one, so the tests
 * carry the answered root forward and read the tree back through LeafIDs. The later tests write
 * records, or assemble them by hand, and compare bytes, lengths and failure codes.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/indexes/IDList.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/indexes/Select.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

constexpr uint32_t kAge = NeoCode("age ");
constexpr int32_t kPersonClass = 90;

// A minimal stored object with one attribute of its own, so that an entry's attribute can come
// either from the ID in the list or from the object behind it.
class Person : public CNeoPersist {
public:
    Person(int32_t id, int32_t age) : fAge(age) { fID = id; }

    int32_t ClassId() const override { return kPersonClass; }
    bool GetAttribute(uint32_t tag, uint32_t type, void* value) override {
        // Tags other than the age go to the base class. The age is kept as a 32-bit number and
        // converted to whatever type the caller names, so value must point to room for that type.
        if (tag != kAge) return CNeoPersist::GetAttribute(tag, type, value);
        ConvertValue(&fAge, kValueLong, value, type);
        return true;
    }

    int32_t fAge;
};

// The IDs of a tree's leaves, leaf by leaf, in order.
std::vector<std::vector<int32_t>> LeafIDs(CNeoIndexNode* root) {
    std::vector<std::vector<int32_t>> leaves;
    for (CNeoIndexNode* leaf = root->FirstLeaf(); leaf != nullptr; leaf = leaf->NextLeaf()) {
        // The cast is unchecked, so only trees whose leaves are ID lists may be passed in.
        auto* list = static_cast<CNeoIDList*>(leaf);
        std::vector<int32_t> ids;
        for (int16_t i = 0; i < list->Count(); ++i) ids.push_back(list->IDAt(i));
        leaves.push_back(ids);
        // A root that is itself a leaf is the whole tree, so the walk ends here without following
        // the answer of NextLeaf.
        if (leaf == root) break;
    }
    return leaves;
}

// A test database made current, with an ID list as the tree under test. The
// list's objects are Persons looked up in the database by ID.
class IDListTest : public testing::Test {
protected:
    IDListTest() {
        // Tells the store how to get an ID out of a search key. The cast holds only for keys that
        // are long selects, which lookups by ID have to pass.
        fStore.fKeyID = [](DatabaseSelect* key) { return static_cast<CNeoLongSelect*>(key)->fValue; };
    }
    ~IDListTest() override {
        // The destructor's body runs before the members are destroyed, so the root is released
        // while the store is still there and current.
        if (fRoot != nullptr) fRoot->ReleaseRef();
    }

    // Inserts at index of the root, keeping the root the insertion answers.
    void InsertID(int16_t index, int32_t id) {
        ASSERT_EQ(CNeoFailure::Try([&] {
                      // A null answer means that the root stayed the same. Any other answer is the
                      // new root and must replace fRoot, or later insertions would start at a node
                      // below it.
                      if (CNeoIndexNode* root = fRoot->InsertAt(index, &id, 0)) fRoot = root;
                  }),
                  0);
    }
    CNeoIDList* List() { return static_cast<CNeoIDList*>(fRoot); }

    // The store is declared first because the members after it point to it: they are built after
    // it and destroyed before it.
    TestObjectStore fStore;
    CurrentDatabaseScope fScope{&fStore};
    SavedValue<ObjectDatabase*> fIndexDatabase{&CurrentIndexDatabase, &fStore};
    SavedValue<int32_t> fClassId{&CurrentClassId, kPersonClass};
    SavedValue<int32_t> fIndexClass{&CurrentIndexClass, CNeoIDList::kClassId};
    CNeoIndexNode* fRoot = new CNeoIDList();
};

TEST_F(IDListTest, IsRegisteredAsClassElevenWithTheIDKeyMaker) {
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(11);
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->Name(), "CNeoIDList");
    EXPECT_EQ(meta->fParentCount, 0);
    EXPECT_EQ(meta->fKeyMaker, &IDKeyMaker);
    EXPECT_EQ(meta->KeyTag(), kNeoNullTag);
    ASSERT_NE(meta->fFactory, nullptr);
    // The factory hands over a reference, which the test gives back at its end.
    CNeoPersist* made = meta->fFactory();
    auto* list = dynamic_cast<CNeoIDList*>(made);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_TRUE(list->Leaf());
    EXPECT_EQ(list->fParent, nullptr);
    EXPECT_EQ(list->ClassId(), 11);
    EXPECT_EQ(list->Capacity(), 32);
    made->ReleaseRef();
}

TEST_F(IDListTest, ThirtyThreeAppendsMakeAnInnerRootOverLeavesOf32And1) {
    // Every append lands at the end of the root leaf; the 33rd splits it.
    for (int32_t id = 1; id <= 33; ++id) InsertID(fRoot->Count(), id);
    ASSERT_FALSE(fRoot->Leaf());
    // An append to a full leaf does not halve it: the old leaf keeps its 32 entries and the new
    // one starts with the 33rd alone, which keeps leaves full when IDs arrive in rising order.
    EXPECT_EQ(fRoot->Count(), 2);
    std::vector<int32_t> first;
    for (int32_t id = 1; id <= 32; ++id) first.push_back(id);
    EXPECT_EQ(LeafIDs(fRoot), (std::vector<std::vector<int32_t>>{first, {33}}));
}

TEST_F(IDListTest, TheSameObjectInsertedTwiceIsHeldTwice) {
    Person person(7, 30);
    // Starts from an index class that is not the list's, so the check after the insertions can
    // tell that the old value was put back.
    SavedValue<int32_t> otherClass(&CurrentIndexClass, 0);
    ASSERT_EQ(CNeoFailure::Try([&] {
                  fRoot->InsertObject(0, &person);
                  fRoot->InsertObject(1, &person);
              }),
              0);
    EXPECT_EQ(CurrentIndexClass, 0);  // switched for the insertion only
    EXPECT_EQ(LeafIDs(fRoot), (std::vector<std::vector<int32_t>>{{7, 7}}));
    EXPECT_EQ(person.fRefCnt, 1);  // the list holds no objects
}

TEST_F(IDListTest, KeyedInsertionOrdersByIDAndKeepsDuplicates) {
    std::vector<std::unique_ptr<Person>> people;
    // The ID 9 occurs twice, in two separate objects, so the order and the keeping of duplicates
    // are tested together.
    for (int32_t id : {9, 3, 9, 5, 1}) people.push_back(std::make_unique<Person>(id, 0));
    for (auto& person : people) {
        ASSERT_EQ(CNeoFailure::Try([&] {
                      if (CNeoIndexNode* root = CNeoIndexNode::InsertObjectByKey(fRoot, person.get())) fRoot = root;
                  }),
                  0);
    }
    EXPECT_EQ(LeafIDs(fRoot), (std::vector<std::vector<int32_t>>{{1, 3, 5, 9, 9}}));
    // The ID key is a shared one, so every insertion has to give it back before the next can take
    // it.
    EXPECT_FALSE(CNeoIDKey::SharedKeyInUse());
}

TEST_F(IDListTest, ObjectsAreLookedUpByIDAndMissingOnesAnswerNull) {
    Person alive(5, 40);
    fStore.Register(&alive);
    InsertID(0, 5);
    InsertID(1, 7);  // no such object any more
    EXPECT_EQ(List()->ObjectAt(0), &alive);
    EXPECT_EQ(List()->ObjectAt(1), nullptr);
    // Index 2 is one past the last entry. It answers null just as an ID without an object does.
    EXPECT_EQ(List()->ObjectAt(2), nullptr);
    EXPECT_EQ(alive.fRefCnt, 1);  // nothing cached
}

TEST_F(IDListTest, EntryAttributesAreTheIDOrTheObjectsOwn) {
    Person alive(5, 40);
    fStore.Register(&alive);
    InsertID(0, 5);
    InsertID(1, 7);
    int32_t id = 0;
    // The ID is answered from the entry itself, so this works for ID 7 although no object with
    // that ID is registered.
    EXPECT_TRUE(List()->GetEntryAttribute(1, DatabaseSelect::kIDKind, kValueLong, &id));
    EXPECT_EQ(id, 7);
    uint32_t unsignedId = 0;
    EXPECT_TRUE(List()->GetEntryAttribute(1, DatabaseSelect::kIDKind, kValueULong, &unsignedId));
    EXPECT_EQ(unsignedId, 7u);
    int16_t shortId = 0;
    EXPECT_TRUE(List()->GetEntryAttribute(0, DatabaseSelect::kIDKind, kValueShor, &shortId));
    EXPECT_EQ(shortId, 5);
    int32_t age = 0;
    EXPECT_TRUE(List()->GetEntryAttribute(0, kAge, kValueLong, &age));
    EXPECT_EQ(age, 40);
    // The age can come only from the object, and for ID 7 there is none, so the call answers
    // false.
    EXPECT_FALSE(List()->GetEntryAttribute(1, kAge, kValueLong, &age));
}

TEST_F(IDListTest, AnIDSelectFindsItsEntry) {
    for (int32_t id : {10, 20, 30}) InsertID(fRoot->Count(), id);
    struct Case {
        int32_t id;
        int16_t index;
        bool found;
    };
    // FindExact answers a node only for an equal entry. For the IDs 25, 5 and 35 the index is
    // merely the place where they would go, and it is not compared.
    for (const Case& c : {Case{20, 1, true}, Case{25, 2, false}, Case{5, 0, false}, Case{35, 3, false}}) {
        CNeoIDSelect select(c.id);
        int16_t index = -1;
        CNeoIndexNode* found = fRoot->FindExact(&select, index);
        EXPECT_EQ(found != nullptr, c.found) << c.id;
        if (c.found) {
            EXPECT_EQ(index, c.index) << c.id;
        }
    }
}

// --- Stored form ---------------------------------------------------------

struct LengthCase {
    const char* name;
    bool versionsStored;
    int32_t length;
};

// GoogleTest finds this overload by its name and prints the case's name instead of its raw bytes.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class IDListLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(IDListLengthTest, ReservesRoomForAFullNode) {
    const LengthCase& c = GetParam();
    TestObjectStore store(c.versionsStored);
    CurrentDatabaseScope scope(&store);
    CNeoIDList list;
    EXPECT_EQ(list.StoredLength(&store.fFormat), c.length);
    // One entry more must leave the length as it was: the record is reserved for a full node, so a
    // node can fill up without needing other file space.
    const int32_t id = 4;
    list.InsertAt(0, &id, 0);
    EXPECT_EQ(list.StoredLength(&store.fFormat), c.length);
}

// The sums are flags, version if stored, count, and 32 IDs of 4 bytes: 136 with versions and 132
// without.
INSTANTIATE_TEST_SUITE_P(IDList, IDListLengthTest,
                         testing::Values(LengthCase{"WithVersions", true, 2 + 4 + 2 + 128},
                                         LengthCase{"WithoutVersions", false, 2 + 2 + 128}),
                         [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST_F(IDListTest, TheNodeRecordHoldsTheCountAndBareIDs) {
    // The negative ID shows that all 32 bits are stored, and the last one, with four different
    // bytes, shows that the highest byte comes first.
    for (int32_t id : {1, -2, 0x01020304}) InsertID(fRoot->Count(), id);
    // The node is placed straight behind the file header by hand, without an allocation.
    fRoot->fMark = TestObjectStore::kHeaderLength;
    ASSERT_EQ(CNeoFailure::Try([&] { fStore.WriteObject(fRoot); }), 0);
    const std::vector<uint8_t> expected = {0xC0, 0x00,              // leaf and root, bit-reversed
                                           0, 0, 0, 1,              // version
                                           0, 3,                    // count
                                           0, 0, 0, 1,              //
                                           0xFF, 0xFF, 0xFF, 0xFE,  //
                                           1, 2, 3, 4};
    EXPECT_EQ(fStore.FileBytes(fRoot->fMark, static_cast<uint32_t>(expected.size())), expected);

    CNeoIndexNode* read = nullptr;
    ASSERT_EQ(CNeoFailure::Try([&] { read = CNeoIndexNode::FetchNode(11, fRoot->fMark, nullptr, 0); }), 0);
    auto* list = dynamic_cast<CNeoIDList*>(read);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(LeafIDs(list), (std::vector<std::vector<int32_t>>{{1, -2, 0x01020304}}));
    read->ReleaseRef();
}

TEST_F(IDListTest, AStoredCountBeyondTheCapacityFailsAsBadData) {
    // The count of 40 is over the capacity of 32, while flags and version are those of a proper
    // record.
    const std::vector<uint8_t> record = {0xC0, 0x00, 0, 0, 0, 1, 0, 40};
    fStore.GetStream()->SetMark(TestObjectStore::kHeaderLength);
    ASSERT_EQ(CNeoFailure::Try([&] {
                  fStore.GetStream()->WriteBytes(record.data(), static_cast<uint32_t>(record.size()), 0);
                  // All 40 entries are really there, so the failure must come from the count and
                  // not from the end of the data.
                  std::vector<uint8_t> ids(40 * 4, 0x11);
                  fStore.GetStream()->WriteBytes(ids.data(), static_cast<uint32_t>(ids.size()), 0);
              }),
              0);
    CNeoIDList list;
    list.fMark = TestObjectStore::kHeaderLength;
    EXPECT_EQ(CNeoFailure::Try([&] { list.Read(fStore.GetStream(), CNeoPersist::kObjectTag); }),
              CNeoFailure::kBadData);
    // Even after the failure the count must stay within the node's array, since other methods use
    // it as their bound.
    EXPECT_LE(list.Count(), CNeoIDList::kCapacity);
}

TEST_F(IDListTest, EntriesMoveThroughAStreamOneAtATime) {
    for (int32_t id : {11, 22}) InsertID(fRoot->Count(), id);
    CNeoStream* stream = fStore.GetStream();
    stream->SetMark(TestObjectStore::kHeaderLength);
    ASSERT_EQ(CNeoFailure::Try([&] { List()->WriteEntryTo(1, stream); }), 0);
    EXPECT_EQ(fStore.FileBytes(TestObjectStore::kHeaderLength, 4), (std::vector<uint8_t>{0, 0, 0, 22}));

    CNeoIDList other;
    const int32_t first = 5;
    other.InsertAt(0, &first, 0);
    // The write moved the stream on by 4 bytes, so it is set back before the entry is read.
    stream->SetMark(TestObjectStore::kHeaderLength);
    ASSERT_EQ(CNeoFailure::Try([&] { other.InsertFromStream(0, stream, 2); }), 0);
    // Reading at index 0 moves the 5 that was there up to index 1.
    EXPECT_EQ(LeafIDs(&other), (std::vector<std::vector<int32_t>>{{22, 5}}));
}

}  // namespace
