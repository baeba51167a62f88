#include "tools/kestro-db-src/CheckCommand.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/MemoryFile.h"
#include "tools/kestro-db-src/DatabaseSnapshot.h"
#include "tools/kestro-db-src/SampleDatabase.h"

int RunCheckCommand(const std::string& path, std::ostream& out, std::ostream& err) {
    DatabaseSnapshot snapshot;
    if (const auto problem = ReadDatabaseSnapshot(path, snapshot)) {
        err << "kestro-db: " << path << ": " << *problem << "\n";
        return kToolFailed;
    }
    if (const auto note = JournalNote(snapshot.fJournal, path)) err << "note: " << *note << "\n";
    MemoryFile file(std::make_shared<MemoryFileData>(std::move(snapshot.fBytes)), false);
    DatabaseCheck check(file);
    check.SetLayout(&SampleRecordLayout);
    const std::vector<std::string>& violations = check.Run();
    for (const std::string& note : check.Notes()) err << "note: " << note << "\n";
    for (const std::string& violation : violations) out << violation << "\n";
    for (const std::string& warning : check.Warnings()) out << "warning: " << warning << "\n";
    const size_t warnings = check.Warnings().size();
    const std::string warned = warnings != 0 ? ", " + std::to_string(warnings) + " warning(s)" : "";
    if (!violations.empty()) {
        err << path << ": " << violations.size() << " violation(s)" << warned << "\n";
        return kToolViolations;
    }
    err << path << ": holds together" << warned << "\n";
    return kToolDone;
}
