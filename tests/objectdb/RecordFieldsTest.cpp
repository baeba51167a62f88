/*
 * Checks that a class whose stored fields are listed in a table of rows is written, read, measured
 * and edited correctly through that table. Described holds the fields and its Record() the rows;
 * RegisterDescribed publishes a metaclass and the table under class 36, and Lines turns what the
 * table shows a visitor into comparable text. The parameterised test writes a database under one
 * layout and reads it back under the fixture's application, so the global TheNeoApp and the class
 * registrations are put back between the two halves. The other tests use the table directly for
 * lengths, lookup by name and setting values.
 */
#include "objectdb/lists/RecordFields.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Date.h"
#include "core/ObjectRef.h"
#include "core/String.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/indexes/IDList.h"
#include "objectdb/objects/BlobData.h"
#include "tests/objectdb/ObjectTestSupport.h"
#include "tests/objectdb/OldLayoutApp.h"

namespace KESTRO_UNITY_ID {

// A described class with a field of every kind; fLate is stored from data
// version 3 on, and the list commits after the texts.
class Described : public DescribedPersist<Described> {
public:
    static constexpr int32_t kClassId = 36;
    static const RecordShape& Record();

    Described() : fItems(this) {}

    ObjectRefList<Thing> fItems;
    uint8_t fByte = 0;
    int8_t fSignedByte = 0;
    int16_t fShort = 0;
    uint16_t fUShort = 0;
    int32_t fLong = 0;
    uint32_t fULong = 0;
    Date fDate{Date::kFirstJulianDay};
    SafeString fText;
    String fLate;
};

// The table is a function-local static, so its address stays the same for the whole run.
// Registration passes that address on, and a test below compares it with what RecordShapeFor
// returns.
const RecordShape& Described::Record() {
    // Byte, Short and Long each serve a signed and an unsigned member, so the sign comes from the
    // member's type. The second list gives row positions: 9 before 8 puts fLate ahead of fItems
    // there, while Show still follows the rows as written. The 3 in fLate's row is the first data
    // version that stores it.
    static constexpr RecordDescription<Described, 10> kRecord{
        {Byte<&Described::fByte>("fByte", 101), Byte<&Described::fSignedByte>("fSignedByte", 102),
         Short<&Described::fShort>("fShort", 103), Short<&Described::fUShort>("fUShort", 104),
         Long<&Described::fLong>("fLong", 105), Long<&Described::fULong>("fULong", 106),
         Value<&Described::fDate>("fDate", 107), Text<&Described::fText>("fText", 108),
         RefList<&Described::fItems>("fItems", 109), Text<&Described::fLate>("fLate", 110, 3)},
        {0, 1, 2, 3, 4, 5, 6, 7, 9, 8}};
    return kRecord;
}

void RegisterDescribed() {
    // The pointer is dropped because constructing a metaclass also registers it. The record table
    // is a second registration under the same ID.
    new CNeoMetaClass(Described::kClassId, CNeoPersist::kClassId, "Described",
                      []() -> CNeoPersist* { return new Described(); }, nullptr, kNeoNullTag);
    RegisterRecordShape(Described::kClassId, &Described::Record());
}

// What a visitor saw, one line per field.
class Lines : public FieldVisitor {
public:
    // The value arrives as 64 bits, so 0xF0000001 in an unsigned field prints as 4026531841 and
    // not as a negative number.
    void Number(const FieldInfo& field, int64_t value) override { Add(field, std::to_string(value)); }
    // The quotes make an empty text show as "" in the line, which the data version 1 case relies
    // on.
    void Text(const FieldInfo& field, std::string_view text) override { Add(field, '"' + std::string(text) + '"'); }
    void Numbers(const FieldInfo& field, std::span<const int32_t> numbers) override { Add(field, Join(numbers)); }
    void Ids(const FieldInfo& field, std::span<const int32_t> ids) override { Add(field, "[" + Join(ids) + "]"); }
    void Bytes(const FieldInfo& field, std::span<const uint8_t> bytes) override {
        Add(field, std::to_string(bytes.size()) + " bytes");
    }

