/*
 * Checks how an icon's seven IDs are kept in its file record: their order and width, the record's
 * length under each format, and what happens when the stream or format is lacking or the record is
 * cut short. It also checks that setters mark the icon changed and that its file space is reserved
 * and freed. The fixture reads records back into a fresh icon with ReadAt, so the values compared
 * come from the file. An icon needs AddToFile before it is written, as that gives it the mark its
 * record goes to.
 */
#include "objectdb/objects/KVIcon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

#include "core/ObjectRef.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

// The icon classes proper belong to the content model; this one stands in for them.
class TestIcon : public KVIcon {
public:
    static constexpr int32_t kClass = 71;
    int32_t ClassId() const override { return kClass; }
};

// Varies only the data version and whether versions are stored; the other format settings stay the
// same, so a difference between records comes from these two alone.
CNeoFormat FormatOf(uint32_t dataVersion, bool versionsStored = true) {
    return CNeoFormat(dataVersion, CNeoObjectStore::kCurrentFormatVersion, versionsStored, true, true, true, 16, 6, 4,
                      4, 4);
}

// Each field gets a different value, so two fields swapped in the record show up. The name's four
// unlike bytes show the byte order, and -2 and 0x7FFFFFFF try a negative and the largest value.
void FillIds(KVIcon& icon) {
    icon.fNameId = 0x01020304;
    icon.fFirstAssetListId = 0x11;
    icon.fSecondAssetListId = 0x22;
    icon.fFirstCursorId = 0x33;
    icon.fSecondCursorId = 0x77;
    icon.fThirdAssetListId = -2;
    icon.fTriggerListId = 0x7FFFFFFF;
}

// The prefix of a new object written with versions: flags 0x03 bit-reversed, version 1.
const std::vector<uint8_t> kPrefix = {0xC0, 0x00, 0x00, 0x00, 0x00, 0x01};
// The six fields of FillIds in file order (101 to 106).
const std::vector<uint8_t> kSixFields = {0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x22,
                                         0x00, 0x00, 0x00, 0x33, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F, 0xFF, 0xFF, 0xFF};
// Kept apart from the other fields because it comes last in the record, after the trigger list,
// and is absent from version 3 records.
const std::vector<uint8_t> kSecondCursor = {0x00, 0x00, 0x00, 0x77};

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class KVIconTest : public testing::Test {
protected:
    ObjectRef<TestIcon> NewIcon() { return ObjectRef<TestIcon>(new TestIcon, kAdoptRef); }
    // An icon placed in the store, written and clean.
    ObjectRef<TestIcon> StoredIcon() {
        ObjectRef<TestIcon> icon = NewIcon();
        icon->AddToFile();
        icon->Commit(fStore.GetStream(), false, false, false);
        return icon;
    }
    // The two formats are set separately so that a test can read old records while writing new
    // ones, as the conversion test does.
    void UseFormats(const CNeoFormat* read, const CNeoFormat* write) {
        fStore.GetStream()->SetReadFormat(read);
        fStore.GetStream()->SetWriteFormat(write);
    }
    // secondCursor is put in the icon before the read, so the caller can tell a field that came
    // from the record from one the record lacks: 555 survives a version 3 read but is replaced by
    // 0x77 from version 4 on.
    ObjectRef<TestIcon> ReadAt(uint32_t mark, int32_t secondCursor) {
        ObjectRef<TestIcon> back = NewIcon();
        back->fMark = mark;
        back->fSecondCursorId = secondCursor;
        back->Read(fStore.GetStream(), CNeoPersist::kObjectTag);
        return back;
    }

    TestObjectStore fStore;
    CurrentDatabaseScope fScope{&fStore};
};

// --- Stored record ------------------------------------------------------------

struct RecordCase {
    const char* name;
    uint32_t dataVersion;
    std::vector<uint8_t> bytes;
    bool secondCursorStored;
};

// GoogleTest calls this to print a parameter, so a failure shows the case name instead of the raw
// bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class KVIconRecordTest : public KVIconTest, public testing::WithParamInterface<RecordCase> {};

