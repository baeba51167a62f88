// The options screen's callouts over the player's preferences: one table
// says which preference each script variable holds and how it is stored, and
// the binding, toggles and cycles walk it.

#include "runtime/PreferenceCallouts.h"

#include <cstring>
#include <utility>

#include "app/Application.h"
#include "app/Preferences.h"
#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVVariable.h"
#include "core/Milliseconds.h"
#include "media/AssetPlaying.h"
#include "media/DisplayElement.h"
#include "runtime/ActionRunner.h"
#include "runtime/GameConfiguration.h"
#include "runtime/RuntimeContext.h"

namespace {

// How a preference is stored in its variable: a boolean, a character or an
// integer volume.
enum class PreferenceKind { kFlag, kCode, kVolume };

struct PreferenceSlot {
    PreferenceKind kind;
    bool (Preferences::*flag)() const = nullptr;
    void (Preferences::*setFlag)(bool) = nullptr;
    char (Preferences::*code)() const = nullptr;
    void (Preferences::*setCode)(char) = nullptr;
    SoundVolume (Preferences::*volume)() const = nullptr;
    void (Preferences::*setVolume)(SoundVolume) = nullptr;
};

constexpr PreferenceSlot Flag(bool (Preferences::*get)() const, void (Preferences::*set)(bool)) {
    return PreferenceSlot{PreferenceKind::kFlag, get, set};
}

constexpr PreferenceSlot Code(char (Preferences::*get)() const, void (Preferences::*set)(char)) {
    return PreferenceSlot{PreferenceKind::kCode, nullptr, nullptr, get, set};
}

constexpr PreferenceSlot Volume(SoundVolume (Preferences::*get)() const, void (Preferences::*set)(SoundVolume)) {
    return PreferenceSlot{PreferenceKind::kVolume, nullptr, nullptr, nullptr, nullptr, get, set};
}

using P = Preferences;

// The preferences in the argument order of PreferenceVariables.
constexpr std::array<PreferenceSlot, kPreferenceVariableCount> kPreferenceSlots = {
    Flag(&P::ThreeDSound, &P::SetThreeDSound),
    Flag(&P::Veyrance, &P::SetVeyrance),
    Flag(&P::AutoRewind, &P::SetAutoRewind),
    Flag(&P::ClosedCaptioning, &P::SetClosedCaptioning),
    Flag(&P::RolloverText, &P::SetRolloverText),
    Code(&P::SaveGameOnExit, &P::SetSaveGameOnExit),
    Flag(&P::SkipClips, &P::SetSkipClips),
    Flag(&P::SkipIntro, &P::SetSkipIntro),
    Flag(&P::SmoothText, &P::SetSmoothText),
    Flag(&P::SubliminalMessages, &P::SetSubliminalMessages),
    Flag(&P::Transitions, &P::SetTransitions),
    Flag(&P::Translucency, &P::SetTranslucency),
    Code(&P::ActionSceneDifficulty, &P::SetActionSceneDifficulty),
    Code(&P::AutoSetDepth, &P::SetAutoSetDepth),
    Code(&P::FlashlightBeam, &P::SetFlashlightBeam),
    Code(&P::FlashlightBrightness, &P::SetFlashlightBrightness),
    Code(&P::Inventory, &P::SetInventory),
    Volume(&P::DialogVolume, &P::SetDialogVolume),
    Volume(&P::EffectVolume, &P::SetEffectVolume),
    Volume(&P::GameVolume, &P::SetGameVolume),
    Volume(&P::MusicVolume, &P::SetMusicVolume),
    Code(&P::AutoSetResolution, &P::SetAutoSetResolution),
    Flag(&P::HighQualityVideo, &P::SetHighQualityVideo),
    Flag(&P::LiveEnvironments, &P::SetLiveEnvironments),
};

constexpr size_t kVeyranceSlot = 1;
constexpr size_t kDialogVolumeSlot = 17;
// The language whose players hear dialog at full volume from the first run.
constexpr int32_t kFullDialogLanguage = Application::kItalian;

Preferences* CurrentPreferences() { return CurrentRuntimeContext().fPreferences; }

void ToggleFlag(const PreferenceSlot& slot, KVVariable& variable) {
    Preferences* const preferences = CurrentPreferences();
    if (preferences == nullptr) return;
    PlayOptionsClickSound();
    const bool on = !(preferences->*slot.flag)();
    (preferences->*slot.setFlag)(on);
    variable.SetBoolean((preferences->*slot.flag)() ? 1 : 0);
}

void CycleCode(const PreferenceSlot& slot, const char* cycle, KVVariable& variable) {
    Preferences* const preferences = CurrentPreferences();
    if (preferences == nullptr) return;
    PlayOptionsClickSound();
    const size_t count = std::strlen(cycle);
    const char current = (preferences->*slot.code)();
    size_t index = 0;
    while (index < count && cycle[index] != current) ++index;
    (preferences->*slot.setCode)(cycle[(index + 1) % count]);
    variable.SetCharacter(static_cast<int8_t>((preferences->*slot.code)()));
}

void StepVolume(const PreferenceSlot& slot, int32_t row, KVVariable& variable, int32_t position,
                EventQueue& queue) {
    Preferences* const preferences = CurrentPreferences();
    if (preferences == nullptr) return;
    PlayOptionsClickSound();
    const SoundVolume volume = TheVolumeSliders().Step(row, position, queue);
    (preferences->*slot.setVolume)(volume);
    variable.SetInteger(volume.Level());
}

std::unique_ptr<DisplayElement>& ClickSoundSlot() {
    static std::unique_ptr<DisplayElement> sound;
    return sound;
}

}  // namespace

