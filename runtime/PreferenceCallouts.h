#pragma once

// The options screen's callouts: the 24 preferences bound to script
// variables, single preferences toggled and cycled, the two presets, the four
// volume sliders and the options click sound. Each acts on the installed
// runtime context's preferences and does nothing without them.
// (1) A slider stands at a level 0..9 that shows as one interface item; level
//     n is the volume n * 11, so the loudest a slider gives is 99.
// (2) Every option callout and every preset restarts the click sound first,
//     when the options screen made one.
// (3) A variable is written only when its value or type changes, so that an
//     unchanged variable is not marked changed.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/SoundVolume.h"

class DisplayElement;
class EventQueue;
class KVVariable;
class Preferences;

// The script variables of "RegPreferences", in its argument order: 3D Sound,
// Veyrance, Auto Rewind, Closed Captioning, Rollover Text, Save Game On Exit,
// Skip Clips, Skip Intro, Smooth Text, Subliminal Messages, Transitions,
// Translucency, ActionSceneDifficulty, Auto Set Depth, Flashlight Beam,
// Flashlight Brightness, Inventory, Volume Dialog, Volume Effect, Volume Game,
// Volume Music, Auto Set Resolution, High Quality Video, Live Environments.
// A null entry is left alone.
inline constexpr size_t kPreferenceVariableCount = 24;
using PreferenceVariables = std::array<KVVariable*, kPreferenceVariableCount>;

// The four sliders of the audio screen and the items that show their levels.
class VolumeSliders {
public:
    enum Row : int32_t { kDialogRow = 0, kMusicRow = 1, kEffectRow = 2, kGameRow = 3 };
    static constexpr int32_t kRowCount = 4;
    static constexpr int32_t kLevelCount = 10;
    // The step position that lowers a level and the one that raises it; 1 to
    // 10 put the slider at level position - 1.
    static constexpr int32_t kStepDown = 0;
    static constexpr int32_t kStepUp = 11;

    // Shows (true) or hides an interface item by its id.
    using ShowItem = std::function<void(int32_t itemId, bool shown, EventQueue& queue)>;

    // Items go through PostInterfaceItemEnable unless show is given.
    explicit VolumeSliders(ShowItem show = {});

    // The volume step of a level, 100 / 9.
    static int32_t LevelStep() { return SoundVolume::kMax / (kLevelCount - 1); }
    static int32_t ItemId(int32_t row, int32_t level);
    int32_t Level(int32_t row) const;
    // Steps the row's slider and answers its volume; a position outside 0..11
    // leaves the level as it is.
    SoundVolume Step(int32_t row, int32_t position, EventQueue& queue);
    // Puts the row at the level of volume and shows that level's item.
    void ShowVolume(int32_t row, SoundVolume volume, EventQueue& queue);

private:
    void MoveTo(int32_t row, int32_t level, EventQueue& queue);

    ShowItem fShow;
    std::array<int32_t, kRowCount> fLevels{};
};

// The program's sliders.
VolumeSliders& TheVolumeSliders();

// "RegPreferences": binds the hint variable and brings the preferences and
// the variables into step by the preferences' push mode (see the source).
void BindPreferences(const PreferenceVariables& variables);
// The first run: the preferences take the variables' values; the dialog
// volume is full in language 4.
void TakePreferencesFromVariables(Preferences& preferences, const PreferenceVariables& variables,
                                  int32_t language);
// Writes every preference into its variable.
void WritePreferencesToVariables(const Preferences& preferences, const PreferenceVariables& variables);

// The toggles: each flips its flag and writes it into the variable.
void Pref3DSound(KVVariable& variable);
void PrefVeyrance(KVVariable& variable);
void PrefAutoRewind(KVVariable& variable);
void PrefClosedCap(KVVariable& variable);
void PrefRollover(KVVariable& variable);
void PrefSkipVideo(KVVariable& variable);
void PrefSkipIntro(KVVariable& variable);
void PrefSmoothText(KVVariable& variable);
void PrefSubliminal(KVVariable& variable);
void PrefTransition(KVVariable& variable);
void PrefTranslucnt(KVVariable& variable);
void PrefHighVideo(KVVariable& variable);
void PrefLiveEnviro(KVVariable& variable);

// The cycles: each moves its code to the next of its cycle (a code in no
// cycle to the cycle's second) and writes it into the variable.
void PrefSaveOnExit(KVVariable& variable);  // A, Y, N
void PrefActionDiff(KVVariable& variable);  // S, H, E
void PrefAutoDepth(KVVariable& variable);   // N, A, L, H
void PrefFlashBeam(KVVariable& variable);   // M, W, S
void PrefFlashBrght(KVVariable& variable);  // M, B, D
void PrefInventory(KVVariable& variable);   // H, V
void PrefAutoRes(KVVariable& variable);     // A, Y, N

// The volumes: each steps its slider by position and writes the volume into
// the variable.
void PrefDialogVol(KVVariable& variable, int32_t position, EventQueue& queue);
void PrefMusicVol(KVVariable& variable, int32_t position, EventQueue& queue);
void PrefEffectVol(KVVariable& variable, int32_t position, EventQueue& queue);
void PrefVolume(KVVariable& variable, int32_t position, EventQueue& queue);

// 'P' applies the low preset, 'Q' the high one, and either pushes the
// preferences to the script as changed; any other code does nothing.
void PrefDefaults(int32_t code);
// "AudioInit": each slider shows the level of its stored volume.
void AudioInit(EventQueue& queue);
// "PrefInit": makes the options click sound from asset 67518.
void PrefInit();

// The options click sound: the asset it plays, the element while the options
// screen is open, giving it one, playing it and letting it go.
inline constexpr int32_t kOptionsClickAssetId = 67518;
DisplayElement* OptionsClickSound();
void SetOptionsClickSound(std::unique_ptr<DisplayElement> element);
void PlayOptionsClickSound();
// Stops and deletes the click sound.
void ReleaseOptionsClickSound();
