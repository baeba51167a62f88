// kestro-db: looks into and makes object database files.
//
//   kestro-db dump FILE     the header, the classes and the objects as JSON
//   kestro-db check FILE    the consistency check; exit 1 with the violations
//   kestro-db sample FILE   writes a sample database
//
// Exit codes: 0 done (check: the file holds together), 1 check found
// violations, 2 the file could not be read or written, or bad arguments.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "objectdb/DatabaseCheck.h"
#include "objectdb/MemoryFile.h"
#include "objectdb/NeoApp.h"
#include "tools/kestro-db-src/DatabaseDump.h"
#include "tools/kestro-db-src/SampleDatabase.h"

namespace {

constexpr int kHolds = 0;
constexpr int kViolations = 1;
constexpr int kFailed = 2;

int Usage() {
    std::fprintf(stderr,
                 "usage: kestro-db dump FILE     print the header, classes and objects as JSON\n"
                 "       kestro-db check FILE    check the file's consistency\n"
                 "       kestro-db sample FILE   write a sample database\n");
    return kFailed;
}

int Fail(const std::string& what, int32_t code) {
    if (code != 0) {
        std::fprintf(stderr, "kestro-db: %s (failure %d)\n", what.c_str(), static_cast<int>(code));
    } else {
        std::fprintf(stderr, "kestro-db: %s\n", what.c_str());
    }
    return kFailed;
}

int Dump(const std::string& path) {
    DatabaseSummary summary;
    std::string message;
    const int32_t code = SummarizeDatabaseFile(path, summary, message);
    if (code != 0) return Fail(message, code);
    const std::string json = SummaryJson(summary);
    std::fwrite(json.data(), 1, json.size(), stdout);
    return kHolds;
}

int Check(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot open " + path, 0);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MemoryFile file(std::make_shared<MemoryFileData>(std::move(bytes)), false);
    DatabaseCheck check(file);
    check.SetLayout(&SampleRecordLayout);
    const std::vector<std::string>& violations = check.Run();
    for (const std::string& note : check.Notes()) std::fprintf(stderr, "note: %s\n", note.c_str());
    for (const std::string& violation : violations) std::printf("%s\n", violation.c_str());
    if (!violations.empty()) {
        std::fprintf(stderr, "%s: %zu violation(s)\n", path.c_str(), violations.size());
        return kViolations;
    }
    std::fprintf(stderr, "%s: holds together\n", path.c_str());
    return kHolds;
}

int Sample(const std::string& path) {
    std::string message;
    const int32_t code = WriteSampleDatabase(path, message);
    if (code != 0) return Fail(message, code);
    return kHolds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    NeoApp application;
    RegisterSampleClasses();
    const std::string command = argv[1];
    const std::string path = argv[2];
    if (command == "dump") return Dump(path);
    if (command == "check") return Check(path);
    if (command == "sample") return Sample(path);
    return Usage();
}
