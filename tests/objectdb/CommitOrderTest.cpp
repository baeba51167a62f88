// A commit writes its records in file order, in few large writes; the file it
// leaves must be, byte for byte, the one that writing them in the walk's own
// order leaves. Each case runs the same script of adds, changes and removals
// over interleaved classes (6-byte records, so each is followed by padding)
// twice, once each way, and compares the files after every commit.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/SavedValue.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/objectdb/RoundTripSupport.h"
#include "tests/objectdb/StreamTestSupport.h"

namespace KESTRO_UNITY_ID {

using namespace roundtrip;

struct OrderCase {
    const char* name;
    int32_t firstClass;
    int classes;    // classes the objects cycle through, from firstClass on
    int perCommit;  // objects added before each commit
    int commits;
    int changeEvery;  // every that many existing objects is changed (0: none)
    int removeEvery;  // every that many is removed (0: none)
    bool compact;   // the last commit compacts
};

class CommitOrderTest : public testing::TestWithParam<OrderCase> {
protected:
    void SetUp() override { RegisterItems(); }

    // The file after each commit of the case's script.
    std::vector<std::vector<uint8_t>> Run(const char* path, bool inFileOrder) {
        SavedValue<bool> order(&CNeoObjectStore::sCommitInFileOrder, inFileOrder);
        const OrderCase& c = GetParam();
        std::vector<std::vector<uint8_t>> files;
        std::unique_ptr<CNeoObjectStore> store(CNeoObjectStore::NewDatabase());
        store->SetFileName(path);
        EXPECT_EQ(store->Create(), 0);
        EXPECT_EQ(store->Open(kReadWrite, true), 0);
        store->fDatabaseID = 0x5EED;
        std::vector<std::pair<int32_t, int32_t>> objects;  // class, ID
        int32_t value = 0;
        for (int round = 0; round < c.commits; ++round) {
            for (size_t i = 0; i < objects.size(); ++i) {
                if (c.removeEvery != 0 && (i + round) % c.removeEvery == 0 && objects[i].second != 0) {
                    ObjectRef<CNeoPersist> object(FindObjectById(objects[i].first, objects[i].second, store.get()),
                                                  kAdoptRef);
                    if (!object.IsNull()) store->RemoveObject(object.Get(), 0);
                    objects[i].second = 0;
                } else if (c.changeEvery != 0 && (i + round) % c.changeEvery == 0 && objects[i].second != 0 &&
                           objects[i].first >= kFirstOther) {
                    // Only values that no index is keyed on change in place.
                    ObjectRef<CNeoPersist> object(FindObjectById(objects[i].first, objects[i].second, store.get()),
                                                  kAdoptRef);
                    if (object.IsNull()) continue;
                    static_cast<Item*>(object.Get())->fValue = ++value;
                    object->ApplyStateEvent(CNeoPersist::kEventModified);
                }
            }
            for (int i = 0; i < c.perCommit; ++i) {
                const int32_t classId = c.firstClass + static_cast<int32_t>(objects.size() % c.classes);
                Item* item = new Item(classId, ++value);
                store->AddObject(item, 0, 0);
                objects.emplace_back(classId, item->fID);
                item->ReleaseRef();
            }
            store->Commit(c.compact && round + 1 == c.commits);
            files.push_back(fFiles.Find(path)->fBytes);
        }
        store->Close(false);
        return files;
    }

    RegistrySnapshot fRegistry;
    NeoApp fApp;
    MemoryFileSystem fFiles;
    DatabaseFilesScope fFilesScope{&fFiles};
};

TEST_P(CommitOrderTest, LeavesTheFileTheWalksOrderLeaves) {
    const std::vector<std::vector<uint8_t>> walked = Run("C:\\walked.db", false);
    const std::vector<std::vector<uint8_t>> ordered = Run("C:\\ordered.db", true);
    ASSERT_EQ(walked.size(), ordered.size());
    for (size_t i = 0; i < walked.size(); ++i) {
        ASSERT_EQ(walked[i].size(), ordered[i].size()) << "after commit " << i;
        EXPECT_TRUE(walked[i] == ordered[i]) << "after commit " << i;
        const CheckResult check = CheckBytes(ordered[i]);
        EXPECT_TRUE(check.fViolations.empty()) << "after commit " << i << ":\n" << check.Text();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, CommitOrderTest,
    testing::Values(OrderCase{"FourClassesOneCommit", kFirstOther, 4, 300, 1, 0, 0, false},
                    OrderCase{"TenClassesChangedOverCommits", kFirstOther, 10, 120, 4, 3, 0, false},
                    OrderCase{"RemovalsFreeSpaceThatAddsReuse", kFirstOther, 5, 150, 5, 4, 7, false},
                    OrderCase{"IndexedSubclassesAndOthersThenCompaction", kBase, 21, 80, 4, 5, 6, true}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

}  // namespace
