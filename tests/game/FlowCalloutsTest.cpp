// The screen effect and game flow callouts built over the program's draws,
// the item kinds, the video text service and the book viewer: random draws
// from an injected seed (bounds either way round, ranges of one number),
// fading the items back in and out, the video text's write-back, and the
// book opened and turned by its callouts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Color.h"
#include "core/RandomGenerator.h"
#include "gadgets/BookViewer.h"
#include "runtime/CalloutServices.h"
#include "runtime/RuntimeKinds.h"
#include "tests/game/CalloutFixture.h"
#include "tests/runtime/RecordingTextEntryServices.h"

namespace KESTRO_UNITY_ID {

using callout_fixtures::CalloutFixture;
using runtime_fixtures::Call;
using runtime_fixtures::FakeObject;
using runtime_fixtures::Trace;

// --- Random draws.

struct DrawCase {
    const char* name;
    const char* callout;
    // One entry makes the callout's single-bound form, two entries the low and high bound of a
    // range, in the order the script gives them.
    std::vector<int32_t> bounds;
    uint32_t seed;
    int32_t before;
    // The expected numbers fit the seed's first step modulo the size of the range, plus the low
    // bound. Seed 0 gives 12345: for 0..9 that is 12345 % 10 = 5, and for 1..9 it is 12345 % 9 + 1
    // = 7. Seed 1 gives the even 1103527590, so -1..0 yields -1.
    int32_t drawn;
};

class DrawTest : public CalloutFixture, public testing::WithParamInterface<DrawCase> {
protected:
    // An injected seed belongs to the whole program and not to the fixture, so the clock is put
    // back for whatever test runs next.
    ~DrawTest() override { ProgramSeeds::UseClock(); }
};

// The seed has to be injected before the dispatch, because the callout draws while it is being
// dispatched.
TEST_P(DrawTest, StoresTheNumberTheInjectedSeedDrawsAndOnlyWhenItDiffers)
{
    const DrawCase& c = GetParam();
    ProgramSeeds::Inject(c.seed);
    ObjectRef<KVVariable> variable = Variable(c.before);
    ObjectRef<KVAction> action = c.bounds.size() == 1 ? Callout(c.callout, {Var(variable), Int(c.bounds[0])})
                                                      : Callout(c.callout, {Var(variable), Int(c.bounds[0]),
                                                                            Int(c.bounds[1])});
    DispatchCallout(action.Get(), &fWorld.fQueue);
    EXPECT_EQ(variable->GetInteger(), c.drawn);
    // A draw equal to the old value must leave the variable unmarked. With bound 0 a variable at 0
    // stays clean, while one at 6 becomes 0 and is marked.
    EXPECT_EQ(variable->Dirty() != 0, c.drawn != c.before);
}

// The seeds' first steps: 0 gives 12345, 1 gives 1103527590.
INSTANTIATE_TEST_SUITE_P(
    Draws, DrawTest,
    testing::Values(DrawCase{"UpToNine", "RandGen", {9}, 0, 0, 5},
                    DrawCase{"UpToZeroKeepsAZeroUnmarked", "RandGen", {0}, 3, 0, 0},
                    DrawCase{"UpToZeroStoresZero", "RandGen", {0}, 3, 6, 0},
                    // High below the low bound 0: the range -1..0, no empty range.
                    DrawCase{"UpToMinusOneDrawsFromMinusOneToZero", "RandGen", {-1}, 1, 5, -1},
                    DrawCase{"UpToMinusOneOtherSeed", "RandGen", {-1}, 0, 5, 0},
                    DrawCase{"RangeOfOneNumber", "RandGenRange", {7, 7}, 1, 0, 7},
                    DrawCase{"ReversedRangeIsSwapped", "RandGenRange", {9, 1}, 0, 0, 7},
                    DrawCase{"RangeInOrder", "RandGenRange", {1, 9}, 0, 0, 7}),
    [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

// Both callouts get the same three operands, and the first is a number that names no variable. The
// variable at 42 is there to show that a failed lookup does not fall back on another one.
TEST_F(CalloutFixture, DrawsIntoAMissingVariableChangeNoOther)
{
    ObjectRef<KVVariable> variable = Variable(42);
    for (const char* name : {"RandGen", "RandGenRange"}) {
        ObjectRef<KVAction> action = Callout(name, {Int(987654), Int(5), Int(9)});
        DispatchCallout(action.Get(), &fWorld.fQueue);
        EXPECT_EQ(variable->GetInteger(), 42) << name;
        EXPECT_EQ(variable->Dirty(), 0) << name;
    }
}

// --- Fading the items back.

// A live object that records the flag its show operation is given.
class ShownRecorder : public FakeObject {
public:
    using FakeObject::FakeObject;
    using FakeObject::SetShown;
    // Turns the flag into a word in the trace, so one comparison checks the direction, the kind,
    // the id and the order of the calls. The colour and the queue are left out of the record.
    void SetShown(bool flag, const Color&, EventQueue&) override { Record(flag ? "shown" : "hidden"); }
};

class FadeBackTest : public CalloutFixture, public testing::WithParamInterface<int32_t> {
protected:
    // Pumps at once, so the object is attached before the callout looks for objects by kind.
    void Live(int32_t kind, int32_t id)
    {
        fWorld.fQueue.PostAttach(new ShownRecorder(fWorld.fTrace, kind, id));
        fWorld.Pump();
    }
};

TEST_P(FadeBackTest, GivesTheVariablesValueToEveryItemKindAndNothingElse)
{
    const int32_t value = GetParam();
    // The objects go live in another order than the trace below expects: the asset player is
    // second here but last there. The order therefore comes from the kinds and not from the order
    // of attaching.
    Live(kInterfaceItemKind, 1);
    Live(kAssetPlayerKind, 2);
    Live(kHintIconKind, 3);
    // The character is the control: it is live like the others but must not appear in the trace.
    Live(kCharacterKind, 4);
    // Drops what attaching may have recorded, so the trace holds the callout's calls alone.
    fWorld.fTrace.clear();
    ObjectRef<KVVariable> flag = Variable(value);
    // There is no pump after the dispatch, so the show operations must be called during the
    // dispatch itself.
    DispatchCallout(Callout("FadeBack", {Var(flag)}).Get(), &fWorld.fQueue);
    const std::string what = value != 0 ? "shown" : "hidden";
    // Interface items come before hint icons and asset players last.
    EXPECT_EQ(fWorld.fTrace, (Trace{Call{what, kInterfaceItemKind, 1}, Call{what, kHintIconKind, 3},
                                    Call{what, kAssetPlayerKind, 2}}));
    EXPECT_EQ(flag->Dirty(), 0);

    fWorld.fTrace.clear();
    // The operand is the plain number 1, not a variable. Had the callout taken the number itself
    // as the flag, the items would be recorded as shown.
    DispatchCallout(Callout("FadeBack", {Int(1)}).Get(), &fWorld.fQueue);
    EXPECT_TRUE(fWorld.fTrace.empty()) << "no variable, no change";
}

INSTANTIATE_TEST_SUITE_P(Flags, FadeBackTest, testing::Values(0, 1));

// --- The text shown with a video.

struct VideoTextCase {
    const char* name;
    // When false, the last operand is a number that names no variable, and the service must then
    // not run at all.
    bool thirdVariable;
    bool service;
    // Either 40, the number the fake service writes, or the starting 10 when the service does not
    // run.
    int32_t firstAfter;
    bool firstMarked;
};

class VideoTextTest : public CalloutFixture, public testing::WithParamInterface<VideoTextCase> {};

TEST_P(VideoTextTest, WritesBackOnlyTheValuesTheServiceChanged)
{
    const VideoTextCase& c = GetParam();
    std::vector<std::string> runs;
    // Starts from the services in force and replaces one function, so the others stay as the
    // fixture left them.
    CalloutServices services = CurrentCalloutServices();
    if (c.service) {
        // The lambda refers to the local list of runs. That list is declared before the scope
        // below and so outlives the installed service.
        services.fRunVideoText = [&runs](int32_t textId, int32_t& first, int32_t& second, bool flag, EventQueue&) {
            runs.push_back(std::to_string(textId) + " " + std::to_string(first) + " " + std::to_string(second) + " " +
                           (flag ? "on" : "off"));
            // Comes after the record is made, so the recorded text shows the incoming 10. The
            // second value is left alone to prove that an unchanged value is not marked.
            first = 40;
        };
    }
    const CalloutServicesScope scope(services);
    ObjectRef<KVVariable> first = Variable(10);
    ObjectRef<KVVariable> second = Variable(20);
    ObjectRef<KVVariable> flag = Variable(1);
    ObjectRef<KVAction> action = Callout(
        "StartVideoText", {Int(5150), Var(first), Var(second), c.thirdVariable ? Var(flag) : Int(987654)});
    DispatchCallout(action.Get(), &fWorld.fQueue);
    // The flag variable holds 1, which reaches the service as "on". Without the service or the
    // third variable the list stays empty.
    EXPECT_EQ(runs, c.service && c.thirdVariable ? std::vector<std::string>{"5150 10 20 on"}
                                                 : std::vector<std::string>{});
    EXPECT_EQ(first->GetInteger(), c.firstAfter);
    EXPECT_EQ(first->Dirty() != 0, c.firstMarked);
    EXPECT_EQ(second->GetInteger(), 20);
    EXPECT_EQ(second->Dirty(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoTextTest,
                         testing::Values(VideoTextCase{"ServiceChangesTheFirst", true, true, 40, true},
                                         VideoTextCase{"NoServiceChangesNothing", true, false, 10, false},
                                         VideoTextCase{"MissingThirdVariableDoesNothing", false, true, 10, false}),
                         [](const testing::TestParamInfo<VideoTextCase>& info) { return std::string(info.param.name); });

// --- The book.

class BookCalloutsTest : public CalloutFixture {
protected:
    BookCalloutsTest() { fServices.fEntriesItem = BookViewer::kPagesItem; }
    // The viewer's state is static, so an open book would carry over into the next test. This body
    // runs while the services' scope is still in place.
    ~BookCalloutsTest() override { BookViewer::Close(); }

    // Declared before the scope that refers to it, so the scope ends before the services are
    // destroyed.
    text_entry_fixtures::RecordingServices fServices;
    TextEntryServicesScope fScope{fServices};
};

TEST_F(BookCalloutsTest, OpensTheBookAndTurnsItBackOnlyWithDirectionOne)
{
    fServices.SetAssets({"p0", "p1", "p2", "p3", "p4"});
    // The book opens at spread 0 with pages p0 and p1. Item 80870 is hidden there and is shown
    // again at spread 2 below.
    DispatchCallout(Callout("BibleInit", {}).Get(), &fWorld.fQueue);
    EXPECT_EQ(fServices.Take(), (text_entry_fixtures::Calls{"hide 80870", "show 80871", "asset 80868 p0",
                                                             "asset 80869 p1"}));
    // Directions 2 and 0 both turn forward, from 0 to 2 and then to 4. Direction 1 alone goes
    // back, from 4 to 2, since a spread covers two pages.
    DispatchCallout(Callout("BibleFlip", {Int(2)}).Get(), &fWorld.fQueue);
    EXPECT_EQ(BookViewer::Spread(), 2);
    DispatchCallout(Callout("BibleFlip", {Int(0)}).Get(), &fWorld.fQueue);
    EXPECT_EQ(BookViewer::Spread(), 4);
    // Discards the calls of the two forward turns, so the last comparison sees the turn back
    // alone.
    fServices.Take();
    DispatchCallout(Callout("BibleFlip", {Int(1)}).Get(), &fWorld.fQueue);
    EXPECT_EQ(BookViewer::Spread(), 2);
    EXPECT_EQ(fServices.Take(),
              (text_entry_fixtures::Calls{"show 80870", "show 80871", "asset 80868 p2", "asset 80869 p3"}));
}

}  // namespace
