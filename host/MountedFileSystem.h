#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/FileSystem.h"

namespace kestro::host {

// The FileSystem over host folders mounted as drive letters.
//
// Beyond the rules of FileSystem:
// - Names are bytes: ASCII letters match without regard to case, every other
//   byte only itself. When several host names match, the smallest is taken.
// - Trailing dots and spaces of a name are dropped, as Windows does; a name that
//   is nothing else, or a device name (CON, NUL, COM1, ...), is refused. An empty
//   path is NotFound.
// - Symbolic links may be followed only where they lead inside their drive;
//   a dangling link is refused, since what it would create is unknown.
// - A file is read-only when its owner write bit is clear, even for root.
//   Folders ignore SetReadOnly, as the attribute means nothing on them.
// - A CD-ROM drive is read-only: changes fail with AccessDenied, every entry is
//   read-only and FreeSpace is 0.
// - Host names that could not be opened through a Windows path are not listed.
class MountedFileSystem : public FileSystem {
public:
    MountedFileSystem();

    // Mounts a host folder as a drive. False when the letter is not A-Z (either
    // case) or already mounted, or the folder does not exist. The first drive
    // mounted gives the starting current directory (its root).
    bool Mount(const DriveInfo& drive);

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
    FileError CreateDirectory(std::string_view windowsPath) override;
    FileError SetReadOnly(std::string_view windowsPath, bool readOnly) override;

private:
    struct MountedDrive {
        DriveInfo info;
        std::filesystem::path realRoot;  // canonical host folder, for confinement
    };

    // Where a Windows path leads.
    struct Location {
        const MountedDrive* drive = nullptr;
        std::vector<std::string> names;  // host names from the drive root
        std::string lastName;            // the last name as given
        std::filesystem::path host;
        bool exists = false;
    };

    FileError Locate(std::string_view windowsPath, bool mustExist, Location& location) const;
    // Locate for an operation that changes the drive.
    FileError LocateForChange(std::string_view windowsPath, bool mustExist,
                              Location& location) const;

    std::map<char, MountedDrive> fDrives;
    char fCurrentDrive = 0;
    std::vector<std::string> fCurrentNames;  // host names from the drive root
};

}  // namespace kestro::host
