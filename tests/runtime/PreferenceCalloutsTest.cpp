// The options screen's callouts: toggles and cycles over each preference,
// the volume sliders' steps and the items they show, the two presets and
// their push, the binding at start-up (stored preferences, the first run's
// question) and after a change, and the click sound each option restarts.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/DefaultPreferences.h"
#include "content/KVVariable.h"
#include "media/DisplayElement.h"
#include "runtime/GameConfiguration.h"
#include "runtime/PreferenceCallouts.h"
#include "runtime/RegisteredVariables.h"
#include "tests/platform/PlatformTestHost.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;
using P = Preferences;

// Presses option callouts, moves sliders, applies presets and binds variables, then compares the
// preference object with the script variable each one should have written. The fixture places
// fPreferences in the running world's context, where the callouts find it. Parameterised cases
// carry a callout with its member-pointer getter, and often a setter, so one test body serves a
// whole family. The click sound, registered variables and shared sliders live outside the fixture,
// so tests set them up and the destructor releases the first two. Volume callouts start from the
// levels AudioInit sets, and PushToScript must come before BindPreferences because the push mode
// decides what binding does.
class PreferenceCalloutsTest : public testing::Test {
protected:
    // The callouts take no preferences argument, so this pointer is their route to the object
    // under test. Setting it to null later is how a test reproduces a game without preferences.
    PreferenceCalloutsTest() { fWorld.fContext.fPreferences = &fPreferences; }
    // The body runs while the members still exist, which the click sound needs: a TracedSound
    // writes "deleted" into fSoundTrace as it goes. Releasing must also work when there is no
    // sound, since most tests set none and the click test has already released its own.
    ~PreferenceCalloutsTest() override {
        ReleaseOptionsClickSound();
        TheRegisteredVariables().Release();
        // The item switches the sliders posted run and end.
        fWorld.Pump();
    }

    // Fills every slot with the address of the matching fVariables element, so slot i and
    // fVariables[i] are the same variable. The pointers hold only as long as the fixture does.
    PreferenceVariables Variables() {
        PreferenceVariables variables{};
        for (size_t i = 0; i < variables.size(); ++i) variables[i] = &fVariables[i];
        return variables;
    }

    // Declared first, so the platform is in place before the world and the preferences are built
    // and goes away after them. It also holds the scripted dialogs that answer the first-run
    // question.
    PlatformTestHost fHost;
    RuntimeWorld fWorld;
    // What the click sound is asked; it outlives the sound.
    std::vector<std::string> fSoundTrace;
    // The single variable handed to a callout; tests read it back to see what the option wrote.
    KVVariable fVariable;
    // Indexed by the binding order, which tests use as bare numbers: for example 2 is auto rewind,
    // 10 transitions, 13 depth and 17 to 20 the dialog, effect, game and music volumes.
    std::array<KVVariable, kPreferenceVariableCount> fVariables;
    // Declared after the variables: it lets go of its bound variable first.
    DefaultPreferences fPreferences;
};

// --- Toggles ---

struct ToggleCase {
    const char* name;
    void (*callout)(KVVariable&);
    bool (P::*get)() const;
    void (P::*set)(bool);
};

// Lists the same flags as the toggle cases below. A flag missing here would never be checked for
// being moved by another flag's callout, so a new toggle belongs in both lists.
constexpr bool (P::*kFlagGetters[])() const = {
    &P::ThreeDSound,   &P::Veyrance,           &P::AutoRewind,   &P::ClosedCaptioning, &P::RolloverText,
    &P::SkipClips,     &P::SkipIntro,          &P::SmoothText,   &P::SubliminalMessages, &P::Transitions,
    &P::Translucency,  &P::HighQualityVideo,   &P::LiveEnvironments};

class PreferenceToggleTest : public PreferenceCalloutsTest, public testing::WithParamInterface<ToggleCase> {
protected:
    // Reads the flags in table order, so position i of two snapshots and kFlagGetters[i] all speak
    // of the same flag.
    std::vector<bool> Flags() const {
        std::vector<bool> flags;
        for (auto get : kFlagGetters) flags.push_back((fPreferences.*get)());
        return flags;
    }
};

