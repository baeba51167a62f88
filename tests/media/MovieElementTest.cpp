/*
 * Plays movies through MovieElement against a clock the tests move by hand, and checks time,
 * call-backs, frames, tracks, captions and sound. The usual path is to register a fake movie by
 * name, open it on an element, call Play(1) and then use At, which sets the clock and gives the
 * element one turn; time moves, call-backs run and frames are drawn in such turns. In scale 600, a
 * millisecond at normal speed is 0.6 units. Later tests replace the fake movies with a decoded
 * source, or add a fake sound output whose position movie time follows.
 */
#include "media/MovieElement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/GWorldSurface.h"
#include "graphics/PictureSurface.h"
#include "host/MovieSource.h"
#include "media/FillElement.h"
#include "platform/MovieEditList.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/media/FakeMovie.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::FakeFrameColor;
using media_test::FakeMovieSpec;

// A clock that moves 10 ms each time it is read, for calls that wait on it.
class TickingClock : public kestro::host::ManualClock {
public:
    // Goes through Microseconds so that reading in either unit moves the clock. The first reading
    // is 10 ms.
    uint64_t Milliseconds() const override { return Microseconds() / 1000; }
    uint64_t Microseconds() const override
    {
        fNow += 10000;
        return fNow;
    }

private:
    // Mutable because the reading functions are const. It is separate from the value set through
    // ManualClock, so setting the time by hand does not change what this clock answers.
    mutable uint64_t fNow = 0;
};

// Hands out the ticking clock in place of the one that stands still, so that a call which waits
// for movie time to pass can come to an end.
class TickingEnvironment : public FakeCoreEnvironment {
public:
    kestro::host::Clock& Clock() override { return fTicking; }

private:
    TickingClock fTicking;
};

class MovieTest : public media_test::MediaTest {
protected:
    // A width of 0 makes sound.mov a movie without pictures, captions give captioned.mov a third
    // track, and a duration of 0 makes a movie that is at its end as soon as it is opened.
    MovieTest()
    {
        fMovies.Add("clip.mov", FakeMovieSpec{});
        FakeMovieSpec sound;
        sound.width = 0;
        fMovies.Add("sound.mov", sound);
        FakeMovieSpec captioned;
        captioned.captions = {{0, "Hello"}, {300, "Goodbye"}};
        fMovies.Add("captioned.mov", captioned);
        FakeMovieSpec empty;
        empty.duration = 0;
        fMovies.Add("empty.mov", empty);
    }

    // Moves the clock to ms and gives the element its turn.
    void At(MovieElement& movie, uint64_t ms)
    {
        // The time is absolute, not a step, so the calls within a test must go upward. From a
        // start at 0 and at normal speed, 250 ms puts the movie at 150.
        fEnvironment.Manual().SetMicroseconds(ms * 1000);
        movie.Task(Milliseconds(0));
    }

    static ScaledTime T(uint32_t count) { return ScaledTime(600, count); }

    FakeCoreEnvironment fEnvironment;
    media_test::FakeMovies fMovies;
};

// The user value is the address of the int that counts the calls, so that int must outlive the
// registration.
void CountCall(uintptr_t user) { ++*reinterpret_cast<int*>(user); }
// One element is added per call, so the size of the vector is the number of times the call-back
// ran.
void RecordArg(void* arg) { reinterpret_cast<std::vector<int>*>(arg)->push_back(1); }

// --- Opening and the closed element ---

TEST_F(MovieTest, AClosedElementAnswersEmptyValues)
{
    MovieElement movie;
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_TRUE(movie.IsDone());
    EXPECT_EQ(movie.TimeScale(), 600);
    EXPECT_EQ(movie.Duration().Count(), 0u);
    EXPECT_EQ(movie.GetVolume().Level(), 0);
    EXPECT_EQ(movie.GetRate().Value(), 0);
    // Direction 0 is forward and 1 backward; a closed element answers 2, which is neither.
    EXPECT_EQ(movie.PlayDirection(), 2);
    EXPECT_TRUE(movie.GetBounds().IsEmpty());
    EXPECT_EQ(movie.ScheduleAt(T(10), &RecordArg, nullptr), nullptr);
    // A failed open returns false and leaves the element closed, rather than open on an empty
    // movie.
    EXPECT_FALSE(movie.Open("missing.mov"));
    EXPECT_FALSE(movie.IsOpen());
}

TEST_F(MovieTest, OpenStopsAtTimeZeroWithTheMovieBoxAtTheOrigin)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("captioned.mov"));
    EXPECT_EQ(movie.TimeScale(), 600);
    EXPECT_EQ(movie.Duration().Count(), 600u);
    EXPECT_EQ(movie.CurrentTime().Count(), 0u);
    EXPECT_EQ(movie.GetBounds(), Rect(0, 0, 4, 2));
    // A movie with pictures answers 1 here; sound.mov, which has none, answers 0.
    EXPECT_EQ(movie.UpdateKind(), 1);
    EXPECT_EQ(movie.GetRate().Value(), 100);
    EXPECT_EQ(movie.GetVolume().Level(), 100);
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_FALSE(movie.IsDone());
    // The fake movies list video first, then sound, then text if there are captions. Other tests
    // rely on these numbers when they use track 1 for sound and track 2 for text.
    ASSERT_EQ(movie.TrackCount(), 3);
    EXPECT_EQ(movie.TrackKind(0), kTrackVideo);
    EXPECT_EQ(movie.TrackKind(1), kTrackSound);
    EXPECT_EQ(movie.TrackKind(2), kTrackText);
}

// --- Time base: rates, ranges and loops ---

struct PlayCase {
    const char* name;
    int32_t rate;
    uint32_t start;
    uint32_t selectionStart, selectionEnd;  // equal: none
    int32_t loops;                          // SetLoopCount; 0 none
    std::vector<uint64_t> clock;            // ms at each turn
    std::vector<uint32_t> times;            // movie time after each turn
    int doneCalls;
    bool done;
};

class PlayTest : public MovieTest, public testing::WithParamInterface<PlayCase> {};

// Each case sets the selection, the time and the rate before Play, then compares movie time after
// every turn. The number of done calls is checked only at the end, so it covers all the passes of
// a loop.
TEST_P(PlayTest, TimeFollowsTheClockInsideThePlayRange)
{
    const PlayCase& c = GetParam();
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    int doneCalls = 0;
    movie.SetDoneCallback(&CountCall, reinterpret_cast<uintptr_t>(&doneCalls));
    if (c.selectionStart != c.selectionEnd) {
        ASSERT_TRUE(movie.SetSelection(T(c.selectionStart), T(c.selectionEnd)));
    }
    // In the case SelectionBoundsThePlay this asks for 0 although the selection starts at 120.
    // Play still runs from 120: 100 ms later the movie stands at 180.
    movie.SetTime(T(c.start));
    ASSERT_TRUE(movie.SetRate(BoundedValue(c.rate)));
    if (c.loops != 0) movie.SetLoopCount(c.loops);
    movie.Play(1);
    ASSERT_EQ(c.clock.size(), c.times.size());
    for (size_t i = 0; i < c.clock.size(); ++i) {
        At(movie, c.clock[i]);
        EXPECT_EQ(movie.CurrentTime().Count(), c.times[i]) << "turn " << i;
    }
    EXPECT_EQ(doneCalls, c.doneCalls);
    EXPECT_EQ(movie.IsDone(), c.done);
}

