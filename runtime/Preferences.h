#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/ObjectRef.h"
#include "core/SoundVolume.h"

class KVVariable;

// What the game asks of the player's preferences: one getter and one setter
// per stored preference, named after its stored value ("Volume Dialog" is
// `DialogVolume`, "3D Sound" is `ThreeDSound`), reading and saving them all,
// handing them to the script, and the script variable of the hint feature.
// (1) Flags answer true or false; codes answer one character, 0 when never
//     set; volumes answer a SoundVolume, and their setters clamp to 0..100.
// (2) The older questions (`TransitionsOn`, `HintsOn`, `InventoryMode`,
//     `ChangeMode`...) answer from the preference of the same meaning unless a
//     derived class answers them itself.
class Preferences {
public:
    // The push modes: at start-up, after the preferences changed as a whole,
    // and before any push.
    static constexpr int32_t kAtStartUp = 0;
    static constexpr int32_t kChanged = 5;
    static constexpr int32_t kNotPushed = 6;
    static constexpr uint8_t kDefaultGreyLevel = 50;

    virtual ~Preferences() = default;

    // "Volume Dialog", "Volume Music", "Volume Effect", "Volume Game".
    virtual SoundVolume DialogVolume() const = 0;
    virtual void SetDialogVolume(SoundVolume volume) = 0;
    virtual SoundVolume MusicVolume() const = 0;
    virtual void SetMusicVolume(SoundVolume volume) = 0;
    virtual SoundVolume EffectVolume() const = 0;
    virtual void SetEffectVolume(SoundVolume volume) = 0;
    virtual SoundVolume GameVolume() const = 0;
    virtual void SetGameVolume(SoundVolume volume) = 0;

    // "3D Sound": positioned sounds fade with their distance and are heard
    // on their side.
    virtual bool ThreeDSound() const = 0;
    virtual void SetThreeDSound(bool on) = 0;
    // "Auto Set Depth": 'N' keep, 'A' ask when the screen has 32 bits, 'L'
    // switch to 16, 'H' to 32.
    virtual char AutoSetDepth() const = 0;
    virtual void SetAutoSetDepth(char code) = 0;
    // "Auto Set Resolution": 'A' ask when the screen is not 640 by 480, 'Y'
    // always switch, 'N' never.
    virtual char AutoSetResolution() const = 0;
    virtual void SetAutoSetResolution(char code) = 0;
    // "Rollover Text": a caption under the item the pointer rests on.
    virtual bool RolloverText() const = 0;
    virtual void SetRolloverText(bool on) = 0;
    // "Inventory": 'V' the inventory items stay in view, 'H' they show only
    // while the inventory is open.
    virtual char Inventory() const = 0;
    virtual void SetInventory(char code) = 0;
    // "Closed Captioning": the captions of sounds and movies show.
    virtual bool ClosedCaptioning() const = 0;
    virtual void SetClosedCaptioning(bool on) = 0;
    // "Subliminal Messages": short texts flash on the game screen now and then.
    virtual bool SubliminalMessages() const = 0;
    virtual void SetSubliminalMessages(bool on) = 0;
    virtual bool Transitions() const = 0;
    virtual void SetTransitions(bool on) = 0;
    virtual bool Translucency() const = 0;
    virtual void SetTranslucency(bool on) = 0;
    virtual bool SmoothText() const = 0;
    virtual void SetSmoothText(bool on) = 0;
    // "Flashlight Brightness": 'B' brightest, 'M' between, 'D' dimmest.
    virtual char FlashlightBrightness() const = 0;
    virtual void SetFlashlightBrightness(char code) = 0;
    // "Flashlight Beam": 'W' full, 'M' medium, 'S' smallest.
    virtual char FlashlightBeam() const = 0;
    virtual void SetFlashlightBeam(char code) = 0;
    // "Veyrance": the hint feature.
    virtual bool Veyrance() const = 0;
    virtual void SetVeyrance(bool on) = 0;
    // "ActionSceneDifficulty": how large action scenes' hotspots are: 'E'
    // easy, 'H' hard, any other value standard.
    virtual char ActionSceneDifficulty() const = 0;
    virtual void SetActionSceneDifficulty(char code) = 0;
    // "Auto Rewind": ending a game offers to go back to the last save.
    virtual bool AutoRewind() const = 0;
    virtual void SetAutoRewind(bool on) = 0;
    // "Save Game On Exit": 'A' ask, 'N' never, 'Y' always.
    virtual char SaveGameOnExit() const = 0;
    virtual void SetSaveGameOnExit(char code) = 0;
    virtual bool SkipIntro() const = 0;
    virtual void SetSkipIntro(bool on) = 0;
    // "Skip Clips": a double click on a movie ends it.
    virtual bool SkipClips() const = 0;
    virtual void SetSkipClips(bool on) = 0;
    virtual bool HighQualityVideo() const = 0;
    virtual void SetHighQualityVideo(bool on) = 0;
    virtual bool LiveEnvironments() const = 0;
    virtual void SetLiveEnvironments(bool on) = 0;
    // "Install Level": 'M' replaces an unset level when read.
    virtual char InstallLevel() const = 0;
    virtual void SetInstallLevel(char code) = 0;

