/*
 * Opens paths confined beneath a folder descriptor, and reads, writes, sizes, syncs and locks
 * files through descriptors. OpenBeneath asks the kernel through openat2 and turns to a walk in
 * user space once the kernel answers that it lacks the call; both report failure as -1 with errno
 * set. PosixFile sends its sequential and positioned transfers through ReadSome and WriteSome,
 * which name an offset in each system call, so the sequential position lives in fPosition and not
 * in the descriptor. Operations leave their outcome in fLastError, which the next one overwrites.
 */
#include "host/PosixFile.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <limits>
#include <string>
#include <vector>

namespace kestro::host {

namespace {

constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());

// Whether count bytes from position stay within what off_t can address.
bool FitsOffset(uint64_t position, size_t count) {
    // Subtracting instead of adding keeps the test from wrapping: 10 bytes below the limit a count
    // of 10 passes and 11 fails, however large count is.
    return position <= kMaxOffset && count <= kMaxOffset - position;
}

// Symbolic links one open may pass through, as the kernel allows.
constexpr int kMaxLinks = 40;

// Set once openat2 answers ENOSYS; the walk is used from then on.
std::atomic<bool> gOpenat2Missing{false};

// Leaves the confinement to the kernel in a single call. ENOSYS comes back like any other failure,
// and OpenBeneath reads it from errno.
int OpenBeneathWithOpenat2(int folderFd, const char* path, int flags, mode_t mode) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;  // openat2 refuses a mode it would not use
    // Magic links, such as those under /proc/self/fd, jump straight to an object without walking a
    // path, so they are refused as well.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // EAGAIN: a rename elsewhere raced a ".." step and the kernel could not be
    // sure the walk stayed beneath; it asks for another try.
    for (int attempt = 0;; ++attempt) {
        long descriptor = ::syscall(SYS_openat2, folderFd, path, &how, sizeof how);
        if (descriptor >= 0) return static_cast<int>(descriptor);
        // EINTR is retried without limit, EAGAIN only while attempt is below 16, so a folder tree
        // under constant renaming ends in an error and not in an endless loop.
        if (errno == EINTR || (errno == EAGAIN && attempt < 16)) continue;
        return -1;
    }
}

// Adds the components of path to the front of pending, where the next one is last.
void PushComponents(std::vector<std::string>& pending, std::string_view path) {
    // Works from the right, so the first component is pushed last and popped first: "a//b/" pushes
    // "b", then "a". Empty pieces between or after slashes are dropped.
    size_t end = path.size();
    while (end > 0) {
        size_t start = path.rfind('/', end - 1);
        start = start == std::string_view::npos ? 0 : start + 1;
        if (end > start) pending.emplace_back(path.substr(start, end - start));
        end = start == 0 ? 0 : start - 1;
    }
}

