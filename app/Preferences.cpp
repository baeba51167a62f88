// The preferences the application keeps until the game's own record takes
// over: their values in memory and their stored form in the settings.

#include "app/Preferences.h"

#include <string>

#include "app/Application.h"
#include "content/KVVariable.h"

namespace {

// The language whose players see closed captions; any other turns them off
// when the preferences are read.
constexpr int32_t kCaptionedLanguage = 1;

// Going through signed char gives the same number whether plain char is signed or not: 'M' becomes
// 77, and a byte of 0xFF becomes -1, not 255.
int32_t StoredCode(char code) { return static_cast<int32_t>(static_cast<signed char>(code)); }
// Only the low byte counts, so every number StoredCode makes comes back as the same character: 77
// gives 'M', and -1 gives the byte 0xFF again. A larger number such as 333 (256 + 77) also reads
// as 'M'.
char CodeOfStored(int32_t value) { return static_cast<char>(value & 0xFF); }

}  // namespace

DefaultPreferences::DefaultPreferences() : fSettings(String(""), String(kPublisher)) {}

DefaultPreferences::~DefaultPreferences() = default;

bool DefaultPreferences::ProductKeyExists() const { return fSettings.ProductKeyExists(); }

// Replaces the values in memory with the stored ones, then adjusts two of them; these adjustments
// must follow the reads, or the stored values would overwrite them.
bool DefaultPreferences::ReadPreferences() {
    const String section(kSection);
    // Any number but 0 counts as on, while SavePreferences writes only 1 or 0: a stored 5 reads as
    // on and is saved as 1.
    const auto flag = [&](const char* name) { return fSettings.ReadNumber(section, String(name)) != 0; };
    const auto code = [&](const char* name) { return CodeOfStored(fSettings.ReadNumber(section, String(name))); };
    const auto volume = [&](const char* name) { return SoundVolume(fSettings.ReadNumber(section, String(name))); };
    fDialogVolume = volume("Volume Dialog");
    fMusicVolume = volume("Volume Music");
    fEffectVolume = volume("Volume Effect");
    fGameVolume = volume("Volume Game");
    f3DSound = flag("3D Sound");
    fAutoSetDepth = code("Auto Set Depth");
    fAutoSetResolution = code("Auto Set Resolution");
    fRolloverText = flag("Rollover Text");
    fInventory = code("Inventory");
    fClosedCaptioning = flag("Closed Captioning");
    fSubliminalMessages = flag("Subliminal Messages");
    fTransitions = flag("Transitions");
    fTranslucency = flag("Translucency");
    fSmoothText = flag("Smooth Text");
    fFlashlightBrightness = code("Flashlight Brightness");
    fFlashlightBeam = code("Flashlight Beam");
    fVeyrance = flag("Veyrance");
    fActionSceneDifficulty = code("ActionSceneDifficulty");
    fAutoRewind = flag("Auto Rewind");
    fSaveGameOnExit = code("Save Game On Exit");
    fSkipIntro = flag("Skip Intro");
    fSkipClips = flag("Skip Clips");
    fHighQualityVideo = flag("High Quality Video");
    fLiveEnvironments = flag("Live Environments");
    fInstallLevel = code("Install Level");
    // A code of 0 is no usable level, so 'M' takes its place, and the next save stores it as 77.
    if (fInstallLevel == 0) fInstallLevel = 'M';
    const auto* application = dynamic_cast<const Application*>(GetApplication());
    // Without an Application to ask, the stored choice stands. Only the value in memory is cleared
    // here, but a later SavePreferences writes it as 0.
    if (application != nullptr && application->GetLanguage() != kCaptionedLanguage) fClosedCaptioning = false;
    return true;
}

// Each entry name and its conversion must match those in ReadPreferences: a name changed on one
// side only would no longer bring the saved value back.
bool DefaultPreferences::SavePreferences() {
    const String section(kSection);
    const auto number = [&](const char* name, int32_t value) { fSettings.WriteNumber(section, String(name), value); };
    number("Volume Dialog", fDialogVolume.Level());
    number("Volume Music", fMusicVolume.Level());
    number("Volume Effect", fEffectVolume.Level());
    number("Volume Game", fGameVolume.Level());
    number("3D Sound", f3DSound ? 1 : 0);
    number("Auto Set Depth", StoredCode(fAutoSetDepth));
    number("Auto Set Resolution", StoredCode(fAutoSetResolution));
    number("Rollover Text", fRolloverText ? 1 : 0);
    number("Inventory", StoredCode(fInventory));
    number("Closed Captioning", fClosedCaptioning ? 1 : 0);
    number("Subliminal Messages", fSubliminalMessages ? 1 : 0);
    number("Transitions", fTransitions ? 1 : 0);
    number("Translucency", fTranslucency ? 1 : 0);
    number("Smooth Text", fSmoothText ? 1 : 0);
    number("Flashlight Brightness", StoredCode(fFlashlightBrightness));
    number("Flashlight Beam", StoredCode(fFlashlightBeam));
    number("Veyrance", fVeyrance ? 1 : 0);
    number("ActionSceneDifficulty", StoredCode(fActionSceneDifficulty));
    number("Auto Rewind", fAutoRewind ? 1 : 0);
    number("Save Game On Exit", StoredCode(fSaveGameOnExit));
    number("Skip Intro", fSkipIntro ? 1 : 0);
    number("Skip Clips", fSkipClips ? 1 : 0);
    number("High Quality Video", fHighQualityVideo ? 1 : 0);
    number("Live Environments", fLiveEnvironments ? 1 : 0);
    number("Install Level", StoredCode(fInstallLevel));
    return true;
}

// Replaces the earlier binding; null ends it, as shut-down does before the stores close so that no
// stored object is still held here.
void DefaultPreferences::BindVariable(KVVariable* variable) { fBoundVariable = ObjectRef<KVVariable>(variable); }

KVVariable* DefaultPreferences::BoundVariable() const { return fBoundVariable.Get(); }

// Passes the state on to the bound variable as 1 or 0 and leaves the preference fields as they
// are. With nothing bound it does nothing, so a call after unbinding is harmless.
void DefaultPreferences::UpdateBoundVariable(bool on) {
    if (fBoundVariable.Get() != nullptr) fBoundVariable.Get()->SetBoolean(on ? 1 : 0);
}