// At half speed a millisecond is 0.3 units: four turns give 1.2, shown as 1, while dropping the
// fraction in each turn would stay at 0. With three loops, the turns at 1000 and 2000 reach the
// end and show 0 again, the one at 3000 stays at 600, and each pass makes one done call. The
// selection 120..240 lasts 200 ms, so its second pass ends at 400 ms. A backward loop jumps from 0
// to 600 instead.
INSTANTIATE_TEST_SUITE_P(
    Movies, PlayTest,
    testing::Values(
        PlayCase{"NormalRateMovesOneSecondPerSecond", 100, 0, 0, 0, 0, {250, 500}, {150, 300}, 0, false},
        PlayCase{"DoubleRate", 200, 0, 0, 0, 0, {250}, {300}, 0, false},
        PlayCase{"HalfRateKeepsTheFraction", 50, 0, 0, 0, 0, {1, 2, 3, 4}, {0, 0, 0, 1}, 0, false},
        PlayCase{"StopsAtTheEndAndIsDone", 100, 0, 0, 0, 0, {900, 2000}, {540, 600}, 1, true},
        PlayCase{"BackwardEndsAtZero", -100, 600, 0, 0, 0, {500, 1500}, {300, 0}, 1, true},
        PlayCase{"SelectionBoundsThePlay", 100, 0, 120, 240, 0, {100, 1000}, {180, 240}, 1, true},
        PlayCase{"BackwardSelectionEndsAtItsStart", -100, 240, 120, 240, 0, {100, 1000}, {180, 120}, 1, true},
        PlayCase{"LoopCountOnePlaysOnce", 100, 0, 0, 0, 1, {1000, 1500}, {600, 600}, 1, true},
        PlayCase{"LoopCountThreePlaysThreePasses", 100, 0, 0, 0, 3, {1000, 1500, 2000, 2500, 3000, 3500},
                 {0, 300, 0, 300, 600, 600}, 3, true},
        PlayCase{"BackwardLoopJumpsToTheEnd", -100, 600, 0, 0, 2, {1000, 1500, 2000}, {600, 300, 0}, 2, true},
        PlayCase{"SelectionLoopReturnsToItsStart", 100, 0, 120, 240, 2, {200, 400, 1000}, {120, 240, 240}, 2,
                 true}),
    [](const testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

// Taking back a done callback clears it only while it is the same pair, so a
// later registration on a shared element survives the earlier holder.
TEST_F(MovieTest, ADoneCallbackIsTakenBackOnlyByItsOwnPair)
{
    struct Case {
        const char* name;
        bool sameUser;
        bool sameFunction;
        int doneCalls;
    };
    // The three cases share the fixture's clock, so each starts at the time where the one before
    // it ended.
    uint64_t now = 0;
    for (const Case& c : {Case{"own pair", true, true, 0}, Case{"another user", false, true, 1},
                          Case{"another function", true, false, 1}}) {
        MovieElement movie;
        At(movie, now);
        ASSERT_TRUE(movie.Open("clip.mov"));
        int doneCalls = 0;
        int otherCalls = 0;
        movie.SetDoneCallback(&CountCall, reinterpret_cast<uintptr_t>(&doneCalls));
        const uintptr_t user = reinterpret_cast<uintptr_t>(c.sameUser ? &doneCalls : &otherCalls);
        // A lambda without captures converts to a plain function pointer, and its address differs
        // from that of CountCall.
        const DoneCallback function = c.sameFunction ? &CountCall : [](uintptr_t) {};
        // The call answers whether it cleared anything. With the same pair it does and no done
        // call follows; if either the user or the function differs, the registration stays and the
        // end of play is counted once.
        EXPECT_EQ(movie.ClearDoneCallbackOf(function, user), c.doneCalls == 0) << c.name;
        movie.Play(1);
        now += 2000;
        At(movie, now);
        EXPECT_EQ(doneCalls, c.doneCalls) << c.name;
    }
}

TEST_F(MovieTest, LoopingForeverIsNeverDone)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    int doneCalls = 0;
    movie.SetDoneCallback(&CountCall, reinterpret_cast<uintptr_t>(&doneCalls));
    movie.LoopForever();
    movie.Play(1);
    for (uint64_t ms = 1000; ms <= 5000; ms += 1000) At(movie, ms);
    // The movie lasts 1000 ms, so each of the five turns reaches the end once. Every pass makes a
    // done call, yet the movie goes on playing.
    EXPECT_EQ(doneCalls, 5);
    EXPECT_FALSE(movie.IsDone());
    EXPECT_TRUE(movie.IsPlaying());
    // Counts of 0 and -1 leave the endless loop as it is; NoLoop is what takes it away.
    movie.SetLoopCount(0);
    movie.SetLoopCount(-1);
    EXPECT_TRUE(movie.IsLooping());
    movie.NoLoop();
    EXPECT_FALSE(movie.IsLooping());
}

TEST_F(MovieTest, TurningRoundWhilePlayingMovesTheEndEventToTheStart)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    movie.Play(1);
    At(movie, 500);
    EXPECT_EQ(movie.PlayDirection(), 0);
    // The movie stands at 300 after 500 ms. Turned round, it goes back 120 units in the next 200
    // ms, to 180, and its end is now time 0, so it is done there and not at 600.
    ASSERT_TRUE(movie.SetRate(BoundedValue(-100)));
    EXPECT_EQ(movie.PlayDirection(), 1);
    At(movie, 700);
    EXPECT_EQ(movie.CurrentTime().Count(), 180u);
    EXPECT_FALSE(movie.IsDone());
    At(movie, 2000);
    EXPECT_EQ(movie.CurrentTime().Count(), 0u);
    EXPECT_TRUE(movie.IsDone());
    // A rate of 0 is refused; standing still is what Stop is for.
    EXPECT_FALSE(movie.SetRate(BoundedValue(0)));
}

TEST_F(MovieTest, StopPausesAndPlayResumesFromTheSameTime)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    movie.Play(1);
    At(movie, 250);
    movie.Stop();
    EXPECT_FALSE(movie.IsPlaying());
    // The 550 ms spent stopped must not count. Play goes on from 150, and the 250 ms from 800 to
    // 1050 bring the movie to 300.
    At(movie, 800);
    EXPECT_EQ(movie.CurrentTime().Count(), 150u);
    movie.Play(1);
    At(movie, 1050);
    EXPECT_EQ(movie.CurrentTime().Count(), 300u);
    EXPECT_TRUE(movie.IsPlaying());
}

