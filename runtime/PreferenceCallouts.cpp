// The options screen's callouts over the player's preferences: one table
// says which preference each script variable holds and how it is stored, and
// the binding, toggles and cycles walk it.

#include "runtime/PreferenceCallouts.h"

#include <cstring>
#include <utility>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVVariable.h"
#include "core/DebugCheck.h"
#include "core/Milliseconds.h"
#include "media/AssetPlaying.h"
#include "media/DisplayElement.h"
#include "runtime/ActionRunner.h"
#include "runtime/GameConfiguration.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"

namespace {

// The stored names of the preferences in the argument order of
// PreferenceVariables.
constexpr std::array<const char*, kPreferenceVariableCount> kArgumentNames = {
    "3D Sound",        "Veyrance",           "Auto Rewind",         "Closed Captioning",   "Rollover Text",
    "Save Game On Exit", "Skip Clips",       "Skip Intro",          "Smooth Text",         "Subliminal Messages",
    "Transitions",     "Translucency",       "ActionSceneDifficulty", "Auto Set Depth",    "Flashlight Beam",
    "Flashlight Brightness", "Inventory",    "Volume Dialog",       "Volume Effect",       "Volume Game",
    "Volume Music",    "Auto Set Resolution", "High Quality Video", "Live Environments",
};

// The position of "Veyrance" in kArgumentNames, counted from 0. BindPreferences picks the variable
// to bind by it, so it has to move along if the order of the names changes.
constexpr size_t kVeyranceArgument = 1;
// The language whose players hear dialog at full volume from the first run.
constexpr int32_t kFullDialogLanguage = kItalian;

// The field of one of our own names; null only through a typing slip here.
const PreferenceField* FieldNamed(const char* name) {
    // The lookup goes by the text of the name, so a caller still has to check for null before it
    // uses the field's member pointers.
    const PreferenceField* const field = FindPreferenceField(name);
    return KESTRO_NEVER(field == nullptr) ? nullptr : field;
}

Preferences* CurrentPreferences() { return CurrentRuntimeContext().fPreferences; }

// A variable that already holds the value, in the same type, is left as it
// is: it is neither retyped nor marked changed.
void StoreValue(KVVariable& variable, uint8_t type, int32_t value) {
    // The value is read through the getter of the wanted type, whatever type the variable has now.
    // That is why the type is compared as well: an integer variable holding 1 that is to store the
    // flag 1 can match in value, yet still has to become a boolean.
    const int32_t held = type == KVVariable::kCharacter ? variable.GetCharacter()
                         : type == KVVariable::kBoolean ? variable.GetBoolean()
                                                        : variable.GetInteger();
    if (variable.GetType() == type && held == value) return;
    switch (type) {
        case KVVariable::kCharacter:
            variable.SetCharacter(static_cast<int8_t>(value));
            break;
        case KVVariable::kBoolean:
            variable.SetBoolean(value);
            break;
        default:
            variable.SetInteger(value);
            break;
    }
}

int32_t CurrentLanguage() {
    return CurrentRuntimeContext().ContentLanguage();
}

// Turns a flag preference over and mirrors it in the script variable. The preference decides, not
// the variable: the new state is the opposite of what the preference holds, even if the variable
// said something else.
void ToggleFlag(const char* name, KVVariable& variable) {
    Preferences* const preferences = CurrentPreferences();
    if (preferences == nullptr) return;
    const PreferenceField* const field = FieldNamed(name);
    if (field == nullptr) return;
    PlayOptionsClickSound();
    (preferences->*field->setFlag)(!(preferences->*field->flag)());
    // The flag is read back after the setter ran, so the variable shows what the preference really
    // holds.
    StoreValue(variable, KVVariable::kBoolean, (preferences->*field->flag)() ? 1 : 0);
}

// Moves a one-letter preference to the next letter of cycle and mirrors it in the variable. The
// cycle must not be empty, since its length is the divisor of the wrap below.
void CycleCode(const char* name, const char* cycle, KVVariable& variable) {
    Preferences* const preferences = CurrentPreferences();
    if (preferences == nullptr) return;
    const PreferenceField* const field = FieldNamed(name);
    if (field == nullptr) return;
    PlayOptionsClickSound();
    const size_t count = std::strlen(cycle);
    const char current = (preferences->*field->code)();
    // The search stops at the current letter, and the remainder wraps the last one to the first:
    // with "AYN", 'Y' is index 1 and gives 'N', while 'N' is index 2 and gives (2 + 1) % 3 = 0,
    // 'A'. A letter that is not in the cycle leaves index at 3, so the next one is (3 + 1) % 3 =
    // 1, 'Y'.
    size_t index = 0;
    while (index < count && cycle[index] != current) ++index;
    (preferences->*field->setCode)(cycle[(index + 1) % count]);
    StoreValue(variable, KVVariable::kCharacter, static_cast<int8_t>((preferences->*field->code)()));
}

// The slider row is the starting point of a volume step, not the preference: Step works from the
// level the row holds, and its result goes to both the preference and the variable. At either end
// of the slider the level stays, but the click is still heard and the same volume is stored again.
void StepVolume(const char* name, int32_t row, KVVariable& variable, int32_t position, EventQueue& queue) {
    Preferences* const preferences = CurrentPreferences();
    const PreferenceField* const field = FieldNamed(name);
    if (preferences == nullptr || field == nullptr) return;
    PlayOptionsClickSound();
    const SoundVolume volume = TheVolumeSliders().Step(row, position, queue);
    (preferences->*field->setVolume)(volume);
    StoreValue(variable, KVVariable::kInteger, volume.Level());
}

// The one holder of the click sound, made at first use and shared by the functions that set, play
// and release it. An element still in it at program exit would be destroyed along with the other
// statics, which ReleaseOptionsClickSound avoids by emptying it earlier.
std::unique_ptr<DisplayElement>& ClickSoundSlot() {
    static std::unique_ptr<DisplayElement> sound;
    return sound;
}

}  // namespace

