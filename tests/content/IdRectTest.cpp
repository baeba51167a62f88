// The packed point and rectangle, and the identified rectangle: their stored
// bytes, what comes back from them, and the IdRect's operations.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/IdRect.h"
#include "core/MemoryRecordStream.h"
#include "objectdb/lists/RecordFields.h"
#include "tests/content/GameDatabaseFixture.h"

namespace KESTRO_UNITY_ID {

// Each write and read in the stored-form tests passes this one tag, so a round trip relies on
// reading the values in the order they were written.
constexpr uint32_t kFieldTag = 104;

struct StoredCase {
    // Becomes part of the generated test name, so it may hold only letters, digits and underscores
    // and must be unique in the suite.
    const char* fName;
    // Not owned. It points at one of the constants below, which live for the whole run, so the
    // case can be copied freely.
    const Streamable* fValue;
    std::vector<uint8_t> fBytes;
    // The records the value writes (IdRect: the cursor id, then the rectangle).
    std::vector<size_t> fRecordSizes;
};

std::string StoredCaseName(const testing::TestParamInfo<StoredCase>& info) { return info.param.fName; }

// Edges go left, top, right, bottom. In hex they are 0014, 005A, 026C and 014A, all within sixteen
// bits, so nothing is lost when this value is stored.
const IdRect kScreenArea(Rect(20, 90, 620, 330), 7);
// Covers both ends of the signed sixteen-bit range and one value beyond it: 40000 is stored as
// 9C40, which read as signed gives 40000 - 65536 = -25536.
const PackedRect kExtremes(-1, -32768, 32767, 40000);
// The horizontal coordinate comes first. The stored form keeps that order, 0003 and then FFFE for
// -2, unlike a QuickDraw point.
const PackedPoint kPoint(3, -2);
const PackedPoint kHotPoint(320, 200);

class PackedStoredFormTest : public testing::TestWithParam<StoredCase> {};

// Compares one write with the expected bytes, then checks that the size announced by StoredSize
// agrees with what was really written. The last part looks at how the bytes were split into
// records, which the joined data alone can't show.
TEST_P(PackedStoredFormTest, WritesSixteenBitCoordinatesBigEndianUnderTheOwnersTag) {
    const StoredCase& c = GetParam();
    MemoryRecordStream stream;
    c.fValue->WriteTo(&stream, kFieldTag);

    EXPECT_EQ(stream.Data(), c.fBytes);
    EXPECT_EQ(c.fValue->StoredSize(nullptr), c.fBytes.size());
    // Must stop the test on a mismatch, since the loop below uses the expected count to index the
    // records written.
    ASSERT_EQ(stream.Written().size(), c.fRecordSizes.size());
    // An IdRect makes two records, 4 bytes for the cursor id and 8 for the rectangle. Both carry
    // the tag passed in, not tags of their own.
    for (size_t i = 0; i < c.fRecordSizes.size(); ++i) {
        EXPECT_EQ(stream.Written()[i].tag, kFieldTag);
        EXPECT_EQ(stream.Written()[i].bytes.size(), c.fRecordSizes[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Content, PackedStoredFormTest,
    testing::Values(
        // The cursor id first, though it is the second member.
        StoredCase{"IdRect",
                   &kScreenArea,
                   {0x00, 0x00, 0x00, 0x07, 0x00, 0x14, 0x00, 0x5A, 0x02, 0x6C, 0x01, 0x4A},
                   {4, 8}},
        StoredCase{"PackedRectLowSixteenBits", &kExtremes, {0xFF, 0xFF, 0x80, 0x00, 0x7F, 0xFF, 0x9C, 0x40}, {8}},
        StoredCase{"PackedPointNegative", &kPoint, {0x00, 0x03, 0xFF, 0xFE}, {4}},
        StoredCase{"PackedPoint", &kHotPoint, {0x01, 0x40, 0x00, 0xC8}, {4}}),
    StoredCaseName);

// Writes four values one after another into a single stream and reads them back in the same order.
// A value that read too few or too many bytes would shift all those after it.
TEST(PackedStoredFormTest, ReadsBackSignExtended) {
    MemoryRecordStream stream;
    kScreenArea.WriteTo(&stream, kFieldTag);
    kExtremes.WriteTo(&stream, kFieldTag);
    kPoint.WriteTo(&stream, kFieldTag);
    // Both coordinates overflow sixteen bits: 70000 is 0x11170, whose low half 0x1170 is 4464, and
    // -70000 likewise comes back as -4464.
    PackedPoint(70000, -70000).WriteTo(&stream, kFieldTag);
    stream.Rewind();

    IdRect area;
    // The nines appear in none of the stored values, so a read that left its target untouched
    // would fail the comparisons below.
    PackedRect rect(9, 9, 9, 9);
    PackedPoint point(9, 9);
    PackedPoint wrapped(9, 9);
    area.ReadFrom(&stream, kFieldTag, nullptr);
    rect.ReadFrom(&stream, kFieldTag, nullptr);
    point.ReadFrom(&stream, kFieldTag, nullptr);
    wrapped.ReadFrom(&stream, kFieldTag, nullptr);

    EXPECT_TRUE(area.Equals(kScreenArea));
    EXPECT_EQ(area.CursorId(), 7u);
    // Only the low 16 bits survive: 40000 comes back as -25536, -1 as -1.
    EXPECT_EQ(rect, Rect(-1, -32768, 32767, -25536));
    EXPECT_EQ(point, Point(3, -2));
    EXPECT_EQ(wrapped, Point(4464, -4464));
    // The reads took all 12 + 8 + 4 + 4 = 28 bytes, with nothing left over.
    EXPECT_EQ(stream.Position(), stream.Data().size());
}

// A null stream is allowed in both directions. The reads must also leave the old values in place
// instead of clearing them.
TEST(PackedStoredFormTest, NullStreamDoesNothing) {
    IdRect area = kScreenArea;
    PackedRect rect(1, 2, 3, 4);
    PackedPoint point(5, 6);
    area.WriteTo(nullptr, kFieldTag);
    area.ReadFrom(nullptr, kFieldTag, nullptr);
    rect.WriteTo(nullptr, kFieldTag);
    rect.ReadFrom(nullptr, kFieldTag, nullptr);
    point.WriteTo(nullptr, kFieldTag);
    point.ReadFrom(nullptr, kFieldTag, nullptr);
    EXPECT_TRUE(area.Equals(kScreenArea));
    EXPECT_EQ(rect, Rect(1, 2, 3, 4));
    EXPECT_EQ(point, Point(5, 6));
}

// Checks the order in which each foreign form lists its coordinates. A QDPoint is vertical first,
// so {-2, 3} becomes Point(3, -2), while a Win32Point keeps its order. A size alone starts at the
// origin. A point with a size adds up, 1 + 10 = 11 and 2 + 20 = 22, but two points are taken as
// the corners themselves.
TEST(PackedValueTest, ConstructionsAndAssignmentsOfTheOrdinaryForms) {
    EXPECT_EQ(PackedPoint(), Point(0, 0));
    EXPECT_EQ(PackedPoint(Size(4, 5)), Point(4, 5));
    EXPECT_EQ(PackedPoint(Win32Point{-6, 7}), Point(-6, 7));
    EXPECT_EQ(PackedPoint(QDPoint{-2, 3}), Point(3, -2));
    EXPECT_EQ(PackedRect(Size(10, 20)), Rect(0, 0, 10, 20));
    EXPECT_EQ(PackedRect(Point(1, 2), Size(10, 20)), Rect(1, 2, 11, 22));
    EXPECT_EQ(PackedRect(Point(1, 2), Point(3, 4)), Rect(1, 2, 3, 4));
    EXPECT_EQ(PackedRect(Win32Rect{1, 2, 3, 4}), Rect(1, 2, 3, 4));
    // A QuickDraw rectangle lists top, left, bottom, right.
    EXPECT_EQ(PackedRect(QDRect{-1, -2, 30, 40}), Rect(-2, -1, 40, 30));

    // The same object is assigned again and again with different numbers, so each check proves
    // that the latest assignment replaced the coordinates before it.
    PackedPoint point;
    point = QDPoint{8, 9};
    EXPECT_EQ(point, Point(9, 8));
    point = Win32Point{1, 2};
    EXPECT_EQ(point, Point(1, 2));
    PackedRect rect;
    rect = QDRect{1, 2, 3, 4};
    EXPECT_EQ(rect, Rect(2, 1, 4, 3));
    rect = Size(5, 6);
    EXPECT_EQ(rect, Rect(0, 0, 5, 6));
    rect = Win32Rect{7, 8, 9, 10};
    EXPECT_EQ(rect, Rect(7, 8, 9, 10));
}

// Each unequal partner differs in a single part: the cursor, then the bottom edge, then the left
// edge. A comparison that skipped one of these would call that pair equal.
TEST(IdRectTest, EqualsNeedsTheFourEdgesAndTheCursor) {
    const IdRect base(Rect(1, 2, 3, 4), 5);
    EXPECT_TRUE(base.Equals(IdRect(Rect(1, 2, 3, 4), 5)));
    EXPECT_TRUE(base.NotEquals(IdRect(Rect(1, 2, 3, 4), 6)));
    EXPECT_TRUE(base.NotEquals(IdRect(Rect(1, 2, 3, 5), 5)));
    EXPECT_TRUE(base.NotEquals(IdRect(Rect(0, 2, 3, 4), 5)));
}

TEST(IdRectTest, AssignCopiesBothAssignRectKeepsTheCursor) {
    IdRect area;
    area.Assign(kScreenArea);
    EXPECT_TRUE(area.Equals(kScreenArea));
    // Assigning an object to itself must leave both the rectangle and the cursor id as they were.
    area.Assign(area);
    EXPECT_TRUE(area.Equals(kScreenArea));

    area.AssignRect(Rect(0, 0, 640, 480));
    EXPECT_EQ(area.Bounds(), Rect(0, 0, 640, 480));
    EXPECT_EQ(area.CursorId(), 7u);
    // Bounds gives access to the stored rectangle, not to a copy, so moving it by (1, 1) shows up
    // in fRect.
    area.Bounds().Offset(Point(1, 1));
    EXPECT_EQ(area.fRect, Rect(1, 1, 641, 481));
}

// The id and the owner's changed mark go together: with no owner to mark, the new id 12 is refused
// and 7 stays.
TEST(IdRectTest, SetCursorIdWithoutAnOwnerChangesNothing) {
    IdRect area = kScreenArea;
    area.SetCursorId(12, nullptr);
    EXPECT_EQ(area.CursorId(), 7u);
}

TEST(IdRectTest, NoCursorWithoutADatabase) {
    // FindCursor without an argument falls back on the current database, so this test means
    // something only while none is current.
    ASSERT_EQ(CurrentGameDatabase(), nullptr);
    EXPECT_TRUE(kScreenArea.FindCursor().IsNull());
}

using IdRectLookupTest = GameDatabaseLookupTest;

// The first lookup passes no database and relies on the current one; the later ones name it. An id
// of 0 finds nothing, and neither does the id of an object that exists but has another class.
TEST_F(IdRectLookupTest, FindsItsCursorInTheCurrentOrGivenDatabase) {
    IdRect area(Rect(20, 90, 620, 330), kFirstID + 2);
    ObjectRef<CNeoPersist> cursor = area.FindCursor();
    ASSERT_FALSE(cursor.IsNull());
    // The cast isn't checked at run time. It relies on the lookup having accepted the object as a
    // cursor, and reads the value that tells this cursor from other objects.
    EXPECT_EQ(static_cast<CursorStandIn*>(cursor.Get())->fValue, 9);
    EXPECT_TRUE(IdRect(Rect(), 0).FindCursor(&fDatabase).IsNull());
    // The second object is no cursor.
    EXPECT_TRUE(IdRect(Rect(), kFirstID + 1).FindCursor(&fDatabase).IsNull());
}

TEST_F(IdRectLookupTest, SetCursorIdMarksItsOwnerChanged) {
    ObjectRef<ContentMarker> owner = FindContent<ContentMarker>(kFirstID + 1);
    // The owner has to start out clean, or the changed mark seen at the end could come from
    // something other than SetCursorId.
    ASSERT_EQ(owner->Dirty(), CNeoPersist::kClean);
    IdRect area;
    area.SetCursorId(1, owner.Get());
    EXPECT_EQ(area.CursorId(), 1u);
    EXPECT_EQ(owner->Dirty(), CNeoPersist::kChanged);
}


// --- As fields of a record ----------------------------------------------------

class AreaHolder : public DescribedPersist<AreaHolder> {
public:
    static constexpr int32_t kClassId = 36;

    // Ties each member to a name and a tag. The order of the rows counts: it is the order of the
    // stored bytes, the order in which Show visits the fields, and the index that SetField takes.
    static const RecordShape& Record() {
        static constexpr RecordDescription<AreaHolder, 3> kRecord{{Value<&AreaHolder::fPoint>("fPoint", 101),
                                                                   Value<&AreaHolder::fRect>("fRect", 102),
                                                                   Value<&AreaHolder::fArea>("fArea", 103)}};
        return kRecord;
    }
    static CNeoPersist* New() { return new AreaHolder(); }

    PackedPoint fPoint;
    PackedRect fRect;
    IdRect fArea;
};

// The numbers each field shows, in row order.
class NumbersSeen : public FieldVisitor {
public:
    // The three field types must show themselves through Numbers alone, so any other callback
    // fails the test.
    void Number(const FieldInfo&, int64_t) override { ADD_FAILURE() << "a value shows as numbers"; }
    void Text(const FieldInfo&, std::string_view) override { ADD_FAILURE() << "a value shows as numbers"; }
    // Copies the numbers out, because a span owns nothing and what it points at may be gone once
    // the call returns.
    void Numbers(const FieldInfo&, std::span<const int32_t> numbers) override {
        fSeen.emplace_back(numbers.begin(), numbers.end());
    }
    void Ids(const FieldInfo&, std::span<const int32_t>) override { ADD_FAILURE() << "a value shows as numbers"; }
    void Bytes(const FieldInfo&, std::span<const uint8_t>) override { ADD_FAILURE() << "a value shows as numbers"; }

    std::vector<std::vector<int32_t>> fSeen;
};

class IdRectRecordTest : public GameDatabaseFixture {
protected:
    // Registers the class before a test body runs, and so before a file with an AreaHolder in it
    // is written or opened.
    IdRectRecordTest() { RegisterDescribed<AreaHolder>("AreaHolder"); }
};

TEST_F(IdRectRecordTest, StoredInPlaceAndShownInStoredOrder) {
    {
        // The inner scope drops the raw pointer after the file is made, so the checks below use
        // the object found in the database.
        auto* holder = new AreaHolder();
        holder->fPoint = Point(3, -2);
        holder->fRect = Rect(-1, 0, 640, 40000);
        holder->fArea = kScreenArea;
        MakeFile(kContentPath, {holder});
    }
    GameDatabase database{Path(String(kContentPath))};
    ASSERT_TRUE(database.OpenContent(GameDatabase::kModeRead));
    ObjectRef<AreaHolder> holder = FindContent<AreaHolder>(kFirstID, &database);
    ASSERT_FALSE(holder.IsNull());
    // Six bytes come ahead of the fields, then 4 for the point, 8 for the rectangle and 12 for the
    // identified rectangle, 30 in all.
    EXPECT_EQ(holder->StoredLength(database.ContentStore().GetWriteFormat()), 6 + 4 + 8 + 12);

    const std::vector<uint8_t> file = Bytes(kContentPath);
    // Starts after those six bytes and ends at 30, which leaves the 24 bytes of the fields.
    const std::vector<uint8_t> fields(file.begin() + holder->fMark + 6, file.begin() + holder->fMark + 30);
    EXPECT_EQ(fields, (std::vector<uint8_t>{0x00, 0x03, 0xFF, 0xFE,                                      // fPoint
                                            0xFF, 0xFF, 0x00, 0x00, 0x02, 0x80, 0x9C, 0x40,              // fRect
                                            0x00, 0x00, 0x00, 0x07, 0x00, 0x14, 0x00, 0x5A, 0x02, 0x6C,  // fArea
                                            0x01, 0x4A}));

    NumbersSeen seen;
    // Shows the object as loaded, so 40000 has already become -25536. The identified rectangle
    // gives five numbers with the cursor id in front, as in its stored form.
    AreaHolder::Record().Show(*holder.Get(), seen);
    EXPECT_EQ(seen.fSeen, (std::vector<std::vector<int32_t>>{{3, -2}, {-1, 0, 640, -25536}, {7, 20, 90, 620, 330}}));
}

// A field accepts a list only if its length fits: two numbers for the point, four for the
// rectangle, five for the identified rectangle. The second argument is the row in the record
// description.
TEST(IdRectRecordSetTest, SetFieldTakesExactlyTheNumbersShown) {
    AreaHolder holder;
    const RecordShape& record = AreaHolder::Record();
    EXPECT_TRUE(record.SetField(holder, 0, FieldValue{0, "", {5, 6}}));
    EXPECT_TRUE(record.SetField(holder, 1, FieldValue{0, "", {1, 2, 3, 4}}));
    // The first number is the cursor id, so 9 goes there and 10 to 40 become the edges.
    EXPECT_TRUE(record.SetField(holder, 2, FieldValue{0, "", {9, 10, 20, 30, 40}}));
    EXPECT_EQ(holder.fPoint, Point(5, 6));
    EXPECT_EQ(holder.fRect, Rect(1, 2, 3, 4));
    EXPECT_TRUE(holder.fArea.Equals(IdRect(Rect(10, 20, 30, 40), 9)));

    // One number too many, two too few and one too few are each refused. The checks after them
    // show that a refused list changes nothing, not even the leading numbers that would have
    // fitted.
    EXPECT_FALSE(record.SetField(holder, 0, FieldValue{0, "", {1, 2, 3}}));
    EXPECT_FALSE(record.SetField(holder, 1, FieldValue{0, "", {1, 2}}));
    EXPECT_FALSE(record.SetField(holder, 2, FieldValue{0, "", {1, 2, 3, 4}}));
    EXPECT_EQ(holder.fPoint, Point(5, 6));
    EXPECT_EQ(holder.fRect, Rect(1, 2, 3, 4));
    EXPECT_TRUE(holder.fArea.Equals(IdRect(Rect(10, 20, 30, 40), 9)));
}

}  // namespace
