// Rectangle objects: the plain rectangle that the hit test never takes, the
// current-inventory value that every rectangle's deactivation puts back, and
// the restart of a panel's media.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/KVVariable.h"
#include "core/ObjectRef.h"
#include "media/DisplayElement.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RectangleObject.h"
#include "screens/ScreenEvent.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

const Rect kWholeScreen(0, 0, 640, 480);

// A panel that the hit test takes in its screen-panel step.
class TakenRectangle : public RectangleObject {
public:
    int32_t HitMode() const override { return 1; }
};

// Over the whole screen, a plain rectangle is passed over where a panel of
// mode 1 with the same bounds is found, at every kind of pointer event.
TEST(RectangleObjectTest, APlainRectangleIsNeverFoundByTheHitTest)
{
    for (const bool plain : {true, false}) {
        for (const int32_t eventKind : {kMouseDownEvent, kMouseMoveEvent}) {
            RuntimeWorld world;
            RectangleObject* const rectangle =
                plain ? static_cast<RectangleObject*>(new PlainRectangleObject()) : new TakenRectangle();
            rectangle->SetBounds(kWholeScreen);
            world.fQueue.PostAttach(rectangle);
            world.Pump();
            EXPECT_EQ(rectangle->GetKind(), kRectangleKind);
            EXPECT_EQ(rectangle->HitArea(), kWholeScreen);
            EXPECT_EQ(world.fTable.HitTest(Point(320, 200), eventKind), plain ? nullptr : rectangle)
                << plain << " " << eventKind;
        }
    }
}

struct DeactivationCase {
    const char* name;
    bool registered;
    // The variable's value after the rectangle's deactivation.
    int32_t after;
};

class RectangleDeactivationTest : public testing::TestWithParam<DeactivationCase> {
protected:
    ~RectangleDeactivationTest() override { RegisterCurrentInventoryVariable(nullptr); }
};

// The variable held 7 when it was registered and 3 since: a rectangle's
// deactivation puts the 7 back; without a registered variable nothing
// changes.
TEST_P(RectangleDeactivationTest, TheCachedCurrentInventoryValueIsPutBack)
{
    const DeactivationCase& c = GetParam();
    ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
    variable->SetInteger(7);
    if (c.registered) RegisterCurrentInventoryVariable(variable.Get());
    variable->SetInteger(3);
    RuntimeWorld world;
    auto* const rectangle = new PlainRectangleObject();
    world.fQueue.PostAttach(rectangle);
    world.Pump();
    DeactivationEvent deactivation(rectangle);
    rectangle->OnDeactivate(deactivation, world.fQueue);
    EXPECT_EQ(variable->GetInteger(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, RectangleDeactivationTest,
                         testing::Values(DeactivationCase{"Registered", true, 7},
                                         DeactivationCase{"NoneRegistered", false, 3}),
                         [](const testing::TestParamInfo<DeactivationCase>& info) {
                             return std::string(info.param.name);
                         });

// An element that records what is asked of it and is done after a number
// of turns.
class RecordingMedia : public DisplayElement {
public:
    explicit RecordingMedia(int turnsToEnd) : fTurnsToEnd(turnsToEnd) {}
    bool Open(const String&) override { return true; }
    void Close() override {}
    bool IsOpen() override { return true; }
    int32_t UpdateKind() override { return 0; }
    int32_t MemoryKB() override { return 0; }
    void Play(int32_t returnAtOnce) override { fCalls.push_back("play " + std::to_string(returnAtOnce)); }
    void Stop() override { fCalls.push_back("stop"); }
    void GoToStart() override { fCalls.push_back("rewind"); }
    void Task(Milliseconds now) override
    {
        fCalls.push_back("turn " + std::to_string(now.Value()));
        --fTurnsToEnd;
    }
    bool IsDone() override { return fTurnsToEnd <= 0; }
    bool IsPlaying() override { return fTurnsToEnd > 0; }

    std::vector<std::string> fCalls;
    int fTurnsToEnd;
};

// A panel whose media is the element given.
class MediaPanel : public RectangleObject {
public:
    explicit MediaPanel(DisplayElement* media) : fMedia(media) {}
    int32_t HitMode() const override { return 7; }
    DisplayElement* MediaElement() const override { return fMedia; }

private:
    DisplayElement* fMedia;
};

struct PanelMediaCase {
    const char* name;
    int32_t noWait;
    std::vector<std::string> calls;
};

class StopPanelMediaTest : public testing::TestWithParam<PanelMediaCase> {};

// The media is stopped, rewound and played again; waiting, it is given a
// turn, and with no screen to wait on (nothing moves the clock) no more.
TEST_P(StopPanelMediaTest, RestartsTheMediaAndWaitsForItsEndWhenAsked)
{
    const PanelMediaCase& c = GetParam();
    RecordingMedia media(3);
    MediaPanel panel(&media);
    StopPanelMedia(&panel, c.noWait);
    EXPECT_EQ(media.fCalls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, StopPanelMediaTest,
    testing::Values(PanelMediaCase{"NoWait", 1, {"stop", "rewind", "play 1"}},
                    PanelMediaCase{"Wait", 0, {"stop", "rewind", "play 1", "turn 0"}}),
    [](const testing::TestParamInfo<PanelMediaCase>& info) { return std::string(info.param.name); });

}  // namespace
