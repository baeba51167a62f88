/*
 * Tests DIB surfaces by loading, creating, converting and copying them, then drawing the result
 * into a 32-bit memory bitmap and comparing colours, so most checks do not depend on stored depth
 * or row order. The fixture installs the surface kinds, mounts a temporary C drive and sets a
 * 32-bit screen, and palette tests switch that screen to 8 bits. Where storage itself matters,
 * tests look at the raw bits or use a pixel accessor, which must be made after the section exists.
 * Calls that return a status answer 1 for success and 0 for failure.
 */
#include "graphics/DibSurface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Paint.h"
#include "core/Region.h"
#include "core/SurfaceRef.h"
#include "graphics/BitmapSurface.h"
#include "graphics/BmpFile.h"
#include "graphics/DcSurface.h"
#include "graphics/GraphicsSurfaceKinds.h"
#include "graphics/PixelReader.h"
#include "host/gdi/DibSection.h"
#include "platform/FileAccess.h"
#include "tests/core/TempDrives.h"
#include "tests/graphics/BitmapCases.h"
#include "tests/graphics/BmpBytes.h"
#include "tests/platform/PlatformTestHost.h"

namespace gdi = kestro::host;

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

// A memory device context holding a 32-bit bitmap: where a surface's pixels
// are drawn to be read back as colours.
class ReadBack : public LocalDcSurface {
public:
    ReadBack(int32_t width, int32_t height) {
        fBitmap = gdi::CreateBitmapOfLayout(width, height, 17);
        // The bitmap selected before is kept, because it has to go back into the context before
        // this one can be deleted.
        fOld = fDc->SelectObject(fBitmap);
    }
    ~ReadBack() override {
        // The order matters: GDI does not delete a bitmap that is still selected into a device
        // context.
        fDc->SelectObject(fOld);
        gdi::DeleteObject(fBitmap);
    }
    // The surface drawn at its own size, then its pixels row by row.
    std::vector<Color> Of(Surface& surface) {
        Rect bounds;
        surface.GetBounds(bounds);
        // Drawing through CopyToDc means that the row order, masks and colour table all take part
        // in what is read back. Source and target rectangles are equal, so nothing is stretched.
        EXPECT_EQ(surface.CopyToDc(*this, bounds, bounds, RegionHolder(), Paint()), 1);
        std::vector<Color> colours;
        // Right and bottom serve as the size, so the bounds must start at (0, 0) and the surface
        // must fit the bitmap given to the constructor.
        for (int32_t y = 0; y < bounds.bottom; ++y)
            for (int32_t x = 0; x < bounds.right; ++x) colours.push_back(GetPixel(Point(x, y)));
        return colours;
    }

private:
    gdi::GdiBitmap* fBitmap;
    // Borrowed from the context and only put back, never deleted here.
    gdi::GdiObject* fOld;
};

const Color kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255), kBlack(0, 0, 0);
const Color kGrey(128, 128, 128);

// Packs a colour as 0x00RRGGBB, which as little-endian bytes is blue, green, red, 0, the order of
// a BMP colour table. Red becomes 0xFF0000.
uint32_t Quad(const Color& c) { return uint32_t(c.blue) | uint32_t(c.green) << 8 | uint32_t(c.red) << 16; }

class DibSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Done for each test, since surface references and blits between kinds need to know how to
        // make and reach DIB and bitmap surfaces.
        InstallGraphicsSurfaceKinds();
        c = drives.Mount('C');
        host.Machine().SetScreen(640, 480, 32);
    }
    // Writes the bytes as C:\<name> and loads the surface from it.
    int32_t Load(DibSurface& surface, const std::string& bytes, const char* name = "FILE.BMP") {
        // The file is written through the host path behind the mounted drive but opened by its C:
        // name, so loading goes through the drive mapping.
        TempDrives::Write(c / name, bytes);
        return surface.LoadFile(String((std::string("C:\\") + name).c_str()));
    }
    // Declared before the drives, so it is built first and torn down last.
    PlatformTestHost host;
    TempDrives drives;
    fs::path c;
};

// ---- BMP files at every depth ----

struct BmpCase {
    const char* name;
    BmpSpec spec;
    // The picture's colours, top row first.
    std::vector<Color> colours;
};

// Describes a picture 2 pixels wide; tests that need another width change the spec afterwards. A
// positive height stores the bottom row first, a negative one the top row first.
BmpSpec Bmp(int32_t height, uint16_t depth, std::vector<uint32_t> colors, std::string pixels,
            uint32_t compression = 0) {
    BmpSpec spec;
    spec.width = 2;
    spec.height = height;
    spec.depth = depth;
    spec.colors = std::move(colors);
    spec.compression = compression;
    // Above 8 bits the colours vector carries bit masks, as in the 5-6-5 case, and these must not
    // be counted as table entries.
    if (depth <= 8) spec.colorsUsed = uint32_t(spec.colors.size());
    spec.pixels = std::move(pixels);
    return spec;
}

