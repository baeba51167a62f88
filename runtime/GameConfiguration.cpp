// The Best Quality and Best Performance presets and the first run's question
// between them.

#include "runtime/GameConfiguration.h"

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/CoreEnvironment.h"
#include "core/MessageBox.h"
#include "core/ResourceModule.h"
#include "host/Dialogs.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "screens/MessageNumbers.h"

namespace {

// The language whose players hear dialog at full volume with the high preset.
constexpr int32_t kFullDialogPresetLanguage = kItalian;

}  // namespace

// Resolution, rollover text and the dialog, effect and game volumes are left out here, so they
// outlast a change from the high preset to this one. In a language other than Italian, music drops
// from 40 to 0 while dialog and effects stay at 80 and game volume at 70.
void ApplyLowPreset(Preferences& preferences) {
    preferences.SetThreeDSound(false);
    preferences.SetAutoSetDepth('L');
    preferences.SetFlashlightBeam('S');
    preferences.SetClosedCaptioning(false);
    preferences.SetSubliminalMessages(false);
    preferences.SetTransitions(false);
    preferences.SetTranslucency(false);
    preferences.SetSmoothText(false);
    preferences.SetHighQualityVideo(false);
    preferences.SetLiveEnvironments(false);
    preferences.SetMusicVolume(SoundVolume(0));
}

// Closed captioning is the one preference the low preset sets and this one does not: once the low
// preset has turned it off, choosing high does not bring it back.
void ApplyHighPreset(Preferences& preferences, int32_t language) {
    preferences.SetThreeDSound(true);
    preferences.SetAutoSetDepth('H');
    preferences.SetAutoSetResolution('Y');
    preferences.SetFlashlightBeam('W');
    preferences.SetSubliminalMessages(true);
    preferences.SetTransitions(true);
    preferences.SetTranslucency(true);
    preferences.SetSmoothText(true);
    preferences.SetRolloverText(true);
    preferences.SetHighQualityVideo(true);
    preferences.SetLiveEnvironments(true);
    preferences.SetDialogVolume(SoundVolume(language == kFullDialogPresetLanguage ? 100 : 80));
    preferences.SetEffectVolume(SoundVolume(80));
    preferences.SetMusicVolume(SoundVolume(40));
    preferences.SetGameVolume(SoundVolume(70));
}

GameConfigurationTexts LoadGameConfigurationTexts(const ResourceModule& strings) {
    GameConfigurationTexts texts;
    texts.caption = strings.LoadText(kConfigurationCaptionMessage);
    texts.explanation = strings.LoadText(kConfigurationMessage);
    texts.high = strings.LoadText(kBestQualityMessage);
    texts.low = strings.LoadText(kBestPerformanceMessage);
    return texts;
}

bool GameConfigurationDialogProc(int32_t control, Preferences& preferences, int32_t language) {
    if (control == kHighPresetButton) {
        ApplyHighPreset(preferences, language);
        return true;
    }
    if (control == kLowPresetButton) {
        ApplyLowPreset(preferences);
        return true;
    }
    return false;
}

bool GameConfigurationDialog(Preferences& preferences, int32_t language, const GameConfigurationTexts& texts) {
    kestro::host::Dialogs& dialogs = GetCoreEnvironment().Dialogs();
    // The position in this list is the only link between a button and its control: index 0 must be
    // the high preset here and in kControls, so change the order of both together.
    const std::vector<std::string> buttons = {texts.high.Text(), texts.low.Text()};
    static constexpr int32_t kControls[] = {kHighPresetButton, kLowPresetButton};
    for (;;) {
        const std::optional<size_t> chosen =
            dialogs.ShowChoice(texts.caption.Text(), texts.explanation.Text(), buttons);
        // Closing the question without a button (Escape) is a command of no
        // preset button: it stays open.
        const int32_t control = chosen.has_value() && *chosen < std::size(kControls) ? kControls[*chosen] : IDCANCEL;
        // The button is handled before the request to end the program is looked at, so a choice
        // made counts even when the program is also closing.
        if (GameConfigurationDialogProc(control, preferences, language)) return true;
        // Both conditions are needed. Escape alone gives no choice and no close request, so the
        // loop shows the question again; a close request gives up with the preferences untouched.
        if (!chosen.has_value() && dialogs.CloseRequested()) return false;
    }
}