VolumeSliders::VolumeSliders(ShowItem show) : fShow(std::move(show)) {
    // An empty function is replaced here, so the other methods can call fShow without a check.
    if (!fShow) {
        fShow = [](int32_t itemId, bool shown, EventQueue& queue) { PostInterfaceItemEnable(itemId, shown, queue); };
    }
}

int32_t VolumeSliders::ItemId(int32_t row, int32_t level) {
    // One row for each slider, one column for each level. The ids cannot be worked out by
    // arithmetic: most neighbours are 2 apart, but the first row goes from 60192 to 60196.
    static constexpr int32_t kItems[kRowCount][kLevelCount] = {
        {60190, 60192, 60196, 60198, 60200, 60202, 60204, 60206, 60208, 60210},
        {60212, 60214, 60216, 60218, 60220, 60222, 60224, 60226, 60228, 60230},
        {60232, 60234, 60236, 60238, 60240, 60242, 60244, 60246, 60248, 60250},
        {60252, 60254, 60256, 60258, 60260, 60262, 60264, 60266, 60268, 60270},
    };
    if (row < 0 || row >= kRowCount || level < 0 || level >= kLevelCount) return 0;
    return kItems[row][level];
}

// A row outside the table reads as level 0 instead of reaching past the array.
int32_t VolumeSliders::Level(int32_t row) const {
    return row >= 0 && row < kRowCount ? fLevels[static_cast<size_t>(row)] : 0;
}

// Moves the lit item of a row to another level. The row is used as an index unchecked, so callers
// test it first. The old item has to be switched off before the level is overwritten, because its
// id is found from the level still held. With an unchanged level the item is switched off and on
// again and ends shown.
void VolumeSliders::MoveTo(int32_t row, int32_t level, EventQueue& queue) {
    fShow(ItemId(row, Level(row)), false, queue);
    fLevels[static_cast<size_t>(row)] = level;
    fShow(ItemId(row, level), true, queue);
}

