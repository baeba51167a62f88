#pragma once

// A writer in another process, stopped in the middle of a commit: a child
// process opens a database file for writing through its pager, writes a page
// of 'w' over the first page and appends "end", and syncs, so that its
// changes are in place and its journal is hot; then it waits until told to go
// on and commits. The file's lock stays the child's all the while.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/MountedFileSystem.h"
#include "objectdb/file/Pager.h"

class StoppedWriter {
public:
    // root is mounted as drive C: in the child; windowsPath names the file there.
    StoppedWriter(const std::filesystem::path& root, const std::string& windowsPath) {
        int ready[2];
        int go[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(go), 0);
        fChild = ::fork();
        if (fChild == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            kestro::host::MountedFileSystem files;
            if (!files.Mount({'C', kestro::host::DriveType::Fixed, "DATA", root})) ::_exit(2);
            Pager pager;
            if (pager.Open(files, windowsPath, true) != kestro::host::FileError::None) ::_exit(3);
            const std::string page(Pager::kPageSize, 'w');
            if (!pager.Write(0, page.data(), page.size()) || !pager.Write(pager.Length(), "end", 3)) ::_exit(4);
            if (!pager.Sync()) ::_exit(5);
            char signal = 'r';
            if (::write(ready[1], &signal, 1) != 1 || ::read(go[0], &signal, 1) != 1) ::_exit(6);
            ::_exit(pager.Commit() ? 0 : 7);
        }
        ::close(ready[1]);
        ::close(go[0]);
        fGo = go[1];
        char signal = 0;
        fStopped = fChild > 0 && ::read(ready[0], &signal, 1) == 1;
        ::close(ready[0]);
    }
    ~StoppedWriter() {
        if (fGo >= 0) Finish();
    }
    StoppedWriter(const StoppedWriter&) = delete;
    StoppedWriter& operator=(const StoppedWriter&) = delete;

    // Whether the child got as far as the middle of its commit.
    bool Stopped() const { return fStopped; }
    // Lets the commit go on; answers the child's exit status (0: committed).
    int Finish() {
        const char signal = 'g';
        // A child that never stopped has gone: a write to it would raise SIGPIPE.
        const bool told = fStopped && ::write(fGo, &signal, 1) == 1;
        ::close(fGo);
        fGo = -1;
        int status = 0;
        if (fChild > 0) ::waitpid(fChild, &status, 0);
        return told && WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }

private:
    pid_t fChild = -1;
    int fGo = -1;
    bool fStopped = false;
};
