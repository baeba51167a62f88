// The screen manager's show operations over a headless 800 by 600 window whose
// game picture lies at (80, 60): the item strips of every kind with their
// layers and keys, the strip origins by the captions and rollover
// preferences, the rollover captions and the flashed texts as the window
// shows them, the timed elements and their timer, the text objects, the
// panels, the photos, the choice box, carried media and the held list, the
// conversation box with its marker, and the clear layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/LayoutConstants.h"
#include "host/headless/HeadlessMachine.h"
#include "host/headless/HeadlessTimerService.h"
#include "host/headless/MemoryDisplay.h"
#include "host/headless/ScriptedEventSource.h"
#include "media/AssetPlaying.h"
#include "media/ElementGroup.h"
#include "media/FillElement.h"
#include "media/Graphic.h"
#include "media/MaskedFillGraphic.h"
#include "media/TextElement.h"
#include "media/TextListBox.h"
#include "platform/PlatformHost.h"
#include "platform/Window.h"
#include "runtime/IconBars.h"
#include "runtime/IconObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/KitZoomPanel.h"
#include "runtime/PhotoObject.h"
#include "runtime/RectangleObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/TextObject.h"
#include "runtime/TimerHandOver.h"
#include "runtime/ViewfinderPanelBase.h"
#include "screens/BinocularPanel.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using kestro::host::HeadlessMachine;
using media_test::MakeWorld;

const Color kRed(255, 0, 0);
const Color kGreen(0, 255, 0);
const Color kYellow(255, 255, 0);

uint32_t Rgb(const Color& c) { return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue; }

// An icon that carries a picture of a given size and, when given one, a label.
class FakeIcon : public IconObject {
public:
    FakeIcon(int32_t kind, const Rect& bounds) : fKind(kind), fPicture(MakeWorld(bounds, kRed)) {}
    int32_t GetKind() const override { return fKind; }
    DisplayElement* GetElementOwner() override { return &fPicture; }
    TextElement* LabelText() override { return fLabel; }
    int32_t ItemMode() const override { return fMode; }
    std::optional<Point> StripOrigin() const override { return fStripOrigin; }

    int32_t fKind;
    FillElement fPicture;
    TextElement* fLabel = nullptr;
    int32_t fMode = 0;
    std::optional<Point> fStripOrigin;
};

// The evidence kit's strip, over the whole lower part of the screen.
class FakeKit : public EvidenceKitPanel {
public:
    FakeKit() : EvidenceKitPanel(Rect(), 0) {}
    Rect Bounds() const { return Area(); }
};

// A picture that lasts as long as it is told.
class TimedPicture : public FillElement {
public:
    TimedPicture(const SurfaceRef& world, uint32_t milliseconds) : FillElement(world), fMilliseconds(milliseconds) {}
    ScaledTime Duration() override { return ScaledTime(1000, fMilliseconds); }

    uint32_t fMilliseconds;
};

// A picture that counts the steps it is given.
class SteppedPicture : public FillElement {
public:
    explicit SteppedPicture(const SurfaceRef& world) : FillElement(world) {}
    void Task(Milliseconds) override { ++fSteps; }

    int32_t fSteps = 0;
};

// A timed element: its picture (whose duration is the element's) at a place.
class FakeTimed : public RuntimeObject {
public:
    explicit FakeTimed(DisplayElement& element) : fElement(element) {}
    int32_t GetKind() const override { return kKitZoomPanelKind; }
    DisplayElement* GetElementOwner() override { return &fElement; }
    std::optional<Point> Position() const override { return Point(100, 120); }

    DisplayElement& fElement;
};

// A panel that puts its picture into the panel layer at (0, 0).
class FakePanel : public RectangleObject, public PanelLayerMember {
public:
    explicit FakePanel(DisplayElement& element) : fElement(element) {}
    int32_t HitMode() const override { return 1; }
    void AddToLayer(ElementList& layer) override { layer.Add(&fElement, Point(0, 0)); }
    void RemoveFromLayer(ElementList& layer) override { layer.RemoveElement(&fElement); }
    Paint PatternPaint() const override { return fPattern; }

    DisplayElement& fElement;
    Paint fPattern;
};

// An interface item: while one is live, the view may be drawn straight into
// the window.
class FakeInterfaceItem : public RuntimeObject {
public:
    int32_t GetKind() const override { return kInterfaceItemKind; }
};

// Stands for an object's definition; never read.
CNeoPersist* DefinitionStandIn()
{
    alignas(16) static unsigned char storage[64];
    return reinterpret_cast<CNeoPersist*>(storage);
}

// An interface item that holds a piece of media under its layer key: a
// picture unless told otherwise.
class FakeHolder : public RuntimeObject, public CarriedHolder {
public:
    FakeHolder(uint32_t key, DisplayElement* carried, const Point& position, int32_t id = 0)
        : fKey(key), fCarried(carried), fPosition(position), fId(id)
    {
    }
    int32_t GetKind() const override { return kInterfaceItemKind; }
    CNeoPersist* GetDefinition() const override { return DefinitionStandIn(); }
    int32_t GetObjectId() const override { return fId; }
    uint32_t LayerKey() const override { return fKey; }
    std::optional<Point> Position() const override { return fPosition; }
    CarriedMedia Carried() const override { return CarriedMedia{fCarried, fStatus}; }
    bool DefinitionHidden() const override { return fHidden; }
    CarriedTextStyle CarriedStyle() const override { return fStyle; }

    uint32_t fKey;
    DisplayElement* fCarried;
    Point fPosition;
    int32_t fId;
    int32_t fStatus = kBuiltPicture;
    bool fHidden = false;
    CarriedTextStyle fStyle;
};

// A photo of the album.
class FakePhoto : public RuntimeObject {
public:
    int32_t GetKind() const override { return kPhotoKind; }
};

// The held list object.
class FakeHeldList : public RuntimeObject {
public:
    int32_t GetKind() const override { return kHeldListKind; }
};

class FakeChoiceBox : public ChoiceBoxParts {
public:
    DisplayElement* FrameElement() override { return fFrame; }
    Point FramePosition() const override { return Point(150, 150); }
    DisplayElement* TextElementOfBox() override { return fText; }
    Point TextPosition() const override { return Point(170, 160); }
    DisplayElement* ButtonElement(int32_t index) override { return fButtons[index]; }
    Point ButtonPosition(int32_t index) const override { return Point(160 + 92 * index, 250); }
    int32_t Shown() const override { return fShown; }
    void SetShown(int32_t shown) override { fShown = shown; }

    DisplayElement* fFrame = nullptr;
    DisplayElement* fText = nullptr;
    DisplayElement* fButtons[kButtonCount] = {nullptr, nullptr, nullptr};
    int32_t fShown = 0;
};

// A conversation box at (100, 200) with its two lists and a picture for
// every dialog graphic.
class FakeConversationBox : public ConversationBoxParts {
public:
    FakeConversationBox()
    {
        for (int32_t number = 0; number < kGraphicCount; ++number) {
            fGraphics[number] = std::make_unique<FillElement>(MakeWorld(Rect(0, 0, 10, 10), kGreen));
        }
    }
    Point BoxOrigin() const override { return Point(100, 200); }
    TextListBox* NewTopicsList() override { return &fNew; }
    TextListBox* RaisedTopicsList() override { return &fRaised; }
    DisplayElement* DialogGraphic(int32_t number) override { return fGraphics[number].get(); }
    bool HasListedTopic() override { return fListed; }
    int32_t CountNewTopics() override { return fNewCount; }
    void SetCurrentTopic(int32_t index) override { fCurrentTopic = index; }
    int32_t Shown() const override { return fShown; }
    void SetShown(int32_t shown) override { fShown = shown; }

    static constexpr int32_t kGraphicCount = 11;
    std::unique_ptr<FillElement> fGraphics[kGraphicCount];
    TextListBox fNew{Rect(0, 0, 200, 20)};
    TextListBox fRaised{Rect(0, 0, 200, 20)};
    bool fListed = true;
    int32_t fNewCount = 0;
    int32_t fCurrentTopic = -1;
    int32_t fShown = 0;
};

class ScreenManagerShowTest : public media_test::MediaTest {
protected:
    ScreenManagerShowTest()
        : fPreviousHost(SetPlatformHost(PlatformHost{&fTimers, &fMachine, nullptr}))
    {
        fContext.fRuntimeObjects = &fTable;
        fContext.fTimerHandOver = &fHandOver;
        fContext.fScreenManager = &fScreen;
    }
    ~ScreenManagerShowTest() override
    {
        fQueue.DeleteAll();
        SetPlatformHost(fPreviousHost);
    }

