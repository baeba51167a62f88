#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/classes/Location.h"
#include "objectdb/file/Stream.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/objects/Persist.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/StoreTestSupport.h"

// A small stored class: one 32-bit value after the persistent record.
class Thing : public CNeoPersist {
public:
    static constexpr int32_t kClassId = 70;

    explicit Thing(int32_t value = 0) : fValue(value) {}

    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override { return CNeoPersist::StoredLength(format) + 4; }
    void Read(CNeoStream* stream, uint32_t tag) override {
        CNeoPersist::Read(stream, tag);
        fValue = stream->ReadLong(kNeoNullTag);
    }
    void Write(CNeoStream* stream, uint32_t tag) override {
        CNeoPersist::Write(stream, tag);
        stream->WriteLong(fValue, kNeoNullTag);
    }
    void CopyFrom(CNeoPersist* other) override {
        CNeoPersist::CopyFrom(other);
        if (auto* thing = dynamic_cast<Thing*>(other); thing != nullptr) fValue = thing->fValue;
    }

    int32_t fValue;
};

// A subclass of Thing.
class SubThing : public Thing {
public:
    static constexpr int32_t kClassId = 71;
    explicit SubThing(int32_t value = 0) : Thing(value) {}
    int32_t ClassId() const override { return kClassId; }
};

inline void RegisterThingClasses() {
    new CNeoMetaClass(Thing::kClassId, CNeoPersist::kClassId, "Thing", []() -> CNeoPersist* { return new Thing(); },
                      nullptr, CNeoMetaClass::kNullTag);
    new CNeoMetaClass(SubThing::kClassId, Thing::kClassId, "SubThing",
                      []() -> CNeoPersist* { return new SubThing(); }, nullptr, CNeoMetaClass::kNullTag);
}

// Databases in a memory file system, with the stored test classes registered.
class ObjectsFixture : public StoreFixture {
protected:
    static constexpr uint32_t kReadWrite = kGenericRead | kGenericWrite;

    ObjectsFixture() { RegisterThingClasses(); }

    // An empty database file at path whose database ID is id, closed.
    void MakeDatabase(const char* path, uint32_t id) {
        std::unique_ptr<CNeoObjectStore> store = NewStore(path);
        ASSERT_EQ(store->Create(), 0);
        ASSERT_EQ(store->Open(kReadWrite, true), 0);
        store->fDatabaseID = id;
        store->fHeaderChanged = 1;
        store->Commit(false);
        store->Close(false);
    }

    // A new empty database at path with database ID id, open for writing.
    std::unique_ptr<CNeoObjectStore> OpenDatabase(const char* path, uint32_t id) {
        MakeDatabase(path, id);
        std::unique_ptr<CNeoObjectStore> store = NewStore(path);
        EXPECT_EQ(store->Open(kReadWrite, false), 0);
        return store;
    }

    // Adds a new Thing (or SubThing) with value to store; the store keeps it.
    template <class T = Thing>
    T* Add(CNeoObjectStore* store, int32_t value, int32_t id = 0) {
        ObjectRef<CNeoPersist> object(new T(value), kAdoptRef);
        object->fID = id;
        store->AddObject(object.Get(), 0, 0);
        return static_cast<T*>(object.Get());
    }

    // The object of classId with id in store, counted (the ref releases it).
    ObjectRef<CNeoPersist> Find(CNeoObjectStore* store, int32_t classId, int32_t id, bool deep = false) {
        CNeoIDKey key(id);
        return ObjectRef<CNeoPersist>(store->FindObject(classId, &key, deep, nullptr, nullptr, -1), kAdoptRef);
    }

    // A file location named path, counted for the caller.
    static ObjectRef<CNeoFileLocation> Location(const char* path, uint16_t closeMode = 3) {
        ObjectRef<CNeoFileLocation> location(new CNeoFileLocation(0, closeMode), kAdoptRef);
        location->SetName(path);
        return location;
    }

    // Whether database is in the ring of databases.
    static bool InRing(CNeoObjectStore* database) {
        PurgeableDatabase* head = PurgeableDatabase::RingHead();
        PurgeableDatabase* each = head;
        while (each != nullptr) {
            if (each->AsDatabase() == database) return true;
            each = each->RingNext();
            if (each == head) break;
        }
        return false;
    }
};
