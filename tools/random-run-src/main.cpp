// random-run: plays random input, drawn from a seed, into the game on a
// title from start-up, headless on the manual clock, and fails on what a
// player must never meet: an abort or a sanitizer report, a hang, a black
// screen or a screen that no input changes, which Escape and the menu corner
// button do not leave, a busy pointer that stays, keys that go to a screen
// not drawn, a close request or the end of input that does not end the
// program at once (RunChecks), a message box without a word in it, or an
// exit code other than 0.
// (1) The seed is printed first; the same seed over the same title plays the
//     same run again.
// (2) Each start of the game (a launch) writes the steps it played, those of
//     the events and the run's own, into launch-N.script in the run's
//     folder before playing them, so `kestro --headless --script` plays the
//     launch again as it went, over the same data folders, and a run that
//     dies leaves the line it died on.
// (3) When the game quits (a click on its Quit button, a close request) or
//     its input ends (RandomInput), it is started again over the same data
//     folders, and the events go on where they stopped.
// (4) The game's folders (XDG data, configuration and desktop) are the run's
//     own, under its folder, which a clean run removes and a failed one
//     keeps for the replay.
// Exit codes and messages as every program's (host/CommandLine.h): 1 for a
// fault found.

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/Application.h"
#include "core/AddressSanitizer.h"
#include "core/WaitCursorScope.h"
#include "host/CommandLine.h"
#include "host/PathProblems.h"
#include "host/headless/HeadlessHost.h"
#include "program/Entry.h"
#include "program/ScriptPlayer.h"
#include "runtime/GameControl.h"
#include "runtime/MenuCornerButton.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "tools/random-run-src/RandomInput.h"
#include "tools/random-run-src/RunChecks.h"

#if defined(KESTRO_ADDRESS_SANITIZER)
#include <sanitizer/common_interface_defs.h>
#endif

using namespace kestro::host;
namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "random-run";
constexpr uint32_t kDefaultEvents = 20000;
constexpr uint32_t kMostEvents = 10000000;
constexpr uint32_t kProgressEvents = 1000;

constexpr const char* kUsage =
    "usage: random-run --install FOLDER [--seed N] [--events N] [--out DIR] [--keep] [--keep-going]\n"
    "  --install FOLDER  the game title to play (Kestro.hdb, Kestro.gam and the string libraries)\n"
    "  --seed N          the seed of the events (default: drawn, and printed)\n"
    "  --events N        how many events to play (default 20000)\n"
    "  --out DIR         the run's folder, new or empty: the scripts played, the game's data\n"
    "                    folders and the frames of faults (default: a new folder under TMPDIR)\n"
    "  --keep            keep the run's folder after a clean run too\n"
    "  --keep-going      after a fault, start the game again and go on with the events\n"
    "  --help, --version\n";

// Where the run is, for the lines that a dying run prints: plain words,
// since a signal handler may only write.
struct Progress {
    uint64_t seed = 0;
    uint32_t launch = 0;
    uint32_t event = 0;
    uint32_t line = 0;
    char script[4096] = {};
};
Progress gProgress;

void WriteText(const char* text) {
    for (size_t left = std::strlen(text); left > 0;) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

void WriteNumber(uint64_t value) {
    char digits[24];
    size_t at = sizeof digits;
    digits[--at] = '\0';
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    WriteText(digits + at);
}

// "random-run: seed S, event E (launch L, line N of FILE): " and what
// happened; safe in a signal handler.
void WriteWhere(const char* what) {
    WriteText("random-run: seed ");
    WriteNumber(gProgress.seed);
    WriteText(", event ");
    WriteNumber(gProgress.event);
    WriteText(" (launch ");
    WriteNumber(gProgress.launch);
    WriteText(", line ");
    WriteNumber(gProgress.line);
    WriteText(" of ");
    WriteText(gProgress.script);
    WriteText("): ");
    WriteText(what);
    WriteText("\n");
}

void OnFatalSignal(int signal) {
    WriteWhere(signal == SIGABRT ? "the program aborted" : "the program died on a signal");
    ::raise(signal);  // the handler was reset: the default action follows
}

#if defined(KESTRO_ADDRESS_SANITIZER)
void OnSanitizerReport() { WriteWhere("a sanitizer report, above"); }
#endif

// A step that spins without moving the game's clock is a hang the game
// time cannot see: each step must be played within kStepWallSeconds of real
// time (a step takes milliseconds, sanitized).
constexpr unsigned kStepWallSeconds = 120;

void OnAlarm(int) {
    WriteWhere("a hang: a step has taken more than 120 s of real time");
    std::_Exit(kExitFailed);
}

// Starts the real-time limit of the step about to be played.
void StepStarts() { ::alarm(kStepWallSeconds); }

void WatchForDeath() {
    struct sigaction alarmAction {};
    alarmAction.sa_handler = &OnAlarm;
    sigemptyset(&alarmAction.sa_mask);
    ::sigaction(SIGALRM, &alarmAction, nullptr);

    struct sigaction action {};
    action.sa_handler = &OnFatalSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGABRT, &action, nullptr);
#if defined(KESTRO_ADDRESS_SANITIZER)
    // The sanitizers report faults themselves, then call this.
    __sanitizer_set_death_callback(&OnSanitizerReport);
#else
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::sigaction(signal, &action, nullptr);
#endif
}

