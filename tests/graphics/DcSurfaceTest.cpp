/*
 * Checks drawing through device contexts: copies with different Paints and clips, fills, text
 * measuring, DIB transfer, file loading and drawing into windows. BitmapDc supplies a context with
 * a bitmap of its own, and SourceAt and DestinationAt fill it with patterns that cannot be
 * confused, so a test can state the colour expected at a pixel. WindowDcTest builds a window
 * system on an in-memory display, where drawing lands in the frame at once and is presented when
 * the window's context is given back. The window system, the fonts and the mask blit switch are
 * global and are put back after use.
 */
#include "graphics/DcSurface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/Paint.h"
#include "core/Region.h"
#include "core/SurfaceRef.h"
#include "graphics/BitmapSurface.h"
#include "graphics/Brush.h"
#include "graphics/Palette.h"
#include "graphics/GWorldSurface.h"
#include "graphics/GraphicsSurfaceKinds.h"
#include "host/headless/ManualClock.h"
#include "host/headless/MemoryDisplay.h"
#include "host/headless/ScriptedEventSource.h"
#include "platform/ResourceData.h"
#include "tests/core/TempDrives.h"
#include "tests/graphics/BmpBytes.h"
#include "tests/host/gdi/BlockFonts.h"
#include "tests/platform/PlatformTestHost.h"

namespace gdi = kestro::host;

