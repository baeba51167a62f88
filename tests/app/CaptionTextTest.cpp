// The typing captions on the manual clock: which string comes first, the
// 3 s shown and 1.5 s empty of every tick, the end of the series at the first
// missing string, where a caption stands, how a busy interface holds a string
// back, and the timers' handles.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "content/KVAction.h"
#include "media/TextElement.h"
#include "tests/app/CaptionFixture.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// Of "KestroC.dll" as the test title carries it.
constexpr const char* kFourthCaption = "Fog sits low over the north pier.";
// What a second start shows first, where a new game begins with the fourth caption.
constexpr const char* kFirstCaption = "The harbour wakes before the town does.";

class CaptionTextTest : public CaptionFixture {
protected:
    // What each 1.5 s step shows: the id of the string on screen, "-" for
    // none, "end" once the caption stopped itself.
    std::vector<std::string> Steps(int count) {
        std::vector<std::string> seen;
        for (int i = 0; i < count; ++i) {
            Step(1500);
            // Asked before the text, because a stopped caption shows no text either and would
            // otherwise read as "-".
            if (!Captions().IsShowing()) {
                seen.emplace_back("end");
            } else if (ShownText().empty()) {
                seen.emplace_back("-");
            } else {
                seen.push_back(std::to_string(Captions().GetCurrentId()));
            }
        }
        return seen;
    }
};

TEST_F(CaptionTextTest, ANewGameShowsFourFiveSixEachForThreeSecondsThenEndsAtTheMissingSeven) {
    Captions().SetActive(1);
    // A tick comes every 4.5 s, which is three steps. String 4 comes at 4.5 s, is still up at 6 s
    // and gone at 7.5 s; 5 comes at 9 s and 6 at 13.5 s. The tick at 18 s, step twelve, finds no
    // string 7 and ends the series.
    EXPECT_EQ(Steps(12), (std::vector<std::string>{"-", "-", "4", "4", "-", "5", "5", "-", "6", "6", "-", "end"}));
    EXPECT_EQ(CaptionObject(), nullptr);
    // Stopped for good: no tick brings anything back.
    EXPECT_FALSE(Captions().TickTimer().IsRunning());
    // Four steps are 6 s, longer than one tick, so a tick still running would show itself here.
    EXPECT_EQ(Steps(4), (std::vector<std::string>{"end", "end", "end", "end"}));
}

TEST_F(CaptionTextTest, TheFirstStringIsTheLibrarysTextCentredWithItsBottomAboveTheViewsBottom) {
    Captions().SetActive(1);
    Step(4500);
    ASSERT_EQ(ShownText(), kFourthCaption);
    CaptionTextObject& object = *CaptionObject();
    const Rect area = TextObjectArea(object);
    EXPECT_EQ(area.bottom, 325);
    // Left plus right is twice the centre, so 640 means a centre at 320. The 1 allows for an odd
    // width: 220 to 421 adds up to 641.
    EXPECT_LE(std::abs((area.left + area.right) - 640), 1) << area.left << ".." << area.right;
    EXPECT_EQ(object.Text().GetTextColor(), Color::FromStandard(0));
    EXPECT_EQ(object.Text().GetBackgroundMode(), TextElement::kTransparent);
}

// A startId of -1 leaves the choice of the first string to the caption: 4 in a new game, 1 when
// the intro is skipped or a caption was shown before. Another startId wins over the skipped intro,
// as the case with 5 shows.
struct FirstIdCase {
    const char* name;
    bool skipIntro;
    int32_t startId;
    bool shownBefore;
    int32_t first;
};

class CaptionFirstIdTest : public CaptionFixture, public testing::WithParamInterface<FirstIdCase> {};

