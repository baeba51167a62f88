/*
 * Judges a path by its kind first, through stat, then by its rights, through faccessat or a real
 * open, and answers the first obstacle as a short phrase. Output checks hand a missing name to
 * NewNameProblem, which judges the folder that would take it. MakeOutputFolder checks, creates and
 * checks again. An answer holds for the moment of the check only, so callers must still handle a
 * later open or write that fails. After a failed system call errno must reach ErrnoWords before
 * another call can change it.
 */
#include "host/PathProblems.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/PosixFile.h"

namespace kestro::host {

namespace {

// The caller supplies the words for ENOENT, since only it knows whether a file or a folder was
// wanted.
std::string ErrnoWords(int error, const char* missing) {
    switch (error) {
        case ENOENT: return missing;
        case ENOTDIR: return "a part of the path is not a folder";
        case EACCES:
        case EPERM: return "permission denied";
        default: break;
    }
    std::string words = std::strerror(error);
    // Lowercased so that the words read on after the path: "Input/output error" becomes
    // "input/output error".
    if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') words[0] = static_cast<char>(words[0] - 'A' + 'a');
    return words;
}

// What a thing that is not a regular file is, as "a folder".
const char* KindWords(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISREG(mode)) return "a file";
    return "something else";
}

std::string Is(mode_t mode, const char* notThis) { return std::string("is ") + KindWords(mode) + ", not " + notThis; }

std::optional<std::string> MayDo(const std::filesystem::path& path, int what) {
    if (::faccessat(AT_FDCWD, path.c_str(), what, AT_EACCESS) != 0) return ErrnoWords(errno, "no such file");
    return std::nullopt;
}

// A name not yet taken: its folder must be there and take new files. With
// missingFolders, folders on the way may be missing too (they will be made):
// then the nearest one that is there must take them.
std::optional<std::string> NewNameProblem(const std::filesystem::path& path, bool missingFolders) {
    std::filesystem::path folder = path.parent_path();
    struct stat status {};
    // Climbs to the nearest folder that exists: for /data/a/b/c with only /data there, it tries
    // /data/a/b, /data/a and then /data. A bare name has an empty parent, which stands for the
    // current folder.
    for (;;) {
        if (folder.empty()) folder = ".";
        if (::stat(folder.c_str(), &status) == 0) break;
        // Only a missing folder is climbed past, other errors end the search. Stopping at "." and
        // the root keeps the loop finite, as the root is its own parent.
        if (errno != ENOENT || !missingFolders || folder == "." || folder == folder.root_path()) {
            return ErrnoWords(errno, "its folder does not exist");
        }
        folder = folder.parent_path();
    }
    if (!S_ISDIR(status.st_mode)) return "a part of the path is not a folder";
    // Making an entry in a folder takes both write and search permission; X_OK means search for a
    // folder.
    return MayDo(folder, W_OK | X_OK);
}

}  // namespace

std::optional<std::string> InputFileProblem(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return ErrnoWords(errno, "no such file");
    if (!S_ISREG(status.st_mode)) return Is(status.st_mode, "a file");
    if (status.st_size == 0) return "is empty";
    // Opening is itself the test of the right to read. O_NONBLOCK keeps the open from waiting
    // should a FIFO have taken the name since stat.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen()) return ErrnoWords(errno, "no such file");
    return std::nullopt;
}

std::optional<std::string> ReadInputFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (auto problem = InputFileProblem(path)) return problem;
    // Opened again and looked at again: the path may have changed since.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen()) return ErrnoWords(errno, "no such file");
    struct stat status {};
    // Asks about the opened file, not the name, so what is judged here is what gets read below.
    if (::fstat(file.Get(), &status) != 0) return ErrnoWords(errno, "no such file");
    if (!S_ISREG(status.st_mode)) return Is(status.st_mode, "a file");
    uint8_t buffer[1 << 16];
    // Reads until read answers 0 and does not rely on the size from stat, so a file that grows or
    // shrinks meanwhile is still read to its end.
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        // A signal interrupted the call before any byte arrived; nothing is lost by asking again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            bytes.clear();
            return "cannot be read: " + ErrnoWords(error, "no such file");
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    // The file may have been emptied after InputFileProblem saw its size.
    if (bytes.empty()) return "is empty";
    return std::nullopt;
}

std::optional<std::string> OutputFileProblem(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) return ErrnoWords(errno, "no such file");
        return NewNameProblem(path, false);
    }
    if (!S_ISREG(status.st_mode)) return Is(status.st_mode, "a file");
    // An existing file needs to be writable itself; its folder's rights are not asked.
    return MayDo(path, W_OK);
}

std::optional<std::string> FolderProblem(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return ErrnoWords(errno, "no such folder");
    if (!S_ISDIR(status.st_mode)) return Is(status.st_mode, "a folder");
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK | X_OK, AT_EACCESS) != 0) return ErrnoWords(errno, "no such folder");
    return std::nullopt;
}

std::optional<std::string> OutputFolderProblem(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) return ErrnoWords(errno, "no such folder");
        return NewNameProblem(path, true);
    }
    if (auto problem = FolderProblem(path)) return problem;
    return MayDo(path, W_OK);
}

std::optional<std::string> MakeOutputFolder(const std::filesystem::path& path) {
    if (auto problem = OutputFolderProblem(path)) return problem;
    std::error_code error;
    // The error code decides, not the returned bool, which is also false when the folder was
    // already there.
    std::filesystem::create_directories(path, error);
    if (error) return "cannot be made: " + ErrnoWords(error.value(), "no such folder");
    // Judged again because the new folder may still be unfit, for instance when the umask takes
    // away the right to write.
    return OutputFolderProblem(path);
}

}  // namespace kestro::host
