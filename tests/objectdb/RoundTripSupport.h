#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "objectdb/base/MetaClass.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/Stream.h"
#include "objectdb/objects/Persist.h"
#include "tests/objectdb/FileCheckSupport.h"

// Stored classes for the whole-database tests: class 60 with ten subclasses
// (61-70) and ten further classes (71-80), all children of class 1. Each
// object stores one signed 32-bit value, "valu", which class 60 and its
// subclasses share a long index on.
namespace roundtrip {

constexpr int32_t kBase = 60;
constexpr int32_t kFirstSub = 61;
constexpr int32_t kSubCount = 10;
constexpr int32_t kFirstOther = 71;
constexpr int32_t kOtherCount = 10;
constexpr uint32_t kValueTag = NeoCode("valu");
constexpr uint32_t kReadWrite = 0xC0000000;  // GENERIC_READ | GENERIC_WRITE
constexpr uint32_t kReadOnly = 0x80000000;

class Item : public CNeoPersist {
public:
    explicit Item(int32_t classId, int32_t value = 0) : fClass(classId), fValue(value) {}

    int32_t ClassId() const override { return fClass; }
    int32_t StoredLength(const CNeoFormat* format) override { return CNeoPersist::StoredLength(format) + 4; }
    void Read(CNeoStream* stream, uint32_t tag) override {
        CNeoPersist::Read(stream, tag);
        fValue = stream->ReadLong(kNeoNullTag);
    }
    void Write(CNeoStream* stream, uint32_t tag) override {
        CNeoPersist::Write(stream, tag);
        stream->WriteLong(fValue, kNeoNullTag);
    }
    bool GetAttribute(uint32_t tag, uint32_t type, void* value) override {
        if (tag != kValueTag) return CNeoPersist::GetAttribute(tag, type, value);
        ConvertValue(&fValue, kValueLong, value, type);
        return true;
    }

    int32_t fClass;
    int32_t fValue;
};

template <int32_t kId>
CNeoPersist* MakeItem() {
    return new Item(kId);
}

template <int32_t... kIds>
void RegisterEach(std::integer_sequence<int32_t, kIds...>) {
    (new CNeoMetaClass(kBase + 1 + kIds, kBase + 1 + kIds <= kBase + kSubCount ? kBase : 1, "Item",
                       &MakeItem<kBase + 1 + kIds>, nullptr, kNeoNullTag),
     ...);
}

// Registers the classes (again); run inside a RegistrySnapshot.
inline void RegisterItems() {
    new CNeoMetaClass(kBase, 1, "Item", &MakeItem<kBase>, nullptr, kNeoNullTag);
    RegisterEach(std::make_integer_sequence<int32_t, kSubCount + kOtherCount>());
    CNeoMetaClass::FromClassId(kBase)->AddIndex(-7, kValueTag, kBase, true);
}

// The records of the item classes: the prefix and the value.
inline std::optional<DatabaseCheck::RecordLayout> Layout(int32_t classId, const DatabaseCheckHeader& header) {
    if (classId >= kBase && classId < kFirstOther + kOtherCount)
        return DatabaseCheck::RecordLayout{header.fVersionsStored ? 10u : 6u, {}, {}, {}};
    return DatabaseCheck::RegistryLayout(classId, header);
}

// Runs the check over a file's bytes; the violations as one text.
inline CheckResult CheckBytes(const std::vector<uint8_t>& bytes) { return CheckFileBytes(bytes, &Layout); }

}  // namespace roundtrip
