/*
 * Replaces a file by writing a temporary in the target's folder and renaming it into place.
 * ReplaceFileWith creates and fills the temporary, then hands its descriptor to CommitReplacement,
 * which syncs, closes, renames and syncs the folder, in that order. Sharing the folder matters,
 * since a rename cannot cross file systems. ReplaceFileWith does not resolve links, so a caller
 * that wants to keep one passes the result of LinkTarget as target.
 */
#include "host/ReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace kestro::host {

std::filesystem::path LinkTarget(const std::filesystem::path& file) {
    std::filesystem::path target = file;
    for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit
        std::error_code error;
        // A missing path is no link either, so a dangling link yields the name it points to.
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) return target;
        std::filesystem::path link = std::filesystem::read_symlink(target, error);
        if (error) return target;
        // A relative link counts from the folder that holds it: /a/l pointing to ../b/f gives
        // /a/../b/f.
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return target;
}

int CreateTemporaryIn(const std::filesystem::path& folder, const std::string& name, std::filesystem::path& temp) {
    static std::atomic<uint64_t> counter{0};
    // The seed only makes clashes rare; O_EXCL below is what guarantees a new file.
    std::mt19937_64 random(std::random_device{}() ^ uint64_t(::getpid()) << 32 ^ counter.fetch_add(1));
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(6, ' ');
        // sizeof counts the closing null character, so one is taken off to stay within the letters
        // and digits.
        for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
        // Named in temp only once it is ours: a name taken by another file
        // must never be removed as the writer's.
        const std::filesystem::path candidate = folder / ("." + name + "." + suffix);
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        if (fd >= 0) temp = candidate;
        // Only a name already taken is worth another try; any other error would meet the next name
        // as well.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool ReplaceFileWith(const std::filesystem::path& target, std::span<const uint8_t> bytes, std::string_view what,
                     std::string* error) {
    // A bare name like "save.dat" has no parent path, and an empty folder name could not be
    // opened.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::filesystem::path temp;
    UniqueFd fd(CreateTemporaryIn(folder, target.filename().string(), temp));
    if (!fd.IsOpen()) {
        if (error != nullptr) *error = "cannot write " + std::string(what) + " in " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    // Empty bytes skip the loop and still replace the target, with an empty file.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The message is built before the unlink, which could change errno. A write of 0 bytes
            // sets no errno, so ENOSPC stands in.
            if (error != nullptr) *error = "cannot write " + std::string(what) + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return CommitReplacement(std::move(fd), temp, target, what, error);
}

bool CommitReplacement(UniqueFd fd, const std::filesystem::path& temp, const std::filesystem::path& target,
                       std::string_view what, std::string* error, FileCalls& calls) {
    // A close can report a write the kernel only now found failed.
    const bool written = calls.Sync(fd.Get()) == 0 && ::close(fd.Release()) == 0;
    // The rename is tried only once sync and close have both succeeded, so a half-written file
    // never takes the target's name.
    if (!written || calls.RenameAt(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str()) != 0) {
        // Saved first, because the unlink may overwrite errno.
        const int code = errno;
        ::unlink(temp.c_str());
        if (error != nullptr) {
            *error = (written ? "cannot replace " + target.string() : "cannot write " + std::string(what)) + ": " +
                     std::strerror(code);
        }
        return false;
    }
    // Makes the rename itself durable; the file is already in place if this fails.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.IsOpen()) calls.Sync(folderFd.Get());
    return true;
}

}  // namespace kestro::host
