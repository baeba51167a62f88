// The preferences the application keeps until the game's own record takes
// over: their values in memory and their stored form in the settings.

#include "app/DefaultPreferences.h"

#include "app/Application.h"
#include "content/KVVariable.h"
#include "runtime/RegisteredVariables.h"

namespace {

// The language whose players see closed captions; any other turns them off
// when the preferences are read.
constexpr int32_t kCaptionedLanguage = 1;

}  // namespace

DefaultPreferences::DefaultPreferences() : fSettings(String(""), String(kPublisher)) {}

DefaultPreferences::~DefaultPreferences() = default;

bool DefaultPreferences::ProductKeyExists() const { return fSettings.ProductKeyExists(); }

bool DefaultPreferences::ReadPreferences() {
    const String section(kSection);
    for (const PreferenceField& field : PreferenceFields()) {
        field.SetFromStored(*this, fSettings.ReadNumber(section, String(field.name)));
    }
    if (fInstallLevel == 0) fInstallLevel = 'M';
    const auto* application = dynamic_cast<const Application*>(GetApplication());
    if (application != nullptr && application->GetLanguage() != kCaptionedLanguage) fClosedCaptioning = false;
    return true;
}

bool DefaultPreferences::SavePreferences() {
    SettingsChanges changes;
    const String section(kSection);
    for (const PreferenceField& field : PreferenceFields()) {
        fSettings.WriteNumber(section, String(field.name), field.StoredValue(*this));
    }
    return changes.End();
}

void DefaultPreferences::BindVariable(KVVariable* variable) {
    TheRegisteredVariables().Hold(RegisteredVariables::kVeyrance, variable);
}

KVVariable* DefaultPreferences::BoundVariable() const {
    return TheRegisteredVariables().Get(RegisteredVariables::kVeyrance);
}

void DefaultPreferences::UpdateBoundVariable(bool on) {
    if (KVVariable* const bound = BoundVariable()) bound->SetBoolean(on ? 1 : 0);
}
