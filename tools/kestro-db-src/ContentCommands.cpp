/*
 * Finds orphaned content objects in a game database, or deletes one object by its id. The orphan
 * search works on a copy of the bytes in a memory file system that stands in for the database's
 * own, files reports under a temporary node and turns that node's tree into lines, so the file on
 * disk keeps its contents. The deletion works on the real file through a mounted host folder: it
 * checks that every file involved can be written, opens them, deletes, and then commits the
 * content before the state. Both make the database current and hold a maintenance scope before
 * they touch objects.
 */
#include "tools/kestro-db-src/ContentCommands.h"

#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "content/EngineClasses.h"
#include "content/GameDatabase.h"
#include "content/IdListClasses.h"
#include "content/KVNode.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "core/Path.h"
#include "core/String.h"
#include "host/PathProblems.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"
#include "reports/ContentMaintenance.h"
#include "reports/ObjectDeletion.h"
#include "reports/OrphanSearch.h"
#include "tools/kestro-db-src/CheckCommand.h"
#include "tools/kestro-db-src/DatabaseSnapshot.h"
#include "tools/kestro-db-src/DatabaseTool.h"

namespace {

// Answers the exit code as well as printing, so that a caller can report and leave in one return
// statement.
int Failed(std::ostream& err, const std::string& path, const std::string& why) {
    err << "kestro-db: " << path << ": " << why << "\n";
    return kToolFailed;
}

// A class without a known name is shown by number, so 12 gives "class 12".
std::string ClassName(int32_t classId) {
    const char* name = EngineClassName(classId);
    return name != nullptr ? name : "class " + std::to_string(classId);
}

// Why the last open of a store failed, in words.
std::string OpenFailure() {
    // The reason comes from the last recorded failure code, not from an argument, so call this
    // straight after the open that failed, before other database work can replace the code.
    const int32_t code = CNeoFailure::LastCode();
    if (code == WindowsErrorCode(kestro::host::FileError::InUse)) {
        return "is in use by another program (a running game may have it open)";
    }
    if (code == WindowsErrorCode(kestro::host::FileError::AccessDenied)) return "cannot be opened for writing";
    return "cannot be opened: " + DescribeFailure(code);
}

// One line per orphan that the reports filed under node: a report view point
// names an orphaned trigger list; a report view an orphaned asset list or
// nav; an orphaned view stands for itself.
std::vector<std::string> ReportLines(GameDatabase& database, KVNode& node, const OrphanIds& orphans) {
    std::vector<std::string> lines;
    // A set, because each view met in the walk below is looked up in it.
    const std::set<int32_t> views(orphans.fViews.begin(), orphans.fViews.end());
    // The name is left out along with its space when empty: heading "Hall", no name, an unnamed
    // class 12 and id 7 give "Hall: (class 12 7)".
    const auto line = [&](const std::string& heading, const std::string& name, int32_t classId, int32_t id) {
        lines.push_back(heading + ": " + (name.empty() ? "" : name + " ") + "(" + ClassName(classId) + " " +
                        std::to_string(id) + ")");
    };
    std::vector<int32_t> locationIds;
    node.Locations().CollectIds(locationIds);
    for (int32_t locationId : locationIds) {
        ObjectRef<KVLocaton> location = FindContent<KVLocaton>(locationId, &database);
        // An id that finds no object is passed over together with all that would lie beneath it;
        // the same holds for points and views below.
        if (location.IsNull()) continue;
        const std::string heading = location->GetName(&database).Text();
        std::vector<int32_t> pointIds;
        location->ViewPoints().CollectIds(pointIds);
        for (int32_t pointId : pointIds) {
            ObjectRef<KVViewPoint> point = FindContent<KVViewPoint>(pointId, &database);
            if (point.IsNull()) continue;
            // Zero means that the point names no trigger list. Its views are walked either way, so
            // one point can give a line for its list and more for its views.
            if (point->GetTriggerListId() != 0) {
                line(heading, point->GetName(&database).Text(), KVTriggerList::kClassId,
                     static_cast<int32_t>(point->GetTriggerListId()));
            }
            std::vector<int32_t> viewIds;
            point->Views().CollectIds(viewIds);
            for (int32_t viewId : viewIds) {
                ObjectRef<KVView> view = FindContent<KVView>(viewId, &database);
                if (view.IsNull()) continue;
                const std::string name = view->GetName(&database).Text();
                // The order of these tests matters, as a view gives lines of one kind only. If
                // view 40 is itself an orphan and also has asset list 9, the one line names 40 and
                // not 9. A view with no asset list but three navs gives three lines.
                if (views.contains(viewId)) {
                    line(heading, name, KVView::kClassId, viewId);
                } else if (view->GetAssetListId() != 0) {
                    line(heading, name, KVAssetRefList::kClassId, static_cast<int32_t>(view->GetAssetListId()));
                } else if (ObjectRef<KVNav_List> navs = view->GetNavList(&database); !navs.IsNull()) {
                    std::vector<int32_t> navIds;
                    navs->Items().CollectIds(navIds);
                    for (int32_t navId : navIds) line(heading, name, KVNav::kClassId, navId);
                }
            }
        }
    }
    return lines;
}

// What stands in the way of writing the file at a host path, or nothing.
std::optional<std::string> WriteProblem(const std::filesystem::path& path, const std::string& windowsPath) {
    // Both arguments must name the same file, and its folder must already be mounted, since the
    // read-only test goes through the database's file system. The first problem found is the one
    // answered.
    if (auto problem = kestro::host::InputFileProblem(path)) return problem;
    // The database's file system calls a file read-only by its mode, as the
    // game does, whoever runs the tool.
    if (const auto entry = DatabaseFileSystem().Stat(windowsPath); entry.has_value() && entry->isReadOnly) {
        return std::string("is read-only");
    }
    return kestro::host::OutputFileProblem(path);
}

}  // namespace

