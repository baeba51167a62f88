/*
 * Writes hotspot lists to a file on a temporary drive, reads them back, and compares both the
 * records and the raw bytes. The layout is a four-byte magic, a 32-bit count and 20-byte records,
 * low byte first. Open creates the list that HotspotsIfOpen hands out, Read fills it, Write stores
 * it and Close drops it. Damaged files go straight to the static reader, and a last test covers
 * the ordering of the list without a file.
 */
#include "media/HotspotFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/TempDrives.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

Path P(const char* text) { return Path(String(text)); }

// Copies the records out in list order, walking from FirstPosition until EndPosition, so an empty
// list gives an empty vector.
std::vector<HotspotRecord> Records(HotspotList& list) {
    std::vector<HotspotRecord> out;
    for (Position p = list.FirstPosition(); p != list.EndPosition(); p = list.NextPosition(p)) {
        out.push_back(*list.ValueAtPosition(p));
    }
    return out;
}

std::vector<int32_t> Ids(HotspotList& list) {
    std::vector<int32_t> out;
    for (const HotspotRecord& record : Records(list)) out.push_back(record.Id());
    return out;
}

// Low byte first by shifting, so the expected bytes do not depend on the host's byte order: 500 is
// 0x1F4 and gives F4 01 00 00.
std::string Word(uint32_t value) {
    return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

std::string Half(uint16_t value) { return {char(value), char(value >> 8)}; }

// A stored record as the file lays it out.
std::string RecordBytes(int32_t id, uint16_t l, uint16_t t, uint16_t r, uint16_t b, uint32_t start, uint32_t end) {
    return Word(uint32_t(id)) + Half(l) + Half(t) + Half(r) + Half(b) + Word(start) + Word(end);
}

// Mounts a new C: drive for each test. The same file is reached as C:\M.HOT through the file
// classes and as c / "M.HOT" for its raw bytes.
class HotspotFileTest : public testing::Test {
protected:
    void SetUp() override {
        c = drives.Mount('C');
        ASSERT_FALSE(c.empty());
    }

    // Writes the records with the writer as C:\M.HOT (created) and answers the
    // file's bytes.
    std::string WriteList(const std::vector<HotspotRecord>& records, int32_t mode = FileAccess::kCreate) {
        HotspotFile file;
        EXPECT_TRUE(file.OpenPath(P("C:\\M.HOT"), mode));
        for (const HotspotRecord& record : records) EXPECT_TRUE(file.HotspotsIfOpen()->AddTail(record));
        EXPECT_TRUE(file.Write());
        // Closed before the bytes are read, so the result is the finished file.
        file.Close();
        return TempDrives::ReadAll(c / "M.HOT");
    }

    TempDrives drives;
    fs::path c;
};

TEST_F(HotspotFileTest, WrittenRecordsReadBackInFileOrderWithTheirEdgesUnsigned) {
    // Neither in time order nor all valid: the first record ends before it starts and the second
    // is empty. Reading must not sort, drop or correct them.
    const std::vector<HotspotRecord> written = {
        HotspotRecord(7, Rect(10, 20, 110, 220), Milliseconds(5000), Milliseconds(1000)),
        HotspotRecord(),  // the reader keeps what the sorted add would refuse
        HotspotRecord(-3, Rect(40000, 65535, 32768, 1), Milliseconds(0xFFFFFFFF), Milliseconds(0)),
        HotspotRecord(2, Rect(-1, -2, -32768, 0), Milliseconds(1), Milliseconds(2)),
    };
    WriteList(written);

    HotspotFile file;
    // No movie is needed at this path: its name only leads to C:\M.HOT, which WriteList has just
    // made.
    ASSERT_TRUE(file.OpenForMovie(P("C:\\M.MOV"), FileAccess::kRead));
    ASSERT_TRUE(file.Read());
    const std::vector<HotspotRecord> read = Records(*file.HotspotsIfOpen());
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) EXPECT_TRUE(read[i] == written[i]) << "record " << i;
    EXPECT_TRUE(read[1].IsEmpty());
    EXPECT_EQ(read[2].ToRect(), Rect(40000, 65535, 32768, 1));
    EXPECT_EQ(read[2].Start(), Milliseconds(0xFFFFFFFF));
    // Edges are kept as 16 unsigned bits, so -1 returns as 65535, -2 as 65534 and -32768 as 32768.
    EXPECT_EQ(read[3].ToRect(), Rect(65535, 65534, 32768, 0));
}

