#pragma once

// The game's message boxes. The game hides the system pointer and draws its
// own, so every box first gives the player the system arrow and afterwards
// puts the game's cursor (resource 129) back, both times with the pointer
// forced visible. The caption is the application's name; a box shown before
// the main window exists has no owner and is system-modal.
//
// Numbered texts come from a string library. A library text is never used as
// a format on its own: texts given arguments go through String::Format, which
// shows a text whose conversions don't fit the arguments as it stands.

#include <cstdint>

#include "core/ResourceModule.h"
#include "core/String.h"

class Cursor;

// The game's cursor resource, set again after every box.
constexpr int32_t kGameCursorId = 129;

// The cursor object the boxes change: the application installs its own and
// gets the previous one back; null puts back the boxes' own.
Cursor* InstallGameMessageCursor(Cursor* cursor);

// Shows text with the message-box flags (MB_OK ...) as given; answers the
// button that closed the box (IDOK ..., 0 when none could be shown).
int ShowGameMessage(const String& text, uint32_t flags);
// Asks the question followed by one "?" with Yes and No buttons; true for Yes.
bool AskGameQuestion(const String& question);

// The library's text number, formatted with args when there are any.
template <typename... Args>
SafeString GameMessageText(const ResourceModule& strings, uint32_t number, const Args&... args) {
    SafeString text = strings.LoadText(number);
    if constexpr (sizeof...(Args) == 0) {
        return text;
    } else {
        SafeString formatted;
        formatted.Format(text.Text(), args...);
        return formatted;
    }
}

// Shows the library's text number, formatted with args, under flags.
template <typename... Args>
int ShowNumberedMessage(const ResourceModule& strings, uint32_t number, uint32_t flags, const Args&... args) {
    return ShowGameMessage(GameMessageText(strings, number, args...), flags);
}
