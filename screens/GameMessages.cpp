/*
 * Shows message boxes and yes-no questions with the system arrow in place of the game's cursor.
 * Both box functions put a BoxCursorScope on the stack: its constructor sets the arrow, and its
 * destructor sets the game's cursor once the box has closed and its answer is known. The cursor
 * object is looked up anew each time, so the one installed at that moment is changed.
 */
#include "screens/GameMessages.h"

#include "core/MessageBox.h"
#include "platform/Cursor.h"

namespace {

Cursor* gInstalledCursor = nullptr;

Cursor& GameCursor()
{
    // Serves until a cursor is installed, and again after null is installed.
    static Cursor own;
    return gInstalledCursor != nullptr ? *gInstalledCursor : own;
}

// Gives the player the system arrow for the box, and the game's cursor back
// when the box is closed.
class BoxCursorScope {
public:
    BoxCursorScope()
    {
        GameCursor().SetSystemCursor(static_cast<int32_t>(CursorKind::kArrow));
        ShowMouseCursor(true);
    }
    ~BoxCursorScope()
    {
        GameCursor().SetFromResource(kGameCursorId);
        ShowMouseCursor(true);
    }
    BoxCursorScope(const BoxCursorScope&) = delete;
    BoxCursorScope& operator=(const BoxCursorScope&) = delete;
};

}  // namespace

Cursor* InstallGameMessageCursor(Cursor* cursor)
{
    Cursor* previous = gInstalledCursor;
    gInstalledCursor = cursor;
    return previous;
}

int ShowGameMessage(const String& text, uint32_t flags)
{
    BoxCursorScope cursor;
    return ShowAppMessageBox(text, flags);
}

bool AskGameQuestion(const String& question)
{
    BoxCursorScope cursor;
    return AskYesNo(question);
}