// Takes one press on a slider and gives the volume that results. An unknown row gives a default
// volume and changes nothing.
SoundVolume VolumeSliders::Step(int32_t row, int32_t position, EventQueue& queue) {
    if (row < 0 || row >= kRowCount) return SoundVolume();
    const int32_t level = Level(row);
    if (position == kStepDown) {
        if (level > 0) MoveTo(row, level - 1, queue);
    } else if (position == kStepUp) {
        if (level < kLevelCount - 1) MoveTo(row, level + 1, queue);
    } else if (position > kStepDown && position < kStepUp) {
        // Positions between the two step buttons count from 1 and levels from 0, so position 4
        // picks level 3. A position outside the buttons' range matches no branch, and the row
        // keeps its level.
        MoveTo(row, position - 1, queue);
    }
    // The volume is built from the level, so it is a whole multiple of the level step even if the
    // preference held something in between before.
    return SoundVolume(Level(row) * LevelStep());
}

void VolumeSliders::ShowVolume(int32_t row, SoundVolume volume, EventQueue& queue) {
    if (row < 0 || row >= kRowCount) return;
    // The integer division drops the remainder: a volume between two levels is shown at the lower
    // one, and the next Step counts from there. The preference itself is not rounded by this.
    fLevels[static_cast<size_t>(row)] = volume.Level() / LevelStep();
    fShow(ItemId(row, Level(row)), true, queue);
}

VolumeSliders& TheVolumeSliders() {
    static VolumeSliders sliders;
    return sliders;
}

// Fills the preferences from the script variables, pairing variables and names by position. An
// entry without a variable is skipped, and that preference keeps its value.
void TakePreferencesFromVariables(Preferences& preferences, const PreferenceVariables& variables, int32_t language) {
    for (size_t i = 0; i < kArgumentNames.size(); ++i) {
        const KVVariable* const variable = variables[i];
        const PreferenceField* const field = FieldNamed(kArgumentNames[i]);
        if (variable == nullptr || field == nullptr) continue;
        // Letters are read through the character getter; flags and volumes both come as integers.
        const bool code = field->kind == PreferenceField::Kind::kCode;
        field->SetFromStored(preferences, code ? variable->GetCharacter() : variable->GetInteger());
    }
    // This has to follow the loop, which would otherwise overwrite the full volume with the dialog
    // variable's value.
    if (language == kFullDialogLanguage) preferences.SetDialogVolume(SoundVolume(SoundVolume::kMax));
}

// The way back from TakePreferencesFromVariables, with the same pairing by position. The field's
// kind decides the type the variable gets, and StoreValue leaves those that already agree
// untouched.
void WritePreferencesToVariables(const Preferences& preferences, const PreferenceVariables& variables) {
    for (size_t i = 0; i < kArgumentNames.size(); ++i) {
        KVVariable* const variable = variables[i];
        const PreferenceField* const field = FieldNamed(kArgumentNames[i]);
        if (variable == nullptr || field == nullptr) continue;
        const int32_t value = field->StoredValue(preferences);
        switch (field->kind) {
            case PreferenceField::Kind::kFlag:
                StoreValue(*variable, KVVariable::kBoolean, value);
                break;
            case PreferenceField::Kind::kCode:
                StoreValue(*variable, KVVariable::kCharacter, value);
                break;
            case PreferenceField::Kind::kVolume:
                StoreValue(*variable, KVVariable::kInteger, value);
                break;
        }
    }
}