// Taking ints allows values such as 0xF8 in the braces, where a list of signed chars would be a
// narrowing error. The cast keeps the low eight bits.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(char(v));
    return s;
}

class DibBmpTest : public DibSurfaceTest, public ::testing::WithParamInterface<BmpCase> {};

TEST_P(DibBmpTest, LoadsThePicture) {
    const BmpCase& sample = GetParam();
    DibSurface surface;
    ASSERT_EQ(Load(surface, BmpBytes(sample.spec)), 1);
    EXPECT_EQ(surface.HasContent(), 1);
    Rect bounds;
    EXPECT_EQ(surface.GetBounds(bounds), Rect(0, 0, 2, 2));
    ReadBack screen(2, 2);
    // Expected colours run from the top row whatever the storage order. In the bottom-up 1-bit
    // case the first stored byte 0x40 has bits 01, the bottom row black and white, and 0x80 in the
    // next row has bits 10, the top row white and black.
    EXPECT_EQ(screen.Of(surface), sample.colours);
}

// Rows are 4 bytes at every depth here but 24 bits (8 bytes).
INSTANTIATE_TEST_SUITE_P(
    Depths, DibBmpTest,
    ::testing::Values(
        BmpCase{"one_bit_bottom_up", Bmp(2, 1, {Quad(kBlack), Quad(kWhite)}, Bytes({0x40, 0, 0, 0, 0x80, 0, 0, 0})),
                {kWhite, kBlack, kBlack, kWhite}},
        BmpCase{"four_bits_top_down",
                Bmp(-2, 4, {Quad(kRed), Quad(kGreen), Quad(kBlue)}, Bytes({0x01, 0, 0, 0, 0x22, 0, 0, 0})),
                {kRed, kGreen, kBlue, kBlue}},
        BmpCase{"eight_bits", Bmp(2, 8, {Quad(kRed), Quad(kGreen), Quad(kBlue)}, Bytes({2, 1, 0, 0, 0, 1, 0, 0})),
                {kRed, kGreen, kBlue, kGreen}},
        BmpCase{"sixteen_bits_555", Bmp(-2, 16, {}, Bytes({0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F})),
                {kRed, kGreen, kBlue, kWhite}},
        BmpCase{"sixteen_bits_565",
                Bmp(-2, 16, {0xF800, 0x7E0, 0x1F}, Bytes({0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x00, 0x00}), 3),
                {kRed, kGreen, kBlue, kBlack}},
        BmpCase{"twenty_four_bits",
                Bmp(2, 24, {}, Bytes({255, 0, 0, 128, 128, 128, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0})),
                {kRed, kGreen, kBlue, kGrey}},
        BmpCase{"thirty_two_bits",
                Bmp(-2, 32, {}, Bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0})),
                {kRed, kGreen, kBlue, kWhite}}),
    [](const auto& info) { return std::string(info.param.name); });

// The bitmaps the picture tool reads alike (tests/graphics/BitmapCases.h):
// row order, widened bit fields and refusals with their reasons, from a file
// and, as resources hold them, packed.
class DibBitmapCaseTest : public DibSurfaceTest, public ::testing::WithParamInterface<bitmap_cases::BitmapCase> {
protected:
    // Gives each pixel as 0xRRGGBB, the form the shared cases use for their expected colours. The
    // read-back bitmap is 2 by 2, so a case's picture has to fit that.
    static std::vector<uint32_t> Colours(DibSurface& surface) {
        ReadBack screen(2, 2);
        std::vector<uint32_t> colours;
        for (const Color& colour : screen.Of(surface))
            colours.push_back(uint32_t(colour.red) << 16 | uint32_t(colour.green) << 8 | colour.blue);
        return colours;
    }
};

