/*
 * Follows a title description from its text to stored objects: ParseTitleDescription splits the
 * text into sections and fields, PlanTitle checks these against the record descriptions of the
 * registered classes, and AddTitleObjects writes the plan into a store. Good texts are compared as
 * parsed structures or as the JSON dump of a database kept in memory. Bad texts are compared by
 * their exact error message, with file name and line. The tests that plan or write need a fixture
 * that registers the classes first, while those that only parse text or numbers need none.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/NeoApp.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/tools/DumpTestSupport.h"
#include "tests/tools/HarbourRecord.h"
#include "tools/kestro-db-src/SampleDatabase.h"
#include "tools/make-test-title-src/TestTitleWriter.h"
#include "tools/make-test-title-src/TitleDescription.h"

namespace KESTRO_UNITY_ID {

// Only the parser runs here, so KVTitle and KVNode need not be registered: at this stage class and
// field names are just text.
TEST(TitleDescriptionTest, ReadsSectionsFieldsCommentsAndQuotedTexts) {
    // The text mixes the cases on purpose: '#' after blanks starts a comment, but inside a#b;c it
    // belongs to the value, as it does between quotes. The line of fText3 ends in \r\n, and the \r
    // must not end up in the value.
    const std::string text =
        "# the title\n"
        "; another comment\n"
        "\n"
        "[KVTitle main]\n"
        "  fRevision = 0x0A   # hexadecimal\n"
        "fText1 =   Built by make-test-title   \n"
        "fText2 = \"  spaces kept; # not a comment \\\"quoted\\\" \"\n"
        "fText3 = a#b;c\r\n"
        "fNodes = harbour ,office,  cellar\n"
        "[KVNode harbour]\n"
        "fNameId =\n";
    TitleDescription description;
    std::string error;
    ASSERT_TRUE(ParseTitleDescription(text, "t.ini", description, error)) << error;
    EXPECT_EQ(description.fFileName, "t.ini");
    ASSERT_EQ(description.fObjects.size(), 2u);

    const DescribedObject& title = description.fObjects[0];
    EXPECT_EQ(title.fClassName, "KVTitle");
    EXPECT_EQ(title.fLabel, "main");
    EXPECT_EQ(title.fLine, 4);
    struct Expected {
        const char* name;
        const char* value;
        bool quoted;
        int line;
    };
    // Blanks around an unquoted value are dropped, while a quoted one keeps them, and its \"
    // becomes a plain quote. Numbers stay text, so 0x0A is not yet 10.
    const std::vector<Expected> expected = {
        {"fRevision", "0x0A", false, 5},
        {"fText1", "Built by make-test-title", false, 6},
        {"fText2", "  spaces kept; # not a comment \"quoted\" ", true, 7},
        {"fText3", "a#b;c", false, 8},
        {"fNodes", "harbour ,office,  cellar", false, 9},
    };
    // Must be an ASSERT, because the loop below uses the same index for both vectors.
    ASSERT_EQ(title.fFields.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(title.fFields[i].fName, expected[i].name);
        EXPECT_EQ(title.fFields[i].fValue, expected[i].value) << expected[i].name;
        EXPECT_EQ(title.fFields[i].fQuoted, expected[i].quoted) << expected[i].name;
        EXPECT_EQ(title.fFields[i].fLine, expected[i].line) << expected[i].name;
    }
    // Field 4 is fNodes. The parser leaves the commas and the blanks around them in the value, and
    // only SplitDescribedList cuts it up and trims each part.
    EXPECT_EQ(SplitDescribedList(title.fFields[4].fValue), (std::vector<std::string>{"harbour", "office", "cellar"}));

    const DescribedObject& node = description.fObjects[1];
    // A name with nothing after '=' is still a field, with an empty value. Split as a list it
    // gives no elements, not one empty element.
    ASSERT_EQ(node.fFields.size(), 1u);
    EXPECT_EQ(node.fFields[0].fValue, "");
    EXPECT_TRUE(SplitDescribedList(node.fFields[0].fValue).empty());
}

// One bad text and the whole error it should give. The name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores.
struct BadDescription {
    const char* name;
    const char* text;
    const char* message;
};

// The classes a description can name: those with a record description.
class DescribedClassesTest : public ::testing::Test {
protected:
    // Runs after the members below are built, so the snapshot and the application exist before any
    // class is registered.
    DescribedClassesTest() {
        RegisterSampleClasses();
        RegisterHarbour();
    }
    // Gives Harbour a null record shape while the snapshot and the application are still alive, as
    // members are destroyed after this body.
    ~DescribedClassesTest() override { RegisterRecordShape(Harbour::kClassId, nullptr); }

    // First in order, so it is built before the application and destroyed after it.
    RegistrySnapshot fSnapshot;
    NeoApp fApplication;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from DescribedClassesTest.
class BadDescriptionTest : public DescribedClassesTest, public ::testing::WithParamInterface<BadDescription> {};

// Whether the reader or the plan refuses it, nothing is written.
TEST_P(BadDescriptionTest, IsRefusedWithItsLine) {
    TitleDescription description;
    TitlePlan plan;
    std::string error;
    // PlanTitle runs only if parsing succeeded, so error holds the message of the first step that
    // refused the text, and a half-read description is never planned.
    EXPECT_FALSE(ParseTitleDescription(GetParam().text, "test-title.ini", description, error) &&
                 PlanTitle(description, plan, error));
    // The whole message is compared, so a change to its wording or to the way lines are counted
    // has to be made in the table too.
    EXPECT_EQ(error, GetParam().message);
}

const BadDescription kBadDescriptions[] = {
    {"FieldBeforeAnySection", "# x\nfName = 3\n", "test-title.ini:2: a field before any [KVClass label] section"},
    {"SectionWithoutLabel", "[KVTitle]\n", "test-title.ini:1: a section names a class and a label: [KVClass label]"},
    {"SectionNotClosed", "[KVTitle main\n", "test-title.ini:1: a section ends with ']'"},
    {"LabelLikeANumber", "[KVTitle 12]\n", "test-title.ini:1: '12' is no label"},
    {"LabelWithABlank", "[KVTitle main title]\n", "test-title.ini:1: 'main title' is no label"},
    {"ClassNameWithAPunctuation", "[KV-Title main]\n", "test-title.ini:1: 'KV-Title' is no class name"},
    {"LabelTwice", "[KVNode a]\n[KVNode b]\n\n[KVName a]\n", "test-title.ini:4: the label a is given twice"},
    {"LineWithoutEquals", "[KVNode a]\nfNameId 3\n", "test-title.ini:2: a line reads 'fField = value'"},
    {"FieldNameMissing", "[KVNode a]\n = 3\n", "test-title.ini:2: '' is no field name"},
    {"FieldTwice", "[KVNode a]\nfNameId = 3\nfNameId = 4\n",
     "test-title.ini:3: fNameId is given twice for a (first on line 2)"},
    {"QuoteNotClosed", "[KVName a]\nfName = \"open\n", "test-title.ini:2: a quoted value ends with its closing quote"},
    {"TextAfterQuote", "[KVName a]\nfName = \"a\" b\n", "test-title.ini:2: a quoted value ends with its closing quote"},
    {"UnknownClass", "[Harbour a]\n[KVNoSuchClass b]\n",
     "test-title.ini:2: unknown class KVNoSuchClass (no registered class of that name has a record description)"},
    {"ClassWithoutRecordDescription", "[SampleFolder a]\n",
     "test-title.ini:1: unknown class SampleFolder (no registered class of that name has a record description)"},
    {"UnknownField", "[Harbour a]\nfTide = 1\n\nfFoo = 2\n", "test-title.ini:4: unknown field fFoo of Harbour"},
    {"SignedByteTooLarge", "[Harbour a]\nfTide = 128\n", "test-title.ini:2: 128 does not fit fTide of Harbour (8 bits, signed)"},
    {"SignedShortTooSmall", "[Harbour a]\nfDepth = -32769\n",
     "test-title.ini:2: -32769 does not fit fDepth of Harbour (16 bits, signed)"},
    {"UnsignedLongNegative", "[Harbour a]\nfBerths = -1\n",
     "test-title.ini:2: -1 does not fit fBerths of Harbour (32 bits, unsigned)"},
    {"UnsignedLongTooLarge", "[Harbour a]\nfBerths = 0x100000000\n",
     "test-title.ini:2: 0x100000000 does not fit fBerths of Harbour (32 bits, unsigned)"},
    {"NeitherNumberNorLabel", "[Harbour a]\nfDepth = 12ab\n",
     "test-title.ini:2: fDepth of Harbour takes numbers or labels, not '12ab'"},
    {"DanglingLabelInANumber", "[Harbour a]\nfBerths = harbor\n", "test-title.ini:2: no object is labelled harbor"},
    {"DanglingLabelInAList", "[Harbour a]\nfMoorings = a, ghost\n", "test-title.ini:2: no object is labelled ghost"},
    {"OddHexadecimal", "[Harbour a]\nfChart = 0a f\n", "test-title.ini:2: fChart of Harbour takes bytes in hexadecimal, not '0a f'"},
    {"NumberInAList", "[Harbour a]\nfMoorings = 12\n", "test-title.ini:2: fMoorings of Harbour takes labels, not '12'"},
    {"LabelInBytesNotClosed", "[Harbour a]\nfChart = 0a <a\n", "test-title.ini:2: fChart of Harbour: a <label> ends with '>'"},
    {"DanglingLabelInBytes", "[Harbour a]\nfChart = <ghost> 01\n", "test-title.ini:2: no object is labelled ghost"},
    {"OddHexadecimalAfterALabel", "[Harbour a]\nfChart = <a> 1\n",
     "test-title.ini:2: fChart of Harbour takes bytes in hexadecimal, not '<a> 1'"},
    {"LabelInBytesWithAnUnknownOrder", "[Harbour a]\nfChart = <a:be>\n",
     "test-title.ini:2: fChart of Harbour: a <label> is high byte first, or <label:le> low byte first, not <a:be>"},
    {"ElementIndexNotANumber", "[Harbour a]\nfSlots[x] = 1\n", "test-title.ini:2: 'fSlots[x]' is no field name"},
    {"ElementIndexEmpty", "[Harbour a]\nfSlots[] = 1\n", "test-title.ini:2: 'fSlots[]' is no field name"},
    {"ElementIndexNotClosed", "[Harbour a]\nfSlots[1 = 1\n", "test-title.ini:2: 'fSlots[1' is no field name"},
    {"TextAfterElementIndex", "[Harbour a]\nfSlots[2]x = 1\n", "test-title.ini:2: 'fSlots[2]x' is no field name"},
    {"ElementIndexWithoutAName", "[Harbour a]\nfTide = 1\n-[2] = 1\n", "test-title.ini:3: '-[2]' is no field name"},
    // An element's row is looked up by its whole name.
    {"UnknownElementRow", "[Harbour a]\nfMoorings[0] = a\n", "test-title.ini:2: unknown field fMoorings[0] of Harbour"},
    {"FixedIdZero", "[Harbour a]\nfID = 0\n", "test-title.ini:2: fID takes an id from 1 to 2147483647, not '0'"},
    {"FixedIdALabel", "[Harbour a]\nfID = a\n", "test-title.ini:2: fID takes an id from 1 to 2147483647, not 'a'"},
    {"ValueOfTheWrongShape", "[Harbour a]\nfCorner = 1, 2, 3\n",
     "test-title.ini:2: fCorner of Harbour does not take '1, 2, 3'"},
};

// The last argument names each test after its row, so a failure shows FieldTwice, for example, and
// not an index.
INSTANTIATE_TEST_SUITE_P(Lines, BadDescriptionTest, ::testing::ValuesIn(kBadDescriptions),
                         [](const auto& info) { return std::string(info.param.name); });

// Plans text and writes it into a new store in memory, as the dump shows it;
// a fault of the plan or of the writing fails the test (error names it).
void WriteInMemory(const std::string& text, std::vector<int32_t>& ids, std::string& json,
                   std::string* writeError = nullptr) {
    TitleDescription description;
    TitlePlan plan;
    std::string error;
    // This ASSERT returns from WriteInMemory only, so the callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(ParseTitleDescription(text, "t.ini", description, error)) << error;
    ASSERT_TRUE(PlanTitle(description, plan, error)) << error;

    MemoryFileSystem files;
    // The database code now works on files, a local variable, so the previous file system must be
    // back in place before this function returns.
    kestro::host::FileSystem* previous = SetDatabaseFileSystem(&files);
    // Stays false if an ASSERT leaves the lambda early, in which case Try itself may still report
    // 0.
    bool written = false;
    const int32_t failed = CNeoFailure::Try([&] {
        // Lives inside the lambda, so the store is destroyed while the file system in memory is
        // still the one in use.
        ClosingObjectStore store;
        store.SetFileName("C:\\TITLE.HDB");
        ASSERT_EQ(store.Create(), 0);
        ASSERT_EQ(store.Open(kGenericRead | kGenericWrite, true), 0);
        {
            // The store is the current database only while the objects are added, and the scope
            // ends before Commit and Close.
            CurrentDatabaseScope scope(&store);
            // The callback chooses a store for each object from the number it is given. Here it
            // ignores the number, and all objects go into the one store.
            written = AddTitleObjects(plan, [&](int32_t) -> CNeoObjectStore& { return store; }, ids, error);
        }
        store.Commit(false);
        store.Close(false);
    });
    // Reached after a failure too: the ASSERTs above leave only the lambda, and Try turns a
    // failure into a code. For that reason no ASSERT of this function itself may stand between the
    // two SetDatabaseFileSystem calls.
    SetDatabaseFileSystem(previous);
    ASSERT_EQ(failed, 0);
    // A caller that passes writeError expects a refusal: it gets the message to compare, json is
    // left as it was, and written is not checked.
    if (writeError != nullptr) {
        *writeError = error;
        return;
    }
    ASSERT_TRUE(written) << error;
    // Starts at a value other than 0, so the check below passes only if SummarizeBytes has set it
    // to 0.
    int32_t failure = -1;
    json = SummaryJson(SummarizeBytes(files.Find("C:\\TITLE.HDB")->fBytes, failure));
    ASSERT_EQ(failure, 0);
}

// The dump's line of the object with that id.
std::string DumpLine(const std::string& json, int32_t id) {
    // The comma after the number is part of the search, so that id 4 does not find the line of id
    // 40.
    const size_t at = json.find("{\"id\": " + std::to_string(id) + ", ");
    // An id that is not in the dump gives an empty string. If no line break follows, the length is
    // larger than what is left, and substr stops at the end of the text.
    return at == std::string::npos ? std::string() : json.substr(at, json.find('\n', at) - at);
}

// Objects are added in file order; labels become the ids the store gave,
// in numbers, in a value's numbers and in ID lists.
TEST_F(DescribedClassesTest, ADescriptionIsWrittenFieldByField) {
    // The labels point both ways: main names pier and jetty, whose sections come later, and pier
    // names main. They can only become ids if the ids of all three are known when the fields are
    // filled in.
    const std::string text =
        "[Harbour main]\n"
        "fTide = -3\n"
        "fDepth = 0x7FFF\n"
        "fBerths = pier      # the id of pier\n"
        "fOpened = 2451545\n"
        "fCorner = 320, -200\n"
        "fName = \"  Harbour  \"\n"
        "fMoorings = pier, jetty\n"
        "fChart = 0x000A ff5c\n"
        "[Harbour pier]\n"
        "fCorner = main, 2\n"
        "[Harbour jetty]\n"
        "fName = Jetty\n";
    std::vector<int32_t> ids;
    std::string json;
    ASSERT_NO_FATAL_FAILURE(WriteInMemory(text, ids, json));
    ASSERT_EQ(ids.size(), 3u);
    // ids has one entry for each section in file order, so ids[0] is main, ids[1] pier and ids[2]
    // jetty.
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_LT(ids[1], ids[2]);
    const auto line = [&](int32_t id) { return DumpLine(json, id); };
    const std::string main = std::to_string(ids[0]), pier = std::to_string(ids[1]), jetty = std::to_string(ids[2]);
    // 0x7FFF is dumped as 32767, and fBerths holds the id of pier. The bytes of fChart lose their
    // 0x and the blank between the groups: 0x000A ff5c becomes 000aff5c.
    EXPECT_THAT(line(ids[0]), ::testing::HasSubstr("\"fields\": {\"fTide\": -3, \"fDepth\": 32767, \"fBerths\": " + pier +
                                                   ", \"fOpened\": 2451545, \"fCorner\": [320, -200], \"fName\": "
                                                   "\"  Harbour  \", \"fMoorings\": [" + pier + ", " + jetty + "], \"fChart\": \"000aff5c\"}"));
    // Only fCorner is given for pier, so the rest shows what a field holds when the description
    // leaves it out: 0, an empty text or an empty list, but 1721426 for fOpened.
    EXPECT_THAT(line(ids[1]), ::testing::HasSubstr("\"fields\": {\"fTide\": 0, \"fDepth\": 0, \"fBerths\": 0, \"fOpened\": "
                                                   "1721426, \"fCorner\": [" + main + ", 2], \"fName\": \"\", "
                                                   "\"fMoorings\": [], \"fChart\": \"\"}"));
    EXPECT_THAT(line(ids[2]), ::testing::HasSubstr("\"fName\": \"Jetty\", \"fMoorings\": [], \"fChart\": \"\"}"));
}

// A fixed id is the object's, and the store counts on after it; labels in a
// blob become ids high byte first, or low byte first marked ":le"; \xHH in
// a quoted text is that byte.
TEST_F(DescribedClassesTest, FixedIdsLabelsInBytesAndByteEscapes) {
    // main uses the label pier before the section that fixes its id at 40, so the fixed id must
    // already count when the bytes of main are built.
    const std::string text =
        "[Harbour main]\n"
        "fChart = <pier> 00 <main> <pier:le>\n"
        "fName = \"a\\x01\\x7Fb\\xZ\"\n"
        "[Harbour pier]\n"
        "fID = 40\n"
        "[Harbour jetty]\n";
    std::vector<int32_t> ids;
    std::string json;
    ASSERT_NO_FATAL_FAILURE(WriteInMemory(text, ids, json));
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[1], 40);
    EXPECT_EQ(ids[2], 41);
    // Worked out for pier with id 40, which is 0x28: 00000028 with the high byte first, the single
    // byte 00, the id of main as eight digits, then 28000000 for pier with the low byte first.
    const std::string chart = "\"fChart\": \"00000028" "00" + [&] {
        // Eight hexadecimal digits and the closing null.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(ids[0]));
        return std::string(hex);
    }() + "28000000\"";
    EXPECT_THAT(DumpLine(json, ids[0]), ::testing::HasSubstr(chart));
    EXPECT_THAT(DumpLine(json, ids[0]), ::testing::HasSubstr("\"fName\": \"a\\u0001\\u007fbxZ\""));

    // An object the store numbers skips the fixed ids given after it.
    ASSERT_NO_FATAL_FAILURE(WriteInMemory("[Harbour a]\n[Harbour b]\nfID = 1\n[Harbour c]\nfID = 3\n[Harbour d]\n",
                                          ids, json));
    // a comes first but skips 1, which b has fixed, and gets 2. c keeps its fixed 3, and d goes on
    // with 4.
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 1, 3, 4}));
}

// A store may start above ids that nothing holds (a game store at 256): a
// fixed id below the next one is the object's when no object holds it, and
// the next ids go on from the highest given.
TEST_F(DescribedClassesTest, FixedIdsBelowTheNextOneThatNothingHolds) {
    std::vector<int32_t> ids;
    std::string json;
    ASSERT_NO_FATAL_FAILURE(WriteInMemory("[Harbour a]\nfID = 40\n[Harbour b]\nfID = 7\n[Harbour c]\n", ids, json));
    // b gets 7 although 40 is already given, and c goes on from the highest id with 41, not with
    // 8.
    EXPECT_EQ(ids, (std::vector<int32_t>{40, 7, 41}));
    // DumpLine is empty for an id that the dump lacks, so this shows that an object was really
    // stored under 7.
    EXPECT_NE(DumpLine(json, 7), "");

    std::string error;
    // Passing error as the last argument keeps WriteInMemory from failing the test. It still
    // requires the plan to succeed, so the clash of ids has to be found while writing.
    ASSERT_NO_FATAL_FAILURE(
        WriteInMemory("[Harbour a]\nfID = 40\n[Harbour b]\nfID = 7\n[Harbour c]\nfID = 7\n", ids, json, &error));
    // The line is that of c's section, 5, not that of its fID field, 6.
    EXPECT_EQ(error, "t.ini:5: the id 7 of c is taken by b");
}

// value counts only in rows where valid is true. The refused rows carry a 0 that is not compared.
struct NumberCase {
    const char* text;
    bool valid;
    int64_t value;
};

class DescribedNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DescribedNumberTest, ReadsDecimalAndHexadecimalOnly) {
    // No valid row expects 77, so a parser that accepts a text without setting value fails.
    int64_t value = 77;
    EXPECT_EQ(ParseDescribedNumber(GetParam().text, value), GetParam().valid) << GetParam().text;
    // What value holds after a refusal is left open, so callers must look at the result first.
    if (GetParam().valid) {
        EXPECT_EQ(value, GetParam().value) << GetParam().text;
    }
}

// The edges are those of int64_t: -9223372036854775808 fits, but the same digits without the minus
// are one too many. A minus may stand before 0x, a plus is refused, and the whole text must be a
// number, so 12ab and 1 2 are refused instead of being read as 12 and 1.
INSTANTIATE_TEST_SUITE_P(Numbers, DescribedNumberTest,
                         ::testing::Values(NumberCase{"0", true, 0}, NumberCase{"2451545", true, 2451545},
                                           NumberCase{"-7", true, -7}, NumberCase{"0x1A4452", true, 0x1A4452},
                                           NumberCase{"0XfF", true, 255}, NumberCase{"-0x10", true, -16},
                                           NumberCase{"9223372036854775807", true, INT64_MAX},
                                           NumberCase{"-9223372036854775808", true, INT64_MIN},
                                           NumberCase{"9223372036854775808", false, 0},
                                           NumberCase{"0x10000000000000000", false, 0}, NumberCase{"", false, 0},
                                           NumberCase{"-", false, 0}, NumberCase{"0x", false, 0},
                                           NumberCase{"12ab", false, 0}, NumberCase{"1 2", false, 0},
                                           NumberCase{"harbour", false, 0}, NumberCase{"+3", false, 0}));

}  // namespace
