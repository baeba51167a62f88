// Callouts bound to the runtime's bodies, seen from the script: each reads
// its arguments in the order the script gives them, and a variable whose
// value a callout leaves as it was is not written (not marked changed).

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/KVAssetRef.h"
#include "content/KVTrigger.h"
#include "runtime/ActionRunner.h"
#include "runtime/CalloutServices.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RuntimeKinds.h"
#include "host/headless/MemoryDisplay.h"
#include "screens/ScreenManager.h"
#include "tests/game/CalloutFixture.h"

namespace KESTRO_UNITY_ID {

using callout_fixtures::CalloutFixture;

// --- The isolation chamber: inputs A, B, C, then outputs O1 to O8.

struct ChamberCase {
    // Ends the name of the generated test, so it must be unique in its suite and made only of
    // characters that gtest accepts in a test name, such as letters and digits.
    const char* fLabel;
    std::array<int32_t, 3> fInputs;
    std::array<int32_t, 8> fOutputs;
};

// The fixture already brings gtest's Test base, so only the parameter interface is added here.
// Deriving from TestWithParam as well would give the class a second Test base.
class ChamberTest : public CalloutFixture, public testing::WithParamInterface<ChamberCase> {};

// With C on, the rows expect two outputs set: O3 if B is on or O2 if it is off, and one of O5 to
// O8 for the pair of A and B. Inputs 1, 0, 1 thus give O2 and O7. The row with C off expects O1
// and O4 instead.
TEST_P(ChamberTest, SetsTheOutputsOfItsInputsAndWritesOnlyThoseThatChange)
{
    const ChamberCase& row = GetParam();
    // Kept in argument order: the inputs take indexes 0 to 2 and the outputs 3 to 10, so O1 is
    // variables[3]. The action gets only the variables' ids, and these references let the test
    // read the same objects afterwards.
    std::vector<ObjectRef<KVVariable>> variables;
    for (const int32_t input : row.fInputs) variables.push_back(Variable(input));
    // Every output starts as its expected value's opposite, except O1, which
    // starts right: it must stay unmarked.
    for (size_t output = 0; output < row.fOutputs.size(); ++output) {
        const int32_t expected = row.fOutputs[output];
        // An expected 0 starts as 1 and an expected 1 as 0, so an output that the callout fails to
        // write shows up as a wrong value.
        variables.push_back(Variable(output == 0 ? expected : 1 - expected));
    }
    ObjectRef<KVAction> action = Add(new KVAction());
    action->SetKind(KVAction::kCallout);
    action->SetFunctionName(String("IsoChamberStat"));
    action->SetArgumentCount(11);
    for (uint32_t index = 0; index < 11; ++index) action->SetArgument(index, Var(variables[index]));

    DispatchCallout(action.Get(), &fWorld.fQueue);

    for (size_t output = 0; output < row.fOutputs.size(); ++output) {
        EXPECT_EQ(variables[3 + output]->GetBoolean(), row.fOutputs[output]) << "O" << output + 1;
    }
    // O1 already held its result, so a mark here would mean that the callout stored an equal
    // value. The rows try this with O1 at 1 and at 0.
    EXPECT_EQ(variables[3]->Dirty(), 0);
    for (size_t input = 0; input < 3; ++input) EXPECT_EQ(variables[input]->Dirty(), 0) << "input " << input;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ChamberTest,
    testing::Values(ChamberCase{"ClosedChamber", {1, 1, 0}, {1, 0, 0, 1, 0, 0, 0, 0}},
                    ChamberCase{"BothOn", {1, 1, 1}, {0, 0, 1, 0, 1, 0, 0, 0}},
                    ChamberCase{"OnlyA", {1, 0, 1}, {0, 1, 0, 0, 0, 0, 1, 0}},
                    ChamberCase{"OnlyB", {0, 1, 1}, {0, 0, 1, 0, 0, 1, 0, 0}},
                    ChamberCase{"Neither", {0, 0, 1}, {0, 1, 0, 0, 0, 0, 0, 1}}),
    [](const testing::TestParamInfo<ChamberCase>& info) { return std::string(info.param.fLabel); });

// The action claims eleven arguments but sets ten, so the one for O8 is absent. The callout must
// find this out before its first write; if it stored outputs as it went along, O1 to O7 would
// already have changed.
TEST_F(CalloutFixture, ChamberWithALastVariableMissingChangesNone)
{
    // Inputs for a closed chamber and outputs that it would all change.
    const std::array<int32_t, 10> values = {0, 0, 0, 0, 1, 1, 0, 1, 1, 1};
    std::vector<ObjectRef<KVVariable>> variables;
    ObjectRef<KVAction> action = Callout("IsoChamberStat", {});
    action->SetArgumentCount(11);
    // Indexes 0 to 2 are the inputs, all 0, and 3 to 9 are O1 to O7. The loop ends with the
    // values, which leaves argument 10 unset.
    for (uint32_t index = 0; index < values.size(); ++index) {
        variables.push_back(Variable(values[index]));
        action->SetArgument(index, Var(variables.back()));
    }
    DispatchCallout(action.Get(), &fWorld.fQueue);
    for (size_t index = 0; index < values.size(); ++index) {
        EXPECT_EQ(variables[index]->GetBoolean(), values[index]) << "argument " << index;
        EXPECT_EQ(variables[index]->Dirty(), 0) << "argument " << index;
    }
}

// --- Action lists named by two Integer variables.

TEST_F(CalloutFixture, DoActionListIDRunsTheListEitherWayRoundAndKeepsItsVariables)
{
    // The callout gets a trigger id and a list id without being told which is which, so both
    // orders are tried. Each round builds new objects, so the second cannot pass on the first
    // one's result.
    for (const bool swapped : {false, true}) {
        ObjectRef<KVVariable> target = Variable(5);
        // RandGen with a high bound of 0 always stores 0, so the target going from 5 to 0 proves
        // that the list ran.
        ObjectRef<KVAction> inner = Callout("RandGen", {Var(target), Int(0)});
        ObjectRef<KVActionList> list = Add(new KVActionList());
        list->Items().Add(*inner.Get());
        ObjectRef<KVTrigger> trigger = Add(new KVTrigger());
        ObjectRef<KVVariable> first = Variable(swapped ? list->fID : trigger->fID);
        ObjectRef<KVVariable> second = Variable(swapped ? trigger->fID : list->fID);

        ObjectRef<KVAction> action = Callout("DoActionListID", {Var(first), Var(second)});
        DispatchCallout(action.Get(), &fWorld.fQueue);
        // The target is read only after the queue has been pumped, so the test does not depend on
        // the list finishing inside the dispatch itself.
        fWorld.Pump();
        EXPECT_EQ(target->GetInteger(), 0) << "swapped " << swapped;
        EXPECT_EQ(first->Dirty(), 0);
        EXPECT_EQ(second->Dirty(), 0);
    }
}

// --- Text variables.

TEST_F(CalloutFixture, SetLanguageWithAnUnknownAssetLeavesTheText)
{
    // The text starts filled and unmarked. A callout that emptied it on a failed lookup would fail
    // the first check, and one that wrote the same text back would fail the second.
    ObjectRef<KVVariable> text = TextVariable("Deutsch");
    ObjectRef<KVAction> action = Callout("SetLanguage", {Int(987654), Var(text)});
    DispatchCallout(action.Get(), &fWorld.fQueue);
    EXPECT_EQ(TextOf(*text.Get()), "Deutsch");
    EXPECT_EQ(text->Dirty(), 0);
}

struct PhoneCase {
    const char* fLabel;
    const char* fCallout;
    // Only PhoneButton is given this character. The PhoneClear rows still need some value, because
    // the test creates the button variable in each case and checks that it stays unmarked.
    char fButton;
    const char* fBefore;
    const char* fAfter;
};

class PhoneTextTest : public CalloutFixture, public testing::WithParamInterface<PhoneCase> {};

// The expected mark is worked out from the row: the display must be marked exactly when the text
// before and after differ. Pressing 5 on "12" gives "125" and a mark, while on the thirteen-digit
// number it changes nothing and leaves no mark.
TEST_P(PhoneTextTest, WritesTheDisplayTextOnlyWhenItChanges)
{
    const PhoneCase& row = GetParam();
    ObjectRef<KVVariable> button = CharacterVariable(row.fButton);
    ObjectRef<KVVariable> display = TextVariable(row.fBefore);
    ObjectRef<KVAction> action = std::string(row.fCallout) == "PhoneButton"
                                     ? Callout("PhoneButton", {Var(button), Var(display), Int(0)})
                                     : Callout(row.fCallout, {Var(display)});
    DispatchCallout(action.Get(), &fWorld.fQueue);
    EXPECT_EQ(TextOf(*display.Get()), row.fAfter);
    EXPECT_EQ(display->Dirty() != 0, std::string(row.fBefore) != row.fAfter);
    EXPECT_EQ(button->Dirty(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Callouts, PhoneTextTest,
    testing::Values(PhoneCase{"DigitAppended", "PhoneButton", '5', "12", "125"},
                    PhoneCase{"FullNumberKept", "PhoneButton", '5', "1234567890123", "1234567890123"},
                    PhoneCase{"OtherCharacterIgnored", "PhoneButton", '#', "12", "12"},
                    PhoneCase{"ClearEmpties", "PhoneClear", '0', "555", ""},
                    PhoneCase{"ClearOfNothing", "PhoneClear", '0', "", ""}),
    [](const testing::TestParamInfo<PhoneCase>& info) { return std::string(info.param.fLabel); });

// --- Flags a feature may leave as they were.

TEST_F(CalloutFixture, JournalFlipOverTooFewEntriesLeavesBothFlagsUnmarked)
{
    // The flags start with different values, so a callout that set both to the same value,
    // whichever it was, would change one of them.
    ObjectRef<KVVariable> atFirst = Variable(1);
    ObjectRef<KVVariable> atLast = Variable(0);
    ObjectRef<KVAction> action = Callout("JournalFlip", {Int(0), Var(atFirst), Var(atLast)});
    DispatchCallout(action.Get(), &fWorld.fQueue);
    EXPECT_EQ(atFirst->GetBoolean(), 1);
    EXPECT_EQ(atLast->GetBoolean(), 0);
    EXPECT_EQ(atFirst->Dirty(), 0);
    EXPECT_EQ(atLast->Dirty(), 0);
}

// The e-mail view opens the mail in the item and may move to another mail.
TEST_F(CalloutFixture, InitEmailReadHandsTheItemOverAndStoresOnlyAnotherMail)
{
    std::vector<int32_t> items;
    // Starts from a copy of the current services and replaces one function, so the other services
    // stay as they were.
    CalloutServices services = CurrentCalloutServices();
    services.fInitEmailRead = [&items](int32_t& emailId, int32_t itemId, EventQueue&) {
        items.push_back(itemId);
        if (emailId == 0) emailId = 77;
    };
    // Declared after the vector that the function captures by reference, so the scope is destroyed
    // before that vector is.
    const CalloutServicesScope scope(services);
    for (const auto& [before, after] : {std::pair{12, 12}, std::pair{0, 77}}) {
        ObjectRef<KVVariable> email = Variable(before);
        ObjectRef<KVAction> action = Callout("InitEmailRead", {Int(3050), Var(email)});
        DispatchCallout(action.Get(), &fWorld.fQueue);
        EXPECT_EQ(email->GetInteger(), after);
        EXPECT_EQ(email->Dirty() != 0, before != after) << "mail " << before;
    }
    // The item id is handed over in both rounds, whether or not the mail changes.
    EXPECT_EQ(items, (std::vector<int32_t>{3050, 3050}));
}

TEST_F(CalloutFixture, DisplayInBoxShowsTheInBoxAtTheMailOfItsVariableAndLeavesTheVariable)
{
    std::vector<int32_t> shownAt;
    CalloutServices services = CurrentCalloutServices();
    services.fShowEmailHeadersAt = [&shownAt](int32_t mailId, EventQueue&) { shownAt.push_back(mailId); };
    const CalloutServicesScope scope(services);
    // Mail 0 is a valid value to pass on: the in-box must still be shown for it, unlike the case
    // below, where the argument names no variable at all.
    for (const int32_t mail : {0, 4711}) {
        ObjectRef<KVVariable> email = Variable(mail);
        ObjectRef<KVAction> action = Callout("DisplayInBox", {Var(email)});
        DispatchCallout(action.Get(), &fWorld.fQueue);
        EXPECT_EQ(email->GetInteger(), mail);
        EXPECT_EQ(email->Dirty(), 0) << "mail " << mail;
    }
    // No variable has the id 99999, so the in-box must not be shown. The final comparison proves
    // it, as the list still holds just the two earlier mails.
    ObjectRef<KVAction> noVariable = Callout("DisplayInBox", {Int(99999)});
    DispatchCallout(noVariable.Get(), &fWorld.fQueue);
    EXPECT_EQ(shownAt, (std::vector<int32_t>{0, 4711}));
}

// --- The current-inventory variable.

TEST_F(CalloutFixture, RegCurrInvVarTakesTheInitialValueAndRegistersTheFirstVariable)
{
    // The two values differ, so the 8 read back can only have come from the second variable.
    ObjectRef<KVVariable> current = Variable(3);
    ObjectRef<KVVariable> initial = Variable(8);
    ObjectRef<KVAction> action = Callout("RegCurrInvVar", {Var(current), Var(initial)});
    DispatchCallout(action.Get(), &fWorld.fQueue);
    EXPECT_EQ(current->GetInteger(), 8);
    // Compares addresses: the registered variable must be this very object, not another one that
    // holds the same value.
    EXPECT_EQ(CurrentInventoryVariable(), current.Get());
    EXPECT_EQ(initial->Dirty(), 0);

    ObjectRef<KVVariable> other = Variable(4);
    // Datum 0 names no variable. Without an initial value the callout must do neither half of its
    // work, so the earlier registration stays and the other variable keeps its 4.
    ObjectRef<KVAction> halfMissing = Callout("RegCurrInvVar", {Var(other), Int(0)});
    DispatchCallout(halfMissing.Get(), &fWorld.fQueue);
    EXPECT_EQ(CurrentInventoryVariable(), current.Get());
    EXPECT_EQ(other->GetInteger(), 4);
}

// --- Layout exceptions.

TEST_F(CalloutFixture, LayoutExceptionsAreAddedByIdAndClearedTogether)
{
    ObjectRef<KVAction> first = Callout("AddIFLExcept", {Int(41001)});
    ObjectRef<KVAction> second = Callout("AddIFLExcept", {Int(41002)});
    DispatchCallout(first.Get(), &fWorld.fQueue);
    DispatchCallout(second.Get(), &fWorld.fQueue);
    EXPECT_TRUE(IsItemListException(41001));
    EXPECT_TRUE(IsItemListException(41002));
    // An id that was never added must not be found, which shows that the lookup compares ids and
    // does not merely notice that the list has entries.
    EXPECT_FALSE(IsItemListException(41003));

    ObjectRef<KVAction> clear = Callout("ClearIFLExcept", {});
    DispatchCallout(clear.Get(), &fWorld.fQueue);
    EXPECT_FALSE(IsItemListException(41001));
    EXPECT_FALSE(IsItemListException(41002));
}

// --- An asset played at a point.

// A player that reports the asset it plays.
class PlayingAsset : public runtime_fixtures::FakeObject {
public:
    PlayingAsset(runtime_fixtures::Trace& trace, int32_t assetId)
        : FakeObject(trace, kAssetPlayerKind, assetId), fAssetId(assetId)
    {
    }
    // Gives the runtime the id of the asset being played, so that a second request for the same
    // asset can be matched with the player already there.
    int32_t AssetId() const override { return fAssetId; }
    int32_t fAssetId;
};

TEST_F(CalloutFixture, PlayAssetAtStartsOnePlayerAtThePointAndNoSecond)
{
    std::vector<std::optional<Point>> made;
    ActionHooks hooks = CurrentActionHooks();
    // Counts the players by noting the position each is made with. The new player is returned as a
    // raw pointer and is not deleted by the test.
    hooks.fMakeAssetPlayer = [&](KVAssetRef& asset, bool loop, const std::optional<Point>& position) -> RuntimeObject* {
        EXPECT_FALSE(loop);
        made.push_back(position);
        return new PlayingAsset(fWorld.fTrace, asset.fID);
    };
    const ActionHooksScope scope(hooks);
    ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());

    ObjectRef<KVAction> action = Callout("PlayAssetAt", {Int(asset->fID), Int(120), Int(45)});
    DispatchCallout(action.Get(), &fWorld.fQueue);
    fWorld.Pump();
    // The same action again, after the queue has had its turn with the first player. That asset is
    // already playing, so the hook must not be called a second time.
    DispatchCallout(action.Get(), &fWorld.fQueue);
    fWorld.Pump();
    // Has to stop the test when it fails, because the next line reads the first element.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], std::optional<Point>(Point(120, 45)));

    // An id 1000 above the stored asset's has no asset behind it, so no player may be made.
    ObjectRef<KVAction> unknown = Callout("PlayAssetAt", {Int(asset->fID + 1000), Int(1), Int(1)});
    DispatchCallout(unknown.Get(), &fWorld.fQueue);
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(CalloutFixture, SetLBoxTintTintsTheScreenAndClearLBoxTintTakesItAway)
{
    // Declared before the screen manager, which is given a pointer to it, so the display is
    // destroyed last.
    kestro::host::MemoryDisplay display;
    ScreenManager screen;
    screen.SetTintDisplay(&display);
    fWorld.fContext.fScreenManager = &screen;
    // The pixel has red FF, green 80 and blue 40. Three different components make it visible which
    // of them the tint changes.
    display.GetFrame().At(0, 0) = 0x00FF8040;
    display.Present({0, 0, 1, 1});

    // Each component is the low byte of its datum.
    DispatchCallout(Callout("SetLBoxTint", {Int(255), Int(0), Int(0x100)}).Get(), &fWorld.fQueue);
    EXPECT_TRUE(screen.TintOn());
    // The data 255, 0 and 0x100 have the low bytes FF, 00 and 00. Red therefore stays FF, while
    // green and blue drop to 0.
    EXPECT_EQ(display.PresentedAt(0, 0), 0x00FF0000u);

    DispatchCallout(Callout("ClearLBoxTint", {}).Get(), &fWorld.fQueue);
    EXPECT_FALSE(screen.TintOn());
    // The frame is neither drawn nor presented again by the test, so clearing the tint must itself
    // bring back the original colour.
    EXPECT_EQ(display.PresentedAt(0, 0), 0x00FF8040u);
    // The screen manager is a local, while the world belongs to the fixture and outlives it. The
    // pointer must be cleared before the function returns, or the teardown would run with one to a
    // destroyed object.
    fWorld.fContext.fScreenManager = nullptr;
}

}  // namespace
