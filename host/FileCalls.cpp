/*
 * Passes writes, syncs and renames to the system, or in the recording variant logs each one before
 * deciding whether it goes through. The three recording overrides share one gate, Fails, which
 * counts calls by the length of the log and sets errno for a refused call. Only a call the gate
 * lets by reaches the base class and the real file.
 */
#include "host/FileCalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace kestro::host {

namespace {

// The path a descriptor stands for, as the kernel names it.
std::string PathOf(int fd) {
    if (fd == AT_FDCWD) fd = -1;
    const std::string link = fd < 0 ? std::string("/proc/self/cwd") : "/proc/self/fd/" + std::to_string(fd);
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

std::string InFolder(int folder, const char* name) {
    if (name[0] == '/') return name;
    return PathOf(folder) + "/" + name;
}

}  // namespace

ssize_t FileCalls::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

int FileCalls::Sync(int fd) { return ::fsync(fd); }

int FileCalls::RenameAt(int fromFolder, const char* from, int toFolder, const char* to) {
    return ::renameat(fromFolder, from, toFolder, to);
}

FileCalls& SystemFileCalls() {
    static FileCalls calls;
    return calls;
}

void RecordingFileCalls::Plan(Fault fault, uint64_t nth) {
    fFault = fault;
    fNth = nth;
    fStruck = false;
    fLog.clear();
}

bool RecordingFileCalls::Fails(const char* what, std::string path, bool takesRoom) {
    fLog.push_back({what, std::move(path)});
    if (fFault == Fault::None || fNth == 0) return false;
    // The log already holds this call, so its size is the call's number, counted from 1. With Kill
    // planned at 3, calls 1 and 2 return false, call 3 sets fStruck, and later ones match neither
    // branch and fail too. With IoError, call 4 passes again.
    if (!fStruck && fLog.size() == fNth) {
        fStruck = true;
    } else if (!fStruck || fFault == Fault::IoError || (fFault == Fault::NoSpace && !takesRoom)) {
        return false;
    }
    errno = fFault == Fault::NoSpace ? ENOSPC : EIO;
    return true;
}

ssize_t RecordingFileCalls::Write(int fd, const void* data, size_t size) {
    if (Fails("write", PathOf(fd), true)) return -1;
    return FileCalls::Write(fd, data, size);
}

int RecordingFileCalls::Sync(int fd) {
    if (Fails("sync", PathOf(fd), false)) return -1;
    return FileCalls::Sync(fd);
}

int RecordingFileCalls::RenameAt(int fromFolder, const char* from, int toFolder, const char* to) {
    if (Fails("rename", InFolder(toFolder, to), true)) return -1;
    return FileCalls::RenameAt(fromFolder, from, toFolder, to);
}

}  // namespace kestro::host
