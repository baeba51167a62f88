// Saved-game files: the names slots and prompts become, the check of a file
// before it is loaded, the save into a player's file, a save through the
// screen whose every file step may fail, and the capture's commit and the
// save's reads failing on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "content/EventArgs.h"
#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVGameState.h"
#include "content/KVPhoto.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "game/GameStateCapture.h"
#include "game/PlayerPreferences.h"
#include "game/SaveLoadScreen.h"
#include "game/SavedGameFiles.h"
#include "game/SavedGames.h"
#include "host/MountedFileSystem.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/FileStream.h"
#include "runtime/GameControl.h"
#include "runtime/GameStateHolder.h"
#include "runtime/RuntimeContext.h"
#include "screens/MessageNumbers.h"
#include "screens/ScreenEvent.h"
#include "tests/TempFolder.h"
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
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // has to be unique in the table and made of letters and digits.
    const char* name;
    std::string given;
    std::string appended;
    std::string replaced;
    // An empty string means that the name can't become a slot's file, not that the result is left
    // untested.
    std::string slotPath;
};

class SavedGameNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(SavedGameNameTest, AppendsOrReplacesTheExtension) {
    const NameCase& c = GetParam();
    EXPECT_EQ(WithSavedGameExtension(c.given), c.appended);
    EXPECT_EQ(ReplacingSavedGameExtension(c.given), c.replaced);
    EXPECT_EQ(SlotSavedGamePath(c.given), c.slotPath);
}