// A launch's script file, written a line at a time and flushed, so that the
// line being played is on disk if the run dies on it.
class ScriptWriter {
public:
    bool Open(const fs::path& file, std::string* error) {
        if (fOut.is_open()) fOut.close();
        fOut.clear();
        fLine = 0;
        fOut.open(file, std::ios::binary | std::ios::trunc);
        if (!fOut) *error = file.string() + ": cannot be written";
        return static_cast<bool>(fOut);
    }
    void Comment(std::string_view text) { Line("# " + std::string(text)); }
    void Step(const InputStep& step) { Line(InputScript::Text(step)); }
    uint32_t LineNumber() const { return fLine; }

private:
    void Line(const std::string& text) {
        fOut << text << '\n';
        fOut.flush();
        ++fLine;
    }
    std::ofstream fOut;
    uint32_t fLine = 0;
};

struct RunOptions {
    fs::path install;
    fs::path out;
    uint64_t seed = 0;
    uint32_t events = kDefaultEvents;
    bool keep = false;
    bool keepGoing = false;
};

// What a launch came to.
struct LaunchResult {
    size_t played = 0;         // steps of the events played
    bool looped = false;       // the game loop was reached
    bool ended = false;        // the game quit
    std::optional<std::string> fault;
    int exitCode = 0;
    std::vector<std::string> boxes;  // the message boxes shown
    bool endAsked = false;           // a close or the end of input asked the program to end
};

// The game of one launch, as the checks see it: steps go to the player and
// into the launch's script.
class GameTarget final : public RunTarget {
public:
    GameTarget(ScriptPlayer& player, HeadlessHost& host, ScriptWriter& writer)
        : fPlayer(player), fHost(host), fWriter(writer) {}

    void PlayOwn(const InputStep& step, std::string_view note) override {
        if (!note.empty()) fWriter.Comment(note);
        fWriter.Step(step);
        gProgress.line = fWriter.LineNumber();
        std::string error;
        StepStarts();
        fPlayer.PlayStep(step, &error);
    }
    bool Ended() const override { return fPlayer.Ended(); }
    uint64_t GameMs() const override { return fHost.GetClock().Milliseconds(); }
    const uint32_t* Frame() const override { return fHost.Screen().Presented().data(); }
    bool BusyPointer() const override {
        CursorControl& cursors = fHost.TestMachine().Cursors();
        return fHost.TestMachine().DisplayCount() >= 0 &&
               cursors.CurrentCursor() == cursors.StandardCursor(WaitCursorScope::kWaitCursor);
    }
    // The save and load screens while a name is typed, or an item that the
    // keys are handed to.
    bool TakesKeys() const override {
        if (NameEntryFlag() != 0) return true;
        const RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
        return table != nullptr && table->FocusObject() != nullptr;
    }

private:
    ScriptPlayer& fPlayer;
    HeadlessHost& fHost;
    ScriptWriter& fWriter;
};

// How often the hang check looks while a step is played.
constexpr uint32_t kHangLookMs = 1000;
RunChecks* gChecks = nullptr;

// A hang cannot be left: the step never returns. The line is printed and the
// run ends here.
void LookForHang(uintptr_t) {
    if (gChecks == nullptr) return;
    if (const std::optional<std::string> hang = gChecks->Stalled()) {
        WriteWhere(hang->c_str());
        std::fflush(nullptr);
        std::_Exit(kExitFailed);
    }
}

