/*
 * Checks Font against the machine's real fonts: what it asks of the font service, what it reads
 * back, and how copies, changed properties and refused requests behave. The fixture installs a
 * fake environment and points it at a RecordingFontService, so a test can count the requests and
 * look into them. Faces such as Arial come back as their Liberation counterparts, which is why
 * requested and reported names differ and why the Liberation and DejaVu fonts must be installed.
 * The later parts cover fonts without a handle, the stored style word, and font files added from
 * the temporary install folder.
 */
#include "core/Font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/MemoryRecordStream.h"
#include "host/FreeTypeFontService.h"
#include "tests/core/FakeCoreEnvironment.h"

namespace KESTRO_UNITY_ID {

using kestro::host::FontHandle;
using kestro::host::FontRequest;
using kestro::host::FreeTypeFontService;

// Copied into the install folder under .ttr names by the font file tests, which stop at their
// first assertion when it is missing.
const std::filesystem::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A String may hold no text at all, and building a std::string from null is undefined. Both cases
// come out as "" here, so a test that must tell them apart looks at Text() itself.
std::string Std(const String& text) { return text.Text() == nullptr ? std::string() : text.Text(); }

std::string FaceOf(const Font& font) {
    String name;
    font.FaceName(name);
    return Std(name);
}

// The machine's fonts, with every request for a new font recorded; it can be
// told to refuse them, as a service does for a face it cannot make.
class RecordingFontService : public kestro::host::FontService {
public:
    int32_t LogPixelsY() const override { return fReal.LogPixelsY(); }
    int AddFontFile(const std::filesystem::path& file) override { return fReal.AddFontFile(file); }
    bool RemoveFontFile(const std::filesystem::path& file) override {
        return fReal.RemoveFontFile(file);
    }
    // Recorded before the refusal, so a refused request counts as well.
    std::unique_ptr<FontHandle> CreateFont(const FontRequest& request) override {
        fRequests.push_back(request);
        return fRefuse ? nullptr : fReal.CreateFont(request);
    }
    // Stock fonts bypass both fRequests and fRefuse. An empty request list therefore does not mean
    // that no font was made.
    std::unique_ptr<FontHandle> CreateStockFont(kestro::host::StockFont font) override {
        return fReal.CreateStockFont(font);
    }
    std::string QuickDrawFontName(int16_t number) override {
        return fReal.QuickDrawFontName(number);
    }

    std::vector<FontRequest> fRequests;
    bool fRefuse = false;

private:
    FreeTypeFontService fReal;
};

class FontTest : public ::testing::Test {
protected:
    // The body runs after both members are built, so the environment receives the address of a
    // live service. It does not own it.
    FontTest() { fEnvironment.UseFonts(&fFonts); }

    // A font with a handle: Arial, 20 pixels, plain.
    static Font Arial20() {
        // Returning a named local may or may not run the copy constructor, which asks the service
        // for another handle. Tests that count requests after using this helper clear fRequests
        // first.
        Font font;
        font.Create("Arial", 20, false, false, 0);
        return font;
    }

