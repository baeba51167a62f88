// The screen manager's presentation of played media over a headless 800 by
// 600 window whose game picture lies at (10, 10): an asset player's element
// put on the screen and taken off (sounds with their captions, movies in the
// view stage drawn directly, positioned movies in the timed layer), which
// assets show their closed captions, the caption band painted in the view
// stage and in the window, and the new layout when the caption setting
// changes.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "content/KVAssetRef.h"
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
#include "runtime/AssetPlayerObject.h"
#include "runtime/ClipObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/MainMenuScreen.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventHolds.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;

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

// A played element that records what the screen asks of it; a sound has no
// frame.
class RecordingElement : public FillElement {
public:
    explicit RecordingElement(const Rect& frame)
    {
        if (frame.IsEmpty()) return;
        SetSurface(MakeWorld(frame, kPaintRed));
        SetBounds(frame);
    }
    void Play(int32_t) override { ++fPlays; }
    void Task(Milliseconds) override { ++fSteps; }
    void SetTime(const ScaledTime& time) override { fTime = time.ToMilliseconds().Value(); }
    void GoToStart() override { fTime = 0; }
    void SetActive(bool active) override { fActive = active; }
    void Stop() override { ++fStops; }
    void GoToEnd() override { fTime = kAtEnd; }
    int32_t TimeScale() override { return 1000; }
    // Done after three steps.
    bool IsDone() override { return fSteps >= 3; }
    bool HasSelection() override { return fSelectable; }
    bool GetSelection(ScaledTime& start, ScaledTime& end) override
    {
        start = ScaledTime(1000, fSelection[0]);
        end = ScaledTime(1000, fSelection[1]);
        return fSelectable;
    }
    bool SetSelection(const ScaledTime& start, const ScaledTime& end) override
    {
        fSelection[0] = start.ToMilliseconds().Value();
        fSelection[1] = end.ToMilliseconds().Value();
        return true;
    }

    static constexpr uint32_t kAtEnd = 99999;
    int32_t fPlays = 0;
    int32_t fSteps = 0;
    int32_t fStops = 0;
    uint32_t fTime = 12345;
    bool fActive = false;
    bool fSelectable = false;
    uint32_t fSelection[2] = {100, 900};
};

// Builds every movie and sound as a recording element: a movie 600 by 240,
// a sound without a frame.
class RecordingBuilders : public AssetPlayers {
public:
    void ServiceAssetPlayers() override {}
    SoundVolume MusicVolume() override { return SoundVolume(SoundVolume::kMax); }
    DisplayElement* BuildFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPictureSequence(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPaintedFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildMovie(const KVAssetRef& asset, const ScaledTime&, const ScaledTime&, bool*, int32_t*,
                               DisplayElement**, bool*) override
    {
        const bool sound = asset.GetFileName().EqualsText("voice.amv");
        fBuilt = new RecordingElement(sound ? Rect() : Rect(0, 0, 600, 240));
        fBuilt->fSelectable = fSelectable;
        return fBuilt;
    }
    SafeString ReadTextFile(const KVAssetRef&, int32_t) override { return SafeString(); }

    RecordingElement* fBuilt = nullptr;
    bool fSelectable = false;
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
        fContext.fMediaSettings = &fSettings;
        fContext.fAssetPlayers = &fBuilders;
        fContext.fEventHolds = &fHolds;
        fContext.fAssetCaption = [](int32_t id) { return SafeString(id == kCaptionedAsset ? "Mind the gap" : ""); };
    }
    ~ScreenManagerAssetsTest() override
    {
        fQueue.DeleteAll();
        for (auto& player : fPlayers) fTable.Remove(player.get());
        fPlayers.clear();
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
        hooks.fCaptionsOn = [this] { return fCaptions; };
        hooks.fEffectsSilent = [this] { return fSilent; };
        hooks.fInventoryMode = [this] { return fInventoryMode; };
        hooks.fWorkPending = [this] { return fWorkPending; };
        hooks.fSkipIntro = [this] { return fSkipIntro; };
        fScreen.SetHooks(std::move(hooks));
        ASSERT_TRUE(fScreen.Attach(&fWindow));
    }
    void TearDown() override
    {
        fScreen.Shutdown();
        fWindow.Destroy();
        UseWindowSystem(fPreviousWindows);
    }

    static constexpr int32_t kCaptionedAsset = 7001;

