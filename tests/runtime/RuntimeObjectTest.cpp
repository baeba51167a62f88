// The runtime object family: the lives objects lead through activation,
// showing, deactivation and hiding, and the script events that triggered
// objects fire.

#include "runtime/RuntimeObject.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "content/KVGameState.h"
#include "runtime/GameStateHolder.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// One step of a life: post an event for the object and deliver everything
// that follows, or deliver the event alone and leave what it posts queued.
enum Step { kAttach, kDetach, kShow, kHide, kAttachAlone, kDetachAlone };

// One row: the steps applied in order to a single object, and the state expected after the last of
// them.
struct LifeCase {
    const char* fName;
    std::vector<Step> fSteps;
    bool fLive;        // still in the table afterwards
    bool fShown;       // and shown (when live)
    int32_t fVoided;   // queued events voided by its release
};

class LifecycleTest : public ::testing::TestWithParam<LifeCase> {};

TEST_P(LifecycleTest, EndsAsTheTableSays)
{
    RuntimeWorld world;
    // Make leaves the object outside the table and the queue, so the steps alone decide its life,
    // even when a show comes before the activation.
    FakeObject* const object = world.Make(kNavKind, 5);
    for (const Step step : GetParam().fSteps) {
        switch (step) {
        case kAttach:
            world.fQueue.PostAttach(object);
            break;
        case kDetach:
            world.fQueue.PostDetach(object);
            break;
        case kShow:
            world.fQueue.PostShow(object);
            break;
        case kHide:
            world.fQueue.PostHide(object);
            break;
        case kAttachAlone:
        case kDetachAlone: {
            // The event is dispatched directly rather than queued, so it has to be deleted here.
            // The cast gives both branches of the conditional a common pointer type.
            ScreenEvent* const event = step == kAttachAlone ? static_cast<ScreenEvent*>(new ActivationEvent(object))
                                                            : new DeactivationEvent(object);
            world.fDispatcher.DispatchEvent(*event, world.fTable, world.fQueue);
            delete event;
            // This continues the loop over the steps and so skips the pump below, which leaves
            // whatever the dispatch posted in the queue for the next step to meet.
            continue;
        }
        }
        world.Pump();
    }
    // The object may be gone by now, so its end is read from the trace, which belongs to the world
    // and outlives it.
    const bool destroyed = !world.fTrace.empty() && world.fTrace.back().fWhat == "destroyed";
    EXPECT_EQ(world.fTable.Contains(object), GetParam().fLive);
    EXPECT_EQ(destroyed, !GetParam().fLive);
    // The object may be asked for its state only while it lives; after its release the pointer is
    // dangling.
    if (GetParam().fLive) {
        EXPECT_EQ(object->IsShown(), GetParam().fShown);
    }
    // A voided event stays in the queue marked as handled, so it is counted by that mark rather
    // than by its absence.
    int32_t voided = 0;
    for (uint32_t index = 0; index < world.fQueue.Count(); ++index) {
        voided += world.fQueue.EventAt(static_cast<int32_t>(index))->IsHandled() ? 1 : 0;
    }
    EXPECT_EQ(voided, GetParam().fVoided);
    // Events left behind may still name the destroyed object, so they are dropped without being
    // delivered.
    if (!GetParam().fLive) world.fQueue.DeleteAll();
}

// Activation and showing each keep an object alive, and it ends when neither is left. After show,
// attach and detach it is still shown and lives; after attach and hide it is still activated and
// lives unshown. In the last row the show queued by the activation is still waiting when the
// deactivation ends the object, so that one event is voided.
INSTANTIATE_TEST_SUITE_P(
    Lives, LifecycleTest,
    ::testing::Values(LifeCase{"ActivatedThenDeactivated", {kAttach, kDetach}, false, false, 0},
                      LifeCase{"ShownBeforeActivationStaysShown", {kShow, kAttach, kDetach}, true, true, 0},
                      LifeCase{"ShownThenHidden", {kShow, kHide}, false, false, 0},
                      LifeCase{"HiddenWhileActivated", {kAttach, kHide}, true, false, 0},
                      LifeCase{"HiddenThenDeactivated", {kAttach, kHide, kDetach}, false, false, 0},
                      LifeCase{"DeactivatedBeforeItsShow", {kAttachAlone, kDetachAlone}, false, false, 1}),
    [](const auto& info) { return std::string(info.param.fName); });

