#pragma once

// A FileSystem over another that counts the calls made on one drive and can
// make one of them fail, for tests that sweep a failure over every step of an
// operation on real files (a save into the user's data folder, say).
// (1) A call is counted when it reaches the disk and can report a failure:
//     Open, Delete, Rename, Replace, CreateDirectory, SetReadOnly, SyncFolder,
//     and on a file opened through this one Read, Write, ReadAt, WriteAt,
//     SetLength, Flush and Lock. Questions that cannot fail (Stat, List,
//     Exists, Length, Seek...) pass uncounted. Replace counts twice: its
//     rename, then the folder sync after it, which fails with the file
//     already in place.
// (2) Calls on other drives pass uncounted and untouched.
// (3) Faults, at the nth counted call from the moment one is planned:
//     - IoError: that call fails and changes nothing; later ones work.
//     - NoSpace: the disk is full from then on: that call and every later
//       one that may take room (a creating Open, Write, WriteAt, SetLength,
//       Flush, Rename, Replace, CreateDirectory, SyncFolder) fail with
//       NoSpace and change nothing; calls that take no room still work.
//     - Kill: the process ends there as far as the disk can tell: that call
//       and every later counted one fail and change nothing, files opened
//       before included. What was written before stays, synced or not.
// (4) Every counted call is logged (what, and the path), from the moment a
//     fault is planned, so that a sweep can name each position.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/FileSystem.h"

namespace kestro::host {

class FaultingFileSystem : public FileSystem {
public:
    enum class Fault { None, IoError, NoSpace, Kill };

    // One counted call: its name ("Open", "WriteAt", "Replace: folder
    // sync"...), the path, and whether it may take room on the disk.
    struct Call {
        std::string what;
        std::string path;
        bool takesRoom = false;
    };

    // base must outlive this and every file opened through it.
    FaultingFileSystem(FileSystem& base, char drive);

    // Starts counting again (and the log) from zero; the fault strikes at the
    // nth call from now (with Fault::None, or nth 0, none does).
    void Plan(Fault fault, uint64_t nth);
    uint64_t Calls() const { return static_cast<uint64_t>(fLog.size()); }
    const std::vector<Call>& Log() const { return fLog; }
    bool Struck() const { return fStruck; }
    // Whether the disk is past a kill: nothing reaches it any more.
    bool Killed() const { return fStruck && fFault == Fault::Kill; }

    std::vector<DriveInfo> Drives() const override { return fBase.Drives(); }
    std::optional<DriveInfo> Drive(char letter) const override { return fBase.Drive(letter); }
    std::optional<uint64_t> FreeSpace(char letter) const override;
    std::string CurrentDirectory() const override { return fBase.CurrentDirectory(); }
    FileError SetCurrentDirectory(std::string_view windowsPath) override {
        return fBase.SetCurrentDirectory(windowsPath);
    }
    std::filesystem::path Resolve(std::string_view windowsPath, bool mustExist,
                                  FileError* error = nullptr) const override {
        return fBase.Resolve(windowsPath, mustExist, error);
    }
    std::unique_ptr<File> Open(std::string_view windowsPath, FileMode mode, FileError* error = nullptr) override;
    bool Exists(std::string_view windowsPath) const override { return fBase.Exists(windowsPath); }
    bool IsDirectory(std::string_view windowsPath) const override { return fBase.IsDirectory(windowsPath); }
    std::optional<DirectoryEntry> Stat(std::string_view windowsPath) const override {
        return fBase.Stat(windowsPath);
    }
    std::vector<DirectoryEntry> List(std::string_view windowsFolder, std::string_view pattern = "*") const override {
        return fBase.List(windowsFolder, pattern);
    }
    FileError Delete(std::string_view windowsPath) override;
    FileError Rename(std::string_view from, std::string_view to) override;
    FileError Replace(std::string_view from, std::string_view to) override;
    FileError CreateDirectory(std::string_view windowsPath) override;
    FileError SetReadOnly(std::string_view windowsPath, bool readOnly) override;
    FileError SyncFolder(std::string_view windowsPath) override;

private:
    class FaultingFile;

    bool OnDrive(std::string_view windowsPath) const;
    // Counts a call on the drive; the error it is to fail with, or None to
    // let it through.
    FileError Count(std::string_view what, std::string_view path, bool takesRoom);

    FileSystem& fBase;
    char fDrive;
    Fault fFault = Fault::None;
    uint64_t fFailAt = 0;
    bool fStruck = false;
    std::vector<Call> fLog;
};

const char* FaultName(FaultingFileSystem::Fault fault);

}  // namespace kestro::host
