// Saves swept with a failure at every file call they make on the user's data
// folder, and at every call that writes the settings file: the test title's
// game is saved (the first save of a run, or a
// second one over it) with the nth call failing as an I/O error, as a full
// disk, or ending the program there; then the program starts again over the
// same folder and loads the slot. Every .k file and the working copy must
// hold together under the database check, the slot must hold the save
// before or the save made, the player must have been told "could not be
// saved" exactly when the slot lacks the save made, and after every failure
// but a kill the game must play on.
//
// Each run goes in a process of its own (forked), so that a run that aborts
// is a failed case and not the end of the suite; its failures come back
// through a pipe. The calls are those the save made on a clean run
// (host/FaultingFileSystem.h says which calls count). A few positions run
// by default, a wider sample with KESTRO_SAVE_SWEEP=sample, and every one
// with KESTRO_SAVE_SWEEP=full (Positions below). The settings file's calls
// (host/FileCalls.h: its writes, syncs and rename) are all swept for the
// first save (the second, in place, changes no setting and writes none): a
// save the player was not told failed must be listed in slot 0 after the
// restart, whatever became of the settings.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "content/KVView.h"
#include "game/CalloutTable.h"
#include "game/GameLogicSession.h"
#include "game/PlayerPreferences.h"
#include "game/SaveLoadScreen.h"
#include "game/SavedGames.h"
#include "host/FaultingFileSystem.h"
#include "host/FileCalls.h"
#include "host/MountedFileSystem.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/MemoryFile.h"
#include "platform/QuickTimeMovies.h"
#include "program/ScriptPlayer.h"
#include "runtime/GameControl.h"
#include "runtime/GameStateHolder.h"
#include "runtime/ScriptTimers.h"
#include "tests/app/AppFixture.h"
#include "tools/kestro-db-src/DatabaseSnapshot.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;
using kestro::host::FaultingFileSystem;
using kestro::host::RecordingFileCalls;
using Fault = FaultingFileSystem::Fault;

RecordingFileCalls::Fault SettingsFault(Fault fault) {
    switch (fault) {
        case Fault::None: return RecordingFileCalls::Fault::None;
        case Fault::IoError: return RecordingFileCalls::Fault::IoError;
        case Fault::NoSpace: return RecordingFileCalls::Fault::NoSpace;
        case Fault::Kill: return RecordingFileCalls::Fault::Kill;
    }
    return RecordingFileCalls::Fault::None;
}

// New game on the main menu: the pier.
constexpr const char* kNewGame = "move 500 95\npress\nrelease\nwait 100\n";
// The menu opened over the game.
constexpr const char* kMenuOverTheGame = "move 600 10\npress\nrelease\nwait 50\n";
// A click on the bollard: the lighthouse, which starts a one-shot timer and
// gives the lantern; a second passes.
constexpr const char* kToTheLighthouse = "move 450 320\npress\nrelease\nwait 1000\n";
// Alt+S, the name typed into slot 0, and Return.
constexpr const char* kFirstSave = "key Alt+S\nwait 50\nkey S\nkey A\nkey V\nkey E\nkey Return\nwait 50\n";
// The notebook down and the walk back to the pier, the timer running on.
constexpr const char* kBackToThePier = "move 320 240\npress\nrelease\nwait 50\nmove 100 310\npress\nrelease\nwait 450\n";
// Alt+S and Return: slot 0 again, its name kept.
constexpr const char* kSecondSave = "key Alt+S\nwait 50\nkey Return\nwait 50\n";
// The menu's Save Game, slot 1, the name typed and Return.
constexpr const char* kSaveIntoSlotOne =
    "move 600 10\npress\nrelease\nwait 50\nmove 500 190\npress\nrelease\nwait 50\n"
    "key Down\nkey T\nkey W\nkey O\nkey Return\nwait 50\n";
// Load Game on the menu: the load screen stays up.
constexpr const char* kOpenLoadScreen = "move 500 140\npress\nrelease\nwait 50\n";
// Load Game on the menu, and Return on the load screen's slot 0.
constexpr const char* kLoadSlotZero = "move 500 140\npress\nrelease\nwait 50\nkey Return\nwait 50\n";
constexpr const char* kSlotFile = "SAVE.k";
constexpr const char* kCannotSave = "The game could not be saved";