    void SetUp() override
    {
        fPreviousWindows = UseWindowSystem(&fSystem);
        ASSERT_EQ(fWindow.RegisterClassParams(WindowClassParams(SafeString("ScreenManagerShowTest"))), 1);
        WindowSpec spec;
        spec.fFrame = Rect(0, 0, 800, 600);
        ASSERT_EQ(fWindow.Create(spec), 1);
        ScreenManagerHooks hooks;
        hooks.fCaptionsOn = [this] { return fCaptions; };
        hooks.fRolloverTextOn = [this] { return fRollover; };
        hooks.fWait = [this](uint32_t milliseconds) {
            Wait(milliseconds);
            return true;
        };
        hooks.fLanguage = [this] { return fLanguage; };
        fScreen.SetHooks(std::move(hooks));
    }
    void TearDown() override
    {
        fScreen.Shutdown();
        fWindow.Destroy();
        UseWindowSystem(fPreviousWindows);
    }

    void Attach() { ASSERT_TRUE(fScreen.Attach(&fWindow)); }
    // The view drawn straight into the window.
    void GoDirect()
    {
        fTable.Add(&fItem);
        fScreen.SetViewMode(ScreenManager::kDirect);
        ASSERT_EQ(fScreen.ViewMode(), ScreenManager::kDirect);
    }
    // The first queued event of the kind, or null.
    ScreenEvent* Queued(int32_t kind)
    {
        for (uint32_t index = 0; index < fQueue.Count(); ++index) {
            if (fQueue.EventAt(static_cast<int32_t>(index))->GetKind() == kind) return fQueue.EventAt(static_cast<int32_t>(index));
        }
        return nullptr;
    }
    // The host's wait: the window's frame is looked at, then the clock moves.
    void Wait(uint32_t milliseconds)
    {
        if (fOnWait) fOnWait();
        fWaited += milliseconds;
        fEnvironment.Manual().SetMicroseconds(fEnvironment.Manual().Microseconds() + uint64_t(milliseconds) * 1000);
    }
    FakeIcon& Icon(int32_t kind, const Rect& bounds)
    {
        fIcons.push_back(std::make_unique<FakeIcon>(kind, bounds));
        return *fIcons.back();
    }
    ElementList& Layer(ScreenManager::Layer layer) { return fScreen.LayerOf(layer); }
    bool InCompositor(ScreenManager::Layer layer) { return fScreen.RootElement().HasLayer(&Layer(layer)); }
    // Whether some layer stands in the compositor under key: a probe layer
    // cannot be added under a key in use.
    bool HasKey(LayerKey key)
    {
        ElementList probe;
        if (!fScreen.RootElement().AddLayer(&probe, key)) return true;
        fScreen.RootElement().RemoveLayer(&probe);
        return false;
    }
    // A game point as the window shows it.
    uint32_t At(int32_t x, int32_t y) { return fDisplay.GetFrame().At(x, y) & 0xFFFFFF; }
    uint32_t Background() { return Rgb(Color::FromStandard(18)); }

    FakeCoreEnvironment fEnvironment;
    HeadlessMachine fMachine;
    kestro::host::HeadlessTimerService fTimers{fEnvironment.Manual()};
    PlatformHost fPreviousHost;
    kestro::host::ScriptedEventSource fEvents{fEnvironment.Manual()};
    kestro::host::MemoryDisplay fDisplay;
    kestro::host::WindowSystem fSystem{fEvents, fEnvironment.Manual(), &fDisplay};
    kestro::host::WindowSystem* fPreviousWindows = nullptr;
    Window fWindow;
    FakeInterfaceItem fItem;
    RuntimeObjectTable fTable;
    TimerHandOver fHandOver;
    EventQueue fQueue;
    ScreenManager fScreen;
    RuntimeContext fContext;
    RuntimeContextScope fContextScope{fContext};
    std::vector<std::unique_ptr<FakeIcon>> fIcons;
    bool fCaptions = false;
    bool fRollover = false;
    int32_t fLanguage = 1;
    std::function<void()> fOnWait;
    uint32_t fWaited = 0;
};

// --- The strips.

struct StripCase {
    const char* name;
    int32_t kind;
    int32_t mode;
    ScreenManager::Layer layer;
    LayerKey key;
    int32_t strip;
    // Where the first, second and third items of 30 by 20 go; a hidden item
    // leaves its place empty.
    Point first;
    Point second;
    Point third;
};

void ShowItem(ScreenManager& screen, FakeIcon& icon, int32_t show)
{
    switch (icon.GetKind()) {
    case kIdeaIconKind: screen.ShowKind12Item(icon, show); break;
    case kActionIconKind: screen.ShowKind14Item(icon, show); break;
    case kEmotionIconKind: screen.ShowKind15Item(icon, show); break;
    case kInventoryItemKind: screen.ShowKind16Item(icon, show, nullptr); break;
    case kEvidenceIconKind: screen.ShowKind18Item(icon, show); break;
    default: screen.ShowKind34Item(icon, show); break;
    }
}

class StripTest : public ScreenManagerShowTest, public testing::WithParamInterface<StripCase> {};

