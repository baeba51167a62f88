// The screen manager over a headless 800 by 600 window whose game picture
// lies at (80, 60): the frames it copies there, its binding and its failure
// message, the view's display mode and when the view needs composing, the
// backdrops, the system pointer and the conversation box's areas.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LayoutConstants.h"
#include "core/ResourceModule.h"
#include "host/headless/HeadlessMachine.h"
#include "host/headless/ManualClock.h"
#include "host/headless/MemoryDisplay.h"
#include "host/headless/ScriptedEventSource.h"
#include "media/FillElement.h"
#include "media/StageElement.h"
#include "platform/Cursor.h"
#include "platform/PlatformHost.h"
#include "platform/Window.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/ColorFadeTransition.h"
#include "screens/ScreenManager.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/media/GroupFixtures.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using kestro::host::HeadlessMachine;
using media_test::MakeWorld;

// Four colours that differ from each other and from kUntouched, so a single pixel read from the
// frame tells which picture reached it.
const Color kRed(255, 0, 0);
const Color kGreen(0, 255, 0);
const Color kBlue(0, 0, 255);
const Color kYellow(255, 255, 0);
// What the window shows where nothing was copied.
constexpr uint32_t kUntouched = 0x123456;

// Packs red, green and blue from the high byte down, the layout At() leaves once it has masked off
// the top byte: kYellow (255, 255, 0) gives 0xFFFF00.
uint32_t Rgb(const Color& c) { return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue; }

// Stands for an object's definition; never read.
CNeoPersist* DefinitionStandIn()
{
    // Only the address is used. It is static so that it stays valid for the whole run, and every
    // defined object answers with the same non-null pointer.
    alignas(16) static unsigned char storage[64];
    return reinterpret_cast<CNeoPersist*>(storage);
}

// A runtime object that answers the screen manager's questions as told.
class ScreenObject : public RuntimeObject {
public:
    // The kind is fixed here; the other answers come from public fields that a test changes after
    // Add() has put the object in the table.
    explicit ScreenObject(int32_t kind) : fKind(kind) {}
    int32_t GetKind() const override { return fKind; }
    // Null until a test sets fDefined, so a fresh object counts as one without a definition. The
    // AViewWithoutDefinition case relies on this default.
    CNeoPersist* GetDefinition() const override { return fDefined ? DefinitionStandIn() : nullptr; }
    int32_t GetObjectId() const override { return fId; }
    // Counts the calls instead of preparing anything, which lets a test tell one preparation in a
    // redraw from none or several.
    void Prepare() override { ++fPrepared; }
    bool StartPending() const override { return fStartPending; }
    int32_t AssetFormat() const override { return fFormat; }
    DisplayElement* MediaElement() const override { return fMedia; }
    int32_t PanelStyle() const override { return fStyle; }
    int32_t ItemMode() const override { return fMode; }
    std::optional<Point> Position() const override { return fPosition; }
    uint32_t LayerKey() const override { return fLayerKey; }
    // fActivated is inherited and holds a number, so the flag is stored as 1 or 0. The same goes
    // for fSuspended below.
    void SetActivated(bool on) { fActivated = on ? 1 : 0; }
    void SetSuspendedFlag(bool on) { fSuspended = on ? 1 : 0; }

    int32_t fKind;
    bool fDefined = false;
    int32_t fId = 0;
    int fPrepared = 0;
    bool fStartPending = false;
    int32_t fFormat = 0;
    // Not owned. The element has to outlive its use by the screen manager, which the pictures kept
    // in fPictures do.
    DisplayElement* fMedia = nullptr;
    int32_t fStyle = 0;
    int32_t fMode = 0;
    std::optional<Point> fPosition;
    uint32_t fLayerKey = 0;
};

class ScreenManagerTest : public media_test::MediaTest {
protected:
    // SetPlatformHost answers the host it replaces, kept here for the destructor. Members are
    // built in the order of their declaration, so fMachine must stay declared before
    // fPreviousHost: its address is handed out in this initializer.
    ScreenManagerTest() : fPreviousHost(SetPlatformHost(PlatformHost{nullptr, &fMachine, nullptr}))
    {
        // Both system pointer shapes must be known to the machine before a test asks for one.
        // SystemPointerTest recognises them by handle, which is kProgramCursorBase plus the
        // resource number.
        fMachine.AddProgramCursor(kStandardPointerId);
        fMachine.AddProgramCursor(kAlternatePointerId);
        // The screen manager is never handed the table itself; the objects that Add() registers
        // reach it through this context, which fContextScope covers for the life of the fixture.
        fContext.fRuntimeObjects = &fTable;
    }
    ~ScreenManagerTest() override
    {
        // Some tests end with the pointer hidden, as SystemPointerTest does. It is shown again
        // while fMachine is still the host, so the next test does not start with a hidden pointer.
        ShowMouseCursor(true);
        // Must happen in the destructor body: fMachine is destroyed right after it, and the host
        // would otherwise keep pointing at a dead machine.
        SetPlatformHost(fPreviousHost);
    }

    void SetUp() override
    {
        // Has to come before the window is registered and created, so that both go to the headless
        // system and its memory display. The system it replaces is put back at the end of
        // TearDown.
        fPreviousWindows = UseWindowSystem(&fSystem);
        ASSERT_EQ(fWindow.RegisterClassParams(WindowClassParams(SafeString("ScreenManagerTest"))), 1);
        WindowSpec spec;
        spec.fFrame = Rect(0, 0, 800, 600);
        ASSERT_EQ(fWindow.Create(spec), 1);
        // The module is installed under the name by which the next step loads it, so the order of
        // the two matters. The text that AttachFailureTest expects comes from these strings.
        ASSERT_TRUE(fEnvironment.Install(std::filesystem::path(KESTRO_SCREENS_FIXTURE_DIR) / "messages.dll",
                                         "Messages.dll"));
        ASSERT_TRUE(fStrings.Load("Messages.dll"));
        // The manager is made here but not attached. Tests attach it themselves, so that a failure
        // can be arranged first and the state before attaching can be examined.
        fScreen = std::make_unique<ScreenManager>();
        ScreenManagerHooks hooks;
        // The hooks carry plain pointers to members of the fixture, so the manager must be gone
        // before they are. TearDown sees to that, as it runs before any member is destroyed.
        hooks.fStrings = &fStrings;
        hooks.fApplicationCursor = &fApplicationCursor;
        fScreen->SetHooks(std::move(hooks));
    }
    void TearDown() override
    {
        // The steps undo SetUp from the inside out: the manager lets go of the window, then is
        // destroyed, then the window goes while its own window system is still in place. Shutdown
        // also runs for tests that never attached.
        fScreen->Shutdown();
        fScreen.reset();
        fWindow.Destroy();
        UseWindowSystem(fPreviousWindows);
    }

