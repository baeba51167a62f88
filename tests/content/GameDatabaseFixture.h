#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/GameDatabase.h"
#include "core/SavedValue.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/lists/DatabaseClasses.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"
#include "tests/objectdb/OldLayoutApp.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/objectdb/StoreTestSupport.h"

// A described class with one number, at any class id: stands in for engine
// classes in tests of what holds and finds them.
template <int32_t Id>
class Marker : public DescribedPersist<Marker<Id>> {
public:
    static constexpr int32_t kClassId = Id;

    explicit Marker(int32_t value = 0) : fValue(value) {}

    static const RecordShape& Record() {
        static constexpr RecordDescription<Marker, 1> kRecord{{Long<&Marker::fValue>("fValue", 101)}};
        return kRecord;
    }
    static CNeoPersist* New() { return new Marker(); }

    int32_t fValue;
};

// The title's part in the content upgrade: the node list, stored from data
// version 2 on, and a number.
class TitleStandIn : public DescribedPersist<TitleStandIn> {
public:
    static constexpr int32_t kClassId = 39;

    TitleStandIn() : fNodes(this) {}

    static const RecordShape& Record() {
        static constexpr RecordDescription<TitleStandIn, 2> kRecord{
            {RefList<&TitleStandIn::fNodes>("fNodes", 101, 2), Long<&TitleStandIn::fNumber>("fNumber", 108)}};
        return kRecord;
    }
    static CNeoPersist* New() { return new TitleStandIn(); }

    ObjectRefList<CNeoPersist> fNodes;
    uint32_t fNumber = 0;
};

using NodeStandIn = Marker<40>;
using CursorStandIn = Marker<61>;
using ContentMarker = Marker<44>;
using StateMarker = Marker<70>;

template <class C>
void RegisterDescribed(const char* name) {
    new CNeoMetaClass(C::kClassId, 1, name, &C::New, nullptr, CNeoMetaClass::kNullTag);
    RegisterRecordShape(C::kClassId, &C::Record());
}

// A memory file system with the game's application object and the classes
// above registered. Files lie in C:\ of the memory file system.
class GameDatabaseFixture : public testing::Test {
protected:
    static constexpr const char* kContentPath = "C:\\Kestro.hdb";
    static constexpr const char* kStatePath = "C:\\Kestro.gam";

    GameDatabaseFixture() : fPreviousFiles(SetDatabaseFileSystem(&fFiles)) {
        fApp.emplace();
        RegisterClasses();
    }
    ~GameDatabaseFixture() override {
        fApp.reset();
        SetDatabaseFileSystem(fPreviousFiles);
    }

    static void RegisterClasses() {
        RegisterDatabaseClasses();
        RegisterDescribed<TitleStandIn>("TitleStandIn");
        RegisterDescribed<NodeStandIn>("NodeStandIn");
        RegisterDescribed<CursorStandIn>("CursorStandIn");
        RegisterDescribed<ContentMarker>("ContentMarker");
        RegisterDescribed<StateMarker>("StateMarker");
    }

    // Runs body under an application that writes data version dataVersion,
    // as an older build did; the game's application comes back afterwards.
    template <class Body>
    void AsOlderBuild(uint32_t dataVersion, Body&& body) {
        fApp.reset();
        {
            OldLayoutApp app(CNeoObjectStore::kCurrentFormatVersion, dataVersion);
            RegisterClasses();
            body();
        }
        fApp.emplace();
        RegisterClasses();
    }

    // The id of a new file's first object: a game store hands out ids from
    // there on.
    static constexpr int32_t kFirstID = GameStore::kFirstID;

    // A new database file at path holding the given objects (each adopted,
    // ids from kFirstID on), committed and closed.
    void MakeFile(const char* path, std::vector<CNeoPersist*> objects = {}) {
        GameStore store(path);
        ASSERT_EQ(store.Create(), 0);
        ASSERT_EQ(store.OpenOrCreate(kGenericRead | kGenericWrite), 0);
        for (CNeoPersist* object : objects) {
            ObjectRef<CNeoPersist> held(object, kAdoptRef);
            store.AddObject(object, 1, 0);
        }
        store.Commit(false);
        store.Close(false);
    }

    bool Exists(const char* path) const { return fFiles.Find(path) != nullptr; }
    std::vector<uint8_t> Bytes(const char* path) const {
        std::shared_ptr<MemoryFileData> data = fFiles.Find(path);
        return data != nullptr ? data->fBytes : std::vector<uint8_t>{};
    }
    // The data version in a file's header.
    uint32_t HeaderDataVersion(const char* path) const {
        const std::vector<uint8_t> bytes = Bytes(path);
        return bytes.size() >= 4 ? GetU32(bytes, 0) : 0;
    }

    RegistrySnapshot fSnapshot;
    SavedValue<int32_t> fBudget{&PersistentMemoryBudget};
    MemoryFileSystem fFiles;
    kestro::host::FileSystem* fPreviousFiles;
    std::optional<NeoApp> fApp;
};

// Content: cursors kFirstID (value 7) and kFirstID + 2 (value 9), marker
// kFirstID + 1 (value 8); saved state: marker kFirstID (value 20). Open, and
// the current game database.
class GameDatabaseLookupTest : public GameDatabaseFixture {
protected:
    void SetUp() override {
        MakeFile(kContentPath, {new CursorStandIn(7), new ContentMarker(8), new CursorStandIn(9)});
        MakeFile(kStatePath, {new StateMarker(20)});
        ASSERT_TRUE(fDatabase.Open(GameDatabase::kModeReadWrite));
        fDatabase.MakeCurrent();
    }

    GameDatabase fDatabase{Path(String(kContentPath))};
};
