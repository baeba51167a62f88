#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestro::host {

// One line of the kernel's mount table: what is mounted (for a disc, its block
// device) and where.
struct MountEntry {
    std::string source;      // "/dev/sr0", or a name such as "tmpfs" or "overlay"
    std::string mountPoint;  // absolute, with the table's escapes undone
    bool operator==(const MountEntry&) const = default;
};

// Reads a mount table in either of the kernel's layouts, told apart line by
// line: the mountinfo one (id, parent, major:minor, root, mount point,
// options, optional fields, "-", type, source, ...) and the mounts one
// (source, mount point, type, options, ...). Octal escapes ("\040" for a
// space) are undone. Lines of neither layout, and mount points that are not
// absolute, are passed over; the entries keep the table's order, which is the
// order of mounting.
std::vector<MountEntry> ParseMountTable(std::string_view text);

// The block device that holds folder (an absolute path with no "." or ".."
// steps and no links): the source of the last-mounted entry whose mount
// point is the longest one folder lies in. A bind mount of a disc's folder
// names the disc's device, as the kernel lists it. Nothing when that source
// is no absolute path (a memory or overlay file system).
std::optional<std::filesystem::path> DeviceOfFolder(const std::vector<MountEntry>& table,
                                                    const std::filesystem::path& folder);

// The table the running process sees, from mountTableFile (the process's
// own mountinfo by default); empty when it cannot be read. At most a few
// megabytes are read.
std::vector<MountEntry> ReadMountTable(const std::filesystem::path& mountTableFile);
constexpr const char* kProcessMountTable = "/proc/self/mountinfo";

}  // namespace kestro::host
