#include "host/MountedFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "host/PosixFile.h"

namespace kestro::host {

namespace fs = std::filesystem;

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
    }
    return "unknown error";
}

namespace {

char FoldCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldCase);
    return folded;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsDeviceName(std::string_view name) {
    std::string stem = Folded(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (stem == device) return true;
    }
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

// The name Windows would use for one path component (trailing dots and spaces
// dropped), or empty when it refuses the name.
std::string CleanName(std::string_view name) {
    constexpr std::string_view kRefused = "<>:\"|?*";
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 32 || kRefused.find(c) != kRefused.npos) return {};
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    if (name.empty() || IsDeviceName(name)) return {};
    return std::string(name);
}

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
    return p == pattern.size();
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    if (WildcardMatch(pattern, name)) return true;
    // As on Windows, "x.*" also matches a name with no extension ("*.*" matches all).
    return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
           WildcardMatch(pattern.substr(0, pattern.size() - 2), name);
}

bool FoldedLess(const std::string& a, const std::string& b) {
    std::string foldedA = Folded(a);
    std::string foldedB = Folded(b);
    return foldedA != foldedB ? foldedA < foldedB : a < b;
}

// Whether host, with every link followed, lies inside root (a canonical path).
bool IsConfined(const fs::path& host, const fs::path& root) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(host, ec);
    if (ec) return false;
    return std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first == root.end();
}

// The entry of folder that name stands for: itself when present, else the
// smallest case-blind match; empty when there is none.
std::string MatchName(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::symlink_status(folder / name, ec).type() != fs::file_type::not_found && !ec) {
        return name;
    }
    std::string best;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (candidate.size() == name.size() && Folded(candidate) == Folded(name) &&
            (best.empty() || candidate < best)) {
            best = std::move(candidate);
        }
    }
    return best;
}

std::optional<struct stat> StatOf(const fs::path& host) {
    struct stat info {};
    if (::stat(host.c_str(), &info) != 0) return std::nullopt;
    return info;
}

bool IsReadOnlyFile(const fs::path& host) {
    auto info = StatOf(host);
    return info && !S_ISDIR(info->st_mode) && (info->st_mode & S_IWUSR) == 0;
}

std::optional<DirectoryEntry> Describe(const fs::path& host, std::string name, bool onCdRom) {
    auto info = StatOf(host);
    if (!info) return std::nullopt;
    DirectoryEntry entry;
    entry.name = std::move(name);
    entry.isDirectory = S_ISDIR(info->st_mode);
    entry.isReadOnly = onCdRom || (!entry.isDirectory && (info->st_mode & S_IWUSR) == 0);
    entry.size = S_ISREG(info->st_mode) ? static_cast<uint64_t>(info->st_size) : 0;
    return entry;
}

}  // namespace

MountedFileSystem::MountedFileSystem() = default;

bool MountedFileSystem::Mount(const DriveInfo& drive) {
    const char letter = FoldCase(drive.letter);
    if (letter < 'A' || letter > 'Z' || fDrives.contains(letter)) return false;
    std::error_code ec;
    MountedDrive mounted{drive, fs::canonical(drive.hostFolder, ec)};
    if (ec || !fs::is_directory(mounted.realRoot, ec)) return false;
    mounted.info.letter = letter;
    mounted.info.hostFolder = fs::absolute(drive.hostFolder, ec);
    if (ec) return false;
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
    if (::statvfs(found->second.info.hostFolder.c_str(), &info) != 0) return std::nullopt;
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

std::string MountedFileSystem::CurrentDirectory() const {
    if (fCurrentDrive == 0) return {};
    std::string path{fCurrentDrive, ':', '\\'};
    for (const std::string& name : fCurrentNames) path += name + '\\';
    return path;
}

FileError MountedFileSystem::SetCurrentDirectory(std::string_view windowsPath) {
    Location location;
    if (FileError error = Locate(windowsPath, true, location); error != FileError::None) {
        return error;
    }
    std::error_code ec;
    if (!fs::is_directory(location.host, ec)) return FileError::NotADirectory;
    fCurrentDrive = location.drive->info.letter;
    fCurrentNames = std::move(location.names);
    return FileError::None;
}

FileError MountedFileSystem::Locate(std::string_view windowsPath, bool mustExist,
                                    Location& location) const {
    if (windowsPath.empty()) return FileError::NotFound;
    // "\\server\share", "\\?\C:\..." and "\\.\device" all start with two separators.
    if (windowsPath.size() >= 2 && IsSeparator(windowsPath[0]) && IsSeparator(windowsPath[1])) {
        return FileError::Refused;
    }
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
    if (letter == fCurrentDrive && (rest.empty() || !IsSeparator(rest[0]))) names = fCurrentNames;
    while (!rest.empty()) {
        size_t end = std::min(rest.find_first_of("\\/"), rest.size());
        std::string_view part = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (names.empty()) return FileError::Refused;
            names.pop_back();
            continue;
        }
        std::string name = CleanName(part);
        if (name.empty()) return FileError::Refused;
        names.push_back(std::move(name));
    }

    location.drive = &drive;
    location.lastName = names.empty() ? std::string() : names.back();
    location.host = drive.info.hostFolder;
    std::error_code ec;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        std::string match = MatchName(location.host, names[i]);
        if (match.empty() && (!last || mustExist)) {
            return IsConfined(location.host, drive.realRoot) ? FileError::NotFound
                                                             : FileError::Refused;
        }
        if (!match.empty()) names[i] = std::move(match);
        location.host /= names[i];
        if (!last && !fs::is_directory(location.host, ec)) {
            return IsConfined(location.host, drive.realRoot) ? FileError::NotADirectory
                                                             : FileError::Refused;
        }
    }
    location.exists = fs::exists(location.host, ec);
    if (!location.exists && fs::is_symlink(fs::symlink_status(location.host, ec))) {
        return FileError::Refused;
    }
    if (!IsConfined(location.host, drive.realRoot)) return FileError::Refused;
    location.names = std::move(names);
    return FileError::None;
}