// What happens depends on the push mode: at start-up the preferences are filled, after a change
// they are written to the variables, and in another mode the binding of the one variable is the
// whole effect.
void BindPreferences(const PreferenceVariables& variables) {
    Preferences* const preferences = CurrentPreferences();
    if (preferences == nullptr) return;
    preferences->BindVariable(variables[kVeyranceArgument]);
    const int32_t mode = preferences->PushMode();
    if (mode == Preferences::kAtStartUp) {
        // With a product key present the stored preferences are read, and neither the variables'
        // values nor the dialog is used. Without one, the script variables supply the starting
        // values that the dialog is then given.
        if (preferences->ProductKeyExists()) {
            preferences->ReadPreferences();
            return;
        }
        TakePreferencesFromVariables(*preferences, variables, CurrentLanguage());
        // Set before the dialog opens, so the dialog gets preferences that already have an install
        // level.
        preferences->SetInstallLevel('M');
        GameConfigurationTexts texts;
        // The string source may be unset; the dialog then gets default-constructed texts.
        if (const RuntimeContext& context = CurrentRuntimeContext(); context.fStrings) {
            texts = LoadGameConfigurationTexts(context.fStrings());
        }
        // Unanswered (the program is ending), nothing is stored, so the
        // next run asks again.
        if (GameConfigurationDialog(*preferences, CurrentLanguage(), texts)) preferences->SavePreferences();
    } else if (mode == Preferences::kChanged) {
        WritePreferencesToVariables(*preferences, variables);
    }
}

// The callouts below differ in the name they look up and, for letters, in the cycle. A name must
// match the field table's spelling exactly: without a field the call returns before the click and
// changes nothing.
void Pref3DSound(KVVariable& variable) { ToggleFlag("3D Sound", variable); }
void PrefVeyrance(KVVariable& variable) { ToggleFlag("Veyrance", variable); }
void PrefAutoRewind(KVVariable& variable) { ToggleFlag("Auto Rewind", variable); }
void PrefClosedCap(KVVariable& variable) { ToggleFlag("Closed Captioning", variable); }
void PrefRollover(KVVariable& variable) { ToggleFlag("Rollover Text", variable); }
void PrefSaveOnExit(KVVariable& variable) { CycleCode("Save Game On Exit", "AYN", variable); }
void PrefSkipVideo(KVVariable& variable) { ToggleFlag("Skip Clips", variable); }
void PrefSkipIntro(KVVariable& variable) { ToggleFlag("Skip Intro", variable); }
void PrefSmoothText(KVVariable& variable) { ToggleFlag("Smooth Text", variable); }
void PrefSubliminal(KVVariable& variable) { ToggleFlag("Subliminal Messages", variable); }
void PrefTransition(KVVariable& variable) { ToggleFlag("Transitions", variable); }
void PrefTranslucnt(KVVariable& variable) { ToggleFlag("Translucency", variable); }
void PrefActionDiff(KVVariable& variable) { CycleCode("ActionSceneDifficulty", "SHE", variable); }
// The order of the letters is the order of the clicks: 'N', 'A', 'L', 'H' and then 'N' again.
void PrefAutoDepth(KVVariable& variable) { CycleCode("Auto Set Depth", "NALH", variable); }
void PrefFlashBeam(KVVariable& variable) { CycleCode("Flashlight Beam", "MWS", variable); }
void PrefFlashBrght(KVVariable& variable) { CycleCode("Flashlight Brightness", "MBD", variable); }
// With two letters the cycle works as a switch: 'H' gives 'V', and 'V' gives 'H'.
void PrefInventory(KVVariable& variable) { CycleCode("Inventory", "HV", variable); }
void PrefAutoRes(KVVariable& variable) { CycleCode("Auto Set Resolution", "AYN", variable); }
void PrefHighVideo(KVVariable& variable) { ToggleFlag("High Quality Video", variable); }
void PrefLiveEnviro(KVVariable& variable) { ToggleFlag("Live Environments", variable); }

