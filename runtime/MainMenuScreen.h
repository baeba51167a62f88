#pragma once

// The main menu screen (kind 25): a full-screen picture of a left and a centre
// picture, an animated title, a background sound and a column of seven buttons
// drawn by one movie, whose rollovers play segments of that movie and whose
// clicks start, load, save, resume and quit games or open two layouts.
// (1) The menu never draws a button itself: it shows or plays the button
//     movie between fixed times.
// (2) A missing asset leaves its element null, and every later use of that
//     element is skipped.
// (3) Rectangles hold their left and top edges, not their right and bottom.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/Milliseconds.h"
#include "core/Path.h"
#include "core/Rect.h"
#include "core/String.h"
#include "core/SurfaceRef.h"
#include "media/FillElement.h"
#include "runtime/RuntimeObject.h"
#include "screens/ElementList.h"

class DisplayElement;

// What the menu's buttons hand to the parts of the game above the runtime.
// The application installs its own; tests install recording fakes. An empty
// member does nothing (a question answers false or empty).
struct MainMenuServices {
    // Whether the Shift key is held.
    std::function<bool()> fShiftHeld;
    // Opens the game's own load screen.
    std::function<void(EventQueue& queue)> fOpenLoadScreen;
    // Asks for a saved game with the Load prompt and loads it; false when
    // nothing was loaded.
    std::function<bool(EventQueue& queue)> fLoadFromPrompt;
    // The saved-game name the preferences hold for the previous game.
    std::function<SafeString()> fPreviousGameName;
    // Applies the player's preferences to the game.
    std::function<void()> fApplyPreferences;
    // Hands the preferences to the script with the mode.
    std::function<void(int32_t mode)> fPushPreferences;
    // The saved-game extension, with its dot.
    std::function<String()> fSavedGameExtension;
    // Builds the element of an asset by id; null when it has none. Empty
    // builds through the asset players of the runtime context.
    std::function<DisplayElement*(int32_t assetId)> fBuildAsset;
    // Plays an interface sequence to its end. Empty plays it through
    // PlayInterfaceSequence.
    std::function<void(int32_t assetId)> fPlaySequence;
    // Whether the title holds the interface layout. Empty looks it up in
    // the content database.
    std::function<bool(int32_t layoutId)> fHasLayout;
};

// The installed services; never null.
MainMenuServices& CurrentMainMenuServices();

// Installs services for the length of a scope and puts the previous ones back.
class MainMenuServicesScope {
public:
    explicit MainMenuServicesScope(const MainMenuServices& services);
    ~MainMenuServicesScope();
    MainMenuServicesScope(const MainMenuServicesScope&) = delete;
    MainMenuServicesScope& operator=(const MainMenuServicesScope&) = delete;

private:
    MainMenuServices fPrevious;
};

class MainMenuScreen : public RuntimeObject {
public:
    // One row of the button column.
    struct Button {
        Rect fHitArea;
        int32_t fRollover;   // the start of its rollover segment, ms
        int32_t fHighlight;  // the end of the segment and the clicked frame, ms
    };
    static constexpr int32_t kButtonCount = 7;
    static const Button kButtons[kButtonCount];
    // The button movie's frame with nothing hovered.
    static constexpr int32_t kIdleFrame = 5000;
    // A played segment stops this many milliseconds before its end.
    static constexpr int32_t kSegmentEndMargin = 150;
    // The intro: where the left picture ends and the ranges the centre
    // picture and the button movie play.
    static constexpr int32_t kLeftIntroEnd = 5400;
    static constexpr int32_t kCentreIntroEnd = 7066;
    static constexpr int32_t kButtonIntroEnd = 5000;
    // Asset ids of the menu's media, its click sequence and its layouts.
    static constexpr int32_t kLeftPictureAsset = 49583;
    static constexpr int32_t kCentrePictureAsset = 49585;
    static constexpr int32_t kButtonMovieAsset = 49587;
    static constexpr int32_t kTitleAsset = 49589;
    static constexpr int32_t kMenuSoundAsset = 94320;
    static constexpr int32_t kResumeOverlayAsset = 72895;
    static constexpr int32_t kClickSequenceAsset = 67518;
    static constexpr int32_t kOptionsLayout = 49738;
    static constexpr int32_t kSecondLayout = 50460;
    // The game's own save and load screens, which the Save and Load buttons
    // open without Shift.
    static constexpr int32_t kSaveScreenLayout = 82537;
    static constexpr int32_t kLoadScreenLayout = 82634;
    static const Rect kScreenArea;
    static const Rect kLeftArea;
    static const Rect kCentreArea;
    static const Rect kTitleArea;
    static const Rect kButtonColumn;
    static const Point kResumeOverlayOrigin;

