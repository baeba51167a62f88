/*
 * Checks that a persistent object keeps its change state, stored bytes, attributes and file space
 * in step with the database that holds it. Small CNeoPersist subclasses run against a
 * TestObjectStore whose lists of allocations, frees, searches and index calls show what an object
 * asked of it. An object without a holder finds its database through the CurrentDatabaseScope, so
 * a scope has to be open before such an object is placed, written or removed. Tests start either
 * from a loose object, whose mark is 0, or from one that AddToFile has placed and Commit has
 * written, which leaves it clean and the store's change count back where it was. Tables of cases
 * drive the state transitions, record layouts, attribute conversions and commit rules.
 */
#include "objectdb/objects/Persist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/ObjectRef.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/objects/PersistentMemory.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

using Extent = TestObjectStore::Extent;

// Adds no stored fields, so with the fixture's format a record is the base's 6 bytes: two flag
// bytes and a four-byte version. That takes one 8-byte unit of file space, which is why the tests
// below see extents of 8 and marks 8 apart.
class Record : public CNeoPersist {
public:
    static constexpr int32_t kClass = 90;
    int32_t ClassId() const override { return kClass; }
    // The new object starts with one reference, which passes to the caller; callers take it over
    // with kAdoptRef.
    static CNeoPersist* Make() { return new Record; }
};

// A record whose own fields take 4 bytes, or 16 when marks are wider than 4.
class WideRecord : public Record {
public:
    // With 4-byte marks the length is 6 + 4 = 10, rounded up to two units (16 bytes); with wider
    // marks it is 6 + 16 = 22, three units (24). The two lengths must fall in different unit
    // counts for the resize test to force a move. A null format counts as narrow.
    int32_t StoredLength(const CNeoFormat* format) override {
        return CNeoPersist::StoredLength(format) + (format != nullptr && format->fMarkSize > 4 ? 16 : 4);
    }
    // Makes sizeof(WideRecord) larger than sizeof(Record), so the memory test can tell a charge
    // for the real object from one for its base. It takes no part in the stored length.
    char fPadding[40] = {};
};

// A record whose own fields take 2 more bytes from format 0x501 on.
class GrowingRecord : public Record {
public:
    // Grows from 6 to 8 bytes, which still fits one 8-byte unit: the layout changes while the
    // space needed does not.
    int32_t StoredLength(const CNeoFormat* format) override {
        return CNeoPersist::StoredLength(format) + (format != nullptr && format->fFormatVersion >= 0x501 ? 2 : 0);
    }
};

// A holder that belongs to another database.
class ForeignHolder : public CNeoPersist {
public:
    explicit ForeignHolder(CNeoObjectStore* database) : fDatabase(database) {}
    // Answers the pointer given at construction, whatever database is current. The database is not
    // owned and must outlive the calls.
    CNeoObjectStore* Database() override { return fDatabase; }
    CNeoObjectStore* fDatabase;
};

// The scope is declared after the store, so the store exists before it becomes the current
// database and is still there when the scope ends.
class PersistTest : public testing::Test {
protected:
    ObjectRef<Record> NewRecord() { return ObjectRef<Record>(new Record, kAdoptRef); }
    // A record placed in the store and written, clean.
    ObjectRef<Record> StoredRecord() {
        // AddToFile makes the object new and raises the change count; the commit writes it and
        // takes the count down again. Tests can therefore expect Changed() to start from 0. In a
        // fresh store the first record lands at 256 and the next at 264.
        ObjectRef<Record> record = NewRecord();
        record->AddToFile();
        record->Commit(fStore.GetStream(), false, false, false);
        return record;
    }
    // Number of objects the store believes have unwritten changes. ApplyStateEvent moves it along
    // with the object's state, so the two must agree.
    int32_t Changed() const { return fStore.ChangedCount(); }

    TestObjectStore fStore;
    CurrentDatabaseScope fScope{&fStore};
};

// --- Change-state table -------------------------------------------------------

