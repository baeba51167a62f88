// The idea icon: picked up with a click, carried across the screen and
// dropped on the character of the conversation box, which takes it only when
// it was not dragged and knows the idea; otherwise the box comes back.

#include "runtime/IdeaIconObject.h"

#include <string>

#include <gtest/gtest.h>

#include "runtime/GadgetServices.h"
#include "screens/ScreenManager.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// Character services that answer one character and record what is asked.
class CharacterRecorder : public GadgetServices {
public:
    explicit CharacterRecorder(Trace& trace) : fTrace(trace) {}
    RuntimeObject* FindCharacterOfBox(RuntimeObject&) override { return fCharacter; }
    bool AcceptsIcon(RuntimeObject&, RuntimeObject& icon) override
    {
        fTrace.push_back({"accepts?", icon.GetKind(), 0});
        return fAccepts;
    }
    void GiveIdeaIcon(RuntimeObject&, RuntimeObject& icon, EventQueue&) override
    {
        fTrace.push_back({"given", icon.GetKind(), 0});
    }

    Trace& fTrace;
    RuntimeObject* fCharacter = nullptr;
    bool fAccepts = false;
};

// A conversation box that keeps the state word its command events give, as
// the screen manager does for the real box: on screen while it is nonzero.
class BoxFake final : public FakeObject {
public:
    using FakeObject::FakeObject;
    void OnCommand(ScreenEvent& event, EventQueue& queue) override
    {
        FakeObject::OnCommand(event, queue);
        SetState(event.Value());
    }
};

// A live idea icon in the idea strip, a conversation box and its character.
class IdeaIconTest : public ::testing::Test {
protected:
    IdeaIconTest() : fServices(fWorld.fTrace), fPrevious(InstallGadgetServices(&fServices))
    {
        fIcon = new IdeaIconObject(nullptr);
        fIcon->SetHitRect(Rect(20, 10, 60, 50));
        fWorld.fQueue.PostAttach(fIcon);
        fWorld.Pump();
    }
    ~IdeaIconTest() override { InstallGadgetServices(fPrevious); }

    // The activation puts the box up either way; only its state word says
    // whether it is on screen.
    FakeObject* LiveBox(bool shown)
    {
        auto* const box = new BoxFake(fWorld.fTrace, kConversationBoxKind, 7);
        fWorld.fQueue.PostAttach(box);
        fWorld.Pump();
        box->SetState(shown ? 1 : 0);
        return box;
    }

    // Each queued event as (event kind, target kind, value).
    Trace Queued()
    {
        Trace queued;
        for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
            ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
            RuntimeObject* const target = event->GetTarget();
            queued.push_back({std::to_string(event->GetKind()), target != nullptr ? target->GetKind() : -1,
                              event->Value()});
        }
        return queued;
    }

    RuntimeWorld fWorld;
    CharacterRecorder fServices;
    GadgetServices* fPrevious;
    IdeaIconObject* fIcon = nullptr;
};

TEST_F(IdeaIconTest, AClickPicksTheIconUpAtThePointAndItFollowsTheHand)
{
    fWorld.fQueue.PostMouseDown(Point(30, 20), nullptr);
    fWorld.Pump();

    auto* const carried = dynamic_cast<CarriedItem*>(fWorld.fTable.FirstOfKind11());
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->SourceObject(), fIcon);
    EXPECT_EQ(carried->Offset(), Point(30, 20));
    EXPECT_TRUE(fIcon->Group().FollowsPointer());
    EXPECT_EQ(fIcon->Group().HotSpot(), Point(30, 20)) << "the point it was taken by stays under the pointer";
    EXPECT_EQ(fIcon->GetContainer(), nullptr);
    FakeObject* const panel = fWorld.Live(kUpperGadgetPanelKind, 13);
    EXPECT_EQ(fIcon->GetContainer(), panel);
}

struct DropCase {
    const char* fName;
    bool fDragged;
    bool fAccepts;
    bool fBoxShown;
    Trace fAfter;  // what the character services and the box see
};

class IdeaIconDropTest : public IdeaIconTest, public ::testing::WithParamInterface<DropCase> {};