    // The menu with its surface and frame; no media until it is shown.
    MainMenuScreen();
    ~MainMenuScreen() override;

    int32_t GetKind() const override { return kMainMenuKind; }
    // Unless busy, steps the centre picture and the sound; steps the title and
    // the button movie while hovered, else makes them inactive.
    void Prepare() override;
    // Activates unless it is active already, then asks for itself to be
    // presented.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // The button actions.
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    // The rollovers.
    void OnMouseMove(ScreenEvent& event, EventQueue& queue) override;
    // The pointer coming onto the menu: the rollover at its point, as a move
    // within the menu has, since the move that brought it posts only this.
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    // Shows, then builds the media.
    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    // Puts the menu on the screen (value 1) or takes it off (0).
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;

    // Moves the button movie to the time and draws the button column again.
    void ShowFrameAt(int32_t milliseconds);
    // Readies the button movie to play from one time to another; false (and
    // nothing done) when to is the time it already shows or plays towards.
    bool PlaySegment(int32_t from, int32_t to);

    // The index (0 to 6) of the active button holding the point; -1 for none.
    static int32_t ButtonAt(const Point& point);

    // The intro times, each on its element's time scale (1000 without one).
    ScaledTime LeftIntroEnd() const;
    ScaledTime CentreIntroStart() const;
    ScaledTime CentreIntroEnd() const;
    ScaledTime ButtonIntroStart() const;
    ScaledTime ButtonIntroEnd() const;

    DisplayElement* GetMenuSound() const { return fMenuSound; }
    DisplayElement* LeftPicture() const { return fLeftPicture; }
    DisplayElement* CentrePicture() const { return fCentrePicture; }
    DisplayElement* Title() const { return fTitle; }
    DisplayElement* ButtonMovie() const { return fButtonMovie; }
    DisplayElement* ResumeOverlay() const { return fResumeOverlay; }
    ElementList& BackLayer() { return fBackLayer; }
    ElementList& OverlayLayer() { return fOverlayLayer; }
    FillElement& Frame() { return fFrame; }
    bool TitleHovered() const { return fTitleHover != 0; }
    bool ButtonHovered() const { return fButtonHover != 0; }
    bool IsBusy() const { return fBusy != 0; }
    int32_t TargetTime() const { return fTargetTime; }

private:
    void RunButton(int32_t index, EventQueue& queue);
    void NewGame(EventQueue& queue);
    void LoadGame(EventQueue& queue);
    void ResumeGame(EventQueue& queue);
    // Detaches a live menu and opens the interface layout.
    static bool OpenLayout(int32_t layoutId, EventQueue& queue);
    // Whether the title holds the layout; when not, the log says so.
    static bool TitleHasLayout(int32_t layoutId);
    // Puts the resume overlay into its layer (true) or takes it out.
    void PlaceResumeOverlay(bool shown);
    // Has the element show in the frame at the area.
    void PutIntoFrame(DisplayElement& element, const Rect& area);

    DisplayElement* fLeftPicture = nullptr;
    DisplayElement* fCentrePicture = nullptr;
    DisplayElement* fMenuSound = nullptr;
    DisplayElement* fTitle = nullptr;
    DisplayElement* fButtonMovie = nullptr;
    int32_t fTitleHover = 0;
    int32_t fButtonHover = 0;
    int32_t fBusy = 0;
    SurfaceRef fSurface;
    FillElement fFrame;
    DisplayElement* fResumeOverlay = nullptr;
    ElementList fBackLayer;
    ElementList fOverlayLayer;
    int32_t fTargetTime = 0;
};