    // A live player of a file asset whose media is fetched as its show does
    // it, with the element built as its show-state asks for it.
    AssetPlayerObject& Player(const char* file, int32_t id, std::optional<Point> position = std::nullopt,
                              bool hidden = false)
    {
        fAssets.emplace_back(new KVAssetRef(), kAdoptRef);
        KVAssetRef* asset = fAssets.back().Get();
        asset->SetFile(String(file));
        asset->fID = id;
        asset->SetFlag6(hidden);
        fPlayers.push_back(std::make_unique<AssetPlayerObject>(nullptr, asset, 0, 1, position));
        AssetPlayerObject& player = *fPlayers.back();
        fTable.Add(&player);
        ShowEvent event(&player);
        player.Show(event, fQueue);
        player.Media()->Play(event, fQueue);
        return player;
    }
    RecordingElement& ElementOf(AssetPlayerObject& player)
    {
        return *static_cast<RecordingElement*>(player.Media()->Element());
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
        WindowDcSurface surface(fWindow, 1);
        surface.FillRect(kPaintRed, area, RegionHolder());
    }
    uint32_t WindowAt(int32_t x, int32_t y)
    {
        return fDisplay.GetFrame().At(x, y) & 0xFFFFFF;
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
    bool fWorkPending = false;
    bool fSkipIntro = false;
    MediaSettings fSettings;
    RecordingBuilders fBuilders;
    EventHolds fHolds;
    std::vector<ObjectRef<KVAssetRef>> fAssets;
    std::vector<std::unique_ptr<AssetPlayerObject>> fPlayers;
};

// Whether the layer holds the element, and where.
bool LayerHolds(ElementList& layer, DisplayElement* element) { return layer.Contains(element); }

// --- Asset players.

// A sound with captions wanted shows its caption centred in the caption
// area, starts at once and takes the caption away when it goes; without
// captions wanted nothing enters the clear layer.
TEST_F(ScreenManagerAssetsTest, ASoundShowsItsCaptionWhileItPlays)
{
    fCaptions = true;
    AssetPlayerObject& player = Player("voice.amv", kCaptionedAsset);
    RecordingElement& sound = ElementOf(player);
    fScreen.ShowAssetPlayer(player, 1);
    EXPECT_EQ(player.GetState(), 1);
    EXPECT_EQ(sound.fPlays, 1);
    EXPECT_TRUE(sound.fActive);
    EXPECT_FALSE(player.IsStartPending());
    ElementList& clear = fScreen.LayerOf(ScreenManager::Layer::kClear);
    TextElement& caption = CaptionTextElement();
    ASSERT_TRUE(clear.Contains(&caption));
    EXPECT_EQ(caption.GetText(), SafeString("Mind the gap"));
    const Rect frame = caption.Frame();
    const Point corner = clear.ElementOrigin(&caption);
    EXPECT_EQ(corner.x, 20 + (600 - static_cast<int32_t>(frame.Width())) / 2);
    EXPECT_EQ(corner.y, 74 + (16 - static_cast<int32_t>(frame.Height())) / 2);
    EXPECT_TRUE(fScreen.RootElement().HasLayer(&clear));

    fScreen.ShowAssetPlayer(player, 0);
    EXPECT_EQ(player.GetState(), 0);
    EXPECT_EQ(clear.ElementCount(), 0u);

    fCaptions = false;
    AssetPlayerObject& quiet = Player("voice.amv", kCaptionedAsset);
    fScreen.ShowAssetPlayer(quiet, 1);
    EXPECT_EQ(clear.ElementCount(), 0u);
}

// A movie in the view stage is drawn directly and waits for its start
// unless the work list has work; its input block stands while it is shown
// and its resume time and end mark become its play range.
TEST_F(ScreenManagerAssetsTest, AMovieInTheStageIsDrawnDirectlyAndWaitsForItsStart)
{
    fTable.Add(&fDirectAllowing);
    fBuilders.fSelectable = true;
    AssetPlayerObject& player = Player("harbour.mov", 7002);
    player.SetResumeTime(Milliseconds(250));
    player.SetSecondMark(Milliseconds(750));
    RecordingElement& movie = ElementOf(player);
    fScreen.ShowAssetPlayer(player, 1);
    EXPECT_TRUE(player.IsStartPending());
    EXPECT_EQ(movie.fPlays, 0);
    EXPECT_EQ(movie.fSelection[0], 250u);
    EXPECT_EQ(movie.fSelection[1], 750u);
    EXPECT_EQ(movie.fTime, 250u);
    EXPECT_EQ(fScreen.DirectMovie(), &movie);
    EXPECT_EQ(fScreen.ViewMode(), ScreenManager::kDirect);
    EXPECT_TRUE(fHolds.IsEventBlocked(kCommandEvent, kViewKind));

    fScreen.ShowAssetPlayer(player, 0);
    EXPECT_EQ(fScreen.DirectMovie(), nullptr);
    fTable.Remove(&fDirectAllowing);
}

TEST_F(ScreenManagerAssetsTest, PendingWorkStartsAMovieAtOnce)
{
    fWorkPending = true;
    AssetPlayerObject& player = Player("harbour.mov", 7002);
    RecordingElement& movie = ElementOf(player);
    fScreen.ShowAssetPlayer(player, 1);
    EXPECT_FALSE(player.IsStartPending());
    EXPECT_EQ(movie.fPlays, 1);
    EXPECT_EQ(movie.fTime, 0u);
}

// A hidden asset is only drawn once: never started, never pending.
TEST_F(ScreenManagerAssetsTest, AHiddenAssetIsSteppedOnceAndNotStarted)
{
    AssetPlayerObject& player = Player("harbour.mov", 7002, std::nullopt, true);
    RecordingElement& movie = ElementOf(player);
    const int32_t steps = movie.fSteps;
    fScreen.ShowAssetPlayer(player, 1);
    EXPECT_FALSE(player.IsStartPending());
    EXPECT_EQ(movie.fPlays, 0);
    EXPECT_EQ(movie.fSteps, steps + 1);
}

// A positioned movie stands in the timed layer at its place and, as a plain
// movie, keeps its frame out of composition and the inventory hidden until it
// is taken off.
TEST_F(ScreenManagerAssetsTest, APositionedMovieStandsInTheTimedLayer)
{
    AssetPlayerObject& player = Player("harbour.mov", 7002, Point(30, 100));
    RecordingElement& movie = ElementOf(player);
    ASSERT_TRUE(IsPlainMovieMedia(player.Media()));
    SetInventoryShownValue(1);
    fScreen.ShowAssetPlayer(player, 1);
    EXPECT_EQ(InventoryShownValue(), 0);
    ElementList& timed = fScreen.LayerOf(ScreenManager::Layer::kTimed);
    ASSERT_TRUE(LayerHolds(timed, &movie));
    EXPECT_EQ(timed.ElementOrigin(&movie), Point(30, 100));
    EXPECT_FALSE(fScreen.ExcludedRect().IsEmpty());

    fScreen.ShowAssetPlayer(player, 0);
    EXPECT_FALSE(LayerHolds(timed, &movie));
    EXPECT_TRUE(fScreen.ExcludedRect().IsEmpty());
    EXPECT_EQ(InventoryShownValue(), 1);
    SetInventoryShownValue(0);
}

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
// at (20, 330, 620, 350); a composited view leaves the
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
    EXPECT_EQ(movie.GetBounds(), Rect(20, 90, 620,
                                      330));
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

// --- The main menu.

class MainMenuPresentationTest : public ScreenManagerAssetsTest {
protected:
    MainMenuPresentationTest()
    {
        SetIntroPlayed(false);
        MainMenuServices services;
        services.fBuildAsset = [this](int32_t assetId) {
            auto* element = new RecordingElement(Rect(0, 0, 100, 100));
            fBuilt[assetId] = element;
            return element;
        };
        fServicesScope.emplace(services);
    }
    ~MainMenuPresentationTest() override { SetIntroPlayed(false); }