    // The grey of the flashed texts' red, green and blue.
    virtual uint8_t GreyLevel() const { return kDefaultGreyLevel; }
    // How long a flashed text stays, twice over, in milliseconds.
    virtual uint32_t FlashTime() const { return 10; }

    // True when the preferences were ever saved: a first run has none.
    virtual bool ProductKeyExists() const = 0;
    // Loads every stored preference; a missing value reads as 0.
    virtual bool ReadPreferences() = 0;
    // Writes every preference, as one set of changes of the settings; false
    // when they could not be kept.
    virtual bool SavePreferences() = 0;
    // Records the mode and runs the title's start-up action that gives the
    // script the preferences.
    virtual void PushToScript(int32_t mode) = 0;
    // The mode of the last push, kNotPushed before any.
    virtual int32_t PushMode() const = 0;

    // Holds a counted reference to the hint feature's script variable,
    // releasing the one held before; null holds none.
    virtual void BindVariable(KVVariable* variable) = 0;
    virtual KVVariable* BoundVariable() const = 0;
    // Sets the bound variable, when there is one, to on as a boolean.
    virtual void UpdateBoundVariable(bool on) = 0;

    // The older questions, answered from the preferences above.
    virtual bool SubliminalMessagesOn() const { return SubliminalMessages(); }
    virtual bool TransitionsOn() const { return Transitions(); }
    virtual bool LiveEnvironmentsOn() const { return LiveEnvironments(); }
    // The hint preference: the login screen then offers the player's name.
    virtual bool HintsOn() const { return Veyrance(); }
    virtual bool ThreeDSoundOn() const { return ThreeDSound(); }
    virtual char InventoryMode() const { return Inventory(); }
    virtual int32_t ChangeMode() const { return PushMode(); }
};

// One stored preference: its stored name, how it is kept and its accessors
// (only those of its kind are set).
struct PreferenceField {
    enum class Kind { kFlag, kCode, kVolume };

    const char* name;
    Kind kind;
    bool (Preferences::*flag)() const = nullptr;
    void (Preferences::*setFlag)(bool) = nullptr;
    char (Preferences::*code)() const = nullptr;
    void (Preferences::*setCode)(char) = nullptr;
    SoundVolume (Preferences::*volume)() const = nullptr;
    void (Preferences::*setVolume)(SoundVolume) = nullptr;

    // The stored number: a flag 0 or 1, a code its character widened with
    // sign, a volume its level.
    int32_t StoredValue(const Preferences& preferences) const;
    // From a stored number: a flag is set by any nonzero value, a code takes
    // the low 8 bits, a volume is clamped to 0..100.
    void SetFromStored(Preferences& preferences, int32_t value) const;
};

// The stored preferences in the order they are read and saved: the four
// volumes, the 20 flags and codes, "Install Level" last.
std::span<const PreferenceField> PreferenceFields();
// The field of a stored name; null for a name that is none.
const PreferenceField* FindPreferenceField(std::string_view name);
