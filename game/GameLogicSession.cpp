// The game logic's services to the running application's session.
#include "game/GameLogicSession.h"

#include "app/Application.h"
#include "gadgets/AddressView.h"
#include "gadgets/BookViewer.h"
#include "gadgets/MediaSearchScreen.h"
#include "gadgets/NotePad.h"
#include "gadgets/TextEntryForm.h"
#include "game/BombCountdown.h"
#include "game/GameStateCapture.h"
#include "game/SaveLoadScreen.h"
#include "game/PlayerPreferences.h"
#include "game/SavedGameFiles.h"
#include "game/SavedGames.h"
#include "game/ShootoutSequence.h"
#include "runtime/InterfaceItemOperations.h"

bool GameLogicSession::CaptureGameState(EventQueue& queue)
{
    GameStateHolder* const holder = fApplication.GameStateHolder();
    // Having no holder counts as success, since there is nothing to capture. False therefore means
    // just one thing: the snapshot was tried and failed.
    return holder == nullptr || SnapshotGameState(*holder, queue);
}

GameLogicSession::GameLogicSession(Application& application) : ApplicationSession(application)
{
    // Runs once per session, after the base class is built, which ties the one-shot run to the
    // session's lifetime.
    BeginOneShotRun();
}

void GameLogicSession::SaveGameToFile(const String& name, EventQueue& queue) { ::SaveGameToFile(name, queue); }

void GameLogicSession::OpenSaveScreen(EventQueue& queue, LeaveKind kind) {
    TheSaveLoadScreen().OpenSaveScreen(queue, static_cast<int32_t>(kind));
}

void GameLogicSession::OpenLoadScreen(EventQueue& queue) { TheSaveLoadScreen().OpenLoadScreen(queue); }

bool GameLogicSession::LoadGameFile(const Path& path, EventQueue& queue) {
    // Only kStarted answers true; every other outcome is folded into false, so the caller can't
    // tell the reasons apart.
    return ::LoadGameFile(path, queue) == LoadOutcome::kStarted;
}

void GameLogicSession::PlaySavedSequence(EventQueue&) { PlayInterfaceSequence(kSavedSequence); }

void GameLogicSession::LayoutClosed(int32_t layoutId)
{
    // Ties each screen's state to its layout, however the layout came to be closed. Other layout
    // ids release nothing.
    if (layoutId == BookViewer::kBookLayout) BookViewer::Close();
    if (layoutId == kAddressLayout || layoutId == kTerminalAddressLayout) AddressView::ReleaseAll();
}

void GameLogicSession::InterfaceItemActivated(int32_t itemId, EventQueue& queue)
{
    TheSaveLoadScreen().ItemActivated(itemId, queue);
}

void GameLogicSession::ResetForNextGame() { ResetShootout(); }

// Releases the screens' statics whether or not their layouts were closed first. The book and the
// address view may already have been released by LayoutClosed, so both calls have to bear being
// repeated.
void GameLogicSession::ReleaseStoredStatics()
{
    BookViewer::Close();
    // The search terminals' fonts go with the host's font service; their
    // texts and the record shown last stay for the run.
    TextEntryForm::Release();
    MediaSearchScreen::Release();
    NotePad::Release();
    AddressView::ReleaseAll();
    AddressView::ReleaseFont();
    ReleaseShootout();
    ReleaseBombCountdown();
}

void GameLogicSession::RemoveLeftoverFiles() { RemoveLeftoverSaveCopies(); }

SafeString GameLogicSession::PreviousGameName()
{
    // The cast gives null both when the application has no settings and when they are of another
    // type; either way there is no previous game to name.
    const auto* const preferences = dynamic_cast<const PlayerPreferences*>(fApplication.Settings());
    if (preferences == nullptr) return SafeString();
    const SafeString name = preferences->PreviousGameSaveName();
    // Stops before the path is built, so that an empty slot name isn't turned into a path.
    if (name.IsEmpty()) return SafeString();
    // A name that cannot be a file of the data folder names no saved game.
    return SafeString(SlotSavedGamePath(StandardText(name)).c_str());
}
