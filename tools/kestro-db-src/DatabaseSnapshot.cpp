/*
 * Reads a database file into memory as rolling back a journal beside it would leave it, and, as a
 * command of its own, has that rollback done on disk. ReadDatabaseSnapshot locks the file before
 * reading it and keeps it open until the journal is read too, then applies the journal to the
 * buffer alone. RunRecoverCommand leaves the work to the pager's open, then syncs the folder and
 * reports what was done.
 */
#include "tools/kestro-db-src/DatabaseSnapshot.h"

#include <memory>
#include <ostream>

#include "host/PathProblems.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/Journal.h"
#include "objectdb/file/Pager.h"
#include "tools/kestro-db-src/CheckCommand.h"
#include "tools/kestro-db-src/DatabaseTool.h"

using kestro::host::File;
using kestro::host::FileError;
using kestro::host::FileErrorText;
using kestro::host::FileLock;
using kestro::host::FileMode;

namespace {

constexpr const char* kInUse = "is in use by another program (a commit may be under way)";

// The whole of an open file.
bool ReadAll(File& file, std::vector<uint8_t>& bytes) {
    // Length gives back a number and no error, so LastError is asked before the read; a length
    // that could not be learned might otherwise pass for that of an empty file.
    bytes.assign(static_cast<size_t>(file.Length()), 0);
    return file.LastError() == FileError::None && file.ReadAt(0, bytes.data(), bytes.size());
}

}  // namespace

// Answers nothing when there is no journal, so that a caller has a note to print only when
// something lies beside the file.
std::optional<std::string> JournalNote(JournalBeside journal, const std::string& path) {
    switch (journal) {
        case JournalBeside::kNone: return std::nullopt;
        case JournalBeside::kHot:
            return "a journal lies beside " + path +
                   ": a commit was cut short; the file is judged as rolling it back would leave it, "
                   "and nothing is written (kestro-db recover rolls it back)";
        case JournalBeside::kTorn:
            return "a torn journal lies beside " + path +
                   ": it holds nothing to roll back (kestro-db recover removes it)";
        case JournalBeside::kForeign:
            return "a journal written for another file lies beside " + path +
                   ": it is not rolled back, and the file is judged as it is (kestro-db recover sets it aside)";
    }
    return std::nullopt;
}

std::optional<std::string> ReadDatabaseSnapshot(const std::filesystem::path& path, DatabaseSnapshot& snapshot) {
    // Clears what an earlier use left, so that an early return below does not leave old bytes
    // behind.
    snapshot = DatabaseSnapshot{};
    if (auto problem = kestro::host::InputFileProblem(path)) return problem;
    const HostFileName name = SplitHostPath(path);
    HostDatabaseFolder folder(name.fFolder);
    if (!folder.Mounted()) return "cannot reach its folder";
    kestro::host::FileSystem& files = DatabaseFileSystem();
    const std::string windowsPath = HostDatabaseFolder::WindowsPath(name.fName);
    FileError error = FileError::None;
    std::unique_ptr<File> file = files.Open(windowsPath, FileMode::Read, &error);
    if (file == nullptr) return std::string(FileErrorText(error));
    // Taken before the first byte is read. The file stays open until the function returns, so the
    // journal below is read under the same lock.
    error = file->Lock(FileLock::Shared);
    if (error == FileError::InUse) return std::string(kInUse);
    if (error != FileError::None) return std::string("cannot be locked: ") + FileErrorText(error);
    if (!ReadAll(*file, snapshot.fBytes)) return std::string("cannot be read: ") + FileErrorText(Journal::ErrorOf(*file));
    // Under the shared lock no writer is at work: a journal here was left behind.
    const std::string journalPath = Pager::JournalPath(windowsPath);
    if (!files.Exists(journalPath)) return std::nullopt;
    std::vector<uint8_t> journalBytes;
    std::unique_ptr<File> journal = files.Open(journalPath, FileMode::Read, &error);
    if (journal == nullptr || !ReadAll(*journal, journalBytes)) {
        // The reason lies in different places: in error when the journal could not be opened, in
        // the journal's own file object when reading it failed.
        return std::string("the journal beside it cannot be read: ") +
               FileErrorText(journal != nullptr ? Journal::ErrorOf(*journal) : error);
    }
    // Works on the two buffers, so the disk is not touched. A torn or foreign journal is noted and
    // the snapshot still counts; an unusable one is a failure, although fBytes is already filled
    // by then, so callers must go by the returned problem.
    switch (Journal::RollBackInMemory(snapshot.fBytes, journalBytes)) {
        case Journal::HeaderState::kValid: snapshot.fJournal = JournalBeside::kHot; break;
        case Journal::HeaderState::kTorn: snapshot.fJournal = JournalBeside::kTorn; break;
        case Journal::HeaderState::kForeign: snapshot.fJournal = JournalBeside::kForeign; break;
        case Journal::HeaderState::kUnusable: return std::string("the journal beside it is damaged");
    }
    return std::nullopt;
}

int RunRecoverCommand(const std::string& path, std::ostream& err) {
    auto failed = [&](const std::string& why) {
        err << "kestro-db: " << path << ": " << why << "\n";
        return static_cast<int>(kToolFailed);
    };
    // Recovery both reads and writes the file, so it must pass as input and as output before
    // anything is opened.
    if (auto problem = kestro::host::InputFileProblem(path)) return failed(*problem);
    if (auto problem = kestro::host::OutputFileProblem(path)) return failed(*problem);
    const HostFileName name = SplitHostPath(path);
    HostDatabaseFolder folder(name.fFolder);
    if (!folder.Mounted()) return failed("cannot reach its folder");
    kestro::host::FileSystem& files = DatabaseFileSystem();
    const std::string windowsPath = HostDatabaseFolder::WindowsPath(name.fName);
    Pager pager;
    // The open itself deals with a journal; the calls after it ask what happened.
    const FileError error = pager.Open(files, windowsPath, true);
    if (error == FileError::InUse) return failed(kInUse);
    if (error != FileError::None) {
        // A failed open may come from the journal or from the file, and the message says which.
        return failed(std::string(pager.RecoveryFailed() ? "the journal could not be rolled back: "
                                                           : "cannot be opened: ") +
                      FileErrorText(error));
    }
    const Pager::Recovery done = pager.Recovered();
    // The rolled-back file was synced by the open; its folder is synced here,
    // so that the journal's removal lasts too.
    const FileError synced = done != Pager::Recovery::kNone ? files.SyncFolder(windowsPath) : FileError::None;
    // Closed before the result of the sync is judged, so that the pager is closed on both ways
    // out.
    pager.Close();
    if (synced != FileError::None) return failed(std::string("its folder could not be synced: ") + FileErrorText(synced));
    switch (done) {
        case Pager::Recovery::kNone: err << path << ": no journal beside it, nothing to roll back\n"; break;
        case Pager::Recovery::kRolledBack: err << path << ": rolled back the commit that was cut short\n"; break;
        case Pager::Recovery::kTornRemoved: err << path << ": removed a torn journal, which held nothing\n"; break;
        case Pager::Recovery::kForeignSetAside:
            err << path << ": set aside a journal written for another file, as " << path << "-journal.foreign\n";
            break;
    }
    // Finding no journal counts as success too.
    return kToolDone;
}
