/*
 * Checks how binding to QuickTime is counted and turned into starts and stops of a media service.
 * A counting service replaces the real one for each test and gives whatever start answer the test
 * chooses. The bind count and the started flag live outside the fixture and would carry over from
 * test to test, so the teardown has to bring both back to zero.
 */
#include <gtest/gtest.h>

#include "host/MediaService.h"
#include "platform/QuickTime.h"

namespace KESTRO_UNITY_ID {

using kestro::host::MediaService;
using kestro::host::MediaStart;

class CountingMedia : public MediaService {
public:
    MediaStart Start() override {
        ++starts;
        return answer;
    }
    void Stop() override { ++stops; }
    MediaStart answer = MediaStart::Started;
    int starts = 0;
    int stops = 0;
};

class QuickTimeTest : public ::testing::Test {
protected:
    void SetUp() override { previous = UseMediaService(&media); }
    // The order matters. StopQuickTime gives back the program's own binding, the loop drains those
    // a test left behind, and only then is the earlier service restored, so that any stop reaches
    // media while it is still alive and installed.
    void TearDown() override {
        StopQuickTime();
        while (QuickTimeBindCount() > 0) TerminateQuickTime();
        UseMediaService(previous);
    }
    CountingMedia media;
    MediaService* previous = nullptr;
};

TEST_F(QuickTimeTest, BindingIsCountedAndOnlyTheLastUnbindStops) {
    EXPECT_EQ(InitializeQuickTime(), 0);
    EXPECT_EQ(InitializeQuickTime(), 0);
    EXPECT_EQ(media.starts, 1);
    EXPECT_EQ(QuickTimeBindCount(), 2);
    TerminateQuickTime();
    EXPECT_EQ(media.stops, 0);
    TerminateQuickTime();
    EXPECT_EQ(media.stops, 1);
    TerminateQuickTime();  // one too many: nothing left to stop
    EXPECT_EQ(media.stops, 1);
    EXPECT_EQ(QuickTimeBindCount(), 0);
}

struct StartAnswer {
    const char* name;
    MediaStart start;
    int32_t answer;
};
// Found by GoogleTest through argument lookup, so that a failing case prints its name instead of
// its raw bytes.
void PrintTo(const StartAnswer& a, std::ostream* out) { *out << a.name; }

class QuickTimeAnswerTest : public QuickTimeTest, public ::testing::WithParamInterface<StartAnswer> {};

// A failed start must not raise the count. The TerminateQuickTime that follows then finds nothing
// bound and sends no stop.
TEST_P(QuickTimeAnswerTest, BindAnswersWithTheServiceOutcome) {
    media.answer = GetParam().start;
    EXPECT_EQ(InitializeQuickTime(), GetParam().answer);
    EXPECT_EQ(QuickTimeBindCount(), GetParam().answer == 0 ? 1 : 0);
    TerminateQuickTime();
    // A failed bind has nothing to stop.
    EXPECT_EQ(media.stops, GetParam().answer == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, QuickTimeAnswerTest,
                         ::testing::Values(StartAnswer{"Started", MediaStart::Started, 0},
                                           StartAnswer{"Unavailable", MediaStart::Unavailable, 63443},
                                           StartAnswer{"Incomplete", MediaStart::Incomplete, 63442}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuickTimeTest, WithoutAServiceTheLibraryCannotBeLoaded) {
    // The return value can be dropped, as the teardown restores the service saved by SetUp.
    UseMediaService(nullptr);
    EXPECT_EQ(InitializeQuickTime(), kQuickTimeLoadFailed);
    EXPECT_EQ(StartQuickTime(), kQuickTimeLoadFailed);
    EXPECT_FALSE(IsQuickTimeInitialised());
}

// EnterMovies depends on the bind count: it fails while nothing is bound and succeeds after one
// bind.
TEST_F(QuickTimeTest, MoviesStartOnlyWhileBound) {
    EXPECT_EQ(EnterMovies(), kQuickTimeLoadFailed);
    ASSERT_EQ(InitializeQuickTime(), 0);
    EXPECT_EQ(EnterMovies(), 0);
    ExitMovies();
    TerminateQuickTime();
}

// Unlike InitializeQuickTime, a repeated StartQuickTime answers 0 without adding a bind. One
// StopQuickTime therefore undoes any number of starts, and a second one does nothing.
TEST_F(QuickTimeTest, ProgramStartBindsOnceAndStopUndoesIt) {
    EXPECT_EQ(StartQuickTime(), 0);
    EXPECT_EQ(StartQuickTime(), 0);
    EXPECT_TRUE(IsQuickTimeInitialised());
    EXPECT_EQ(media.starts, 1);
    EXPECT_EQ(QuickTimeBindCount(), 1);
    StopQuickTime();
    EXPECT_FALSE(IsQuickTimeInitialised());
    EXPECT_EQ(media.stops, 1);
    StopQuickTime();
    EXPECT_EQ(media.stops, 1);
}

}  // namespace