TEST_F(MovieTest, TimesInAnotherScaleChangeNothing)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    // 500 in scale 1000 would be 300 in the movie's 600, but SetTime does not convert: it ignores
    // a time in another scale. SetSelection and SetTrackOffset refuse one in the same way.
    movie.SetTime(ScaledTime(1000, 500));
    EXPECT_EQ(movie.CurrentTime().Count(), 0u);
    EXPECT_FALSE(movie.SetSelection(ScaledTime(1000, 0), ScaledTime(1000, 500)));
    EXPECT_FALSE(movie.HasSelection());
    // A selection whose end lies before its start is refused too, even in the right scale.
    EXPECT_FALSE(movie.SetSelection(T(300), T(100)));
    EXPECT_FALSE(movie.SetTrackOffset(0, ScaledTime(1000, 20)));
    movie.SetTime(T(9999));
    EXPECT_EQ(movie.CurrentTime().Count(), 600u);
}

// Times and selections past the 600 of the movie stop at its end, through the
// element and on the movie itself.
TEST_F(MovieTest, TimesAndSelectionsPastTheEndStopThere)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    ASSERT_TRUE(movie.SetSelection(T(300), T(9999)));
    ScaledTime start = T(0);
    ScaledTime end = T(0);
    ASSERT_TRUE(movie.GetSelection(start, end));
    EXPECT_EQ(start.Count(), 300u);
    EXPECT_EQ(end.Count(), 600u);
    QtMovie* qt = movie.Movie();
    ASSERT_NE(qt, nullptr);
    // Set on the movie itself and not through the element, so the limit has to hold at this level
    // as well.
    qt->SetTime(9999);
    EXPECT_EQ(qt->Time(), 600u);
    // The second number is a length, not an end. 500 + 400 passes 600, so 100 is kept; a start at
    // 900 is brought back to 600, where nothing is left to select; the largest length possible is
    // cut to the whole movie.
    const struct {
        uint32_t start, duration, keptStart, keptDuration;
    } kSelections[] = {{500, 400, 500, 100}, {900, 10, 600, 0}, {0, UINT32_MAX, 0, 600}};
    for (const auto& selection : kSelections) {
        qt->SetSelection(selection.start, selection.duration);
        uint32_t from = 0;
        uint32_t length = 0;
        qt->GetSelection(from, length);
        EXPECT_EQ(from, selection.keptStart) << selection.start << " + " << selection.duration;
        EXPECT_EQ(length, selection.keptDuration) << selection.start << " + " << selection.duration;
    }
}

TEST_F(MovieTest, StepsGoFromFrameToFrame)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    // The frames start at 0, 150, 300 and 450, so two steps lead to 300 and one back to 150. At 0
    // a step back has nowhere to go and the time stays.
    movie.StepForward();
    movie.StepForward();
    EXPECT_EQ(movie.CurrentTime().Count(), 300u);
    movie.StepBackward();
    EXPECT_EQ(movie.CurrentTime().Count(), 150u);
    movie.SetTime(T(0));
    movie.StepBackward();
    EXPECT_EQ(movie.CurrentTime().Count(), 0u);
}

// --- Waiting for the end ---

TEST_F(MovieTest, PlayAndWaitReturnsWhenItCannotEnd)
{
    // Play(1) returns at once and leaves the rest to later turns, while Play(0) waits for the end.
    // The fixture's clock does not move by itself, so each Play(0) here has to see that waiting is
    // pointless, or the test hangs.
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    movie.LoopForever();
    movie.Play(0);  // the clock stands still: waiting here would never end
    EXPECT_TRUE(movie.IsPlaying());

    MovieElement empty;
    ASSERT_TRUE(empty.Open("empty.mov"));
    empty.Play(0);
    EXPECT_TRUE(empty.IsDone());

    // Played again after its end, a movie ends at once instead of waiting.
    movie.NoLoop();
    movie.SetTime(movie.Duration());
    movie.Play(0);
    EXPECT_TRUE(movie.IsDone());
}

TEST(MovieWaitTest, PlayAndWaitPlaysToTheEnd)
{
    // MovieTest is not used here because its clock stands still. This environment moves 10 ms at
    // each reading, so the wait ends by itself after two passes of one second each. It is declared
    // before the movie and so outlives it.
    TickingEnvironment environment;
    media_test::FakeMovies movies;
    movies.Add("clip.mov", FakeMovieSpec{});
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    movie.SetLoopCount(2);
    movie.Play(0);
    EXPECT_TRUE(movie.IsDone());
    EXPECT_EQ(movie.CurrentTime().Count(), 600u);
}

// --- Call-backs at times ---

TEST_F(MovieTest, ScheduledCallBacksFireOnceWhenTheirTimeIsPassed)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    std::vector<int> early;
    std::vector<int> late;
    std::vector<int> inMilliseconds;
    ASSERT_NE(movie.ScheduleAt(T(100), &RecordArg, &early), nullptr);
    ASSERT_NE(movie.ScheduleAt(T(400), &RecordArg, &late), nullptr);
    // Unlike SetTime, ScheduleAt converts other scales: 500 in scale 1000 becomes 300 in the
    // movie's 600.
    ASSERT_NE(movie.ScheduleAt(ScaledTime(1000, 500), &RecordArg, &inMilliseconds), nullptr);
    EXPECT_EQ(movie.ScheduledCount(), 3u);
    movie.Play(1);
    // 100 ms is movie time 60, before the first call-back at 100. The next turn, at 200 ms,
    // reaches 120 and fires it. The turn at 800 ms reaches 480 and passes both 300 and 400.
    At(movie, 100);
    EXPECT_TRUE(early.empty());
    At(movie, 200);
    EXPECT_EQ(early.size(), 1u);
    EXPECT_TRUE(late.empty());
    At(movie, 800);
    EXPECT_EQ(late.size(), 1u);
    EXPECT_EQ(inMilliseconds.size(), 1u);
    EXPECT_EQ(movie.ScheduledCount(), 0u);
    // A call-back that has fired is gone, so a second play through the same time does not run it
    // again.
    movie.SetTime(T(0));
    movie.Play(1);
    At(movie, 2000);
    EXPECT_EQ(early.size(), 1u);
}

// Play that starts exactly on a call-back's time reaches it there, once; a
// call-back just behind where play starts is never reached.
struct StartCase {
    const char* name;
    int32_t rate;
    uint32_t start;
    uint32_t selectionStart, selectionEnd;  // equal: none
    uint32_t at;                            // the call-back play starts on
    // Signed and wider than a movie time, so that -1 can mean none while 0 and every other time
    // stay usable.
    int64_t behind;                         // -1: none
};