TEST(TriggeredObjectTest, ATimerFiresOnlyOnTheObjectsThatListenToIt)
{
    RuntimeWorld world;
    FakeObject* const listening = world.Live(kTitleKind, 1);
    FakeObject* const deaf = world.Live(kNodeKind, 2);
    listening->TimerIds().AddTail(3);
    listening->TimerIds().AddTail(5);
    deaf->TimerIds().AddTail(4);
    listening->fRecordScripts = true;
    deaf->fRecordScripts = true;
    // Dropping what activation recorded leaves the trace with the timer scripts alone, which
    // allows an exact comparison.
    world.fTrace.clear();

    // Timers 5 and 3 are in the first object's list and each fires script 7 on it. Timer 6 is in
    // neither list, and timer 4, the one the second object listens to, is not posted, so two
    // entries are expected.
    for (const int32_t id : {5, 6, 3}) world.fQueue.Post(new TimerEvent(id));
    world.Pump();

    EXPECT_EQ(world.fTrace, (Trace{{"script 7", kTitleKind, 1}, {"script 7", kTitleKind, 1}}));
}

TEST(TriggeredObjectTest, TheGameStatesModeDecidesWhichActivationsFireWhileAGameIsPutBack)
{
    // One activation: the holder's state, whether a restore is under way, the kind activated, and
    // whether its script should run.
    struct Case {
        std::optional<int32_t> fMode;  // none: the holder holds no state
        bool fRestoring;               // the restore's marker in hand
        int32_t fKind;
        bool fFires;
    };
    // During a restore, mode 0 lets an interface item fire, while mode 2 holds the item back but
    // lets nav, view and explorable area objects fire. Nav objects stay silent in modes 1 and 3
    // and when the holder has no state.
    const Case cases[] = {
        {0, true, kInterfaceItemKind, true},  {2, true, kInterfaceItemKind, false}, {2, true, kNavKind, true},
        {2, true, kViewKind, true},           {2, true, kExplorableAreaKind, true}, {1, true, kNavKind, false},
        {3, true, kNavKind, false},           {std::nullopt, true, kNavKind, false},
        // Before any game (the main menu's screens) nothing is put back: the
        // load screen's items set it up when they are activated.
        {std::nullopt, false, kInterfaceItemKind, true},
        // In play, after a capture left the live place's source, activations fire.
        {1, false, kInterfaceItemKind, true}, {2, false, kInterfaceItemKind, true},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps scripts of earlier cases out of the trace that is
        // searched.
        RuntimeWorld world;
        GameStateHolder holder;
        if (c.fMode) {
            ObjectRef<KVGameState> state(new KVGameState(), kAdoptRef);
            state->SetActivationMode(*c.fMode);
            holder.SetDefinition(state.Get(), 0);
        }
        // The marker a resumed start puts in hand; only compared with null.
        if (c.fRestoring) holder.SetObjectInHand(reinterpret_cast<RuntimeObject*>(1));  // NOLINT: a marker value
        world.fContext.fGameStateHolder = &holder;
        // Make is used instead of Live because recording has to be switched on before the
        // activation is delivered; the script under test runs during that pump.
        FakeObject* const object = world.Make(c.fKind, 9);
        object->fRecordScripts = true;
        world.fQueue.PostAttach(object);
        world.Pump();
        // Script 8 is the one an activation fires. It is searched for rather than expected in a
        // fixed place, since the trace also holds entries such as the registration.
        const bool fired = std::find(world.fTrace.begin(), world.fTrace.end(), Call{"script 8", c.fKind, 9})
                           != world.fTrace.end();
        EXPECT_EQ(fired, c.fFires) << "mode " << c.fMode.value_or(-1) << " restoring " << c.fRestoring << " kind "
                                   << c.fKind;
    }
    // Without a holder every activation fires.
    RuntimeWorld world;
    FakeObject* const object = world.Make(kInterfaceItemKind, 9);
    object->fRecordScripts = true;
    world.fQueue.PostAttach(object);
    world.Pump();
    EXPECT_NE(std::find(world.fTrace.begin(), world.fTrace.end(), Call{"script 8", kInterfaceItemKind, 9}),
              world.fTrace.end());
}