// What a game holds, as far as the sweep tells games apart: the view shown,
// the inventory and the script timers (id and time left).
struct GameSignature {
    std::string view;
    std::vector<int32_t> inventory;
    std::vector<std::pair<int32_t, uint32_t>> timers;

    bool operator==(const GameSignature&) const = default;
    std::string Text() const {
        std::ostringstream text;
        text << (view.empty() ? "-" : view) << " inventory";
        for (const int32_t id : inventory) text << ' ' << id;
        text << " timers";
        for (const auto& [id, left] : timers) text << ' ' << id << ':' << left;
        return text.str();
    }
    static std::optional<GameSignature> FromText(const std::string& line) {
        std::istringstream in(line);
        GameSignature signature;
        std::string word;
        if (!(in >> signature.view >> word) || word != "inventory") return std::nullopt;
        if (signature.view == "-") signature.view.clear();
        while (in >> word && word != "timers") signature.inventory.push_back(std::stoi(word));
        while (in >> word) {
            const size_t colon = word.find(':');
            if (colon == std::string::npos) return std::nullopt;
            signature.timers.emplace_back(std::stoi(word.substr(0, colon)),
                                          static_cast<uint32_t>(std::stoul(word.substr(colon + 1))));
        }
        return signature;
    }
};

// A line of a child's report: a kind letter, a space, and a text whose line
// ends are escaped.
std::string ReportLine(char kind, const std::string& text) {
    std::string line(1, kind);
    line += ' ';
    for (const char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else {
            line += c;
        }
    }
    line += '\n';
    return line;
}

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        done += static_cast<size_t>(written);
    }
}

// In a child, sends each failed assertion to the parent, which fails its
// own test with it.
class FailureForwarder : public testing::EmptyTestEventListener {
public:
    explicit FailureForwarder(int fd) : fFd(fd) {}
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed()) return;
        const std::string where =
            result.file_name() != nullptr ? fs::path(result.file_name()).filename().string() + ":" +
                                                std::to_string(result.line_number()) + ": "
                                          : std::string();
        WriteAll(fFd, ReportLine('F', where + result.summary()));
    }

private:
    int fFd;
};

// What a child sent back, and how it ended.
struct ChildReport {
    std::vector<std::pair<char, std::string>> lines;
    int status = 0;
    bool Exited() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
    std::string HowItEnded() const {
        if (const auto escaped = Of('X'); !escaped.empty()) return "ended by an exception: " + escaped.front();
        if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
        return "ended with exit code " + std::to_string(WEXITSTATUS(status));
    }
    std::vector<std::string> Of(char kind) const {
        std::vector<std::string> texts;
        for (const auto& [k, text] : lines) {
            if (k == kind) texts.push_back(text);
        }
        return texts;
    }
};

// Runs body in a forked process; what it sends (through send) and the
// assertions it fails come back. The child ends without unwinding, as the
// sweep wants of a killed program: nothing of it is closed or flushed.
ChildReport RunInChild(const std::function<void(const std::function<void(char, const std::string&)>& send)>& body) {
    ChildReport report;
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return report;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "no fork";
        ::close(fds[0]);
        ::close(fds[1]);
        return report;
    }
    if (pid == 0) {
        ::close(fds[0]);
        testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
        delete listeners.Release(listeners.default_result_printer());
        listeners.Append(new FailureForwarder(fds[1]));
        const auto send = [&](char kind, const std::string& text) { WriteAll(fds[1], ReportLine(kind, text)); };
        // What escapes the run would end the program: the child ends with
        // it, before the test's own cleaning up could run in it.
        int code = 0;
        try {
            body(send);
        } catch (const std::exception& error) {
            send('X', error.what());
            code = 1;
        } catch (...) {
            send('X', "an exception of no known type");
            code = 1;
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fds[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        text.append(buffer, static_cast<size_t>(count));
    }
    ::close(fds[0]);
    while (::waitpid(pid, &report.status, 0) < 0 && errno == EINTR) {
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() >= 2) report.lines.emplace_back(line[0], line.substr(2));
    }
    return report;
}

