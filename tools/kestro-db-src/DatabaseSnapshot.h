#pragma once

// A database file's bytes as the inspecting commands (check, dump) judge
// them, and the one command that rolls a journal back for real (recover).
// (1) The file is read under a shared lock: while a writer holds the file
//     (and may be in the middle of a commit) the read is refused, "in use",
//     and nothing is read.
// (2) A journal beside the file is never rolled back on disk here: the bytes
//     are what rolling it back would make of them, in memory, and the caller
//     is told that a journal is there. Only recover writes, under the
//     exclusive lock, through the pager.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

enum class JournalBeside {
    kNone,
    kHot,   // a commit was cut short: the bytes are those it rolls back to
    kTorn,  // a journal that holds nothing to roll back
    kForeign,  // a journal written for another file: the bytes are the file's own
};

struct DatabaseSnapshot {
    std::vector<uint8_t> fBytes;
    JournalBeside fJournal = JournalBeside::kNone;
};

// A line for the user about the journal beside the file at path, or nothing.
std::optional<std::string> JournalNote(JournalBeside journal, const std::string& path);

// Reads the database file at a host path as (1) and (2) say. Answers what
// went wrong, in words that do not repeat the path, or nothing.
std::optional<std::string> ReadDatabaseSnapshot(const std::filesystem::path& path, DatabaseSnapshot& snapshot);

// `kestro-db recover FILE`: rolls back and removes the journal beside the file,
// or removes a torn one, under the exclusive lock; the file and the folder are
// synced before it answers. Says what was done on err. Answers the tool's exit
// code (CheckCommand.h).
int RunRecoverCommand(const std::string& path, std::ostream& err);
