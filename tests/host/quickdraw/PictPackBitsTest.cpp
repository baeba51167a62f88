#include "host/quickdraw/PictPackBits.h"

#include <gtest/gtest.h>

#include <vector>

namespace KESTRO_UNITY_ID {

using namespace kestro::host;
using Bytes = std::vector<uint8_t>;

TEST(PictPackBitsTest, UnpacksLiteralRepeatAndEmptyPackets) {
    // Two literals, a run of three, a no-op packet, a run of ten.
    const Bytes packed = {0x01, 0x80, 0x00, 0xfe, 0xaa, 0x80, 0xf7, 0x2a};
    Bytes out(15, 0x55);
    ASSERT_TRUE(UnpackBits(packed, out));
    EXPECT_EQ(out, (Bytes{0x80, 0x00, 0xaa, 0xaa, 0xaa, 0x2a, 0x2a, 0x2a, 0x2a, 0x2a, 0x2a, 0x2a, 0x2a, 0x2a, 0x2a}));
}

TEST(PictPackBitsTest, WordUnitsRepeatWholeWords) {
    const Bytes packed = {0xfe, 0x12, 0x34, 0x00, 0xab, 0xcd};
    Bytes out(8, 0);
    ASSERT_TRUE(UnpackBits(packed, out, 2));
    EXPECT_EQ(out, (Bytes{0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0xab, 0xcd}));
}

TEST(PictPackBitsTest, PacketsRunningPastTheirDataFailAndOutputNeverOverflows) {
    Bytes out(4, 0);
    EXPECT_FALSE(UnpackBits(Bytes{0x03, 1, 2}, out));     // literal of four, two given
    EXPECT_FALSE(UnpackBits(Bytes{0xfd}, out));           // run with no byte to repeat
    EXPECT_FALSE(UnpackBits(Bytes{0xfd, 0x12}, out, 2));  // run of half a word
    Bytes small(3, 0);
    size_t produced = 0;
    EXPECT_TRUE(UnpackBits(Bytes{0x81, 7, 0x01, 8, 9}, small, 1, &produced));  // 128 sevens and two more into 3 bytes
    EXPECT_EQ(small, (Bytes{7, 7, 7}));
    EXPECT_EQ(produced, 130u);
}

struct RoundTrip {
    const char* name;
    Bytes row;
    size_t unit;
};

class PictPackBitsRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(PictPackBitsRoundTrip, PackedRowsUnpackToThemselves) {
    const RoundTrip& c = GetParam();
    Bytes packed;
    PackBits(c.row, packed, c.unit);
    Bytes out(c.row.size(), 0);
    ASSERT_TRUE(UnpackBits(packed, out, c.unit));
    EXPECT_EQ(out, c.row);
    // Packing never grows a row by more than one flag byte in 128 units.
    EXPECT_LE(packed.size(), c.row.size() + (c.row.size() / c.unit + 127) / 128);
}

Bytes Ramp(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7);
    return b;
}

Bytes Runs() {
    Bytes b;
    for (int run = 1; run < 300; run += 37) b.insert(b.end(), size_t(run), uint8_t(run));
    if (b.size() % 2 != 0) b.push_back(0);  // whole words for the word cases
    return b;
}

INSTANTIATE_TEST_SUITE_P(Rows, PictPackBitsRoundTrip,
                         testing::Values(RoundTrip{"empty", {}, 1}, RoundTrip{"one", {9}, 1},
                                         RoundTrip{"pair", {9, 9}, 1}, RoundTrip{"long_literal", Ramp(300), 1},
                                         RoundTrip{"long_run", Bytes(400, 3), 1}, RoundTrip{"runs", Runs(), 1},
                                         RoundTrip{"words", Ramp(260), 2}, RoundTrip{"word_runs", Runs(), 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