class StartTest : public MovieTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, ACallBackWherePlayStartsFiresOnce)
{
    const StartCase& c = GetParam();
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    if (c.selectionStart != c.selectionEnd) {
        ASSERT_TRUE(movie.SetSelection(T(c.selectionStart), T(c.selectionEnd)));
    }
    movie.SetTime(T(c.start));
    ASSERT_TRUE(movie.SetRate(BoundedValue(c.rate)));
    std::vector<int> fired;
    std::vector<int> behind;
    ASSERT_NE(movie.ScheduleAt(T(c.at), &RecordArg, &fired), nullptr);
    if (c.behind >= 0) {
        ASSERT_NE(movie.ScheduleAt(T(uint32_t(c.behind)), &RecordArg, &behind), nullptr);
    }
    movie.Play(1);
    // Checked before the clock has moved: the call-back on the starting time runs inside Play
    // itself. The two turns that follow must not run it a second time.
    EXPECT_EQ(fired.size(), 1u);
    At(movie, 200);
    At(movie, 3000);
    EXPECT_EQ(fired.size(), 1u);
    // The second call-back lies one unit on the side play moves away from: 299 for a start at 300
    // going forward, 301 going backward. Firing it would mean that a time never passed was taken
    // as reached.
    EXPECT_TRUE(behind.empty());
}

INSTANTIATE_TEST_SUITE_P(Movies, StartTest,
                         testing::Values(StartCase{"TimeZero", 100, 0, 0, 0, 0, -1},
                                         StartCase{"TheSelectionStart", 100, 0, 120, 240, 120, 119},
                                         StartCase{"APausedTimeForward", 100, 300, 0, 0, 300, 299},
                                         StartCase{"APausedTimeBackward", -100, 300, 0, 0, 300, 301}),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(MovieTest, ScheduledCallBacksFireGoingBackward)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    std::vector<int> fired;
    movie.ScheduleAt(T(300), &RecordArg, &fired);
    movie.SetTime(T(600));
    movie.SetRate(BoundedValue(-100));
    movie.Play(1);
    // Going backward from 600, 400 ms leads to 360, short of the call-back at 300; 600 ms leads to
    // 240 and passes it.
    At(movie, 400);
    EXPECT_TRUE(fired.empty());
    At(movie, 600);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(MovieTest, ClosingDisposesScheduledCallBacks)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    std::vector<int> fired;
    QtCallBack* cancelled = movie.ScheduleAt(T(50), &RecordArg, &fired);
    movie.ScheduleAt(T(100), &RecordArg, &fired);
    // Cancelling removes just the one call-back named. Closing removes the rest, so opening the
    // same movie again and playing it through runs neither.
    movie.CancelScheduled(cancelled);
    EXPECT_EQ(movie.ScheduledCount(), 1u);
    movie.Close();
    EXPECT_EQ(movie.ScheduledCount(), 0u);
    ASSERT_TRUE(movie.Open("clip.mov"));
    movie.Play(1);
    At(movie, 1000);
    EXPECT_TRUE(fired.empty());
}

// Names the element for CloseFromDone, which ignores its argument. It points at a local of the
// test and is set back to null before that local ends.
MovieElement* sClosing = nullptr;
void CloseFromDone(uintptr_t) { sClosing->Close(); }

TEST_F(MovieTest, ADoneCallBackMayCloseTheMovie)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    sClosing = &movie;
    movie.SetDoneCallback(&CloseFromDone, 0);
    std::vector<int> fired;
    // Due at the same time as the end of the movie, so this call-back and the done call fall into
    // one turn. Whether it runs is not checked; the turn has to survive the movie being closed
    // within it.
    movie.ScheduleAt(T(600), &RecordArg, &fired);
    movie.Play(1);
    At(movie, 2000);
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_TRUE(movie.IsDone());
    sClosing = nullptr;
}

MovieElement* sDeleting = nullptr;
void DeleteFromDone(uintptr_t) { delete sDeleting; }

TEST_F(MovieTest, ADoneCallBackMayDeleteTheElement)
{
    // Allocated with new because the done call-back deletes it; the test has no delete of its own.
    sDeleting = new MovieElement;
    ASSERT_TRUE(sDeleting->Open("clip.mov"));
    sDeleting->SetDoneCallback(&DeleteFromDone, 0);
    // A fade of 6000 units lasts ten seconds, so it is still running when the movie ends at one
    // second. The turn that deletes the element therefore has unfinished fade work that it must no
    // longer touch.
    sDeleting->FadeTrack(1, false, true, T(6000));
    sDeleting->Play(1);
    fEnvironment.Manual().SetMicroseconds(2000 * 1000);
    sDeleting->Task(Milliseconds(0));  // must not touch the element it deleted
    sDeleting = nullptr;
}

// --- Frames ---

TEST_F(MovieTest, DrawCopiesTheFrameOfTheCurrentTime)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    SurfaceRef world = media_test::MakeWorld(Rect(0, 0, 6, 2), Color(0, 0, 0));
    movie.Task(Milliseconds(0));
    // With both rectangles empty the frame is drawn at its own size and place. The movie is 4
    // pixels wide and the world 6, so columns 4 and 5 stay black.
    ASSERT_TRUE(movie.Draw(world, Rect(), Rect(), RegionHolder()));
    // Fake frames differ in red alone, 40 more for each frame, over a fixed green of 0x80 and blue
    // of 0x10. Frame 2 is 80, or 0x50, hence the "508010" below.
    const Color first(static_cast<uint8_t>(FakeFrameColor(0) >> 16), 0x80, 0x10);
    EXPECT_EQ(media_test::PixelAt(world, Point(0, 0)), first);
    EXPECT_EQ(media_test::PixelAt(world, Point(3, 1)), first);
    EXPECT_EQ(media_test::PixelAt(world, Point(4, 0)), Color(0, 0, 0));

    movie.Play(1);
    At(movie, 700);  // time 420: the third frame
    ASSERT_TRUE(movie.Draw(world, Rect(), Rect(), RegionHolder()));
    EXPECT_EQ(media_test::PixelRows(world), "508010 508010 508010 508010 000000 000000\n"
                                            "508010 508010 508010 508010 000000 000000\n");
}

TEST_F(MovieTest, AMovieOnAnElementDrawsIntoItsSurface)
{
    FillElement screen(media_test::MakeWorld(Rect(0, 0, 4, 2), Color(0, 0, 0)));
    MovieElement movie;
    ASSERT_TRUE(movie.OpenOnElementAndPlay("clip.mov", &screen, 1));
    At(movie, 300);  // time 180: the second frame
    EXPECT_EQ(media_test::PixelAt(*screen.SurfaceOf(), Point(2, 1)), Color(40, 0x80, 0x10));
    EXPECT_TRUE(movie.HasSurface());

    FillElement snapshot;
    // The snapshot element starts without a surface and is given one holding frame 0. Rendering
    // another time must not move the movie, which still stands at 180.
    ASSERT_TRUE(movie.RenderInto(&snapshot, T(0)));
    EXPECT_EQ(media_test::PixelAt(*snapshot.SurfaceOf(), Point(0, 0)), Color(0, 0x80, 0x10));
    EXPECT_EQ(movie.CurrentTime().Count(), 180u);

    MovieElement refused;
    FillElement nothing;
    // An element without a surface gives the movie nothing to draw on, so the open fails as a
    // whole and leaves the movie closed.
    EXPECT_FALSE(refused.OpenOnElement("clip.mov", &nothing));
    EXPECT_FALSE(refused.IsOpen());
}

