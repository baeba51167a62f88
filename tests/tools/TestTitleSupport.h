#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/GameDatabase.h"
#include "core/Path.h"
#include "core/String.h"
#include "objectdb/base/FailureFrame.h"
#include "tests/TempFolder.h"
#include "tools/kestro-db-src/DatabaseTool.h"
#include "tools/make-test-title-src/TestTitleFiles.h"

inline constexpr const char* kTestTitleDescription = KESTRO_SOURCE_DIR "/tools/test-title/test-title.ini";

// The test title as written once in the run (writing it runs ffmpeg for its
// media); null, with a failure, when it cannot be written. The engine's
// classes must be registered.
inline const std::filesystem::path* WrittenTestTitle() {
    static std::unique_ptr<TempFolder> written;
    if (written == nullptr) {
        auto folder = std::make_unique<TempFolder>("test-title");
        std::string message;
        if (MakeTestTitle(kTestTitleDescription, *folder / "title", message) != 0) {
            ADD_FAILURE() << message;
            return nullptr;
        }
        written = std::move(folder);
    }
    static const std::filesystem::path title = *written / "title";
    return &title;
}

// Puts the test title into folder and hands its database, open for reading
// and current, to use, its saved state from stateFile. The engine's classes
// must be registered.
inline void WithTestTitle(const std::filesystem::path& folder, const std::function<void(GameDatabase&)>& use,
                          const char* stateFile = kTestTitleStateFile) {
    const std::filesystem::path* const title = WrittenTestTitle();
    ASSERT_NE(title, nullptr);
    std::filesystem::create_directories(folder);
    std::filesystem::copy(*title, folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Another saved state (the saved game) opened in the template's place.
    if (std::string(stateFile) != kTestTitleStateFile) {
        std::filesystem::copy_file(folder / stateFile, folder / kTestTitleStateFile,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    HostDatabaseFolder mounted(folder);
    ASSERT_TRUE(mounted.Mounted());
    const int32_t failed = CNeoFailure::Try([&] {
        GameDatabase database(Path(String(HostDatabaseFolder::WindowsPath(kTestTitleContentFile).c_str())));
        database.MakeCurrent();
        ASSERT_TRUE(database.Open(GameDatabase::kModeRead));
        use(database);
        database.Close();
    });
    ASSERT_EQ(failed, 0);
}

// Every object of the class in database's store for it, in the store's order.
template <class T>
std::vector<ObjectRef<T>> AllOf(GameDatabase& database, int32_t classId = T::kClassId) {
    std::vector<ObjectRef<T>> objects;
    ObjectSelection found = SelectClass(classId, &database);
    for (CNeoPersist* next = found.NextObject(); next != nullptr; next = found.NextObject()) {
        objects.emplace_back(dynamic_cast<T*>(next), kAdoptRef);
    }
    return objects;
}

// The first of them, or null.
template <class T>
ObjectRef<T> FirstOf(GameDatabase& database, int32_t classId = T::kClassId) {
    ObjectSelection found = SelectClass(classId, &database);
    return ObjectRef<T>(dynamic_cast<T*>(found.NextObject()), kAdoptRef);
}
