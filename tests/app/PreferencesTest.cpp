// The application's preferences in the settings: each preference under its
// stored name and encoding, read back as saved, missing values read as 0 but
// for the install level, stored volumes clamped, and the first-run test.

#include <gtest/gtest.h>

#include <string>

#include "app/DefaultPreferences.h"
#include "platform/Settings.h"
#include "tests/platform/PlatformTestHost.h"

namespace KESTRO_UNITY_ID {

// Checks DefaultPreferences against the settings from both sides. Stored and Store reach the raw
// numbers of its section directly, while the object under test uses its own save and read. A save
// is therefore judged by the numbers it leaves and a read by numbers planted beforehand, so a
// mistake made alike in both directions can't cancel itself out. The last test needs no settings
// and runs without the fixture.
class PreferencesStoreTest : public testing::Test {
protected:
    int32_t Stored(const char* name) const {
        return fStore.ReadNumber(String(DefaultPreferences::kSection), String(name));
    }
    void Store(const char* name, int32_t value) {
        fStore.WriteNumber(String(DefaultPreferences::kSection), String(name), value);
    }

    // Must stay declared before fStore: members are built in this order and destroyed in reverse,
    // so the host is there for the store's whole life.
    PlatformTestHost fHost;
    Settings fStore{String(""), String(DefaultPreferences::kPublisher)};
};

// Every preference set away from the stand-in's first values.
void SetDistinct(Preferences& p) {
    // The four volumes differ from one another, so two volumes stored under each other's names
    // would show.
    p.SetDialogVolume(SoundVolume(11));
    p.SetMusicVolume(SoundVolume(22));
    p.SetEffectVolume(SoundVolume(33));
    p.SetGameVolume(SoundVolume(44));
    p.SetThreeDSound(false);
    p.SetAutoSetDepth('H');
    p.SetAutoSetResolution('Y');
    p.SetRolloverText(true);
    p.SetInventory('V');
    p.SetClosedCaptioning(true);
    p.SetSubliminalMessages(true);
    p.SetTransitions(false);
    p.SetTranslucency(false);
    p.SetSmoothText(false);
    p.SetFlashlightBrightness('D');
    p.SetFlashlightBeam('S');
    p.SetVeyrance(true);
    p.SetActionSceneDifficulty('E');
    p.SetAutoRewind(true);
    p.SetSaveGameOnExit('N');
    p.SetSkipIntro(true);
    p.SetSkipClips(false);
    p.SetHighQualityVideo(false);
    p.SetLiveEnvironments(false);
    // Not 'M', which a missing install level reads as, so a lost value can't pass for a saved one.
    p.SetInstallLevel('X');
}

struct StoredCase {
    const char* name;
    // Letters are compared as character codes, so 'H' stands for 72; switches are 0 or 1.
    int32_t value;
};

TEST_F(PreferencesStoreTest, SavingWritesEachPreferenceUnderItsNameAndReadingGivesItBack) {
    DefaultPreferences saved;
    // Has to come before the save, which turns the answer to true.
    EXPECT_FALSE(saved.ProductKeyExists());
    SetDistinct(saved);
    EXPECT_TRUE(saved.SavePreferences());
    EXPECT_TRUE(saved.ProductKeyExists());
    const StoredCase cases[] = {
        {"Volume Dialog", 11}, {"Volume Music", 22},         {"Volume Effect", 33},
        {"Volume Game", 44},   {"3D Sound", 0},              {"Auto Set Depth", 'H'},
        {"Auto Set Resolution", 'Y'}, {"Rollover Text", 1}, {"Inventory", 'V'},
        {"Closed Captioning", 1}, {"Subliminal Messages", 1}, {"Transitions", 0},
        {"Translucency", 0},   {"Smooth Text", 0},           {"Flashlight Brightness", 'D'},
        {"Flashlight Beam", 'S'}, {"Veyrance", 1},           {"ActionSceneDifficulty", 'E'},
        {"Auto Rewind", 1},    {"Save Game On Exit", 'N'},   {"Skip Intro", 1},
        {"Skip Clips", 0},     {"High Quality Video", 0},    {"Live Environments", 0},
        {"Install Level", 'X'},
    };
    for (const StoredCase& c : cases) EXPECT_EQ(Stored(c.name), c.value) << c.name;

    // A second object, so its values can come only from the settings and not from what SetDistinct
    // left in memory.
    DefaultPreferences read;
    EXPECT_TRUE(read.ReadPreferences());
    // Saving what was read stores the same values again.
    read.SavePreferences();
    // Had the read lost Volume Game, the second save would have put another number over 44 and
    // this pass would fail.
    for (const StoredCase& c : cases) EXPECT_EQ(Stored(c.name), c.value) << c.name;
    EXPECT_EQ(read.Inventory(), 'V');
    EXPECT_EQ(read.GameVolume().Level(), 44);
    EXPECT_TRUE(read.Veyrance());
    EXPECT_TRUE(read.HintsOn());
    EXPECT_FALSE(read.TransitionsOn());
    EXPECT_EQ(read.InventoryMode(), 'V');
}

TEST_F(PreferencesStoreTest, MissingValuesReadAsZeroButTheInstallLevelAndVolumesAreClamped) {
    Store("Volume Dialog", 150);
    Store("Volume Music", -5);
    Store("Auto Set Depth", 0x141);  // a code keeps its low 8 bits
    DefaultPreferences read;
    read.ReadPreferences();
    EXPECT_EQ(read.DialogVolume().Level(), 100);
    EXPECT_EQ(read.MusicVolume().Level(), 0);
    // 0x141 is 321; without the 256 above the low byte, 65 remains, the code of 'A'.
    EXPECT_EQ(read.AutoSetDepth(), 'A');
    EXPECT_EQ(read.EffectVolume().Level(), 0);
    EXPECT_FALSE(read.ThreeDSound());
    EXPECT_FALSE(read.SkipClips());
    // The number 0, not the digit '0', whose code is 48.
    EXPECT_EQ(read.Inventory(), 0);
    EXPECT_EQ(read.InstallLevel(), 'M');
}

TEST(PreferencesTest, BeforeAnyPushTheModeSaysNothingWasPushed) {
    DefaultPreferences preferences;
    EXPECT_EQ(preferences.PushMode(), Preferences::kNotPushed);
    EXPECT_EQ(preferences.ChangeMode(), Preferences::kNotPushed);
    preferences.PushToScript(Preferences::kChanged);
    EXPECT_EQ(preferences.ChangeMode(), Preferences::kChanged);
    // Here the limit applies without any read: 250 set directly comes back as 100.
    preferences.SetDialogVolume(SoundVolume(250));
    EXPECT_EQ(preferences.DialogVolume().Level(), 100);
}

}  // namespace