// A movie made inactive draws nothing while its time moves; starting it
// makes it active again, so that it draws the frame of the time it stands at.
TEST_F(MovieTest, StartingAnInactiveMovieDrawsItAgain)
{
    FillElement screen(media_test::MakeWorld(Rect(0, 0, 4, 2), Color(0, 0, 0)));
    MovieElement movie;
    ASSERT_TRUE(movie.OpenOnElement("clip.mov", &screen));
    movie.Task(Milliseconds(0));
    movie.SetActive(false);
    movie.SetTime(T(180));  // the second frame
    movie.Task(Milliseconds(0));
    // No turn follows: the pixel is checked straight after Play, so starting must both make the
    // movie active and draw the frame at 180. The turn before it moved nothing onto the screen.
    movie.Play(1);
    EXPECT_EQ(media_test::PixelAt(*screen.SurfaceOf(), Point(0, 0)), Color(40, 0x80, 0x10));
}

TEST_F(MovieTest, AnInvalidRegionIsDrawnAgainAndNothingElse)
{
    FillElement screen(media_test::MakeWorld(Rect(0, 0, 4, 2), Color(0, 0, 0)));
    MovieElement movie;
    ASSERT_TRUE(movie.OpenOnElement("clip.mov", &screen));
    movie.Task(Milliseconds(0));
    auto* world = dynamic_cast<GWorldSurface*>(screen.SurfaceOf()->GetSurface());
    ASSERT_NE(world, nullptr);
    {
        // Paints the screen white behind the movie's back, without invalidating anything. The
        // inner block ends the pixel access before the movie draws again.
        GWorldPixelAccess access(*world);
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 4; ++x) access.SetPixel(Point(x, y), Color(255, 255, 255));
        }
    }
    // Columns 1 and 2 of row 0 are drawn again from frame 0. Pixels that stay white show that the
    // rest of the frame was not drawn along with them.
    movie.InvalidateRect(Rect(1, 0, 3, 1));
    movie.Task(Milliseconds(0));
    EXPECT_EQ(media_test::PixelRows(*screen.SurfaceOf()), "FFFFFF 008010 008010 FFFFFF\n"
                                                          "FFFFFF FFFFFF FFFFFF FFFFFF\n");
}

// An element that counts what is invalidated in it.
class CountingFillElement : public FillElement {
public:
    using FillElement::FillElement;
    void InvalidateRect(const Rect& rect) override
    {
        // Counts first and then passes the call on, so the element still behaves as a FillElement
        // does.
        ++fInvalidated;
        FillElement::InvalidateRect(rect);
    }
    int fInvalidated = 0;
};

// Time moving within one frame draws nothing again; moving onto the next
// frame draws that one, and the element holding the movie is told each time.
TEST_F(MovieTest, PlayDrawsAgainOnlyWhenTheFrameChanges)
{
    CountingFillElement screen(media_test::MakeWorld(Rect(0, 0, 4, 2), Color(0, 0, 0)));
    MovieElement movie;
    ASSERT_TRUE(movie.OpenOnElementAndPlay("clip.mov", &screen, 1));
    At(movie, 10);
    ASSERT_EQ(media_test::PixelAt(*screen.SurfaceOf(), Point(0, 0)), Color(0, 0x80, 0x10));
    // The count is taken after the first frame is on the screen, so later checks compare against
    // it and not against a fixed number. What opening and starting invalidate does not matter.
    const int drawn = screen.fInvalidated;
    ASSERT_GT(drawn, 0);
    At(movie, 100);
    At(movie, 200);  // time 114: still the first frame
    EXPECT_EQ(screen.fInvalidated, drawn);
    At(movie, 260);  // time 150: the second frame
    EXPECT_EQ(screen.fInvalidated, drawn + 1);

    // In the movie's own world, the frame drawn is the one time stands on.
    MovieElement own;
    ASSERT_TRUE(own.Open("clip.mov"));
    own.Play(1);
    SurfaceRef world = media_test::MakeWorld(Rect(0, 0, 4, 2), Color(0, 0, 0));
    // The clock already stands at 260 ms when this movie starts, so 560 ms is 300 ms of play, time
    // 180 and frame 1, and 810 ms is time 330 and frame 2.
    for (const uint64_t ms : {300u, 420u, 560u, 810u}) {  // frames 0, 0, 1, 2
        At(own, ms);
        ASSERT_TRUE(own.Draw(world, Rect(), Rect(), RegionHolder()));
        const uint32_t frame = own.CurrentTime().Count() / 150;
        EXPECT_EQ(media_test::PixelAt(world, Point(3, 1)),
                  Color(static_cast<uint8_t>(FakeFrameColor(frame) >> 16), 0x80, 0x10))
            << "at " << ms << " ms";
    }
}

TEST_F(MovieTest, TheDisplayClipBoundsWhatIsDrawn)
{
    FillElement screen(media_test::MakeWorld(Rect(0, 0, 4, 2), Color(0, 0, 0)));
    MovieElement movie;
    // A closed element does not remember a display clip, so it has to be set after the movie is
    // opened.
    movie.SetDisplayClip(Region(Rect(0, 0, 1, 1)));
    EXPECT_TRUE(movie.DisplayClip().IsEmpty());
    ASSERT_TRUE(movie.OpenOnElement("clip.mov", &screen));
    // The clip is one pixel wide and two high, so column 1 alone gets the frame's colour in both
    // rows.
    const Region clip(Rect(1, 0, 2, 2));
    movie.SetDisplayClip(clip);
    EXPECT_EQ(movie.DisplayClip(), clip);
    movie.Task(Milliseconds(0));
    EXPECT_EQ(media_test::PixelRows(*screen.SurfaceOf()), "000000 008010 000000 000000\n"
                                                          "000000 008010 000000 000000\n");
}

TEST_F(MovieTest, AFileReferenceMakesOneMovie)
{
    MovieElement movie;
    MovieFileReference reference;
    EXPECT_FALSE(movie.OpenFileReference("missing.mov", reference));
    EXPECT_FALSE(movie.NewMovieFromReference(reference));
    EXPECT_FALSE(movie.IsOpen());
    ASSERT_TRUE(movie.OpenFileReference("captioned.mov", reference));
    // Making the movie uses up the reference's data. A second try with the same reference fails,
    // but it must leave the movie that is already open alone.
    ASSERT_TRUE(movie.NewMovieFromReference(reference));
    EXPECT_EQ(movie.Duration().Count(), 600u);
    EXPECT_EQ(movie.TrackKind(2), kTrackText);
    EXPECT_FALSE(movie.NewMovieFromReference(reference));  // its data went to the movie
    EXPECT_TRUE(movie.IsOpen());
    movie.CloseFileReference(reference);
    EXPECT_TRUE(movie.IsOpen());
    ASSERT_TRUE(movie.OpenFileReference("clip.mov", reference));
    // Closing a reference that was not used drops its data, so no movie can be made from it
    // afterwards.
    movie.CloseFileReference(reference);
    EXPECT_FALSE(movie.NewMovieFromReference(reference));
}