TEST_F(HotspotFileTest, AWrittenFileIsTheMagicTheCountAndTheRecordsBackToBack) {
    // The first record has a different value in each byte, so swapped fields or a wrong byte order
    // cannot go unnoticed.
    const std::string stored = WriteList({
        HotspotRecord(0x01020304, Rect(0x0506, 0x0708, 0x090A, 0x0B0C), Milliseconds(0x0D0E0F10), Milliseconds(0x11121314)),
        HotspotRecord(-2, Rect(1, 2, 3, 4), Milliseconds(500), Milliseconds(1500)),
    });
    // Lengths are given where a literal holds zero bytes, which would otherwise end the string
    // early. The second record shows -2 as FE FF FF FF, 500 as F4 01 and 1500 as DC 05.
    const std::string expected = std::string("HSPT\x02\0\0\0", 8) +
                                 "\x04\x03\x02\x01\x06\x05\x08\x07\x0A\x09\x0C\x0B\x10\x0F\x0E\x0D\x14\x13\x12\x11" +
                                 std::string("\xFE\xFF\xFF\xFF\x01\0\x02\0\x03\0\x04\0\xF4\x01\0\0\xDC\x05\0\0", 20);
    EXPECT_EQ(stored, expected);
}

TEST_F(HotspotFileTest, AShorterListWrittenOverALongerFileLeavesTheOldTailUnreachable) {
    std::vector<HotspotRecord> five;
    for (int32_t i = 1; i <= 5; ++i) five.emplace_back(i, Rect(i, i, 10 * i, 10 * i), Milliseconds(i), Milliseconds(100 * i));
    const std::string before = WriteList(five);
    const std::vector<HotspotRecord> three = {
        HotspotRecord(31, Rect(0, 0, 1, 1), Milliseconds(1), Milliseconds(2)),
        HotspotRecord(32, Rect(0, 0, 2, 2), Milliseconds(3), Milliseconds(4)),
        HotspotRecord(33, Rect(0, 0, 3, 3), Milliseconds(5), Milliseconds(6)),
    };
    // Opened without kCreate, so the existing file is overwritten from its start and not cut. Both
    // sizes are 8 + 5 * 20 = 108 bytes.
    const std::string after = WriteList(three, FileAccess::kReadWrite);
    ASSERT_EQ(after.size(), before.size());
    // Three records end at byte 68; the 40 bytes after it are still the old records 4 and 5. The
    // stored count of 3 keeps the reader from reaching them.
    EXPECT_EQ(after.substr(8 + 3 * 20), before.substr(8 + 3 * 20));

    HotspotFile file;
    ASSERT_TRUE(file.OpenPath(P("C:\\M.HOT"), FileAccess::kRead));
    ASSERT_TRUE(file.Read());
    EXPECT_EQ(Ids(*file.HotspotsIfOpen()), (std::vector<int32_t>{31, 32, 33}));
}

TEST_F(HotspotFileTest, OpeningNamesTheMovieWithItsExtensionReplacedAndClosingEmptiesTheList) {
    EXPECT_EQ(HotspotFile::PathForMovie(P("D:\\MOVIES\\INTRO.MOV")).Text(), String("D:\\MOVIES\\INTRO.HOT"));
    // Only the last extension is replaced, so the dot inside the name survives.
    EXPECT_EQ(HotspotFile::PathForMovie(P("C:\\A.B.MOV")).Text(), String("C:\\A.B.HOT"));
    EXPECT_EQ(HotspotFile::TypeName(), String("HSPT"));

    HotspotFile file;
    // A failed open leaves no list, and without one both Read and Write must answer false.
    EXPECT_FALSE(file.OpenForMovie(P("C:\\NONE.MOV"), FileAccess::kRead));
    EXPECT_EQ(file.HotspotsIfOpen(), nullptr);
    EXPECT_FALSE(file.Read());
    EXPECT_FALSE(file.Write());

    WriteList({HotspotRecord(1, Rect(0, 0, 1, 1), Milliseconds(0), Milliseconds(9))});
    ASSERT_TRUE(file.OpenForMovie(P("C:\\M.AVI"), FileAccess::kRead));
    ASSERT_TRUE(file.Read());
    EXPECT_EQ(file.HotspotsIfOpen()->Count(), 1u);
    // Opened read-only, the file refuses the writer, and says so.
    EXPECT_FALSE(file.Write());
    file.Close();
    EXPECT_EQ(file.HotspotsIfOpen(), nullptr);
    ASSERT_TRUE(file.OpenForMovie(P("C:\\M.AVI"), FileAccess::kRead));
    // Opening alone gives a new, empty list; the record seen before closing returns only with
    // another Read.
    EXPECT_EQ(file.HotspotsIfOpen()->Count(), 0u);
}

// Files that are damaged or not hotspot files at all: whether the reader takes
// the file, and the ids it appends after the one record the list held already.
struct DamagedCase {
    const char* name;
    std::string bytes;
    bool accepted;
    std::vector<int32_t> appended;
};

