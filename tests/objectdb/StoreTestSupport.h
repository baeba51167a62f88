#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/SavedValue.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/classes/Location.h"
#include "objectdb/classes/SubclassIndex.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/indexes/FreeList.h"
#include "objectdb/indexes/Inode.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/objects/Persist.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/RegistrySnapshot.h"

// The game's application object, recording the notices it is sent.
class NoticeApp : public NeoApp {
public:
    void Notify(int32_t code) override { fNotices.push_back(code); }
    std::vector<int32_t> fNotices;
};

// The classes every store needs. An application object takes the whole
// registry with it when it goes, so a test that replaces one registers again.
inline void RegisterStoreClasses() {
    RegisterPersistClass();
    RegisterInodeClass();
    RegisterClassIndexClass();
    RegisterSubclassClass();
    RegisterFreeListClass();
    RegisterKeyIndexClasses();
    RegisterLocationClasses();
}

// A database with its own memory file system and the game's application
// object; the database classes are registered.
class StoreFixture : public testing::Test {
protected:
    StoreFixture() : fPreviousFiles(SetDatabaseFileSystem(&fFiles)) { RegisterStoreClasses(); }
    ~StoreFixture() override { SetDatabaseFileSystem(fPreviousFiles); }

    // A closing database named path (not opened).
    std::unique_ptr<CNeoObjectStore> NewStore(const char* path) {
        std::unique_ptr<CNeoObjectStore> store(CNeoObjectStore::NewDatabase());
        store->SetFileName(path);
        return store;
    }

    // A new empty database file at path, committed and closed.
    void MakeEmptyDatabase(const char* path) {
        std::unique_ptr<CNeoObjectStore> store = NewStore(path);
        ASSERT_EQ(store->Create(), 0);
        ASSERT_EQ(store->Open(kGenericRead | kGenericWrite, true), 0);
        store->Commit(false);
        store->Close(false);
    }

    std::vector<uint8_t> Bytes(const char* path) const {
        std::shared_ptr<MemoryFileData> data = fFiles.Find(path);
        return data != nullptr ? data->fBytes : std::vector<uint8_t>{};
    }

    RegistrySnapshot fSnapshot;
    SavedValue<int32_t> fBudget{&PersistentMemoryBudget};
    NoticeApp fApp;
    MemoryFileSystem fFiles;
    kestro::host::FileSystem* fPreviousFiles;
};

// Writes a stored object's record again at its place: its stored length
// must be exactly what it writes, since the database gives it that much file
// space.
inline void ExpectStoredLengthIsWhatItWrites(CNeoObjectStore& store, CNeoPersist& object) {
    CNeoStream* stream = store.GetStream();
    stream->SetMark(object.fMark);
    object.Write(stream, CNeoPersist::kObjectTag);
    EXPECT_EQ(stream->GetMark() - object.fMark, static_cast<uint32_t>(object.StoredLength(store.GetWriteFormat())));
}

// Big-endian writes into a file image.
inline void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}
inline void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes.at(at) = static_cast<uint8_t>(value >> 8);
    bytes.at(at + 1) = static_cast<uint8_t>(value);
}
inline uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | bytes.at(at + i);
    return value;
}

// The 256-byte header of an empty database of format 0x501: data version 5,
// no roots, two classes, next ID 256, database ID 0x12345678, the extension
// of format 0x501; bytes 50 to 255 zero.
inline std::vector<uint8_t> HeaderImage() {
    std::vector<uint8_t> bytes(256, 0);
    PutU32(bytes, 0, 5);
    PutU32(bytes, 12, 2);
    PutU32(bytes, 16, 256);
    PutU32(bytes, 20, 0x501);
    PutU16(bytes, 24, 4);
    PutU32(bytes, 26, 0x12345678);
    PutU16(bytes, 30, 256);
    bytes[32] = 0xFF;
    PutU16(bytes, 33, 6);
    PutU16(bytes, 35, 4);
    PutU16(bytes, 37, 4);
    PutU16(bytes, 39, 16);
    PutU32(bytes, 41, 1);
    bytes[45] = 0xFF;
    PutU32(bytes, 46, 1);
    return bytes;
}
