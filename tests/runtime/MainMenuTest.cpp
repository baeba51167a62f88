// The main menu screen and the menu corner button: which point lies in which
// button, the rollover segments of the button movie, the resume overlay, what
// each button asks of a recording game control, and how the corner button and
// the keyboard bring the menu up over a game.

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/GraphicsSurfaceKinds.h"
#include "media/FillElement.h"
#include "runtime/GameControl.h"
#include "runtime/MainMenuScreen.h"
#include "runtime/MenuCornerButton.h"
#include "tests/core/TempDrives.h"
#include "tests/runtime/RecordingSession.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;
using game_control_fixtures::kTemplateCopy;
using game_control_fixtures::RecordingSession;
using Lines = std::vector<std::string>;

// A menu element that notes its time-line calls, times in milliseconds, under
// the id of its asset; it plays until stopped and, as a movie does, draws
// into the element it is given as its target.
class MenuElement : public FillElement {
public:
    static constexpr int32_t kScale = 600;

    MenuElement(Lines& trace, int32_t assetId) : fTrace(trace), fName(std::to_string(assetId)) {}

    void Play(int32_t) override
    {
        fPlaying = true;
        Note("play");
    }
    void Stop() override
    {
        fPlaying = false;
        Note("stop");
    }
    bool IsPlaying() override { return fPlaying; }
    bool IsOpen() override { return true; }
    int32_t TimeScale() override { return kScale; }
    void SetTime(const ScaledTime& time) override { Note("at " + Ms(time)); }
    void GoToStart() override { Note("rewind"); }
    bool ClearSelection() override
    {
        Note("whole");
        return true;
    }
    bool SetSelection(const ScaledTime& start, const ScaledTime& end) override
    {
        Note("range " + Ms(start) + "-" + Ms(end));
        return true;
    }
    bool SetDoneCallback(DoneCallback callback, uintptr_t user) override
    {
        fCallback = callback;
        fUser = user;
        return true;
    }
    bool ClearDoneCallback() override
    {
        fCallback = nullptr;
        return true;
    }
    bool SetBounds(const Rect& bounds) override
    {
        fBounds = bounds;
        return true;
    }
    bool SetTargetElement(DisplayElement* element) override
    {
        fTarget = element;
        return true;
    }
    // The played segment reached its end.
    void Finish()
    {
        if (fCallback != nullptr) fCallback(fUser);
    }

    bool fPlaying = false;
    Rect fBounds;
    DisplayElement* fTarget = nullptr;
    DoneCallback fCallback = nullptr;

private:
    static std::string Ms(const ScaledTime& time)
    {
        EXPECT_EQ(time.Scale(), static_cast<uint32_t>(kScale));
        return std::to_string(time.ToMilliseconds().Value());
    }
    void Note(const std::string& what) { fTrace.push_back(fName + " " + what); }

    Lines& fTrace;
    std::string fName;
    uintptr_t fUser = 0;
};

// A live main menu over a recording game control, with services that build
// menu elements and note what the buttons hand upwards.
class MainMenuTest : public testing::Test {
protected:
    MainMenuTest() : fServicesScope(Services())
    {
        // The menu's frame is a surface of the graphics layer's kinds.
        InstallGraphicsSurfaceKinds();
        ResetGameControl();
        fPreviousSession = InstallGameSession(&fSession);
    }
    ~MainMenuTest() override
    {
        fWorld.fQueue.DeleteAll();
        InstallGameSession(fPreviousSession);
        ResetGameControl();
    }