TEST_P(DibBitmapCaseTest, LoadsThePictureOrSaysWhyNot) {
    const bitmap_cases::BitmapCase& sample = GetParam();
    const std::string bytes = BmpBytes(sample.spec);
    TempDrives::Write(c / "CASE.BMP", bytes);
    BmpFile file;
    ASSERT_TRUE(file.Open(Path(String("C:\\CASE.BMP")), 0));
    DibSurface loaded;
    std::string problem;
    const int32_t fromFile = loaded.LoadBmp(file, Palette(), &problem);
    // A packed DIB is the same bytes without the file header: info header, masks or colours, then
    // pixels.
    const std::string packed = bytes.substr(BmpFile::kFileHeaderBytes);
    DibSurface unpacked;
    const int32_t fromPacked =
        unpacked.CreateFromPacked(reinterpret_cast<const uint8_t*>(packed.data()), uint32_t(packed.size()), Palette());
    // A case without colours is one that must be refused. Loading from a file also has to give a
    // reason containing the case's text, while the packed route reports failure only through its
    // result.
    if (sample.colours.empty()) {
        EXPECT_EQ(fromFile, 0);
        EXPECT_EQ(loaded.IsValid(), 0);
        EXPECT_NE(problem.find(sample.refusal), std::string::npos) << problem;
        EXPECT_EQ(fromPacked, 0);
        return;
    }
    ASSERT_EQ(fromFile, 1) << problem;
    EXPECT_EQ(Colours(loaded), sample.colours);
    ASSERT_EQ(fromPacked, 1);
    EXPECT_EQ(Colours(unpacked), sample.colours);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, DibBitmapCaseTest, ::testing::ValuesIn(bitmap_cases::Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DibSurfaceTest, ExtraPixelBytesInAFileAreLeftUnread) {
    // Two 8-bit pixels are padded to one 4-byte row, so the image is 4 bytes and the 8 bytes
    // appended below lie past its end.
    BmpSpec spec = Bmp(1, 8, {Quad(kRed), Quad(kGreen)}, Bytes({1, 0, 0, 0}));
    spec.height = 1;
    spec.pixels += Bytes({1, 1, 1, 1, 1, 1, 1, 1});  // more than the image holds
    DibSurface surface;
    ASSERT_EQ(Load(surface, BmpBytes(spec)), 1);
    EXPECT_EQ(surface.Bits()[0], 1);
    EXPECT_EQ(surface.Bits()[1], 0);
}

TEST_F(DibSurfaceTest, ABadFileLoadsNothing) {
    DibSurface surface;
    // The file has the right two-letter signature but no usable header after it, so the signature
    // alone must not be enough.
    EXPECT_EQ(Load(surface, "BM not a bitmap"), 0);
    EXPECT_EQ(surface.IsValid(), 0);
    EXPECT_EQ(surface.LoadFile(String("C:\\MISSING.BMP")), 0);
}

// A second file of the same byte counts but another shape must not be read into
// the first file's section as if it had that shape.
TEST_F(DibSurfaceTest, ReloadingAFileOfAnotherShapeRemakesTheSection) {
    // At 24 bits, 4 by 2 pixels and 1 by 6 pixels both take 24 bytes.
    BmpSpec wide = Bmp(2, 24, {}, std::string(24, '\0'));
    wide.width = 4;
    // Top-down, so the first stored pixel is the top left one. Rows of 3 bytes pad to 4, and 6 of
    // them give 24 bytes, as do two rows of 12 in the wide picture.
    BmpSpec tall = Bmp(-6, 24, {}, std::string(24, '\0'));
    tall.width = 1;
    tall.pixels[0] = char(255);  // blue at the top left
    DibSurface surface;
    ASSERT_EQ(Load(surface, BmpBytes(wide), "WIDE.BMP"), 1);
    ASSERT_EQ(Load(surface, BmpBytes(tall), "TALL.BMP"), 1);
    Rect bounds;
    EXPECT_EQ(surface.GetBounds(bounds), Rect(0, 0, 1, 6));
    gdi::BitmapRecord record;
    // Asks GDI about the bitmap itself. The surface's bounds come from its header and could be
    // right while the section still had the old shape.
    ASSERT_TRUE(gdi::GetBitmapRecord(surface.Bitmap().Handle(), record));
    EXPECT_EQ(record.bmWidth, 1);
    EXPECT_EQ(record.bmHeight, 6);
    ReadBack screen(1, 6);
    EXPECT_EQ(screen.Of(surface)[0], kBlue);
}

// ---- creating ----

TEST_F(DibSurfaceTest, CreatingTheSameHeaderTwiceKeepsTheSectionAndItsPixels) {
    DibSurface surface;
    ASSERT_EQ(surface.Create(Rect(0, 0, 3, 2), PixelDepth(24), PixelFormat(), 0), 1);
    uint8_t* bits = surface.Bits();
    // Marks the section, so that remade pixels would be noticed even if the new section landed at
    // the same address.
    bits[0] = 42;
    ASSERT_EQ(surface.Create(Rect(0, 0, 3, 2), PixelDepth(24), PixelFormat(), 0), 1);
    EXPECT_EQ(surface.Bits(), bits);
    EXPECT_EQ(surface.Bits()[0], 42);
    EXPECT_EQ(surface.Kind(), Surface::kDib);
    // Rows of 9 bytes pad to 12, and two of them make 24 bytes, which rounds down to 0 kilobytes.
    EXPECT_EQ(surface.SizeInKilobytes(), 0u);
}

// A section that could not be made must not leave its header behind: asking
// again for it would find the header and answer success with no pixels.
TEST_F(DibSurfaceTest, ASectionThatCannotBeMadeFailsEveryTime) {
    DibSurface surface;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Rows of 60000 bytes times 20000 make 1.2 billion bytes, which still fits a 32-bit image
        // size. The header can therefore be built, and it is the section that fails. The second
        // attempt is the one that would find a header left behind.
        EXPECT_EQ(surface.Create(Rect(0, 0, 20000, 20000), PixelDepth(24), PixelFormat(), 0), 0) << attempt;
        EXPECT_EQ(surface.IsValid(), 0);
    }
    // Nor does a surface of no pixels, whose header is the released one's.
    EXPECT_EQ(surface.Create(Rect(0, 0, 0, 0), PixelDepth(8), PixelFormat(), 0), 0);
    BmpSpec empty = Bmp(0, 8, {Quad(kRed)}, "");
    empty.width = 0;
    EXPECT_EQ(Load(surface, BmpBytes(empty)), 0);
    EXPECT_EQ(surface.IsValid(), 0);
}