// The violations the database check finds in a file, read as the database
// would open it (a journal beside it rolled back), or why it could not be read.
std::vector<std::string> CheckDatabase(const fs::path& path) {
    DatabaseSnapshot snapshot;
    if (const auto problem = ReadDatabaseSnapshot(path, snapshot)) return {"cannot be read: " + *problem};
    MemoryFile file(std::make_shared<MemoryFileData>(std::move(snapshot.fBytes)), false);
    DatabaseCheck check(file);
    return check.Run();
}

struct SweepCase {
    const char* name;
    int save;  // 1: the first save of a run; 2: a second save into the same slot
    Fault fault;
    bool settings = false;  // the fault strikes the settings file's calls, not the data folder's
};

class SaveSweep : public AppFixture, public testing::WithParamInterface<SweepCase> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        fPreviousOpener = UseMovieOpener(&OpenGameMovie);
        Install();
    }
    void TearDown() override {
        UseMovieOpener(fPreviousOpener);
        AppFixture::TearDown();
    }

    fs::path Settings() const { return fRoot / "config" / "settings.txt"; }

    // A fresh data folder and settings, as on a first run.
    void Forget() {
        for (const fs::path& folder : {User(), fRoot / "config", Desktop()}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
    }

    // The program's start over the data folder, on the headless host, with
    // settings kept in a file as the program keeps them; in a child.
    bool StartProgram() {
        kestro::host::HostPaths paths;
        paths.installFolder = Installed();
        paths.userDataFolder = User();
        paths.desktopFolder = Desktop();
        paths.settingsFile = Settings();
        std::string error;
        fHost = kestro::host::HeadlessHost::Create(paths, &error);
        EXPECT_NE(fHost, nullptr) << error;
        if (fHost == nullptr) return false;
        fHost->Script().SetQuitWhenEmpty(false);
        fHost->TestMachine().AddDrive("U:\\", kestro::host::DriveKind::Fixed, {kPlentyBytes, kPlentyBytes});
        fHost->TestMachine().SetDisplayModes({{640, 480, 16}, {640, 480, 32}});
        fFiles.emplace(fHost->MountedFiles(), kestro::host::kUserDataDrive);
        fHost->StandInFiles(&*fFiles);
        fHost->TestSettings().UseFileCalls(&fSettingsCalls);
        fApplication = std::make_unique<Application>(*fHost);
        fApplication->SetPreferencesFactory([] { return std::make_unique<PlayerPreferences>(); });
        fApplication->SetIntro(std::make_unique<RecordingIntro>(true, fIntroPlays));
        fApplication->SetGameSession(std::make_unique<GameLogicSession>(*fApplication));
        fCallouts.emplace();
        EXPECT_NE(fApplication->Setup(Record()), 0);
        EXPECT_NE(fApplication->InitInstance(), 0) << fApplication->EndedAtStep();
        if (fApplication->StartFailed()) return false;
        fPlayer.emplace(*fApplication, *fHost, fRoot / "shots");
        return true;
    }

    bool Play(const std::string& lines) {
        std::string error;
        const auto steps = kestro::host::InputScript::Parse(lines, &error);
        EXPECT_TRUE(steps.has_value()) << error;
        if (!steps.has_value()) return false;
        const bool played = fPlayer->Play(*steps, &error);
        EXPECT_TRUE(played) << error;
        return played;
    }

    // What the running game holds: the view shown and, from the game state
    // last captured or loaded, the inventory and the timers.
    GameSignature Signature() const {
        GameSignature signature;
        RuntimeObject* const view = fApplication->RuntimeObjects()->FirstOfKind(kViewKind);
        const auto* const shown = view != nullptr ? dynamic_cast<KVView*>(view->GetDefinition()) : nullptr;
        if (shown != nullptr) signature.view = shown->GetFirstAsset()->GetFileName().Text();
        List<int32_t> items;
        fApplication->GameStateHolder()->GetInventoryItems(items);
        for (uint32_t i = 0; i < items.Count(); ++i) signature.inventory.push_back(*items.RefAtIndex(i));
        List<TimedEntry> entries;
        fApplication->GameStateHolder()->GetScriptTimers(entries);
        for (uint32_t i = 0; i < entries.Count(); ++i) {
            signature.timers.emplace_back(entries.RefAtIndex(i)->fId, entries.RefAtIndex(i)->fMilliseconds);
        }
        return signature;
    }

    // The run that saves: a new game to the lighthouse, saved (the first save)
    // or saved and taken back to the pier and saved again (the second), with
    // the fault planned at the nth call of the save swept. Sends the calls
    // of that save ('C'), whether the fault struck ('K' for a kill), what
    // the player was told ('T'), the game the save was made of ('S') and the
    // new game it started from ('N').
    void SaveRun(int save, Fault fault, uint64_t nth, bool settings,
                 const std::function<void(char, const std::string&)>& send) {
        if (!StartProgram()) return;
        if (!Play(kNewGame)) return;
        send('N', Signature().Text());
        if (!Play(kToTheLighthouse)) return;
        if (save == 2 && !(Play(kFirstSave) && Play(kBackToThePier))) return;
        const size_t toldBefore = fHost->Answers().Log().size();
        fFiles->Plan(settings ? Fault::None : fault, nth);
        fSettingsCalls.Plan(SettingsFault(settings ? fault : Fault::None), nth);
        // The calls made ('C' on the data folder, 'W' on the settings file),
        // and whether the disk is past a kill, go back even when the save
        // ends the run.
        const auto sendCalls = [&] {
            for (const auto& call : fFiles->Log()) {
                send('C', call.what + "\t" + call.path + "\t" + (call.takesRoom ? "room" : ""));
            }
            for (const auto& call : fSettingsCalls.Log()) {
                send('W', call.what + "\t" + call.path + "\t" + (call.what != "sync" ? "room" : ""));
            }
            if (Killed()) send('K', "");
        };
        try {
            Play(save == 1 ? kFirstSave : kSecondSave);
        } catch (...) {
            sendCalls();
            throw;
        }
        sendCalls();
        const auto& log = fHost->Answers().Log();
        for (size_t i = toldBefore; i < log.size(); ++i) send('T', log[i].text);
        send('S', Signature().Text());
        if (Killed()) return;
        // The game plays on where it was.
        EXPECT_FALSE(IsSaveLoadScreenOpen());
        const std::string view = Signature().view;
        EXPECT_EQ(view, save == 1 ? "lighthouse.pic" : "pier-north.pic");
        Play("move 320 240\nwait 100\n");
        EXPECT_EQ(Signature().view, view) << "the game plays on after the failure";
    }

    // The program started again over the data folder the save run left:
    // every .k file and the working copy first pass the database check; then
    // a new game starts ('N'), and Load Game on the menu over it loads slot
    // 0 ('S', the game loaded, and 'T', what the player was told); then,
    // when the slot's file is there ('P'), the file itself is loaded ('H'),
    // whatever the slot names.
    void LoadRun(const std::function<void(char, const std::string&)>& send) {
        {
            // The check knows the game's records by the classes registered,
            // as kestro-db registers them.
            NeoApp checker;
            EXPECT_TRUE(RegisterPersistentClasses());
            for (const fs::directory_entry& entry : fs::directory_iterator(User())) {
                const std::string name = entry.path().filename().string();
                if (name != "Temp.gam" && entry.path().extension() != ".k") continue;
                for (const std::string& violation : CheckDatabase(entry.path())) {
                    ADD_FAILURE() << name << ": " << violation;
                }
            }
        }
        send('P', fs::exists(User() / kSlotFile) ? "yes" : "no");
        if (!StartProgram()) return;
        // A new game holds nothing of the games before it.
        Play(kNewGame);
        send('N', Signature().Text());
        Play(std::string(kMenuOverTheGame) + kLoadSlotZero);
        send('S', Signature().Text());
        for (const auto& shown : fHost->Answers().Log()) send('T', shown.text);
        if (!fs::exists(User() / kSlotFile)) return;
        LoadGameFile(Path(String((std::string("U:\\") + kSlotFile).c_str())), *fApplication->RunQueue());
        Play("wait 50\n");
        send('H', Signature().Text());
    }

    bool Killed() const { return fFiles->Killed() || fSettingsCalls.Killed(); }

    // The calls of the save, its game, the game before it and a new game,
    // from a run without a fault (once per process for each save).
    struct CleanRun {
        std::vector<FaultingFileSystem::Call> calls;
        std::vector<FaultingFileSystem::Call> settingsCalls;
        GameSignature saved;
        GameSignature newGame;
        std::optional<GameSignature> before;  // the first save's, under the second
    };
    const CleanRun* Clean(int save) {
        static std::map<int, CleanRun> runs;
        if (const auto found = runs.find(save); found != runs.end()) return &found->second;
        if (save == 2 && Clean(1) == nullptr) return nullptr;
        Forget();
        const ChildReport report =
            RunInChild([&](const auto& send) { SaveRun(save, Fault::None, 0, false, send); });
        for (const std::string& failure : report.Of('F')) ADD_FAILURE() << "the run without a fault: " << failure;
        const std::vector<std::string> saved = report.Of('S');
        const std::vector<std::string> newGame = report.Of('N');
        if (!report.Exited() || saved.empty() || newGame.empty() || !report.Of('T').empty()) {
            ADD_FAILURE() << "the save without a fault " << report.HowItEnded() << ", told "
                          << report.Of('T').size() << " thing(s)";
            return nullptr;
        }
        CleanRun run;
        const auto readCalls = [&](char kind, std::vector<FaultingFileSystem::Call>& calls) {
            for (const std::string& line : report.Of(kind)) {
                std::istringstream fields(line);
                FaultingFileSystem::Call call;
                std::string room;
                std::getline(fields, call.what, '\t');
                std::getline(fields, call.path, '\t');
                std::getline(fields, room);
                call.takesRoom = room == "room";
                calls.push_back(call);
            }
        };
        readCalls('C', run.calls);
        readCalls('W', run.settingsCalls);
        run.saved = *GameSignature::FromText(saved.back());
        run.newGame = *GameSignature::FromText(newGame.back());
        if (save == 2) run.before = Clean(1)->saved;
        return &runs.emplace(save, std::move(run)).first->second;
    }

    std::optional<FaultingFileSystem> fFiles;
    RecordingFileCalls fSettingsCalls;
    std::optional<CalloutDispatchScope> fCallouts;
    std::optional<ScriptPlayer> fPlayer;
    MovieOpener fPreviousOpener = nullptr;
};

