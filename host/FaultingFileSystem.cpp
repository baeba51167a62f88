/*
 * Stands between a caller and a base file system and decides, call by call, whether the base gets
 * to see it. On the chosen drive a counted call first goes through Count, which logs it and
 * answers the fault due; as a rule the base is reached only when that is None. Files opened there
 * are wrapped, so their reads and writes share the same log, count and fault. A test calls Plan,
 * runs the operation, then reads Struck and Log.
 */
#include "host/FaultingFileSystem.h"

#include <cctype>
#include <utility>

namespace kestro::host {

const char* FaultName(FaultingFileSystem::Fault fault) {
    switch (fault) {
        case FaultingFileSystem::Fault::None: return "none";
        case FaultingFileSystem::Fault::IoError: return "EIO";
        case FaultingFileSystem::Fault::NoSpace: return "ENOSPC";
        case FaultingFileSystem::Fault::Kill: return "kill";
    }
    return "?";
}

// A file on the counted drive: its calls are counted by, and fail with, the
// file system that opened it.
class FaultingFileSystem::FaultingFile : public File {
public:
    FaultingFile(FaultingFileSystem& owner, std::string path, std::unique_ptr<File> file)
        : fOwner(owner), fPath(std::move(path)), fFile(std::move(file)) {}

    size_t Read(void* buffer, size_t count) override {
        return Let("Read", false) ? fFile->Read(buffer, count) : 0;
    }
    size_t Write(const void* buffer, size_t count) override {
        return Let("Write", true) ? fFile->Write(buffer, count) : 0;
    }
    bool Seek(uint64_t position) override { return fFile->Seek(position); }
    uint64_t Position() const override { return fFile->Position(); }
    bool ReadAt(uint64_t position, void* buffer, size_t count) override {
        return Let("ReadAt", false) && fFile->ReadAt(position, buffer, count);
    }
    bool WriteAt(uint64_t position, const void* buffer, size_t count) override {
        return Let("WriteAt", true) && fFile->WriteAt(position, buffer, count);
    }
    uint64_t Length() const override { return fFile->Length(); }
    bool SetLength(uint64_t length) override { return Let("SetLength", true) && fFile->SetLength(length); }
    bool Flush() override { return Let("Flush", true) && fFile->Flush(); }
    // The fault of the last counted call comes first: the wrapped file never saw that call and
    // knows nothing of it.
    FileError LastError() const override { return fError != FileError::None ? fError : fFile->LastError(); }
    FileError Lock(FileLock lock) override { return Let("Lock", false) ? fFile->Lock(lock) : fError; }
    uint64_t LinkCount() const override { return fFile->LinkCount(); }

private:
    // Sets fError anew each time, so a call let through clears the fault of the one before, and
    // LastError turns to the wrapped file again.
    bool Let(std::string_view what, bool takesRoom) {
        fError = fOwner.Count(what, fPath, takesRoom);
        return fError == FileError::None;
    }