    std::vector<std::string> fLines;

private:
    void Add(const FieldInfo& field, const std::string& value) { fLines.push_back(std::string(field.fName) + "=" + value); }
    static std::string Join(std::span<const int32_t> numbers) {
        std::string text;
        // The separator goes before every number but the first, so 5, 6, 7 gives "5,6,7" and an
        // empty span gives an empty text.
        for (int32_t n : numbers) text += (text.empty() ? "" : ",") + std::to_string(n);
        return text;
    }
};

struct LayoutCase {
    const char* fName;
    uint32_t fFormatVersion;
    uint32_t fDataVersion;
};

class RecordFieldsTest : public ObjectsFixture, public testing::WithParamInterface<LayoutCase> {
protected:
    RecordFieldsTest() {
        RegisterIDListClass();
        RegisterDescribed();
    }

    // Fills object with values that differ from the defaults in every byte
    // that a wrong width or sign would change.
    static void Fill(Described& object) {
        // Read as signed, 0xF1 would show as -15 instead of 241, and 0xFEDC below as -292 instead
        // of 65244.
        object.fByte = 0xF1;
        object.fSignedByte = -3;
        object.fShort = -2;
        object.fUShort = 0xFEDC;
        // Too large for 16 bits: cut to a short, -70000 would come back as -4464.
        object.fLong = -70000;
        object.fULong = 0xF0000001u;
        object.fDate = Date(2451545);
        object.fText = "harbour";
        object.fLate = "late";
    }
};

// Every field comes back as written under each layout; the field a later data
// version added keeps its default in older files, and the stored length is
// exactly what the record writes.
TEST_P(RecordFieldsTest, RecordRoundTripsAndItsLengthIsWhatItWrites) {
    const LayoutCase& c = GetParam();
    const char* path = "C:\\described.hdb";
    // Kept because the application made in the block below takes over TheNeoApp; the second half
    // must run under the fixture's one again.
    NeoAppBase* game = TheNeoApp;
    int32_t id = 0;
    std::vector<int32_t> itemIds;
    {
        OldLayoutApp app(c.fFormatVersion, c.fDataVersion);
        MakeDatabase(path, 7);
        std::unique_ptr<CNeoObjectStore> store = NewStore(path);
        ASSERT_EQ(store->Open(kReadWrite, false), 0);
        CurrentDatabaseScope scope(store.get());
        ASSERT_EQ(CNeoFailure::Try([&] {
                      ObjectRef<Described> object(new Described(), kAdoptRef);
                      Fill(*object.Get());
                      store->AddObject(object.Get(), 0, 0);
                      // The ID is read after AddObject, which assigns it; the second half finds
                      // the object by this number.
                      id = object->fID;
                      for (int32_t value : {5, 6, 7}) {
                          Thing* thing = Add(store.get(), value);
                          object->fItems.Add(*thing);
                          itemIds.push_back(thing->fID);
                      }
                      store->Commit(false);
                      ExpectStoredLengthIsWhatItWrites(*store, *object.Get());
                  }),
                  0);
        // Closed before the same path is opened again below. At the end of the block the scope
        // goes first, then the store, then the application they ran under.
        store->Close(false);
    }
    // The application object registers its own classes as it goes.
    TheNeoApp = game;
    RegisterStoreClasses();
    RegisterThingClasses();
    RegisterIDListClass();
    RegisterDescribed();

    std::unique_ptr<CNeoObjectStore> store = NewStore(path);
    ASSERT_EQ(store->Open(kGenericRead, false), 0);
    CurrentDatabaseScope scope(store.get());
    ASSERT_EQ(CNeoFailure::Try([&] {
                  ObjectRef<CNeoPersist> found = Find(store.get(), Described::kClassId, id);
                  auto* object = dynamic_cast<Described*>(found.Get());
                  // A failed ASSERT here leaves only the lambda, so the store is still closed
                  // below and the test is still marked as failed.
                  ASSERT_NE(object, nullptr);
                  Lines seen;
                  Described::Record().Show(*object, seen);
                  std::string ids;
                  for (int32_t itemId : itemIds) ids += (ids.empty() ? "" : ",") + std::to_string(itemId);
                  // Data versions 5 and 3 store fLate; version 1 does not, so the field keeps the
                  // empty text it was constructed with.
                  const std::string late = c.fDataVersion >= 3 ? "\"late\"" : "\"\"";
                  EXPECT_EQ(seen.fLines, (std::vector<std::string>{"fByte=241", "fSignedByte=-3", "fShort=-2",
                                                                    "fUShort=65244", "fLong=-70000",
                                                                    "fULong=4026531841", "fDate=2451545",
                                                                    "fText=\"harbour\"", "fItems=[" + ids + "]",
                                                                    "fLate=" + late}));
              }),
              0);
    store->Close(false);
}

// Version 3 is the boundary at which fLate starts to be stored, and version 1 lies below it.
// Format400 changes only the file format and keeps the current data version. The names become part
// of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Layouts, RecordFieldsTest,
                         testing::Values(LayoutCase{"Current", 0x501, 5}, LayoutCase{"DataVersion3", 0x501, 3},
                                         LayoutCase{"DataVersion1", 0x501, 1}, LayoutCase{"Format400", 0x400, 5}),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.fName); });

