// A search of an ID index's tree for one ID takes short cuts: down by the
// children's lowest IDs (known for children let go of), straight to the end
// for an ID above all, and leaf entries compared by number. Each must give
// what the full search gives, so that finds find the same entries and
// insertions build the same trees: for IDs present, absent between two, below
// all and above all, with every node in memory, after the nodes were let go
// of, in a file opened afresh, and with the lowest IDs that the inner nodes
// keep for their loaded children gone wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/SavedValue.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/indexes/Inode.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/objects/PersistentMemory.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/ObjectTestSupport.h"

namespace KESTRO_UNITY_ID {

constexpr const char* kPath = "search.db";
// Three levels of inner nodes; IDs are 10 apart, added in a scattered order
// so that leaves split in the middle as well as at the end.
constexpr int32_t kObjects = 36000;
constexpr int32_t kStep = 10;

enum class Nodes { kInMemory, kLetGoOf, kReopened, kMisled };

struct SearchCase {
    const char* name;
    Nodes nodes;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

struct Answer {
    CNeoIndexNode* fNode = nullptr;
    int16_t fIndex = -1;
    int32_t fOutcome = -1;
    int32_t fResult = -1;
};

class IDIndexSearchTest : public ObjectsFixture, public testing::WithParamInterface<SearchCase> {
protected:
    // The root of Thing's ID index in store.
    static CNeoInode* IDRoot(CNeoObjectStore* store) {
        CurrentDatabaseScope scope(store);
        int16_t i = 0;
        CNeoClass* leaf = CNeoClass::FindClassEntry(Thing::kClassId, i, false);
        if (leaf == nullptr) return nullptr;
        SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoIDIndex::kClassId);
        return NodeOfClass<CNeoInode>(leaf->GetIndexRoot(i, 0, false));
    }

    // Makes the lowest ID that node keeps for each loaded child, below node
    // too, wrong by a few steps up or down, as if taken as true now.
    static void Mislead(CNeoInode* node) {
        for (int16_t i = 0; i < node->Count(); ++i) {
            CNeoInodeEntry& entry = node->fEntries[i];
            if (entry.fChild == nullptr) continue;
            int32_t first = 0;
            ASSERT_TRUE(entry.fChild->FirstID(first));
            entry.fFirstID = std::max(1, first + (i % 2 == 0 ? 3 : -3) * kStep);
            entry.fFirstIDEvents = StateEventCount;
            if (auto* inner = NodeOfClass<CNeoInode>(entry.fChild)) Mislead(inner);
        }
    }
};

TEST_P(IDIndexSearchTest, ShortCutsAnswerAsTheFullSearch) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    ASSERT_NE(store, nullptr);
    store->EnterClass(CNeoMetaClass::FromClassId(Thing::kClassId));
    ASSERT_EQ(store->NewIDs(kObjects * kStep), 1);
    ASSERT_EQ(CNeoFailure::Try([&] {
                  for (int32_t n = 0; n < kObjects; ++n) {
                      // A fixed permutation, by a multiplier prime to the count.
                      const int32_t id = (n * 7919 % kObjects + 1) * kStep;
                      ASSERT_EQ(Add(store.get(), id, id)->fID, id);
                  }
              }),
              0);
    if (GetParam().nodes == Nodes::kLetGoOf || GetParam().nodes == Nodes::kReopened) {
        store->Commit(false);
        if (GetParam().nodes == Nodes::kReopened) {
            store->Close(false);
            store = NewStore(kPath);
            ASSERT_EQ(store->Open(kReadWrite, false), 0);
        } else {
            CurrentDatabaseScope scope(store.get());
            const int32_t all = PersistentMemoryBudget;
            store->LoadedObjectList().Purge(all);
        }
    }
    CNeoInode* root = IDRoot(store.get());
    ASSERT_NE(root, nullptr);
    ObjectRef<CNeoPersist> holdRoot(root);
    if (GetParam().nodes == Nodes::kMisled) Mislead(root);

    CurrentDatabaseScope scope(store.get());
    SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoIDIndex::kClassId);
    SavedValue<int32_t> classId(&CurrentClassId, Thing::kClassId);
    int mismatches = 0;
    // IDs present that the way down by lowest IDs missed.
    int missedOnTheWayDown = 0;
    const int32_t code = CNeoFailure::Try([&] {
        for (int32_t id = 1; id <= (kObjects + 2) * kStep && mismatches < 5; id += 3) {
            CNeoIDSelect select(id);
            Answer quick;
            quick.fNode = root->Search(&select, quick.fIndex, quick.fOutcome, quick.fResult);
            Answer full;
            full.fNode = root->SearchTree(&select, full.fIndex, full.fOutcome, full.fResult);
            int16_t at = 0;
            if (full.fOutcome == DatabaseSelect::kEqual && root->FindID(id, at) == nullptr) ++missedOnTheWayDown;
            // A found entry's result is 2 or 0 by the way the full search
            // went; its callers take both alike.
            const bool sameResult = quick.fResult == full.fResult ||
                                    (quick.fOutcome == DatabaseSelect::kEqual && full.fResult == 0);
            // In the leaf, the comparison by number against the select's own.
            Answer plain;
            if (quick.fNode != nullptr) {
                plain.fNode = static_cast<CNeoArrayNode*>(quick.fNode)
                                  ->CNeoArrayNode::Search(&select, plain.fIndex, plain.fOutcome, plain.fResult);
                Answer leaf;
                leaf.fNode = quick.fNode->Search(&select, leaf.fIndex, leaf.fOutcome, leaf.fResult);
                if (leaf.fIndex != plain.fIndex || leaf.fOutcome != plain.fOutcome || leaf.fResult != plain.fResult) {
                    ++mismatches;
                    ADD_FAILURE() << "ID " << id << " in its leaf: index " << leaf.fIndex << " outcome "
                                  << leaf.fOutcome << " against index " << plain.fIndex << " outcome "
                                  << plain.fOutcome;
                }
            }
            if (quick.fNode != full.fNode || quick.fIndex != full.fIndex || quick.fOutcome != full.fOutcome ||
                !sameResult) {
                ++mismatches;
                ADD_FAILURE() << "ID " << id << ": index " << quick.fIndex << " outcome " << quick.fOutcome
                              << " result " << quick.fResult << " against index " << full.fIndex << " outcome "
                              << full.fOutcome << " result " << full.fResult
                              << (quick.fNode != full.fNode ? ", another node" : "");
            }
        }
    });
    EXPECT_EQ(code, 0);
    // Wrong lowest IDs lead the way down astray, and the full search behind it
    // answers all the same; true ones never do.
    if (GetParam().nodes == Nodes::kMisled) {
        EXPECT_GT(missedOnTheWayDown, 0);
    } else {
        EXPECT_EQ(missedOnTheWayDown, 0);
    }
    store->Close(false);
}

INSTANTIATE_TEST_SUITE_P(Nodes, IDIndexSearchTest,
                         testing::Values(SearchCase{"InMemory", Nodes::kInMemory},
                                         SearchCase{"LetGoOf", Nodes::kLetGoOf},
                                         SearchCase{"Reopened", Nodes::kReopened},
                                         SearchCase{"Misled", Nodes::kMisled}),
                         [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

}  // namespace
