// The random run's parts: the events drawn from a seed, and the checks it
// makes between steps (a hang, a black screen and its way out), here against
// a stand-in game whose screen goes black and comes back as each case says.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/Display.h"
#include "host/VirtualKeys.h"
#include "host/headless/InputScript.h"
#include "tools/random-run-src/RandomInput.h"
#include "tools/random-run-src/RunChecks.h"

namespace KESTRO_UNITY_ID {

using kestro::host::InputScript;
using kestro::host::InputStep;
using kestro::host::kFrameHeight;
using kestro::host::kFrameWidth;
namespace vk = kestro::host::vk;

std::string ScriptText(const RandomScript& script) {
    std::string text;
    for (const InputStep& step : script.steps) text += InputScript::Text(step) + "\n";
    return text;
}

TEST(RandomInput, TheSameSeedGivesTheSameEventsAndAnotherSeedOthers) {
    const std::string first = ScriptText(RandomInput(7).Events(500));
    EXPECT_EQ(ScriptText(RandomInput(7).Events(500)), first);
    EXPECT_NE(ScriptText(RandomInput(8).Events(500)), first);
    // The first events of a longer run are those of a shorter one.
    const std::string longer = ScriptText(RandomInput(7).Events(600));
    EXPECT_EQ(longer.substr(0, first.size()), first);
}

// Each event is one of the shapes a hand gives: a click (move, press,
// release), a drag (move, press, one to three moves, release), a move, a key,
// a wait, a burst of two to eight clicks and keys with no wait between, a
// chord over the menu (Escape, a wait, Alt+S, Alt+L or Alt+X), a close
// request, a close during a box, or a burst and then the end of the input,
// which has no step of its own and ends the input right after the burst. Every step is a script line that reads
// back as itself, every point is a grid point of the frame, the button is up
// after each event, and Alt+X comes only in a chord.
TEST(RandomInput, EveryEventIsOneAHandGivesInScriptLines) {
    const std::regex burst("(mpr|k){2,8}");
    for (const uint64_t seed : {1u, 2u, 3u}) {
        const RandomScript script = RandomInput(seed).Events(3000);
        ASSERT_EQ(script.eventOf.size(), script.steps.size());
        ASSERT_FALSE(script.steps.empty());
        EXPECT_TRUE(std::is_sorted(script.inputEnds.begin(), script.inputEnds.end()));
        size_t at = 0;
        size_t ends = 0;
        for (uint32_t event = 0; event < 3000; ++event) {
            size_t end = at;
            while (end < script.steps.size() && script.eventOf[end] == event) ++end;
            std::string shape;
            for (size_t i = at; i < end; ++i) {
                const InputStep& step = script.steps[i];
                const std::string text = InputScript::Text(step);
                const auto read = InputScript::Parse(text);
                ASSERT_TRUE(read && read->size() == 1) << text;
                switch (step.kind) {
                    case InputStep::Kind::Move:
                        shape += 'm';
                        EXPECT_EQ(step.x % RandomInput::kGridStep, RandomInput::kGridStep / 2) << text;
                        EXPECT_EQ(step.y % RandomInput::kGridStep, RandomInput::kGridStep / 2) << text;
                        EXPECT_LT(step.x, kFrameWidth) << text;
                        EXPECT_LT(step.y, kFrameHeight) << text;
                        break;
                    case InputStep::Kind::Press:
                        shape += 'p';
                        break;
                    case InputStep::Kind::Release:
                        shape += 'r';
                        break;
                    case InputStep::Kind::Key:
                        shape += 'k';
                        break;
                    case InputStep::Kind::Wait:
                        shape += 'w';
                        EXPECT_GE(step.milliseconds, RandomInput::kShortestWaitMs) << text;
                        EXPECT_LE(step.milliseconds, RandomInput::kLongestWaitMs) << text;
                        break;
                    case InputStep::Kind::Close:
                        shape += 'c';
                        break;
                    case InputStep::Kind::CloseDuringBox:
                        shape += 'b';
                        break;
                    case InputStep::Kind::Shot:
                        ADD_FAILURE() << "a shot among the events";
                        break;
                }
            }
            const std::string where = "seed " + std::to_string(seed) + ", event " + std::to_string(event) + ": ";
            const bool chord = shape == "kwk" && InputScript::Text(script.steps[at]) == "key Escape" &&
                               script.steps[at + 2].alt;
            if (chord) {
                const std::string key = InputScript::Text(script.steps[at + 2]);
                EXPECT_TRUE(key == "key Alt+S" || key == "key Alt+L" || key == "key Alt+X") << where << key;
            } else {
                for (size_t i = at; i < end; ++i) {
                    EXPECT_NE(InputScript::Text(script.steps[i]), "key Alt+X") << where << shape;
                }
            }
            if (ends < script.inputEnds.size() && script.inputEnds[ends] == end) {
                EXPECT_TRUE(std::regex_match(shape, burst)) << where << "the input ends after " << shape;
                ++ends;
            }
            static const std::set<std::string> kShapes{"mpr", "mpmr", "mpmmr", "mpmmmr", "m", "k", "w", "c", "b"};
            EXPECT_TRUE(kShapes.count(shape) == 1 || chord || std::regex_match(shape, burst)) << where << shape;
            at = end;
        }
        EXPECT_EQ(at, script.steps.size());
        EXPECT_EQ(ends, script.inputEnds.size());
    }
}

// Over the events of a long run every kind the run promises comes: clicks,
// drags, moves, waits, each kind of key, bursts, each chord over the menu,
// close requests, closes during a box and ends of the input; and the first
// run's question is closed in some runs, not in others.
TEST(RandomInput, EveryKindOfEventAndKeyComes) {
    const RandomScript script = RandomInput(11).Events(20000);
    std::set<std::string> seen;
    for (size_t i = 0; i < script.steps.size(); ++i) {
        const InputStep& step = script.steps[i];
        const bool firstOfEvent = i == 0 || script.eventOf[i - 1] != script.eventOf[i];
        const bool lastOfEvent = i + 1 == script.steps.size() || script.eventOf[i + 1] != script.eventOf[i];
        if (step.kind == InputStep::Kind::Wait && firstOfEvent) seen.insert("wait");
        if (step.kind == InputStep::Kind::Move && firstOfEvent && lastOfEvent) seen.insert("move");
        if (step.kind == InputStep::Kind::Close) seen.insert("close");
        if (step.kind == InputStep::Kind::CloseDuringBox) seen.insert("close during box");
        if (step.kind == InputStep::Kind::Release) {
            seen.insert(script.steps[i - 1].kind == InputStep::Kind::Press ? "click" : "drag");
            if (!lastOfEvent) seen.insert("burst");
        }
        if (step.kind != InputStep::Kind::Key) continue;
        if (!lastOfEvent && !firstOfEvent) seen.insert("burst");
        if (step.alt && i >= 2 && script.steps[i - 1].kind == InputStep::Kind::Wait && !firstOfEvent) {
            seen.insert("chord " + InputScript::Text(step));
        } else if (step.alt) {
            seen.insert("alt+letter");
        } else if (step.virtualKey >= vk::kA && step.virtualKey <= vk::kA + 25) {
            seen.insert(step.character >= 'a' ? "small letter" : "capital letter");
        } else {
            seen.insert(InputScript::Text(step));
        }
    }
    if (!script.inputEnds.empty()) seen.insert("input end");
    for (const char* kind : {"wait", "move", "click", "drag", "alt+letter", "small letter", "capital letter",
                             "key Return", "key Escape", "key Backspace", "key Left", "key Right", "key Up",
                             "key Down", "burst", "chord key Alt+S", "chord key Alt+L", "chord key Alt+X", "close",
                             "close during box", "input end"}) {
        EXPECT_EQ(seen.count(kind), 1u) << kind;
    }
    std::set<bool> closedFirst;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        const RandomScript first = RandomInput(seed).Events(1);
        closedFirst.insert(!first.steps.empty() && first.steps.front().kind == InputStep::Kind::CloseDuringBox);
    }
    EXPECT_EQ(closedFirst.size(), 2u);
}

