/*
 * Builds palettes from hand-made data and compares the entries read back with values worked out in
 * the test. The loading cases form a table of file images: each image is written to a temporary C:
 * drive, loaded by path, and must give either the listed entries or a failure. The other tests
 * make small palettes from colour tables and check return values together with the state left
 * behind, including who holds a handle after copying, borrowing or adopting. Matching to the
 * system palette and drawing swatches run against a simulated screen and a pixel buffer, so their
 * results can be examined without a real display.
 */
#include "graphics/Palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/DcSurface.h"
#include "graphics/DibInfo.h"
#include "graphics/DibSurface.h"
#include "graphics/GraphicsSurfaceKinds.h"
#include "host/gdi/DeviceContext.h"
#include "host/raster/PixelBuffer.h"
#include "platform/FileAccess.h"
#include "tests/core/TempDrives.h"
#include "tests/graphics/BmpBytes.h"
#include "tests/platform/PlatformTestHost.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

Path P(const char* text) { return Path(String(text)); }

// A count of 0 asks GetEntries for all the entries from the start index, so the vector must
// already have the palette's full size. An empty palette skips the call and gives an empty vector.
std::vector<PaletteEntry> EntriesOf(const Palette& palette) {
    std::vector<PaletteEntry> entries(palette.EntryCount());
    if (!entries.empty()) palette.GetEntries(entries.data(), 0, 0);
    return entries;
}

// Takes the bytes from the lowest up as red, green, blue and flags: 0x04090807 becomes {7, 8, 9,
// 4}.
PaletteEntry E(uint32_t word) { return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)}; }

// ---- palette files ----

struct FileCase {
    // Ends up as the suffix of the generated test name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    std::string bytes;
    std::vector<uint32_t> entries;  // empty: the load fails
};

// The last word has a nonzero top byte, so a loader that dropped the flags would be noticed.
const std::vector<uint32_t> kThree = {0x00030201, 0x00060504, 0x04090807};

// The colour count and the stored quads are passed separately. Quads are 0x00RRGGBB words, so
// 0x00010203 loads as red 1, green 2, blue 3, which is 0x00030201 in entry order.
std::string Bmp8(uint32_t used, const std::vector<uint32_t>& quads) {
    BmpSpec spec;
    spec.colorsUsed = used;
    spec.colors = quads;
    spec.pixels.assign(4, '\0');
    return BmpBytes(spec);
}

// These strings are built during static initialization, which follows the order of definition
// within a source file. kThree must therefore stay above this table.
const FileCase kFileCases[] = {
    {"Riff", RiffBytes("PAL ", {{"data", PaletteData(3, kThree)}}), kThree},
    // Another chunk first, of odd size so that its pad byte counts.
    {"RiffWithALeadingChunk", RiffBytes("PAL ", {{"JUNK", "odd"}, {"data", PaletteData(3, kThree)}}), kThree},
    // More chunk than entries is fine: the count decides.
    {"RiffWithRoomToSpare", RiffBytes("PAL ", {{"data", PaletteData(2, kThree)}}), {kThree[0], kThree[1]}},
    {"RiffOfAnotherForm", RiffBytes("PALX", {{"data", PaletteData(3, kThree)}}), {}},
    {"RiffWithoutData", RiffBytes("PAL ", {{"JUNK", PaletteData(3, kThree)}}), {}},
    // A "data" chunk after the form's end is not the form's.
    {"RiffWithDataAfterTheForm",
     RiffBytes("PAL ", {{"JUNK", "x"}}) + "data" + std::string("\x10\0\0\0", 4) + PaletteData(3, kThree), {}},
    {"RiffOfNoEntries", RiffBytes("PAL ", {{"data", PaletteData(0, {})}}), {}},
    // The count word promises more entries than the chunk holds.
    {"RiffOverCount", RiffBytes("PAL ", {{"data", PaletteData(4, kThree)}}), {}},
    {"RiffDataTooShortForItsCount", RiffBytes("PAL ", {{"data", "\x00\x03"}}), {}},
    // The chunk's size word runs past the end of the file.
    {"RiffCutShort", RiffBytes("PAL ", {{"data", PaletteData(3, kThree)}}).substr(0, 30), {}},
    {"NotRiff", "nothing to see here", {}},
    // A bitmap's colour table: blue, green, red become red, green, blue.
    {"Bmp", Bmp8(2, {0x00010203, 0x00040506}), {0x00030201, 0x00060504}},
    {"BmpTrueColour", BmpBytes(BmpSpec{.depth = 24, .colors = {}, .pixels = std::string(4, '\0')}), {}},
};

