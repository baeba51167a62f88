/*
 * Keeps files and a small file system in memory, with failures that can be planned ahead. The
 * contents, locks, counters and planned faults lie in a shared MemoryFileData; each MemoryFile
 * over it has its own position, lock and last error, so several openings see each other's writes
 * at once. MemoryFileSystem maps upper-cased Windows paths to that data, and Open hands out a
 * MemoryFile sharing it. Reads, writes, length changes and flushes first go through Strike, which
 * counts them and may make them fail.
 */
#include "objectdb/file/MemoryFile.h"

#include <algorithm>
#include <cstring>

using kestro::host::DirectoryEntry;
using kestro::host::DriveInfo;
using kestro::host::FileError;
using kestro::host::FileMode;

// --- MemoryFileData ------------------------------------------------------

void MemoryFileData::Plan(Operation operation, uint64_t nth, FileError error, size_t moved, bool andLater) {
    // nth counts from now on, and 0 means the next one: with three writes done, a plan for the
    // second strikes write number 5.
    if (nth == 0) nth = 1;
    fFaults.push_back(Fault{operation, Count(operation) + nth, error, moved, andLater});
}

bool MemoryFileData::Strike(Operation operation, FileError& error, size_t& moved) {
    // Counted before the operation is checked, so one refused later for lack of access or space
    // uses up a number too.
    const uint64_t number = ++fCounts[static_cast<int>(operation)];
    for (auto fault = fFaults.begin(); fault != fFaults.end(); ++fault) {
        if (fault->operation != operation) continue;
        if (number == fault->at || (fault->andLater && number > fault->at)) {
            error = fault->error;
            moved = fault->moved;
            // A fault without andLater strikes once. Erasing it invalidates the iterator, so the
            // loop must be left right after.
            if (!fault->andLater) fFaults.erase(fault);
            return true;
        }
    }
    // error and moved are left untouched here; WriteSome relies on that, having set moved to the
    // full count.
    return false;
}

// --- MemoryFile ----------------------------------------------------------

MemoryFile::MemoryFile(std::shared_ptr<MemoryFileData> data, bool writable)
    : fData(data != nullptr ? std::move(data) : std::make_shared<MemoryFileData>()), fWritable(writable) {}

// The lock is counted in the shared data, which can outlive this opening; left there, it would
// keep the others out.
MemoryFile::~MemoryFile() { Lock(kestro::host::FileLock::None); }

// Changes this opening's lock in one step, without waiting. Shared goes with other Shared locks,
// Exclusive with none, and Exclusive needs a writable opening. When two openings hold Shared,
// either one asking for Exclusive gets InUse until the other lets go.
kestro::host::FileError MemoryFile::Lock(kestro::host::FileLock lock) {
    using kestro::host::FileLock;
    if (lock == fLock) return fLastError = FileError::None;
    if (lock == FileLock::Exclusive && !fWritable) return fLastError = FileError::AccessDenied;
    // What the other openings hold, without this one's.
    const uint32_t othersShared = fData->fSharedLocks - (fLock == FileLock::Shared ? 1 : 0);
    const bool othersExclusive = fData->fExclusiveLock && fLock != FileLock::Exclusive;
    if (othersExclusive || (lock == FileLock::Exclusive && othersShared > 0)) return fLastError = FileError::InUse;
    // The old lock is given up only after every check has passed, so a refused change leaves it
    // held.
    if (fLock == FileLock::Shared) --fData->fSharedLocks;
    if (fLock == FileLock::Exclusive) fData->fExclusiveLock = false;
    if (lock == FileLock::Shared) ++fData->fSharedLocks;
    if (lock == FileLock::Exclusive) fData->fExclusiveLock = true;
    fLock = lock;
    return fLastError = FileError::None;
}

// Reads what there is from position on. Reaching the end is no error: the count is short or 0 and
// the last error None, which is how callers tell it from a failure. A read struck by a fault moves
// nothing and is not logged.
size_t MemoryFile::ReadSome(uint64_t position, void* buffer, size_t count) {
    FileError error = FileError::None;
    size_t moved = 0;
    if (fData->Strike(MemoryFileData::Operation::Read, error, moved)) {
        fLastError = error;
        return 0;
    }
    fLastError = FileError::None;
    if (fData->fLogReads) fData->fReads.push_back({position, count});
    const std::vector<uint8_t>& bytes = fData->fBytes;
    if (position >= bytes.size()) return 0;
    const size_t available = std::min<uint64_t>(count, bytes.size() - position);
    if (available > 0) std::memcpy(buffer, bytes.data() + position, available);
    return available;
}

