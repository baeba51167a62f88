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
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVNav.h"
#include "content/KVNode.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "core/LayoutConstants.h"
#include "core/SoundBalance.h"
#include "core/SoundVolume.h"
#include "media/DisplayElement.h"
#include "objectdb/lists/ObjectRefList.h"
#include "platform/QuickTimeMovies.h"
#include "runtime/ActionRunner.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/CharacterObject.h"
#include "runtime/ClipObject.h"
#include "runtime/ConversationBox.h"
#include "runtime/HintIcon.h"
#include "runtime/HintState.h"
#include "runtime/Kind3Object.h"
#include "runtime/Kind4Object.h"
#include "runtime/PositionalSound.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "screens/LocationObject.h"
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
            return !wait || wait(milliseconds);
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
        return EnterView(ViewShowing(file), transition, area, point);
    }
    Kind4Object* EnterView(KVView* shown, int32_t transition = 0, const Rect& area = Rect(),
                           const Point& point = Point())
    {
        auto* const view = new Kind4Object(shown, nullptr, area, point);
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

// The window is closed as a transition begins: the transition stops after
// its first pass, and the new view stands whole.
TEST_F(ViewDisplayTest, ACloseEndsATransitionAtOnce)
{
    StartTitle();
    Kind4Object* const first = Enter("pier-north.pic");
    Leave(first);
    kestro::host::HostEvent close;
    close.type = kestro::host::HostEventType::Close;
    fHost->Script().Push(close);
    fPasses.clear();
    Kind4Object* const second = Enter("lighthouse.pic", 1);
    EXPECT_EQ(fPasses.size(), 1u);
    EXPECT_EQ(Redrawn(), kLighthouse);
    Leave(second);
}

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

// --- The conversation box after the view resumes.

// The harbour master's topics about the lamp and the tide disabled (the one
// about ships is from the start): no topic is new.
const AppFixture::Edits kNoTopicLeft{
    {"[KVEnabled beacon-movie-enabled]",
     "[KVEnabled lamp-told]\nfTargetId = ask-about-lamp\nfTargetClass = 49\nfEnabled = 0\n\n"
     "[KVEnabled tide-told]\nfTargetId = ask-about-tide\nfTargetClass = 49\nfEnabled = 0\n\n"
     "[KVEnabled beacon-movie-enabled]"}};
// The same, with his first topic (the lamp) not counted in the history: the
// master holds a conversation back.
AppFixture::Edits NoTopicLeftButOneHeldBack()
{
    AppFixture::Edits edits = kNoTopicLeft;
    edits.emplace_back("fCounted = 1\n", "fCounted = 0\n");
    return edits;
}

struct SettleCase {
    const char* name;
    AppFixture::Edits edits;
    bool stays;
};

class ConversationBoxSettleTest : public ViewDisplayTest, public testing::WithParamInterface<SettleCase> {};

// The master's box on the pier steps aside (as for a topic) while a movie
// holds the view back. When the view resumes, the box comes back while
// something is left to say, and is closed otherwise.
TEST_P(ConversationBoxSettleTest, AResumedViewClosesTheBoxOrShowsItAgain)
{
    const SettleCase& c = GetParam();
    StartTitle(c.edits);
    Kind4Object* const view = Enter("pier-north.pic");
    RuntimeObjectTable& table = *fApplication->RuntimeObjects();
    auto* const master = dynamic_cast<CharacterObject*>(table.FirstOfKind(kCharacterKind));
    ASSERT_NE(master, nullptr);
    ObjectRef<KVConversationList> topics = master->CharView()->FindConversationList();
    ASSERT_FALSE(topics.IsNull());
    auto* const box = new ConversationBox(topics.Get(), Rect(master->CharView()->Bounds().Bounds()));
    Run([box](EventQueue& queue) { queue.PostAttach(box); });
    ASSERT_EQ(table.FirstOfKind(kConversationBoxKind), box);
    EXPECT_NE(box->GetState(), 0);

    Run([box, view](EventQueue& queue) {
        queue.PostShowState(0, box);
        queue.PostPause(1, view);
    });
    EXPECT_EQ(box->GetState(), 0);
    Run([view](EventQueue& queue) { queue.PostPause(0, view); });
    if (c.stays) {
        ASSERT_EQ(table.FirstOfKind(kConversationBoxKind), box);
        EXPECT_NE(box->GetState(), 0) << "shown again";
    } else {
        EXPECT_EQ(table.FirstOfKind(kConversationBoxKind), nullptr) << "closed";
    }
    Leave(view);
}

INSTANTIATE_TEST_SUITE_P(
    Views, ConversationBoxSettleTest,
    testing::Values(SettleCase{"ANewTopicBringsItBack", {}, true},
                    SettleCase{"NothingLeftClosesIt", kNoTopicLeft, false},
                    SettleCase{"AConversationHeldBackBringsItBack", NoTopicLeftButOneHeldBack(), true}),
    [](const testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.name); });

