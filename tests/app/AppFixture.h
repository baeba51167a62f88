#pragma once

// A game installed in a temporary folder, and the application started on it
// through the headless host: the test title written from its description
// (edited where a test needs another title), the game's string libraries
// beside it, the user's data folder and a desktop.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Application.h"
#include "app/DefaultPreferences.h"
#include "content/EngineClasses.h"
#include "host/FfmpegMediaService.h"
#include "host/ResourceLibrary.h"
#include "host/headless/HeadlessHost.h"
#include "platform/QuickTime.h"
#include "platform/QuickTimeMovies.h"
#include "program/Entry.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/GameMessages.h"
#include "tests/TempFolder.h"
#include "tools/make-test-title-src/TestTitleFiles.h"

inline constexpr const char* kTitleDescription = KESTRO_SOURCE_DIR "/tools/test-title/test-title.ini";

// An application whose idle turn ends without the game's own steps: no
// media played, no disc or game-flow step, no redraw.
class QuietApplication : public Application {
public:
    using Application::Application;

private:
    void ServiceAssetPlayers() override {}
    void DiscChangeStep() override {}
    void GameFlowStep() override {}
    void RedrawScreen() override {}
};

// Preferences that answer what the test set and record what was asked of them.
class RecordingPreferences : public DefaultPreferences {
public:
    struct Record {
        char resolution = 'N';
        char depth = 'N';
        bool skipIntro = false;
        bool subliminal = false;
        uint8_t grey = Preferences::kDefaultGreyLevel;
        char difficulty = 'N';
        char saveOnExit = 'A';
        bool autoRewind = false;
        bool hints = false;
        int32_t changeMode = 0;
        std::vector<int32_t> pushes;
        int saves = 0;
    };
    explicit RecordingPreferences(Record& record) : fRecord(record) {}
    char AutoSetResolution() const override { return fRecord.resolution; }
    char AutoSetDepth() const override { return fRecord.depth; }
    bool SkipIntro() const override { return fRecord.skipIntro; }
    bool SubliminalMessagesOn() const override { return fRecord.subliminal; }
    uint8_t GreyLevel() const override { return fRecord.grey; }
    char ActionSceneDifficulty() const override { return fRecord.difficulty; }
    char SaveGameOnExit() const override { return fRecord.saveOnExit; }
    bool AutoRewind() const override { return fRecord.autoRewind; }
    bool HintsOn() const override { return fRecord.hints; }
    void PushToScript(int32_t mode) override { fRecord.pushes.push_back(mode); }
    int32_t ChangeMode() const override { return fRecord.changeMode; }
    bool SavePreferences() override {
        ++fRecord.saves;
        return true;
    }

private:
    Record& fRecord;
};

// An intro that answers as told and counts its plays.
class RecordingIntro : public IntroSequence {
public:
    RecordingIntro(bool completes, int& plays) : fCompletes(completes), fPlays(plays) {}
    bool Play(Application&) override {
        ++fPlays;
        return fCompletes;
    }

private:
    bool fCompletes;
    int& fPlays;
};

