#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/CommandLine.h"

class CNeoObjectStore;

// kestro-db's exit codes, those of every program (host/CommandLine.h).
enum DatabaseToolExit : int {
    kToolDone = kestro::host::kExitDone,        // done; for check: the file holds together
    kToolViolations = kestro::host::kExitFailed,  // check found violations
    kToolFailed = kestro::host::kExitFailed,      // the file could not be read or written
    kToolUsage = kestro::host::kExitUsage,        // bad arguments
};

// `kestro-db check FILE`: the consistency check of the file's bytes with the
// sample classes' record layouts. Beside a journal, the bytes are those that
// rolling it back would leave, and a note says so; nothing is written
// (DatabaseSnapshot.h). Violations go to out one a line, then the
// warnings, each after "warning: "; notes and the verdict go to err. Answers
// kToolDone when the file holds together, with warnings or without,
// kToolViolations when it does not, kToolFailed with one line on err when
// the file cannot be read.
// A file that holds together is then, when there is a contentCheck, opened
// through the database: every object of a registered class must be read (one
// that cannot be, a record its class finds damaged, is a violation that says
// why), and contentCheck gives warnings about what the objects hold (the
// game's classes judge their own records there).
using ContentCheck = std::function<std::vector<std::string>(CNeoObjectStore&)>;
int RunCheckCommand(const std::string& path, std::ostream& out, std::ostream& err,
                    const ContentCheck& contentCheck = nullptr);
