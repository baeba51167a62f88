#pragma once

#include <ostream>
#include <string>

// kestro-db's exit codes.
enum DatabaseToolExit : int {
    kToolDone = 0,        // done; for check: the file holds together
    kToolViolations = 1,  // check found violations
    kToolFailed = 2,      // the file could not be read or written, or bad arguments
};

// `kestro-db check FILE`: the consistency check of the file's bytes with the
// sample classes' record layouts. Violations go to out one a line, then the
// warnings, each after "warning: "; notes and the verdict go to err. Answers
// kToolDone when the file holds together, with warnings or without,
// kToolViolations when it does not, kToolFailed when it cannot be read.
int RunCheckCommand(const std::string& path, std::ostream& out, std::ostream& err);