int RunOrphansCommand(const std::string& path, std::ostream& out, std::ostream& err) {
    DatabaseSnapshot snapshot;
    if (const auto problem = ReadDatabaseSnapshot(path, snapshot)) return Failed(err, path, *problem);
    if (const auto note = JournalNote(snapshot.fJournal, path)) err << "note: " << *note << "\n";
    // The file's bytes in memory: the reports are filed there and go with them.
    constexpr const char* kContentPath = "C:\\KESTRO.HDB";
    MemoryFileSystem files;
    files.Add(kContentPath, std::move(snapshot.fBytes));
    // The file system put in place here is a local object, so the previous one must be put back
    // before this function returns.
    kestro::host::FileSystem* previous = SetDatabaseFileSystem(&files);
    std::vector<std::string> lines;
    std::optional<std::string> problem;
    {
        // The inner block ends the database's life before the previous file system returns, so
        // that closing it still meets the memory files. Problems are kept in a variable rather
        // than returned from inside, which would skip the restoring.
        GameDatabase database{Path(String(kContentPath))};
        if (!database.OpenContent(GameDatabase::kModeReadWrite)) {
            problem = "cannot be read: " + DescribeFailure(CNeoFailure::LastCode());
        } else {
            database.MakeCurrent();
            ContentMaintenanceScope maintenance;
            // A failure raised inside comes back as a nonzero code. The lines are assigned in the
            // last step, so a failure on the way leaves them empty.
            const int32_t failed = CNeoFailure::Try([&] {
                const OrphanIds orphans = FindOrphans(database);
                ObjectRef<KVNode> node(new KVNode(), kAdoptRef);
                // The reports must be filed under the node before ReportLines walks it, since that
                // walk reads the locations, points and views made here.
                ReportOrphans(database, orphans, node.Get());
                lines = ReportLines(database, *node.Get(), orphans);
            });
            if (failed != 0) problem = "cannot be read: " + DescribeFailure(failed);
        }
    }
    SetDatabaseFileSystem(previous);
    if (problem) return Failed(err, path, *problem);
    for (const std::string& line : lines) out << line << "\n";
    // Finding orphans is a result and not a failure: the exit code is the same with none as with
    // several.
    err << path << ": " << (lines.empty() ? std::string("no orphans") : std::to_string(lines.size()) + " orphan(s)")
        << "\n";
    return kToolDone;
}

