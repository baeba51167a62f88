#include "tools/kestro-db-src/CheckCommand.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "host/PathProblems.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/MemoryFile.h"
#include "tools/kestro-db-src/SampleDatabase.h"

int RunCheckCommand(const std::string& path, std::ostream& out, std::ostream& err) {
    std::vector<uint8_t> bytes;
    if (const auto problem = kestro::host::ReadInputFile(path, bytes)) {
        err << "kestro-db: " << path << ": " << *problem << "\n";
        return kToolFailed;
    }
    MemoryFile file(std::make_shared<MemoryFileData>(std::move(bytes)), false);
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