TEST_F(MovieTest, PictureAtHoldsTheFrameOfTheClampedTimeAndMovesNothing)
{
    MovieElement movie;
    EXPECT_EQ(movie.PictureAt(T(0)), nullptr);
    ASSERT_TRUE(movie.Open("clip.mov"));
    movie.SetTime(T(100));
    // A time in another scale gives no picture, even when it is 0.
    EXPECT_EQ(movie.PictureAt(ScaledTime(1000, 0)), nullptr);
    // Time 420 falls in frame 2, which covers 300..450. 99999 is brought back to the movie's end
    // and shows the last frame, 3.
    for (const auto& [time, frame] : std::vector<std::pair<uint32_t, uint32_t>>{{420, 2}, {99999, 3}}) {
        const std::unique_ptr<PictureSurface> picture = movie.PictureAt(T(time));
        ASSERT_NE(picture, nullptr) << time;
        Rect bounds;
        EXPECT_EQ(picture->GetBounds(bounds), Rect(0, 0, 4, 2));
        SurfaceRef world = media_test::MakeWorld(Rect(0, 0, 4, 2), Color(0, 0, 0));
        auto* target = dynamic_cast<GWorldSurface*>(world.GetSurface());
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(picture->DrawIntoWorld(*target, Rect(0, 0, 4, 2), Rect(0, 0, 4, 2), RegionHolder()));
        const Color expected(static_cast<uint8_t>(FakeFrameColor(frame) >> 16), 0x80, 0x10);
        EXPECT_EQ(media_test::PixelAt(world, Point(3, 1)), expected) << time;
    }
    // Taking pictures of other times leaves the movie where SetTime put it.
    EXPECT_EQ(movie.CurrentTime().Count(), 100u);
}

TEST_F(MovieTest, MovieTimeFillsInTheScaleAndTimeBaseAndKeepsTheValue)
{
    MovieElement movie;
    MovieTimeRecord record;
    record.value = 1234;
    // A closed element answers false and sets the scale to 0 and the base to null. The value is
    // left to the caller in either case, so 1234 is still there after the second call.
    EXPECT_FALSE(movie.MovieTime(record));
    EXPECT_EQ(record.scale, 0u);
    EXPECT_EQ(record.base, nullptr);
    ASSERT_TRUE(movie.Open("clip.mov"));
    ASSERT_TRUE(movie.MovieTime(record));
    EXPECT_EQ(record.value, 1234);
    EXPECT_EQ(record.scale, 600u);
    EXPECT_EQ(record.base, movie.Movie());
}

// --- Volume, tracks and fades ---

TEST_F(MovieTest, TrackValuesConvertToTheElementsForms)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    EXPECT_EQ(movie.TrackLayer(0), 32767);
    ASSERT_TRUE(movie.SetTrackLayer(0, 0));
    EXPECT_EQ(movie.TrackLayer(0), 0);
    ASSERT_TRUE(movie.SetTrackBounds(0, Rect(0, 0, 320, 240)));
    EXPECT_EQ(movie.TrackBounds(0), Rect(0, 0, 320, 240));
    // 50 percent of the full volume 256 is 128, and it converts back to 50. Balance has a full
    // value of 128 on each side, so -50 becomes -64.
    ASSERT_TRUE(movie.SetVolume(SoundVolume(50)));
    EXPECT_EQ(movie.Movie()->Volume(), 128);
    EXPECT_EQ(movie.GetVolume().Level(), 50);
    ASSERT_TRUE(movie.SetSoundBalance(SoundBalance(-50)));
    EXPECT_EQ(movie.Movie()->SoundBalance(1), -64);
    // For a track that does not exist the offset comes back in scale 1000, not in the movie's 600,
    // so a caller must look at the scale as well as the count. Setting a value on such a track is
    // refused.
    EXPECT_EQ(movie.TrackOffset(9).Scale(), 1000u);
    EXPECT_FALSE(movie.SetTrackVolume(9, SoundVolume(10)));
    movie.SetVideoHighQuality(true);
    movie.LoopForever();
    // The hints for looping and high quality go to the video track; the sound track has none.
    EXPECT_EQ(movie.TrackPlayHints(0), kHintLoop | kHintHighQuality);
    EXPECT_EQ(movie.TrackPlayHints(1), 0u);
}

// A percentage becomes the movie's 8.8 volume, rounded; above the full
// volume it stays full and below silence it is silent.
TEST_F(MovieTest, APercentageVolumeBecomesTheMoviesFixedPointVolume)
{
    // One percent is 2.56 of 256 and rounds up to 3; cutting off the fraction would give 2. 150 is
    // held at 256 and -1 at 0.
    const struct {
        int32_t percentage;
        int16_t movieVolume;
    } cases[] = {{100, 256}, {50, 128}, {150, 256}, {-1, 0}, {1, 3}, {0, 0}};
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    for (const auto& c : cases) {
        ASSERT_TRUE(movie.SetVolume(SoundVolume(c.percentage))) << c.percentage;
        EXPECT_EQ(movie.Movie()->Volume(), c.movieVolume) << c.percentage;
    }
    MovieElement closed;
    EXPECT_FALSE(closed.SetVolume(SoundVolume(50)));
}

TEST_F(MovieTest, AFadeOutLowersTheVolumeThenDisablesTheTrack)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    // The movie is not played in this test, so the fade has to follow the clock and not movie
    // time. 500 of 2000 ms is a quarter of the way, hence the level of 75.
    ASSERT_TRUE(movie.FadeTrack(1, false, true, T(1200)));  // two seconds
    EXPECT_EQ(movie.TrackVolume(1).Level(), 100);
    At(movie, 500);
    EXPECT_EQ(movie.TrackVolume(1).Level(), 75);
    EXPECT_TRUE(movie.TrackEnabled(1));
    At(movie, 2000);
    EXPECT_EQ(movie.TrackVolume(1).Level(), 0);
    EXPECT_FALSE(movie.TrackEnabled(1));

    // A fade in switches the track on at once and starts from silence. It runs from 2000 to 4000
    // ms, so it is half way at 3000.
    ASSERT_TRUE(movie.FadeTrack(1, true, true, T(1200)));
    EXPECT_TRUE(movie.TrackEnabled(1));
    EXPECT_EQ(movie.TrackVolume(1).Level(), 0);
    At(movie, 3000);
    EXPECT_EQ(movie.TrackVolume(1).Level(), 50);
    // A second fade on the track replaces the first.
    ASSERT_TRUE(movie.FadeTrack(1, false, true, T(600)));
    At(movie, 3500);
    // The new fade lasts one second and starts from full volume, not from the 50 the track had
    // reached, so half way it is at 50. Had the first fade still been running, the level would be
    // 75.
    EXPECT_EQ(movie.TrackVolume(1).Level(), 50);
    At(movie, 4000);
    EXPECT_FALSE(movie.TrackEnabled(1));
}

