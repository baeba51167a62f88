// The main menu screen: its media, rollovers and button actions.
#include "runtime/MainMenuScreen.h"

#include <cstdio>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVIFaceLayout.h"
#include "core/Color.h"
#include "core/PixelFormat.h"
#include "media/AssetPlaying.h"
#include "media/DisplayElement.h"
#include "platform/FileAccess.h"
#include "runtime/ActionRunner.h"
#include "runtime/GameControl.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

// Presents the main menu as one composed frame, lights its buttons with stretches of a single
// movie, and turns clicks into game actions. Show builds the media and draws it into the frame;
// pointer moves pick a stretch of the movie, and its end callback freezes the lit frame. A click
// uses the same hit test, then posts its work to the event queue. The busy flag a click sets holds
// off stepping and hover until it is cleared. Each row here pairs a hit area with the start and
// end of a 500 ms stretch, such as 6200 and 6700.
const MainMenuScreen::Button MainMenuScreen::kButtons[kButtonCount] = {
    {Rect(472, 78, 638, 114), 6200, 6700},   {Rect(472, 126, 638, 162), 7000, 7500},
    {Rect(472, 175, 638, 211), 7800, 8300},  {Rect(472, 225, 638, 261), 8600, 9100},
    {Rect(472, 275, 638, 311), 9400, 9900},  {Rect(472, 330, 638, 366), 10200, 10700},
    {Rect(472, 385, 638, 421), 11000, 11500},
};
const Rect MainMenuScreen::kScreenArea(0, 0, 640, 480);
// The left area and the button column meet at x = 472 and together fill the 640 by 480 screen; the
// centre and title areas lie inside the left one. Moving one edge means moving its neighbour too.
const Rect MainMenuScreen::kLeftArea(0, 0, 472, 480);
const Rect MainMenuScreen::kCentreArea(61, 103, 449, 413);
const Rect MainMenuScreen::kTitleArea(57, 0, 409, 60);
const Rect MainMenuScreen::kButtonColumn(472, 0, 640, 480);
const Point MainMenuScreen::kResumeOverlayOrigin(472, 215);

namespace {

// One set of services serves the whole program. A MainMenuServicesScope swaps it and puts the
// earlier set back when it ends, so nested scopes must end in reverse order.
MainMenuServices gMainMenuServices;

// The buttons by their place in the column.
enum MenuButton : int32_t {
    // These values index kButtons and are also the cases of RunButton, so the order here must
    // match the rows of that table.
    kNewGameButton = 0,
    kLoadGameButton = 1,
    kSaveGameButton = 2,
    kResumeButton = 3,
    kOptionsButton = 4,
    kSecondLayoutButton = 5,
    kQuitButton = 6,
};

// The preferences' change mode that the Options button hands to the script.
constexpr int32_t kOptionsPushMode = 5;

DisplayElement* BuildMenuAsset(int32_t assetId)
{
    const MainMenuServices& services = CurrentMainMenuServices();
    // A build service, when set, replaces the content lookup entirely. Otherwise missing media
    // settings, asset players or content give null, which callers must accept; a built element is
    // theirs to delete.
    if (services.fBuildAsset) return services.fBuildAsset(assetId);
    const RuntimeContext& context = CurrentRuntimeContext();
    if (context.fMediaSettings == nullptr || context.fAssetPlayers == nullptr) return nullptr;
    const ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    if (asset.IsNull()) return nullptr;
    return PlayAssetSimple(*context.fMediaSettings, *context.fAssetPlayers, asset.Get(), false);
}

ScaledTime MenuTime(DisplayElement* element, int32_t milliseconds)
{
    // Movie times are kept in milliseconds and converted to the element's own scale. Without an
    // element the scale is 1000, one unit per millisecond, so the intro times below can be asked
    // for before Show has built anything.
    const int32_t scale = element != nullptr ? element->TimeScale() : 1000;
    return ScaledTime::FromMilliseconds(Milliseconds(static_cast<uint32_t>(milliseconds)),
                                        static_cast<uint32_t>(scale));
}

void StepElement(DisplayElement* element)
{
    if (element != nullptr) element->Task(Milliseconds(0));
}

void SyncMenuLayers()
{
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->SyncLayers();
}

void ButtonMovieDone(uintptr_t user)
{
    // The user value is the menu pointer that PlaySegment handed over. The segment stops short of
    // its target, and this call moves the movie onto the target frame itself.
    auto* const menu = reinterpret_cast<MainMenuScreen*>(user);
    menu->ShowFrameAt(menu->TargetTime());
}

}  // namespace