namespace KESTRO_UNITY_ID {

// A local device context surface holding a bitmap of its own.
class BitmapDc : public LocalDcSurface {
public:
    BitmapDc(int32_t width, int32_t height, uint32_t layout = 17) {
        // fDc comes from LocalDcSurface and is ready before this body runs. The object selected
        // before is kept so that the destructor can put it back.
        fBitmap = gdi::CreateBitmapOfLayout(width, height, layout);
        fOld = fDc->SelectObject(fBitmap);
    }
    ~BitmapDc() override {
        // The bitmap is deselected before it is deleted. This body runs before the base
        // destructor, so fDc still exists.
        fDc->SelectObject(fOld);
        gdi::DeleteObject(fBitmap);
    }
    void Paint(const std::function<Color(int32_t, int32_t)>& colour) {
        for (int32_t y = 0; y < fBitmap->fPixels.Height(); ++y)
            for (int32_t x = 0; x < fBitmap->fPixels.Width(); ++x) SetPixel(colour(x, y), Point(x, y));
    }
    gdi::GdiBitmap* Bitmap() const { return fBitmap; }

private:
    gdi::GdiBitmap* fBitmap;
    gdi::GdiObject* fOld;
};

const Color kKey(0, 255, 0);
// The other colours have blue 0xA5 and so never equal kKey. Up to 15, x * 16 stays within a byte.
// (1, 2) is a key pixel because 1 * 3 + 2 = 5; (1, 1) is Color(16, 16, 0xA5).
Color SourceAt(int32_t x, int32_t y) {
    return (x * 3 + y) % 5 == 0 ? kKey : Color(uint8_t(x * 16), uint8_t(y * 16), 0xA5);
}
// Red 0x3C is 60, which is no multiple of 16 and not 0, so within 16 by 16 no destination pixel
// equals a source pixel or kKey.
Color DestinationAt(int32_t x, int32_t y) { return Color(0x3C, uint8_t(255 - y * 16), uint8_t(x * 15)); }

struct CopyCase {
    const char* name;
    std::function<Paint()> paint;
    Rect source;
    Rect destination;
    // The destination's pixel after the copy.
    std::function<Color(int32_t, int32_t)> expected;
};

bool Inside(const Rect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

class DcCopyTest : public testing::TestWithParam<std::tuple<CopyCase, bool>> {
protected:
    // The switch is static and outlives the test, also one that an assertion ended early.
    void TearDown() override { DcSurface::SetMaskBltAvailable(true); }
};

// Every transfer Paint the device contexts honour, on both ways of making the
// transparent copy.
TEST_P(DcCopyTest, CopyLeavesExactlyTheExpectedPixels) {
    const auto& [c, maskBlt] = GetParam();
    DcSurface::SetMaskBltAvailable(maskBlt);
    BitmapDc source(16, 16), target(16, 16);
    source.Paint(SourceAt);
    target.Paint(DestinationAt);
    ASSERT_EQ(source.CopyToDc(target, c.source, c.destination, RegionHolder(), c.paint()), 1);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(target.GetPixel(Point(x, y)), c.expected(x, y)) << c.name << " at " << x << "," << y;
}

// Both are 10 by 8, so nothing is stretched. Destination (x, y) takes source (x - 2, y + 2): (4,
// 1) comes from (2, 3).
const Rect kSourceRect(2, 3, 12, 11);
const Rect kDestinationRect(4, 1, 14, 9);

// (4, 2) takes source (2, 4), where 2 * 3 + 4 = 10 makes a key pixel, so the destination stays;
// (4, 1) takes (2, 3), an ordinary colour, and is overwritten.
Color Keyed(int32_t x, int32_t y) {
    if (!Inside(kDestinationRect, x, y)) return DestinationAt(x, y);
    const Color s = SourceAt(x - 2, y + 2);
    return s == kKey ? DestinationAt(x, y) : s;
}

// Five Paints times two ways of copying give ten tests. In PlainStretched each source pixel covers
// 2 by 2, so (5, 3) comes from (2, 1). Blend answers 1 like the others and yet leaves the
// destination as it was.
INSTANTIATE_TEST_SUITE_P(
    Paints, DcCopyTest,
    testing::Combine(
        testing::Values(
            CopyCase{"Plain", [] { return Paint(); }, kSourceRect, kDestinationRect,
                     [](int32_t x, int32_t y) {
                         return Inside(kDestinationRect, x, y) ? SourceAt(x - 2, y + 2) : DestinationAt(x, y);
                     }},
            CopyCase{"PlainStretched", [] { return Paint(); }, Rect(0, 0, 8, 8), Rect(0, 0, 16, 16),
                     [](int32_t x, int32_t y) { return SourceAt(x / 2, y / 2); }},
            CopyCase{"TransparentColour", [] { return Paint(kKey); }, kSourceRect, kDestinationRect, Keyed},
            CopyCase{"TransparentPair", [] { return Paint(ColorPair(kKey)); }, kSourceRect, kDestinationRect,
                     Keyed},
            CopyCase{"Blend", [] { return Paint(true); }, kSourceRect, kDestinationRect, DestinationAt}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<CopyCase, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "MaskBlt" : "Composed");
    });

TEST(DcSurfaceTest, PatternPaintMasksWithAOneBitSurface) {
    // Runs with MaskBlt first and then without, with fresh surfaces each time, and must give the
    // same picture both ways.
    for (bool maskBlt : {true, false}) {
        DcSurface::SetMaskBltAvailable(maskBlt);
        BitmapDc source(16, 16), target(16, 16);
        auto* mask = new BitmapDc(16, 16, 1);
        source.Paint(SourceAt);
        target.Paint(DestinationAt);
        // White keeps the destination and black lets the source through, so columns 0 to 4 stay.
        mask->Paint([](int32_t x, int32_t) { return x < 5 ? Color(255, 255, 255) : Color(0, 0, 0); });
        SurfaceRef pattern(mask);
        // An unprepared pattern draws nothing.
        ASSERT_EQ(source.CopyToDc(target, Rect(0, 0, 16, 16), Rect(0, 0, 16, 16), RegionHolder(),
                                  Paint(pattern, false)),
                  1);
        // Column 9 is black in the mask, so a prepared pattern would have changed this pixel.
        EXPECT_EQ(target.GetPixel(Point(9, 9)), DestinationAt(9, 9));
        Paint prepared(pattern, true);
        ASSERT_EQ(prepared.Kind(), Paint::kPattern);
        ASSERT_EQ(source.CopyToDc(target, Rect(0, 0, 16, 16), Rect(0, 0, 16, 16), RegionHolder(), prepared), 1);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                ASSERT_EQ(target.GetPixel(Point(x, y)), x < 5 ? DestinationAt(x, y) : SourceAt(x, y))
                    << maskBlt << " " << x << "," << y;
        // The mask is back in its own device context.
        EXPECT_EQ(mask->GetDc()->SelectedBitmap(), mask->Bitmap());
    }
    DcSurface::SetMaskBltAvailable(true);
}

TEST(DcSurfaceTest, CopiesNeedADeviceContextOnBothSides) {
    BitmapDc source(4, 4);
    // Holds no device context. The copy fails in either direction, and GetBounds and GetDepth
    // answer empty values, not what the caller passed in.
    DcSurface empty;
    EXPECT_EQ(source.CopyToDc(empty, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), RegionHolder(), Paint()), 0);
    EXPECT_EQ(empty.CopyToDc(source, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), RegionHolder(), Paint()), 0);
    EXPECT_EQ(empty.IsValid(), 0);
    EXPECT_EQ(empty.FillRect(kKey, Rect(0, 0, 2, 2), RegionHolder()), 0);
    Rect bounds(1, 2, 3, 4);
    EXPECT_EQ(empty.GetBounds(bounds), Rect());
    PixelDepth depth(8);
    EXPECT_EQ(empty.GetDepth(depth).Value(), 0);
}