struct StateCase {
    const char* name;
    // Stands for a nonzero mark; the same event has different results with and without a position.
    bool stored;
    // States 0 to 3 are clean, new, changed and removed; events 0 to 3 are revert, placed,
    // modified and removed, as the case names spell them.
    uint8_t state;
    int event;
    // Expected movement of the store's change count: 1 when an object starts to have unwritten
    // changes, -1 when it stops, 0 otherwise.
    int delta;
    uint8_t after;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class ChangeStateTest : public PersistTest, public testing::WithParamInterface<StateCase> {};

TEST_P(ChangeStateTest, EventMovesStateAndCount) {
    const StateCase& c = GetParam();
    ObjectRef<Record> record = NewRecord();
    // Mark and state are set by hand rather than through AddToFile, so no event runs before the
    // one under test. 512 serves as a nonzero position; no space is reserved there.
    record->fMark = c.stored ? 512 : 0;
    record->SetDirty(c.state);
    // Starting at 10 lets a delta of -1 show as 9 instead of taking the count below zero.
    fStore.fChangedCount = 10;
    record->ApplyStateEvent(c.event);
    EXPECT_EQ(record->Dirty(), c.after);
    EXPECT_EQ(Changed(), 10 + c.delta);
}

// For a stored object, new and changed are the counted states: clean to changed adds one, new to
// removed takes one off, and a new object that is modified stays new and is not counted twice.
// Removed is final while a position remains. Without a position just the placed event acts: it
// turns clean or changed into new, but removed into changed, each time adding one, and leaves new
// as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeStateTest,
    testing::Values(StateCase{"Stored_Clean_Revert", true, 0, 0, 0, 0}, StateCase{"Stored_Clean_Placed", true, 0, 1, 0, 0},
                    StateCase{"Stored_Clean_Modified", true, 0, 2, 1, 2},
                    StateCase{"Stored_Clean_Removed", true, 0, 3, 0, 3}, StateCase{"Stored_New_Revert", true, 1, 0, -1, 0},
                    StateCase{"Stored_New_Placed", true, 1, 1, 0, 1}, StateCase{"Stored_New_Modified", true, 1, 2, 0, 1},
                    StateCase{"Stored_New_Removed", true, 1, 3, -1, 3},
                    StateCase{"Stored_Changed_Revert", true, 2, 0, -1, 0},
                    StateCase{"Stored_Changed_Placed", true, 2, 1, 0, 2},
                    StateCase{"Stored_Changed_Modified", true, 2, 2, 0, 2},
                    StateCase{"Stored_Changed_Removed", true, 2, 3, -1, 3},
                    StateCase{"Stored_Removed_Revert", true, 3, 0, 0, 3},
                    StateCase{"Stored_Removed_Placed", true, 3, 1, 0, 3},
                    StateCase{"Stored_Removed_Modified", true, 3, 2, 0, 3},
                    StateCase{"Stored_Removed_Removed", true, 3, 3, 0, 3},
                    StateCase{"NotStored_Clean_RevertIgnored", false, 0, 0, 0, 0},
                    StateCase{"NotStored_Clean_Placed", false, 0, 1, 1, 1},
                    StateCase{"NotStored_Clean_ModifiedIgnored", false, 0, 2, 0, 0},
                    StateCase{"NotStored_Clean_Removed", false, 0, 3, 0, 0},
                    StateCase{"NotStored_New_Placed", false, 1, 1, 0, 1},
                    StateCase{"NotStored_New_Removed", false, 1, 3, 0, 1},
                    StateCase{"NotStored_Changed_RevertIgnored", false, 2, 0, 0, 2},
                    StateCase{"NotStored_Changed_Placed", false, 2, 1, 1, 1},
                    StateCase{"NotStored_Changed_ModifiedIgnored", false, 2, 2, 0, 2},
                    StateCase{"NotStored_Changed_Removed", false, 2, 3, 0, 2},
                    StateCase{"NotStored_Removed_Placed", false, 3, 1, 1, 2},
                    StateCase{"NotStored_Removed_Removed", false, 3, 3, 0, 3}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(PersistTest, TemporaryFlagChangeIsAModificationOfAStoredObject) {
    ObjectRef<Record> stored = StoredRecord();
    // The flag is already false, so setting it again is no modification and the count stays 0.
    stored->SetTemporary(false);
    EXPECT_EQ(Changed(), 0);
    stored->SetTemporary(true);
    EXPECT_TRUE(stored->Temporary());
    EXPECT_EQ(stored->Dirty(), CNeoPersist::kChanged);
    EXPECT_EQ(Changed(), 1);

    ObjectRef<Record> loose = NewRecord();
    loose->SetTemporary(true);
    // A loose object has no record to bring up to date, so the modified event is ignored and the
    // count keeps the 1 left by the stored object.
    EXPECT_EQ(loose->Dirty(), CNeoPersist::kClean);
    EXPECT_EQ(Changed(), 1);
}

// --- Stored record ------------------------------------------------------------

struct RecordCase {
    const char* name;
    // Whether the store's format keeps the version in the record: 6 bytes with it, 2 without.
    bool versions;
    bool leaf;
    bool root;
    bool temporary;
    int32_t version;
    // The whole expected record; its size also serves as the expected StoredLength.
    std::vector<uint8_t> bytes;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class StoredRecordTest : public testing::TestWithParam<RecordCase> {};

TEST_P(StoredRecordTest, WritesBitReversedFlagsAndTheVersionWhenStored) {
    const RecordCase& c = GetParam();
    // Each case needs a store of its own, because the choice to keep versions is made when the
    // store is built.
    TestObjectStore store(c.versions);
    CurrentDatabaseScope scope(&store);
    ObjectRef<Record> record(new Record, kAdoptRef);
    record->SetLeaf(c.leaf);
    record->SetRoot(c.root);
    record->SetTemporary(c.temporary);
    record->fVersion = c.version;
    record->AddToFile();
    EXPECT_EQ(record->StoredLength(store.GetWriteFormat()), static_cast<int32_t>(c.bytes.size()));
    store.WriteObject(record.Get());
    // Asks for more bytes than the record has, so anything written past its end would make the
    // comparison fail as well.
    EXPECT_EQ(store.FileBytes(record->fMark, 16), c.bytes);

    ObjectRef<Record> back(new Record, kAdoptRef);
    back->fMark = record->fMark;
    // The fresh object is first given a wrong leaf flag, busy mark, state and reference count.
    // Read has to overwrite them, so values that merely happened to be right by default cannot
    // pass.
    back->SetLeaf(!c.leaf);
    back->SetBusy(true);
    back->SetDirty(CNeoPersist::kChanged);
    back->fRefCnt = 3;
    back->Read(store.GetStream(), CNeoPersist::kObjectTag);
    EXPECT_EQ(back->StoredFlags(), record->StoredFlags());
    // A record without a version reads back as version 1, whatever the writer had: the last case
    // writes with 7 and expects 1.
    EXPECT_EQ(back->fVersion, c.versions ? c.version : 1);
    EXPECT_FALSE(back->Busy());
    EXPECT_EQ(back->Dirty(), CNeoPersist::kClean);
    // Read sets the count to 1, matching the single reference held by back. Code that reads into
    // an object with more references has to keep the count itself.
    EXPECT_EQ(back->fRefCnt, 1);
}

// In memory leaf, root and temporary are bits 0, 1 and 2; in the file the bits of the byte are
// reversed. Leaf and root give 0x03, stored as 0xC0; temporary alone is 0x04, stored as 0x20; the
// three together are 0x07, stored as 0xE0. The version follows with its high byte first, so
// 0x01020304 is stored as 1, 2, 3, 4.
INSTANTIATE_TEST_SUITE_P(
    Layouts, StoredRecordTest,
    testing::Values(RecordCase{"NewObjectWithVersion", true, true, true, false, 1, {0xC0, 0x00, 0, 0, 0, 1}},
                    RecordCase{"TemporaryOnlyWithVersion", true, false, false, true, 0x01020304, {0x20, 0x00, 1, 2, 3, 4}},
                    RecordCase{"NewObjectWithoutVersion", false, true, true, false, 1, {0xC0, 0x00}},
                    RecordCase{"AllFlagsWithoutVersion", false, true, true, true, 7, {0xE0, 0x00}}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// --- Attributes ---------------------------------------------------------------

class AttributeTest : public PersistTest {
protected:
    // Gives the fields values that differ from one another and from their defaults, so an answer
    // taken from the wrong field shows. As the mark is set first, SetTemporary already counts as a
    // modification; the later SetDirty fixes the state whatever came before.
    void SetUp() override {
        fRecord->fID = 42;
        fRecord->fVersion = -5;
        fRecord->fMark = 0x100;
        fRecord->SetRoot(false);
        fRecord->SetTemporary(true);
        fRecord->SetBusy(true);
        fRecord->SetBool2(true);
        fRecord->SetDirty(CNeoPersist::kChanged);
        // Fills the second flag byte, which the other setters leave at 0, so that the order of the
        // two bytes can be seen in the answer for NPfl.
        fRecord->fStoredFlags[1] = 0x80;
    }
    ObjectRef<Record> fRecord = NewRecord();
};

struct ValueCase {
    const char* name;
    uint32_t tag;
    uint32_t type;
    // Number of bytes the requested type takes in the answer buffer; the low-order bytes of
    // expected are compared with them.
    uint32_t size;
    uint32_t expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class AttributeValueTest : public AttributeTest, public testing::WithParamInterface<ValueCase> {};

TEST_P(AttributeValueTest, AnswersTheFieldInItsOwnType) {
    const ValueCase& c = GetParam();
    // The buffer is larger than any type in the table and starts as zeros. Comparing its full 8
    // bytes also catches an answer that writes more than its type should.
    uint8_t value[8] = {};
    ASSERT_TRUE(fRecord->GetAttribute(c.tag, c.type, value));
    uint8_t expected[8] = {};
    std::memcpy(expected, &c.expected, c.size);
    EXPECT_EQ(std::memcmp(value, expected, sizeof value), 0);
}

// The flag word holds leaf (1) and temporary (4) in its low byte and the second flag byte above
// it: 0x8005. The complemented mark tag answers the arithmetic negative, so 0x100 becomes
// 0xFFFFFF00. Asking for the version as a short narrows -5 to 0xFFFB.
INSTANTIATE_TEST_SUITE_P(
    Table, AttributeValueTest,
    testing::Values(ValueCase{"IDAsLong", NeoCode("ID  "), kValueLong, 4, 42},
                    ValueCase{"IDAsULong", NeoCode("ID  "), kValueULong, 4, 42},
                    ValueCase{"VersionAsLong", NeoCode("NPvr"), kValueLong, 4, static_cast<uint32_t>(-5)},
                    ValueCase{"LeafSet", NeoCode("NPlf"), kValueBool, 1, 1},
                    ValueCase{"RootClear", NeoCode("NPrt"), kValueBool, 1, 0},
                    ValueCase{"TemporarySet", NeoCode("NPtm"), kValueBool, 1, 1},
                    ValueCase{"LocalClear", NeoCode("NPlo"), kValueBool, 1, 0},
                    ValueCase{"BusySet", NeoCode("NPbz"), kValueBool, 1, 1},
                    ValueCase{"Bool1Clear", NeoCode("NPb1"), kValueBool, 1, 0},
                    ValueCase{"Bool2Set", NeoCode("NPb2"), kValueBool, 1, 1},
                    ValueCase{"DirtyAsShort", NeoCode("NPdy"), kValueShor, 2, 2},
                    ValueCase{"RefCntAsShort", NeoCode("NPrc"), kValueShor, 2, 1},
                    ValueCase{"FlagBytesFirstLow", NeoCode("NPfl"), kValueShor, 2, 0x8005},
                    ValueCase{"MarkAsLong", NeoCode("mard"), kValueLong, 4, 0x100},
                    ValueCase{"MarkAsMark", NeoCode("mard"), NeoCode("mark"), 4, 0x100},
                    ValueCase{"MarkAsULong", NeoCode("mard"), kValueULong, 4, 0x100},
                    ValueCase{"NegatedMark", ~NeoCode("mard"), kValueULong, 4, 0xFFFFFF00u},
                    ValueCase{"VersionConverted", NeoCode("NPvr"), kValueShor, 2, 0xFFFB},
                    ValueCase{"BitConverted", NeoCode("NPtm"), kValueLong, 4, 1}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST_F(AttributeTest, ConvertsToTextExceptFilePositions) {
    char text[256] = {};
    ASSERT_TRUE(fRecord->GetAttribute(NeoCode("NPvr"), kValueTEXT, text));
    EXPECT_STREQ(text, "-5");
    ASSERT_TRUE(fRecord->GetAttribute(NeoCode("NPlf"), kValueTEXT, text));
    EXPECT_STREQ(text, "TRUE");
    // Starts as a non-null pointer, so the null found afterwards must have been written by
    // GetAttribute.
    void* parent = &text;
    fRecord->fParent = nullptr;
    ASSERT_TRUE(fRecord->GetAttribute(NeoCode("NPpr"), kValuePtr, &parent));
    EXPECT_EQ(parent, nullptr);

    // Try answers the code of the failure raised inside it, or 0 when there was none. A file
    // position has no text form, so the request fails instead of answering false.
    EXPECT_EQ(CNeoFailure::Try([&] { fRecord->GetAttribute(NeoCode("mard"), kValueTEXT, text); }),
              CNeoFailure::kUnhandledType);
    EXPECT_EQ(CNeoFailure::Try([&] { fRecord->GetAttribute(~NeoCode("mard"), kValueLong + 1, text); }),
              CNeoFailure::kUnhandledType);
}

TEST_F(AttributeTest, UnknownTagsAreLeftToSubclasses) {
    uint32_t value = 0xABCD;
    EXPECT_FALSE(fRecord->GetAttribute(NeoCode("zzzz"), kValueLong, &value));
    // An answer of false means the buffer was not touched, so a subclass can try its own tags with
    // the same buffer.
    EXPECT_EQ(value, 0xABCDu);
    // NPvr can be read as an attribute but is not settable here: the call answers false and the
    // version stays -5.
    EXPECT_FALSE(fRecord->SetAttribute(NeoCode("NPvr"), kValueLong, &value));
    EXPECT_EQ(fRecord->fVersion, -5);
    char name[32] = "x";
    EXPECT_FALSE(fRecord->AttributeName(NeoCode("zzzz"), name, sizeof name));
    EXPECT_EQ(fRecord->AttributeType(NeoCode("zzzz")), kNeoNullTag);
}

TEST_F(AttributeTest, TableListsTagsNamesAndTypesInOrder) {
    const char* const names[] = {"fID",   "fLeaf",   "fRoot",  "fTemporary", "fLocal", "fBusy",   "fBool1",
                                 "fBool2", "fBool3", "fDirty", "fVersion",   "fMark",  "fRefCnt", "fParent"};
    // The names array has to keep the order and length of the attribute table; a new attribute
    // needs its name added at the same place.
    for (int16_t i = 0; i < CNeoPersist::kAttributeCount; ++i) {
        int16_t index = i;
        const uint32_t tag = fRecord->AttributeTag(index);
        // The index is passed by reference and stays as it was while it falls inside this class's
        // table.
        EXPECT_EQ(index, i);
        char name[32] = {};
        ASSERT_TRUE(fRecord->AttributeName(tag, name, sizeof name)) << i;
        EXPECT_STREQ(name, names[i]);
        EXPECT_NE(fRecord->AttributeType(tag), kNeoNullTag);
    }
    int16_t index = 13;
    EXPECT_EQ(fRecord->AttributeTag(index), NeoCode("NPpr"));
    index = 16;
    EXPECT_EQ(fRecord->AttributeTag(index), kNeoNullTag);
    // Past the end, the table's length is taken off the index: 16 - 14 = 2. A subclass can go on
    // from there in its own list.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(fRecord->AttributeType(NeoCode("mard")), kValueULong);
    EXPECT_EQ(fRecord->AttributeType(NeoCode("NPpr")), kValuePtr);
    // Room for three characters and the terminator: fTemporary is cut to fTe and still ends in a
    // zero byte.
    char small[4] = {};
    ASSERT_TRUE(fRecord->AttributeName(NeoCode("NPtm"), small, sizeof small));
    EXPECT_STREQ(small, "fTe");
}

TEST_F(PersistTest, SettingTheIDOfAnIndexedStoredObjectReentersItAndMarksItChanged) {
    ObjectRef<Record> record = StoredRecord();
    // An entry for this class and tag makes the store treat the ID as an indexed field.
    fStore.fSlots[{Record::kClass, NeoCode("ID  ")}] = 0;
    const char text[] = "77";
    ASSERT_TRUE(record->SetAttribute(NeoCode("ID  "), kValueText, text));
    EXPECT_EQ(record->fID, 77);
    // Index entries are filed under the ID, so a change of ID needs one removal under the old
    // value and one addition under the new. Leaving out either would keep a stale entry or lose
    // the object.
    ASSERT_EQ(fStore.fRemoved.size(), 1u);
    EXPECT_EQ(fStore.fRemoved[0].fObject, record.Get());
    ASSERT_EQ(fStore.fAdded.size(), 1u);
    EXPECT_EQ(fStore.fAdded[0].fObject, record.Get());
    EXPECT_EQ(fStore.Registered(Record::kClass, 77), record.Get());
    EXPECT_EQ(record->Dirty(), CNeoPersist::kChanged);
    EXPECT_EQ(Changed(), 1);
}

TEST_F(PersistTest, SettingTheIDOfAnUnindexedLooseObjectOnlySetsIt) {
    ObjectRef<Record> record = NewRecord();
    const uint32_t id = 9;
    ASSERT_TRUE(record->SetAttribute(NeoCode("ID  "), kValueULong, &id));
    EXPECT_EQ(record->fID, 9);
    // Without an index entry for the ID and without a position there is nothing to keep in step,
    // so the field is set and neither the indexes nor the state are touched.
    EXPECT_TRUE(fStore.fRemoved.empty());
    EXPECT_TRUE(fStore.fAdded.empty());
    EXPECT_EQ(record->Dirty(), CNeoPersist::kClean);
}

// The ID used to be converted after the object had left its indexes: a
// failing conversion left it out of them.
TEST_F(PersistTest, AFailingIDConversionLeavesTheObjectInItsIndexes) {
    ObjectRef<Record> record = StoredRecord();
    // Set directly, so that no index call is recorded before the one under test.
    record->fID = 5;
    fStore.fSlots[{Record::kClass, NeoCode("ID  ")}] = 0;
    const uint32_t value = 3;
    EXPECT_EQ(CNeoFailure::Try([&] { record->SetAttribute(NeoCode("ID  "), NeoCode("zzzz"), &value); }),
              CNeoFailure::kUnhandledType);
    EXPECT_TRUE(fStore.fRemoved.empty());
    EXPECT_EQ(record->fID, 5);
}

// --- Placing, moving, removing ------------------------------------------------

TEST_F(PersistTest, AddToFilePlacesANewObjectAndGivesItAnID) {
    ObjectRef<Record> record = NewRecord();
    // The next ID the store hands out. An object whose ID is still 0 takes it, while one that
    // already has an ID keeps its own, as the second record shows with 7.
    fStore.fNextID = 40;
    record->AddToFile();
    EXPECT_EQ(record->fMark, 256u);
    // The record starts at 256 and takes one unit of 8, so the file now ends at 264.
    EXPECT_EQ(fStore.LogicalLength(), 264u);
    EXPECT_EQ(record->fID, 40);
    EXPECT_EQ(record->Dirty(), CNeoPersist::kNew);
    EXPECT_EQ(Changed(), 1);

    ObjectRef<Record> named = NewRecord();
    named->fID = 7;
    named->AddToFile();
    EXPECT_EQ(named->fID, 7);
    EXPECT_EQ(named->fMark, 264u);
}

TEST_F(PersistTest, AddToFileGivesTheSpaceBackWhenItFails) {
    ObjectRef<Record> record = NewRecord();
    // Makes the request for an ID fail after the space at 256 has been taken. AddToFile must then
    // free that extent and clear the mark; otherwise the object would pass for a stored one.
    fStore.fNewIDsFailure = CNeoFailure::kBadData;
    EXPECT_EQ(CNeoFailure::Try([&] { record->AddToFile(); }), CNeoFailure::kBadData);
    EXPECT_EQ(record->fMark, 0u);
    EXPECT_EQ(fStore.fFrees, (std::vector<Extent>{{256, 8}}));
}

TEST_F(PersistTest, RemoveFromFileGivesTheSpaceBackAndLeavesStateRemoved) {
    ObjectRef<Record> record = StoredRecord();
    // Kept beforehand, because removal sets the mark to 0 and the freed extent has to be checked
    // against the old position.
    const uint32_t mark = record->fMark;
    record->RemoveFromFile();
    EXPECT_EQ(record->fMark, 0u);
    EXPECT_EQ(record->Dirty(), CNeoPersist::kRemoved);
    EXPECT_FALSE(record->Busy());
    EXPECT_EQ(fStore.fFrees, (std::vector<Extent>{{mark, 8}}));
    // The object was clean, so its removal does not move the count; a new or changed one would
    // have lowered it.
    EXPECT_EQ(Changed(), 0);

    ObjectRef<Record> busy = StoredRecord();
    busy->SetBusy(true);
    busy->RemoveFromFile();
    // Removal leaves the busy flag as it found it: clear for the first record, set for this one.
    EXPECT_TRUE(busy->Busy());
}

TEST_F(PersistTest, MoveToChangesThePositionAndFreesTheOldSpace) {
    ObjectRef<Record> loose = NewRecord();
    // An object without a position has nothing to move, so the call is ignored.
    loose->MoveTo(800);
    EXPECT_EQ(loose->fMark, 0u);

    ObjectRef<Record> record = StoredRecord();
    record->MoveTo(800);
    EXPECT_EQ(record->fMark, 800u);
    EXPECT_EQ(record->Dirty(), CNeoPersist::kChanged);
    EXPECT_EQ(Changed(), 1);
    // Moving to 0 gives up the space at 800 and the position, but runs no event that lowers the
    // count: it stays 1, where RemoveFromFile would have brought it down.
    record->MoveTo(0);
    EXPECT_EQ(record->fMark, 0u);
    EXPECT_EQ(fStore.fFrees, (std::vector<Extent>{{256, 8}, {800, 8}}));
    EXPECT_EQ(Changed(), 1);
}

TEST_F(PersistTest, ResizeMovesOnlyWhenTheRecordTakesOtherUnits) {
    // The mark size of 8 in this format is what makes WideRecord ask for 16 bytes of its own
    // instead of 4.
    CNeoFormat wide(NeoApp::kDataVersion, 0x501, true, true, true, true, 16, 6, 8, 4, 4);
    ObjectRef<WideRecord> record(new WideRecord, kAdoptRef);
    record->AddToFile();  // 10 bytes: two units at 256
    record->Commit(fStore.GetStream(), false, false, false);
    // Resize answers the new position, or 0 when the record stays where it is. With equal formats
    // the length cannot differ.
    EXPECT_EQ(record->Resize(&fStore.fFormat, &fStore.fFormat), 0u);
    // The record goes from 10 bytes in 16 to 22 bytes in 24, so it moves to the end of the file at
    // 256 + 16 = 272 and frees its old two units.
    EXPECT_EQ(record->Resize(&fStore.fFormat, &wide), 272u);
    EXPECT_EQ(record->fMark, 272u);
    EXPECT_EQ(fStore.fFrees, (std::vector<Extent>{{256, 16}}));
    EXPECT_EQ(fStore.fAllocations.back(), (Extent{272, 24}));
    EXPECT_EQ(record->Dirty(), CNeoPersist::kChanged);
    EXPECT_EQ(record->fRefCnt, 1);
}

TEST_F(PersistTest, ResizeWithinTheSameUnitsKeepsThePlaceButRewritesTheRecord) {
    // Below 0x501, so GrowingRecord is 6 bytes long in this format and 8 in the store's.
    CNeoFormat older(NeoApp::kDataVersion, 0x400, true, true, true, true, 16, 6, 4, 4, 4);
    ObjectRef<GrowingRecord> record(new GrowingRecord, kAdoptRef);
    record->AddToFile();
    record->Commit(fStore.GetStream(), false, false, false);
    const uint32_t mark = record->fMark;
    // AddToFile has already made an allocation, so the test compares with the number so far
    // instead of expecting none.
    const size_t allocations = fStore.fAllocations.size();
    // The record has to be clean here, or the changed state found at the end would not prove that
    // Resize set it.
    ASSERT_EQ(record->Dirty(), CNeoPersist::kClean);

    EXPECT_EQ(record->Resize(&older, &fStore.fFormat), 0u);
    EXPECT_EQ(record->fMark, mark);
    EXPECT_EQ(fStore.fAllocations.size(), allocations);
    EXPECT_TRUE(fStore.fFrees.empty());
    // Its bytes are still those of the old layout until it is written again.
    EXPECT_EQ(record->Dirty(), CNeoPersist::kChanged);
}

// --- Commit and revert --------------------------------------------------------

TEST_F(PersistTest, ANewObjectRevertedWhileReferencedOnceForgetsItsPosition) {
    ObjectRef<Record> record = NewRecord();
    record->AddToFile();
    ASSERT_EQ(Changed(), 1);
    // A new object has no earlier stored content to go back to, so Revert answers false and drops
    // the position instead of reading.
    EXPECT_FALSE(record->Revert());
    EXPECT_EQ(Changed(), 0);
    EXPECT_EQ(record->fMark, 0u);
    EXPECT_EQ(record->Dirty(), CNeoPersist::kClean);
}

TEST_F(PersistTest, ANewObjectRevertedWhileReferencedTwiceForgetsItsPositionToo) {
    ObjectRef<Record> record = NewRecord();
    record->AddToFile();
    // The second reference makes no difference for a new object: without a stored record, reading
    // back is still not an option.
    ObjectRef<Record> second(record);
    EXPECT_FALSE(record->Revert());
    EXPECT_EQ(record->fMark, 0u);
    EXPECT_EQ(Changed(), 0);
}

TEST_F(PersistTest, AChangedObjectReferencedTwiceIsReadBackOnRevert) {
    ObjectRef<Record> record = NewRecord();
    // Set before the commit, so 3 is what the file holds when the object is read back later.
    record->fVersion = 3;
    record->AddToFile();
    record->Commit(fStore.GetStream(), false, false, false);
    ObjectRef<Record> second(record);
    record->fVersion = 9;
    record->SetRoot(false);
    // Writing to fVersion directly tells the store nothing, so the event has to be applied by hand
    // for the change to count.
    record->ApplyStateEvent(CNeoPersist::kEventModified);
    ASSERT_EQ(Changed(), 1);
    EXPECT_TRUE(record->Revert());
    EXPECT_EQ(record->fVersion, 3);
    EXPECT_TRUE(record->Root());
    // Read on its own would leave the count at 1, so Revert has to carry the two references across
    // it. Otherwise the first release would destroy an object that is still in use.
    EXPECT_EQ(record->fRefCnt, 2);
    EXPECT_EQ(Changed(), 0);
}

TEST_F(PersistTest, ModifiedTwiceCountsOnceAndCommitWritesAndLowersTheCount) {
    ObjectRef<Record> record = StoredRecord();
    record->fVersion = 0x11223344;
    record->ApplyStateEvent(CNeoPersist::kEventModified);
    // The object is already changed, so the second event leaves the count at 1 and a single commit
    // can bring it back to 0.
    record->ApplyStateEvent(CNeoPersist::kEventModified);
    EXPECT_EQ(Changed(), 1);
    EXPECT_FALSE(record->Commit(fStore.GetStream(), false, false, false));
    EXPECT_EQ(Changed(), 0);
    EXPECT_EQ(record->Dirty(), CNeoPersist::kClean);
    EXPECT_FALSE(record->Busy());
    // Leaf and root are set in a new record, which gives 0xC0; the second flag byte is 0 and the
    // version follows with its high byte first.
    EXPECT_EQ(fStore.FileBytes(record->fMark, 6), (std::vector<uint8_t>{0xC0, 0, 0x11, 0x22, 0x33, 0x44}));
}

struct SkipCase {
    const char* name;
    bool stored;
    bool busy;
    uint8_t state;
    bool force;
    // Whether the record's six bytes are expected at 256 afterwards.
    bool writes;
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class CommitWritesTest : public PersistTest, public testing::WithParamInterface<SkipCase> {};

TEST_P(CommitWritesTest, WritesOnlyWhatNeedsIt) {
    const SkipCase& c = GetParam();
    ObjectRef<Record> record = NewRecord();
    record->fMark = c.stored ? 256 : 0;
    // A version used nowhere else in this store, so finding its bytes at 256 means this commit put
    // them there.
    record->fVersion = 0x0A0B0C0D;
    record->SetBusy(c.busy);
    record->SetDirty(c.state);
    EXPECT_FALSE(record->Commit(fStore.GetStream(), c.force, false, false));
    const std::vector<uint8_t> bytes = fStore.FileBytes(256, 6);
    EXPECT_EQ(bytes == (std::vector<uint8_t>{0xC0, 0, 0x0A, 0x0B, 0x0C, 0x0D}), c.writes);
    // A busy object is passed over entirely and keeps its state, so its change is not lost. An
    // object without a position writes nothing, yet still ends clean.
    EXPECT_EQ(record->Dirty(), c.busy ? c.state : uint8_t{CNeoPersist::kClean});
}

// Force makes a clean object be written, but it overrides neither a missing position nor the busy
// flag.
INSTANTIATE_TEST_SUITE_P(Table, CommitWritesTest,
                         testing::Values(SkipCase{"NoPosition", false, false, CNeoPersist::kChanged, true, false},
                                         SkipCase{"Busy", true, true, CNeoPersist::kChanged, true, false},
                                         SkipCase{"CleanNotForced", true, false, CNeoPersist::kClean, false, false},
                                         SkipCase{"CleanForced", true, false, CNeoPersist::kClean, true, true},
                                         SkipCase{"New", true, false, CNeoPersist::kNew, false, true},
                                         SkipCase{"Changed", true, false, CNeoPersist::kChanged, false, true}),
                         [](const testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

struct VersionCase {
    const char* name;
    // 0 leaves the version alone, -1 adds one to it, and the positive value 1234 is itself the new
    // version.
    int32_t mode;
    int32_t after;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class CommitVersionTest : public PersistTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(CommitVersionTest, StampsTheVersionByTheDatabasesMode) {
    ObjectRef<Record> record = StoredRecord();
    record->fVersion = 5;
    record->ApplyStateEvent(CNeoPersist::kEventModified);
    // Set after StoredRecord has made its own commit, so just the commit below is stamped.
    fStore.fVersionMode = GetParam().mode;
    record->Commit(fStore.GetStream(), false, false, false);
    EXPECT_EQ(record->fVersion, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Modes, CommitVersionTest,
                         testing::Values(VersionCase{"Keep", 0, 5}, VersionCase{"Increment", -1, 6},
                                         VersionCase{"Given", 1234, 1234}),
                         [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST_F(PersistTest, CompactingCommitMovesTheRecordIntoEarlierFreeSpace) {
    ObjectRef<Record> first = StoredRecord();
    ObjectRef<Record> second = StoredRecord();
    ASSERT_EQ(second->fMark, 264u);
    // Leaves a free unit at 256, directly before the second record, for the compacting commit to
    // find.
    first->RemoveFromFile();
    second->ApplyStateEvent(CNeoPersist::kEventModified);
    // The true third argument allows the move. Commit answers true here because the record took a
    // new place, where the commits in place above answer false.
    EXPECT_TRUE(second->Commit(fStore.GetStream(), false, true, false));
    EXPECT_EQ(second->fMark, 256u);
    // The search is for 8 bytes below the record's own position, 264, so compacting can move a
    // record towards the start of the file but not away from it.
    EXPECT_EQ(fStore.fSearches, (std::vector<Extent>{{264, 8}}));
    EXPECT_EQ(fStore.fFrees.back(), (Extent{264, 8}));
    EXPECT_EQ(Changed(), 0);
    EXPECT_EQ(second->fRefCnt, 1);
    EXPECT_EQ(fStore.FileBytes(256, 2), (std::vector<uint8_t>{0xC0, 0x00}));
}

// --- Copies, keys, databases --------------------------------------------------

TEST_F(PersistTest, CopyFromTakesFlagsAndIDButNotTheVersion) {
    ObjectRef<Record> source = NewRecord();
    source->SetLeaf(false);
    source->SetRoot(false);
    source->SetTemporary(true);
    source->SetBool1(true);
    source->SetBool3(true);
    source->fID = 55;
    source->fVersion = 9;
    // The target is stored while the source is loose, so the copy has to deal with index entries
    // and the change state of the target alone.
    ObjectRef<Record> target = StoredRecord();
    target->CopyFrom(source.Get());
    EXPECT_EQ(target->StoredFlags(), source->StoredFlags());
    EXPECT_TRUE(target->Bool1());
    EXPECT_FALSE(target->Bool2());
    EXPECT_TRUE(target->Bool3());
    EXPECT_EQ(target->fID, 55);
    EXPECT_EQ(target->fVersion, 1);
    // The copy can change the ID, so the target leaves its indexes once before and enters them
    // once after, even though no slot for the ID is set in this test.
    EXPECT_EQ(fStore.fRemoved.size(), 1u);
    EXPECT_EQ(fStore.fAdded.size(), 1u);
    EXPECT_EQ(target->Dirty(), CNeoPersist::kChanged);

    ObjectRef<Record> same = StoredRecord();
    same->CopyFrom(target.Get());
    // Unlike the copy from a loose and clean source above, one from a source that is stored and
    // itself changed leaves the receiver clean.
    EXPECT_EQ(same->Dirty(), CNeoPersist::kClean);
}

TEST_F(PersistTest, CloneMakesAnObjectOfTheClassThroughItsFactory) {
    RegistrySnapshot snapshot;
    // The metaclass enters itself in the registry when it is built, so the pointer need not be
    // kept. The snapshot, taken first, confines the registration to this test.
    new CNeoMetaClass(Record::kClass, 1, "Record", &Record::Make, nullptr, kNeoNullTag);
    ObjectRef<Record> record = NewRecord();
    record->fID = 12;
    record->SetBool2(true);
    ObjectRef<CNeoPersist> clone(record->Clone(), kAdoptRef);
    ASSERT_FALSE(clone.IsNull());
    EXPECT_NE(clone.Get(), record.Get());
    EXPECT_EQ(clone->ClassId(), Record::kClass);
    EXPECT_EQ(clone->fID, 12);
    EXPECT_TRUE(clone->Bool2());

    ObjectRef<CNeoPersist> base(new CNeoPersist, kAdoptRef);
    // A marker value that is compared but not dereferenced. Finding it unchanged shows that Clone
    // left by failing, without answering null.
    CNeoPersist* none = reinterpret_cast<CNeoPersist*>(1);
    EXPECT_EQ(CNeoFailure::Try([&] { none = base->Clone(); }), CNeoFailure::kMemoryExhausted);
    EXPECT_EQ(none, reinterpret_cast<CNeoPersist*>(1));
}

uint32_t sKeyRequest = 0;
void* sKeySubject = nullptr;
// Its address is a recognisable answer for the key maker. It is compared as a pointer and not used
// as a DatabaseSelect.
int sKeyObject = 0;

// Stands in for an index class's key maker: it notes the request code and the subject and ignores
// the last two arguments.
uintptr_t FakeKeyMaker(uint32_t request, void* subject, uintptr_t, uintptr_t) {
    sKeyRequest = request;
    sKeySubject = subject;
    return reinterpret_cast<uintptr_t>(&sKeyObject);
}

TEST_F(PersistTest, MakeKeyAsksTheKeyMakerOfTheFirstIndex) {
    RegistrySnapshot snapshot;
    ObjectRef<Record> record = NewRecord();
    // Before the registrations below there is no key maker to ask, and MakeKey answers null
    // instead of failing.
    EXPECT_EQ(record->MakeKey(), nullptr);
    new CNeoMetaClass(Record::kClass, 1, "Record", &Record::Make, nullptr, kNeoNullTag);
    // Needs no factory, because the test asks this class for a key and does not create an index
    // object.
    new CNeoMetaClass(CNeoMetaClass::kIDIndexClass, 0, "IDIndex", nullptr, &FakeKeyMaker, NeoCode("ID  "));
    EXPECT_EQ(record->MakeKey(), reinterpret_cast<DatabaseSelect*>(&sKeyObject));
    EXPECT_EQ(sKeyRequest, NeoCode("ngky"));
    EXPECT_EQ(sKeySubject, static_cast<void*>(record.Get()));
}

TEST_F(PersistTest, ClassOneIsRegisteredAbstract) {
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(1);
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->Name(), "CNeoPersist");
    // Without a factory no object can be made from class ID 1, which is why Clone fails on a plain
    // CNeoPersist.
    EXPECT_EQ(meta->fFactory, nullptr);
}

TEST_F(PersistTest, DatabaseIsTheHoldersOrElseTheCurrentOne) {
    TestObjectStore other;
    ObjectRef<ForeignHolder> holder(new ForeignHolder(&other), kAdoptRef);
    ObjectRef<Record> record = NewRecord();
    EXPECT_EQ(record->Database(), &fStore);
    record->fParent = holder.Get();
    EXPECT_EQ(record->Database(), &other);
    // A holder that can name no database of its own, so the record falls back to the current one.
    PersistentObject plain;
    record->fParent = &plain;
    EXPECT_EQ(record->Database(), &fStore);
    // plain is declared after record and so is destroyed first; without this line the record would
    // go into its own destruction pointing at a dead holder.
    record->fParent = nullptr;
}

TEST_F(PersistTest, ObjectsAreChargedToThePersistentMemoryByTheirOwnSize) {
    const int32_t before = PersistentMemoryInUse;
    // Held by a plain pointer because the test itself has to give up the last reference and look
    // at the counter afterwards.
    auto* record = new WideRecord;
    // The charge must be the size of WideRecord with its padding, and the release must give back
    // the same amount. If the two used different sizes the counter would drift with each object.
    EXPECT_EQ(PersistentMemoryInUse, before + static_cast<int32_t>(sizeof(WideRecord)));
    record->ReleaseRef();
    EXPECT_EQ(PersistentMemoryInUse, before);
}

TEST_F(PersistTest, ApplyPassesItsArgumentsAndAnswersTheFunctionsAnswer) {
    ObjectRef<Record> record = NewRecord();
    int data = 0;
    // The lambda captures nothing, so it converts to the plain function pointer Apply takes; its
    // result travels back through the data pointer.
    auto function = [](CNeoPersist* object, uintptr_t a, uintptr_t b, void* d) -> int32_t {
        *static_cast<int*>(d) = static_cast<int>(a + b);
        return object->ClassId();
    };
    EXPECT_EQ(record->Apply(function, 3, 4, &data), Record::kClass);
    EXPECT_EQ(data, 7);
    // The base class keeps no children, so there is nothing to replace.
    EXPECT_FALSE(record->ReplaceChild(nullptr, nullptr));
}

}  // namespace