// The whole file, read in one go (an empty string when it cannot be read).
inline std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AppFixture : public testing::Test {
public:
    // Text replacements in the title's description, each applied once.
    using Edits = std::vector<std::pair<std::string, std::string>>;

protected:
    // Empties the run queue and destroys every live object, so that a test's
    // fakes are gone before the application is.
    void DestroyLiveObjects() {
        fApplication->RunQueue()->DeleteAll();
        RuntimeObjectTable& table = *fApplication->RuntimeObjects();
        for (int32_t kind = 0; kind < kRuntimeKindCount; ++kind) {
            for (RuntimeObject* object : table.Snapshot(kind)) {
                table.Remove(object);
                object->Destroy();
            }
        }
    }

    // Writes the title into the install folder, with the edits made to its
    // description, and the string libraries beside it.
    void Install(const Edits& edits = {}) {
        std::string description = ReadHostFile(kTitleDescription);
        for (const auto& [from, to] : edits) {
            const size_t at = description.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            description.replace(at, from.size(), to);
        }
        const std::filesystem::path* const written = WrittenTitle(description);
        ASSERT_NE(written, nullptr);
        std::filesystem::create_directories(Installed());
        std::filesystem::copy(*written, Installed(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        for (const char* name : {"KestroE.dll", "KestroT.dll", "KestroC.dll", "KestroS.dll"}) {
            std::filesystem::copy_file(std::filesystem::path(KESTRO_STRING_LIBRARY_DIR) / name, Installed() / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    // The title of a description, written once in the run and copied for
    // each test; null, with a failure, when it cannot be written. Only the
    // first title makes its media (that runs ffmpeg); later ones copy them.
    static const std::filesystem::path* WrittenTitle(const std::string& description) {
        struct Written {
            std::unique_ptr<TempFolder> folder;
            std::filesystem::path install;
        };
        static std::map<std::string, Written> titles;
        if (const auto found = titles.find(description); found != titles.end()) return &found->second.install;
        // The media are the same for every description: made once, then copied.
        const std::filesystem::path* const mediaFrom = titles.empty() ? nullptr : &titles.begin()->second.install;
        Written written{std::make_unique<TempFolder>("app-title"), {}};
        written.install = *written.folder / "install";
        const std::filesystem::path edited = *written.folder / "title.ini";
        std::ofstream(edited, std::ios::binary) << description;
        // The title is written under an application of its own, gone before
        // the one under test comes.
        NeoApp writer;
        EXPECT_TRUE(RegisterPersistentClasses());
        std::string message;
        if (MakeTestTitle(edited, written.install, message, mediaFrom) != 0) {
            ADD_FAILURE() << message;
            return nullptr;
        }
        return &titles.emplace(description, std::move(written)).first->second.install;
    }

    // Makes the host, with the discs given as (label, folder name) pairs
    // under the temporary folder, and the application on it.
    void Start(const std::vector<std::pair<std::string, std::string>>& discs = {}) {
        fApplication.reset();
        fHost.reset();
        kestro::host::HostPaths paths;
        paths.installFolder = Installed();
        for (const auto& [label, folder] : discs) {
            std::filesystem::create_directories(fRoot / folder);
            paths.discs.push_back({fRoot / folder, label});
        }
        paths.userDataFolder = User();
        paths.desktopFolder = Desktop();
        std::filesystem::create_directories(Desktop());
        std::string error;
        fHost = kestro::host::HeadlessHost::Create(paths, &error);
        ASSERT_NE(fHost, nullptr) << error;
        fHost->Script().SetQuitWhenEmpty(true);
        fHost->TestMachine().AddDrive("U:\\", kestro::host::DriveKind::Fixed, {kPlentyBytes, kPlentyBytes});
        fHost->TestMachine().SetDisplayModes({{640, 480, 16}, {640, 480, 32}, {800, 600, 16}, {800, 600, 32},
                                              {1024, 768, 32}});
        fApplication = std::make_unique<Application>(*fHost);
        fApplication->SetPreferencesFactory([this] { return std::make_unique<RecordingPreferences>(fPreferences); });
        fApplication->SetIntro(std::make_unique<RecordingIntro>(fIntroCompletes, fIntroPlays));
    }

    // The program's road: the exit code as the program gives it.
    int RunProgram() {
        const int code = fApplication->RunProgram(Record());
        return fApplication->StartFailed() ? 1 : code;
    }

    // Start-up up to and including the step, leaving the application up for
    // the test to look at; Finish undoes it.
    bool StartUntil(const char* step) {
        EXPECT_TRUE(fApplication->StopStartAfter(step));
        EXPECT_NE(fApplication->Setup(Record()), 0);
        fApplication->InitInstance();
        return fApplication->EndedAtStep() == step && !fApplication->StartFailed();
    }
    void Finish() {
        fApplication->ExitInstance();
        fApplication->Shutdown();
    }

    // The texts of the message boxes shown.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& shown : fHost->Answers().Log()) texts.push_back(shown.text);
        return texts;
    }

    std::filesystem::path Installed() const { return fRoot / "install"; }
    std::filesystem::path User() const { return fRoot / "user"; }
    std::filesystem::path Desktop() const { return fRoot / "desktop"; }

    void TearDown() override {
        fApplication.reset();
        fHost.reset();
        UseMediaService(nullptr);
    }

    static constexpr uint64_t kPlentyBytes = uint64_t{1} << 34;
    // The handle of the game's pointer, resource 129, on the headless machine.
    static constexpr uintptr_t kGamePointer = kestro::host::HeadlessMachine::kProgramCursorBase + kGameCursorId;

    TempFolder fRoot{"app"};
    kestro::host::FfmpegMediaService fMedia;
    // The program's own resources, as the program loads them.
    std::unique_ptr<kestro::host::ResourceLibrary> fProgramModule =
        kestro::host::ResourceLibrary::FromFile(KESTRO_STRING_LIBRARY_DIR "/KestroProgram.dll");
    std::unique_ptr<kestro::host::HeadlessHost> fHost;
    RecordingPreferences::Record fPreferences;
    bool fIntroCompletes = true;
    int fIntroPlays = 0;
    std::unique_ptr<Application> fApplication;

    void SetUp() override {
        ASSERT_NE(fProgramModule, nullptr);
        UseMediaService(&fMedia);
    }

    StartRecord Record() const {
        StartRecord record;
        record.fInstance = fProgramModule.get();
        return record;
    }

    // This fixture's folders as the program's host takes them (RunHeadless),
    // with the settings kept in settingsFile (empty: in memory only).
    kestro::host::HostPaths ProgramPaths(const std::filesystem::path& settingsFile = {}) const {
        kestro::host::HostPaths paths;
        paths.installFolder = Installed();
        paths.userDataFolder = User();
        paths.desktopFolder = Desktop();
        paths.settingsFile = settingsFile;
        return paths;
    }
};

// The program on the test title with the game's own movies and a folder for
// the shots a script takes.
class ShotsFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        fPreviousOpener = UseMovieOpener(&OpenGameMovie);
        std::filesystem::create_directories(Shots());
    }
    void TearDown() override {
        UseMovieOpener(fPreviousOpener);
        AppFixture::TearDown();
    }
    std::filesystem::path Shots() const { return fRoot / "shots"; }

    // Runs the program headless on the installed title, playing the script
    // with its shots into Shots(), on a screen of the given size (none: the
    // headless default), its folders under the temporary folder; its exit code.
    int PlayScript(const std::string& script, const char* screen) {
        setenv("XDG_DATA_HOME", (fRoot / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fRoot / "config").c_str(), 1);
        std::vector<std::string> arguments = {"kestro", "--headless", "--install", Installed().string(), "--script",
                                              script,   "--shots",    Shots().string()};
        if (screen != nullptr) {
            arguments.emplace_back("--screen");
            arguments.emplace_back(screen);
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int code = KestroMain(static_cast<int>(arguments.size()), argv.data());
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        return code;
    }

private:
    MovieOpener fPreviousOpener = nullptr;
};

// The title with the language's text asset (69098), whose text is given.
inline AppFixture::Edits WithLanguageAsset(const std::string& language) {
    const std::string length = std::to_string(language.size());
    std::string languageField = "\\x0";
    languageField += std::to_string(length.size()) + length + language;
    return {{"[KVAssetRefList pier-north-assets]",
             "[KVAssetRef language]\nfID = 69098\nfDescriptor = \"" + languageField +
                 "\\x03255\\x03255\\x03200\\x0210\\x03400\\x03630\\x03460\"\nfFlags = 4\n\n"
                 "[KVAssetRefList pier-north-assets]"}};
}
