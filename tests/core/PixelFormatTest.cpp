/*
 * Checks the table that ties a layout code to its depth and QuickTime pixel type, and the choices
 * built on it. One set of rows is run from code to depth and pixel type and back again, while
 * further tests go from a bare size or a display's depth to a code. The test for choosing a depth
 * sets up an environment with a 16-bit screen, since the screen's depth is asked from there.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/PixelFormat.h"
#include "tests/core/FakeCoreEnvironment.h"

namespace KESTRO_UNITY_ID {

// One row per layout code: its depth, its QuickTime pixel type, and the code a
// display of its depth reports (or 0 when none does).
struct FormatRow {
    uint32_t code;
    int32_t depth;
    uint32_t pixelType;
};

// Codes 0, 19 and the largest 32-bit value are no layouts and have neither depth nor pixel type.
// Codes 5 to 8 share the depths 1 to 8 with codes 1 to 4 and differ by 32 in the pixel type: 33
// has depth 1, 40 has depth 8.
constexpr FormatRow kFormats[] = {
    {0, 0, 0},
    {1, 1, 1},
    {2, 2, 2},
    {3, 4, 4},
    {4, 8, 8},
    {5, 1, 33},
    {6, 2, 34},
    {7, 4, 36},
    {8, 8, 40},
    {9, 16, 16},
    {10, 16, FourCharCode('B', '5', '6', '5')},
    {11, 16, FourCharCode('L', '5', '5', '5')},
    {12, 16, FourCharCode('L', '5', '6', '5')},
    {13, 24, 24},
    {14, 24, FourCharCode('2', '4', 'B', 'G')},
    {15, 32, 32},
    {16, 32, FourCharCode('A', 'B', 'G', 'R')},
    {17, 32, FourCharCode('B', 'G', 'R', 'A')},
    {18, 32, FourCharCode('R', 'G', 'B', 'A')},
    {19, 0, 0},
    {0xFFFFFFFFu, 0, 0},
};

class PixelFormatTableTest : public ::testing::TestWithParam<FormatRow> {};

TEST_P(PixelFormatTableTest, DepthAndPixelTypeFollowTheCode)
{
    const FormatRow& row = GetParam();
    const PixelFormat format(row.code);
    EXPECT_EQ(format.Depth().Value(), row.depth);
    EXPECT_EQ(format.ToPixelType(), row.pixelType);
    // Pixel type 0 leaves the choice to the size, so rows without a type have no way back.
    if (row.pixelType != 0) {
        // The pixel type alone names the layout, whatever size the map gives.
        EXPECT_EQ(PixelFormat::FromPixMap(row.pixelType, 7).Kind(), row.code);
    }
}

INSTANTIATE_TEST_SUITE_P(PixelFormat, PixelFormatTableTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatRow>& info) {
                             return "Code" + std::to_string(info.param.code);
                         });

// With pixel type 0 the size decides, and it leads to the row whose pixel type equals its depth. A
// size without such a row, like 12, gives code 0.
TEST(PixelFormatTest, BareSizesNameTheClassicLayouts)
{
    EXPECT_EQ(PixelFormat::FromPixMap(0, 16).Kind(), 9u);
    EXPECT_EQ(PixelFormat::FromPixMap(0, 24).Kind(), 13u);
    EXPECT_EQ(PixelFormat::FromPixMap(0, 32).Kind(), 15u);
    EXPECT_EQ(PixelFormat::FromPixMap(0, 0).Kind(), 0u);
    EXPECT_EQ(PixelFormat::FromPixMap(0, 12).Kind(), 0u);
    EXPECT_EQ(PixelFormat::FromPixMap(FourCharCode('Y', 'U', 'V', '2'), 16).Kind(), 0u)
        << "a type not in the table is no layout, even with a known size";
}

// The same depth leads to another code here than as a bare size: 16 gives 11 and not 9, 32 gives
// 17 and not 15. Depths that match no display, such as 15, give 0.
TEST(PixelFormatTest, DisplaysReportLittleEndianLayouts)
{
    struct Row {
        int32_t depth;
        uint32_t code;
    };
    for (const Row& row : {Row{1, 1}, Row{2, 2}, Row{4, 3}, Row{8, 4}, Row{16, 11}, Row{24, 14},
                           Row{32, 17}, Row{0, 0}, Row{15, 0}, Row{33, 0}}) {
        EXPECT_EQ(PixelFormat::FromDeviceDepth(PixelDepth(row.depth)).Kind(), row.code)
            << "depth " << row.depth;
        // Starts at a code outside the table, so that a format left unwritten would show, also
        // where 0 is expected.
        PixelFormat format(99);
        EXPECT_EQ(PixelDepth(row.depth).ToPixelFormat(format).Kind(), row.code);
    }
}

class ScreenOfDepth16 : public FakeCoreEnvironment {
public:
    int32_t ScreenDepth() override { return 16; }
};

TEST(PixelDepthTest, ChooseResolvesScreenAndCallerRequestsOnce)
{
    // Has to exist during the calls and no more; Choose finds it through the environment.
    ScreenOfDepth16 screen;
    // 33 asks for the screen's depth and 34 for the second argument. Other values, 0 included,
    // come back unchanged.
    EXPECT_EQ(PixelDepth::Choose(PixelDepth(33), PixelDepth(8)), PixelDepth(16));
    EXPECT_EQ(PixelDepth::Choose(PixelDepth(34), PixelDepth(8)), PixelDepth(8));
    EXPECT_EQ(PixelDepth::Choose(PixelDepth(34), PixelDepth(33)), PixelDepth(33))
        << "the fallback is not resolved again";
    EXPECT_EQ(PixelDepth::Choose(PixelDepth(24), PixelDepth(8)), PixelDepth(24));
    EXPECT_EQ(PixelDepth::Choose(PixelDepth(0), PixelDepth(8)), PixelDepth(0));
}

TEST(PixelDepthTest, ColorCountOfIndexedDepthsAndSignedOrder)
{
    EXPECT_EQ(PixelDepth(1).ColorCount(), 2u);
    EXPECT_EQ(PixelDepth(4).ColorCount(), 16u);
    EXPECT_EQ(PixelDepth(8).ColorCount(), 256u);
    EXPECT_EQ(PixelDepth().Value(), 0);
    // As an unsigned number -1 would be the largest depth, not the smallest.
    EXPECT_TRUE(PixelDepth(-1) < PixelDepth(0));
    EXPECT_TRUE(PixelDepth(32) >= PixelDepth(24));
}

}  // namespace
