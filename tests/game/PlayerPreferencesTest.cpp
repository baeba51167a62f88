// The player's preferences in the settings: the game's first values, the
// thirty values a save writes, what a read gives back where values are
// missing, out of range or too long, and the saved-game slots.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/PlayerPreferences.h"
#include "platform/Settings.h"
#include "tests/platform/PlatformTestHost.h"

namespace KESTRO_UNITY_ID {

using P = Preferences;

// Gives the tests direct access to the settings that PlayerPreferences reads and writes, so one
// side can be set up or checked without relying on the other.
class PlayerPreferencesStoreTest : public testing::Test {
protected:
    int32_t Stored(const std::string& name) const {
        return fStore.ReadNumber(String(PlayerPreferences::kSection), String(name.c_str()));
    }
    void Store(const char* name, int32_t value) {
        fStore.WriteNumber(String(PlayerPreferences::kSection), String(name), value);
    }
    // Writes to the section ReadPreferences looks in, with no limit on length here, so a test can
    // store a text longer than the preferences accept.
    void StoreText(const std::string& name, const std::string& text) {
        fStore.WriteText(String(PlayerPreferences::kSection), String(name.c_str()), String(text.c_str()));
    }
    // Asks only whether a value is there, so numbers and texts can be checked in the same loop.
    bool Exists(const std::string& name) const {
        return fStore.ValueExists(String(PlayerPreferences::kSection), String(name.c_str()));
    }

