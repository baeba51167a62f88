// The screen manager's presentation of the main menu: the menu composed
// alone over the screen, its intro played at its first presentation in a
// run, and its final frames shown at once every later time.

#include <algorithm>
#include <cstdint>

#include "core/LayoutConstants.h"
#include "media/DisplayElement.h"
#include "runtime/MainMenuScreen.h"
#include "screens/ScreenManager.h"

namespace {

// The main menu's two layers: its pictures and, over them, its overlay.
constexpr LayerKey kMenuBackLayerKey = 0x15;
constexpr LayerKey kMenuOverlayLayerKey = 0x14;

// Set by ShowMainMenu just before the intro starts, not when it ends, so an intro cut short does
// not play again. SetIntroPlayed can put it back.
bool gMainMenuIntroPlayed = false;

void StepMenuElement(DisplayElement* element)
{
    if (element != nullptr) element->Task(Milliseconds(0));
}

void StopAndDeactivateMenuElement(DisplayElement* element)
{
    if (element == nullptr) return;
    element->Stop();
    element->SetActive(false);
}

void StepAndDeactivateMenuElement(DisplayElement* element)
{
    if (element == nullptr) return;
    element->Task(Milliseconds(0));
    element->SetActive(false);
}

void StartMenuElement(DisplayElement* element)
{
    if (element != nullptr) element->Play(1);
}

// Enough frames for the element to play to its end, with room for a slow
// start; an element that never reports done cannot hold the screen for ever.
int32_t MenuIntroPassLimit(DisplayElement& element)
{
    constexpr int32_t kSparePasses = 50;
    const ScaledTime duration = element.Duration();
    // Widened to 64 bits before multiplying, because a count above 2,147,483 times 1000 no longer
    // fits in 32. A count of 3000 at scale 600 gives 5000 milliseconds.
    const int64_t milliseconds = static_cast<int64_t>(duration.Count()) * 1000 / duration.Scale();
    // The cap is applied before the narrowing cast, so the result is at most 1,048,576 plus the
    // spare passes. With a 50 millisecond frame, 5000 milliseconds would give 100 + 50 = 150
    // passes.
    return static_cast<int32_t>(std::min<int64_t>(milliseconds / kTransitionFrameMilliseconds, 1 << 20)) + kSparePasses;
}

}  // namespace

bool IntroPlayed() { return gMainMenuIntroPlayed; }

void SetIntroPlayed(bool played) { gMainMenuIntroPlayed = played; }

// Advances up to two elements, either of which may be null, and draws one frame. The result is
// false only when the host's wait refuses to go on; with no wait hook the passes follow each other
// without a pause.
bool ScreenManager::PlayIntroPass(DisplayElement* first, DisplayElement* second)
{
    StepMenuElement(first);
    StepMenuElement(second);
    DrawAreaAtOnce(kLayoutScreen, true);
    return !fHooks.fWait || fHooks.fWait(kTransitionFrameMilliseconds);
}