// Three items shown in turn line up from the strip's origin; hiding the
// middle one leaves a gap and the next goes after the last; the layer stands
// in the compositor under its key exactly while it holds an item, and an
// emptied strip starts at its origin again.
TEST_P(StripTest, ItemsLineUpLeaveGapsAndAnEmptyStripStartsAgain)
{
    const StripCase& c = GetParam();
    Attach();
    FakeIcon& a = Icon(c.kind, Rect(0, 0, 30, 20));
    FakeIcon& b = Icon(c.kind, Rect(0, 0, 30, 20));
    FakeIcon& d = Icon(c.kind, Rect(0, 0, 30, 20));
    for (FakeIcon* icon : {&a, &b, &d}) icon->fMode = c.mode;
    EXPECT_FALSE(HasKey(c.key));

    ShowItem(fScreen, a, 1);
    ShowItem(fScreen, b, 1);
    EXPECT_TRUE(InCompositor(c.layer));
    EXPECT_TRUE(HasKey(c.key));
    EXPECT_EQ(Layer(c.layer).ElementOrigin(&a.fPicture), c.first);
    EXPECT_EQ(Layer(c.layer).ElementOrigin(&b.fPicture), c.second);
    EXPECT_EQ(a.HitRect(), Rect(c.first.x, c.first.y, c.first.x + 30, c.first.y + 20));
    EXPECT_EQ(a.GetState(), 1);
    EXPECT_EQ(fScreen.Strip(c.strip).fCount, 2);

    ShowItem(fScreen, b, 0);
    EXPECT_FALSE(Layer(c.layer).Contains(&b.fPicture));
    EXPECT_EQ(b.HitRect(), Rect());
    ShowItem(fScreen, d, 1);
    EXPECT_EQ(Layer(c.layer).ElementOrigin(&d.fPicture), c.third);

    ShowItem(fScreen, a, 0);
    ShowItem(fScreen, d, 0);
    EXPECT_FALSE(InCompositor(c.layer));
    EXPECT_FALSE(HasKey(c.key));
    ShowItem(fScreen, b, 1);
    EXPECT_EQ(Layer(c.layer).ElementOrigin(&b.fPicture), c.first);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, StripTest,
    testing::Values(
        StripCase{"Idea", kIdeaIconKind, 0, ScreenManager::Layer::kKind12, kKind12LayerKey, 0, Point(20, 60),
                  Point(55, 60), Point(90, 60)},
        StripCase{"ActionGrowsLeft", kActionIconKind, 0, ScreenManager::Layer::kKind14, kKind14LayerKey, 1,
                  Point(520, 340), Point(470, 340), Point(420, 340)},
        StripCase{"Emotion", kEmotionIconKind, 0, ScreenManager::Layer::kKind15, kKind15LayerKey, 3, Point(180, 340),
                  Point(230, 340), Point(280, 340)},
        StripCase{"Inventory", kInventoryItemKind, 0, ScreenManager::Layer::kKind16, kKind16LayerKey, 2,
                  Point(10, 420), Point(45, 420), Point(80, 420)},
        StripCase{"Evidence", kEvidenceIconKind, 0, ScreenManager::Layer::kKind18, kKind18LayerKey, 4,
                  Point(20, 370), Point(55, 370), Point(90, 370)},
        StripCase{"EvidenceModeOneGrowsUp", kEvidenceIconKind, 1, ScreenManager::Layer::kKind16, kKind16LayerKey, 5,
                  Point(10, 398), Point(10, 373), Point(10, 348)},
        StripCase{"Hint", kHintIconKind, 0, ScreenManager::Layer::kKind34, kKind34LayerKey, 6, Point(530, 48),
                  Point(565, 48), Point(600, 48)}),
    [](const testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

// Showing an item twice places it once and moves the strip on once; hiding
// a hidden item changes nothing.
TEST_F(ScreenManagerShowTest, TheStateWordGuardsEveryItemShow)
{
    Attach();
    FakeIcon& icon = Icon(kEmotionIconKind, Rect(0, 0, 30, 20));
    fScreen.ShowKind15Item(icon, 1);
    fScreen.ShowKind15Item(icon, 1);
    EXPECT_EQ(fScreen.Strip(3).fCount, 1);
    EXPECT_EQ(fScreen.Strip(3).fNext, Point(230, 340));
    fScreen.ShowKind15Item(icon, 0);
    fScreen.ShowKind15Item(icon, 0);
    EXPECT_EQ(fScreen.Strip(3).fCount, 0);
    EXPECT_FALSE(HasKey(kKind15LayerKey));
}

struct PlacementCase {
    const char* name;
    bool captions;
    bool rollover;
    Point origins[ScreenManager::kStripCount];
};

class StripPlacementTest : public ScreenManagerShowTest, public testing::WithParamInterface<PlacementCase> {};

// Attach sets every strip up at its origin by the two preferences: captions
// lower strips 1, 2, 3 and 5; rollover captions lift strip 0.
TEST_P(StripPlacementTest, AttachPlacesEveryStripByTheCaptionsAndRolloverPreferences)
{
    const PlacementCase& c = GetParam();
    fCaptions = c.captions;
    fRollover = c.rollover;
    Attach();
    for (int32_t strip = 0; strip < ScreenManager::kStripCount; ++strip) {
        SCOPED_TRACE(strip);
        EXPECT_EQ(fScreen.Strip(strip).fOrigin, c.origins[strip]);
        EXPECT_EQ(fScreen.Strip(strip).fNext, c.origins[strip]);
        EXPECT_EQ(fScreen.Strip(strip).fCount, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Preferences, StripPlacementTest,
    testing::Values(PlacementCase{"Neither",
                                  false,
                                  false,
                                  {Point(20, 80), Point(520, 340), Point(10, 420), Point(180, 340), Point(20, 390),
                                   Point(10, 418), Point(530, 48)}},
                    PlacementCase{"Captions",
                                  true,
                                  false,
                                  {Point(20, 80), Point(520, 351), Point(10, 425), Point(180, 351), Point(20, 390),
                                   Point(10, 422), Point(530, 48)}},
                    PlacementCase{"Rollover",
                                  false,
                                  true,
                                  {Point(20, 74), Point(520, 340), Point(10, 420), Point(180, 340), Point(20, 390),
                                   Point(10, 418), Point(530, 48)}},
                    PlacementCase{"Both",
                                  true,
                                  true,
                                  {Point(20, 74), Point(520, 351), Point(10, 425), Point(180, 351), Point(20, 390),
                                   Point(10, 422), Point(530, 48)}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// Strip 0 takes its height from the rollover preference at every show, so a
// change of the preference reaches the next idea icon.
TEST_F(ScreenManagerShowTest, TheIdeaStripFollowsTheRolloverPreferenceAtEveryShow)
{
    Attach();
    FakeIcon& icon = Icon(kIdeaIconKind, Rect(0, 0, 30, 20));
    fRollover = true;
    fScreen.ShowKind12Item(icon, 1);
    EXPECT_EQ(Layer(ScreenManager::Layer::kKind12).ElementOrigin(&icon.fPicture), Point(20, 54));
    fScreen.ShowKind12Item(icon, 0);
    fRollover = false;
    fScreen.ShowKind12Item(icon, 1);
    EXPECT_EQ(Layer(ScreenManager::Layer::kKind12).ElementOrigin(&icon.fPicture), Point(20, 60));
}

// An evidence icon of mode 1 starts its strip at the point its class keeps;
// showing it moves the evidence kit's area up to 5 pixels above the icon
// and turns a direct view composited.
TEST_F(ScreenManagerShowTest, AModeOneEvidenceIconStartsAtItsOwnOriginAndLiftsTheKit)
{
    Attach();
    FakeKit kit;
    kit.SetBounds(Rect(0, 300, 640, 480));
    fTable.Add(&kit);
    GoDirect();
    FakeIcon& icon = Icon(kEvidenceIconKind, Rect(0, 0, 30, 20));
    icon.fMode = 1;
    icon.fStripOrigin = Point(40, 300);
    fScreen.ShowKind18Item(icon, 1);
    EXPECT_EQ(Layer(ScreenManager::Layer::kKind16).ElementOrigin(&icon.fPicture), Point(40, 280));
    EXPECT_EQ(kit.Bounds(), Rect(0, 275, 640, 480));
    EXPECT_EQ(fScreen.ViewMode(), ScreenManager::kComposited);
    fTable.Remove(&kit);
}

// --- Rollover captions.

struct RolloverCase {
    const char* name;
    int32_t itemX;
    int32_t itemWidth;
    // The caption's left edge; its top is 2 below the item's bottom.
    int32_t captionLeft;
};

class RolloverTest : public ScreenManagerShowTest, public testing::WithParamInterface<RolloverCase> {};

// The caption stands centred under its item, kept 3 pixels off each side of
// the screen, and the window shows it there; hiding takes it away.
TEST_P(RolloverTest, TheCaptionIsCentredUnderItsItemWithinTheScreen)
{
    const RolloverCase& c = GetParam();
    fRollover = true;
    Attach();
    TextElement label;
    Font font;
    ASSERT_TRUE(font.Create("DejaVu Sans", 16, false, false, 0));
    label.SetTextAndFont(String("Rope and hook"), font);
    label.SetFill(Paint());
    label.SetSecondColor(kYellow);
    const int32_t width = label.Frame().Width();
    ASSERT_GT(width, 40);
    FakeIcon& icon = Icon(kEmotionIconKind, Rect(0, 0, c.itemWidth, 20));
    icon.fLabel = &label;
    // Placed by hand where the case wants it, as its strip would.
    fScreen.LayerOf(ScreenManager::Layer::kKind15).Add(&icon.fPicture, Point(c.itemX, 200));
    fScreen.SyncLayers();

    fScreen.ShowRolloverText(icon, 1);
    const int32_t expectedLeft = c.captionLeft >= 0 ? c.captionLeft : 640 - width - 3;
    EXPECT_EQ(Layer(ScreenManager::Layer::kKind15).ElementOrigin(&label), Point(expectedLeft, 222));
    fScreen.RedrawAll();
    EXPECT_EQ(At(expectedLeft, 223), Rgb(kYellow));
    EXPECT_EQ(At(std::min(expectedLeft + width - 1, 559), 223), Rgb(kYellow));
    EXPECT_EQ(At(expectedLeft - 1, 223), Background());

    fScreen.ShowRolloverText(icon, 0);
    EXPECT_FALSE(Layer(ScreenManager::Layer::kKind15).Contains(&label));
    fScreen.RedrawAll();
    EXPECT_EQ(At(expectedLeft, 223), Background());
}

INSTANTIATE_TEST_SUITE_P(Places, RolloverTest,
                         testing::Values(RolloverCase{"AtTheLeftEdge", 0, 10, 3},
                                         RolloverCase{"AtTheRightEdge", 630, 10, -1}),
                         [](const testing::TestParamInfo<RolloverCase>& info) { return std::string(info.param.name); });

// A caption centred under an item in the middle of the screen: its centre
// and the item's agree.
TEST_F(ScreenManagerShowTest, ACaptionInTheMiddleSharesItsItemsCentre)
{
    fRollover = true;
    Attach();
    TextElement label;
    Font font;
    ASSERT_TRUE(font.Create("DejaVu Sans", 16, false, false, 0));
    label.SetTextAndFont(String("Key"), font);
    FakeIcon& icon = Icon(kActionIconKind, Rect(0, 0, 100, 20));
    icon.fLabel = &label;
    fScreen.LayerOf(ScreenManager::Layer::kKind14).Add(&icon.fPicture, Point(300, 100));
    fScreen.ShowRolloverText(icon, 1);
    const Point at = Layer(ScreenManager::Layer::kKind14).ElementOrigin(&label);
    EXPECT_EQ(at.x, 350 - label.Frame().Width() / 2);
    EXPECT_EQ(at.y, 122);
}

struct RolloverRefusalCase {
    const char* name;
    bool rollover;
    int32_t kind;
    int32_t mode;
    bool label;
};

class RolloverRefusalTest : public ScreenManagerShowTest,
                            public testing::WithParamInterface<RolloverRefusalCase> {};

// Without the preference, without a label, for a kind without a strip of
// its own or for a mode-1 evidence icon nothing is shown.
TEST_P(RolloverRefusalTest, NothingIsShown)
{
    const RolloverRefusalCase& c = GetParam();
    fRollover = c.rollover;
    Attach();
    TextElement label;
    label.SetText(String("Key"));
    FakeIcon& icon = Icon(c.kind, Rect(0, 0, 30, 20));
    icon.fMode = c.mode;
    if (c.label) icon.fLabel = &label;
    fScreen.ShowRolloverText(icon, 1);
    for (ScreenManager::Layer layer : {ScreenManager::Layer::kKind12, ScreenManager::Layer::kKind14,
                                       ScreenManager::Layer::kKind15, ScreenManager::Layer::kKind16,
                                       ScreenManager::Layer::kKind18, ScreenManager::Layer::kKind34}) {
        EXPECT_FALSE(Layer(layer).Contains(&label));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RolloverRefusalTest,
    testing::Values(RolloverRefusalCase{"PreferenceOff", false, kIdeaIconKind, 0, true},
                    RolloverRefusalCase{"NoLabel", true, kIdeaIconKind, 0, false},
                    RolloverRefusalCase{"HintIcon", true, kHintIconKind, 0, true},
                    RolloverRefusalCase{"EvidenceModeOne", true, kEvidenceIconKind, 1, true}),
    [](const testing::TestParamInfo<RolloverRefusalCase>& info) { return std::string(info.param.name); });

// --- Timed elements.

// Timed: the element stands at the object's place in the timed layer (key
// 0x16) until its timer fires; then the idle turn's hand-over posts the
// object's hide and its end.
TEST_F(ScreenManagerShowTest, ATimedElementStaysForItsDurationThenItsHideAndEndArePosted)
{
    Attach();
    TimedPicture stage(MakeWorld(Rect(0, 0, 20, 20), kGreen), 250);
    FakeTimed timed(stage);
    fScreen.ShowTimedElement(timed, 1);
    EXPECT_TRUE(Layer(ScreenManager::Layer::kTimed).Contains(&stage));
    EXPECT_EQ(Layer(ScreenManager::Layer::kTimed).ElementOrigin(&stage), Point(100, 120));
    EXPECT_TRUE(HasKey(kTimedLayerKey));
    EXPECT_EQ(timed.GetState(), 1);

    fHandOver.ServiceWaitTable(fQueue);
    EXPECT_EQ(fQueue.Count(), 0u);
    fTimers.Advance(250);
    fHandOver.ServiceWaitTable(fQueue);
    ASSERT_EQ(fQueue.Count(), 2u);
    EXPECT_EQ(fQueue.EventAt(0)->GetKind(), kCommandEvent);
    EXPECT_EQ(fQueue.EventAt(0)->Value(), 0);
    EXPECT_EQ(fQueue.EventAt(0)->GetTarget(), &timed);
    EXPECT_EQ(fQueue.EventAt(1)->GetKind(), kDeactivationEvent);
    EXPECT_EQ(fQueue.EventAt(1)->GetTarget(), &timed);

    fScreen.ShowTimedElement(timed, 0);
    EXPECT_FALSE(Layer(ScreenManager::Layer::kTimed).Contains(&stage));
    EXPECT_FALSE(HasKey(kTimedLayerKey));
    EXPECT_EQ(timed.GetState(), 0);
}

// A timed element whose timer cannot start (an element without duration)
// leaves the screen at once, and its hide and end still reach the queue.
TEST_F(ScreenManagerShowTest, ATimedElementWhoseTimerCannotStartLeavesTheScreen)
{
    Attach();
    TimedPicture picture(MakeWorld(Rect(0, 0, 20, 20), kGreen), 0);
    FakeTimed timed(picture);
    fScreen.ShowTimedElement(timed, 1);
    EXPECT_FALSE(Layer(ScreenManager::Layer::kTimed).Contains(&picture));
    EXPECT_FALSE(HasKey(kTimedLayerKey));
    fScreen.RedrawAll();
    EXPECT_EQ(At(105, 125), Background());

    fHandOver.ServiceWaitTable(fQueue);
    ASSERT_EQ(fQueue.Count(), 2u);
    EXPECT_EQ(fQueue.EventAt(0)->GetKind(), kCommandEvent);
    EXPECT_EQ(fQueue.EventAt(1)->GetKind(), kDeactivationEvent);
}

// --- Text objects and flashed texts.

// Show and hide of a text object, each twice: the text layer (0x80390) holds
// its text once while shown and leaves the compositor when hidden.
TEST_F(ScreenManagerShowTest, ATextObjectIsShownOnceAndHiddenOnce)
{
    Attach();
    TextObject text;
    text.Text().SetText(String("Hello"));
    text.SetTextPosition(Point(40, 30));
    for (int round = 0; round < 2; ++round) {
        fScreen.ShowTextObject(text, 1);
        EXPECT_EQ(Layer(ScreenManager::Layer::kText).ElementCount(), 1u);
        EXPECT_EQ(Layer(ScreenManager::Layer::kText).ElementOrigin(&text.Text()), Point(40, 30));
        EXPECT_TRUE(HasKey(kTextLayerKey));
    }
    for (int round = 0; round < 2; ++round) {
        fScreen.ShowTextObject(text, 0);
        EXPECT_EQ(Layer(ScreenManager::Layer::kText).ElementCount(), 0u);
        EXPECT_FALSE(HasKey(kTextLayerKey));
    }
}

// A text object that goes while shown takes its text out of the layer, so
// the next frame draws nothing of it.
TEST_F(ScreenManagerShowTest, ATextObjectDestroyedWhileShownLeavesItsLayer)
{
    Attach();
    auto text = std::make_unique<TextObject>();
    text->Text().SetText(String("Hello"));
    fScreen.ShowTextObject(*text, 1);
    ASSERT_EQ(Layer(ScreenManager::Layer::kText).ElementCount(), 1u);
    text.reset();
    EXPECT_EQ(Layer(ScreenManager::Layer::kText).ElementCount(), 0u);
    EXPECT_FALSE(HasKey(kTextLayerKey));
    fScreen.RedrawAll();
}

// The text object's activation asks for its show through the queue, and
// its command event shows or hides it.
TEST_F(ScreenManagerShowTest, ATextObjectShowsThroughItsCommandEvent)
{
    Attach();
    TextObject text;
    ActivationEvent activation(&text);
    text.OnActivate(activation, fQueue);
    ScreenEvent* const command = Queued(kCommandEvent);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->Value(), 1);
    EXPECT_EQ(command->GetTarget(), &text);
    text.OnCommand(*command, fQueue);
    EXPECT_TRUE(Layer(ScreenManager::Layer::kText).Contains(&text.Text()));
    CommandEvent hide(0, &text);
    text.OnCommand(hide, fQueue);
    EXPECT_FALSE(Layer(ScreenManager::Layer::kText).Contains(&text.Text()));
}

// The text's area is its frame at its position, a pixel further for a
// shadowed text.
TEST_F(ScreenManagerShowTest, TheTextAreaFollowsTheShadow)
{
    TextObject text;
    Font font;
    ASSERT_TRUE(font.Create("DejaVu Sans", 16, false, false, 0));
    text.Text().SetTextAndFont(String("Hi"), font);
    text.SetTextPosition(Point(10, 20));
    Rect expected = text.Text().Frame();
    expected.Offset(Point(10, 20));
    EXPECT_EQ(TextObjectArea(text), expected);
    text.Text().SetShadow(1);
    expected.Offset(Point(1, 1));
    EXPECT_EQ(TextObjectArea(text), expected);
}

// A flashed text: while the host waits, the window shows it in a temporary
// layer above the items; after half the flash time it is gone again, the
// layer with it, and the object's state word is untouched.
TEST_F(ScreenManagerShowTest, AFlashedTextIsSeenWhileTheHostWaitsAndGoneAfterwards)
{
    Attach();
    Font font;
    ASSERT_TRUE(font.Create("DejaVu Sans", 16, false, false, 0));
    FlashText flash;
    flash.Text().SetTextAndFont(String("Look"), font);
    flash.Text().SetFill(Paint());
    flash.Text().SetSecondColor(kYellow);
    flash.SetTextPosition(Point(200, 150));
    FillElement& below = *new FillElement(MakeWorld(Rect(0, 0, 40, 20), kRed));
    fScreen.LayerOf(ScreenManager::Layer::kKind12).Add(&below, Point(200, 150));
    fScreen.SyncLayers();
    fScreen.RedrawAll();
    std::vector<uint32_t> seen;
    fOnWait = [&] {
        seen.push_back(At(201, 151));
        EXPECT_TRUE(HasKey(kFlashLayerKey));
    };
    fScreen.FlashElement(flash, 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), Rgb(kYellow));
    EXPECT_EQ(fWaited, 5u);
    EXPECT_EQ(At(201, 151), Rgb(kRed));
    EXPECT_FALSE(HasKey(kFlashLayerKey));
    EXPECT_EQ(flash.GetState(), 0);
    fScreen.LayerOf(ScreenManager::Layer::kKind12).RemoveElement(&below);
    delete &below;
}

struct NoFlashCase {
    const char* name;
    int32_t value;
    int32_t viewMode;
};

class NoFlashTest : public ScreenManagerShowTest, public testing::WithParamInterface<NoFlashCase> {};

// A value of 0, or a view drawn straight into the window, flashes nothing
// and does not wait; the flash text ends itself all the same.
TEST_P(NoFlashTest, NothingIsDrawnAndTheFlashTextStillEnds)
{
    const NoFlashCase& c = GetParam();
    Attach();
    if (c.viewMode == ScreenManager::kDirect) GoDirect();
    FlashText flash;
    flash.Text().SetText(String("Look"));
    CommandEvent command(c.value, &flash);
    flash.OnCommand(command, fQueue);
    EXPECT_EQ(fWaited, 0u);
    EXPECT_FALSE(HasKey(kFlashLayerKey));
    ASSERT_EQ(fQueue.Count(), 1u);
    EXPECT_EQ(fQueue.EventAt(0)->GetKind(), kDeactivationEvent);
    EXPECT_EQ(fQueue.EventAt(0)->GetTarget(), &flash);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoFlashTest,
                         testing::Values(NoFlashCase{"ValueZero", 0, ScreenManager::kComposited},
                                         NoFlashCase{"DirectView", 1, ScreenManager::kDirect}),
                         [](const testing::TestParamInfo<NoFlashCase>& info) { return std::string(info.param.name); });

// A flash text's activation posts its command event and leaves the caption
// text alone; a flash with value 1 waits and then ends the object.
TEST_F(ScreenManagerShowTest, AFlashTextFlashesOnItsCommandAndEnds)
{
    Attach();
    FlashText flash;
    flash.Text().SetText(String("Look"));
    ActivationEvent activation(&flash);
    flash.OnActivate(activation, fQueue);
    ScreenEvent* const command = Queued(kCommandEvent);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->Value(), 1);
    EXPECT_EQ(Queued(kDeactivationEvent), nullptr);
    flash.OnCommand(*command, fQueue);
    EXPECT_EQ(fWaited, 5u);
    ASSERT_NE(Queued(kDeactivationEvent), nullptr);
    EXPECT_EQ(Queued(kDeactivationEvent)->GetTarget(), &flash);
}

// --- Panels, photos, boxes.

// Each panel operation puts the panel's picture into the panel layer and
// takes it out, keeping the show flag, the backdrop mode and its paint.
TEST_F(ScreenManagerShowTest, PanelsSetTheirBackdropModeAndFillThePanelLayer)
{
    Attach();
    FillElement picture(MakeWorld(Rect(0, 0, 50, 50), kGreen));
    FakePanel panel(picture);

    fScreen.ShowPanel24(panel, panel, 1);
    EXPECT_TRUE(Layer(ScreenManager::Layer::kPanel).Contains(&picture));
    EXPECT_TRUE(HasKey(kPanelLayerKey));
    EXPECT_EQ(panel.GetState(), 1);
    fScreen.ShowPanel24(panel, panel, 0);
    EXPECT_FALSE(InCompositor(ScreenManager::Layer::kPanel));

    fScreen.ShowColourPanel(panel, panel, 1);
    EXPECT_TRUE(HasKey(kPanelFillLayerKey));
    EXPECT_EQ(fScreen.BackdropPaint(1).Kind(), Paint(kBackdropGreen).Kind());
    fScreen.ShowColourPanel(panel, panel, 0);
    EXPECT_FALSE(InCompositor(ScreenManager::Layer::kPanel));

    fScreen.ShowPatternPanel(panel, panel, 1);
    EXPECT_TRUE(HasKey(kPanelColourLayerKey));
    fScreen.ShowPatternPanel(panel, panel, 0);
    EXPECT_FALSE(InCompositor(ScreenManager::Layer::kPanel));

    fScreen.ShowViewfinderPanel(panel, &picture, 1);
    EXPECT_EQ(Layer(ScreenManager::Layer::kPanel).ElementOrigin(&picture), Point(0, 0));
    fScreen.ShowViewfinderPanel(panel, &picture, 0);
    EXPECT_FALSE(InCompositor(ScreenManager::Layer::kPanel));
}

// A photo goes into the photo layer under its own key; the layer leaves the
// compositor with the last photo.
TEST_F(ScreenManagerShowTest, PhotosShareTheirLayerUntilTheLastIsHidden)
{
    Attach();
    FillElement first(MakeWorld(Rect(0, 0, 50, 50), kGreen));
    FillElement second(MakeWorld(Rect(0, 0, 50, 50), kRed));
    FakePhoto one;
    FakePhoto two;
    fScreen.ShowPhoto(one, &first, Point(10, 10), 0x80500, 1);
    fScreen.ShowPhoto(two, &second, Point(70, 10), 0x80500, 1);
    fScreen.ShowPhoto(two, &second, Point(70, 10), 0x80500, 1);
    EXPECT_EQ(Layer(ScreenManager::Layer::kPhoto).ElementCount(), 2u);
    EXPECT_TRUE(HasKey(0x80500));
    fScreen.ShowPhoto(one, &first, Point(10, 10), 0x80500, 0);
    EXPECT_TRUE(InCompositor(ScreenManager::Layer::kPhoto));
    fScreen.ShowPhoto(two, &second, Point(70, 10), 0x80500, 0);
    EXPECT_FALSE(InCompositor(ScreenManager::Layer::kPhoto));
}

// The choice box's frame goes into the frame layer (0x13), its text and the
// buttons it has into the content layer (0x12); hiding empties both.
TEST_F(ScreenManagerShowTest, TheChoiceBoxFillsItsTwoLayers)
{
    Attach();
    FillElement frame(MakeWorld(Rect(0, 0, 300, 150), kGreen));
    FillElement text(MakeWorld(Rect(0, 0, 200, 40), kYellow));
    FillElement button(MakeWorld(Rect(0, 0, 80, 20), kRed));
    FillElement other(MakeWorld(Rect(0, 0, 80, 20), kRed));
    FakeChoiceBox box;
    box.fFrame = &frame;
    box.fText = &text;
    box.fButtons[0] = &button;
    box.fButtons[2] = &other;
    fScreen.ShowChoiceBox(box, 1);
    EXPECT_EQ(box.fShown, 1);
    EXPECT_EQ(Layer(ScreenManager::Layer::kChoiceFrame).ElementOrigin(&frame), Point(150, 150));
    EXPECT_EQ(Layer(ScreenManager::Layer::kChoiceContent).ElementCount(), 3u);
    EXPECT_EQ(Layer(ScreenManager::Layer::kChoiceContent).ElementOrigin(&other), Point(344, 250));
    EXPECT_TRUE(HasKey(kChoiceFrameLayerKey));
    EXPECT_TRUE(HasKey(kChoiceContentLayerKey));
    fScreen.ShowChoiceBox(box, 0);
    EXPECT_EQ(Layer(ScreenManager::Layer::kChoiceContent).ElementCount(), 0u);
    EXPECT_FALSE(HasKey(kChoiceFrameLayerKey));
    EXPECT_FALSE(HasKey(kChoiceContentLayerKey));
}

// Two holders of one key share a holder layer under that key; it goes only
// when both have hidden their media.
TEST_F(ScreenManagerShowTest, HoldersOfOneKeyShareTheirLayerUntilBothHide)
{
    Attach();
    FillElement first(MakeWorld(Rect(0, 0, 20, 20), kGreen));
    FillElement second(MakeWorld(Rect(0, 0, 20, 20), kRed));
    FakeHolder one(0x80700, &first, Point(10, 100));
    FakeHolder two(0x80700, &second, Point(40, 100));
    fScreen.ShowCarried(one, 1);
    fScreen.ShowCarried(two, 1);
    ElementList* const layer = fScreen.HolderLayer(0x80700);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->ElementCount(), 2u);
    EXPECT_EQ(layer->ElementOrigin(&second), Point(40, 100));
    EXPECT_TRUE(fScreen.RootElement().HasLayer(layer));
    EXPECT_EQ(one.GetState(), 1);

    fScreen.ShowCarried(one, 0);
    EXPECT_EQ(fScreen.HolderLayer(0x80700), layer);
    EXPECT_TRUE(HasKey(0x80700));
    fScreen.ShowCarried(two, 0);
    EXPECT_EQ(fScreen.HolderLayer(0x80700), nullptr);
    EXPECT_FALSE(HasKey(0x80700));
    EXPECT_EQ(two.GetState(), 0);
}

// Under the colour panel's backdrop the carried layer's media is drawn
// through the carried effect: media shown then, and media shown before,
// which loses the effect again with the panel.
TEST_F(ScreenManagerShowTest, CarriedMediaTakesTheCarriedEffectUnderTheColourPanel)
{
    Attach();
    FillElement panelPicture(MakeWorld(Rect(0, 0, 50, 50), kGreen));
    FakePanel panel(panelPicture);
    FillElement before(MakeWorld(Rect(0, 0, 20, 20), kGreen));
    FillElement after(MakeWorld(Rect(0, 0, 20, 20), kRed));
    MaskedFillGraphic effect(Rect(0, 0, 20, 20), Rect(0, 0, 640, 480), &before, kGreen);
    fScreen.SetCarriedEffectGraphic(&effect);
    FakeHolder early(kCarriedLayerKey, &before, Point(10, 100));
    FakeHolder late(kCarriedLayerKey, &after, Point(40, 100));
    fTable.Add(&early);
    fTable.Add(&late);
    fScreen.ShowCarried(early, 1);
    ElementList& carried = Layer(ScreenManager::Layer::kCarried);
    EXPECT_TRUE(HasKey(kCarriedLayerKey));
    EXPECT_EQ(carried.PresenterOf(&before), nullptr);

    fScreen.ShowColourPanel(panel, panel, 1);
    EXPECT_EQ(carried.PresenterOf(&before), &effect);
    fScreen.ShowCarried(late, 1);
    EXPECT_EQ(carried.PresenterOf(&after), &effect);

    fScreen.ShowColourPanel(panel, panel, 0);
    EXPECT_EQ(carried.PresenterOf(&before), nullptr);
    EXPECT_EQ(carried.PresenterOf(&after), nullptr);
    fTable.Remove(&early);
    fTable.Remove(&late);
}

// Over a view backdrop of a blend colour, carried media is tinted with that
// colour; over a plain backdrop, and in holder layers, it is drawn as it is.
TEST_F(ScreenManagerShowTest, CarriedMediaTakesTheBackdropsBlendColour)
{
    Attach();
    const Color tint(10, 20, 30);
    fScreen.BackdropPaint(0).SetBlendColor(tint);
    FillElement carried(MakeWorld(Rect(0, 0, 20, 20), kGreen));
    FillElement held(MakeWorld(Rect(0, 0, 20, 20), kRed));
    FakeHolder inCarried(kCarriedLayerKey, &carried, Point(10, 100));
    FakeHolder inHolder(0x80700, &held, Point(40, 100));
    fScreen.ShowCarried(inCarried, 1);
    fScreen.ShowCarried(inHolder, 1);
    EXPECT_EQ(Layer(ScreenManager::Layer::kCarried).PresenterOf(&carried), &fScreen.PatternEffect());
    EXPECT_EQ(fScreen.PatternEffect().Blend().BlendColor(), tint);
    ASSERT_NE(fScreen.HolderLayer(0x80700), nullptr);
    EXPECT_EQ(fScreen.HolderLayer(0x80700)->PresenterOf(&held), nullptr);
    fScreen.ShowCarried(inCarried, 0);

    fScreen.BackdropPaint(0) = Paint();
    fScreen.ShowCarried(inCarried, 1);
    EXPECT_EQ(Layer(ScreenManager::Layer::kCarried).PresenterOf(&carried), nullptr);
    fScreen.ShowCarried(inCarried, 0);
    fScreen.ShowCarried(inHolder, 0);
}

// The colour panel's own effect is its green tint.
TEST_F(ScreenManagerShowTest, TheCarriedEffectIsTheColourPanelsGreen)
{
    auto* const effect = dynamic_cast<Graphic*>(fScreen.CarriedEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->Blend().BlendColor(), kBackdropGreen);
}

// A flip book whose last picture shows, for the carried sequences.
class Sequence : public ElementGroup {
public:
    Sequence() : fFirst(MakeWorld(Rect(0, 0, 10, 10), kRed)), fSecond(MakeWorld(Rect(0, 0, 10, 10), kGreen))
    {
        AddElement(&fFirst, 100, Point());
        AddElement(&fSecond, 100, Point());
    }
    FillElement fFirst;
    FillElement fSecond;
};

// How each kind of carried media is shown: pictures as they are, sequences
// from their first picture looping for ever, texts styled by the holder, and
// a text status without a text element not at all.
TEST_F(ScreenManagerShowTest, EachKindOfCarriedMediaIsReadiedForShowing)
{
    Attach();
    Sequence sequence;
    ASSERT_EQ(sequence.CurrentIndex(), 1);
    FakeHolder flipBook(0x80700, &sequence, Point(10, 100));
    flipBook.fStatus = kBuiltAnimation;
    fScreen.ShowCarried(flipBook, 1);
    EXPECT_EQ(sequence.CurrentIndex(), 0);
    EXPECT_TRUE(sequence.IsLooping());
    EXPECT_TRUE(sequence.IsPlaying());
    EXPECT_TRUE(fScreen.HolderLayer(0x80700)->Contains(&sequence));

    TextElement text;
    text.SetTextAndFont(String("A note"), Font::FromKind(Font::kCourierNewKind));
    Font font = Font::FromKind(Font::kCourierNewKind);
    struct TextCase {
        bool singleWidth;
        bool noWrap;
    };
    for (const TextCase c : {TextCase{false, false}, TextCase{true, false}, TextCase{false, true}}) {
        SCOPED_TRACE(testing::Message() << "single " << c.singleWidth << " no-wrap " << c.noWrap);
        FakeHolder note(0x80600, &text, Point(200, 100));
        note.fStatus = kBuiltText;
        note.fStyle = CarriedTextStyle{kYellow, font, TextElement::kRight, c.noWrap, c.singleWidth, Rect(50, 60, 150, 90)};
        fScreen.ShowCarried(note, 1);
        ASSERT_NE(fScreen.HolderLayer(0x80600), nullptr);
        EXPECT_TRUE(fScreen.HolderLayer(0x80600)->Contains(&text));
        EXPECT_EQ(text.GetTextColor(), kYellow);
        EXPECT_EQ(text.GetAlignment(), TextElement::kRight);
        EXPECT_EQ(text.Frame(), Rect(0, 0, 100, 30));
        // Without wrapping the text keeps the rectangle it was measured to.
        if (c.noWrap) {
            EXPECT_NE(text.TextRect(), Rect(0, 0, 100, 30));
            EXPECT_FALSE(text.TextRect().IsEmpty());
        } else {
            EXPECT_EQ(text.TextRect(), Rect(0, 0, 100, 30));
        }
        fScreen.ShowCarried(note, 0);
        EXPECT_EQ(fScreen.HolderLayer(0x80600), nullptr);
    }

    FillElement notText(MakeWorld(Rect(0, 0, 10, 10), kRed));
    FakeHolder wrong(0x80500, &notText, Point(10, 10));
    wrong.fStatus = kBuiltText;
    fScreen.ShowCarried(wrong, 1);
    ASSERT_NE(fScreen.HolderLayer(0x80500), nullptr);
    EXPECT_FALSE(fScreen.HolderLayer(0x80500)->Contains(&notText));
    EXPECT_EQ(wrong.GetState(), 1);
    fScreen.ShowCarried(flipBook, 0);
}

// A holder carrying nothing, or no holder at all, changes nothing.
TEST_F(ScreenManagerShowTest, AHolderWithoutMediaShowsNothing)
{
    Attach();
    FakeHolder empty(0x80700, nullptr, Point(10, 100));
    fScreen.ShowCarried(empty, 1);
    EXPECT_EQ(fScreen.HolderLayer(0x80700), nullptr);
    EXPECT_EQ(empty.GetState(), 0);
    FakeInterfaceItem plain;
    fScreen.ShowCarried(plain, 1);
    EXPECT_EQ(plain.GetState(), 0);
}

// An inventory item shown greyed is drawn through the grey effect; one
// shown plainly is not.
TEST_F(ScreenManagerShowTest, AGreyedInventoryItemIsDrawnGrey)
{
    Attach();
    FakeIcon& greyed = Icon(kInventoryItemKind, Rect(0, 0, 30, 20));
    FakeIcon& plain = Icon(kInventoryItemKind, Rect(0, 0, 30, 20));
    FakeIcon& unasked = Icon(kInventoryItemKind, Rect(0, 0, 30, 20));
    const int32_t on = 1;
    const int32_t off = 0;
    fScreen.ShowKind16Item(greyed, 1, &on);
    fScreen.ShowKind16Item(plain, 1, &off);
    fScreen.ShowKind16Item(unasked, 1, nullptr);
    ElementList& layer = Layer(ScreenManager::Layer::kKind16);
    auto* const grey = dynamic_cast<Graphic*>(layer.PresenterOf(&greyed.fPicture));
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->Blend().BlendColor(), kLayoutColorGrey);
    EXPECT_EQ(layer.PresenterOf(&plain.fPicture), nullptr);
    EXPECT_EQ(layer.PresenterOf(&unasked.fPicture), nullptr);
    for (FakeIcon* icon : {&greyed, &plain, &unasked}) fScreen.ShowKind16Item(*icon, 0, nullptr);
}

// An item whose element is a group placed somewhere gets it back at the
// origin when it leaves its strip.
TEST_F(ScreenManagerShowTest, AHiddenItemsGroupReturnsToTheOrigin)
{
    Attach();
    class GroupIcon : public FakeIcon {
    public:
        GroupIcon() : FakeIcon(kActionIconKind, Rect(0, 0, 10, 10)) { fGroup.MoveTo(Point(5, 7)); }
        DisplayElement* GetElementOwner() override { return &fGroup; }
        Sequence fGroup;
    } icon;
    fScreen.ShowKind14Item(icon, 1);
    EXPECT_EQ(icon.fGroup.Position(), Point(5, 7));
    fScreen.ShowKind14Item(icon, 0);
    EXPECT_EQ(icon.fGroup.Position(), Point(0, 0));
}

// The held list goes into the held layer under the key of the holder it
// names, and leaves with its hide; a list naming no live holder shows
// nothing.
TEST_F(ScreenManagerShowTest, TheHeldListStandsUnderItsHoldersKey)
{
    Attach();
    FakeHolder holder(0x80700, nullptr, Point(10, 100), 42);
    fTable.Add(&holder);
    TextListBox list(Rect(0, 0, 100, 20));
    FakeHeldList held;
    fScreen.ShowHeldList(held, 41, &list, 1);
    EXPECT_EQ(fScreen.HeldLayer().ListCount(), 0u);
    EXPECT_FALSE(HasKey(0x80700));
    fScreen.ShowHeldList(held, 42, &list, 0);

    EXPECT_EQ(fScreen.HeldLayerIfCurrent(), nullptr);
    fScreen.ShowHeldList(held, 42, &list, 1);
    EXPECT_EQ(fScreen.HeldLayer().CurrentList(), &list);
    EXPECT_TRUE(HasKey(0x80700));
    EXPECT_EQ(fScreen.HeldLayerIfContains(&list), &fScreen.HeldLayer());
    EXPECT_EQ(fScreen.HeldLayerIfCurrent(), &fScreen.HeldLayer());
    EXPECT_EQ(fScreen.HeldElementAt(0), &list);
    EXPECT_EQ(ScreenManager::CurrentOfArrayLayer(fScreen.HeldLayer()), &list);
    TextListBox stranger(Rect(0, 0, 100, 20));
    EXPECT_EQ(fScreen.HeldLayerIfContains(&stranger), nullptr);
    fScreen.ShowHeldList(held, 42, &list, 0);
    EXPECT_EQ(fScreen.HeldLayer().ListCount(), 0u);
    EXPECT_FALSE(HasKey(0x80700));
    EXPECT_EQ(fScreen.HeldLayerIfContains(&list), nullptr);
    fTable.Remove(&holder);
}

struct BoxCase {
    const char* name;
    // Lines of the new and of the raised topics, and the new count.
    int32_t newLines;
    int32_t raisedLines;
    int32_t newCount;
    int32_t language;
    // The list current after the show, and where the marker stands (none
    // when hidden).
    int32_t current;
    std::optional<Point> mark;
};

class ConversationBoxTest : public ScreenManagerShowTest, public testing::WithParamInterface<BoxCase> {};

// The box opens on the new topics while any are new, else on the raised
// ones, each list with its tab; the marker shows exactly while no new topic is listed; hiding keeps
// the current list in the box and empties both layers.
TEST_P(ConversationBoxTest, TheBoxOpensOnItsListAndShowsTheMarkerWithoutNewTopics)
{
    const BoxCase& c = GetParam();
    fLanguage = c.language;
    Font font;
    ASSERT_TRUE(font.Create("DejaVu Sans", 12, false, false, 0));
    FakeConversationBox box;
    box.fNew.SetFont(font);
    box.fRaised.SetFont(font);
    for (int32_t line = 0; line < c.newLines; ++line) box.fNew.AppendLine(String("New"), uintptr_t(10 + line));
    for (int32_t line = 0; line < c.raisedLines; ++line) box.fRaised.AppendLine(String("Old"), uintptr_t(20 + line));
    box.fNewCount = c.newCount;
    Attach();

    fScreen.ShowConversationBox(box, 1);
    EXPECT_EQ(box.fShown, 1);
    EXPECT_EQ(fScreen.ListLayer().ListCount(), 2u);
    EXPECT_EQ(fScreen.ListLayer().ListAt(0), &box.fNew);
    EXPECT_EQ(fScreen.ListLayer().ListAt(1), &box.fRaised);
    EXPECT_EQ(fScreen.ListLayer().IndexOf(fScreen.ListLayer().CurrentList()), c.current);
    EXPECT_EQ(box.fNew.RowsRect(), Rect(111, 220, 323, 310));
    EXPECT_EQ(box.fNew.TabRect(), Rect(110, 200, 202, 212));
    EXPECT_EQ(box.fRaised.TabRect(), Rect(210, 200, 302, 212));
    EXPECT_TRUE(HasKey(kListLayerKey));
    EXPECT_EQ(fScreen.MarkLayerShown(), c.mark.has_value());
    if (c.mark) {
        EXPECT_EQ(Layer(ScreenManager::Layer::kMark).ElementOrigin(box.DialogGraphic(10)), *c.mark);
        EXPECT_TRUE(HasKey(kMarkLayerKey));
    }

    fScreen.ShowConversationBox(box, 0);
    EXPECT_EQ(box.fCurrentTopic, c.current);
    EXPECT_EQ(fScreen.ListLayer().ListCount(), 0u);
    EXPECT_FALSE(HasKey(kListLayerKey));
    EXPECT_FALSE(fScreen.MarkLayerShown());
    EXPECT_EQ(Layer(ScreenManager::Layer::kMark).ElementCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConversationBoxTest,
    testing::Values(BoxCase{"AllRaised", 0, 2, 0, 1, 1, Point(209, 200)},
                    BoxCase{"AllRaisedWideTab", 0, 2, 0, 3, 1, Point(220, 200)},
                    BoxCase{"OneNew", 1, 2, 1, 1, 0, std::nullopt},
                    BoxCase{"NewCountedButNoneListed", 0, 2, 1, 1, 0, Point(209, 200)}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// A box shown while no topic item is listed keeps its shown flag and lays
// nothing out.
TEST_F(ScreenManagerShowTest, ABoxWithoutListedTopicsShowsNothing)
{
    Attach();
    FakeConversationBox box;
    box.fListed = false;
    fScreen.ShowConversationBox(box, 1);
    EXPECT_EQ(box.fShown, 1);
    EXPECT_EQ(fScreen.ListLayer().ListCount(), 0u);
    EXPECT_FALSE(HasKey(kListLayerKey));
    EXPECT_FALSE(fScreen.MarkLayerShown());
}

// The hit test's topic under the pointer, for a press, a release or any
// other event, is the id stored with the current list's line there; none
// outside the box.
TEST_F(ScreenManagerShowTest, TheTopicUnderThePointerComesFromTheCurrentList)
{
    Attach();
    Font font;
    ASSERT_TRUE(font.Create("DejaVu Sans", 12, false, false, 0));
    FakeConversationBox box;
    box.fNew.SetFont(font);
    box.fNew.AppendLine(String("Where were you"), uintptr_t(77));
    box.fNewCount = 1;
    EXPECT_EQ(fScreen.ItemAt(Point(115, 223)), 0);
    EXPECT_EQ(fScreen.ItemAtForPress(Point(115, 223)), 0);
    fScreen.ShowConversationBox(box, 1);
    ASSERT_NE(box.fNew.LineEntryAt(0), nullptr);
    EXPECT_EQ(fScreen.ItemAt(Point(115, 223)), 77);
    EXPECT_EQ(fScreen.ItemAtForPress(Point(115, 223)), 77);
    EXPECT_EQ(fScreen.ItemAtForRelease(Point(115, 223)), 77);
    EXPECT_EQ(fScreen.ItemAt(Point(50, 50)), 0);
    EXPECT_EQ(fScreen.ItemAtForPress(Point(50, 50)), 0);
    fScreen.ShowConversationBox(box, 0);
}

// Clearing the clear layer empties it and takes it out of the compositor.
TEST_F(ScreenManagerShowTest, ClearLayerEmptiesTheClearLayer)
{
    Attach();
    FillElement picture(MakeWorld(Rect(0, 0, 50, 50), kGreen));
    fScreen.LayerOf(ScreenManager::Layer::kClear).Add(&picture, Point(5, 5));
    fScreen.SyncLayers();
    EXPECT_TRUE(HasKey(kClearLayerKey));
    fScreen.ClearLayer();
    EXPECT_EQ(Layer(ScreenManager::Layer::kClear).ElementCount(), 0u);
    EXPECT_FALSE(HasKey(kClearLayerKey));
}

// --- The quit's clear and tear-down.

// The quit's clear takes every layer of the game away (the standard ones
// and the holder, held, mark and photo layers) and leaves the pointer's; a
// holder layer comes back with the next element shown in it.
TEST_F(ScreenManagerShowTest, TheQuitsClearTakesTheGameWholeAndAHolderLayerComesBackWithItsNext)
{
    Attach();
    FakeIcon& icon = Icon(kInventoryItemKind, Rect(0, 0, 30, 20));
    FillElement page(MakeWorld(Rect(0, 0, 20, 20), kGreen));
    FillElement screen(MakeWorld(Rect(0, 0, 20, 20), kRed));
    FillElement photo(MakeWorld(Rect(0, 0, 20, 20), kGreen));
    FillElement pointer(MakeWorld(Rect(0, 0, 5, 5), kRed));
    FakeHolder caption(0x80700, &page, Point(300, 200));
    FakeHolder later(0x80700, &screen, Point(400, 200));
    FakePhoto album;
    fScreen.ShowKind16Item(icon, 1, nullptr);
    fScreen.ShowCarried(caption, 1);
    fScreen.ShowPhoto(album, &photo, Point(100, 200), 0x80500, 1);
    Layer(ScreenManager::Layer::kCursor).Add(&pointer, Point(600, 10));
    fScreen.RedrawAll();
    ASSERT_EQ(At(305, 205), Rgb(kGreen));

    fScreen.RemoveGameLayers();
    EXPECT_FALSE(InCompositor(ScreenManager::Layer::kKind16));
    EXPECT_FALSE(InCompositor(ScreenManager::Layer::kPhoto));
    EXPECT_FALSE(HasKey(0x80700));
    EXPECT_TRUE(InCompositor(ScreenManager::Layer::kCursor));
    fScreen.RedrawAll();
    EXPECT_EQ(At(305, 205), Background()) << "the holder's picture";
    EXPECT_EQ(At(105, 205), Background()) << "the photo";
    EXPECT_EQ(At(602, 12), Rgb(kRed)) << "the pointer";

    fScreen.ShowCarried(later, 1);
    EXPECT_TRUE(HasKey(0x80700));
    fScreen.RedrawAll();
    EXPECT_EQ(At(405, 205), Rgb(kRed));
}

// The start of tear-down lets go of everything on the screen (an item in
// its strip, a carried picture in a holder layer, a text), every layer
// leaves the compositor, and from then on no redraw, draw or repaint steps
// or draws anything, not even a picture put up afterwards: the owners can
// end as they stand, and the window keeps the last picture.
TEST_F(ScreenManagerShowTest, TearDownLetsGoOfEveryElementAndDrawsNothingMore)
{
    Attach();
    FakeIcon& icon = Icon(kInventoryItemKind, Rect(0, 0, 30, 20));
    FillElement carried(MakeWorld(Rect(0, 0, 20, 20), kGreen));
    FakeHolder holder(0x80700, &carried, Point(300, 200));
    TextObject text;
    text.Text().SetText(String("Hello"));
    fScreen.ShowKind16Item(icon, 1, nullptr);
    fScreen.ShowCarried(holder, 1);
    fScreen.ShowTextObject(text, 1);
    fScreen.RedrawAll();
    ASSERT_EQ(At(305, 205), Rgb(kGreen));

    fScreen.BeginTearDown();
    EXPECT_EQ(fScreen.RootElement().LayerCount(), 0u);
    for (int32_t layer = 0; layer <= static_cast<int32_t>(ScreenManager::Layer::kDebug); ++layer) {
        EXPECT_EQ(Layer(static_cast<ScreenManager::Layer>(layer)).ElementCount(), 0u) << "layer " << layer;
    }
    EXPECT_EQ(fScreen.HolderLayer(0x80700), nullptr);
    SteppedPicture late(MakeWorld(Rect(0, 0, 20, 20), kRed));
    Layer(ScreenManager::Layer::kClear).Add(&late, Point(300, 200));
    fScreen.SyncLayers();
    fScreen.RootElement().Invalidate();
    EXPECT_FALSE(fScreen.DrawArea(kLayoutScreen, kLayoutScreen, true));
    fScreen.RedrawAll();
    fScreen.Repaint(kLayoutScreen);
    EXPECT_EQ(late.fSteps, 0);
    EXPECT_EQ(At(305, 205), Rgb(kGreen));
    Layer(ScreenManager::Layer::kClear).RemoveElement(&late);
}

// --- Owners that end while shown.

// An owner of an element on the screen may end as it stands, without the
// hide that takes its element off first (the end of play, a load, a test):
// none of its elements is left in any layer, the next redraw reads nothing
// of what went, and the screen shows again what it showed before.
class OwnerEndTest;

struct OwnerEndCase {
    const char* name;
    // Makes the owner and shows it as it shows itself.
    RuntimeObject* (*show)(OwnerEndTest& test);
    // Whether what it shows is drawn, so the screen changes while it is up.
    bool drawn;
};

class OwnerEndTest : public ScreenManagerShowTest, public testing::WithParamInterface<OwnerEndCase> {
public:
    ScreenManager& Screen() { return fScreen; }
    EventQueue& Queue() { return fQueue; }
    ScreenEvent* QueuedEvent(int32_t kind) { return Queued(kind); }
    std::vector<uint32_t> LayerCounts()
    {
        std::vector<uint32_t> counts;
        for (int32_t layer = 0; layer <= static_cast<int32_t>(ScreenManager::Layer::kDebug); ++layer) {
            counts.push_back(Layer(static_cast<ScreenManager::Layer>(layer)).ElementCount());
        }
        return counts;
    }
    std::vector<uint32_t> Picture()
    {
        const kestro::host::Frame& frame = fDisplay.GetFrame();
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < frame.height; ++y) {
            for (int32_t x = 0; x < frame.width; ++x) pixels.push_back(frame.At(x, y) & 0xFFFFFF);
        }
        return pixels;
    }

    // What the owners show; it outlives them.
    FillElement fPicture{MakeWorld(Rect(0, 0, 30, 20), kRed)};
};

// A viewfinder of no asset.
class StillViewfinder : public ViewfinderPanelBase {
public:
    int32_t HitMode() const override { return 2; }
    int32_t PanelAsset() const override { return 0; }
};

RuntimeObject* ShowInventoryItem(OwnerEndTest& test)
{
    auto* const item = new InventoryListObject(nullptr);
    item->Group().AddElement(&test.fPicture, 0, Point());
    test.Screen().ShowKind16Item(*item, 1, nullptr);
    return item;
}

RuntimeObject* ShowInventoryItemByElementEvent(OwnerEndTest& test)
{
    auto* const item = new InventoryListObject(nullptr);
    item->SetShown(true, kGreen, test.Queue());
    if (ScreenEvent* const event = test.QueuedEvent(kElementEvent)) item->OnElementEvent(*event, test.Queue());
    test.Queue().DeleteAll();
    return item;
}

RuntimeObject* ShowKitZoomPanel(OwnerEndTest& test)
{
    auto* const panel = new KitZoomPanel(nullptr, nullptr, 0, 0, Point(200, 100), Rect(200, 100, 300, 200));
    panel->Element().AddElement(&test.fPicture, 100, Point());
    test.Screen().ShowTimedElement(*panel, 1);
    return panel;
}

RuntimeObject* ShowPhoto(OwnerEndTest& test)
{
    auto* const photo = new PhotoObject(FillElement(MakeWorld(Rect(0, 0, 30, 20), kRed)), nullptr, BitFlags(0x80500));
    photo->SetPosition(Point(40, 50));
    CommandEvent command(1, photo);
    photo->OnCommand(command, test.Queue());
    return photo;
}

RuntimeObject* ShowViewfinder(OwnerEndTest& test)
{
    auto* const panel = new StillViewfinder();
    panel->Stage()->AddElement(&test.fPicture, 0, Point(60, 70));
    test.Screen().ShowViewfinderPanel(*panel, panel->Stage(), 1);
    return panel;
}

RuntimeObject* ShowBinoculars(OwnerEndTest& test)
{
    auto* const panel = new BinocularPanel(BinocularPanel::kPlain);
    panel->MediaMember()->AddElement(&test.fPicture, 0, Point(60, 70));
    test.Screen().ShowPatternPanel(*panel, *panel, 1);
    return panel;
}

RuntimeObject* ShowText(OwnerEndTest& test)
{
    auto* const text = new TextObject();
    text->Text().SetText(String("Harbour at dawn"));
    test.Screen().ShowTextObject(*text, 1);
    return text;
}

TEST_P(OwnerEndTest, AnOwnerEndedWhileShownLeavesNothingOfItsOnTheScreen)
{
    Attach();
    fScreen.RedrawAll();
    const std::vector<uint32_t> counts = LayerCounts();
    const std::vector<uint32_t> before = Picture();

    RuntimeObject* const owner = GetParam().show(*this);
    fScreen.RedrawAll();
    ASSERT_NE(LayerCounts(), counts) << "the owner shows something";
    if (GetParam().drawn) {
        EXPECT_NE(Picture(), before);
    }

    delete owner;
    EXPECT_EQ(LayerCounts(), counts);
    fScreen.RedrawAll();
    EXPECT_EQ(Picture(), before);
}

INSTANTIATE_TEST_SUITE_P(Owners, OwnerEndTest,
                         testing::Values(OwnerEndCase{"InventoryItem", ShowInventoryItem, true},
                                         OwnerEndCase{"ElementOfAnElementEvent", ShowInventoryItemByElementEvent,
                                                      false},
                                         OwnerEndCase{"KitZoomPanel", ShowKitZoomPanel, true},
                                         OwnerEndCase{"Photo", ShowPhoto, true},
                                         OwnerEndCase{"Viewfinder", ShowViewfinder, true},
                                         OwnerEndCase{"Binoculars", ShowBinoculars, true},
                                         OwnerEndCase{"Text", ShowText, true}),
                         [](const testing::TestParamInfo<OwnerEndCase>& info) { return std::string(info.param.name); });

}  // namespace