// Stores up to count bytes and returns how many; complete tells whether the write succeeded. A
// planned fault can tear a write: with 4096 bytes asked for and a fault that moves 100, the first
// 100 are stored, 100 is returned and complete stays false.
size_t MemoryFile::WriteSome(uint64_t position, const void* buffer, size_t count, bool& complete) {
    complete = false;
    FileError error = FileError::None;
    size_t moved = count;
    const bool struck = fData->Strike(MemoryFileData::Operation::Write, error, moved);
    if (!fWritable || fData->fReadOnly) {
        fLastError = FileError::AccessDenied;
        return 0;
    }
    moved = std::min(moved, count);
    // Comparing position first keeps the subtraction from wrapping. A write that does not fit
    // stores nothing at all.
    if (position > fData->fCapacity || moved > fData->fCapacity - position) {
        fLastError = FileError::NoSpace;
        return 0;
    }
    std::vector<uint8_t>& bytes = fData->fBytes;
    if (moved > 0) {
        // A write past the end fills the gap with zeros: 4 bytes at 20 in a file of 10 make it 24
        // long, with 10 to 19 zero. A write of no bytes does not lengthen the file.
        if (bytes.size() < position + moved) bytes.resize(position + moved, 0);
        std::memcpy(bytes.data() + position, buffer, moved);
    }
    fLastError = struck ? error : FileError::None;
    complete = !struck;
    return moved;
}

size_t MemoryFile::Read(void* buffer, size_t count) {
    const size_t moved = ReadSome(fPosition, buffer, count);
    fPosition += moved;
    return moved;
}

// The position moves by what was stored, even when the write failed part way; a fault that lets
// every byte through shows only in the last error.
size_t MemoryFile::Write(const void* buffer, size_t count) {
    bool complete = false;
    const size_t moved = WriteSome(fPosition, buffer, count, complete);
    fPosition += moved;
    return moved;
}

// Any position is taken, also one past the end: a read there gives 0 bytes.
bool MemoryFile::Seek(uint64_t position) {
    fPosition = position;
    fLastError = FileError::None;
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, void* buffer, size_t count) {
    // The error is checked as well, since a struck read of 0 bytes would match its count. The
    // position for Read and Write stays where it is.
    return ReadSome(position, buffer, count) == count && fLastError == FileError::None;
}

bool MemoryFile::WriteAt(uint64_t position, const void* buffer, size_t count) {
    bool complete = false;
    WriteSome(position, buffer, count, complete);
    // The count would not do as the answer, because a fault may store every byte and still report
    // failure.
    return complete;
}

bool MemoryFile::SetLength(uint64_t length) {
    FileError error = FileError::None;
    size_t moved = 0;
    if (fData->Strike(MemoryFileData::Operation::SetLength, error, moved)) {
        fLastError = error;
        return false;
    }
    if (!fWritable || fData->fReadOnly) {
        fLastError = FileError::AccessDenied;
        return false;
    }
    if (length > fData->fCapacity) {
        fLastError = FileError::NoSpace;
        return false;
    }
    // Cuts the file or grows it with zeros. A failed call has changed nothing, as every check
    // comes before.
    fData->fBytes.resize(length, 0);
    fLastError = FileError::None;
    return true;
}

// There is nothing to write out, so a flush only counts and meets its planned faults; it works on
// a read-only opening too.
bool MemoryFile::Flush() {
    FileError error = FileError::None;
    size_t moved = 0;
    if (fData->Strike(MemoryFileData::Operation::Flush, error, moved)) {
        fLastError = error;
        return false;
    }
    fLastError = FileError::None;
    return true;
}

// --- MemoryFileSystem ----------------------------------------------------

