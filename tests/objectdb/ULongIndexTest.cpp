/*
 * Checks an index whose leaves pair an object ID with an unsigned 32-bit key, first on single
 * nodes and then through a database on disk. The main fixture sets the current database, index
 * class, key tag and class ID, registers the classes it needs and holds one root node. Tests make
 * items, insert them through the key maker, which may bring a new root, and read the entries back
 * in index order. Parameterized groups cover the sign bit, objects that give no key and the scores
 * for searches. The last test commits objects, checks the closed file, then reopens it and
 * searches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/SavedValue.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/indexes/ULongIndex.h"
#include "tests/objectdb/KeyTestSupport.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/objectdb/RoundTripSupport.h"
#include "tests/objectdb/StoreTestSupport.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

constexpr uint32_t kValueTag = NeoCode("valu");
constexpr int32_t kItemClass = 80;

// A stored object with one optional unsigned 32-bit attribute "valu". It
// answers "long" with the same bits, so one object can sit in a long and in
// an unsigned-long index. With fFails set, asking for "valu" fails.
class ULongItem : public CNeoPersist {
public:
    static constexpr int32_t kClassId = kItemClass;

    ULongItem() = default;
    explicit ULongItem(uint32_t value) : fValue(value), fHasValue(true) {}
    static CNeoPersist* New() { return new ULongItem(); }

    int32_t ClassId() const override { return kClassId; }
    // The 5 extra bytes are the flag and the 4-byte value that Write adds after the base part, so
    // the two must change together.
    int32_t StoredLength(const CNeoFormat* format) override { return CNeoPersist::StoredLength(format) + 5; }
    bool GetAttribute(uint32_t tag, uint32_t type, void* value) override {
        if (tag != kValueTag) return CNeoPersist::GetAttribute(tag, type, value);
        // This comes before the test for a missing value, so an item with fFails set fails whether
        // or not it has one.
        if (fFails) CNeoFailure::FailWithMessage(CNeoFailure::kBadData, "no such value");
        if (!fHasValue) return false;
        // Both types are four bytes wide, so the bits are copied unchanged: 0x80000000 asked for
        // as a long reads as -2147483648. Any other type goes through a conversion from unsigned
        // long.
        if (type == kValueLong || type == kValueULong) {
            std::memcpy(value, &fValue, sizeof fValue);
        } else {
            ConvertValue(&fValue, kValueULong, value, type);
        }
        return true;
    }
    void Read(CNeoStream* stream, uint32_t tag) override {
        CNeoPersist::Read(stream, tag);
        // The fields must be read in the order Write puts them out: flag, then value.
        fHasValue = stream->ReadBoolean(kNeoNullTag);
        fValue = stream->ReadULong(kNeoNullTag);
    }
    void Write(CNeoStream* stream, uint32_t tag) override {
        CNeoPersist::Write(stream, tag);
        // Both fields are written even when there is no value, which keeps the record at the fixed
        // length StoredLength gives.
        stream->WriteBoolean(fHasValue, kNeoNullTag);
        stream->WriteULong(fValue, kNeoNullTag);
    }

    uint32_t fValue = 0;
    bool fHasValue = false;
    bool fFails = false;
};

// A test database made current, with the item class registered.
class ULongIndexTest : public testing::Test {
protected:
    // The initializers set the globals before the body runs, so the root is made with the database
    // and index class already current.
    ULongIndexTest()
        : fScope(&fStore),
          fIndexClass(&CurrentIndexClass, CNeoULongIndex::kClassId),
          fKeyTag(&CurrentKeyTag, kValueTag),
          fClassId(&CurrentClassId, kItemClass) {
        RegisterPersistClass();
        RegisterInodeClass();
        RegisterKeyIndexClasses();
        RegisterULongIndexClass();
        // The pointer isn't kept: the new meta class is found again by its class ID.
        new CNeoMetaClass(kItemClass, 1, "ULongItem", &ULongItem::New, nullptr, kNeoNullTag);
        fRoot = NewRoot(CNeoULongIndex::kClassId);
    }
    // The body runs before any member is destroyed, so the items and the root are released while
    // the store is still there and current.
    ~ULongIndexTest() override {
        for (CNeoPersist* item : fItems) item->ReleaseRef();
        if (fRoot != nullptr) fRoot->ReleaseRef();
    }

    // A new root leaf of the index class, held by the caller.
    static CNeoIndexNode* NewRoot(int32_t classId) {
        // The node comes from the registered factory, so the class must be registered before this
        // is called.
        auto* node = static_cast<CNeoIndexNode*>(CNeoMetaClass::FromClassId(classId)->fFactory());
        node->SetRoot(true);
        // The root takes its class ID as its own ID, -8 for the unsigned index. The tests that
        // fetch a node pass the same -8.
        node->fID = classId;
        return node;
    }
    // The cast is unchecked and fits only a root made with the unsigned class, so it must not be
    // used where a test has swapped in a long index.
    static CNeoULongIndex* AsULong(CNeoIndexNode* node) { return static_cast<CNeoULongIndex*>(node); }

    // The caller borrows the item; fItems keeps the reference that the destructor releases. The
    // item is registered with the store because an index entry holds only the ID and the object
    // has to be found from it.
    ULongItem* Item(int32_t id, uint32_t value, bool hasValue = true) {
        auto* item = new ULongItem(value);
        item->fHasValue = hasValue;
        item->fID = id;
        fStore.Register(item);
        fItems.push_back(item);
        return item;
    }
    void Insert(CNeoPersist* object) {
        // A non-null answer is the new root, which the test must take over; otherwise later
        // inserts would start from a node that is no longer the top. Null means fRoot stays.
        CNeoIndexNode* root = CNeoIndexNode::InsertObjectByKey(fRoot, object);
        if (root != nullptr) fRoot = root;
    }
    // Pairs come out as key, then ID, in index order. Comparing such pairs also sorts by key and
    // then ID, the order the index must keep.
    std::vector<std::pair<uint32_t, int32_t>> Entries() { return keytest::ScalarIndexEntries<uint32_t>(fRoot); }

    // Declared first, so it is constructed before any class is registered and destroyed after the
    // other members.
    RegistrySnapshot fSnapshot;
    TestObjectStore fStore;
    // Must follow fStore, whose address it takes.
    CurrentDatabaseScope fScope;
    SavedValue<int32_t> fIndexClass;
    SavedValue<uint32_t> fKeyTag;
    SavedValue<int32_t> fClassId;
    // Holds one reference. Insert and SignEdgeTest may put another node here.
    CNeoIndexNode* fRoot = nullptr;
    std::vector<CNeoPersist*> fItems;
};

// The tag "ul~g" must lead both to the leaf class and to the select class that names that leaf as
// its parent. Each factory is then called to see that it makes an empty object of the right type.
TEST_F(ULongIndexTest, RegistrationsNameTheLeafItsKeyMakerAndItsSelect) {
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(CNeoULongIndex::kClassId);
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->Name(), "CNeoULongIndex");
    EXPECT_EQ(meta->fKeyMaker, &ULongKeyMaker);
    EXPECT_EQ(meta->KeyTag(), NeoCode("ul~g"));
    EXPECT_EQ(CNeoMetaClass::FindIndexClassByKeyTag(NeoCode("ul~g")), CNeoULongIndex::kClassId);

    CNeoPersist* made = meta->fFactory();
    auto* leaf = dynamic_cast<CNeoULongIndex*>(made);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->ClassId(), -8);
    EXPECT_EQ(leaf->Count(), 0);
    EXPECT_TRUE(leaf->Leaf());
    EXPECT_EQ(leaf->fParent, nullptr);
    // The factory handed over a reference, so the test gives it back.
    made->ReleaseRef();

    SelectClassRecord* select = SelectClassRecord::Find(NeoCode("ul~g"));
    ASSERT_NE(select, nullptr);
    EXPECT_STREQ(select->Name(), "CNeoULongSelect");
    EXPECT_EQ(select->fParentId, CNeoULongIndex::kClassId);
    std::unique_ptr<DatabaseSelect> fresh(SelectClassRecord::NewSelect(NeoCode("ul~g")));
    auto* ulongSelect = dynamic_cast<CNeoULongSelect*>(fresh.get());
    ASSERT_NE(ulongSelect, nullptr);
    // A select fresh from the registry has no tag and a zero value; the caller fills in both.
    EXPECT_EQ(ulongSelect->Kind(), kNeoNullTag);
    EXPECT_EQ(ulongSelect->fValue, 0u);
}

TEST_F(ULongIndexTest, RecordHoldsIDThenUnsignedKeyAndAnyCountReservesAFullNode) {
    CNeoULongIndex* node = AsULong(fRoot);
    const int32_t empty = node->StoredLength(&fStore.fFormat);
    // 6 bytes of prefix, 2 of count and 32 entries of 8 bytes make 264, although the node is still
    // empty.
    EXPECT_EQ(empty, 6 + 2 + 32 * 8);
    node->fCount = 3;
    // Entries are set directly, without the key maker, to put keys on both sides of the sign bit
    // and a negative ID into the record.
    node->fEntries[0] = CNeoULongEntry{5, 0x7FFFFFFFu};
    node->fEntries[1] = CNeoULongEntry{6, 0x80000000u};
    node->fEntries[2] = CNeoULongEntry{-1, 0xFFFFFFFFu};
    // Three entries need only 32 bytes, but the length stays 264, so a node can fill up without
    // outgrowing its space.
    EXPECT_EQ(node->StoredLength(&fStore.fFormat), empty);
    node->fMark = fStore.AllocateSpace(node->StoredLength(&fStore.fFormat));
    fStore.GetStream()->SetMark(node->fMark);
    fStore.WriteObject(node);

    // Numbers are stored high byte first: the count 3 is 00 03 at offset 6, and key 0x80000000
    // follows ID 6 as 80 00 00 00.
    const std::vector<uint8_t> expected = {0xC0, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03,  // prefix, count
                                           0x00, 0x00, 0x00, 0x05, 0x7F, 0xFF, 0xFF, 0xFF,  // ID, key
                                           0x00, 0x00, 0x00, 0x06, 0x80, 0x00, 0x00, 0x00,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Only the 32 bytes in use are compared, not the rest of the reserved 264.
    EXPECT_EQ(fStore.FileBytes(node->fMark, static_cast<uint32_t>(expected.size())), expected);

    CNeoIndexNode* read = CNeoIndexNode::FetchNode(CNeoULongIndex::kClassId, node->fMark, nullptr, -8);
    ASSERT_NE(read, nullptr);
    CNeoULongIndex* copy = AsULong(read);
    ASSERT_EQ(copy->Count(), 3);
    for (int16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy->fEntries[i].fID, node->fEntries[i].fID);
        EXPECT_EQ(copy->fEntries[i].fKey, node->fEntries[i].fKey);
    }
    read->ReleaseRef();
}

TEST_F(ULongIndexTest, ACountBeyondCapacityIsRefused) {
    CNeoIndexNode* node = fRoot;
    node->fMark = fStore.AllocateSpace(node->StoredLength(&fStore.fFormat));
    fStore.WriteObject(node);
    // The count follows the 6-byte prefix, so this overwrites it with 33, one more than a node
    // holds.
    fStore.FileStream()->SetMark(node->fMark + 6);
    fStore.FileStream()->WriteShort(33, kNeoNullTag);
    // The changed count has to leave the stream's buffer before the node is fetched.
    fStore.FileStream()->Flush(false);
    CNeoIndexNode* read = nullptr;
    // Try answers the failure code instead of letting the failure out. As the fetch fails before
    // the assignment, read stays null.
    const int32_t failed = CNeoFailure::Try(
        [&] { read = CNeoIndexNode::FetchNode(CNeoULongIndex::kClassId, node->fMark, nullptr, -8); });
    EXPECT_NE(failed, 0);
    EXPECT_EQ(CNeoFailure::LastCode(), CNeoFailure::kBadData);
    EXPECT_EQ(read, nullptr);
}

TEST_F(ULongIndexTest, EntriesMovedByTheStreamKeepUnsignedKeys) {
    CNeoULongIndex* node = AsULong(fRoot);
    node->fCount = 1;
    node->fEntries[0] = CNeoULongEntry{9, 0xFFFFFFFEu};
    // Room for exactly one 8-byte entry, which is enough because the second write below must add
    // nothing.
    const uint32_t mark = fStore.AllocateSpace(8);
    fStore.GetStream()->SetMark(mark);
    node->WriteEntryTo(0, fStore.GetStream());
    node->WriteEntryTo(1, fStore.GetStream());  // past the end: nothing
    const std::vector<uint8_t> expected = {0x00, 0x00, 0x00, 0x09, 0xFF, 0xFF, 0xFF, 0xFE};
    EXPECT_EQ(fStore.FileBytes(mark, 8), expected);
    fStore.GetStream()->SetMark(mark);
    // The entry is read back in front of the one it was written from. The two are then identical,
    // so the count of 2 is what shows that one was added.
    node->InsertFromStream(0, fStore.GetStream(), 0);
    ASSERT_EQ(node->Count(), 2);
    EXPECT_EQ(node->fEntries[0].fID, 9);
    EXPECT_EQ(node->fEntries[0].fKey, 0xFFFFFFFEu);
}

// Items go in out of order, and ID 8 enters before ID 1 under the same key 7. Signed order would
// put 0x80000000 and 0xFFFFFFFF ahead of 0; here they must come last.
TEST_F(ULongIndexTest, EqualKeysAreOrderedByIDAndHighKeysComeLast) {
    Insert(Item(8, 7));
    Insert(Item(3, 0x80000000u));
    Insert(Item(5, 0xFFFFFFFFu));
    Insert(Item(1, 7));
    Insert(Item(2, 0));
    const std::vector<std::pair<uint32_t, int32_t>> expected = {
        {0, 2}, {7, 1}, {7, 8}, {0x80000000u, 3}, {0xFFFFFFFFu, 5}};
    EXPECT_EQ(Entries(), expected);
}

TEST_F(ULongIndexTest, ManyKeysSplitIntoLeavesAndStayInUnsignedOrder) {
    // The products wrap past 32 bits: 17 times the factor is 0xFFFFFFFF and 18 times is
    // 0x0F0F0F0E, so keys don't arrive in rising order. The factor is odd, so no two are equal.
    // With 32 entries to a leaf, 70 need at least three.
    for (int32_t id = 1; id <= 70; ++id) Insert(Item(id, static_cast<uint32_t>(id) * 0x0F0F0F0Fu));
    const std::vector<std::pair<uint32_t, int32_t>> entries = Entries();
    ASSERT_EQ(entries.size(), 70u);
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
    EXPECT_FALSE(fRoot->Leaf());
}

// The edge of the sign bit in both kinds of index.
struct SignEdgeCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* fName;
    int32_t fIndexClass;
    int32_t fFirstID;  // ID of the entry that comes first
};

class SignEdgeTest : public ULongIndexTest, public testing::WithParamInterface<SignEdgeCase> {};

TEST_P(SignEdgeTest, OrdersTheKeysAroundTheSignBit) {
    const SignEdgeCase& c = GetParam();
    // The current index class has to match the root made below, so both are changed before
    // anything is inserted.
    SavedValue<int32_t> indexClass(&CurrentIndexClass, c.fIndexClass);
    fRoot->ReleaseRef();
    fRoot = NewRoot(c.fIndexClass);
    // Unsigned, 0x80000000 is 2147483648 and follows 0x7FFFFFFF, so ID 2 comes first. As a long it
    // is -2147483648, so ID 1 does.
    Insert(Item(1, 0x80000000u));
    Insert(Item(2, 0x7FFFFFFFu));
    ASSERT_EQ(fRoot->Count(), 2);
    int32_t id = 0;
    ASSERT_TRUE(fRoot->GetEntryAttribute(0, DatabaseSelect::kIDKind, kValueLong, &id));
    EXPECT_EQ(id, c.fFirstID);
}

INSTANTIATE_TEST_SUITE_P(ULongIndex, SignEdgeTest,
                         testing::Values(SignEdgeCase{"UnsignedIndex", CNeoULongIndex::kClassId, 2},
                                         SignEdgeCase{"LongIndex", CNeoLongIndex::kClassId, 1}),
                         [](const testing::TestParamInfo<SignEdgeCase>& info) { return info.param.fName; });

// Objects that can't give the key as "ul~g".
struct NoKeyCase {
    const char* fName;
    bool fHasValue;
    bool fFails;
};

class NoKeyTest : public ULongIndexTest, public testing::WithParamInterface<NoKeyCase> {};

TEST_P(NoKeyTest, GetNoKeyButInsertObjectEntersZero) {
    // The item holds 99, so a key of 0 in the index can't have come from its value.
    ULongItem* item = Item(4, 99, GetParam().fHasValue);
    item->fFails = GetParam().fFails;
    // The key maker answers 0 when the attribute is absent, and also when asking for it fails; the
    // failure doesn't reach the caller.
    EXPECT_EQ(ULongKeyMaker(kMakeKeyRequest, item, 0, 0), 0u);
    {
        // InsertObject runs with no index class current and must leave that 0 in place.
        SavedValue<int32_t> other(&CurrentIndexClass, 0);
        fRoot->InsertObject(0, item);
        EXPECT_EQ(CurrentIndexClass, 0);
    }
    const std::vector<std::pair<uint32_t, int32_t>> expected = {{0, 4}};
    EXPECT_EQ(Entries(), expected);
    // A null object adds no entry, unlike an object without a key.
    EXPECT_EQ(fRoot->InsertObject(0, nullptr), nullptr);
    EXPECT_EQ(fRoot->Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(ULongIndex, NoKeyTest,
                         testing::Values(NoKeyCase{"WithoutTheAttribute", false, false},
                                         NoKeyCase{"AttributeFails", true, true}),
                         [](const testing::TestParamInfo<NoKeyCase>& info) { return info.param.fName; });

TEST_F(ULongIndexTest, EntriesAnswerTheKeyUnsignedTheIDAndTheObjectsOwnAttributes) {
    // The highest key shows a signed reading at once: it would come out as -1, or as -1.0 when
    // asked for as a double.
    ULongItem* item = Item(6, 0xFFFFFFFFu);
    Insert(item);
    uint32_t key = 0;
    EXPECT_TRUE(fRoot->GetEntryAttribute(0, kValueTag, kValueULong, &key));
    EXPECT_EQ(key, 0xFFFFFFFFu);
    double wide = 0;
    EXPECT_TRUE(fRoot->GetEntryAttribute(0, kValueTag, kValueDoub, &wide));
    EXPECT_EQ(wide, 4294967295.0);
    int32_t id = 0;
    EXPECT_TRUE(fRoot->GetEntryAttribute(0, DatabaseSelect::kIDKind, kValueLong, &id));
    EXPECT_EQ(id, 6);
    EXPECT_TRUE(fRoot->GetEntryAttribute(0, DatabaseSelect::kIDKind, kValueDoub, &wide));
    EXPECT_EQ(wide, 6.0);
    int16_t version = 0;
    // The version is neither key nor ID, so the entry has to get it from the object itself.
    EXPECT_TRUE(fRoot->GetEntryAttribute(0, CNeoPersist::kVersionAttribute, kValueShor, &version));
    EXPECT_EQ(version, 1);
    // Index 1 equals the count and is out of range, which gives false here and null from ObjectAt.
    EXPECT_FALSE(fRoot->GetEntryAttribute(1, kValueTag, kValueULong, &key));
    EXPECT_EQ(fRoot->ObjectAt(0), item);
    EXPECT_EQ(fRoot->ObjectAt(1), nullptr);
    // The answer is -1 although entry 0 stands for this very item, so this call can't serve to
    // find an entry by its object.
    EXPECT_EQ(fRoot->IndexOfObject(item), -1);
}

TEST_F(ULongIndexTest, TheKeyIsAnUnsignedValuePartThenTheID) {
    ULongItem* item = Item(6, 0x90000000u);
    // The key maker answers an integer that carries a pointer to a new select. The caller owns it
    // and deletes it below.
    auto* key = reinterpret_cast<DatabaseSelect*>(ULongKeyMaker(kMakeKeyRequest, item, 0, 0));
    ASSERT_NE(key, nullptr);
    auto* andKey = dynamic_cast<CNeoAndSelect*>(key);
    ASSERT_NE(andKey, nullptr);
    ASSERT_EQ(andKey->Count(), 2);
    // The value part must come before the ID part, because the index sorts by key and then by ID.
    auto* value = dynamic_cast<CNeoULongSelect*>(andKey->PartAt(0));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Kind(), kValueTag);
    EXPECT_EQ(value->fValue, 0x90000000u);
    EXPECT_EQ(andKey->PartAt(1)->Kind(), DatabaseSelect::kIDKind);
    EXPECT_EQ(andKey->fLeadingCount, 2);
    EXPECT_EQ(andKey->MatchMask(), DatabaseSelect::kEqual);
    // Swapping the parts would put the ID first, which no longer follows the index order.
    EXPECT_FALSE(andKey->IsReorderable());
    delete key;
    // An unknown request and a null object both give 0, the same answer as for an object without a
    // key.
    EXPECT_EQ(ULongKeyMaker(NeoCode("what"), item, 0, 0), 0u);
    EXPECT_EQ(ULongKeyMaker(kMakeKeyRequest, nullptr, 0, 0), 0u);
}

// The "ncsp" answers of the unsigned-long key maker for an index keyed by "valu".
struct CanSearchCase {
    const char* fName;
    int fSelect;  // 0 none, 1 ID select, 2 unsigned select on "valu", 3 unsigned key, 4 AND (ID, valu)
    // In these cases 0 goes to selects led by the ID, 1 to no select or a plain value select, and
    // 2 to a full key of value and ID.
    uintptr_t fExpected;
};

class ULongCanSearchTest : public testing::TestWithParam<CanSearchCase> {};

TEST_P(ULongCanSearchTest, Scores) {
    const CanSearchCase& c = GetParam();
    // No database is set up here: the score is worked out from the select and the current key tag.
    SavedValue<uint32_t> keyTag(&CurrentKeyTag, kValueTag);
    std::unique_ptr<DatabaseSelect> select;
    switch (c.fSelect) {
        case 1: select = std::make_unique<CNeoIDSelect>(4); break;
        case 2: select = std::make_unique<CNeoULongSelect>(kValueTag, 4); break;
        case 3: select = std::make_unique<CNeoULongKey>(kValueTag, 4, 9); break;
        case 4: {
            auto both = std::make_unique<CNeoAndSelect>();
            // The ID goes in first on purpose. The select also names "valu", but only as its
            // second part, so the score is 0.
            both->AddPart(new CNeoIDSelect(9));
            both->AddPart(new CNeoULongSelect(kValueTag, 4));
            select = std::move(both);
            break;
        }
        default: break;
    }
    EXPECT_EQ(ULongKeyMaker(kCanSearchRequest, select.get(), 0, 0), c.fExpected);
}

INSTANTIATE_TEST_SUITE_P(ULongIndex, ULongCanSearchTest,
                         testing::Values(CanSearchCase{"NoSelect", 0, 1}, CanSearchCase{"IDSelect", 1, 0},
                                         CanSearchCase{"ValueSelect", 2, 1}, CanSearchCase{"ULongKey", 3, 2},
                                         CanSearchCase{"AndLedByID", 4, 0}),
                         [](const testing::TestParamInfo<CanSearchCase>& info) { return info.param.fName; });

// --- Through a database ---------------------------------------------------------

class ULongIndexStoreTest : public StoreFixture {
protected:
    // The order matters: the item class must be registered before it can be looked up to receive
    // its index, and it has the index before the database is created.
    void SetUp() override {
        RegisterULongIndexClass();
        new CNeoMetaClass(kItemClass, 1, "ULongItem", &ULongItem::New, nullptr, kNeoNullTag);
        CNeoMetaClass::FromClassId(kItemClass)->AddIndex(CNeoULongIndex::kClassId, kValueTag, kItemClass, true);
        fStore = NewStore("C:\\ulong.db");
        ASSERT_EQ(fStore->Create(), 0);
        ASSERT_EQ(fStore->Open(kGenericRead | kGenericWrite, true), 0);
    }
    void TearDown() override {
        // The pointer is null if setup stopped before making a store.
        if (fStore != nullptr) fStore->Close(false);
        fStore.reset();
    }
    // Answers the values of the matching objects, sorted so that tests needn't rely on the order
    // of the search. They are copied out while the collection still exists.
    std::vector<uint32_t> Find(uint32_t value, uint32_t matchMask) {
        CNeoULongSelect select(kValueTag, value);
        select.SetMatchMask(matchMask);
        keytest::CollectedObjects found;
        fStore->FindObject(kItemClass, &select, false, nullptr, &found, -1);
        std::vector<uint32_t> values;
        for (CNeoPersist* object : found.fObjects) values.push_back(static_cast<ULongItem*>(object)->fValue);
        std::sort(values.begin(), values.end());
        return values;
    }

    std::unique_ptr<CNeoObjectStore> fStore;
};

TEST_F(ULongIndexStoreTest, FindsObjectsByUnsignedValueAfterCommitAndReopen) {
    std::vector<uint32_t> added;
    for (uint32_t n = 0; n < 40; ++n) {
        // The values run from 0x7FFFFFF0 to 0x80000003, so 16 lie below the sign bit and 4 at or
        // above it. Items 17 and 37 both get 0x80000001.
        const uint32_t value = 0x7FFFFFF0u + n % 20;  // both sides of the sign bit, each twice
        auto* item = new ULongItem(value);
        fStore->AddObject(item, 1, 0);
        item->ReleaseRef();
        added.push_back(value);
    }
    fStore->Commit(false);
    // The store is closed before its file is read as raw bytes below.
    fStore->Close(false);

    // The raw file: a split unsigned-long tree in unsigned key order.
    const CheckResult check = roundtrip::CheckBytes(Bytes("C:\\ulong.db"));
    EXPECT_TRUE(check.fViolations.empty()) << check.Text();
    const DatabaseCheckClass* stored = check.Class(kItemClass);
    ASSERT_NE(stored, nullptr);
    bool sawIndex = false;
    for (const DatabaseCheckSlot& slot : stored->fSlots) {
        if (slot.fIndexClass != CNeoULongIndex::kClassId) continue;
        // Without this flag the test would pass even if no slot of the unsigned index were found.
        sawIndex = true;
        EXPECT_EQ(slot.fKeyTag, kValueTag);
        // 40 entries are more than the 32 one leaf holds, so the count covers several nodes.
        EXPECT_EQ(slot.fEntries, 40u);
    }
    EXPECT_TRUE(sawIndex);

    // A new store on the same file, so the searches must work from what was saved.
    fStore = NewStore("C:\\ulong.db");
    ASSERT_EQ(fStore->Open(kGenericRead | kGenericWrite, false), 0);

    EXPECT_EQ(Find(0x80000001u, DatabaseSelect::kEqual), (std::vector<uint32_t>{0x80000001u, 0x80000001u}));
    std::vector<uint32_t> high;
    for (uint32_t value : added) {
        if (value >= 0x80000000u) high.push_back(value);
    }
    std::sort(high.begin(), high.end());
    // Expects the 4 high values, twice each. In signed order 0x80000000 is the lowest number, and
    // all 40 objects would match.
    EXPECT_EQ(Find(0x80000000u, DatabaseSelect::kEqual | DatabaseSelect::kGreater), high);
    EXPECT_TRUE(Find(0x12345678u, DatabaseSelect::kEqual).empty());
}

}  // namespace
