#pragma once

// Saving the running game into a player's file, and starting the load of
// one: the two operations behind the save/load screen, the file prompts and
// the game flow's saves.
// (1) A save that fails tells the player that the game could not be saved,
//     never a technical text, and changes neither the current game's path
//     nor any file but the working copy; no failure of the store escapes it.
// (2) A load only reads the file it checks; the game flow copies it over the
//     working copy once the request is carried out.

#include <cstdint>
#include <string>

#include "core/Path.h"
#include "core/String.h"

class EventQueue;

// Saves the running game under name, its extension replaced by ".k"; true
// when the file holds the save (it is then the current game). An empty name
// saves nothing.
bool SaveGameToFile(const String& name, EventQueue& queue);

// How a load ended.
enum class LoadOutcome {
    kStarted,       // the request to open the file is filed
    kNoPath,
    kNotSavedGame,  // told with the message of a file that is no saved game
    kDamaged,       // a saved game whose bytes do not hold together; told with the same message
    kTooOld,        // told with the message of a saved game too old to play
};
// Checks the saved game at path and, when it can be played, makes it the
// current game and files the request that opens it.
LoadOutcome LoadGameFile(const Path& path, EventQueue& queue);

// What saving and loading share: a text as a standard string (empty for
// none), and the numbered message told through the game session (nothing
// without one).
std::string StandardText(const String& text);
void TellPlayer(uint32_t message);
// After a failure of the object store caught while saving: the log gets what
// failed (step, and the failure's text), the player only that the game could
// not be saved.
void TellSaveFailed(const char* step);
