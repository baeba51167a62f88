#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/make-test-title-src/TitleDescription.h"

namespace {

TEST(TitleDescriptionTest, ReadsSectionsFieldsCommentsAndQuotedTexts) {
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
    const std::vector<Expected> expected = {
        {"fRevision", "0x0A", false, 5},
        {"fText1", "Built by make-test-title", false, 6},
        {"fText2", "  spaces kept; # not a comment \"quoted\" ", true, 7},
        {"fText3", "a#b;c", false, 8},
        {"fNodes", "harbour ,office,  cellar", false, 9},
    };
    ASSERT_EQ(title.fFields.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(title.fFields[i].fName, expected[i].name);
        EXPECT_EQ(title.fFields[i].fValue, expected[i].value) << expected[i].name;
        EXPECT_EQ(title.fFields[i].fQuoted, expected[i].quoted) << expected[i].name;
        EXPECT_EQ(title.fFields[i].fLine, expected[i].line) << expected[i].name;
    }
    EXPECT_EQ(SplitDescribedList(title.fFields[4].fValue), (std::vector<std::string>{"harbour", "office", "cellar"}));

    const DescribedObject& node = description.fObjects[1];
    ASSERT_EQ(node.fFields.size(), 1u);
    EXPECT_EQ(node.fFields[0].fValue, "");
    EXPECT_TRUE(SplitDescribedList(node.fFields[0].fValue).empty());
}

struct BadDescription {
    const char* name;
    const char* text;
    const char* message;
};

class BadDescriptionTest : public ::testing::TestWithParam<BadDescription> {};

TEST_P(BadDescriptionTest, IsRefusedWithItsLine) {
    TitleDescription description;
    std::string error;
    EXPECT_FALSE(ParseTitleDescription(GetParam().text, "test-title.ini", description, error));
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
};

INSTANTIATE_TEST_SUITE_P(Lines, BadDescriptionTest, ::testing::ValuesIn(kBadDescriptions),
                         [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
    const char* text;
    bool valid;
    int64_t value;
};

class DescribedNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DescribedNumberTest, ReadsDecimalAndHexadecimalOnly) {
    int64_t value = 77;
    EXPECT_EQ(ParseDescribedNumber(GetParam().text, value), GetParam().valid) << GetParam().text;
    if (GetParam().valid) EXPECT_EQ(value, GetParam().value) << GetParam().text;
}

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
