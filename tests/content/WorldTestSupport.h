#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/EngineClasses.h"
#include "content/GameDatabase.h"
#include "core/ObjectRef.h"
#include "core/Path.h"
#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/objects/PersistentMemory.h"
#include "tests/objectdb/OldLayoutApp.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/objectdb/StoreTestSupport.h"

// A content file in a memory file system, opened through a GameDatabase that
// is current, with every engine class registered.
class WorldFixture : public testing::Test {
protected:
    static constexpr const char* kContentPath = "C:\\Kestro.hdb";

    WorldFixture() : fPreviousFiles(SetDatabaseFileSystem(&fFiles)) {
        fApp.emplace();
        Register();
        MakeContentFile();
        Open();
    }
    ~WorldFixture() override {
        fDatabase.reset();
        fApp.reset();
        SetDatabaseFileSystem(fPreviousFiles);
    }

    static void Register() {
        RegisterStoreClasses();
        EXPECT_TRUE(RegisterPersistentClasses());
    }

    // A new content file holding what fill adds to its store (current while
    // fill runs), committed and closed; the database must be closed.
    template <class Fill>
    void WriteContentFile(Fill&& fill) {
        GameStore store(kContentPath);
        ASSERT_EQ(store.Create(), 0);
        ASSERT_EQ(store.OpenOrCreate(kGenericRead | kGenericWrite), 0);
        EXPECT_EQ(CNeoFailure::Try([&] {
                      CurrentDatabaseScope scope(&store);
                      fill(store);
                      store.Commit(false);
                  }),
                  0);
        store.Close(false);
    }

    void MakeContentFile() {
        WriteContentFile([](GameStore&) {});
    }

    // Closes the database and runs body while an application writing an older
    // layout is the one; the game's application comes back afterwards.
    template <class Body>
    void AsOlderBuild(uint32_t formatVersion, uint32_t dataVersion, Body&& body) {
        fDatabase.reset();
        fApp.reset();
        {
            OldLayoutApp app(formatVersion, dataVersion);
            Register();
            body();
        }
        fApp.emplace();
        Register();
    }

    // A GameDatabase on the content file, open for reading and writing, current.
    void Open() {
        fDatabase = std::make_unique<GameDatabase>(Path(String(kContentPath)));
        ASSERT_TRUE(fDatabase->OpenContent(GameDatabase::kModeReadWrite));
        fDatabase->MakeCurrent();
    }

    // Commits, closes and opens again: what is read afterwards comes from the
    // file.
    void Reopen() {
        fDatabase->CommitContent();
        fDatabase.reset();
        Open();
    }

    GameStore& Content() { return fDatabase->ContentStore(); }

    // Takes over object's count and adds it to the content store.
    template <class T>
    ObjectRef<T> Add(T* object) {
        ObjectRef<T> held(object, kAdoptRef);
        Content().AddObject(object, 1, 0);
        return held;
    }

    // The object of class T with id, read from the content store.
    template <class T>
    ObjectRef<T> Find(int32_t id) {
        return FindContent<T>(id, fDatabase.get());
    }

    std::vector<uint8_t> FileBytes() const {
        std::shared_ptr<MemoryFileData> data = fFiles.Find(kContentPath);
        return data != nullptr ? data->fBytes : std::vector<uint8_t>{};
    }

    // The stored bytes of the object of classId with id after the persistent
    // prefix (6 bytes in the current format), read from the file once the
    // database is closed; the database is open again afterwards.
    std::vector<uint8_t> StoredFields(int32_t classId, int32_t id, uint32_t prefix = 6) {
        uint32_t mark = 0;
        int32_t length = 0;
        {
            fDatabase->CommitContent();
            ObjectRef<CNeoPersist> object = FindContentObject(classId, id, fDatabase.get());
            EXPECT_FALSE(object.IsNull());
            if (object.IsNull()) return {};
            mark = object->fMark;
            length = object->StoredLength(Content().GetWriteFormat());
        }
        fDatabase.reset();
        std::vector<uint8_t> bytes = FileBytes();
        Open();
        if (mark == 0 || mark + static_cast<uint32_t>(length) > bytes.size()) {
            ADD_FAILURE() << "record not in the file";
            return {};
        }
        return std::vector<uint8_t>(bytes.begin() + mark + prefix, bytes.begin() + mark + length);
    }

    RegistrySnapshot fSnapshot;
    SavedValue<int32_t> fBudget{&PersistentMemoryBudget};
    MemoryFileSystem fFiles;
    kestro::host::FileSystem* fPreviousFiles;
    std::optional<NeoApp> fApp;
    std::unique_ptr<GameDatabase> fDatabase;
};

// Bytes from a hexadecimal text; spaces are ignored.
inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char ch : text) {
        if (ch != ' ') digits += ch;
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}