    MainMenuServices Services()
    {
        MainMenuServices services;
        services.fShiftHeld = [this] { return fShift; };
        services.fOpenLoadScreen = [this](EventQueue&) { fCalls.push_back("load screen"); };
        services.fLoadFromPrompt = [this](EventQueue&) {
            fCalls.push_back("load prompt");
            return fPromptLoads;
        };
        services.fPreviousGameName = [this] { return fPreviousName; };
        services.fApplyPreferences = [this] { fCalls.push_back("apply preferences"); };
        services.fPushPreferences = [this](int32_t mode) { fCalls.push_back("push " + std::to_string(mode)); };
        services.fSavedGameExtension = [] { return String(".k"); };
        services.fBuildAsset = [this](int32_t assetId) -> DisplayElement* {
            if (assetId == fMissingAsset) return nullptr;
            auto* const element = new MenuElement(fTrace, assetId);
            if (assetId == MainMenuScreen::kButtonMovieAsset) fButtonMovie = element;
            if (assetId == MainMenuScreen::kTitleAsset) fTitle = element;
            return element;
        };
        services.fPlaySequence = [this](int32_t assetId) { fCalls.push_back("sequence " + std::to_string(assetId)); };
        services.fHasLayout = [this](int32_t layoutId) { return layoutId != fMissingLayout; };
        return services;
    }

    // Attaches a new menu and delivers its activation, show and command.
    MainMenuScreen* LiveMenu()
    {
        auto* const menu = new MainMenuScreen();
        fWorld.fQueue.PostAttach(menu);
        fWorld.Pump();
        fTrace.clear();
        return menu;
    }
    void Move(MainMenuScreen& menu, const Point& point)
    {
        MouseMoveEvent event(&menu, point, Point());
        menu.OnMouseMove(event, fWorld.fQueue);
    }
    void Click(MainMenuScreen& menu, const Point& point)
    {
        MouseDownEvent event(&menu, point);
        menu.OnMouseClick(event, fWorld.fQueue);
    }
    static int32_t RequestCode() { return gPendingFlowRequest != nullptr ? gPendingFlowRequest->Value() : -1; }
    static std::string RequestPath()
    {
        return gPendingFlowRequest != nullptr ? gPendingFlowRequest->Path().Text() : "";
    }

    RuntimeWorld fWorld;
    RecordingSession fSession;
    GameSession* fPreviousSession = nullptr;
    MainMenuServicesScope fServicesScope;
    Lines fTrace;
    Lines fCalls;
    MenuElement* fButtonMovie = nullptr;
    MenuElement* fTitle = nullptr;
    int32_t fMissingAsset = 0;
    int32_t fMissingLayout = 0;
    bool fShift = false;
    bool fPromptLoads = false;
    SafeString fPreviousName;
};

struct ButtonPointCase {
    Point point;
    bool gameStarted;
    int32_t button;  // -1: none
};

class MenuButtonAtTest : public MainMenuTest, public testing::WithParamInterface<ButtonPointCase> {};

// Rectangles hold their left and top edges only; Save answers only once a
// game was started.
TEST_P(MenuButtonAtTest, FindsTheActiveButtonHoldingThePoint)
{
    const ButtonPointCase& c = GetParam();
    SetGameStarted(c.gameStarted ? 1 : 0);
    EXPECT_EQ(MainMenuScreen::ButtonAt(c.point), c.button);
}

INSTANTIATE_TEST_SUITE_P(Points, MenuButtonAtTest,
                         testing::Values(ButtonPointCase{Point(472, 78), false, 0},
                                         ButtonPointCase{Point(472, 114), false, -1},
                                         ButtonPointCase{Point(638, 78), false, -1},
                                         ButtonPointCase{Point(637, 113), false, 0},
                                         ButtonPointCase{Point(471, 90), false, -1},
                                         ButtonPointCase{Point(500, 180), false, -1},
                                         ButtonPointCase{Point(500, 180), true, 2},
                                         ButtonPointCase{Point(500, 240), false, 3},
                                         ButtonPointCase{Point(637, 420), false, 6},
                                         ButtonPointCase{Point(600, 421), false, -1}));