MainMenuServices& CurrentMainMenuServices() { return gMainMenuServices; }

MainMenuServicesScope::MainMenuServicesScope(const MainMenuServices& services) : fPrevious(gMainMenuServices)
{
    gMainMenuServices = services;
}

MainMenuServicesScope::~MainMenuServicesScope() { gMainMenuServices = fPrevious; }

MainMenuScreen::MainMenuScreen()
{
    // If the surface or the frame cannot be set up, the constructor ends early and the back layer
    // stays empty. Show checks the frame's surface itself before it draws into it.
    if (fSurface.DrawWithMode(kScreenArea, 1, PixelDepth(32), PixelFormat(), 0, 0) == 0) return;
    if (!fFrame.SetSurface(fSurface)) return;
    fFrame.SetBounds(kScreenArea);
    Element::FillColor(fFrame, Color::FromStandard(18));
    fBackLayer.Add(&fFrame, kScreenArea.TopLeft());
}

MainMenuScreen::~MainMenuScreen()
{
    // The menu leaves the screen while its layers are still whole. The layers are then emptied
    // before the elements are deleted, so that no layer lists a deleted element.
    if (fState != 0) {
        if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowMainMenu(*this, 0);
    }
    fOverlayLayer.RemoveAll();
    fBackLayer.RemoveAll();
    for (DisplayElement* element : {fLeftPicture, fCentrePicture, fMenuSound, fTitle, fButtonMovie, fResumeOverlay}) {
        delete element;
    }
}

int32_t MainMenuScreen::ButtonAt(const Point& point)
{
    for (int32_t index = 0; index < kButtonCount; ++index) {
        // Without a started game the save button neither lights nor reacts to clicks. A point at
        // (500, 190) lies only in the third area, so it gives 2 with a game started and -1 without
        // one.
        if (index == kSaveGameButton && !IsGameStarted()) continue;
        if (kButtons[index].fHitArea.Contains(point)) return index;
    }
    return -1;
}

void MainMenuScreen::Prepare()
{
    if (fBusy != 0) return;
    StepElement(fCentrePicture);
    StepElement(fMenuSound);
    // The title and the button movie get time only under the pointer, while the centre picture and
    // the sound are stepped on each turn. Elements that could not be built are skipped.
    for (auto [element, hovered] : {std::pair{fTitle, fTitleHover}, std::pair{fButtonMovie, fButtonHover}}) {
        if (element == nullptr) continue;
        if (hovered != 0) {
            element->Task(Milliseconds(0));
        } else {
            element->SetActive(false);
        }
    }
}

void MainMenuScreen::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    // A menu posted again while it is live is presented again only: a second
    // activation would take it for one shown before it was activated, and
    // its deactivation would then never hide and end it.
    if (fActivated == 0) RuntimeObject::OnActivate(event, queue);
    queue.PostShowState(1, this);
}

RuntimeObject* MainMenuScreen::Show(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject* const shown = RuntimeObject::Show(event, queue);
    // Each row refers to one of the menu's own pointers, so the loop below deletes the old element
    // and stores the new one in place. Deleting a null pointer does nothing.
    struct Row {
        DisplayElement*& fMember;
        int32_t fAsset;
        const Rect* fArea;  // none for the sound
    };
    const Row rows[] = {
        {fLeftPicture, kLeftPictureAsset, &kLeftArea},  {fCentrePicture, kCentrePictureAsset, &kCentreArea},
        {fMenuSound, kMenuSoundAsset, nullptr},         {fTitle, kTitleAsset, &kTitleArea},
        {fButtonMovie, kButtonMovieAsset, &kButtonColumn},
    };
    // Elements of an earlier showing leave their layers before they go.
    fBackLayer.RemoveAll();
    fOverlayLayer.RemoveAll();
    // Without a valid surface the elements are still built, so the sound and the movies exist, but
    // nothing is put into the frame.
    const bool framed = fFrame.SurfaceOf()->IsValid();
    for (const Row& row : rows) {
        delete row.fMember;
        row.fMember = BuildMenuAsset(row.fAsset);
        if (row.fMember != nullptr && row.fArea != nullptr && framed) PutIntoFrame(*row.fMember, *row.fArea);
    }
    if (framed) fBackLayer.Add(&fFrame, kScreenArea.TopLeft());
    // The overlay layer was emptied above, so the old overlay can be deleted without leaving its
    // entry behind. A new one is built only while a game can be resumed.
    delete fResumeOverlay;
    fResumeOverlay = nullptr;
    if (IsResumeAvailable()) {
        fResumeOverlay = BuildMenuAsset(kResumeOverlayAsset);
        if (IsResumeAvailable()) PlaceResumeOverlay(true);
    }
    return shown;
}