TEST_P(KVIconRecordTest, WritesFieldsInTagOrderAndReadsThemBack) {
    const RecordCase& c = GetParam();
    ObjectRef<TestIcon> icon = NewIcon();
    FillIds(*icon.Get());
    icon->AddToFile();
    const CNeoFormat format = FormatOf(c.dataVersion);
    UseFormats(&format, &format);

    EXPECT_EQ(icon->StoredLength(&format), static_cast<int32_t>(c.bytes.size()));
    icon->Write(fStore.GetStream(), CNeoPersist::kObjectTag);
    // Nothing is written past the record.
    EXPECT_EQ(fStore.GetStream()->fMark, icon->fMark + c.bytes.size());
    EXPECT_EQ(fStore.FileBytes(icon->fMark, static_cast<uint32_t>(c.bytes.size())), c.bytes);

    ObjectRef<TestIcon> back = ReadAt(icon->fMark, 555);
    EXPECT_EQ(back->GetNameId(), 0x01020304);
    EXPECT_EQ(back->GetFirstAssetListId(), 0x11);
    EXPECT_EQ(back->GetSecondAssetListId(), 0x22);
    EXPECT_EQ(back->GetFirstCursorId(), 0x33);
    EXPECT_EQ(back->GetThirdAssetListId(), -2);
    EXPECT_EQ(back->GetTriggerListId(), 0x7FFFFFFF);
    // An older record has no cursor B; the icon keeps the one it had.
    EXPECT_EQ(back->GetSecondCursorId(), c.secondCursorStored ? 0x77 : 555);
    EXPECT_EQ(back->Dirty(), CNeoPersist::kClean);
}

