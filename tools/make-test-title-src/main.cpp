// make-test-title: writes the test title's database files from their
// description.
//
//   make-test-title [--description FILE] OUTDIR
//
// writes OUTDIR/Kestro.hdb and OUTDIR/Kestro.gam, replacing them; FILE
// defaults to tools/test-title/test-title.ini of the source tree. Exit 0 when
// written, 1 otherwise, with the reason on stderr.

#include <cstdio>
#include <string>

#include "content/EngineClasses.h"
#include "objectdb/base/NeoApp.h"
#include "tools/make-test-title-src/TestTitleFiles.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: make-test-title [--description FILE] OUTDIR\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string description = KESTRO_SOURCE_DIR "/tools/test-title/test-title.ini";
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--description" && i + 1 < argc) {
            description = argv[++i];
        } else if (!argument.empty() && argument[0] != '-' && folder.empty()) {
            folder = argument;
        } else {
            return Usage();
        }
    }
    if (folder.empty()) return Usage();

    NeoApp application;
    std::string message;
    if (!RegisterPersistentClasses(&message)) {
        std::fprintf(stderr, "make-test-title: %s\n", message.c_str());
        return 1;
    }
    const int32_t code = MakeTestTitle(description, folder, message);
    if (code != 0) {
        std::fprintf(stderr, "make-test-title: %s (failure %d)\n", message.c_str(), static_cast<int>(code));
        return 1;
    }
    return 0;
}