// A frame of one colour, with lit pixels (white) on every sampled point of the
// first rows until count of them are lit.
std::vector<uint32_t> FilledFrame(uint32_t colour, uint32_t litSamples = 0) {
    std::vector<uint32_t> frame(static_cast<size_t>(kFrameWidth) * kFrameHeight, colour);
    const int32_t step = RunChecks::kSampleStep;
    for (int32_t y = step / 2; y < kFrameHeight && litSamples > 0; y += step) {
        for (int32_t x = step / 2; x < kFrameWidth && litSamples > 0; x += step, --litSamples) {
            frame[static_cast<size_t>(y) * kFrameWidth + static_cast<size_t>(x)] = 0xFFFFFF;
        }
    }
    return frame;
}

constexpr uint32_t kSamples = (kFrameWidth / RunChecks::kSampleStep) * (kFrameHeight / RunChecks::kSampleStep);

struct FrameCase {
    const char* name;
    std::vector<uint32_t> frame;
    bool black;
};

class BlackFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(BlackFrameTest, IsToldFromAPicture) { EXPECT_EQ(RunChecks::IsBlack(GetParam().frame.data()), GetParam().black); }

INSTANTIATE_TEST_SUITE_P(
    RunChecks, BlackFrameTest,
    testing::Values(FrameCase{"AllBlack", FilledFrame(0x000000), true},
                    // The top byte is no colour.
                    FrameCase{"BlackWithATopByte", FilledFrame(0xFF000000), true},
                    FrameCase{"DarkestGrey", FilledFrame(0x181818), true},
                    FrameCase{"OneChannelAboveDark", FilledFrame(0x001900), false},
                    FrameCase{"DarkBlue", FilledFrame(0x000040), false},
                    FrameCase{"BlackWithAFewLitPoints", FilledFrame(0x000000, kSamples / RunChecks::kLitShare), true},
                    FrameCase{"BlackWithMoreLitPoints", FilledFrame(0x000000, kSamples / RunChecks::kLitShare + 1), false},
                    FrameCase{"White", FilledFrame(0xFFFFFF), false}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// A stand-in game: its screen is black from the start, and comes back when
// its case says; it keeps the steps played into it.
class FakeGame final : public RunTarget {
public:
    // What brings the picture back: the clock reaching a time, Escape, a
    // click at the corner; and how long after it the picture shows.
    enum class Cure { Time, Escape, Corner, Never, QuitOnEscape };

    // still: the screen starts as a grey picture rather than black.
    FakeGame(Cure cure, uint64_t delayMs, bool still = false)
        : fCure(cure), fDelayMs(delayMs), fFrame(FilledFrame(still ? 0x808080 : 0x000000)) {
        if (cure == Cure::Time) fLitAt = delayMs;
    }

    void PlayOwn(const InputStep& step, std::string_view) override {
        fPlayed.push_back(InputScript::Text(step));
        switch (step.kind) {
            case InputStep::Kind::Wait:
                fNow += step.milliseconds;
                if (fNow >= fBusyUntil) fBusy = false;
                break;
            case InputStep::Kind::Move:
                fX = step.x;
                fY = step.y;
                break;
            case InputStep::Kind::Press:
                if (fCure == Cure::Corner && fX == kCornerX && fY == kCornerY) fLitAt = fNow + fDelayMs;
                break;
            case InputStep::Kind::Key:
                if (step.virtualKey == vk::kEscape && fCure == Cure::Escape) fLitAt = fNow + fDelayMs;
                if (step.virtualKey == vk::kEscape && fCure == Cure::QuitOnEscape) fEnded = true;
                break;
            default:
                break;
        }
        if (fNow >= fLitAt) std::fill(fFrame.begin(), fFrame.end(), 0x3060A0);
    }
    bool Ended() const override { return fEnded; }
    uint64_t GameMs() const override { return fNow; }
    const uint32_t* Frame() const override { return fFrame.data(); }
    bool BusyPointer() const override { return fBusy; }
    bool TakesKeys() const override { return fTakesKeys; }

    static constexpr int32_t kCornerX = 570;
    static constexpr int32_t kCornerY = 17;

    Cure fCure;
    uint64_t fDelayMs;
    uint64_t fLitAt = UINT64_MAX;
    uint64_t fNow = 0;
    int32_t fX = 0;
    int32_t fY = 0;
    bool fEnded = false;
    bool fBusy = false;
    uint64_t fBusyUntil = UINT64_MAX;  // the pointer is busy until then
    bool fTakesKeys = false;
    std::vector<uint32_t> fFrame;
    std::vector<std::string> fPlayed;
};

// Alt+S, a key that may open a screen.
InputStep SaveKey() {
    InputStep step;
    step.kind = InputStep::Kind::Key;
    InputScript::KeyByName("S", step.virtualKey, step.character);
    step.alt = true;
    return step;
}

struct WayOutCase {
    const char* name;
    FakeGame::Cure cure;
    uint64_t delayMs;
    bool fault;
    bool escapes;     // Escape was pressed
    bool corners;     // the corner button was clicked
    int passed;       // left by itself, by Escape, by the corner button
    int escaped;
    int cornered;
};

class WayOutTest : public testing::TestWithParam<WayOutCase> {};

TEST_P(WayOutTest, IsTakenAndJudgedOnTheGameClock) {
    const WayOutCase& c = GetParam();
    FakeGame game(c.cure, c.delayMs);
    RunChecks checks(game, FakeGame::kCornerX, FakeGame::kCornerY);
    checks.Starting(InputStep());
    const std::optional<std::string> fault = checks.Check();
    EXPECT_EQ(fault.has_value(), c.fault) << fault.value_or("");
    if (fault) {
        EXPECT_NE(fault->find("black screen"), std::string::npos) << *fault;
    }
    const auto played = [&game](const std::string& line) {
        return std::find(game.fPlayed.begin(), game.fPlayed.end(), line) != game.fPlayed.end();
    };
    EXPECT_EQ(played("key Escape"), c.escapes);
    EXPECT_EQ(played("move 570 17") && played("press") && played("release"), c.corners);
    EXPECT_EQ(checks.PassedBlacks(), c.passed);
    EXPECT_EQ(checks.EscapedBlacks(), c.escaped);
    EXPECT_EQ(checks.CorneredBlacks(), c.cornered);
    // The way out takes no longer than its grace and its five seconds.
    EXPECT_LE(game.fNow, RunChecks::kGraceMs + RunChecks::kWayOutMs);
}

using Cure = FakeGame::Cure;
constexpr uint32_t kGrace = RunChecks::kGraceMs;
constexpr uint32_t kAfterClick = RunChecks::kWayOutMs - RunChecks::kEscapeMs;

INSTANTIATE_TEST_SUITE_P(
    RunChecks, WayOutTest,
    testing::Values(WayOutCase{"AFadePassesByItself", Cure::Time, 300, false, false, false, 1, 0, 0},
                    WayOutCase{"LitAtTheEndOfTheGrace", Cure::Time, kGrace, false, false, false, 1, 0, 0},
                    WayOutCase{"EscapeOpensTheMenu", Cure::Escape, 50, false, true, false, 0, 1, 0},
                    WayOutCase{"TheCornerButtonOpensTheMenu", Cure::Corner, 50, false, true, true, 0, 0, 1},
                    WayOutCase{"TheCornerButtonJustInTime", Cure::Corner, kAfterClick, false, true, true, 0, 0, 1},
                    WayOutCase{"TheCornerButtonTooLate", Cure::Corner, kAfterClick + 10, true, true, true, 0, 0, 0},
                    WayOutCase{"NothingHelps", Cure::Never, 0, true, true, true, 0, 0, 0},
                    // A program that quits leaves no black screen behind.
                    WayOutCase{"TheProgramQuits", Cure::QuitOnEscape, 0, false, true, false, 0, 0, 0}),
    [](const testing::TestParamInfo<WayOutCase>& info) { return std::string(info.param.name); });

// A picture that no event changes gets the way out after kStillEvents
// events, not before; it is a fault only when Escape and the corner button
// do not change it either.
struct StillCase {
    const char* name;
    FakeGame::Cure cure;
    bool fault;
    bool corners;
};

class StillScreenTest : public testing::TestWithParam<StillCase> {};

TEST_P(StillScreenTest, GetsTheWayOutAfterItsEvents) {
    const StillCase& c = GetParam();
    FakeGame game(c.cure, 50, true);
    RunChecks checks(game, FakeGame::kCornerX, FakeGame::kCornerY);
    // The first look takes the frame; each later one is an event without a
    // change.
    for (uint32_t event = 0; event < RunChecks::kStillEvents; ++event) {
        checks.Starting(InputStep());
        ASSERT_FALSE(checks.Check());
        ASSERT_TRUE(game.fPlayed.empty()) << "event " << event;
    }
    checks.Starting(InputStep());
    const std::optional<std::string> fault = checks.Check();
    EXPECT_EQ(fault.has_value(), c.fault) << fault.value_or("");
    if (fault) {
        EXPECT_NE(fault->find("no input changed"), std::string::npos) << *fault;
    }
    EXPECT_EQ(game.fPlayed.front(), "key Escape");
    EXPECT_EQ(std::find(game.fPlayed.begin(), game.fPlayed.end(), "press") != game.fPlayed.end(), c.corners);
    EXPECT_EQ(checks.LeftStills(), c.fault ? 0 : 1);
    // Black screens are counted apart.
    EXPECT_EQ(checks.EscapedBlacks() + checks.CorneredBlacks(), 0);
}

INSTANTIATE_TEST_SUITE_P(RunChecks, StillScreenTest,
                         testing::Values(StillCase{"EscapeChangesIt", Cure::Escape, false, false},
                                         StillCase{"TheCornerButtonChangesIt", Cure::Corner, false, true},
                                         StillCase{"NothingChangesIt", Cure::Never, true, true}),
                         [](const testing::TestParamInfo<StillCase>& info) { return std::string(info.param.name); });

// A frame that changes now and then never needs the way out.
TEST(RunChecks, AScreenThatChangesNeedsNoWayOut) {
    FakeGame game(Cure::Never, 0, true);
    RunChecks checks(game, FakeGame::kCornerX, FakeGame::kCornerY);
    for (uint32_t event = 0; event < 3 * RunChecks::kStillEvents; ++event) {
        // One sampled pixel changes.
        const size_t sampled = static_cast<size_t>(RunChecks::kSampleStep / 2) * (kFrameWidth + 1);
        if (event % (RunChecks::kStillEvents - 1) == 0) game.fFrame[sampled] ^= 0xFFFFFF;
        checks.Starting(InputStep());
        ASSERT_FALSE(checks.Check());
    }
    EXPECT_TRUE(game.fPlayed.empty());
}

TEST(RunChecks, APictureNeedsNoWayOut) {
    FakeGame game(Cure::Time, 0);
    game.PlayOwn(InputStep(), "");
    game.fPlayed.clear();
    RunChecks checks(game, FakeGame::kCornerX, FakeGame::kCornerY);
    checks.Starting(InputStep());
    EXPECT_FALSE(checks.Check());
    EXPECT_TRUE(game.fPlayed.empty());
}

// A step may take its own wait and 30 s of game time more; past that it is a
// hang, found while the step is still being played and after it.
TEST(RunChecks, AStepThatTakesThirtySecondsBeyondItsWaitIsAHang) {
    FakeGame game(Cure::Time, 0);
    game.PlayOwn(InputStep(), "");
    RunChecks checks(game, FakeGame::kCornerX, FakeGame::kCornerY);
    InputStep wait;
    wait.kind = InputStep::Kind::Wait;
    wait.milliseconds = 400;
    checks.Starting(wait);
    game.fNow += 400 + RunChecks::kHangMs;
    EXPECT_FALSE(checks.Stalled());
    EXPECT_FALSE(checks.Check());
    game.fNow += 1;
    ASSERT_TRUE(checks.Stalled());
    EXPECT_NE(checks.Stalled()->find("hang"), std::string::npos);
    EXPECT_TRUE(checks.Check());
    // The next step measures from its own start.
    checks.Starting(InputStep());
    EXPECT_FALSE(checks.Stalled());
}

// A busy pointer seen between events has outlived its work: the checks wait
// there, in short waits that the run's script keeps, and one still busy
// kBusyMs later is a fault.
struct BusyCase {
    const char* name;
    std::optional<uint64_t> busyFor;  // after the look; nothing: for good
    bool fault;
};

class BusyPointerTest : public testing::TestWithParam<BusyCase> {};

TEST_P(BusyPointerTest, MayNotOutlastItsWorkByFiveSeconds) {
    const BusyCase& c = GetParam();
    FakeGame game(Cure::Time, 0);
    game.PlayOwn(InputStep(), "");
    game.fPlayed.clear();
    game.fBusy = true;
    game.fBusyUntil = c.busyFor.value_or(UINT64_MAX);
    RunChecks checks(game, FakeGame::kCornerX, FakeGame::kCornerY);
    checks.Starting(InputStep());
    const std::optional<std::string> fault = checks.Check();
    EXPECT_EQ(fault.has_value(), c.fault) << fault.value_or("");
    if (fault) {
        EXPECT_NE(fault->find("busy pointer"), std::string::npos) << *fault;
    }
    EXPECT_EQ(checks.PassedBusyPointers(), c.fault ? 0 : 1);
    for (const std::string& line : game.fPlayed) EXPECT_EQ(line.rfind("wait ", 0), 0u) << line;
    EXPECT_LE(game.fNow, RunChecks::kBusyMs);
}

INSTANTIATE_TEST_SUITE_P(RunChecks, BusyPointerTest,
                         testing::Values(BusyCase{"GoesAtTheNextLook", 0u, false},
                                         BusyCase{"GoesWithinASecond", 1000u, false},
                                         BusyCase{"GoesAtFiveSeconds", RunChecks::kBusyMs, false},
                                         BusyCase{"GoesJustAfter", RunChecks::kBusyMs + RunChecks::kLookMs, true},
                                         BusyCase{"Stays", std::nullopt, true}),
                         [](const testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

// A step that gives the keys to a screen while none had them must change the
// frame within kShownMs: the checks wait there for it, in short waits that
// the run's script keeps.
struct KeysCase {
    const char* name;
    std::optional<uint64_t> shownAfter;  // when the frame changes; nothing: never
    bool takenBefore;                    // a screen had the keys before the step
    bool fault;
    bool waits;  // the checks waited for the frame
};

class KeyScreenTest : public testing::TestWithParam<KeysCase> {};

TEST_P(KeyScreenTest, ShowsWithinItsTime) {
    const KeysCase& c = GetParam();
    FakeGame game(c.shownAfter ? Cure::Time : Cure::Never, c.shownAfter.value_or(0), true);
    game.fTakesKeys = c.takenBefore;
    RunChecks checks(game, FakeGame::kCornerX, FakeGame::kCornerY);
    checks.Starting(InputStep());
    checks.BeforeStep(SaveKey());
    game.fTakesKeys = true;
    if (c.shownAfter == 0u) std::fill(game.fFrame.begin(), game.fFrame.end(), 0x3060A0);
    const std::optional<std::string> fault = checks.AfterStep();
    EXPECT_EQ(fault.has_value(), c.fault) << fault.value_or("");
    if (fault) {
        EXPECT_NE(fault->find("not drawn"), std::string::npos) << *fault;
    }
    EXPECT_EQ(!game.fPlayed.empty(), c.waits);
    for (const std::string& line : game.fPlayed) EXPECT_EQ(line.rfind("wait ", 0), 0u) << line;
    EXPECT_LE(game.fNow, RunChecks::kShownMs);
    EXPECT_EQ(checks.ShownKeyScreens(), !c.fault && !c.takenBefore ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    RunChecks, KeyScreenTest,
    testing::Values(KeysCase{"DrawnAtOnce", 0u, false, false, false},
                    KeysCase{"DrawnAfterAFade", 600u, false, false, true},
                    KeysCase{"DrawnJustInTime", RunChecks::kShownMs, false, false, true},
                    KeysCase{"NeverDrawn", std::nullopt, false, true, true},
                    // Only a screen that comes to take the keys is looked at.
                    KeysCase{"HadTheKeysBefore", std::nullopt, true, false, false}),
    [](const testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

// Once the program is asked to end (a close request, the end of its input),
// it ends within kEndMs of game time: still running after that is a fault
// found after a step and between events, and an end that came later is a
// fault when the program is gone.
TEST(RunChecks, AnEndAskedForComesWithinASecond) {
    FakeGame game(Cure::Time, 0, true);
    game.PlayOwn(InputStep(), "");
    RunChecks checks(game, FakeGame::kCornerX, FakeGame::kCornerY);
    checks.Starting(InputStep());
    EXPECT_FALSE(checks.EndWasAsked());
    EXPECT_FALSE(checks.Ending(100000)) << "no end was asked for";
    game.fNow = 500;
    checks.EndAsked(500);
    checks.EndAsked(900);  // the first request counts
    EXPECT_TRUE(checks.EndWasAsked());
    game.fNow = 500 + RunChecks::kEndMs;
    checks.BeforeStep(SaveKey());
    EXPECT_FALSE(checks.AfterStep());
    EXPECT_FALSE(checks.Check());
    EXPECT_FALSE(checks.Ending(game.fNow));
    game.fNow += 1;
    checks.BeforeStep(SaveKey());
    const std::optional<std::string> running = checks.AfterStep();
    ASSERT_TRUE(running);
    EXPECT_NE(running->find("still runs"), std::string::npos) << *running;
    EXPECT_TRUE(checks.Check());
    const std::optional<std::string> late = checks.Ending(game.fNow);
    ASSERT_TRUE(late);
    EXPECT_NE(late->find("ended only 1001 ms later"), std::string::npos) << *late;
    // A program that has ended is not running late.
    game.fEnded = true;
    EXPECT_FALSE(checks.Check());
}

}  // namespace KESTRO_UNITY_ID
