// Saved-game files: the names slots and prompts become, the check of a file
// before it is loaded, the save into a player's file, and a save through the
// screen whose every file step may fail.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/EventArgs.h"
#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "game/PlayerPreferences.h"
#include "game/SaveLoadScreen.h"
#include "game/SavedGameFiles.h"
#include "game/SavedGames.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/file/FileStream.h"
#include "runtime/GameControl.h"
#include "screens/ScreenEvent.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/objectdb/CrashFileSystem.h"
#include "tests/game/SaveScreenSupport.h"
#include "tests/runtime/RecordingSession.h"
#include "tests/runtime/RecordingTextEntryServices.h"

namespace KESTRO_UNITY_ID {

using game_control_fixtures::RecordingSession;
using Messages = std::vector<uint32_t>;

// --- Names.

struct NameCase {
    const char* name;
    std::string given;
    std::string appended;
    std::string replaced;
    std::string slotPath;
};

class SavedGameNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(SavedGameNameTest, AppendsOrReplacesTheExtension) {
    const NameCase& c = GetParam();
    EXPECT_EQ(WithSavedGameExtension(c.given), c.appended);
    EXPECT_EQ(ReplacingSavedGameExtension(c.given), c.replaced);
    EXPECT_EQ(SlotSavedGamePath(c.given), c.slotPath);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SavedGameNameTest,
    testing::Values(NameCase{"Plain", "SAVE1", "SAVE1.k", "SAVE1.k", "U:\\SAVE1.k"},
                    NameCase{"AlreadyK", "SAVE1.k", "SAVE1.k", "SAVE1.k", "U:\\SAVE1.k"},
                    NameCase{"UpperKIsAnotherExtension", "SAVE1.K", "SAVE1.K.k", "SAVE1.k", "U:\\SAVE1.K.k"},
                    NameCase{"OtherExtension", "notes.txt", "notes.txt.k", "notes.k", "U:\\notes.txt.k"},
                    NameCase{"PeriodInFolderOnly", "U:\\A.B\\NAME", "U:\\A.B\\NAME.k", "U:\\A.B\\NAME.k", ""},
                    NameCase{"FolderPart", "SUB\\NAME", "SUB\\NAME.k", "SUB\\NAME.k", ""},
                    NameCase{"DrivePart", "C:NAME", "C:NAME.k", "C:NAME.k", ""},
                    NameCase{"ForwardSlash", "../NAME", "../NAME.k", "../NAME.k", ""},
                    NameCase{"Empty", "", ".k", ".k", ""}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// --- Files.

constexpr int32_t kSaveVersionVariable = 5334;

// A game database over a memory file system whose saved-state store holds
// the save version 9; a recording session answers the questions.
class SavedGamesTest : public WorldFixture {
protected:
    SavedGamesTest() {
        OpenState();
        fPreviousSession = InstallGameSession(&fSession);
    }
    ~SavedGamesTest() override {
        InstallGameSession(fPreviousSession);
        ResetGameControl();
        DestroyQueuedObjects(fQueue);
    }

    void OpenState() {
        ASSERT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        if (FindContent<KVVariable>(kSaveVersionVariable, fDatabase.get()).IsNull()) {
            ReserveVersionId(fDatabase->StateStore());
            ObjectRef<KVVariable> version(new KVVariable(), kAdoptRef);
            version->fID = kSaveVersionVariable;
            fDatabase->StateStore().AddObject(version.Get(), 1, 0);
            version->SetInteger(9);
        }
    }

    // The version variable keeps its fixed id: the store hands out ids above
    // it, as a saved game's does.
    static void ReserveVersionId(GameStore& store) {
        if (store.fNextID <= kSaveVersionVariable) store.NewIDs(kSaveVersionVariable + 1 - store.fNextID);
    }

    // A database file at path; a save version unless version is negative.
    void WriteDatabase(const std::string& path, int32_t version) {
        GameStore store(path.c_str());
        ASSERT_EQ(store.Create(), 0);
        ASSERT_EQ(store.OpenOrCreate(kGenericRead | kGenericWrite), 0);
        EXPECT_EQ(CNeoFailure::Try([&] {
                      CurrentDatabaseScope scope(&store);
                      if (version >= 0) {
                          ReserveVersionId(store);
                          ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
                          variable->fID = kSaveVersionVariable;
                          store.AddObject(variable.Get(), 1, 0);
                          variable->SetInteger(version);
                      }
                      store.Commit(false);
                  }),
                  0);
        store.Close(false);
    }

    std::vector<uint8_t> Bytes(const std::string& path) const {
        std::shared_ptr<MemoryFileData> data = fFiles.Find(path);
        return data != nullptr ? data->fBytes : std::vector<uint8_t>{};
    }
    bool Exists(const std::string& path) const { return fFiles.Find(path) != nullptr; }

    RecordingSession fSession;
    GameSession* fPreviousSession = nullptr;
    EventQueue fQueue;
};

struct LoadCase {
    const char* name;
    std::function<void(SavedGamesTest&)> make;  // makes U:\GAME.k
    LoadOutcome outcome;
    Messages told;
};

class LoadGameFileTest : public SavedGamesTest, public testing::WithParamInterface<LoadCase> {
public:
    void Write(const std::string& path, int32_t version) { WriteDatabase(path, version); }
    MemoryFileSystem& Files() { return fFiles; }
    // A playable saved game at path, its bytes then changed by damage.
    void WriteDamaged(const std::string& path, const std::function<void(std::vector<uint8_t>&)>& damage) {
        WriteDatabase(path, 9);
        damage(fFiles.Find(path)->fBytes);
    }
    template <class Body>
    void Older(uint32_t format, Body&& body) {
        AsOlderBuild(format, GameDatabase::kCurrentDataVersion, body);
        Open();
        OpenState();
    }
};

TEST_P(LoadGameFileTest, ChecksTheFileWithoutWritingIt) {
    const LoadCase& c = GetParam();
    const std::string path = "U:\\GAME.k";
    c.make(*this);
    const std::vector<uint8_t> before = Bytes(path);
    EXPECT_EQ(LoadGameFile(Path(String(path.c_str())), fQueue), c.outcome);
    EXPECT_EQ(fSession.fTold, c.told);
    EXPECT_EQ(Bytes(path), before);
    const bool started = c.outcome == LoadOutcome::kStarted;
    EXPECT_EQ(gPendingFlowRequest != nullptr, started);
    EXPECT_EQ(IsGameOpen(), started);
    if (started) {
        EXPECT_EQ(gPendingFlowRequest->Value(), GameRequest::kOpenSavedGame);
        EXPECT_EQ(std::string(CurrentGamePath().Text().Text()), path);
    } else {
        EXPECT_TRUE(CurrentGamePath().IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadGameFileTest,
    testing::Values(
        LoadCase{"Missing", [](SavedGamesTest&) {}, LoadOutcome::kNotSavedGame, {13}},
        LoadCase{"EmptyFile", [](SavedGamesTest& t) { static_cast<LoadGameFileTest&>(t).Files().Add("U:\\GAME.k"); },
                 LoadOutcome::kNotSavedGame, {13}},
        LoadCase{"NotADatabase",
                 [](SavedGamesTest& t) {
                     static_cast<LoadGameFileTest&>(t).Files().Add("U:\\GAME.k",
                                                                   std::vector<uint8_t>(600, uint8_t{0x5A}));
                 },
                 LoadOutcome::kNotSavedGame, {13}},
        LoadCase{"Format0x500",
                 [](SavedGamesTest& t) {
                     auto& test = static_cast<LoadGameFileTest&>(t);
                     test.Older(0x500, [&] { test.Write("U:\\GAME.k", 9); });
                 },
                 LoadOutcome::kNotSavedGame, {13}},
        LoadCase{"NoVersion", [](SavedGamesTest& t) { static_cast<LoadGameFileTest&>(t).Write("U:\\GAME.k", -1); },
                 LoadOutcome::kTooOld, {41}},
        LoadCase{"Version8", [](SavedGamesTest& t) { static_cast<LoadGameFileTest&>(t).Write("U:\\GAME.k", 8); },
                 LoadOutcome::kTooOld, {41}},
        LoadCase{"Version9", [](SavedGamesTest& t) { static_cast<LoadGameFileTest&>(t).Write("U:\\GAME.k", 9); },
                 LoadOutcome::kStarted, {}},
        // Damage behind a whole header: the file is a saved game, refused.
        LoadCase{"CutAfterTheHeader",
                 [](SavedGamesTest& t) {
                     static_cast<LoadGameFileTest&>(t).WriteDamaged(
                         "U:\\GAME.k", [](std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() - 8); });
                 },
                 LoadOutcome::kDamaged, {13}},
        LoadCase{"FreeListRootFlipped",
                 [](SavedGamesTest& t) {
                     static_cast<LoadGameFileTest&>(t).WriteDamaged(
                         "U:\\GAME.k", [](std::vector<uint8_t>& bytes) { bytes[4] = static_cast<uint8_t>(~bytes[4]); });
                 },
                 LoadOutcome::kDamaged, {13}},
        LoadCase{"Version9ReadOnly",
                 [](SavedGamesTest& t) {
                     auto& test = static_cast<LoadGameFileTest&>(t);
                     test.Write("U:\\GAME.k", 9);
                     test.Files().SetReadOnly("U:\\GAME.k", true);
                 },
                 LoadOutcome::kStarted, {}}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(SavedGamesTest, AnEmptyPathLoadsNothingAndSaysNothing) {
    EXPECT_EQ(LoadGameFile(Path(), fQueue), LoadOutcome::kNoPath);
    EXPECT_TRUE(fSession.fTold.empty());
    EXPECT_EQ(gPendingFlowRequest, nullptr);
}

TEST_F(SavedGamesTest, TheDatabaseCheckAnswersByFormat) {
    WriteDatabase("U:\\NEW.k", 9);
    EXPECT_TRUE(CheckDatabaseFile("U:\\NEW.k", kSavedGameFormat));
    EXPECT_TRUE(CheckDatabaseFile("U:\\NEW.k", 0));
    EXPECT_FALSE(CheckDatabaseFile("U:\\NEW.k", 0x500));
    EXPECT_FALSE(CheckDatabaseFile("U:\\NONE.k", 0));
    fFiles.CreateDirectory("U:\\FOLDER.k");
    EXPECT_FALSE(CheckDatabaseFile("U:\\FOLDER.k", 0));
}

TEST_F(SavedGamesTest, ASaveWritesTheWorkingCopyAndThePlayersFileUnderTheSavedGameExtension) {
    fFiles.Add("U:\\NOTES.txt");
    ASSERT_TRUE(SaveGameToFile(String("U:\\NOTES.txt"), fQueue));
    EXPECT_FALSE(Exists("U:\\NOTES.txt")) << "an empty file under the name given goes";
    EXPECT_EQ(CheckSavedGameFile("U:\\NOTES.k"), SavedGameCheck::kPlayable);
    EXPECT_EQ(Bytes("U:\\NOTES.k"), Bytes("U:\\Temp.gam"));
    EXPECT_FALSE(Exists("U:\\NOTES.k.saving"));
    EXPECT_EQ(std::string(CurrentGamePath().Text().Text()), "U:\\NOTES.k");
    EXPECT_TRUE(fSession.fTold.empty());
}

TEST_F(SavedGamesTest, AFileWithContentUnderTheNameGivenStays) {
    fFiles.Add("U:\\NOTES.txt", {1, 2, 3});
    ASSERT_TRUE(SaveGameToFile(String("U:\\NOTES.txt"), fQueue));
    EXPECT_EQ(Bytes("U:\\NOTES.txt"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SavedGamesTest, AReadOnlyTargetIsToldAndKeepsItsBytesAndTheCurrentGame) {
    const Path current(String("U:\\MINE.k"));
    SetCurrentGamePath(current);
    fFiles.Add("U:\\LOCKED.k", {7, 7});
    fFiles.SetReadOnly("U:\\LOCKED.k", true);
    // The test looks at the file the save would write, not the name given.
    EXPECT_FALSE(SaveGameToFile(String("U:\\LOCKED.txt"), fQueue));
    EXPECT_EQ(fSession.fTold, Messages{14});
    EXPECT_EQ(Bytes("U:\\LOCKED.k"), (std::vector<uint8_t>{7, 7}));
    EXPECT_TRUE(Path::SameAs(CurrentGamePath(), current));
}

TEST_F(SavedGamesTest, AnEmptyNameSavesNothing) {
    EXPECT_FALSE(SaveGameToFile(String(""), fQueue));
    EXPECT_FALSE(Exists("U:\\Temp.gam"));
    EXPECT_TRUE(fSession.fTold.empty());
}

// --- A save through the screen whose nth file step fails.

// The screen's services over the real files, with slot names of their own.
class SlotNames final : public SaveLoadScreenServices {
public:
    SafeString SlotName(int32_t slot) override { return SafeString(fNames[static_cast<size_t>(slot)].c_str()); }
    void SetSlotName(int32_t slot, const String& name) override { fNames[static_cast<size_t>(slot)] = name.Text(); }
    void PlayClick() override {}

    std::array<std::string, 3> fNames;
};

TEST_F(SavedGamesTest, EveryFailingFileStepOfASaveLeavesTheOldSaveOrTheNewWithNamesMatchingTheDisk) {
    fDatabase->Commit();
    const Path workingCopy(String("U:\\Temp.gam"));
    ASSERT_TRUE(CNeoFailure::Try([&] { fDatabase->StateStore().SaveToPath(workingCopy); }) == 0);
    WriteDatabase("U:\\OLD.k", 9);
    const std::vector<uint8_t> old = Bytes("U:\\OLD.k");
    fDatabase.reset();

    text_entry_fixtures::RecordingServices text;
    const TextEntryServicesScope textScope(text);
    uint64_t nth = 1;
    for (;; ++nth) {
        ASSERT_LT(nth, 500u) << "the save never succeeds";
        CrashFileSystem files(fFiles);
        kestro::host::FileSystem* const previous = SetDatabaseFileSystem(&files);
        SlotNames names;
        names.fNames = {"OLD", "", ""};
        bool saved = false;
        {
            GameDatabase database(Path(String(kContentPath)), workingCopy);
            ASSERT_TRUE(database.Open(GameDatabase::kModeReadWrite));
            database.MakeCurrent();
            // A change of the running game for the save to carry.
            FindContent<KVVariable>(kSaveVersionVariable, &database)->SetInteger(10);
            SaveLoadScreen screen(names);
            screen.OpenSaveScreen(fQueue, SaveLoadScreen::kPlayerSave);
            screen.Init(fQueue);
            for (const char c : std::string("NEW")) PressScreenKey(screen, c, fQueue);
            fSession.fTold.clear();
            files.FailAt(nth);
            screen.Commit(true, fQueue);
            files.FailAt(0);
            saved = fSession.fTold.empty();
            CNeoFailure::Try([&] { database.Close(); });
        }
        SetDatabaseFileSystem(previous);
        DestroyQueuedObjects(fQueue);
        MemoryFileSystem disk = files.Image();
        auto bytes = [&disk](const std::string& path) {
            std::shared_ptr<MemoryFileData> data = disk.Find(path);
            return data != nullptr ? data->fBytes : std::vector<uint8_t>{};
        };
        ASSERT_EQ(disk.Find("U:\\NEW.k.saving"), nullptr) << "a temporary is left, fault at change " << nth;
        if (!saved) {
            ASSERT_EQ(names.fNames[0], "OLD") << "fault at change " << nth;
            ASSERT_EQ(bytes("U:\\OLD.k"), old) << "the old save is lost, fault at change " << nth;
            ASSERT_TRUE(files.Struck());
            continue;
        }
        ASSERT_EQ(names.fNames[0], "NEW") << "fault at change " << nth;
        ASSERT_NE(disk.Find("U:\\NEW.k"), nullptr) << "fault at change " << nth;
        {
            kestro::host::FileSystem* const before = SetDatabaseFileSystem(&disk);
            GameDatabase check(Path(String(kContentPath)), Path(String("U:\\NEW.k")));
            ASSERT_TRUE(check.Open(GameDatabase::kModeRead)) << "fault at change " << nth;
            EXPECT_EQ(FindContent<KVVariable>(kSaveVersionVariable, &check)->GetInteger(), 10);
            check.Close();
            SetDatabaseFileSystem(before);
        }
        if (!files.Struck()) {
            EXPECT_EQ(disk.Find("U:\\OLD.k"), nullptr) << "the old slot's file stays";
            break;
        }
    }
    EXPECT_GT(nth, 3u);
}

}  // namespace