TEST_F(DibSurfaceTest, SixteenAndThirtyTwoBitSectionsGetExplicitMasks) {
    DibSurface sixteen, thirtyTwo;
    ASSERT_EQ(sixteen.Create(Rect(0, 0, 1, 1), PixelDepth(16), PixelFormat(), 0), 1);
    ASSERT_EQ(thirtyTwo.Create(Rect(0, 0, 1, 1), PixelDepth(32), PixelFormat(), 0), 1);
    // Explicit masks fix the pixel layout, so that GDI and the pixel accessor agree on where each
    // channel lies.
    EXPECT_EQ(sixteen.MaskKind(), DibInfo::kMask555);
    EXPECT_EQ(DibPixelAccess(sixteen).Format().Kind(), 11u);
    EXPECT_EQ(DibPixelAccess(thirtyTwo).Format().Kind(), 18u);
    // What GDI draws into the section the accessor reads back.
    ASSERT_EQ(thirtyTwo.Fill(Color(10, 20, 30)), 1);
    EXPECT_EQ(DibPixelAccess(thirtyTwo).GetPixel(Point(0, 0)), Color(10, 20, 30));
    ASSERT_EQ(sixteen.Fill(Color(10, 20, 30)), 1);
    // Each channel keeps five bits: 10 >> 3 is 1 and reads back as 8, 20 gives 2 and then 16, 30
    // gives 3 and then 24.
    EXPECT_EQ(DibPixelAccess(sixteen).GetPixel(Point(0, 0)), Color(8, 16, 24));
}

TEST_F(DibSurfaceTest, PixelAddressesCountRowsFromTheTop) {
    DibSurface surface;
    ASSERT_EQ(surface.Create(Rect(0, 0, 3, 4), PixelDepth(8), PixelFormat(), 0), 1);
    // The section is bottom-up, so the top row is the last of four: with 4-byte rows it starts at
    // byte 12. The bottom row starts at byte 0, which puts (2, 3) at byte 2.
    EXPECT_EQ(surface.PixelAddress(Point(0, 0)), surface.Bits() + 3 * surface.RowBytes());
    EXPECT_EQ(surface.PixelAddress(Point(2, 3)), surface.Bits() + 2);
    // Points outside the picture, and a surface without a section, give null instead of an address
    // outside the bits.
    EXPECT_EQ(surface.PixelAddress(Point(3, 0)), nullptr);
    EXPECT_EQ(surface.PixelAddress(Point(0, -1)), nullptr);
    EXPECT_EQ(DibSurface().PixelAddress(Point(0, 0)), nullptr);
}

TEST_F(DibSurfaceTest, CopiesAndPackedCopiesHoldTheSamePixels) {
    DibSurface surface;
    ASSERT_EQ(surface.Create(Rect(0, 0, 2, 2), PixelDepth(24), PixelFormat(), 0), 1);
    // Only the left column is painted. The right one stays at the zeros of a new section and reads
    // as black.
    ASSERT_EQ(surface.FillRect(kRed, Rect(0, 0, 1, 2), RegionHolder()), 1);
    DibSurface copy(surface);
    ASSERT_EQ(copy.IsValid(), 1);
    // The copy needs bits of its own, or drawing into one surface would change the other.
    EXPECT_NE(copy.Bits(), surface.Bits());
    EXPECT_EQ(std::memcmp(copy.Bits(), surface.Bits(), surface.ImageSize()), 0);
    std::unique_ptr<uint8_t[]> packed = surface.PackedCopy();
    ASSERT_NE(packed, nullptr);
    DibSurface unpacked;
    ASSERT_EQ(unpacked.CreateFromPacked(packed.get(), surface.TotalSize(), Palette()), 1);
    ReadBack screen(2, 2);
    EXPECT_EQ(screen.Of(unpacked), (std::vector<Color>{kRed, kBlack, kRed, kBlack}));
    // A packed DIB shorter than its header says is refused.
    EXPECT_EQ(unpacked.CreateFromPacked(packed.get(), surface.TotalSize() - 1, Palette()), 0);
    copy = DibSurface();
    EXPECT_EQ(copy.IsValid(), 0);
}

