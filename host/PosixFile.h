#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string_view>
#include <utility>

#include "host/FileSystem.h"

namespace kestro::host {

// The FileError an errno value stands for.
FileError FileErrorFromErrno(int error);

// A descriptor that closes itself.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int descriptor) : fDescriptor(descriptor) {}
    UniqueFd(UniqueFd&& other) noexcept : fDescriptor(std::exchange(other.fDescriptor, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    ~UniqueFd();

    int Get() const { return fDescriptor; }
    bool IsOpen() const { return fDescriptor >= 0; }
    // Hands the descriptor over; this one holds none after.
    int Release() { return std::exchange(fDescriptor, -1); }

private:
    int fDescriptor = -1;
};

enum class BeneathMethod {
    Best,  // openat2 with RESOLVE_BENEATH, or Walk where the kernel lacks it
    Walk,  // one component at a time with openat and O_NOFOLLOW
};

// Opens path ('/'-separated, relative) beneath the folder folderFd, confined by
// the open itself rather than by a check made before it, so that nothing can
// swap a folder for a link in between.
// Symbolic links are followed while they stay beneath folderFd; a link or ".."
// that leaves it, or an absolute link, fails with EXDEV. An empty path or "."
// is the folder itself. O_CLOEXEC is always added. Returns the descriptor, or -1
// with errno set.
int OpenBeneath(int folderFd, std::string_view path, int flags, mode_t mode = 0,
                BeneathMethod method = BeneathMethod::Best);

// A File over a POSIX descriptor, which it owns. ReadAt and WriteAt leave the
// sequential position where it is; SetLength zero-fills when it grows the file.
// Locks are the kernel's open file description locks over the whole file:
// each opening holds its own (two openings in one process keep each other out
// as two processes do), a change of kind is atomic, and closing the
// descriptor, or the death of the process, lets go.
class PosixFile : public File {
public:
    explicit PosixFile(int descriptor);
    ~PosixFile() override;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    bool Seek(uint64_t position) override;
    uint64_t Position() const override { return fPosition; }
    bool ReadAt(uint64_t position, void* buffer, size_t count) override;
    bool WriteAt(uint64_t position, const void* buffer, size_t count) override;
    uint64_t Length() const override;
    bool SetLength(uint64_t length) override;
    bool Flush() override;
    FileError Lock(FileLock lock) override;
    uint64_t LinkCount() const override;
    // The error of the last operation; None when it succeeded or a read stopped at the end.
    FileError LastError() const override { return fLastError; }

private:
    size_t ReadSome(uint64_t position, void* buffer, size_t count);
    size_t WriteSome(uint64_t position, const void* buffer, size_t count);

    int fDescriptor;
    uint64_t fPosition = 0;
    mutable FileError fLastError = FileError::None;
};

}  // namespace kestro::host