namespace {

// Matches the whole name, trying every length for a star, none included: BASE.DB fits *.DB once
// four characters are skipped. A question mark needs exactly one character. Case counts here, so
// List passes both sides in upper case.
bool WildcardMatch(std::string_view name, std::string_view pattern) {
    if (pattern.empty()) return name.empty();
    if (pattern[0] == '*') {
        for (size_t skip = 0; skip <= name.size(); ++skip) {
            if (WildcardMatch(name.substr(skip), pattern.substr(1))) return true;
        }
        return false;
    }
    if (name.empty()) return false;
    if (pattern[0] != '?' && pattern[0] != name[0]) return false;
    return WildcardMatch(name.substr(1), pattern.substr(1));
}

// Changes ASCII letters only; other bytes stay as they are.
std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& ch : result) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch == '/') ch = '\\';
    }
    return result;
}

}  // namespace

// Gives all spellings of a path one key: data/a.db and c:\DATA\A.DB both become C:\DATA\A.DB. A
// path without a drive is taken from the root of C.
std::string MemoryFileSystem::Key(std::string_view windowsPath) {
    std::string key = Upper(windowsPath);
    if (key.size() < 2 || key[1] != ':') key = "C:\\" + key;
    return key;
}

std::shared_ptr<MemoryFileData> MemoryFileSystem::Add(std::string_view windowsPath, std::vector<uint8_t> bytes) {
    auto data = std::make_shared<MemoryFileData>(std::move(bytes));
    // An entry already under this key is replaced, not changed: files opened on it keep the old
    // data through their shared pointer.
    fFiles[Key(windowsPath)] = data;
    return data;
}

std::shared_ptr<MemoryFileData> MemoryFileSystem::Find(std::string_view windowsPath) const {
    auto found = fFiles.find(Key(windowsPath));
    return found != fFiles.end() ? found->second : nullptr;
}

std::vector<DriveInfo> MemoryFileSystem::Drives() const { return {DriveInfo{}}; }

std::optional<DriveInfo> MemoryFileSystem::Drive(char letter) const {
    if (letter == 'C' || letter == 'c') return DriveInfo{};
    return std::nullopt;
}

std::optional<uint64_t> MemoryFileSystem::FreeSpace(char letter) const {
    // A fixed 64 MiB (67108864 bytes), whatever the files hold or their fCapacity allows.
    if (letter == 'C' || letter == 'c') return uint64_t{64} << 20;
    return std::nullopt;
}

// Only the root is accepted, and nothing is remembered: Key takes relative paths from there
// anyway.
FileError MemoryFileSystem::SetCurrentDirectory(std::string_view windowsPath) {
    return Key(windowsPath) == "C:\\" ? FileError::None : FileError::NotFound;
}

// These files have no path on the host, so every request is refused with an empty path.
std::filesystem::path MemoryFileSystem::Resolve(std::string_view /*windowsPath*/, bool /*mustExist*/,
                                                FileError* error) const {
    if (error != nullptr) *error = FileError::Refused;
    return {};
}

std::unique_ptr<kestro::host::File> MemoryFileSystem::Open(std::string_view windowsPath, FileMode mode,
                                                           FileError* error) {
    auto fail = [&](FileError why) -> std::unique_ptr<kestro::host::File> {
        if (error != nullptr) *error = why;
        return nullptr;
    };
    if (fOpenFailure != FileError::None) {
        const FileError why = fOpenFailure;
        // Cleared before failing, so a planned failure hits one Open only. It comes first, so even
        // an Open that would fail for another reason uses it up.
        fOpenFailure = FileError::None;
        return fail(why);
    }
    if (windowsPath.empty()) return fail(FileError::NotFound);
    std::shared_ptr<MemoryFileData> data = Find(windowsPath);
    const bool writable = mode != FileMode::Read;
    if (data == nullptr) {
        // These two modes need an existing file; the others create a missing one.
        if (mode == FileMode::Read || mode == FileMode::ReadWrite) return fail(FileError::NotFound);
        data = Add(windowsPath);
    } else {
        if (mode == FileMode::CreateNew) return fail(FileError::Exists);
        if (writable && data->fReadOnly) return fail(FileError::AccessDenied);
        // Comes after the read-only check, so a refused opening keeps the contents. The data is
        // emptied in place, and other openings of the file see it empty as well.
        if (mode == FileMode::CreateAlways) data->fBytes.clear();
    }
    if (error != nullptr) *error = FileError::None;
    return std::make_unique<MemoryFile>(data, writable);
}