    // A menu whose media are built, then presented.
    std::unique_ptr<MainMenuScreen> Present()
    {
        auto menu = std::make_unique<MainMenuScreen>();
        ShowEvent event(menu.get());
        menu->Show(event, fQueue);
        fScreen.ShowMainMenu(*menu, 1);
        return menu;
    }
    RecordingElement& Built(int32_t assetId) { return *fBuilt.at(assetId); }

    std::map<int32_t, RecordingElement*> fBuilt;
    std::optional<MainMenuServicesScope> fServicesScope;
};

// The first presentation plays the intro: the left picture to its end, then
// the button movie over its intro range with the centre picture and the
// sound; the menu alone stands in the compositor. The next presentation
// shows the final frames at once.
TEST_F(MainMenuPresentationTest, TheIntroPlaysOnlyAtTheFirstPresentation)
{
    std::unique_ptr<MainMenuScreen> first = Present();
    EXPECT_EQ(first->GetState(), 1);
    EXPECT_TRUE(IntroPlayed());
    RecordingElement& left = Built(MainMenuScreen::kLeftPictureAsset);
    RecordingElement& buttons = Built(MainMenuScreen::kButtonMovieAsset);
    EXPECT_EQ(left.fPlays, 1);
    EXPECT_TRUE(left.IsDone());
    EXPECT_FALSE(left.fActive);
    EXPECT_EQ(buttons.fPlays, 1);
    EXPECT_EQ(buttons.fSelection[1], static_cast<uint32_t>(MainMenuScreen::kButtonIntroEnd));
    EXPECT_EQ(buttons.fStops, 1);
    EXPECT_EQ(Built(MainMenuScreen::kMenuSoundAsset).fPlays, 1);
    EXPECT_EQ(Built(MainMenuScreen::kCentrePictureAsset).fPlays, 1);
    EXPECT_TRUE(fScreen.RootElement().HasLayer(&first->BackLayer()));
    EXPECT_TRUE(fScreen.RootElement().HasLayer(&first->OverlayLayer()));
    EXPECT_FALSE(fScreen.RootElement().HasLayer(&fScreen.LayerOf(ScreenManager::Layer::kView)));

    fScreen.ShowMainMenu(*first, 0);
    EXPECT_EQ(first->GetState(), 0);
    EXPECT_FALSE(fScreen.RootElement().HasLayer(&first->BackLayer()));
    EXPECT_FALSE(fScreen.RootElement().HasLayer(&first->OverlayLayer()));
    first.reset();

    fBuilt.clear();
    std::unique_ptr<MainMenuScreen> second = Present();
    EXPECT_EQ(Built(MainMenuScreen::kLeftPictureAsset).fPlays, 0);
    EXPECT_EQ(Built(MainMenuScreen::kLeftPictureAsset).fTime, RecordingElement::kAtEnd);
    EXPECT_EQ(Built(MainMenuScreen::kButtonMovieAsset).fPlays, 0);
    EXPECT_EQ(Built(MainMenuScreen::kButtonMovieAsset).fTime, static_cast<uint32_t>(MainMenuScreen::kButtonIntroEnd));
    EXPECT_EQ(Built(MainMenuScreen::kCentrePictureAsset).fPlays, 1);
    EXPECT_EQ(Built(MainMenuScreen::kMenuSoundAsset).fPlays, 1);
    fScreen.ShowMainMenu(*second, 0);
}

// The program is asked to end while the first presentation's intro plays
// (the wait says so): the intro stops at that pass, and the menu stands on
// its final frames as every later presentation shows it.
TEST_F(MainMenuPresentationTest, AnEndRequestCutsTheIntroShort)
{
    int32_t waits = 0;
    fScreen.Hooks().fWait = [&waits](uint32_t) {
        ++waits;
        return false;
    };
    std::unique_ptr<MainMenuScreen> menu = Present();
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(IntroPlayed());
    EXPECT_EQ(Built(MainMenuScreen::kLeftPictureAsset).fTime, RecordingElement::kAtEnd);
    EXPECT_FALSE(Built(MainMenuScreen::kLeftPictureAsset).fActive);
    EXPECT_EQ(Built(MainMenuScreen::kButtonMovieAsset).fPlays, 0);
    EXPECT_EQ(Built(MainMenuScreen::kButtonMovieAsset).fTime, static_cast<uint32_t>(MainMenuScreen::kButtonIntroEnd));
    fScreen.ShowMainMenu(*menu, 0);
}

// A skipped intro shows the final frames and leaves the intro to play at a
// later presentation.
TEST_F(MainMenuPresentationTest, ASkippedIntroIsNotCountedAsPlayed)
{
    fSkipIntro = true;
    std::unique_ptr<MainMenuScreen> menu = Present();
    EXPECT_FALSE(IntroPlayed());
    EXPECT_EQ(Built(MainMenuScreen::kLeftPictureAsset).fPlays, 0);
    EXPECT_EQ(Built(MainMenuScreen::kLeftPictureAsset).fTime, RecordingElement::kAtEnd);
    fScreen.ShowMainMenu(*menu, 0);
}

}  // namespace
