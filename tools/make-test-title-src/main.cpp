// make-test-title: writes the test title's database files from their
// description.
//
//   make-test-title [--description FILE] OUTDIR
//
// writes OUTDIR/Kestro.hdb, OUTDIR/Kestro.gam and the saved game
// OUTDIR/Pier.gam, replacing them; FILE defaults to
// tools/test-title/test-title.ini of the source tree. Exit codes and messages
// as every program's (host/CommandLine.h).

#include <string>

#include "content/EngineClasses.h"
#include "host/CommandLine.h"
#include "objectdb/base/NeoApp.h"
#include "tools/make-test-title-src/TestTitleFiles.h"

using kestro::host::CommandLine;

namespace {

constexpr const char* kUsage =
    "usage: make-test-title [--description FILE] OUTDIR\n"
    "  writes OUTDIR/Kestro.hdb, OUTDIR/Kestro.gam and OUTDIR/Pier.gam from FILE\n"
    "  (default: " KESTRO_SOURCE_DIR "/tools/test-title/test-title.ini)\n"
    "       make-test-title --help | --version\n";

}  // namespace

int main(int argc, char** argv) {
    CommandLine line("make-test-title", kUsage, {{"description", true}});
    if (!line.Read(argc, argv)) return line.ExitCode();
    std::string description = KESTRO_SOURCE_DIR "/tools/test-title/test-title.ini";
    bool described = false;
    for (const auto& option : line.Options()) {
        if (described) return line.UsageError("--description given twice");
        if (option.value.empty()) return line.UsageError("--description needs a file");
        description = option.value;
        described = true;
    }
    if (line.Operands().size() != 1) return line.UsageError("needs one folder to write");
    const std::string& folder = line.Operands()[0];

    NeoApp application;
    std::string message;
    if (!RegisterPersistentClasses(&message)) return line.Failure(message);
    if (MakeTestTitle(description, folder, message) != 0) return line.Failure(message);
    return kestro::host::kExitDone;
}
