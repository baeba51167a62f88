/*
 * Checks how format codes come from file paths and resource types, and how a code gives its
 * category name. Two parameterised suites feed tables through FromPath and ResourceKind, each row
 * holding an input beside the numbers expected for it. The rows pin the numeric codes themselves,
 * so renumbering formats or kinds means changing them here.
 */
#include "content/AssetFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace KESTRO_UNITY_ID {

// The first letter lands in the highest byte, so Four("STR ") is 0x53545220. The uint8_t casts
// stop a negative char from spreading its sign bits over the other letters.
constexpr uint32_t Four(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint8_t(text[3]);
}

TEST(AssetFormatValueTest, IsAValueOfItsCodeNamedAndCategorisedByIt) {
    EXPECT_EQ(AssetFormat().Code(), uint32_t(AssetFormat::kUnknown));
    EXPECT_EQ(AssetFormat(18), AssetFormat(AssetFormat::kPicFlic));
    EXPECT_NE(AssetFormat(9), AssetFormat(10));
    AssetFormat copy = AssetFormat(3);
    copy = AssetFormat(28);
    EXPECT_EQ(copy.Code(), 28u);

    struct Row {
        uint32_t code;
        const char* category;
    };
    for (const Row row : {Row{28, "Text"}, Row{10, "Unknown"}, Row{18, "Animation"}, Row{21, "Audio"},
                          Row{22, "Video"}, Row{5, "Still"}, Row{32, "Unknown"}}) {
        EXPECT_STREQ(AssetFormat(row.code).CategoryName(), row.category) << row.code;
    }
}

struct PathCase {
    const char* path;
    uint32_t format;
};

class AssetFormatFromPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(AssetFormatFromPathTest, TakesTheExtensionCaseBlind) {
    EXPECT_EQ(AssetFormat::FromPath(String(GetParam().path)), AssetFormat(GetParam().format));
}

// A dot in a folder name does not start an extension: "C:\art.d\readme" has none and gives 31.
INSTANTIATE_TEST_SUITE_P(Paths, AssetFormatFromPathTest,
                         testing::Values(PathCase{"clip.mov", 23}, PathCase{"CLIP.MOV", 23}, PathCase{"Clip.MoV", 23},
                                         PathCase{"C:\\art\\shot.jpeg", 14}, PathCase{"C:\\art.d\\readme", 31},
                                         PathCase{"intro.moov", 23}, PathCase{"song.mmv", 24},
                                         PathCase{"x.tff", 28}, PathCase{"x.uni", 29}));

struct TypeCase {
    const char* name;
    uint32_t type;
    uint32_t kind;
    uint32_t format;
};

class ResourceKindTest : public testing::TestWithParam<TypeCase> {};

TEST_P(ResourceKindTest, GivesTheKindAndItsFormat) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(ResourceKind::FromType(c.type).Kind(), c.kind);
    EXPECT_EQ(ResourceKindFromType(c.type), AssetFormat(c.format));
    EXPECT_EQ(ResourceKind::Category(c.type), AssetFormat::CategoryOf(c.format));
}

// Three-letter types sit below a zero top byte, so 0x00535452 gives kind 6 while "STR " with its
// space gives kind 8. The name field becomes the test's name and must be unique, without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Types, ResourceKindTest,
    testing::Values(TypeCase{"StrThreeLetters", 0x00535452, 6, 26}, TypeCase{"StrWithSpace", Four("STR "), 8, 31},
                    TypeCase{"PatThreeLetters", 0x00504154, 3, 16}, TypeCase{"Ppat", Four("ppat"), 3, 16},
                    TypeCase{"SndThreeLetters", 0x00736E64, 5, 25}, TypeCase{"Clut", Four("clut"), 7, 17},
                    TypeCase{"Acur", Four("acur"), 1, 12}, TypeCase{"FontNumber", 8, 2, 7},
                    TypeCase{"Pict", Four("PICT"), 4, 13}, TypeCase{"Zero", 0, 8, 31}, TypeCase{"Four", 4, 8, 31},
                    TypeCase{"Five", 5, 8, 31}),
    [](const testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

TEST(ResourceKindWindowsTypeTest, LeavesTheValueForKindsWithoutOne) {
    // 77 stands for an untouched value: kinds 3, 5 and 7 leave it, while kind 8 does write 0. The
    // loop includes kOther, so the table needs an entry for each kind up to it.
    const uint32_t expected[] = {1, 3, 8, 77, 2, 77, 6, 77, 0};
    for (uint32_t kind = 0; kind <= ResourceKind::kOther; ++kind) {
        uint32_t type = 77;
        ResourceKind(kind).WindowsType(type);
        EXPECT_EQ(type, expected[kind]) << "kind " << kind;
    }
}

}  // namespace