TEST_F(DibSurfaceTest, PackedCopiesKeepTheRowOrder) {
    for (int32_t height : {2, -2}) {
        DibSurface surface;
        // Rows are 6 bytes padded to 8, so the first stored row is red and the second blue.
        // Bottom-up shows blue on top and top-down shows red, so a packed copy that lost the sign
        // of the height would appear upside down.
        ASSERT_EQ(Load(surface, BmpBytes(Bmp(height, 24, {}, Bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0})))), 1);
        std::unique_ptr<uint8_t[]> packed = surface.PackedCopy();
        ASSERT_NE(packed, nullptr);
        DibSurface unpacked;
        ASSERT_EQ(unpacked.CreateFromPacked(packed.get(), surface.TotalSize(), Palette()), 1);
        ReadBack screen(2, 2);
        EXPECT_EQ(screen.Of(unpacked), screen.Of(surface)) << height;
        EXPECT_EQ(screen.Of(unpacked)[0], height > 0 ? kBlue : kRed) << height;
    }
}

// ---- palettes ----

TEST_F(DibSurfaceTest, RemapMovesIndexedPixelsOntoThePaletteAndLeavesOthers) {
    BmpSpec spec = Bmp(1, 8, {Quad(kRed), Quad(kGreen), Quad(kBlue)}, Bytes({0, 1, 2, 200}));
    spec.width = 4;
    DibSurface surface;
    ASSERT_EQ(Load(surface, BmpBytes(spec)), 1);
    Palette palette;
    // The palette holds the file's colours in another order: red moves from index 0 to 1, green
    // from 1 to 2 and blue from 2 to 0. Index 200 is beyond the three colours and stays.
    ASSERT_TRUE(palette.CreateFromLogical(LogicalPalette(std::vector<Color>{kBlue, kRed, kGreen}.data(), 3)));
    surface.RemapToPalette(palette);
    EXPECT_EQ(Bytes({surface.Bits()[0], surface.Bits()[1], surface.Bits()[2], surface.Bits()[3]}),
              Bytes({1, 2, 0, 200}));
    // The table must change together with the pixels, or the new indices would show the wrong
    // colours.
    EXPECT_EQ(surface.ColorTable()[0], kBlue);
    EXPECT_EQ(surface.ColorTable()[1], kRed);
    // The section draws the new indices through the new table.
    ReadBack screen(4, 1);
    const std::vector<Color> drawn = screen.Of(surface);
    // The fourth pixel is left out, since its index 200 has no colour from the file.
    EXPECT_EQ(std::vector<Color>(drawn.begin(), drawn.begin() + 3), (std::vector<Color>{kRed, kGreen, kBlue}));
}

// On a palette display an 8-bit picture is drawn through a palette matched to
// the system palette: its pixels are moved onto that palette's entries.
TEST_F(DibSurfaceTest, OnAPaletteDisplayEightBitPicturesTakeTheSystemPalette) {
    const Color orange(250, 130, 20);
    BmpSpec spec = Bmp(1, 8, {Quad(orange), Quad(kGreen), Quad(kBlue)}, Bytes({0, 1, 2, 0}));
    spec.width = 4;
    DibSurface trueColour;
    ASSERT_EQ(Load(trueColour, BmpBytes(spec), "TRUE.BMP"), 1);
    // On the 32-bit screen set by the fixture, no palette is made and the indices stay as they are
    // in the file.
    EXPECT_FALSE(trueColour.GetPalette().IsValid());
    EXPECT_EQ(trueColour.Bits()[0], 0);

    // Must come before the load, because the screen's depth at that time decides whether the
    // pixels are remapped.
    host.Machine().SetScreen(640, 480, 8);
    DibSurface surface;
    ASSERT_EQ(Load(surface, BmpBytes(spec)), 1);
    const Palette palette = surface.GetPalette();
    ASSERT_TRUE(palette.IsValid());
    EXPECT_EQ(palette.EntryCount(), 256u);
    const uint8_t index = surface.Bits()[0];
    EXPECT_GE(index, 10);  // past the fixed colours at the low end
    // Pixel and table are checked as a pair: wherever orange ended up, its new index has to lead
    // back to it.
    EXPECT_EQ(surface.ColorTable()[index], orange);
    EXPECT_EQ(surface.NearestIndex(orange), index);
    ReadBack screen(4, 1);
    EXPECT_EQ(screen.Of(surface), (std::vector<Color>{orange, kGreen, kBlue, orange}));

    // Its packed copy carries a table for the remapped pixels to any display.
    std::unique_ptr<uint8_t[]> packed = surface.PackedCopy();
    ASSERT_NE(packed, nullptr);
    // The screen is set back before unpacking, so the colours must come from the table in the
    // packed copy and not from a system palette.
    host.Machine().SetScreen(640, 480, 32);
    DibSurface elsewhere;
    ASSERT_EQ(elsewhere.CreateFromPacked(packed.get(), surface.TotalSize(), Palette()), 1);
    EXPECT_EQ(screen.Of(elsewhere), (std::vector<Color>{orange, kGreen, kBlue, orange}));
}

