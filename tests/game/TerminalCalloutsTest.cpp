// The terminal screens' callouts seen from the script: keys reach the media
// search and the ING terminal by name, the ING search leaves its letter
// variables unmarked, and the login callouts ignore letters and field types
// they do not know.

#include <gtest/gtest.h>

#include <string>

#include "content/EventArgs.h"
#include "content/KVTrigger.h"
#include "gadgets/MediaSearchScreen.h"
#include "gadgets/TextEntryForm.h"
#include "runtime/TextEntry.h"
#include "tests/game/CalloutFixture.h"
#include "tests/runtime/RecordingTextEntryServices.h"

namespace KESTRO_UNITY_ID {

using callout_fixtures::CalloutFixture;
using text_entry_fixtures::Calls;
using text_entry_fixtures::RecordingServices;

// Key stores the key under this parameter number and the argument reads it back by the same
// number, so the two must agree.
constexpr uint32_t kKeyParameter = 1;

class TerminalCalloutsTest : public CalloutFixture {
protected:
    ~TerminalCalloutsTest() override
    {
        // Both screens and the text entry keep their state outside the fixture, so text typed in
        // one test would show up in the next. The recording services are still in place here,
        // since members go after this body.
        TextEntryForm::ResetKeptState();
        MediaSearchScreen::ResetKeptState();
        CurrentTextEntry() = TextEntryState();
    }

    // The callout with the key in its trigger's event, the key's parameter
    // given as argument after the others.
    void Key(const char* name, int32_t key, std::initializer_list<Operand> before = {})
    {
        std::vector<Operand> arguments(before);
        arguments.push_back(Operand(static_cast<int32_t>(kKeyParameter), Operand::kEventParam));
        // Made without arguments and filled below, because Callout takes an initializer list,
        // which cannot be built from a vector at run time.
        ObjectRef<KVAction> action = Callout(name, {});
        action->SetArgumentCount(static_cast<uint32_t>(arguments.size()));
        for (uint32_t index = 0; index < arguments.size(); ++index) action->SetArgument(index, arguments[index]);
        ObjectRef<KVTrigger> trigger(new KVTrigger(), kAdoptRef);
        EventArgs args;
        args.Set(EventParamRef(kKeyParameter), key);
        trigger->SetEventArgs(args);
        action->SetTrigger(trigger.Get());
        DispatchCallout(action.Get(), &fWorld.fQueue);
        // The trigger's reference is the later local and goes first, so the action must not be
        // left pointing at it.
        action->SetTrigger(nullptr);
    }

    RecordingServices fServices;
    // Declared after fServices, so that it goes first and the services outlive their scope.
    TextEntryServicesScope fScope{fServices};
};

// Letters typed in lower case are kept as capitals, and each screen keeps its own text: the Q does
// not turn up before RS.
TEST_F(TerminalCalloutsTest, KeysReachTheMediaSearchAndTheIngEntry)
{
    Key("MSKeyPressed", 'q');
    Key("INGKeyPressed", 'r');
    Key("INGKeyPressed", 's');
    EXPECT_STREQ(MediaSearchScreen::SearchText().Text(), "Q");
    EXPECT_STREQ(TextEntryForm::Entry().Text(), "RS");
}

TEST_F(TerminalCalloutsTest, IngSearchLeavesItsLetterVariablesUnmarked)
{
    ObjectRef<KVVariable> mode = CharacterVariable('P');
    ObjectRef<KVVariable> letter = CharacterVariable('N');
    Key("INGKeyPressed", '5');
    ObjectRef<KVAction> search = Callout("INGSearch", {Var(mode), Var(letter)});
    DispatchCallout(search.Get(), &fWorld.fQueue);
    EXPECT_STREQ(TextEntryForm::Entry().Text(), "5") << "a failed search gives the entry back";
    EXPECT_EQ(mode->GetCharacter(), 'P');
    EXPECT_EQ(letter->GetCharacter(), 'N');
    // The marks are checked beside the letters, since writing the same letter again would not show
    // in the value.
    EXPECT_EQ(mode->Dirty(), 0);
    EXPECT_EQ(letter->Dirty(), 0);
}

TEST_F(TerminalCalloutsTest, LoginCalloutsIgnoreUnknownLettersAndFieldTypes)
{
    // Lower-case letters and the null character are among the unknown ones.
    for (const char form : {'A', 'c', 'p', '\0'}) {
        ObjectRef<KVAction> action = Callout("LoginInit", {Operand(form, Operand::kCharacter)});
        DispatchCallout(action.Get(), &fWorld.fQueue);
    }
    for (const int32_t field : {0, 6, -1}) Key("LoginKeyPress", 'A', {Int(field)});
    for (const int32_t field : {0, 5}) {
        ObjectRef<KVAction> action = Callout("LoginClick", {Int(field)});
        DispatchCallout(action.Get(), &fWorld.fQueue);
    }
    // One check covers all three loops: a single call to the services from any of them would show
    // here.
    EXPECT_EQ(fServices.Take(), Calls{});
    EXPECT_TRUE(CurrentTextEntry().fName.IsEmpty());
    EXPECT_TRUE(CurrentTextEntry().fLookup.IsEmpty());
}

}  // namespace
