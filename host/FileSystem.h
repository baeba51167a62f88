#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestro::host {

// Why a file operation failed, in the terms the program reports to the player.
enum class FileError {
    None,
    NotFound,       // no such file or folder
    Refused,        // the path leaves the mounted roots, names no drive, or has invalid characters
    Exists,         // creating something that is already there
    AccessDenied,
    NotADirectory,
    IsADirectory,
    NoSpace,
    IoError,
    InUse,          // another opening holds a lock that conflicts
};

const char* FileErrorText(FileError error);

enum class FileMode {
    Read,           // existing file, read only
    ReadWrite,      // existing file, read and write
    CreateNew,      // a new file; fails with Exists if there is one
    CreateAlways,   // a new file or an existing one emptied
    OpenAlways,     // an existing file, or a new empty one; read and write
};

// An advisory lock on a file, held by one opening of it (in this process or
// another): any number of shared ones, or one exclusive one. Only openings
// that ask for locks are kept out; reads and writes are never refused.
enum class FileLock {
    None,
    Shared,
    Exclusive,  // the opening must be able to write
};

// An open file. Positions and lengths are 64-bit; the database above keeps its
// own 32-bit marks and checks them against these.
class File {
public:
    virtual ~File() = default;
    // Sequential access at the current position; they return bytes moved.
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t count) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t Position() const = 0;
    // Exact access at a position: true only when every byte was moved. A read
    // that runs past the end moves what is there and answers false.
    virtual bool ReadAt(uint64_t position, void* buffer, size_t count) = 0;
    virtual bool WriteAt(uint64_t position, const void* buffer, size_t count) = 0;
    virtual uint64_t Length() const = 0;
    virtual bool SetLength(uint64_t length) = 0;
    // Pushes written data to the disk.
    virtual bool Flush() = 0;
    virtual FileError LastError() const = 0;
    // Takes, changes or lets go of this opening's lock, without waiting: InUse
    // when another opening holds one that conflicts, and this opening then
    // keeps the lock it held. Shared to exclusive is one step: no other opening
    // takes the file in between. Closing the file lets go of its lock. Files
    // that no other opening can reach (bytes of one owner) have nothing to
    // lock against and keep this default.
    virtual FileError Lock(FileLock lock) {
        (void)lock;
        return FileError::None;
    }
    // How many names (hard links) the file has; 0 when that cannot be told
    // (LastError() then says why). Files that no other opening can reach have
    // one and keep this default.
    virtual uint64_t LinkCount() const { return 1; }
};

enum class DriveType { Fixed, CdRom };

struct DriveInfo {
    char letter = 'C';            // upper case
    DriveType type = DriveType::Fixed;
    std::string volumeLabel;
    std::filesystem::path hostFolder;
};

struct DirectoryEntry {
    std::string name;             // the host's name, in Windows-1252
    bool isDirectory = false;
    bool isReadOnly = false;
    uint64_t size = 0;
};

// Windows-style paths over host folders. Each mounted drive letter stands for one
// host folder (the install folder, a game disc, the user's data folder); a path is
// resolved by drive, then component by component, names matched without regard to
// case. Nothing outside the mounted folders can be reached: a path with no drive
// mounted, with ".." above its drive's root, or with characters Windows refuses in
// names, fails with FileError::Refused.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual std::vector<DriveInfo> Drives() const = 0;
    virtual std::optional<DriveInfo> Drive(char letter) const = 0;
    virtual std::optional<uint64_t> FreeSpace(char letter) const = 0;

    // The folder that relative paths start from, in Windows form ("C:\" or
    // "C:\SAVES\"); starts as the root of the first drive mounted.
    virtual std::string CurrentDirectory() const = 0;
    virtual FileError SetCurrentDirectory(std::string_view windowsPath) = 0;

    // The host path a Windows path names. With mustExist false the last
    // component need not exist (its folder must).
    virtual std::filesystem::path Resolve(std::string_view windowsPath, bool mustExist,
                                          FileError* error = nullptr) const = 0;

    virtual std::unique_ptr<File> Open(std::string_view windowsPath, FileMode mode,
                                       FileError* error = nullptr) = 0;

    virtual bool Exists(std::string_view windowsPath) const = 0;
    virtual bool IsDirectory(std::string_view windowsPath) const = 0;
    virtual std::optional<DirectoryEntry> Stat(std::string_view windowsPath) const = 0;
    // Entries of a folder whose names match a Windows wildcard pattern ('*' and
    // '?', case-blind), sorted by name; "." and ".." are not listed.
    virtual std::vector<DirectoryEntry> List(std::string_view windowsFolder,
                                             std::string_view pattern = "*") const = 0;

    virtual FileError Delete(std::string_view windowsPath) = 0;
    virtual FileError Rename(std::string_view from, std::string_view to) = 0;
    // Renames from over to, which may exist and is then replaced whole: a
    // reader of to finds the old file or the new, never a mix. A link at to is
    // replaced itself, never followed. from's data is synced before the
    // rename and the folders' entries after it, so the replacement outlasts a
    // power cut. Once renamed, the replace answers None: to holds the new file
    // whatever follows, and a folder sync that fails is tried once more and
    // logged. Both must lie on one drive; a folder at to is refused (IsADirectory).
    virtual FileError Replace(std::string_view from, std::string_view to) = 0;
    virtual FileError CreateDirectory(std::string_view windowsPath) = 0;
    virtual FileError SetReadOnly(std::string_view windowsPath, bool readOnly) = 0;
    // Makes the entries created, renamed and deleted so far in the folder that
    // holds windowsPath last through a power cut (the path itself need not exist).
    virtual FileError SyncFolder(std::string_view windowsPath) = 0;
};

}  // namespace kestro::host
