#pragma once

// A memory file system for crash and fault tests.
// (1) It remembers what a power cut would leave: a file holds the bytes of its
//     last sync (none before its first), and a folder the entries of its last
//     folder sync; every write not yet synced is lost.
//     A disk may also write a file's bytes back before they are synced:
//     CrashImageKeeping takes every write to one file as on the disk, and
//     only what was synced of the others.
// (2) It can fail the nth change it is asked for: a write, sync, length
//     change, folder sync, creation, deletion or rename, counted from the
//     moment the fault is planned.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "objectdb/file/MemoryFile.h"

class CrashFileSystem : public kestro::host::FileSystem {
public:
    // Starts with files (all of them synced).
    explicit CrashFileSystem(const MemoryFileSystem& files = {}) {
        for (const auto& [key, data] : files.Files()) {
            std::shared_ptr<MemoryFileData> copy = fLive.Add(key, data->fBytes);
            fSynced[copy.get()] = {copy, data->fBytes};
        }
        fDurable = fLive.Files();
    }

    // The nth change from now fails (0: none).
    void FailAt(uint64_t nth) { fFailAt = nth == 0 ? 0 : fChanges + nth; }
    uint64_t Changes() const { return fChanges; }
    bool Struck() const { return fStruck; }

    // What the disk holds after a power cut now.
    MemoryFileSystem CrashImage() const {
        MemoryFileSystem image;
        for (const auto& [key, data] : fDurable) {
            auto synced = fSynced.find(data.get());
            image.Add(key, synced != fSynced.end() ? synced->second.second : std::vector<uint8_t>{});
        }
        return image;
    }
    // What a power cut at the moment of the fault would have left.
    const MemoryFileSystem& CrashImageAtFault() const { return fAtFault; }
    // What a power cut now, or at the moment of the fault, would have left had
    // every write to the file at path reached the disk early.
    MemoryFileSystem CrashImageKeeping(std::string_view path) const { return Keeping(CrashImage(), Image(), path); }
    MemoryFileSystem CrashImageAtFaultKeeping(std::string_view path) const {
        return Keeping(fAtFault, fLiveAtFault, path);
    }
    // What killing the process at the moment of the fault would have left:
    // every write made until then, synced or not.
    const MemoryFileSystem& ImageAtFault() const { return fLiveAtFault; }
    // What the files hold now, as if every write had reached the disk.
    MemoryFileSystem Image() const {
        MemoryFileSystem image;
        for (const auto& [key, data] : fLive.Files()) image.Add(key, data->fBytes);
        return image;
    }
    MemoryFileSystem& Live() { return fLive; }

    std::vector<kestro::host::DriveInfo> Drives() const override { return fLive.Drives(); }
    std::optional<kestro::host::DriveInfo> Drive(char letter) const override { return fLive.Drive(letter); }
    std::optional<uint64_t> FreeSpace(char letter) const override { return fLive.FreeSpace(letter); }
    std::string CurrentDirectory() const override { return fLive.CurrentDirectory(); }
    kestro::host::FileError SetCurrentDirectory(std::string_view path) override {
        return fLive.SetCurrentDirectory(path);
    }
    std::filesystem::path Resolve(std::string_view path, bool mustExist,
                                  kestro::host::FileError* error = nullptr) const override {
        return fLive.Resolve(path, mustExist, error);
    }
    std::unique_ptr<kestro::host::File> Open(std::string_view path, kestro::host::FileMode mode,
                                             kestro::host::FileError* error = nullptr) override {
        const bool changes = mode != kestro::host::FileMode::Read && mode != kestro::host::FileMode::ReadWrite;
        if (changes && Strike()) {
            if (error != nullptr) *error = kestro::host::FileError::NoSpace;
            return nullptr;
        }
        std::unique_ptr<kestro::host::File> file = fLive.Open(path, mode, error);
        if (file == nullptr) return nullptr;
        return std::make_unique<CrashFile>(*this, fLive.Find(path), std::move(file));
    }
    bool Exists(std::string_view path) const override { return fLive.Exists(path); }
    bool IsDirectory(std::string_view path) const override { return fLive.IsDirectory(path); }
    std::optional<kestro::host::DirectoryEntry> Stat(std::string_view path) const override { return fLive.Stat(path); }
    std::vector<kestro::host::DirectoryEntry> List(std::string_view folder,
                                                   std::string_view pattern = "*") const override {
        return fLive.List(folder, pattern);
    }
    kestro::host::FileError Delete(std::string_view path) override {
        return Strike() ? kestro::host::FileError::IoError : fLive.Delete(path);
    }
    kestro::host::FileError Rename(std::string_view from, std::string_view to) override {
        return Strike() ? kestro::host::FileError::IoError : fLive.Rename(from, to);
    }
    kestro::host::FileError Replace(std::string_view from, std::string_view to) override {
        return Strike() ? kestro::host::FileError::IoError : fLive.Replace(from, to);
    }
    kestro::host::FileError CreateDirectory(std::string_view path) override { return fLive.CreateDirectory(path); }
    kestro::host::FileError SetReadOnly(std::string_view path, bool readOnly) override {
        return fLive.SetReadOnly(path, readOnly);
    }
    // Memory files lie in one flat folder: it is synced whole.
    kestro::host::FileError SyncFolder(std::string_view /*path*/) override {
        if (Strike()) return kestro::host::FileError::IoError;
        fDurable = fLive.Files();
        return kestro::host::FileError::None;
    }

private:
    static MemoryFileSystem Keeping(MemoryFileSystem crash, const MemoryFileSystem& live, std::string_view path) {
        std::shared_ptr<MemoryFileData> written = live.Find(path);
        if (written != nullptr && crash.Find(path) != nullptr) crash.Add(path, written->fBytes);
        return crash;
    }