class RandomRun {
public:
    RandomRun(const RunOptions& options, const RandomScript& script) : fOptions(options), fScript(script) {}

    // Plays every event, a launch after another; the number of faults found.
    int Play();
    uint32_t Launches() const { return fLaunch; }

private:
    // Plays the steps from from up to until, where the input ends.
    LaunchResult Launch(size_t from, size_t until);
    // Writes the steps of the events up to and including index (of those the
    // launch began with) that are not written yet.
    void WriteThrough(size_t index);
    void Report(const std::string& what, const std::string& frame);
    // Prints the boxes, questions and file prompts shown since the last call,
    // each with its event; one without a word in it (a message missing from
    // the library) is a fault. One closed by a close request asks the
    // program to end.
    std::optional<std::string> TellBoxes(HeadlessHost& host);
    // Before the steps from index on, which the game's modal loop may play
    // up to the next wait, are played: a close among them asks the program
    // to end.
    void ClosesAhead(size_t index);

    const RunOptions& fOptions;
    const RandomScript& fScript;
    uint32_t fLaunch = 0;
    // The launch's first step, of the whole script, and its steps.
    size_t fFrom = 0;
    std::vector<InputStep> fSteps;
    size_t fWritten = 0;
    ScriptWriter fWriter;
    fs::path fScriptFile;
    std::optional<ScriptPlayer> fPlayer;
    std::optional<GameTarget> fTarget;
    std::optional<RunChecks> fChecks;
    HeadlessHost* fHost = nullptr;
    size_t fModalStep = SIZE_MAX;
    size_t fClosesSeen = 0;
    size_t fBoxesTold = 0;
    size_t fChoicesTold = 0;
    size_t fPromptsTold = 0;
    // The message boxes shown in the launch, one line each.
    std::vector<std::string> fBoxes;
};

void RandomRun::WriteThrough(size_t index) {
    for (; fWritten <= index && fWritten < fSteps.size(); ++fWritten) {
        const uint32_t event = fScript.eventOf[fFrom + fWritten];
        if (fWritten == 0 || fScript.eventOf[fFrom + fWritten - 1] != event) {
            fWriter.Comment("event " + std::to_string(event));
        }
        fWriter.Step(fSteps[fWritten]);
    }
    gProgress.line = fWriter.LineNumber();
}

std::optional<std::string> RandomRun::TellBoxes(HeadlessHost& host) {
    std::optional<std::string> fault;
    const auto tell = [&](const char* what, std::string text, bool closed) {
        bool words = false;
        for (char& c : text) {
            if (c == '\n' || c == '\r') c = ' ';
            words = words || std::isgraph(static_cast<unsigned char>(c)) != 0;
        }
        std::printf("random-run: event %u: %s%s: %s\n", gProgress.event, what, closed ? ", closed with the window" : "",
                    text.c_str());
        if (!words && !fault) fault = std::string(what) + " with no text";
        fBoxes.push_back(text);
        if (closed && fChecks) fChecks->EndAsked(host.GetClock().Milliseconds());
    };
    const ScriptedDialogs& answers = host.Answers();
    for (; fBoxesTold < answers.Log().size(); ++fBoxesTold) {
        const ScriptedDialogs::Shown& shown = answers.Log()[fBoxesTold];
        tell("a box", shown.text, shown.closed);
    }
    for (; fChoicesTold < answers.ChoiceLog().size(); ++fChoicesTold) {
        const ScriptedDialogs::ChoiceShown& shown = answers.ChoiceLog()[fChoicesTold];
        tell("a question", shown.caption + ": " + shown.text, shown.closed);
    }
    for (; fPromptsTold < answers.PromptLog().size(); ++fPromptsTold) {
        const ScriptedDialogs::PromptShown& shown = answers.PromptLog()[fPromptsTold];
        tell("a file prompt", shown.prompt.title, shown.closed);
    }
    return fault;
}

void RandomRun::ClosesAhead(size_t index) {
    for (size_t at = index; at < fSteps.size() && fSteps[at].kind != InputStep::Kind::Wait; ++at) {
        if (at < fClosesSeen) continue;
        fClosesSeen = at + 1;
        if (fSteps[at].kind == InputStep::Kind::Close && fChecks) fChecks->EndAsked(fHost->GetClock().Milliseconds());
    }
}