TEST_F(DibSurfaceTest, OnlyEightBitSurfacesWithAPaletteAreRemapped) {
    Palette palette;
    ASSERT_TRUE(palette.CreateFromLogical(LogicalPalette(std::vector<Color>{kBlue, kRed}.data(), 2)));
    for (int32_t depth : {1, 4, 24}) {
        DibSurface surface;
        ASSERT_EQ(surface.Create(Rect(0, 0, 4, 1), PixelDepth(depth), PixelFormat(), 0), 1);
        // 0x11 holds nonzero indices at 1 and 4 bits, and index 1 is within the two-entry palette,
        // so a wrong remap could show up in this byte.
        surface.Bits()[0] = 0x11;
        // The header size includes the colour table, so this snapshot also catches a table
        // rewritten while the pixels stayed the same.
        const std::vector<uint8_t> before(surface.Info().Header(),
                                          surface.Info().Header() + surface.Info().HeaderSize());
        surface.RemapToPalette(palette);
        EXPECT_EQ(surface.Bits()[0], 0x11) << depth;
        EXPECT_EQ(std::vector<uint8_t>(surface.Info().Header(), surface.Info().Header() + surface.Info().HeaderSize()),
                  before)
            << depth;
    }
    DibSurface eight;
    ASSERT_EQ(eight.Create(Rect(0, 0, 1, 1), PixelDepth(8), PixelFormat(), 0), 1);
    const Color first = eight.ColorTable()[1];
    // At 8 bits the depth qualifies, but an empty palette has nothing to map to, so the table must
    // stay.
    eight.RemapToPalette(Palette());
    EXPECT_EQ(eight.ColorTable()[1], first);
}

// ---- depth conversion and masks ----

struct DepthCase {
    int32_t to;
    Color expected;  // what red (250, 10, 10) reads as after the conversion
};

class DibDepthTest : public DibSurfaceTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DibDepthTest, ConvertingKeepsThePicture) {
    DibSurface surface;
    ASSERT_EQ(surface.Create(Rect(0, 0, 3, 2), PixelDepth(24), PixelFormat(), 0), 1);
    ASSERT_EQ(surface.Fill(kWhite), 1);
    // Paints the middle column in both rows. Read back at 3 pixels per row, it is entry 1 and
    // entry 1 * 3 + 1 = 4.
    ASSERT_EQ(surface.FillRect(Color(250, 10, 10), Rect(1, 0, 2, 2), RegionHolder()), 1);
    ASSERT_EQ(surface.ConvertDepth(PixelDepth(GetParam().to)), 1);
    PixelDepth depth;
    EXPECT_EQ(surface.GetDepth(depth).Value(), GetParam().to);
    EXPECT_EQ(surface.HasContent(), 1);
    ReadBack screen(3, 2);
    const std::vector<Color> drawn = screen.Of(surface);
    EXPECT_EQ(drawn[0], kWhite);
    EXPECT_EQ(drawn[1], GetParam().expected);
    EXPECT_EQ(drawn[4], GetParam().expected);
}

// At 16 bits five bits remain per channel: 250 >> 3 is 31 and reads as 255, while 10 >> 3 is 1 and
// reads as 8. At 8 bits the colour lands on pure red in the table. Converting to 24 keeps the
// depth and the exact colour.
INSTANTIATE_TEST_SUITE_P(Depths, DibDepthTest,
                         ::testing::Values(DepthCase{32, Color(250, 10, 10)}, DepthCase{16, Color(255, 8, 8)},
                                           DepthCase{8, Color(255, 0, 0)}, DepthCase{24, Color(250, 10, 10)}));

TEST_F(DibSurfaceTest, MaskMakesOneBitWhateverTheKey) {
    DibSurface surface;
    ASSERT_EQ(surface.Create(Rect(0, 0, 2, 1), PixelDepth(24), PixelFormat(), 0), 1);
    ASSERT_EQ(surface.Fill(kWhite), 1);
    ASSERT_EQ(surface.FillRect(kRed, Rect(1, 0, 2, 1), RegionHolder()), 1);
    const Color key = kRed;
    // The key is the colour of the right pixel, which turns black in the mask while the white one
    // stays white.
    ASSERT_EQ(surface.MakeMask(&key), 1);
    PixelDepth depth;
    EXPECT_EQ(surface.GetDepth(depth).Value(), 1);
    ReadBack screen(2, 1);
    EXPECT_EQ(screen.Of(surface), (std::vector<Color>{kWhite, kBlack}));
    ASSERT_EQ(surface.MakeMask(nullptr), 1);  // already one bit
    EXPECT_EQ(surface.GetDepth(depth).Value(), 1);
}

