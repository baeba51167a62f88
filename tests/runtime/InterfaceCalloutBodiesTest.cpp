// Tests of the interface callout bodies: the held-item test, the isolation
// chamber, the alien blast, the text callouts' letters, the forwarding
// bodies and the start-up registration of the built-in asset ids.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "content/KVAction.h"
#include "content/KVVariable.h"
#include "core/LayoutConstants.h"
#include "core/ObjectRef.h"
#include "objectdb/objects/Persist.h"
#include "runtime/CalloutServices.h"
#include "runtime/InterfaceCalloutBodies.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/RegisteredAssets.h"
#include "screens/ScreenEvent.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// A fake with a definition of its own id, so that the id a body reads from
// the definition is the fake's.
class DefinedObject : public FakeObject {
public:
    // The state goes into the base class's field, since a body may choose what to do by an
    // object's state as well as by its kind and id.
    DefinedObject(Trace& trace, int32_t kind, int32_t id, bool defined, int32_t state = 0)
        : FakeObject(trace, kind, id), fHasOwnDefinition(defined)
    {
        fOwnDefinition.fID = id;
        fState = state;
    }
    // Returns null when the object was built with defined false, which lets a test offer a live
    // object of the right kind and id that has no definition. The cast is needed because the
    // override is const but hands out a mutable pointer.
    CNeoPersist* GetDefinition() const override
    {
        return fHasOwnDefinition ? const_cast<CNeoPersist*>(&fOwnDefinition) : nullptr;
    }

private:
    bool fHasOwnDefinition;
    CNeoPersist fOwnDefinition;
};

class InterfaceCalloutsTest : public testing::Test {
protected:
    // Puts the object straight into the live table, with no activation event, so the queue holds
    // only what the test or the body posts.
    DefinedObject* AddLive(int32_t kind, int32_t id, bool defined = true, int32_t state = 0)
    {
        auto* const object = new DefinedObject(fWorld.fTrace, kind, id, defined, state);
        fWorld.fTable.Add(object);
        return object;
    }

    FakeCoreEnvironment fEnvironment;
    RuntimeWorld fWorld;
};

// --- IsIItemHeld.

enum class Pressed { kNone, kItem42, kItem7, kItemWithoutDefinition, kOtherKind };

// One press and the variable's value before and after it. The written flag is separate from the
// values because a body that rewrites the same value would otherwise look like one that leaves it
// alone.
struct HeldCase {
    const char* name;
    Pressed pressed;
    int32_t before;
    int32_t after;
    bool written;
};

class IsItemHeldTest : public InterfaceCalloutsTest, public testing::WithParamInterface<HeldCase> {};

TEST_P(IsItemHeldTest, SetsTheVariableByTheObjectThatTookTheLastPress)
{
    const HeldCase& c = GetParam();
    RuntimeObject* pressed = nullptr;
    switch (c.pressed) {
        case Pressed::kNone:
            break;
        case Pressed::kItem42:
            pressed = AddLive(kInterfaceItemKind, 42);
            break;
        case Pressed::kItem7:
            pressed = AddLive(kInterfaceItemKind, 7);
            break;
        case Pressed::kItemWithoutDefinition:
            // The id is again 42, so only the missing definition sets this case apart from
            // kItem42.
            pressed = AddLive(kInterfaceItemKind, 42, false);
            break;
        case Pressed::kOtherKind:
            // Shares id 42 with the item asked for, so a body that compared ids without looking at
            // the kind would wrongly report it as held.
            pressed = AddLive(kActionIconKind, 42);
            break;
    }
    fWorld.fTable.SetPressedObject(pressed);
    // Held as an Integer: a write makes it a Boolean, which shows that it was
    // written.
    ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
    // With before 1 and another item pressed, the value must become 0 and the type Boolean; with
    // before 1 and item 42 pressed, the value stays 1 and the type stays Integer.
    variable->SetInteger(c.before);
    IsItemHeldBody(42, variable.Get(), fWorld.fQueue, nullptr);
    EXPECT_EQ(variable->GetBoolean(), c.after);
    EXPECT_EQ(variable->GetType(), c.written ? KVVariable::kBoolean : KVVariable::kInteger);
    // A null variable must be accepted even while an object is still pressed.
    IsItemHeldBody(42, nullptr, fWorld.fQueue, nullptr);
    // Clears the pressed object before the fixture is torn down, so the table does not go on
    // naming this test's object.
    fWorld.fTable.SetPressedObject(nullptr);
}

