/*
 * Checks a stored query from its bytes up to its results. The first tests write a query into a
 * memory stream and read it back, for two format versions and for damaged records, and then cover
 * its parts and copies without a database. The later ones open a database on a fixture, add
 * objects of two small classes, run queries over them and compare what the cursors return, in some
 * cases after a commit and a reopen. The results belong to the parts of a query and change when it
 * is run, not when objects change. The last tests look at sorted searches, which may build a
 * temporary query of their own.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/classes/PartCursor.h"
#include "objectdb/classes/Query.h"
#include "objectdb/indexes/IDList.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/indexes/ULongIndex.h"
#include "tests/objectdb/FileCheckSupport.h"
#include "tests/objectdb/ObjectTestSupport.h"
#include "tests/objectdb/StreamTestSupport.h"

namespace KESTRO_UNITY_ID {

constexpr uint32_t kValu = NeoCode("valu");
constexpr uint32_t kID = NeoCode("ID  ");
constexpr int32_t kLongIndex = CNeoLongIndex::kClassId;
constexpr int32_t kIDList = CNeoIDList::kClassId;

// A Thing whose value is its signed 32-bit attribute "valu".
class Scored : public Thing {
public:
    static constexpr int32_t kClassId = 80;
    explicit Scored(int32_t value = 0) : Thing(value) {}
    int32_t ClassId() const override { return kClassId; }
    uint32_t AttributeType(uint32_t tag) override {
        // The attribute is declared as a signed long, and other tags keep the answer of the base
        // class.
        return tag == kValu ? uint32_t{kValueLong} : Thing::AttributeType(tag);
    }
    bool GetAttribute(uint32_t tag, uint32_t type, void* value) override {
        if (tag != kValu) return Thing::GetAttribute(tag, type, value);
        // The caller names the type it wants and the long is converted to it, so a reader of the
        // attribute is not tied to signed longs.
        ConvertValue(&fValue, kValueLong, value, type);
        return true;
    }
};

// Differs from Scored in its class ID alone, so a result that includes or leaves out such an
// object depends on the class tree and not on its attributes.
class SubScored : public Scored {
public:
    static constexpr int32_t kClassId = 81;
    explicit SubScored(int32_t value = 0) : Scored(value) {}
    int32_t ClassId() const override { return kClassId; }
};

void RegisterScoredClasses() {
    // The parent named here is CNeoPersist, although in C++ the class derives from Thing. What
    // deep queries depend on is the next entry, which puts SubScored under Scored.
    new CNeoMetaClass(Scored::kClassId, CNeoPersist::kClassId, "Scored",
                      []() -> CNeoPersist* { return new Scored(); }, nullptr, kNeoNullTag);
    new CNeoMetaClass(SubScored::kClassId, Scored::kClassId, "SubScored",
                      []() -> CNeoPersist* { return new SubScored(); }, nullptr, kNeoNullTag);
}

// "valu" at least value.
DatabaseSelect* AtLeast(int32_t value) {
    // The bare pointer hands the select to the caller. In these tests a query built with its last
    // argument true, a composite select or a unique_ptr takes it over.
    auto* select = new CNeoLongSelect(kValu, value);
    // Both bits are needed: with kGreater alone, AtLeast(20) would leave out an object whose value
    // is 20.
    select->SetMatchMask(DatabaseSelect::kEqual | DatabaseSelect::kGreater);
    return select;
}


// --- The stored record -----------------------------------------------------

std::unique_ptr<CNeoFormat> FormatOf(uint32_t formatVersion) {
    return std::make_unique<CNeoFormat>(5, formatVersion, true, true, true, true, 16, 6, 4, 4, 4);
}

// One format version with the exact bytes expected. Bytes stay empty in the cases of a test that
// does not compare them.
struct RecordCase {
    std::string name;
    uint32_t formatVersion;
    std::vector<uint8_t> bytes;
};

class QueryStreamFixture : public MemoryStreamFixture {
protected:
    // Returns void because a fatal assertion can stand only in such a function. If it fails, it
    // ends this function and not the test that called it.
    void Write(CNeoQuery& query, const CNeoFormat* format) {
        CNeoFileStream& writer = OpenStream();
        writer.SetWriteFormat(format);
        ASSERT_EQ(CNeoFailure::Try([&] {
                      query.Write(&writer, CNeoPersist::kObjectTag);
                      // Flushed inside the frame, so that a failure while the bytes go out is
                      // caught like one from Write itself.
                      writer.Flush(true);
                  }),
                  0);
    }
    // Hands back the failure code instead of asserting on it, since the tests of bad records
    // expect a failure. The format must match the one used for writing, because the record's
    // layout depends on it.
    int32_t Read(CNeoQuery& query, const CNeoFormat* format) {
        CNeoFileStream& reader = OpenStream(kGenericRead);
        reader.SetReadFormat(format);
        return CNeoFailure::Try([&] { query.Read(&reader, CNeoPersist::kObjectTag); });
    }
};

class QueryRecordTest : public QueryStreamFixture, public testing::WithParamInterface<RecordCase> {};

TEST_P(QueryRecordTest, WritesTheFormatsFieldsAndReadsThemBack) {
    const RecordCase& c = GetParam();
    std::unique_ptr<CNeoFormat> format = FormatOf(c.formatVersion);
    ObjectRef<CNeoQuery> written(new CNeoQuery(Scored::kClassId, false, nullptr, true), kAdoptRef);
    written->AddPart(kLongIndex, kValu);
    // Shows up in the expected bytes of version 0x501 alone, since the older record has no room
    // for it.
    written->fLocation.fID = 0x21;
    Write(*written.Get(), format.get());
    EXPECT_EQ(fData->fBytes, c.bytes);

    ObjectRef<CNeoQuery> read(new CNeoQuery(), kAdoptRef);
    // A value unlike both possible outcomes, so that a location left untouched by the read would
    // be noticed.
    read->fLocation.fID = 0x77;
    ASSERT_EQ(Read(*read.Get(), format.get()), 0);
    EXPECT_EQ(read->fPartCount, 1);
    EXPECT_EQ(read->fDeep, 0);
    EXPECT_EQ(read->fSelect, nullptr);
    EXPECT_EQ(read->QueriedClass(), Scored::kClassId);
    EXPECT_EQ(read->FindPart(kLongIndex, kValu), 0);
    // Without a location ID field the query searches its own database.
    EXPECT_EQ(read->fLocation.fID, c.formatVersion > 0x500 ? 0x21 : 0);
}

// The part count is the 16-bit number at offset 6, high byte first, and is 1 here.
const std::vector<uint8_t> kPrefix = {0xC0, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00};
// Count, root mark, list class -7, key tag, element class 80, sequence and
// duplicates flags.
const std::vector<uint8_t> kPart = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xF9, 'v', 'a', 'l', 'u',
                                    0, 0, 0, 0x50, 0, 0};
// A query without a select still writes these four bytes, and reading them gives a null fSelect.
const std::vector<uint8_t> kNoSelect = {'n', 'u', 'l', 'l'};

// Joins the pieces in the order given, so a case can show where a format puts its additional
// fields.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> pieces) {
    std::vector<uint8_t> all;
    for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

// Version 0x500 takes 9 + 22 + 4 = 35 bytes. Version 0x501 puts the 4-byte location ID before the
// part and 4 more bytes after it, which makes 43.
INSTANTIATE_TEST_SUITE_P(
    Formats, QueryRecordTest,
    testing::Values(RecordCase{"F500", 0x500, Join({kPrefix, kPart, kNoSelect})},
                    RecordCase{"F501", 0x501,
                               Join({kPrefix, {0, 0, 0, 0x21}, kPart, {0, 0, 0, 0}, kNoSelect})}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// A class of its own lets this test have its own list of cases. The byte comparison of the base
// class is not run for them.
class QuerySelectRecordTest : public QueryRecordTest {};

TEST_P(QuerySelectRecordTest, AStoredSelectComesBackOwnedByTheQuery) {
    std::unique_ptr<CNeoFormat> format = FormatOf(GetParam().formatVersion);
    ObjectRef<CNeoQuery> written(new CNeoQuery(Scored::kClassId, true, AtLeast(20), true), kAdoptRef);
    written->AddPart(kIDList, kID);
    Write(*written.Get(), format.get());
    // StoredLength is an upper bound for what Write puts out. If it were smaller, the record could
    // run past the space set aside for it.
    EXPECT_LE(static_cast<int32_t>(fData->fBytes.size()), written->StoredLength(format.get()));

    ObjectRef<CNeoQuery> read(new CNeoQuery(), kAdoptRef);
    ASSERT_EQ(Read(*read.Get(), format.get()), 0);
    auto* select = dynamic_cast<CNeoLongSelect*>(read->fSelect);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->Kind(), kValu);
    EXPECT_EQ(select->fValue, 20);
    EXPECT_EQ(select->MatchMask(), DatabaseSelect::kEqual | DatabaseSelect::kGreater);
    // The select was created by the read, so the query has to be the one that deletes it.
    EXPECT_EQ(read->fOwnsSelect, 1);
    EXPECT_EQ(read->fDeep, 1);
}

// The byte lists are empty because this test looks at the select that comes back and at the
// length, not at the bytes.
INSTANTIATE_TEST_SUITE_P(Formats, QuerySelectRecordTest,
                         testing::Values(RecordCase{"F500", 0x500, {}}, RecordCase{"F501", 0x501, {}}),
                         [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// Records this system can't read: each fails with 28787 and leaves the query
// that reads it as it was.
struct BadRecordCase {
    std::string name;
    // Makes the record's bytes from the bytes of a query with one part and a
    // long select.
    std::vector<uint8_t> (*damage)(std::vector<uint8_t> bytes);
    // A function and not a ready select, because the query built in the test takes ownership and
    // needs a fresh one.
    DatabaseSelect* (*select)();
};

class QueryBadRecordTest : public QueryStreamFixture, public testing::WithParamInterface<BadRecordCase> {};

constexpr size_t kCountAt = 6;  // after the flags and the version
// The count takes 2 bytes, then come 1 byte, the 4-byte location ID and one part of 22 + 4 bytes,
// so the select starts at offset 39. This holds for version 0x501 with exactly one part.
constexpr size_t kSelectAt = 6 + 2 + 1 + 4 + 26;

TEST_P(QueryBadRecordTest, FailsWithBadDataAndChangesNothing) {
    const BadRecordCase& c = GetParam();
    CNeoAppFormat format(5, 0x501);
    ObjectRef<CNeoQuery> written(new CNeoQuery(Scored::kClassId, false, c.select(), true), kAdoptRef);
    written->AddPart(kLongIndex, kValu);
    Write(*written.Get(), &format);
    fData->fBytes = c.damage(fData->fBytes);

    DatabaseSelect* kept = AtLeast(7);
    // Differs from the written query in its select, part, depth and location, so a read that
    // stored even one field before it failed would show below.
    ObjectRef<CNeoQuery> read(new CNeoQuery(Scored::kClassId, true, kept, true), kAdoptRef);
    read->AddPart(kIDList, kID);
    read->fLocation.fID = 0x33;
    // Saved and compared later, so the test does not depend on what the flags hold.
    const uint8_t flags = read->fStoredFlags[0];
    EXPECT_EQ(Read(*read.Get(), &format), CNeoFailure::kBadData);
    // Comparing addresses shows that the old select was neither replaced nor exchanged for an
    // equal one.
    EXPECT_EQ(read->fSelect, kept);
    EXPECT_EQ(read->fPartCount, 1);
    EXPECT_EQ(read->FindPart(kIDList, kID), 0);
    EXPECT_EQ(read->fDeep, 1);
    EXPECT_EQ(read->fLocation.fID, 0x33);
    EXPECT_EQ(read->fStoredFlags[0], flags);
}

INSTANTIATE_TEST_SUITE_P(
    Records, QueryBadRecordTest,
    testing::Values(
        BadRecordCase{"MoreThanFourParts",
                      [](std::vector<uint8_t> bytes) {
                          // Five is one more than the four parts a query can hold. The rest of the
                          // record stays valid.
                          PutU16(bytes, kCountAt, 5);
                          return bytes;
                      },
                      [] { return AtLeast(1); }},
        BadRecordCase{"UnknownSelectClass",
                      [](std::vector<uint8_t> bytes) {
                          // Overwrites the class tag at the start of the select with one that
                          // belongs to no select class.
                          PutU32(bytes, kSelectAt, NeoCode("zzzz"));
                          return bytes;
                      },
                      [] { return AtLeast(1); }},
        BadRecordCase{"CompositeSelect", [](std::vector<uint8_t> bytes) { return bytes; },
                      []() -> DatabaseSelect* {
                          // Here the bytes are left as written. A select made of parts can be
                          // written to a record, but reading it back is refused.
                          auto* both = new CNeoAndSelect();
                          both->AddPart(AtLeast(1));
                          both->AddPart(new CNeoIDSelect(5));
                          return both;
                      }}),
    [](const testing::TestParamInfo<BadRecordCase>& info) { return info.param.name; });

// --- Parts ---------------------------------------------------------------------

TEST(QueryPartsTest, AddFindAndRemoveRenumberTheParts) {
    ObjectRef<CNeoQuery> query(new CNeoQuery(Scored::kClassId, true, nullptr, true), kAdoptRef);
    query->AddPart(kIDList, kID);
    query->AddPart(kLongIndex, kValu);
    query->AddPart(CNeoULongIndex::kClassId, kValu);
    EXPECT_EQ(query->FindPart(kLongIndex, kValu), 1);
    // Both the list class and the key tag must match. Each of these two occurs in the query, but
    // in different parts, so the answer is -1.
    EXPECT_EQ(query->FindPart(kLongIndex, kID), -1);
    EXPECT_FALSE(query->RemovePart(kLongIndex, kID));
    EXPECT_EQ(query->fPartCount, 3);

    // Takes out the middle one of three parts, so the last moves from place 2 to place 1 and the
    // first stays at 0.
    EXPECT_TRUE(query->RemovePart(kLongIndex, kValu));
    EXPECT_EQ(query->fPartCount, 2);
    EXPECT_EQ(query->FindPart(kIDList, kID), 0);
    EXPECT_EQ(query->FindPart(CNeoULongIndex::kClassId, kValu), 1);
    EXPECT_EQ(query->FindPart(kLongIndex, kValu), -1);
    // The place that became free goes back to the defaults, an empty ID list over the queried
    // class, and keeps nothing of the part that moved down.
    const CNeoPartRef& freed = query->fParts[2];
    EXPECT_EQ(freed.fListClass, kIDList);
    EXPECT_EQ(freed.fKeyTag, kID);
    EXPECT_EQ(freed.fCount, 0);
    EXPECT_EQ(freed.fRoot, nullptr);
    EXPECT_EQ(freed.fRootMark, 0u);
    EXPECT_EQ(freed.fElementClass, Scored::kClassId);
}

TEST(QueryCopyTest, TheCopyHasASelectOfItsOwn) {
    ObjectRef<CNeoQuery> copy(new CNeoQuery(), kAdoptRef);
    {
        ObjectRef<CNeoQuery> source(new CNeoQuery(Scored::kClassId, false, AtLeast(30), true), kAdoptRef);
        source->AddPart(kLongIndex, kValu);
        copy->CopyFrom(source.Get());
        // Two queries that own one select would both delete it, so the copy must have a different
        // object.
        EXPECT_NE(copy->fSelect, source->fSelect);
    }
    // The source and its select are gone.
    auto* select = dynamic_cast<CNeoLongSelect*>(copy->fSelect);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->Kind(), kValu);
    EXPECT_EQ(select->fValue, 30);
    EXPECT_EQ(select->MatchMask(), DatabaseSelect::kEqual | DatabaseSelect::kGreater);
    // The copy owns its select as the source did, since nobody else would delete it.
    EXPECT_EQ(copy->fOwnsSelect, 1);
    EXPECT_EQ(copy->fPartCount, 1);
    EXPECT_EQ(copy->fDeep, 0);
    EXPECT_EQ(copy->FindPart(kLongIndex, kValu), 0);
    EXPECT_EQ(copy->QueriedClass(), Scored::kClassId);
}

TEST(QueryCopyTest, ACompositeSelectIsCopiedPartByPart) {
    auto* both = new CNeoAndSelect();
    both->AddPart(AtLeast(1));
    both->AddPart(new CNeoIDSelect(5));
    ObjectRef<CNeoQuery> copy(new CNeoQuery(), kAdoptRef);
    {
        ObjectRef<CNeoQuery> source(new CNeoQuery(Scored::kClassId, false, both, true), kAdoptRef);
        // The source and its composite select end with this block. The checks that follow would
        // read freed memory if a part were still shared.
        copy->CopyFrom(source.Get());
    }
    auto* copied = dynamic_cast<CNeoAndSelect*>(copy->fSelect);
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->Count(), 2);
    // The parts keep their order, so the long select comes first and the ID select second.
    EXPECT_EQ(dynamic_cast<CNeoLongSelect*>(copied->PartAt(0))->fValue, 1);
    ASSERT_NE(dynamic_cast<CNeoIDSelect*>(copied->PartAt(1)), nullptr);
    EXPECT_EQ(dynamic_cast<CNeoIDSelect*>(copied->PartAt(1))->fValue, 5);
}

// --- Running in a database -------------------------------------------------------

class QueryStoreTest : public ObjectsFixture {
protected:
    // The classes are registered before the database is opened, and the scope comes last because
    // it needs the open store.
    QueryStoreTest() {
        RegisterIDListClass();
        RegisterQueryClass();
        RegisterScoredClasses();
        fStore = OpenDatabase("C:\\Q.DB", 0x42);
        fScope = std::make_unique<CurrentDatabaseScope>(fStore.get());
    }
    ~QueryStoreTest() override {
        // The scope holds a plain pointer to the store, so it ends before the store is closed.
        fScope.reset();
        if (fStore != nullptr) fStore->Close(false);
    }
    // A query added to the database; the database holds it.
    CNeoQuery* NewQuery(DatabaseSelect* select, bool deep = true) {
        // The tests rely on the order of the parts: place 0 is sorted by value and place 1 by ID.
        // The local reference ends on return, so the pointer handed back lives on through the
        // database's reference.
        ObjectRef<CNeoQuery> query(new CNeoQuery(Scored::kClassId, deep, select, true), kAdoptRef);
        query->AddPart(kLongIndex, kValu);
        query->AddPart(kIDList, kID);
        fStore->AddObject(query.Get(), 1, 0);
        return query.Get();
    }
    // Closes the database, opens it again and finds the query id in it.
    ObjectRef<CNeoPersist> ReopenAndFind(int32_t id) {
        // Pointers to objects from before this call must not be used afterwards, which is why
        // callers pass an ID. The scope goes first and is made again for the new store.
        fScope.reset();
        fStore->Close(false);
        fStore = NewStore("C:\\Q.DB");
        EXPECT_EQ(fStore->Open(kReadWrite, false), 0);
        fScope = std::make_unique<CurrentDatabaseScope>(fStore.get());
        return Find(fStore.get(), CNeoQuery::kClassId, id);
    }
    static std::vector<int32_t> Values(CNeoCursor* cursor) {
        std::vector<int32_t> values;
        // The limit of 1000 ends the walk if a cursor fails to reach its end, so such an error
        // shows as wrong values and not as a hanging test.
        for (CNeoPersist* object = cursor->CurrentObject(); object != nullptr && values.size() < 1000;
             object = cursor->NextObject()) {
            // The cast relies on the searched class: the cursors given to this function go over
            // Scored objects and those derived from it.
            values.push_back(static_cast<Scored*>(object)->fValue);
        }
        return values;
    }
    static std::vector<int32_t> Values(CNeoQuery* query, int16_t part) {
        std::vector<int32_t> values;
        // A failure on the way is reported as a failed test, and the list returned is then empty.
        EXPECT_EQ(CNeoFailure::Try([&] {
                      std::unique_ptr<CNeoPartCursor> cursor(query->NewPartCursor(part, nullptr, 1, 0));
                      values = Values(cursor.get());
                  }),
                  0);
        return values;
    }
    static std::vector<int32_t> IDs(CNeoQuery* query, int16_t part) {
        std::vector<int32_t> ids;
        std::unique_ptr<CNeoPartCursor> cursor(query->NewPartCursor(part, nullptr, 1, 0));
        for (CNeoPersist* object = cursor->CurrentObject(); object != nullptr; object = cursor->NextObject()) {
            ids.push_back(object->fID);
        }
        return ids;
    }
    static int32_t Run(CNeoQuery* query) {
        return CNeoFailure::Try([&] { query->Run(); });
    }

    std::unique_ptr<CNeoObjectStore> fStore;
    std::unique_ptr<CurrentDatabaseScope> fScope;
};

TEST_F(QueryStoreTest, RunningAgainShowsTheObjectsAsTheyAreNow) {
    std::vector<Scored*> items;
    // The values are added out of order, so a result sorted by value differs from one sorted by
    // ID. Item 0 holds 40, item 1 holds 10, item 2 holds 30 and item 3 holds 20.
    for (int32_t value : {40, 10, 30, 20}) items.push_back(Add<Scored>(fStore.get(), value));
    CNeoQuery* query = NewQuery(AtLeast(20));
    ASSERT_EQ(Run(query), 0);
    EXPECT_EQ(Values(query, 0), (std::vector<int32_t>{20, 30, 40}));
    // The objects with 40, 30 and 20 pass the select, and in order of ID they are items 0, 2 and
    // 3.
    EXPECT_EQ(IDs(query, 1), (std::vector<int32_t>{items[0]->fID, items[2]->fID, items[3]->fID}));

    Add<Scored>(fStore.get(), 25);
    // Results are kept until the next run.
    EXPECT_EQ(Values(query, 0), (std::vector<int32_t>{20, 30, 40}));
    ASSERT_EQ(Run(query), 0);
    EXPECT_EQ(Values(query, 0), (std::vector<int32_t>{20, 25, 30, 40}));

    ASSERT_EQ(CNeoFailure::Try([&] { fStore->RemoveObject(items[2], 0); }), 0);
    ASSERT_EQ(Run(query), 0);
    EXPECT_EQ(Values(query, 0), (std::vector<int32_t>{20, 25, 40}));

    // The change goes in both directions: 10 becomes 50 and enters the result, 20 becomes 5 and
    // leaves it.
    items[1]->fValue = 50;
    // The field was written directly, so the object has to be told that it was modified.
    items[1]->ApplyStateEvent(CNeoPersist::kEventModified);
    items[3]->fValue = 5;
    items[3]->ApplyStateEvent(CNeoPersist::kEventModified);
    ASSERT_EQ(Run(query), 0);
    EXPECT_EQ(Values(query, 0), (std::vector<int32_t>{25, 40, 50}));
    // The run fills the parts together, so the ID list holds the same three objects as the value
    // index.
    EXPECT_EQ(query->fParts[1].fCount, 3);
}

struct DeepCase {
    std::string name;
    bool deep;
    bool select;
    std::vector<int32_t> values;
};

// Reuses the database fixture and adds the parameter, so each case starts with a newly opened
// database.
class QueryDeepTest : public QueryStoreTest, public testing::WithParamInterface<DeepCase> {};

TEST_P(QueryDeepTest, SubclassesCountOnlyWhenDeep) {
    const DeepCase& c = GetParam();
    Add<Scored>(fStore.get(), 10);
    Add<Scored>(fStore.get(), 30);
    Add<SubScored>(fStore.get(), 20);
    Add<SubScored>(fStore.get(), 5);
    // The select drops 5 and lets 10 through, the smallest value allowed. A shallow query loses
    // the two SubScored objects, 20 and 5, with or without a select.
    CNeoQuery* query = NewQuery(c.select ? AtLeast(10) : nullptr, c.deep);
    ASSERT_EQ(Run(query), 0);
    EXPECT_EQ(Values(query, 0), c.values);
}

INSTANTIATE_TEST_SUITE_P(Queries, QueryDeepTest,
                         testing::Values(DeepCase{"DeepWithoutSelect", true, false, {5, 10, 20, 30}},
                                         DeepCase{"DeepWithSelect", true, true, {10, 20, 30}},
                                         DeepCase{"ShallowWithoutSelect", false, false, {10, 30}},
                                         DeepCase{"ShallowWithSelect", false, true, {10, 30}}),
                         [](const testing::TestParamInfo<DeepCase>& info) { return info.param.name; });

TEST_F(QueryStoreTest, AQueryWithoutPartsFindsNothingToKeep) {
    Add<Scored>(fStore.get(), 10);
    ObjectRef<CNeoQuery> query(new CNeoQuery(Scored::kClassId, true, nullptr, true), kAdoptRef);
    ASSERT_EQ(Run(query.Get()), 0);
    EXPECT_EQ(query->fPartCount, 0);
    // With no part to go over there is no cursor at all, so callers must check for null and not
    // expect an empty cursor.
    EXPECT_EQ(query->NewCursor(nullptr, 1, 0), nullptr);
}

TEST_F(QueryStoreTest, RemovingAPartMovesTheLaterResultsDown) {
    for (int32_t value : {30, 10, 20}) Add<Scored>(fStore.get(), value);
    CNeoQuery* query = NewQuery(nullptr);
    // The third part, at place 2, uses the same attribute in an unsigned index and therefore gives
    // the same order for these values.
    query->AddPart(CNeoULongIndex::kClassId, kValu);
    ASSERT_EQ(Run(query), 0);
    ASSERT_EQ(Values(query, 2), (std::vector<int32_t>{10, 20, 30}));
    // Taken before the removal, to compare with what stands at place 0 afterwards.
    const std::vector<int32_t> ids = IDs(query, 1);

    ASSERT_TRUE(query->RemovePart(kLongIndex, kValu));
    EXPECT_EQ(query->fPartCount, 2);
    EXPECT_EQ(IDs(query, 0), ids);
    EXPECT_EQ(Values(query, 1), (std::vector<int32_t>{10, 20, 30}));
    // The results move along with the part, and their root must still name the query as its parent
    // after the move.
    EXPECT_EQ(query->fParts[1].fRoot->fParent, query);
}

TEST_F(QueryStoreTest, AStoredQueryKeepsItsResultsAcrossAReopen) {
    std::vector<int32_t> values;
    for (int32_t value = 100; value > 60; --value) {
        Add<Scored>(fStore.get(), value);
        // The values come in falling order, so inserting at the front leaves the list sorted from
        // 70 to 100. That is 31 of the 40 objects.
        if (value >= 70) values.insert(values.begin(), value);
    }
    int32_t id = 0;
    {
        // Four parts leave the record no spare room for its select.
        CNeoQuery* query = NewQuery(AtLeast(70));
        // The same list class and key may occur more than once: together with the two parts from
        // NewQuery these fill the four places.
        query->AddPart(kIDList, kID);
        query->AddPart(kIDList, kID);
        // The ID outlives the reopen, while the query pointer is confined to this block.
        id = query->fID;
        ASSERT_EQ(Run(query), 0);
        ASSERT_EQ(Values(query, 0), values);
    }
    ASSERT_EQ(CNeoFailure::Try([&] { fStore->Commit(false); }), 0);
    EXPECT_EQ(ExpectFileHolds(Bytes("C:\\Q.DB")), 4u);
    ObjectRef<CNeoPersist> found = ReopenAndFind(id);
    auto* query = dynamic_cast<CNeoQuery*>(found.Get());
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->fPartCount, 4);
    EXPECT_EQ(query->fDeep, 1);
    ASSERT_NE(dynamic_cast<CNeoLongSelect*>(query->fSelect), nullptr);
    EXPECT_EQ(static_cast<CNeoLongSelect*>(query->fSelect)->fValue, 70);
    // Read before the query is run again, so these results can come only from the file.
    EXPECT_EQ(Values(query, 0), values);
    EXPECT_EQ(query->fParts[1].fCount, static_cast<int32_t>(values.size()));
    ASSERT_EQ(Run(query), 0);
    EXPECT_EQ(Values(query, 0), values);
}

TEST_F(QueryStoreTest, AStoredQueryTakesALargerSelect) {
    std::vector<int32_t> ids;
    for (int32_t value : {1, 2, 3}) ids.push_back(Add<Scored>(fStore.get(), value)->fID);
    int32_t id = 0;
    {
        CNeoQuery* query = NewQuery(nullptr);
        id = query->fID;
        // Gives the query its place in the file while it has no select, so the change below has to
        // deal with a record that is already stored.
        ASSERT_EQ(CNeoFailure::Try([&] { fStore->Commit(false); }), 0);
        ASSERT_NE(query->fMark, 0u);
        // 4 bytes of "null" become a 16-byte select.
        ASSERT_EQ(CNeoFailure::Try([&] { query->SetSelect(AtLeast(2), true); }), 0);
        ASSERT_EQ(Run(query), 0);
    }
    // Added after the run, so they are missing from the stored results although 4 and 5 would pass
    // the select.
    for (int32_t value : {4, 5}) ids.push_back(Add<Scored>(fStore.get(), value)->fID);
    ASSERT_EQ(CNeoFailure::Try([&] { fStore->Commit(false); }), 0);
    ObjectRef<CNeoPersist> found = ReopenAndFind(id);
    auto* query = dynamic_cast<CNeoQuery*>(found.Get());
    ASSERT_NE(query, nullptr);
    ASSERT_NE(query->fSelect, nullptr);
    EXPECT_EQ(Values(query, 0), (std::vector<int32_t>{2, 3}));
    for (size_t i = 0; i < ids.size(); ++i) {
        ObjectRef<CNeoPersist> item = Find(fStore.get(), Scored::kClassId, ids[i]);
        ASSERT_NE(item.Get(), nullptr);
        // The object added first holds 1, the next 2, and so on. Reading the five back correctly
        // shows that the longer query record did not overwrite its neighbours.
        EXPECT_EQ(static_cast<Scored*>(item.Get())->fValue, static_cast<int32_t>(i + 1));
    }
}

// With all four parts in use the record has no spare room: it must reserve
// the bytes its select really writes, or it overruns the next record.
TEST_F(QueryStoreTest, AStoredQueryWithACompositeSelectPassesTheFileCheck) {
    for (int32_t value = 100; value > 60; --value) Add<Scored>(fStore.get(), value);
    {
        auto* both = new CNeoAndSelect();
        // An object must pass both selects, so the stricter limit of 70 decides.
        both->AddPart(AtLeast(70));
        both->AddPart(AtLeast(65));
        CNeoQuery* query = NewQuery(both);
        query->AddPart(kIDList, kID);
        query->AddPart(kIDList, kID);
        ASSERT_EQ(Run(query), 0);
        // The values 70 to 100 make 31 objects, and the last of the four parts holds them too.
        EXPECT_EQ(query->fParts[3].fCount, 31);
    }
    ASSERT_EQ(CNeoFailure::Try([&] { fStore->Commit(false); }), 0);
    EXPECT_EQ(ExpectFileHolds(Bytes("C:\\Q.DB")), 4u);
}

TEST_F(QueryStoreTest, AQueryCanSearchAnotherDatabase) {
    // This object is in the query's own database and must not turn up in the search of the other
    // one.
    Add<Scored>(fStore.get(), 99);
    std::unique_ptr<CNeoObjectStore> other = OpenDatabase("C:\\O.DB", 0x43);
    for (int32_t value : {3, 1, 2}) Add<Scored>(other.get(), value);
    CNeoQuery* query = NewQuery(nullptr);
    ASSERT_EQ(CNeoFailure::Try([&] { query->SetTargetDatabase(other.get()); }), 0);
    // A location ID other than 0 stands for another database, and 0 means the one that holds the
    // query.
    EXPECT_NE(query->fLocation.fID, 0);
    EXPECT_EQ(query->TargetDatabase(), other.get());
    ASSERT_EQ(Run(query), 0);
    EXPECT_EQ(Values(query, 0), (std::vector<int32_t>{1, 2, 3}));

    ASSERT_EQ(CNeoFailure::Try([&] { query->SetTargetDatabase(fStore.get()); }), 0);
    EXPECT_EQ(query->fLocation.fID, 0);
    EXPECT_EQ(query->TargetDatabase(), fStore.get());
    ASSERT_EQ(Run(query), 0);
    EXPECT_EQ(Values(query, 0), (std::vector<int32_t>{99}));
    // The fixture closes its own store alone, so this one is closed here, after the query has been
    // pointed back.
    other->Close(false);
}

TEST_F(QueryStoreTest, ReplacingTheSelectOfAStoredQueryKeepsItInTheDatabase) {
    for (int32_t value : {1, 2, 3}) Add<Scored>(fStore.get(), value);
    CNeoQuery* query = NewQuery(AtLeast(2));
    ASSERT_EQ(Run(query), 0);
    ASSERT_EQ(CNeoFailure::Try([&] { fStore->Commit(false); }), 0);
    ASSERT_EQ(CNeoFailure::Try([&] { query->SetSelect(AtLeast(3), true); }), 0);
    EXPECT_EQ(query->fUpdating, 0);
    // The results went with the old select.
    EXPECT_EQ(query->fParts[0].fCount, 0);
    // The same address comes back, so the stored query was changed in place and not replaced by a
    // new object.
    EXPECT_EQ(Find(fStore.get(), CNeoQuery::kClassId, query->fID).Get(), query);
    ASSERT_EQ(Run(query), 0);
    EXPECT_EQ(Values(query, 0), (std::vector<int32_t>{3}));
}

TEST_F(QueryStoreTest, ForEachInPartWalksOnlyAPartThatIsThere) {
    for (int32_t value : {1, 2, 3}) Add<Scored>(fStore.get(), value);
    CNeoQuery* query = NewQuery(nullptr);
    ASSERT_EQ(Run(query), 0);
    auto count = [](CNeoIndexNode*, int16_t, uintptr_t, void* data) -> int32_t {
        // The caller's data pointer carries the counter. Returning 0 lets the walk go on, as the
        // three calls show.
        ++*static_cast<int*>(data);
        return 0;
    };
    int seen = 0;
    EXPECT_EQ(query->ForEachInPart(kLongIndex, kValu, count, &seen), 0);
    EXPECT_EQ(seen, 3);
    seen = 0;
    // A part that is not there also gives 0, so the result alone does not tell it from a completed
    // walk. The counter does.
    EXPECT_EQ(query->ForEachInPart(kLongIndex, kID, count, &seen), 0);
    EXPECT_EQ(seen, 0);
}

TEST_F(QueryStoreTest, ACursorForASelectGoesOverThePartWhoseIndexServesIt) {
    for (int32_t value : {1, 2}) Add<Scored>(fStore.get(), value);
    // Built by hand because NewQuery puts the value index first. Here it stands second, so
    // choosing it must come from the select and not from its place.
    ObjectRef<CNeoQuery> query(new CNeoQuery(Scored::kClassId, true, nullptr, true), kAdoptRef);
    query->AddPart(kIDList, kID);
    query->AddPart(kLongIndex, kValu);
    fStore->AddObject(query.Get(), 1, 0);
    ASSERT_EQ(Run(query.Get()), 0);
    // Declared before the cursor that uses it, so it is destroyed after that cursor.
    std::unique_ptr<DatabaseSelect> select(AtLeast(2));
    std::unique_ptr<CNeoPartCursor> byValue(query->NewCursor(select.get(), 1, 0));
    ASSERT_NE(byValue, nullptr);
    EXPECT_EQ(byValue->fPart, &query->fParts[1]);
    // Without a select there is nothing to match an index against, and the first part is taken.
    std::unique_ptr<CNeoPartCursor> plain(query->NewCursor(nullptr, 1, 0));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->fPart, &query->fParts[0]);
}

// --- SearchSorted -------------------------------------------------------------------

TEST_F(QueryStoreTest, SortingByAnUnindexedAttributeRunsATemporaryQuery) {
    for (int32_t value : {30, 10, 20}) Add<Scored>(fStore.get(), value);
    // Found because the search is deep, and 15 lands between the values of the plain Scored
    // objects.
    Add<SubScored>(fStore.get(), 15);
    CNeoQuery* query = nullptr;
    std::unique_ptr<CNeoCursor> cursor;
    ASSERT_EQ(CNeoFailure::Try([&] {
                  cursor.reset(fStore->SearchSorted(kValu, Scored::kClassId, query, nullptr, true, 1, 0));
              }),
              0);
    ASSERT_NE(query, nullptr);
    EXPECT_TRUE(query->Temporary());
    // A select handed to the search stays the caller's, so the temporary query does not own one.
    EXPECT_EQ(query->fOwnsSelect, 0);
    // The attribute is declared as a long, and the part built for the sort is a long index to
    // match.
    EXPECT_EQ(query->FindPart(kLongIndex, kValu), 0);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetCursorKind(), CNeoPartCursor::kKind);
    EXPECT_EQ(Values(cursor.get()), (std::vector<int32_t>{10, 15, 20, 30}));
}

TEST_F(QueryStoreTest, SortingByTheSearchedIndexWalksTheClass) {
    std::vector<int32_t> byID;
    // Despite the name, the list holds values, in the order in which the objects were added. IDs
    // rise in that order, so it is also the order expected from a walk by ID.
    for (int32_t value : {30, 10, 20}) byID.push_back(Add<Scored>(fStore.get(), value)->fValue);
    // A marker that is not null and is not followed. It shows that the search itself sets the
    // pointer to null when it needs no query.
    CNeoQuery* query = reinterpret_cast<CNeoQuery*>(uintptr_t{1});
    std::unique_ptr<CNeoCursor> cursor;
    ASSERT_EQ(CNeoFailure::Try([&] {
                  cursor.reset(fStore->SearchSorted(kID, Scored::kClassId, query, nullptr, false, 1, 0));
              }),
              0);
    EXPECT_EQ(query, nullptr);
    ASSERT_NE(cursor, nullptr);
    // The class's own index already has the order wanted, so the cursor is not one over a query's
    // part.
    EXPECT_NE(cursor->GetCursorKind(), CNeoPartCursor::kKind);
    EXPECT_EQ(Values(cursor.get()), byID);
}

TEST_F(QueryStoreTest, SortingByAnAttributeTheClassLacksFails) {
    Add<Scored>(fStore.get(), 1);
    CNeoQuery* query = nullptr;
    EXPECT_EQ(CNeoFailure::Try([&] {
                  // The search is expected to fail before it returns a cursor. If it did return
                  // one, the delete would dispose of it.
                  delete fStore->SearchSorted(NeoCode("none"), Scored::kClassId, query, nullptr, true, 1, 0);
              }),
              CNeoFailure::kUnhandledType);
    // After the failure the caller is left without a temporary query to deal with.
    EXPECT_EQ(query, nullptr);
}

}  // namespace