TEST_F(MovieTest, CaptionsComeFromTheEnabledTextTracks)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("captioned.mov"));
    EXPECT_EQ(movie.Caption(), "Hello");
    movie.SetTime(T(450));
    EXPECT_EQ(movie.Caption(), "Goodbye");
    // Switches the text track alone; video and sound stay enabled. With no enabled text track the
    // caption is empty, and it is back as soon as the track is, with the time unchanged.
    movie.ShowTextTracks(false);
    EXPECT_FALSE(movie.TrackEnabled(2));
    EXPECT_TRUE(movie.TrackEnabled(0));
    EXPECT_TRUE(movie.TrackEnabled(1));
    EXPECT_EQ(movie.Caption(), "");
    movie.ShowTextTracks(true);
    EXPECT_EQ(movie.Caption(), "Goodbye");
}

TEST_F(MovieTest, OnlySoundOnlyMoviesAreKeptInMemoryForLooping)
{
    MovieElement video;
    ASSERT_TRUE(video.Open("clip.mov"));
    video.LoopForever();
    EXPECT_FALSE(video.IsKeptInRam());
    // Looping a movie with pictures makes no load call at all.
    EXPECT_TRUE(video.Movie()->LoadCalls().empty());

    MovieElement sound;
    ASSERT_TRUE(sound.Open("sound.mov"));
    EXPECT_EQ(sound.UpdateKind(), 0);
    sound.SetSelection(T(60), T(300));
    sound.SetLoopCount(2);
    // Setting the loop is what loads the sound, and it loads the selected part alone: 60..300
    // becomes a start of 60 and a duration of 240. The selection therefore has to be set first.
    // Ending the loop gives the memory back with a flush call.
    EXPECT_TRUE(sound.IsKeptInRam());
    ASSERT_EQ(sound.Movie()->LoadCalls().size(), 1u);
    EXPECT_EQ(sound.Movie()->LoadCalls()[0].start, 60u);
    EXPECT_EQ(sound.Movie()->LoadCalls()[0].duration, 240u);
    EXPECT_EQ(sound.Movie()->LoadCalls()[0].flags, kLoadKeepInRam);
    sound.NoLoop();
    EXPECT_FALSE(sound.IsKeptInRam());
    EXPECT_EQ(sound.Movie()->LoadCalls().back().flags, kLoadFlush);
}

}  // namespace

namespace KESTRO_UNITY_ID {

// A decoded movie as the host hands it over: two frames of 2 x 1 pixels in
// blue, green, red, spare order, frames starting at 0 and 300, one caption.
class TwoFrameSource : public kestro::host::MovieSource {
public:
    TwoFrameSource()
    {
        fTracks.push_back({kestro::host::MovieTrackKind::Video, "smc", 2, 1, 8, 0, 0, 600, true});
        fTracks.push_back({kestro::host::MovieTrackKind::Text, "mov_text", 0, 0, 0, 0, 0, 600, true});
        // The caption starts at 100 and lasts 200, so it shows at 150 and is gone at 300.
        fCaptions.push_back({100, 200, "Mind the gap"});
    }
    int32_t TimeScale() const override { return 600; }
    int64_t Duration() const override { return 600; }
    const std::vector<kestro::host::MovieTrack>& Tracks() const override { return fTracks; }
    bool SetTrackEnabled(size_t track, bool enabled) override
    {
        if (track >= fTracks.size()) return false;
        // Keeps the change where tests can read it, and FrameAt and NextInterestingTime act on it.
        fTracks[track].enabled = enabled;
        return true;
    }
    int32_t Width() const override { return 2; }
    int32_t Height() const override { return 1; }
    bool FrameAt(int64_t time, kestro::host::PixelBuffer& out) override
    {
        // With the video track switched off there is no frame to give.
        if (!fTracks[0].enabled || !out.Allocate(2, 1, 17)) return false;
        const uint8_t second = time >= 300 ? 1 : 0;
        // Blue comes first, so 0x11, 0x22, 0x33 reads back as "332211". The second frame differs
        // from the first in one red byte, 0x34.
        const uint8_t bytes[8] = {0x11, 0x22, static_cast<uint8_t>(0x33 + second), 0, 0x44, 0x55, 0x66, 0};
        std::copy(bytes, bytes + 8, out.Row(0));
        return true;
    }
    // The second frame's start, and with fCaptionTimes the caption's start
    // while its track is enabled (its end is the second frame's start).
    int64_t NextInterestingTime(int64_t time) const override
    {
        if (fCaptionTimes && fTracks[1].enabled && time < 100) return 100;
        // After the second frame's start there is nothing left but the end of the movie at 600.
        return time < 300 ? 300 : 600;
    }
    const std::vector<kestro::host::MovieTextSample>& TextSamples(size_t track) const override
    {
        // A reference is returned, so the empty list must outlive the call.
        static const std::vector<kestro::host::MovieTextSample> none;
        return track == 1 ? fCaptions : none;
    }
    bool StartAudio(int64_t, kestro::host::AudioMixer&, std::shared_ptr<kestro::host::AudioChannel>) override
    {
        // There is no sound track, so starting always fails, and the time and finished answers
        // below match a sound that is not playing.
        return false;
    }
    void ServiceAudio() override {}
    void StopAudio() override {}
    int64_t AudioTime() const override { return -1; }
    bool AudioFinished() const override { return true; }

