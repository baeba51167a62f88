// The dump of described records: every field by its record's name and kind;
// records of classes not registered as bytes; a record that can't be shown
// marked while the others still are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ObjectRef.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/lists/RecordFields.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/tools/HarbourRecord.h"
#include "tests/tools/DumpTestSupport.h"
#include "tools/kestro-db-src/SampleDatabase.h"

namespace KESTRO_UNITY_ID {

// Where the text reference sits in a Harbour record: behind the prefix
// (flags, version) and 19 bytes of numbers.
constexpr uint32_t kNameReferenceOffset = 6 + 1 + 2 + 4 + 4 + 8;

// Each test builds its file with ThreeHarbours, reads it back through SummarizeBytes and looks
// records up by the ids that ThreeHarbours left in fMainId and fMooringIds, so that call has to
// come first.
class DumpFieldsTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so fSnapshot and fApplication already exist
    // when the classes are registered.
    DumpFieldsTest() {
        RegisterSampleClasses();
        RegisterHarbour();
    }
    // Runs before the members are destroyed, so the shape is taken out while fApplication and
    // fSnapshot still exist.
    ~DumpFieldsTest() override { RegisterRecordShape(Harbour::kClassId, nullptr); }

    // A file of three harbours: the first with a value unlike its default in
    // every field, the name given, and the other two as its moorings.
    std::vector<uint8_t> ThreeHarbours(const char* name = "Harbour \"old\"") {
        MemoryFileSystem files;
        kestro::host::FileSystem* previous = SetDatabaseFileSystem(&files);
        // An ASSERT in here returns from the lambda alone, so the previous file system is put back
        // even after a failed step.
        const int32_t failed = CNeoFailure::Try([&] {
            ClosingObjectStore store;
            store.SetFileName("C:\\HARBOURS.HDB");
            ASSERT_EQ(store.Create(), 0);
            ASSERT_EQ(store.Open(kGenericRead | kGenericWrite, true), 0);
            {
                // The block ends before Commit, so the references to the harbours and the scope
                // are gone by the time the store commits and closes.
                CurrentDatabaseScope scope(&store);
                ObjectRef<Harbour> main(new Harbour(), kAdoptRef);
                // The negative values show that the sign survives at each width: -3 is stored as
                // the single byte 0xFD, which read as unsigned would be 253.
                main->fTide = -3;
                main->fDepth = -2;
                // The top bit is set, so a signed reading would give -268435455 instead of
                // 4026531841.
                main->fBerths = 0xF0000001u;
                main->fOpened = Date(2451545);
                main->fCorner = Corner(320, -200);
                main->fName = name;
                // A zero, a line feed, 0xFF and a backslash: bytes that would be cut off or
                // altered if the buffer were handled as text.
                const uint8_t chart[] = {0x00, 0x0A, 0xFF, 0x5C};
                main->fChart.SetData(chart, sizeof chart);
                store.AddObject(main.Get(), 0, 0);
                fMainId = main->fID;
                for (int i = 0; i < 2; ++i) {
                    ObjectRef<Harbour> mooring(new Harbour(), kAdoptRef);
                    store.AddObject(mooring.Get(), 0, 0);
                    // Kept in the order in which the moorings enter the list, because the dump's
                    // ids are compared in that order.
                    fMooringIds.push_back(mooring->fID);
                    ASSERT_TRUE(main->fMoorings.AddObject(mooring.Get()));
                }
            }
            store.Commit(false);
            store.Close(false);
        });
        // files is local, so it must not stay installed once this function returns.
        SetDatabaseFileSystem(previous);
        EXPECT_EQ(failed, 0);
        return files.Find("C:\\HARBOURS.HDB")->fBytes;
    }

    // The result points into summary, which must outlive it; it is null when the class or the id
    // is not there.
    static const DumpObject* FindObject(const DatabaseSummary& summary, int32_t id) {
        const DumpClass* harbours = FindClass(summary, Harbour::kClassId);
        if (harbours == nullptr) return nullptr;
        for (const DumpObject& object : harbours->fObjects) {
            if (object.fID == id) return &object;
        }
        return nullptr;
    }