    // Counts one change; true when it is the one to fail.
    bool Strike() {
        if (++fChanges != fFailAt) return false;
        fStruck = true;
        fAtFault = CrashImage();
        fLiveAtFault = Image();
        return true;
    }

    class CrashFile : public kestro::host::File {
    public:
        CrashFile(CrashFileSystem& owner, std::shared_ptr<MemoryFileData> data, std::unique_ptr<File> file)
            : fOwner(owner), fData(std::move(data)), fFile(std::move(file)) {}
        size_t Read(void* buffer, size_t count) override { return fFile->Read(buffer, count); }
        size_t Write(const void* buffer, size_t count) override {
            if (!Changing()) return 0;
            return fFile->Write(buffer, count);
        }
        bool Seek(uint64_t position) override { return fFile->Seek(position); }
        uint64_t Position() const override { return fFile->Position(); }
        bool ReadAt(uint64_t position, void* buffer, size_t count) override {
            fError = kestro::host::FileError::None;
            return fFile->ReadAt(position, buffer, count);
        }
        bool WriteAt(uint64_t position, const void* buffer, size_t count) override {
            // A failed write moves half of its bytes, as a full disk may.
            if (!Changing()) {
                fFile->WriteAt(position, buffer, count / 2);
                return false;
            }
            return fFile->WriteAt(position, buffer, count);
        }
        uint64_t Length() const override { return fFile->Length(); }
        bool SetLength(uint64_t length) override { return Changing() && fFile->SetLength(length); }
        bool Flush() override {
            if (!Changing() || !fFile->Flush()) return false;
            fOwner.fSynced[fData.get()] = {fData, fData->fBytes};
            return true;
        }
        kestro::host::FileError LastError() const override {
            return fError != kestro::host::FileError::None ? fError : fFile->LastError();
        }
        kestro::host::FileError Lock(kestro::host::FileLock lock) override { return fFile->Lock(lock); }

    private:
        bool Changing() {
            fError = fOwner.Strike() ? kestro::host::FileError::NoSpace : kestro::host::FileError::None;
            return fError == kestro::host::FileError::None;
        }

        CrashFileSystem& fOwner;
        std::shared_ptr<MemoryFileData> fData;
        std::unique_ptr<File> fFile;
        kestro::host::FileError fError = kestro::host::FileError::None;
    };

    MemoryFileSystem fLive;
    // The bytes of each file's last sync; the data is held so its address is not reused.
    std::map<const MemoryFileData*, std::pair<std::shared_ptr<MemoryFileData>, std::vector<uint8_t>>> fSynced;
    std::map<std::string, std::shared_ptr<MemoryFileData>> fDurable;
    MemoryFileSystem fAtFault;
    MemoryFileSystem fLiveAtFault;
    uint64_t fChanges = 0;
    uint64_t fFailAt = 0;
    bool fStruck = false;
};
