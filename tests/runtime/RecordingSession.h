#pragma once

// A game session for tests that records what leaving a game asks of it and
// answers as its members say: the new-game template's copy is U:\Kestro.gam,
// the open store U:\Temp.gam, questions are answered fAnswer and the save
// prompt fDialogName.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/GameControl.h"

namespace runtime_fixtures {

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
    void CaptureGameState(EventQueue&) override { fCalls.push_back("capture"); }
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

    Path fDefaultPath{String("U:\\Kestro.gam")};
    Path fStatePath{String("U:\\Temp.gam")};
    char fPreference = 'A';
    bool fAutoRewind = false;
    bool fUnsaved = false;
    bool fAnswer = true;
    SafeString fDialogName;
    std::vector<uint32_t> fAsked;
    std::vector<std::string> fCalls;
};

}  // namespace runtime_fixtures