    // Declared before fApplication, so it is built first and destroyed last.
    RegistrySnapshot fSnapshot;
    NeoApp fApplication;
    int32_t fMainId = 0;
    std::vector<int32_t> fMooringIds;
};

// The highest of the count low bytes comes first: 2451545 with a count of 4 gives 00 25 68 59. A
// count above 4 would shift by the full width of value, which is undefined.
std::vector<uint8_t> BigEndian(uint32_t value, int count) {
    std::vector<uint8_t> bytes;
    for (int i = count - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return bytes;
}

TEST_F(DumpFieldsTest, EveryFieldIsShownByItsNameAndKind) {
    // Starts non-zero, so the check for 0 passes only if the call has set it.
    int32_t failure = -1;
    const DatabaseSummary summary = SummarizeBytes(ThreeHarbours(), failure);
    ASSERT_EQ(failure, 0);
    const DumpObject* main = FindObject(summary, fMainId);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->fUnreadable, 0);
    EXPECT_FALSE(main->fRaw.has_value());

    using Kind = DumpField::Kind;
    struct Expected {
        const char* name;
        Kind kind;
        int64_t number;
        std::string text;
        std::vector<int32_t> numbers;
        std::vector<uint8_t> bytes;
    };
    // Rows follow the order of Harbour::Record(). Columns that a kind does not use hold empty
    // values, so the loop also shows that a field fills only the member of its own kind.
    const std::vector<Expected> expected = {
        {"fTide", Kind::kNumber, -3, "", {}, {}},
        {"fDepth", Kind::kNumber, -2, "", {}, {}},
        {"fBerths", Kind::kNumber, 0xF0000001LL, "", {}, {}},
        {"fOpened", Kind::kNumber, 2451545, "", {}, {}},
        {"fCorner", Kind::kNumbers, 0, "", {320, -200}, {}},
        {"fName", Kind::kText, 0, "Harbour \"old\"", {}, {}},
        {"fMoorings", Kind::kIds, 0, "", fMooringIds, {}},
        {"fChart", Kind::kBytes, 0, "", {}, {0x00, 0x0A, 0xFF, 0x5C}},
    };
    // Stops the test on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(main->fFields.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const DumpField& field = main->fFields[i];
        EXPECT_EQ(field.fName, expected[i].name);
        EXPECT_EQ(field.fKind, expected[i].kind) << expected[i].name;
        EXPECT_EQ(field.fNumber, expected[i].number) << expected[i].name;
        EXPECT_EQ(field.fText, expected[i].text) << expected[i].name;
        EXPECT_EQ(field.fNumbers, expected[i].numbers) << expected[i].name;
        EXPECT_EQ(field.fBytes, expected[i].bytes) << expected[i].name;
    }

    const std::string json = SummaryJson(summary);
    // Looked for as one piece, which also fixes the order of the fields, the escaped quotes and
    // the chart as lower-case hex.
    const std::string fields = "\"fields\": {\"fTide\": -3, \"fDepth\": -2, \"fBerths\": 4026531841, "
                               "\"fOpened\": 2451545, \"fCorner\": [320, -200], \"fName\": \"Harbour \\\"old\\\"\", "
                               "\"fMoorings\": [" + std::to_string(fMooringIds[0]) + ", " +
                               std::to_string(fMooringIds[1]) + "], \"fChart\": \"000aff5c\"}";
    EXPECT_NE(json.find(fields), std::string::npos) << json;
    const DumpObject* mooring = FindObject(summary, fMooringIds[0]);
    ASSERT_NE(mooring, nullptr);
    // Rows 6 and 7 are fMoorings and fChart, left empty in a mooring: they must still be listed,
    // with no values.
    EXPECT_EQ(mooring->fFields.at(6).fNumbers, std::vector<int32_t>{});
    EXPECT_EQ(mooring->fFields.at(7).fBytes, std::vector<uint8_t>{});
}