    std::vector<kestro::host::MovieTrack> fTracks;
    std::vector<kestro::host::MovieTextSample> fCaptions;
    bool fCaptionTimes = false;
};

// Borrowed: the source itself is moved into the movie data, so the pointer may be used only while
// the movie made from it is open.
TwoFrameSource* sLastSource = nullptr;

std::unique_ptr<MovieData> OpenTwoFramesWithCaptionTimes(const std::string&)
{
    auto source = std::make_unique<TwoFrameSource>();
    source->fCaptionTimes = true;
    return MovieDataFromSource(std::move(source));
}

std::unique_ptr<MovieData> OpenTwoFrames(const std::string&)
{
    auto source = std::make_unique<TwoFrameSource>();
    // Kept before the move below, after which the local pointer is empty.
    sLastSource = source.get();
    return MovieDataFromSource(std::move(source));
}

TEST_F(MovieTest, AHostDecodedMovieShowsItsFramesCaptionsAndSteps)
{
    // Replaces the opener for all movies until the end of the test, where the previous one is put
    // back. The path is ignored, so any name opens the two frames.
    const MovieOpener previous = UseMovieOpener(&OpenTwoFrames);
    MovieElement movie;
    ASSERT_TRUE(movie.Open("decoded.mov"));
    EXPECT_EQ(movie.GetBounds(), Rect(0, 0, 2, 1));
    EXPECT_EQ(movie.GetDepth().Value(), 8);
    SurfaceRef world = media_test::MakeWorld(Rect(0, 0, 2, 1), Color(0, 0, 0));
    movie.Task(Milliseconds(0));
    ASSERT_TRUE(movie.Draw(world, Rect(), Rect(), RegionHolder()));
    EXPECT_EQ(media_test::PixelRows(world), "332211 665544\n");

    // This source does not report the caption's start, so the step goes straight from 0 to the
    // second frame at 300.
    movie.StepForward();
    EXPECT_EQ(movie.CurrentTime().Count(), 300u);
    movie.Task(Milliseconds(0));
    ASSERT_TRUE(movie.Draw(world, Rect(), Rect(), RegionHolder()));
    EXPECT_EQ(media_test::PixelRows(world), "342211 665544\n");
    movie.StepBackward();
    EXPECT_EQ(movie.CurrentTime().Count(), 0u);

    EXPECT_EQ(movie.Caption(), "");
    movie.SetTime(T(150));
    EXPECT_EQ(movie.Caption(), "Mind the gap");
    movie.SetTime(T(300));
    EXPECT_EQ(movie.Caption(), "");

    // Switching a track off reaches the decoder.
    movie.ShowTextTracks(false);
    EXPECT_FALSE(sLastSource->fTracks[1].enabled);
    EXPECT_TRUE(sLastSource->fTracks[0].enabled);
    UseMovieOpener(previous);
}

// A step stops where a sample of an enabled track starts: once the captions
// are switched off, their times are no stops any more, in the decoded movie
// and in an edit of it alike.
TEST_F(MovieTest, StepsFollowTheTracksEnabledNow)
{
    const MovieOpener previous = UseMovieOpener(&OpenTwoFramesWithCaptionTimes);
    MovieElement movie;
    ASSERT_TRUE(movie.Open("decoded.mov"));
    // Here the source reports the caption's start as well, so the first step stops at 100.
    movie.StepForward();
    EXPECT_EQ(movie.CurrentTime().Count(), 100u);
    movie.SetTime(T(0));
    movie.ShowTextTracks(false);
    movie.StepForward();
    EXPECT_EQ(movie.CurrentTime().Count(), 300u);
    UseMovieOpener(previous);

    MovieEditList edit(std::shared_ptr<MovieData>(OpenTwoFramesWithCaptionTimes("decoded.mov")));
    EXPECT_EQ(edit.SampleTimes(true), (std::vector<uint32_t>{0, 100, 300}));
    // The edit list looks at the enabled tracks when it is asked, so the same object answers
    // without the 100 after the switch.
    edit.SetTrackEnabled(1, false);
    EXPECT_EQ(edit.SampleTimes(true), (std::vector<uint32_t>{0, 300}));
}

}  // namespace

namespace KESTRO_UNITY_ID {

// --- Sound ---

class MovieSoundTest : public MovieTest {
protected:
    // The movie plays into fSound through its address. Elements are locals of the test bodies and
    // are gone before this member is destroyed.
    MovieSoundTest()
    {
        FakeMovieSpec spec;
        spec.output = &fSound;
        fMovies.Add("heard.mov", spec);
    }
    media_test::FakeSound fSound;
};

TEST_F(MovieSoundTest, TimeFollowsWhatIsHeardWhileTheSoundLasts)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("heard.mov"));
    movie.Play(1);
    ASSERT_EQ(fSound.starts, std::vector<uint32_t>{0});
    fSound.heard = 90;
    // While sound is playing, movie time is the position that has been heard, even when the clock
    // is ahead, so that pictures and sound stay together.
    At(movie, 500);  // the clock says 300, the ear 90
    EXPECT_EQ(movie.CurrentTime().Count(), 90u);
    At(movie, 600);  // nothing more heard yet: the pictures wait
    EXPECT_EQ(movie.CurrentTime().Count(), 90u);
    fSound.heard = 400;
    fSound.finished = true;
    At(movie, 700);
    EXPECT_EQ(movie.CurrentTime().Count(), 400u);
    // Once the sound has finished, the clock adds to the last heard position: 100 ms are 60 units,
    // from 400 to 460.
    At(movie, 800);  // all heard: the clock carries the rest
    EXPECT_EQ(movie.CurrentTime().Count(), 460u);
}

TEST_F(MovieSoundTest, AnOutputThatStopsTakingSoundDoesNotHoldTheMovie)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("heard.mov"));
    movie.Play(1);
    // The sound has started but its position stays at 0, so the movie waits with it at first.
    At(movie, 300);
    EXPECT_EQ(movie.CurrentTime().Count(), 0u);  // waiting for the sound
    At(movie, 1000);  // stalled too long: the clock's 700 ms since the last turn count
    // The clock then takes over with the 700 ms since the last turn, 420 units. The 300 ms spent
    // waiting are not made up. From there on the clock carries the movie to its end.
    EXPECT_EQ(movie.CurrentTime().Count(), 420u);
    At(movie, 1100);
    EXPECT_EQ(movie.CurrentTime().Count(), 480u);
    At(movie, 3000);
    EXPECT_TRUE(movie.IsDone());
}

TEST_F(MovieSoundTest, SoundPlaysOnlyAtNormalSpeedForwardAndRestartsAfterASeek)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("heard.mov"));
    movie.Play(1);
    // A seek during play starts the sound again at the new time, so the list of starts grows by
    // 300.
    movie.SetTime(T(300));
    EXPECT_EQ(fSound.starts, (std::vector<uint32_t>{0, 300}));
    // At double speed the sound is switched off, and it comes back with the rate of 100. Stop and
    // Close silence it as well.
    movie.SetRate(BoundedValue(200));
    EXPECT_FALSE(fSound.playing);
    movie.SetRate(BoundedValue(100));
    EXPECT_TRUE(fSound.playing);
    movie.Stop();
    EXPECT_FALSE(fSound.playing);
    movie.Play(1);
    EXPECT_TRUE(fSound.playing);
    movie.Close();
    EXPECT_FALSE(fSound.playing);
}

TEST_F(MovieSoundTest, VolumeBalanceAndFadesReachTheSound)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("heard.mov"));
    EXPECT_EQ(fSound.volume, 256);
    movie.SetVolume(SoundVolume(50));
    EXPECT_EQ(fSound.volume, 128);
    movie.SetTrackVolume(1, SoundVolume(50));
    // Movie volume and track volume multiply: half of 256 is 128, and half of that is 64.
    EXPECT_EQ(fSound.volume, 64);
    movie.SetSoundBalance(SoundBalance(100));
    EXPECT_EQ(fSound.balance, 128);
    movie.FadeTrack(1, false, true, T(600));
    At(movie, 2000);
    EXPECT_EQ(fSound.volume, 0);
    movie.FadeTrack(1, true, false, T(0));
    movie.SetTrackVolume(1, SoundVolume(100));
    // The fades changed the track's volume and not the movie's. With the track back at 100, the
    // movie's 50 percent alone is left, which is 128.
    EXPECT_EQ(fSound.volume, 128);
}

}  // namespace