// --- The view over the hint icon.

// The hint icon drawn with the key's picture, which the title writes beside
// it (the icons' own pictures are resources it leaves out).
const AppFixture::Edits kPicturedHintIcon{
    {"fNameId = hint-icon-name\nfFirstAssetListId = icon-art", "fNameId = hint-icon-name\nfFirstAssetListId = key-icon-art"}};
// The same, and the lighthouse's view showing the lamp's glow first: a box
// 600 by 400.
AppFixture::Edits TallLighthouse()
{
    AppFixture::Edits edits = kPicturedHintIcon;
    edits.emplace_back("fItems = lighthouse-picture, lamp-glow, caption, arrow-cursor",
                       "fItems = lamp-glow, lighthouse-picture, caption, arrow-cursor");
    edits.emplace_back(R"(fDescriptor = "\x03255\x03200\x010\x03300\x0240\x03340\x0280")",
                       R"(fDescriptor = "\x03255\x03200\x010\x010\x010\x03600\x03400")");
    return edits;
}

struct CoverCase {
    const char* name;
    AppFixture::Edits edits;
    int32_t viewHeight;
    bool hintTakesThePointer;
};

class HintCoverTest : public ViewDisplayTest, public testing::WithParamInterface<CoverCase> {};

// A point on the hint icon reaches it, unless the view shown is 400 high:
// such a view covers the icon.
TEST_P(HintCoverTest, OnlyAViewFourHundredHighCoversTheHintIcon)
{
    const CoverCase& c = GetParam();
    fPreferences.hints = true;
    StartTitle(c.edits);
    KVView* const pier = ViewShowing("pier-north.pic");
    ASSERT_NE(pier, nullptr);
    ObjectRef<KVNav_List> links = pier->GetNavList();
    ASSERT_FALSE(links.IsNull());
    ObjectRef<KVView> lighthouse;
    {
        ObjectRefListBase& items = links->Items();
        RefListCursorScope walk(&items);
        items.ToFirstObject();
        if (auto* const link = dynamic_cast<KVNav*>(items.CurrentObject())) lighthouse = link->GetDestView();
    }
    ASSERT_FALSE(lighthouse.IsNull());
    Kind4Object* const view = EnterView(lighthouse.Get());
    const std::optional<Rect> covered = view->HitArea();
    ASSERT_TRUE(covered.has_value());
    EXPECT_EQ(covered->bottom - covered->top, c.viewHeight);
    Run([](EventQueue& queue) { UpdateHintIcon(queue); });
    HintIcon* const icon = LiveHintIcon();
    ASSERT_NE(icon, nullptr);
    const std::optional<Rect> area = icon->HitArea();
    ASSERT_TRUE(area.has_value() && !area->IsEmpty());
    ASSERT_LT(area->top, kLayoutBand.top) << "the icon stands above the view band";
    RuntimeObject* const hit = fApplication->RuntimeObjects()->HitTest(area->Center(), kMouseDownEvent);
    EXPECT_EQ(hit == icon, c.hintTakesThePointer);
    Run([icon](EventQueue& queue) {
        queue.PostShowState(0, icon);
        queue.PostDetach(icon);
    });
    Leave(view);
}