TEST_F(DumpFieldsTest, ARecordOfAClassNothingRegistersIsShownRaw) {
    // Written while Harbour is still registered; only the reading below goes without it.
    const std::vector<uint8_t> bytes = ThreeHarbours();
    int32_t failure = -1;
    DatabaseSummary summary;
    {
        RegistrySnapshot unregistered;
        ReleaseAllMetaClasses();
        // The shape is registered by a call separate from the meta class, so it is removed by its
        // own call as well.
        RegisterRecordShape(Harbour::kClassId, nullptr);
        RegisterSampleClasses();
        summary = SummarizeBytes(bytes, failure);
    }
    ASSERT_EQ(failure, 0);
    ASSERT_NE(FindClass(summary, Harbour::kClassId), nullptr);
    EXPECT_EQ(FindClass(summary, Harbour::kClassId)->fName, "");
    const DumpObject* main = FindObject(summary, fMainId);
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->fLength.has_value());
    EXPECT_TRUE(main->fFields.empty());
    ASSERT_TRUE(main->fRaw.has_value());

    // The prefix as stored, then the numbers of the record as written.
    const uint32_t mark = main->fMark;
    // fMark is the record's offset in the file: two bytes of flags, then four of version, both
    // high byte first, so the raw bytes begin at mark + 6.
    EXPECT_EQ(main->fRaw->fFlags, (bytes[mark] << 8) | bytes[mark + 1]);
    ASSERT_TRUE(main->fRaw->fVersion.has_value());
    EXPECT_EQ(BigEndian(*main->fRaw->fVersion, 4), std::vector<uint8_t>(&bytes[mark + 2], &bytes[mark + 6]));
    // fTide, -3 in one byte, then fDepth, -2 in two. The loop adds fBerths, fOpened and the
    // corner's x and y as four bytes each, which makes 19.
    std::vector<uint8_t> numbers = {0xFD, 0xFF, 0xFE};
    for (const uint32_t value : {0xF0000001u, 2451545u, 320u, static_cast<uint32_t>(-200)}) {
        const std::vector<uint8_t> word = BigEndian(value, 4);
        numbers.insert(numbers.end(), word.begin(), word.end());
    }
    // Guards the range below, which would otherwise run past the end of fBytes.
    ASSERT_GE(main->fRaw->fBytes.size(), numbers.size());
    EXPECT_EQ(std::vector<uint8_t>(main->fRaw->fBytes.begin(), main->fRaw->fBytes.begin() + numbers.size()), numbers);

    // They stop before anything else the walk found, and within 256 bytes.
    const uint32_t end = mark + 6 + static_cast<uint32_t>(main->fRaw->fBytes.size());
    EXPECT_LE(main->fRaw->fBytes.size(), DumpRaw::kMaxBytes);
    for (const DumpClass& dumped : summary.fClasses) {
        for (const DumpObject& object : dumped.fObjects) {
            if (object.fMark > mark) {
                EXPECT_LE(end, object.fMark) << object.fID;
            }
        }
    }
    for (const DumpExtent& extent : summary.fFreeExtents) {
        if (extent.fMark > mark) {
            EXPECT_LE(end, extent.fMark);
        }
    }

    // Four hex digits after 0x make six characters and a terminator, which fits.
    char flags[8];
    std::snprintf(flags, sizeof flags, "0x%04X", main->fRaw->fFlags);
    const std::string json = SummaryJson(summary);
    // The text breaks off inside the hex string, after the bytes of fTide, fDepth and fBerths,
    // because how far the raw bytes go on is not fixed here.
    const std::string line = "{\"id\": " + std::to_string(fMainId) + ", \"offset\": " + std::to_string(mark) +
                             ", \"length\": null, \"lengthKnown\": false, \"raw\": {\"flags\": \"" + flags +
                             "\", \"version\": " + std::to_string(*main->fRaw->fVersion) +
                             ", \"bytes\": \"fdfffef0000001";
    EXPECT_NE(json.find(line), std::string::npos) << json;
}

