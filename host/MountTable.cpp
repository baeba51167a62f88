/*
 * Finds the device that a folder is stored on by reading the kernel's mount table. ReadMountTable
 * loads the file and passes it to ParseMountTable, which accepts two line layouts and skips lines
 * it cannot use; DeviceOfFolder then picks the entry with the longest mount point above the
 * folder. Table order matters from start to end, because a later mount covers an earlier one at
 * the same place.
 */
#include "host/MountTable.h"

#include <cstdio>
#include <memory>

namespace kestro::host {

namespace {

// A mount table larger than this is not one the kernel wrote.
constexpr size_t kMaxTableBytes = 4u << 20;

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Undoes the table's "\ooo" escapes; nothing for a field that holds or
// decodes to a NUL byte, which no path holds.
std::optional<std::string> Unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // The table writes a space in a path as "\040", which gives 0 * 64 + 4 * 8 + 0 = 32. A
        // backslash without three octal digits after it is kept as it is.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
            IsOctal(field[i + 3])) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            // Three octal digits reach 511, more than a byte holds, so such a field is refused
            // along with NUL.
            if (value == 0 || value > 0xFF) return std::nullopt;
            out += static_cast<char>(value);
            i += 3;
        } else if (field[i] == '\0') {
            return std::nullopt;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Runs of blanks count as one separator, so no field is empty. The views point into the caller's
// text and are valid only as long as it is.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        const size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
        if (at > start) fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

bool IsDeviceNumber(std::string_view field) {
    const size_t colon = field.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == field.size()) return false;
    for (size_t i = 0; i < field.size(); ++i) {
        if (i != colon && (field[i] < '0' || field[i] > '9')) return false;
    }
    return true;
}

// The source and mount point fields of a line, or nothing for a line of
// neither layout.
std::optional<std::pair<std::string_view, std::string_view>> SourceAndMountPoint(
    const std::vector<std::string_view>& fields) {
    // The longer layout has a device number such as "8:1" third and the mount point fifth. A
    // varying number of optional fields follows the sixth, so the "-" that ends them has to be
    // searched for; the source stands two after it. In "36 35 8:1 / /home rw - ext4 /dev/sda1 rw"
    // that gives /dev/sda1 and /home.
    if (fields.size() >= 10 && IsDeviceNumber(fields[2])) {
        for (size_t i = 6; i + 2 < fields.size(); ++i) {
            if (fields[i] == "-") return std::make_pair(fields[i + 2], fields[4]);
        }
        // Without the "-" the line is dropped, since reading it as the short layout would take its
        // leading numbers for a source and a mount point.
        return std::nullopt;
    }
    if (fields.size() >= 4) return std::make_pair(fields[0], fields[1]);
    return std::nullopt;
}

// The mount point without trailing slashes; "/" stays.
std::string TrimSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool LiesIn(const std::string& folder, const std::string& mountPoint) {
    if (mountPoint == "/") return true;
    // The match has to end at a path boundary: "/home" holds "/home/a" but not "/home2". A folder
    // shorter than the mount point already fails the comparison, so the index that follows stays
    // in range.
    return folder.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (folder.size() == mountPoint.size() || folder[mountPoint.size()] == '/');
}

}  // namespace

std::vector<MountEntry> ParseMountTable(std::string_view text) {
    std::vector<MountEntry> table;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const auto fields = SourceAndMountPoint(Fields(line));
        if (!fields) continue;
        // Escapes are undone only after the line is split, or a space within a path would cut the
        // field in two.
        std::optional<std::string> source = Unescape(fields->first);
        std::optional<std::string> mountPoint = Unescape(fields->second);
        if (!source || !mountPoint || mountPoint->empty() || mountPoint->front() != '/') continue;
        table.push_back(MountEntry{std::move(*source), TrimSlashes(std::move(*mountPoint))});
    }
    return table;
}

std::optional<std::filesystem::path> DeviceOfFolder(const std::vector<MountEntry>& table,
                                                    const std::filesystem::path& folder) {
    // The comparison is by text alone; links and ".." are not resolved, so the caller should pass
    // an absolute, resolved path.
    const std::string path = TrimSlashes(folder.generic_string());
    if (path.empty() || path.front() != '/') return std::nullopt;
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : table) {
        // A later mount on the same point hides the earlier one.
        if (LiesIn(path, entry.mountPoint) && (best == nullptr || entry.mountPoint.size() >= best->mountPoint.size())) {
            best = &entry;
        }
    }
    // A source without a leading slash, such as "tmpfs", names no device file. The answer is then
    // nothing, and not the device of a mount further up, because the folder does not lie on that
    // one.
    if (best == nullptr || best->source.empty() || best->source.front() != '/') return std::nullopt;
    return std::filesystem::path(best->source);
}

std::vector<MountEntry> ReadMountTable(const std::filesystem::path& mountTableFile) {
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    const std::unique_ptr<std::FILE, Closer> file(std::fopen(mountTableFile.c_str(), "rb"));
    // A file that does not open gives an empty table, for which DeviceOfFolder finds nothing.
    if (!file) return {};
    std::string text;
    char buffer[16384];
    // The kernel's tables tell no size; they are read until they end.
    while (text.size() < kMaxTableBytes) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        if (got == 0) break;
        text.append(buffer, got);
    }
    // A table that reaches the limit is dropped whole, as a cut-off one could lack the later
    // mounts that hide earlier ones.
    if (text.size() >= kMaxTableBytes) return {};
    return ParseMountTable(text);
}

}  // namespace kestro::host
