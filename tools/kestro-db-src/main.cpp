// kestro-db: looks into and makes object database files.
//
//   kestro-db dump FILE     the header, the classes and the objects as JSON,
//                           with the fields of the engine's records
//   kestro-db check FILE    the consistency check; exit 1 with violations
//                           (warnings alone leave it 0); with the engine's
//                           classes it also reads every object, one that
//                           cannot be read (an action record of another size
//                           than its kind's) being a violation, and warns of
//                           assets whose descriptor holds bytes after its
//                           last field
//   kestro-db sample FILE   writes a sample database
//   kestro-db recover FILE  rolls back a commit cut short: the journal beside
//                           the file is played back and removed
//
// dump and check never write: beside a journal they judge the file as
// rolling it back would leave it, and say that a journal is there. A file
// that a writer holds open is refused by all of them, "in use".
//
// Files of the game are read with the engine's classes registered. A file
// that another program wrote with classes of its own under the engine's class
// ids (the object database's tests do) is read with --database-only: then
// only the database's own classes and the sample's are.
//
// Exit codes: tools/kestro-db-src/CheckCommand.h.

#include <iostream>
#include <string>

#include "content/EngineClasses.h"
#include "content/KVAssetRef.h"
#include "host/CommandLine.h"
#include "objectdb/base/NeoApp.h"
#include "tools/kestro-db-src/CheckCommand.h"
#include "tools/kestro-db-src/DatabaseDump.h"
#include "tools/kestro-db-src/DatabaseSnapshot.h"
#include "tools/kestro-db-src/SampleDatabase.h"

using kestro::host::CommandLine;

namespace {

constexpr const char* kUsage =
    "usage: kestro-db [--database-only] COMMAND FILE\n"
    "  dump FILE        print the header, classes and objects as JSON\n"
    "  check FILE       check the file's consistency (exit 1 with violations)\n"
    "  sample FILE      write a sample database\n"
    "  recover FILE     roll back a commit cut short (the journal beside FILE)\n"
    "  --database-only  leave the engine's classes out\n"
    "  --help, --version\n";

int Dump(const CommandLine& line, const std::string& path) {
    DatabaseSummary summary;
    std::string message;
    JournalBeside journal = JournalBeside::kNone;
    if (SummarizeDatabaseFile(path, summary, message, &journal) != 0) return line.Failure(path, message);
    if (const auto note = JournalNote(journal, path)) std::cerr << "note: " << *note << "\n";
    std::cout << SummaryJson(summary);
    return kToolDone;
}

int Sample(const CommandLine& line, const std::string& path) {
    std::string message;
    if (WriteSampleDatabase(path, message) != 0) return line.Failure(path, message);
    return kToolDone;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line("kestro-db", kUsage, {{"database-only", false}});
    if (!line.Read(argc, argv)) return line.ExitCode();
    const bool databaseOnly = !line.Options().empty();
    if (line.Operands().size() != 2) return line.UsageError("needs a command and a file");
    const std::string& command = line.Operands()[0];
    const std::string& path = line.Operands()[1];
    if (command != "dump" && command != "check" && command != "sample" && command != "recover") {
        return line.UsageError("unknown command " + command);
    }
    // Rolling back needs no classes: the journal holds bytes.
    if (command == "recover") return RunRecoverCommand(path, std::cerr);
    NeoApp application;
    // The engine's classes last: the database's own registration inside the
    // sample's would otherwise replace the kit's ID list class.
    RegisterSampleClasses();
    std::string failure;
    if (!databaseOnly && !RegisterPersistentClasses(&failure)) return line.Failure(failure);
    if (command == "dump") return Dump(line, path);
    if (command == "check") {
        return RunCheckCommand(path, std::cout, std::cerr, databaseOnly ? ContentCheck() : &DescriptorTailWarnings);
    }
    return Sample(line, path);
}