    FakeCoreEnvironment fEnvironment;
    RecordingFontService fFonts;
};

// --- Kinds ---

struct KindCase {
    const char* label;
    int32_t kind;
    const char* face;
    bool bold;
    int32_t size;  // 0: whatever the stock font has
};

class FontKindTest : public FontTest, public ::testing::WithParamInterface<KindCase> {};

// A size of 0 in the row means that the stock font chooses its own, so only a range of 9 to 16
// pixels is checked; the other kinds must come out at exactly 12.
TEST_P(FontKindTest, FromKindMakesTheKindsFace) {
    const KindCase& c = GetParam();
    Font font = Font::FromKind(c.kind, 0);
    ASSERT_TRUE(font.IsValid());
    EXPECT_NE(font.Handle(), nullptr);
    EXPECT_TRUE(font.OwnsHandle());
    EXPECT_EQ(FaceOf(font), c.face);
    EXPECT_EQ(font.IsBold(), c.bold);
    EXPECT_FALSE(font.IsItalic());
    EXPECT_EQ(font.QuickDrawFontNumber(), 0);
    if (c.size != 0) {
        EXPECT_EQ(font.Size(), c.size);
    } else {
        EXPECT_GT(font.Size(), 8);
        EXPECT_LE(font.Size(), 16);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FontKindTest,
    ::testing::Values(KindCase{"System", Font::kSystemKind, "Liberation Sans", true, 0},
                      KindCase{"SystemFixed", Font::kSystemFixedKind, "Liberation Mono", false, 0},
                      KindCase{"TimesNewRoman", Font::kTimesNewRomanKind, "Liberation Serif", false,
                               12},
                      KindCase{"Arial", Font::kArialKind, "Liberation Sans", false, 12},
                      KindCase{"CourierNew", Font::kCourierNewKind, "Liberation Mono", false, 12},
                      KindCase{"AnyOtherLetsTheServiceChoose", 9, "Liberation Sans", false, 12}),
    [](const auto& info) { return std::string(info.param.label); });

// Size 40, bold, italic and the Shift-JIS character set are all dropped. The empty request list
// shows that the font did not come through CreateFont.
TEST_F(FontTest, StockKindsIgnoreTheOtherArguments) {
    Font font;
    ASSERT_TRUE(font.SetKind(Font::kSystemFixedKind, 40, true, true, Font::kShiftJisCharSet));
    EXPECT_FALSE(font.IsBold());
    EXPECT_FALSE(font.IsItalic());
    EXPECT_LT(font.Size(), 40);
    EXPECT_EQ(font.CharSetKind(), 0);
    EXPECT_TRUE(fFonts.fRequests.empty());
}

// --- Creation and metrics ---

TEST_F(FontTest, CreateReadsTheDescriptionBackFromTheMetrics) {
    Font font;
    ASSERT_TRUE(font.Create("Times New Roman", 18, true, true, Font::kShiftJisCharSet));
    EXPECT_EQ(FaceOf(font), "Liberation Serif");
    EXPECT_EQ(font.Size(), 18);
    EXPECT_TRUE(font.IsBold());
    EXPECT_TRUE(font.IsItalic());
    // Bold counts 1 and italic 2, so both together give 3.
    EXPECT_EQ(font.QuickDrawStyle(), 3);
    EXPECT_EQ(font.CharSetKind(), Font::kShiftJisCharSet);

    // One Create makes one request, which carries the name as the caller gave it, while FaceOf
    // above shows the name of the face actually found.
    ASSERT_EQ(fFonts.fRequests.size(), 1u);
    const FontRequest& request = fFonts.fRequests[0];
    EXPECT_EQ(request.faceName, "Times New Roman");
    EXPECT_EQ(request.height, -18);  // an em height, as GDI's negative lfHeight
    EXPECT_TRUE(request.bold);
    EXPECT_TRUE(request.italic);
    EXPECT_EQ(request.charSet, kestro::host::FontCharSet::ShiftJis);
}

TEST_F(FontTest, MetricReadersAgreeWithEachOther) {
    Font font = Arial20();
    TextMetrics metrics;
    ASSERT_TRUE(font.GetMetrics(&metrics));
    EXPECT_EQ(font.Height(), metrics.tmHeight);
    EXPECT_EQ(font.Height(), font.Ascent() + font.Descent());
    // Height includes the internal leading; taking it away leaves the em height, which is the size
    // that was asked for.
    EXPECT_EQ(font.Height() - font.InternalLeading(), 20);
    EXPECT_GT(font.Ascent(), font.Descent());
    EXPECT_EQ(font.Leading(), font.InternalLeading() + font.ExternalLeading());
    EXPECT_EQ(font.LineHeight(), font.Height() + font.ExternalLeading());
    EXPECT_GT(font.MaxCharWidth(), 0);
    EXPECT_EQ(metrics.tmWeight, 400);
    EXPECT_EQ(metrics.tmItalic, 0);
    EXPECT_EQ(metrics.tmCharSet, 0);
}

TEST_F(FontTest, BoldFontsAreHeavier) {
    Font regular = Arial20();
    Font bold;
    ASSERT_TRUE(bold.Create("Arial", 20, true, false, 0));
    TextMetrics r, b;
    ASSERT_TRUE(regular.GetMetrics(&r));
    ASSERT_TRUE(bold.GetMetrics(&b));
    EXPECT_GE(b.tmWeight, 700);
    EXPECT_GT(b.tmWeight, r.tmWeight);
    // Not strictly greater: a heavier face need not have a wider widest character.
    EXPECT_GE(b.tmMaxCharWidth, r.tmMaxCharWidth);
}

TEST_F(FontTest, FaceNamesReachTheServiceCutTo31Characters) {
    // GDI's face name field has room for 32 characters including the terminator, so 31 of these 40
    // remain. Create still succeeds, because the service substitutes a face for an unknown name.
    const std::string name(40, 'Q');
    Font font;
    EXPECT_TRUE(font.Create(name.c_str(), 12, false, false, 0));
    ASSERT_EQ(fFonts.fRequests.size(), 1u);
    EXPECT_EQ(fFonts.fRequests[0].faceName, std::string(31, 'Q'));
}

TEST_F(FontTest, AFaceTheServiceCannotMakeLeavesTheFontReset) {
    // Starting from a working font shows that a failed Create does not leave the old handle or
    // description behind.
    Font font = Arial20();
    fFonts.fRefuse = true;
    EXPECT_FALSE(font.Create("Arial", 24, true, false, Font::kShiftJisCharSet));
    EXPECT_FALSE(font.IsValid());
    EXPECT_EQ(font.Handle(), nullptr);
    EXPECT_EQ(font.Size(), 0);
    EXPECT_FALSE(font.IsBold());
    EXPECT_EQ(FaceOf(font), "");
    EXPECT_EQ(font.QuickDrawFontNumber(), Font::kNoQuickDrawFont);
    // The one thing that remains from the failed call: the character set asked for, not the 0 that
    // Arial20 had.
    EXPECT_EQ(font.CharSetKind(), Font::kShiftJisCharSet);
    EXPECT_EQ(font.Height(), 0);
    EXPECT_EQ(font.LineHeight(), 0);
    TextMetrics metrics;
    EXPECT_FALSE(font.GetMetrics(&metrics));
}

TEST_F(FontTest, SizesAtTheEndsOfTheRangeAreSafe) {
    Font font;
    EXPECT_TRUE(font.Create("Arial", INT32_MIN, false, false, 0));
    EXPECT_TRUE(font.Create("Arial", INT32_MAX, false, false, 0));
    ASSERT_EQ(fFonts.fRequests.size(), 2u);
    // The request holds the negated size. Negating INT32_MIN does not fit in 32 bits, so it is
    // held at INT32_MAX; INT32_MAX negates without trouble.
    EXPECT_EQ(fFonts.fRequests[0].height, INT32_MAX);
    EXPECT_EQ(fFonts.fRequests[1].height, -INT32_MAX);
}

TEST_F(FontTest, FontFromAnExistingHandleKeepsItAndReadsItsDescription) {
    FontRequest request;
    request.faceName = "Courier New";
    request.height = -15;
    request.bold = true;
    {
        // release() gives up the pointer and the true argument makes the font its owner, so
        // exactly one side deletes the handle.
        Font font(fFonts.CreateFont(request).release(), true, 0);
        EXPECT_TRUE(font.OwnsHandle());
        EXPECT_EQ(FaceOf(font), "Liberation Mono");
        EXPECT_EQ(font.Size(), 15);
        EXPECT_TRUE(font.IsBold());
        EXPECT_EQ(font.QuickDrawFontNumber(), 0);
    }
    // Not owned: the font leaves the handle to its owner.
    std::unique_ptr<FontHandle> handle = fFonts.CreateFont(request);
    {
        Font font(handle.get(), false, 1);
        EXPECT_FALSE(font.OwnsHandle());
        EXPECT_EQ(font.CharSetKind(), 1);
    }
    // Reading the handle after the font is gone relies on the font not having deleted it.
    EXPECT_EQ(handle->FaceName(), "Liberation Mono");
}

// --- Copies and assignment ---

TEST_F(FontTest, ACopyOfAFontWithAHandleOwnsASecondHandle) {
    Font source;
    ASSERT_TRUE(source.Create("Arial", 22, true, true, 0));
    // Drops the request made by Create, so that the one counted below belongs to the copy.
    fFonts.fRequests.clear();
    {
        Font copy(source);
        EXPECT_NE(copy.Handle(), nullptr);
        // Two owning fonts that shared one handle would both delete it, so the copy needs its own.
        EXPECT_NE(copy.Handle(), source.Handle());
        EXPECT_TRUE(copy.OwnsHandle());
        EXPECT_EQ(FaceOf(copy), "Liberation Sans");
        EXPECT_EQ(copy.Size(), 22);
        EXPECT_TRUE(copy.IsBold());
        EXPECT_TRUE(copy.IsItalic());
        ASSERT_EQ(fFonts.fRequests.size(), 1u);
        // Made again from the description: the face name GDI reported.
        EXPECT_EQ(fFonts.fRequests[0].faceName, "Liberation Sans");
    }
    EXPECT_TRUE(source.IsValid());
    EXPECT_EQ(source.Height() - source.InternalLeading(), 22);

    Font assigned;
    EXPECT_TRUE(assigned.Assign(source));
    EXPECT_NE(assigned.Handle(), source.Handle());
    EXPECT_EQ(assigned.Size(), 22);
}

// A face name set on a font without a handle makes it valid as a QuickDraw font, numbered 0.
// Copying such a font carries over the values and has no handle to make again.
TEST_F(FontTest, ACopyOfAQuickDrawFontMakesNoHandle) {
    Font source;
    source.SetFaceName("Geneva");
    source.SetSize(14);
    source.SetItalic(true);
    ASSERT_TRUE(source.IsValid());
    ASSERT_EQ(source.QuickDrawFontNumber(), 0);

    Font copy;
    copy = source;
    EXPECT_EQ(copy.Handle(), nullptr);
    EXPECT_EQ(copy.QuickDrawFontNumber(), 0);
    EXPECT_EQ(FaceOf(copy), "Geneva");
    EXPECT_EQ(copy.Size(), 14);
    EXPECT_TRUE(copy.IsItalic());
    EXPECT_FALSE(copy.IsBold());
    EXPECT_TRUE(fFonts.fRequests.empty());
}

// Assign answers true although the target ends up invalid. The character set of the empty source
// is not taken over: it was built with Shift-JIS, yet the target reports 0.
TEST_F(FontTest, AssigningAnEmptyFontResetsTheTarget) {
    Font target = Arial20();
    const Font empty(Font::kShiftJisCharSet);
    EXPECT_TRUE(target.Assign(empty));
    EXPECT_FALSE(target.IsValid());
    EXPECT_EQ(target.Size(), 0);
    EXPECT_EQ(target.CharSetKind(), 0);
}

// An assignment that reset the target first would wipe out the very description it is about to
// copy. The unchanged handle and the empty request list show that nothing was made anew.
TEST_F(FontTest, AssigningAFontToItselfKeepsIt) {
    Font font;
    ASSERT_TRUE(font.Create("Courier New", 17, true, false, 0));
    FontHandle* handle = font.Handle();
    const Font& same = font;
    fFonts.fRequests.clear();

    EXPECT_TRUE(font.Assign(same));
    font = same;
    EXPECT_EQ(font.Handle(), handle);
    EXPECT_EQ(FaceOf(font), "Liberation Mono");
    EXPECT_EQ(font.Size(), 17);
    EXPECT_TRUE(font.IsBold());
    EXPECT_TRUE(fFonts.fRequests.empty());
}

// --- Changing one property ---

TEST_F(FontTest, ChangingAPropertyToItsValueMakesNoNewHandle) {
    Font font = Arial20();
    FontHandle* handle = font.Handle();
    fFonts.fRequests.clear();
    font.SetBold(false);
    font.SetItalic(false);
    font.SetSize(20);
    // Compared with the face name that was reported, not with the "Arial" that was asked for;
    // passing "Arial" here would be a change.
    font.SetFaceName("Liberation Sans");
    EXPECT_TRUE(fFonts.fRequests.empty());
    EXPECT_EQ(font.Handle(), handle);
}

TEST_F(FontTest, ChangingAPropertyOfAFontWithAHandleMakesItAnew) {
    Font font = Arial20();
    fFonts.fRequests.clear();
    // Each of the three setters makes the font anew at once, hence three requests. The last one
    // carries the earlier changes along: height -30 and bold.
    font.SetBold(true);
    font.SetSize(30);
    font.SetFaceName("Times New Roman");
    ASSERT_EQ(fFonts.fRequests.size(), 3u);
    EXPECT_EQ(fFonts.fRequests[2].faceName, "Times New Roman");
    EXPECT_EQ(fFonts.fRequests[2].height, -30);
    EXPECT_TRUE(fFonts.fRequests[2].bold);
    EXPECT_FALSE(fFonts.fRequests[2].italic);
    // From then on the font is made from the face name reported for it.
    font.SetItalic(true);
    ASSERT_EQ(fFonts.fRequests.size(), 4u);
    EXPECT_EQ(fFonts.fRequests[3].faceName, "Liberation Serif");
    EXPECT_TRUE(fFonts.fRequests[3].italic);
    EXPECT_EQ(FaceOf(font), "Liberation Serif");
    EXPECT_EQ(font.Size(), 30);
    EXPECT_TRUE(font.IsBold());
    EXPECT_TRUE(font.IsItalic());
    // Matched case-sensitively: another spelling is another name.
    font.SetFaceName("liberation serif");
    EXPECT_EQ(fFonts.fRequests.size(), 5u);
}

// Size and style alone do not make a font valid; the face name does. Since there is no handle to
// replace, the service is never asked.
TEST_F(FontTest, WithoutAHandleOnlyTheValuesChange) {
    Font font;
    font.SetSize(25);
    font.SetBold(true);
    EXPECT_FALSE(font.IsValid());
    EXPECT_EQ(font.Size(), 25);
    EXPECT_TRUE(font.IsBold());
    font.SetBold(false);
    EXPECT_FALSE(font.IsBold());
    font.SetFaceName("Chicago");
    EXPECT_TRUE(font.IsValid());
    EXPECT_EQ(font.Handle(), nullptr);
    EXPECT_EQ(font.QuickDrawFontNumber(), 0);
    EXPECT_TRUE(fFonts.fRequests.empty());
}

TEST_F(FontTest, PointSizesAndLineSpacing) {
    Font font = Arial20();
    font.SetPointSize(12);
    // 12 points at 96 pixels per inch are 12 * 96 / 72 = 16 pixels.
    EXPECT_EQ(font.Size(), 16);
    EXPECT_EQ(font.PointSize(), 12);

    // Read before the change, because the new size is worked out from the leading of the 16-pixel
    // font and the leading changes with the size.
    const int32_t leading = font.Leading();
    font.SetLineSpacing(40);
    EXPECT_EQ(font.Size(), 40 - leading);
}

struct ConversionCase {
    const char* label;
    int32_t value;
    int32_t pixels;  // PointsToPixels(value)
    int32_t points;  // PixelsToPoints(value)
};

class FontConversionTest : public FontTest, public ::testing::WithParamInterface<ConversionCase> {};

// Pixels are value * 96 / 72 and points value * 72 / 96. For 10 that is 13.33, so 13, and 7.5, so
// 8; for -2 it is -2.67, so -3, and -1.5, so -2. INT32_MAX * 96 / 72 is about 2.86 billion and no
// longer fits, while the way to points gives 1610612735.25 and does.
TEST_P(FontConversionTest, ConvertsAt96PixelsPerInchRoundingHalfAwayFromZero) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(Font::ScreenLogPixelsY(), 96);
    EXPECT_EQ(Font::PointsToPixels(c.value), c.pixels);
    EXPECT_EQ(Font::PixelsToPoints(c.value), c.points);
}

INSTANTIATE_TEST_SUITE_P(Values, FontConversionTest,
                         ::testing::Values(ConversionCase{"Twelve", 12, 16, 9},
                                           ConversionCase{"Sixteen", 16, 21, 12},
                                           ConversionCase{"Ten", 10, 13, 8},  // 13.3 and 7.5
                                           ConversionCase{"Two", 2, 3, 2},    // 2.7 and 1.5
                                           ConversionCase{"MinusTwo", -2, -3, -2},
                                           ConversionCase{"Zero", 0, 0, 0},
                                           // Beyond 32 bits: MulDiv answers -1.
                                           ConversionCase{"Largest", INT32_MAX, -1, 1610612735}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- The QuickDraw side ---

TEST_F(FontTest, AQuickDrawFontIsMeasuredThroughItsStandInFace) {
    Font font;
    font.SetFaceName("Geneva");
    font.SetSize(16);
    font.SetBold(true);
    TextMetrics metrics;
    // Given empty text rather than none, because GetMetrics fills in the name only when the String
    // already holds text.
    String name("");
    ASSERT_TRUE(font.GetMetrics(&metrics, name));
    EXPECT_EQ(Std(name), "Liberation Sans");
    EXPECT_GT(metrics.tmAscent, metrics.tmDescent);
    EXPECT_EQ(metrics.tmInternalLeading, 0);
    // Here the height takes in the external leading, whereas for a font with a handle it is ascent
    // plus descent alone.
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent + metrics.tmExternalLeading);
    EXPECT_GT(metrics.tmMaxCharWidth, 0);
    EXPECT_EQ(metrics.tmWeight, 700);
    EXPECT_EQ(metrics.tmItalic, 0);
    EXPECT_EQ(metrics.tmDefaultChar, ' ');
    EXPECT_EQ(metrics.tmBreakChar, ' ');
    EXPECT_EQ(metrics.tmCharSet, 255);
    EXPECT_EQ(font.QuickDrawStyle(), 1);
    EXPECT_EQ(font.QuickDrawSize(), 16);
    // A bigger size measures bigger.
    font.SetSize(32);
    // The record still holds the values measured at 16 pixels, so it serves as the smaller side of
    // the comparison.
    EXPECT_GT(font.Ascent(), metrics.tmAscent);
}

// Record and name are served separately. A null record makes the answer false, yet the name is
// still filled in; a String without text is left so while the metrics succeed; an invalid font
// touches neither answer nor name beyond returning false.
TEST_F(FontTest, GetMetricsWithoutARecordGivesOnlyTheName) {
    Font font = Arial20();
    String name("");
    EXPECT_FALSE(font.GetMetrics(nullptr, name));
    EXPECT_EQ(Std(name), "Liberation Sans");
    String noText;
    TextMetrics metrics;
    EXPECT_TRUE(font.GetMetrics(&metrics, noText));
    EXPECT_EQ(noText.Text(), nullptr);

    const Font empty;
    String untouched("kept");
    EXPECT_FALSE(empty.GetMetrics(&metrics, untouched));
    EXPECT_EQ(Std(untouched), "kept");
}

// The answer does not depend on the name: no text at all and a name of 300 characters give 0 as
// well.
TEST_F(FontTest, EveryFaceIsQuickDrawFontZero) {
    EXPECT_EQ(Font::FontNumberOfFace("Arial"), 0);
    EXPECT_EQ(Font::FontNumberOfFace(String()), 0);
    EXPECT_EQ(Font::FontNumberOfFace(String('x', 300)), 0);
}

// --- The stored style word ---

TEST(FontStyleTest, StoresItsWordBigEndian) {
    FontStyle style;
    style.Bits().Set(FontStyle::kBold);
    style.Bits().Set(FontStyle::kItalic);
    // The highest bit shows the byte order: bits 0, 1 and 31 make 0x80000003, stored as 80 00 00
    // 03.
    style.Bits().Set(31);
    constexpr uint32_t kTag = 0x5374796C;  // "Styl"
    MemoryRecordStream stream;
    style.WriteTo(&stream, kTag);
    ASSERT_EQ(stream.Written().size(), 1u);
    EXPECT_EQ(stream.Written()[0].tag, kTag);
    EXPECT_EQ(stream.Data(), (std::vector<uint8_t>{0x80, 0x00, 0x00, 0x03}));
    EXPECT_EQ(style.StoredSize(nullptr), 4u);

    FontStyle read;
    // Reading goes on from the stream's position, so it has to return to the start of what was
    // just written.
    stream.Rewind();
    read.ReadFrom(&stream, kTag, nullptr);
    EXPECT_EQ(read.Word(), 0x80000003u);
    EXPECT_TRUE(read.Bits().Test(FontStyle::kBold));

    // A copy's bits lie over its own word.
    FontStyle copy(read);
    // Bits() works directly on the word of its FontStyle. If a copy still referred to the source's
    // word, this would clear read instead of copy.
    copy.Bits().ClearAll();
    EXPECT_EQ(read.Word(), 0x80000003u);
    EXPECT_EQ(copy.Word(), 0u);
}

// --- Font files ---

struct KindOfFileCase {
    const char* label;
    const char* path;
    int32_t kind;
    const char* companion;  // null: left alone
};

class FontFileKindTest : public FontTest, public ::testing::WithParamInterface<KindOfFileCase> {};

// The extension is matched without regard to case, and an unknown or missing one counts as kind 0.
// For .ttr files the companion drops the original folder and goes to C:, so D:\FONTS\Jrn.TTR gives
// C:\Jrn.FOR; for kind 0 it is a .FOT in the system folder. The starting text "untouched" reveals
// the kinds that set no companion.
TEST_P(FontFileKindTest, KindsGoByTheExtension) {
    const KindOfFileCase& c = GetParam();
    Path companion(String("untouched"));
    EXPECT_EQ(FontFileKind(c.path, companion), c.kind);
    EXPECT_EQ(Std(companion.Text()), c.companion != nullptr ? c.companion : "untouched");
}

// The fake machine has no Windows folder, so the system folder is "".
INSTANTIATE_TEST_SUITE_P(
    Files, FontFileKindTest,
    ::testing::Values(KindOfFileCase{"Ttr", "Dlg.ttr", 1, "C:\\Dlg.FOR"},
                      KindOfFileCase{"TtrInAFolder", "D:\\FONTS\\Jrn.TTR", 1, "C:\\Jrn.FOR"},
                      KindOfFileCase{"Ttf", "C:\\Hcd.Ttf", 0, "Hcd.FOT"},
                      KindOfFileCase{"Fon", "a.fon", 2, nullptr},
                      KindOfFileCase{"Fnt", "a.FNT", 3, nullptr},
                      KindOfFileCase{"Fot", "a.fot", 4, nullptr},
                      KindOfFileCase{"For", "a.For", 5, nullptr},
                      KindOfFileCase{"NoExtension", "Phn", 0, "Phn.FOT"},
                      KindOfFileCase{"OtherExtension", "Phn.txt", 0, "Phn.FOT"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(FontTest, AnAddedFontFileIsUsedByThisProgramAlone) {
    ASSERT_TRUE(fEnvironment.Install(kDejaVuSans, "Dlg.ttr"));
    // A name without a drive is found in the install folder, where the line above has just put the
    // copy.
    ASSERT_TRUE(AddFontFile("Dlg.ttr"));

    Font font;
    ASSERT_TRUE(font.Create("DejaVu Sans", 14, false, false, 0));
    EXPECT_EQ(FaceOf(font), "DejaVu Sans");
    EXPECT_EQ(font.Size(), 14);
    // The machine may offer DejaVu Sans itself, so the face name alone proves little. The file
    // behind the handle must be the copy in the install folder.
    EXPECT_EQ(FreeTypeFontService::FontFileOf(*font.Handle()),
              std::filesystem::canonical(fEnvironment.InstallFolder() / "Dlg.ttr"));
    // No companion file is written beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(fEnvironment.InstallFolder())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Dlg.ttr"});

    // The name is matched without regard to case, and the second removal fails because the file is
    // no longer registered.
    EXPECT_TRUE(RemoveFontFile("DLG.TTR"));
    EXPECT_FALSE(RemoveFontFile("Dlg.ttr"));
    // A font made before the removal keeps its handle and can still be measured.
    EXPECT_TRUE(font.IsValid());
    EXPECT_EQ(font.Height() - font.InternalLeading(), 14);
}

TEST_F(FontTest, FontFilesThatCannotBeReachedOrReadAreRefused) {
    // The file really exists, so the refusals below come from the path given: "C:\..\Jrn.ttr"
    // climbs out of the drive and Z: is not mounted. RemoveFontFile fails because the file was
    // installed but never added.
    ASSERT_TRUE(fEnvironment.Install(kDejaVuSans, "Jrn.ttr"));
    EXPECT_FALSE(AddFontFile(""));
    EXPECT_FALSE(AddFontFile("Missing.ttr"));
    EXPECT_FALSE(AddFontFile("C:\\..\\Jrn.ttr"));
    EXPECT_FALSE(AddFontFile("Z:\\Jrn.ttr"));
    EXPECT_FALSE(RemoveFontFile("Jrn.ttr"));
    {
        // The block closes the stream, so the text is on disk before AddFontFile tries to read it.
        std::ofstream text(fEnvironment.InstallFolder() / "Notes.ttr");
        text << "not a font";
    }
    EXPECT_FALSE(AddFontFile("Notes.ttr"));
}

}  // namespace