// ---- copies between kinds ----

TEST_F(DibSurfaceTest, CopiesReachEveryDeviceContextKind) {
    DibSurface source;
    ASSERT_EQ(source.Create(Rect(0, 0, 2, 2), PixelDepth(24), PixelFormat(), 0), 1);
    ASSERT_EQ(source.Fill(kBlue), 1);
    ASSERT_EQ(source.FillRect(kRed, Rect(0, 0, 1, 1), RegionHolder()), 1);

    // To another DIB, stretched to twice the size.
    DibSurface dib;
    ASSERT_EQ(dib.Create(Rect(0, 0, 4, 4), PixelDepth(32), PixelFormat(), 0), 1);
    // A new section counts as having no content until something is drawn into it, and the copy
    // below is what changes that.
    EXPECT_EQ(dib.HasContent(), 0);
    ASSERT_EQ(source.CopyToDib(dib, Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), RegionHolder(), Paint()), 1);
    EXPECT_EQ(dib.HasContent(), 1);
    // Made after Create, since an accessor made earlier would have no pixels.
    DibPixelAccess pixels(dib);
    // The source's top left pixel is stretched over x 0 to 1 and y 0 to 1 from the top. GetPixel
    // counts stored rows from the bottom, so y 1 from the top is row 4 - 1 - 1 = 2 and y 0 is row
    // 3, the one read here.
    EXPECT_EQ(pixels.GetPixel(Point(1, 1 + 2)), kRed);  // stored rows are bottom-up
    EXPECT_EQ(pixels.GetPixel(Point(2, 0)), kBlue);

    // To a device-dependent bitmap, and from it back to a new DIB.
    BitmapSurface bitmap;
    ASSERT_EQ(bitmap.CreateCompatible(nullptr, Size(2, 2)), 1);
    ASSERT_EQ(source.CopyToBitmap(bitmap, Rect(0, 0, 2, 2), Rect(0, 0, 2, 2), RegionHolder(), Paint()), 1);
    DibSurface back;
    // The target needs no Create first: copying from a bitmap makes its section.
    ASSERT_EQ(back.CopyFromBitmap(bitmap, Palette()), 1);
    ReadBack screen(2, 2);
    EXPECT_EQ(screen.Of(back), (std::vector<Color>{kRed, kBlue, kBlue, kBlue}));
    ASSERT_EQ(bitmap.CopyToDib(dib, Rect(0, 0, 1, 1), Rect(3, 3, 4, 4), RegionHolder(), Paint()), 1);
    // The copy went to the bottom right pixel, (3, 3) from the top, which is stored row 0.
    EXPECT_EQ(DibPixelAccess(dib).GetPixel(Point(3, 0)), kRed);

    // A target with no section takes nothing.
    DibSurface empty;
    EXPECT_EQ(source.CopyToDib(empty, Rect(0, 0, 2, 2), Rect(0, 0, 2, 2), RegionHolder(), Paint()), 0);
    // The other direction fails too: a surface without a section has nothing to draw.
    EXPECT_EQ(empty.CopyToDc(screen, Rect(0, 0, 2, 2), Rect(0, 0, 2, 2), RegionHolder(), Paint()), 0);
}

TEST_F(DibSurfaceTest, CopiesTheBitmapADeviceContextHolds) {
    LocalDcSurface dc;
    gdi::GdiBitmap* bitmap = gdi::CreateBitmapOfLayout(3, 2, 17);
    gdi::GdiObject* old = dc.Select(bitmap);
    ASSERT_EQ(dc.FillRect(kGreen, Rect(0, 0, 3, 2), RegionHolder()), 1);
    // One pixel in the bottom right corner differs, so a flipped or mirrored copy is noticed.
    ASSERT_EQ(dc.FillRect(kRed, Rect(2, 1, 3, 2), RegionHolder()), 1);
    DibSurface surface;
    ASSERT_EQ(surface.CopyFromBitmap(dc, Rect(0, 0, 3, 2), Palette()), 1);
    // Copying may take the bitmap out of the context for a while, but the caller must find it
    // selected again.
    EXPECT_EQ(dc.GetDc()->SelectedBitmap(), bitmap);  // selected back
    ReadBack screen(3, 2);
    EXPECT_EQ(screen.Of(surface), (std::vector<Color>{kGreen, kGreen, kGreen, kGreen, kGreen, kRed}));
    // The old bitmap goes back first, which frees the other for deletion and leaves the context
    // with only its stock bitmap for the last check.
    dc.Select(old);
    gdi::DeleteObject(bitmap);
    EXPECT_EQ(surface.CopyFromBitmap(dc, Rect(0, 0, 3, 2), Palette()), 0);  // only its stock bitmap
}

