/*
 * Checks how the subclasses of a class are listed: in a tree whose leaves hold up to eight class
 * IDs each, kept in the order they were entered. The first tests work on single leaves in a
 * TestObjectStore, covering the stored bytes, the reserved length, a bad count and the split at
 * the ninth ID. The later ones enter real classes in an object store and walk the list from the
 * parent's entry in the class index. Those lookups name no store, so a CurrentDatabaseScope must
 * be active around them.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/classes/SubclassIndex.h"
#include "objectdb/indexes/Inode.h"
#include "tests/objectdb/NodeTestSupport.h"
#include "tests/objectdb/ObjectTestSupport.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

using Bytes = std::vector<uint8_t>;

// Subclass leaves of a test database made current.
class SubclassNodeTest : public testing::Test {
protected:
    SubclassNodeTest() : fScope(&fStore) {
        RegisterSubclassClass();
        RegisterInodeClass();
    }

    // Declared before fScope, so the store exists when it is made current and outlives the scope.
    TestObjectStore fStore;
    CurrentDatabaseScope fScope;
};

TEST_F(SubclassNodeTest, StoresItsIdsInEntryOrder) {
    ObjectRef<CNeoPersist> root(NewSubclassNode(0, true, nullptr, 72), kAdoptRef);
    auto* leaf = static_cast<CNeoSubclass*>(root.Get());
    EXPECT_EQ(leaf->fID, 72);
    EXPECT_NE(leaf->fMark, 0u);
    // Null means that the leaf took the ID and is still the root; a split answers the new root
    // instead.
    for (int32_t id : {74, 73, -40}) EXPECT_EQ(AppendSubclass(leaf, id), nullptr);

    fStore.WriteObject(leaf);

    // Two header bytes, the four-byte version 1, the two-byte count 3, then the IDs in big-endian
    // order, with -40 as FF FF FF D8. The IDs are not sorted: 74 stays ahead of 73.
    const Bytes expected = {0xC0, 0x00, 0, 0, 0, 1, 0, 3, 0, 0, 0, 74, 0, 0, 0, 73, 0xFF, 0xFF, 0xFF, 0xD8};
    EXPECT_EQ(fStore.FileBytes(leaf->fMark, static_cast<uint32_t>(expected.size())), expected);

    CNeoIndexNode* read = nullptr;
    ASSERT_EQ(CNeoFailure::Try([&] { read = CNeoIndexNode::FetchNode(4, leaf->fMark, nullptr, 72); }), 0);
    // FetchNode hands its caller a reference, which is taken over here without adding another.
    ObjectRef<CNeoPersist> hold(read, kAdoptRef);
    auto* back = dynamic_cast<CNeoSubclass*>(read);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Count(), 3);
    EXPECT_EQ(back->IDAt(0), 74);
    EXPECT_EQ(back->IDAt(1), 73);
    EXPECT_EQ(back->IDAt(2), -40);
}

struct LengthCase {
    const char* fName;
    bool fVersions;
    int32_t fIDSize;
    int32_t fLength;
};

class SubclassLengthTest : public testing::TestWithParam<LengthCase> {};

// Eight bytes come before the IDs, or four without versions: 8 + 8 * 4 = 40, 4 + 8 * 4 = 36 and 8
// + 8 * 8 = 72.
TEST_P(SubclassLengthTest, ReservesRoomForEightIds) {
    const LengthCase& param = GetParam();
    CNeoFormat format(0, 0x501, param.fVersions, true, true, true, 16, 6, 4, param.fIDSize, 4);
    CNeoSubclass leaf;
    EXPECT_EQ(leaf.StoredLength(&format), param.fLength);
    // The length does not follow the count, so a leaf can fill up without outgrowing its place in
    // the file.
    leaf.fCount = 3;
    EXPECT_EQ(leaf.StoredLength(&format), param.fLength);
}

INSTANTIATE_TEST_SUITE_P(Formats, SubclassLengthTest,
                         testing::Values(LengthCase{"Versions", true, 4, 40}, LengthCase{"NoVersions", false, 4, 36},
                                         LengthCase{"WideIDs", true, 8, 72}),
                         [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.fName); });

TEST_F(SubclassNodeTest, ACountAboveEightIsRefused) {
    // Laid out like a stored leaf, but with a count of 9 and no IDs behind it.
    const Bytes record = {0xC0, 0x00, 0, 0, 0, 1, 0, 9};
    CNeoContainerStream* stream = fStore.GetStream();
    stream->SetMark(TestObjectStore::kHeaderLength);
    stream->WriteBytes(record.data(), static_cast<uint32_t>(record.size()), kNeoNullTag);
    stream->Flush(false);

    CNeoIndexNode* read = nullptr;
    const uint32_t mark = TestObjectStore::kHeaderLength;
    EXPECT_NE(CNeoFailure::Try([&] { read = CNeoIndexNode::FetchNode(4, mark, nullptr, 72); }), 0);
    EXPECT_EQ(CNeoFailure::LastCode(), static_cast<int16_t>(CNeoFailure::kBadData));
    // The failure leaves the lambda before the assignment, so the pointer is still null.
    EXPECT_EQ(read, nullptr);
}

TEST_F(SubclassNodeTest, TheNinthIdSplitsTheLeafUnderANewInnerRoot) {
    auto* holder = new nodetest::Holder();
    ObjectRef<CNeoPersist> holdHolder(holder, kAdoptRef);
    CNeoSubclass* first = NewSubclassNode(0, true, holder, 72);
    holder->fRoot = first;
    // 73 to 80 are eight IDs and just fill the first leaf; 72 is the ID of the list itself, not an
    // entry.
    for (int32_t id = 73; id <= 80; ++id) ASSERT_EQ(AppendSubclass(holder->fRoot, id), nullptr);

    CNeoIndexNode* root = AppendSubclass(holder->fRoot, 81);
    ASSERT_NE(root, nullptr);
    holder->fRoot = root;

    EXPECT_FALSE(root->Leaf());
    EXPECT_EQ(root->ClassId(), CNeoInode::kClassId);
    nodetest::Shape shape = nodetest::CheckTree(root, holder, 72);
    EXPECT_EQ(shape.fKeys, (std::vector<int32_t>{73, 74, 75, 76, 77, 78, 79, 80, 81}));
    // The full leaf is not halved: it keeps its eight IDs, and the new last leaf holds only 81.
    EXPECT_EQ(first->Count(), 8);
    EXPECT_EQ(root->LastLeaf()->Count(), 1);
    root->fParent = nullptr;
    root->ReleaseRef();
}

// --- Subclass trees of a database's classes --------------------------------

constexpr const char* kPath = "C:\\Data\\Subclasses.db";

class SubclassStoreTest : public ObjectsFixture {
protected:
    // Class 70 (Thing) under class 1, and nine subclasses 72..80 of it.
    std::unique_ptr<CNeoObjectStore> NineSubclasses() {
        // Nine IDs are one more than a leaf holds, which forces an inner root. The meta classes
        // must exist before the loop below looks them up by ID.
        for (int32_t id = 72; id <= 80; ++id) {
            const std::string name = "Sub" + std::to_string(id);
            new CNeoMetaClass(id, Thing::kClassId, name.c_str(), nullptr, nullptr, kNeoNullTag);
        }
        std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
        for (int32_t id = 72; id <= 80; ++id) EXPECT_TRUE(store->EnterClass(CNeoMetaClass::FromClassId(id)));
        return store;
    }

    // Returns the IDs of Thing's subclasses in the order the walk meets them. An after of 0 takes
    // the whole list; going forward, 73 gives 74 to 80.
    static std::vector<int32_t> Listed(CNeoObjectStore* store, bool forward, int32_t after) {
        CurrentDatabaseScope scope(store);
        int16_t i = 0;
        CNeoClass* node = CNeoClass::FindClassEntry(Thing::kClassId, i, false);
        EXPECT_NE(node, nullptr);
        if (node == nullptr) return {};
        ObjectRef<CNeoPersist> hold(node);
        CNeoIndexNode* root = node->GetSubclassRoot(i);
        std::vector<std::pair<int32_t, int32_t>> seen;
        CNeoClass::VisitSubclassEntries(
            root, forward, after,
            [](CNeoIndexNode* leaf, int16_t position, int32_t parentId, void* data) -> CNeoPersist* {
                // The leaf passed in is the class index node with the subclass's own entry, not a
                // leaf of the subclass list, hence the cast to CNeoClass. Answering null lets the
                // walk go on.
                static_cast<std::vector<std::pair<int32_t, int32_t>>*>(data)->emplace_back(
                    static_cast<CNeoClass*>(leaf)->Entry(position).fClassId, parentId);
                return nullptr;
            },
            &seen);
        std::vector<int32_t> ids;
        for (const auto& [id, parentId] : seen) {
            EXPECT_EQ(parentId, Thing::kClassId);
            ids.push_back(id);
        }
        return ids;
    }
};

TEST_F(SubclassStoreTest, NineSubclassesMakeATwoLevelListThatKeepsEntryOrder) {
    std::unique_ptr<CNeoObjectStore> store = NineSubclasses();
    // The first round checks the store just filled, the second one opened again from its file, so
    // the tree must read back with the same shape and order.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "in memory" : "reopened");
        {
            // This scope has to end before the store is closed and replaced at the end of the
            // round.
            CurrentDatabaseScope scope(store.get());
            int16_t i = 0;
            CNeoClass* node = CNeoClass::FindClassEntry(Thing::kClassId, i, false);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->Entry(i).fSubclassCount, 9);
            CNeoIndexNode* root = node->GetSubclassRoot(i);
            ASSERT_NE(root, nullptr);
            EXPECT_FALSE(root->Leaf());
            // The tree carries the parent class's ID as its own, and its parent is the class index
            // node that holds that class's entry.
            EXPECT_EQ(root->fID, Thing::kClassId);
            EXPECT_EQ(root->fParent, node);
            EXPECT_EQ(node->Entry(i).fSubclassRootMark, root->fMark);
        }
        EXPECT_EQ(Listed(store.get(), true, 0), (std::vector<int32_t>{72, 73, 74, 75, 76, 77, 78, 79, 80}));
        EXPECT_EQ(Listed(store.get(), true, 73), (std::vector<int32_t>{74, 75, 76, 77, 78, 79, 80}));
        EXPECT_EQ(Listed(store.get(), false, 0), (std::vector<int32_t>{80, 79, 78, 77, 76, 75, 74, 73, 72}));
        store->Commit(false);
        store->Close(false);
        store = NewStore(kPath);
        ASSERT_EQ(store->Open(kReadWrite, false), 0);
    }
}

TEST_F(SubclassStoreTest, TheClassVisitGoesThroughEachListedClass) {
    new CNeoMetaClass(72, Thing::kClassId, "Sub72", nullptr, nullptr, kNeoNullTag);
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    Add<SubThing>(store.get(), 3);
    // An object of Thing itself: its value 1 must not turn up below, since the visit covers only
    // the subclasses.
    Add(store.get(), 1);
    store->EnterClass(CNeoMetaClass::FromClassId(72));
    Add<SubThing>(store.get(), 4);

    CurrentDatabaseScope scope(store.get());
    int16_t i = 0;
    CNeoClass* node = CNeoClass::FindClassEntry(Thing::kClassId, i, false);
    ASSERT_NE(node, nullptr);
    std::vector<int32_t> values;
    CNeoPersist* answer = VisitSubclasses(
        node->GetSubclassRoot(i), 0,
        [](CNeoIndexNode* leaf, int16_t index, uintptr_t, void* data) -> CNeoPersist* {
            static_cast<std::vector<int32_t>*>(data)->push_back(static_cast<Thing*>(leaf->ObjectAt(index))->fValue);
            return nullptr;
        },
        &values);
    EXPECT_EQ(answer, nullptr);
    // SubThing was entered first; class 72 has no objects.
    EXPECT_EQ(values, (std::vector<int32_t>{3, 4}));
    // Without a root there is nothing to visit, so even a null visitor is accepted.
    EXPECT_EQ(VisitSubclasses(nullptr, 0, nullptr, nullptr), nullptr);
}

}  // namespace
