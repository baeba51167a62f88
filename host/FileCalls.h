#pragma once

// The system calls that make a replaced file's bytes and name last on the
// disk: the writes of its new bytes, the syncs and the rename. The host's
// replacements (the settings file, a saved game's file in place) make them
// through one FileCalls, so that a test can see their order, or make one of
// them fail as a disk would, on real files. The program uses the system's.
// (1) Each call answers as the system call it stands for: -1 with errno set
//     on failure.
// (2) RecordingFileCalls logs every call with the file it names (the path
//     a descriptor stands for, from /proc/self/fd), in the order made.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestro::host {

class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual ssize_t Write(int fd, const void* data, size_t size);
    virtual int Sync(int fd);
    // renameat(2): each name relative to its folder's descriptor (or AT_FDCWD).
    virtual int RenameAt(int fromFolder, const char* from, int toFolder, const char* to);
};

// The system's own calls.
FileCalls& SystemFileCalls();

// The system's calls, logged, with one of them made to fail from the moment
// a fault is planned:
// - IoError: the nth call fails with EIO and changes nothing; later ones work.
// - NoSpace: the disk is full from then on: the nth and every later Write
//   and RenameAt fail with ENOSPC (a sync of what is written takes no room).
// - Kill: the program ends there as far as the disk can tell: the nth call
//   and every later one fail and change nothing.
class RecordingFileCalls : public FileCalls {
public:
    enum class Fault { None, IoError, NoSpace, Kill };
    struct Call {
        std::string what;  // "write", "sync" or "rename"
        std::string path;  // the file written or synced; for a rename, the new name
    };

    // Starts the count and the log again; the fault strikes at the nth call
    // from now (none with Fault::None or nth 0).
    void Plan(Fault fault, uint64_t nth);
    const std::vector<Call>& Log() const { return fLog; }
    bool Struck() const { return fStruck; }
    bool Killed() const { return fStruck && fFault == Fault::Kill; }

    ssize_t Write(int fd, const void* data, size_t size) override;
    int Sync(int fd) override;
    int RenameAt(int fromFolder, const char* from, int toFolder, const char* to) override;

private:
    // Logs the call; true when it is to fail (errno set).
    bool Fails(const char* what, std::string path, bool takesRoom);

    Fault fFault = Fault::None;
    uint64_t fNth = 0;
    bool fStruck = false;
    std::vector<Call> fLog;
};

}  // namespace kestro::host