void RandomRun::Report(const std::string& what, const std::string& frame) {
    std::printf("random-run: seed %" PRIu64 ", event %u (launch %u, line %u of %s): %s%s\n", fOptions.seed,
                gProgress.event, fLaunch, gProgress.line, fScriptFile.c_str(), what.c_str(), frame.c_str());
    std::fflush(stdout);
}

LaunchResult RandomRun::Launch(size_t from, size_t until) {
    LaunchResult result;
    ++fLaunch;
    fFrom = from;
    fSteps.assign(fScript.steps.begin() + static_cast<std::ptrdiff_t>(from),
                  fScript.steps.begin() + static_cast<std::ptrdiff_t>(until));
    fWritten = 0;
    fModalStep = SIZE_MAX;
    fClosesSeen = 0;
    fBoxesTold = 0;
    fChoicesTold = 0;
    fPromptsTold = 0;
    fBoxes.clear();
    fScriptFile = fOptions.out / ("launch-" + std::to_string(fLaunch) + ".script");
    std::string error;
    if (!fWriter.Open(fScriptFile, &error)) {
        result.fault = error;
        return result;
    }
    gProgress.launch = fLaunch;
    StepStarts();
    // A launch whose input ends before its first step starts after the
    // last event before it.
    gProgress.event = from < until ? fScript.eventOf[from] : from > 0 ? fScript.eventOf[from - 1] + 1 : 0;
    std::snprintf(gProgress.script, sizeof gProgress.script, "%s", fScriptFile.c_str());
    fWriter.Comment("random-run --seed " + std::to_string(fOptions.seed) + ": launch " + std::to_string(fLaunch) +
                    ", from event " + std::to_string(gProgress.event));

    HeadlessRun run;
    run.reportBoxes = false;
    run.beforeStart = [&](Application& application, HeadlessHost& host) {
        fHost = &host;
        fPlayer.emplace(application, host, fOptions.out);
        fPlayer->Begin(fSteps);
        // Begin makes a close during a box at the start at once.
        if (fPlayer->Next() > 0) WriteThrough(fPlayer->Next() - 1);
        fTarget.emplace(*fPlayer, host, fWriter);
        fChecks.emplace(*fTarget, MenuCornerButton::Area().left + MenuCornerButton::Area().Width() / 2,
                        MenuCornerButton::Area().top + MenuCornerButton::Area().Height() / 2);
        InputStep startUp;
        fChecks->Starting(startUp);
        gChecks = &*fChecks;
        host.TestTimers().Start(kHangLookMs, kHangLookMs, true, &LookForHang, 0);
        // Start-up's modal loops play the first steps: those one wait may play
        // (up to the next wait) are written before it.
        application.SetModalWait([this](uint32_t milliseconds) {
            TellBoxes(*fHost);
            const size_t next = fPlayer->Next();
            if (next < fSteps.size() && next != fModalStep) fChecks->Starting(fSteps[next]);
            fModalStep = next;
            size_t last = next;
            while (last < fSteps.size() && fSteps[last].kind != InputStep::Kind::Wait) ++last;
            WriteThrough(last);
            ClosesAhead(next);
            StepStarts();
            return fPlayer->ModalWait(milliseconds);
        });
    };
    run.beforeLoop = [&](Application& application, HeadlessHost& host) {
        application.SetModalWait(nullptr);
        result.looped = true;
        // Start-up's boxes, one closed among them, are told before the
        // first passes.
        std::optional<std::string> fault = TellBoxes(host);
        fPlayer->Settle();
        if (std::optional<std::string> empty = TellBoxes(host); empty && !fault) fault = empty;
        if (!fault) fault = fChecks->Check();
        while (!fault && !fPlayer->Done()) {
            const size_t index = fPlayer->Next();
            const uint32_t event = fScript.eventOf[fFrom + index];
            if (event != gProgress.event && event != 0 && event % kProgressEvents == 0) {
                std::printf("random-run: event %u, %" PRIu64 " s of game time\n", event,
                            host.GetClock().Milliseconds() / 1000);
                std::fflush(stdout);
            }
            gProgress.event = event;
            WriteThrough(index);
            fChecks->Starting(fSteps[index]);
            fChecks->BeforeStep(fSteps[index]);
            ClosesAhead(index);
            std::string error;
            StepStarts();
            if (!fPlayer->PlayNext(&error)) fault = error;
            if (std::optional<std::string> empty = TellBoxes(host); empty && !fault) fault = empty;
            if (!fault) fault = fChecks->AfterStep();
            // A black screen is looked at between events, not in the middle
            // of a click or a drag.
            const bool eventEnds = fPlayer->Done() || fScript.eventOf[fFrom + fPlayer->Next()] != event;
            if (!fault && eventEnds) fault = fChecks->Check();
            if (std::optional<std::string> empty = TellBoxes(host); empty && !fault) fault = empty;
        }
        result.played = fPlayer->Next();
        result.ended = fPlayer->Ended();
        // The input ends here: the program is to end at once, as on a close.
        if (!fault && !result.ended) {
            fWriter.Comment("the input ends");
            fChecks->EndAsked(host.GetClock().Milliseconds());
        }
        if (fault) {
            const std::string name = "fault-" + std::to_string(fLaunch) + "-" + std::to_string(gProgress.event);
            std::string frame;
            if (host.Screen().SavePng(fOptions.out / (name + ".png"), &error)) {
                frame = "; the frame is " + (fOptions.out / (name + ".png")).string();
            }
            InputStep shot;
            shot.kind = InputStep::Kind::Shot;
            shot.name = name;
            fWriter.Step(shot);
            Report(*fault, frame);
            result.fault = fault;
        } else if (!result.ended) {
            // The frame the launch ends on, for a replay to compare.
            InputStep shot;
            shot.kind = InputStep::Kind::Shot;
            shot.name = "launch-" + std::to_string(fLaunch) + "-end";
            fWriter.Step(shot);
            host.Screen().SavePng(fOptions.out / (shot.name + ".png"));
        }
        gChecks = nullptr;
        return true;
    };
    // Start-up's and shut-down's boxes are told too: a start that fails says
    // why in one. The end comes in time (RunChecks (7)).
    run.afterRun = [&](HeadlessHost& host) {
        std::optional<std::string> fault = TellBoxes(host);
        if (!result.looped && fPlayer) result.played = fPlayer->Next();
        if (!fault && fChecks) fault = fChecks->Ending(host.GetClock().Milliseconds());
        if (fault && !result.fault) {
            Report(*fault, "");
            result.fault = fault;
        }
        result.endAsked = fChecks && fChecks->EndWasAsked();
    };
    HostPaths paths = HostPaths::Defaults();
    paths.installFolder = fOptions.install;
    error.clear();
    result.exitCode = RunHeadless(paths, run, &error);
    gChecks = nullptr;
    fChecks.reset();
    fTarget.reset();
    fPlayer.reset();
    fHost = nullptr;
    if (!error.empty()) result.fault = error;
    // A program that ends on its own or as asked says so with 0.
    if (!result.fault && result.exitCode != 0 && (result.looped || result.endAsked)) {
        result.fault = "the program ended with exit code " + std::to_string(result.exitCode);
        Report(*result.fault, "");
    }
    return result;
}