VolumeSliders::VolumeSliders(ShowItem show) : fShow(std::move(show)) {
    if (!fShow) fShow = [](int32_t itemId, bool shown, EventQueue& queue) { PostInterfaceItemEnable(itemId, shown, queue); };
}

int32_t VolumeSliders::ItemId(int32_t row, int32_t level) {
    static constexpr int32_t kItems[kRowCount][kLevelCount] = {
        {60190, 60192, 60196, 60198, 60200, 60202, 60204, 60206, 60208, 60210},
        {60212, 60214, 60216, 60218, 60220, 60222, 60224, 60226, 60228, 60230},
        {60232, 60234, 60236, 60238, 60240, 60242, 60244, 60246, 60248, 60250},
        {60252, 60254, 60256, 60258, 60260, 60262, 60264, 60266, 60268, 60270},
    };
    if (row < 0 || row >= kRowCount || level < 0 || level >= kLevelCount) return 0;
    return kItems[row][level];
}

int32_t VolumeSliders::Level(int32_t row) const {
    return row >= 0 && row < kRowCount ? fLevels[static_cast<size_t>(row)] : 0;
}

void VolumeSliders::MoveTo(int32_t row, int32_t level, EventQueue& queue) {
    fShow(ItemId(row, Level(row)), false, queue);
    fLevels[static_cast<size_t>(row)] = level;
    fShow(ItemId(row, level), true, queue);
}

SoundVolume VolumeSliders::Step(int32_t row, int32_t position, EventQueue& queue) {
    if (row < 0 || row >= kRowCount) return SoundVolume();
    const int32_t level = Level(row);
    if (position == kStepDown) {
        if (level > 0) MoveTo(row, level - 1, queue);
    } else if (position == kStepUp) {
        if (level < kLevelCount - 1) MoveTo(row, level + 1, queue);
    } else if (position > kStepDown && position < kStepUp) {
        MoveTo(row, position - 1, queue);
    }
    return SoundVolume(Level(row) * LevelStep());
}

