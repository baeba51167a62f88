#pragma once

// The player's preferences as the game keeps them: the stored preferences of
// DefaultPreferences with the game's first values, the program's path, the
// three saved-game names and the slot named last, and a push that runs the
// title's "RegPreferences" callout so that the script's variables follow.
// (1) Texts are kept to kMaxTextLength characters, read or set.
// (2) A stored "Previous Game" outside 0..2 reads as 0.

#include <array>
#include <cstdint>

#include "app/DefaultPreferences.h"
#include "core/String.h"

class EventQueue;

class PlayerPreferences : public DefaultPreferences {
public:
    static constexpr int32_t kSaveSlotCount = 3;
    static constexpr uint32_t kMaxTextLength = 255;
    static constexpr const char* kPushCallout = "RegPreferences";

    // Everything 0 or empty but 3D Sound, Rollover Text, Veyrance and High
    // Quality Video, which are on, and the program's path.
    PlayerPreferences();
    ~PlayerPreferences() override;

    bool ReadPreferences() override;
    // The 25 preferences, then "Exe Full Path", "Previous Game" and the three
    // "Game Save Name" texts, as one set of changes (one write of the
    // settings); false when they could not be kept.
    bool SavePreferences() override;
    // Only "Previous Game" and the three "Game Save Name" texts: what a save
    // screen changes, as one set of changes.
    bool SaveGameSaveNames() const;
    void PushToScript(int32_t mode) override { PushPreferences(mode); }
    // Records the mode and runs the first "RegPreferences" callout action of
    // the title's triggers with an event queue of its own; false when the
    // title has none.
    bool PushPreferences(int32_t mode);

    SafeString ExeFullPath() const { return fExeFullPath; }
    void SetExeFullPath(const String& path);
    int32_t PreviousGame() const { return fPreviousGame; }
    // The name of slot 0..2; empty for any other index.
    SafeString GameSaveName(int32_t index) const;
    // Names slot 0..2 and makes it the previous game; any other index is
    // ignored.
    void SetGameSaveName(int32_t index, const String& name);
    SafeString PreviousGameSaveName() const { return GameSaveName(fPreviousGame); }

    // The preferences take effect on the running game.
    void Apply(EventQueue& queue) const;

private:
    SafeString fExeFullPath;
    int32_t fPreviousGame = 0;
    std::array<SafeString, kSaveSlotCount> fGameSaveNames;
};
