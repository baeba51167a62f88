/*
 * Checks how FreeTypeFontService turns a FontRequest into a font handle: which face answers a
 * name, how the reported measures fit together, and which file a face comes from. The
 * parameterised suites build a service in each test, while the fixture adds a scratch folder so
 * that private font files can be added, removed and deleted without touching the system. Expected
 * names are exact, so the Liberation and DejaVu families must be installed for these tests to
 * pass.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/FreeTypeFontService.h"
#include "host/headless/HeadlessHost.h"
#include "tests/TempFolder.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

// Must exist on the machine: the copy made from it throws when the source is missing, which fails
// the test using it.
const std::filesystem::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The sign of the height picks its meaning: -16 asks for an em of 16 pixels, 16 for a whole cell
// of 16, and 0 for the default cell height. Fields not set here, such as the character set, keep
// the defaults of FontRequest.
FontRequest Request(const std::string& face, int32_t height, bool bold = false,
                    bool italic = false) {
    FontRequest request;
    request.faceName = face;
    request.height = height;
    request.bold = bold;
    request.italic = italic;
    return request;
}

// A service and a scratch folder; the game's own font files are TrueType files
// under another extension, so the fixture is a system face copied as ".ttr".
class FreeTypeFontServiceTest : public ::testing::Test {
protected:
    // Copying without an overwrite option throws if the target exists, so a test may use each name
    // only once in its folder.
    std::filesystem::path CopyDejaVu(const std::string& name) {
        std::filesystem::copy_file(kDejaVuSans, folder / name);
        return folder / name;
    }

    // Members are destroyed in reverse order, so the folder goes before the service does.
    FreeTypeFontService fonts;
    TempFolder folder{"fonts"};
};

// --- Windows face names ---

struct FaceCase {
    // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
    // letters, digits or underscores.
    const char* name;
    const char* requested;
    const char* reported;
};

class FaceNameMappingTest : public ::testing::TestWithParam<FaceCase> {};

// The static mapping and the face actually opened are checked against the same name. A mapping
// that is right but whose font is not installed would therefore still fail on the handle.
TEST_P(FaceNameMappingTest, WindowsFacesComeBackAsTheirLiberationStandIns) {
    FreeTypeFontService fonts;
    auto font = fonts.CreateFont(Request(GetParam().requested, -16));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->FaceName(), GetParam().reported);
    EXPECT_EQ(FreeTypeFontService::MapFaceName(GetParam().requested), GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, FaceNameMappingTest,
    ::testing::Values(FaceCase{"Arial", "Arial", "Liberation Sans"},
                      FaceCase{"ArialAnyCase", "aRIAL", "Liberation Sans"},
                      FaceCase{"CourierNew", "Courier New", "Liberation Mono"},
                      FaceCase{"TimesNewRoman", "Times New Roman", "Liberation Serif"},
                      FaceCase{"TypistIsAMachineFont", "Typist", "Liberation Mono"},
                      FaceCase{"HandwritingIsAFreeSerif", "BreviltHand", "DejaVu Serif"},
                      FaceCase{"EmptyIsTheDefault", "", "Liberation Sans"},
                      FaceCase{"LiberationByItsOwnName", "Liberation Serif", "Liberation Serif"},
                      FaceCase{"DejaVuFromTheSystem", "DejaVu Sans", "DejaVu Sans"}),
    [](const auto& info) { return std::string(info.param.name); });

// The substitute's name is left open, since it may depend on the fonts installed; only a usable
// handle with a name and a positive height is required.
TEST_F(FreeTypeFontServiceTest, AnUnknownFaceStillGivesAFont) {
    auto font = fonts.CreateFont(Request("No Such Face Anywhere", -12));
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->FaceName().empty());
    EXPECT_GT(font->Metrics().height, 0);
}

// --- Metrics ---

struct SizeCase {
    const char* name;
    const char* face;
    // Negative for an em height, positive for a cell height, zero for the default.
    int32_t height;
};

class FontMetricsTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FontMetricsTest, MeasuresHangTogetherLikeATextMetric) {
    FreeTypeFontService fonts;
    const SizeCase& c = GetParam();
    auto font = fonts.CreateFont(Request(c.face, c.height));
    ASSERT_NE(font, nullptr);
    const FontMetrics& m = font->Metrics();
    // The cell is exactly ascent plus descent, and internal leading is the part of it beyond the
    // em, which is why the em check below can be exact.
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GT(m.ascent, m.descent);
    EXPECT_GE(m.descent, 0);
    EXPECT_GE(m.internalLeading, 0);
    EXPECT_GE(m.externalLeading, 0);
    EXPECT_GT(m.maxCharWidth, 0);
    EXPECT_EQ(m.weight, 400);
    EXPECT_FALSE(m.italic);
    if (c.height < 0) {
        // An em height comes back exactly as the height less the internal leading.
        EXPECT_EQ(m.height - m.internalLeading, -c.height);
    } else {
        // A cell height is only met to within a pixel: a request of 30 may give 29, 30 or 31. Zero
        // is compared with the default cell height instead.
        EXPECT_NEAR(m.height, c.height == 0 ? kDefaultFontCellHeight : c.height, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FontMetricsTest,
    ::testing::Values(SizeCase{"Sans12", "Arial", -12}, SizeCase{"Sans16", "Arial", -16},
                      SizeCase{"Sans48", "Arial", -48}, SizeCase{"Mono13", "Courier New", -13},
                      SizeCase{"Serif20", "Times New Roman", -20},
                      SizeCase{"DejaVu9", "DejaVu Sans", -9}, SizeCase{"SansCell16", "Arial", 16},
                      SizeCase{"SerifCell30", "Times New Roman", 30},
                      SizeCase{"DefaultHeight", "Arial", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The em grows fourfold, from 10 to 40, but the ascent need only more than triple, which leaves
// room for rounding at the small size. With a small ascent of 9 the large one must exceed 27.
TEST_F(FreeTypeFontServiceTest, LargerRequestsGiveLargerFonts) {
    auto small = fonts.CreateFont(Request("Arial", -10));
    auto large = fonts.CreateFont(Request("Arial", -40));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_GT(large->Metrics().ascent, 3 * small->Metrics().ascent);
    EXPECT_GT(large->Metrics().maxCharWidth, small->Metrics().maxCharWidth);
}

TEST_F(FreeTypeFontServiceTest, BoldAndItalicFacesReportTheirStyle) {
    auto regular = fonts.CreateFont(Request("Arial", -16));
    auto bold = fonts.CreateFont(Request("Arial", -16, true));
    auto italic = fonts.CreateFont(Request("Arial", -16, false, true));
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(italic, nullptr);
    EXPECT_EQ(regular->Metrics().weight, 400);
    EXPECT_GE(bold->Metrics().weight, 700);
    EXPECT_TRUE(italic->Metrics().italic);
    // Different files show that a real bold face was chosen, not the regular one thickened.
    EXPECT_NE(FreeTypeFontService::FontFileOf(*bold), FreeTypeFontService::FontFileOf(*regular));
    EXPECT_GE(bold->Metrics().maxCharWidth, regular->Metrics().maxCharWidth);
}

// INT32_MIN has no positive counterpart in 32 bits, so the limit has to be applied without
// negating it as an int32_t. The second value is just one past the limit. Both are em heights and
// must land on it exactly, while the positive INT32_MAX is a cell height and gets the usual pixel
// of tolerance.
TEST_F(FreeTypeFontServiceTest, HeightsBeyondTheLimitAreHeldAtIt) {
    for (int32_t height : {INT32_MIN, -kMaxFontHeight - 1}) {
        auto font = fonts.CreateFont(Request("Arial", height));
        ASSERT_NE(font, nullptr) << height;
        EXPECT_EQ(font->Metrics().height - font->Metrics().internalLeading, kMaxFontHeight)
            << height;
    }
    auto cell = fonts.CreateFont(Request("Arial", INT32_MAX));
    ASSERT_NE(cell, nullptr);
    EXPECT_NEAR(cell->Metrics().height, kMaxFontHeight, 1);
}

// The last check compares addresses while both handles are alive, so a reused allocation cannot
// make them equal.
TEST_F(FreeTypeFontServiceTest, StockFontsAreLiberationFacesOfCellHeight16) {
    auto system = fonts.CreateStockFont(StockFont::System);
    auto fixed = fonts.CreateStockFont(StockFont::SystemFixed);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(system->FaceName(), "Liberation Sans");
    EXPECT_EQ(system->Metrics().weight, 700);
    EXPECT_NEAR(system->Metrics().height, 16, 1);
    EXPECT_EQ(fixed->FaceName(), "Liberation Mono");
    EXPECT_EQ(fixed->Metrics().weight, 400);
    EXPECT_NEAR(fixed->Metrics().height, 16, 1);
    // Each call makes a handle of its own.
    EXPECT_NE(fonts.CreateStockFont(StockFont::System).get(), system.get());
}

TEST_F(FreeTypeFontServiceTest, ScreenAndQuickDrawFacts) {
    // At 96 pixels to the inch, a 12 point font is 12 * 96 / 72 = 16 pixels high.
    EXPECT_EQ(fonts.LogPixelsY(), 96);
    EXPECT_EQ(fonts.QuickDrawFontName(0), "Liberation Sans");
}

// With no face name the character set is all the request has to go on. Which face answers is left
// open.
TEST_F(FreeTypeFontServiceTest, ShiftJisTextWithoutAFaceNameStillGetsAFont) {
    FontRequest request = Request("", -16);
    request.charSet = FontCharSet::ShiftJis;
    auto font = fonts.CreateFont(request);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->Metrics().height, 0);
}

// --- Font files of the program's own ---

TEST_F(FreeTypeFontServiceTest, AnAddedFileIsMatchedBeforeTheSystemsFonts) {
    const auto file = CopyDejaVu("Dlg.ttr");
    ASSERT_EQ(fonts.AddFontFile(file), 1);

    // The lower-case request shows that matching ignores case, while the handle reports the
    // family's own spelling.
    auto font = fonts.CreateFont(Request("dejavu sans", -14));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->FaceName(), "DejaVu Sans");
    // The system has a face of the same name, so only the file path tells the two apart. The
    // expected path is canonical because that is the form the service reports.
    EXPECT_EQ(FreeTypeFontService::FontFileOf(*font), std::filesystem::canonical(file));
    EXPECT_EQ(font->Metrics().height - font->Metrics().internalLeading, 14);

    // The file has no bold face: the regular one is emboldened and says so.
    auto bold = fonts.CreateFont(Request("DejaVu Sans", -14, true));
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(FreeTypeFontService::FontFileOf(*bold), std::filesystem::canonical(file));
    EXPECT_EQ(bold->Metrics().weight, 700);
}

TEST_F(FreeTypeFontServiceTest, RemovingAFileUndoesOneAddAndLeavesItsFontsUsable) {
    const auto file = CopyDejaVu("Dlg.ttr");
    ASSERT_EQ(fonts.AddFontFile(file), 1);
    // The same file by another spelling of its path counts as a second add, so two removals are
    // needed before it is gone.
    ASSERT_EQ(fonts.AddFontFile(folder / "." / "Dlg.ttr"), 1);
    auto font = fonts.CreateFont(Request("DejaVu Sans", -20));
    ASSERT_NE(font, nullptr);
    // Copied by value, to compare with the handle after its file has been deleted.
    const FontMetrics before = font->Metrics();

    EXPECT_TRUE(fonts.RemoveFontFile(file));
    auto stillPrivate = fonts.CreateFont(Request("DejaVu Sans", -20));
    ASSERT_NE(stillPrivate, nullptr);
    EXPECT_EQ(FreeTypeFontService::FontFileOf(*stillPrivate), std::filesystem::canonical(file));

    EXPECT_TRUE(fonts.RemoveFontFile(file));
    EXPECT_FALSE(fonts.RemoveFontFile(file));
    std::filesystem::remove(file);
    auto fromSystem = fonts.CreateFont(Request("DejaVu Sans", -20));
    ASSERT_NE(fromSystem, nullptr);
    // Only the file name is compared, because canonical would throw now that the file no longer
    // exists.
    EXPECT_NE(FreeTypeFontService::FontFileOf(*fromSystem).filename(), "Dlg.ttr");

    EXPECT_EQ(font->FaceName(), "DejaVu Sans");
    EXPECT_EQ(font->Metrics().height, before.height);
}

TEST_F(FreeTypeFontServiceTest, FilesThatHoldNoFontAreRefused) {
    {
        // The inner block closes the stream, so the text is on disk before the service reads it.
        std::ofstream text(folder / "Notes.ttr");
        text << "not a font at all";
    }
    EXPECT_EQ(fonts.AddFontFile(folder / "Notes.ttr"), 0);
    EXPECT_EQ(fonts.AddFontFile(folder / "Missing.ttr"), 0);
    EXPECT_EQ(fonts.AddFontFile(folder.Path()), 0);
    // A plain open of a pipe for reading waits until a writer appears, and none ever does here.
    // The service has to refuse it without such a wait, or the test would hang.
    ASSERT_EQ(::mkfifo((folder / "Pipe.ttr").c_str(), 0600), 0);
    EXPECT_EQ(fonts.AddFontFile(folder / "Pipe.ttr"), 0);
    EXPECT_FALSE(fonts.RemoveFontFile(folder / "Notes.ttr"));
}

TEST(FreeTypeFontHandleTest, AFontOutlivesTheServiceThatMadeIt) {
    // Held by pointer so that the service can be destroyed while the font is still in use.
    auto fonts = std::make_unique<FreeTypeFontService>();
    auto font = fonts->CreateFont(Request("Courier New", -18));
    ASSERT_NE(font, nullptr);
    const int32_t height = font->Metrics().height;
    fonts.reset();
    EXPECT_EQ(font->FaceName(), "Liberation Mono");
    EXPECT_EQ(font->Metrics().height, height);
}

TEST(HeadlessHostFontsTest, TheHeadlessHostMakesFonts) {
    const TempFolder root("fonts-host");
    std::filesystem::create_directories(root / "install");
    HostPaths paths;
    paths.installFolder = root / "install";
    paths.userDataFolder = root / "data";
    {
        // The inner block ends the font first and then the host, both before the temporary root
        // folder is destroyed.
        auto host = HeadlessHost::Create(paths);
        ASSERT_NE(host, nullptr);
        auto font = host->GetFonts().CreateFont(Request("Arial", -12));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->FaceName(), "Liberation Sans");
    }
}

}  // namespace
}  // namespace kestro::host
