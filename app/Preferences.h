#pragma once

#include <cstdint>

#include "core/SoundVolume.h"

// What start-up, shut-down and the game loop ask of the player's preferences:
// the display choices, whether the intro is skipped, the action scenes'
// difficulty, whether views change through transitions and live
// environments play, handing them to the script and saving them when they
// changed.
class Preferences {
public:
    // The change mode after the script was handed changed preferences.
    static constexpr int32_t kChanged = 5;
    static constexpr uint8_t kDefaultGreyLevel = 50;

    virtual ~Preferences() = default;
    // 'A' ask when the screen is not 640 by 480, 'Y' always switch, 'N' never.
    virtual char AutoSetResolution() const = 0;
    // 'A' ask when the screen has 32 bits, 'H' switch to 32, 'L' to 16, 'N' never.
    virtual char AutoSetDepth() const = 0;
    virtual bool SkipIntro() const = 0;
    // "Subliminal Messages": short texts flash on the game screen now and then.
    virtual bool SubliminalMessagesOn() const { return false; }
    // The grey of the flashed texts' red, green and blue.
    virtual uint8_t GreyLevel() const { return kDefaultGreyLevel; }
    // How large action scenes' hotspots are: 'E' easy, 'H' hard, any other
    // value normal.
    virtual char ActionSceneDifficulty() const = 0;
    // Both on unless a player's preferences say otherwise.
    virtual bool TransitionsOn() const { return true; }
    virtual bool LiveEnvironmentsOn() const { return true; }
    // "Rollover Text": a caption under the item the pointer rests on.
    virtual bool RolloverText() const { return false; }
    // The hint preference: the login screen then offers the player's name.
    virtual bool HintsOn() const { return false; }
    // How long a flashed text stays, twice over, in milliseconds.
    virtual uint32_t FlashTime() const { return 10; }
    // "3D Sound": positioned sounds fade with their distance and are heard
    // on their side.
    virtual bool ThreeDSoundOn() const { return true; }
    // The effect, music and dialog volumes.
    virtual SoundVolume EffectVolume() const { return SoundVolume(SoundVolume::kMax); }
    virtual SoundVolume MusicVolume() const { return SoundVolume(SoundVolume::kMax); }
    virtual SoundVolume DialogVolume() const { return SoundVolume(SoundVolume::kMax); }
    // "Flashlight Beam": 'M', 'W' or 'S', how large the flashlight's and the
    // binoculars' pictures show.
    virtual char FlashlightBeam() const { return 'M'; }
    // "Flashlight Brightness": 'M', 'B' or 'D'.
    virtual char FlashlightBrightness() const { return 'M'; }
    // "Skip Clips": a double click on a movie ends it.
    virtual bool SkipClips() const { return true; }
    // "Closed Captioning": the captions of sounds and movies show.
    virtual bool ClosedCaptioning() const { return false; }
    // "Inventory": 'V' the inventory items stay in view, 'H' they show only
    // while the inventory is open.
    virtual char InventoryMode() const { return 'H'; }
    // "Save Game On Exit": 'A' ask, 'N' never, 'Y' always; 0 when missing.
    virtual char SaveGameOnExit() const = 0;
    // "Auto Rewind": ending a game offers to go back to the last save.
    virtual bool AutoRewind() const = 0;
    // Runs the title's start-up action that gives the script the preferences.
    virtual void PushToScript(int32_t mode) = 0;
    virtual int32_t ChangeMode() const = 0;
    virtual void SavePreferences() = 0;
};

// The preferences of a player who chose nothing: the display is left as it
// is, the intro plays, and nothing is ever changed or saved.
class DefaultPreferences : public Preferences {
public:
    char AutoSetResolution() const override { return 'N'; }
    char AutoSetDepth() const override { return 'N'; }
    bool SkipIntro() const override { return false; }
    char ActionSceneDifficulty() const override { return 'N'; }
    char SaveGameOnExit() const override { return 'A'; }
    bool AutoRewind() const override { return false; }
    void PushToScript(int32_t) override {}
    int32_t ChangeMode() const override { return 0; }
    void SavePreferences() override {}
};