// The positions swept. By default a few that reach each stage of a save:
// the first call, the first write of the working copy, the rename of the
// new save over the slot's file and the folder sync after it.
// KESTRO_SAVE_SWEEP=sample adds the first call on each file and the first
// of each call that makes the disk's state last (a sync, a deletion, a
// rename) on each file; KESTRO_SAVE_SWEEP=full sweeps every position.
std::vector<uint64_t> Positions(const std::vector<FaultingFileSystem::Call>& calls, Fault fault) {
    const char* const given = std::getenv("KESTRO_SAVE_SWEEP");
    const std::string sweep = given != nullptr ? given : "";
    std::vector<uint64_t> positions;
    std::set<std::string> files;
    std::set<std::pair<std::string, std::string>> kinds;
    bool firstTaken = false;
    for (uint64_t nth = 1; nth <= calls.size(); ++nth) {
        const FaultingFileSystem::Call& call = calls[nth - 1];
        // A full disk fails only the calls that take room.
        if (fault == Fault::NoSpace && !call.takesRoom) continue;
        const bool firstOnFile = files.insert(call.path).second;
        const bool firstOfKind = kinds.insert({call.what, call.path}).second;
        const bool lasts = call.what == "Flush" || call.what == "SyncFolder" || call.what == "Delete" ||
                           call.what.starts_with("Rename") || call.what.starts_with("Replace");
        const bool stage = !firstTaken || call.what.starts_with("Replace") ||
                           (firstOfKind && call.what == "WriteAt" && call.path.ends_with("Temp.gam"));
        firstTaken = true;
        if (sweep == "full" || stage || (sweep == "sample" && (firstOnFile || (lasts && firstOfKind)))) {
            positions.push_back(nth);
        }
    }
    return positions;
}