// What openat2 with RESOLVE_BENEATH does, for kernels without it. The folders
// entered are kept open, so ".." goes back to the folder the walk came from and
// can never rise above folderFd; every name is opened with O_NOFOLLOW and a link
// is read and walked by hand.
int OpenBeneathByWalk(int folderFd, std::string_view path, int flags, mode_t mode) {
    std::vector<UniqueFd> folders;  // entered beneath folderFd, deepest last
    std::vector<std::string> pending;
    PushComponents(pending, path);
    int links = 0;
    auto current = [&] { return folders.empty() ? folderFd : folders.back().Get(); };
    // Puts the target of the link (at, name) in place of it.
    auto follow = [&](int at, const char* name) {
        // The count runs over the whole open, not one component, which is what ends a link that
        // points at itself: the 41st link fails with ELOOP.
        if (++links > kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlinkat(at, name, target.data(), target.size());
        if (length < 0) return false;
        // readlinkat cuts a long target without saying so, so a completely filled buffer has to be
        // taken as too long.
        if (static_cast<size_t>(length) >= target.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        target.resize(static_cast<size_t>(length));
        // An absolute target must be caught here: PushComponents drops the leading slash and would
        // turn "/data" into "data" beneath the current folder.
        if (target.empty() || target[0] == '/') {
            errno = target.empty() ? ENOENT : EXDEV;
            return false;
        }
        // The target goes in front of what is still to be walked. For "x/c" with x linking to
        // "../b", the next names are "..", "b", "c". They start from the folder holding the link,
        // because a link is never pushed onto folders.
        PushComponents(pending, target);
        return true;
    };

    for (;;) {
        // With nothing left to walk, as for an empty path or one ending in "..", the current
        // folder itself is opened as the last component.
        std::string name = ".";
        if (!pending.empty()) {
            name = std::move(pending.back());
            pending.pop_back();
        }
        if (name == "..") {
            if (folders.empty()) {
                errno = EXDEV;
                return -1;
            }
            // Closes the folder being left and makes the one it was entered from current. The
            // kernel is never asked for "..", whose meaning changes when a folder is moved during
            // the walk.
            folders.pop_back();
            continue;
        }
        // A "." in the middle is no step, but a final one must still be opened to yield a
        // descriptor.
        if (name == "." && !pending.empty()) continue;

        if (!pending.empty()) {
            // O_PATH with O_NOFOLLOW yields a descriptor even for a link, so the type is checked
            // on the very object that is then entered or read, with no second lookup by name.
            UniqueFd next(::openat(current(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            struct stat info {};
            if (!next.IsOpen() || ::fstat(next.Get(), &info) != 0) return -1;
            if (S_ISLNK(info.st_mode)) {
                // The empty name makes readlinkat read the link that the descriptor itself refers
                // to.
                if (!follow(next.Get(), "")) return -1;
            } else if (!S_ISDIR(info.st_mode)) {
                errno = ENOTDIR;
                return -1;
            } else {
                folders.push_back(std::move(next));
            }
            continue;
        }

        // Only the last component gets the caller's flags and mode, so O_CREAT can never create a
        // folder on the way.
        int descriptor = ::openat(current(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor >= 0) {
            struct stat info {};
            // O_PATH with O_NOFOLLOW opens a link itself rather than failing.
            if ((flags & O_PATH) == 0 || ::fstat(descriptor, &info) != 0 || !S_ISLNK(info.st_mode)) {
                return descriptor;
            }
            UniqueFd link(descriptor);
            if (!follow(link.Get(), "")) return -1;
            continue;
        }
        // Kept because the fstatat below may overwrite errno, and the caller must see why the open
        // failed.
        const int error = errno;
        struct stat info {};
        if (error == EINTR) {
            // Puts the name back so that the next round tries the same component again.
            pending.push_back(std::move(name));
            continue;
        }
        // O_NOFOLLOW met a link (ELOOP, or ENOTDIR under O_DIRECTORY): walk into it.
        if ((error == ELOOP || error == ENOTDIR) &&
            ::fstatat(current(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(info.st_mode)) {
            // No descriptor of the link exists here, so it is read by name. Should it be swapped
            // meanwhile, its target is still walked under the same rules.
            if (!follow(current(), name.c_str())) return -1;
            continue;
        }
        errno = error;
        return -1;
    }
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (fDescriptor >= 0) ::close(fDescriptor);
        fDescriptor = std::exchange(other.fDescriptor, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fDescriptor >= 0) ::close(fDescriptor);
}

int OpenBeneath(int folderFd, std::string_view path, int flags, mode_t mode, BeneathMethod method) {
    if (method == BeneathMethod::Best && !gOpenat2Missing.load(std::memory_order_relaxed)) {
        // The view need not end in a null character, which the system call requires, and openat2
        // rejects an empty path, hence the ".".
        const std::string text(path.empty() ? std::string_view(".") : path);
        int descriptor = OpenBeneathWithOpenat2(folderFd, text.c_str(), flags | O_CLOEXEC, mode);
        // Only ENOSYS leads on to the walk. Any other failure, such as EXDEV for a path that
        // leaves the folder, is the final answer.
        if (descriptor >= 0 || errno != ENOSYS) return descriptor;
        // Relaxed order is enough: the flag guards no other data, and a thread that misses it
        // merely gets ENOSYS once more.
        gOpenat2Missing.store(true, std::memory_order_relaxed);
    }
    return OpenBeneathByWalk(folderFd, path, flags, mode);
}

// Several causes share one answer, so the exact errno is lost here. Values without a case, EXDEV
// from OpenBeneath among them, come out as IoError.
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

// Repeats pread until count bytes are in or the file ends. Bytes read before a failure are still
// counted, so a nonzero result can come with an error set.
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
        // Zero means the end of the file and leaves fLastError at None, which tells it from a
        // failure.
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
            // A write that moves nothing sets no errno, so it is reported as IoError; going on
            // would risk looping forever.
            fLastError = moved < 0 ? FileErrorFromErrno(errno) : FileError::IoError;
            break;
        }
        done += static_cast<size_t>(moved);
    }
    return done;
}

size_t PosixFile::Read(void* buffer, size_t count) {
    size_t moved = ReadSome(fPosition, buffer, count);
    // Advances by what was really moved, also after a partial failure.
    fPosition += moved;
    return moved;
}

size_t PosixFile::Write(const void* buffer, size_t count) {
    size_t moved = WriteSome(fPosition, buffer, count);
    fPosition += moved;
    return moved;
}

// Touches only fPosition. Seeking past the end is allowed, and a refused seek leaves the old
// position in place.
bool PosixFile::Seek(uint64_t position) {
    fLastError = position <= kMaxOffset ? FileError::None : FileError::IoError;
    if (fLastError != FileError::None) return false;
    fPosition = position;
    return true;
}

bool PosixFile::ReadAt(uint64_t position, void* buffer, size_t count) {
    // Reaching the end early also gives false, but with LastError None: 8 bytes asked for 4 before
    // the end fill half the buffer.
    return ReadSome(position, buffer, count) == count;
}

bool PosixFile::WriteAt(uint64_t position, const void* buffer, size_t count) {
    // On false, a leading part of the bytes may already be in the file.
    return WriteSome(position, buffer, count) == count;
}

uint64_t PosixFile::Length() const {
    struct stat info {};
    if (::fstat(fDescriptor, &info) != 0) {
        fLastError = FileErrorFromErrno(errno);
        // An empty file answers 0 too; only LastError tells the two apart.
        return 0;
    }
    fLastError = FileError::None;
    return static_cast<uint64_t>(info.st_size);
}

uint64_t PosixFile::LinkCount() const {
    struct stat info {};
    if (::fstat(fDescriptor, &info) != 0) {
        fLastError = FileErrorFromErrno(errno);
        return 0;
    }
    fLastError = FileError::None;
    return static_cast<uint64_t>(info.st_nlink);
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
        // The data and what reading it back needs (the length); the times may wait.
        result = ::fdatasync(fDescriptor);
    } while (result != 0 && errno == EINTR);
    fLastError = result == 0 ? FileError::None : FileErrorFromErrno(errno);
    return result == 0;
}

FileError PosixFile::Lock(FileLock lock) {
    // Zeroed l_start and l_len cover the whole file, however far it grows, and open file
    // description locks require l_pid to be 0.
    struct flock range {};
    range.l_type = lock == FileLock::Exclusive ? F_WRLCK : lock == FileLock::Shared ? F_RDLCK : F_UNLCK;
    range.l_whence = SEEK_SET;
    int result;
    do {
        // This command does not wait: a conflicting lock elsewhere fails at once and becomes InUse
        // below.
        result = ::fcntl(fDescriptor, F_OFD_SETLK, &range);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        fLastError = FileError::None;
    } else if (errno == EAGAIN || errno == EACCES) {
        fLastError = FileError::InUse;
    } else {
        // EBADF: an exclusive lock on a descriptor opened for reading.
        fLastError = FileErrorFromErrno(errno);
    }
    return fLastError;
}

}  // namespace kestro::host