TEST(DcSurfaceTest, MemoryDeviceContextAnswersItsBitmapsBoundsAndDepth) {
    BitmapDc colour(12, 7), mono(5, 3, 1);
    Rect bounds;
    EXPECT_EQ(colour.GetBounds(bounds), Rect(0, 0, 12, 7));
    PixelDepth depth;
    EXPECT_EQ(colour.GetDepth(depth).Value(), 32);
    EXPECT_EQ(colour.HasAlpha(), 1);
    EXPECT_EQ(mono.GetDepth(depth).Value(), 1);
    EXPECT_EQ(colour.Kind(), Surface::kDc);
    // 12 * 7 pixels of 4 bytes are 336 bytes, which count as 1 kilobyte and not 0.
    EXPECT_EQ(colour.SizeInKilobytes(), 1u);
    EXPECT_EQ(colour.CanCreate(), 0);
    // Only a one-bit device context is a mask already; neither changes.
    EXPECT_EQ(colour.MakeMask(&kKey), 0);
    EXPECT_EQ(mono.MakeMask(nullptr), 1);
    EXPECT_EQ(mono.GetDepth(depth).Value(), 1);

    colour.Fill(Color(7, 8, 9));
    EXPECT_EQ(colour.GetPixel(Point(11, 6)), Color(7, 8, 9));
    EXPECT_EQ(colour.FillRect(kKey, Rect(2, 2, 4, 4), RegionHolder()), 1);
    EXPECT_EQ(colour.GetPixel(Point(3, 3)), kKey);
    EXPECT_EQ(colour.GetPixel(Point(4, 3)), Color(7, 8, 9));
}

TEST(DcSurfaceTest, MixModesOutsideOneToSixteenChangeNothing) {
    LocalDcSurface dc;
    // SetMixMode answers the mode it replaces, here the default of a new context, and 0 when it
    // refuses. The two refused values must leave kR2XorPen in force.
    EXPECT_EQ(dc.SetMixMode(gdi::kR2XorPen), gdi::kR2CopyPen);
    EXPECT_EQ(dc.SetMixMode(0), 0);
    EXPECT_EQ(dc.SetMixMode(17), 0);
    EXPECT_EQ(dc.GetMixMode(), gdi::kR2XorPen);
    EXPECT_EQ(dc.IsTextMapMode(), 1);
}

TEST(DcSurfaceTest, SelectionAnswersThePreviousObject) {
    LocalDcSurface dc;
    Brush brush(kKey);
    EXPECT_EQ(dc.Select(nullptr), nullptr);
    EXPECT_EQ(dc.IsSelected(nullptr), 0);
    EXPECT_EQ(dc.IsSelected(brush.GetHandle()), 0);
    DcSurface::HGDIOBJ previous = dc.Select(brush);
    EXPECT_EQ(DcSurface::ObjectType(previous), gdi::kObjBrush);
    EXPECT_EQ(dc.IsSelected(brush.GetHandle()), 1);
    EXPECT_EQ(dc.CurrentObject(gdi::kObjBrush), brush.GetHandle());
    // brush is destroyed before dc, being declared later, so it is deselected first.
    dc.Select(previous);
}

TEST(DcSurfaceTest, ScreenDeviceCapsAnswersTheScreensMeasures) {
    EXPECT_EQ(ScreenDeviceCaps(gdi::kLogPixelsY), gdi::TheGdiScreen().logPixelsY);
    EXPECT_EQ(ScreenDeviceCaps(gdi::kBitsPixel), gdi::TheGdiScreen().bitsPerPixel);
    EXPECT_EQ(ScreenDeviceCaps(gdi::kSizePalette), 0);
}

