// The preference callouts reached by name: each toggle and cycle changes its
// own preference and writes its variable, a code never set cycles to the
// second of its list, the volume sliders' steps, the binding of the 24
// variables, and variables that already hold the result left unmarked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DefaultPreferences.h"
#include "content/KVVariable.h"
#include "runtime/PreferenceCallouts.h"
#include "tests/game/CalloutFixture.h"
#include "tests/platform/PlatformTestHost.h"

namespace KESTRO_UNITY_ID {

using callout_fixtures::CalloutFixture;
using P = Preferences;

class PreferenceCalloutFixture : public CalloutFixture {
protected:
    // The world's context is pointed at fPreferences, so a callout dispatched on the world's queue
    // changes the same object that the tests set and read.
    PreferenceCalloutFixture() { fWorld.fContext.fPreferences = &fPreferences; }
    ~PreferenceCalloutFixture() override {
        // RegPreferences can leave a variable bound to fPreferences. The binding is dropped and
        // the queue pumped in the destructor's body, because that is the last moment when
        // fPreferences and the inherited fWorld both exist.
        fPreferences.BindVariable(nullptr);
        fWorld.Pump();
    }

    // Builds the named action and dispatches it directly, with no trigger in between. The tests
    // read preferences and variables as soon as this returns, without pumping the queue.
    void Run(const char* name, std::initializer_list<Operand> arguments) {
        ObjectRef<KVAction> action = Callout(name, arguments);
        DispatchCallout(action.Get(), &fWorld.fQueue);
    }