// Runs in two stages: the left picture alone, then the centre, buttons and sound together, paced
// by the buttons. False means the wait broke it off, and ShowMainMenu then goes on to set the
// final frames.
bool ScreenManager::PlayMainMenuIntro(MainMenuScreen& menu)
{
    DisplayElement* const left = menu.LeftPicture();
    DisplayElement* const centre = menu.CentrePicture();
    DisplayElement* const title = menu.Title();
    DisplayElement* const sound = menu.GetMenuSound();
    DisplayElement* const buttons = menu.ButtonMovie();
    if (buttons != nullptr) buttons->SetSelection(menu.ButtonIntroStart(), menu.ButtonIntroEnd());
    if (left != nullptr) {
        left->GoToStart();
        left->Play(1);
        for (int32_t pass = 0, limit = MenuIntroPassLimit(*left); !left->IsDone() && pass < limit; ++pass) {
            if (!PlayIntroPass(left, nullptr)) {
                // Leaving here means the title, centre, buttons and sound have not been started by
                // the intro.
                StopAndDeactivateMenuElement(left);
                return false;
            }
        }
        left->SetActive(false);
    }
    if (title != nullptr) {
        // Its builder started it; it plays only while hovered.
        title->Stop();
        title->GoToStart();
        StepAndDeactivateMenuElement(title);
    }
    StartMenuElement(buttons);
    if (centre != nullptr) centre->SetSelection(menu.CentreIntroStart(), menu.CentreIntroEnd());
    StartMenuElement(centre);
    StartMenuElement(sound);
    bool whole = true;
    // Without buttons nothing paces the second stage: it returns true at once, with the centre and
    // sound left playing.
    if (buttons != nullptr) {
        for (int32_t pass = 0, limit = MenuIntroPassLimit(*buttons); whole && !buttons->IsDone() && pass < limit;
             ++pass) {
            whole = PlayIntroPass(centre, buttons);
        }
    }
    // Reached after a broken-off loop too. The centre and sound are deliberately not stopped, as
    // they go on playing behind the finished menu.
    StopAndDeactivateMenuElement(buttons);
    return whole;
}

void ScreenManager::ShowMainMenu(MainMenuScreen& menu, int32_t show)
{
    menu.SetState(show);
    DisplayElement* const left = menu.LeftPicture();
    DisplayElement* const centre = menu.CentrePicture();
    DisplayElement* const title = menu.Title();
    DisplayElement* const sound = menu.GetMenuSound();
    DisplayElement* const buttons = menu.ButtonMovie();
    // The buttons are not touched here, since both ways through the showing branch leave them
    // inactive.
    if (show == 0) {
        StopAndDeactivateMenuElement(left);
        StopAndDeactivateMenuElement(centre);
        StopAndDeactivateMenuElement(title);
        if (sound != nullptr) sound->Stop();
        fCompositor.RemoveLayer(&menu.BackLayer());
        fCompositor.RemoveLayer(&menu.OverlayLayer());
        // The layers must be out before this full redraw, or the menu would be drawn once more.
        fCompositor.Invalidate();
        DrawAreaAtOnce(kLayoutScreen, true);
        return;
    }

    SetViewMode(kComposited);
    RemoveStandardLayers();
    fCompositor.AddLayer(&menu.BackLayer(), kMenuBackLayerKey);
    fCompositor.Invalidate();
    // Draws the pictures before the overlay joins the compositor.
    DrawAreaAtOnce(kLayoutScreen, true);
    fCompositor.AddLayer(&menu.OverlayLayer(), kMenuOverlayLayerKey);
    const ScaledTime centreStart = menu.CentreIntroStart();
    const ScaledTime centreEnd = menu.CentreIntroEnd();
    const ScaledTime buttonEnd = menu.ButtonIntroEnd();

    // A skip leaves the played flag alone, so a later showing without the skip can still play the
    // intro.
    const bool skip = fHooks.fSkipIntro && fHooks.fSkipIntro();
    if (!gMainMenuIntroPlayed && !skip) {
        gMainMenuIntroPlayed = true;
        if (PlayMainMenuIntro(menu)) return;
    }

    if (centre != nullptr) {
        // Set again because the intro may have ended before it reached the centre.
        centre->SetSelection(centreStart, centreEnd);
        centre->GoToStart();
    }
    if (title != nullptr) {
        title->Stop();
        title->GoToStart();
    }
    if (left != nullptr) left->GoToEnd();
    // Goes to the end of the intro's stretch, whereas the left picture goes to its own end.
    if (buttons != nullptr) buttons->SetTime(buttonEnd);
    // These three are stepped only after their times are set, then rest; the centre stays active
    // because it plays on.
    StepAndDeactivateMenuElement(left);
    StepAndDeactivateMenuElement(buttons);
    StepAndDeactivateMenuElement(title);
    StartMenuElement(centre);
    StartMenuElement(sound);
}
