#pragma once

#include "host/FileSystem.h"
#include "host/Machine.h"

namespace kestro::host {

// The running machine's processor, system, memory and drives, as the system
// reports them. Drives are the program's drives: a root names a drive of files,
// whose host folder's file system is measured. The system is reported as the
// NT family, with the kernel's release as its version.
class PosixSystemControl : public SystemControl {
public:
    explicit PosixSystemControl(const FileSystem& files) : fFiles(files) {}

    uint32_t ProcessorType() const override;
    SystemVersion Version() const override;
    MemoryStatus Memory() const override;
    bool Space(std::string_view root, DiskSpace& space) const override;
    DriveKind TypeOfDrive(std::string_view root) const override;
    // Neither the system calls used here nor SDL tell the output device's
    // volume; the program's sound is mixed at its own levels, so it answers full.
    OutputVolume DeviceVolume() const override { return {}; }

private:
    const FileSystem& fFiles;
};

}  // namespace kestro::host