INSTANTIATE_TEST_SUITE_P(Views, HintCoverTest,
                         testing::Values(CoverCase{"AViewOfTheBand", kPicturedHintIcon, kViewPictureHeight, true},
                                         CoverCase{"AViewFourHundredHigh", TallLighthouse(), 400, false}),
                         [](const testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

// --- Positional sound.

// The hot spot of the view's first navigation link; 0 without one.
int32_t FirstLinkHotspot(KVView* view)
{
    ObjectRef<KVNav_List> links = view != nullptr ? view->GetNavList() : ObjectRef<KVNav_List>();
    if (links.IsNull()) return 0;
    ObjectRefListBase& items = links->Items();
    RefListCursorScope walk(&items);
    items.ToFirstObject();
    const auto* const link = dynamic_cast<KVNav*>(items.CurrentObject());
    return link != nullptr ? static_cast<int32_t>(link->GetHotSpotId()) : 0;
}

// The standard navigation hot spots a test names, given back at its end.
class NavigationHotspotScope {
public:
    NavigationHotspotScope()
    {
        for (int32_t i = 0; i < 8; ++i) fSaved[static_cast<size_t>(i)] = ScreenManager::NavigationHotspotId(i);
    }
    ~NavigationHotspotScope()
    {
        for (int32_t i = 0; i < 8; ++i) ScreenManager::SetNavigationHotspotId(i, fSaved[static_cast<size_t>(i)]);
        PositionalFacing() = Point();
    }
    NavigationHotspotScope(const NavigationHotspotScope&) = delete;
    NavigationHotspotScope& operator=(const NavigationHotspotScope&) = delete;

private:
    std::array<int32_t, 8> fSaved{};
};

// The host's mixer hears the movies' sound while a test runs, as the
// program's entry has it.
class MovieAudioScope {
public:
    explicit MovieAudioScope(kestro::host::AudioMixer& mixer) : fPrevious(UseMovieAudio(&mixer)) {}
    ~MovieAudioScope() { UseMovieAudio(fPrevious); }
    MovieAudioScope(const MovieAudioScope&) = delete;
    MovieAudioScope& operator=(const MovieAudioScope&) = delete;

private:
    kestro::host::AudioMixer* fPrevious;
};

// The listener sits at the office chair (100, 380) and a looping sound plays
// 10 units east of it: volume 65 wherever the listener faces. The chair's
// view has the pier's end (320, 200) straight ahead; the pier's view has it
// on the left (through the lighthouse, whose way back leads ahead to it).
// Each view shown hears the sound again: turning moves it across the facing
// (balance 43 then 56 to the left, scaled by 0.85), and a listener standing
// at the pier's end, 276 units away, hears it at 5.
TEST_F(ViewDisplayTest, APositionedSoundIsHeardAgainFromEachViewShown)
{
    StartTitle();
    const MovieAudioScope audio(fHost->GetAudio());
    Preferences& preferences = *fApplication->Settings();
    preferences.SetThreeDSound(true);
    for (auto set : {&Preferences::SetEffectVolume, &Preferences::SetMusicVolume, &Preferences::SetDialogVolume}) {
        (preferences.*set)(SoundVolume(SoundVolume::kMax));
    }
    KVView* const chair = ViewShowing(kViewMovieName);
    KVView* const pier = ViewShowing("pier-north.pic");
    ASSERT_TRUE(chair != nullptr && pier != nullptr);
    // The pier's and the office's places are known to their views.
    std::vector<RuntimeObject*> places;
    ObjectSelection locations = SelectClass(KVLocaton::kClassId, fApplication->Database());
    while (CNeoPersist* const found = locations.NextObject()) {
        ObjectRef<KVLocaton> location(static_cast<KVLocaton*>(found), kAdoptRef);
        places.push_back(new LocationObject(location.Get()));
    }
    Run([&places](EventQueue& queue) {
        for (RuntimeObject* const place : places) queue.PostAttach(place);
    });
    const NavigationHotspotScope hotspots;
    ScreenManager::SetNavigationHotspotId(2, FirstLinkHotspot(chair));
    ScreenManager::SetNavigationHotspotId(0, FirstLinkHotspot(pier));
    ASSERT_TRUE(chair->GetViewPoint() != nullptr && pier->GetViewPoint() != nullptr);
    ObjectRef<KVAssetRef> sound = FindContent<KVAssetRef>(94320);
    ASSERT_FALSE(sound.IsNull());

    Kind4Object* const west = Enter(kViewMovieName);
    auto* const listener = new Kind3Object(chair->GetViewPoint());
    auto* const player = new AssetPlayerObject(nullptr, sound.Get(), 1, 0, Point(110, 380));
    Run([listener, player](EventQueue& queue) {
        queue.PostAttach(listener);
        queue.PostAttach(player);
    });
    const auto& channels = fHost->TestAudio().Channels();
    ASSERT_EQ(channels.size(), 1u) << "the sound plays";
    const kestro::host::AudioChannel& heard = *channels.front();
    const int32_t near = SoundVolume(65).ToQuickTimeVolume();
    EXPECT_EQ(heard.Volume(), near);
    EXPECT_EQ(heard.Balance(), SoundBalance(-36).ToQuickTimeBalance());

    Leave(west);
    Kind4Object* const north = Enter("pier-north.pic");
    EXPECT_EQ(heard.Volume(), near);
    EXPECT_EQ(heard.Balance(), SoundBalance(-47).ToQuickTimeBalance()) << "turned";

    Leave(north);
    Run([listener](EventQueue& queue) { queue.PostDetach(listener); });
    auto* const standing = new Kind3Object(pier->GetViewPoint());
    Run([standing](EventQueue& queue) { queue.PostAttach(standing); });
    Kind4Object* const lighthouse = Enter("lighthouse.pic");
    EXPECT_EQ(heard.Volume(), SoundVolume(5).ToQuickTimeVolume()) << "moved away";
    EXPECT_EQ(heard.Balance(), SoundBalance(-47).ToQuickTimeBalance()) << "too faint to move";

    Leave(lighthouse);
    Run([player, standing, &places](EventQueue& queue) {
        queue.PostDetachAndHide(player);
        queue.PostDetach(standing);
        for (RuntimeObject* const place : places) queue.PostDetach(place);
    });
}

}  // namespace