// Showing builds the five elements, each drawing into the menu's frame at its
// area (the sound nowhere); the frame alone stands in the back layer. The menu
// asks for itself to be presented once it is shown.
TEST_F(MainMenuTest, ShowingBuildsTheMediaInTheirAreasAndAsksToBePresented)
{
    MainMenuScreen* const menu = LiveMenu();
    ASSERT_NE(fButtonMovie, nullptr);
    const struct {
        DisplayElement* element;
        Rect area;
    } kPlaced[] = {{menu->LeftPicture(), MainMenuScreen::kLeftArea},
                   {menu->CentrePicture(), MainMenuScreen::kCentreArea},
                   {menu->Title(), MainMenuScreen::kTitleArea},
                   {fButtonMovie, MainMenuScreen::kButtonColumn}};
    for (const auto& placed : kPlaced) {
        const auto* const element = static_cast<const MenuElement*>(placed.element);
        EXPECT_EQ(element->fBounds, placed.area);
        EXPECT_EQ(element->fTarget, &menu->Frame());
    }
    ASSERT_NE(menu->GetMenuSound(), nullptr);
    EXPECT_EQ(static_cast<MenuElement*>(menu->GetMenuSound())->fTarget, nullptr);
    EXPECT_EQ(menu->BackLayer().ElementCount(), 1u);
    EXPECT_TRUE(menu->BackLayer().Contains(&menu->Frame()));
    EXPECT_EQ(menu->GetState(), 1) << "the command event presents the menu";
    EXPECT_EQ(menu->ResumeOverlay(), nullptr) << "no game waits behind the menu";
    EXPECT_EQ(menu->ButtonIntroEnd().Count(), 5000u * MenuElement::kScale / 1000);
}

// Showing again replaces the media: the new elements draw into the frame,
// which stands in its layer once, and the overlay holds one resume overlay.
TEST_F(MainMenuTest, ShowingAgainReplacesTheMediaInTheLayers)
{
    SetResumeAvailable(1);
    MainMenuScreen* const menu = LiveMenu();
    fWorld.fQueue.PostShow(menu);
    fWorld.Pump();
    EXPECT_EQ(menu->BackLayer().ElementCount(), 1u);
    for (DisplayElement* element : {menu->LeftPicture(), menu->CentrePicture(), menu->Title(), menu->ButtonMovie()}) {
        EXPECT_EQ(static_cast<MenuElement*>(element)->fTarget, &menu->Frame());
    }
    EXPECT_EQ(menu->OverlayLayer().ElementCount(), 1u);
    EXPECT_TRUE(menu->OverlayLayer().Contains(menu->ResumeOverlay()));
}

TEST_F(MainMenuTest, AMissingAssetLeavesItsElementOutAndTheButtonsStillWork)
{
    fMissingAsset = MainMenuScreen::kButtonMovieAsset;
    MainMenuScreen* const menu = LiveMenu();
    EXPECT_EQ(menu->ButtonMovie(), nullptr);
    EXPECT_EQ(menu->ButtonIntroEnd().Scale(), 1000u);
    Move(*menu, Point(500, 90));
    EXPECT_TRUE(menu->ButtonHovered());
    Click(*menu, Point(500, 90));
    EXPECT_EQ(RequestPath(), std::string(kTemplateCopy.Text().Text())) << "New game still starts the default game";
}

// Moving within a button readies its segment once; the segment stops short of
// its highlight time and its end shows the highlight frame; leaving every
// button stops the movie on the idle frame.
TEST_F(MainMenuTest, RolloverPlaysTheButtonSegmentOnceAndLeavingShowsTheIdleFrame)
{
    MainMenuScreen* const menu = LiveMenu();
    ASSERT_NE(fButtonMovie, nullptr);
    Move(*menu, Point(472, 78));
    Move(*menu, Point(600, 100));
    EXPECT_EQ(fTrace, (Lines{"49587 stop", "49587 whole", "49587 range 6200-6550", "49587 at 6200", "49587 play"}));
    EXPECT_EQ(menu->TargetTime(), 6700);
    EXPECT_TRUE(menu->ButtonHovered());

    fTrace.clear();
    fButtonMovie->Finish();
    EXPECT_EQ(fTrace, (Lines{"49587 stop", "49587 whole", "49587 at 6700"}));

    fTrace.clear();
    fButtonMovie->fPlaying = true;
    Move(*menu, Point(472, 114));
    EXPECT_FALSE(menu->ButtonHovered());
    EXPECT_EQ(menu->TargetTime(), MainMenuScreen::kIdleFrame);
    EXPECT_EQ(fTrace, (Lines{"49587 stop", "49587 whole", "49587 at 5000"}));
}

