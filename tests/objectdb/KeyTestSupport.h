#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/SavedValue.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/classes/ClassIterator.h"
#include "objectdb/classes/ClassSearch.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/indexes/Select.h"
#include "tests/objectdb/StoreTestSupport.h"

namespace keytest {

// (key, ID) of every entry of a long or unsigned-long index tree, leaf by leaf.
template <typename Key>
std::vector<std::pair<Key, int32_t>> ScalarIndexEntries(CNeoIndexNode* root) {
    std::vector<std::pair<Key, int32_t>> entries;
    for (CNeoIndexNode* leaf = root->FirstLeaf(); leaf != nullptr; leaf = leaf->NextLeaf()) {
        auto* node = static_cast<CNeoScalarIndex<Key>*>(leaf);
        for (int16_t i = 0; i < node->Count(); ++i) entries.emplace_back(node->fEntries[i].fKey, node->fEntries[i].fID);
        if (leaf->Root()) break;
    }
    return entries;
}

constexpr uint32_t kValueTag = NeoCode("valu");

// Classes of the test hierarchy: A has subclasses B and C (entered in that
// order), B has D.
constexpr int32_t kA = 70;
constexpr int32_t kB = 71;
constexpr int32_t kC = 72;
constexpr int32_t kD = 73;

// A stored object with one optional signed 32-bit attribute "valu", stored
// after the persistent prefix as a presence byte and the value.
class ValueItem : public CNeoPersist {
public:
    ValueItem() = default;
    explicit ValueItem(int32_t value) : fValue(value), fHasValue(true) {}

    int32_t StoredLength(const CNeoFormat* format) override { return CNeoPersist::StoredLength(format) + 5; }
    bool GetAttribute(uint32_t tag, uint32_t type, void* value) override {
        if (tag != kValueTag) return CNeoPersist::GetAttribute(tag, type, value);
        if (!fHasValue) return false;
        ConvertValue(&fValue, kValueLong, value, type);
        return true;
    }
    void Read(CNeoStream* stream, uint32_t tag) override {
        CNeoPersist::Read(stream, tag);
        fHasValue = stream->ReadBoolean(kNeoNullTag);
        fValue = stream->ReadLong(kNeoNullTag);
    }
    void Write(CNeoStream* stream, uint32_t tag) override {
        CNeoPersist::Write(stream, tag);
        stream->WriteBoolean(fHasValue, kNeoNullTag);
        stream->WriteLong(fValue, kNeoNullTag);
    }
    void CopyFrom(CNeoPersist* other) override {
        CNeoPersist::CopyFrom(other);
        if (auto* item = dynamic_cast<ValueItem*>(other)) {
            fValue = item->fValue;
            fHasValue = item->fHasValue;
        }
    }

    int32_t fValue = 0;
    bool fHasValue = false;
};

template <int32_t kId>
class Item : public ValueItem {
public:
    static constexpr int32_t kClassId = kId;

    Item() = default;
    explicit Item(int32_t value) : ValueItem(value) {}
    static CNeoPersist* New() { return new Item(); }

    int32_t ClassId() const override { return kId; }
};

// The value of an item of any of the classes.
inline int32_t ValueOf(CNeoPersist* object) { return static_cast<ValueItem*>(object)->fValue; }

using ItemA = Item<kA>;
using ItemB = Item<kB>;
using ItemC = Item<kC>;
using ItemD = Item<kD>;

// Registers A (child of class 1), B and C (children of A) and D (child of B).
// With longIndex, A declares a long index on "valu" that B, C and D inherit.
inline void RegisterItems(bool longIndex) {
    new CNeoMetaClass(kA, 1, "ItemA", &ItemA::New, nullptr, kNeoNullTag);
    new CNeoMetaClass(kB, kA, "ItemB", &ItemB::New, nullptr, kNeoNullTag);
    new CNeoMetaClass(kC, kA, "ItemC", &ItemC::New, nullptr, kNeoNullTag);
    new CNeoMetaClass(kD, kB, "ItemD", &ItemD::New, nullptr, kNeoNullTag);
    if (longIndex) CNeoMetaClass::FromClassId(kA)->AddIndex(CNeoLongIndex::kClassId, kValueTag, kA, true);
}

// An open database in a memory file, with the item classes registered.
class ItemStoreFixture : public StoreFixture {
protected:
    void OpenStore(bool longIndex) {
        RegisterItems(longIndex);
        fStore = NewStore("C:\\items.db");
        ASSERT_EQ(fStore->Create(), 0);
        ASSERT_EQ(fStore->Open(kGenericRead | kGenericWrite, true), 0);
    }
    void TearDown() override {
        if (fStore != nullptr) fStore->Close(false);
        fStore.reset();
    }

    // Adds an object made by the caller; the database holds it from then on.
    template <class T>
    T* Add(int32_t value) {
        auto* item = new T(value);
        fStore->AddObject(item, 1, 0);
        item->ReleaseRef();
        return item;
    }
    // Classes and IDs of the objects an iterator hands out from where it
    // stands (its current object first), in order.
    static std::vector<std::pair<int32_t, int32_t>> Walk(CNeoCursor* cursor) {
        std::vector<std::pair<int32_t, int32_t>> seen;
        CNeoPersist* object = cursor->CurrentObject();
        for (int n = 0; n < 1000 && object != nullptr; ++n) {
            seen.emplace_back(object->ClassId(), object->fID);
            object = cursor->NextObject();
        }
        return seen;
    }

    std::unique_ptr<CNeoObjectStore> fStore;
};

// Collects what a search finds, holding the references it is given.
class CollectedObjects : public FoundObjectList {
public:
    ~CollectedObjects() override {
        for (CNeoPersist* object : fObjects) object->ReleaseRef();
    }
    void AppendObject(CNeoPersist* object) override { fObjects.push_back(object); }
    std::vector<int32_t> IDs() const {
        std::vector<int32_t> ids;
        for (CNeoPersist* object : fObjects) ids.push_back(object->fID);
        return ids;
    }

    std::vector<CNeoPersist*> fObjects;
};

}  // namespace keytest