class PaletteFileTest : public ::testing::TestWithParam<FileCase> {
protected:
    // The fixture is constructed anew for each case, so a FILE.PAL from one case is not carried
    // into the next.
    TempDrives drives;
};

TEST_P(PaletteFileTest, LoadsTheEntriesOrNothing) {
    const FileCase& sample = GetParam();
    const fs::path c = drives.Mount('C');
    TempDrives::Write(c / "FILE.PAL", sample.bytes);
    Palette palette;
    // The load starts from a palette that already holds entries, so a successful load has to
    // replace them and not merely fill an empty object.
    ASSERT_TRUE(palette.SetDefault());
    const bool loaded = palette.LoadFile(P("C:\\FILE.PAL"));
    // An empty expectation stands for a failed load, so a file that loads with zero entries would
    // fail here as well.
    ASSERT_EQ(loaded, !sample.entries.empty());
    if (!loaded) return;
    std::vector<PaletteEntry> expected;
    for (uint32_t word : sample.entries) expected.push_back(E(word));
    EXPECT_EQ(EntriesOf(palette), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, PaletteFileTest, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteTest, APaletteIsReadFromWhereAnOpenFileStands) {
    TempDrives drives;
    const fs::path c = drives.Mount('C');
    TempDrives::Write(c / "TWO.BIN", "head" + RiffBytes("PAL ", {{"data", PaletteData(3, kThree)}}));
    FileAccess file(P("C:\\TWO.BIN"), FileAccess::kRead);
    // Skips the four bytes of "head". A loader that went back to the start of the file would meet
    // those instead of the RIFF tag.
    ASSERT_TRUE(file.SeekTo(4));
    Palette palette;
    ASSERT_TRUE(palette.LoadOpenFile(file));
    EXPECT_EQ(palette.EntryCount(), 3u);
    // A default-constructed FileAccess has no file open, and loading from it must answer false.
    FileAccess closed;
    EXPECT_FALSE(palette.LoadOpenFile(closed));
}

// ---- palettes and their records ----

TEST(PaletteTest, EqualityComparesEntriesInOrder) {
    const Color colors[] = {Color(1, 2, 3), Color(4, 5, 6)};
    // The same two colours in the other order: a comparison that treated the entries as a set
    // would wrongly call a and b equal.
    const Color swapped[] = {colors[1], colors[0]};
    Palette a, b, empty1, empty2;
    ASSERT_TRUE(a.CreateFromColorTable(colors, 2));
    ASSERT_TRUE(b.CreateFromColorTable(swapped, 2));
    EXPECT_NE(a, b);
    EXPECT_EQ(empty1, empty2);
    EXPECT_NE(a, empty1);
    const Palette copy(a);
    // The copy gets a handle of its own, so the equality that follows must come from the entries
    // and not from the handles.
    EXPECT_NE(copy.Handle(), a.Handle());
    EXPECT_EQ(copy, a);
    b = a;
    EXPECT_EQ(b, a);
    // Assigns b to itself through a reference. An assignment that released the target's handle
    // before reading the source would lose the entries here.
    Palette& alias = b;
    b = alias;
    EXPECT_EQ(b, a);
}

TEST(PaletteTest, CreationFailuresTellMissingFromEmpty) {
    const Color one[] = {Color(9, 9, 9)};
    Palette palette;
    ASSERT_TRUE(palette.CreateFromColorTable(one, 1));
    // Missing colours keep the palette; an empty table releases it.
    EXPECT_FALSE(palette.CreateFromColorTable(nullptr, 4));
    EXPECT_TRUE(palette.IsValid());
    EXPECT_FALSE(palette.CreateFromColorTable(one, 0));
    EXPECT_FALSE(palette.IsValid());
    EXPECT_FALSE(palette.CreateFromLogical(nullptr));
    // Without a palette the answer is 0, which is also a valid index. A caller that must tell the
    // two apart has to check IsValid() first.
    EXPECT_EQ(palette.NearestIndex(Color(1, 1, 1)), 0u);
    EXPECT_EQ(palette.GetEntries(nullptr, 0, 0), 0u);
}

TEST(PaletteTest, ADibSurfacesColourTableMakesThePalette) {
    InstallGraphicsSurfaceKinds();
    const Color colors[] = {Color(10, 20, 30), Color(200, 0, 0), Color(0, 0, 250)};
    DibSurface dib;
    ASSERT_EQ(dib.CreateFromInfo(DibInfo(Rect(0, 0, 2, 2), PixelDepth(8), colors, 3), Palette()), 1);
    Palette palette;
    ASSERT_TRUE(palette.CreateFromColorTable(dib));
    // The surface's colour table may be longer than the three colours supplied, so the count is a
    // lower bound and the comparison stops after three entries.
    ASSERT_GE(palette.EntryCount(), 3u);
    PaletteEntry entries[3];
    ASSERT_EQ(palette.GetEntries(entries, 3, 0), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(entries[i], (PaletteEntry{colors[i].red, colors[i].green, colors[i].blue, 0})) << i;
    // A DIB without a colour table keeps no palette.
    DibSurface deep;
    ASSERT_EQ(deep.Create(Rect(0, 0, 2, 2), PixelDepth(24), PixelFormat(), 0), 1);
    EXPECT_FALSE(palette.CreateFromColorTable(deep));
    EXPECT_FALSE(palette.IsValid());
}

TEST(PaletteTest, EntriesAreReadChangedAndMatched) {
    const Color colors[] = {Color(0, 0, 0), Color(250, 10, 10), Color(10, 250, 10), Color(10, 10, 250)};
    Palette palette;
    ASSERT_TRUE(palette.CreateFromColorTable(colors, 4));
    EXPECT_EQ(palette.EntryCount(), 4u);
    EXPECT_EQ(palette.EntryBytes(), 16u);
    // In squared distance this colour is 7500 away from entry 1 (three differences of 50) and
    // 47200 away from black.
    EXPECT_EQ(palette.NearestIndex(Color(200, 60, 60)), 1u);
    EXPECT_EQ(palette.NearestIndex(Color(0, 0, 200)), 3u);

    // Colour-table indices map to the nearest entries; indices past the table
    // have no colour to match and stay as they are.
    const Color table[] = {Color(12, 250, 12), Color(250, 12, 12)};
    // One slot for each possible 8-bit index, since the call also fills the slots past the table.
    uint8_t map[256];
    palette.MapColorTable(table, 2, map);
    EXPECT_EQ(map[0], 2);
    EXPECT_EQ(map[1], 1);
    for (int i = 2; i < 256; ++i) ASSERT_EQ(map[i], i) << "index " << i;

    const PaletteEntry white = {255, 255, 255, 0};
    // The arguments are the count, then the first index: this overwrites the green entry 2 with
    // white, which the next match then finds.
    EXPECT_EQ(palette.SetEntries(&white, 1, 2), 1u);
    EXPECT_EQ(palette.NearestIndex(Color(240, 240, 240)), 2u);
    PaletteEntry two[2];
    EXPECT_EQ(palette.GetEntries(two, 2, 3), 1u);  // only one past index 3
    EXPECT_EQ(two[0], (PaletteEntry{10, 10, 250, 0}));

    ASSERT_TRUE(palette.Resize(6));
    EXPECT_EQ(palette.EntryCount(), 6u);

}

TEST(PaletteTest, TheDefaultPaletteIsSharedAndNeverDeleted) {
    Palette first, second;
    ASSERT_TRUE(first.SetDefault());
    ASSERT_TRUE(second.SetDefault());
    // Both objects hold the same handle, so a change made through one would show in the other.
    EXPECT_EQ(first.Handle(), second.Handle());
    EXPECT_EQ(first.EntryCount(), 20u);
    const std::vector<PaletteEntry> entries = EntriesOf(first);
    EXPECT_EQ(entries[8], (PaletteEntry{192, 220, 192, 0}));
    EXPECT_EQ(entries[19], (PaletteEntry{255, 255, 255, 0}));
    // Releasing one holder must leave the shared handle usable, which the count read through
    // second confirms.
    first.Release();
    EXPECT_EQ(second.EntryCount(), 20u);
    // Writing to the shared palette is refused: zero entries are reported as changed.
    EXPECT_EQ(second.SetEntries(entries.data(), 1, 0), 0u);
}

TEST(PaletteTest, AnUnownedHandleOutlivesItsHolder) {
    const Color one[] = {Color(7, 7, 7)};
    Palette owner;
    ASSERT_TRUE(owner.CreateFromColorTable(one, 1));
    {
        // With false the object does not own the handle, so leaving this scope must not delete the
        // palette that owner still uses.
        Palette borrower(owner.Handle(), false);
        EXPECT_EQ(borrower.EntryCount(), 1u);
    }
    EXPECT_EQ(owner.EntryCount(), 1u);
    Palette taker;
    // For a moment both objects hold the handle. Detach then makes owner let go without deleting
    // it, so taker can still read the entry.
    taker.Adopt(owner.Handle());
    owner.Detach();
    EXPECT_FALSE(owner.IsValid());
    EXPECT_EQ(taker.EntryCount(), 1u);
}

TEST(PaletteTest, MatchingTheSystemPaletteNeedsAPaletteDisplay) {
    PlatformTestHost host;
    std::vector<Color> colors = {Color(0, 0, 0)};  // a fixed colour: it collapses
    for (int i = 1; i < 30; ++i) colors.push_back(Color(uint8_t(i), uint8_t(2 * i), 7));
    Palette palette;
    ASSERT_TRUE(palette.CreateFromColorTable(colors.data(), uint32_t(colors.size())));
    const std::vector<PaletteEntry> before = EntriesOf(palette);

    // At 16 bits per pixel the call answers false and must leave the palette's entries untouched.
    host.Machine().SetScreen(640, 480, 16);
    EXPECT_FALSE(palette.MatchSystem());
    EXPECT_EQ(EntriesOf(palette), before);

    host.Machine().SetScreen(640, 480, 8);
    ASSERT_TRUE(palette.MatchSystem());
    const std::vector<PaletteEntry> entries = EntriesOf(palette);
    ASSERT_EQ(entries.size(), 256u);
    Palette stock;
    ASSERT_TRUE(stock.SetDefault());
    const std::vector<PaletteEntry> fixed = EntriesOf(stock);
    ASSERT_EQ(fixed.size(), 20u);
    // The 20 fixed colours are split over both ends: 0 to 9 keep their index, and 10 to 19 move to
    // 246 to 255, hence i - 236. Everything between carries kNoCollapse, even the slots past the
    // supplied colours.
    for (uint32_t i = 0; i < 256; ++i) {
        const bool atTheEnds = i < 10 || i >= 246;
        EXPECT_EQ(entries[i].flags, atTheEnds ? 0 : PaletteEntry::kNoCollapse) << "entry " << i;
        if (atTheEnds) {
            EXPECT_EQ(entries[i], fixed[i < 10 ? i : i - 236]) << "entry " << i;
        }
    }
    // Black is already among the fixed colours and takes no slot of its own, so colours[1] lands
    // at 10 and colours[29] at 10 + 28 = 38.
    EXPECT_EQ(entries[10], (PaletteEntry{1, 2, 7, PaletteEntry::kNoCollapse}));
    EXPECT_EQ(entries[38], (PaletteEntry{29, 58, 7, PaletteEntry::kNoCollapse}));
    EXPECT_FALSE(Palette().MatchSystem());
}

TEST(PaletteTest, SwatchesShowEachEntryInItsCellAndHatchTheRest) {
    // Declared before the surface so that it is destroyed after it: the device context keeps
    // drawing into this buffer.
    kestro::host::PixelBuffer pixels;
    ASSERT_TRUE(pixels.Allocate(128, 128, 17));
    DcSurface surface(kestro::host::DeviceContext::CreateForPixels(&pixels, {0, 0, 128, 128}, 0), 1);
    ASSERT_TRUE(surface.IsValid());
    const Color colors[] = {Color(10, 20, 30), Color(200, 0, 0), Color(0, 0, 250)};
    Palette palette;
    ASSERT_TRUE(palette.CreateFromColorTable(colors, 3));
    ASSERT_TRUE(palette.DrawSwatches(surface, Rect(0, 0, 128, 128)));

    // 8 by 8 cells: cell k at column k % 16, row k / 16.
    auto cellHolds = [&](uint32_t k, const Color& color, bool everywhere) {
        int found = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const kestro::host::Quad q = pixels.GetColor(int32_t(k % 16 * 8 + x), int32_t(k / 16 * 8 + y));
                found += kestro::host::QuadRed(q) == color.red && kestro::host::QuadGreen(q) == color.green &&
                         kestro::host::QuadBlue(q) == color.blue;
            }
        return everywhere ? found == 64 : found > 0 && found < 64;
    };
    for (uint32_t k = 0; k < 3; ++k) EXPECT_TRUE(cellHolds(k, colors[k], true)) << "cell " << k;
    for (uint32_t k : {3u, 100u, 255u}) EXPECT_TRUE(cellHolds(k, Color::FromStandard(7), false)) << "cell " << k;
    // The device context has its own palette back.
    Palette stock;
    ASSERT_TRUE(stock.SetDefault());
    // SelectPalette returns the palette that was selected before, so getting the stock handle back
    // shows that the swatch palette is no longer selected.
    EXPECT_EQ(surface.SelectPalette(stock.Handle(), 0), stock.Handle());
}

TEST(LogicalPaletteTest, RecordsHoldTheirEntries) {
    const Color colors[] = {Color(1, 2, 3), Color(4, 5, 6)};
    LogicalPalette record(colors, 2);
    ASSERT_TRUE(record.IsValid());
    // The record begins with the version word that GDI expects in a LOGPALETTE.
    EXPECT_EQ(DibInfo::Read16(record.Record()), 0x300u);
    EXPECT_EQ(record.Count(), 2u);
    EXPECT_EQ(record.Entry(1), (PaletteEntry{4, 5, 6, 0}));
    // An index past the count gives a zeroed entry instead of reading beyond the record.
    EXPECT_EQ(record.Entry(2), PaletteEntry{});

    LogicalPalette copy(record);
    EXPECT_EQ(copy, record);
    // Writes straight into the copy's own record. The inequality that follows shows that the
    // original does not share it.
    copy.EntryAddress(0)->flags = 4;
    EXPECT_NE(copy, record);
    copy = record;
    EXPECT_EQ(copy, record);
    // The cast picks the overload that takes raw record bytes. Null empties the record, which then
    // equals a default-constructed one.
    copy.Assign(static_cast<const uint8_t*>(nullptr));
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy, LogicalPalette());

    Palette palette;
    ASSERT_TRUE(palette.CreateFromLogical(record));
    EXPECT_EQ(LogicalPalette(palette), record);
    const DibInfo info(Rect(0, 0, 2, 2), 8, record);
    EXPECT_EQ(info.ColorTable()[1].blue, 6);
    EXPECT_FALSE(LogicalPalette(Palette()).IsValid());
}

}  // namespace