// A segment that has played to its end leaves its button lit; moving off the
// buttons shows the idle frame again, also when the pointer goes onto the
// title.
TEST_F(MainMenuTest, ALitButtonGoesDarkWhenThePointerMovesOntoTheTitle)
{
    MainMenuScreen* const menu = LiveMenu();
    ASSERT_NE(fButtonMovie, nullptr);
    Move(*menu, Point(472, 78));
    Move(*menu, Point(600, 100));
    fButtonMovie->Finish();
    fButtonMovie->fPlaying = false;
    fTrace.clear();
    Move(*menu, Point(200, 30));
    EXPECT_TRUE(menu->TitleHovered());
    EXPECT_EQ(menu->TargetTime(), MainMenuScreen::kIdleFrame);
    EXPECT_EQ(fTrace, (Lines{"49587 stop", "49587 whole", "49587 at 5000", "49589 play"}));
}

TEST_F(MainMenuTest, TheTitlePlaysWhileHoveredAndRewindsWhenLeft)
{
    MainMenuScreen* const menu = LiveMenu();
    ASSERT_NE(fTitle, nullptr);
    Move(*menu, Point(57, 0));
    EXPECT_TRUE(menu->TitleHovered());
    Move(*menu, Point(408, 59));
    EXPECT_EQ(fTrace, (Lines{"49587 stop", "49587 whole", "49587 at 5000", "49589 play"}))
        << "the buttons show their idle frame while the title plays";
    fTrace.clear();
    Move(*menu, Point(409, 59));
    EXPECT_FALSE(menu->TitleHovered());
    EXPECT_EQ(fTrace, (Lines{"49589 stop", "49589 rewind"}));
}

// With a game paused behind the menu, the overlay gives way to button 4's
// rollover and comes back with any other button or none.
TEST_F(MainMenuTest, TheResumeOverlayGivesWayToTheResumeRolloverOnly)
{
    SetResumeAvailable(1);
    MainMenuScreen* const menu = LiveMenu();
    ASSERT_NE(menu->ResumeOverlay(), nullptr);
    EXPECT_TRUE(menu->OverlayLayer().Contains(menu->ResumeOverlay()));
    Move(*menu, Point(500, 230));
    EXPECT_FALSE(menu->OverlayLayer().Contains(menu->ResumeOverlay()));
    Move(*menu, Point(500, 90));
    EXPECT_TRUE(menu->OverlayLayer().Contains(menu->ResumeOverlay()));
    Move(*menu, Point(500, 230));
    Move(*menu, Point(300, 300));
    EXPECT_TRUE(menu->OverlayLayer().Contains(menu->ResumeOverlay()));
    EXPECT_EQ(menu->OverlayLayer().ElementCount(), 1u);
}

struct ClickCase {
    const char* name;
    Point point;
    bool gameOpen;
    bool gameStarted;
    bool shift;
    Lines calls;      // of the services and the session, in order
    int32_t request;  // the waiting game request's code, -1 for none
    bool busy;        // the menu ignores the pointer afterwards
};