bool MemoryFileSystem::Exists(std::string_view windowsPath) const { return Find(windowsPath) != nullptr; }

bool MemoryFileSystem::IsDirectory(std::string_view windowsPath) const { return Key(windowsPath) == "C:\\"; }

std::optional<DirectoryEntry> MemoryFileSystem::Stat(std::string_view windowsPath) const {
    std::shared_ptr<MemoryFileData> data = Find(windowsPath);
    if (data == nullptr) return std::nullopt;
    const std::string key = Key(windowsPath);
    DirectoryEntry entry;
    // The name comes from the key, so it is in upper case: data/a.db gives A.DB. Without a
    // backslash, rfind's npos plus 1 wraps to 0 and the whole key is taken.
    entry.name = key.substr(key.rfind('\\') + 1);
    entry.isReadOnly = data->fReadOnly;
    entry.size = data->fBytes.size();
    return entry;
}

std::vector<DirectoryEntry> MemoryFileSystem::List(std::string_view windowsFolder, std::string_view pattern) const {
    std::string folder = Key(windowsFolder);
    // The closing backslash keeps C:\DATA from also matching files under C:\DATA2.
    if (folder.back() != '\\') folder += '\\';
    const std::string upperPattern = Upper(pattern);
    std::vector<DirectoryEntry> entries;
    for (const auto& [key, data] : fFiles) {
        if (key.compare(0, folder.size(), folder) != 0) continue;
        const std::string name = key.substr(folder.size());
        // A further backslash means the file lies in a subfolder, which is not listed.
        if (name.find('\\') != std::string::npos || !WildcardMatch(name, upperPattern)) continue;
        DirectoryEntry entry;
        entry.name = name;
        entry.isReadOnly = data->fReadOnly;
        entry.size = data->fBytes.size();
        entries.push_back(entry);
    }
    return entries;
}

FileError MemoryFileSystem::Delete(std::string_view windowsPath) {
    auto found = fFiles.find(Key(windowsPath));
    if (found == fFiles.end()) return FileError::NotFound;
    if (found->second->fReadOnly) return FileError::AccessDenied;
    // Removes only the name; files still open on the data go on working.
    fFiles.erase(found);
    return FileError::None;
}

FileError MemoryFileSystem::Rename(std::string_view from, std::string_view to) {
    auto found = fFiles.find(Key(from));
    if (found == fFiles.end()) return FileError::NotFound;
    const std::string target = Key(to);
    if (target == found->first) return FileError::None;
    if (fFiles.count(target) != 0) return FileError::Exists;
    // The pointer must be taken before the erase, which makes found invalid. Openings follow the
    // data, so they stay valid under the new name.
    std::shared_ptr<MemoryFileData> data = found->second;
    fFiles.erase(found);
    fFiles[target] = std::move(data);
    return FileError::None;
}

// Works like Rename, but takes over a target that exists, even a read-only one; openings of the
// old target keep its data. A replacement also counts as a folder sync, except when both paths
// have the same key.
FileError MemoryFileSystem::Replace(std::string_view from, std::string_view to) {
    auto found = fFiles.find(Key(from));
    if (found == fFiles.end()) return FileError::NotFound;
    const std::string target = Key(to);
    if (target == found->first) return FileError::None;
    std::shared_ptr<MemoryFileData> data = found->second;
    fFiles.erase(found);
    fFiles[target] = std::move(data);
    ++fFolderSyncs;
    return FileError::None;
}

FileError MemoryFileSystem::CreateDirectory(std::string_view /*windowsPath*/) { return FileError::Refused; }

// Takes effect on files already open for writing too, as WriteSome and SetLength look at this flag
// on each call.
FileError MemoryFileSystem::SetReadOnly(std::string_view windowsPath, bool readOnly) {
    std::shared_ptr<MemoryFileData> data = Find(windowsPath);
    if (data == nullptr) return FileError::NotFound;
    data->fReadOnly = readOnly;
    return FileError::None;
}

// Only the number of calls is kept, as there is no folder to sync.
FileError MemoryFileSystem::SyncFolder(std::string_view /*windowsPath*/) {
    ++fFolderSyncs;
    return FileError::None;
}
