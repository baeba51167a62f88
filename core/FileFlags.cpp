/*
 * Turns a host directory entry into a Windows attribute word, and that word into the flag set.
 * SetFromPath asks AttributesOf, which takes the first entry from FindEntries and packs it with
 * AttributeWordOf; SetFromAttributes then unpacks the word into flags. For a path, the program,
 * dot-entry and wildcard flags come from its text, so they can be set even when nothing is found
 * on disk.
 */
#include "core/FileFlags.h"

#include <string>

#include "core/CoreEnvironment.h"
#include "core/Path.h"
#include "core/String.h"

namespace {

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

}  // namespace

uint32_t AttributeWordOf(const kestro::host::DirectoryEntry& entry) {
    uint32_t word = 0;
    if (entry.isDirectory) word |= FileFlags::kDirectoryAttribute;
    if (entry.isReadOnly) word |= FileFlags::kReadOnlyAttribute;
    // The normal bit stands alone: a read-only file gives 0x1, a plain writable one 0x80.
    return word == 0 ? FileFlags::kNormalAttribute : word;
}

std::vector<kestro::host::DirectoryEntry> FindEntries(std::string_view pattern) {
    while (!pattern.empty() && pattern.back() == '\\') pattern.remove_suffix(1);
    if (pattern.empty()) return {};
    kestro::host::FileSystem& files = GetCoreEnvironment().Files();
    const size_t cut = pattern.find_last_of("\\:");
    const std::string_view last = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    if (!HasWildcard(last)) {
        std::optional<kestro::host::DirectoryEntry> entry = files.Stat(pattern);
        if (!entry) return {};
        return {*entry};
    }
    // A wildcard before the last component names no one folder, so nothing is found.
    std::string folder(cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1));
    if (HasWildcard(folder)) return {};
    if (folder.empty()) folder = files.CurrentDirectory();
    return files.List(folder, last);
}

void FileFlags::SetFromAttributes(uint32_t attributes, bool isProgram) {
    fFlags = 0;
    // This value has every bit set and would otherwise read as a hidden, read-only folder.
    if (attributes == kNoAttributes) return;
    SetExists(true);
    const bool folder = (attributes & kDirectoryAttribute) != 0;
    SetFolder(folder);
    SetFile(!folder);
    SetWritable((attributes & kReadOnlyAttribute) == 0);
    SetProgram(isProgram);
    SetHidden((attributes & kHiddenAttribute) != 0);
}

void FileFlags::SetFromPath(const String& path) {
    fFlags = 0;
    if (path.IsEmpty()) return;
    uint32_t attributes = kNoAttributes;
    const bool found = AttributesOf(path, attributes);
    const Path named(path);
    const std::string fileName = named.FileName().Text();
    const bool isProgram = std::string(named.Extension().Text()) == ".exe";
    // SetFromAttributes clears the whole set, so the dot-entry and wildcard flags must be set
    // after it.
    if (found) SetFromAttributes(attributes, isProgram);
    else SetProgram(isProgram);
    // Path's name part drops what a Windows path refuses in names, wildcards among them,
    // so these two look at the last component as written.
    std::string_view text = path.Text();
    const size_t cut = text.find_last_of("\\:");
    const std::string_view last = cut == std::string_view::npos ? text : text.substr(cut + 1);
    SetDotEntry(last == "." || last == ".." || fileName == "." || fileName == "..");
    SetWildcards(HasWildcard(last));
}

bool FileFlags::AttributesOf(const String& path, uint32_t& attributesOut) {
    if (path.IsEmpty()) return false;
    std::vector<kestro::host::DirectoryEntry> entries = FindEntries(path.Text());
    if (entries.empty()) return false;
    // A wildcard path is described by its first match alone. On false, attributesOut is left as it
    // was.
    attributesOut = AttributeWordOf(entries.front());
    return true;
}

void FileFlags::WriteTo(RecordStream* stream, uint32_t tag) const {
    if (stream == nullptr) return;
    RecordWriter writer(stream, tag, StoredSize(stream->Format()));
    writer.WriteLong(fFlags);
    writer.Close();
}

void FileFlags::ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore*) {
    if (stream == nullptr) return;
    RecordReader reader(stream, tag, StoredSize(stream->Format()));
    fFlags = reader.ReadLong();
}

// WriteTo and ReadFrom both size their record by this, so it must change together with what they
// transfer.
uint32_t FileFlags::StoredSize(const CNeoFormat*) const { return 4; }