// An item without a definition differs from no press at all: nothing pressed turns a 1 into 0,
// while the undefined item leaves the 1 in place without a write.
INSTANTIATE_TEST_SUITE_P(
    Presses, IsItemHeldTest,
    testing::Values(HeldCase{"TheItemWasPressed", Pressed::kItem42, 0, 1, true},
                    HeldCase{"TheItemWasPressedAndIsAlreadyHeld", Pressed::kItem42, 1, 1, false},
                    HeldCase{"AnotherItemWasPressed", Pressed::kItem7, 1, 0, true},
                    HeldCase{"NothingWasPressed", Pressed::kNone, 1, 0, true},
                    HeldCase{"NothingWasPressedAndItReadsZero", Pressed::kNone, 0, 0, false},
                    HeldCase{"AnObjectOfAnotherKind", Pressed::kOtherKind, 1, 0, true},
                    HeldCase{"AnItemWithoutDefinitionLeavesTheValue", Pressed::kItemWithoutDefinition, 1, 1, false}),
    [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// --- The isolation chamber.

struct ChamberCase {
    const char* name;
    int32_t s0, s1, s2;
    // Indexes of the outputs, from 3 to 10, that must read 1; each output not listed must read 0.
    std::vector<size_t> set;
};

class IsoChamberTest : public testing::TestWithParam<ChamberCase> {};

TEST_P(IsoChamberTest, SetsExactlyTheOutputsOfTheInputs)
{
    const ChamberCase& c = GetParam();
    std::array<int32_t, 11> state{};
    // 7 is neither 0 nor 1, so an output the update forgets to write fails the comparison
    // whichever value is expected.
    state.fill(7);
    state[0] = c.s0;
    state[1] = c.s1;
    state[2] = c.s2;
    UpdateIsoChamberState(state);
    // The inputs must come back unchanged, including values such as 3 and 2 that count as on
    // without being 1.
    EXPECT_EQ(state[0], c.s0);
    EXPECT_EQ(state[1], c.s1);
    EXPECT_EQ(state[2], c.s2);
    for (size_t i = 3; i < state.size(); ++i) {
        const bool expected = std::find(c.set.begin(), c.set.end(), i) != c.set.end();
        EXPECT_EQ(state[i], expected ? 1 : 0) << "s" << i;
    }
}

// With s2 at 1, s1 picks between s5 (on) and s4 (off), and the pair s0 and s1 picks one of s7 to
// s10. For example 3, 0, 1 gives s4 and s9. The cases with s2 at 2 or 0 give s3 and s6 whatever
// the other two inputs hold, so s2 is not a plain nonzero test.
INSTANTIATE_TEST_SUITE_P(Inputs, IsoChamberTest,
                         testing::Values(ChamberCase{"BothOn", 1, 1, 1, {5, 7}},
                                         ChamberCase{"FirstOn", 3, 0, 1, {4, 9}},
                                         ChamberCase{"SecondOn", 0, 2, 1, {5, 8}},
                                         ChamberCase{"NeitherOn", 0, 0, 1, {4, 10}},
                                         ChamberCase{"PowerTwo", 1, 1, 2, {3, 6}},
                                         ChamberCase{"PowerOff", 0, 1, 0, {3, 6}}),
                         [](const testing::TestParamInfo<ChamberCase>& info) { return std::string(info.param.name); });

TEST_F(InterfaceCalloutsTest, IsoChamberStatWritesOnlyTheChangedVariables)
{
    // These references keep the variables alive; the array of plain pointers below is only the
    // form in which the body takes them.
    std::array<ObjectRef<KVVariable>, 11> held;
    std::array<KVVariable*, 11> variables{};
    for (size_t i = 0; i < held.size(); ++i) {
        held[i] = ObjectRef<KVVariable>(new KVVariable(), kAdoptRef);
        // Integers: a written one turns Boolean.
        held[i]->SetInteger(i == 2 || i == 5 ? 1 : 0);
        variables[i] = held[i].Get();
    }
    held[9]->SetInteger(1);
    IsoChamberStatBody(variables, fWorld.fQueue, nullptr);  // s0 0, s1 0, s2 1: s4 and s10
    for (size_t i = 0; i < held.size(); ++i) {
        const bool on = i == 2 || i == 4 || i == 10;
        EXPECT_EQ(held[i]->GetBoolean(), on ? 1 : 0) << "s" << i;
        // s5 and s9 fall from 1 to 0, and s4 and s10 rise from 0 to 1. The other outputs already
        // hold the right value and must keep their Integer type, as must the three inputs.
        const bool changed = i == 4 || i == 5 || i == 9 || i == 10;
        EXPECT_EQ(held[i]->GetType(), changed ? KVVariable::kBoolean : KVVariable::kInteger) << "s" << i;
    }
}

TEST_F(InterfaceCalloutsTest, IsoChamberStatWithAMissingVariableChangesNothing)
{
    std::array<ObjectRef<KVVariable>, 11> held;
    std::array<KVVariable*, 11> variables{};
    for (size_t i = 0; i < held.size(); ++i) {
        held[i] = ObjectRef<KVVariable>(new KVVariable(), kAdoptRef);
        held[i]->SetInteger(0);
        variables[i] = held[i].Get();
    }
    // With all inputs 0 a complete set would turn on s3 and s6, so finding them still Integer
    // shows that one missing variable stops the whole update and not just its own write.
    variables[10] = nullptr;
    IsoChamberStatBody(variables, fWorld.fQueue, nullptr);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(held[i]->GetType(), KVVariable::kInteger) << "s" << i;
}

// --- The alien blast.

TEST_F(InterfaceCalloutsTest, AlienBlastCancelsSceneActivationsAndShowsAndClosesLinksAndAreas)
{
    RuntimeObject* const node = AddLive(kNodeKind, 1);
    RuntimeObject* const view = AddLive(kViewKind, 4);
    RuntimeObject* const icon = AddLive(kActionIconKind, 14);
    // The nav object is live in state 1; it is expected to get a command as well as a
    // deactivation, while the explorable area gets the deactivation alone.
    AddLive(kNavKind, 50, true, 1);
    AddLive(kExplorableAreaKind, 200);
    EventQueue& queue = fWorld.fQueue;
    queue.PostAttach(node);        // cancelled
    queue.PostShow(view);          // cancelled
    queue.PostDetach(node);        // another kind: stays
    queue.PostShowState(3, view);  // stays
    queue.PostAttach(icon);        // another object kind: stays
    // Taken before the body runs, so that the events already queued can be told from those the
    // body appends.
    const uint32_t before = queue.Count();
    AlienBlastBody(queue);
    std::vector<bool> handled;
    // A cancelled event stays in the queue and is only marked as handled, which is why the old
    // indexes still hold after the body has run.
    for (uint32_t index = 0; index < before; ++index) handled.push_back(queue.EventAt(static_cast<int32_t>(index))->IsHandled());
    EXPECT_EQ(handled, (std::vector<bool>{true, true, false, false, false}));
    std::vector<std::pair<int32_t, int32_t>> closing;
    for (uint32_t index = before; index < queue.Count(); ++index) {
        ScreenEvent* const event = queue.EventAt(static_cast<int32_t>(index));
        closing.emplace_back(event->GetKind(), event->GetTarget()->GetObjectId());
    }
    // Order matters here: the nav object's command has to come before its deactivation.
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {kCommandEvent, 50}, {kDeactivationEvent, 50}, {kDeactivationEvent, 200}};
    EXPECT_EQ(closing, expected);
}

// --- The text callouts' letters.

struct ColourCase {
    char letter;
    Color expected;
};

class CalloutColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(CalloutColourTest, TheLetterGivesItsColour)
{
    const ColourCase& c = GetParam();
    EXPECT_EQ(CalloutTextColour(c.letter), c.expected) << c.letter;
}

// Letters are case-sensitive: 'w' gives standard colour 0, but 'W' gives the same colour 18 as 'b'
// and 'B'. The capitals 'K' and 'X' likewise lose the blue of their small forms.
INSTANTIATE_TEST_SUITE_P(Letters, CalloutColourTest,
                         testing::Values(ColourCase{'b', Color::FromStandard(18)},
                                         ColourCase{'B', Color::FromStandard(18)},
                                         ColourCase{'w', Color::FromStandard(0)},
                                         ColourCase{'W', Color::FromStandard(18)},
                                         ColourCase{'k', kLayoutColorBlue},
                                         ColourCase{'x', kLayoutColorBlue},
                                         ColourCase{'K', Color::FromStandard(18)},
                                         ColourCase{'X', Color::FromStandard(18)}));

TEST(CalloutLettersTest, WrapAndAlignmentWords)
{
    // Only a small 'y' turns wrapping on; a capital 'Y' or an empty letter reads as no.
    const std::vector<std::pair<char, int32_t>> wraps = {{'y', 1}, {'Y', 0}, {'n', 0}, {'\0', 0}};
    for (const auto& [letter, word] : wraps) EXPECT_EQ(CalloutWrapWord(letter), word) << letter;
    // Letters other than small 'c' and 'r' give 1, the word of 'l', so a capital 'C' does not
    // centre.
    const std::vector<std::pair<char, int32_t>> alignments = {{'c', 0}, {'r', 2}, {'l', 1}, {'C', 1}, {'R', 1}};
    for (const auto& [letter, word] : alignments) EXPECT_EQ(CalloutAlignmentWord(letter), word) << letter;
}

TEST_F(InterfaceCalloutsTest, StyleHIsBoldArialAndAnyOtherCourierNewAtTheSize)
{
    // The machine may stand another face in for a named one: the expected
    // fonts are made by name the same way.
    const std::vector<std::tuple<char, const char*, bool>> styles = {
        {'H', "Arial", true}, {'h', "Courier New", false}, {'T', "Courier New", false}};
    for (const auto& [style, face, bold] : styles) {
        Font expected;
        expected.Create(String(face), 14, bold, false, 0);
        const Font font = CalloutTextFont(style, 14);
        String name("");
        String expectedName("");
        font.FaceName(name);
        expected.FaceName(expectedName);
        EXPECT_STREQ(name.Text(), expectedName.Text()) << style;
        EXPECT_EQ(font.IsBold(), bold) << style;
        // Compared with the reference font and not with the literal 14, so that whatever creation
        // does to the size applies to both sides.
        EXPECT_EQ(font.Size(), expected.Size()) << style;
    }
}

// --- The forwarding bodies.

TEST_F(InterfaceCalloutsTest, ForwardingBodiesReachTheirServicesAndDoNothingWithoutThem)
{
    // Kept out of the live table on purpose: it is to become live only through the activation
    // event that ReturnFromHelpBody posts.
    auto* const menu = new DefinedObject(fWorld.fTrace, kMainMenuKind, 25, false);
    // No services are installed yet, so all three bodies must return without posting anything.
    ReturnFromHelpBody(fWorld.fQueue, nullptr);
    PageTurnSoundBody(fWorld.fQueue, nullptr);
    MSKeyPressedBody(EventParamRef(1), fWorld.fQueue, nullptr);
    EXPECT_TRUE(fWorld.fQueue.IsEmpty());

    std::vector<std::string> calls;
    CalloutServices services;
    services.fMakeMainMenu = [&]() -> RuntimeObject* { return menu; };
    services.fMSTextEntryKey = [&](const EventParamRef& argument, KVAction*, EventQueue&) {
        calls.push_back("key " + std::to_string(argument.GetIndex()));
    };
    // Installs the services for the rest of this test. The lambdas capture menu and calls by
    // reference, and both are declared before the scope, so they outlive it.
    CalloutServicesScope scope(services);
    ReturnFromHelpBody(fWorld.fQueue, nullptr);
    PageTurnSoundBody(fWorld.fQueue, nullptr);
    MSKeyPressedBody(EventParamRef(2), fWorld.fQueue, nullptr);
    // The earlier key call with parameter 1 left no trace, so the list holds the second call
    // alone.
    EXPECT_EQ(calls, (std::vector<std::string>{"key 2"}));
    // The count stays at one because neither the page turn nor the key posts an event; it is
    // asserted because the next lines read event 0.
    ASSERT_EQ(fWorld.fQueue.Count(), 1u);
    EXPECT_EQ(fWorld.fQueue.EventAt(0)->GetKind(), kActivationEvent);
    EXPECT_EQ(fWorld.fQueue.EventAt(0)->GetTarget(), menu);
    // Delivered, the menu is live and the world ends it.
    fWorld.Pump();
}

// --- Registration.

TEST_F(InterfaceCalloutsTest, GunAssetsAreTheRecordsSecondAndThirdWords)
{
    // The 5 in the first word shows that registering the other two leaves it as it was.
    RegisteredAssets().fGunAssets = {5, 0, 0};
    RegisterGunAssets(11, 12);
    EXPECT_EQ(RegisteredAssets().fGunAssets, (std::array<int32_t, 3>{5, 11, 12}));
    // The registered ids are shared by the whole process, so they are released here to keep them
    // from reaching the next test.
    ReleaseRegisteredAssets();
}

TEST_F(InterfaceCalloutsTest, RegisterBuiltInAssetsGivesTheFixedIds)
{
    // A marker outside the built-in ids, planted to show whether registration starts from an empty
    // list.
    AddItemListException(12345);
    RegisterBuiltInAssets(fWorld.fQueue);
    const RegisteredAssetIds& ids = RegisteredAssets();
    EXPECT_EQ(ids.fGunAssets, (std::array<int32_t, 3>{0, 7158, 34743}));
    EXPECT_EQ(ids.fFlashlightAsset, 34745);
    EXPECT_EQ(ids.fCameraAssets, (std::array<int32_t, 3>{34749, 34747, 57104}));
    EXPECT_EQ(ids.fOverlayAsset, 34751);
    EXPECT_EQ(ids.fBinocularAsset, 34753);
    // The list was emptied first.
    EXPECT_FALSE(IsItemListException(12345));
    for (const int32_t id : kBuiltInLayoutExceptions) EXPECT_TRUE(IsItemListException(id)) << id;
    // One id outside the list, so that a lookup that answers yes to everything would fail.
    EXPECT_FALSE(IsItemListException(72933));
    // Without a database neither the beep nor the hint icon is found.
    EXPECT_EQ(NavBeep(), nullptr);
    EXPECT_EQ(HintIconDefinition(), nullptr);
    EXPECT_TRUE(fWorld.fQueue.IsEmpty());
    ReleaseRegisteredAssets();
    ClearItemListExceptions();
    // Releasing the assets puts the ids back to 0, which is what lets tests of this state run in
    // any order.
    EXPECT_EQ(RegisteredAssets().fFlashlightAsset, 0);
}

}  // namespace