class RecordShapeTest : public ObjectsFixture {
protected:
    RecordShapeTest() {
        RegisterIDListClass();
        RegisterDescribed();
    }
};

// The stored length follows the rows and their data versions; nothing is
// stored without a format, and a commit without a stream writes nothing.
TEST_F(RecordShapeTest, LengthFollowsTheRowsAndTheirDataVersions) {
    // The first argument is the data version: 5 includes fLate, 2 is below its 3 and leaves it
    // out.
    CNeoFormat current(5, 0x501, true, true, true, true, 16, 6, 4, 4, 4);
    CNeoFormat older(2, 0x501, true, true, true, true, 16, 6, 4, 4, 4);
    const int32_t text = CNeoBlobData::StoredLength(&current);
    const int32_t list = CNeoPartRef::StoredLength(&current);
    // One term for each fixed-width row in row order, the last 4 being the date: 18 bytes
    // together.
    const int32_t numbers = 1 + 1 + 2 + 2 + 4 + 4 + 4;

    const RecordShape& shape = Described::Record();
    EXPECT_EQ(shape.FieldsLength(&current), numbers + text + list + text);
    EXPECT_EQ(shape.FieldsLength(&older), numbers + text + list);
    EXPECT_EQ(shape.FieldsLength(nullptr), 0);

    Described object;
    EXPECT_EQ(object.StoredLength(nullptr), 0);
    // The object's length is the inherited part plus the rows; FieldsLength above counts the rows
    // alone.
    EXPECT_EQ(object.StoredLength(&current), CNeoPersist().StoredLength(&current) + numbers + text + list + text);
    EXPECT_FALSE(object.Commit(nullptr, true, false, true));
}

// Fields are found by name and set from plain values; lists are reached for
// adding, and take no plain value.
TEST_F(RecordShapeTest, FieldsAreSetByNameAndListsReached) {
    const RecordShape* shape = RecordShapeFor(Described::kClassId);
    ASSERT_EQ(shape, &Described::Record());
    ObjectRef<Described> object(new Described(), kAdoptRef);

    // A FieldValue carries both a number and a text, and the row's kind decides which one SetField
    // takes.
    FieldValue number;
    number.fNumber = -5;
    FieldValue text;
    text.fText = "pier";
    // FieldIndex answers -1 for an unknown name, which the cast would turn into a huge index, so
    // cast only the result for a name known to be in the table.
    EXPECT_TRUE(shape->SetField(*object.Get(), static_cast<size_t>(shape->FieldIndex("fShort")), number));
    EXPECT_TRUE(shape->SetField(*object.Get(), static_cast<size_t>(shape->FieldIndex("fText")), text));
    EXPECT_EQ(object->fShort, -5);
    EXPECT_STREQ(object->fText.Text(), "pier");

    const auto list = static_cast<size_t>(shape->FieldIndex("fItems"));
    EXPECT_FALSE(shape->SetField(*object.Get(), list, number));
    EXPECT_EQ(shape->ListOf(*object.Get(), list), &object->fItems);
    // Row 0 is fByte, which is no list, so there is nothing to reach.
    EXPECT_EQ(shape->ListOf(*object.Get(), 0), nullptr);
    EXPECT_EQ(shape->FieldIndex("fMissing"), -1);
    EXPECT_EQ(RecordShapeFor(101), nullptr);
}

}  // namespace
