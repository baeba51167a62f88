/*
 * Checks how a composite screen paints its layers into one surface and hands the result on.
 * Elements sit in ElementList layers, layers sit in the screen under unique keys, and the largest
 * key is painted first, so it lies at the bottom. Dirty rectangles from elements, layers or the
 * screen decide what Compose repaints; the area stays dirty until it is copied out or ClearDirty
 * is called. Many tests therefore settle the screen first, then overwrite its surface directly
 * with a marker colour, so that pixels still showing the marker prove they were not repainted.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "host/headless/ManualClock.h"
#include "host/headless/MemoryDisplay.h"
#include "host/headless/ScriptedEventSource.h"
#include "media/CompositeElement.h"
#include "media/FillElement.h"
#include "platform/Window.h"
#include "screens/ElementList.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelAt;
using media_test::PixelHash;
using media_test::PixelRows;

const Color kBlack(0, 0, 0);
const Color kRed(255, 0, 0);
const Color kGreen(0, 255, 0);
const Color kBlue(0, 0, 255);
const Color kGrey(128, 128, 128);
const Color kWhite(255, 255, 255);

class CompositeElementTest : public media_test::MediaTest {
protected:
    // A composite over a graphics world of the size, grey behind everything.
    void MakeScreen(CompositeElement& screen, const Rect& bounds)
    {
        // A fatal failure here returns from this helper only, and the calling test runs on with a
        // screen that has no surface.
        ASSERT_TRUE(screen.CreateSurface(bounds, 1, kGrey, PixelDepth(32), 0));
    }
    // Composes and copies out, leaving nothing dirty.
    static void Settle(CompositeElement& screen)
    {
        // Compose has to come first: it needs the dirty area that ClearDirty then drops. The other
        // way round the new layers would stay unpainted.
        screen.Compose();
        screen.ClearDirty();
    }
};

// A composed screen over a grey background with one layer holding one
// picture, composed and copied out once: nothing is dirty.
struct OneLayerScreen {
    OneLayerScreen(const Rect& bounds, const SurfaceRef& image, const Point& at) : element(image)
    {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(screen.CreateSurface(bounds, 1, kGrey, PixelDepth(32), 0));
        layer.Add(&element, at);
        screen.AddLayer(&layer, 1);
        screen.Compose();
        screen.ClearDirty();
    }
    SurfaceRef& Pixels() { return *screen.SurfaceOf(); }

    // Members are destroyed in reverse order, so the screen goes before the layer it points to,
    // and the layer before its element. Keep this order when adding members.
    FillElement element;
    ElementList layer;
    CompositeElement screen;
};

TEST_F(CompositeElementTest, ComposesTheLayersBottomFirstOverTheBackground)
{
    CompositeElement screen;
    MakeScreen(screen, Rect(0, 0, 6, 3));
    SurfaceRef keyedImage = MakeWorld(Rect(0, 0, 3, 2), kBlue, 16);
    // Only column 1 of the keyed image is green; the rest is blue, which its Paint names as the
    // colour to leave out. Placed at (2, 1), the green lands on (3, 1) and (3, 2), and the red at
    // (2, 1) shows through the blue.
    keyedImage.FillRect(kGreen, Rect(1, 0, 2, 2), RegionHolder());
    FillElement red(MakeWorld(Rect(0, 0, 3, 2), kRed));
    FillElement keyed(keyedImage, Paint(kBlue));
    FillElement white(MakeWorld(Rect(0, 0, 1, 1), kWhite));
    ElementList bottom, top;
    bottom.Add(&red, Point(0, 0));
    bottom.Add(&keyed, Point(2, 1));
    top.Add(&white, Point(3, 1));
    // The top layer goes in first but has the smaller key, so the order of painting comes from the
    // keys. Its white pixel hides the green at (3, 1).
    ASSERT_TRUE(screen.AddLayer(&top, 1));
    ASSERT_TRUE(screen.AddLayer(&bottom, 2));

    EXPECT_TRUE(screen.Compose());
    EXPECT_EQ(PixelRows(*screen.SurfaceOf()),
              "FF0000 FF0000 FF0000 808080 808080 808080\n"
              "FF0000 FF0000 FF0000 FFFFFF 808080 808080\n"
              "808080 808080 808080 00FF00 808080 808080\n");
    EXPECT_TRUE(screen.IsDirty()) << "composing leaves the area for the copy out";
    EXPECT_EQ(screen.ElementCount(), 3u);
    EXPECT_EQ(screen.MemoryKBOfLayers(), bottom.SizeInKilobytes() + top.SizeInKilobytes());
}

TEST_F(CompositeElementTest, WithNothingDirtyComposingPaintsNothing)
{
    OneLayerScreen s(Rect(0, 0, 4, 4), MakeWorld(Rect(0, 0, 4, 4), kRed), Point(0, 0));
    EXPECT_FALSE(s.screen.IsDirty());

    // Painted behind the screen's back with no dirty mark. A needless repaint would bring the red
    // back at (1, 1).
    s.Pixels().FillRect(kWhite, Rect(1, 1, 2, 2), RegionHolder());
    EXPECT_FALSE(s.screen.Compose());
    EXPECT_EQ(PixelAt(s.Pixels(), Point(1, 1)), kWhite);
}

TEST_F(CompositeElementTest, OnlyTheDirtyAreaIsRepainted)
{
    OneLayerScreen s(Rect(0, 0, 5, 1), MakeWorld(Rect(0, 0, 5, 1), kRed), Point(0, 0));
    // The image changes everywhere, but only two pixels are said to have.
    s.element.SurfaceOf()->FillAll(kGreen);
    // The rectangle's right edge is exclusive, so columns 1 and 2 turn green while 0, 3 and 4 keep
    // the old red.
    s.element.InvalidateRect(Rect(1, 0, 3, 1));
    EXPECT_TRUE(s.screen.Compose());
    EXPECT_EQ(PixelRows(s.Pixels()), "FF0000 00FF00 00FF00 FF0000 FF0000\n");
}

// What a layer's element marks dirty waits to be composed until the area is
// copied out; the question leaves it dirty.
TEST_F(CompositeElementTest, AChangeInALayerWaitsToBeComposedUntilCopiedOut)
{
    OneLayerScreen s(Rect(0, 0, 5, 1), MakeWorld(Rect(0, 0, 5, 1), kRed), Point(0, 0));
    EXPECT_FALSE(s.screen.HasAreaToCompose());
    s.element.InvalidateRect(Rect(1, 0, 3, 1));
    EXPECT_TRUE(s.screen.HasAreaToCompose());
    EXPECT_TRUE(s.screen.HasAreaToCompose()) << "asking is no composing";
    EXPECT_TRUE(s.screen.Compose());
    EXPECT_TRUE(s.screen.HasAreaToCompose()) << "composed, not yet copied out";
    s.screen.ClearDirty();
    EXPECT_FALSE(s.screen.HasAreaToCompose());
}

struct RegionCase {
    const char* name;
    Rect dirty;
    Rect limit;      // empty: no redraw limit
    Rect excluded;   // empty: nothing excluded
    // Part of the dirty area where the grey background is not filled in; empty means there is no
    // such hole.
    Rect noBackground;
    // What both HasAreaToCompose and Compose must answer: whether anything dirty is left after
    // clipping to the surface, the limit and the exclusion.
    bool composes;
    const char* rows;
};

class CompositeRegionTest : public CompositeElementTest, public testing::WithParamInterface<RegionCase> {};

// A white screen over a grey background, with a red element on its left half
// which has just turned green.
TEST_P(CompositeRegionTest, RedrawLimitExclusionAndBackgroundHoles)
{
    const RegionCase& c = GetParam();
    OneLayerScreen s(Rect(0, 0, 6, 1), MakeWorld(Rect(0, 0, 3, 1), kRed), Point(0, 0));
    CompositeElement& screen = s.screen;
    // White marks the untouched pixels. The element turns green without being marked dirty itself,
    // so only the rectangle given below can cause a repaint, and a leftover red would show up in
    // the rows.
    screen.SurfaceOf()->FillAll(kWhite);
    s.element.SurfaceOf()->FillAll(kGreen);

    screen.InvalidateRect(c.dirty);
    if (!c.limit.IsEmpty()) screen.SetRedrawLimit(c.limit);
    if (!c.excluded.IsEmpty()) screen.SetExcluded(c.excluded);
    if (!c.noBackground.IsEmpty()) screen.SetNoBackground(c.noBackground);
    // Asking first changes nothing of what composing then does.
    EXPECT_EQ(screen.HasAreaToCompose(), c.composes);
    EXPECT_EQ(screen.Compose(), c.composes);
    // PixelRows ends each row with a newline, which the case strings leave out.
    EXPECT_EQ(PixelRows(*screen.SurfaceOf()), std::string(c.rows) + "\n");
}

// In Limited, the dirty columns 0 to 5 are cut to 2 and 3: column 2 gets the element's green,
// column 3 the grey background, and the other four stay white. In NoBackground, column 4 has
// neither an element nor a background fill and so stays white.
INSTANTIATE_TEST_SUITE_P(
    Regions, CompositeRegionTest,
    testing::Values(
        RegionCase{"Whole", Rect(0, 0, 6, 1), Rect(), Rect(), Rect(), true,
                   "00FF00 00FF00 00FF00 808080 808080 808080"},
        RegionCase{"Limited", Rect(0, 0, 6, 1), Rect(2, 0, 4, 1), Rect(), Rect(), true,
                   "FFFFFF FFFFFF 00FF00 808080 FFFFFF FFFFFF"},
        RegionCase{"Excluded", Rect(0, 0, 6, 1), Rect(), Rect(1, 0, 5, 1), Rect(), true,
                   "00FF00 FFFFFF FFFFFF FFFFFF FFFFFF 808080"},
        RegionCase{"InsideExcluded", Rect(2, 0, 4, 1), Rect(), Rect(1, 0, 5, 1), Rect(), false,
                   "FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF"},
        RegionCase{"OutsideLimit", Rect(0, 0, 2, 1), Rect(4, 0, 6, 1), Rect(), Rect(), false,
                   "FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF"},
        RegionCase{"OffTheSurface", Rect(6, 0, 9, 1), Rect(), Rect(), Rect(), false,
                   "FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF"},
        RegionCase{"NoBackground", Rect(0, 0, 6, 1), Rect(), Rect(), Rect(4, 0, 5, 1), true,
                   "00FF00 00FF00 00FF00 808080 FFFFFF 808080"}),
    [](const testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

// A layer that records that it drew and fills one column of the screen;
// it may call itself opaque without covering anything.
class ColumnLayer : public ElementList {
public:
    ColumnLayer(int32_t column, const Color& color, bool opaque, std::vector<int32_t>& drawn)
        : fColumn(column), fColor(color), fDrawn(drawn)
    {
        // The flag is a bare claim: the layer paints one column whatever it says. The columns it
        // leaves alone thus reveal whether the lower layers and the background were skipped.
        SetScreenCovered(opaque ? 1 : 0);
    }
    int32_t DrawAll(SurfaceRef& target, const RegionHolder& clip) override
    {
        // The list is shared by all layers of a test, so its contents are the order in which they
        // were drawn.
        fDrawn.push_back(fColumn);
        return target.FillRect(fColor, Rect(fColumn, 0, fColumn + 1, 1), clip);
    }
    int32_t fColumn;
    Color fColor;
    // A reference, so the vector must outlive the layer.
    std::vector<int32_t>& fDrawn;
};

struct OpaqueCase {
    const char* name;
    int32_t opaque;  // index of the opaque layer, -1 for none
    bool clearBackground;
    std::vector<int32_t> drawn;
    const char* rows;
};

class CompositeOpaqueTest : public CompositeElementTest, public testing::WithParamInterface<OpaqueCase> {};

TEST_P(CompositeOpaqueTest, LayersBelowTheTopmostOpaqueOneAndTheBackgroundAreSkipped)
{
    const OpaqueCase& c = GetParam();
    CompositeElement screen;
    MakeScreen(screen, Rect(0, 0, 4, 1));
    screen.SurfaceOf()->FillAll(kWhite);
    screen.SetClearBackground(c.clearBackground);
    std::vector<int32_t> drawn;
    ColumnLayer a(0, kRed, c.opaque == 0, drawn);
    ColumnLayer b(1, kGreen, c.opaque == 1, drawn);
    ColumnLayer d(2, kBlue, c.opaque == 2, drawn);
    // Falling keys put column 0 at the bottom and column 2 on top, matching the index used by
    // OpaqueCase.
    screen.AddLayer(&a, 30);
    screen.AddLayer(&b, 20);
    screen.AddLayer(&d, 10);
    screen.Invalidate();
    EXPECT_TRUE(screen.Compose());
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(PixelRows(*screen.SurfaceOf()), std::string(c.rows) + "\n");
}

// With MiddleOpaque, layer 0 and the background are left out, so columns 0 and 3 stay white. An
// opaque bottom layer does not stop the background: column 3 still turns grey in BottomOpaque.
// BackgroundKept gets its white column 3 from the switched-off clearing instead.
INSTANTIATE_TEST_SUITE_P(
    Layers, CompositeOpaqueTest,
    testing::Values(OpaqueCase{"NoneOpaque", -1, true, {0, 1, 2}, "FF0000 00FF00 0000FF 808080"},
                    OpaqueCase{"BottomOpaque", 0, true, {0, 1, 2}, "FF0000 00FF00 0000FF 808080"},
                    OpaqueCase{"MiddleOpaque", 1, true, {1, 2}, "FFFFFF 00FF00 0000FF FFFFFF"},
                    OpaqueCase{"TopOpaque", 2, true, {2}, "FFFFFF FFFFFF 0000FF FFFFFF"},
                    OpaqueCase{"BackgroundKept", -1, false, {0, 1, 2}, "FF0000 00FF00 0000FF FFFFFF"}),
    [](const testing::TestParamInfo<OpaqueCase>& info) { return std::string(info.param.name); });

// A layer that records its key when drawn and paints nothing.
class KeyedLayer : public ElementList {
public:
    // The layer cannot ask the screen for its key, so the caller must pass the same value here and
    // to AddLayer.
    KeyedLayer(uint32_t key, std::vector<uint32_t>& drawn) : fKey(key), fDrawn(drawn) {}
    int32_t DrawAll(SurfaceRef&, const RegionHolder&) override
    {
        fDrawn.push_back(fKey);
        return 1;
    }
    uint32_t fKey;
    std::vector<uint32_t>& fDrawn;
};

struct KeyOrderCase {
    const char* name;
    std::vector<uint32_t> added;  // keys in the order their layers are added
};

class CompositeKeyOrderTest : public CompositeElementTest, public testing::WithParamInterface<KeyOrderCase> {};

TEST_P(CompositeKeyOrderTest, LayersAreDrawnLargestKeyFirstWhateverTheOrderTheyCameIn)
{
    const KeyOrderCase& c = GetParam();
    CompositeElement screen;
    MakeScreen(screen, Rect(0, 0, 2, 2));
    std::vector<uint32_t> drawn;
    // The screen is given plain pointers. Holding each layer through a unique_ptr keeps its
    // address fixed when the vector grows.
    std::vector<std::unique_ptr<KeyedLayer>> layers;
    for (const uint32_t key : c.added) {
        layers.push_back(std::make_unique<KeyedLayer>(key, drawn));
        ASSERT_TRUE(screen.AddLayer(layers.back().get(), key));
    }
    screen.Invalidate();
    ASSERT_TRUE(screen.Compose());
    std::vector<uint32_t> expected = c.added;
    // The keys are unsigned, so 0x80000000 sorts above 0x7FFFFFFF. A signed comparison would take
    // it for a negative number and draw it last, which TopBitIsLargest would catch.
    std::sort(expected.begin(), expected.end(), std::greater<>());
    EXPECT_EQ(drawn, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CompositeKeyOrderTest,
    testing::Values(KeyOrderCase{"Ascending", {0x10, 0x12, 0x80402, 0x81003, 0x100000}},
                    KeyOrderCase{"Descending", {0x100000, 0x81003, 0x80402, 0x12, 0x10}},
                    KeyOrderCase{"Mixed", {0x80402, 0x10, 0x100000, 0x12, 0x81003}},
                    KeyOrderCase{"TopBitIsLargest", {0x10, 0x80000000u, 0x7FFFFFFF, 0x81003}},
                    KeyOrderCase{"SmallestLast", {0x81003, 0x80390, 0x80385, 0x16}}),
    [](const testing::TestParamInfo<KeyOrderCase>& info) { return std::string(info.param.name); });

TEST_F(CompositeElementTest, ALeavingLayerUncoversWhatLiesBelowIt)
{
    CompositeElement screen;
    MakeScreen(screen, Rect(0, 0, 4, 1));
    FillElement red(MakeWorld(Rect(0, 0, 4, 1), kRed));
    FillElement white(MakeWorld(Rect(0, 0, 2, 1), kWhite));
    ElementList below, above, absent;
    below.Add(&red, Point(0, 0));
    // White covers columns 1 and 2 of the red row; columns 0 and 3 show the layer below.
    above.Add(&white, Point(1, 0));
    ASSERT_TRUE(screen.AddLayer(&above, 0x10));
    ASSERT_TRUE(screen.AddLayer(&below, 0x81003));
    EXPECT_TRUE(screen.HasLayer(&above));
    EXPECT_FALSE(screen.HasLayer(&absent));
    EXPECT_FALSE(screen.HasLayer(nullptr));
    Settle(screen);
    EXPECT_EQ(PixelRows(*screen.SurfaceOf()), "FF0000 FFFFFF FFFFFF FF0000\n");

    // The layer also owes a redraw outside its entries: that area is composed too.
    above.AddDirtyRect(Rect(3, 0, 4, 1));
    // Black marks what the removal does not touch. The leaving layer gives up columns 1 and 2 from
    // its entry and column 3 from the rectangle it still owed, so only column 0 stays black.
    screen.SurfaceOf()->FillAll(kBlack);
    EXPECT_FALSE(screen.RemoveLayer(nullptr));
    EXPECT_FALSE(screen.RemoveLayer(&absent));
    ASSERT_TRUE(screen.RemoveLayer(&above));
    EXPECT_FALSE(screen.HasLayer(&above));
    // A second removal fails, as the layer is no longer held; the layer itself still exists and
    // can be added again.
    EXPECT_FALSE(screen.RemoveLayer(&above));
    EXPECT_EQ(screen.LayerCount(), 1u);
    EXPECT_TRUE(screen.Compose());
    EXPECT_EQ(PixelRows(*screen.SurfaceOf()), "000000 FF0000 FF0000 FF0000\n");
    EXPECT_TRUE(screen.AddLayer(&above, 0x10)) << "its key is free again";
}

// A fill element that counts how often it is drawn.
class CountedFill : public FillElement {
public:
    using FillElement::FillElement;
    bool Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
              const RegionHolder& clip) override
    {
        // Counts the call even when the clip would let no pixel through, so a count of 0 means the
        // screen did not reach this element at all.
        ++fDraws;
        return FillElement::Draw(target, source, destination, clip);
    }
    int fDraws = 0;
};

TEST_F(CompositeElementTest, AScreenSizedPictureHidesTheLayersBelow)
{
    CompositeElement screen;
    MakeScreen(screen, Rect(0, 0, 640, 480));
    CountedFill below(MakeWorld(Rect(0, 0, 100, 100), kRed));
    // Exactly as large as the screen and without a key colour, so nothing beneath it can be seen.
    FillElement picture(MakeWorld(Rect(0, 0, 640, 480), kBlue));
    FillElement sprite(MakeWorld(Rect(0, 0, 10, 10), kGreen));
    ElementList lower, backdrop, sprites;
    lower.Add(&below, Point(0, 0));
    backdrop.Add(&picture, Point(0, 0));
    sprites.Add(&sprite, Point(5, 5));
    screen.AddLayer(&lower, 3);
    screen.AddLayer(&backdrop, 2);
    screen.AddLayer(&sprites, 1);
    Settle(screen);

    // Only the hidden layer's element changes: it is not even drawn.
    below.fDraws = 0;
    below.SurfaceOf()->FillAll(kWhite);
    // The change does make an area dirty, which is why Compose answers true, yet that area is
    // filled from the picture and the sprite alone.
    below.Invalidate();
    EXPECT_TRUE(screen.Compose());
    EXPECT_EQ(below.fDraws, 0);
    // This point lies within the 100 by 100 square of the hidden element, which would be white
    // here if it were painted over the picture.
    EXPECT_EQ(PixelAt(*screen.SurfaceOf(), Point(50, 50)), kBlue);
    EXPECT_EQ(PixelAt(*screen.SurfaceOf(), Point(5, 5)), kGreen);
}

// A layer that paints the whole screen red through its clip and records
// whether it was drawn and whether its clip reached into a given rectangle.
class RecordingLayer : public ElementList {
public:
    explicit RecordingLayer(const Rect& watched) : fWatched(watched) {}
    int32_t DrawAll(SurfaceRef& target, const RegionHolder& clip) override
    {
        fDrawn = true;
        // An empty clip counts as no limit, so it is taken to reach the watched rectangle. The
        // flag is kept once set, because the layer may be drawn more than once before the test
        // looks.
        fReachedWatched = fReachedWatched || clip.IsEmpty() || clip.IntersectsRect(fWatched) != 0;
        return target.FillRect(kRed, Rect(0, 0, 6, 2), clip);
    }
    Rect fWatched;
    bool fDrawn = false;
    bool fReachedWatched = false;
};

struct PartialCase {
    const char* name;
    std::vector<Rect> dirty;
    bool keyed;  // the picture is copied with a key colour, so it hides nothing
    bool lowerDrawn;
    const char* rows;
};

class CompositePartialTest : public CompositeElementTest, public testing::WithParamInterface<PartialCase> {};

// A blue picture over the left half of a 6 by 2 screen, above a layer that
// paints everything red. The screen is white before the dirty rectangles are
// composed: white is left wherever nothing was to be repainted.
TEST_P(CompositePartialTest, OnlyTheDirtyRectanglesAreTouchedAndNothingIsDrawnUnderAnOpaquePicture)
{
    const PartialCase& c = GetParam();
    const Rect pictureArea(0, 0, 3, 2);
    CompositeElement screen;
    MakeScreen(screen, Rect(0, 0, 6, 2));
    // The picture holds no green, so keying on it leaves the pixels the same and changes only
    // whether the picture counts as covering what is below.
    FillElement picture(MakeWorld(pictureArea, kBlue), c.keyed ? Paint(kGreen) : Paint());
    EXPECT_EQ(picture.CoversDrawBounds(), !c.keyed);
    RecordingLayer lower(pictureArea);
    ElementList upper;
    upper.Add(&picture, Point(0, 0));
    screen.AddLayer(&lower, 2);
    screen.AddLayer(&upper, 1);
    Settle(screen);
    screen.SurfaceOf()->FillAll(kWhite);
    // Settling has already drawn this layer once, so its records must be cleared before the
    // composition under test.
    lower.fDrawn = false;
    lower.fReachedWatched = false;

    // Each rectangle is added on its own. Were they merged into one box, the two beside the
    // picture would also repaint (5, 0) and (4, 1), which must stay white.
    for (const Rect& rect : c.dirty) screen.InvalidateRect(rect);
    EXPECT_TRUE(screen.Compose());
    EXPECT_EQ(PixelRows(*screen.SurfaceOf()), c.rows);
    EXPECT_EQ(lower.fDrawn, c.lowerDrawn);
    // Beneath the opaque picture the clip must leave out the picture's area, even when the dirty
    // rectangle crosses its edge.
    EXPECT_EQ(lower.fReachedWatched, c.keyed && c.lowerDrawn) << "drawn beneath the opaque picture";
}

// In AcrossItsEdge, columns 2 and 3 of the first row are dirty. Column 2 comes from the picture,
// and the lower layer is drawn for column 3 alone.
INSTANTIATE_TEST_SUITE_P(
    Partial, CompositePartialTest,
    testing::Values(
        PartialCase{"InsideThePicture", {Rect(1, 0, 2, 2)}, false, false,
                    "FFFFFF 0000FF FFFFFF FFFFFF FFFFFF FFFFFF\n"
                    "FFFFFF 0000FF FFFFFF FFFFFF FFFFFF FFFFFF\n"},
        PartialCase{"TwoRectanglesBesideIt", {Rect(4, 0, 5, 1), Rect(5, 1, 6, 2)}, false, true,
                    "FFFFFF FFFFFF FFFFFF FFFFFF FF0000 FFFFFF\n"
                    "FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF FF0000\n"},
        PartialCase{"AcrossItsEdge", {Rect(2, 0, 4, 1)}, false, true,
                    "FFFFFF FFFFFF 0000FF FF0000 FFFFFF FFFFFF\n"
                    "FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF\n"},
        PartialCase{"KeyedPictureHidesNothing", {Rect(1, 0, 2, 2)}, true, true,
                    "FFFFFF 0000FF FFFFFF FFFFFF FFFFFF FFFFFF\n"
                    "FFFFFF 0000FF FFFFFF FFFFFF FFFFFF FFFFFF\n"}),
    [](const testing::TestParamInfo<PartialCase>& info) { return std::string(info.param.name); });

TEST_F(CompositeElementTest, AnIncrementalRedrawMatchesAFullOne)
{
    // Ten overlapping elements, some keyed, on a full screen; one moves.
    std::vector<std::unique_ptr<FillElement>> elements;
    // At most i = 9 the colour is (225, 65, 220), so the formulas stay within 0 to 255. Images 0,
    // 3, 6 and 9 also get a blue patch.
    for (int i = 0; i < 10; ++i) {
        SurfaceRef image = MakeWorld(Rect(0, 0, 120, 90), Color(25 * i, 200 - 15 * i, 40 + 20 * i), 16);
        if (i % 3 == 0) image.FillRect(kBlue, Rect(20, 20, 60, 50), RegionHolder());
        elements.push_back(std::make_unique<FillElement>(image, Paint::Automatic()));
    }
    // Puts elements 0 to 4 in the lower list and 5 to 9 in the upper one, 40 right and 30 down
    // from each other, so the 120 by 90 images overlap. The element with the index moved stands 33
    // further right; -1 moves none.
    auto place = [&](ElementList& lower, ElementList& upper, int moved) {
        for (int i = 0; i < 10; ++i) {
            const Point at(40 * i + (i == moved ? 33 : 0), 30 * i);
            (i < 5 ? lower : upper).Add(elements[i].get(), at);
        }
    };

    CompositeElement incremental;
    MakeScreen(incremental, Rect(0, 0, 640, 480));
    ElementList lower, upper;
    place(lower, upper, -1);
    incremental.AddLayer(&lower, 2);
    incremental.AddLayer(&upper, 1);
    Settle(incremental);
    const uint64_t before = PixelHash(*incremental.SurfaceOf());
    // Goes from (280, 210) to (313, 210), the place that the second screen below gives element 7
    // from the start.
    upper.MoveElement(elements[7].get(), Point(40 * 7 + 33, 30 * 7));
    EXPECT_TRUE(incremental.Compose());

    CompositeElement full;
    MakeScreen(full, Rect(0, 0, 640, 480));
    ElementList fullLower, fullUpper;
    // The same elements are placed in two more lists; a position belongs to the list entry, not to
    // the element.
    place(fullLower, fullUpper, 7);
    full.AddLayer(&fullLower, 2);
    full.AddLayer(&fullUpper, 1);
    full.Compose();
    EXPECT_EQ(PixelHash(*incremental.SurfaceOf()), PixelHash(*full.SurfaceOf()));
    // Without this check the hashes could also agree because the move had no visible effect.
    EXPECT_NE(PixelHash(*incremental.SurfaceOf()), before);
}

class CompositeWindowTest : public CompositeElementTest {
protected:
    void SetUp() override
    {
        // The window calls below take no window system, so the test's own one must be in use
        // before them.
        fPrevious = UseWindowSystem(&fSystem);
        ASSERT_EQ(fWindow.RegisterClassParams(WindowClassParams(SafeString("CompositeTest"))), 1);
        WindowSpec spec;
        // A window of 40 by 10 pixels at (100, 50) of the display, the offset that Row and the
        // direct pixel reads add.
        spec.fFrame = Rect(100, 50, 140, 60);
        ASSERT_EQ(fWindow.Create(spec), 1);
    }
    void TearDown() override
    {
        // Destroyed while the test's window system is still in use, before the previous one is put
        // back.
        fWindow.Destroy();
        UseWindowSystem(fPrevious);
    }
    // The window's row of client pixels at y, as 0xRRGGBB values.
    std::vector<uint32_t> Row(int32_t y, int32_t width)
    {
        std::vector<uint32_t> row;
        // The mask drops the top byte, leaving the three colour bytes to compare.
        for (int32_t x = 0; x < width; ++x) row.push_back(fDisplay.GetFrame().At(100 + x, 50 + y) & 0xFFFFFF);
        return row;
    }

    kestro::host::ManualClock fClock;
    kestro::host::ScriptedEventSource fEvents{fClock};
    kestro::host::MemoryDisplay fDisplay;
    // Declared after the events, clock and display because it is built from them.
    kestro::host::WindowSystem fSystem{fEvents, fClock, &fDisplay};
    kestro::host::WindowSystem* fPrevious = nullptr;
    Window fWindow;
};

// Display pixels as Row returns them. G is the grey of the background, not green, and O is a
// display pixel that nothing has been copied to.
constexpr uint32_t R = 0xFF0000;
constexpr uint32_t G = 0x808080;
constexpr uint32_t W = 0xFFFFFF;
constexpr uint32_t O = 0x000000;

TEST_F(CompositeWindowTest, TheCopyToTheWindowFollowsTheDirtyAreaToWhereItLands)
{
    OneLayerScreen s(Rect(0, 0, 4, 1), MakeWorld(Rect(0, 0, 4, 1), kRed), Point(0, 0));
    CompositeElement& screen = s.screen;
    FillElement& red = s.element;
    red.SurfaceOf()->FillAll(kWhite);
    // The whole image is now white, but only column 1 is due, so columns 2 and 3 of the screen
    // stay red.
    red.InvalidateRect(Rect(1, 0, 2, 1));

    // Same size, 10 pixels to the right: the dirty pixel lands at 11.
    EXPECT_TRUE(screen.ComposeAndDraw(fWindow, Rect(0, 0, 4, 1), Rect(10, 0, 14, 1), false));
    EXPECT_EQ(screen.DirtyRegion().GetBounds(), Rect(1, 0, 2, 1)) << "the copy does not move the area itself";
    // The last argument asks for the dirty area to be cleared after the copy, and that reaches the
    // layer's element as well.
    EXPECT_TRUE(screen.DrawTo(fWindow, Rect(0, 0, 4, 1), Rect(10, 0, 14, 1), RegionHolder(), true));
    EXPECT_EQ(Row(0, 15), (std::vector<uint32_t>{O, O, O, O, O, O, O, O, O, O, O, W, O, O, O}));
    EXPECT_FALSE(screen.IsDirty());
    EXPECT_FALSE(red.IsDirty());

    // Stretched, the dirty area does not apply: only the given clip limits the copy.
    red.InvalidateRect(Rect(0, 0, 1, 1));
    screen.Compose();
    EXPECT_TRUE(screen.DrawTo(fWindow, Rect(0, 0, 4, 1), Rect(0, 0, 8, 1), RegionHolder(Rect(2, 0, 8, 1)), false));
    // Each source column is two pixels wide here. The screen holds white, white, red, red, which
    // stretches to columns 0 to 3 and 4 to 7, and the clip from 2 to 8 cuts off the first two.
    EXPECT_EQ(Row(0, 9), (std::vector<uint32_t>{O, O, W, W, R, R, R, R, O}));
    EXPECT_EQ(screen.DirtyRegion().GetBounds(), Rect(0, 0, 1, 1)) << "kept, in place, without the clear flag";
}

TEST_F(CompositeWindowTest, DrawingToTheWindowCopiesThePartInItsClientArea)
{
    CompositeElement screen;
    MakeScreen(screen, Rect(0, 0, 50, 2));
    ASSERT_TRUE(screen.ComposeAndDrawToWindow(fWindow, true) == false) << "no layers: nothing composed";
    FillElement red(MakeWorld(Rect(0, 0, 1, 1), kRed));
    ElementList layer;
    // The screen is 50 wide but the window only 40, so column 39 is the last one that can appear.
    layer.Add(&red, Point(39, 0));
    screen.AddLayer(&layer, 1);
    EXPECT_TRUE(screen.ComposeAndDrawToWindow(fWindow, true));
    EXPECT_EQ(fDisplay.GetFrame().At(100 + 39, 50) & 0xFFFFFF, R);
    EXPECT_EQ(fDisplay.GetFrame().At(100 + 38, 51) & 0xFFFFFF, G);
    EXPECT_EQ(fDisplay.GetFrame().At(100 + 40, 50) & 0xFFFFFF, O) << "outside the client area";

    // A window that was never created makes the copy fail.
    Window none;
    EXPECT_FALSE(screen.DrawTo(none, Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), RegionHolder(), true));
}

TEST_F(CompositeElementTest, DrawingIntoASurfaceCopiesTheDirtyAreaAndClearsIt)
{
    OneLayerScreen s(Rect(0, 0, 4, 1), MakeWorld(Rect(0, 0, 1, 1), kRed), Point(2, 0));
    CompositeElement& screen = s.screen;
    screen.InvalidateRect(Rect(2, 0, 3, 1));
    screen.Compose();

    SurfaceRef target = MakeWorld(Rect(0, 0, 4, 1), kBlack);
    EXPECT_TRUE(screen.Draw(target, Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), RegionHolder()));
    // Only the dirty column 2 was copied; the other three keep the target's black rather than the
    // screen's grey.
    EXPECT_EQ(PixelRows(target), "000000 000000 FF0000 000000\n");
    EXPECT_FALSE(screen.IsDirty());
    // With nothing dirty the whole picture is copied.
    EXPECT_TRUE(screen.Draw(target, Rect(), Rect(), RegionHolder()));
    // Empty source and destination rectangles stand for the whole picture.
    EXPECT_EQ(PixelRows(target), "808080 808080 FF0000 808080\n");
}

TEST_F(CompositeElementTest, LayerKeysAreUniqueAndLeavingLayersDirtyTheirArea)
{
    CompositeElement screen;
    MakeScreen(screen, Rect(0, 0, 40, 40));
    FillElement a(MakeWorld(Rect(0, 0, 4, 4), kRed));
    FillElement b(MakeWorld(Rect(0, 0, 4, 4), kRed));
    ElementList first, second, third;
    first.Add(&a, Point(0, 0));
    second.Add(&b, Point(10, 10));
    EXPECT_FALSE(screen.AddLayer(nullptr, 1));
    ASSERT_TRUE(screen.AddLayer(&first, 1));
    ASSERT_TRUE(screen.AddLayer(&second, 5));
    // Refused because the key is in use; the next line is refused because the layer is already
    // held, though key 9 is free. Neither attempt may leave a trace, as adding the third layer
    // under 9 shows.
    EXPECT_FALSE(screen.AddLayer(&third, 5));
    EXPECT_FALSE(screen.AddLayer(&first, 9));
    ASSERT_TRUE(screen.AddLayer(&third, 9));

    screen.ClearDirty();
    EXPECT_FALSE(screen.SetLayerKey(&first, 5));
    EXPECT_FALSE(screen.SetLayerKey(nullptr, 7));
    EXPECT_FALSE(screen.IsDirty()) << "a refused key change changes nothing";
    EXPECT_TRUE(screen.SetLayerKey(&first, 7));
    // A changed key can change what covers what, so the layer's own area has to be composed again.
    EXPECT_EQ(screen.DirtyRegion().GetBounds(), Rect(0, 0, 4, 4));
    // The first layer moved to key 7, so nothing is held under key 1 any more.
    EXPECT_FALSE(screen.RemoveLayer(1));

    screen.ClearDirty();
    EXPECT_TRUE(screen.RemoveLayer(5));
    EXPECT_EQ(screen.DirtyRegion().GetBounds(), Rect(10, 10, 14, 14));
    EXPECT_EQ(screen.LayerCount(), 2u);
    screen.RemoveLayersInRange(9, 6);
    EXPECT_EQ(screen.LayerCount(), 2u) << "an upside-down range holds no key";
    // Both ends belong to the range: the keys left are 7 and 9, and both go.
    screen.RemoveLayersInRange(6, 9);
    EXPECT_EQ(screen.LayerCount(), 0u);

    screen.AddLayer(&first, 1);
    screen.AddLayer(&second, 2);
    screen.ClearDirty();
    screen.InvalidateLayers();
    // The bounds enclose both 4 by 4 elements, at (0, 0) and (10, 10).
    EXPECT_EQ(screen.DirtyRegion().GetBounds(), Rect(0, 0, 14, 14));
}

TEST_F(CompositeElementTest, ElementsAreAddedToAndRemovedFromEveryLayer)
{
    CompositeElement screen;
    MakeScreen(screen, Rect(0, 0, 8, 8));
    FillElement element(MakeWorld(Rect(0, 0, 2, 2), kRed));
    ElementList first, second;
    EXPECT_FALSE(screen.AddToLayers(&element, Point(1, 1)));
    screen.AddLayer(&first, 1);
    screen.AddLayer(&second, 2);
    EXPECT_TRUE(screen.AddToLayers(&element, Point(1, 1)));
    // One element held by two layers counts twice.
    EXPECT_EQ(screen.ElementCount(), 2u);
    EXPECT_FALSE(screen.AddToLayers(nullptr, Point(1, 1)));
    EXPECT_TRUE(screen.RemoveFromLayers(&element));
    EXPECT_EQ(screen.ElementCount(), 0u);
    // The first removal took it out of both layers, so there is nothing left to remove.
    EXPECT_FALSE(screen.RemoveFromLayers(&element));
}

TEST_F(CompositeElementTest, SurfaceQueriesAndSnapshots)
{
    CompositeElement screen;
    EXPECT_FALSE(screen.IsOpen());
    EXPECT_FALSE(screen.Open("anything"));
    EXPECT_FALSE(screen.CanOpenResource());
    MakeScreen(screen, Rect(0, 0, 32, 32));
    EXPECT_TRUE(screen.IsOpen());
    EXPECT_EQ(screen.BackgroundColor(), kGrey);
    EXPECT_EQ(screen.GetBounds(), Rect(0, 0, 32, 32));
    EXPECT_EQ(screen.DirtyRegion().GetBounds(), Rect(0, 0, 32, 32)) << "a new surface is all to compose";
    EXPECT_EQ(screen.GetDepth().Value(), 32);
    // 32 by 32 pixels of 4 bytes make 4096 bytes.
    EXPECT_EQ(screen.MemoryKB(), 4);

    screen.ClearDirty();
    EXPECT_TRUE(screen.SetBounds(Rect(0, 0, 64, 32)));
    EXPECT_EQ(screen.DirtyRegion().GetBounds(), Rect(0, 0, 64, 32));

    screen.Compose();
    FillElement snapshot;
    // A snapshot is given for time value 0 but refused for 1.
    EXPECT_FALSE(screen.RenderInto(&snapshot, ScaledTime(600, 1)));
    EXPECT_TRUE(screen.RenderInto(&snapshot, ScaledTime(600, 0)));
    EXPECT_EQ(snapshot.GetBounds(), Rect(0, 0, 64, 32));
    EXPECT_EQ(snapshot.GetFill().Kind(), Paint::kPlain);
    CompositeElement other;
    EXPECT_FALSE(screen.RenderInto(&other, ScaledTime(600, 0))) << "only a fill element takes a snapshot";

    screen.Reset();
    EXPECT_FALSE(screen.IsOpen());
    // Reset drops the dirty area together with the surface, so nothing is left waiting to be
    // composed.
    EXPECT_FALSE(screen.IsDirty());
}

TEST_F(CompositeElementTest, TheFrameRateFigureIsWrittenOnEveryComposition)
{
    CompositeElement screen(true);
    EXPECT_TRUE(screen.ShowsFrameRate());
    MakeScreen(screen, Rect(0, 0, 64, 32));
    ElementList layer;
    screen.AddLayer(&layer, 1);
    Settle(screen);
    // With the figure on, a composition happens even with nothing dirty; the
    // figure is drawn over the top-left corner and that place is to be copied,
    // while nothing else is painted.
    screen.SurfaceOf()->FillRect(kWhite, Rect(60, 30, 61, 31), RegionHolder());
    // Each round answers true although nothing else is dirty, since the figure is written anew
    // every time.
    for (int i = 0; i < 25; ++i) EXPECT_TRUE(screen.Compose());
    EXPECT_EQ(PixelAt(*screen.SurfaceOf(), Point(60, 30)), kWhite);
    EXPECT_THAT(std::string(screen.FrameRateText().Text()), testing::MatchesRegex("[0-9]+\\.[0-9]"));
    const Rect figure = screen.FrameRateBounds();
    ASSERT_FALSE(figure.IsEmpty());
    EXPECT_EQ(figure.TopLeft(), Point(0, 0));
    // The figure's width follows its text, which follows the real clock, so
    // the place copied is that of every figure written: the last one within
    // it, the far corner outside it.
    const Rect copied = screen.DirtyRegion().GetBounds();
    // The overlap equals the figure only if the figure lies wholly within the copied area.
    EXPECT_EQ(Rect::Overlap(copied, figure), figure);
    EXPECT_EQ(copied.TopLeft(), Point(0, 0));
    EXPECT_FALSE(copied.Contains(Point(60, 30)));
    bool written = false;
    for (int32_t y = figure.top; y < figure.bottom; ++y) {
        for (int32_t x = figure.left; x < figure.right; ++x) {
            // One pixel that differs from the background is enough, as the text itself varies from
            // run to run.
            written = written || !(PixelAt(*screen.SurfaceOf(), Point(x, y)) == kGrey);
        }
    }
    EXPECT_TRUE(written);

    // Turned off, the figure's place is composed once more, without it.
    screen.ClearDirty();
    screen.SetFrameRateDisplay(false);
    EXPECT_FALSE(screen.ShowsFrameRate());
    // The dirty area was just cleared, so this composition comes from switching the figure off.
    EXPECT_TRUE(screen.Compose());
    EXPECT_EQ(PixelAt(*screen.SurfaceOf(), Point(1, 1)), kGrey);
    screen.ClearDirty();
    // With the figure off, an idle screen is again left alone.
    EXPECT_FALSE(screen.Compose());
}

}  // namespace
