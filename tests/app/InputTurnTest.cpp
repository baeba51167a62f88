// The input turn: which queued events it delivers, which it leaves queued and
// which it deletes unread, on the application's own table and queue.

#include <gtest/gtest.h>

#include "tests/app/AppFixture.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// Each test posts events to the run queue by hand, runs a turn with ProcessEventQueue and compares
// fTrace, where the FakeObjects record what reached them. An event that was not delivered shows up
// only as a missing trace entry, so the tests also check whether it is still in the queue or gone.
class InputTurnTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        std::filesystem::create_directories(Installed());
        Start();
        ASSERT_TRUE(fApplication->CreateManagers());
    }
    void TearDown() override
    {
        // The objects write into fTrace, a member that outlives TearDown, so what they record
        // while being destroyed still has somewhere to go.
        DestroyLiveObjects();
        AppFixture::TearDown();
    }

    EventQueue& Queue() { return *fApplication->RunQueue(); }

    Trace fTrace;
};

TEST_F(InputTurnTest, HeldEventsStayWhileTheEventsBehindThemAreDelivered)
{
    FakeObject* const held = new FakeObject(fTrace, kNavKind, 1);
    FakeObject* const free = new FakeObject(fTrace, kViewKind, 2);
    Queue().PostAttach(held);
    Queue().PostAttach(free);
    fApplication->ProcessEventQueue();
    // Drops the entries made by the activations, so that the comparison below sees commands alone.
    fTrace.clear();

    // The hold names an event kind together with an object kind. Command 4 for the nav object
    // therefore waits, while command 5, posted after it for a view object, passes.
    fApplication->Holds().BlockEvent(kCommandEvent, kNavKind);
    Queue().PostShowState(4, held);
    Queue().PostShowState(5, free);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(fTrace, (Trace{{"command 5", kViewKind, 2}}));
    ASSERT_EQ(Queue().Count(), 1u);

    fApplication->Holds().UnblockEvent(kCommandEvent, kNavKind);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(fTrace.back(), (Call{"command 4", kNavKind, 1}));
    EXPECT_TRUE(Queue().IsEmpty());
}

TEST_F(InputTurnTest, SuppressedInputAndEventsForGoneObjectsAreDeletedUnread)
{
    FakeObject* const object = new FakeObject(fTrace, kExplorableAreaKind, 3);
    object->fArea = Rect(0, 0, 640, 480);
    fApplication->QueueInput(new MouseDownEvent(nullptr, Point(100, 100)));
    fApplication->Holds().SuppressInputEvents(1);
    // Not yet live: the activation still reaches it.
    Queue().PostAttach(object);
    // Moves the press into the run queue, so that the turn below has to dispose of it.
    fApplication->FlushPendingInput();
    fApplication->ProcessEventQueue();
    EXPECT_EQ(fTrace, (Trace{{"registered", kExplorableAreaKind, 3}}));
    EXPECT_TRUE(Queue().IsEmpty());

    fApplication->Holds().SuppressInputEvents(0);
    // The detach stands ahead of the command, so the object is already destroyed when command 1
    // comes up.
    Queue().PostDetach(object);
    Queue().PostShowState(1, object);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(fTrace.back(), (Call{"destroyed", kExplorableAreaKind, 3}));
    // Searches the whole trace, because a command delivered before the destruction would not be
    // its last entry.
    for (const Call& call : fTrace) EXPECT_NE(call.fWhat, "command 1");
    EXPECT_TRUE(Queue().IsEmpty());
}

TEST_F(InputTurnTest, AShowPostedBeforeItsObjectIsLiveMakesItLiveAndShown)
{
    FakeObject* const object = new FakeObject(fTrace, kNavKind, 6);
    Queue().PostShow(object);
    fApplication->ProcessEventQueue();
    const bool live = fApplication->RuntimeObjects()->Contains(object);
    EXPECT_TRUE(live);
    EXPECT_EQ(fTrace, (Trace{{"registered", kNavKind, 6}}));
    // An object that never became live is not in the table, so the test has to destroy it itself.
    if (live) {
        EXPECT_TRUE(object->IsShown());
    } else {
        object->Destroy();
    }
    EXPECT_TRUE(Queue().IsEmpty());
}

// While the game is being left, a sound's commands go unread; the commands of
// the other objects are still delivered.
TEST_F(InputTurnTest, APlayersCommandIsDeletedUnreadWhileAGameRequestIsPending)
{
    FakeObject* const player = new FakeObject(fTrace, kAssetPlayerKind, 7);
    FakeObject* const nav = new FakeObject(fTrace, kNavKind, 8);
    Queue().PostAttach(player);
    Queue().PostAttach(nav);
    fApplication->ProcessEventQueue();
    fTrace.clear();

    // Set only after the activations were delivered, so that the request can affect nothing but
    // the two commands.
    gPendingFlowRequest = new GameRequest(GameRequest::kMainMenu, SafeString());
    Queue().PostShowState(3, player);
    Queue().PostShowState(4, nav);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(fTrace, (Trace{{"command 4", kNavKind, 8}}));
    EXPECT_TRUE(Queue().IsEmpty()) << "the player's command is not left for later";

    // The request is a global that would carry over into the next test. The checks above are
    // EXPECTs, so this line is reached even when they fail.
    delete gPendingFlowRequest;
    gPendingFlowRequest = nullptr;
}

}  // namespace