TEST(TriggeredObjectTest, APendingGameRequestSilencesDeactivations)
{
    for (const bool pending : {false, true}) {
        RuntimeWorld world;
        GameRequest request(GameRequest::kMainMenu, SafeString(""));
        // The global points at a local request, so it is set back to null before the request goes
        // out of scope at the end of the pass.
        gPendingFlowRequest = pending ? &request : nullptr;
        FakeObject* const object = world.Live(kNavKind, 4);
        // Recording starts after Live, so the activation's script is not traced and what follows
        // comes from the deactivation.
        object->fRecordScripts = true;
        world.fQueue.PostDetach(object);
        world.Pump();
        gPendingFlowRequest = nullptr;
        // The detach has destroyed the object by now, so the check for script 9 goes by kind and
        // id in the trace.
        const bool fired = std::find(world.fTrace.begin(), world.fTrace.end(), Call{"script 9", kNavKind, 4})
                           != world.fTrace.end();
        EXPECT_EQ(fired, !pending);
    }
}

TEST(RuntimeObjectTest, ADragPassesOnAsAMoveUnlessAnItemIsCarried)
{
    for (const bool carrying : {false, true}) {
        RuntimeWorld world;
        // A bare object is needed to reach the inherited OnDrag, because FakeObject overrides it
        // with one that merely records the call.
        class Plain : public RuntimeObject {
        public:
            int32_t GetKind() const override { return kTextObjectKind; }
        };
        auto* const object = new Plain();
        world.fQueue.PostAttach(object);
        // The carried item is a live object of its own in the same world; its presence is the one
        // difference between the two passes.
        if (carrying) world.fQueue.PostAttach(new CarriedItem(nullptr, Point()));
        world.Pump();

        // OnDrag is called directly, so anything in the queue afterwards was posted by it. The
        // first point is the current position, the second the previous one.
        DragEvent drag(Point(30, 40), Point(10, 20));
        object->OnDrag(drag, world.fQueue);

        if (carrying) {
            EXPECT_TRUE(world.fQueue.IsEmpty());
        } else {
            // This has to be an ASSERT, because the lines below read event 0 and cast it to a
            // mouse move. The move keeps both points of the drag and carries no target, although
            // it came from a particular object.
            ASSERT_EQ(world.QueuedKinds(), (std::vector<int32_t>{kMouseMoveEvent}));
            const auto* const move = static_cast<const MouseMoveEvent*>(world.fQueue.EventAt(0));
            EXPECT_EQ(move->GetPoint(), Point(30, 40));
            EXPECT_EQ(move->PreviousPoint(), Point(10, 20));
            EXPECT_EQ(move->GetTarget(), nullptr);
        }
    }
}

// An object that stacks at a given layer key.
class KeyedObject : public RuntimeObject {
public:
    explicit KeyedObject(uint32_t key) : fKey(key) {}
    // Both objects of a comparison have the same kind, so the kind cannot be what orders them.
    int32_t GetKind() const override { return kInterfaceItemKind; }
    uint32_t LayerKey() const override { return fKey; }

private:
    uint32_t fKey;
};

// Holds the answer for both directions, since one direction alone could not tell equal keys from
// smaller ones.
struct OrderCase {
    const char* fName;
    uint32_t fFirst;
    uint32_t fSecond;
    bool fFirstGreater;
    bool fSecondGreater;
};

class OrderGreaterTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderGreaterTest, ComparesLayerKeysUnsignedBothWays)
{
    // These objects live on the stack and are not posted or registered; the comparison needs
    // nothing but the two objects.
    const KeyedObject first(GetParam().fFirst);
    const KeyedObject second(GetParam().fSecond);
    EXPECT_EQ(RuntimeObject::OrderGreater(first, second), GetParam().fFirstGreater);
    EXPECT_EQ(RuntimeObject::OrderGreater(second, first), GetParam().fSecondGreater);
}

// Equal keys are greater in neither direction, as a strict order requires. The last two rows would
// turn round under a signed comparison: 0x80000000 would be the lowest value and 0xFFFFFFFF would
// be -1, below zero.
INSTANTIATE_TEST_SUITE_P(Keys, OrderGreaterTest,
                         ::testing::Values(OrderCase{"Equal", 0x80010u, 0x80010u, false, false},
                                           OrderCase{"Greater", 0x80800u, 0x80010u, true, false},
                                           OrderCase{"TopBitIsLargest", 0x80000000u, 0x7FFFFFFFu, true, false},
                                           OrderCase{"ZeroIsSmallest", 0u, 0xFFFFFFFFu, false, true}),
                         [](const auto& info) { return std::string(info.param.fName); });

}  // namespace
