#include "host/ReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestro::host {

std::filesystem::path LinkTarget(const std::filesystem::path& file) {
    std::filesystem::path target = file;
    for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) return target;
        std::filesystem::path link = std::filesystem::read_symlink(target, error);
        if (error) return target;
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return target;
}

bool CommitReplacement(UniqueFd fd, const std::filesystem::path& temp, const std::filesystem::path& target,
                       std::string_view what, std::string* error) {
    // A close can report a write the kernel only now found failed.
    const bool written = ::fsync(fd.Get()) == 0 && ::close(fd.Release()) == 0;
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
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
    if (folderFd.IsOpen()) ::fsync(folderFd.Get());
    return true;
}

}  // namespace kestro::host