void VolumeSliders::ShowVolume(int32_t row, SoundVolume volume, EventQueue& queue) {
    if (row < 0 || row >= kRowCount) return;
    fLevels[static_cast<size_t>(row)] = volume.Level() / LevelStep();
    fShow(ItemId(row, Level(row)), true, queue);
}

VolumeSliders& TheVolumeSliders() {
    static VolumeSliders sliders;
    return sliders;
}

void TakePreferencesFromVariables(Preferences& preferences, const PreferenceVariables& variables, int32_t language) {
    for (size_t i = 0; i < kPreferenceSlots.size(); ++i) {
        const KVVariable* const variable = variables[i];
        if (variable == nullptr) continue;
        const PreferenceSlot& slot = kPreferenceSlots[i];
        switch (slot.kind) {
            case PreferenceKind::kFlag:
                (preferences.*slot.setFlag)(variable->GetBoolean() != 0);
                break;
            case PreferenceKind::kCode:
                (preferences.*slot.setCode)(static_cast<char>(variable->GetCharacter()));
                break;
            case PreferenceKind::kVolume:
                (preferences.*slot.setVolume)(SoundVolume(variable->GetInteger()));
                break;
        }
    }
    if (language == kFullDialogLanguage) {
        (preferences.*kPreferenceSlots[kDialogVolumeSlot].setVolume)(SoundVolume(SoundVolume::kMax));
    }
}

void WritePreferencesToVariables(const Preferences& preferences, const PreferenceVariables& variables) {
    for (size_t i = 0; i < kPreferenceSlots.size(); ++i) {
        KVVariable* const variable = variables[i];
        if (variable == nullptr) continue;
        const PreferenceSlot& slot = kPreferenceSlots[i];
        switch (slot.kind) {
            case PreferenceKind::kFlag:
                variable->SetBoolean((preferences.*slot.flag)() ? 1 : 0);
                break;
            case PreferenceKind::kCode:
                variable->SetCharacter(static_cast<int8_t>((preferences.*slot.code)()));
                break;
            case PreferenceKind::kVolume:
                variable->SetInteger((preferences.*slot.volume)().Level());
                break;
        }
    }
}

void BindPreferences(const PreferenceVariables& variables) {
    Preferences* const preferences = CurrentPreferences();
    if (preferences == nullptr) return;
    preferences->BindVariable(variables[kVeyranceSlot]);
    const int32_t mode = preferences->PushMode();
    if (mode == Preferences::kAtStartUp) {
        if (preferences->ProductKeyExists()) {
            preferences->ReadPreferences();
            return;
        }
        const Application* const application = TheApplication();
        const int32_t language = application != nullptr ? application->GetLanguage() : Application::kOtherLanguage;
        TakePreferencesFromVariables(*preferences, variables, language);
        preferences->SetInstallLevel('M');
        GameConfigurationTexts texts;
        if (application != nullptr) texts = LoadGameConfigurationTexts(application->Strings());
        GameConfigurationDialog(*preferences, language, texts);
        preferences->SavePreferences();
    } else if (mode == Preferences::kChanged) {
        WritePreferencesToVariables(*preferences, variables);
    }
}

