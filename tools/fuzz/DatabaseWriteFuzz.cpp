// Opens a database file made of the fuzzer's bytes for writing and changes it:
// objects of the sample classes are added, changed and removed, parts gain
// and lose entries, and the file is committed, compacted and reopened in an
// order that the input's last bytes choose (tools/kestro-db-src/WriteExercise).
// Whatever the bytes, this must end without a crash, a leak or undefined
// behaviour; failures of the database are expected. A file that the check
// found whole must still be whole after a session that no failure ended.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "content/EngineClasses.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"
#include "tools/kestro-db-src/SampleDatabase.h"
#include "tools/kestro-db-src/WriteExercise.h"

namespace {

MemoryFileSystem& Files() {
    static MemoryFileSystem files;
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    static NeoApp application;
    // Engine records are fuzzed too; their classes last, as kestro-db does.
    RegisterSampleClasses();
    std::string failure;
    if (!RegisterPersistentClasses(&failure)) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    SetDatabaseFileSystem(&Files());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const WriteExerciseResult result = ExerciseDatabaseWrites(Files(), std::span<const uint8_t>(data, size));
    if (result.fHeldBefore && result.fFailure == 0 && !result.fViolationsAfter.empty()) {
        std::fprintf(stderr, "a whole file was left broken by %d commits:\n", result.fCommits);
        for (const std::string& line : result.fViolationsAfter) std::fprintf(stderr, "  %s\n", line.c_str());
        std::abort();
    }
    return 0;
}