    // The file counts through this reference, so it must not outlive the file system that opened
    // it.
    FaultingFileSystem& fOwner;
    std::string fPath;
    std::unique_ptr<File> fFile;
    FileError fError = FileError::None;
};

FaultingFileSystem::FaultingFileSystem(FileSystem& base, char drive)
    : fBase(base), fDrive(static_cast<char>(std::toupper(static_cast<unsigned char>(drive)))) {}

void FaultingFileSystem::Plan(Fault fault, uint64_t nth) {
    fFault = nth == 0 ? Fault::None : fault;
    fFailAt = nth;
    fStruck = false;
    // Calls() is the size of the log, so clearing it also sets the count back to zero.
    fLog.clear();
}

bool FaultingFileSystem::OnDrive(std::string_view windowsPath) const {
    const bool named = windowsPath.size() >= 2 && windowsPath[1] == ':';
    // A path without a drive letter belongs to the drive of the current directory. The string is
    // held in a local because the view below points into it.
    const std::string current = named ? std::string() : fBase.CurrentDirectory();
    const std::string_view drive = named ? windowsPath : std::string_view(current);
    return !drive.empty() && std::toupper(static_cast<unsigned char>(drive[0])) == fDrive;
}

FileError FaultingFileSystem::Count(std::string_view what, std::string_view path, bool takesRoom) {
    // Logged before the test, so the first call after Plan is number 1. Calls are logged with no
    // fault planned as well, so a plain run lists the positions a sweep can strike.
    fLog.push_back({std::string(what), std::string(path), takesRoom});
    if (fFault == Fault::None) return FileError::None;
    // fStruck latches even when the nth call itself is let through: with NoSpace at 3 and a Read
    // there, the Read goes on to the base and a Write at 4 fails.
    if (!fStruck && Calls() == fFailAt) {
        fStruck = true;
        if (fFault == Fault::IoError) return FileError::IoError;
    }
    if (!fStruck) return FileError::None;
    switch (fFault) {
        case Fault::Kill: return FileError::IoError;
        case Fault::NoSpace: return takesRoom ? FileError::NoSpace : FileError::None;
        default: return FileError::None;
    }
}

std::optional<uint64_t> FaultingFileSystem::FreeSpace(char letter) const {
    // Stays 0 until the next Plan, even after a Delete.
    const bool full = fStruck && fFault == Fault::NoSpace &&
                      std::toupper(static_cast<unsigned char>(letter)) == fDrive;
    return full ? std::optional<uint64_t>(0) : fBase.FreeSpace(letter);
}

std::unique_ptr<File> FaultingFileSystem::Open(std::string_view windowsPath, FileMode mode, FileError* error) {
    if (!OnDrive(windowsPath)) return fBase.Open(windowsPath, mode, error);
    // On a full disk the other modes fail, while these two still reach the base.
    const bool creates = mode != FileMode::Read && mode != FileMode::ReadWrite;
    if (const FileError fault = Count("Open", windowsPath, creates); fault != FileError::None) {
        if (error != nullptr) *error = fault;
        return nullptr;
    }
    std::unique_ptr<File> file = fBase.Open(windowsPath, mode, error);
    if (file == nullptr) return nullptr;
    return std::make_unique<FaultingFile>(*this, std::string(windowsPath), std::move(file));
}

FileError FaultingFileSystem::Delete(std::string_view windowsPath) {
    if (!OnDrive(windowsPath)) return fBase.Delete(windowsPath);
    const FileError fault = Count("Delete", windowsPath, false);
    return fault != FileError::None ? fault : fBase.Delete(windowsPath);
}

FileError FaultingFileSystem::Rename(std::string_view from, std::string_view to) {
    if (!OnDrive(from)) return fBase.Rename(from, to);
    // The drive is judged by from, but the log names to, the path the file ends up at.
    const FileError fault = Count("Rename", to, true);
    return fault != FileError::None ? fault : fBase.Rename(from, to);
}

FileError FaultingFileSystem::Replace(std::string_view from, std::string_view to) {
    if (!OnDrive(from)) return fBase.Replace(from, to);
    if (const FileError fault = Count("Replace", to, true); fault != FileError::None) return fault;
    // The folder sync that follows the rename: a kill there is taken as one
    // just before the rename (nothing reaches the disk); any other failure
    // leaves the new file in place, and the mounted file system's replace
    // then reports none (it logs the sync and tries it once more), so
    // neither does this one.
    const FileError fault = Count("Replace: folder sync", to, true);
    // If the kill falls on this step, Count has just set fStruck, so Killed() already holds. With
    // the rename at position 5, the sync is 6.
    if (fault != FileError::None && Killed()) return fault;
    return fBase.Replace(from, to);
}

FileError FaultingFileSystem::CreateDirectory(std::string_view windowsPath) {
    if (!OnDrive(windowsPath)) return fBase.CreateDirectory(windowsPath);
    // Counted before the base is asked, so a folder the base then refuses to create still takes a
    // position in the sweep.
    const FileError fault = Count("CreateDirectory", windowsPath, true);
    return fault != FileError::None ? fault : fBase.CreateDirectory(windowsPath);
}

FileError FaultingFileSystem::SetReadOnly(std::string_view windowsPath, bool readOnly) {
    if (!OnDrive(windowsPath)) return fBase.SetReadOnly(windowsPath, readOnly);
    const FileError fault = Count("SetReadOnly", windowsPath, false);
    return fault != FileError::None ? fault : fBase.SetReadOnly(windowsPath, readOnly);
}

FileError FaultingFileSystem::SyncFolder(std::string_view windowsPath) {
    if (!OnDrive(windowsPath)) return fBase.SyncFolder(windowsPath);
    const FileError fault = Count("SyncFolder", windowsPath, true);
    return fault != FileError::None ? fault : fBase.SyncFolder(windowsPath);
}

}  // namespace kestro::host