    // Declared before fStore, so the host is in place before the settings are built and goes after
    // them.
    PlatformTestHost fHost;
    Settings fStore{String(""), String("Peldorine")};
};

struct FlagCase {
    const char* name;
    // A getter of the base class Preferences, called on a PlayerPreferences object with the .*
    // operator.
    bool (P::*get)() const;
    // The value in a new object, before anything is read. A read doesn't fall back on it: a
    // missing flag reads as false.
    bool initial;
};

constexpr FlagCase kFlags[] = {
    {"3D Sound", &P::ThreeDSound, true},          {"Rollover Text", &P::RolloverText, true},
    {"Closed Captioning", &P::ClosedCaptioning, false}, {"Subliminal Messages", &P::SubliminalMessages, false},
    {"Transitions", &P::Transitions, false},      {"Translucency", &P::Translucency, false},
    {"Smooth Text", &P::SmoothText, false},       {"Veyrance", &P::Veyrance, true},
    {"Auto Rewind", &P::AutoRewind, false},       {"Skip Intro", &P::SkipIntro, false},
    {"Skip Clips", &P::SkipClips, false},         {"High Quality Video", &P::HighQualityVideo, true},
    {"Live Environments", &P::LiveEnvironments, false},
};

// The preferences kept as a single character. They start as 0, the number, and not as the digit
// '0'.
constexpr char (P::*kCodes[])() const = {&P::AutoSetDepth,         &P::AutoSetResolution, &P::Inventory,
                                         &P::FlashlightBrightness, &P::FlashlightBeam,    &P::ActionSceneDifficulty,
                                         &P::SaveGameOnExit,       &P::InstallLevel};

// Nothing is read here, so the values are those the constructor gives. No settings have been
// written either, which is why the product key doesn't exist yet.
TEST_F(PlayerPreferencesStoreTest, AFreshRecordHasTheGamesFirstValuesAndNothingPushed) {
    const PlayerPreferences fresh;
    for (const FlagCase& c : kFlags) EXPECT_EQ((fresh.*c.get)(), c.initial) << c.name;
    for (auto code : kCodes) EXPECT_EQ((fresh.*code)(), 0);
    for (const SoundVolume& volume : {fresh.DialogVolume(), fresh.MusicVolume(), fresh.EffectVolume(), fresh.GameVolume()}) {
        EXPECT_EQ(volume.Level(), 0);
    }
    EXPECT_EQ(fresh.PushMode(), P::kNotPushed);
    EXPECT_EQ(fresh.PreviousGame(), 0);
    EXPECT_FALSE(fresh.ProductKeyExists());
}

// A product key without the preferences' section: every value reads 0, the
// flags that start on included, and the install level becomes "M".
TEST_F(PlayerPreferencesStoreTest, WithoutTheSectionEveryPreferenceReadsZero) {
    // A value in some other section is enough to make the product key exist while the preferences'
    // own section stays missing.
    fStore.WriteNumber(String("Elsewhere"), String("Anything"), 1);
    PlayerPreferences read;
    // Puts a name in slot 2, which also makes 2 the previous game. The checks below then show that
    // the read replaces what the object held and doesn't just leave it alone.
    read.SetGameSaveName(2, String("old"));
    ASSERT_TRUE(read.ProductKeyExists());
    EXPECT_TRUE(read.ReadPreferences());
    for (const FlagCase& c : kFlags) EXPECT_FALSE((read.*c.get)()) << c.name;
    for (auto code : kCodes) {
        // The install level is left out because it is the one code that doesn't read as 0; it is
        // checked on its own below.
        if (code != &P::InstallLevel) {
            EXPECT_EQ((read.*code)(), 0);
        }
    }
    EXPECT_EQ(read.InstallLevel(), 'M');
    EXPECT_EQ(read.PreviousGame(), 0);
    EXPECT_EQ(std::string(read.GameSaveName(2).Text()), "");
    EXPECT_EQ(std::string(read.ExeFullPath().Text()), "");
}

TEST_F(PlayerPreferencesStoreTest, ASaveWritesThirtyValuesThatAReadGivesBack) {
    PlayerPreferences saved;
    saved.SetDialogVolume(SoundVolume(12));
    saved.SetInventory('V');
    saved.SetInstallLevel('M');
    saved.SetExeFullPath(String("C:\\Games\\Kestro.exe"));
    saved.SetGameSaveName(0, String("Harbour"));
    // Slot 2 is named last, and the last slot named becomes the previous game. Swapping this line
    // with the one before would make it 0.
    saved.SetGameSaveName(2, String("Lighthouse"));
    EXPECT_EQ(saved.PreviousGame(), 2);
    EXPECT_TRUE(saved.SavePreferences());

    std::vector<std::string> names;
    for (const PreferenceField& field : PreferenceFields()) names.emplace_back(field.name);
    for (const char* name : {"Exe Full Path", "Previous Game", "Game Save Name0", "Game Save Name1", "Game Save Name2"}) {
        names.emplace_back(name);
    }
    // The table gives twenty-five fields and the list above five more, the path, the previous game
    // and three slot names. A preference added to the table changes this total.
    ASSERT_EQ(names.size(), 30u);
    // Slot 1 was never named, but its value must be written all the same.
    for (const std::string& name : names) EXPECT_TRUE(Exists(name)) << name;
    EXPECT_EQ(Stored("Volume Dialog"), 12);
    // A character is stored as its number, so it can be read back with Stored and compared with
    // 'V'.
    EXPECT_EQ(Stored("Inventory"), 'V');
    EXPECT_EQ(Stored("Previous Game"), 2);

    // A second object, so that what it returns can only have come from the settings.
    PlayerPreferences read;
    read.ReadPreferences();
    EXPECT_EQ(read.DialogVolume().Level(), 12);
    EXPECT_EQ(read.Inventory(), 'V');
    EXPECT_EQ(std::string(read.ExeFullPath().Text()), "C:\\Games\\Kestro.exe");
    EXPECT_EQ(std::string(read.GameSaveName(0).Text()), "Harbour");
    EXPECT_EQ(std::string(read.GameSaveName(1).Text()), "");
    EXPECT_EQ(std::string(read.PreviousGameSaveName().Text()), "Lighthouse");
}

// The save screen's names reach the settings by themselves: the other
// preferences stay as stored until the preferences are saved as a whole.
TEST_F(PlayerPreferencesStoreTest, TheSlotNamesAreSavedWithoutTheOtherPreferences) {
    // The settings hold 40 and the changed object 12. Reading 40 at the end shows that saving the
    // names didn't write the volume.
    Store("Volume Dialog", 40);
    PlayerPreferences changed;
    changed.SetDialogVolume(SoundVolume(12));
    changed.SetGameSaveName(0, String("Harbour"));
    changed.SetGameSaveName(1, String("Pier"));
    changed.SaveGameSaveNames();

    PlayerPreferences read;
    read.ReadPreferences();
    EXPECT_EQ(std::string(read.GameSaveName(0).Text()), "Harbour");
    // Slot 1 was named last, and a new object finds its name as the previous one: the number of
    // the previous game is saved together with the names.
    EXPECT_EQ(std::string(read.PreviousGameSaveName().Text()), "Pier");
    EXPECT_EQ(read.DialogVolume().Level(), 40);
}

struct StoredVolumeCase {
    int32_t stored;
    int32_t level;
};

class PlayerPreferencesVolumeTest : public PlayerPreferencesStoreTest,
                                    public testing::WithParamInterface<StoredVolumeCase> {};

// The same number is stored for all four volumes, so each must be limited in the same way.
TEST_P(PlayerPreferencesVolumeTest, AStoredVolumeIsClampedToTheScale) {
    const char* const names[] = {"Volume Dialog", "Volume Music", "Volume Effect", "Volume Game"};
    for (const char* name : names) Store(name, GetParam().stored);
    PlayerPreferences read;
    read.ReadPreferences();
    for (const SoundVolume& volume : {read.DialogVolume(), read.MusicVolume(), read.EffectVolume(), read.GameVolume()}) {
        EXPECT_EQ(volume.Level(), GetParam().level);
    }
}

// 150 comes down to 100 and -5 up to 0, while 100, the upper end, and 37 pass unchanged.
INSTANTIATE_TEST_SUITE_P(Levels, PlayerPreferencesVolumeTest,
                         testing::Values(StoredVolumeCase{150, 100}, StoredVolumeCase{-5, 0},
                                         StoredVolumeCase{100, 100}, StoredVolumeCase{37, 37}));

// The slot named last indexes the three names: a stored number outside them
// reads as the first.
TEST_F(PlayerPreferencesStoreTest, APreviousGameOutsideTheSlotsReadsAsTheFirst) {
    for (int32_t i = 0; i < PlayerPreferences::kSaveSlotCount; ++i) {
        // Each slot gets a text of its own, so the name returned later shows which slot was really
        // used.
        StoreText("Game Save Name" + std::to_string(i), "slot " + std::to_string(i));
    }
    // The number 3 is the first past the slots, -1 lies below them, and 0x10000 is 65536, far
    // outside. None is moved to the nearest slot: 3 reads as 0, not 2.
    const struct {
        int32_t stored;
        int32_t previous;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {0x10000, 0}};
    for (const auto& c : cases) {
        Store("Previous Game", c.stored);
        // A new object for each case, so no number carries over from the case before.
        PlayerPreferences read;
        read.ReadPreferences();
        EXPECT_EQ(read.PreviousGame(), c.previous) << c.stored;
        EXPECT_EQ(std::string(read.PreviousGameSaveName().Text()), "slot " + std::to_string(c.previous)) << c.stored;
    }
}

TEST_F(PlayerPreferencesStoreTest, TextsAreKeptToTheirLongestLength) {
    const std::string longest(PlayerPreferences::kMaxTextLength, 'n');
    // Four characters too many, which the read must cut off. The slot name below has exactly the
    // longest length and must come back whole.
    StoreText("Exe Full Path", longest + "tail");
    StoreText("Game Save Name1", longest);
    PlayerPreferences preferences;
    preferences.ReadPreferences();
    EXPECT_EQ(std::string(preferences.ExeFullPath().Text()), longest);
    EXPECT_EQ(std::string(preferences.GameSaveName(1).Text()), longest);
    // The setter cuts as well, without a save or a read: one character over the limit is dropped
    // at once.
    preferences.SetGameSaveName(0, String((longest + "x").c_str()));
    EXPECT_EQ(std::string(preferences.GameSaveName(0).Text()), longest);
}

TEST_F(PlayerPreferencesStoreTest, OnlyTheThreeSlotsTakeANameAndBecomeThePreviousGame) {
    PlayerPreferences preferences;
    // Slot 1 is named first so that the previous game is not 0. If a refused slot reset it to the
    // first, the check in the loop would notice.
    preferences.SetGameSaveName(1, String("pier"));
    // The numbers just below and just above the slots 0 to 2. Setting a name there changes
    // nothing, and asking for one gives an empty text.
    for (const int32_t outside : {-1, 3}) {
        preferences.SetGameSaveName(outside, String("nowhere"));
        EXPECT_EQ(preferences.PreviousGame(), 1) << outside;
        EXPECT_EQ(std::string(preferences.GameSaveName(outside).Text()), "") << outside;
    }
    EXPECT_EQ(std::string(preferences.PreviousGameSaveName().Text()), "pier");
}

}  // namespace