TEST(DcSurfaceTest, TextSizeInAWidthKeepsToTheLimit) {
    gdi::BlockFonts fonts;
    gdi::FontService* saved = gdi::TheGdiScreen().fonts;
    gdi::TheGdiScreen().fonts = &fonts;
    LocalDcSurface dc;
    gdi::GdiFont* font = gdi::CreateFontIndirect({});
    DcSurface::HGDIOBJ old = dc.Select(font);
    // At 12 the words break onto three lines, 3 * 8 = 24 high. Limits below 1 are measured as a
    // width of 1.
    struct {
        int32_t limit;
        Size want;
    } cases[] = {
        {0, Size(1, 24)},             // a width of 1: one word a line, cut to 1
        {-5, Size(1, 24)},
        {12, Size(12, 24)},           // "efgh" is 20 wide, cut to 12
        {100, Size(50, 8)},
        {0x7FFFFFFF, Size(50, 8)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dc.TextSizeInWidth("ab cd efgh", c.limit, gdi::kDtWordBreak), c.want) << c.limit;
    }
    EXPECT_EQ(dc.GetTextWidth("abc"), 15);
    EXPECT_EQ(std::string(dc.GetTextFace().Text()), "Blocks of a long face name");
    dc.Select(old);
    gdi::DeleteObject(font);
    gdi::TheGdiScreen().fonts = saved;
}

intptr_t Quiet(gdi::WindowSystem& system, HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return gdi::WindowSystem::DefaultProcedure(system, window, message, wParam, lParam);
}

class WindowDcTest : public testing::Test {
protected:
    void SetUp() override {
        fPrevious = UseWindowSystem(&fSystem);
        gdi::WindowClassInfo info;
        info.procedure = &Quiet;
        info.className = "DcTest";
        fSystem.RegisterClass(info);
        gdi::WindowCreation creation;
        creation.className = "DcTest";
        creation.style = 0x00CF0000;  // caption and sizing border: the client area lies inside
        creation.x = 30;
        creation.y = 40;
        creation.width = 200;
        creation.height = 100;
        fHandle = fSystem.CreateWindowEx(creation);
        ASSERT_NE(fHandle, 0u);
        fWindow = std::make_unique<Window>(fHandle, false);
    }
    void TearDown() override {
        // The wrapper goes while its own window system is still installed.
        fWindow.reset();
        UseWindowSystem(fPrevious);
    }

    // The order matters: the event source takes the clock, and the window system takes all three,
    // so they are built before it and destroyed after it.
    gdi::ManualClock fClock;
    gdi::ScriptedEventSource fEvents{fClock};
    gdi::MemoryDisplay fDisplay;
    gdi::WindowSystem fSystem{fEvents, fClock, &fDisplay};
    gdi::WindowSystem* fPrevious = nullptr;
    HWND fHandle = 0;
    std::unique_ptr<Window> fWindow;
};

TEST_F(WindowDcTest, BoundsAreScreenCoordinatesOrClientCoordinates) {
    const gdi::PixelRect frame = fSystem.WindowRect(fHandle);
    const gdi::PixelRect client = fSystem.ClientRect(fHandle);
    // The second argument chooses the area: 0 the whole window in screen coordinates, 1 the client
    // area, whose origin is (0, 0).
    WindowDcSurface whole(*fWindow, 0), inner(*fWindow, 1);
    Rect bounds;
    EXPECT_EQ(whole.GetBounds(bounds), Rect(frame.left, frame.top, frame.right, frame.bottom));
    EXPECT_EQ(inner.GetBounds(bounds), Rect(0, 0, client.right, client.bottom));
    // The plain device-context answer for a window's device context: its window's rectangle.
    EXPECT_EQ(inner.DcSurface::GetBounds(bounds), Rect(frame.left, frame.top, frame.right, frame.bottom));
    EXPECT_EQ(inner.WindowOfDc(), nullptr);  // the wrapper is not registered
    PixelDepth depth;
    EXPECT_EQ(inner.GetDepth(depth).Value(), 32);
}

