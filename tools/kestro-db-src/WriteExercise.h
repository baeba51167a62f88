#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A session of changes to a database file, driven by the file's own bytes: the
// file is opened for writing, objects of the sample classes are added,
// changed and removed, parts gain entries, and the file is committed (with
// and without compaction) and reopened, in the order that the file's last
// bytes choose (a fixed order makes up the rest of the script). The
// session ends with a plain and a compacting commit and a walk of the file
// reopened. The fuzz program and the tests of the files it found run it.
//
// Needs the sample classes registered, an application object, and a memory
// file system installed as the database file system; the file is put there
// under its own name.

struct WriteExerciseResult {
    bool fOpened = false;       // the file opened for writing
    int32_t fFailure = 0;       // the code of the failure that ended the session, 0 when none did
    int fCommits = 0;           // commits that went through
    bool fHeldBefore = false;   // the consistency check found nothing wrong in the file as given
    // The check of the file as the session left it, when it opened.
    std::vector<std::string> fViolationsAfter;
};

class MemoryFileSystem;

WriteExerciseResult ExerciseDatabaseWrites(MemoryFileSystem& files, std::span<const uint8_t> bytes);