// Every call on the settings file: a save writes it once, in a handful.
std::vector<uint64_t> SettingsPositions(const std::vector<FaultingFileSystem::Call>& calls, Fault fault) {
    std::vector<uint64_t> positions;
    for (uint64_t nth = 1; nth <= calls.size(); ++nth) {
        if (fault != Fault::NoSpace || calls[nth - 1].takesRoom) positions.push_back(nth);
    }
    return positions;
}

TEST_P(SaveSweep, EveryFileHoldsTheSaveBeforeOrTheSaveMadeAndThePlayerIsToldTheTruth) {
    const SweepCase& sweep = GetParam();
    const CleanRun* const clean = Clean(sweep.save);
    ASSERT_NE(clean, nullptr);
    const std::vector<FaultingFileSystem::Call>& calls = sweep.settings ? clean->settingsCalls : clean->calls;
    ASSERT_FALSE(calls.empty());
    const std::vector<uint64_t> positions =
        sweep.settings ? SettingsPositions(calls, sweep.fault) : Positions(calls, sweep.fault);
    for (const uint64_t nth : positions) {
        const FaultingFileSystem::Call& call = calls[nth - 1];
        const std::string label = std::string(kestro::host::FaultName(sweep.fault)) + " at call " +
                                  std::to_string(nth) + " of " + std::to_string(calls.size()) + " (" +
                                  call.what + " " + call.path + ")";
        const auto fail = [&](const std::string& text) { ADD_FAILURE() << label << ": " << text; };
        Forget();
        const ChildReport saved =
            RunInChild([&](const auto& send) { SaveRun(sweep.save, sweep.fault, nth, sweep.settings, send); });
        for (const std::string& failure : saved.Of('F')) fail(failure);
        const bool killed = !saved.Of('K').empty();
        if (!killed && !saved.Exited()) {
            fail("the game " + saved.HowItEnded());
            continue;
        }
        const ChildReport loaded = RunInChild([&](const auto& send) { LoadRun(send); });
        for (const std::string& failure : loaded.Of('F')) fail("after the restart: " + failure);
        const std::vector<std::string> games = loaded.Of('S');
        if (!loaded.Exited() || games.empty()) {
            fail("the restart and load " + loaded.HowItEnded());
            continue;
        }
        const std::optional<GameSignature> slotGame = GameSignature::FromText(games.back());
        ASSERT_TRUE(slotGame.has_value()) << games.back();
        const bool fileThere = loaded.Of('P') == std::vector<std::string>{"yes"};
        const std::vector<std::string> held = loaded.Of('H');
        const std::optional<GameSignature> fileGame =
            held.empty() ? std::nullopt : GameSignature::FromText(held.back());
        const bool holdsSave = fileGame.has_value() && *fileGame == clean->saved;
        const bool holdsBefore = fileGame.has_value() && clean->before.has_value() && *fileGame == *clean->before;
        if (fileThere && !holdsSave && !holdsBefore) {
            fail(std::string(kSlotFile) + " loads " + (fileGame.has_value() ? fileGame->Text() : "nothing") +
                 ", not the save made (" + clean->saved.Text() + ")" +
                 (clean->before.has_value() ? " nor the one before (" + clean->before->Text() + ")" : ""));
        }
        if (fileThere) {
            for (const std::string& told : loaded.Of('T')) fail("the load told " + told);
        } else if (clean->before.has_value()) {
            fail("the save before is gone");
        }
        // Slot 0 leads to what the file holds. A load that loads nothing
        // leaves the new game.
        if (fileThere && (slotGame->view.empty() || *slotGame == clean->newGame)) {
            fail(std::string("slot 0 loads nothing although ") + kSlotFile + " is there");
        } else if (fileGame.has_value() && !(*slotGame == *fileGame)) {
            fail("slot 0 loads " + slotGame->Text() + ", the file holds " + fileGame->Text());
        }
        const std::vector<std::string> newGames = loaded.Of('N');
        if (newGames.empty() || newGames.back() != clean->newGame.Text()) {
            fail("a new game after the restart holds " + (newGames.empty() ? "nothing" : newGames.back()) +
                 ", not " + clean->newGame.Text());
        }
        if (killed) continue;
        // The player was told the truth, and only in the game's own words.
        const std::vector<std::string> tolds = saved.Of('T');
        const bool toldFailed = std::any_of(tolds.begin(), tolds.end(), [](const std::string& text) {
            return text.find(kCannotSave) != std::string::npos;
        });
        if (toldFailed && holdsSave) fail("told that the game could not be saved, and the slot holds the save made");
        if (!toldFailed && !holdsSave) fail("not told that the game could not be saved, and the slot lacks the save");
        for (const std::string& text : tolds) {
            if (text.find(kCannotSave) == std::string::npos) fail("told " + text);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveSweep,
                         testing::Values(SweepCase{"FirstSaveKilled", 1, Fault::Kill},
                                         SweepCase{"FirstSaveIoError", 1, Fault::IoError},
                                         SweepCase{"FirstSaveDiskFull", 1, Fault::NoSpace},
                                         SweepCase{"SecondSaveKilled", 2, Fault::Kill},
                                         SweepCase{"SecondSaveIoError", 2, Fault::IoError},
                                         SweepCase{"SecondSaveDiskFull", 2, Fault::NoSpace},
                                         SweepCase{"FirstSaveSettingsKilled", 1, Fault::Kill, true},
                                         SweepCase{"FirstSaveSettingsIoError", 1, Fault::IoError, true},
                                         SweepCase{"FirstSaveSettingsDiskFull", 1, Fault::NoSpace, true}),
                         [](const testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

// Two saves into two slots made while the settings file takes no write from
// the start (a full disk, or its folder read only): both were reported
// made, so after a restart with the settings as they were left the load
// screen lists both.
class SavesWithoutSettings : public SaveSweep {};

TEST_F(SavesWithoutSettings, AreListedAfterTheRestart) {
    Forget();
    const ChildReport saved = RunInChild([&](const auto&) {
        fSettingsCalls.Plan(RecordingFileCalls::Fault::NoSpace, 1);
        if (!StartProgram()) return;
        Play(std::string(kNewGame) + kToTheLighthouse + kFirstSave + kSaveIntoSlotOne);
        EXPECT_TRUE(fSettingsCalls.Struck()) << "the settings were never written";
        EXPECT_EQ(fHost->Answers().Log().size(), 0u) << "a save was reported failed";
    });
    for (const std::string& failure : saved.Of('F')) ADD_FAILURE() << failure;
    ASSERT_TRUE(saved.Exited()) << saved.HowItEnded();
    ASSERT_TRUE(fs::exists(User() / "SAVE.k"));
    ASSERT_TRUE(fs::exists(User() / "TWO.k"));
    const ChildReport loaded = RunInChild([&](const auto& send) {
        if (!StartProgram()) return;
        Play(std::string(kNewGame) + kMenuOverTheGame + kOpenLoadScreen);
        for (int32_t slot = 0; slot < SaveLoadScreen::kSlotCount; ++slot) {
            send('L', StandardText(TheSaveLoadScreen().SlotNameShown(slot)));
        }
    });
    for (const std::string& failure : loaded.Of('F')) ADD_FAILURE() << "after the restart: " << failure;
    EXPECT_EQ(loaded.Of('L'), (std::vector<std::string>{"SAVE", "TWO", ""}));
}

// Start-up removes the copies saves left beside their files when a run was
// cut short, and nothing else: a link among them goes as a name, what it
// leads to stays whole, and a folder and names that only look alike stay.
class LeftoverSaveCopies : public SaveSweep {};

TEST_F(LeftoverSaveCopies, AreRemovedAtStartUp) {
    Forget();
    const auto write = [](const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    write(User() / "ONE.k.saving", "a whole copy");
    write(User() / "TWO.k.saving.1", "a second name's copy");
    write(User() / "kept.bin", "the player's");
    fs::create_symlink("kept.bin", User() / "LINK.k.saving");
    write(fRoot / "outside.bin", "outside");
    fs::create_symlink(fRoot / "outside.bin", User() / "OUT.k.saving");
    write(User() / "NOTES.k.savings", "not a copy");
    write(User() / "THREE.k.saving.9", "not a copy");
    fs::create_directory(User() / "DIR.k.saving");
    const ChildReport started = RunInChild([&](const auto&) { StartProgram(); });
    for (const std::string& failure : started.Of('F')) ADD_FAILURE() << failure;
    EXPECT_FALSE(fs::exists(fs::symlink_status(User() / "ONE.k.saving")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(User() / "TWO.k.saving.1")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(User() / "LINK.k.saving")));
    for (const auto& [path, text] : std::vector<std::pair<fs::path, std::string>>{
             {User() / "kept.bin", "the player's"},
             {fRoot / "outside.bin", "outside"},
             {User() / "NOTES.k.savings", "not a copy"},
             {User() / "THREE.k.saving.9", "not a copy"}}) {
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), text) << path;
    }
    EXPECT_TRUE(fs::is_directory(User() / "DIR.k.saving"));
    // A link out of the data folder is no entry the game sees: it stays.
    EXPECT_TRUE(fs::is_symlink(User() / "OUT.k.saving"));
    fs::remove(fRoot / "outside.bin");
}

// The settings file is written once for a set of changes: a save (the
// preferences and the slot names), and leaving the options screen after an
// option changed: one write of the whole text, its one sync, the rename and
// the folder's sync.
class SettingsWrites : public SaveSweep {
protected:
    // The calls on the settings file made by lines, played after before.
    std::vector<std::string> CallsOf(const std::string& before, const std::string& lines, bool changeAnOption) {
        Forget();
        const ChildReport report = RunInChild([&](const auto& send) {
            if (!StartProgram() || !Play(before)) return;
            if (changeAnOption) {
                Preferences* const preferences = fApplication->Settings();
                preferences->SetMusicVolume(SoundVolume(preferences->MusicVolume().Level() == 37 ? 38 : 37));
            }
            fSettingsCalls.Plan(RecordingFileCalls::Fault::None, 0);
            Play(lines);
            const fs::path file = fs::weakly_canonical(Settings());
            for (const auto& call : fSettingsCalls.Log()) {
                const fs::path path = fs::weakly_canonical(call.path);
                const std::string which = path == file                 ? "file"
                                          : path == file.parent_path() ? "folder"
                                          : path.filename() == "settings.txt.tmp" ? "temporary"
                                                                                  : call.path;
                send('W', call.what + " " + which);
            }
        });
        for (const std::string& failure : report.Of('F')) ADD_FAILURE() << failure;
        EXPECT_TRUE(report.Exited()) << report.HowItEnded();
        std::vector<std::string> calls = report.Of('W');
        // However many pieces the text is written in, it is written once.
        calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
        return calls;
    }
};

TEST_F(SettingsWrites, OnceForASave) {
    EXPECT_EQ(CallsOf(std::string(kNewGame) + kToTheLighthouse, kFirstSave, false),
              (std::vector<std::string>{"write temporary", "sync temporary", "rename file", "sync folder"}));
}

TEST_F(SettingsWrites, OnceForLeavingTheOptionsScreen) {
    const std::string toOptions = std::string(kNewGame) + kMenuOverTheGame + "move 500 292\npress\nrelease\nwait 100\n";
    EXPECT_EQ(CallsOf(toOptions, "key Escape\nwait 100\n", true),
              (std::vector<std::string>{"write temporary", "sync temporary", "rename file", "sync folder"}));
}

}  // namespace KESTRO_UNITY_ID
