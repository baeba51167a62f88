// The player's preferences: the game's first values, the texts and the slot
// number stored beside the preferences, and the push through the title's
// "RegPreferences" callout.

#include "game/PlayerPreferences.h"

#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVTitle.h"
#include "content/KVTrigger.h"
#include "game/CalloutTable.h"
#include "platform/ApplicationBase.h"
#include "platform/Settings.h"
#include "runtime/PreferenceEffects.h"
#include "runtime/Triggers.h"
#include "screens/EventQueue.h"

namespace {

// Keeps the player's preferences, the program's path, the save names and the last named slot, and
// moves them to and from the settings store. Reading and saving run the base class first and then
// handle the extra values under their own section. Texts are cut to the length limit on the way
// into the fields, so saving needs no further test. The writes are bracketed by SettingsChanges
// objects whose End gives the result. A push records the mode in the base class and then
// dispatches the title's callout.
constexpr const char* kExeFullPathName = "Exe Full Path";
constexpr const char* kPreviousGameName = "Previous Game";
// Only the front of the name; SlotValueName adds the slot's digit. Changing it would leave names
// already stored unread.
constexpr const char* kGameSaveNamePrefix = "Game Save Name";

SafeString KeptText(const String& text) {
    SafeString kept(text);
    // A text of 300 characters is cut to 255, while one of exactly 255 is kept whole.
    if (kept.Length() > PlayerPreferences::kMaxTextLength) kept.Truncate(PlayerPreferences::kMaxTextLength);
    return kept;
}

String SlotValueName(int32_t index) {
    String name(kGameSaveNamePrefix);
    // The digit follows without a space, so slot 2 gives "Game Save Name2". A single character can
    // only number slots 0 to 9.
    name.AppendChar(static_cast<char>('0' + index));
    return name;
}

// The range test for slot numbers: 0 to 2 pass, -1 and 3 fail. It has to come before the casts to
// size_t, which would turn a negative number into a huge index.
bool IsSlot(int32_t index) { return index >= 0 && index < PlayerPreferences::kSaveSlotCount; }

// The first callout action of the name among the actions of the first
// title's triggers, in their order; null when there is none.
ObjectRef<KVAction> FindTitleCalloutAction(const char* name) {
    ObjectSelection titles = SelectClass(KVTitle::kClassId);
    ObjectRef<CNeoPersist> first(titles.NextObject(), kAdoptRef);
    // The cast gives null for an empty selection as well as for an object of another type, so one
    // test covers both.
    const auto* const title = dynamic_cast<KVTitle*>(first.Get());
    if (title == nullptr) return {};
    ObjectRef<KVTriggerList> triggers = title->GetTriggerList();
    if (triggers.IsNull()) return {};
    ObjectRef<KVAction> found;
    WalkStoredList(triggers->Items(), [&found, name](KVTrigger& trigger) {
        ObjectRef<KVActionList> actions = trigger.GetActionList();
        // Returning true carries the walk on: a trigger without actions is passed over and does
        // not end the search.
        if (actions.IsNull()) return true;
        WalkStoredList(actions->Items(), [&found, name](KVAction& action) {
            if (action.GetActionKind() != KVAction::kCallout || !action.GetFunctionName().Equals(name)) return true;
            // The reference taken here lets the action be returned after the lists walked to reach
            // it have been released.
            found.Assign(&action);
            return false;
        });
        // Stops the outer walk as well once there is a match; otherwise a later trigger with the
        // same callout would replace the first.
        return found.IsNull();
    });
    return found;
}

}  // namespace