TEST_F(WindowDcTest, ClientDrawingLandsInTheWindowsPartOfTheFrame) {
    int32_t x = 0, y = 0;
    fSystem.ClientToScreen(fHandle, x, y);
    const gdi::PixelRect client = fSystem.ClientRect(fHandle);
    const gdi::Frame& frame = fDisplay.GetFrame();
    const uint32_t key = 0x0000FF00;
    {
        // The block ends the surface's life and so gives the context back, which is what presents
        // the drawing.
        WindowDcSurface inner(*fWindow, 1);
        inner.Fill(kKey);
        EXPECT_EQ(frame.At(x, y), key);
        EXPECT_NE(fDisplay.PresentedAt(x, y), key);
    }
    // Shown once given back.
    EXPECT_EQ(fDisplay.PresentedAt(x, y), key);
    EXPECT_EQ(fDisplay.PresentedAt(x + client.right - 1, y + client.bottom - 1), key);
    EXPECT_EQ(frame.At(x + client.right - 1, y + client.bottom - 1), key);
    // The fill stops at the client area's edges: the columns just left and right of it belong to
    // the window's border.
    EXPECT_NE(frame.At(x - 1, y), key);
    EXPECT_NE(frame.At(x + client.right, y), key);
}

TEST_F(WindowDcTest, PaintDeviceContextDrawsOnlyTheUpdateAreaAndValidatesIt) {
    const gdi::PixelRect update{10, 5, 30, 25};
    // Clears whatever was waiting to be painted since the window was created, so that the
    // rectangle added next is the whole update area.
    fSystem.ValidateRect(fHandle, nullptr);
    fSystem.InvalidateRect(fHandle, &update);
    {
        PaintDcSurface paint(*fWindow);
        EXPECT_EQ(paint.PaintRect(), Rect(10, 5, 30, 25));
        // Asks for 100 by 100, but the paint context is clipped to the update area, so (29, 24) is
        // the last pixel drawn and (30, 24) is not.
        paint.FillRect(kKey, Rect(0, 0, 100, 100), RegionHolder());
    }
    gdi::PixelRect left;
    EXPECT_FALSE(fSystem.GetUpdateRect(fHandle, &left));
    int32_t x = 0, y = 0;
    fSystem.ClientToScreen(fHandle, x, y);
    const gdi::Frame& frame = fDisplay.GetFrame();
    EXPECT_EQ(frame.At(x + 10, y + 5), 0x0000FF00u);
    EXPECT_EQ(frame.At(x + 29, y + 24), 0x0000FF00u);
    EXPECT_NE(frame.At(x + 30, y + 24), 0x0000FF00u);
    EXPECT_NE(frame.At(x + 9, y + 5), 0x0000FF00u);
}

}  // namespace

namespace KESTRO_UNITY_ID {

TEST(DcSurfaceClipTest, ClippedCopyAndFillDrawInsideTheClipAndLeaveNoClipBehind) {
    BitmapDc source(16, 16), target(16, 16);
    source.Paint(SourceAt);
    target.Paint(DestinationAt);
    // A clip of the device context's own, which the clipped copy replaces and then removes.
    target.IntersectClip(Rect(0, 0, 2, 2));
    // The first strip reaches past the 2 by 2 clip set above, so a copy that kept the old clip
    // would miss most of it.
    const Rect parts[] = {Rect(0, 0, 4, 16), Rect(10, 5, 16, 9)};
    const RegionHolder clip{std::span<const Rect>(parts)};
    ASSERT_EQ(source.CopyToDc(target, Rect(0, 0, 16, 16), Rect(0, 0, 16, 16), clip, Paint()), 1);
    Region left;
    // 0 means that no clip is set: the old one is gone as well as the one used for the copy.
    EXPECT_EQ(target.GetClip(left), 0);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const bool inside = x < 4 || (x >= 10 && y >= 5 && y < 9);
            ASSERT_EQ(target.GetPixel(Point(x, y)), inside ? SourceAt(x, y) : DestinationAt(x, y)) << x << "," << y;
        }

    target.IntersectClip(Rect(0, 0, 2, 2));
    ASSERT_EQ(target.FillRect(kKey, Rect(0, 0, 16, 16), RegionHolder(Rect(6, 6, 8, 8))), 1);
    EXPECT_EQ(target.GetClip(left), 0);
    EXPECT_EQ(target.GetPixel(Point(6, 6)), kKey);
    EXPECT_EQ(target.GetPixel(Point(8, 7)), DestinationAt(8, 7));
    // An empty region lets nothing through; a holder with no region clips nothing.
    RegionHolder nothing;
    // (12, 12) lies outside both earlier clips, so it still has its first colour and shows which
    // of the two fills drew.
    nothing.MakeEmptyRegion();
    target.FillRect(kKey, Rect(0, 0, 16, 16), nothing);
    EXPECT_EQ(target.GetPixel(Point(12, 12)), DestinationAt(12, 12));
    target.FillRect(kKey, Rect(0, 0, 16, 16), RegionHolder());
    EXPECT_EQ(target.GetPixel(Point(12, 12)), kKey);
}