TEST_F(DibSurfaceTest, TheKindsMakeDibAndBitmapSurfaces) {
    GraphicsSurfaceKinds kinds;
    // The caller owns the surface that MakeSurface returns, so it goes straight into a unique_ptr.
    std::unique_ptr<Surface> dib(kinds.MakeSurface(Surface::kDib));
    std::unique_ptr<Surface> bitmap(kinds.MakeSurface(Surface::kBitmap));
    ASSERT_NE(dynamic_cast<DibSurface*>(dib.get()), nullptr);
    ASSERT_NE(dynamic_cast<BitmapSurface*>(bitmap.get()), nullptr);
    EXPECT_EQ(bitmap->Kind(), Surface::kBitmap);
    EXPECT_EQ(dib->IsValid(), 0);
}

// A reference's private copy of a DIB section is made through the DIB copy and
// keeps its pixels; a blit between references reaches the destination's kind.
TEST_F(DibSurfaceTest, ReferencesCopyDibSectionsOnWrite) {
    SurfaceRef first;
    ASSERT_EQ(first.DrawWithMode(Rect(0, 0, 4, 4), Surface::kDib, PixelDepth(24), PixelFormat(), 0, 0), 1);
    ASSERT_EQ(first.FillAll(kBlue), 1);
    // Both references share one surface until the next write. The fill through the first one then
    // gives it a private copy, which is why the surfaces are fetched only after the fill.
    SurfaceRef second(first);
    ASSERT_EQ(first.FillRect(kRed, Rect(1, 1, 3, 3), RegionHolder()), 1);
    auto* mine = dynamic_cast<DibSurface*>(first.GetSurface());
    auto* theirs = dynamic_cast<DibSurface*>(second.GetSurface());
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    ASSERT_NE(mine, theirs);
    EXPECT_EQ(DibPixelAccess(*mine).GetPixel(Point(1, 1)), kRed);
    // The pixel outside the painted square shows that the private copy kept the old picture and
    // was not a fresh section.
    EXPECT_EQ(DibPixelAccess(*mine).GetPixel(Point(0, 0)), kBlue);
    // The second reference still sees the surface as it was before the write.
    EXPECT_EQ(DibPixelAccess(*theirs).GetPixel(Point(1, 1)), kBlue);

    SurfaceRef target;
    ASSERT_EQ(target.DrawWithMode(Rect(0, 0, 2, 2), Surface::kDib, PixelDepth(32), PixelFormat(), 0, 0), 1);
    // The source rectangle is exactly the red square, so the whole target turns red and the row
    // order of the pixels checked below does not matter.
    ASSERT_EQ(BlitSurface(*mine, *target.GetSurface(), Rect(1, 1, 3, 3), Rect(0, 0, 2, 2), RegionHolder(), Paint()),
              1);
    EXPECT_EQ(DibPixelAccess(*dynamic_cast<DibSurface*>(target.GetSurface())).GetPixel(Point(1, 0)), kRed);

    PixelReader reader(target);
    ASSERT_TRUE(reader.HasAccess());
    EXPECT_EQ(reader.Format().Kind(), 18u);
    EXPECT_EQ(reader.GetPixel(Point(1, 0)), kRed);
    // The reader's row 0 is the top row, as in PixelAddress.
    EXPECT_EQ(reader.RowAddress(0), dynamic_cast<DibSurface*>(target.GetSurface())->PixelAddress(Point(0, 0)));
}

// ---- the pixel accessor ----

TEST_F(DibSurfaceTest, AnAccessorMadeBeforeTheSectionHasNoPixels) {
    DibSurface surface;
    // The accessor looks at the section when it is made and does not follow the Create below.
    // Reads then give a default colour and writes are refused, without touching the new pixels.
    DibPixelAccess early(surface);
    ASSERT_EQ(surface.Create(Rect(0, 0, 2, 2), PixelDepth(24), PixelFormat(), 0), 1);
    EXPECT_EQ(early.GetPixel(Point(0, 0)), Color());
    EXPECT_FALSE(early.SetPixel(Point(0, 0), kRed));
    DibPixelAccess late(surface);
    EXPECT_TRUE(late.SetPixel(Point(1, 0), kRed));
    EXPECT_EQ(late.GetPixel(Point(1, 0)), kRed);
    // RowAddress counts from the top like PixelAddress, unlike GetPixel, whose y counts stored
    // rows. The two must not be mixed on a bottom-up section.
    EXPECT_EQ(late.RowAddress(0), surface.PixelAddress(Point(0, 0)));
    EXPECT_EQ(late.BytesPerPixel(), 3);
}

}  // namespace
