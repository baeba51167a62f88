/*
 * Carries out Windows file operations on host folders mounted as drive letters. A path goes
 * through Locate, which splits it into names, matches them case-blind against what the folders
 * hold, and fills a Location with the matched names, a descriptor of the parent folder and, when
 * it can be reached, the entry with its stat. Operations then act on those descriptors, or open
 * the matched names again beneath the drive's root. The drive map, the current drive and the
 * current folder's names are shared by them, and until Mount has added a drive Locate finds
 * nothing to start from.
 */
#include "host/MountedFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>

#include "host/PosixFile.h"
#include "host/TextEncoding.h"

namespace kestro::host {

namespace fs = std::filesystem;

// The switch has no default, so a compiler can warn about an enumerator without a text. The return
// after it serves values outside the enumeration. The texts are literals, so the pointer stays
// valid.
const char* FileErrorText(FileError error) {
    switch (error) {
        case FileError::None: return "no error";
        case FileError::NotFound: return "file or folder not found";
        case FileError::Refused: return "path not allowed";
        case FileError::Exists: return "already exists";
        case FileError::AccessDenied: return "access denied";
        case FileError::NotADirectory: return "not a folder";
        case FileError::IsADirectory: return "is a folder";
        case FileError::NoSpace: return "disk full";
        case FileError::IoError: return "input/output error";
        case FileError::InUse: return "in use by another program";
    }
    return "unknown error";
}

namespace {

// The byte goes in unsigned, since a plain char may be signed and accented letters would turn
// negative. One byte gives one byte, so folding never changes a name's length; MatchName relies on
// that.
char FoldCase(char c) {
    return static_cast<char>(Windows1252UpperCase(static_cast<uint8_t>(c)));
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldCase);
    return folded;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// A device name counts whatever its extension: "nul.txt" gives the stem "NUL", and "aux .c" gives
// "AUX " and then "AUX" once the space is dropped. Without a dot, find returns npos and substr
// keeps the whole name.
bool IsDeviceName(std::string_view name) {
    std::string stem = Folded(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (stem == device) return true;
    }
    // The length test comes first so that stem[3] exists. "COM1" to "COM9" match; "COM0" fails on
    // the digit and "COM10" on the length.
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

// Trimming comes before the device check, so "NUL. " becomes "NUL" and is refused, while "save. ."
// becomes "save". Leading spaces stay. A cleaned name comes back unchanged when cleaned again,
// which WindowsName uses as its test.
std::string CleanWindowsName(std::string_view name) {
    constexpr std::string_view kRefused = "<>:\"|?*";
    for (char c : name) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control characters.
        if (static_cast<unsigned char>(c) < 32 || kRefused.find(c) != kRefused.npos) return {};
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    if (name.empty() || IsDeviceName(name)) return {};
    return std::string(name);
}

namespace {

// Greedy match that goes back to the latest star only: on a mismatch that star takes one more
// character and matching resumes behind it. "*ab" against "aab" first pairs 'a' with the first
// 'a', fails on 'b', lets the star take that 'a', then matches "ab". Earlier stars need no retry,
// since they took the shortest stretch that worked and left the most for the rest. Nothing
// recurses, so many stars cannot exhaust the stack.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0;
    size_t n = 0;
    size_t star = std::string_view::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so the match holds only if nothing but stars was left of the
    // pattern. An empty pattern matches just an empty name.
    return p == pattern.size();
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    if (WildcardMatch(pattern, name)) return true;
    // "x.*" also matches a name with no extension, so that "*.*" matches all.
    return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
           WildcardMatch(pattern.substr(0, pattern.size() - 2), name);
}

// Names equal but for case are ordered by their raw bytes, so a listing's order does not depend on
// the order in which the host returns entries.
bool FoldedLess(const std::string& a, const std::string& b) {
    std::string foldedA = Folded(a);
    std::string foldedB = Folded(b);
    return foldedA != foldedB ? foldedA < foldedB : a < b;
}

std::string HostName(std::string_view windowsName) {
    return Windows1252ToUtf8(windowsName);
}

// The Windows name of a host entry, when a Windows path could name it.
std::optional<std::string> WindowsName(std::string_view hostName) {
    // A name passes only if cleaning leaves it as it is. A host file "notes." is therefore hidden:
    // a path naming it would lose the dot and look for "notes". The backslash is tested apart
    // because CleanWindowsName does not refuse separators.
    std::optional<std::string> name = Utf8ToWindows1252Exactly(hostName);
    if (!name || name->find('\\') != std::string::npos || CleanWindowsName(*name) != *name) {
        return std::nullopt;
    }
    return name;
}

// The host path of the first count names, from the drive root.
std::string HostPath(const std::vector<std::string>& names, size_t count) {
    // The path is relative, with no leading slash, and a count of 0 gives an empty string for the
    // root itself. The count must not exceed the number of names.
    std::string path;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) path += '/';
        path += HostName(names[i]);
    }
    return path;
}

std::string HostPath(const std::vector<std::string>& names) {
    return HostPath(names, names.size());
}

// The FileError of a failed OpenBeneath: EXDEV is its word for a walk that
// would have left the drive.
FileError WalkError(int error) {
    return error == EXDEV ? FileError::Refused : FileErrorFromErrno(error);
}

// A failed fstatat also gives false, so an entry that has vanished reads as no link. The call can
// change errno, so callers that still need an earlier error must save it first.
bool IsLink(int folderFd, const std::string& hostName) {
    struct stat info {};
    return ::fstatat(folderFd, hostName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(info.st_mode);
}

// Calls visit with the host name and d_type of each entry of a folder but "."
// and "..". The listing reads a fresh descriptor of the folder itself, never a
// path, so it lists what folderFd holds.
template <typename Visit>
void ForEachEntry(int folderFd, Visit visit) {
    // Opening "." gives a readable descriptor even when folderFd is O_PATH, which cannot be read,
    // and a read position of its own. A folder that cannot be opened yields no visits and looks
    // empty to the caller.
    int descriptor = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    // On success the DIR owns the descriptor and closedir closes it; on failure it is still ours
    // and is closed by hand.
    DIR* folder = ::fdopendir(descriptor);
    if (folder == nullptr) {
        ::close(descriptor);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        // The view points into readdir's own storage, which the next call may overwrite, so a
        // visitor has to copy a name it wants to keep.
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        visit(name, entry->d_type);
    }
    ::closedir(folder);
}

// The Windows name of the entry of a folder that name stands for: itself when
// present, else the smallest case-blind match.
std::optional<std::string> MatchName(int folderFd, const std::string& name) {
    struct stat info {};
    // An exact match spares the listing and keeps host names that differ only in case reachable
    // one by one. Links are not followed, so a dangling one still counts as present.
    if (::fstatat(folderFd, HostName(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return name;
    const std::string folded = Folded(name);
    std::optional<std::string> best;
    ForEachEntry(folderFd, [&](std::string_view hostName, unsigned char) {
        std::optional<std::string> candidate = WindowsName(hostName);
        // The length test is a cheap filter before folding. Taking the smallest makes the choice
        // independent of listing order: for "readme", with "README" and "ReadMe" on the host,
        // "README" wins because 'E' sorts before 'e'.
        if (candidate && candidate->size() == name.size() && Folded(*candidate) == folded &&
            (!best || *candidate < *best)) {
            best = std::move(candidate);
        }
    });
    return best;
}

bool IsReadOnlyFile(const struct stat& info) {
    return !S_ISDIR(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

DirectoryEntry Describe(const struct stat& info, std::string name, bool onCdRom) {
    DirectoryEntry entry;
    entry.name = std::move(name);
    entry.isDirectory = S_ISDIR(info.st_mode);
    entry.isReadOnly = onCdRom || IsReadOnlyFile(info);
    // Sizes of folders and special files mean nothing to the caller, so they are given as 0.
    entry.size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
    return entry;
}

// Why an entry that is there cannot be made or opened as a file.
FileError Occupied(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return FileError::IsADirectory;
    // Devices and pipes could block or misbehave; the game only has plain files.
    if (!S_ISREG(info.st_mode)) return FileError::AccessDenied;
    // This is the answer for a plain file. Open reads it as leave to go on, except for CreateNew,
    // where it is the error to return.
    return FileError::Exists;
}

// chmod for the entry an O_PATH descriptor holds. fchmod refuses such
// descriptors, so the change goes through its /proc entry, which names that
// very file and no path. Without /proc the file is opened beneath the root once
// more and changed only if it is still the same one.
FileError ChangeMode(int targetFd, int rootFd, const std::string& path, mode_t mode) {
    const std::string proc = "/proc/self/fd/" + std::to_string(targetFd);
    if (::chmod(proc.c_str(), mode) == 0) return FileError::None;
    // ENOENT is taken to mean that /proc is not there, and leads to the fallback. Other errors are
    // the real result of the chmod.
    if (errno != ENOENT) return FileErrorFromErrno(errno);
    UniqueFd file(OpenBeneath(rootFd, path, O_RDONLY | O_NOCTTY | O_NONBLOCK));
    struct stat held {};
    struct stat opened {};
    if (!file.IsOpen()) return WalkError(errno);
    if (::fstat(targetFd, &held) != 0 || ::fstat(file.Get(), &opened) != 0) {
        return FileErrorFromErrno(errno);
    }
    // Device and inode together identify a file. targetFd keeps the first one in being, so its
    // inode number cannot have been given to another file meanwhile.
    if (held.st_dev != opened.st_dev || held.st_ino != opened.st_ino) return FileError::NotFound;
    return ::fchmod(file.Get(), mode) == 0 ? FileError::None : FileErrorFromErrno(errno);
}

}  // namespace

MountedFileSystem::MountedFileSystem() = default;

bool MountedFileSystem::Mount(const DriveInfo& drive, bool followLink) {
    const char letter = FoldCase(drive.letter);
    if (letter < 'A' || letter > 'Z' || fDrives.contains(letter)) return false;
    // O_PATH needs no read permission on the folder, and the descriptor keeps to that folder even
    // if it is renamed later. With O_DIRECTORY, O_NOFOLLOW makes the open fail on a link instead
    // of returning the link itself.
    UniqueFd root(::open(drive.hostFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
    if (!root.IsOpen()) return false;
    std::error_code ec;
    MountedDrive mounted{drive, std::move(root)};
    mounted.info.letter = letter;
    // Made absolute now, so that a later change of the process's working directory does not alter
    // the paths Resolve gives.
    mounted.info.hostFolder = fs::absolute(drive.hostFolder, ec);
    if (ec) return false;
    // The drive is added after the last step that can fail, so a failed Mount leaves no trace.
    // Elements of a std::map stay put when others are added, which keeps Location's pointer to its
    // drive valid.
    fDrives.emplace(letter, std::move(mounted));
    if (fCurrentDrive == 0) fCurrentDrive = letter;
    return true;
}

std::vector<DriveInfo> MountedFileSystem::Drives() const {
    std::vector<DriveInfo> drives;
    for (const auto& [letter, drive] : fDrives) drives.push_back(drive.info);
    return drives;
}

std::optional<DriveInfo> MountedFileSystem::Drive(char letter) const {
    auto found = fDrives.find(FoldCase(letter));
    if (found == fDrives.end()) return std::nullopt;
    return found->second.info;
}

std::optional<uint64_t> MountedFileSystem::FreeSpace(char letter) const {
    auto found = fDrives.find(FoldCase(letter));
    if (found == fDrives.end()) return std::nullopt;
    if (found->second.info.type == DriveType::CdRom) return 0;
    struct statvfs info {};
    if (::fstatvfs(found->second.root.Get(), &info) != 0) return std::nullopt;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of
    // 4096 bytes give 4096000. The cast comes first so that the product is computed in 64 bits.
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

std::string MountedFileSystem::CurrentDirectory() const {
    if (fCurrentDrive == 0) return {};
    std::string path{fCurrentDrive, ':', '\\'};
    // Each name brings its own backslash, so the result always ends in one: "C:\" for the root,
    // "C:\GAMES\SAVE\" deeper down.
    for (const std::string& name : fCurrentNames) path += name + '\\';
    return path;
}

FileError MountedFileSystem::SetCurrentDirectory(std::string_view windowsPath) {
    Location location;
    if (FileError error = Locate(windowsPath, true, location); error != FileError::None) {
        return error;
    }
    if (!S_ISDIR(location.info.st_mode)) return FileError::NotADirectory;
    // Drive and names change together, and only after every check, so a failed call leaves the
    // current folder alone. There is one current folder in all: moving to another drive forgets
    // the folder on the former one.
    fCurrentDrive = location.drive->info.letter;
    fCurrentNames = std::move(location.names);
    return FileError::None;
}

// Works in three stages: the text becomes a list of names, the names are matched folder by folder,
// and the entry is opened. On an error the Location may be half filled, so callers may use it only
// after None. With mustExist false the last name alone may be missing; exists is then false,
// target is closed and info stays zeroed.
FileError MountedFileSystem::Locate(std::string_view windowsPath, bool mustExist, Location& location,
                                    bool entry) const {
    if (windowsPath.empty()) return FileError::NotFound;
    // "\\server\share", "\\?\C:\..." and "\\.\device" all start with two separators.
    if (windowsPath.size() >= 2 && IsSeparator(windowsPath[0]) && IsSeparator(windowsPath[1])) {
        return FileError::Refused;
    }
    // Before the first Mount this is 0, which is no key of the map, so a path without a letter is
    // refused below.
    char letter = fCurrentDrive;
    std::string_view rest = windowsPath;
    if (rest.size() >= 2 && rest[1] == ':' && FoldCase(rest[0]) >= 'A' &&
        FoldCase(rest[0]) <= 'Z') {
        letter = FoldCase(rest[0]);
        rest.remove_prefix(2);
    }
    auto found = fDrives.find(letter);
    if (found == fDrives.end()) return FileError::Refused;
    const MountedDrive& drive = found->second;

    std::vector<std::string> names;
    // A relative path starts in the current folder only on the current drive. With C: current,
    // "C:a" is taken from that folder, but "D:a" from the root of D:, since no folder is
    // remembered for other drives.
    if (letter == fCurrentDrive && (rest.empty() || !IsSeparator(rest[0]))) names = fCurrentNames;
    while (!rest.empty()) {
        size_t end = std::min(rest.find_first_of("\\/"), rest.size());
        std::string_view part = rest.substr(0, end);
        // The cap covers the last part, which has no separator after it: for "a\b" two characters
        // go first, then only the one that is left. Doubled or trailing separators give empty
        // parts, which are skipped.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // ".." is settled in the text, before the disk is looked at: "a\..\b" means "b" even
            // if there is no "a". A step above the root is an error and is not held at the root.
            if (names.empty()) return FileError::Refused;
            names.pop_back();
            continue;
        }
        std::string name = CleanWindowsName(part);
        if (name.empty()) return FileError::Refused;
        names.push_back(std::move(name));
    }

    // Each folder on the way is opened beneath the root by its whole path, so
    // links are followed as far as they stay inside; its names are matched by
    // listing that descriptor.
    const int root = drive.root.Get();
    location.drive = &drive;
    location.lastName = names.empty() ? std::string() : names.back();
    // A duplicate, because folder closes what it holds when it moves on, and the drive's own root
    // descriptor has to stay open.
    UniqueFd folder(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (!folder.IsOpen()) return FileErrorFromErrno(errno);
    bool matched = true;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        std::optional<std::string> match = MatchName(folder.Get(), names[i]);
        if (!match) {
            if (!last || mustExist) return FileError::NotFound;
            matched = false;
            break;
        }
        // From here on the name carries the host's spelling, so that HostPath builds a path that
        // exists: "data\map.dat" may become "DATA\Map.dat". lastName was set earlier and keeps the
        // spelling asked for.
        names[i] = std::move(*match);
        // Stopping before the last name is opened leaves folder on its parent, which becomes
        // location.parent.
        if (last) break;
        UniqueFd next(OpenBeneath(root, HostPath(names, i + 1), O_PATH | O_DIRECTORY));
        if (!next.IsOpen()) return WalkError(errno);
        folder = std::move(next);
    }

    if (names.empty()) {
        location.target = UniqueFd(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    } else if (matched && entry && IsLink(folder.Get(), HostName(names.back()))) {
        // Target stays closed in this branch although the entry exists, so a caller that passes
        // entry has to work through parent and the name.
        if (::fstatat(folder.Get(), HostName(names.back()).c_str(), &location.info, AT_SYMLINK_NOFOLLOW) != 0) {
            return FileErrorFromErrno(errno);
        }
        location.exists = true;
    } else if (matched) {
        location.target = UniqueFd(OpenBeneath(root, HostPath(names), O_PATH));
        if (!location.target.IsOpen()) {
            // Saved at once, because the IsLink call below can overwrite errno.
            const int error = errno;
            // A link with nothing at its end: what it would create is unknown.
            if (error == ENOENT && IsLink(folder.Get(), HostName(names.back()))) {
                return FileError::Refused;
            }
            // Otherwise the entry went since it was matched.
            if (error != ENOENT || mustExist) return WalkError(error);
        }
    }
    if (location.target.IsOpen()) {
        // The stat is taken from the open descriptor, so info describes the very entry that target
        // holds, even if its name is changed meanwhile.
        if (::fstat(location.target.Get(), &location.info) != 0) return FileErrorFromErrno(errno);
        location.exists = true;
    }
    location.parent = std::move(folder);
    location.names = std::move(names);
    return FileError::None;
}

FileError MountedFileSystem::LocateForChange(std::string_view windowsPath, bool mustExist, Location& location,
                                             bool entry) const {
    FileError error = Locate(windowsPath, mustExist, location, entry);
    // The drive type is checked after the lookup, so a bad or missing path on a CD-ROM keeps its
    // own error, and AccessDenied is given for paths that were found.
    if (error == FileError::None && location.drive->info.type == DriveType::CdRom) {
        return FileError::AccessDenied;
    }
    return error;
}

fs::path MountedFileSystem::Resolve(std::string_view windowsPath, bool mustExist,
                                    FileError* error) const {
    Location location;
    FileError result = Locate(windowsPath, mustExist, location);
    if (error != nullptr) *error = result;
    if (result != FileError::None) return {};
    fs::path host = location.drive->info.hostFolder;
    // The names are already in the host's spelling, except a missing last one, which is joined as
    // given after cleaning.
    for (const std::string& name : location.names) host /= HostName(name);
    return host;
}

std::unique_ptr<File> MountedFileSystem::Open(std::string_view windowsPath, FileMode mode,
                                              FileError* error) {
    auto fail = [&](FileError result) -> std::unique_ptr<File> {
        if (error != nullptr) *error = result;
        return nullptr;
    };
    const bool writes = mode != FileMode::Read;
    // In the other modes a missing last name is no error, as the file can be created.
    const bool mustExist = mode == FileMode::Read || mode == FileMode::ReadWrite;
    Location location;
    FileError result = writes ? LocateForChange(windowsPath, mustExist, location)
                              : Locate(windowsPath, mustExist, location);
    if (result != FileError::None) return fail(result);
    if (location.exists) {
        result = Occupied(location.info);
        if (result != FileError::Exists || mode == FileMode::CreateNew) return fail(result);
        // The write bit is tested here because the host would let root open such a file for
        // writing anyway.
        if (writes && IsReadOnlyFile(location.info)) return fail(FileError::AccessDenied);
    }

    // The open walks from the root again rather than trusting what Locate saw,
    // and what it opened is checked once more on the descriptor. An existing
    // file is tried first: O_CREAT without O_EXCL would follow a dangling link.
    // O_NONBLOCK keeps a pipe put in the file's place from holding the open.
    const int root = location.drive->root.Get();
    const std::string path = HostPath(location.names);
    const int flags = (writes ? O_RDWR : O_RDONLY) | O_NOCTTY | O_NONBLOCK;
    UniqueFd file;
    bool created = false;
    int failure = 0;
    // The name can come and go between the two tries; a few rounds settle it.
    for (int round = 0; round < 4 && !file.IsOpen(); ++round) {
        if (mode != FileMode::CreateNew) {
            file = UniqueFd(OpenBeneath(root, path, flags));
            failure = errno;
            if (file.IsOpen() || failure != ENOENT || mustExist) break;
        }
        // O_EXCL refuses a name that is taken, even by a dangling link, so created is true only
        // for a file made by this call. EEXIST means that something took the name since the first
        // try, and another round opens that. The umask reduces the 0666.
        file = UniqueFd(OpenBeneath(root, path, flags | O_CREAT | O_EXCL, 0666));
        failure = errno;
        created = file.IsOpen();
        if (failure != EEXIST || mode == FileMode::CreateNew) break;
    }
    if (!file.IsOpen()) {
        // A dangling link put there after Locate ends up here: opening it gives ENOENT, creating
        // gives EEXIST, and so on until the rounds run out.
        if ((failure == ENOENT || failure == EEXIST) && !location.names.empty() &&
            IsLink(location.parent.Get(), HostName(location.names.back()))) {
            return fail(FileError::Refused);
        }
        return fail(WalkError(failure));
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) return fail(FileErrorFromErrno(errno));
    // A file just made skips these checks: it is known to be plain and empty, and a umask that
    // clears the owner's write bit must not make its own creation fail.
    if (!created) {
        result = Occupied(info);
        if (result != FileError::Exists) return fail(result);
        if (writes && IsReadOnlyFile(info)) return fail(FileError::AccessDenied);
        // The file is emptied only now, after the checks on the descriptor. O_TRUNC in the open
        // would have cut a read-only file before it could be refused.
        if (mode == FileMode::CreateAlways && ::ftruncate(file.Get(), 0) != 0) {
            return fail(FileErrorFromErrno(errno));
        }
    }
    ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    if (error != nullptr) *error = FileError::None;
    // Release gives up the descriptor, so that file does not close it when it goes out of scope.
    return std::make_unique<PosixFile>(file.Release());
}

bool MountedFileSystem::Exists(std::string_view windowsPath) const {
    Location location;
    // A dangling link, or one leading out of the drive, makes Locate fail and so counts as not
    // existing.
    return Locate(windowsPath, true, location) == FileError::None;
}

bool MountedFileSystem::IsDirectory(std::string_view windowsPath) const {
    Location location;
    return Locate(windowsPath, true, location) == FileError::None &&
           S_ISDIR(location.info.st_mode);
}

std::optional<DirectoryEntry> MountedFileSystem::Stat(std::string_view windowsPath) const {
    Location location;
    if (Locate(windowsPath, true, location) != FileError::None) return std::nullopt;
    // The name is the host's spelling, not the caller's; the root has none and gets an empty one.
    return Describe(location.info, location.names.empty() ? std::string() : location.names.back(),
                    location.drive->info.type == DriveType::CdRom);
}

std::vector<DirectoryEntry> MountedFileSystem::List(std::string_view windowsFolder,
                                                    std::string_view pattern) const {
    std::vector<DirectoryEntry> entries;
    Location location;
    if (Locate(windowsFolder, true, location) != FileError::None ||
        !S_ISDIR(location.info.st_mode)) {
        return entries;
    }
    const MountedDrive& drive = *location.drive;
    const int folder = location.target.Get();
    const std::string folderPath = HostPath(location.names);
    ForEachEntry(folder, [&](std::string_view hostName, unsigned char type) {
        std::optional<std::string> name = WindowsName(hostName);
        if (!name || !MatchesPattern(pattern, *name)) return;
        const std::string host(hostName);
        struct stat info {};
        // When the listing already says link, this stat is spared. File systems that report no
        // type are covered by the S_ISLNK test below, which reads the info filled here.
        if (type != DT_LNK &&
            ::fstatat(folder, host.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return;
        }
        if (type == DT_LNK || S_ISLNK(info.st_mode)) {
            // A link is listed only when it leads to something inside the drive.
            UniqueFd target(OpenBeneath(drive.root.Get(),
                                        folderPath.empty() ? host : folderPath + '/' + host,
                                        O_PATH));
            // From here info describes what the link leads to, so the listing shows the target's
            // type and size under the link's name.
            if (!target.IsOpen() || ::fstat(target.Get(), &info) != 0) return;
        }
        entries.push_back(Describe(info, std::move(*name), drive.info.type == DriveType::CdRom));
    });
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        return FoldedLess(a.name, b.name);
    });
    return entries;
}

FileError MountedFileSystem::Delete(std::string_view windowsPath) {
    Location location;
    if (FileError error = LocateForChange(windowsPath, true, location); error != FileError::None) {
        return error;
    }
    if (location.names.empty()) return FileError::Refused;
    // The entry itself, not what a link leads to, goes; it is named in its
    // folder's descriptor, so nothing is followed on the way.
    const std::string name = HostName(location.names.back());
    struct stat entry {};
    if (::fstatat(location.parent.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return FileErrorFromErrno(errno);
    }
    if (S_ISDIR(entry.st_mode)) {
        // AT_REMOVEDIR removes empty folders only; one with entries fails and its error is passed
        // on.
        return ::unlinkat(location.parent.Get(), name.c_str(), AT_REMOVEDIR) == 0
                   ? FileError::None
                   : FileErrorFromErrno(errno);
    }
    // location.info was taken through links, so a link to a read-only file is kept too. A link to
    // a folder passes this test, and the link alone is removed below.
    if (IsReadOnlyFile(location.info)) return FileError::AccessDenied;
    return ::unlinkat(location.parent.Get(), name.c_str(), 0) == 0 ? FileError::None
                                                                  : FileErrorFromErrno(errno);
}

FileError MountedFileSystem::Rename(std::string_view from, std::string_view to) {
    Location source;
    Location target;
    if (FileError error = LocateForChange(from, true, source); error != FileError::None) {
        return error;
    }
    if (FileError error = LocateForChange(to, false, target); error != FileError::None) {
        return error;
    }
    if (source.names.empty() || target.names.empty()) return FileError::Refused;
    const std::string sourceName = HostName(source.names.back());
    std::string destination = HostName(target.names.back());
    unsigned int noReplace = RENAME_NOREPLACE;
    if (target.exists) {
        // Equal names mean that both paths reached the same entry. Renaming "readme" to "README"
        // matches the target to "readme" on disk, and lastName still holds the "README" to use. If
        // both spellings exist, each matches itself, the names differ and the result is Exists.
        if (target.drive != source.drive || target.names != source.names) return FileError::Exists;
        // The same entry under another case: only the case of its name changes.
        destination = HostName(target.lastName);
        // A host file system that ignores case already has the new spelling, and would refuse the
        // rename if replacing were forbidden.
        noReplace = 0;
    }
    int result = ::renameat2(source.parent.Get(), sourceName.c_str(), target.parent.Get(),
                             destination.c_str(), noReplace);
    // Not every file system can refuse to replace; there the check above has to do.
    if (result != 0 && errno == EINVAL && noReplace != 0) {
        result = ::renameat(source.parent.Get(), sourceName.c_str(), target.parent.Get(),
                            destination.c_str());
    }
    return result == 0 ? FileError::None : FileErrorFromErrno(errno);
}

FileError MountedFileSystem::Replace(std::string_view from, std::string_view to) {
    Location source;
    Location target;
    if (FileError error = LocateForChange(from, true, source); error != FileError::None) return error;
    // Located as an entry, so that a link at the target, even a dangling one, is replaced itself
    // and its destination is left alone.
    if (FileError error = LocateForChange(to, false, target, true); error != FileError::None) return error;
    // A rename cannot cross file systems, and two drives may lie on different ones.
    if (source.names.empty() || target.names.empty() || source.drive != target.drive) return FileError::Refused;
    if (S_ISDIR(source.info.st_mode)) return FileError::IsADirectory;
    // A link at the target is an entry of its own: lstat, not the followed stat.
    const std::string destination = HostName(target.names.back());
    struct stat entry {};
    if (::fstatat(target.parent.Get(), destination.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(entry.st_mode)) {
        return FileError::IsADirectory;
    }
    const std::string sourceName = HostName(source.names.back());
    {
        UniqueFd data(::openat(source.parent.Get(), sourceName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!data.IsOpen()) return FileErrorFromErrno(errno);
        // The data has to reach the disk before the rename. In the other order a power cut could
        // leave the target's name on a file whose contents were never written.
        if (fCalls->Sync(data.Get()) != 0) return FileErrorFromErrno(errno);
    }
    if (fCalls->RenameAt(source.parent.Get(), sourceName.c_str(), target.parent.Get(), destination.c_str()) != 0) {
        return FileErrorFromErrno(errno);
    }
    // From here the new file is what the target names: a caller told of a
    // failure would take the old file as kept. A folder that won't sync is
    // tried once more and then left to the disk's own write-back, and said.
    const fs::path shown = target.drive->info.hostFolder / HostPath(target.names);
    auto syncAfterRename = [&](std::string_view path, const char* folder) {
        FileError error = SyncFolder(path);
        if (error == FileError::None) return;
        std::fprintf(stderr, "kestro: %s is in place, but %s could not be synced (%s); trying again\n",
                     shown.c_str(), folder, FileErrorText(error));
        error = SyncFolder(path);
        if (error == FileError::None) return;
        std::fprintf(stderr,
                     "kestro: %s is in place, but %s still could not be synced (%s): a power cut could bring "
                     "back the file it replaced\n",
                     shown.c_str(), folder, FileErrorText(error));
    };
    syncAfterRename(to, "its folder");
    // The folders are the same when all names but the last agree; the drives were compared above,
    // and neither list is empty, so end() - 1 is valid. One sync then covers both names. Otherwise
    // the source's folder needs its own, to make the removal of the old name last.
    const bool sameFolder = source.names.size() == target.names.size() &&
                            std::equal(source.names.begin(), source.names.end() - 1, target.names.begin());
    if (!sameFolder) syncAfterRename(from, "the folder it came from");
    return FileError::None;
}

FileError MountedFileSystem::CreateDirectory(std::string_view windowsPath) {
    Location location;
    if (FileError error = LocateForChange(windowsPath, false, location); error != FileError::None) {
        return error;
    }
    if (location.exists) return FileError::Exists;
    // Makes the last folder only: a missing one on the way was already answered with NotFound by
    // Locate. The umask reduces the 0777.
    return ::mkdirat(location.parent.Get(), HostName(location.names.back()).c_str(), 0777) == 0
               ? FileError::None
               : FileErrorFromErrno(errno);
}

FileError MountedFileSystem::SetReadOnly(std::string_view windowsPath, bool readOnly) {
    Location location;
    if (FileError error = LocateForChange(windowsPath, true, location); error != FileError::None) {
        return error;
    }
    if (S_ISDIR(location.info.st_mode)) return FileError::None;
    // The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID
    // and sticky.
    mode_t mode = location.info.st_mode & 07777;
    // Setting clears all three write bits, clearing gives back just the owner's: 0664 becomes 0444
    // and then 0644.
    mode = readOnly ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    return ChangeMode(location.target.Get(), location.drive->root.Get(), HostPath(location.names),
                      mode);
}

FileError MountedFileSystem::SyncFolder(std::string_view windowsPath) {
    Location location;
    // The last name may be missing: Replace calls this with the source's path after the rename has
    // taken that name away.
    if (FileError error = Locate(windowsPath, false, location); error != FileError::None) return error;
    if (location.drive->info.type == DriveType::CdRom) return FileError::None;
    // The folder's O_PATH descriptor can't be synced: it is opened for reading
    // beneath the root, by the names Locate matched.
    std::vector<std::string> folder = location.names;
    // What gets synced is the folder holding the path's last name: for "C:\SAVE\A.DAT" it is SAVE,
    // and for a path to a folder it is that folder's parent. The root stands for itself.
    if (!folder.empty()) folder.pop_back();
    UniqueFd descriptor(OpenBeneath(location.drive->root.Get(), HostPath(folder), O_RDONLY | O_DIRECTORY));
    if (!descriptor.IsOpen()) return WalkError(errno);
    int result;
    do {
        // A sync cut short by a signal has not done its work, so EINTR starts it again; other
        // errors end the loop and are returned.
        result = fCalls->Sync(descriptor.Get());
    } while (result != 0 && errno == EINTR);
    return result == 0 ? FileError::None : FileErrorFromErrno(errno);
}

}  // namespace kestro::host
