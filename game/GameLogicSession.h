#pragma once

// The running application's session with the game logic's services: what
// leaving a game asks of the game layer (capturing the game state, saving
// into a file, loading one after its check, the game's own save and load
// screens, the sequence that follows a save, and the scripted sequences'
// state between games), the closing of the game's screens with their
// layouts and the release of what the game's statics hold, on top of what
// the application answers itself.

#include "app/ApplicationSession.h"
#include "gadgets/GadgetScreenServices.h"

class GameLogicSession : public ApplicationSession {
public:
    // The interface sequence played after every save of a leave.
    static constexpr int32_t kSavedSequence = 89487;
    // The two layouts whose closing releases the address book.
    static constexpr int32_t kAddressLayout = 15171;
    static constexpr int32_t kTerminalAddressLayout = 32817;

    // The session lives for one run of the program, which it begins.
    explicit GameLogicSession(Application& application);

    bool CaptureGameState(EventQueue& queue) override;
    void SaveGameToFile(const String& name, EventQueue& queue) override;
    void OpenSaveScreen(EventQueue& queue, LeaveKind kind) override;
    void OpenLoadScreen(EventQueue& queue) override;
    bool LoadGameFile(const Path& path, EventQueue& queue) override;
    void PlaySavedSequence(EventQueue& queue) override;
    void LayoutClosed(int32_t layoutId) override;
    void InterfaceItemActivated(int32_t itemId, EventQueue& queue) override;
    void ResetForNextGame() override;
    void ReleaseStoredStatics() override;
    // The slot named last, in the user's data folder with the saved-game
    // extension.
    SafeString PreviousGameName() override;
    void RemoveLeftoverFiles() override;

private:
    // The gadget screens serve the icons and the inventory while the game
    // logic runs.
    GadgetScreenServices fGadgets;
};