INSTANTIATE_TEST_SUITE_P(
    DataVersions, KVIconRecordTest,
    testing::Values(RecordCase{"Version3HasSixFields", 3, Concat({kPrefix, kSixFields}), false},
                    RecordCase{"Version4AddsCursorB", 4, Concat({kPrefix, kSixFields, kSecondCursor}), true},
                    RecordCase{"Version5AddsCursorB", 5, Concat({kPrefix, kSixFields, kSecondCursor}), true}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

TEST_F(KVIconTest, ConvertingFromVersion3WritesAllSevenFields) {
    const CNeoFormat oldFormat = FormatOf(3);
    const CNeoFormat newFormat = FormatOf(5);
    ObjectRef<TestIcon> original = NewIcon();
    FillIds(*original.Get());
    original->AddToFile();
    // Only lends its place in the file, so the converted record does not overwrite the original.
    ObjectRef<TestIcon> target = NewIcon();
    target->AddToFile();
    UseFormats(&oldFormat, &oldFormat);
    fStore.WriteObject(original.Get());

    UseFormats(&oldFormat, &newFormat);
    ObjectRef<TestIcon> converted = ReadAt(original->fMark, 0);
    converted->fMark = target->fMark;
    fStore.WriteObject(converted.Get());
    // 34 is the six-byte prefix plus seven IDs of four bytes. The last four bytes are the 0 that
    // ReadAt preset, as the version 3 record had no second cursor.
    EXPECT_EQ(fStore.FileBytes(target->fMark, 34), Concat({kPrefix, kSixFields, {0, 0, 0, 0}}));

    UseFormats(&newFormat, &newFormat);
    // 99 would remain if the new record lacked the second cursor.
    ObjectRef<TestIcon> back = ReadAt(target->fMark, 99);
    EXPECT_EQ(back->GetTriggerListId(), 0x7FFFFFFF);
    EXPECT_EQ(back->GetSecondCursorId(), 0);
}

// With hasFormat false, StoredLength gets a null format, and the next two settings have no effect
// on the result.
struct LengthCase {
    const char* name;
    bool hasFormat;
    uint32_t dataVersion;
    bool versionsStored;
    int32_t length;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class KVIconLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(KVIconLengthTest, ReservesThePrefixAndTheFieldsOfTheFormat) {
    const LengthCase& c = GetParam();
    const CNeoFormat format = FormatOf(c.dataVersion, c.versionsStored);
    TestIcon icon;
    EXPECT_EQ(icon.StoredLength(c.hasFormat ? &format : nullptr), c.length);
}

// The prefix takes 6 bytes with versions and 2 without, and the fields take 24 bytes in version 3
// and 28 from version 4 on: 6 + 24 = 30, 2 + 24 = 26, 6 + 28 = 34 and 2 + 28 = 30. A null format
// gives the shortest length, 26.
INSTANTIATE_TEST_SUITE_P(Formats, KVIconLengthTest,
                         testing::Values(LengthCase{"NoFormat", false, 0, false, 26},
                                         LengthCase{"Version3", true, 3, true, 30},
                                         LengthCase{"Version3WithoutVersions", true, 3, false, 26},
                                         LengthCase{"Version4", true, 4, true, 34},
                                         LengthCase{"Version5", true, 5, true, 34},
                                         LengthCase{"Version5WithoutVersions", true, 5, false, 30}),
                         [](const testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

// A stream that records what reaches it and fails a read once its bytes run out.
class ShortStream : public CNeoStream {
public:
    uint32_t GetStreamKind() override { return NeoCode("shrt"); }
    void ReadBytes(void* buffer, uint32_t count, uint32_t /*tag*/) override {
        // The whole request is checked before a byte is copied, so a read that fails leaves fMark
        // where it was. With 26 bytes held and fMark at 22, four more still fit; at 26 the next
        // four do not.
        if (fMark + count > fBytes.size()) {
            CNeoFailure::Fail(CNeoFailure::kBadData);
            // Reached only if Fail returns; the caller then gets zeros rather than whatever the
            // buffer held.
            std::memset(buffer, 0, count);
            return;
        }
        for (uint32_t i = 0; i < count; ++i) static_cast<uint8_t*>(buffer)[i] = fBytes[fMark++];
    }
    void WriteBytes(const void* buffer, uint32_t count, uint32_t /*tag*/) override {
        const auto* in = static_cast<const uint8_t*>(buffer);
        // Written bytes go to the end whatever fMark is, and do not move it.
        fBytes.insert(fBytes.end(), in, in + count);
    }
    void ReadMark(uint32_t& mark, uint32_t tag) override { mark = ReadULong(tag); }
    void WriteMark(uint32_t mark, uint32_t tag) override { WriteULong(mark, tag); }

    std::vector<uint8_t> fBytes;
};

TEST(KVIconStreamTest, DoesNothingWithoutStreamOrFormat) {
    TestIcon icon;
    FillIds(icon);
    icon.Write(nullptr, CNeoPersist::kObjectTag);
    icon.Read(nullptr, CNeoPersist::kObjectTag);
    EXPECT_FALSE(icon.Commit(nullptr, true, false, false));

    // No format is set on this stream, so Write and Read must both leave it alone. A write would
    // grow the 64 bytes, and a read would move fMark or replace the IDs with 0xAB bytes.
    ShortStream stream;
    stream.fBytes.assign(64, 0xAB);
    icon.Write(&stream, CNeoPersist::kObjectTag);
    icon.Read(&stream, CNeoPersist::kObjectTag);
    EXPECT_EQ(stream.fBytes.size(), 64u);
    EXPECT_EQ(stream.fMark, 0u);
    EXPECT_EQ(icon.GetNameId(), 0x01020304);
    EXPECT_EQ(icon.GetSecondCursorId(), 0x77);
}

TEST(KVIconStreamTest, RecordCutShortFailsAndKeepsTheIds) {
    const CNeoFormat format = FormatOf(5);
    ShortStream stream;
    stream.SetReadFormat(&format);
    stream.fBytes.assign(6 + 20, 0x55);  // the prefix and five of the seven fields
    TestIcon icon;
    FillIds(icon);
    // Five fields are there to be read, but the failure after them must leave all seven IDs as
    // they were, so Read may not store a field in the icon until the last one is in.
    EXPECT_EQ(CNeoFailure::Try([&] { icon.Read(&stream, CNeoPersist::kObjectTag); }), CNeoFailure::kBadData);
    EXPECT_EQ(icon.GetNameId(), 0x01020304);
    EXPECT_EQ(icon.GetFirstAssetListId(), 0x11);
    EXPECT_EQ(icon.GetSecondAssetListId(), 0x22);
    EXPECT_EQ(icon.GetFirstCursorId(), 0x33);
    EXPECT_EQ(icon.GetSecondCursorId(), 0x77);
    EXPECT_EQ(icon.GetThirdAssetListId(), -2);
    EXPECT_EQ(icon.GetTriggerListId(), 0x7FFFFFFF);
}

// --- IDs and changes ----------------------------------------------------------

TEST(KVIconFieldsTest, NewIconHasNoIds) {
    TestIcon icon;
    EXPECT_EQ(icon.GetNameId(), 0);
    EXPECT_EQ(icon.GetFirstAssetListId(), 0);
    EXPECT_EQ(icon.GetSecondAssetListId(), 0);
    EXPECT_EQ(icon.GetThirdAssetListId(), 0);
    EXPECT_EQ(icon.GetFirstCursorId(), 0);
    EXPECT_EQ(icon.GetSecondCursorId(), 0);
    EXPECT_EQ(icon.GetTriggerListId(), 0);
}

// Pairs a setter with its getter so that one test body covers all seven IDs.
struct SetterCase {
    const char* name;
    std::function<void(KVIcon&, int32_t)> set;
    std::function<int32_t(const KVIcon&)> get;
};

void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name; }

class KVIconSetterTest : public KVIconTest, public testing::WithParamInterface<SetterCase> {};

TEST_P(KVIconSetterTest, StoresTheIdAndMarksTheIconChanged) {
    const SetterCase& c = GetParam();
    // Starts from a written, clean icon, so the move to kChanged and the one extra change counted
    // by the store come from the setter alone.
    ObjectRef<TestIcon> icon = StoredIcon();
    ASSERT_EQ(icon->Dirty(), CNeoPersist::kClean);
    const int32_t before = fStore.ChangedCount();

    c.set(*icon.Get(), 4242);
    EXPECT_EQ(c.get(*icon.Get()), 4242);
    EXPECT_EQ(icon->Dirty(), CNeoPersist::kChanged);
    EXPECT_EQ(fStore.ChangedCount(), before + 1);

    // The change is what the next commit writes.
    icon->Commit(fStore.GetStream(), false, false, false);
    EXPECT_EQ(icon->Dirty(), CNeoPersist::kClean);
    // ReadAt presets 0, so 4242 can only come from the file, for the second cursor too. The
    // temporary icon lives until the end of the whole expression, long enough for the getter.
    EXPECT_EQ(c.get(*ReadAt(icon->fMark, 0).Get()), 4242);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, KVIconSetterTest,
    testing::Values(SetterCase{"Name", [](KVIcon& i, int32_t v) { i.SetNameId(v); },
                               [](const KVIcon& i) { return i.GetNameId(); }},
                    SetterCase{"FirstAssetList", [](KVIcon& i, int32_t v) { i.SetFirstAssetListId(v); },
                               [](const KVIcon& i) { return i.GetFirstAssetListId(); }},
                    SetterCase{"SecondAssetList", [](KVIcon& i, int32_t v) { i.SetSecondAssetListId(v); },
                               [](const KVIcon& i) { return i.GetSecondAssetListId(); }},
                    SetterCase{"ThirdAssetList", [](KVIcon& i, int32_t v) { i.SetThirdAssetListId(v); },
                               [](const KVIcon& i) { return i.GetThirdAssetListId(); }},
                    SetterCase{"FirstCursor", [](KVIcon& i, int32_t v) { i.SetFirstCursorId(v); },
                               [](const KVIcon& i) { return i.GetFirstCursorId(); }},
                    SetterCase{"SecondCursor", [](KVIcon& i, int32_t v) { i.SetSecondCursorId(v); },
                               [](const KVIcon& i) { return i.GetSecondCursorId(); }},
                    SetterCase{"TriggerList", [](KVIcon& i, int32_t v) { i.SetTriggerListId(v); },
                               [](const KVIcon& i) { return i.GetTriggerListId(); }}),
    [](const testing::TestParamInfo<SetterCase>& info) { return info.param.name; });

TEST_F(KVIconTest, AddAndRemoveReserveAndFreeTheRecordSpace) {
    ObjectRef<TestIcon> icon = NewIcon();
    icon->AddToFile();
    ASSERT_NE(icon->fMark, 0u);
    ASSERT_FALSE(fStore.fAllocations.empty());
    // The 34-byte record of data version 5 takes five 8-byte units.
    EXPECT_EQ(fStore.fAllocations.back().fLength, 40);
    // Copied before the removal, so the check does not depend on what RemoveFromFile leaves in
    // fMark.
    const uint32_t mark = icon->fMark;
    icon->RemoveFromFile();
    ASSERT_FALSE(fStore.fFrees.empty());
    EXPECT_EQ(fStore.fFrees.back().fMark, mark);
    // The freed length has to be the rounded 40 that was reserved, not the 34 bytes of the record.
    EXPECT_EQ(fStore.fFrees.back().fLength, 40);
}

}  // namespace
