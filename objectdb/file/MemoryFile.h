#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/FileSystem.h"

// The bytes of one in-memory file, shared by every MemoryFile opened on it, and
// the faults planned for it. Operations are counted per kind over all the
// openings; a planned fault strikes the nth operation of its kind counted from
// the moment it was planned (1 = the next one), or that one and every later one.
class MemoryFileData {
public:
    enum class Operation { Read, Write, Flush, SetLength };

    MemoryFileData() = default;
    explicit MemoryFileData(std::vector<uint8_t> bytes) : fBytes(std::move(bytes)) {}

    void FailRead(uint64_t nth, kestro::host::FileError error = kestro::host::FileError::IoError,
                  bool andLater = false) {
        Plan(Operation::Read, nth, error, 0, andLater);
    }
    // The write moves its first `written` bytes, then fails.
    void FailWrite(uint64_t nth, kestro::host::FileError error = kestro::host::FileError::IoError,
                   size_t written = 0, bool andLater = false) {
        Plan(Operation::Write, nth, error, written, andLater);
    }
    // A write that stops short with the disk full.
    void ShortWrite(uint64_t nth, size_t written) {
        Plan(Operation::Write, nth, kestro::host::FileError::NoSpace, written, false);
    }
    void FailFlush(uint64_t nth, kestro::host::FileError error = kestro::host::FileError::IoError) {
        Plan(Operation::Flush, nth, error, 0, false);
    }
    void FailSetLength(uint64_t nth, kestro::host::FileError error = kestro::host::FileError::NoSpace) {
        Plan(Operation::SetLength, nth, error, 0, false);
    }
    void ClearFaults() { fFaults.clear(); }

    // Operations of a kind so far, failed ones included.
    uint64_t Count(Operation operation) const { return fCounts[static_cast<int>(operation)]; }

    // While fLogReads is set, every read as it was asked for: tests count
    // what is read where.
    struct Extent {
        uint64_t fPosition;
        size_t fCount;
    };
    bool fLogReads = false;
    std::vector<Extent> fReads;

    // Counts one operation; true, with the fault's error and byte count, when a
    // planned fault strikes it.
    bool Strike(Operation operation, kestro::host::FileError& error, size_t& moved);

    std::vector<uint8_t> fBytes;
    bool fReadOnly = false;
    // The names the file has (MemoryFile::LinkCount): tests give it more.
    uint64_t fLinks = 1;
    // The locks its openings hold (MemoryFile::Lock).
    uint32_t fSharedLocks = 0;
    bool fExclusiveLock = false;
    // Writes and lengths past this fail with NoSpace.
    uint64_t fCapacity = uint64_t{64} << 20;

private:
    struct Fault {
        Operation operation;
        uint64_t at;
        kestro::host::FileError error;
        size_t moved;
        bool andLater;
    };
    void Plan(Operation operation, uint64_t nth, kestro::host::FileError error, size_t moved, bool andLater);

    std::vector<Fault> fFaults;
    uint64_t fCounts[4] = {};
};

// A host File over a MemoryFileData: exact reads and writes at a position, with
// the data's planned faults. Opened read-only, every change fails with
// AccessDenied, and so does an exclusive lock. Locks are kept on the data, so
// two openings of one memory file keep each other out as two openings of a
// host file do; destruction lets go.
class MemoryFile : public kestro::host::File {
public:
    explicit MemoryFile(std::shared_ptr<MemoryFileData> data = std::make_shared<MemoryFileData>(),
                        bool writable = true);
    ~MemoryFile() override;
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    bool Seek(uint64_t position) override;
    uint64_t Position() const override { return fPosition; }
    bool ReadAt(uint64_t position, void* buffer, size_t count) override;
    bool WriteAt(uint64_t position, const void* buffer, size_t count) override;
    uint64_t Length() const override { return fData->fBytes.size(); }
    bool SetLength(uint64_t length) override;
    bool Flush() override;
    kestro::host::FileError LastError() const override { return fLastError; }
    kestro::host::FileError Lock(kestro::host::FileLock lock) override;
    uint64_t LinkCount() const override { return fData->fLinks; }

    const std::shared_ptr<MemoryFileData>& Data() const { return fData; }

private:
    size_t ReadSome(uint64_t position, void* buffer, size_t count);
    size_t WriteSome(uint64_t position, const void* buffer, size_t count, bool& complete);

    std::shared_ptr<MemoryFileData> fData;
    bool fWritable;
    uint64_t fPosition = 0;
    kestro::host::FileError fLastError = kestro::host::FileError::None;
    kestro::host::FileLock fLock = kestro::host::FileLock::None;
};

// A FileSystem of memory files on one drive C:, for database tests. Paths are
// matched without regard to ASCII case, '/' and '\' alike; a path without a
// drive lies in C:\. Folders are not kept: every file lies in a flat table.
class MemoryFileSystem : public kestro::host::FileSystem {
public:
    // Adds (or replaces) a file; answers its data.
    std::shared_ptr<MemoryFileData> Add(std::string_view windowsPath, std::vector<uint8_t> bytes = {});
    // The data of a file, or null.
    std::shared_ptr<MemoryFileData> Find(std::string_view windowsPath) const;
    // The next Open fails with this error.
    void FailNextOpen(kestro::host::FileError error) { fOpenFailure = error; }

    std::vector<kestro::host::DriveInfo> Drives() const override;
    std::optional<kestro::host::DriveInfo> Drive(char letter) const override;
    std::optional<uint64_t> FreeSpace(char letter) const override;
    std::string CurrentDirectory() const override { return "C:\\"; }
    kestro::host::FileError SetCurrentDirectory(std::string_view windowsPath) override;
    // Memory files have no host path: always empty, with Refused.
    std::filesystem::path Resolve(std::string_view windowsPath, bool mustExist,
                                  kestro::host::FileError* error = nullptr) const override;
    std::unique_ptr<kestro::host::File> Open(std::string_view windowsPath, kestro::host::FileMode mode,
                                             kestro::host::FileError* error = nullptr) override;
    bool Exists(std::string_view windowsPath) const override;
    bool IsDirectory(std::string_view windowsPath) const override;
    std::optional<kestro::host::DirectoryEntry> Stat(std::string_view windowsPath) const override;
    std::vector<kestro::host::DirectoryEntry> List(std::string_view windowsFolder,
                                                   std::string_view pattern = "*") const override;
    kestro::host::FileError Delete(std::string_view windowsPath) override;
    kestro::host::FileError Rename(std::string_view from, std::string_view to) override;
    kestro::host::FileError Replace(std::string_view from, std::string_view to) override;
    kestro::host::FileError CreateDirectory(std::string_view windowsPath) override;
    kestro::host::FileError SetReadOnly(std::string_view windowsPath, bool readOnly) override;
    // Memory files have nothing to sync: None, and counted.
    kestro::host::FileError SyncFolder(std::string_view windowsPath) override;
    uint64_t FolderSyncs() const { return fFolderSyncs; }

    // The table key of a path: upper case, backslashes, with a drive.
    static std::string Key(std::string_view windowsPath);
    // Every file, by key.
    const std::map<std::string, std::shared_ptr<MemoryFileData>>& Files() const { return fFiles; }

private:
    std::map<std::string, std::shared_ptr<MemoryFileData>> fFiles;
    kestro::host::FileError fOpenFailure = kestro::host::FileError::None;
    uint64_t fFolderSyncs = 0;
};
