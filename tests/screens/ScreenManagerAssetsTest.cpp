// The screen manager's presentation of played media over a headless 800 by
// 600 window whose game picture lies at (10, 10): which assets show their
// closed captions, the caption band painted in the view stage and in the
// window, and the new layout when the caption setting changes.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/LayoutConstants.h"
#include "graphics/DcSurface.h"
#include "host/headless/HeadlessMachine.h"
#include "host/headless/HeadlessTimerService.h"
#include "host/headless/MemoryDisplay.h"
#include "host/headless/ScriptedEventSource.h"
#include "media/FillElement.h"
#include "media/TextElement.h"
#include "platform/PlatformHost.h"
#include "platform/Window.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;

constexpr int32_t kWindowOriginX = 10;
constexpr int32_t kWindowOriginY = 10;
const Color kPaintRed(255, 0, 0);

uint32_t RgbOf(const Color& c) { return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue; }

// An item of a strip kind that records what SetShown was given.
class RecordingItem : public RuntimeObject {
public:
    RecordingItem(int32_t kind, int32_t state) : fKind(kind) { SetState(state); }
    int32_t GetKind() const override { return fKind; }
    void SetShown(bool flag, const Color& colour, EventQueue&) override
    {
        fShownCalls.push_back(flag);
        fShownColour = colour;
    }

    int32_t fKind;
    std::vector<bool> fShownCalls;
    Color fShownColour;
};

// While one is live the view may be drawn straight into the window.
class DirectAllowingItem : public RuntimeObject {
public:
    int32_t GetKind() const override { return kInterfaceItemKind; }
};

class ScreenManagerAssetsTest : public media_test::MediaTest {
protected:
    ScreenManagerAssetsTest() : fPreviousHost(SetPlatformHost(PlatformHost{&fTimers, &fMachine, nullptr}))
    {
        fContext.fRuntimeObjects = &fTable;
        fContext.fScreenManager = &fScreen;
    }
    ~ScreenManagerAssetsTest() override
    {
        fQueue.DeleteAll();
        SetPlatformHost(fPreviousHost);
    }

    void SetUp() override
    {
        fPreviousWindows = UseWindowSystem(&fSystem);
        ASSERT_EQ(fWindow.RegisterClassParams(WindowClassParams(SafeString("ScreenManagerAssetsTest"))), 1);
        WindowSpec spec;
        spec.fFrame = Rect(0, 0, 800, 600);
        ASSERT_EQ(fWindow.Create(spec), 1);
        ScreenManagerHooks hooks;
        hooks.fOrigin = [] { return Point(kWindowOriginX, kWindowOriginY); };
        hooks.fCaptionsOn = [this] { return fCaptions; };
        hooks.fEffectsSilent = [this] { return fSilent; };
        hooks.fInventoryMode = [this] { return fInventoryMode; };
        fScreen.SetHooks(std::move(hooks));
        ASSERT_TRUE(fScreen.Attach(&fWindow));
    }
    void TearDown() override
    {
        fScreen.Shutdown();
        fWindow.Destroy();
        UseWindowSystem(fPreviousWindows);
    }

    void GoDirect()
    {
        fTable.Add(&fDirectAllowing);
        fScreen.SetViewMode(ScreenManager::kDirect);
        ASSERT_EQ(fScreen.ViewMode(), ScreenManager::kDirect);
    }
    // Paints a game-area rectangle of the window red, past the compositor.
    void PaintWindow(const Rect& area)
    {
        Rect onWindow = area;
        onWindow.Offset(Point(kWindowOriginX, kWindowOriginY));
        WindowDcSurface surface(fWindow, 1);
        surface.FillRect(kPaintRed, onWindow, RegionHolder());
    }
    uint32_t WindowAt(int32_t x, int32_t y)
    {
        return fDisplay.GetFrame().At(x + kWindowOriginX, y + kWindowOriginY) & 0xFFFFFF;
    }
    uint32_t StageAt(int32_t x, int32_t y) { return RgbOf(media_test::PixelAt(*ViewStage().SurfaceOf(), Point(x, y))); }
    // The values of the queued command events for the object, in order.
    std::vector<int32_t> CommandsFor(const RuntimeObject* object)
    {
        std::vector<int32_t> values;
        for (uint32_t index = 0; index < fQueue.Count(); ++index) {
            ScreenEvent* event = fQueue.EventAt(static_cast<int32_t>(index));
            if (event->GetKind() == kCommandEvent && event->GetTarget() == object) {
                values.push_back(event->Value());
            }
        }
        return values;
    }

