#include "platform/FileAccess.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/AssetFormat.h"
#include "core/CoreEnvironment.h"
#include "core/FileFlags.h"
#include "host/FileSystem.h"

namespace {

using kestro::host::File;
using kestro::host::FileError;
using kestro::host::FileMode;
using kestro::host::FileSystem;

FileSystem& Files() { return GetCoreEnvironment().Files(); }

std::string TextOf(const Path& path) {
    const String text = path.Text();
    return text.Text() != nullptr ? std::string(text.Text()) : std::string();
}

FileMode ModeOf(int32_t mode) {
    if (mode == FileAccess::kReadWrite) return FileMode::ReadWrite;
    if (mode == FileAccess::kCreate) return FileMode::CreateAlways;
    return FileMode::Read;
}

// Reads until count bytes are in or the file ends: a host read may stop early.
size_t ReadFully(File& file, uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const size_t n = file.Read(buffer + done, count - done);
        if (n == 0) break;
        done += n;
    }
    return done;
}

bool Holds(std::span<const uint8_t> bytes, size_t offset, std::string_view expected) {
    return bytes.size() >= offset + expected.size() &&
           std::memcmp(bytes.data() + offset, expected.data(), expected.size()) == 0;
}

uint32_t LittleLong(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

bool IsTextByte(uint8_t byte) { return (byte >= 0x09 && byte <= 0x0D) || (byte >= 0x20 && byte <= 0x7E); }

bool AllText(std::span<const uint8_t> bytes) { return std::all_of(bytes.begin(), bytes.end(), IsTextByte); }

// The text test: the first piece is the detection prefix; more pieces come from
// `more` until it yields none.
template <typename MoreBytes>
uint32_t TextKind(std::span<const uint8_t> prefix, MoreBytes more) {
    const std::string_view text(reinterpret_cast<const char*>(prefix.data()), prefix.size());
    const bool html = text.find("<HTML>") != text.npos || text.find("<html>") != text.npos;
    if (!AllText(prefix)) return AssetFormat::kBinary;
    uint8_t piece[FileAccess::kSniffLength];
    for (;;) {
        const size_t n = more(piece, sizeof piece);
        if (n == 0) break;
        if (!AllText(std::span<const uint8_t>(piece, n))) return AssetFormat::kBinary;
    }
    return html ? AssetFormat::kHtml : AssetFormat::kText;
}

// A name component of dots and spaces alone. Other than "." itself, a path
// takes it as the parent folder, since a name drops its trailing dots and spaces.
bool IsParentComponent(std::string_view component) {
    return component.find_first_not_of(". ") == std::string_view::npos;
}

bool ReplaceWithCopyOf(File& source, FileSystem& files, std::string_view to, std::string_view suffix,
                       FileError* why = nullptr);

}  // namespace

uint32_t MediaKindOfPrefix(std::span<const uint8_t> bytes) {
    if (bytes.size() > FileAccess::kSniffLength) bytes = bytes.first(FileAccess::kSniffLength);
    if (Holds(bytes, 0, "FORM") && Holds(bytes, 8, "AIFF")) return AssetFormat::kAiff;
    if (Holds(bytes, 0, "RIFF")) {
        if (Holds(bytes, 8, "AVI ")) return AssetFormat::kAvi;
        if (Holds(bytes, 8, "PAL ")) return AssetFormat::kPalette;
        if (Holds(bytes, 8, "WAVE")) return AssetFormat::kWav;
    }
    if (Holds(bytes, 0, "BM") && bytes.size() >= 18) {
        const uint32_t header = LittleLong(bytes, 14);
        if (header == 40 || header == 12) return AssetFormat::kBmp;
    }
    if (Holds(bytes, 0, std::string_view("\x00\x00\x02\x00\x02\x00\x20\x20", 8))) return AssetFormat::kCursor;
    if (Holds(bytes, 0, std::string_view("\x00\x00\x01\x00\x02\x00\x20\x20", 8))) return AssetFormat::kIcon;
    if ((Holds(bytes, 0, "GIF87a") || Holds(bytes, 0, "GIF89a"))) return AssetFormat::kGif;
    if (Holds(bytes, 0, "HFF ")) return AssetFormat::kHff;
    if (Holds(bytes, 0, "\xFF\xD8")) return AssetFormat::kJpeg;
    if (Holds(bytes, 0, "MThd")) return AssetFormat::kMidi;
    // A picture file starts with a 512-byte header of its own, then the picture:
    // its size word, its frame and the version opcode (1, or 2 with its header).
    if (bytes.size() >= 532 &&
        ((Holds(bytes, 512, std::string_view("\x00\x4F", 2)) && Holds(bytes, 522, "\x11\x01")) ||
         Holds(bytes, 522, std::string_view("\x00\x11\x02\xFF\x0C\x00", 6)))) {
        return AssetFormat::kPict;
    }
    if (Holds(bytes, 4, "mdat")) return AssetFormat::kQuickTimeMovie;
    if (Holds(bytes, 0, "PFF ")) return AssetFormat::kPicFlic;
    if (Holds(bytes, 0, "TFF ")) return AssetFormat::kHotFlic;
    return AssetFormat::kUnknown;
}