// Gives an object that has not yet read the store defined contents. The slot and the save names
// are not set here: they start from their member initialisers.
PlayerPreferences::PlayerPreferences() {
    const SoundVolume silent(0);
    SetDialogVolume(silent);
    SetMusicVolume(silent);
    SetEffectVolume(silent);
    SetGameVolume(silent);
    SetThreeDSound(true);
    SetAutoSetDepth(0);
    SetAutoSetResolution(0);
    SetRolloverText(true);
    SetInventory(0);
    SetClosedCaptioning(false);
    SetSubliminalMessages(false);
    SetTransitions(false);
    SetTranslucency(false);
    SetSmoothText(false);
    SetFlashlightBrightness(0);
    SetFlashlightBeam(0);
    SetVeyrance(true);
    SetActionSceneDifficulty(0);
    SetAutoRewind(false);
    SetSaveGameOnExit(0);
    SetSkipIntro(false);
    SetSkipClips(false);
    SetHighQualityVideo(true);
    SetLiveEnvironments(false);
    SetInstallLevel(0);
    // Without an application object the path stays empty.
    if (const ApplicationBase* const application = GetApplication()) SetExeFullPath(application->ProgramPath().Text());
}

PlayerPreferences::~PlayerPreferences() = default;

bool PlayerPreferences::ReadPreferences() {
    DefaultPreferences::ReadPreferences();
    const Settings store(String(""), String(kPublisher));
    const String section(kSection);
    const int32_t previous = store.ReadNumber(section, String(kPreviousGameName));
    // Keeps fPreviousGame a valid slot number: a stored 7 or -1 becomes 0, while 2 stays 2.
    fPreviousGame = IsSlot(previous) ? previous : 0;
    for (int32_t i = 0; i < kSaveSlotCount; ++i) {
        fGameSaveNames[static_cast<size_t>(i)] = KeptText(store.ReadText(section, SlotValueName(i)));
    }
    fExeFullPath = KeptText(store.ReadText(section, String(kExeFullPathName)));
    return true;
}

bool PlayerPreferences::SavePreferences() {
    // Opened before the base class saves, so that its writes, the path and the names belong to one
    // group. SaveGameSaveNames opens another one inside it.
    SettingsChanges changes;
    DefaultPreferences::SavePreferences();
    Settings store(String(""), String(kPublisher));
    store.WriteText(String(kSection), String(kExeFullPathName), fExeFullPath);
    SaveGameSaveNames();
    // The outer End answers for the whole group, which is why the result of SaveGameSaveNames is
    // not used above.
    return changes.End();
}

bool PlayerPreferences::SaveGameSaveNames() const {
    SettingsChanges changes;
    Settings store(String(""), String(kPublisher));
    const String section(kSection);
    store.WriteNumber(section, String(kPreviousGameName), fPreviousGame);
    for (int32_t i = 0; i < kSaveSlotCount; ++i) {
        store.WriteText(section, SlotValueName(i), fGameSaveNames[static_cast<size_t>(i)]);
    }
    return changes.End();
}

bool PlayerPreferences::PushPreferences(int32_t mode) {
    // The class name in front is essential: PushToScript is overridden to call PushPreferences, so
    // an unqualified call would recurse without end.
    DefaultPreferences::PushToScript(mode);
    ObjectRef<KVAction> action = FindTitleCalloutAction(kPushCallout);
    if (action.IsNull()) return false;
    // Serves this one dispatch and is destroyed on return.
    EventQueue queue;
    DispatchCallout(action.Get(), &queue);
    return true;
}

void PlayerPreferences::SetExeFullPath(const String& path) { fExeFullPath = KeptText(path); }

SafeString PlayerPreferences::GameSaveName(int32_t index) const {
    return IsSlot(index) ? fGameSaveNames[static_cast<size_t>(index)] : SafeString();
}

void PlayerPreferences::SetGameSaveName(int32_t index, const String& name) {
    if (!IsSlot(index)) return;
    fGameSaveNames[static_cast<size_t>(index)] = KeptText(name);
    // Naming a slot also selects it: after naming slot 1, PreviousGameSaveName gives the new name.
    // This changes memory only, until one of the save methods runs.
    fPreviousGame = index;
}

void PlayerPreferences::Apply(EventQueue& queue) const { ApplyPreferences(*this, queue); }
