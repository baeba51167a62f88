#pragma once

#include <cstdint>

#include "host/FileSystem.h"

namespace kestro::host {

// The FileError an errno value stands for.
FileError FileErrorFromErrno(int error);

// A File over a POSIX descriptor, which it owns. ReadAt and WriteAt leave the
// sequential position where it is; SetLength zero-fills when it grows the file.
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
