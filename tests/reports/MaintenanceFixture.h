#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "content/EngineClasses.h"
#include "content/GameDatabase.h"
#include "core/Path.h"
#include "core/String.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/lists/RecordFields.h"
#include "reports/ContentMaintenance.h"
#include "tests/TempFolder.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/reports/DanglingIds.h"
#include "tools/kestro-db-src/DatabaseTool.h"
#include "tools/make-test-title-src/TestTitleFiles.h"

// A title written from a description beside the tests into a temporary
// folder, open for reading and writing as the current game database, with
// the content maintenance installed. Nothing is committed: the folder goes
// with the test.
class MaintenanceFixture : public testing::Test {
protected:
    MaintenanceFixture() { EXPECT_TRUE(RegisterPersistentClasses()); }
    ~MaintenanceFixture() override {
        fDatabase.reset();
        fMounted.reset();
        for (const EngineClass& row : EngineClassTable()) RegisterRecordShape(row.fClassId, nullptr);
    }

    void Open(const char* description) {
        std::string message;
        // Only the databases are read: the title goes without media.
        const std::filesystem::path noMedia = fFolder.Path() / "no-media";
        std::filesystem::create_directories(noMedia);
        ASSERT_EQ(MakeTestTitle(std::filesystem::path(KESTRO_TESTS_DIR) / description, fFolder.Path(), message,
                                &noMedia),
                  0)
            << message;
        fMounted.emplace(fFolder.Path());
        ASSERT_TRUE(fMounted->Mounted());
        fDatabase = std::make_unique<GameDatabase>(
            Path(String(HostDatabaseFolder::WindowsPath(kTestTitleContentFile).c_str())));
        ASSERT_TRUE(fDatabase->Open(GameDatabase::kModeReadWrite));
        fDatabase->MakeCurrent();
    }

    GameDatabase* Db() { return fDatabase.get(); }

    template <class T>
    ObjectRef<T> Get(int32_t id) {
        ObjectRef<T> found = FindContent<T>(id, fDatabase.get());
        EXPECT_FALSE(found.IsNull()) << "no object " << id;
        return found;
    }
    template <class T>
    bool Stored(int32_t id) {
        return !FindContent<T>(id, fDatabase.get()).IsNull();
    }

    // Runs body inside the object database's failure frames.
    void Run(const std::function<void()>& body) { ASSERT_EQ(CNeoFailure::Try(body), 0); }

    // The stored count of each class after minus before; classes whose count
    // did not change are left out.
    static std::map<int32_t, int32_t> Changes(const std::map<int32_t, int32_t>& before,
                                              const std::map<int32_t, int32_t>& after) {
        std::map<int32_t, int32_t> changes;
        for (const auto& [classId, count] : after) changes[classId] += count;
        for (const auto& [classId, count] : before) changes[classId] -= count;
        std::erase_if(changes, [](const auto& entry) { return entry.second == 0; });
        return changes;
    }

    RegistrySnapshot fSnapshot;
    NeoApp fApplication;
    TempFolder fFolder{"reports"};
    std::optional<HostDatabaseFolder> fMounted;
    std::unique_ptr<GameDatabase> fDatabase;
    ContentMaintenanceScope fMaintenance;
};