void Pref3DSound(KVVariable& variable) { ToggleFlag(kPreferenceSlots[0], variable); }
void PrefVeyrance(KVVariable& variable) { ToggleFlag(kPreferenceSlots[1], variable); }
void PrefAutoRewind(KVVariable& variable) { ToggleFlag(kPreferenceSlots[2], variable); }
void PrefClosedCap(KVVariable& variable) { ToggleFlag(kPreferenceSlots[3], variable); }
void PrefRollover(KVVariable& variable) { ToggleFlag(kPreferenceSlots[4], variable); }
void PrefSaveOnExit(KVVariable& variable) { CycleCode(kPreferenceSlots[5], "AYN", variable); }
void PrefSkipVideo(KVVariable& variable) { ToggleFlag(kPreferenceSlots[6], variable); }
void PrefSkipIntro(KVVariable& variable) { ToggleFlag(kPreferenceSlots[7], variable); }
void PrefSmoothText(KVVariable& variable) { ToggleFlag(kPreferenceSlots[8], variable); }
void PrefSubliminal(KVVariable& variable) { ToggleFlag(kPreferenceSlots[9], variable); }
void PrefTransition(KVVariable& variable) { ToggleFlag(kPreferenceSlots[10], variable); }
void PrefTranslucnt(KVVariable& variable) { ToggleFlag(kPreferenceSlots[11], variable); }
void PrefActionDiff(KVVariable& variable) { CycleCode(kPreferenceSlots[12], "SHE", variable); }
void PrefAutoDepth(KVVariable& variable) { CycleCode(kPreferenceSlots[13], "NALH", variable); }
void PrefFlashBeam(KVVariable& variable) { CycleCode(kPreferenceSlots[14], "MWS", variable); }
void PrefFlashBrght(KVVariable& variable) { CycleCode(kPreferenceSlots[15], "MBD", variable); }
void PrefInventory(KVVariable& variable) { CycleCode(kPreferenceSlots[16], "HV", variable); }
void PrefAutoRes(KVVariable& variable) { CycleCode(kPreferenceSlots[21], "AYN", variable); }
void PrefHighVideo(KVVariable& variable) { ToggleFlag(kPreferenceSlots[22], variable); }
void PrefLiveEnviro(KVVariable& variable) { ToggleFlag(kPreferenceSlots[23], variable); }

void PrefDialogVol(KVVariable& variable, int32_t position, EventQueue& queue) {
    StepVolume(kPreferenceSlots[17], VolumeSliders::kDialogRow, variable, position, queue);
}

void PrefEffectVol(KVVariable& variable, int32_t position, EventQueue& queue) {
    StepVolume(kPreferenceSlots[18], VolumeSliders::kEffectRow, variable, position, queue);
}

void PrefVolume(KVVariable& variable, int32_t position, EventQueue& queue) {
    StepVolume(kPreferenceSlots[19], VolumeSliders::kGameRow, variable, position, queue);
}

void PrefMusicVol(KVVariable& variable, int32_t position, EventQueue& queue) {
    StepVolume(kPreferenceSlots[20], VolumeSliders::kMusicRow, variable, position, queue);
}

void PrefDefaults(int32_t code) {
    Preferences* const preferences = CurrentPreferences();
    if (preferences == nullptr) return;
    const char preset = static_cast<char>(code);
    if (preset != 'P' && preset != 'Q') return;
    PlayOptionsClickSound();
    if (preset == 'P') {
        ApplyLowPreset(*preferences);
    } else {
        const Application* const application = TheApplication();
        ApplyHighPreset(*preferences, application != nullptr ? application->GetLanguage() : Application::kOtherLanguage);
    }
    preferences->PushToScript(Preferences::kChanged);
}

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
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(kOptionsClickAssetId);
    if (asset.IsNull()) return;
    // The builder plays what it opens: the sound waits stopped for its first
    // click.
    const ScaledTime extent(1000, 0);
    std::unique_ptr<DisplayElement> sound(
        context.fAssetPlayers->BuildMovie(*asset.Get(), extent, extent, nullptr, nullptr));
    if (sound != nullptr) sound->Stop();
    SetOptionsClickSound(std::move(sound));
}

DisplayElement* OptionsClickSound() { return ClickSoundSlot().get(); }

void SetOptionsClickSound(std::unique_ptr<DisplayElement> element) { ClickSoundSlot() = std::move(element); }

void PlayOptionsClickSound() {
    DisplayElement* const sound = OptionsClickSound();
    if (sound == nullptr) return;
    sound->Stop();
    sound->GoToStart();
    sound->Play(1);
}

void ReleaseOptionsClickSound() {
    std::unique_ptr<DisplayElement>& sound = ClickSoundSlot();
    if (sound != nullptr) sound->Stop();
    sound.reset();
}