FileError MountedFileSystem::LocateForChange(std::string_view windowsPath, bool mustExist,
                                             Location& location) const {
    FileError error = Locate(windowsPath, mustExist, location);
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
    return result == FileError::None ? location.host : fs::path();
}

std::unique_ptr<File> MountedFileSystem::Open(std::string_view windowsPath, FileMode mode,
                                              FileError* error) {
    auto fail = [&](FileError result) -> std::unique_ptr<File> {
        if (error != nullptr) *error = result;
        return nullptr;
    };
    const bool writes = mode != FileMode::Read;
    const bool mustExist = mode == FileMode::Read || mode == FileMode::ReadWrite;
    Location location;
    FileError result = writes ? LocateForChange(windowsPath, mustExist, location)
                              : Locate(windowsPath, mustExist, location);
    if (result != FileError::None) return fail(result);
    if (location.exists) {
        std::error_code ec;
        fs::file_status status = fs::status(location.host, ec);
        if (fs::is_directory(status)) return fail(FileError::IsADirectory);
        // Devices and pipes could block or misbehave; the game only has plain files.
        if (!fs::is_regular_file(status)) return fail(FileError::AccessDenied);
        if (mode == FileMode::CreateNew) return fail(FileError::Exists);
        if (writes && IsReadOnlyFile(location.host)) return fail(FileError::AccessDenied);
    }
    int flags = O_CLOEXEC | (writes ? O_RDWR : O_RDONLY);
    if (mode == FileMode::CreateNew) flags |= O_CREAT | O_EXCL;
    if (mode == FileMode::CreateAlways) flags |= O_CREAT | O_TRUNC;
    if (mode == FileMode::OpenAlways) flags |= O_CREAT;
    int descriptor;
    do {
        descriptor = ::open(location.host.c_str(), flags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return fail(FileErrorFromErrno(errno));
    if (error != nullptr) *error = FileError::None;
    return std::make_unique<PosixFile>(descriptor);
}

bool MountedFileSystem::Exists(std::string_view windowsPath) const {
    Location location;
    return Locate(windowsPath, true, location) == FileError::None;
}

bool MountedFileSystem::IsDirectory(std::string_view windowsPath) const {
    Location location;
    std::error_code ec;
    return Locate(windowsPath, true, location) == FileError::None &&
           fs::is_directory(location.host, ec);
}

std::optional<DirectoryEntry> MountedFileSystem::Stat(std::string_view windowsPath) const {
    Location location;
    if (Locate(windowsPath, true, location) != FileError::None) return std::nullopt;
    return Describe(location.host, location.names.empty() ? std::string() : location.names.back(),
                    location.drive->info.type == DriveType::CdRom);
}

std::vector<DirectoryEntry> MountedFileSystem::List(std::string_view windowsFolder,
                                                    std::string_view pattern) const {
    std::vector<DirectoryEntry> entries;
    Location location;
    std::error_code ec;
    if (Locate(windowsFolder, true, location) != FileError::None ||
        !fs::is_directory(location.host, ec)) {
        return entries;
    }
    const MountedDrive& drive = *location.drive;
    for (fs::directory_iterator it(location.host, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!MatchesPattern(pattern, name) || CleanName(name) != name) continue;
        std::error_code linkError;
        if (it->is_symlink(linkError) && !IsConfined(it->path(), drive.realRoot)) continue;
        auto entry = Describe(it->path(), std::move(name), drive.info.type == DriveType::CdRom);
        if (entry) entries.push_back(std::move(*entry));
    }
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
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(location.host, ec))) {
        return ::rmdir(location.host.c_str()) == 0 ? FileError::None : FileErrorFromErrno(errno);
    }
    if (IsReadOnlyFile(location.host)) return FileError::AccessDenied;
    return ::unlink(location.host.c_str()) == 0 ? FileError::None : FileErrorFromErrno(errno);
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
    fs::path destination = target.host;
    if (target.exists) {
        if (target.host != source.host) return FileError::Exists;
        // The same entry under another case: only the case of its name changes.
        destination = target.host.parent_path() / target.lastName;
    }
    return ::rename(source.host.c_str(), destination.c_str()) == 0 ? FileError::None
                                                                   : FileErrorFromErrno(errno);
}

FileError MountedFileSystem::CreateDirectory(std::string_view windowsPath) {
    Location location;
    if (FileError error = LocateForChange(windowsPath, false, location); error != FileError::None) {
        return error;
    }
    if (location.exists) return FileError::Exists;
    return ::mkdir(location.host.c_str(), 0777) == 0 ? FileError::None : FileErrorFromErrno(errno);
}

FileError MountedFileSystem::SetReadOnly(std::string_view windowsPath, bool readOnly) {
    Location location;
    if (FileError error = LocateForChange(windowsPath, true, location); error != FileError::None) {
        return error;
    }
    auto info = StatOf(location.host);
    if (!info) return FileErrorFromErrno(errno);
    if (S_ISDIR(info->st_mode)) return FileError::None;
    mode_t mode = info->st_mode & 07777;
    mode = readOnly ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    return ::chmod(location.host.c_str(), mode) == 0 ? FileError::None : FileErrorFromErrno(errno);
}

}  // namespace kestro::host
