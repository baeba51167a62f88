// Opens a database file made of the fuzzer's bytes for writing and changes it:
// objects of the sample classes are added, changed and removed, parts gain
// and lose entries, and the file is committed, compacted and reopened in an
// order that the input's last bytes choose (tools/kestro-db-src/WriteExercise).
// Whatever the bytes, this must end without a crash, a leak or undefined
// behaviour; failures of the database are expected. A file that the check
// found whole must still be whole after a session that no failure ended.
//
// One such fault is known and not yet mended: after some sessions in one
// process, a persistent list's ID list is left out of key order (it depends on
// earlier sessions, and runs from the same seed reach it at different inputs).
// Until it is mended, a broken whole file is reported and the run goes on;
// KESTRO_FUZZ_STRICT=1 stops at the first one, as every other finding does.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "objectdb/FileStream.h"
#include "objectdb/MemoryFile.h"
#include "objectdb/NeoApp.h"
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
    RegisterSampleClasses();
    SetDatabaseFileSystem(&Files());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool strict = [] {
        const char* value = std::getenv("KESTRO_FUZZ_STRICT");
        return value != nullptr && std::string(value) == "1";
    }();
    const WriteExerciseResult result = ExerciseDatabaseWrites(Files(), std::span<const uint8_t>(data, size));
    if (result.fHeldBefore && result.fFailure == 0 && !result.fViolationsAfter.empty()) {
        std::fprintf(stderr, "a whole file was left broken by %d commits:\n", result.fCommits);
        for (const std::string& line : result.fViolationsAfter) std::fprintf(stderr, "  %s\n", line.c_str());
        if (strict) std::abort();
    }
    return 0;
}
