// The content model's own pass over old titles lists their nodes as the
// maintenance's insertion at the end does.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/EngineClasses.h"
#include "content/GameDatabase.h"
#include "content/KVNode.h"
#include "content/KVTitle.h"
#include "core/Path.h"
#include "core/String.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/lists/RecordFields.h"
#include "objectdb/store/ObjectStore.h"
#include "reports/ViewHierarchy.h"
#include "tests/TempFolder.h"
#include "tests/objectdb/OldLayoutApp.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/reports/DanglingIds.h"
#include "tools/kestro-db-src/DatabaseTool.h"
#include "tools/make-test-title-src/TestTitleFiles.h"

namespace KESTRO_UNITY_ID {

constexpr int32_t kTitle = 300;
constexpr uint32_t kNodelessTitles = 1;

class TitleUpgradeTest : public testing::Test {
protected:
    ~TitleUpgradeTest() override {
        Close();
        fApp.reset();
        for (const EngineClass& row : EngineClassTable()) RegisterRecordShape(row.fClassId, nullptr);
    }

    // Writes nodes.ini into its own folder as a build writing dataVersion
    // did, and opens it in mode as the current database.
    void Open(uint32_t dataVersion, int mode) {
        Close();
        const std::filesystem::path folder = fFolder.Path() / std::to_string(dataVersion);
        std::filesystem::create_directories(folder);
        fApp.reset();
        {
            OldLayoutApp writer(CNeoObjectStore::kCurrentFormatVersion, dataVersion);
            ASSERT_TRUE(RegisterPersistentClasses());
            std::string message;
            // Only the databases are read: the title goes without media.
            const std::filesystem::path noMedia = fFolder.Path() / "no-media";
            std::filesystem::create_directories(noMedia);
            ASSERT_EQ(MakeTestTitle(std::filesystem::path(KESTRO_TESTS_DIR) / "nodes.ini", folder, message, &noMedia),
                      0)
                << message;
        }
        fApp.emplace();
        ASSERT_TRUE(RegisterPersistentClasses());
        fMounted.emplace(folder);
        ASSERT_TRUE(fMounted->Mounted());
        fDatabase = std::make_unique<GameDatabase>(
            Path(String(HostDatabaseFolder::WindowsPath(kTestTitleContentFile).c_str())));
        ASSERT_TRUE(fDatabase->Open(mode));
        fDatabase->MakeCurrent();
    }
    void Close() {
        fDatabase.reset();
        fMounted.reset();
    }

    std::vector<int32_t> TitleNodes() {
        ObjectRef<KVTitle> title = FindContent<KVTitle>(kTitle, fDatabase.get());
        EXPECT_FALSE(title.IsNull());
        std::vector<int32_t> ids;
        if (!title.IsNull()) title->Nodes().CollectIds(ids);
        return ids;
    }

    RegistrySnapshot fSnapshot;
    std::optional<NeoApp> fApp{std::in_place};
    TempFolder fFolder{"reports-upgrade"};
    std::optional<HostDatabaseFolder> fMounted;
    std::unique_ptr<GameDatabase> fDatabase;
};

// Opening the old title, read only as the game opens its content, appends
// the nodes the title does not list, in store order, each once; a current title given the same nodes through
// InsertNodeInTitle at -1 lists the same ids in the same order. Neither
// leaves an id that names no object.
TEST_F(TitleUpgradeTest, ListsTheNodesAsInsertingAtTheEndDoes) {
    Open(kNodelessTitles, GameDatabase::kModeRead);
    ASSERT_EQ(fDatabase->ContentStore().DataVersion(), kNodelessTitles);
    const std::vector<int32_t> upgraded = TitleNodes();
    EXPECT_EQ(upgraded, (std::vector<int32_t>{301, 302, 303}));
    ASSERT_EQ(CNeoFailure::Try([&] { fDatabase->UpgradeContent(); }), 0);
    EXPECT_EQ(TitleNodes(), upgraded) << "a second pass lists none twice";
    EXPECT_TRUE(FindDanglingIds(*fDatabase).empty());

    Open(GameDatabase::kCurrentDataVersion, GameDatabase::kModeReadWrite);
    ASSERT_EQ(TitleNodes(), std::vector<int32_t>{301});
    ASSERT_EQ(CNeoFailure::Try([&] {
                  ObjectRef<KVTitle> title = FindContent<KVTitle>(kTitle, fDatabase.get());
                  ObjectSelection nodes = SelectClass(KVNode::kClassId, fDatabase.get());
                  for (CNeoPersist* next = nodes.NextObject(); next != nullptr; next = nodes.NextObject()) {
                      ObjectRef<CNeoPersist> held(next, kAdoptRef);
                      auto* node = dynamic_cast<KVNode*>(next);
                      if (node == nullptr || node->fID == 301) continue;
                      EXPECT_TRUE(InsertNodeInTitle(fDatabase.get(), node, title.Get(), -1));
                  }
              }),
              0);
    EXPECT_EQ(TitleNodes(), upgraded);
    EXPECT_TRUE(FindDanglingIds(*fDatabase).empty());
}

}  // namespace
