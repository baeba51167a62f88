/*
 * Checks the application format descriptor: how two descriptors compare, which format versions its
 * constructor accepts, and how its extension is written and read back. The comparison runs over a
 * table of version pairs; the extension goes through an in-memory stream, once against fixed bytes
 * and once from a hand-made record with different settings.
 */
#include "objectdb/base/Format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MemoryRecordStream.h"

namespace KESTRO_UNITY_ID {

struct CompareCase {
    const char* name;
    uint32_t format, data, otherFormat, otherData;
    int32_t answer;
};

class FormatCompareTest : public testing::TestWithParam<CompareCase> {};

TEST_P(FormatCompareTest, ComparesFormatAndDataVersions) {
    const CompareCase& c = GetParam();
    // The constructor takes the data version first, while the table lists the format first.
    const CNeoAppFormat self(c.data, c.format);
    const CNeoAppFormat other(c.otherData, c.otherFormat);
    EXPECT_EQ(self.Compare(&other), c.answer);
    EXPECT_EQ(self.CompareObjects(&other), CNeoFormat::kSame);
}

// The answer is 6 when self is newer in format or data, even if its other number is older, and 1
// when it is older in one and newer in neither. Format 0x400 with data 9 against 0x501 with 5
// gives 6.
INSTANTIATE_TEST_SUITE_P(
    FormatCompare, FormatCompareTest,
    testing::Values(CompareCase{"Same", 0x501, 5, 0x501, 5, 2}, CompareCase{"NewerData", 0x501, 6, 0x501, 5, 6},
                    CompareCase{"OlderData", 0x501, 4, 0x501, 5, 1},
                    CompareCase{"OlderFormatNewerData", 0x400, 9, 0x501, 5, 6},
                    CompareCase{"NewerFormatOlderData", 0x501, 5, 0x400, 9, 6},
                    CompareCase{"OlderFormat", 0x400, 5, 0x501, 5, 1}),
    [](const testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

TEST(FormatTest, TheApplicationDescriptorTakesOnlyItsKnownFormats) {
    const CNeoAppFormat f400(9, 0x400);
    EXPECT_EQ(f400.fFormatVersion, 0x400u);
    EXPECT_EQ(f400.fDataVersion, 9u);
    EXPECT_EQ(f400.fSlotsPerClassEntry, 6);
    // An unknown format drops the data version too: 9 becomes 0.
    const CNeoAppFormat f300(9, 0x300);
    EXPECT_EQ(f300.fFormatVersion, 0x501u);
    EXPECT_EQ(f300.fDataVersion, 0u);
}

TEST(FormatTest, TheExtensionHasItsGoldenBytesAndReadsBack) {
    const CNeoAppFormat written(5, 0x501);
    MemoryRecordStream stream;
    written.WriteExtension(&stream);
    // True is 0xFF in a one-byte flag but 1 in a 32-bit one.
    const std::vector<uint8_t> golden = {0x01, 0x00, 0xFF, 0x00, 0x06, 0x00, 0x04, 0x00, 0x04, 0x00,
                                         0x10, 0x00, 0x00, 0x00, 0x01, 0xFF, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(stream.Data(), golden);

    // Flags stored as 32-bit values count by their low byte.
    std::vector<uint8_t> bytes = {0x00, 0x28, 0x00, 0x00, 0x04, 0x00, 0x08, 0x00, 0x02, 0x00,
                                  0x20, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07};
    MemoryRecordStream input(bytes);
    CNeoAppFormat read(5, 0x501);
    read.ReadExtension(&input);
    EXPECT_EQ(read.fHeaderLength, 40);
    EXPECT_FALSE(read.fVersionsStored);
    EXPECT_EQ(read.fSlotsPerClassEntry, 4);
    EXPECT_EQ(read.fIDSize, 8);
    EXPECT_EQ(read.fTagSize, 2);
    EXPECT_EQ(read.fClassEntriesPerNode, 32);
    // Its four bytes are 00 00 01 00: nonzero as a whole, but the low byte is 0.
    EXPECT_FALSE(read.fPartClassStored);
    EXPECT_TRUE(read.fPartKeyStored);
    EXPECT_TRUE(read.fPartElementStored);
    EXPECT_EQ(input.Position(), 20u);
}

}  // namespace
