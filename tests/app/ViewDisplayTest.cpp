// The view object on the test title, headless: its pictures and movie shown
// in the view stage at once or through a transition whose frames are taken
// at each step of the host clock, the live-environment and short-selection
// holds, the resume time, suspending and resuming, and the asset switch.

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVView.h"
#include "core/LayoutConstants.h"
#include "media/DisplayElement.h"
#include "platform/QuickTimeMovies.h"
#include "runtime/ActionRunner.h"
#include "runtime/ClipObject.h"
#include "runtime/Kind4Object.h"
#include "runtime/RuntimeContext.h"
#include "screens/EnabledTable.h"
#include "tests/app/AppFixture.h"
#include "tests/app/TitleViews.h"
#include "tools/make-test-title-src/TestTitlePictures.h"

namespace KESTRO_UNITY_ID {

// The centre of stripe i of the view stage, in game coordinates.
Point StripeCentre(int32_t stripe)
{
    return Point(kViewCorner.x + kViewPictureStripe * stripe + kViewPictureStripe / 2,
                 kViewCorner.y + kViewPictureHeight / 2);
}

// Which picture's stripe colour a pixel shows: 10 * picture + stripe, or -1
// for none (within a little, for a 16-bit screen).
int32_t StripeOf(uint32_t pixel)
{
    for (size_t p = 0; p < kViewPictures.size(); ++p) {
        for (size_t s = 0; s < 4; ++s) {
            const kestro::host::Quad q = kViewPictures[p].fStripes[s];
            const int dr = std::abs(int((pixel >> 16) & 0xFF) - int(kestro::host::QuadRed(q)));
            const int dg = std::abs(int((pixel >> 8) & 0xFF) - int(kestro::host::QuadGreen(q)));
            const int db = std::abs(int(pixel & 0xFF) - int(kestro::host::QuadBlue(q)));
            if (dr <= 8 && dg <= 8 && db <= 8) return static_cast<int32_t>(10 * p + s);
        }
    }
    return -1;
}

// A stripe of the second picture (the lighthouse), or of the first (the pier).
bool IsNew(int32_t stripe) { return stripe >= 10; }
bool IsOld(int32_t stripe) { return stripe >= 0 && stripe < 10; }

using Stripes = std::array<int32_t, 4>;
constexpr Stripes kPier{0, 1, 2, 3};
constexpr Stripes kLighthouse{10, 11, 12, 13};

class ViewDisplayTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        fPreviousOpener = UseMovieOpener(&OpenGameMovie);
    }
    void TearDown() override
    {
        if (fStarted) Finish();
        UseMovieOpener(fPreviousOpener);
        AppFixture::TearDown();
    }

    void StartTitle(const Edits& edits = {})
    {
        Install(edits);
        Start();
        ASSERT_TRUE(StartUntil("SetUpCursors"));
        fStarted = true;
        // Each pass of a transition is seen before the clock moves on.
        ScreenManagerHooks& hooks = Screen().Hooks();
        hooks.fTransitionsOn = [this] { return fTransitions; };
        hooks.fLiveEnvironmentsOn = [this] { return fLiveEnvironments; };
        hooks.fWait = [this, wait = hooks.fWait](uint32_t milliseconds) {
            fPasses.push_back(Shown());
            if (wait) wait(milliseconds);
        };
    }

    ::ScreenManager& Screen() { return *fApplication->ScreenManager(); }

    // The title's view whose first asset has the file.
    KVView* ViewShowing(const char* file)
    {
        ObjectRef<KVView> view = FindViewShowing(fApplication->Database(), file);
        if (view.IsNull()) ADD_FAILURE() << "no view shows " << file;
        fViews.push_back(view);
        return view.Get();
    }

    // Activates a view object through the queue, as the game flow does.
    Kind4Object* Enter(const char* file, int32_t transition = 0, const Rect& area = Rect(),
                       const Point& point = Point())
    {
        auto* const view = new Kind4Object(ViewShowing(file), nullptr, area, point);
        view->SetTransitionType(transition);
        Run([view](EventQueue& queue) { queue.PostAttach(view); });
        return view;
    }
    void Leave(Kind4Object* view)
    {
        Run([view](EventQueue& queue) { queue.PostDetach(view); });
    }
    template <class Post>
    void Run(const Post& post)
    {
        post(*fApplication->RunQueue());
        fApplication->ProcessEventQueue();
    }

    uint32_t At(const Point& game)
    {
        return fHost->Screen().GetFrame().At(game.x, game.y) & 0xFFFFFF;
    }
    Stripes Shown()
    {
        Stripes stripes{};
        for (int32_t i = 0; i < 4; ++i) stripes[static_cast<size_t>(i)] = StripeOf(At(StripeCentre(i)));
        return stripes;
    }
    Stripes Redrawn()
    {
        Screen().RedrawAll();
        return Shown();
    }
    DisplayElement* Element(Kind4Object* view)
    {
        return view->MediaObject() != nullptr ? view->MediaObject()->Element() : nullptr;
    }

    MovieOpener fPreviousOpener = nullptr;
    bool fStarted = false;
    bool fTransitions = true;
    bool fLiveEnvironments = true;
    std::vector<Stripes> fPasses;
    std::vector<ObjectRef<KVView>> fViews;
};

