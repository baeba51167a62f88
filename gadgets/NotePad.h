#pragma once

// The organiser's notepad: what the search terminal asks of it.

#include <cstdint>

class NotePad {
public:
    // Collects the note: its text asset joins the notes of the open game.
    static void EnableNote(int32_t noteId);
};
