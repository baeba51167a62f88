// The volumes and the captioning preference applied to the running game.
#include "runtime/PreferenceEffects.h"

#include "app/Preferences.h"
#include "content/AssetFormat.h"
#include "media/DisplayElement.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/ClipObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/ScreenManager.h"

void ApplyVolumes(const Preferences& preferences) {
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    for (RuntimeObject* object : table->Snapshot(kMediaObjectKind)) {
        auto* const clip = dynamic_cast<ClipObject*>(object);
        if (clip == nullptr || clip->Element() == nullptr) continue;
        switch (clip->Format()) {
        case AssetFormat::kQuickTimeAudio: clip->Element()->SetVolume(preferences.EffectVolume()); break;
        case AssetFormat::kQuickTimeDialog:
        case AssetFormat::kQuickTimeMovie: clip->Element()->SetVolume(preferences.DialogVolume()); break;
        case AssetFormat::kQuickTimeMusic: clip->Element()->SetVolume(preferences.MusicVolume()); break;
        default: break;
        }
    }
    for (RuntimeObject* object : table->Snapshot(kAssetPlayerKind)) {
        if (auto* const player = dynamic_cast<AssetPlayerObject*>(object)) player->UpdatePositionalSound(0);
    }
}

void ApplyClosedCaptions(const Preferences& preferences, EventQueue& queue) {
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager)
        screen->ApplyCaptionSetting(preferences.ClosedCaptioning(), queue);
}

void ApplyPreferences(const Preferences& preferences, EventQueue& queue) {
    ApplyVolumes(preferences);
    ApplyClosedCaptions(preferences, queue);
}