// In the four volume callouts the name and the row must belong to the same sound: the name picks
// the preference that is set, the row picks the slider whose level supplies the volume.
void PrefDialogVol(KVVariable& variable, int32_t position, EventQueue& queue) {
    StepVolume("Volume Dialog", VolumeSliders::kDialogRow, variable, position, queue);
}

void PrefEffectVol(KVVariable& variable, int32_t position, EventQueue& queue) {
    StepVolume("Volume Effect", VolumeSliders::kEffectRow, variable, position, queue);
}

void PrefVolume(KVVariable& variable, int32_t position, EventQueue& queue) {
    StepVolume("Volume Game", VolumeSliders::kGameRow, variable, position, queue);
}

void PrefMusicVol(KVVariable& variable, int32_t position, EventQueue& queue) {
    StepVolume("Volume Music", VolumeSliders::kMusicRow, variable, position, queue);
}

void PrefDefaults(int32_t code) {
    Preferences* const preferences = CurrentPreferences();
    if (preferences == nullptr) return;
    const char preset = static_cast<char>(code);
    // Other codes are turned away before the click, so they make no sound and push nothing.
    if (preset != 'P' && preset != 'Q') return;
    PlayOptionsClickSound();
    if (preset == 'P') {
        ApplyLowPreset(*preferences);
    } else {
        ApplyHighPreset(*preferences, CurrentLanguage());
    }
    // The variables are not written here. The push uses kChanged, the mode in which
    // BindPreferences copies the preferences into them.
    preferences->PushToScript(Preferences::kChanged);
}

// Sets the four slider rows from the preferences. This has to come before the first volume step,
// because Step counts from the levels held in the rows and not from the preferences.
void AudioInit(EventQueue& queue) {
    const Preferences* const preferences = CurrentPreferences();
    if (preferences == nullptr) return;
    VolumeSliders& sliders = TheVolumeSliders();
    sliders.ShowVolume(VolumeSliders::kDialogRow, preferences->DialogVolume(), queue);
    sliders.ShowVolume(VolumeSliders::kEffectRow, preferences->EffectVolume(), queue);
    sliders.ShowVolume(VolumeSliders::kMusicRow, preferences->MusicVolume(), queue);
    sliders.ShowVolume(VolumeSliders::kGameRow, preferences->GameVolume(), queue);
}

void PrefInit() {
    const RuntimeContext& context = CurrentRuntimeContext();
    if (context.fAssetPlayers == nullptr) return;
    // The counted reference keeps the asset alive while the movie is built from it.
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(kOptionsClickAssetId);
    if (asset.IsNull()) return;
    // The builder plays what it opens: the sound waits stopped for its first
    // click.
    const ScaledTime extent(1000, 0);
    std::unique_ptr<DisplayElement> sound(
        context.fAssetPlayers->BuildMovie(*asset.Get(), extent, extent, nullptr, nullptr, nullptr, nullptr));
    if (sound != nullptr) sound->Stop();
    // The slot takes ownership and destroys the element it held before. If the build gave nothing,
    // the slot becomes empty and later clicks are silent.
    SetOptionsClickSound(std::move(sound));
}

DisplayElement* OptionsClickSound() { return ClickSoundSlot().get(); }

void SetOptionsClickSound(std::unique_ptr<DisplayElement> element) { ClickSoundSlot() = std::move(element); }

void PlayOptionsClickSound() {
    DisplayElement* const sound = OptionsClickSound();
    if (sound == nullptr) return;
    // Stopping and rewinding first lets a click that comes while the last one still sounds start
    // again from the beginning.
    sound->Stop();
    sound->GoToStart();
    sound->Play(1);
}

void ReleaseOptionsClickSound() {
    std::unique_ptr<DisplayElement>& sound = ClickSoundSlot();
    // The sound is stopped while the element still exists, then destroyed. A second call finds the
    // slot empty and does nothing, and PlayOptionsClickSound returns early from then on until a
    // new sound is set.
    if (sound != nullptr) sound->Stop();
    sound.reset();
}