TEST(DcSurfaceClipTest, ClipRegionRoundTrip) {
    BitmapDc target(16, 16);
    Region none;
    EXPECT_EQ(target.GetClip(none), 0);
    EXPECT_EQ(none.IsEmpty(), 1);
    Region band(Rect(2, 3, 9, 7));
    EXPECT_EQ(target.SelectClip(&band), gdi::kSimpleRegion);
    // Cutting columns 4 and 5 out over the full height leaves two pieces, hence a complex region.
    // The bounds stay the same; column 5 is outside and column 6 is the first one back inside.
    EXPECT_EQ(target.ExcludeClip(Rect(4, 3, 6, 7)), gdi::kComplexRegion);
    Region clip;
    EXPECT_EQ(target.GetClip(clip), 1);
    EXPECT_EQ(clip.GetBounds(), Rect(2, 3, 9, 7));
    EXPECT_EQ(clip.ContainsPoint(Point(5, 4)), 0);
    EXPECT_EQ(clip.ContainsPoint(Point(6, 4)), 1);
    EXPECT_EQ(target.SelectClip(nullptr), gdi::kSimpleRegion);
    EXPECT_EQ(target.GetClip(clip), 0);
}

}  // namespace

namespace KESTRO_UNITY_ID {

// Copies between references go to the destination kind's copy: a device
// context destination is reached, a graphics world is not reached from a
// device context.
TEST(DcSurfaceRoutingTest, ReferencesRouteCopiesByTheDestinationsKind) {
    InstallGraphicsSurfaceKinds();
    auto* from = new BitmapDc(8, 8);
    auto* to = new BitmapDc(8, 8);
    from->Paint(SourceAt);
    to->Paint(DestinationAt);
    // The references hold the surfaces made with new; the raw pointers are used below only while
    // those references live.
    SurfaceRef source(from), destination(to);
    EXPECT_EQ(SurfaceRef::CopyBitsFrom(source, destination, Rect(0, 0, 8, 8), Rect(0, 0, 8, 8), RegionHolder(),
                                       Paint()),
              1);
    EXPECT_EQ(to->GetPixel(Point(3, 5)), SourceAt(3, 5));

    auto* world = new GWorldSurface();
    ASSERT_EQ(world->Create(Rect(0, 0, 8, 8), PixelDepth(32), PixelFormat(), 0), 1);
    world->Fill(Color(1, 2, 3));
    SurfaceRef worldRef(world);
    EXPECT_EQ(SurfaceRef::CopyBitsFrom(source, worldRef, Rect(0, 0, 8, 8), Rect(0, 0, 8, 8), RegionHolder(),
                                       Paint()),
              0);
    // A new reference of kind 2 holds an empty device-context surface.
    SurfaceRef made;
    // A device context surface cannot create its own context, as CanCreate tells, so the call
    // answers 0 though the reference now has that kind.
    EXPECT_EQ(made.DrawWithMode(Rect(0, 0, 4, 4), Surface::kDc, PixelDepth(32), PixelFormat(), 0, 0), 0);
    EXPECT_EQ(made.Kind(), Surface::kDc);
    EXPECT_EQ(made.IsValid(), 0);
}

// Drawing through whatever device context a surface has or can lend.
TEST(DrawThroughDcTest, SurfacesWithoutADeviceContextAreNotDrawnOn) {
    InstallGraphicsSurfaceKinds();
    int32_t calls = 0;
    // Would answer true, so a false result can only come from DrawThroughDc itself, and calls
    // proves that draw never ran.
    auto draw = [&](DcSurface&) {
        ++calls;
        return true;
    };
    SurfaceRef picture;
    picture.Create(Surface::kPicture, 0);
    SurfaceRef nothing;
    SurfaceRef emptyDc;
    emptyDc.Create(Surface::kDc, 0);
    ASSERT_EQ(emptyDc.Kind(), Surface::kDc);
    for (SurfaceRef* target : {&picture, &nothing, &emptyDc}) EXPECT_FALSE(DrawThroughDc(*target, draw));
    EXPECT_EQ(calls, 0);
}

TEST(DrawThroughDcTest, ABitmapIsLentForOneDrawAndItsAnswerStands) {
    InstallGraphicsSurfaceKinds();
    SurfaceRef dib;
    ASSERT_EQ(dib.DrawWithMode(Rect(0, 0, 4, 4), Surface::kDib, PixelDepth(32), PixelFormat(), 0, 0), 1);
    // The answer is the callback's own: false here although the bitmap was lent, and true in the
    // next call.
    EXPECT_FALSE(DrawThroughDc(dib, [](DcSurface&) { return false; }));
    EXPECT_TRUE(DrawThroughDc(dib, [](DcSurface& dc) { return dc.SetPixel(kKey, Point(2, 1)) != 0; }));
    Color seen;
    // The pixel set during the previous loan is read in a new one, which shows that it reached the
    // DIB itself.
    EXPECT_TRUE(DrawThroughDc(dib, [&](DcSurface& dc) {
        seen = dc.GetPixel(Point(2, 1));
        return true;
    }));
    EXPECT_EQ(seen, kKey);
    // The bitmap went back: another device context can still hold it.
    EXPECT_EQ(dib.FillAll(Color(1, 2, 3)), 1);
}

}  // namespace

