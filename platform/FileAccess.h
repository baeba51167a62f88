#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/Path.h"
#include "core/String.h"

namespace kestro::host {
class File;
class FileSystem;
enum class FileError;
}

// The engine's one object for a file on disk, over the host's file system: a
// file is named by a Windows path that the host resolves inside the game's own
// folders, never outside them.
//
// (1) fHandle is null or an open file; fOwned holds it exactly when this object
//     must close it.
// (2) A read or write answers true only when every byte asked for was moved; the
//     count moved is reported all the same.
// (3) The path names the last file opened successfully and survives a close.
class FileAccess {
public:
    // Open modes.
    static constexpr int32_t kRead = 0;          // and every other value
    static constexpr int32_t kReadWrite = 1;     // an existing file
    static constexpr int32_t kCreate = 2;        // a new or emptied file, read and write

    // Media kind modes; every value other than these two acts as ByContent.
    static constexpr int32_t kByName = 0;
    static constexpr int32_t kNameFirst = 1;
    static constexpr int32_t kByContent = 2;

    // How many bytes each read of media kind detection takes.
    static constexpr size_t kSniffLength = 640;

    FileAccess();
    // Adopts an open file; it is closed here only when ownsHandle is set.
    FileAccess(kestro::host::File* handle, bool ownsHandle);
    FileAccess(const Path& path, int32_t mode);
    virtual ~FileAccess();
    FileAccess(const FileAccess&) = delete;
    FileAccess& operator=(const FileAccess&) = delete;

    bool Open(const Path& path, int32_t mode);
    void Close();
    bool IsOpen() const { return fHandle != nullptr; }
    bool Exists() const;

    bool Read(void* buffer, uint32_t count, uint32_t* bytesRead = nullptr);
    bool ReadAt(void* buffer, uint32_t count, uint32_t offset, uint32_t* bytesRead = nullptr);
    bool Write(const void* buffer, uint32_t count, uint32_t* bytesWritten = nullptr);
    bool WriteText(const String& text);
    // The text from the current position up to a NUL (or the end of the file),
    // read 256 bytes at a time; the position is left just after the NUL.
    SafeString ReadTerminatedText();

    bool SeekTo(uint32_t offset);
    // origin 0 the start, 1 the current position, 2 the end; a move before the
    // start stops at 0 and a move past the end from the end stops at the end.
    bool Seek(int32_t distance, int32_t origin);
    void Rewind();
    void SeekToEnd();
    uint32_t Position() const;
    uint32_t Size() const;
    void Flush();

    // why, when given, takes what failed on the copy's side (None when it
    // was the reading of this file); as ReplaceWithCopy.
    bool CopyTo(const Path& destination, kestro::host::FileError* why = nullptr);
    bool CopyToKeepingPosition(const Path& destination);
    bool Rename(const Path& newPath);
    bool Delete();
    Path GetPath() const { return fPath; }
    // Forgets the path and the file; only a file this object owns is closed.
    void Reset();

    uint32_t DetectMediaKind(int32_t mode);

private:
    Path fPath;
    kestro::host::File* fHandle = nullptr;
    std::unique_ptr<kestro::host::File> fOwned;
    bool fOwnsHandle = true;
};

// Path functions. A path that leaves the game's folders finds nothing.
bool FileExists(const Path& path);
uint32_t FileSizeOf(const Path& path);
bool RemoveFile(const Path& path);
bool CopyFile(const Path& destination, const Path& source, kestro::host::FileError* why = nullptr);
// Replaces the file at to with a copy of the file at from, through a
// temporary beside to (its name with suffix appended) that is synced before it
// is renamed over to: to holds its old bytes or the copy, never a mix, and no
// temporary is left. False, to as it was, when any step fails; why, when
// given, then takes what failed in making the copy (a full disk, an I/O
// error...), and None when it was the reading of from.
bool ReplaceWithCopy(kestro::host::FileSystem& files, std::string_view from, std::string_view to,
                     std::string_view suffix, kestro::host::FileError* why = nullptr);
bool RenameFile(Path& path, const Path& newName);
uint32_t DetectMediaKindOfPath(const Path& path, int32_t mode);
bool CreateDirectoryPath(const Path& path);
// The folders of a file's path: the last component's extension is dropped and
// the rest made as a folder path.
bool CreateDirectoryForPath(const Path& path);

// Joins a relative name that came from outside (a database, a saved game) onto
// a folder of the game. A name that is absolute, names a drive or a network
// share, or has a ".." component could reach files the game does not own: it is
// refused (false, out untouched).
bool JoinStoredName(const Path& folder, const String& name, Path& out);

// Media kind detection over bytes in memory, the file's content from offset 0:
// the first tests look at the first kSniffLength bytes, the text test at all.
// The format codes are AssetFormat's.
uint32_t MediaKindOfPrefix(std::span<const uint8_t> prefix);  // kUnknown: none held
uint32_t MediaKindOfBytes(std::span<const uint8_t> content);
