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
//   kestro-db orphans FILE  the orphan reports of a content file: asset lists,
//                           trigger lists, views and navs that nothing refers
//                           to, one a line
//   kestro-db delete FILE ID
//                           deletes a content object and what refers to it,
//                           in one commit (ContentCommands.h)
//
// dump, check and orphans never write: beside a journal they judge the file as
// rolling it back would leave it, and say that a journal is there. A file
// that a writer holds open is refused by all of them, "in use".
//
// Files of the game are read with the engine's classes registered. A file
// that another program wrote with classes of its own under the engine's class
// ids (the object database's tests do) is read with --database-only: then
// only the database's own classes and the sample's are.
//
// Exit codes: tools/kestro-db-src/CheckCommand.h.

#include <climits>
#include <cstdint>
#include <iostream>
#include <string>

#include "content/EngineClasses.h"
#include "content/KVAssetRef.h"
#include "host/CommandLine.h"
#include "objectdb/base/NeoApp.h"
#include "tools/kestro-db-src/CheckCommand.h"
#include "tools/kestro-db-src/ContentCommands.h"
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
    "  orphans FILE     print the asset lists, trigger lists, views and navs that\n"
    "                   nothing refers to, one a line: HEADING: NAME (CLASS ID)\n"
    "  delete FILE ID   delete the content object ID and what refers to it, in one\n"
    "                   commit (also of the title's state file beside FILE); refuses\n"
    "                   a read-only file and one a running game holds open\n"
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

// A positive decimal id that fits 32 bits.
bool ReadObjectId(const std::string& text, int32_t& id) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const long long value = std::stoll(text);
    if (value <= 0 || value > INT32_MAX) return false;
    id = static_cast<int32_t>(value);
    return true;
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
    if (line.Operands().size() < 2) return line.UsageError("needs a command and a file");
    const std::string& command = line.Operands()[0];
    const std::string& path = line.Operands()[1];
    if (command != "dump" && command != "check" && command != "sample" && command != "recover" &&
        command != "orphans" && command != "delete") {
        return line.UsageError("unknown command " + command);
    }
    const size_t operands = command == "delete" ? 3 : 2;
    if (line.Operands().size() < operands) return line.UsageError(command + " needs an object id");
    if (line.Operands().size() > operands) return line.UsageError("too many operands");
    int32_t id = 0;
    if (command == "delete" && !ReadObjectId(line.Operands()[2], id)) {
        return line.UsageError("not an object id: " + line.Operands()[2]);
    }
    if (databaseOnly && (command == "orphans" || command == "delete")) {
        return line.UsageError(command + " works with the engine's classes");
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
    if (command == "orphans") return RunOrphansCommand(path, std::cout, std::cerr);
    if (command == "delete") return RunDeleteCommand(path, id, std::cerr);
    return Sample(line, path);
}
