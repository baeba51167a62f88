/*
 * Holds the player's preferences as plain values, so a getter never reaches the stored settings
 * and a setter changes memory only. Values start at the defaults below, ReadPreferences replaces
 * them from the settings section, and SavePreferences writes them back; a change not followed by a
 * save is lost with the object. Both walk the same PreferenceFields table, which ties each stored
 * name to its value. The variable bound for Veyrance is kept in the shared table of registered
 * variables and not in this object.
 */
#pragma once

#include "platform/Settings.h"
#include "runtime/Preferences.h"

// The preferences the application keeps until the game's own record takes
// over: values in memory, read from and saved to the settings section
// "Preferences" of the preferences' publisher, and a push that only records
// its mode. A player who chose nothing leaves the display as it is, plays the
// intro, hears everything at full volume and sees transitions and live
// environments.
class DefaultPreferences : public Preferences {
public:
    // Both names form the place where the values are stored, so changing either one makes settings
    // saved earlier unreachable.
    static constexpr const char* kPublisher = "Peldorine";
    static constexpr const char* kSection = "Preferences";

    DefaultPreferences();
    ~DefaultPreferences() override;

    SoundVolume DialogVolume() const override { return fDialogVolume; }
    void SetDialogVolume(SoundVolume volume) override { fDialogVolume = volume; }
    SoundVolume MusicVolume() const override { return fMusicVolume; }
    void SetMusicVolume(SoundVolume volume) override { fMusicVolume = volume; }
    SoundVolume EffectVolume() const override { return fEffectVolume; }
    void SetEffectVolume(SoundVolume volume) override { fEffectVolume = volume; }
    SoundVolume GameVolume() const override { return fGameVolume; }
    void SetGameVolume(SoundVolume volume) override { fGameVolume = volume; }
    bool ThreeDSound() const override { return f3DSound; }
    void SetThreeDSound(bool on) override { f3DSound = on; }
    char AutoSetDepth() const override { return fAutoSetDepth; }
    void SetAutoSetDepth(char code) override { fAutoSetDepth = code; }
    char AutoSetResolution() const override { return fAutoSetResolution; }
    void SetAutoSetResolution(char code) override { fAutoSetResolution = code; }
    bool RolloverText() const override { return fRolloverText; }
    void SetRolloverText(bool on) override { fRolloverText = on; }
    char Inventory() const override { return fInventory; }
    void SetInventory(char code) override { fInventory = code; }
    bool ClosedCaptioning() const override { return fClosedCaptioning; }
    void SetClosedCaptioning(bool on) override { fClosedCaptioning = on; }
    bool SubliminalMessages() const override { return fSubliminalMessages; }
    void SetSubliminalMessages(bool on) override { fSubliminalMessages = on; }
    bool Transitions() const override { return fTransitions; }
    void SetTransitions(bool on) override { fTransitions = on; }
    bool Translucency() const override { return fTranslucency; }
    void SetTranslucency(bool on) override { fTranslucency = on; }
    // ConfigureMovieElement applies this to a movie's text tracks only when closed captions are
    // on.
    bool SmoothText() const override { return fSmoothText; }
    void SetSmoothText(bool on) override { fSmoothText = on; }
    char FlashlightBrightness() const override { return fFlashlightBrightness; }
    void SetFlashlightBrightness(char code) override { fFlashlightBrightness = code; }
    char FlashlightBeam() const override { return fFlashlightBeam; }
    void SetFlashlightBeam(char code) override { fFlashlightBeam = code; }
    bool Veyrance() const override { return fVeyrance; }
    // Changes the stored preference alone; the bound variable follows only through
    // UpdateBoundVariable.
    void SetVeyrance(bool on) override { fVeyrance = on; }
    char ActionSceneDifficulty() const override { return fActionSceneDifficulty; }
    void SetActionSceneDifficulty(char code) override { fActionSceneDifficulty = code; }
    bool AutoRewind() const override { return fAutoRewind; }
    void SetAutoRewind(bool on) override { fAutoRewind = on; }
    char SaveGameOnExit() const override { return fSaveGameOnExit; }
    void SetSaveGameOnExit(char code) override { fSaveGameOnExit = code; }
    bool SkipIntro() const override { return fSkipIntro; }
    void SetSkipIntro(bool on) override { fSkipIntro = on; }
    bool SkipClips() const override { return fSkipClips; }
    void SetSkipClips(bool on) override { fSkipClips = on; }
    // ConfigureMovieElement passes this on only when the root depth is 16.
    bool HighQualityVideo() const override { return fHighQualityVideo; }
    void SetHighQualityVideo(bool on) override { fHighQualityVideo = on; }
    bool LiveEnvironments() const override { return fLiveEnvironments; }
    void SetLiveEnvironments(bool on) override { fLiveEnvironments = on; }
    char InstallLevel() const override { return fInstallLevel; }
    void SetInstallLevel(char code) override { fInstallLevel = code; }

    bool ProductKeyExists() const override;
    // Must run before the stored values count. Two are adjusted after reading: an install level of
    // 0 becomes 'M', and captions are turned off when the application's language is not 1. The
    // result is true in each case, so it does not tell whether anything was stored.
    bool ReadPreferences() override;
    // Writes each field of the table inside one SettingsChanges, whose End gives the result.
    // Captions that reading turned off for the language are saved as off.
    bool SavePreferences() override;
    void PushToScript(int32_t mode) override { fPushMode = mode; }
    int32_t PushMode() const override { return fPushMode; }
    // The pointer goes into a slot of the shared table, so all objects of this class see the same
    // bound variable.
    void BindVariable(KVVariable* variable) override;
    KVVariable* BoundVariable() const override;
    // Sets the bound variable to 1 or 0 and does nothing when none is bound. The preference itself
    // is not changed.
    void UpdateBoundVariable(bool on) override;

private:
    Settings fSettings;
    // Stays at kNotPushed until the first PushToScript, which lets PushMode show that no push has
    // happened.
    int32_t fPushMode = kNotPushed;
    // The four volumes are independent. Movie elements take theirs from the dialog, music or
    // effect volume according to format.
    SoundVolume fDialogVolume{SoundVolume::kMax};
    SoundVolume fMusicVolume{SoundVolume::kMax};
    SoundVolume fEffectVolume{SoundVolume::kMax};
    SoundVolume fGameVolume{SoundVolume::kMax};
    bool f3DSound = true;
    char fAutoSetDepth = 'N';
    char fAutoSetResolution = 'N';
    bool fRolloverText = false;
    char fInventory = 'H';
    // Starting at off agrees with what reading does for a language without captions.
    bool fClosedCaptioning = false;
    bool fSubliminalMessages = false;
    bool fTransitions = true;
    bool fTranslucency = true;
    bool fSmoothText = true;
    char fFlashlightBrightness = 'M';
    char fFlashlightBeam = 'W';
    bool fVeyrance = false;
    char fActionSceneDifficulty = 'N';
    bool fAutoRewind = false;
    // A letter code and not a switch, passed on unchanged by ApplicationSession to the code that
    // leaves a game.
    char fSaveGameOnExit = 'A';
    bool fSkipIntro = false;
    bool fSkipClips = true;
    bool fHighQualityVideo = true;
    bool fLiveEnvironments = true;
    // The same letter that ReadPreferences puts in for a stored 0; the two should be changed
    // together.
    char fInstallLevel = 'M';
};