namespace KESTRO_UNITY_ID {

// A DIB's pixels reach the device context through its colour table, one-bit
// DIBs too, and a bottom-up DIB is read the same way up as a top-down one.
TEST(DcSurfaceDibTest, DibBitsDrawThroughTheirColourTable) {
    for (bool bottomUp : {false, true}) {
        gdi::PixelBuffer dib;
        ASSERT_TRUE(dib.Allocate(8, 6, 1, 4, bottomUp));
        dib.Palette() = {gdi::MakeQuad(200, 0, 0), gdi::MakeQuad(0, 0, 200)};
        // Raw value 1 is blue and 0 is red. The pattern changes from row to row, so a picture
        // drawn upside down would not match.
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) dib.SetRaw(x, y, (x + 2 * y) % 3 == 0 ? 1 : 0);
        BitmapDc target(16, 16);
        target.Paint(DestinationAt);
        target.SetTextColor(Color(1, 1, 1));  // not used for a DIB
        EXPECT_EQ(target.StretchDibBits(Rect(4, 4, 10, 8), Rect(1, 2, 7, 6), &dib, 0, gdi::kSrcCopy), 1);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                Color want = DestinationAt(x, y);
                if (x >= 4 && x < 10 && y >= 4 && y < 8) {
                    // Target (x, y) takes source (x - 3, y - 2). (5, 4) takes (2, 2), where 2 + 2
                    // * 2 = 6 divides by 3, so it is blue; (4, 4) takes (1, 2) and is red.
                    const bool one = ((x - 3) + 2 * (y - 2)) % 3 == 0;
                    want = one ? Color(0, 0, 200) : Color(200, 0, 0);
                }
                ASSERT_EQ(target.GetPixel(Point(x, y)), want) << bottomUp << " " << x << "," << y;
            }
        EXPECT_EQ(target.StretchDibBits(Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), nullptr, 0, gdi::kSrcCopy), 0);
    }
}

}  // namespace

namespace KESTRO_UNITY_ID {

class DcSurfaceLoadTest : public testing::Test {
protected:
    void SetUp() override {
        InstallGraphicsSurfaceKinds();
        c = drives.Mount('C');
        host.Machine().SetScreen(640, 480, 32);
    }
    PlatformTestHost host;
    TempDrives drives;
    std::filesystem::path c;