TEST_F(ViewDisplayTest, AViewShowsItsPictureInTheViewStage)
{
    StartTitle();
    Kind4Object* const view = Enter("pier-north.pic");
    ASSERT_NE(view->MediaObject(), nullptr);
    EXPECT_EQ(view->GetState(), 1);
    EXPECT_EQ(Redrawn(), kPier);
    // Outside the stage nothing of the picture shows.
    EXPECT_EQ(StripeOf(At(Point(kViewCorner.x - 5, kViewCorner.y + 10))), -1);
    Leave(view);
    EXPECT_EQ(fApplication->RuntimeObjects()->FirstOfKind4(), nullptr);
}

// The second view replaces the first: at once with transitions off (or a
// type without a transition), through passes on the host clock otherwise.
// Type 1 pushes the new picture in from the left, type 2 from the right,
// type 3 opens it from the centre of the area or, when that is empty, from
// the point. The first pass shows nothing of the new picture; in some pass
// stripe firstNew shows the new picture while lastOld still shows the old.
struct TransitionCase {
    const char* name;
    bool transitions;
    int32_t type;
    Rect area;
    Point point;
    int32_t firstNew;  // -1: no passes at all
    int32_t lastOld;
};

class ViewTransitionTest : public ViewDisplayTest, public testing::WithParamInterface<TransitionCase> {};

TEST_P(ViewTransitionTest, TheNewViewReplacesTheOld)
{
    const TransitionCase& c = GetParam();
    StartTitle();
    fTransitions = c.transitions;
    Kind4Object* const first = Enter("pier-north.pic");
    EXPECT_EQ(Redrawn(), kPier);
    Leave(first);
    fPasses.clear();
    Kind4Object* const second = Enter("lighthouse.pic", c.type, c.area, c.point);
    if (c.firstNew < 0) {
        EXPECT_TRUE(fPasses.empty());
    } else {
        ASSERT_FALSE(fPasses.empty());
        const auto f = static_cast<size_t>(c.firstNew);
        const auto l = static_cast<size_t>(c.lastOld);
        EXPECT_EQ(std::count_if(fPasses.front().begin(), fPasses.front().end(), IsNew), 0);
        EXPECT_EQ(fPasses.front()[l], kPier[l]);
        bool between = false;
        for (const Stripes& pass : fPasses) between = between || (IsNew(pass[f]) && IsOld(pass[l]));
        EXPECT_TRUE(between);
    }
    EXPECT_EQ(Redrawn(), kLighthouse);
    Leave(second);
}

INSTANTIATE_TEST_SUITE_P(
    Views, ViewTransitionTest,
    testing::Values(TransitionCase{"TransitionsOff", false, 1, Rect(), Point(), -1, -1},
                    TransitionCase{"NoTransition", true, 0, Rect(), Point(), -1, -1},
                    TransitionCase{"TypeFourShowsAtOnce", true, 4, Rect(), Point(), -1, -1},
                    TransitionCase{"PushFromTheLeft", true, 1, Rect(), Point(), 0, 3},
                    TransitionCase{"PushFromTheRight", true, 2, Rect(), Point(), 3, 0},
                    TransitionCase{"ZoomFromTheAreasCentre", true, 3, Rect(40, 100, 110, 140), Point(525, 120), 0, 3},
                    TransitionCase{"ZoomFromThePointWithoutArea", true, 3, Rect(), Point(525, 120), 3, 0}),
    [](const testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.name); });

// --- The movie view.

// The view movie's asset marked as a live environment.
const AppFixture::Edits kLiveTide{{"fFlags = 1\n\n[KVAssetRefList chair-assets]", "fFlags = 9\n\n[KVAssetRefList chair-assets]"}};

struct LiveCase {
    const char* name;
    bool live;
    bool preference;
    bool plays;
};

class LiveEnvironmentTest : public ViewDisplayTest, public testing::WithParamInterface<LiveCase> {};

// A live environment with the preference off shows its first frame and does
// not play; with the preference on, or a movie that is none, it plays.
TEST_P(LiveEnvironmentTest, ALiveEnvironmentPlaysOnlyWithThePreference)
{
    const LiveCase& c = GetParam();
    StartTitle(c.live ? kLiveTide : Edits{});
    fLiveEnvironments = c.preference;
    Kind4Object* const view = Enter(kViewMovieName);
    DisplayElement* const movie = Element(view);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->IsPlaying(), c.plays);
    if (!c.plays) {
        EXPECT_EQ(movie->CurrentTime().Count(), 0u);
    }
    Leave(view);
}

INSTANTIATE_TEST_SUITE_P(Views, LiveEnvironmentTest,
                         testing::Values(LiveCase{"LiveWithPreferenceOff", true, false, false},
                                         LiveCase{"LiveWithPreferenceOn", true, true, true},
                                         LiveCase{"NoLiveEnvironment", false, false, true}),
                         [](const testing::TestParamInfo<LiveCase>& info) { return std::string(info.param.name); });

