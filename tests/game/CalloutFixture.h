#pragma once

// Callout actions over stored content for the tests of the game layer.

#include <initializer_list>
#include <string>

#include "content/KVAction.h"
#include "content/KVVariable.h"
#include "gadgets/BookViewer.h"
#include "gadgets/NotePad.h"
#include "game/CalloutTable.h"
#include "runtime/AddressPages.h"
#include "runtime/GameControl.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/JournalPages.h"
#include "runtime/PhoneLogic.h"
#include "runtime/RegisteredAssets.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace callout_fixtures {

// Callout actions in the content store, variables in the saved-state store,
// a live table and queue, and kind-6 actions dispatched by name.
class CalloutFixture : public WorldFixture {
protected:
    CalloutFixture() { EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite)); }
    ~CalloutFixture() override
    {
        fWorld.fQueue.DeleteAll();
        // What the callouts left in the runtime's program-wide state.
        ClearItemListExceptions();
        ClearAddressPages();
        PhoneReleaseFont();
        PhoneReleaseTones();
        PhoneReleaseBook();
        PhoneResetKeptState();
        ReleaseJournalFont();
        BookViewer::Close();
        NotePad::Release();
        RegisterCurrentInventoryVariable(nullptr);
        ReleaseRegisteredAssets();
        RegisteredAssets() = RegisteredAssetIds();
        // A callout that ends play or opens a game files a request for the
        // game flow, and may mark a game open.
        ResetGameControl();
    }

    // An Integer variable holding value, unmarked.
    ObjectRef<KVVariable> Variable(int32_t value)
    {
        return Stored([value](KVVariable& variable) { variable.SetInteger(value); });
    }
    ObjectRef<KVVariable> TextVariable(const char* text)
    {
        return Stored([text](KVVariable& variable) { variable.SetString(text); });
    }
    ObjectRef<KVVariable> CharacterVariable(char character)
    {
        return Stored([character](KVVariable& variable) { variable.SetCharacter(static_cast<int8_t>(character)); });
    }
    // A variable in the saved-state store given its value by set, unmarked.
    template <class Set>
    ObjectRef<KVVariable> Stored(Set&& set)
    {
        auto* const variable = new KVVariable();
        ObjectRef<KVVariable> held(variable, kAdoptRef);
        fDatabase->StateStore().AddObject(variable, 1, 0);
        set(*variable);
        variable->SetDirty(0);
        return held;
    }
    static std::string TextOf(KVVariable& variable)
    {
        SafeString text;
        variable.GetString(text);
        return std::string(text.CharPtr(0), text.Length());
    }

    ObjectRef<KVAction> Callout(const char* name, std::initializer_list<Operand> arguments, bool condition = false)
    {
        ObjectRef<KVAction> action = Add(new KVAction());
        action->SetKind(KVAction::kCallout);
        if (condition) {
            action->SetHasCondition(true);
            action->SetConditionLeft(Operand(1, Operand::kInteger));
            action->SetConditionRight(Operand(1, Operand::kInteger));
            action->SetConditionOperator(0);
        }
        action->SetFunctionName(String(name));
        action->SetArgumentCount(static_cast<uint32_t>(arguments.size()));
        uint32_t index = 0;
        for (const Operand& argument : arguments) action->SetArgument(index++, argument);
        return action;
    }

    static Operand Var(const ObjectRef<KVVariable>& variable) { return Operand(variable->fID, Operand::kVariable); }
    static Operand Int(int32_t value) { return Operand(value, Operand::kInteger); }

    runtime_fixtures::RuntimeWorld fWorld;
    CalloutDispatchScope fDispatch;
};

}  // namespace callout_fixtures
