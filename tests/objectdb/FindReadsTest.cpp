// What finds by ID read from the file, counted by the memory file's read log
// against the places of the nodes that the independent check finds: under a
// budget that holds the inner nodes of the ID index but not its leaves and
// objects, the inner nodes stay loaded, and a find reads at most the blocks of
// its leaf and its record, and no block ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "core/SavedValue.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/file/Pager.h"
#include "objectdb/objects/PersistentMemory.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/ObjectTestSupport.h"

namespace KESTRO_UNITY_ID {

constexpr const char* kPath = "finds.db";
// Enough for three levels of inner nodes: a leaf holds 32 IDs, an inner node
// 32 children.
constexpr int32_t kObjects = 40000;
// Room above what is in use after opening: the inner nodes (a few dozen) and
// a few hundred of the 1,250 leaves.
constexpr int32_t kRoom = 256 * 1024;

class FindReadsTest : public ObjectsFixture {
protected:
    static int32_t ValueOf(int32_t id) { return id * 3 + 1; }

    void MakeFile() {
        std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
        ASSERT_NE(store, nullptr);
        store->EnterClass(CNeoMetaClass::FromClassId(Thing::kClassId));
        for (int32_t id = 1; id <= kObjects; ++id) ASSERT_EQ(Add(store.get(), ValueOf(id))->fID, id);
        store->Commit(false);
        store->Close(false);
    }

    // The marks of the file's nodes of one kind, as the check names them.
    std::vector<uint32_t> NodeMarks(const char* what) {
        MemoryFile file(std::make_shared<MemoryFileData>(Bytes(kPath)), false);
        DatabaseCheck check(file);
        const std::vector<std::string> violations = check.Run();
        EXPECT_TRUE(violations.empty());
        std::vector<uint32_t> marks;
        for (const DatabaseCheckExtent& extent : check.Extents()) {
            if (extent.fWhat == what) marks.push_back(extent.fMark);
        }
        return marks;
    }
};

TEST_F(FindReadsTest, FindsReadEachInnerNodeOnceAndAFindAtMostItsLeafAndRecord) {
    MakeFile();
    const std::vector<uint32_t> inner = NodeMarks("inner node");
    const std::vector<uint32_t> leaves = NodeMarks("ID index node");
    ASSERT_GE(inner.size(), 40u) << "the ID index has fewer inner nodes than the test needs";
    ASSERT_GE(leaves.size(), static_cast<size_t>(kObjects / 32));

    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
    ASSERT_EQ(store->Open(kReadWrite, false), 0);
    SavedValue<int32_t> budget(&PersistentMemoryBudget, PersistentMemoryInUse + kPersistentMemoryReserve + kRoom);
    std::vector<int32_t> order(kObjects);
    for (int32_t i = 0; i < kObjects; ++i) order[static_cast<size_t>(i)] = i + 1;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    MemoryFileData& data = *fFiles.Find(kPath);
    data.fLogReads = true;
    const int32_t code = CNeoFailure::Try([&] {
        for (const int32_t id : order) {
            ObjectRef<CNeoPersist> found = Find(store.get(), Thing::kClassId, id);
            ASSERT_FALSE(found.IsNull()) << "object " << id;
            ASSERT_EQ(static_cast<Thing*>(found.Get())->fValue, ValueOf(id)) << "object " << id;
        }
    });
    data.fLogReads = false;
    ASSERT_EQ(code, 0);

    for (const MemoryFileData::Extent& read : data.fReads) {
        // Finds in random order read no block ahead: at most the two blocks
        // of a record that crosses from one into the next.
        EXPECT_LE(read.fCount, 2 * Pager::kBlockSize) << "read at " << read.fPosition;
    }
    // The inner nodes stayed loaded all along: those below the root, which
    // the store holds apart, are all in the loaded list.
    EXPECT_GE(store->LoadedObjectList().Count(LoadedObjects::kInnerNodes) + 1, inner.size());
    const size_t finds = order.size();
    EXPECT_LE(data.fReads.size(), 2 * finds + inner.size());
}

}  // namespace
