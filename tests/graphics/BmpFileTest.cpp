/*
 * Checks BmpFile by building small BMP files from a BmpSpec, writing them to a temporary drive and
 * comparing what the opened file answers with what went in. Some files must be refused and some
 * ways of opening must leave nothing open; others check colour counts, the widening of core
 * headers and the packed form. DibInfo decodes what BmpFile hands out, so a mismatch between the
 * two shows up here too. The last group takes pictures encoded by an outside program and compares
 * them pixel by pixel.
 */
#include "graphics/BmpFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "graphics/DibInfo.h"
#include "platform/FileAccess.h"
#include "tests/core/TempDrives.h"
#include "tests/graphics/BmpBytes.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

Path P(const char* text) { return Path(String(text)); }

class BmpFileTest : public ::testing::Test {
protected:
    // c is the host directory behind drive C:, so a file written to c / name is opened as C:\name.
    void SetUp() override { c = drives.Mount('C'); }
    // Writes the bytes as C:\FILE.BMP and opens it.
    bool OpenBytes(BmpFile& bmp, const std::string& bytes) {
        TempDrives::Write(c / "FILE.BMP", bytes);
        return bmp.Open(P("C:\\FILE.BMP"), FileAccess::kRead);
    }
    TempDrives drives;
    fs::path c;
};

// ---- files that are refused ----

struct RefusedCase {
    const char* name;
    BmpSpec spec;
    std::string bytes;  // used instead of the spec when set
};

// The four pixel bytes make one padded row for widths 1 to 4 at eight bits, so a test can pass
// such a width and leave the pixels alone.
BmpSpec Spec8(uint32_t width = 4) {
    BmpSpec spec;
    spec.width = int32_t(width);
    spec.colors.assign(256, 0);
    spec.pixels.assign(4, '\1');
    return spec;
}

// The spec is taken by value, so the change stays in the returned copy.
BmpSpec With(BmpSpec spec, void (*change)(BmpSpec&)) {
    change(spec);
    return spec;
}

// The 5-5-5 bit-field masks followed by count colours.
std::vector<uint32_t> MasksAndColours(uint32_t count) {
    // The masks come first and add three entries: 256 colours give a table of 259.
    std::vector<uint32_t> table = {0x7C00, 0x03E0, 0x001F};
    for (uint32_t i = 0; i < count; ++i) table.push_back(i * 0x010101u);
    return table;
}

class BmpRefusedTest : public BmpFileTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(BmpRefusedTest, IsNotOpenedAndKeepsItsCounts) {
    const RefusedCase& sample = GetParam();
    BmpFile bmp;
    // A good file is opened first so that there are counts to keep. The refused one goes to the
    // same BmpFile, which must still answer the first file's colour count and pixel offset.
    ASSERT_TRUE(OpenBytes(bmp, BmpBytes(Spec8())));
    ASSERT_EQ(bmp.ColorCount(), 256u);
    const uint32_t offset = bmp.PixelOffset();
    EXPECT_FALSE(OpenBytes(bmp, sample.bytes.empty() ? BmpBytes(sample.spec) : sample.bytes));
    EXPECT_EQ(bmp.ColorCount(), 256u);
    EXPECT_EQ(bmp.PixelOffset(), offset);
}