TEST_F(DumpFieldsTest, ARecordThatCannotBeShownIsMarkedAndTheOthersStillAre) {
    std::vector<uint8_t> bytes = ThreeHarbours();
    int32_t failure = -1;
    // The undamaged dump supplies the record's offset; main points into it and is used to the end
    // of the test.
    const DatabaseSummary sound = SummarizeBytes(bytes, failure);
    ASSERT_EQ(failure, 0);
    const DumpObject* main = FindObject(sound, fMainId);
    ASSERT_NE(main, nullptr);

    // The name's text is sent past the end of the file.
    const std::vector<uint8_t> past = BigEndian(static_cast<uint32_t>(bytes.size() + 800), 4);
    // Overwrites the four bytes of the reference, 25 bytes into the record, and leaves the numbers
    // before it as they were.
    std::copy(past.begin(), past.end(), bytes.begin() + main->fMark + kNameReferenceOffset);

    const DatabaseSummary summary = SummarizeBytes(bytes, failure);
    // One unreadable record must not fail the dump as a whole.
    EXPECT_EQ(failure, 0);
    const DumpObject* broken = FindObject(summary, fMainId);
    ASSERT_NE(broken, nullptr);
    EXPECT_NE(broken->fUnreadable, 0);
    EXPECT_TRUE(broken->fFields.empty());
    for (const int32_t id : fMooringIds) {
        const DumpObject* mooring = FindObject(summary, id);
        ASSERT_NE(mooring, nullptr);
        EXPECT_EQ(mooring->fUnreadable, 0);
        EXPECT_EQ(mooring->fFields.size(), Harbour::Record().Fields().size());
    }
    const std::string line = "{\"id\": " + std::to_string(fMainId) + ", \"offset\": " + std::to_string(main->fMark);
    const std::string json = SummaryJson(summary);
    const size_t at = json.find(line);
    ASSERT_NE(at, std::string::npos);
    // Cut at the end of the line, so that the fields of other records cannot be mistaken for this
    // one's. Without a line feed the rest of the text is taken.
    const std::string dumped = json.substr(at, json.find('\n', at) - at);
    EXPECT_NE(dumped.find("\"unreadable\": "), std::string::npos) << dumped;
    EXPECT_EQ(dumped.find("\"fields\""), std::string::npos) << dumped;
}

// The records' texts are Windows-1252; the dump is UTF-8 JSON, in which a
// character stands as itself and only controls are escaped (C1 controls too,
// which is where Windows-1252 leaves bytes undefined).
struct DumpTextCase {
    // Becomes the end of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    const char* stored;  // Windows-1252
    const char* json;    // the name's value in the dump
};

class DumpTextTest : public DumpFieldsTest, public ::testing::WithParamInterface<DumpTextCase> {};

TEST_P(DumpTextTest, TextsAreWrittenAsUtf8) {
    const DumpTextCase& c = GetParam();
    int32_t failure = -1;
    const DatabaseSummary summary = SummarizeBytes(ThreeHarbours(c.stored), failure);
    ASSERT_EQ(failure, 0);
    const std::string json = SummaryJson(summary);
    // The key that follows is part of the search, so the value has to match up to its closing
    // quote.
    EXPECT_NE(json.find(std::string("\"fName\": ") + c.json + ", \"fMoorings\""), std::string::npos) << json;
}

// The literal is split after \x93 because a hex escape takes every hex digit that follows, and c,
// a and f are such digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, DumpTextTest,
    ::testing::Values(DumpTextCase{"EuroQuotesAndAccent", "\x80 \x93" "caf\xE9\x94",
                                   "\"\u20AC \u201C" "caf\u00E9\u201D\""},
                      DumpTextCase{"Controls", "tab\tline\n\x01", "\"tab\\tline\\n\\u0001\""},
                      DumpTextCase{"UndefinedBytes", "\x81\x9D", "\"\\u0081\\u009d\""},
                      DumpTextCase{"Latin1Letters", "\xC4\xFF", "\"\u00C4\u00FF\""}),
    [](const ::testing::TestParamInfo<DumpTextCase>& info) { return std::string(info.param.name); });

}  // namespace