uint32_t MediaKindOfBytes(std::span<const uint8_t> content) {
    const std::span<const uint8_t> prefix = content.first(std::min(content.size(), FileAccess::kSniffLength));
    const uint32_t kind = MediaKindOfPrefix(prefix);
    if (kind != AssetFormat::kUnknown) return kind;
    size_t at = 0;
    return TextKind(prefix, [&](uint8_t* piece, size_t room) {
        const size_t n = std::min(room, content.size() - at);
        if (n > 0) std::memcpy(piece, content.data() + at, n);
        at += n;
        return n;
    });
}

// --- FileAccess ---

FileAccess::FileAccess() : fPath(String("")) {}

FileAccess::FileAccess(File* handle, bool ownsHandle) : fPath(String("")), fHandle(handle), fOwnsHandle(ownsHandle) {
    if (ownsHandle) fOwned.reset(handle);
}

FileAccess::FileAccess(const Path& path, int32_t mode) : fPath(String("")) { Open(path, mode); }

FileAccess::~FileAccess() = default;

bool FileAccess::Open(const Path& path, int32_t mode) {
    if (fOwned != nullptr) {
        fOwned.reset();
        fHandle = nullptr;
    }
    std::unique_ptr<File> file = Files().Open(TextOf(path), ModeOf(mode));
    if (file == nullptr) {
        fHandle = nullptr;
        return false;
    }
    // A file opened here is always closed here, whatever the owns flag says.
    fOwned = std::move(file);
    fHandle = fOwned.get();
    fPath = path;
    return true;
}

void FileAccess::Close() {
    if (fOwned == nullptr) return;
    fOwned.reset();
    fHandle = nullptr;
}

bool FileAccess::Exists() const { return IsOpen() || FileExists(fPath); }

bool FileAccess::Read(void* buffer, uint32_t count, uint32_t* bytesRead) {
    if (count == 0 || buffer == nullptr || !IsOpen()) return false;
    const size_t n = fHandle->Read(buffer, count);
    if (bytesRead != nullptr) *bytesRead = static_cast<uint32_t>(n);
    return n == count;
}

SafeString FileAccess::ReadTerminatedText() {
    constexpr uint32_t kChunk = 256;
    char buffer[kChunk + 1];
    SafeString result;
    uint32_t count = 0;
    size_t length = 0;
    do {
        count = 0;
        if (IsOpen()) Read(buffer, kChunk, &count);
        buffer[count] = '\0';
        length = std::strlen(buffer);
        result.AppendCount(buffer, static_cast<uint32_t>(length));
    } while (length == kChunk);
    // The last read went past the NUL: step back to just after it.
    const int64_t beyond = int64_t{count} - int64_t(length) - 1;
    if (beyond > 0) Seek(-static_cast<int32_t>(std::min<int64_t>(beyond, Position())), 1);
    return result;
}

bool FileAccess::ReadAt(void* buffer, uint32_t count, uint32_t offset, uint32_t* bytesRead) {
    if (!SeekTo(offset)) return false;
    return Read(buffer, count, bytesRead);
}

bool FileAccess::Write(const void* buffer, uint32_t count, uint32_t* bytesWritten) {
    if (count == 0 || buffer == nullptr || !IsOpen()) return false;
    const size_t n = fHandle->Write(buffer, count);
    if (bytesWritten != nullptr) *bytesWritten = static_cast<uint32_t>(n);
    return n == count;
}

bool FileAccess::WriteText(const String& text) {
    if (text.IsEmpty()) return false;
    return Write(text.Text(), text.Length());
}

bool FileAccess::SeekTo(uint32_t offset) { return IsOpen() && fHandle->Seek(offset); }

bool FileAccess::Seek(int32_t distance, int32_t origin) {
    if (!IsOpen()) return false;
    int64_t target = 0;
    switch (origin) {
        case 0:
            target = std::max<int64_t>(distance, 0);
            break;
        case 1:
            target = std::max<int64_t>(static_cast<int64_t>(fHandle->Position()) + distance, 0);
            break;
        case 2:
            target = static_cast<int64_t>(fHandle->Length()) + std::min<int32_t>(distance, 0);
            break;
        default:
            return false;
    }
    return target >= 0 && fHandle->Seek(static_cast<uint64_t>(target));
}

