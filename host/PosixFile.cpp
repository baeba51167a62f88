#include "host/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace kestro::host {

namespace {

constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());

// Whether count bytes from position stay within what off_t can address.
bool FitsOffset(uint64_t position, size_t count) {
    return position <= kMaxOffset && count <= kMaxOffset - position;
}

}  // namespace

FileError FileErrorFromErrno(int error) {
    switch (error) {
        case 0: return FileError::None;
        case ENOENT: return FileError::NotFound;
        case ENOTDIR: return FileError::NotADirectory;
        case EEXIST: return FileError::Exists;
        case EISDIR: return FileError::IsADirectory;
        case EACCES:
        case EPERM:
        case EROFS:
        case EBADF:
        case ETXTBSY:
        case ENOTEMPTY: return FileError::AccessDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return FileError::NoSpace;
        case ENAMETOOLONG:
        case ELOOP: return FileError::Refused;
        default: return FileError::IoError;
    }
}

PosixFile::PosixFile(int descriptor) : fDescriptor(descriptor) {}

PosixFile::~PosixFile() {
    if (fDescriptor >= 0) ::close(fDescriptor);
}

size_t PosixFile::ReadSome(uint64_t position, void* buffer, size_t count) {
    fLastError = FileError::None;
    if (!FitsOffset(position, count)) {
        fLastError = FileError::IoError;
        return 0;
    }
    auto* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t moved = ::pread(fDescriptor, bytes + done, count - done,
                                static_cast<off_t>(position + done));
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0) fLastError = FileErrorFromErrno(errno);
        if (moved <= 0) break;
        done += static_cast<size_t>(moved);
    }
    return done;
}

size_t PosixFile::WriteSome(uint64_t position, const void* buffer, size_t count) {
    fLastError = FileError::None;
    if (!FitsOffset(position, count)) {
        fLastError = FileError::NoSpace;
        return 0;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t moved = ::pwrite(fDescriptor, bytes + done, count - done,
                                 static_cast<off_t>(position + done));
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) {
            fLastError = moved < 0 ? FileErrorFromErrno(errno) : FileError::IoError;
            break;
        }
        done += static_cast<size_t>(moved);
    }
    return done;
}

size_t PosixFile::Read(void* buffer, size_t count) {
    size_t moved = ReadSome(fPosition, buffer, count);
    fPosition += moved;
    return moved;
}

size_t PosixFile::Write(const void* buffer, size_t count) {
    size_t moved = WriteSome(fPosition, buffer, count);
    fPosition += moved;
    return moved;
}

bool PosixFile::Seek(uint64_t position) {
    fLastError = position <= kMaxOffset ? FileError::None : FileError::IoError;
    if (fLastError != FileError::None) return false;
    fPosition = position;
    return true;
}

bool PosixFile::ReadAt(uint64_t position, void* buffer, size_t count) {
    return ReadSome(position, buffer, count) == count;
}

bool PosixFile::WriteAt(uint64_t position, const void* buffer, size_t count) {
    return WriteSome(position, buffer, count) == count;
}

uint64_t PosixFile::Length() const {
    struct stat info {};
    if (::fstat(fDescriptor, &info) != 0) {
        fLastError = FileErrorFromErrno(errno);
        return 0;
    }
    fLastError = FileError::None;
    return static_cast<uint64_t>(info.st_size);
}

bool PosixFile::SetLength(uint64_t length) {
    if (length > kMaxOffset) {
        fLastError = FileError::NoSpace;
        return false;
    }
    int result;
    do {
        result = ::ftruncate(fDescriptor, static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    fLastError = result == 0 ? FileError::None : FileErrorFromErrno(errno);
    return result == 0;
}

bool PosixFile::Flush() {
    int result;
    do {
        result = ::fsync(fDescriptor);
    } while (result != 0 && errno == EINTR);
    fLastError = result == 0 ? FileError::None : FileErrorFromErrno(errno);
    return result == 0;
}

}  // namespace kestro::host
