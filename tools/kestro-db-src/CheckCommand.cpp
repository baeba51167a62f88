/*
 * Reads the database into memory once and judges it there in up to two passes. The first checks
 * the structure of the raw bytes; the second, run when the first finds nothing and a content check
 * was given, opens a copy of the same bytes as an object store and reads the objects. Both passes
 * feed one list of violations, which alone decides the exit code after a good read, while warnings
 * are just counted into the verdict.
 */
#include "tools/kestro-db-src/CheckCommand.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/MemoryFile.h"
#include "tools/kestro-db-src/DatabaseDump.h"
#include "tools/kestro-db-src/DatabaseTool.h"
#include "tools/kestro-db-src/DatabaseSnapshot.h"
#include "tools/kestro-db-src/SampleDatabase.h"

namespace {

// A line for each object of a registered class that cannot be read, with why.
std::vector<std::string> UnreadableObjects(CNeoObjectStore& store) {
    std::vector<std::string> lines;
    for (const DumpClass& dumped : SummarizeDatabase(store, true).fClasses) {
        for (const DumpObject& object : dumped.fObjects) {
            if (object.fUnreadable == 0) continue;
            lines.push_back("class " + std::to_string(dumped.fClassId) + " (" + dumped.fName + ") object " +
                            std::to_string(object.fID) + " cannot be read: " + object.fProblem);
        }
    }
    return lines;
}

}  // namespace

int RunCheckCommand(const std::string& path, std::ostream& out, std::ostream& err,
                    const ContentCheck& contentCheck) {
    DatabaseSnapshot snapshot;
    if (const auto problem = ReadDatabaseSnapshot(path, snapshot)) {
        err << "kestro-db: " << path << ": " << *problem << "\n";
        return kToolFailed;
    }
    if (const auto note = JournalNote(snapshot.fJournal, path)) err << "note: " << *note << "\n";
    // The content check reads the bytes through the database: only those of
    // a file that holds together.
    std::vector<uint8_t> bytes;
    // The copy has to be taken before the next line moves the bytes out of the snapshot; without a
    // content check it would serve nothing.
    if (contentCheck) bytes = snapshot.fBytes;
    MemoryFile file(std::make_shared<MemoryFileData>(std::move(snapshot.fBytes)), false);
    DatabaseCheck check(file);
    check.SetLayout(&SampleRecordLayout);
    std::vector<std::string> violations = check.Run();
    std::vector<std::string> contentWarnings;
    // The list is known to be empty here, so the pass below may assign to it instead of appending.
    if (contentCheck && violations.empty()) {
        int16_t openCode = 0;
        const int32_t failed = WithDatabaseBytes(std::move(bytes), openCode, [&](CNeoObjectStore& store) {
            violations = UnreadableObjects(store);
            contentWarnings = contentCheck(store);
        });
        // A failure here becomes a note and adds no violation, so the verdict rests on what was
        // gathered before it. The open's own code is preferred when both are set.
        if (openCode != 0 || failed != 0) {
            err << "note: the objects could not be read for the content check: "
                << DescribeFailure(openCode != 0 ? openCode : failed) << "\n";
        }
    }
    for (const std::string& note : check.Notes()) err << "note: " << note << "\n";
    for (const std::string& violation : violations) out << violation << "\n";
    for (const std::string& warning : check.Warnings()) out << "warning: " << warning << "\n";
    for (const std::string& warning : contentWarnings) out << "warning: " << warning << "\n";
    const size_t warnings = check.Warnings().size() + contentWarnings.size();
    // With no violations and 2 warnings the verdict ends "holds together, 2 warning(s)"; with none
    // the suffix is empty.
    const std::string warned = warnings != 0 ? ", " + std::to_string(warnings) + " warning(s)" : "";
    if (!violations.empty()) {
        err << path << ": " << violations.size() << " violation(s)" << warned << "\n";
        return kToolViolations;
    }
    err << path << ": holds together" << warned << "\n";
    return kToolDone;
}
