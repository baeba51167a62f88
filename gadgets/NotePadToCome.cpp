// The notepad's note collection until the notepad's pages are built: the note
// joins the open game's notes; the pages it makes readable come with them.
#include "gadgets/NotePad.h"

#include "runtime/GameStateHolder.h"
#include "runtime/RuntimeContext.h"

void NotePad::EnableNote(int32_t noteId)
{
    if (GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder) holder->AddPDANote(noteId);
}
