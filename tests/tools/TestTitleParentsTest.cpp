// The test title walked downwards, from its title through nodes, locations and
// view points to the views: from every object met on the way, the upward
// lookups by id lead back to the object it was met under.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "content/EngineClasses.h"
#include "content/GameDatabase.h"
#include "content/KVNode.h"
#include "content/KVTitle.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "content/ParentLookups.h"
#include "core/Path.h"
#include "core/String.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/lists/ObjectRefList.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tools/kestro-db-src/DatabaseTool.h"
#include "tools/make-test-title-src/TestTitleFiles.h"

namespace {

class TestTitleParentsTest : public ::testing::Test {
protected:
    TestTitleParentsTest() {
        EXPECT_TRUE(RegisterPersistentClasses());
        fFolder = std::filesystem::temp_directory_path() / ("kestro-title-parents-" + std::to_string(::getpid()));
        std::filesystem::remove_all(fFolder);
        std::filesystem::create_directories(fFolder);
    }
    ~TestTitleParentsTest() override {
        for (const EngineClass& row : EngineClassTable()) RegisterRecordShape(row.fClassId, nullptr);
        std::filesystem::remove_all(fFolder);
    }

    RegistrySnapshot fSnapshot;
    NeoApp fApplication;
    std::filesystem::path fFolder;
};

// The ids of list's elements in list order.
std::vector<int32_t> Ids(ObjectRefListBase& list) {
    std::vector<int32_t> ids;
    list.CollectIds(ids);
    return ids;
}

struct Link {
    int32_t fChild;
    int32_t fParent;
    int32_t fFound;
};

TEST_F(TestTitleParentsTest, EveryLocationViewPointAndViewLeadsBackToWhereItIsListed) {
    std::string message;
    ASSERT_EQ(MakeTestTitle(KESTRO_SOURCE_DIR "/tools/test-title/test-title.ini", fFolder, message), 0) << message;
    HostDatabaseFolder folder(fFolder);
    ASSERT_TRUE(folder.Mounted());

    std::vector<Link> links;
    const int32_t failed = CNeoFailure::Try([&] {
        GameDatabase database(Path(String(HostDatabaseFolder::WindowsPath(kTestTitleContentFile).c_str())));
        ASSERT_TRUE(database.Open(GameDatabase::kModeRead));
        database.MakeCurrent();
        ObjectSelection titles = SelectClass(KVTitle::kClassId, &database);
        ObjectRef<KVTitle> title(dynamic_cast<KVTitle*>(titles.NextObject()), kAdoptRef);
        ASSERT_FALSE(title.IsNull());
        for (int32_t nodeId : Ids(title->Nodes())) {
            ObjectRef<KVNode> node = FindContent<KVNode>(nodeId, &database);
            ASSERT_FALSE(node.IsNull());
            for (int32_t locationId : Ids(node->Locations())) {
                links.push_back({locationId, nodeId, ParentNodeId(&database, KVLocaton::kClassId, locationId)});
                ObjectRef<KVLocaton> location = FindContent<KVLocaton>(locationId, &database);
                ASSERT_FALSE(location.IsNull());
                for (int32_t pointId : Ids(location->ViewPoints())) {
                    links.push_back({pointId, locationId, ParentLocationId(&database, KVViewPoint::kClassId, pointId)});
                    ObjectRef<KVViewPoint> point = FindContent<KVViewPoint>(pointId, &database);
                    ASSERT_FALSE(point.IsNull());
                    for (int32_t viewId : Ids(point->Views())) {
                        links.push_back({viewId, pointId, ParentViewPointId(&database, KVView::kClassId, viewId)});
                    }
                }
            }
        }
        database.Close();
    });
    ASSERT_EQ(failed, 0);

    // At least the two nodes' locations and view points and three views.
    EXPECT_GE(links.size(), 2u + 2u + 3u);
    for (const Link& link : links) EXPECT_EQ(link.fFound, link.fParent) << "object " << link.fChild;
}

}  // namespace
