#pragma once

// The files of saved games: the paths that slot names and file names become,
// the checks that a file is a saved game the game can play, and the writing of
// the running game into a player's file.
// (1) Every check reads the file as outside input, opened for reading only:
//     nothing it holds is trusted and nothing is written. The game never
//     writes a saved game in place, so the journal of a commit cut short
//     beside one is never rolled into it: the file is not read (no saved game).
// (2) A save replaces its target through a synced temporary beside it, so
//     the target holds the old save or the new one, never a mix; a failed
//     save leaves every file as it was but the working copy.
// (3) A slot name is a plain file name: one with a drive or folder part
//     names no file.

#include <cstdint>
#include <string>
#include <string_view>

class GameDatabase;

// The saved-game extension, compared exactly, case included.
inline constexpr std::string_view kSavedGameExtension = ".k";
// The database format every saved game is written in.
inline constexpr uint32_t kSavedGameFormat = 0x501;
// The working copy the saved-state store works on, and the new-game
// template's copy, in the user's data folder.
inline constexpr std::string_view kWorkingCopyName = "Temp.gam";
inline constexpr std::string_view kDefaultGameName = "Kestro.gam";

// The extension of a name: its text from the last period of its last
// component on; empty without one.
std::string_view SavedGameNameExtension(std::string_view name);
// The name with ".k" appended, unless its extension already is ".k".
std::string WithSavedGameExtension(std::string_view name);
// The name with its extension (if any) replaced by ".k".
std::string ReplacingSavedGameExtension(std::string_view name);
// The user's data folder ("U:\"), and a file name in it.
std::string UserDataFolder();
std::string InUserDataFolder(std::string_view fileName);
// The saved game a slot name stands for: the name with ".k" appended, in the
// user's data folder; empty for an empty name and for one with a drive or
// folder part.
std::string SlotSavedGamePath(std::string_view slotName);

// Whether the file opens for reading as a database: with a nonzero format,
// exactly when its header's format is that one; with 0, when the format is
// one the database reads.
bool CheckDatabaseFile(std::string_view path, uint32_t format);

// Whether the file's bytes hold together by the database's consistency
// check (objectdb/check): a damaged file is judged from its bytes before any
// of its objects is read. When they do not and why is given, it takes the
// first violation found.
bool SavedGameHoldsTogether(std::string_view path, std::string* why = nullptr);

// What a check of a saved game finds.
enum class SavedGameCheck {
    kNotSavedGame,  // missing, unreadable, beside a journal to roll back (1), or no database of the saved-game format
    kDamaged,       // a database of the saved-game format whose bytes do not hold together
    kTooOld,        // a saved game without the version the game plays (above 8)
    kPlayable,
};
// why, when given, takes what damage was found.
SavedGameCheck CheckSavedGameFile(std::string_view path, std::string* why = nullptr);

// Commits the saved-state store of database into workingCopy, then copies
// workingCopy over target (rule 2). True when target holds the new save.
bool WriteSavedGame(GameDatabase& database, std::string_view workingCopy, std::string_view target);

// Removes from the user's data folder the copies a save makes beside its
// target ("NAME.k.saving", or with ".1" to ".7" after it when that name was
// taken) and left there when the run ended half-way: the entries themselves,
// never what a link among them leads to. Folders stay.
void RemoveLeftoverSaveCopies();

// Whether the file can be written: true when there is none, or when the one
// there is no folder and is not read only.
bool SavedGameIsWritable(std::string_view path);