void FileAccess::Rewind() {
    if (IsOpen()) fHandle->Seek(0);
}

void FileAccess::SeekToEnd() {
    if (IsOpen()) fHandle->Seek(fHandle->Length());
}

uint32_t FileAccess::Position() const { return IsOpen() ? static_cast<uint32_t>(fHandle->Position()) : 0; }

uint32_t FileAccess::Size() const {
    if (IsOpen()) return static_cast<uint32_t>(fHandle->Length());
    if (fPath.IsEmpty()) return 0;
    return FileSizeOf(fPath);
}

void FileAccess::Flush() {
    if (IsOpen()) fHandle->Flush();
}

bool FileAccess::CopyTo(const Path& destination, FileError* why) {
    // The copy is made whole beside the destination and synced before it takes
    // the destination's name.
    return IsOpen() && !destination.IsEmpty() &&
           ReplaceWithCopyOf(*fHandle, Files(), TextOf(destination), ".copying", why);
}

bool FileAccess::CopyToKeepingPosition(const Path& destination) {
    if (!IsOpen()) return false;
    const uint64_t position = fHandle->Position();
    const bool copied = CopyTo(destination);
    fHandle->Seek(position);
    return copied;
}

bool FileAccess::Rename(const Path& newPath) {
    fOwned.reset();
    fHandle = nullptr;
    if (Files().Rename(TextOf(fPath), TextOf(newPath)) != FileError::None) return false;
    fPath = newPath;
    return true;
}

bool FileAccess::Delete() {
    fOwned.reset();
    fHandle = nullptr;
    return RemoveFile(fPath);
}

void FileAccess::Reset() {
    fPath = Path(String(""));
    // An adopted file is forgotten, not closed: whoever handed it over keeps it.
    // A file of this object's own is closed, since no one else holds it and
    // forgetting it would leak it.
    fOwned.reset();
    fHandle = nullptr;
    fOwnsHandle = true;
}

uint32_t FileAccess::DetectMediaKind(int32_t mode) {
    if (!IsOpen()) return AssetFormat::kUnknown;
    if (mode == kByName || mode == kNameFirst) {
        const uint32_t byName = AssetFormat::FromPath(fPath.Text()).Code();
        if (mode == kByName || byName != AssetFormat::kUnknown) return byName;
    }
    const uint64_t position = fHandle->Position();
    uint8_t prefix[kSniffLength];
    size_t count = 0;
    if (fHandle->Seek(0)) count = ReadFully(*fHandle, prefix, sizeof prefix);
    fHandle->Seek(position);
    const std::span<const uint8_t> read(prefix, count);
    const uint32_t kind = MediaKindOfPrefix(read);
    if (kind != AssetFormat::kUnknown) return kind;
    // Further pieces are read from where the caller was, as the engine always did.
    return TextKind(read, [&](uint8_t* piece, size_t room) { return ReadFully(*fHandle, piece, room); });
}

// --- Path functions ---

bool FileExists(const Path& path) { return !path.IsEmpty() && !FindEntries(TextOf(path)).empty(); }

uint32_t FileSizeOf(const Path& path) {
    if (path.IsEmpty()) return 0;
    std::vector<kestro::host::DirectoryEntry> entries = FindEntries(TextOf(path));
    return entries.empty() ? 0 : static_cast<uint32_t>(entries.front().size);
}

bool RemoveFile(const Path& path) { return !path.IsEmpty() && Files().Delete(TextOf(path)) == FileError::None; }

bool CopyFile(const Path& destination, const Path& source, FileError* why) {
    FileAccess from(source, FileAccess::kRead);
    return from.IsOpen() && from.CopyTo(destination, why);
}