    PlatformTestHost fHost;
    // Declared after fHost, so it is built once the host exists and destroyed before the host
    // goes.
    DefaultPreferences fPreferences;
};

// One row pairs a callout's name with the getter of the flag it should turn. The getter is a
// member pointer, so one loop can read the flags of all rows.
struct ToggleByNameCase {
    const char* name;
    bool (P::*get)() const;
};

// The table serves both as the list of callouts to run and as the list of flags checked after each
// run. Thirteen rows make 169 comparisons, so a name wired to a neighbour's flag shows up twice:
// its own flag stays off and the other comes on.
constexpr ToggleByNameCase kToggles[] = {
    {"Pref3DSound", &P::ThreeDSound},       {"PrefVeyrance", &P::Veyrance},
    {"PrefAutoRewind", &P::AutoRewind},     {"PrefClosedCap", &P::ClosedCaptioning},
    {"PrefHighVideo", &P::HighQualityVideo}, {"PrefLiveEnviro", &P::LiveEnvironments},
    {"PrefRollover", &P::RolloverText},     {"PrefSkipIntro", &P::SkipIntro},
    {"PrefSkipVideo", &P::SkipClips},       {"PrefSmoothText", &P::SmoothText},
    {"PrefSubliminal", &P::SubliminalMessages}, {"PrefTransition", &P::Transitions},
    {"PrefTranslucnt", &P::Translucency},
};

// Walks the preferences' own field table and not kToggles. Fields of another kind are skipped, as
// setFlag is meant for flags alone.
void ClearFlags(P& preferences) {
    for (const PreferenceField& field : PreferenceFields()) {
        if (field.kind == PreferenceField::Kind::kFlag) (preferences.*field.setFlag)(false);
    }
}

TEST_F(PreferenceCalloutFixture, EachToggleNameTurnsOnItsOwnFlagAndWritesItsVariable) {
    for (const ToggleByNameCase& c : kToggles) {
        ClearFlags(fPreferences);
        // Starts as the integer 7, so both the type and the value have to change before the checks
        // below can pass.
        ObjectRef<KVVariable> variable = Variable(7);
        Run(c.name, {Var(variable)});
        for (const ToggleByNameCase& other : kToggles) {
            // The addresses tell whether this is the row just run, which works only while both
            // loops take their rows by reference. A copy in either loop would make the comparison
            // false throughout.
            EXPECT_EQ((fPreferences.*other.get)(), &other == &c) << c.name << " set " << other.name;
        }
        EXPECT_EQ(variable->GetType(), KVVariable::kBoolean) << c.name;
        EXPECT_EQ(variable->GetBoolean(), 1) << c.name;
    }
}

// The setter puts the code into its unset state, the getter reads it after one press, and second
// is the code that press must give.
struct CycleByNameCase {
    const char* name;
    void (P::*set)(char);
    char (P::*get)() const;
    char second;
};

class PreferenceCycleByNameTest : public PreferenceCalloutFixture,
                                  public testing::WithParamInterface<CycleByNameCase> {};

// A code never set stands one past the end of its list: the first press gives
// the list's second code, and a press on the last code wraps to the first.
TEST_P(PreferenceCycleByNameTest, AnUnsetCodeGoesToTheSecondOfItsList) {
    const CycleByNameCase& c = GetParam();
    (fPreferences.*c.set)(0);
    // An integer 0 to start with, so the Character type checked below can only come from the
    // callout's write.
    ObjectRef<KVVariable> variable = Variable(0);
    Run(c.name, {Var(variable)});
    EXPECT_EQ((fPreferences.*c.get)(), c.second);
    EXPECT_EQ(variable->GetType(), KVVariable::kCharacter);
    EXPECT_EQ(variable->GetCharacter(), c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PreferenceCycleByNameTest,
    testing::Values(CycleByNameCase{"PrefAutoDepth", &P::SetAutoSetDepth, &P::AutoSetDepth, 'A'},
                    CycleByNameCase{"PrefAutoRes", &P::SetAutoSetResolution, &P::AutoSetResolution, 'Y'},
                    CycleByNameCase{"PrefInventory", &P::SetInventory, &P::Inventory, 'V'},
                    CycleByNameCase{"PrefFlashBrght", &P::SetFlashlightBrightness, &P::FlashlightBrightness, 'B'},
                    CycleByNameCase{"PrefFlashBeam", &P::SetFlashlightBeam, &P::FlashlightBeam, 'W'},
                    CycleByNameCase{"PrefActionDiff", &P::SetActionSceneDifficulty, &P::ActionSceneDifficulty, 'H'},
                    CycleByNameCase{"PrefSaveOnExit", &P::SetSaveGameOnExit, &P::SaveGameOnExit, 'Y'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceCalloutFixture, InventoryCyclesBetweenItsTwoCodes) {
    fPreferences.SetInventory(0);
    ObjectRef<KVVariable> variable = Variable(0);
    std::string seen;
    // From the unset code the first press gives 'V', the second of the list. 'V' is also the last,
    // so the second press wraps to 'H', and the third goes on to 'V' again, which spells "VHV".
    for (int press = 0; press < 3; ++press) {
        Run("PrefInventory", {Var(variable)});
        seen += static_cast<char>(variable->GetCharacter());
    }
    EXPECT_EQ(seen, "VHV");
}

struct SliderByNameCase {
    const char* label;
    const char* name;
    SoundVolume (P::*get)() const;
    int32_t stored;    // the volume the slider starts from
    // Steps 0 and 11 are the down and up presses. The rows for 5 and 10 fit notches eleven apart
    // counted from 0: step 5 is notch 4, 4 * 11 = 44, and step 10 is notch 9, 9 * 11 = 99. The
    // rows for -1 and 12 lie outside the range and leave the volume alone.
    int32_t step;
    int32_t level;     // the volume after the step
};

class SliderByNameTest : public PreferenceCalloutFixture, public testing::WithParamInterface<SliderByNameCase> {};

TEST_P(SliderByNameTest, AStepSetsTheVolumeToItsNotchAndWritesIt) {
    const SliderByNameCase& c = GetParam();
    // All four volumes get the same starting level, so the slider under test begins at c.stored
    // whichever one the row names.
    for (auto set : {&P::SetDialogVolume, &P::SetMusicVolume, &P::SetEffectVolume, &P::SetGameVolume}) {
        (fPreferences.*set)(SoundVolume(c.stored));
    }
    // Runs after the volumes are stored and before the step, so that the sliders start from the
    // levels just set.
    Run("AudioInit", {});
    // No row expects -1, so an ignored step must still write the current level: step 12 on a
    // stored 66 has to leave 66 here.
    ObjectRef<KVVariable> variable = Variable(-1);
    Run(c.name, {Var(variable), Int(c.step)});
    EXPECT_EQ((fPreferences.*c.get)().Level(), c.level);
    EXPECT_EQ(variable->GetInteger(), c.level);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SliderByNameTest,
    testing::Values(SliderByNameCase{"UpAtTheTopStays", "PrefDialogVol", &P::DialogVolume, 100, 11, 99},
                    SliderByNameCase{"DownAtTheBottomStays", "PrefDialogVol", &P::DialogVolume, 0, 0, 0},
                    SliderByNameCase{"FiveIsNotchFour", "PrefMusicVol", &P::MusicVolume, 0, 5, 44},
                    SliderByNameCase{"TwelveIsIgnored", "PrefEffectVol", &P::EffectVolume, 66, 12, 66},
                    SliderByNameCase{"NegativeIsIgnored", "PrefVolume", &P::GameVolume, 33, -1, 33},
                    SliderByNameCase{"TenIsTheTopNotch", "PrefVolume", &P::GameVolume, 0, 10, 99}),
    [](const auto& info) { return std::string(info.param.label); });

// A result the variable already holds, in its type, leaves it unmarked; one
// that differs in value or type is written.
TEST_F(PreferenceCalloutFixture, AVariableThatAlreadyHoldsTheResultStaysUnmarked) {
    // A stored 100 comes out as 99, the top notch. Step 12 is ignored, so the result equals what
    // the variable holds and no write is due.
    fPreferences.SetGameVolume(SoundVolume(100));
    Run("AudioInit", {});
    ObjectRef<KVVariable> same = Variable(99);
    Run("PrefVolume", {Var(same), Int(12)});
    EXPECT_EQ(same->GetInteger(), 99);
    EXPECT_EQ(same->Dirty(), 0);

    // The toggle gives true. The integer 1 has the same value but another type, so the variable is
    // still rewritten and marked.
    fPreferences.SetTransitions(false);
    ObjectRef<KVVariable> integerOne = Variable(1);
    Run("PrefTransition", {Var(integerOne)});
    EXPECT_EQ(integerOne->GetType(), KVVariable::kBoolean);
    EXPECT_NE(integerOne->Dirty(), 0);

    // The mark is cleared and the preference put back to false, so that the next toggle gives true
    // once more. The variable is already the Boolean 1 and must stay unmarked.
    integerOne->SetDirty(0);
    fPreferences.SetTransitions(false);
    Run("PrefTransition", {Var(integerOne)});
    EXPECT_EQ(integerOne->Dirty(), 0);
}

// With no variable to report to, the callout leaves the flag as it was and does not toggle it
// silently.
TEST_F(PreferenceCalloutFixture, AToggleWithoutAVariableChangesNothing) {
    fPreferences.SetSkipIntro(false);
    Run("PrefSkipIntro", {});
    EXPECT_FALSE(fPreferences.SkipIntro());
}

// After a change as a whole every variable takes its preference; a variable
// that already holds it stays unmarked, and the second is bound as the hint
// feature's.
TEST_F(PreferenceCalloutFixture, RegPreferencesWritesTheTwentyFourVariablesAfterAChange) {
    std::vector<ObjectRef<KVVariable>> variables;
    std::vector<Operand> arguments;
    for (size_t i = 0; i < kPreferenceVariableCount; ++i) {
        variables.push_back(Variable(-7));
        arguments.push_back(Var(variables.back()));
    }
    fPreferences.SetThreeDSound(true);
    fPreferences.SetVeyrance(false);
    fPreferences.SetMusicVolume(SoundVolume(40));
    fPreferences.SetAutoSetResolution('Y');
    // The variables are handed over only at the dispatch below, so this push cannot reach them.
    // Their values have to arrive when RegPreferences runs.
    fPreferences.PushToScript(P::kChanged);
    variables[20]->SetInteger(40);  // Volume Music, already as stored
    // Cleared after the value is set, so that a mark found at the end could only come from the
    // callout.
    variables[20]->SetDirty(0);
    // Built by hand because Run takes an initializer list, which cannot be made from a vector
    // filled at run time.
    ObjectRef<KVAction> action = Add(new KVAction());
    action->SetKind(KVAction::kCallout);
    action->SetFunctionName(String("RegPreferences"));
    action->SetArgumentCount(static_cast<uint32_t>(arguments.size()));
    for (uint32_t i = 0; i < arguments.size(); ++i) action->SetArgument(i, arguments[i]);
    DispatchCallout(action.Get(), &fWorld.fQueue);

    EXPECT_EQ(fPreferences.BoundVariable(), variables[1].Get());
    EXPECT_EQ(variables[0]->GetType(), KVVariable::kBoolean);
    EXPECT_EQ(variables[0]->GetBoolean(), 1);
    EXPECT_EQ(variables[1]->GetBoolean(), 0);
    EXPECT_EQ(variables[21]->GetType(), KVVariable::kCharacter);
    EXPECT_EQ(variables[21]->GetCharacter(), 'Y');
    // 40 is no multiple of 11, so this also shows that the variable carries the stored level and
    // not a slider's notch.
    EXPECT_EQ(variables[20]->GetInteger(), 40);
    EXPECT_EQ(variables[20]->Dirty(), 0);
}

}  // namespace
