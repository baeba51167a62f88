#pragma once

// The two sets of preferences a player chooses between, Best Quality and
// Best Performance, and the question that asks for one on the first run.
// (1) A preset sets only the preferences it names; the others keep their
//     values.
// (2) The question stays open until one of its two buttons is pressed, or
//     until the player asks the program to end while it is up: then no
//     preset is chosen, and the question comes again on the next run.

#include <cstdint>

#include "core/String.h"

class Preferences;
class ResourceModule;

// The controls whose command ends the question.
inline constexpr int32_t kHighPresetButton = 1001;
inline constexpr int32_t kLowPresetButton = 1002;

// Best Performance.
void ApplyLowPreset(Preferences& preferences);
// Best Quality; the dialog volume is full in language 4.
void ApplyHighPreset(Preferences& preferences, int32_t language);

// What the question shows: its caption, its explanation and its two buttons'
// texts, the high preset's first.
struct GameConfigurationTexts {
    SafeString caption;
    SafeString explanation;
    SafeString high;
    SafeString low;
};
GameConfigurationTexts LoadGameConfigurationTexts(const ResourceModule& strings);

// A command of the question: the high or the low button applies its preset
// and answers true, which ends the question; any other control answers false.
bool GameConfigurationDialogProc(int32_t control, Preferences& preferences, int32_t language);
// Asks through the host's dialogs until a preset was chosen (true), or the
// player asked to end the program (false, no preset applied).
bool GameConfigurationDialog(Preferences& preferences, int32_t language, const GameConfigurationTexts& texts);
