#pragma once

// What leaving a game asks of the running application: its files, the
// player's preferences, its questions and the state of its stores. The game
// logic's services (capturing the state, saving, the save screen and its
// sequence) do nothing until the game logic provides them; the name to save
// under comes from the saved-game prompt.

#include "runtime/GameControl.h"

class Application;

class ApplicationSession : public GameSession {
public:
    // The one button of advice in the choice box.
    static constexpr int32_t kTellButton = 2;

    explicit ApplicationSession(Application& application) : fApplication(application) {}

    Path SavedStatePath() override;
    Path DefaultGamePath() override;
    char SaveOnExitPreference() override;
    bool AutoRewind() override;
    bool HasUnsavedChanges() override;
    bool Ask(uint32_t message) override;
    void Tell(uint32_t message) override;
    int32_t DisplayDepth() override;
    bool CaptureGameState(EventQueue&) override { return true; }
    void SaveGameToFile(const String&, EventQueue&) override {}
    void OpenSaveScreen(EventQueue&, LeaveKind) override {}
    SafeString AskSaveFileName() override;
    void PlaySavedSequence(EventQueue&) override {}
    void SyncLayers() override;
    void StopView() override;

protected:
    Application& fApplication;
};