    FakeCoreEnvironment fEnvironment;
    kestro::host::HeadlessMachine fMachine;
    kestro::host::HeadlessTimerService fTimers{fEnvironment.Manual()};
    PlatformHost fPreviousHost;
    kestro::host::ScriptedEventSource fEvents{fEnvironment.Manual()};
    kestro::host::MemoryDisplay fDisplay;
    kestro::host::WindowSystem fSystem{fEvents, fEnvironment.Manual(), &fDisplay};
    kestro::host::WindowSystem* fPreviousWindows = nullptr;
    Window fWindow;
    DirectAllowingItem fDirectAllowing;
    RuntimeObjectTable fTable;
    EventQueue fQueue;
    ScreenManager fScreen;
    RuntimeContext fContext;
    RuntimeContextScope fContextScope{fContext};
    bool fCaptions = false;
    bool fSilent = false;
    char fInventoryMode = 'H';
};

// --- Which assets show captions.

struct CaptionWishCase {
    const char* name;
    bool captions;
    bool silent;
    int32_t assetId;
    bool wanted;
};

class CaptionWishTest : public ScreenManagerAssetsTest, public testing::WithParamInterface<CaptionWishCase> {};

TEST_P(CaptionWishTest, CaptionsFollowThePreferenceOrASilentListedAsset)
{
    const CaptionWishCase& c = GetParam();
    fCaptions = c.captions;
    fSilent = c.silent;
    EXPECT_EQ(fScreen.CaptionsWanted(c.assetId), c.wanted);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCase, CaptionWishTest,
    testing::Values(CaptionWishCase{"PreferenceOn", true, false, 1234, true},
                    CaptionWishCase{"PreferenceOnAndSilent", true, true, 1234, true},
                    CaptionWishCase{"OffAndSounding", false, false, 52289, false},
                    CaptionWishCase{"SilentFirstListed", false, true, 52289, true},
                    CaptionWishCase{"SilentSecondListed", false, true, 67043, true},
                    CaptionWishCase{"SilentThirdListed", false, true, 58626, true},
                    CaptionWishCase{"SilentFourthListed", false, true, 75407, true},
                    CaptionWishCase{"SilentUnlisted", false, true, 52290, false}),
    [](const testing::TestParamInfo<CaptionWishCase>& info) { return std::string(info.param.name); });

// --- The caption band.

// The band's 20 rows are painted in the stage, and nothing above or below.
TEST_F(ScreenManagerAssetsTest, TheCaptionBandIsPaintedInTheStage)
{
    fCaptions = true;
    fScreen.ResizeViewStage();
    Element::FillColor(ViewStage(), kPaintRed);
    fScreen.ClearCaptionBand();
    const uint32_t band = RgbOf(Color::FromStandard(18));
    EXPECT_EQ(StageAt(0, 239), RgbOf(kPaintRed));
    EXPECT_EQ(StageAt(0, 240), band);
    EXPECT_EQ(StageAt(599, 259), band);
}