    // A failed ASSERT_TRUE returns from this helper only. The test is marked as failed, but the
    // line after the call still runs.
    void Attach() { ASSERT_TRUE(fScreen->Attach(&fWindow)); }

    // The fixture owns the object and the table gets a plain pointer. Each object has its own
    // allocation, so a returned reference stays valid when later calls make the vector grow.
    ScreenObject& Add(int32_t kind)
    {
        fObjects.push_back(std::make_unique<ScreenObject>(kind));
        fTable.Add(fObjects.back().get());
        return *fObjects.back();
    }
    // The picture lives until the fixture is destroyed, after TearDown has destroyed the manager,
    // so a test may leave it in a layer. References stay valid across further calls, as with
    // Add().
    FillElement& Picture(const Rect& bounds, const Color& color)
    {
        fPictures.push_back(std::make_unique<FillElement>(MakeWorld(bounds, color)));
        return *fPictures.back();
    }
    // A game point as the window shows it; the frame holds game points up
    // to (559, 419).
    uint32_t At(int32_t x, int32_t y) { return fDisplay.GetFrame().At(x, y) & 0xFFFFFF; }
    // Standard colour 18 is what a redraw leaves where no picture lies, and also what
    // BackdropColour answers while no backdrop is set.
    uint32_t Background() { return Rgb(Color::FromStandard(18)); }
    void PlaceIn(ScreenManager::Layer layer, DisplayElement& element, const Point& at)
    {
        // Adding alone only changes the layer's contents. SyncLayers then gives a layer that holds
        // something its place in the composition, and without it the picture would not count as
        // shown; PlayingElementTest covers that difference.
        fScreen->LayerOf(layer).Add(&element, at);
        fScreen->SyncLayers();
    }
    const std::vector<kestro::host::ScriptedDialogs::Shown>& Shown() { return fEnvironment.Scripted().Log(); }

    FakeCoreEnvironment fEnvironment;
    HeadlessMachine fMachine;
    PlatformHost fPreviousHost;
    kestro::host::ManualClock fClock;
    // The event source refers to the clock, and fSystem below to the source, the clock and the
    // display. Each must be declared after what it refers to, or it would be built on something
    // not yet constructed.
    kestro::host::ScriptedEventSource fEvents{fClock};
    kestro::host::MemoryDisplay fDisplay;
    kestro::host::WindowSystem fSystem{fEvents, fClock, &fDisplay};
    kestro::host::WindowSystem* fPreviousWindows = nullptr;
    Window fWindow;
    ResourceModule fStrings;
    ::Cursor fApplicationCursor;
    RuntimeObjectTable fTable;
    RuntimeContext fContext;
    RuntimeContextScope fContextScope{fContext};
    std::vector<std::unique_ptr<ScreenObject>> fObjects;
    std::vector<std::unique_ptr<FillElement>> fPictures;
    std::unique_ptr<ScreenManager> fScreen;
};

// --- Layers and frames.

struct OrderCase {
    // Ends up in the test's name through the generator at the instantiation, so it must be unique
    // in its suite and made of characters GoogleTest accepts there, such as letters and digits.
    const char* name;
    ScreenManager::Layer front;
    ScreenManager::Layer back;
};

class LayerOrderTest : public ScreenManagerTest, public testing::WithParamInterface<OrderCase> {};