// The menu is one picture, the frame: a movie draws its frames into it at its
// area, and the frame tells the screen what each one changed; a still
// picture is drawn into it once. Later rows draw over earlier ones where
// their areas meet, as the centre and the title lie over the left picture.
void MainMenuScreen::PutIntoFrame(DisplayElement& element, const Rect& area)
{
    // An element that accepts the frame as its target keeps drawing there by itself. One that
    // refuses is copied once, scaled from its own bounds to the area, and the area is invalidated
    // by hand.
    if (element.SetTargetElement(&fFrame)) {
        element.SetBounds(area);
        element.Invalidate();
        return;
    }
    element.DrawIntoElement(&fFrame, element.GetBounds(), area, RegionHolder());
    fFrame.InvalidateRect(area);
}

void MainMenuScreen::OnCommand(ScreenEvent& event, EventQueue&)
{
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        screen->ShowMainMenu(*this, event.Value());
    } else {
        fState = event.Value();
    }
}

void MainMenuScreen::PlaceResumeOverlay(bool shown)
{
    // Asking for the state the overlay already has does nothing, so callers may repeat a request
    // on each pointer move without adding the overlay twice. It also does nothing when no overlay
    // was built.
    if (fResumeOverlay == nullptr || fOverlayLayer.Contains(fResumeOverlay) == shown) return;
    if (shown) {
        fOverlayLayer.Add(fResumeOverlay, kResumeOverlayOrigin);
    } else {
        fOverlayLayer.RemoveElement(fResumeOverlay);
    }
}

void MainMenuScreen::ShowFrameAt(int32_t milliseconds)
{
    if (fButtonMovie == nullptr) return;
    // The movie is stopped and its selection dropped before the time is set, since the wanted
    // frame, such as 7500, may lie outside the stretch last selected.
    fButtonMovie->Stop();
    fButtonMovie->ClearSelection();
    fButtonMovie->SetTime(MenuTime(fButtonMovie, milliseconds));
    fButtonMovie->Invalidate();
    fButtonMovie->Task(Milliseconds(0));
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        screen->RootElement().InvalidateRect(kButtonColumn);
        // The invalidated column is drawn at once here, so a clicked button appears lit before its
        // click sequence starts.
        screen->DrawArea(kScreenArea, kScreenArea, true);
    }
}

bool MainMenuScreen::PlaySegment(int32_t from, int32_t to)
{
    // Only the end time is compared. The first move onto the top button asks for 6200 to 6700 and
    // gets true; further moves over it get false, so the movie does not start over with each
    // event.
    if (to == fTargetTime) return false;
    fTargetTime = to;
    if (IsResumeAvailable()) {
        const Button& resume = kButtons[kResumeButton];
        // Only the resume button's own stretch, 8600 to 9100, takes the overlay away; every other
        // stretch and the idle frame put it back.
        PlaceResumeOverlay(!(from == resume.fRollover && to == resume.fHighlight));
    }
    if (fButtonMovie == nullptr) return false;
    fButtonMovie->Stop();
    fButtonMovie->ClearSelection();
    // Equal times mean a single still frame: it is drawn without a selection or a done callback.
    if (from == to) {
        fButtonMovie->SetTime(MenuTime(fButtonMovie, from));
        fButtonMovie->Invalidate();
        fButtonMovie->Task(Milliseconds(0));
        // A movie whose segment has ended draws its new frame without telling
        // the screen, which would keep showing the lit button.
        if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
            screen->RootElement().InvalidateRect(kButtonColumn);
        }
        return true;
    }
    // The selection ends a margin before the target, and ButtonMovieDone then shows the target
    // frame. This only prepares the stretch; OnMouseMove starts it when true comes back.
    fButtonMovie->SetSelection(MenuTime(fButtonMovie, from), MenuTime(fButtonMovie, to - kSegmentEndMargin));
    fButtonMovie->SetDoneCallback(ButtonMovieDone, reinterpret_cast<uintptr_t>(this));
    fButtonMovie->SetTime(MenuTime(fButtonMovie, from));
    fButtonMovie->Task(Milliseconds(0));
    return true;
}