// In U:\A.B\NAME the last period belongs to the folder, so replacing must add .k after NAME and
// not cut the path at A. A slot name with a backslash, a drive, a forward slash or no text at all
// yields no path, which keeps a slot's file directly under U:\.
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
    // The assertion sits in OpenState and not here because ASSERT_TRUE returns from the function
    // it stands in, which a constructor doesn't allow. When it fails, the constructor still goes
    // on and installs the session, so the destructor has a previous session to put back either
    // way.
    SavedGamesTest() {
        OpenState();
        fPreviousSession = InstallGameSession(&fSession);
    }
    // The previous session goes back first, because the installed one is a member that dies with
    // the fixture. The queue is emptied here in the body, while the members are still alive, and
    // its activation targets are destroyed through their events.
    ~SavedGamesTest() override {
        InstallGameSession(fPreviousSession);
        ResetGameControl();
        DestroyQueuedObjects(fQueue);
    }

    // May be called again after the database was opened anew, as Older does. The lookup comes
    // first so that a store which already has the version variable doesn't get a second one under
    // the same id.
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
        // Asks for just enough ids to bring the next one to 5335. With fNextID at 100 that is 5334
        // + 1 - 100 = 5235 ids, the numbers 100 to 5334. A store that is already past 5334 is left
        // alone, which also keeps the count from going below 1.
        if (store.fNextID <= kSaveVersionVariable) store.NewIDs(kSaveVersionVariable + 1 - store.fNextID);
    }

    // A database file at path; a save version unless version is negative.
    void WriteDatabase(const std::string& path, int32_t version) {
        // Works on a store of its own, apart from the fixture's database, and closes it before
        // returning so that a test can read or damage the finished bytes. With version -1 the file
        // is still committed as a whole database, just without the variable.
        GameStore store(path.c_str());
        ASSERT_EQ(store.Create(), 0);
        ASSERT_EQ(store.OpenOrCreate(kGenericRead | kGenericWrite), 0);
        // Try turns a failure into a code, with 0 for none, and the check is an EXPECT so that the
        // store is closed below even when the commit failed.
        EXPECT_EQ(CNeoFailure::Try([&] {
                      // Makes this store the current database while the variable is created and
                      // added, and puts the former one back when the lambda ends, also on a
                      // failure.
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

    // A missing file and an empty one both give an empty vector. Use Exists where the difference
    // matters.
    std::vector<uint8_t> Bytes(const std::string& path) const {
        std::shared_ptr<MemoryFileData> data = fFiles.Find(path);
        return data != nullptr ? data->fBytes : std::vector<uint8_t>{};
    }
    bool Exists(const std::string& path) const { return fFiles.Find(path) != nullptr; }

    RecordingSession fSession;
    // Not owned: the session that was installed before this fixture, kept for the destructor.
    GameSession* fPreviousSession = nullptr;
    EventQueue fQueue;
};

struct LoadCase {
    const char* name;
    // Takes the base class because LoadGameFileTest is defined further down and needs LoadCase as
    // its parameter type. The cases cast back to LoadGameFileTest, which holds because that is the
    // fixture they run on.
    std::function<void(SavedGamesTest&)> make;  // makes U:\GAME.k
    LoadOutcome outcome;
    // The message numbers in the order the player is told them; empty when nothing may be said.
    Messages told;
};

class LoadGameFileTest : public SavedGamesTest, public testing::WithParamInterface<LoadCase> {
public:
    // The cases are lambdas outside the class, so they can't reach the protected members of the
    // base. These public members pass the calls on.
    void Write(const std::string& path, int32_t version) { WriteDatabase(path, version); }
    MemoryFileSystem& Files() { return fFiles; }
    // A playable saved game at path, its bytes then changed by damage.
    void WriteDamaged(const std::string& path, const std::function<void(std::vector<uint8_t>&)>& damage) {
        // Starts from version 9, which loads when undamaged, so a refusal can come from the damage
        // alone. The bytes are changed in place in the memory file.
        WriteDatabase(path, 9);
        damage(fFiles.Find(path)->fBytes);
    }
    template <class Body>
    void Older(uint32_t format, Body&& body) {
        // The body writes its file while the older format is in force. Afterwards the database is
        // opened and given its state again under the current format, so that the load under test
        // runs in the same surroundings as the other cases.
        AsOlderBuild(format, GameDatabase::kCurrentDataVersion, body);
        Open();
        OpenState();
    }
};

// Whatever the outcome, the file's bytes must stay the same. The pending request, the open game
// and the current path have to agree with each other: they are set together when the load starts,
// and none of them is set on a refusal.
TEST_P(LoadGameFileTest, ChecksTheFileWithoutWritingIt) {
    const LoadCase& c = GetParam();
    const std::string path = "U:\\GAME.k";
    c.make(*this);
    // Taken after the case has made its file, so the comparison covers the load alone. For a
    // missing file both sides are empty.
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

// Message 13 goes with both kNotSavedGame and kDamaged, so only the outcome tells these two apart.
// Version 8 and a missing version both end as kTooOld with message 41, while version 9 starts.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadGameFileTest,
    testing::Values(
        LoadCase{"Missing", [](SavedGamesTest&) {}, LoadOutcome::kNotSavedGame, {13}},
        LoadCase{"EmptyFile", [](SavedGamesTest& t) { static_cast<LoadGameFileTest&>(t).Files().Add("U:\\GAME.k"); },
                 LoadOutcome::kNotSavedGame, {13}},
        LoadCase{"NotADatabase",
                 [](SavedGamesTest& t) {
                     // Unlike the empty file this one has content, so it must be refused for what
                     // its bytes hold and not for its length.
                     static_cast<LoadGameFileTest&>(t).Files().Add("U:\\GAME.k",
                                                                   std::vector<uint8_t>(600, uint8_t{0x5A}));
                 },
                 LoadOutcome::kNotSavedGame, {13}},
        LoadCase{"Format0x500",
                 [](SavedGamesTest& t) {
                     // The version inside is 9, which would be accepted, so the refusal comes from
                     // the file's format and is told as 13, not as 41 for a version too old.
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
                     // Cuts the last 8 bytes and leaves the start of the file whole, so the check
                     // can't stop at the header: it has to notice that the rest is short and
                     // answer kDamaged, not kNotSavedGame.
                     static_cast<LoadGameFileTest&>(t).WriteDamaged(
                         "U:\\GAME.k", [](std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() - 8); });
                 },
                 LoadOutcome::kDamaged, {13}},
        LoadCase{"FreeListRootFlipped",
                 [](SavedGamesTest& t) {
                     // The complement differs from the old value in every bit, so the byte is sure
                     // to change whatever it held.
                     static_cast<LoadGameFileTest&>(t).WriteDamaged(
                         "U:\\GAME.k", [](std::vector<uint8_t>& bytes) { bytes[4] = static_cast<uint8_t>(~bytes[4]); });
                 },
                 LoadOutcome::kDamaged, {13}},
        LoadCase{"Version9ReadOnly",
                 [](SavedGamesTest& t) {
                     // A load must not need write access to the player's file, so the read-only
                     // mark changes nothing and version 9 starts as before.
                     auto& test = static_cast<LoadGameFileTest&>(t);
                     test.Write("U:\\GAME.k", 9);
                     test.Files().SetReadOnly("U:\\GAME.k", true);
                 },
                 LoadOutcome::kStarted, {}}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// No path is a different case from a path without a file: it has an outcome of its own and no
// message, where a missing file is told with 13.
TEST_F(SavedGamesTest, AnEmptyPathLoadsNothingAndSaysNothing) {
    EXPECT_EQ(LoadGameFile(Path(), fQueue), LoadOutcome::kNoPath);
    EXPECT_TRUE(fSession.fTold.empty());
    EXPECT_EQ(gPendingFlowRequest, nullptr);
}

// The same file passes for kSavedGameFormat and for 0 but fails for 0x500. Asking with 0 still
// needs a database file to be there: a missing path and a folder are both refused.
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
    // Added without bytes, an empty file, such as is left when a name is reserved before anything
    // is written to it.
    fFiles.Add("U:\\NOTES.txt");
    ASSERT_TRUE(SaveGameToFile(String("U:\\NOTES.txt"), fQueue));
    EXPECT_FALSE(Exists("U:\\NOTES.txt")) << "an empty file under the name given goes";
    EXPECT_EQ(CheckSavedGameFile("U:\\NOTES.k"), SavedGameCheck::kPlayable);
    // The player's file is a byte for byte copy of the working copy, so comparing the two shows
    // that nothing was lost between them.
    EXPECT_EQ(Bytes("U:\\NOTES.k"), Bytes("U:\\Temp.gam"));
    EXPECT_FALSE(Exists("U:\\NOTES.k.saving"));
    EXPECT_EQ(std::string(CurrentGamePath().Text().Text()), "U:\\NOTES.k");
    EXPECT_TRUE(fSession.fTold.empty());
}

// The counterpart of the empty file above: the save goes to NOTES.k, and three bytes under the
// given name are enough for that file to be kept. Without this distinction a save could delete a
// document of the player's.
TEST_F(SavedGamesTest, AFileWithContentUnderTheNameGivenStays) {
    fFiles.Add("U:\\NOTES.txt", {1, 2, 3});
    ASSERT_TRUE(SaveGameToFile(String("U:\\NOTES.txt"), fQueue));
    EXPECT_EQ(Bytes("U:\\NOTES.txt"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SavedGamesTest, AReadOnlyTargetIsToldAndKeepsItsBytesAndTheCurrentGame) {
    // A path is set beforehand so that a failed save which changed or cleared the current game
    // would show.
    const Path current(String("U:\\MINE.k"));
    SetCurrentGamePath(current);
    fFiles.Add("U:\\LOCKED.k", {7, 7});
    fFiles.SetReadOnly("U:\\LOCKED.k", true);
    // The test looks at the file the save would write, not the name given.
    // The player is told the saved game is read-only, not that the disk may be full.
    EXPECT_FALSE(SaveGameToFile(String("U:\\LOCKED.txt"), fQueue));
    EXPECT_EQ(fSession.fTold, Messages{kReadOnlySaveMessage});
    EXPECT_EQ(Bytes("U:\\LOCKED.k"), (std::vector<uint8_t>{7, 7}));
    EXPECT_TRUE(Path::SameAs(CurrentGamePath(), current));
}

TEST_F(SavedGamesTest, AnEmptyNameSavesNothing) {
    EXPECT_FALSE(SaveGameToFile(String(""), fQueue));
    // The name is refused before the working copy is written, not just before the player's file
    // is.
    EXPECT_FALSE(Exists("U:\\Temp.gam"));
    EXPECT_TRUE(fSession.fTold.empty());
}

// The user's folder on a disk whose folder syncs fail for the player's file:
// the sync that follows the save's rename.
class UnsyncedAfterRename final : public kestro::host::MountedFileSystem {
public:
    explicit UnsyncedAfterRename(std::string target) : fTarget(std::move(target)) {}
    // The path handed over is compared as spelled, so the sync has to be asked for with exactly
    // the target's path to fail. Syncs for other paths, such as the working copy's, go through to
    // the mounted folders.
    kestro::host::FileError SyncFolder(std::string_view path) override {
        if (path != fTarget) return MountedFileSystem::SyncFolder(path);
        // Counts the failed tries, which lets the test see that the save tried again instead of
        // giving up after one.
        ++fTargetSyncs;
        return kestro::host::FileError::IoError;
    }
    const std::string fTarget;
    int fTargetSyncs = 0;
};

// Once the new save has replaced the old one, a folder that won't sync does
// not make it a failed save: the player is not told it failed, the save is
// the current game, the sync was tried again and the trouble logged.
TEST_F(SavedGamesTest, AFolderSyncFailureAfterTheRenameStillSaves) {
    namespace fs = std::filesystem;
    // Commits the state and writes it out as U:\Temp.gam, which the second database below opens as
    // its working copy. The fixture's own database is let go before that, so two databases don't
    // work on the same game.
    fDatabase->Commit();
    const Path workingCopy(String("U:\\Temp.gam"));
    ASSERT_EQ(CNeoFailure::Try([&] { fDatabase->StateStore().SaveToPath(workingCopy); }), 0);
    fDatabase.reset();
    TempFolder root("unsynced-save");
    // Writes a file of the memory file system into a host folder, since the mounted file system
    // under test works on real folders.
    auto copyOut = [&](const std::string& path, const fs::path& host) {
        fs::create_directories(host.parent_path());
        const std::vector<uint8_t> bytes = Bytes(path);
        std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    };
    // The host folders c and u are mounted as drives C and U below, so U:\Temp.gam opens
    // u/Temp.gam.
    copyOut(kContentPath, root / "c/Kestro.hdb");
    copyOut("U:\\Temp.gam", root / "u/Temp.gam");
    UnsyncedAfterRename files("U:\\NEW.k");
    ASSERT_TRUE(files.Mount({'C', kestro::host::DriveType::Fixed, "KESTRO", root / "c"}));
    ASSERT_TRUE(files.Mount({'U', kestro::host::DriveType::Fixed, "USER", root / "u"}));
    // The mounted files are a local object, so the previous file system must be back in place
    // before the test ends. That is why the part in between uses an if with ADD_FAILURE and not an
    // ASSERT, which would return early.
    kestro::host::FileSystem* const previous = SetDatabaseFileSystem(&files);
    bool saved = false;
    std::string log;
    {
        GameDatabase database(Path(String(kContentPath)), workingCopy);
        if (database.Open(GameDatabase::kModeReadWrite)) {
            database.MakeCurrent();
            // A change made after the last commit, so the save has something new to write.
            FindContent<KVVariable>(kSaveVersionVariable, &database)->SetInteger(10);
            // Captured around the save alone, so that the text searched below comes from the save
            // and not from opening or closing the database.
            testing::internal::CaptureStderr();
            saved = SaveGameToFile(String("U:\\NEW.k"), fQueue);
            log = testing::internal::GetCapturedStderr();
            CNeoFailure::Try([&] { database.Close(); });
        } else {
            ADD_FAILURE() << "the working copy does not open from the disk";
        }
    }
    SetDatabaseFileSystem(previous);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(fSession.fTold.empty()) << "told " << fSession.fTold.size() << " message(s)";
    EXPECT_TRUE(Path::SameAs(CurrentGamePath(), Path(String("U:\\NEW.k"))));
    EXPECT_EQ(files.fTargetSyncs, 2) << "the sync is tried once more";
    EXPECT_NE(log.find("NEW.k is in place"), std::string::npos) << log;
    // Read straight from the host folder, as the database file system is the former one again by
    // now.
    std::ifstream saveFile(root / "u/NEW.k", std::ios::binary);
    std::ifstream workingFile(root / "u/Temp.gam", std::ios::binary);
    const std::string save{std::istreambuf_iterator<char>(saveFile), std::istreambuf_iterator<char>()};
    const std::string working{std::istreambuf_iterator<char>(workingFile), std::istreambuf_iterator<char>()};
    // Without this the comparison that follows would also hold if both files were missing, since
    // two unreadable streams give two empty strings.
    EXPECT_FALSE(save.empty());
    EXPECT_EQ(save, working) << "the save holds the running game";
    EXPECT_FALSE(fs::exists(root / "u/NEW.k.saving"));
}

// --- A save through the screen whose nth file step fails.

// The screen's services over the real files, with slot names of their own.
class SlotNames final : public SaveLoadScreenServices {
public:
    // The slot is used as an index without a check, so it has to be 0, 1 or 2.
    SafeString SlotName(int32_t slot) override { return SafeString(fNames[static_cast<size_t>(slot)].c_str()); }
    void SetSlotName(int32_t slot, const String& name) override { fNames[static_cast<size_t>(slot)] = name.Text(); }
    void PlayClick() override {}

    // Stands in for the stored names. The test compares it with the files on the disk after each
    // fault.
    std::array<std::string, 3> fNames;
};

// Each round builds a new CrashFileSystem from the fixture's files, opens the working copy, types
// NEW over slot 0 and lets the nth change during the commit fail. Counting up from 1 reaches each
// step in turn without the test having to know them. If a save takes 20 changes, round 21 strikes
// nothing and ends the loop.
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
        // Stops a save that fails on every round, which would otherwise loop without end.
        ASSERT_LT(nth, 500u) << "the save never succeeds";
        CrashFileSystem files(fFiles);
        kestro::host::FileSystem* const previous = SetDatabaseFileSystem(&files);
        SlotNames names;
        // Matches the file U:\OLD.k written above, so at the start of a round the names and the
        // disk agree.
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
            // Opening the screen and typing may have told something. The list is emptied because
            // an empty list after the commit is what counts as saved.
            fSession.fTold.clear();
            // Armed for the commit alone: opening the database before it and closing it after it
            // are not counted as steps and can't be struck.
            files.FailAt(nth);
            screen.Commit(true, fQueue);
            files.FailAt(0);
            // Success is judged by what the player was told, and the checks below then hold the
            // disk to that.
            saved = fSession.fTold.empty();
            CNeoFailure::Try([&] { database.Close(); });
        }
        SetDatabaseFileSystem(previous);
        DestroyQueuedObjects(fQueue);
        // The state of the disk after the round. The checks read from it and not from the objects
        // in memory.
        MemoryFileSystem disk = files.Image();
        auto bytes = [&disk](const std::string& path) {
            std::shared_ptr<MemoryFileData> data = disk.Find(path);
            return data != nullptr ? data->fBytes : std::vector<uint8_t>{};
        };
        ASSERT_EQ(disk.Find("U:\\NEW.k.saving"), nullptr) << "a temporary is left, fault at change " << nth;
        // A save told as failed must have changed nothing the player can see: the slot keeps its
        // name and the old file its bytes. The fault must also have struck, since a save that
        // fails with no fault is an error in itself.
        if (!saved) {
            ASSERT_EQ(names.fNames[0], "OLD") << "fault at change " << nth;
            ASSERT_EQ(bytes("U:\\OLD.k"), old) << "the old save is lost, fault at change " << nth;
            ASSERT_TRUE(files.Struck());
            continue;
        }
        // Also reached when the fault struck but the save was still told as made. Then the new
        // file has to be whole: it opens and holds the 10 set above, not the 9 of the old save.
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
        // Only the round without a fault demands that OLD.k is gone. When a fault struck a save
        // that still succeeded, the old file may be left over, which loses nothing.
        if (!files.Struck()) {
            EXPECT_EQ(disk.Find("U:\\OLD.k"), nullptr) << "the old slot's file stays";
            break;
        }
    }
    // Guards the sweep itself: if no step of the commit were counted, the first round would
    // already end the loop and nothing would have been tested.
    EXPECT_GT(nth, 3u);
}

// --- Failures of the store on the way of a save.

// A session whose capture is the game's own, on the holder given.
class SnapshotSession final : public RecordingSession {
public:
    // The base class is called first so that the call is on record even when the snapshot fails.
    // Without a holder the capture counts as done.
    bool CaptureGameState(EventQueue& queue) override {
        RecordingSession::CaptureGameState(queue);
        return fHolder == nullptr || SnapshotGameState(*fHolder, queue);
    }
    // Not owned. It has to be cleared before the holder it points to goes away, as the test does
    // at the end of each round.
    GameStateHolder* fHolder = nullptr;
};

// The script variable of the save version, as the database at path holds it
// in files; -1 when it does not open.
int32_t StoredVersion(MemoryFileSystem& files, const char* contentPath, const Path& path) {
    // Works through a database of its own on the files given, which is gone before the former file
    // system returns. The result is also -1 when the database opens but has no such variable.
    kestro::host::FileSystem* const before = SetDatabaseFileSystem(&files);
    int32_t value = -1;
    {
        GameDatabase check(Path(String(contentPath)), path);
        if (check.Open(GameDatabase::kModeRead)) {
            const ObjectRef<KVVariable> version = FindContent<KVVariable>(kSaveVersionVariable, &check);
            if (!version.IsNull()) value = version->GetInteger();
            check.Close();
        }
    }
    SetDatabaseFileSystem(before);
    return value;
}

// The capture behind the save key commits the working copy; whichever of its
// file steps fails (the journal's creation, writes and syncs, the folder's
// sync, the file's writes and sync, the journal's deletion), the player hears
// that the game could not be saved, the working copy still holds its last
// commit and passes the database check, and play goes on with the game as
// it was. A second try then saves, or is told that it could not.
TEST_F(SavedGamesTest, ACaptureWhoseCommitFailsAnywhereIsToldAndLeavesTheLastCommit) {
    const Path workingCopy(String("U:\\Temp.gam"));
    {
        // The fixture's variable took its id by hand: the next ids follow it.
        GameStore& store = fDatabase->StateStore();
        store.NewIDs(kSaveVersionVariable + 1 - store.fNextID);
        // Each round finds this object again by its class and gives it to the holder as the
        // definition the snapshot works with.
        const ObjectRef<KVGameState> stored(new KVGameState(), kAdoptRef);
        store.AddObject(stored.Get(), 1, 0);
    }
    fDatabase->Commit();
    ASSERT_EQ(CNeoFailure::Try([&] { fDatabase->StateStore().SaveToPath(workingCopy); }), 0);
    fDatabase.reset();
    // The reference for the rounds below: a working copy with exactly these bytes still holds its
    // last commit. It is checked first, so that a complaint found later comes from the fault and
    // was not there from the start.
    const std::vector<uint8_t> committed = Bytes("U:\\Temp.gam");
    ASSERT_EQ(DatabaseCheck::CheckBytes(committed), std::vector<std::string>{});

    SnapshotSession session;
    GameSession* const previousSession = InstallGameSession(&session);
    uint64_t failures = 0;
    uint64_t keptLast = 0;
    for (uint64_t nth = 1;; ++nth) {
        ASSERT_LT(nth, 200u) << "the capture never commits";
        SCOPED_TRACE("fault at change " + std::to_string(nth));
        CrashFileSystem files(fFiles);
        kestro::host::FileSystem* const previous = SetDatabaseFileSystem(&files);
        session.fTold.clear();
        session.fCalls.clear();
        bool struck = false;
        int32_t seen = 0;
        Messages toldOnRetry;
        // Filled before the second try, which may write the working copy again and so hide what
        // the fault left behind.
        MemoryFileSystem atFailure;
        {
            GameDatabase database(Path(String(kContentPath)), workingCopy);
            ASSERT_TRUE(database.Open(GameDatabase::kModeReadWrite));
            database.MakeCurrent();
            GameStateHolder holder;
            {
                ObjectSelection states = SelectClass(KVGameState::kClassId, &database);
                const ObjectRef<CNeoPersist> state(states.NextObject(), kAdoptRef);
                ASSERT_FALSE(state.IsNull());
                holder.SetDefinition(state.Get(), 0);
            }
            session.fHolder = &holder;
            // What the player did since the last commit.
            const ObjectRef<KVVariable> version = FindContent<KVVariable>(kSaveVersionVariable, &database);
            version->SetInteger(10);
            SetGameStarted(1);
            files.FailAt(nth);
            LeaveGame(LeaveKind::kSaveInPlace, fQueue, false);
            files.FailAt(0);
            struck = files.Struck();
            // Read from the live object, not from the disk: a commit that failed must not take
            // back what the player did.
            seen = version->GetInteger();
            if (struck) {
                atFailure = files.Image();
                // The first swap puts the messages of the struck try aside and leaves the
                // session's list empty for the second try. The swap after it turns them round
                // again, so fTold ends with the first try's messages and toldOnRetry with those of
                // the second.
                session.fTold.swap(toldOnRetry);
                LeaveGame(LeaveKind::kSaveInPlace, fQueue, false);
                session.fTold.swap(toldOnRetry);
            }
            // The session outlives the holder, so its pointer is cleared first. The holder then
            // lets go of its definition while the database that the definition came from is still
            // open.
            session.fHolder = nullptr;
            holder.Release();
            CNeoFailure::Try([&] { database.Close(); });
        }
        SetDatabaseFileSystem(previous);
        DestroyQueuedObjects(fQueue);
        EXPECT_EQ(seen, 10) << "play goes on with the game as it was";
        MemoryFileSystem disk = files.Image();
        const std::vector<uint8_t> now = disk.Find("U:\\Temp.gam")->fBytes;
        EXPECT_EQ(DatabaseCheck::CheckBytes(now), std::vector<std::string>{});
        if (!struck) {
            EXPECT_EQ(session.fTold, Messages{});
            // Without a fault the capture comes first and the save screen opens after it.
            EXPECT_EQ(session.fCalls, (std::vector<std::string>{"capture", "save screen 0"}));
            EXPECT_EQ(StoredVersion(disk, kContentPath, workingCopy), 10);
            break;
        }
        ++failures;
        // These are the messages of the struck try, because of the swaps above: told once that the
        // game could not be saved, and nothing else.
        EXPECT_EQ(session.fTold, Messages{14});
        EXPECT_EQ(session.fCalls.front(), "capture");
        // The calls of both tries are in this list, since it isn't emptied between them. A second
        // try that worked adds one save screen and a failed one adds none, so any further entry
        // would come from the struck capture.
        EXPECT_EQ(std::count(session.fCalls.begin(), session.fCalls.end(), "save screen 0"),
                  toldOnRetry.empty() ? 1 : 0)
            << "a failed capture opens no save screen";
        // Only the folder's sync after the journal's deletion comes past the
        // commit point: the working copy then holds the new commit (no saved
        // game was written, as the player was told).
        const std::vector<uint8_t> left = atFailure.Find("U:\\Temp.gam")->fBytes;
        EXPECT_EQ(DatabaseCheck::CheckBytes(left), std::vector<std::string>{});
        const int32_t kept = StoredVersion(atFailure, kContentPath, workingCopy);
        // The same bytes mean that the last commit is untouched. If they differ at all, the file
        // has to hold the new commit in full, with the value 10; nothing between the two is
        // accepted.
        if (left == committed) {
            ++keptLast;
        } else {
            EXPECT_EQ(kept, 10) << "the working copy holds neither its last commit nor the new one";
        }
        // The retry tells the truth: saved, or told that it was not.
        if (toldOnRetry.empty()) {
            EXPECT_EQ(StoredVersion(disk, kContentPath, workingCopy), 10);
        } else {
            EXPECT_EQ(toldOnRetry, Messages{14});
            // A second try that is told as failed must leave the working copy as the first one
            // left it, byte for byte.
            EXPECT_TRUE(now == left);
        }
    }
    InstallGameSession(previousSession);
    // Shows that the faults did hit steps before the commit point, where the last commit has to
    // survive, and not just the sync that follows it.
    EXPECT_GT(keptLast, 3u);
    EXPECT_GE(failures, keptLast);
}

// Reads the files it was given; every read of one file fails once asked to.
class ReadFaultFiles final : public MemoryFileSystem {
public:
    explicit ReadFaultFiles(const MemoryFileSystem& files) {
        for (const auto& [key, data] : files.Files()) Add(key, data->fBytes);
    }
    // The path goes through Key as it does in Open, so the two are compared in the same form. One
    // file can fail at a time, and a new call takes the place of the earlier one. It also acts on
    // files that are already open, because they ask for the failing key at each read.
    void FailReadsOf(std::string_view path) { fFailing = Key(path); }

    std::unique_ptr<kestro::host::File> Open(std::string_view path, kestro::host::FileMode mode,
                                             kestro::host::FileError* error = nullptr) override {
        std::unique_ptr<kestro::host::File> file = MemoryFileSystem::Open(path, mode, error);
        // A failed open is passed on as it is, with the error the base class set, so that a
        // missing file still looks missing and not like one that can't be read.
        if (file == nullptr) return nullptr;
        return std::make_unique<Faulty>(*this, Key(path), std::move(file));
    }

private:
    class Faulty final : public kestro::host::File {
    public:
        // Keeps a reference to the file system that opened it, which must therefore outlive the
        // file.
        Faulty(ReadFaultFiles& owner, std::string key, std::unique_ptr<File> file)
            : fOwner(owner), fKey(std::move(key)), fFile(std::move(file)) {}
        // Reads fail while writes, seeks and locks go through to the real file, so a failed save
        // can be put down to reading.
        size_t Read(void* buffer, size_t count) override { return Fails() ? 0 : fFile->Read(buffer, count); }
        size_t Write(const void* buffer, size_t count) override { return fFile->Write(buffer, count); }
        bool Seek(uint64_t position) override { return fFile->Seek(position); }
        uint64_t Position() const override { return fFile->Position(); }
        bool ReadAt(uint64_t position, void* buffer, size_t count) override {
            return !Fails() && fFile->ReadAt(position, buffer, count);
        }
        bool WriteAt(uint64_t position, const void* buffer, size_t count) override {
            return fFile->WriteAt(position, buffer, count);
        }
        uint64_t Length() const override { return fFile->Length(); }
        bool SetLength(uint64_t length) override { return fFile->SetLength(length); }
        bool Flush() override { return fFile->Flush(); }
        // Read answers a fault with 0 bytes, which could also be the end of the file. The error
        // here is what tells the two apart.
        kestro::host::FileError LastError() const override {
            return fOwner.fFailing == fKey ? kestro::host::FileError::IoError : fFile->LastError();
        }
        kestro::host::FileError Lock(kestro::host::FileLock lock) override { return fFile->Lock(lock); }

    private:
        bool Fails() const { return fOwner.fFailing == fKey; }
        ReadFaultFiles& fOwner;
        std::string fKey;
        std::unique_ptr<File> fFile;
    };

    std::string fFailing;
};

// Photo imaging that draws nothing: every photo stays without a picture.
class NoImaging final : public PhotoImaging {
public:
    SurfaceRef TakePicture(const Path&, uint32_t, uint32_t) override { return {}; }
    SurfaceRef DrawCropped(const SurfaceRef&, const Rect&, const Rect&) override { return {}; }
    SurfaceRef DrawStored(std::span<const uint8_t>, const Rect&) override { return {}; }
    std::vector<uint8_t> Compress(const SurfaceRef&, uint32_t, int32_t) override { return {}; }
};

// Before the working copy is written, the save reads the stored photos for
// their thumbnails: a read that fails there fails the save like any other
// step, told as a save that could not be made.
TEST_F(SavedGamesTest, ASaveWhoseReadFailsIsToldThatTheGameCouldNotBeSaved) {
    const Path workingCopy(String("U:\\Temp.gam"));
    // Enough photos that walking them reads the file, past what is buffered.
    for (int32_t i = 0; i < 300; ++i) {
        ObjectRef<KVPhoto> photo(new KVPhoto(), kAdoptRef);
        fDatabase->StateStore().AddObject(photo.Get(), 1, 0);
    }
    fDatabase->Commit();
    ASSERT_EQ(CNeoFailure::Try([&] { fDatabase->StateStore().SaveToPath(workingCopy); }), 0);
    fDatabase.reset();

    // Built after the commit and the save to the path, because it takes over the files as they are
    // at this moment.
    ReadFaultFiles files(fFiles);
    kestro::host::FileSystem* const previous = SetDatabaseFileSystem(&files);
    {
        GameDatabase database(Path(String(kContentPath)), workingCopy);
        ASSERT_TRUE(database.Open(GameDatabase::kModeReadWrite));
        database.MakeCurrent();
        // Declared before the scope that installs the context, so the imaging and the context are
        // still there when the scope ends.
        NoImaging imaging;
        RuntimeContext context;
        context.fPhotoImaging = &imaging;
        const RuntimeContextScope contextScope(context);
        // Set after the database is open and current, so that the failing read belongs to the save
        // and not to the opening.
        files.FailReadsOf("U:\\Temp.gam");
        // Starts as true so that the check below passes only if the save itself returned false.
        // Had it thrown, the value would still be true.
        bool saved = true;
        // The failed read has to end inside the save and come out as false and message 14, not as
        // an exception that the caller would have to catch.
        EXPECT_NO_THROW(saved = SaveGameToFile(String("U:\\NEW.k"), fQueue));
        files.FailReadsOf("");
        EXPECT_FALSE(saved);
        EXPECT_EQ(fSession.fTold, Messages{14});
        EXPECT_TRUE(CurrentGamePath().IsEmpty());
        CNeoFailure::Try([&] { database.Close(); });
    }
    SetDatabaseFileSystem(previous);
    // Looked up in the failing file system, which the save worked on. The fixture's files would
    // not show a file written there.
    EXPECT_EQ(files.Find("U:\\NEW.k"), nullptr);
}

}  // namespace
