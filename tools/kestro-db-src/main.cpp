// kestro-db: looks into and makes object database files.
//
//   kestro-db dump FILE     the header, the classes and the objects as JSON,
//                           with the fields of the engine's records
//   kestro-db check FILE    the consistency check; exit 1 with violations
//                           (warnings alone leave it 0)
//   kestro-db sample FILE   writes a sample database
//
// Files of the game are read with the engine's classes registered. A file
// that another program wrote with classes of its own under the engine's class
// ids (the object database's tests do) is read with --database-only before
// the command: then only the database's own classes and the sample's are.
//
// Exit codes: tools/kestro-db-src/CheckCommand.h.

#include <cstdio>
#include <iostream>
#include <string>

#include "content/EngineClasses.h"
#include "objectdb/base/NeoApp.h"
#include "tools/kestro-db-src/CheckCommand.h"
#include "tools/kestro-db-src/DatabaseDump.h"
#include "tools/kestro-db-src/SampleDatabase.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: kestro-db dump FILE     print the header, classes and objects as JSON\n"
                 "       kestro-db check FILE    check the file's consistency\n"
                 "       kestro-db sample FILE   write a sample database\n"
                 "       kestro-db --database-only COMMAND FILE\n"
                 "                               the same with the engine's classes left out\n");
    return kToolFailed;
}

int Fail(const std::string& what, int32_t code) {
    if (code != 0) {
        std::fprintf(stderr, "kestro-db: %s (failure %d)\n", what.c_str(), static_cast<int>(code));
    } else {
        std::fprintf(stderr, "kestro-db: %s\n", what.c_str());
    }
    return kToolFailed;
}

int Dump(const std::string& path) {
    DatabaseSummary summary;
    std::string message;
    const int32_t code = SummarizeDatabaseFile(path, summary, message);
    if (code != 0) return Fail(message, code);
    const std::string json = SummaryJson(summary);
    std::fwrite(json.data(), 1, json.size(), stdout);
    return kToolDone;
}

int Sample(const std::string& path) {
    std::string message;
    const int32_t code = WriteSampleDatabase(path, message);
    if (code != 0) return Fail(message, code);
    return kToolDone;
}

}  // namespace

int main(int argc, char** argv) {
    const bool databaseOnly = argc == 4 && std::string(argv[1]) == "--database-only";
    if (argc != 3 && !databaseOnly) return Usage();
    NeoApp application;
    // The engine's classes last: the database's own registration inside the
    // sample's would otherwise replace the kit's ID list class.
    RegisterSampleClasses();
    std::string failure;
    if (!databaseOnly && !RegisterPersistentClasses(&failure)) return Fail(failure, 0);
    const std::string command = argv[argc - 2];
    const std::string path = argv[argc - 1];
    if (command == "dump") return Dump(path);
    if (command == "check") return RunCheckCommand(path, std::cout, std::cerr);
    if (command == "sample") return Sample(path);
    return Usage();
}
