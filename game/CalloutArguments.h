#pragma once

// What a callout adapter reads from its action and how it writes a result
// back. Argument i of a callout is read by the reader its table names; none
// checks the operand's kind, and a missing argument reads as datum 0.
// (1) A result goes into a variable only when it differs from the value the
//     variable holds, so that an unchanged variable stays unmarked.

#include <cstdint>

#include "content/KVAction.h"
#include "content/KVVariable.h"
#include "core/ObjectRef.h"
#include "core/String.h"

namespace callouts {

inline int32_t DatumArgument(const KVAction& action, uint32_t index) { return action.GetArgument(index).GetData(); }

inline char CharacterArgument(const KVAction& action, uint32_t index) {
    return static_cast<char>(action.GetArgument(index).GetCharacter());
}

// The variable the datum names in the current game database; null when none.
inline ObjectRef<KVVariable> VariableArgument(const KVAction& action, uint32_t index) {
    return action.GetArgument(index).GetVariable();
}

inline EventParamRef EventParamArgument(const KVAction& action, uint32_t index) {
    return action.GetArgument(index).GetEventParam();
}

inline void StoreIntegerIfChanged(KVVariable& variable, int32_t value) {
    if (variable.GetInteger() != value) variable.SetInteger(value);
}

inline void StoreBooleanIfChanged(KVVariable& variable, int32_t value) {
    if (variable.GetBoolean() != value) variable.SetBoolean(value);
}

inline void StoreCharacterIfChanged(KVVariable& variable, char value) {
    if (variable.GetCharacter() != static_cast<int8_t>(value)) variable.SetCharacter(static_cast<int8_t>(value));
}

// Lets change edit a copy of the variable's text and stores the copy only
// when it differs from the text read.
template <class Change>
void EditTextOf(KVVariable& variable, Change&& change) {
    SafeString before;
    variable.GetString(before);
    SafeString text(before);
    change(text);
    if (text.Compare(before) != 0) variable.SetString(text.CharPtr(0));
}

}  // namespace callouts
