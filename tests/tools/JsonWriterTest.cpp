// The tools' JSON: strings come out as UTF-8 with only controls escaped and
// any byte that is no part of a character replaced; containers are laid out
// on one line or one member a line.
#include <gtest/gtest.h>

#include <string>

#include "tools/common/JsonWriter.h"

namespace KESTRO_UNITY_ID {

struct QuotedCase {
    const char* name;
    std::string utf8;
    std::string json;
};

class JsonQuotedTest : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(JsonQuotedTest, EscapesOnlyWhatJsonAndReadersNeed) {
    EXPECT_EQ(JsonWriter::Quoted(GetParam().utf8), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, JsonQuotedTest,
    ::testing::Values(QuotedCase{"Plain", "qtrle", "\"qtrle\""},
                      QuotedCase{"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                      QuotedCase{"Controls", std::string("\n\t\r\x1F\x7F", 5) + std::string(1, '\0'),
                                 "\"\\n\\t\\u000d\\u001f\\u007f\\u0000\""},
                      QuotedCase{"C1Control", "\xC2\x85", "\"\\u0085\""},
                      QuotedCase{"CharactersAsThemselves", "\xE2\x82\xAC\xC3\xA9\xF0\x9F\x98\x80",
                                 "\"\xE2\x82\xAC\xC3\xA9\xF0\x9F\x98\x80\""},
                      QuotedCase{"LoneHighByte", "caf\xE9!", "\"caf\\ufffd!\""},
                      QuotedCase{"CutSequence", "\xE2\x82", "\"\\ufffd\\ufffd\""},
                      QuotedCase{"Overlong", "\xC0\xAF", "\"\\ufffd\\ufffd\""},
                      QuotedCase{"Surrogate", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""}),
    [](const ::testing::TestParamInfo<QuotedCase>& info) { return std::string(info.param.name); });

TEST(JsonWriterTest, LaysContainersOutOnOneLineOrOneMemberALine) {
    using Layout = JsonWriter::Layout;
    JsonWriter json;
    json.BeginObject(Layout::kLines).Key("n").Number(-5).Key("empty").BeginArray(Layout::kLines).EndArray();
    json.Key("rows").BeginArray(Layout::kLines);
    // A container inside a one-line container stays on its line.
    json.BeginObject().Key("a").Bool(true).Key("b").BeginArray(Layout::kLines).Number(1).Number(2).EndArray();
    json.EndObject();
    json.Null();
    json.EndArray().EndObject();
    EXPECT_EQ(json.Text(),
              "{\n"
              "  \"n\": -5,\n"
              "  \"empty\": [],\n"
              "  \"rows\": [\n"
              "    {\"a\": true, \"b\": [1, 2]},\n"
              "    null\n"
              "  ]\n"
              "}\n");
}

}  // namespace
