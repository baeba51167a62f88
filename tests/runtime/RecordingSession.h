#pragma once

// A recording stand-in for the running game and its game logic as leaving a
// game sees it, for the tests of the game control, the main menu and the
// saved-game prompts: questions are answered fAnswer and the save prompt
// fDialogName.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/GameControl.h"

namespace game_control_fixtures {

inline const Path kTemplateCopy(String("U:\\Kestro.gam"));
inline const Path kWorkingCopy(String("U:\\Temp.gam"));
inline const Path kOwnSave(String("U:\\Mine.k"));

class RecordingSession : public GameSession {
public:
    Path SavedStatePath() override { return fStatePath; }
    Path DefaultGamePath() override { return fDefaultPath; }
    char SaveOnExitPreference() override { return fPreference; }
    bool AutoRewind() override { return fAutoRewind; }
    bool HasUnsavedChanges() override { return fUnsaved; }
    bool Ask(uint32_t message) override {
        fAsked.push_back(message);
        return fAnswer;
    }
    void Tell(uint32_t message) override { fTold.push_back(message); }
    int32_t DisplayDepth() override { return fDepth; }
    bool CaptureGameState(EventQueue&) override {
        fCalls.push_back("capture");
        return fCaptureWorks;
    }
    void SaveGameToFile(const String& name, EventQueue&) override {
        fCalls.push_back(std::string("save ") + name.Text());
    }
    void OpenSaveScreen(EventQueue&, LeaveKind kind) override {
        fCalls.push_back("save screen " + std::to_string(static_cast<int>(kind)));
    }
    SafeString AskSaveFileName() override {
        fCalls.push_back("save dialog");
        return fDialogName;
    }
    void PlaySavedSequence(EventQueue&) override { fCalls.push_back("sequence"); }
    void SyncLayers() override { fCalls.push_back("sync"); }
    void StopView() override { fCalls.push_back("stop view"); }

    Path fDefaultPath = kTemplateCopy;
    Path fStatePath = kWorkingCopy;
    char fPreference = 'A';
    bool fAutoRewind = false;
    bool fUnsaved = false;
    bool fAnswer = true;
    bool fCaptureWorks = true;
    SafeString fDialogName;
    int32_t fDepth = 32;
    std::vector<uint32_t> fAsked;
    std::vector<uint32_t> fTold;
    std::vector<std::string> fCalls;
};

}  // namespace game_control_fixtures
