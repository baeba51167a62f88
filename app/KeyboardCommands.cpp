// The keyboard commands: plain keys and characters become key events for the
// focused object, except Escape (the main menu) and the arrows (navigation);
// keys pressed with Alt are the shortcuts of the table in HandleShortcut.
// (1) While the live objects are paused, the first key only resumes them.
// (2) Key events go to the pending input, never straight onto the run queue:
//     the next idle turn moves them there in the order they were typed.
// (3) The shortcuts held for debugging act only while Shift and Alt are
//     both held; a shortcut of no listed key does nothing.
// (4) Of the preferences a shortcut toggles, only the hint feature and the
//     captions take effect at once; the others where they are read.
#include "app/Application.h"

#include "content/KVVariable.h"
#include "core/MessageBox.h"
#include "host/VirtualKeys.h"
#include "platform/Keyboard.h"
#include "runtime/ChapterProgress.h"
#include "runtime/GameControl.h"
#include "runtime/HintState.h"
#include "runtime/MenuCornerButton.h"
#include "runtime/PreferenceEffects.h"
#include "runtime/RuntimeObject.h"
#include "runtime/SubliminalMessages.h"
#include "screens/GameMessages.h"
#include "screens/NavObject.h"

namespace {

namespace vk = kestro::host::vk;

// The interface items an Escape presses when no menu corner button can open
// the menu.
constexpr int32_t kEscapeItemIds[] = {50464, 49841};
// The variable whose value the debug counters line shows second.
constexpr int32_t kDebugCounterVariable = 1411;

// Keys that reach the focused object as typed characters instead.
bool KeyComesAsCharacter(int32_t key) {
    switch (key) {
    case vk::kBack:
    case vk::kTab:
    case vk::kReturn:
    case vk::kShift:
    case vk::kCapital:
    case vk::kSpace:
    case vk::kSubtract: return true;
    default: break;
    }
    return (key >= vk::k0 && key <= vk::k0 + 9) || (key >= vk::kA && key <= vk::kA + 25) ||
           (key >= vk::kNumpad0 && key <= vk::kNumpad0 + 9);
}

}  // namespace

bool ShiftAndAltHeld() {
    const Keyboard keyboard;
    return keyboard.ShiftDown() && keyboard.AltDown();
}

void Application::EscapeKey() {
    if (NameEntryFlag() != 0) {
        QueueInput(new KeyPressEvent(0, vk::kEscape));
        return;
    }
    if (fRuntimeObjects->FirstOfKind25() != nullptr) return;
    RuntimeObject* const button = fRuntimeObjects->FirstOfKind26();
    if (button != nullptr && !button->IsSuspended()) {
        OpenMainMenu(button, fEventQueue);
        return;
    }
    for (RuntimeObject* item : fRuntimeObjects->Snapshot(kInterfaceItemKind)) {
        const int32_t id = item->GetObjectId();
        if (id != kEscapeItemIds[0] && id != kEscapeItemIds[1]) continue;
        fEventQueue.PostMouseDown(item->HitArea().value_or(Rect()).Center(), nullptr);
        return;
    }
}

void Application::HandleKey(int32_t key, int32_t character) {
    if (fRuntimeObjects == nullptr) return;
    if (fRuntimeObjects->IsSuspended()) {
        fRuntimeObjects->SetSuspended(0, fEventQueue);
        return;
    }
    if (key == 0) {
        QueueInput(new KeyPressEvent(character, 0));
        return;
    }
    if (KeyComesAsCharacter(key)) return;
    switch (key) {
    case vk::kEscape: EscapeKey(); return;
    case vk::kLeft: NavigateByKey(0, fEventQueue); return;
    case vk::kRight: NavigateByKey(1, fEventQueue); return;
    case vk::kUp:
    case vk::kDown:
        if (NameEntryFlag() != 0) {
            QueueInput(new KeyPressEvent(0, key));
        } else {
            NavigateByKey(key == vk::kUp ? 2 : 3, fEventQueue);
        }
        return;
    default: break;
    }
    if ((key & 0x80) == 0) QueueInput(new KeyPressEvent(0, key));
}

void Application::ShowDebugCounters() {
    const ObjectRef<KVVariable> variable = FindContent<KVVariable>(kDebugCounterVariable);
    if (variable.IsNull()) return;
    String line;
    line.Format("CurrNode = %u; Asta = %d\nLoss = %d; Paranoia = %d; XTrack = %d",
                static_cast<uint32_t>(CurrentNodeValue()), variable->GetInteger(), SublimVarAValue(),
                SublimVarBValue(), SublimVarCValue());
    ShowGameMessage(line, MB_OK);
}

void Application::QuitFromKeyboard() {
    SuspendRuntimeObjects(*fRuntimeObjects, 1, fEventQueue);
    ProcessEventQueue();
    const Rect screen(0, 0, static_cast<int32_t>(kGameWidth), static_cast<int32_t>(kGameHeight));
    fScreenManager->SetViewMode(1);
    fScreenManager->ResetViewStage();
    fScreenManager->RemoveGameLayers();
    fScreenManager->DrawArea(screen, screen, true);
    LeaveGame(LeaveKind::kQuit, fEventQueue, false);
}

void Application::HandleShortcut(int32_t key) {
    if (fRuntimeObjects == nullptr || fScreenManager == nullptr || fPreferences == nullptr) return;
    Preferences& preferences = *fPreferences;
    if (key >= '0' && key <= '9') {
        preferences.SetGameVolume(SoundVolume((key - '0') * (SoundVolume::kMax / 9)));
        ApplyVolumes(preferences);
        return;
    }
    switch (key) {
    case 'A':
        preferences.SetVeyrance(!preferences.Veyrance());
        preferences.UpdateBoundVariable(preferences.Veyrance());
        ApplyVeyranceSetting(fEventQueue);
        return;
    case 'C':
        if (fLanguage != kEnglish) return;
        preferences.SetClosedCaptioning(!preferences.ClosedCaptioning());
        ApplyClosedCaptions(preferences, fEventQueue);
        return;
    case 'M': preferences.SetSubliminalMessages(!preferences.SubliminalMessages()); return;
    case 'R': preferences.SetRolloverText(!preferences.RolloverText()); return;
    case 'T': preferences.SetTransitions(!preferences.Transitions()); return;
    case 'V': preferences.SetHighQualityVideo(!preferences.HighQualityVideo()); return;
    case 'F':
        if (ShiftAndAltHeld()) fScreenManager->ShowFrameTiming(!fScreenManager->IsFrameTimingShown());
        return;
    case 'H':
        if (ShiftAndAltHeld()) fScreenManager->ToggleDebugLayer();
        return;
    case 'I':
        if (ShiftAndAltHeld()) ShowDebugCounters();
        return;
    case 'J':
        if (ShiftAndAltHeld() && fCaptionText) fCaptionText->SetActive(0);
        return;
    case 'P':
        if (fRuntimeObjects->IsSuspended()) {
            fRuntimeObjects->SetSuspended(0, fEventQueue);
        } else if (RuntimeObject* const button = fRuntimeObjects->FirstOfKind26();
                   button != nullptr && !button->IsSuspended()) {
            fRuntimeObjects->SetSuspended(1, fEventQueue);
        }
        return;
    case 'S':
        // The save and load screen, while it shows, takes its keys itself.
        if (NameEntryFlag() == 0) LeaveGame(LeaveKind::kSaveInPlace, fEventQueue, false);
        return;
    case 'X': QuitFromKeyboard(); return;
    default: return;
    }
}