// A play selection of 100 ms or less holds the movie on its first frame; a
// longer one plays. The view is shown again over the same element.
TEST_F(ViewDisplayTest, AShortSelectionIsHeldOnItsFirstFrame)
{
    StartTitle();
    Kind4Object* const view = Enter(kViewMovieName);
    DisplayElement* const movie = Element(view);
    ASSERT_NE(movie, nullptr);
    for (const auto& [length, plays] : {std::pair{100u, false}, std::pair{400u, true}}) {
        const ScaledTime from(Milliseconds(300), 1000);
        ASSERT_TRUE(movie->SetSelection(from, ScaledTime(Milliseconds(300 + length), 1000))) << length;
        Screen().ShowView(*view, 1);
        EXPECT_EQ(movie->IsPlaying(), plays) << length;
        if (!plays) {
            EXPECT_EQ(movie->CurrentTime().ToMilliseconds().Value(), 300u) << length;
        }
        movie->ClearSelection();
    }
    Leave(view);
}

TEST_F(ViewDisplayTest, TheResumeTimePlacesTheMovie)
{
    StartTitle();
    Kind4Object* const view = Enter(kViewMovieName);
    DisplayElement* const movie = Element(view);
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(view->HasResumeTime());
    EXPECT_LT(movie->CurrentTime().ToMilliseconds().Value(), 100u);
    view->SetResumeTime(Milliseconds(600));
    movie->Stop();
    Screen().ShowView(*view, 1);
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_GE(movie->CurrentTime().ToMilliseconds().Value(), 600u);
    Leave(view);
}

// A layout object that only counts.
class LayoutStandIn : public TriggeredObject {
public:
    int32_t GetKind() const override { return kInterfaceLayoutKind; }
};

// Suspending stops the movie; resuming starts it again, unless another
// kind-30 object is live, when it is stepped and stays stopped.
TEST_F(ViewDisplayTest, ResumingStartsTheMovieOnlyWithoutAnotherLayout)
{
    StartTitle();
    Kind4Object* const view = Enter(kViewMovieName);
    DisplayElement* const movie = Element(view);
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(movie->IsPlaying());
    for (const bool layout : {false, true}) {
        auto* const other = layout ? new LayoutStandIn() : nullptr;
        if (other != nullptr) Run([other](EventQueue& queue) { queue.PostAttach(other); });
        EXPECT_EQ(Screen().NoOtherKind30(nullptr), !layout);
        Run([view](EventQueue& queue) { queue.PostPause(1, view); });
        EXPECT_FALSE(movie->IsPlaying()) << layout;
        Run([view](EventQueue& queue) { queue.PostPause(0, view); });
        EXPECT_EQ(movie->IsPlaying(), !layout) << layout;
        if (other != nullptr) Run([other](EventQueue& queue) { queue.PostDetach(other); });
    }
    Leave(view);
}

// The two runners of a switch disable the playing asset, then enable the new
// one; the new one, not hidden, resumes where the movie stood.
TEST_F(ViewDisplayTest, SwitchingTheAssetPostsADisableThenAnEnable)
{
    StartTitle();
    Kind4Object* const view = Enter(kViewMovieName);
    DisplayElement* const movie = Element(view);
    ASSERT_NE(movie, nullptr);
    movie->SetTime(ScaledTime(Milliseconds(250), 1000));
    const int32_t playing = view->MediaObject()->Asset()->fID;
    KVView* const pier = ViewShowing("pier-north.pic");
    ObjectRef<KVAssetRef> next = pier->GetFirstAsset();
    EventQueue queue;
    view->SwitchAsset(next->fID, queue);
    EXPECT_EQ(view->SwitchedAsset(), next.Get());
    EXPECT_TRUE(view->HasResumeTime());
    EXPECT_EQ(view->ResumeTime().Value(), 250u);
    ASSERT_EQ(queue.Count(), 2u);
    // Each runner carries an enable action naming the asset's enable record.
    EnabledTable* const table = CurrentRuntimeContext().fEnabledTable;
    ASSERT_NE(table, nullptr);
    auto recordOf = [table](int32_t assetId) {
        const EnabledEntry* const entry = table->FindEntry(KVAssetRef::kClassId, assetId);
        return entry != nullptr ? entry->RecordId() : -1;
    };
    std::vector<std::tuple<int32_t, bool>> actions;
    for (int32_t i = 0; i < 2; ++i) {
        ScreenEvent* const event = queue.EventAt(i);
        EXPECT_EQ(event->GetKind(), kActivationEvent);
        auto* const runner = dynamic_cast<ActionRunner*>(event->GetTarget());
        ASSERT_NE(runner, nullptr);
        ASSERT_NE(runner->GetAction(), nullptr);
        actions.emplace_back(runner->GetAction()->GetEnableRecordId(), runner->GetAction()->IsEnable());
        delete runner;
    }
    EXPECT_EQ(actions[0], std::make_tuple(recordOf(playing), false));
    EXPECT_EQ(actions[1], std::make_tuple(recordOf(next->fID), true));
    Leave(view);
}

}  // namespace
