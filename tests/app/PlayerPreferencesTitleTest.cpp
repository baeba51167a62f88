// The player's preferences on the test title, as the program keeps them: the
// start-up push runs the title's "RegPreferences" callout, which on a first
// run takes the script's values, asks the quality question and saves; on a
// later run it reads what was saved. Shut-down saves only after a push of
// the preferences as changed.

#include <gtest/gtest.h>

#include <string>

#include "content/KVVariable.h"
#include "game/CalloutTable.h"
#include "game/PlayerPreferences.h"
#include "host/gdi/DeviceContext.h"
#include "runtime/CaptionText.h"
#include "screens/EventQueue.h"
#include "platform/Settings.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

class PlayerPreferencesTitleTest : public AppFixture {
protected:
    // Starts the application with the game's own preferences.
    void StartWithPlayerPreferences() {
        Start();
        fApplication->SetPreferencesFactory([] { return std::make_unique<PlayerPreferences>(); });
    }
    PlayerPreferences& Preferences() { return *dynamic_cast<PlayerPreferences*>(fApplication->Settings()); }

    static Settings Store() { return Settings(String(""), String(DefaultPreferences::kPublisher)); }
    static void StoreNumber(const char* name, int32_t value) {
        Store().WriteNumber(String(DefaultPreferences::kSection), String(name), value);
    }
    static bool Stored(const std::string& name) {
        return Store().ValueExists(String(DefaultPreferences::kSection), String(name.c_str()));
    }
    static int StoredCount() {
        int count = 0;
        for (const PreferenceField& field : PreferenceFields()) count += Stored(field.name) ? 1 : 0;
        for (const char* name : {"Exe Full Path", "Previous Game", "Game Save Name0", "Game Save Name1",
                                 "Game Save Name2"}) {
            count += Stored(name) ? 1 : 0;
        }
        return count;
    }

    // Kind-6 actions reach the callouts while the application lives.
    CalloutDispatchScope fDispatch;
};

// The script's values stand where the quality preset, Best Performance here,
// leaves a preference alone.
TEST_F(PlayerPreferencesTitleTest, TheFirstRunTakesTheScriptsValuesAsksAndSavesThirtyValues) {
    Install(WithLanguageAsset("english"));
    StartWithPlayerPreferences();
    fHost->Answers().QueueChoice(1);
    ASSERT_TRUE(StartUntil("PushPreferencesToScript"));
    EXPECT_EQ(fHost->Answers().ChoiceLog().size(), 1u);
    const PlayerPreferences& p = Preferences();
    EXPECT_EQ(p.PushMode(), Preferences::kAtStartUp);
    EXPECT_EQ(p.DialogVolume().Level(), 80);
    EXPECT_EQ(p.EffectVolume().Level(), 70);
    EXPECT_EQ(p.GameVolume().Level(), 60);
    EXPECT_EQ(p.MusicVolume().Level(), 0);  // the preset's
    EXPECT_EQ(p.SaveGameOnExit(), 'A');
    EXPECT_EQ(p.ActionSceneDifficulty(), 'S');
    EXPECT_EQ(p.Inventory(), 'H');
    EXPECT_EQ(p.FlashlightBrightness(), 'B');
    EXPECT_EQ(p.FlashlightBeam(), 'S');       // the preset's
    EXPECT_EQ(p.AutoSetDepth(), 'L');         // the preset's
    EXPECT_EQ(p.AutoSetResolution(), 'N');
    EXPECT_TRUE(p.Veyrance());
    EXPECT_FALSE(p.SkipIntro());
    EXPECT_FALSE(p.ClosedCaptioning());
    EXPECT_TRUE(p.RolloverText());
    EXPECT_FALSE(p.AutoRewind());
    EXPECT_FALSE(p.ThreeDSound());            // the preset's
    EXPECT_EQ(p.InstallLevel(), 'M');
    ASSERT_NE(p.BoundVariable(), nullptr);
    EXPECT_EQ(p.BoundVariable()->GetBoolean(), 1);
    EXPECT_EQ(StoredCount(), 30);
    Finish();
}

struct LaterRunCase {
    const char* language;
    int32_t storedVolume;
    int32_t volume;
    bool captions;
};

class PlayerPreferencesLaterRunTest : public PlayerPreferencesTitleTest,
                                      public testing::WithParamInterface<LaterRunCase> {};

// Saved preferences are read without a question; captions stay on only for
// English players.
TEST_P(PlayerPreferencesLaterRunTest, ReadsWhatWasSavedWithoutAsking) {
    const LaterRunCase& c = GetParam();
    Install(WithLanguageAsset(c.language));
    StartWithPlayerPreferences();
    StoreNumber("Volume Dialog", c.storedVolume);
    StoreNumber("Closed Captioning", 1);
    StoreNumber("Inventory", 'V');
    ASSERT_TRUE(StartUntil("PushPreferencesToScript"));
    EXPECT_TRUE(fHost->Answers().ChoiceLog().empty());
    const PlayerPreferences& p = Preferences();
    EXPECT_EQ(p.DialogVolume().Level(), c.volume);
    EXPECT_EQ(p.ClosedCaptioning(), c.captions);
    EXPECT_EQ(p.Inventory(), 'V');
    EXPECT_FALSE(p.RolloverText());           // missing: 0, not the script's value
    EXPECT_EQ(p.InstallLevel(), 'M');
    Finish();
}

INSTANTIATE_TEST_SUITE_P(Runs, PlayerPreferencesLaterRunTest,
                         testing::Values(LaterRunCase{"english", 150, 100, true},
                                         LaterRunCase{"english", -5, 0, true},
                                         LaterRunCase{"french", 55, 55, false},
                                         LaterRunCase{"italian", 100, 100, false}));

TEST_F(PlayerPreferencesTitleTest, ShutDownSavesOnlyAfterAPushOfTheChangedPreferences) {
    Install(WithLanguageAsset("english"));
    for (const bool pushedChanged : {false, true}) {
        StartWithPlayerPreferences();
        StoreNumber("Volume Music", 20);
        ASSERT_TRUE(StartUntil("PushPreferencesToScript"));
        Store().DeleteSection(String(DefaultPreferences::kSection));
        if (pushedChanged) fApplication->Settings()->PushToScript(Preferences::kChanged);
        Finish();
        EXPECT_EQ(StoredCount(), pushedChanged ? 30 : 0) << pushedChanged;
    }
}

// Applying the preferences starts and stops the subliminal line and switches
// our renderer's text smoothing, which shut-down puts back.
TEST_F(PlayerPreferencesTitleTest, ApplyingTakesEffectAndShutDownPutsTheSmoothingBack) {
    Install(WithLanguageAsset("english"));
    StartWithPlayerPreferences();
    StoreNumber("Subliminal Messages", 1);
    ASSERT_TRUE(StartUntil("PushPreferencesToScript"));
    ASSERT_TRUE(kestro::host::DeviceContext::TextSmoothing());
    CaptionText* const line = fApplication->GetSecondCaptionText();
    ASSERT_NE(line, nullptr);
    EventQueue queue;
    Preferences().Apply(queue);
    EXPECT_TRUE(line->IsShowing());
    EXPECT_FALSE(kestro::host::DeviceContext::TextSmoothing());
    Preferences().SetSubliminalMessages(false);
    Preferences().Apply(queue);
    EXPECT_FALSE(line->IsShowing());
    queue.DeleteAll();
    Finish();
    EXPECT_TRUE(kestro::host::DeviceContext::TextSmoothing());
}

}  // namespace
