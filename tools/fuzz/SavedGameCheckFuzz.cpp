// Checks a saved game made of the fuzzer's bytes as the save/load screen and
// the load do before they trust it: the database format test, with and
// without a format asked for, and the playable-version test. Whatever the
// bytes, this must end without a crash, a leak or undefined behaviour, and
// the file must be left as it was.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/EngineClasses.h"
#include "game/SavedGameFiles.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"

namespace {

constexpr const char* kPath = "U:\\FUZZ.k";

MemoryFileSystem& Files() {
    static MemoryFileSystem files;
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    static NeoApp application;
    std::string failure;
    if (!RegisterPersistentClasses(&failure)) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    SetDatabaseFileSystem(&Files());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Files().Add(kPath, bytes);
    CheckDatabaseFile(kPath, 0);
    CheckDatabaseFile(kPath, kSavedGameFormat);
    CheckSavedGameFile(kPath);
    const std::shared_ptr<MemoryFileData> after = Files().Find(kPath);
    if (after == nullptr || after->fBytes != bytes) std::abort();
    return 0;
}