// Two layers hold a picture at the same place below the view area: the one
// of the smaller key is seen, whichever was given its picture first; when it
// empties, the other one shows again.
TEST_P(LayerOrderTest, TheSmallerKeyLiesInFrontAndALeavingLayerUncoversTheOneBelow)
{
    const OrderCase& c = GetParam();
    Attach();
    FillElement& front = Picture(Rect(0, 0, 50, 40), kRed);
    FillElement& back = Picture(Rect(0, 0, 50, 40), kGreen);
    // The front picture goes in first, so a composition that simply drew later arrivals on top
    // would show green and fail. The place is below the view area, whose last row is 329, so the
    // view stage does not interfere.
    PlaceIn(c.front, front, Point(300, 340));
    PlaceIn(c.back, back, Point(300, 340));
    fScreen->RedrawAll();
    EXPECT_EQ(At(310, 350), Rgb(kRed));

    fScreen->LayerOf(c.front).RemoveElement(&front);
    fScreen->SyncLayers();
    // The emptied layer is not merely invisible: SyncLayers has taken it out of the root element.
    EXPECT_FALSE(fScreen->RootElement().HasLayer(&fScreen->LayerOf(c.front)));
    fScreen->RedrawAll();
    EXPECT_EQ(At(310, 350), Rgb(kGreen));
    // Right and bottom edges are exclusive. A picture of 50 by 40 at (300, 340) ends at (350,
    // 380), so (349, 379) is its last pixel and (350, 380) the first one outside.
    EXPECT_EQ(At(349, 379), Rgb(kGreen));
    EXPECT_EQ(At(350, 380), Background());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LayerOrderTest,
    testing::Values(OrderCase{"TimedOverItems", ScreenManager::Layer::kTimed, ScreenManager::Layer::kKind12},
                    OrderCase{"TextOverCarried", ScreenManager::Layer::kText, ScreenManager::Layer::kCarried},
                    OrderCase{"Kind16OverKind18", ScreenManager::Layer::kKind16, ScreenManager::Layer::kKind18},
                    OrderCase{"Kind15OverKind16", ScreenManager::Layer::kKind15, ScreenManager::Layer::kKind16},
                    OrderCase{"ItemsOverTheView", ScreenManager::Layer::kKind34, ScreenManager::Layer::kView},
                    OrderCase{"ClearOverText", ScreenManager::Layer::kClear, ScreenManager::Layer::kText}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

struct KindLayerCase {
    int32_t kind;
    // Empty for a kind that has no layer; the test turns that into an expected null pointer.
    std::optional<ScreenManager::Layer> layer;
};

TEST_F(ScreenManagerTest, EachKindIsShownInItsOwnLayer)
{
    using L = ScreenManager::Layer;
    const KindLayerCase cases[] = {
        {kViewKind, L::kView},           {kAssetPlayerKind, L::kView},       {kIdeaIconKind, L::kKind12},
        {kActionIconKind, L::kKind14},   {kEmotionIconKind, L::kKind15},     {kInventoryItemKind, L::kKind16},
        {kEvidenceIconKind, L::kKind18}, {kCursorObjectKind, L::kCursor},    {kPhotoKind, L::kPhoto},
        {kHintIconKind, L::kKind34},     {kTextObjectKind, L::kText},        {kCaptionTextObjectKind, L::kText},
        {kFlashTextKind, L::kText},      {kCharacterKind, std::nullopt},     {kKitZoomPanelKind, std::nullopt},
        {kLowerGadgetPanelKind, std::nullopt},
    };
    for (const KindLayerCase& c : cases) {
        const ScreenObject object(c.kind);
        // The comparison is by address, so the answer must be the very layer that LayerOf gives
        // and not one with equal contents. No window is attached: the layers can be asked for as
        // soon as the manager exists.
        ElementList* const expected = c.layer.has_value() ? &fScreen->LayerOf(*c.layer) : nullptr;
        EXPECT_EQ(fScreen->LayerForObject(object), expected) << "kind " << c.kind;
    }
}

TEST_F(ScreenManagerTest, AnInterfaceItemsLayerIsTheOneThatHoldsItsCarriedElement)
{
    ScreenObject item(kInterfaceItemKind);
    // For an interface item the kind alone does not decide; the layer is looked up by the key the
    // object reports.
    item.fLayerKey = kCarriedLayerKey;
    EXPECT_EQ(fScreen->LayerForObject(item), &fScreen->LayerOf(ScreenManager::Layer::kCarried));
    // A layer of its own key exists only while it shows something.
    item.fLayerKey = 0x81234;
    // Nothing has been shown under this key, and the lookup answers null instead of making a layer
    // for it.
    EXPECT_EQ(fScreen->LayerForObject(item), nullptr);
}

TEST_F(ScreenManagerTest, TheCursorLayerLiesOverEveryOtherAndStaysWhenEmpty)
{
    Attach();
    FillElement& pointer = Picture(Rect(0, 0, 8, 8), kYellow);
    FillElement& timed = Picture(Rect(0, 0, 50, 40), kRed);
    // The red picture covers the same corner as the pointer. Yellow at (0, 0) therefore proves the
    // order of the layers, while (8, 0), the first column past the 8 pixel wide pointer, shows red
    // again.
    PlaceIn(ScreenManager::Layer::kTimed, timed, Point(0, 0));
    ScreenObject& cursor = Add(21);
    cursor.fDefined = true;
    fScreen->ShowPointer(cursor, &pointer, 1);
    fScreen->RedrawAll();
    EXPECT_EQ(At(0, 0), Rgb(kYellow)) << "the drawn pointer's stage stands at the origin of its layer";
    EXPECT_EQ(At(8, 0), Rgb(kRed));
    // Takes the pointer away and leaves the layer empty. Another layer would be dropped from the
    // root by the following SyncLayers, as LayerOrderTest shows; this one has to remain.
    fScreen->ShowPointer(cursor, &pointer, 0);
    fScreen->SyncLayers();
    EXPECT_TRUE(fScreen->RootElement().HasLayer(&fScreen->LayerOf(ScreenManager::Layer::kCursor)));
}

// The window is the game's frame: a game point is the frame's same point,
// wherever the display shows the frame on the screen.
TEST_F(ScreenManagerTest, TheGamePictureFillsTheFrameFromItsCorner)
{
    Attach();
    FillElement& corner = Picture(Rect(0, 0, 2, 2), kBlue);
    PlaceIn(ScreenManager::Layer::kKind12, corner, Point(0, 0));
    kestro::host::Frame& frame = fDisplay.GetFrame();
    // Wipes what attaching may have drawn, so the colours checked below can only come from the
    // redraw. The pitch is counted in pixels, which makes pitch times height the size of the whole
    // buffer.
    std::fill(frame.pixels, frame.pixels + size_t(frame.pitch) * frame.height, kUntouched);
    fScreen->RedrawAll();
    EXPECT_EQ(frame.At(0, 0) & 0xFFFFFF, Rgb(kBlue));
    EXPECT_EQ(frame.At(1, 1) & 0xFFFFFF, Rgb(kBlue));
    EXPECT_EQ(frame.At(2, 2) & 0xFFFFFF, Background());
    EXPECT_EQ(frame.At(639, 479) & 0xFFFFFF, Background()) << "the frame's last pixel is the game's";
}

TEST_F(ScreenManagerTest, APartialRepaintEqualsThatRegionOfTheFullFrame)
{
    Attach();
    // The red picture covers (40, 50) to (340, 250) and the green one (200, 150) to (300, 250).
    // The area repainted below cuts through red, takes in all of green and reaches bare
    // background, so each must come out right.
    PlaceIn(ScreenManager::Layer::kKind12, Picture(Rect(0, 0, 300, 200), kRed), Point(40, 50));
    PlaceIn(ScreenManager::Layer::kTimed, Picture(Rect(0, 0, 100, 100), kGreen), Point(200, 150));
    fScreen->RedrawAll();
    const kestro::host::Frame& frame = fDisplay.GetFrame();
    // A copy is needed because the same pixel buffer is overwritten two lines further down.
    const std::vector<uint32_t> full(frame.pixels, frame.pixels + size_t(frame.pitch) * frame.height);

    std::fill(frame.pixels, frame.pixels + size_t(frame.pitch) * frame.height, kUntouched);
    const Rect area(150, 120, 420, 330);  // window coordinates
    fScreen->Repaint(area);
    for (int32_t y = 0; y < frame.height; ++y) {
        for (int32_t x = 0; x < frame.width; ++x) {
            // Whole pixels are compared here, without the mask that At() applies, so the top byte
            // must match too. Outside the area the marker has to survive, which catches a repaint
            // that spills over its edge.
            const uint32_t expected = area.Contains(Point(x, y)) ? full[size_t(y) * frame.pitch + x] : kUntouched;
            // Stops at the first wrong pixel; EXPECT_EQ could report one failure for each pixel of
            // the frame.
            ASSERT_EQ(frame.At(x, y), expected) << x << ", " << y;
        }
    }
}

TEST_F(ScreenManagerTest, RedrawPreparesOnlyActivatedObjectsThatAreNotSuspended)
{
    Attach();
    ScreenObject& live = Add(27);
    live.SetActivated(true);
    // Activated like the one before it, so only the suspended flag can be what keeps it from being
    // prepared.
    ScreenObject& asleep = Add(14);
    asleep.SetActivated(true);
    asleep.SetSuspendedFlag(true);
    // Never activated, which alone must be enough to leave it out.
    ScreenObject& idle = Add(37);
    ScreenObject& view = Add(4);
    view.SetActivated(true);
    ScreenObject& other = Add(9);
    other.SetActivated(true);
    fScreen->RedrawAll();
    EXPECT_EQ(live.fPrepared, 1);
    EXPECT_EQ(asleep.fPrepared, 0);
    EXPECT_EQ(idle.fPrepared, 0);
    EXPECT_EQ(view.fPrepared, 1);
    EXPECT_EQ(other.fPrepared, 0) << "kind 9 has no media to prepare";
}

// --- Changes with time.

// A picture that says it plays, or not, as the test sets.
class PlayingPicture : public FillElement {
public:
    using FillElement::FillElement;
    // Replaces the element's own answer, so the test decides what HasPlayingElement finds without
    // any real movie running.
    bool IsPlaying() override { return fPlaying; }
    bool fPlaying = false;
};

struct PlayingCase {
    const char* name;
    bool playing;
    bool synced;  // the layer was given its place in the composition
    bool direct;  // the element is the direct movie instead
    bool changes;
};

class PlayingElementTest : public ScreenManagerTest, public testing::WithParamInterface<PlayingCase> {};

TEST_P(PlayingElementTest, OnlyAnElementPlayingWhereTheScreenShowsItChangesTheScreenWithTime)
{
    const PlayingCase& c = GetParam();
    Attach();
    EXPECT_FALSE(fScreen->HasPlayingElement());
    PlayingPicture element(MakeWorld(Rect(0, 0, 20, 20), kRed));
    element.fPlaying = c.playing;
    if (c.direct) {
        fScreen->SetDirectMovie(&element);
    } else {
        // Added directly and not through PlaceIn, because the case decides whether SyncLayers
        // follows.
        fScreen->LayerOf(ScreenManager::Layer::kPanel).Add(&element, Point(10, 10));
        if (c.synced) fScreen->SyncLayers();
    }
    EXPECT_EQ(fScreen->HasPlayingElement(), c.changes);
    // The element is a local of this test and dies before TearDown shuts the manager down, so both
    // places that may hold its address are cleared. In the direct cases it was never in the panel
    // layer, and RemoveElement has to cope with that.
    fScreen->SetDirectMovie(nullptr);
    fScreen->LayerOf(ScreenManager::Layer::kPanel).RemoveElement(&element);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, PlayingElementTest,
    testing::Values(PlayingCase{"PlayingInAComposedLayer", true, true, false, true},
                    PlayingCase{"StillInAComposedLayer", false, true, false, false},
                    PlayingCase{"PlayingInALayerNotComposed", true, false, false, false},
                    PlayingCase{"ThePlayingDirectMovie", true, false, true, true},
                    PlayingCase{"AStoppedDirectMovie", false, false, true, false}),
    [](const testing::TestParamInfo<PlayingCase>& info) { return std::string(info.param.name); });

TEST_F(ScreenManagerTest, AChangeWaitsToBeDrawnUntilTheNextRedraw)
{
    Attach();
    // Attaching may itself leave something to draw; this redraw uses it up so that the later
    // checks start from a clean state.
    fScreen->RedrawAll();
    EXPECT_FALSE(fScreen->HasRedrawPending());
    FillElement& picture = Picture(Rect(0, 0, 20, 20), kRed);
    PlaceIn(ScreenManager::Layer::kPanel, picture, Point(300, 340));
    EXPECT_TRUE(fScreen->HasRedrawPending());
    fScreen->RedrawAll();
    EXPECT_FALSE(fScreen->HasRedrawPending());
    EXPECT_EQ(At(305, 345), Rgb(kRed));
    // Only the element is told, in its own coordinates, and no SyncLayers follows. The change must
    // find its way from the element through its layer to the manager.
    picture.InvalidateRect(Rect(0, 0, 5, 5));
    EXPECT_TRUE(fScreen->HasRedrawPending()) << "a change of an element shown";
    fScreen->RedrawAll();
    EXPECT_FALSE(fScreen->HasRedrawPending());
}

// --- Binding.

struct AttachCase {
    const char* name;
    // Takes the base fixture because the test class is declared after this struct, which is its
    // parameter. The cases cast down to reach the public accessors there, since the fixture's own
    // members are protected.
    std::function<void(ScreenManagerTest&)> arrange;
    bool withWindow;
};

class AttachFailureTest : public ScreenManagerTest, public testing::WithParamInterface<AttachCase> {
public:
    void Arrange() { GetParam().arrange(*this); }
    ScreenManager& Screen() { return *fScreen; }
    Window& GameWindow() { return fWindow; }
};

TEST_P(AttachFailureTest, EveryFailureShowsMessage16AndAnswersFalse)
{
    // Must come before Attach, because each arrangement makes one step of it fail.
    Arrange();
    EXPECT_FALSE(fScreen->Attach(GetParam().withWindow ? &fWindow : nullptr));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, "Kestro could not set up its screen.");
    EXPECT_EQ(Shown()[0].icon, kestro::host::DialogIcon::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, AttachFailureTest,
    testing::Values(AttachCase{"NoWindow", [](ScreenManagerTest&) {}, false},
                    AttachCase{"CursorLayerAlreadyIn",
                               [](ScreenManagerTest& t) {
                                   // The cast holds because these cases are run by
                                   // AttachFailureTest alone.
                                   auto& s = static_cast<AttachFailureTest&>(t);
                                   // Puts the layers into the root ahead of time, so that Attach
                                   // finds the cursor layer already there and treats it as a
                                   // failure.
                                   s.Screen().ReattachLayers();
                               },
                               true},
                    AttachCase{"StripSetUp",
                               [](ScreenManagerTest& t) {
                                   static_cast<AttachFailureTest&>(t).Screen().SetStripSetUp([] { return false; });
                               },
                               true}),
    [](const testing::TestParamInfo<AttachCase>& info) { return std::string(info.param.name); });

// The conversation box's texts that cannot be set up fail the attach too,
// but the step has told the player what it could not make: the screen adds
// no second message.
TEST_F(ScreenManagerTest, AFailedPanelTextStepFailsTheAttachWithItsOwnMessageOnly)
{
    // Counts the runs to prove that the attach failed in this step and tried it once. The hook
    // holds a reference to this local, so it must not run after the test body has ended.
    int steps = 0;
    fScreen->SetPanelTextSetUp([&steps] {
        ++steps;
        return false;
    });
    EXPECT_FALSE(fScreen->Attach(&fWindow));
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ScreenManagerTest, AttachingShowsNoMessageAndComposesTheViewStage)
{
    Attach();
    EXPECT_TRUE(Shown().empty());
    // Attaching chooses this mode by itself; a manager that was never attached answers kNoMode.
    EXPECT_EQ(fScreen->ViewMode(), ScreenManager::kComposited);
    // The bounds are the stage's own and start at (0, 0). In the view layer it stands at (20, 90),
    // which is why the first pixel checked below lies there.
    EXPECT_EQ(ViewStage().GetBounds(), Rect(0, 0, 600, 240));
    fScreen->RedrawAll();
    EXPECT_EQ(At(20, 90), Background());
    EXPECT_EQ(At(559, 329), Background());
}

// --- The view's display.

struct CompositionCase {
    const char* name;
    std::function<void(ScreenManagerTest&)> arrange;
    bool needs;
    // Separate from needs: among these cases only a quiet layout that is alone makes SkipsRedraw
    // true.
    bool skipsRedraw;
};

class CompositionTest : public ScreenManagerTest, public testing::WithParamInterface<CompositionCase> {
public:
    ScreenObject& AddObject(int32_t kind) { return Add(kind); }
    ScreenManager& Screen() { return *fScreen; }
    FillElement& MakePicture() { return Picture(Rect(0, 0, 4, 4), kRed); }
    GraphicBase* Effect()
    {
        // The fixture keeps the transition, as the layer entry is given only a plain pointer to
        // it. It is destroyed after TearDown, when no layer can use it any more.
        fEffect = std::make_unique<ColorFadeTransition>(Rect(0, 0, 4, 4), 0, Milliseconds(0), Milliseconds(0), 1,
                                                        kRed, 100);
        return fEffect.get();
    }
    std::unique_ptr<ColorFadeTransition> fEffect;
};

CompositionTest& As(ScreenManagerTest& t) { return static_cast<CompositionTest&>(t); }

TEST_P(CompositionTest, NeedsCompositionAndTheModeItChooses)
{
    Attach();
    GetParam().arrange(*this);
    EXPECT_EQ(fScreen->NeedsComposition(), GetParam().needs);
    EXPECT_EQ(fScreen->SkipsRedraw(), GetParam().skipsRedraw);
    // Asks for direct display in every case. Where composition is needed the request is not
    // followed and the view stays composited, the mode Attach left it in.
    fScreen->SetViewMode(ScreenManager::kDirect);
    EXPECT_EQ(fScreen->ViewMode(), GetParam().needs ? ScreenManager::kComposited : ScreenManager::kDirect);
}

// With nothing live the manager asks for composition, as the NothingLive case shows, and a lone
// object of kind 31 ends that. Most cases start with it, so that their result comes from what they
// add afterwards.
void Item(ScreenManagerTest& t) { As(t).AddObject(31); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CompositionTest,
    testing::Values(
        CompositionCase{"NothingLive", [](ScreenManagerTest&) {}, true, false},
        CompositionCase{"AnItemOnly", Item, false, false},
        CompositionCase{"TheQuietLayoutOnly",
                        [](ScreenManagerTest& t) { As(t).AddObject(30).fId = 0xDEFA; }, false, true},
        CompositionCase{"AnotherLayoutOnly", [](ScreenManagerTest& t) { As(t).AddObject(30).fId = 7; }, true, false},
        CompositionCase{"TwoLayoutsOneQuiet",
                        [](ScreenManagerTest& t) {
                            // A layout with this id is quiet only while it is the sole one. The
                            // second layout, with id 8, brings back both the need to compose and
                            // the normal redraw.
                            As(t).AddObject(30).fId = 0xDEFA;
                            As(t).AddObject(30).fId = 8;
                        },
                        true, false},
        CompositionCase{"AView",
                        [](ScreenManagerTest& t) {
                            Item(t);
                            // A view asks for composition only with a definition and while not
                            // suspended; the two cases that follow take away one condition each.
                            As(t).AddObject(4).fDefined = true;
                        },
                        true, false},
        CompositionCase{"AViewWithoutDefinition",
                        [](ScreenManagerTest& t) {
                            Item(t);
                            As(t).AddObject(4);
                        },
                        false, false},
        CompositionCase{"ASuspendedView",
                        [](ScreenManagerTest& t) {
                            Item(t);
                            ScreenObject& view = As(t).AddObject(4);
                            view.fDefined = true;
                            view.SetSuspendedFlag(true);
                        },
                        false, false},
        CompositionCase{"AViewWhileAPlayerWaitsToStart",
                        [](ScreenManagerTest& t) {
                            Item(t);
                            As(t).AddObject(4).fDefined = true;
                            // A player that waits to start outweighs the view, which alone would
                            // need composing.
                            As(t).AddObject(27).fStartPending = true;
                        },
                        false, false},
        CompositionCase{"AViewWhileAStageMovieIsIdle",
                        [](ScreenManagerTest& t) {
                            Item(t);
                            As(t).AddObject(4).fDefined = true;
                            ScreenObject& player = As(t).AddObject(27);
                            // The player has this format and a media element, but its state is
                            // never set, and the view's need is dropped. In the next case a player
                            // of format 22 in state 1 leaves the need standing.
                            player.fFormat = 23;
                            player.fMedia = &As(t).MakePicture();
                        },
                        false, false},
        CompositionCase{"AViewWhileAStageMoviePlays",
                        [](ScreenManagerTest& t) {
                            Item(t);
                            As(t).AddObject(4).fDefined = true;
                            ScreenObject& player = As(t).AddObject(27);
                            player.fFormat = 22;
                            player.SetState(1);
                        },
                        true, false},
        CompositionCase{"Text",
                        [](ScreenManagerTest& t) {
                            Item(t);
                            // No SyncLayers follows, so the need is judged by what the text layer
                            // holds and not by whether it already has a place in the composition.
                            As(t).Screen().LayerOf(ScreenManager::Layer::kText).Add(&As(t).MakePicture(), Point());
                        },
                        true, false},
        CompositionCase{"AFadingViewStage",
                        [](ScreenManagerTest& t) {
                            Item(t);
                            ElementList& view = As(t).Screen().LayerOf(ScreenManager::Layer::kView);
                            // Attach has already put the stage in this layer without an effect.
                            // The effect is given when an element is added, so the stage is taken
                            // out and put back at its usual place.
                            view.RemoveElement(&ViewStage());
                            view.Add(&ViewStage(), Point(20, 90), As(t).Effect());
                        },
                        true, false},
        CompositionCase{"ABackdrop",
                        [](ScreenManagerTest& t) {
                            Item(t);
                            // Writes straight into the stored paint without going through
                            // SetBackdropColour, so NeedsComposition has to look at the paint
                            // itself.
                            As(t).Screen().BackdropPaint(0) = Paint(kBlue);
                        },
                        true, false},
        CompositionCase{"ABackdropWhileAPlayerWaits",
                        [](ScreenManagerTest& t) {
                            Item(t);
                            As(t).Screen().BackdropPaint(0) = Paint(kBlue);
                            As(t).AddObject(27).fStartPending = true;
                        },
                        false, false},
        CompositionCase{"APanelOfStyle3",
                        [](ScreenManagerTest& t) {
                            Item(t);
                            As(t).AddObject(24).fStyle = 3;
                        },
                        true, false},
        CompositionCase{"APanelOfStyle5",
                        [](ScreenManagerTest& t) {
                            Item(t);
                            As(t).AddObject(24).fStyle = 5;
                        },
                        false, false},
        CompositionCase{"APanelAndTwoShownMode1Items",
                        [](ScreenManagerTest& t) {
                            Item(t);
                            // This panel keeps style 0, which does not ask for composition. What
                            // counts here is the pair of kind 18 items that are both in mode 1 and
                            // in state 1.
                            As(t).AddObject(24);
                            for (int i = 0; i < 2; ++i) {
                                ScreenObject& item = As(t).AddObject(18);
                                item.fMode = 1;
                                item.SetState(1);
                            }
                        },
                        true, false},
        CompositionCase{"APanelAndOneShownMode1Item",
                        [](ScreenManagerTest& t) {
                            Item(t);
                            As(t).AddObject(24);
                            ScreenObject& shown = As(t).AddObject(18);
                            shown.fMode = 1;
                            shown.SetState(1);
                            // Has the mode but not the state, and the item after it the state but
                            // mode 0. Only the first item meets both conditions, which makes one
                            // where two are needed.
                            As(t).AddObject(18).fMode = 1;
                            ScreenObject& mode0 = As(t).AddObject(18);
                            mode0.SetState(1);
                        },
                        false, false}),
    [](const testing::TestParamInfo<CompositionCase>& info) { return std::string(info.param.name); });

TEST_F(ScreenManagerTest, ModesOtherThanDirectAndCompositedChangeNothing)
{
    // Keeps composition from being needed, or the request for direct display further down would be
    // turned into the composited mode.
    Add(31);
    for (const int32_t mode : {2, -1, 7}) {
        fScreen->SetViewMode(mode);
        EXPECT_EQ(fScreen->ViewMode(), ScreenManager::kNoMode) << mode;
    }
    fScreen->SetViewMode(ScreenManager::kDirect);
    // An unknown mode must leave the current one alone and not reset it to kNoMode.
    fScreen->SetViewMode(5);
    EXPECT_EQ(fScreen->ViewMode(), ScreenManager::kDirect);
}

struct DirectCase {
    const char* name;
    Rect movie;
    Rect excluded;
};

class DirectMovieTest : public ScreenManagerTest, public testing::WithParamInterface<DirectCase> {};

// A direct movie's rectangle stays out of composition: what lies under it in
// the layers does not reach the window until the view is composited again.
TEST_P(DirectMovieTest, TheMoviesRectangleIsKeptOutOfCompositionUntilTheViewIsComposited)
{
    const DirectCase& c = GetParam();
    Attach();
    FillElement& movie = Picture(c.movie, kBlue);
    Add(31);
    // A live player has to show the movie, or switching to direct display forgets it, as
    // ADirectMovieNoPlayerShowsIsForgotten checks. The kind 31 object above keeps composition from
    // being needed.
    Add(27).fMedia = &movie;
    fScreen->SetDirectMovie(&movie);
    fScreen->RedrawAll();

    fScreen->SetViewMode(ScreenManager::kDirect);
    EXPECT_EQ(fScreen->ViewMode(), ScreenManager::kDirect);
    EXPECT_EQ(fScreen->ExcludedRect(), c.excluded);
    EXPECT_EQ(fScreen->LayerOf(ScreenManager::Layer::kView).ElementCount(), 0u) << "the view layer is emptied";

    // The movie's pixels in the window stand for what it draws there.
    kestro::host::Frame& frame = fDisplay.GetFrame();
    // One pixel in from the corner of the excluded rectangle: (21, 91) in the first case and (1,
    // 41) in the second.
    const Point inside(c.excluded.left + 1, c.excluded.top + 1);
    frame.At(inside.x, inside.y) = Rgb(kBlue);
    // Covers the whole game picture, so the next redraw would paint red over the blue pixel if the
    // rectangle were not kept out. The point (5, 5) lies outside both excluded rectangles and
    // shows that the rest is still drawn.
    PlaceIn(ScreenManager::Layer::kKind18, Picture(Rect(0, 0, 640, 480), kRed), Point(0, 0));
    fScreen->RedrawAll();
    EXPECT_EQ(At(inside.x, inside.y), Rgb(kBlue));
    EXPECT_EQ(At(5, 5), Rgb(kRed));

    fScreen->SetViewMode(ScreenManager::kComposited);
    EXPECT_TRUE(fScreen->ExcludedRect().IsEmpty());
    fScreen->RedrawAll();
    EXPECT_EQ(At(inside.x, inside.y), Rgb(kRed));
    // ElementBounds needs somewhere to put this second answer, which the test does not look at.
    // Bounds that are not empty show that the stage is back in the layer it was taken from.
    bool unique = false;
    EXPECT_FALSE(fScreen->LayerOf(ScreenManager::Layer::kView).ElementBounds(&ViewStage(), unique).IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DirectMovieTest,
    testing::Values(DirectCase{"MovedToTheViewCorner", Rect(0, 0, 200, 100), Rect(20, 90, 220, 190)},
                    DirectCase{"FullSizeKeepsItsFrame", Rect(0, 40, 600, 440), Rect(0, 40, 600, 440)}),
    [](const testing::TestParamInfo<DirectCase>& info) { return std::string(info.param.name); });

TEST_F(ScreenManagerTest, ADirectMovieNoPlayerShowsIsForgotten)
{
    Attach();
    FillElement& movie = Picture(Rect(0, 0, 20, 20), kBlue);
    // No player in the table has the movie as its media element, so the switch to direct display
    // drops it and excludes nothing.
    Add(31);
    fScreen->SetDirectMovie(&movie);
    fScreen->SetViewMode(ScreenManager::kDirect);
    EXPECT_EQ(fScreen->DirectMovie(), nullptr);
    EXPECT_TRUE(fScreen->ExcludedRect().IsEmpty());
}

// --- Backdrops and fades.

TEST_F(ScreenManagerTest, ABackdropColourFillsTheViewAreaAndClearingForgetsIt)
{
    Attach();
    EXPECT_FALSE(fScreen->HasBackdrop());
    EXPECT_EQ(fScreen->BackdropColour(), Color::FromStandard(18));

    // The colour counts as a backdrop as soon as it is set. The pixels are checked only after
    // SetBackdrop and a redraw.
    fScreen->SetBackdropColour(kBackdropGreen);
    EXPECT_TRUE(fScreen->HasBackdrop());
    EXPECT_EQ(fScreen->BackdropColour(), kBackdropGreen);
    fScreen->SetBackdrop(false);
    fScreen->RedrawAll();
    EXPECT_EQ(At(20, 90), Rgb(kBackdropGreen));
    EXPECT_EQ(At(559, 329), Rgb(kBackdropGreen));
    // One column left of the area and, in the next line, one row below its last row 329: the
    // colour must not spill over these edges.
    EXPECT_EQ(At(19, 90), Background());
    EXPECT_EQ(At(20, 330), Background());

    fScreen->ClearBackdrop();
    EXPECT_FALSE(fScreen->HasBackdrop());
    EXPECT_EQ(fScreen->BackdropColour(), Color::FromStandard(18));
    // ClearBackdrop forgets the colour; the stage is reset as well before the redraw that must
    // show the plain background again.
    fScreen->ResetViewStage();
    fScreen->RedrawAll();
    EXPECT_EQ(At(20, 90), Background());
}

TEST_F(ScreenManagerTest, AFadeWithoutAViewFillsTheStageAndLeavesNoEffect)
{
    Attach();
    fScreen->FadeToColour(kYellow, true);
    // Read without a call to RedrawAll, so the fade must have brought its last colour to the
    // window itself before it returned.
    EXPECT_EQ(At(300, 200), Rgb(kYellow));
    EXPECT_FALSE(fScreen->LayerOf(ScreenManager::Layer::kView).HasPresentedEntry(&ViewStage()));
}

TEST_F(ScreenManagerTest, AFadeHoldsTheView)
{
    Attach();
    ScreenObject& view = Add(4);
    fScreen->FadeToColour(kYellow, false);
    EXPECT_TRUE(view.IsSuspended());
}

// --- The pointer.

struct PointerCase {
    const char* name;
    bool alternate;
    int32_t resource;
};

class SystemPointerTest : public ScreenManagerTest, public testing::WithParamInterface<PointerCase> {};

TEST_P(SystemPointerTest, ShowingNoDrawnPointerEmptiesTheLayerAndSetsTheSystemPointer)
{
    const PointerCase& c = GetParam();
    Attach();
    fScreen->SetUseAlternatePointer(c.alternate);
    // The headless machine's handle for a program cursor is its base plus the resource number, so
    // 129 and 132 give two handles that cannot be confused.
    const uintptr_t expected = HeadlessMachine::kProgramCursorBase + static_cast<uintptr_t>(c.resource);
    ScreenObject& drawn = Add(21);
    drawn.fDefined = true;
    ScreenObject& none = Add(21);
    FillElement& stage = Picture(Rect(0, 0, 8, 8), kYellow);

    fScreen->ShowPointer(drawn, &stage, 1);
    EXPECT_FALSE(CursorShown()) << "a drawn pointer hides the system one";
    EXPECT_EQ(fScreen->LayerOf(ScreenManager::Layer::kCursor).ElementCount(), 1u);
    EXPECT_EQ(drawn.GetState(), 1);

    fScreen->ShowPointer(none, nullptr, 1);
    EXPECT_EQ(fScreen->LayerOf(ScreenManager::Layer::kCursor).ElementCount(), 0u);
    // Checked in two places: the cursor object handed over through the hooks and the cursor the
    // machine has in use. Both must agree.
    EXPECT_EQ(fApplicationCursor.Handle(), expected);
    EXPECT_EQ(fMachine.Cursors().CurrentCursor(), expected);
    // Choosing the system pointer's shape and making it visible are separate steps; visibility is
    // checked only after the redraw.
    fScreen->RedrawAll();
    EXPECT_TRUE(CursorShown()) << "the redraw shows the system pointer while no pointer is drawn";

    fScreen->ShowPointer(drawn, &stage, 1);
    // Taking a drawn pointer away must bring back the system shape too, not only showing an object
    // that has no stage.
    fScreen->ShowPointer(drawn, &stage, 0);
    EXPECT_EQ(fScreen->LayerOf(ScreenManager::Layer::kCursor).ElementCount(), 0u);
    EXPECT_EQ(fMachine.Cursors().CurrentCursor(), expected);
    // With 0 and no drawn pointer, the system pointer is hidden as well, so no pointer is left.
    fScreen->ShowPointer(none, nullptr, 0);
    EXPECT_FALSE(CursorShown());
}

INSTANTIATE_TEST_SUITE_P(Resources, SystemPointerTest,
                         testing::Values(PointerCase{"Standard", false, 129}, PointerCase{"Alternate", true, 132}),
                         [](const testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

TEST_F(ScreenManagerTest, ASecondDrawnPointerReplacesTheFirst)
{
    Attach();
    ScreenObject& first = Add(21);
    first.fDefined = true;
    ScreenObject& second = Add(21);
    second.fDefined = true;
    FillElement& a = Picture(Rect(0, 0, 8, 8), kYellow);
    FillElement& b = Picture(Rect(0, 0, 8, 8), kGreen);
    fScreen->ShowPointer(first, &a, 1);
    // The first pointer is not taken away beforehand. The layer must drop it by itself, or two
    // pointers would be drawn.
    fScreen->ShowPointer(second, &b, 1);
    ElementList& layer = fScreen->LayerOf(ScreenManager::Layer::kCursor);
    EXPECT_EQ(layer.ElementCount(), 1u);
    bool unique = false;
    EXPECT_TRUE(layer.ElementBounds(&a, unique).IsEmpty());
    EXPECT_FALSE(layer.ElementBounds(&b, unique).IsEmpty());
}

TEST_F(ScreenManagerTest, TheDrawnPointerFollowsTheScriptedPointerByItsHotSpot)
{
    Attach();
    media_test::ScriptedPointer pointer;
    ScreenObject& drawn = Add(21);
    drawn.fDefined = true;
    FillElement& picture = Picture(Rect(0, 0, 8, 8), kYellow);
    StageElement stage(1);
    // The hot spot is the point of the stage that lies on the pointer. At (200, 150) the corner is
    // (200 - 3, 150 - 2) = (197, 148), and the 8 by 8 picture ends at (204, 155).
    stage.SetHotSpot(Point(3, 2));
    stage.AddElement(&picture, 0, Point(0, 0));

    pointer.fAt = Point(200, 150);
    fScreen->ShowPointer(drawn, &stage, 1);
    EXPECT_EQ(stage.EnabledWord(), 1);
    fScreen->RedrawAll();
    EXPECT_EQ(At(197, 148), Rgb(kYellow)) << "the picture's corner is the pointer less the hot spot";
    EXPECT_EQ(At(204, 155), Rgb(kYellow));
    EXPECT_EQ(At(196, 148), Background());
    EXPECT_EQ(At(197, 147), Background());
    EXPECT_EQ(At(205, 155), Background());

    pointer.fAt = Point(40, 300);
    // Nothing but the scripted position has changed since the last redraw, so the redraw itself
    // must read the pointer and move the stage. The new corner is (40 - 3, 300 - 2) = (37, 298).
    fScreen->RedrawAll();
    EXPECT_EQ(At(37, 298), Rgb(kYellow));
    EXPECT_EQ(At(44, 305), Rgb(kYellow));
    EXPECT_EQ(At(197, 148), Background()) << "the place it left is redrawn";

    fScreen->ShowPointer(drawn, &stage, 0);
    EXPECT_EQ(stage.EnabledWord(), 0);
    fScreen->RedrawAll();
    EXPECT_EQ(At(37, 298), Background());
}

// --- The conversation box's areas.

TEST_F(ScreenManagerTest, TheBoxAreasFollowTheLiveConversationBox)
{
    EXPECT_FALSE(fScreen->InBoxRightTab(Point(215, 205))) << "no box";
    // The frame is given relative to the box, and the missing second one is the text graphic's.
    // With no live box there is nothing to place the frame by, so the next check still answers
    // false.
    fScreen->SetBoxGraphicFrames(Rect(0, 0, 250, 130), std::nullopt);
    EXPECT_FALSE(fScreen->InBoxFrame(Point(150, 250)));

    // An object of kind 7 with a position is the live box. The frame now reaches from (100, 200)
    // to (350, 330), so (150, 250) is inside, while x = 350 is already past the exclusive right
    // edge.
    Add(7).fPosition = Point(100, 200);
    EXPECT_TRUE(fScreen->InBoxRightTab(Point(215, 205)));
    EXPECT_FALSE(fScreen->InBoxRightTab(Point(205, 205)));
    EXPECT_TRUE(fScreen->InBoxFrame(Point(150, 250)));
    EXPECT_FALSE(fScreen->InBoxFrame(Point(350, 250)));
    EXPECT_TRUE(fScreen->InBoxClose(Point(334, 216)));
    EXPECT_FALSE(fScreen->InBoxText(Point(240, 50))) << "no text graphic";
    EXPECT_TRUE(fScreen->InBoxLeftTab(Point(10, 0))) << "the left tab is not moved with the box";

    fTable.SetConversationBoxAreas(fScreen.get());
    EXPECT_FALSE(fScreen->MarkLayerShown());
}

}  // namespace