// Apart from OneByte, the cases spoil a file that would open. PixelsPastTheEnd shifts the offset
// by 5 where there are 4 pixel bytes, and ShorterThanAnInfoHeader keeps the 14-byte file header
// and 16 of the 40 bytes after it.
INSTANTIATE_TEST_SUITE_P(
    Files, BmpRefusedTest,
    ::testing::Values(
        RefusedCase{"SizeWordOneAbove", With(Spec8(), [](BmpSpec& s) { s.sizeSkew = 1; }), ""},
        RefusedCase{"SizeWordOneBelow", With(Spec8(), [](BmpSpec& s) { s.sizeSkew = -1; }), ""},
        // The size word matches, but the pixels would begin after the end.
        RefusedCase{"PixelsPastTheEnd", With(Spec8(), [](BmpSpec& s) { s.offsetSkew = 5; }), ""},
        RefusedCase{"NotBM", {}, "BA" + BmpBytes(Spec8()).substr(2)},
        RefusedCase{"ShorterThanAnInfoHeader", {}, BmpBytes(Spec8()).substr(0, 30)},
        RefusedCase{"OneByte", {}, "B"},
        RefusedCase{"LaterHeaderSize", With(Spec8(), [](BmpSpec& s) { s.headerSize = 108; }), ""},
        // Read as they stand, these counts would reserve gigabytes.
        RefusedCase{"HugeColourCount", With(Spec8(), [](BmpSpec& s) { s.colorsUsed = 0x40000000; }), ""},
        // One colour more than the largest table: 256 colours and three masks.
        RefusedCase{"FieldsWith257Colours",
                    With(Spec8(),
                         [](BmpSpec& s) {
                             // The table really holds the 257 colours and three masks, so only the
                             // count itself is over the limit. Fields555With256Used below shows
                             // that 256 are accepted.
                             s.depth = 16;
                             s.compression = 3;
                             s.colorsUsed = 257;
                             s.colors = MasksAndColours(257);
                         }),
                    ""},
        RefusedCase{"TrueColourHugeCount",
                    With(Spec8(),
                         [](BmpSpec& s) {
                             // At 24 bits a table is optional, but the used word still counts, as
                             // Plain24TwoUsed shows. Four bytes for each of 0xFFFFFFFF colours
                             // would wrap to 0xFFFFFFFC in 32 bits, so the limit belongs on the
                             // count and not on the product.
                             s.depth = 24;
                             s.colors.clear();
                             s.colorsUsed = 0xFFFFFFFF;
                         }),
                    ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be opened leaves none open, whatever was open before.
struct NothingOpenCase {
    const char* name;
    bool fileBefore;  // a good file is open first
    bool (*open)(BmpFile&);
};

class BmpNothingOpenTest : public BmpFileTest, public ::testing::WithParamInterface<NothingOpenCase> {};

// With fileBefore set, a handle kept from the earlier file would show as IsOpen or as a read that
// succeeds.
TEST_P(BmpNothingOpenTest, LeavesNoFileOpen) {
    const NothingOpenCase& sample = GetParam();
    BmpFile bmp;
    if (sample.fileBefore) {
        ASSERT_TRUE(OpenBytes(bmp, BmpBytes(Spec8())));
    }
    EXPECT_FALSE(sample.open(bmp));
    EXPECT_FALSE(bmp.IsOpen());
    uint8_t bytes[1024];
    EXPECT_FALSE(bmp.ReadFileHeader(bytes));
    EXPECT_FALSE(bmp.ReadHeader(bytes));
    EXPECT_FALSE(bmp.ReadColors(bytes));
    EXPECT_FALSE(bmp.ReadPixels(bytes, 1));
}

bool OpenMissing(BmpFile& bmp) { return bmp.Open(P("C:\\NONE.BMP"), FileAccess::kRead); }
bool OpenNoHandle(BmpFile& bmp) { return bmp.OpenHandle(nullptr); }

INSTANTIATE_TEST_SUITE_P(Opens, BmpNothingOpenTest,
                         ::testing::Values(NothingOpenCase{"MissingFile", false, OpenMissing},
                                           NothingOpenCase{"MissingFileAfterAnOpenOne", true, OpenMissing},
                                           NothingOpenCase{"NoHandleAfterAnOpenFile", true, OpenNoHandle}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- colour tables ----

TEST_F(BmpFileTest, ColourCountsFollowDepthCompressionAndTheUsedWord) {
    BmpFile bmp;
    BmpSpec spec = Spec8();
    // The used word wins over the depth, which alone would give 256 colours. The header is 40 + 16
    // * 4 = 104 bytes, the total 104 + 4 = 108 leaves out the 14-byte file header, and the pixels
    // start at 118 in the file.
    spec.colorsUsed = 16;
    spec.colors.assign(16, 0x00102030);
    ASSERT_TRUE(OpenBytes(bmp, BmpBytes(spec)));
    EXPECT_EQ(bmp.HeaderKind(), BmpFile::kInfoHeader);
    EXPECT_EQ(bmp.ColorCount(), 16u);
    EXPECT_EQ(bmp.HeaderBytes(), 104u);
    EXPECT_EQ(bmp.PixelOffset(), 14u + 40 + 64);
    EXPECT_EQ(bmp.PixelBytes(), 4u);
    EXPECT_EQ(bmp.TotalBytes(), 108u);

    // True colour has no table: reading it reads nothing and succeeds.
    BmpSpec trueColour;
    trueColour.depth = 24;
    trueColour.pixels.assign(4, '\0');
    ASSERT_TRUE(OpenBytes(bmp, BmpBytes(trueColour)));
    EXPECT_EQ(bmp.ColorCount(), 0u);
    EXPECT_TRUE(bmp.ReadColors(nullptr));
}

struct CountCase {
    const char* name;
    uint32_t headerSize;
    uint16_t depth;
    uint32_t compression;
    uint32_t used;
    std::vector<uint32_t> table;  // bit-field masks first
    // In the cases below 3 goes with depths 1, 2 and 24, 4 with 16 and 32 bits without masks, and
    // 0, 1 and 2 with 5-5-5, 5-6-5 and 32-bit masks.
    uint32_t maskKind;
};

class BmpColorCountTest : public BmpFileTest, public ::testing::WithParamInterface<CountCase> {};

// Bit-field masks are read as the first three entries of the table, and the
// DibInfo read from the file tells its layout by them.
TEST_P(BmpColorCountTest, TheTableIsReadAsTheHeaderCountsIt) {
    const CountCase& sample = GetParam();
    BmpSpec spec;
    spec.headerSize = sample.headerSize;
    spec.depth = sample.depth;
    spec.compression = sample.compression;
    spec.colorsUsed = sample.used;
    spec.colors = sample.table;
    spec.pixels.assign(4, '\0');
    BmpFile bmp;
    ASSERT_TRUE(OpenBytes(bmp, BmpBytes(spec)));
    ASSERT_EQ(bmp.ColorCount(), sample.table.size());
    // The extra byte gives data() real storage when there are no colours, as in Plain16.
    std::vector<uint8_t> colors(bmp.ColorBytes() + 1);
    ASSERT_TRUE(bmp.ReadColors(colors.data()));
    for (size_t i = 0; i < sample.table.size(); ++i)
        EXPECT_EQ(DibInfo::Read32(colors.data() + 4 * i), sample.table[i]) << "entry " << i;
    DibInfo info = DibInfo::None();
    ASSERT_TRUE(bmp.ReadInfo(info));
    EXPECT_EQ(info.MaskKind(), sample.maskKind);
    EXPECT_EQ(info.HeaderSize(), bmp.HeaderBytes());
}

// Masks are counted on top of the used word: Fields555TwoUsed announces 2 and yields 3 + 2 = 5
// entries. A used word of 0 leaves the count to the depth, so 2 bits give 4 colours, and Core2
// must read the same as Info2.
INSTANTIATE_TEST_SUITE_P(
    Depths, BmpColorCountTest,
    ::testing::Values(CountCase{"Info2", 40, 2, 0, 0, {1, 2, 3, 4}, 3},
                      CountCase{"Core2", 12, 2, 0, 0, {1, 2, 3, 4}, 3},
                      CountCase{"Info1Used1", 40, 1, 0, 1, {0xFFFFFF}, 3},
                      CountCase{"Plain16", 40, 16, 0, 0, {}, 4},
                      CountCase{"Fields565", 40, 16, 3, 0, {0xF800, 0x07E0, 0x001F}, 1},
                      CountCase{"Fields555TwoUsed", 40, 16, 3, 2, {0x7C00, 0x03E0, 0x001F, 7, 8}, 0},
                      CountCase{"Fields555With256Used", 40, 16, 3, 256, MasksAndColours(256), 0},
                      CountCase{"Plain24TwoUsed", 40, 24, 0, 2, {5, 6}, 3},
                      CountCase{"Plain32", 40, 32, 0, 0, {}, 4},
                      CountCase{"FieldsBgr32", 40, 32, 3, 0, {0xFF0000, 0xFF00, 0xFF}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A core-header file can be shorter than an info header alone.
TEST_F(BmpFileTest, ACoreHeaderIsHandedOutAsAnInfoHeader) {
    BmpSpec spec;
    spec.headerSize = 12;
    spec.width = 300;
    spec.height = 2;
    spec.depth = 4;
    for (uint32_t i = 0; i < 16; ++i) spec.colors.push_back(i * 0x010203);
    // A row is 300 * 4 bits = 150 bytes, padded to 152.
    spec.pixels.assign(2 * 152, '\0');
    BmpFile bmp;
    ASSERT_TRUE(OpenBytes(bmp, BmpBytes(spec)));
    EXPECT_EQ(bmp.HeaderKind(), BmpFile::kCoreHeader);
    EXPECT_EQ(bmp.ColorCount(), 16u);

    // Takes 40 bytes although the file's header has 12. ReadHeader carries over width, height,
    // planes and depth, and must zero bytes 16 to 39, for which a core header has no fields.
    uint8_t header[40];
    ASSERT_TRUE(bmp.ReadHeader(header));
    EXPECT_EQ(DibInfo::Read32(header), 40u);
    EXPECT_EQ(DibInfo::Width(header), 300);
    EXPECT_EQ(DibInfo::Height(header), 2);
    EXPECT_EQ(DibInfo::Read16(header + 12), 1u);
    EXPECT_EQ(DibInfo::Depth(header), 4);
    for (size_t at = 16; at < 40; ++at) EXPECT_EQ(header[at], 0) << "byte " << at;

    uint8_t colors[64];
    ASSERT_TRUE(bmp.ReadColors(colors));
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(DibInfo::Read32(colors + 4 * i), i * 0x010203) << "entry " << i;
}

// A header whose depth announces more colours than the file's table: the
// DibInfo's block is grown to the header's table, not read past.
TEST_F(BmpFileTest, ReadingIntoADibInfoFitsTheBlockToTheHeader) {
    BmpSpec spec;
    // For three bits BmpFile counts no colours while DibInfo counts 2 ^ 3 = 8. Entry 7 is the last
    // of them, so the block must reach that far and hold zeros.
    spec.depth = 3;
    spec.pixels.assign(4, '\0');
    BmpFile bmp;
    ASSERT_TRUE(OpenBytes(bmp, BmpBytes(spec)));
    ASSERT_EQ(bmp.ColorCount(), 0u);
    DibInfo info = DibInfo::None();
    ASSERT_TRUE(bmp.ReadInfo(info));
    EXPECT_EQ(info.ColorCount(), 8u);
    EXPECT_GE(info.BlockSize(), info.HeaderSize());
    EXPECT_EQ(info.ColorTable()[7].red, 0);
}

TEST_F(BmpFileTest, ReadAllPacksHeaderColoursAndPixels) {
    BmpSpec spec = Spec8(3);
    spec.colorsUsed = 2;
    spec.colors = {0x00FF0000, 0x0000FF00};
    spec.pixels = std::string("\1\0\1\0", 4);
    BmpFile bmp;
    ASSERT_TRUE(OpenBytes(bmp, BmpBytes(spec)));
    std::vector<uint8_t> packed(bmp.TotalBytes());
    ASSERT_TRUE(bmp.ReadAll(packed.data()));
    EXPECT_EQ(DibInfo::HeaderSize(packed.data()), 48u);
    EXPECT_EQ(DibInfo::Read32(packed.data() + 44), 0x0000FF00u);
    EXPECT_EQ(std::memcmp(packed.data() + 48, spec.pixels.data(), 4), 0);
    // A count of its own reads from the pixel offset.
    uint8_t two[2];
    ASSERT_TRUE(bmp.ReadPixels(two, 2));
    EXPECT_EQ(two[0], 1);
    // The buffer would hold 5 bytes, but the file has only 4 pixel bytes.
    EXPECT_FALSE(bmp.ReadPixels(packed.data(), 5));
}

// ---- pictures made by netpbm ----

struct NetpbmCase {
    const char* name;
    const char* options;
    int32_t depth;
    uint32_t headerKind;
    // x + 3 * y reaches 16 + 3 * 4 = 28 in the 17 by 5 image, hence 29 values.
    int colors;  // the image cycles through this many colours (at most 29 fit)
};

class BmpNetpbmTest : public BmpFileTest, public ::testing::WithParamInterface<NetpbmCase> {};

// The colour of pixel (x, y) of a packed bottom-up DIB, as 0xRRGGBB.
uint32_t PixelOf(const std::vector<uint8_t>& packed, int32_t x, int32_t y) {
    const uint8_t* header = packed.data();
    // Stored row 0 is the bottom one, so y = 0 of a 5-row picture is stored row 4.
    const uint8_t* row = header + DibInfo::HeaderSize(header) +
                         size_t(DibInfo::RowBytes(header)) * size_t(DibInfo::Height(header) - 1 - y);
    const int32_t depth = DibInfo::Depth(header);
    if (depth == 24) return uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    const uint32_t bit = uint32_t(x * depth);
    // Pixels fill a byte from the high bits down. At 4 bits, x = 3 gives bit 12, which is byte 1
    // with a shift of 8 - 4 - 4 = 0, the low half.
    const uint32_t index = row[bit / 8] >> (8 - depth - bit % 8) & ((1u << depth) - 1);
    // The table starts at 40 for core files too, because ReadAll hands out the widened header.
    return DibInfo::Read32(header + 40 + 4 * index) & 0xFFFFFF;
}

// The files compared here are not laid out by BmpBytes, so a misreading shared by BmpBytes and
// BmpFile would show. The shell must find ppmtobmp; a nonzero status fails the test.
TEST_P(BmpNetpbmTest, DecodesToThePixelsOfTheImageItWasMadeFrom) {
    const NetpbmCase& sample = GetParam();
    // 17 wide, so that every depth pads its rows.
    const int32_t width = 17, height = 5;
    std::vector<uint32_t> image;
    std::string ppm = "P6\n17 5\n255\n";
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Blue is 255 - k, so no two of the colours are equal and a wrong table index shows. k
            // = 1 gives red 37, green 91 and blue 254.
            const int k = (x + 3 * y) % sample.colors;
            const uint32_t rgb = uint32_t(k * 37 % 256) << 16 | uint32_t(k * 91 % 256) << 8 | uint32_t(255 - k);
            image.push_back(rgb);
            ppm += char(rgb >> 16), ppm += char(rgb >> 8), ppm += char(rgb);
        }
    TempDrives::Write(c / "in.ppm", ppm);
    const std::string command = "ppmtobmp " + std::string(sample.options) + " '" + (c / "in.ppm").string() +
                                "' > '" + (c / "OUT.BMP").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    BmpFile bmp;
    ASSERT_TRUE(bmp.Open(P("C:\\OUT.BMP"), FileAccess::kRead));
    EXPECT_EQ(bmp.HeaderKind(), sample.headerKind);
    std::vector<uint8_t> packed(bmp.TotalBytes());
    ASSERT_TRUE(bmp.ReadAll(packed.data()));
    ASSERT_EQ(DibInfo::Depth(packed.data()), sample.depth);
    ASSERT_EQ(DibInfo::Width(packed.data()), width);
    // PixelOf checks no bounds, so a buffer too short for the rows has to stop the test here.
    ASSERT_GE(packed.size(), DibInfo::HeaderSize(packed.data()) + size_t(DibInfo::RowBytes(packed.data())) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            ASSERT_EQ(PixelOf(packed, x, y), image[size_t(y * width + x)]) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Depths, BmpNetpbmTest,
    ::testing::Values(NetpbmCase{"Info1", "-windows -bpp=1", 1, BmpFile::kInfoHeader, 2},
                      NetpbmCase{"Info4", "-windows -bpp=4", 4, BmpFile::kInfoHeader, 16},
                      NetpbmCase{"Info8", "-windows -bpp=8", 8, BmpFile::kInfoHeader, 29},
                      NetpbmCase{"Info24", "-windows -bpp=24", 24, BmpFile::kInfoHeader, 29},
                      NetpbmCase{"Core1", "-os2 -bpp=1", 1, BmpFile::kCoreHeader, 2},
                      NetpbmCase{"Core4", "-os2 -bpp=4", 4, BmpFile::kCoreHeader, 11},
                      NetpbmCase{"Core8", "-os2 -bpp=8", 8, BmpFile::kCoreHeader, 23},
                      NetpbmCase{"Core24", "-os2 -bpp=24", 24, BmpFile::kCoreHeader, 23}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
