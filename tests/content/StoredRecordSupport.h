#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/EngineClasses.h"
#include "core/ObjectRef.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/StoreTestSupport.h"

// Bytes as spaced hex ("0000000C 01 2B"); ".." in an expectation matches any byte.
inline std::string HexOf(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

// Whether bytes match pattern, whose spaces are ignored and whose ".." take any byte.
inline bool MatchesHex(const std::vector<uint8_t>& bytes, std::string pattern) {
    std::erase(pattern, ' ');
    const std::string actual = HexOf(bytes);
    if (actual.size() != pattern.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '.' && pattern[i] != actual[i]) return false;
    }
    return true;
}

// A memory file system with the engine classes registered, storing single
// objects in the current layout and reading them back.
class StoredRecordFixture : public StoreFixture {
public:
    // Under format 0x501: two flag bytes and the object version.
    static constexpr size_t kPrefixLength = 6;

    StoredRecordFixture() { EXPECT_TRUE(RegisterPersistentClasses()); }

    struct Stored {
        std::vector<uint8_t> fFile;
        uint32_t fMark = 0;
        int32_t fLength = 0;
        int32_t fId = 0;
        int32_t fClassId = 0;

        // The record's bytes after the persistent prefix.
        std::vector<uint8_t> Fields() const {
            if (fMark == 0 || fMark + static_cast<uint32_t>(fLength) > fFile.size()) return {};
            return {fFile.begin() + fMark + kPrefixLength, fFile.begin() + fMark + fLength};
        }
        // count bytes of the file from position at (a blob's or a text's block).
        std::vector<uint8_t> At(uint32_t at, uint32_t count) const {
            if (at + count > fFile.size()) return {};
            return {fFile.begin() + at, fFile.begin() + at + count};
        }
    };

    // Adds a new C to a new database at path, lets fill change it once it is
    // stored, commits, hands it to committed and closes.
    template <class C>
    Stored Store(const std::function<void(C&)>& fill, const char* path = "C:\\record.hdb",
                 const std::function<void(C&)>& committed = {}) {
        Stored stored;
        MakeEmptyDatabase(path);
        std::unique_ptr<CNeoObjectStore> store = NewStore(path);
        EXPECT_EQ(store->Open(kGenericRead | kGenericWrite, false), 0);
        {
            CurrentDatabaseScope scope(store.get());
            EXPECT_EQ(CNeoFailure::Try([&] {
                          ObjectRef<C> object(new C(), kAdoptRef);
                          store->AddObject(object.Get(), 0, 0);
                          fill(*object.Get());
                          store->Commit(false);
                          stored.fMark = object->fMark;
                          stored.fLength = object->StoredLength(store->GetWriteFormat());
                          stored.fId = object->fID;
                          stored.fClassId = C::kClassId;
                          if (committed) committed(*object.Get());
                      }),
                      0);
        }
        store->Close(false);
        stored.fFile = Bytes(path);
        return stored;
    }

    // Opens path for reading and hands check the stored C with id.
    template <class C>
    void Reread(int32_t id, const std::function<void(C&)>& check, const char* path = "C:\\record.hdb") {
        std::unique_ptr<CNeoObjectStore> store = NewStore(path);
        ASSERT_EQ(store->Open(kGenericRead, false), 0);
        {
            CurrentDatabaseScope scope(store.get());
            EXPECT_EQ(CNeoFailure::Try([&] {
                          CNeoIDKey key(id);
                          ObjectRef<CNeoPersist> found(
                              store->FindObject(C::kClassId, &key, false, nullptr, nullptr, -1), kAdoptRef);
                          auto* object = dynamic_cast<C*>(found.Get());
                          ASSERT_NE(object, nullptr);
                          check(*object);
                      }),
                      0);
        }
        store->Close(false);
    }
};

// An object that passes for a stored one (it has a file position) and is
// clean, so that marking it changed shows; a file position without a
// database changes no count.
template <class C>
class PosingAsStored {
public:
    PosingAsStored() {
        fObject->fMark = 8;
        fObject->SetDirty(CNeoPersist::kClean);
    }
    ~PosingAsStored() { fObject->fMark = 0; }
    C& operator*() { return *fObject.Get(); }
    C* operator->() { return fObject.Get(); }
    bool Marked() const { return fObject->Dirty() == CNeoPersist::kChanged; }

private:
    ObjectRef<C> fObject{new C(), kAdoptRef};
};
