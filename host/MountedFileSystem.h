#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/FileCalls.h"
#include "host/FileSystem.h"
#include "host/PosixFile.h"

namespace kestro::host {

// The FileSystem over host folders mounted as drive letters.
//
// Beyond the rules of FileSystem:
// - Names are Windows-1252 here and UTF-8 on the host, converted both ways.
//   Letters match without regard to case as Windows-1252 letters (ASCII, the
//   accented Latin-1 ones, S/Z caron, OE, Y diaeresis); every other byte only
//   itself. When several host names match, the smallest is taken.
// - Trailing dots and spaces of a name are dropped; a name that
//   is nothing else, or a device name (CON, NUL, COM1, ...), is refused. An empty
//   path is NotFound.
// - Every operation walks from a descriptor of its drive's folder, held from
//   Mount on, and is kept beneath it in the same step that opens or changes
//   the entry: a folder swapped for a link by another process cannot lead
//   outside. Resolve's path is only for showing or for libraries
//   that want a path; it carries no such guarantee.
// - Symbolic links may be followed only where they lead inside their drive;
//   a dangling link is refused, since what it would create is unknown.
// - A file is read-only when its owner write bit is clear, even for root.
//   Folders ignore SetReadOnly, as the attribute means nothing on them.
// - A CD-ROM drive is read-only: changes fail with AccessDenied, every entry is
//   read-only and FreeSpace is 0.
// - Host names that could not be opened through a Windows path are not listed:
//   those that are not UTF-8, hold a character Windows-1252 lacks or a '\', or
//   that the rules above refuse.
// The name one path component stands for under the rules above (trailing
// dots and spaces dropped), or empty when a Windows path cannot hold it.
// Separators are the caller's: a component never holds one.
std::string CleanWindowsName(std::string_view name);

class MountedFileSystem : public FileSystem {
public:
    MountedFileSystem();

    // Mounts a host folder as a drive. False when the letter is not A-Z (either
    // case) or already mounted, or the folder does not exist. The first drive
    // mounted gives the starting current directory (its root).
    // With followLink false, a link at the folder's own name is refused: the
    // drive is the folder that stands there, never where a link leads.
    bool Mount(const DriveInfo& drive, bool followLink = true);

    std::vector<DriveInfo> Drives() const override;
    std::optional<DriveInfo> Drive(char letter) const override;
    std::optional<uint64_t> FreeSpace(char letter) const override;

    // Empty until a drive is mounted.
    std::string CurrentDirectory() const override;
    FileError SetCurrentDirectory(std::string_view windowsPath) override;

    std::filesystem::path Resolve(std::string_view windowsPath, bool mustExist,
                                  FileError* error = nullptr) const override;
    std::unique_ptr<File> Open(std::string_view windowsPath, FileMode mode,
                               FileError* error = nullptr) override;

    bool Exists(std::string_view windowsPath) const override;
    bool IsDirectory(std::string_view windowsPath) const override;
    std::optional<DirectoryEntry> Stat(std::string_view windowsPath) const override;
    std::vector<DirectoryEntry> List(std::string_view windowsFolder,
                                     std::string_view pattern = "*") const override;

    FileError Delete(std::string_view windowsPath) override;
    FileError Rename(std::string_view from, std::string_view to) override;
    FileError Replace(std::string_view from, std::string_view to) override;
    FileError CreateDirectory(std::string_view windowsPath) override;
    FileError SetReadOnly(std::string_view windowsPath, bool readOnly) override;
    // A CD-ROM drive has nothing to sync: None.
    FileError SyncFolder(std::string_view windowsPath) override;

    // The syncs and renames of Replace and SyncFolder go through calls from
    // now on (a test's, which must outlive its use); null gives the system's
    // back.
    void UseFileCalls(FileCalls* calls) { fCalls = calls != nullptr ? calls : &SystemFileCalls(); }

private:
    struct MountedDrive {
        DriveInfo info;
        UniqueFd root;  // O_PATH descriptor of the host folder
    };

    // Where a Windows path leads.
    struct Location {
        const MountedDrive* drive = nullptr;
        std::vector<std::string> names;  // host names from the drive root, in Windows-1252
        std::string lastName;            // the last name as given
        UniqueFd parent;                 // O_PATH: the folder holding the last name (the root for none)
        bool exists = false;
        UniqueFd target;                 // O_PATH, links followed: the entry, when it exists
        struct stat info {};             // of target, or of the link itself when located as an entry
    };

    // With entry set, a link at the last name is that entry itself, found and
    // described (lstat) without following it, for the operations that replace
    // or remove the name rather than reach what it leads to.
    FileError Locate(std::string_view windowsPath, bool mustExist, Location& location, bool entry = false) const;
    // Locate for an operation that changes the drive.
    FileError LocateForChange(std::string_view windowsPath, bool mustExist, Location& location,
                              bool entry = false) const;

    std::map<char, MountedDrive> fDrives;
    char fCurrentDrive = 0;
    std::vector<std::string> fCurrentNames;  // as Location::names
    FileCalls* fCalls = &SystemFileCalls();
};

}  // namespace kestro::host