TEST_P(CaptionFirstIdTest, TheSeriesStartsWhereTheGameStands) {
    const FirstIdCase& c = GetParam();
    fPreferences.skipIntro = c.skipIntro;
    if (c.shownBefore) {
        Captions().SetActive(1);
        Step(4500);
        ASSERT_FALSE(ShownText().empty());
        // The caption has to be stopped here, since activating one that is still active does not
        // start the series again.
        Captions().SetActive(0);
    }
    Captions().SetStartId(c.startId);
    Captions().SetActive(1);
    Step(4500);
    EXPECT_EQ(Captions().GetCurrentId(), c.first);
    EXPECT_FALSE(ShownText().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Starts, CaptionFirstIdTest,
    testing::Values(FirstIdCase{"NewGame", false, -1, false, 4}, FirstIdCase{"IntroSkipped", true, -1, false, 1},
                    FirstIdCase{"ShownOnceBefore", false, -1, true, 1},
                    FirstIdCase{"RestoredStart", false, 2, false, 2},
                    FirstIdCase{"RestoredStartOverSkippedIntro", true, 5, false, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptionTextTest, ALaterRestartBeginsAtTheLibrarysFirstString) {
    Captions().SetActive(1);
    Step(4500);
    ASSERT_EQ(ShownText(), kFourthCaption);
    Captions().SetActive(0);
    // The string on screen stays until an update after the next activation.
    EXPECT_EQ(ShownText(), kFourthCaption);
    Captions().SetActive(1);
    Step(100);
    EXPECT_EQ(ShownText(), "");
    // With the 100 ms above this makes 4500 ms, one whole tick counted from the second activation.
    Step(4400);
    EXPECT_EQ(ShownText(), kFirstCaption);
}

TEST_F(CaptionTextTest, ActivatingAnActiveCaptionNeitherRestartsTheSeriesNorItsTick) {
    Captions().SetActive(1);
    Step(4500);
    Step(1000);
    Captions().SetActive(1);
    // The clock now stands at 4500 + 1000 + 3500 = 9000 ms, the second tick of the first
    // activation. Had the second call restarted the tick, the next string would be due only at
    // 10000 ms; had it restarted the series, the id would not be 5.
    Step(3500);
    EXPECT_EQ(Captions().GetCurrentId(), 5);
    EXPECT_FALSE(ShownText().empty());
}

TEST_F(CaptionTextTest, ResetTimersStopsTheTicksAndStartsTheSeriesAgain) {
    Captions().SetActive(1);
    Step(4500);
    Captions().ResetTimers();
    EXPECT_EQ(Captions().GetCurrentId(), -1);
    EXPECT_FALSE(Captions().TickTimer().IsRunning());
    // The shown string goes at the next update; nothing new comes.
    Step(100);
    EXPECT_EQ(CaptionObject(), nullptr);
    // Two whole ticks' time, so a tick timer left running would have brought a string back.
    Step(9000);
    EXPECT_EQ(CaptionObject(), nullptr);
    // A reset stops the timers but leaves the caption active, unlike SetActive(0) or the end of
    // the series.
    EXPECT_TRUE(Captions().IsShowing());
}

TEST_F(CaptionTextTest, CancelTakesTheShownStringAwayBeforeItsTimeAndTheSeriesGoesOn) {
    Captions().SetActive(1);
    Step(4500);
    ASSERT_FALSE(ShownText().empty());
    // Cancel works through the queue, so the object is gone only once the queue has been
    // processed. The clock does not move meanwhile, and the next tick stays due at 9000 ms.
    Captions().Cancel(&Queue());
    fApplication->ProcessEventQueue();
    EXPECT_EQ(CaptionObject(), nullptr);
    Step(4500);
    EXPECT_EQ(Captions().GetCurrentId(), 5);
    EXPECT_FALSE(ShownText().empty());
}

// --- A busy interface ---

TEST_F(CaptionTextTest, AStringDueWhileTheInterfaceIsBusyComesAgainOnTheNextQuietTick) {
    Captions().SetActive(1);
    // A live text object makes the interface busy before the first tick falls due.
    FakeObject* const text = LiveFake(kTextObjectKind);
    Step(4500);
    EXPECT_EQ(ShownText(), "");
    EXPECT_EQ(Captions().GetCurrentId(), 3) << "stepped back so that 4 comes again";
    Remove(text);
    Step(4500);
    EXPECT_EQ(ShownText(), kFourthCaption);
}

TEST_F(CaptionTextTest, AHideAlwaysReachesTheScreenAndARepeatedValueChangesNothing) {
    Captions().SetActive(1);
    Step(4500);
    CaptionTextObject* const object = CaptionObject();
    ASSERT_TRUE(InTextLayer(*object));
    // A show request while shown: nothing happens, though the interface is busy.
    FakeObject* const box = LiveFake(kConversationBoxKind);
    // A string refused by a busy interface steps the id back, as from 4 to 3 in the test above. An
    // unchanged id therefore shows that the repeated request was dropped before that.
    const int32_t id = Captions().GetCurrentId();
    Queue().PostShowState(1, object);
    fApplication->ProcessEventQueue();
    EXPECT_TRUE(InTextLayer(*object));
    EXPECT_EQ(Captions().GetCurrentId(), id);
    // The hide goes through while busy.
    Queue().PostShowState(0, object);
    fApplication->ProcessEventQueue();
    EXPECT_FALSE(InTextLayer(*object));
    EXPECT_EQ(object->GetState(), 0);
    Remove(box);
}

// Declared ahead because the case holds a function on the fixture, while the fixture takes the
// case as its parameter.
class InterfaceQuietTest;

struct QuietCase {
    const char* name;
    std::function<void(InterfaceQuietTest&)> arrange;
    bool quiet;
};

// The arranging methods are public because the cases' lambdas call them from outside the class.
class InterfaceQuietTest : public CaptionFixture, public testing::WithParamInterface<QuietCase> {
public:
    void StopCaptions() { Captions().SetActive(0); }
    void LiveKind(int32_t kind) { LiveFake(kind); }
    void LiveLayout(int32_t id, bool definition) {
        auto* const layout = new FakeObject(fTrace, kInterfaceLayoutKind, id);
        // Set before the layout goes live, so that it is never live with the wrong answer.
        layout->fHasDefinition = definition;
        Live(layout);
    }
    // A player whose element shows the text; an empty text has an empty
    // frame, as a sound's element has.
    CaptionPlayerFake* LivePlayer(const char* frameText) {
        // The player keeps only a pointer to this one element. The fixture owns it, and TearDown
        // destroys the live objects before the element goes; a second player would share it and
        // change the first one's text.
        fMovieFrame.SetText(frameText);
        return Live(new CaptionPlayerFake(fTrace, &fMovieFrame));
    }

private:
    TextElement fMovieFrame;
};

TEST_P(InterfaceQuietTest, TheCaptionMayShowOnlyWhileNothingElseHoldsTheScreen) {
    // The caption runs first, because a stopped one already makes the answer false and would hide
    // what the arrangement does.
    Captions().SetActive(1);
    GetParam().arrange(*this);
    EXPECT_EQ(IsInterfaceQuiet(), GetParam().quiet);
}

// Several cases come in pairs that differ in one point: the layout's id, whether it has a
// definition, whether the movie is suspended, whether its frame is empty.
INSTANTIATE_TEST_SUITE_P(
    Screens, InterfaceQuietTest,
    testing::Values(
        QuietCase{"NothingElseUp", [](InterfaceQuietTest&) {}, true},
        QuietCase{"CaptionStopped", [](InterfaceQuietTest& t) { t.StopCaptions(); }, false},
        QuietCase{"ConversationBoxOpen", [](InterfaceQuietTest& t) { t.LiveKind(kConversationBoxKind); }, false},
        QuietCase{"TextObjectUp", [](InterfaceQuietTest& t) { t.LiveKind(kTextObjectKind); }, false},
        QuietCase{"DialogGraphicUp", [](InterfaceQuietTest& t) { t.LiveLayout(1234, true); }, false},
        QuietCase{"TheQuietLayoutUp", [](InterfaceQuietTest& t) { t.LiveLayout(57082, true); }, true},
        QuietCase{"LayoutWithoutDefinition", [](InterfaceQuietTest& t) { t.LiveLayout(1234, false); }, true},
        QuietCase{"VisibleMovieRunning", [](InterfaceQuietTest& t) { t.LivePlayer("movie"); }, false},
        QuietCase{"SuspendedMovie", [](InterfaceQuietTest& t) { t.LivePlayer("movie")->MarkSuspended(); }, true},
        QuietCase{"FramelessSound", [](InterfaceQuietTest& t) { t.LivePlayer(""); }, true},
        QuietCase{"GameRequestPending",
                  [](InterfaceQuietTest&) {
                      // No idle turn follows, so the request stays pending for the check; the
                      // fixture's TearDown deletes it.
                      gPendingFlowRequest = new GameRequest(GameRequest::kMainMenu, SafeString());
                  },
                  false},
        QuietCase{"DiscRequestPending",
                  [](InterfaceQuietTest&) { gPendingDiscRequest = new DiscRequest(2, nullptr); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The timers' handles ---

TEST_F(CaptionTextTest, ACallbackWithTheHandleOfAGoneCaptionReachesNoNewerOne) {
    int32_t stale = 0;
    {
        // The inner scope destroys this caption before the newer one is made, leaving its handle
        // stale.
        TypingCaptions gone;
        stale = gone.Handle();
        ASSERT_NE(stale, 0);
    }
    TypingCaptions newer;
    EXPECT_NE(newer.Handle(), stale);
    // The callbacks take a handle rather than a pointer, so a late call for a destroyed caption
    // finds nothing to act on.
    CaptionText::TickCallback(stale);
    CaptionText::ShowEndCallback(stale);
    EXPECT_FALSE(newer.IsPending());
    // The same callback with a live handle does set the caption pending, which shows that the
    // stale handle alone made the earlier calls do nothing.
    CaptionText::TickCallback(newer.Handle());
    EXPECT_TRUE(newer.IsPending());
}

// The tick repeats for as long as the series runs, while the show timer fires once for each
// string; both find their caption by the handle they carry.
TEST_F(CaptionTextTest, EachTimerCarriesTheCaptionsHandle) {
    Captions().SetActive(1);
    EXPECT_EQ(Captions().TickTimer().UserData(), Captions().Handle());
    EXPECT_EQ(Captions().ShowTimer().UserData(), Captions().Handle());
    EXPECT_TRUE(Captions().TickTimer().IsPeriodic());
    EXPECT_FALSE(Captions().ShowTimer().IsPeriodic());
}

// --- The script's roll ---

struct RollCase {
    const char* name;
    bool withAction;
    int32_t armed;
    bool runs;
};

// The caption starts only when it is armed and an action is given; each of the other two cases
// takes one of these away.
class RollCaptionsTest : public CaptionFixture, public testing::WithParamInterface<RollCase> {};

TEST_P(RollCaptionsTest, StartsAnArmedCaptionThatDoesNotRunYet) {
    Captions().SetArmed(GetParam().armed);
    KVAction action;
    // The action is left as constructed, since the cases differ only in whether one is passed.
    RollCaptions(Queue(), GetParam().withAction ? &action : nullptr);
    EXPECT_EQ(Captions().IsShowing(), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(Rolls, RollCaptionsTest,
                         testing::Values(RollCase{"Armed", true, 1, true}, RollCase{"NotArmed", true, 0, false},
                                         RollCase{"NoAction", false, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