int RandomRun::Play() {
    int faults = 0;
    size_t from = 0;
    size_t end = 0;  // the next end of the input, of fScript.inputEnds
    while (from < fScript.steps.size() || end < fScript.inputEnds.size()) {
        const size_t until = end < fScript.inputEnds.size() ? fScript.inputEnds[end] : fScript.steps.size();
        LaunchResult launch = Launch(from, until);
        // A close made during start-up may end the program before its loop.
        if (!launch.looped && launch.endAsked && !launch.fault) {
            from += launch.played;
            if (from == until) ++end;
            continue;
        }
        if (!launch.looped) {
            // Start-up ended without the game: nothing more can be played.
            std::string what = launch.fault.value_or("start-up ended with exit code " +
                                                     std::to_string(launch.exitCode) + " and no game");
            for (const std::string& box : fBoxes) what += "; a box said: " + box;
            Report(what, "");
            return faults + 1;
        }
        if (launch.fault) ++faults;
        if (launch.fault && !fOptions.keepGoing) break;
        if (launch.played == 0 && from < until) {
            // The next launch would come to the same.
            if (!launch.fault) Report("the game quit before it took any input", "");
            return faults + (launch.fault ? 0 : 1);
        }
        from += launch.played;
        if (from == until) ++end;
    }
    return faults;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line(kProgram, kUsage,
                     {{"install", true}, {"seed", true}, {"events", true}, {"out", true}, {"keep", false},
                      {"keep-going", false}});
    if (!line.Read(argc, argv)) return line.ExitCode();
    if (!line.Operands().empty()) return line.UsageError("takes no operands, not " + line.Operands()[0]);
    RunOptions options;
    bool seedGiven = false;
    const auto number = [](const std::string& text, uint64_t most, uint64_t& value) {
        if (text.empty() || text.size() > 20) return false;
        value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9') return false;
            const uint64_t digit = static_cast<uint64_t>(c - '0');
            if (value > (most - digit) / 10) return false;
            value = value * 10 + digit;
        }
        return true;
    };
    for (const GivenOption& option : line.Options()) {
        uint64_t value = 0;
        if (option.name == "install") options.install = option.value;
        if (option.name == "out") options.out = option.value;
        if (option.name == "keep") options.keep = true;
        if (option.name == "keep-going") options.keepGoing = true;
        if (option.name == "seed") {
            if (!number(option.value, UINT64_MAX, value)) return line.UsageError("--seed takes a number, not " + option.value);
            options.seed = value;
            seedGiven = true;
        }
        if (option.name == "events") {
            if (!number(option.value, kMostEvents, value) || value == 0) {
                return line.UsageError("--events takes a number from 1 to " + std::to_string(kMostEvents) +
                                       ", not " + option.value);
            }
            options.events = static_cast<uint32_t>(value);
        }
    }
    if (options.install.empty()) return line.UsageError("needs --install FOLDER");
    if (const std::optional<std::string> problem = FolderProblem(options.install)) {
        return line.Failure(options.install.string(), *problem);
    }
    std::error_code ec;
    options.install = fs::absolute(options.install, ec);
    if (!seedGiven) options.seed = (uint64_t{std::random_device{}()} << 32) | std::random_device{}();

    // The run's folder: new, or empty; made here when missing.
    bool madeFolder = false;
    if (options.out.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/kestro-random-run.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return line.Failure(pattern, std::strerror(errno));
        options.out = pattern;
        madeFolder = true;
    } else {
        if (fs::exists(options.out, ec) && fs::is_directory(options.out, ec) && !fs::is_empty(options.out, ec)) {
            return line.Failure(options.out.string(), "is not empty");
        }
        if (const std::optional<std::string> problem = MakeOutputFolder(options.out)) {
            return line.Failure(options.out.string(), *problem);
        }
        madeFolder = true;
    }
    options.out = fs::absolute(options.out, ec);
    for (const auto& [name, folder] : {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
                                       std::pair{"XDG_DESKTOP_DIR", "desktop"}}) {
        fs::create_directories(options.out / folder, ec);
        ::setenv(name, (options.out / folder).c_str(), 1);
    }

    gProgress.seed = options.seed;
    std::printf("random-run: seed %" PRIu64 ", %u events, over %s, in %s\n", options.seed, options.events,
                options.install.c_str(), options.out.c_str());
    std::fflush(stdout);
    WatchForDeath();

    const RandomScript script = RandomInput(options.seed).Events(options.events);
    RandomRun run(options, script);
    const int faults = run.Play();
    ::alarm(0);
    std::printf("random-run: seed %" PRIu64 ": %u events in %u launches, %d fault%s\n", options.seed, options.events,
                run.Launches(), faults, faults == 1 ? "" : "s");
    if (faults != 0) {
        std::printf("random-run: the run's folder %s holds each launch's script; to play launch N again:\n"
                    "  XDG_DATA_HOME=$(mktemp -d) XDG_CONFIG_HOME=$(mktemp -d) XDG_DESKTOP_DIR=$(mktemp -d) "
                    "kestro --headless --install %s --script %s/launch-N.script --shots DIR\n"
                    "  (after launches 1 to N-1 over the same folders), or all of it: random-run --seed %" PRIu64
                    " --events %u --install %s\n",
                    options.out.c_str(), options.install.c_str(), options.out.c_str(), options.seed, options.events,
                    options.install.c_str());
        return kExitFailed;
    }
    if (madeFolder && !options.keep) fs::remove_all(options.out, ec);
    return kExitDone;
}