void MainMenuScreen::OnMouseMove(ScreenEvent& event, EventQueue&)
{
    // Both hover flags are cleared before the early returns, so a busy menu or an event without a
    // position leaves nothing hovered.
    fTitleHover = 0;
    fButtonHover = 0;
    if (fBusy != 0) return;
    const auto* const pointer = dynamic_cast<const PointerEvent*>(&event);
    if (pointer == nullptr) return;
    const Point& point = pointer->GetPoint();
    bool started = false;
    const int32_t button = ButtonAt(point);
    if (button >= 0) {
        started = PlaySegment(kButtons[button].fRollover, kButtons[button].fHighlight);
        fButtonHover = 1;
    } else {
        // Off the buttons the column shows its idle frame, also with the
        // pointer on the title: a button left lit would look hovered.
        fTitleHover = kTitleArea.Contains(point) ? 1 : 0;
        PlaySegment(kIdleFrame, kIdleFrame);
    }
    // PlaySegment returns early when the idle frame is already its target, before it reaches the
    // overlay, so the overlay is put back here as well.
    if (button < 0 && IsResumeAvailable()) PlaceResumeOverlay(true);

    if (fTitle != nullptr) {
        const bool playing = fTitle->IsPlaying();
        // The title is started only while it stands still, so moving within it does not restart
        // it. Leaving it rewinds to the start and draws that frame.
        if (fTitleHover != 0 && !playing) {
            fTitle->Play(1);
        } else if (fTitleHover == 0 && playing) {
            fTitle->Stop();
            fTitle->GoToStart();
            fTitle->Task(Milliseconds(0));
        }
    }
    if (fButtonMovie == nullptr) return;
    if (fButtonHover == 0 && fButtonMovie->IsPlaying()) {
        // The callback goes before the stop, so the end of a stretch the pointer has left cannot
        // trigger another redraw.
        fButtonMovie->ClearDoneCallback();
        fButtonMovie->Stop();
        fButtonMovie->SetTime(MenuTime(fButtonMovie, kIdleFrame));
        fButtonMovie->Task(Milliseconds(0));
        if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
            screen->RootElement().InvalidateRect(kButtonColumn);
        }
    } else if (fButtonHover != 0 && started) {
        fButtonMovie->Play(1);
    }
}

void MainMenuScreen::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnRoll(event, queue);
    const auto* const roll = dynamic_cast<const RollEvent*>(&event);
    // Entering the menu counts as a move, so a button already under the pointer lights up without
    // waiting for the next move.
    if (roll != nullptr && roll->GetEnterFlag() != 0) OnMouseMove(event, queue);
}

void MainMenuScreen::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    fButtonHover = 0;
    // The menu is busy before the hit test; a click that meets no button releases it again.
    fBusy = 1;
    const auto* const pointer = dynamic_cast<const PointerEvent*>(&event);
    const int32_t button = pointer != nullptr ? ButtonAt(pointer->GetPoint()) : -1;
    if (button < 0) {
        fBusy = 0;
        return;
    }
    ShowFrameAt(kButtons[button].fHighlight);
    const MainMenuServices& services = CurrentMainMenuServices();
    if (services.fPlaySequence) {
        services.fPlaySequence(kClickSequenceAsset);
    } else {
        PlayInterfaceSequence(kClickSequenceAsset);
    }
    RunButton(button, queue);
}

void MainMenuScreen::RunButton(int32_t index, EventQueue& queue)
{
    const MainMenuServices& services = CurrentMainMenuServices();
    const bool shift = services.fShiftHeld && services.fShiftHeld();
    switch (index) {
        case kNewGameButton:
            NewGame(queue);
            break;
        case kLoadGameButton:
            LoadGame(queue);
            break;
        case kSaveGameButton:
            // With shift held the save goes ahead without the save screen's layout. Either way the
            // menu is released afterwards, as it may stay on the screen.
            if (shift || TitleHasLayout(kSaveScreenLayout)) LeaveGame(LeaveKind::kSave, queue, shift);
            fBusy = 0;
            break;
        case kResumeButton:
            ResumeGame(queue);
            break;
        case kOptionsButton:
            if (services.fPushPreferences) services.fPushPreferences(kOptionsPushMode);
            if (!OpenLayout(kOptionsLayout, queue)) fBusy = 0;
            break;
        case kSecondLayoutButton:
            if (!OpenLayout(kSecondLayout, queue)) fBusy = 0;
            break;
        case kQuitButton:
            LeaveGame(LeaveKind::kQuit, queue, false);
            break;
        default:
            break;
    }
}

void MainMenuScreen::NewGame(EventQueue& queue)
{
    // The open flag is read before it is set below. A game already open goes through LeaveGame,
    // otherwise the default game starts directly.
    if (IsGameOpen()) {
        LeaveGame(LeaveKind::kNewGame, queue, false);
    } else {
        StartDefaultGame(queue);
        SyncMenuLayers();
    }
    SetResumeAvailable(0);
    SetGameOpen(1);
    SetGameStarted(1);
}