// While the view is drawn directly the band is painted in the window too,
// at (20, 330, 620, 350) moved by the origin; a composited view leaves the
// window to the compositor.
TEST_F(ScreenManagerAssetsTest, ADirectViewHasTheBandPaintedInTheWindow)
{
    const uint32_t band = RgbOf(Color::FromStandard(18));
    PaintWindow(Rect(0, 320, 630, 360));
    fScreen.ClearCaptionBand();
    EXPECT_EQ(WindowAt(20, 330), RgbOf(kPaintRed));

    GoDirect();
    PaintWindow(Rect(0, 320, 630, 360));
    fScreen.ClearCaptionBand();
    EXPECT_EQ(WindowAt(20, 330), band);
    EXPECT_EQ(WindowAt(619, 349), band);
    EXPECT_EQ(WindowAt(19, 330), RgbOf(kPaintRed));
    EXPECT_EQ(WindowAt(620, 330), RgbOf(kPaintRed));
    EXPECT_EQ(WindowAt(20, 329), RgbOf(kPaintRed));
    EXPECT_EQ(WindowAt(20, 350), RgbOf(kPaintRed));
}

// --- Changing the caption setting.

// Switching captions on while a direct movie plays keeps the movie at
// (20, 90) on the window, grows the view stage and moves the mode-1
// evidence strip down; switching them off undoes both and empties the
// clear layer.
TEST_F(ScreenManagerAssetsTest, TheCaptionSettingLaysTheScreenOut)
{
    GoDirect();
    FillElement movie(MakeWorld(Rect(0, 0, 600, 240), kPaintRed));
    movie.SetBounds(Rect(0, 0, 600, 240));
    fScreen.SetDirectMovie(&movie);

    fCaptions = true;
    fScreen.ApplyCaptionSetting(true, fQueue);
    EXPECT_EQ(ViewStage().GetBounds(), Rect(0, 0, 600, 260));
    EXPECT_EQ(movie.GetBounds(), Rect(20 + kWindowOriginX, 90 + kWindowOriginY, 620 + kWindowOriginX,
                                      330 + kWindowOriginY));
    EXPECT_EQ(fScreen.Strip(5).fOrigin.y, 422);
    EXPECT_EQ(WindowAt(20, 340), RgbOf(Color::FromStandard(18)));

    FillElement caption(MakeWorld(Rect(0, 0, 10, 10), kPaintRed));
    fScreen.LayerOf(ScreenManager::Layer::kClear).Add(&caption, Point(300, 80));
    fCaptions = false;
    fScreen.ApplyCaptionSetting(false, fQueue);
    EXPECT_EQ(ViewStage().GetBounds(), Rect(0, 0, 600, 240));
    EXPECT_EQ(fScreen.Strip(5).fOrigin.y, 418);
    EXPECT_EQ(fScreen.LayerOf(ScreenManager::Layer::kClear).ElementCount(), 0u);
    fScreen.SetDirectMovie(nullptr);
}

// The shown items of the strip kinds are hidden and shown again through
// command events (inventory items twice over); an item not shown gets none.
// With the inventory mode 'V' every inventory item is shown in the layout
// grey.
TEST_F(ScreenManagerAssetsTest, TheShownItemsAreLaidOutAgain)
{
    RecordingItem action(kActionIconKind, 1);
    RecordingItem emotion(kEmotionIconKind, 1);
    RecordingItem inventory(kInventoryItemKind, 1);
    RecordingItem hiddenAction(kActionIconKind, 0);
    for (RecordingItem* item : {&action, &emotion, &inventory, &hiddenAction}) fTable.Add(item);

    fScreen.ApplyCaptionSetting(true, fQueue);
    EXPECT_EQ(CommandsFor(&action), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(CommandsFor(&emotion), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(CommandsFor(&inventory), (std::vector<int32_t>{0, 1, 0, 1}));
    EXPECT_TRUE(CommandsFor(&hiddenAction).empty());
    EXPECT_TRUE(inventory.fShownCalls.empty());

    fQueue.DeleteAll();
    fInventoryMode = 'V';
    fScreen.ApplyCaptionSetting(true, fQueue);
    EXPECT_EQ(inventory.fShownCalls, std::vector<bool>{true});
    EXPECT_EQ(inventory.fShownColour, kLayoutColorGrey);
    EXPECT_TRUE(action.fShownCalls.empty());
    for (RecordingItem* item : {&action, &emotion, &inventory, &hiddenAction}) fTable.Remove(item);
}

}  // namespace
