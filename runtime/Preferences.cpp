// The stored preferences: their names, kinds and accessors, in the order they
// are read and saved.

#include "runtime/Preferences.h"

namespace {

using P = Preferences;
using Kind = PreferenceField::Kind;

// The initializers follow the member order of PreferenceField, so reordering its members breaks
// these three helpers. Pointers left out stay null.
constexpr PreferenceField Flag(const char* name, bool (P::*get)() const, void (P::*set)(bool)) {
    return PreferenceField{name, Kind::kFlag, get, set};
}

constexpr PreferenceField Code(const char* name, char (P::*get)() const, void (P::*set)(char)) {
    // The two nulls fill the flag accessors' places, so that get and set land on the code pair.
    return PreferenceField{name, Kind::kCode, nullptr, nullptr, get, set};
}

constexpr PreferenceField Volume(const char* name, SoundVolume (P::*get)() const, void (P::*set)(SoundVolume)) {
    // Four nulls step over the flag and code pairs to reach the volume pair.
    return PreferenceField{name, Kind::kVolume, nullptr, nullptr, nullptr, nullptr, get, set};
}

// Each name must match its stored value exactly, as the lookup compares it letter for letter. The
// accessors are virtual, so calls through these pointers reach the derived class's versions.
constexpr PreferenceField kFields[] = {
    Volume("Volume Dialog", &P::DialogVolume, &P::SetDialogVolume),
    Volume("Volume Music", &P::MusicVolume, &P::SetMusicVolume),
    Volume("Volume Effect", &P::EffectVolume, &P::SetEffectVolume),
    Volume("Volume Game", &P::GameVolume, &P::SetGameVolume),
    Flag("3D Sound", &P::ThreeDSound, &P::SetThreeDSound),
    Code("Auto Set Depth", &P::AutoSetDepth, &P::SetAutoSetDepth),
    Code("Auto Set Resolution", &P::AutoSetResolution, &P::SetAutoSetResolution),
    Flag("Rollover Text", &P::RolloverText, &P::SetRolloverText),
    Code("Inventory", &P::Inventory, &P::SetInventory),
    Flag("Closed Captioning", &P::ClosedCaptioning, &P::SetClosedCaptioning),
    Flag("Subliminal Messages", &P::SubliminalMessages, &P::SetSubliminalMessages),
    Flag("Transitions", &P::Transitions, &P::SetTransitions),
    Flag("Translucency", &P::Translucency, &P::SetTranslucency),
    Flag("Smooth Text", &P::SmoothText, &P::SetSmoothText),
    Code("Flashlight Brightness", &P::FlashlightBrightness, &P::SetFlashlightBrightness),
    Code("Flashlight Beam", &P::FlashlightBeam, &P::SetFlashlightBeam),
    Flag("Veyrance", &P::Veyrance, &P::SetVeyrance),
    Code("ActionSceneDifficulty", &P::ActionSceneDifficulty, &P::SetActionSceneDifficulty),
    Flag("Auto Rewind", &P::AutoRewind, &P::SetAutoRewind),
    Code("Save Game On Exit", &P::SaveGameOnExit, &P::SetSaveGameOnExit),
    Flag("Skip Intro", &P::SkipIntro, &P::SetSkipIntro),
    Flag("Skip Clips", &P::SkipClips, &P::SetSkipClips),
    Flag("High Quality Video", &P::HighQualityVideo, &P::SetHighQualityVideo),
    Flag("Live Environments", &P::LiveEnvironments, &P::SetLiveEnvironments),
    Code("Install Level", &P::InstallLevel, &P::SetInstallLevel),
};

}  // namespace

// The kind picks the accessor, because the pointers of the other kinds are null and must not be
// called through.
int32_t PreferenceField::StoredValue(const Preferences& preferences) const {
    switch (kind) {
        case Kind::kFlag:
            return (preferences.*flag)() ? 1 : 0;
        case Kind::kCode:
            // Going through signed char gives the same number whether or not plain char is signed:
            // 'A' is 65, and a character of 0xE9 is -23. SetFromStored's mask turns -23 back into
            // 0xE9.
            return static_cast<int32_t>(static_cast<signed char>((preferences.*code)()));
        case Kind::kVolume:
            return (preferences.*volume)().Level();
    }
    // Reached only by a kind outside the three enumerators.
    return 0;
}

// The reverse of StoredValue, though not every number survives the trip: a flag stored as 7 is set
// to true and is saved again as 1.
void PreferenceField::SetFromStored(Preferences& preferences, int32_t value) const {
    switch (kind) {
        case Kind::kFlag:
            (preferences.*setFlag)(value != 0);
            break;
        case Kind::kCode:
            (preferences.*setCode)(static_cast<char>(value & 0xFF));
            break;
        case Kind::kVolume:
            (preferences.*setVolume)(SoundVolume(value));
            break;
    }
}

// The span views the constant table, which lasts as long as the program, so callers may keep it.
std::span<const PreferenceField> PreferenceFields() { return kFields; }

const PreferenceField* FindPreferenceField(std::string_view name) {
    for (const PreferenceField& field : kFields) {
        // The comparison is by content and minds case, so "volume dialog" finds nothing. The
        // pointer is into the table and isn't the caller's to delete.
        if (name == field.name) return &field;
    }
    return nullptr;
}