void MainMenuScreen::LoadGame(EventQueue& queue)
{
    const MainMenuServices& services = CurrentMainMenuServices();
    SetResumeAvailable(0);
    if (services.fShiftHeld && services.fShiftHeld()) {
        if (!services.fLoadFromPrompt || !services.fLoadFromPrompt(queue)) fBusy = 0;
    } else if (!TitleHasLayout(kLoadScreenLayout)) {
        fBusy = 0;
        return;
    } else if (services.fOpenLoadScreen) {
        services.fOpenLoadScreen(queue);
    }
    SyncMenuLayers();
}

void MainMenuScreen::ResumeGame(EventQueue& queue)
{
    const MainMenuServices& services = CurrentMainMenuServices();
    // There are three ways on: a suspended game is resumed in place, a resumable game not yet
    // started begins as the default game, and with nothing to resume the last saved game is
    // loaded.
    if (IsResumeAvailable()) {
        if (IsGameStarted()) {
            // The hide is posted ahead of the detach, so the menu is still attached when it is
            // hidden.
            queue.PostShowState(0, this);
            queue.PostDetach(this);
            if (RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects) {
                SuspendRuntimeObjects(*table, 0, queue);
            }
        } else {
            SetGameStarted(1);
            StartDefaultGame(queue);
        }
    } else {
        // Continue the last game the preferences name.
        const SafeString name = services.fPreviousGameName ? services.fPreviousGameName() : SafeString();
        if (name.IsEmpty()) {
            StartDefaultGame(queue);
        } else {
            Path path{String(name)};
            const String extension = services.fSavedGameExtension ? services.fSavedGameExtension() : String();
            // The extension is appended, not exchanged: if it were .sav, a name game.bak would
            // become game.bak.sav. A name whose extension differs only in case is kept.
            if (path.Extension().CompareNoCase(extension) != 0) path = Path(String(name) + extension);
            // A saved game that has since gone from the disk leads to the default game rather than
            // a failed load.
            if (FileExists(path)) {
                SetCurrentGameAndRequestLoad(path, queue);
                SetGameOpen(1);
                SetGameStarted(1);
            } else {
                StartDefaultGame(queue);
            }
        }
    }
    SetGameOpen(1);
    if (services.fApplyPreferences) services.fApplyPreferences();
    SyncMenuLayers();
}

// A layout the title lacks would leave nothing on the screen once the menu
// is gone: the menu stays, and the log says why nothing opened.
bool MainMenuScreen::TitleHasLayout(int32_t layoutId)
{
    const MainMenuServices& services = CurrentMainMenuServices();
    const bool present = services.fHasLayout ? services.fHasLayout(layoutId)
                                             : !FindContent<KVIFaceLayout>(layoutId).IsNull();
    if (!present) {
        std::fprintf(stderr, "kestro: the main menu's interface layout %d is not in the title; the menu stays\n",
                     static_cast<int>(layoutId));
    }
    return present;
}

bool MainMenuScreen::OpenLayout(int32_t layoutId, EventQueue& queue)
{
    // The layout is checked before anything is posted, so false means the queue is untouched and
    // the menu remains; the caller then clears the busy flag.
    if (!TitleHasLayout(layoutId)) return false;
    if (RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects) {
        if (RuntimeObject* const menu = table->FirstOfKind25()) {
            queue.PostShowState(0, menu);
            queue.PostDetach(menu);
        }
    }
    auto* const runner = new ActionRunner();
    runner->SetInterfaceAction(layoutId, 0);
    // The attach is queued after the menu's hide and detach, so the layout opens once the menu has
    // gone.
    queue.PostAttach(runner);
    return true;
}

// Each intro time is converted with the scale of its own element, so times of different elements
// should not be compared as raw units.
ScaledTime MainMenuScreen::LeftIntroEnd() const { return MenuTime(fLeftPicture, kLeftIntroEnd); }
ScaledTime MainMenuScreen::CentreIntroStart() const { return MenuTime(fCentrePicture, 0); }
ScaledTime MainMenuScreen::CentreIntroEnd() const { return MenuTime(fCentrePicture, kCentreIntroEnd); }
ScaledTime MainMenuScreen::ButtonIntroStart() const { return MenuTime(fButtonMovie, 0); }
ScaledTime MainMenuScreen::ButtonIntroEnd() const { return MenuTime(fButtonMovie, kButtonIntroEnd); }