// Starts from a known false and presses twice, so both directions are seen: false to true with 1
// in the variable, then back to false with 0.
TEST_P(PreferenceToggleTest, EachPressFlipsItsOwnFlagAndWritesItIntoTheVariable) {
    const ToggleCase& c = GetParam();
    (fPreferences.*c.set)(false);
    // Taken after the flag is cleared, so the later comparison sees only what the callout changed.
    const std::vector<bool> before = Flags();
    c.callout(fVariable);
    EXPECT_TRUE((fPreferences.*c.get)());
    EXPECT_EQ(fVariable.GetBoolean(), 1);
    std::vector<bool> after = Flags();
    // No other flag moved.
    for (size_t i = 0; i < after.size(); ++i) {
        // The pressed flag is meant to differ from the snapshot and is left out; the others must
        // match it.
        if (kFlagGetters[i] != c.get) {
            EXPECT_EQ(after[i], before[i]) << i;
        }
    }
    c.callout(fVariable);
    EXPECT_FALSE((fPreferences.*c.get)());
    EXPECT_EQ(fVariable.GetBoolean(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, PreferenceToggleTest,
    testing::Values(ToggleCase{"ThreeDSound", &Pref3DSound, &P::ThreeDSound, &P::SetThreeDSound},
                    ToggleCase{"Veyrance", &PrefVeyrance, &P::Veyrance, &P::SetVeyrance},
                    ToggleCase{"AutoRewind", &PrefAutoRewind, &P::AutoRewind, &P::SetAutoRewind},
                    ToggleCase{"ClosedCaptioning", &PrefClosedCap, &P::ClosedCaptioning, &P::SetClosedCaptioning},
                    ToggleCase{"RolloverText", &PrefRollover, &P::RolloverText, &P::SetRolloverText},
                    ToggleCase{"SkipClips", &PrefSkipVideo, &P::SkipClips, &P::SetSkipClips},
                    ToggleCase{"SkipIntro", &PrefSkipIntro, &P::SkipIntro, &P::SetSkipIntro},
                    ToggleCase{"SmoothText", &PrefSmoothText, &P::SmoothText, &P::SetSmoothText},
                    ToggleCase{"Subliminal", &PrefSubliminal, &P::SubliminalMessages, &P::SetSubliminalMessages},
                    ToggleCase{"Transitions", &PrefTransition, &P::Transitions, &P::SetTransitions},
                    ToggleCase{"Translucency", &PrefTranslucnt, &P::Translucency, &P::SetTranslucency},
                    ToggleCase{"HighVideo", &PrefHighVideo, &P::HighQualityVideo, &P::SetHighQualityVideo},
                    ToggleCase{"LiveEnvironments", &PrefLiveEnviro, &P::LiveEnvironments,
                               &P::SetLiveEnvironments}),
    [](const auto& info) { return std::string(info.param.name); });

// The 7 is a value none of these options would write by itself, so finding it again after a
// toggle, a cycle and a volume step shows that each returned before touching the variable.
TEST_F(PreferenceCalloutsTest, WithoutPreferencesAnOptionLeavesItsVariableAlone) {
    fWorld.fContext.fPreferences = nullptr;
    fVariable.SetInteger(7);
    Pref3DSound(fVariable);
    PrefInventory(fVariable);
    PrefMusicVol(fVariable, 5, fWorld.fQueue);
    EXPECT_EQ(fVariable.GetInteger(), 7);
}

// --- Cycles ---

struct CycleCase {
    const char* name;
    void (*callout)(KVVariable&);
    char (P::*get)() const;
    void (P::*set)(char);
    char from;
    char to;
};

class PreferenceCycleTest : public PreferenceCalloutsTest, public testing::WithParamInterface<CycleCase> {};

// The code is set directly, so a case can start from one the cycle does not contain. The
// preference and the variable must both end on the same next code.
TEST_P(PreferenceCycleTest, APressStoresTheNextCodeOfTheCycle) {
    const CycleCase& c = GetParam();
    (fPreferences.*c.set)(c.from);
    c.callout(fVariable);
    EXPECT_EQ((fPreferences.*c.get)(), c.to);
    EXPECT_EQ(fVariable.GetCharacter(), c.to);
}

// A code outside the cycle counts as the first entry, so a press lands on the second. Depth starts
// with 'N' then 'A': 'Z' is unknown and gives 'A', while the last code 'H' wraps to 'N'.
// Difficulty 'N' is likewise unknown there and gives 'H', just as the first code 'S' does.
INSTANTIATE_TEST_SUITE_P(
    Codes, PreferenceCycleTest,
    testing::Values(
        CycleCase{"DepthUnknownGoesToSecond", &PrefAutoDepth, &P::AutoSetDepth, &P::SetAutoSetDepth, 'Z', 'A'},
        CycleCase{"DepthLastWraps", &PrefAutoDepth, &P::AutoSetDepth, &P::SetAutoSetDepth, 'H', 'N'},
        CycleCase{"DepthAskToLow", &PrefAutoDepth, &P::AutoSetDepth, &P::SetAutoSetDepth, 'A', 'L'},
        CycleCase{"InventoryHidden", &PrefInventory, &P::Inventory, &P::SetInventory, 'H', 'V'},
        CycleCase{"InventoryVisible", &PrefInventory, &P::Inventory, &P::SetInventory, 'V', 'H'},
        CycleCase{"InventoryUnset", &PrefInventory, &P::Inventory, &P::SetInventory, 0, 'V'},
        CycleCase{"SaveAskToYes", &PrefSaveOnExit, &P::SaveGameOnExit, &P::SetSaveGameOnExit, 'A', 'Y'},
        CycleCase{"SaveNoWraps", &PrefSaveOnExit, &P::SaveGameOnExit, &P::SetSaveGameOnExit, 'N', 'A'},
        CycleCase{"DifficultyStandard", &PrefActionDiff, &P::ActionSceneDifficulty, &P::SetActionSceneDifficulty,
                  'S', 'H'},
        CycleCase{"DifficultyEasyWraps", &PrefActionDiff, &P::ActionSceneDifficulty, &P::SetActionSceneDifficulty,
                  'E', 'S'},
        CycleCase{"DifficultyNormalIsUnknown", &PrefActionDiff, &P::ActionSceneDifficulty,
                  &P::SetActionSceneDifficulty, 'N', 'H'},
        CycleCase{"BeamMedium", &PrefFlashBeam, &P::FlashlightBeam, &P::SetFlashlightBeam, 'M', 'W'},
        CycleCase{"BeamSmallWraps", &PrefFlashBeam, &P::FlashlightBeam, &P::SetFlashlightBeam, 'S', 'M'},
        CycleCase{"BrightnessDimWraps", &PrefFlashBrght, &P::FlashlightBrightness, &P::SetFlashlightBrightness,
                  'D', 'M'},
        CycleCase{"BrightnessUnset", &PrefFlashBrght, &P::FlashlightBrightness, &P::SetFlashlightBrightness, 0,
                  'B'},
        CycleCase{"ResolutionNoWraps", &PrefAutoRes, &P::AutoSetResolution, &P::SetAutoSetResolution, 'N', 'A'},
        CycleCase{"ResolutionAsk", &PrefAutoRes, &P::AutoSetResolution, &P::SetAutoSetResolution, 'A', 'Y'}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Sliders ---

struct SliderCase {
    const char* name;
    // Picks the slider: 0 dialog, 1 music, 2 effect, 3 game. This order differs from that of the
    // preset values and of the bound variables.
    int32_t row;
    int32_t volume;    // shown first
    // 0 steps down, 11 steps up, and 1 to 10 jump straight to level position minus 1. Anything
    // outside 0 to 11 is ignored.
    int32_t position;  // then stepped
    int32_t level;
    int32_t stepped;   // the volume the step answers
    // The expected item switches in order, the old item hidden before the new one is shown; empty
    // when the level stays the same.
    std::vector<std::string> shown;
};

class VolumeSliderTest : public PreferenceCalloutsTest, public testing::WithParamInterface<SliderCase> {};

// Works on its own VolumeSliders with a callback that records item switches as text, so neither
// the shared sliders nor real items take part.
TEST_P(VolumeSliderTest, AStepMovesTheLevelAndSwapsTheShownItem) {
    const SliderCase& c = GetParam();
    std::vector<std::string> shown;
    VolumeSliders sliders([&shown](int32_t item, bool on, EventQueue&) {
        shown.push_back((on ? "show " : "hide ") + std::to_string(item));
    });
    sliders.ShowVolume(c.row, SoundVolume(c.volume), fWorld.fQueue);
    // A fresh slider has no earlier item to hide, so the first volume gives a single "show". It is
    // cleared afterwards to leave only the step's own switches.
    ASSERT_EQ(shown.size(), 1u);
    shown.clear();
    EXPECT_EQ(sliders.Step(c.row, c.position, fWorld.fQueue).Level(), c.stepped);
    EXPECT_EQ(sliders.Level(c.row), c.level);
    EXPECT_EQ(shown, c.shown);
}

// A level is the volume divided by 11, rounded down, and the answer is the level times 11. So 100
// becomes level 9 and a step up answers 99, not 100; 70 becomes 6, and an ignored position answers
// 66. Item ids rise by 2 a level from 60212, 60232 and 60252 in rows 1 to 3. Row 0 starts at 60190
// and jumps by 4 between levels 1 and 2, from 60192 to 60196.
INSTANTIATE_TEST_SUITE_P(
    Steps, VolumeSliderTest,
    testing::Values(SliderCase{"FullVolumeUpStaysAt99", 0, 100, 11, 9, 99, {}},
                    SliderCase{"FullVolumeDown", 0, 100, 0, 8, 88, {"hide 60210", "show 60208"}},
                    SliderCase{"SilentDownStays", 0, 0, 0, 0, 0, {}},
                    SliderCase{"PositionOneIsLevelZero", 0, 50, 1, 0, 0, {"hide 60200", "show 60190"}},
                    SliderCase{"DialogRowSkipsAnItem", 0, 11, 11, 2, 22, {"hide 60192", "show 60196"}},
                    SliderCase{"MusicPositionFive", 1, 0, 5, 4, 44, {"hide 60212", "show 60220"}},
                    SliderCase{"EffectUp", 2, 33, 11, 4, 44, {"hide 60238", "show 60240"}},
                    SliderCase{"GamePositionTen", 3, 70, 10, 9, 99, {"hide 60264", "show 60270"}},
                    SliderCase{"PositionPastElevenIgnored", 3, 70, 12, 6, 66, {}},
                    SliderCase{"NegativePositionIgnored", 1, 99, -1, 9, 99, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct VolumeCalloutCase {
    const char* name;
    void (*callout)(KVVariable&, int32_t, EventQueue&);
    int32_t row;
    SoundVolume (P::*get)() const;
};

class VolumeCalloutTest : public PreferenceCalloutsTest, public testing::WithParamInterface<VolumeCalloutCase> {};

// Position 5 means level 4, stored as 4 * 11 = 44. The step up that follows must reach 55, which
// shows that the shared slider kept its level between the two calls.
TEST_P(VolumeCalloutTest, AStepStoresItsOwnVolumeAndWritesIt) {
    const VolumeCalloutCase& c = GetParam();
    // Brings the shared sliders to this test's preferences; otherwise they could still hold levels
    // from an earlier test.
    AudioInit(fWorld.fQueue);
    c.callout(fVariable, 5, fWorld.fQueue);
    EXPECT_EQ((fPreferences.*c.get)().Level(), 44);
    EXPECT_EQ(fVariable.GetInteger(), 44);
    EXPECT_EQ(TheVolumeSliders().Level(c.row), 4);
    // Counts the volumes still at their full default. Exactly three means the callout stored its
    // own and no other, whichever row the case uses.
    int32_t untouched = 0;
    for (auto get : {&P::DialogVolume, &P::MusicVolume, &P::EffectVolume, &P::GameVolume}) {
        if ((fPreferences.*get)().Level() == SoundVolume::kMax) ++untouched;
    }
    EXPECT_EQ(untouched, 3);
    c.callout(fVariable, VolumeSliders::kStepUp, fWorld.fQueue);
    EXPECT_EQ((fPreferences.*c.get)().Level(), 55);
}

INSTANTIATE_TEST_SUITE_P(Rows, VolumeCalloutTest,
                         testing::Values(VolumeCalloutCase{"Dialog", &PrefDialogVol, 0, &P::DialogVolume},
                                         VolumeCalloutCase{"Music", &PrefMusicVol, 1, &P::MusicVolume},
                                         VolumeCalloutCase{"Effect", &PrefEffectVol, 2, &P::EffectVolume},
                                         VolumeCalloutCase{"Game", &PrefVolume, 3, &P::GameVolume}),
                         [](const auto& info) { return std::string(info.param.name); });

// Uneven volumes show the rounding down: 80 / 11 gives level 7, 21 / 11 gives 1, and 100 / 11
// gives 9, the top level. Each row gets a different level, so a mixed-up row would show.
TEST_F(PreferenceCalloutsTest, AudioInitPutsEachSliderAtItsStoredVolume) {
    fPreferences.SetDialogVolume(SoundVolume(80));
    fPreferences.SetMusicVolume(SoundVolume(0));
    fPreferences.SetEffectVolume(SoundVolume(100));
    fPreferences.SetGameVolume(SoundVolume(21));
    AudioInit(fWorld.fQueue);
    EXPECT_EQ(TheVolumeSliders().Level(VolumeSliders::kDialogRow), 7);
    // In the dialog row 60190 + 2 * 7 is 60204, and the item skipped after level 1 adds 2 more:
    // 60206.
    EXPECT_EQ(VolumeSliders::ItemId(VolumeSliders::kDialogRow, 7), 60206);
    EXPECT_EQ(TheVolumeSliders().Level(VolumeSliders::kMusicRow), 0);
    EXPECT_EQ(TheVolumeSliders().Level(VolumeSliders::kEffectRow), 9);
    EXPECT_EQ(TheVolumeSliders().Level(VolumeSliders::kGameRow), 1);
}

// --- Presets ---

// Every preset preference away from both presets' values, so that a value a
// preset leaves alone shows.
void SetAwayFromPresets(Preferences& preferences) {
    preferences.SetThreeDSound(true);
    preferences.SetAutoSetDepth('A');
    preferences.SetAutoSetResolution('A');
    preferences.SetFlashlightBeam('M');
    preferences.SetClosedCaptioning(true);
    preferences.SetSubliminalMessages(true);
    preferences.SetTransitions(true);
    preferences.SetTranslucency(true);
    preferences.SetSmoothText(true);
    preferences.SetRolloverText(false);
    preferences.SetHighQualityVideo(true);
    preferences.SetLiveEnvironments(true);
    preferences.SetDialogVolume(SoundVolume(33));
    preferences.SetEffectVolume(SoundVolume(33));
    preferences.SetMusicVolume(SoundVolume(33));
    preferences.SetGameVolume(SoundVolume(33));
    preferences.SetInventory('V');
}

// Filled by position in ValuesOf and in the three constants below, so a new or moved field must
// change in all of them together. Two swapped flags would still compile. The volumes run dialog,
// effect, music, game, unlike the slider rows.
struct PresetValues {
    bool threeD;
    char depth;
    char resolution;
    char beam;
    bool captions;
    bool subliminal;
    bool transitions;
    bool translucency;
    bool smoothText;
    bool rollover;
    bool highVideo;
    bool live;
    int32_t dialog;
    int32_t effect;
    int32_t music;
    int32_t game;
};

PresetValues ValuesOf(const Preferences& p) {
    return {p.ThreeDSound(),        p.AutoSetDepth(),       p.AutoSetResolution(),  p.FlashlightBeam(),
            p.ClosedCaptioning(),   p.SubliminalMessages(), p.Transitions(),        p.Translucency(),
            p.SmoothText(),         p.RolloverText(),       p.HighQualityVideo(),   p.LiveEnvironments(),
            p.DialogVolume().Level(), p.EffectVolume().Level(), p.MusicVolume().Level(), p.GameVolume().Level()};
}

struct PresetCase {
    const char* name;
    char code;
    // Whether the code was a known preset and so must leave the preferences marked as changed,
    // ready for the next binding to write them into the variables.
    bool pushed;
    PresetValues values;
};

class PresetTest : public PreferenceCalloutsTest, public testing::WithParamInterface<PresetCase> {};

// Every preference is moved away first, so an unknown code must leave kAway exactly as it was,
// with nothing pushed. Fields are compared one by one so that a failure names the preference.
TEST_P(PresetTest, ACodeAppliesItsPresetAndPushesAsChanged) {
    const PresetCase& c = GetParam();
    SetAwayFromPresets(fPreferences);
    PrefDefaults(c.code);
    const PresetValues got = ValuesOf(fPreferences);
    const PresetValues& want = c.values;
    EXPECT_EQ(got.threeD, want.threeD);
    EXPECT_EQ(got.depth, want.depth);
    EXPECT_EQ(got.resolution, want.resolution);
    EXPECT_EQ(got.beam, want.beam);
    EXPECT_EQ(got.captions, want.captions);
    EXPECT_EQ(got.subliminal, want.subliminal);
    EXPECT_EQ(got.transitions, want.transitions);
    EXPECT_EQ(got.translucency, want.translucency);
    EXPECT_EQ(got.smoothText, want.smoothText);
    EXPECT_EQ(got.rollover, want.rollover);
    EXPECT_EQ(got.highVideo, want.highVideo);
    EXPECT_EQ(got.live, want.live);
    EXPECT_EQ(got.dialog, want.dialog);
    EXPECT_EQ(got.effect, want.effect);
    EXPECT_EQ(got.music, want.music);
    EXPECT_EQ(got.game, want.game);
    // Inventory belongs to neither preset and must keep the value set beforehand.
    EXPECT_EQ(fPreferences.Inventory(), 'V');
    EXPECT_EQ(fPreferences.PushMode(), c.pushed ? Preferences::kChanged : Preferences::kNotPushed);
}

constexpr PresetValues kAway{true, 'A', 'A', 'M', true, true, true, true, true, false, true, true, 33, 33, 33, 33};
// The resolution 'A' and the three volumes of 33 are the values set beforehand: this preset leaves
// them alone and silences only the music.
constexpr PresetValues kLow{false, 'L', 'A', 'S', false, false, false, false, false, false, false, false,
                            33,    33,  0,   33};
// Unlike the low preset, this one sets all four volumes and the resolution. The dialog volume of
// 80 holds for languages other than 4.
constexpr PresetValues kHigh{true, 'H', 'Y', 'W', true, true, true, true, true, true, true, true, 80, 80, 40, 70};

INSTANTIATE_TEST_SUITE_P(Codes, PresetTest,
                         testing::Values(PresetCase{"Performance", 'P', true, kLow},
                                         PresetCase{"Quality", 'Q', true, kHigh},
                                         PresetCase{"OtherCode", 'R', false, kAway},
                                         PresetCase{"LowerCase", 'q', false, kAway}),
                         [](const auto& info) { return std::string(info.param.name); });

// Languages on both sides of 4 are tried, so a range check in place of an exact match would fail.
// The effect volume stays 80 throughout, which shows that only the dialog volume depends on the
// language.
TEST(HighPresetTest, TheDialogVolumeIsFullOnlyInLanguageFour) {
    const struct {
        int32_t language;
        int32_t dialog;
    } cases[] = {{0, 80}, {1, 80}, {3, 80}, {4, 100}, {5, 80}};
    for (const auto& c : cases) {
        DefaultPreferences preferences;
        ApplyHighPreset(preferences, c.language);
        EXPECT_EQ(preferences.DialogVolume().Level(), c.dialog) << c.language;
        EXPECT_EQ(preferences.EffectVolume().Level(), 80) << c.language;
    }
}

// --- Binding ---

TEST_F(PreferenceCalloutsTest, AfterAChangeEveryPreferenceIsWrittenIntoItsVariable) {
    SetAwayFromPresets(fPreferences);
    fPreferences.SetVeyrance(true);
    fPreferences.SetSaveGameOnExit('Y');
    fPreferences.SetActionSceneDifficulty('E');
    fPreferences.SetFlashlightBrightness('D');
    fPreferences.SetEffectVolume(SoundVolume(44));
    fPreferences.SetGameVolume(SoundVolume(55));
    fPreferences.SetMusicVolume(SoundVolume(66));
    fPreferences.SetSkipIntro(true);
    fPreferences.SetSkipClips(false);
    fPreferences.PushToScript(Preferences::kChanged);
    BindPreferences(Variables());
    EXPECT_EQ(fPreferences.BoundVariable(), &fVariables[1]);
    // In slot order. Letter preferences read back as their character codes, so flags, letters and
    // volumes fit one list of integers. Slots 17 to 20 hold 33, 44, 55 and 66: dialog, effect,
    // game, music.
    const std::vector<int32_t> want = {1, 1, 0, 1, 0, 'Y', 0, 1, 1, 1, 1, 1,
                                       'E', 'A', 'M', 'D', 'V', 33, 44, 55, 66, 'A', 1, 1};
    std::vector<int32_t> got;
    for (const KVVariable& variable : fVariables) got.push_back(variable.GetInteger());
    EXPECT_EQ(got, want);
}

// With nothing pushed, binding neither reads stored preferences nor writes the variables; it only
// ties the preferences to slot 1. The later UpdateBoundVariable call proves the tie by changing
// that slot.
TEST_F(PreferenceCalloutsTest, BeforeAnyPushOnlyTheHintVariableIsBound) {
    fVariables[0].SetBoolean(0);
    BindPreferences(Variables());
    EXPECT_EQ(fPreferences.BoundVariable(), &fVariables[1]);
    EXPECT_EQ(fVariables[0].GetBoolean(), 0);
    EXPECT_FALSE(fPreferences.ProductKeyExists());
    fPreferences.UpdateBoundVariable(true);
    EXPECT_EQ(fVariables[1].GetBoolean(), 1);
}

// A second preferences object saves first, so the one under test can get these values only by
// reading the store. Slot 10 is set to 1 against a stored false: it must stay 1, as binding at
// start-up does not write back. The empty choice log shows that stored preferences suppress the
// question.
TEST_F(PreferenceCalloutsTest, AtStartUpStoredPreferencesAreReadAndTheVariablesLeftAlone) {
    DefaultPreferences stored;
    stored.SetTransitions(false);
    stored.SetMusicVolume(SoundVolume(12));
    stored.SetAutoSetDepth('L');
    stored.SavePreferences();
    fPreferences.PushToScript(Preferences::kAtStartUp);
    fVariables[10].SetBoolean(1);
    BindPreferences(Variables());
    EXPECT_FALSE(fPreferences.Transitions());
    EXPECT_EQ(fPreferences.MusicVolume().Level(), 12);
    EXPECT_EQ(fPreferences.AutoSetDepth(), 'L');
    EXPECT_EQ(fVariables[10].GetBoolean(), 1);
    EXPECT_TRUE(fHost.Environment().Scripted().ChoiceLog().empty());
}

// With nothing stored, the order is variables, then the question, then saving. Music shows it: 90
// comes from slot 20, and the low preset then makes it 0. The dialog volume, 150 clamped to 100,
// survives because that preset leaves it alone. A fresh object then reads back both a variable's
// value and a preset's, so saving came last.
TEST_F(PreferenceCalloutsTest, TheFirstRunTakesTheVariablesAsksOnceUntilAPresetAndSavesThem) {
    fVariables[2].SetBoolean(1);     // Auto Rewind
    fVariables[5].SetCharacter('N');  // Save Game On Exit
    fVariables[16].SetCharacter('V');  // Inventory
    fVariables[17].SetInteger(150);   // Volume Dialog, clamped
    fVariables[19].SetInteger(-3);    // Volume Game, clamped
    fVariables[20].SetInteger(90);    // Volume Music, then the low preset's 0
    kestro::host::ScriptedDialogs& dialogs = fHost.Environment().Scripted();
    dialogs.QueueChoice(std::nullopt);  // Escape: the question stays
    dialogs.QueueChoice(1);             // Best Performance
    fPreferences.PushToScript(Preferences::kAtStartUp);
    BindPreferences(Variables());
    ASSERT_EQ(dialogs.ChoiceLog().size(), 2u);
    EXPECT_EQ(dialogs.ChoiceLog()[0].buttons.size(), 2u);
    EXPECT_TRUE(fPreferences.AutoRewind());
    EXPECT_EQ(fPreferences.SaveGameOnExit(), 'N');
    EXPECT_EQ(fPreferences.Inventory(), 'V');
    EXPECT_EQ(fPreferences.DialogVolume().Level(), 100);
    EXPECT_EQ(fPreferences.GameVolume().Level(), 0);
    EXPECT_EQ(fPreferences.MusicVolume().Level(), 0);
    EXPECT_FALSE(fPreferences.Transitions());
    EXPECT_EQ(fPreferences.InstallLevel(), 'M');
    // A separate object that has only the store to learn from, so what it reads was really saved.
    DefaultPreferences read;
    ASSERT_TRUE(read.ProductKeyExists());
    read.ReadPreferences();
    EXPECT_TRUE(read.AutoRewind());
    EXPECT_EQ(read.Inventory(), 'V');
    EXPECT_EQ(read.AutoSetDepth(), 'L');
    EXPECT_FALSE(read.Transitions());
}

// An unanswered question normally comes again; the close request is what ends it here. Depth keeps
// the 'A' taken from its variable, which neither preset would give, so no preset was applied.
// Nothing may be saved, because a stored key would keep the next run from asking.
TEST_F(PreferenceCalloutsTest, TheFirstRunQuestionClosedWithTheWindowChoosesAndStoresNothing) {
    kestro::host::ScriptedDialogs& dialogs = fHost.Environment().Scripted();
    dialogs.QueueChoice(std::nullopt);
    dialogs.SetCloseRequested(true);
    fVariables[13].SetCharacter('A');  // Auto Set Depth, neither preset's
    fPreferences.PushToScript(Preferences::kAtStartUp);
    BindPreferences(Variables());
    EXPECT_EQ(dialogs.ChoiceLog().size(), 1u) << "the question came again after the window was closed";
    EXPECT_EQ(fPreferences.AutoSetDepth(), 'A');
    EXPECT_FALSE(DefaultPreferences().ProductKeyExists()) << "the next run must ask again";
}

struct FirstRunLanguageCase {
    const char* name;
    int32_t language;
    int32_t dialog;
};

class FirstRunLanguageTest : public PreferenceCalloutsTest,
                             public testing::WithParamInterface<FirstRunLanguageCase> {};

// The variable asks for 30, and language 4 replaces it with 100 while the others keep it.
TEST_P(FirstRunLanguageTest, TheDialogVolumeIsFullOnlyInLanguageFour) {
    // The other slots stay null, so taking the preferences must pass over a slot that has no
    // variable.
    PreferenceVariables variables{};
    variables[17] = &fVariable;
    fVariable.SetInteger(30);
    TakePreferencesFromVariables(fPreferences, variables, GetParam().language);
    EXPECT_EQ(fPreferences.DialogVolume().Level(), GetParam().dialog);
}

INSTANTIATE_TEST_SUITE_P(Languages, FirstRunLanguageTest,
                         testing::Values(FirstRunLanguageCase{"English", 1, 30},
                                         FirstRunLanguageCase{"German", 3, 30},
                                         FirstRunLanguageCase{"Italian", 4, 100},
                                         FirstRunLanguageCase{"Spanish", 5, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DialogCase {
    const char* name;
    // Answers in the order given: 0 is the quality button, 1 performance, and an empty one is a
    // dismissal. Once the list runs out, the dialog answers with the first button, as if Enter
    // were pressed.
    std::vector<std::optional<size_t>> answers;
    // How many times the question must have appeared, counting the final, accepted answer.
    size_t shown;
    bool high;
};

class GameConfigurationDialogTest : public PreferenceCalloutsTest, public testing::WithParamInterface<DialogCase> {};

// A dismissal or an unknown button index only brings the question back. For {7, none, 1} it
// appears three times, and the last answer applies the low preset, giving depth 'L'.
TEST_P(GameConfigurationDialogTest, OnlyAPresetButtonEndsTheQuestion) {
    const DialogCase& c = GetParam();
    kestro::host::ScriptedDialogs& dialogs = fHost.Environment().Scripted();
    for (const std::optional<size_t>& answer : c.answers) dialogs.QueueChoice(answer);
    SetAwayFromPresets(fPreferences);
    GameConfigurationTexts texts;
    texts.caption = "Game Configuration";
    texts.explanation = "Choose";
    texts.high = "Best &Quality";
    texts.low = "Best &Performance";
    GameConfigurationDialog(fPreferences, 1, texts);
    // Stops the test on a wrong count, which also guards back() below from an empty log.
    ASSERT_EQ(dialogs.ChoiceLog().size(), c.shown);
    const auto& last = dialogs.ChoiceLog().back();
    EXPECT_EQ(last.caption, "Game Configuration");
    EXPECT_EQ(last.text, "Choose");
    // The order matters as much as the texts, because an answer is an index into this list.
    EXPECT_EQ(last.buttons, (std::vector<std::string>{"Best &Quality", "Best &Performance"}));
    EXPECT_EQ(fPreferences.AutoSetDepth(), c.high ? 'H' : 'L');
}

INSTANTIATE_TEST_SUITE_P(Answers, GameConfigurationDialogTest,
                         testing::Values(DialogCase{"EnterPressesQuality", {}, 1, true},
                                         DialogCase{"Performance", {1}, 1, false},
                                         DialogCase{"EscapeThenQuality", {std::nullopt, 0}, 2, true},
                                         DialogCase{"UnknownButtonStays", {7, std::nullopt, 1}, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Tests the handler by control id rather than by button index. For other ids it must answer false
// and leave the depth at the 'A' set before the call.
TEST(GameConfigurationProcTest, OnlyThePresetControlsApplyAndEnd) {
    const struct {
        int32_t control;
        bool ends;
        char depth;
    } cases[] = {{kHighPresetButton, true, 'H'}, {kLowPresetButton, true, 'L'}, {2, false, 'A'}, {1000, false, 'A'}};
    for (const auto& c : cases) {
        DefaultPreferences preferences;
        preferences.SetAutoSetDepth('A');
        EXPECT_EQ(GameConfigurationDialogProc(c.control, preferences, 1), c.ends) << c.control;
        EXPECT_EQ(preferences.AutoSetDepth(), c.depth) << c.control;
    }
}

// --- The click sound ---

// A sound element that writes what is asked of it into a trace.
class TracedSound : public DisplayElement {
public:
    // Keeps a reference, so the trace must outlive the sound. Once handed over, the sound is owned
    // by the options code, which is why the trace is a fixture member and not a local.
    explicit TracedSound(std::vector<std::string>& trace) : fTrace(trace) {}
    ~TracedSound() override { fTrace.push_back("deleted"); }
    bool Open(const String&) override { return true; }
    void Close() override {}
    bool IsOpen() override { return true; }
    int32_t UpdateKind() override { return 0; }
    int32_t MemoryKB() override { return 0; }
    void Play(int32_t returnAtOnce) override { fTrace.push_back("play " + std::to_string(returnAtOnce)); }
    void Stop() override { fTrace.push_back("stop"); }
    void GoToStart() override { fTrace.push_back("to start"); }

private:
    std::vector<std::string>& fTrace;
};

struct ClickCase {
    const char* name;
    // Wraps callouts of different signatures in one shape; each case uses only the arguments its
    // callout needs.
    std::function<void(KVVariable&, EventQueue&)> press;
};

class ClickSoundTest : public PreferenceCalloutsTest, public testing::WithParamInterface<ClickCase> {};

// Stopping and rewinding before playing lets a quick second press be heard from the beginning. The
// 1 asks Play to return at once, so the option does not wait for the sound. Release must stop the
// sound before deleting it and leave a null pointer behind.
TEST_P(ClickSoundTest, EveryOptionRestartsTheClickFromItsStart) {
    SetOptionsClickSound(std::make_unique<TracedSound>(fSoundTrace));
    GetParam().press(fVariable, fWorld.fQueue);
    EXPECT_EQ(fSoundTrace, (std::vector<std::string>{"stop", "to start", "play 1"}));
    fSoundTrace.clear();
    ReleaseOptionsClickSound();
    EXPECT_EQ(fSoundTrace, (std::vector<std::string>{"stop", "deleted"}));
    EXPECT_EQ(OptionsClickSound(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ClickSoundTest,
    testing::Values(ClickCase{"Toggle", [](KVVariable& v, EventQueue&) { PrefTransition(v); }},
                    ClickCase{"Cycle", [](KVVariable& v, EventQueue&) { PrefFlashBeam(v); }},
                    ClickCase{"Volume", [](KVVariable& v, EventQueue& q) { PrefEffectVol(v, 3, q); }},
                    ClickCase{"Preset", [](KVVariable&, EventQueue&) { PrefDefaults('P'); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The first half shows that a missing sound does not keep a toggle from working. The second
// installs a sound and presses an unknown preset code: the empty trace shows that the code is
// rejected before the click.
TEST_F(PreferenceCalloutsTest, WithoutAClickSoundOptionsStillWorkAndAnUnknownPresetIsSilent) {
    PrefInit();  // no asset players: no sound
    EXPECT_EQ(OptionsClickSound(), nullptr);
    fPreferences.SetTransitions(false);
    PrefTransition(fVariable);
    EXPECT_TRUE(fPreferences.Transitions());
    // Installed only after the toggle, so the trace can hold nothing but what the unknown code
    // causes.
    SetOptionsClickSound(std::make_unique<TracedSound>(fSoundTrace));
    PrefDefaults('R');
    EXPECT_TRUE(fSoundTrace.empty());
}

}  // namespace
