/*
 * Answers queries about the machine from uname, sysinfo and statvfs, asking the system afresh on
 * each call. Space and TypeOfDrive first resolve a root to a drive through DriveOfRoot, and sizes
 * given in units become bytes through Times.
 */
#include "host/PosixSystemControl.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>

namespace kestro::host {
namespace {

// Sticks at the largest value instead of wrapping: 2^52 blocks of 4096 bytes would be 2^64 and
// wrap to 0.
uint64_t Times(uint64_t count, uint64_t unit) {
    if (unit != 0 && count > std::numeric_limits<uint64_t>::max() / unit) return std::numeric_limits<uint64_t>::max();
    return count * unit;
}

// The drive a root names: its letter, when it starts with one and a colon.
std::optional<DriveInfo> DriveOfRoot(const FileSystem& files, std::string_view root) {
    if (root.size() < 2 || root[1] != ':' || !std::isalpha(static_cast<unsigned char>(root[0]))) {
        return std::nullopt;
    }
    // Whatever follows the colon is ignored, so "d:" and "D:\music" both ask for drive D.
    return files.Drive(static_cast<char>(std::toupper(static_cast<unsigned char>(root[0]))));
}

}  // namespace

uint32_t PosixSystemControl::ProcessorType() const {
#if defined(__x86_64__) || defined(__i386__)
    // The system names every processor of the family since the Pentium so.
    return kProcessorPentium;
#else
    return 0;
#endif
}

SystemVersion PosixSystemControl::Version() const {
    SystemVersion version;
    version.platform = SystemPlatform::WindowsNT;
    utsname name{};
    if (uname(&name) == 0) {
        unsigned major = 0;
        unsigned minor = 0;
        // A release such as "6.8.0-generic" gives 6 and 8. Unless both numbers are read, the
        // version keeps its defaults.
        if (std::sscanf(name.release, "%u.%u", &major, &minor) == 2) {
            version.major = major;
            version.minor = minor;
        }
    }
    return version;
}

MemoryStatus PosixSystemControl::Memory() const {
    MemoryStatus memory;
    struct sysinfo info{};
    if (sysinfo(&info) != 0) return memory;
    const uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    memory.totalPhysical = Times(info.totalram, unit);
    // Widened before adding, so the sum cannot wrap where these fields have 32 bits.
    memory.availablePhysical = Times(uint64_t{info.freeram} + info.bufferram, unit);
    memory.totalPageFile = Times(info.totalswap, unit);
    memory.availablePageFile = Times(info.freeswap, unit);
    return memory;
}

bool PosixSystemControl::Space(std::string_view root, DiskSpace& space) const {
    const std::optional<DriveInfo> drive = DriveOfRoot(fFiles, root);
    if (!drive) return false;
    struct statvfs stats{};
    if (statvfs(drive->hostFolder.c_str(), &stats) != 0) return false;
    // statvfs counts blocks in f_frsize units; f_bsize stands in when that is 0.
    const uint64_t unit = stats.f_frsize != 0 ? stats.f_frsize : stats.f_bsize;
    // f_bavail leaves out the blocks reserved for privileged users.
    space.freeBytes = Times(stats.f_bavail, unit);
    space.totalBytes = Times(stats.f_blocks, unit);
    return true;
}

DriveKind PosixSystemControl::TypeOfDrive(std::string_view root) const {
    const std::optional<DriveInfo> drive = DriveOfRoot(fFiles, root);
    if (!drive) return DriveKind::NoRoot;
    // Any drive type other than CdRom is reported as Fixed.
    return drive->type == DriveType::CdRom ? DriveKind::CdRom : DriveKind::Fixed;
}

}  // namespace kestro::host