    // C:\PIC.BMP, 2 by 2: green, white over blue, red.
    void WritePicture() {
        BmpSpec spec;
        spec.width = 2;
        spec.height = 2;
        spec.depth = 8;
        spec.colors = {0x0000FF, 0xFF0000, 0x00FF00, 0xFFFFFF};
        spec.colorsUsed = 4;
        // Rows bottom first.
        spec.pixels = std::string("\x00\x01\x00\x00\x02\x03\x00\x00", 8);
        TempDrives::Write(c / "PIC.BMP", BmpBytes(spec));
    }
};

// A 2 by 2 picture drawn into a larger context lands at its own place and
// size, and leaves the rest of the context as it was.
TEST_F(DcSurfaceLoadTest, ALoadedFileIsDrawnAtItsOwnRectangle) {
    WritePicture();
    // Larger than the picture in both directions, so stretching to fill the context would show.
    BitmapDc target(4, 3);
    target.Paint(DestinationAt);
    ASSERT_EQ(target.LoadFile(String("C:\\PIC.BMP")), 1);
    const Color expected[2][2] = {{Color(0, 255, 0), Color(255, 255, 255)}, {Color(0, 0, 255), Color(255, 0, 0)}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(target.GetPixel(Point(x, y)), x < 2 && y < 2 ? expected[y][x] : DestinationAt(x, y))
                << x << "," << y;
}

// A load that fails draws nothing.
TEST_F(DcSurfaceLoadTest, AFailedLoadAnswersNoAndLeavesThePixels) {
    // Starts with BM but ends after 15 bytes, before a whole header.
    TempDrives::Write(c / "BAD.BMP", "BM not a bitmap");
    BitmapDc target(3, 3);
    target.Paint(DestinationAt);
    EXPECT_EQ(target.LoadFile(String("C:\\MISSING.BMP")), 0);
    EXPECT_EQ(target.LoadFile(String("C:\\BAD.BMP")), 0);
    // No module is loaded here, so no resource is found.
    EXPECT_EQ(target.LoadResource(129, kBitmapResource), 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(target.GetPixel(Point(x, y)), DestinationAt(x, y));
    LocalDcSurface empty;
    empty.DeleteDc();
    // The picture is good, so the refusal comes from the missing device context alone.
    WritePicture();
    EXPECT_EQ(empty.LoadFile(String("C:\\PIC.BMP")), 0);
}

}  // namespace

namespace KESTRO_UNITY_ID {

// Swatches drawn to a window land in its client area, cell 0 at the client
// origin, and reach the screen once the window's context is given back.
TEST_F(WindowDcTest, PaletteSwatchesDrawInTheClientArea) {
    int32_t x = 0, y = 0;
    fSystem.ClientToScreen(fHandle, x, y);
    const Color colors[] = {Color(0, 255, 0), Color(200, 0, 0)};
    Palette palette;
    ASSERT_TRUE(palette.CreateFromColorTable(colors, 2));
    // DrawSwatches has given the window's context back when it returns, so the presented picture
    // can be checked directly.
    ASSERT_TRUE(palette.DrawSwatches(*fWindow, Rect(0, 0, 64, 64)));
    // 4 by 4 cells.
    EXPECT_EQ(fDisplay.PresentedAt(x, y), 0x0000FF00u);
    EXPECT_EQ(fDisplay.PresentedAt(x + 3, y + 3), 0x0000FF00u);
    // Cell 1 starts at column 4. Frame colours are 0x00RRGGBB, so red 200 reads 0x00C80000.
    EXPECT_EQ(fDisplay.PresentedAt(x + 4, y), 0x00C80000u);
    EXPECT_NE(fDisplay.PresentedAt(x - 1, y - 1), 0x0000FF00u);
}

}  // namespace

namespace KESTRO_UNITY_ID {

// A bitmap made for a window has the display's format and copies, through a
// palette, into the window's client area.
TEST_F(WindowDcTest, BitmapsForAWindowTakeItsFormatAndCopyIntoItsClientArea) {
    BitmapSurface bitmap;
    ASSERT_EQ(bitmap.CreateCompatible(*fWindow, Rect(0, 0, 3, 2)), 1);
    PixelDepth depth;
    Rect bounds;
    EXPECT_EQ(bitmap.GetDepth(depth).Value(), 32);
    EXPECT_EQ(bitmap.GetBounds(bounds), Rect(0, 0, 3, 2));
    ASSERT_EQ(bitmap.FillRect(kKey, Rect(0, 0, 3, 2), RegionHolder()), 1);
    const Color colors[] = {kKey};
    Palette palette;
    ASSERT_TRUE(palette.CreateFromColorTable(colors, 1));
    ASSERT_EQ(bitmap.CopyTo(*fWindow, Rect(0, 0, 3, 2), Rect(1, 1, 4, 3), RegionHolder(), Paint(), &palette), 1);
    int32_t x = 0, y = 0;
    fSystem.ClientToScreen(fHandle, x, y);
    EXPECT_EQ(fDisplay.PresentedAt(x + 1, y + 1), 0x0000FF00u);
    // The 3 by 2 copy starts at (1, 1), so (3, 2) is its last pixel and (0, 0) is not touched.
    EXPECT_EQ(fDisplay.PresentedAt(x + 3, y + 2), 0x0000FF00u);
    EXPECT_NE(fDisplay.PresentedAt(x, y), 0x0000FF00u);
}

}  // namespace