int RunDeleteCommand(const std::string& path, int32_t id, std::ostream& err) {
    if (auto problem = kestro::host::InputFileProblem(path)) return Failed(err, path, *problem);
    const HostFileName name = SplitHostPath(path);
    // Declared ahead of the database so that the mounted folder outlives it; the Windows path
    // below is reached through this mount.
    HostDatabaseFolder folder(name.fFolder);
    if (!folder.Mounted()) return Failed(err, path, "cannot reach its folder");
    kestro::host::FileSystem& files = DatabaseFileSystem();
    const Path contentPath(String(HostDatabaseFolder::WindowsPath(name.fName).c_str()));
    if (auto problem = WriteProblem(path, contentPath.fPath.Text())) return Failed(err, path, *problem);
    // The title's saved-state file, when it has one.
    Path statePath;
    // The state path is looked up only if one could be derived. When there is no such file, every
    // later step on the state is skipped and the deletion concerns the content alone.
    const bool hasState = GameDatabase::DeriveStatePath(contentPath, statePath) && files.Exists(statePath.fPath.Text());
    const std::string stateHostPath = hasState ? files.Resolve(statePath.fPath.Text(), true).string() : "";
    if (hasState) {
        // Checked before either file is opened, so a state file that cannot be written stops the
        // command while the content is still untouched.
        if (auto problem = WriteProblem(stateHostPath, statePath.fPath.Text())) {
            return Failed(err, stateHostPath, *problem);
        }
    }

    GameDatabase database(contentPath);
    if (!database.OpenContent(GameDatabase::kModeReadWrite)) return Failed(err, path, OpenFailure());
    if (hasState && !database.OpenState(GameDatabase::kModeReadWrite)) return Failed(err, stateHostPath, OpenFailure());
    database.MakeCurrent();
    ContentMaintenanceScope maintenance;
    ObjectDeletion deletion;
    // The deletion changes the open database, and writing waits for the commits below, so each
    // return before them leaves the files as they were. The outcome is meaningful only when the
    // code is zero.
    if (const int32_t failed = CNeoFailure::Try([&] { deletion = DeleteContentObjectById(database, id); })) {
        return Failed(err, path, "the deletion failed, and nothing was written: " + DescribeFailure(failed));
    }
    const std::string object = ClassName(deletion.fClassId) + " " + std::to_string(id);
    // Only kDeleted goes on to the commits. For kStillReferred the message names the first entry
    // of fLeft, which must therefore not be empty.
    switch (deletion.fOutcome) {
        case ObjectDeletion::Outcome::kDeleted: break;
        case ObjectDeletion::Outcome::kNotFound:
            return Failed(err, path, "holds no content object " + std::to_string(id));
        case ObjectDeletion::Outcome::kNotDeletable:
            return Failed(err, path, object + " is of a class that kestro-db does not delete");
        case ObjectDeletion::Outcome::kStillReferred:
            return Failed(err, path, object + " would still be named by " + deletion.fLeft.front() +
                                         ", so nothing was written");
    }
    // The content goes first because a failure between the two commits then leaves just unused
    // records in the state file. In the other order, the content could keep an object whose state
    // records were already gone.
    if (const int32_t failed = CNeoFailure::Try([&] { database.CommitContent(); })) {
        return Failed(err, path, "could not be written, and is left as it was: " + DescribeFailure(failed));
    }
    if (hasState) {
        // The content is already written at this point and is not rolled back, so the message
        // tells the user what each of the two files now holds.
        if (const int32_t failed = CNeoFailure::Try([&] { database.CommitState(); })) {
            return Failed(err, stateHostPath,
                          "could not be written (" + DescribeFailure(failed) + "); " + path + " no longer holds " +
                              object + ", and this file keeps records of it that nothing uses");
        }
    }
    err << path << ": deleted " << object << "\n";
    return kToolDone;
}
