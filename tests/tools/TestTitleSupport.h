#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/GameDatabase.h"
#include "core/Path.h"
#include "core/String.h"
#include "objectdb/base/FailureFrame.h"
#include "tools/kestro-db-src/DatabaseTool.h"
#include "tools/make-test-title-src/TestTitleFiles.h"

inline constexpr const char* kTestTitleDescription = KESTRO_SOURCE_DIR "/tools/test-title/test-title.ini";

// Writes the test title into folder and hands its database, open for reading
// and current, to use. The engine's classes must be registered.
inline void WithTestTitle(const std::filesystem::path& folder, const std::function<void(GameDatabase&)>& use) {
    std::string message;
    ASSERT_EQ(MakeTestTitle(kTestTitleDescription, folder, message), 0) << message;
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