class HotspotFileDamageTest : public HotspotFileTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(HotspotFileDamageTest, TheReaderTakesOnlyTheWholeRecordsTheFileHolds) {
    const DamagedCase& damaged = GetParam();
    TempDrives::Write(c / "M.HOT", damaged.bytes);
    HotspotList list;
    // A record already in the list shows two things at once: the reader appends instead of
    // replacing, and a refused file leaves the list as it was.
    list.AddTail(HotspotRecord(99, Rect(0, 0, 1, 1), Milliseconds(1), Milliseconds(2)));
    FileAccess access(P("C:\\M.HOT"), FileAccess::kRead);
    EXPECT_EQ(HotspotFile::ReadHotspotFile(access, list), damaged.accepted);
    std::vector<int32_t> expected = {99};
    expected.insert(expected.end(), damaged.appended.begin(), damaged.appended.end());
    EXPECT_EQ(Ids(list), expected);
}

const std::string kOne = RecordBytes(1, 0, 0, 5, 5, 10, 20);
const std::string kTwo = RecordBytes(2, 1, 1, 6, 6, 30, 40);

// The magic alone decides acceptance, in exact case. After that the reader takes the smaller of
// the count and the whole records present: a count of 3 with one record gives one, and a second
// record of 19 bytes is dropped. A missing or partial count gives none, and bytes beyond the count
// are ignored.
INSTANTIATE_TEST_SUITE_P(
    Files, HotspotFileDamageTest,
    testing::Values(DamagedCase{"Empty", "", false, {}},
                    DamagedCase{"ShortMagic", "HSP", false, {}},
                    DamagedCase{"LowerCaseMagic", "hspt" + Word(1) + kOne, false, {}},
                    DamagedCase{"OtherMagic", "RIFF" + Word(1) + kOne, false, {}},
                    DamagedCase{"MagicOnly", "HSPT", true, {}},
                    DamagedCase{"MagicAndHalfACount", std::string("HSPT\x02\0", 6), true, {}},
                    DamagedCase{"NoRecords", "HSPT" + Word(0), true, {}},
                    DamagedCase{"CountBeyondTheFile", "HSPT" + Word(3) + kOne, true, {1}},
                    DamagedCase{"CountOfAllBits", "HSPT" + Word(0xFFFFFFFF) + kOne + kTwo, true, {1, 2}},
                    DamagedCase{"TruncatedLastRecord", "HSPT" + Word(2) + kOne + kTwo.substr(0, 19), true, {1}},
                    DamagedCase{"CountBelowTheRecords", "HSPT" + Word(1) + kOne + kTwo + "tail", true, {1}},
                    DamagedCase{"ZeroCountWithRecords", "HSPT" + Word(0) + kOne, true, {}}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST(HotspotListTest, AddKeepsTimeOrderAndInsertionOrderAmongEqualsWhileAddTailKeepsItsOwn) {
    HotspotList list;
    const auto record = [](int32_t id, uint32_t start, uint32_t end) {
        return HotspotRecord(id, Rect(0, 0, 1, 1), Milliseconds(start), Milliseconds(end));
    };
    // Out of order through AddTail, as a file may hold them; the first Add sorts.
    ASSERT_TRUE(list.AddTail(record(1, 300, 400)));
    ASSERT_TRUE(list.AddTail(record(2, 100, 200)));
    // Sorting first puts 2 ahead of 1. Record 3 shares its start of 100 with 2 but ends at 150,
    // before 200, so it goes in front.
    EXPECT_TRUE(list.Add(record(3, 100, 150)));
    EXPECT_TRUE(list.Add(record(4, 100, 200)));            // after its equal, 2
    // Compared as signed, 0x80000000 would be negative and come first. Its end of 10 lies before
    // its start, which Add accepts.
    EXPECT_TRUE(list.Add(record(5, 0x80000000, 10)));      // unsigned: late
    EXPECT_TRUE(list.Add(record(6, 300, 0xFFFFFFFF)));
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{3, 2, 4, 1, 6, 5}));

    // Add refuses an empty record and leaves the count alone, while AddTail takes it, as reading a
    // file requires.
    EXPECT_FALSE(list.Add(HotspotRecord()));
    EXPECT_EQ(list.Count(), 6u);
    EXPECT_TRUE(list.AddTail(HotspotRecord()));
    EXPECT_EQ(list.Count(), 7u);

    // Equality takes every field.
    HotspotRecord moved = record(4, 100, 200);
    EXPECT_TRUE(list.Contains(moved));
    // Only the bottom edge changes, from 1 to 2, and that is enough for the list to no longer
    // contain the record.
    moved.SetRect(Rect(0, 0, 1, 2));
    EXPECT_FALSE(list.Contains(moved));
}

}  // namespace
