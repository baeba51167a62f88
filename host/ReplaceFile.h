#pragma once

// Replacing a file whole, through a temporary beside it, so that whoever reads
// the path finds the old bytes or the new, never a mix:
// (1) The new bytes are synced in the temporary before the rename, and the
//     folder is synced after it.
// (2) A replacement that fails removes its temporary and leaves the path as it was.
// Each caller names and creates its own temporary (with O_EXCL and O_NOFOLLOW,
// in the target's folder) and writes it; these finish the job.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "host/FileCalls.h"
#include "host/PosixFile.h"

namespace kestro::host {

// Where a write through file lands: the file at the end of any symbolic
// links, so that a link the user made stays a link.
std::filesystem::path LinkTarget(const std::filesystem::path& file);

// Creates a file of a name no other file in folder has (".<name>.<six
// letters>"), exclusively and without following a link, with the user's file
// mode mask applied (mkstemp would make it private to its owner). Answers the
// descriptor, open for reading and writing, and its path in temp; -1 with
// errno set when none can be made.
int CreateTemporaryIn(const std::filesystem::path& folder, const std::string& name, std::filesystem::path& temp);

// Writes bytes as a new file beside target and renames it over target, so that
// whatever stood at that name (a link, a hard link to another file) is
// replaced, never written through. What is said on failure as CommitReplacement.
bool ReplaceFileWith(const std::filesystem::path& target, std::span<const uint8_t> bytes, std::string_view what,
                     std::string* error = nullptr);

// Syncs and closes fd (the written temporary), renames temp over target and
// syncs the folder. On failure temp is removed and error, when given, says
// what went wrong ("cannot write <what>: ..." or "cannot replace <target>: ...").
// The sync, the rename and the folder's sync go through calls.
bool CommitReplacement(UniqueFd fd, const std::filesystem::path& temp, const std::filesystem::path& target,
                       std::string_view what, std::string* error = nullptr, FileCalls& calls = SystemFileCalls());

}  // namespace kestro::host