// The whole hand: pick up, perhaps drag, let go over nothing.
TEST_P(IdeaIconDropTest, LettingGoOverNothingGivesTheIdeaOrBringsTheBoxBack)
{
    const DropCase& param = GetParam();
    FakeObject* const box = LiveBox(param.fBoxShown);
    FakeObject* const character = fWorld.Live(kCharacterKind, 6);
    fServices.fCharacter = character;
    fServices.fAccepts = param.fAccepts;
    fWorld.fTrace.clear();

    fWorld.fQueue.PostMouseDown(Point(30, 20), nullptr);
    fWorld.Pump();
    ASSERT_NE(fWorld.fTable.FirstOfKind11(), nullptr);
    if (param.fDragged) {
        fWorld.fQueue.PostDrag(Point(300, 200), Point(30, 20));
        fWorld.Pump();
    }
    fWorld.fQueue.PostMouseUp(Point(300, 200), nullptr);
    fWorld.Pump();

    EXPECT_EQ(fWorld.fTrace, param.fAfter);
    EXPECT_EQ(fWorld.fTable.FirstOfKind11(), nullptr);
    EXPECT_EQ(fWorld.fTable.FirstOfKind(kIdeaIconKind), nullptr);
    (void)box;
}

const Trace kBoxHiddenOnPickUp = {{"command 0", kConversationBoxKind, 7}};

Trace Then(Trace first, const Trace& more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

INSTANTIATE_TEST_SUITE_P(
    Hands, IdeaIconDropTest,
    ::testing::Values(
        DropCase{"KnownAndPlaced", false, true, true,
                 Then(kBoxHiddenOnPickUp, {{"accepts?", kIdeaIconKind, 0}, {"given", kIdeaIconKind, 0}})},
        DropCase{"UnknownBringsTheHiddenBoxBack", false, false, false,
                 {{"accepts?", kIdeaIconKind, 0}, {"command 1", kConversationBoxKind, 7}}},
        DropCase{"UnknownBringsBackTheBoxThePickUpHid", false, false, true,
                 Then(kBoxHiddenOnPickUp, {{"accepts?", kIdeaIconKind, 0}, {"command 1", kConversationBoxKind, 7}})},
        DropCase{"DraggedIsNeverGiven", true, true, false, {{"command 1", kConversationBoxKind, 7}}}),
    [](const auto& info) { return std::string(info.param.fName); });

TEST_F(IdeaIconTest, WithoutABoxOrItsCharacterTheDroppedIconIsOnlyTakenAway)
{
    for (const bool withBox : {false, true}) {
        if (withBox) LiveBox(false);
        fWorld.fQueue.DeleteAll();
        fIcon->OnHeldDrop(0, fWorld.fQueue);
        EXPECT_EQ(Queued(), (Trace{{std::to_string(kCommandEvent), kIdeaIconKind, 0},
                                   {std::to_string(kDeactivationEvent), kIdeaIconKind, 0}}))
            << withBox;
        fWorld.fQueue.DeleteAll();
    }
}

// Only the icons out of the strip go in, and only those in it come out; an
// icon taken out (a movie starts) comes back when the movie ends.
TEST_F(IdeaIconTest, SettingTheIconsShownPassesOnlyThoseInTheOtherState)
{
    ScreenManager screen;
    fWorld.fContext.fScreenManager = &screen;
    auto* const second = new IdeaIconObject(nullptr);
    fWorld.fQueue.PostAttach(second);
    fWorld.Pump();
    fIcon->SetState(1);
    second->SetState(0);

    SetIdeaIconsShown(1);
    EXPECT_EQ(fIcon->GetState(), 1);
    EXPECT_EQ(second->GetState(), 1);

    SetIdeaIconsShown(0);
    EXPECT_EQ(fIcon->GetState(), 0);
    EXPECT_EQ(second->GetState(), 0);

    SetIdeaIconsShown(1);
    EXPECT_EQ(fIcon->GetState(), 1);
    EXPECT_EQ(second->GetState(), 1);
    fWorld.fContext.fScreenManager = nullptr;
}

}  // namespace