namespace {

// Names tried for the temporary of one replacement: the suffixed name, then
// the same with ".1", ".2"... while something the program cannot remove holds
// the name before.
constexpr int kTemporaryNames = 8;

// Copies source, from its start, into a new file beside to and renames that
// over to, so that to holds its old bytes or the whole copy, and whatever
// stood at the name (a link, a hard link to another file) is replaced, never
// written through.
bool ReplaceWithCopyOf(File& source, FileSystem& files, std::string_view to, std::string_view suffix,
                       FileError* why) {
    constexpr size_t kCopyChunk = 65536;
    // What went wrong on the copy's side; a source that cannot be read is
    // not told here.
    const auto failed = [why](FileError error) {
        if (why != nullptr) *why = error;
        return false;
    };
    if (why != nullptr) *why = FileError::None;
    if (!source.Seek(0)) return false;
    for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
        std::string temporary = std::string(to) + std::string(suffix);
        if (attempt > 0) temporary += "." + std::to_string(attempt);
        // A temporary left by an earlier run that stopped half-way goes first.
        const FileError removed = files.Delete(temporary);
        FileError opened = FileError::None;
        std::unique_ptr<File> copy;
        if (removed == FileError::None || removed == FileError::NotFound) {
            copy = files.Open(temporary, FileMode::CreateNew, &opened);
        }
        if (copy == nullptr) {
            const FileError cause = removed != FileError::None && removed != FileError::NotFound ? removed : opened;
            // Only a name held by something else is stepped over; a folder
            // that takes no new file takes none under another name either.
            if (cause != FileError::Refused && cause != FileError::Exists && cause != FileError::AccessDenied &&
                cause != FileError::IsADirectory) {
                return failed(cause);
            }
            std::fprintf(stderr, "kestro: %s is in the way and cannot be removed (%s); another name is used\n",
                         temporary.c_str(), kestro::host::FileErrorText(cause));
            if (why != nullptr) *why = cause;
            continue;
        }
        std::vector<uint8_t> buffer(kCopyChunk);
        bool written = true;
        FileError cause = FileError::None;
        for (;;) {
            const size_t count = source.Read(buffer.data(), buffer.size());
            if (count == 0) break;
            if (copy->Write(buffer.data(), count) != count) {
                written = false;
                cause = copy->LastError();
                break;
            }
        }
        const bool read = !written || source.LastError() == FileError::None;
        if (written && read && !copy->Flush()) {
            written = false;
            cause = copy->LastError();
        }
        copy.reset();
        if (written && read) {
            cause = files.Replace(temporary, to);
            written = cause == FileError::None;
        }
        if (!written || !read) {
            files.Delete(temporary);
            if (!read) return failed(FileError::None);
            // A write that failed without saying why failed on the disk.
            return failed(cause == FileError::None ? FileError::IoError : cause);
        }
        return true;
    }
    return false;
}

}  // namespace

bool ReplaceWithCopy(FileSystem& files, std::string_view from, std::string_view to, std::string_view suffix,
                     FileError* why) {
    if (why != nullptr) *why = FileError::None;
    std::unique_ptr<File> source = files.Open(from, FileMode::Read);
    return source != nullptr && ReplaceWithCopyOf(*source, files, to, suffix, why);
}

bool RenameFile(Path& path, const Path& newName) {
    if (Files().Rename(TextOf(path), TextOf(newName)) != FileError::None) return false;
    path = newName;
    return true;
}

uint32_t DetectMediaKindOfPath(const Path& path, int32_t mode) {
    if (mode == FileAccess::kByName || mode == FileAccess::kNameFirst) {
        const uint32_t byName = AssetFormat::FromPath(path.Text()).Code();
        if (mode == FileAccess::kByName || byName != AssetFormat::kUnknown) return byName;
    }
    FileAccess file(path, FileAccess::kRead);
    if (!file.IsOpen()) return AssetFormat::kUnknown;
    return file.DetectMediaKind(FileAccess::kByContent);
}

namespace {

bool MakeFolder(const std::string& built) {
    FileSystem& files = Files();
    return files.IsDirectory(built) || files.CreateDirectory(built) == FileError::None;
}

}  // namespace

bool CreateDirectoryPath(const Path& path) {
    std::string rest = TextOf(path);
    rest.erase(0, rest.find_first_not_of('\\') == std::string::npos ? rest.size() : rest.find_first_not_of('\\'));
    std::string built;
    for (size_t i = rest.find('\\'); i != std::string::npos; i = rest.find('\\')) {
        built += rest.substr(0, i);
        // A drive ("C:") is no folder to make: its root is there.
        const bool isDrive = built.size() == 2 && built[1] == ':';
        if (!isDrive && !MakeFolder(built)) return false;
        rest.erase(0, i + 1);
        built += '\\';
    }
    if (!rest.empty()) {
        built += rest;
        if (!MakeFolder(built)) return false;
    }
    return true;
}

bool CreateDirectoryForPath(const Path& path) {
    const String folder = path.Directory();
    String text = path.Drive();
    text.Append(folder);
    text.Append(path.Name());
    return CreateDirectoryPath(Path(text));
}

bool JoinStoredName(const Path& folder, const String& name, Path& out) {
    const char* raw = name.Text();
    const std::string_view text = raw != nullptr ? raw : "";
    if (text.empty() || text.front() == '\\' || text.front() == '/') return false;
    if (text.find(':') != text.npos) return false;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find_first_of("\\/", start), text.size());
        const std::string_view component = text.substr(start, end - start);
        if (component != "." && !component.empty() && IsParentComponent(component)) return false;
        start = end + 1;
    }
    std::string joined = TextOf(folder);
    if (!joined.empty() && joined.back() != '\\') joined += '\\';
    joined += text;
    out = Path(String(joined.c_str()));
    return true;
}