class MenuClickTest : public MainMenuTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(MenuClickTest, ShowsTheHighlightPlaysTheClickAndActs)
{
    const ClickCase& c = GetParam();
    MainMenuScreen* const menu = LiveMenu();
    SetGameOpen(c.gameOpen ? 1 : 0);
    SetGameStarted(c.gameStarted ? 1 : 0);
    fShift = c.shift;
    Click(*menu, c.point);
    fCalls.insert(fCalls.end(), fSession.fCalls.begin(), fSession.fCalls.end());
    EXPECT_EQ(fCalls, c.calls);
    EXPECT_EQ(RequestCode(), c.request);
    EXPECT_EQ(menu->IsBusy(), c.busy);
    fWorld.Pump();
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MenuClickTest,
    testing::Values(
        ClickCase{"NewGameStartsTheDefaultGame", Point(472, 78), false, false, false, {"sequence 67518"}, 0, true},
        ClickCase{"NewGameOverAnOpenGameLeavesIt", Point(472, 78), true, true, false,
                  {"sequence 67518", "capture", "save screen 3"}, -1, true},
        ClickCase{"LoadOpensTheLoadScreen", Point(472, 126), false, false, false,
                  {"sequence 67518", "load screen"}, -1, true},
        ClickCase{"ShiftLoadAsksThePromptAndARefusalFreesTheMenu", Point(472, 126), false, false, true,
                  {"sequence 67518", "load prompt"}, -1, false},
        ClickCase{"SaveBeforeAGameStartedDoesNothing", Point(472, 175), true, false, false, {}, -1, false},
        ClickCase{"ShiftSaveAsksForAName", Point(472, 175), true, true, true,
                  {"sequence 67518", "capture", "save dialog"}, -1, false},
        ClickCase{"OptionsPushesThePreferences", Point(472, 275), false, false, false,
                  {"sequence 67518", "push 5"}, -1, true},
        ClickCase{"QuitWithNoGameQuits", Point(472, 385), false, false, false, {"sequence 67518"}, 2, true},
        ClickCase{"OutsideEveryButtonDoesNothing", Point(472, 114), false, false, false, {}, -1, false}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// New game marks the game open and started and ends any resume; the click's
// highlight frame is shown first.
TEST_F(MainMenuTest, NewGameShowsItsHighlightAndMarksTheGameStarted)
{
    SetResumeAvailable(1);
    MainMenuScreen* const menu = LiveMenu();
    Click(*menu, Point(500, 100));
    EXPECT_EQ(fTrace, (Lines{"49587 stop", "49587 whole", "49587 at 6700"}));
    EXPECT_TRUE(IsGameOpen());
    EXPECT_TRUE(IsGameStarted());
    EXPECT_FALSE(IsResumeAvailable());
    EXPECT_EQ(CurrentGamePath().Text(), kTemplateCopy.Text());
}

// Resume takes the menu away and resumes the live objects when a started game
// waits behind it.
TEST_F(MainMenuTest, ResumeTakesTheMenuAwayOverAStartedGame)
{
    FakeObject* const view = fWorld.Live(kViewKind, 4);
    SetResumeAvailable(1);
    SetGameStarted(1);
    MainMenuScreen* const menu = LiveMenu();
    fWorld.fTable.SetSuspended(1, fWorld.fQueue);
    fWorld.Pump();
    ASSERT_TRUE(view->IsSuspended());
    Click(*menu, Point(472, 225));
    fWorld.Pump();
    EXPECT_FALSE(fWorld.fTable.Contains(menu));
    EXPECT_FALSE(view->IsSuspended());
    EXPECT_EQ(fCalls, (Lines{"sequence 67518", "apply preferences"}));
    EXPECT_EQ(RequestCode(), -1);
}

struct ContinueCase {
    const char* name;
    const char* previous;  // the previous game's name
    bool fileExists;       // U:\Mine.k is there
    const char* opened;    // the requested file; "" for the default game
};

class MenuContinueTest : public MainMenuTest, public testing::WithParamInterface<ContinueCase> {};

// With nothing to resume, button 4 continues the previous game when its file
// is there, with the saved-game extension added when the name lacks it, and
// starts the default game otherwise.
TEST_P(MenuContinueTest, ContinuesThePreviousGameOrStartsTheDefault)
{
    const ContinueCase& c = GetParam();
    TempDrives drives;
    const std::filesystem::path drive = drives.Mount('U');
    if (c.fileExists) TempDrives::Write(drive / "Mine.k", "saved");
    fPreviousName = SafeString(c.previous);
    MainMenuScreen* const menu = LiveMenu();
    Click(*menu, Point(472, 225));
    EXPECT_EQ(RequestCode(), 0);
    EXPECT_EQ(RequestPath(), *c.opened != '\0' ? std::string(c.opened) : std::string(kTemplateCopy.Text().Text()));
    EXPECT_TRUE(IsGameOpen());
    EXPECT_EQ(fCalls.back(), "apply preferences");
}

INSTANTIATE_TEST_SUITE_P(Names, MenuContinueTest,
                         testing::Values(ContinueCase{"NoPreviousGame", "", false, ""},
                                         ContinueCase{"NameWithoutExtension", "U:\\Mine", true, "U:\\Mine.k"},
                                         ContinueCase{"NameWithExtension", "U:\\Mine.k", true, "U:\\Mine.k"},
                                         ContinueCase{"UpperCaseExtension", "U:\\Mine.K", true, "U:\\Mine.K"},
                                         ContinueCase{"FileGone", "U:\\Mine", false, ""}),
                         [](const testing::TestParamInfo<ContinueCase>& info) { return std::string(info.param.name); });

// The two layout buttons detach the live menu and attach a runner for their
// layout.
TEST_F(MainMenuTest, TheLayoutButtonsDetachTheMenuAndAttachARunner)
{
    MainMenuScreen* const menu = LiveMenu();
    Click(*menu, Point(472, 330));
    EXPECT_EQ(fWorld.QueuedKinds(), (std::vector<int32_t>{kCommandEvent, kDeactivationEvent, kActivationEvent}));
    EXPECT_EQ(fWorld.fQueue.EventAt(0)->Value(), 0);
    EXPECT_EQ(fWorld.fQueue.EventAt(1)->GetTarget(), menu);
    ASSERT_NE(fWorld.fQueue.EventAt(2)->GetTarget(), nullptr);
    EXPECT_EQ(fWorld.fQueue.EventAt(2)->GetTarget()->GetKind(), kActionRunnerKind);
    delete fWorld.fQueue.EventAt(2)->GetTarget();
}

// A button whose layout the title lacks (Options, the sixth button, and Load
// and Save for the game's own screens) leaves the menu live and answering:
// nothing is detached, attached or opened, no game is left, and the menu is
// not busy.
TEST_F(MainMenuTest, ALayoutTheTitleLacksLeavesTheMenuUp)
{
    SetGameOpen(1);
    SetGameStarted(1);
    for (const auto& [layout, point] : {std::pair{MainMenuScreen::kOptionsLayout, Point(472, 275)},
                                        std::pair{MainMenuScreen::kSecondLayout, Point(472, 330)},
                                        std::pair{MainMenuScreen::kLoadScreenLayout, Point(472, 126)},
                                        std::pair{MainMenuScreen::kSaveScreenLayout, Point(472, 175)}}) {
        fMissingLayout = layout;
        MainMenuScreen* const menu = LiveMenu();
        fCalls.clear();
        fSession.fCalls.clear();
        Click(*menu, point);
        EXPECT_TRUE(fWorld.QueuedKinds().empty()) << layout;
        EXPECT_FALSE(menu->IsBusy()) << layout;
        EXPECT_EQ(std::count(fCalls.begin(), fCalls.end(), "load screen"), 0) << layout;
        EXPECT_TRUE(fSession.fCalls.empty()) << layout;
        EXPECT_TRUE(IsGameOpen()) << layout;
        fWorld.Pump();
        EXPECT_TRUE(fWorld.fTable.Contains(menu)) << layout;
        fWorld.fQueue.PostShowState(0, menu);
        fWorld.fQueue.PostDetach(menu);
        fWorld.Pump();
    }
}

// The corner button pauses the game, marks it resumable and posts the menu
// between two pointer updates; a live menu is posted again, not a second one.
TEST_F(MainMenuTest, TheCornerButtonBringsUpOneMenuOverThePausedGame)
{
    FakeObject* const view = fWorld.Live(kViewKind, 4);
    auto* const button = new MenuCornerButton();
    fWorld.fQueue.PostAttach(button);
    fWorld.Pump();
    const Point point(600, 10);
    ASSERT_EQ(fWorld.fTable.HitTest(point, kMouseDownEvent), button);
    for (int round = 0; round < 2; ++round) {
        MouseDownEvent click(button, point);
        button->OnMouseClick(click, fWorld.fQueue);
        ASSERT_EQ(fWorld.QueuedKinds(),
                  (std::vector<int32_t>{kSuspendEvent, kSuspendEvent, kPointTargetEvent, kActivationEvent,
                                        kPointTargetEvent}))
            << "round " << round;
        EXPECT_EQ(fWorld.fQueue.EventAt(2)->GetTarget(), button);
        EXPECT_EQ(fWorld.fQueue.EventAt(2)->Value(), 0);
        EXPECT_EQ(fWorld.fQueue.EventAt(4)->GetTarget(), nullptr);
        EXPECT_EQ(fWorld.fQueue.EventAt(4)->Value(), 1);
        fWorld.Pump();
    }
    EXPECT_TRUE(IsResumeAvailable());
    EXPECT_TRUE(view->IsSuspended());
    EXPECT_EQ(fWorld.fTable.KindList(kMainMenuKind)->Count(), 1u);
    ASSERT_NE(fWorld.fTable.FirstOfKind25(), nullptr);
    auto* const menu = static_cast<MainMenuScreen*>(fWorld.fTable.FirstOfKind25());
    EXPECT_NE(menu->ResumeOverlay(), nullptr);
    SetGameStarted(1);
    Click(*menu, Point(472, 225));
    fWorld.Pump();
    EXPECT_EQ(fWorld.fTable.FirstOfKind25(), nullptr) << "resuming ends the menu posted twice";
    EXPECT_FALSE(view->IsSuspended());
}

// The corner button takes the pointer in its strip only.
TEST_F(MainMenuTest, TheCornerButtonsAreaIsItsStrip)
{
    auto* const button = new MenuCornerButton();
    fWorld.fQueue.PostAttach(button);
    fWorld.Pump();
    for (const Point& point : {Point(501, 0), Point(639, 33)}) {
        EXPECT_EQ(fWorld.fTable.HitTest(point, kMouseDownEvent), button) << point.x << "," << point.y;
    }
    for (const Point& point : {Point(500, 0), Point(501, 34), Point(640, 10)}) {
        EXPECT_NE(fWorld.fTable.HitTest(point, kMouseDownEvent), button) << point.x << "," << point.y;
    }
    EXPECT_EQ(MenuCornerButton::Area(), Rect(501, 0, 640, 34));
}

// From the keyboard, every object group but the five kept ones is
// deactivated and the menu opens at the pointer.
TEST_F(MainMenuTest, TheMenuKeyKeepsTheFiveGroupsAndOpensAtThePointer)
{
    for (const int32_t id : {57082, 58553, 72504, 84328, 84370, 1234}) fWorld.Live(kInterfaceLayoutKind, id);
    auto* const button = new MenuCornerButton();
    fWorld.fQueue.PostAttach(button);
    fWorld.Pump();
    fWorld.fPointer = Point(320, 240);
    fWorld.fDeliveries.clear();
    OpenMainMenu(button, fWorld.fQueue);
    const auto* const update = dynamic_cast<const PointTargetEvent*>(fWorld.fQueue.EventAt(
        static_cast<int32_t>(fWorld.fQueue.Count()) - 1));
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->GetPoint(), Point(320, 240));
    fWorld.Pump();
    std::vector<int32_t> groups;
    for (RuntimeObject* group : fWorld.fTable.Snapshot(kInterfaceLayoutKind)) groups.push_back(group->GetObjectId());
    EXPECT_EQ(groups, (std::vector<int32_t>{57082, 58553, 72504, 84328, 84370}));
    EXPECT_NE(fWorld.fTable.FirstOfKind25(), nullptr);
}

}  // namespace
