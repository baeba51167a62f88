/*
 * Takes path texts apart, puts them together again with '\' as the separator, and asks the host
 * for folders and file attributes. A path splits into drive, directory, name and extension; the
 * drive is found first, since its length tells the other steps where to begin. Splitting and
 * composing share the same Normalize functions, which lets SameAs compare differently written
 * paths by rebuilding both. FileSpec is a fixed byte record that carries a path text as a Pascal
 * string in its name field.
 */
#include "core/Path.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "core/CoreEnvironment.h"
#include "host/FileSystem.h"
#include "host/Host.h"

namespace {

constexpr char kSeparator = '\\';
constexpr char kDot = '.';
// Characters no name or extension keeps, beside the control characters and "<>|".
const char* const kNameRefused = ":\\";
// The folder and module queries fill a buffer of this many characters, NUL
// included; a longer answer is refused rather than cut.
constexpr uint32_t kMaxPath = 260;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char CharOf(const String& text, uint32_t index) { return *text.CharPtr(index); }

// Where the last component of a path starts: behind its last '\', and never
// inside the drive ("\\server" has no name).
uint32_t LastComponentStart(const String& path, uint32_t driveLength) {
    const int32_t slash = path.LastIndexOfChar(kSeparator);
    const uint32_t start = slash < 0 ? 0 : static_cast<uint32_t>(slash) + 1;
    // In "\\server" the last '\' would put the start at 2, inside the drive. The drive's length of
    // 8 wins, so the name comes out empty.
    return std::max(start, std::min(driveLength, path.Length()));
}

// The last dot at or after start, or -1.
int32_t LastDotFrom(const String& path, uint32_t start) {
    const int32_t dot = path.LastIndexOfChar(kDot);
    // A dot in a folder name does not begin an extension: in "C:\a.b\c" the dot is at 4 but the
    // last component starts at 7, so the answer is -1.
    return dot >= static_cast<int32_t>(start) ? dot : -1;
}

String Recomposed(const String& path) {
    const String drive = Path::DrivePart(path);
    return Path::Compose(drive, Path::DirectoryPart(path, drive), Path::NamePart(path, drive),
                         Path::ExtensionPart(path));
}

// A folder path as the queries answer it: ending in '\', or "" when unknown or
// too long for the query's buffer.
String FolderText(const std::string& text) {
    if (text.empty() || text.size() >= kMaxPath) return String("");
    String folder(text.c_str());
    if (text.back() != kSeparator) folder.AppendChar(kSeparator);
    return folder;
}

String MountedFolder(char letter, const char* subfolder) {
    // Only the drive is looked up. Whether the subfolder exists on it is not checked.
    if (!GetCoreEnvironment().Files().Drive(letter).has_value()) return String("");
    String folder(String(letter, 1) + ":\\");
    if (subfolder != nullptr) {
        folder.AppendText(subfolder);
        folder.AppendChar(kSeparator);
    }
    return folder;
}

}  // namespace

// --- FileSpec ---

int16_t FileSpec::Volume() const { return static_cast<int16_t>(fVolume[0] | (fVolume[1] << 8)); }

void FileSpec::SetVolume(int16_t volume) {
    // Stored low byte first whatever the machine's byte order. Going through uint16_t gives a
    // negative volume defined bytes: -2 becomes 0xFE, 0xFF.
    const auto value = static_cast<uint16_t>(volume);
    fVolume[0] = static_cast<uint8_t>(value);
    fVolume[1] = static_cast<uint8_t>(value >> 8);
}

int32_t FileSpec::ParentId() const {
    uint32_t value = 0;
    // Starts at the highest byte, as the id is stored lowest byte first: 04 03 02 01 gives
    // 0x01020304.
    for (int i = 3; i >= 0; --i) value = (value << 8) | fParentId[i];
    return static_cast<int32_t>(value);
}

void FileSpec::SetParentId(int32_t id) {
    auto value = static_cast<uint32_t>(id);
    for (uint8_t& byte : fParentId) {
        byte = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

// Writes 264 bytes, which out must have room for: volume at 0, parent id at 2, name at 6 and
// padding at 262. FromBytes reads the same offsets, and the padding is carried along so that a
// record survives the round trip unchanged.
void FileSpec::WriteBytes(uint8_t* out) const {
    std::copy(std::begin(fVolume), std::end(fVolume), out);
    std::copy(std::begin(fParentId), std::end(fParentId), out + 2);
    std::copy(std::begin(fName), std::end(fName), out + 6);
    std::copy(std::begin(fPadding), std::end(fPadding), out + 262);
}

FileSpec FileSpec::FromBytes(const uint8_t* bytes) {
    FileSpec spec;
    std::copy(bytes, bytes + 2, spec.fVolume);
    std::copy(bytes + 2, bytes + 6, spec.fParentId);
    std::copy(bytes + 6, bytes + 262, spec.fName);
    std::copy(bytes + 262, bytes + 264, spec.fPadding);
    return spec;
}

// --- Construction and assignment ---

Path::Path() = default;

Path::Path(const Path& other) : fPath(other.fPath) {}

Path::Path(const String& text) : fPath(text) {}

// The char has no use but to select this overload; the path starts empty with the given room.
Path::Path(char, uint32_t room) : fPath("", 0, room) {}

// Only the name field is read; the volume and the parent id do not enter the path.
Path::Path(const ::FileSpec& spec) { fPath.AssignPascal(spec.fName); }

Path::Path(const String& drive, const String& dir, const String& name, const String& ext)
    : fPath(Compose(drive, dir, name, ext)) {}

Path::Path(const String& drive, const String& dir, const String& file) {
    // Any drive or folders written in file are dropped: "D:\x\y.txt" contributes just "y" and
    // ".txt" to the given drive and directory.
    const String fileDrive = DrivePart(file);
    fPath = Compose(drive, dir, NamePart(file, fileDrive), ExtensionPart(file));
}

Path::Path(CurrentDirectoryTag) : fPath(CurrentDirectory()) {}

Path::~Path() = default;

Path& Path::operator=(const Path& other) { return Assign(other); }

Path& Path::Assign(const Path& other) {
    if (&other != this) fPath.Assign(other.fPath);
    return *this;
}

Path& Path::AssignText(const String& text) {
    fPath.Assign(text);
    return *this;
}

Path& Path::AssignFileSpec(const ::FileSpec& spec) {
    fPath.AssignPascal(spec.fName);
    return *this;
}

void Path::Clear() { fPath.Clear(); }

bool Path::IsEmpty() const { return fPath.IsEmpty(); }

// --- Path parts ---

String Path::Text() const { return fPath; }

String Path::Drive() const { return DrivePart(fPath); }

String Path::Directory() const { return DirectoryPart(fPath, DrivePart(fPath)); }

String Path::Name() const { return NamePart(fPath, DrivePart(fPath)); }

String Path::Extension() const { return ExtensionPart(fPath); }

String Path::FileName() const { return Name() + Extension(); }

void Path::Split(String& drive, String& dir, String& name, String& ext) const {
    drive = DrivePart(fPath);
    dir = DirectoryPart(fPath, drive);
    name = NamePart(fPath, drive);
    ext = ExtensionPart(fPath);
}

void Path::SetFromParts(const String& drive, const String& dir, const String& name,
                        const String& ext) {
    fPath = Compose(drive, dir, name, ext);
}

String Path::DrivePart(const String& path) {
    String drive("");
    const int32_t colon = path.IndexOfChar(':');
    // A colon counts only directly behind a first letter, as in "C:\a". Without one, two leading
    // backslashes name a server, and the drive runs up to the next '\': "\\server\share\x" gives
    // "\\server". A colon elsewhere means no drive.
    if (colon < 0) {
        if (CharOf(path, 0) == kSeparator && CharOf(path, 1) == kSeparator) {
            const int32_t next = path.IndexOfChar(kSeparator, 2);
            drive = next < 0 ? path : path.Left(static_cast<uint32_t>(next));
        }
    } else if (colon == 1 && IsAsciiLetter(CharOf(path, 0))) {
        drive = path.Left(2);
    }
    NormalizeDrive(drive);
    return drive;
}

String Path::DirectoryPart(const String& path, const String& drive) {
    String dir("");
    const int32_t slash = path.LastIndexOfChar(kSeparator);
    // The drive's length serves as an offset into path, so drive must be the one DrivePart found
    // in this same path. For "C:\a\b.txt" the directory starts at 2 and takes 3 characters, "\a\".
    const uint32_t start = std::min(drive.Length(), path.Length());
    // A path whose only backslashes lie in its drive has no directory.
    if (slash >= 0 && static_cast<uint32_t>(slash) + 1 > start) {
        dir = path.Mid(start, static_cast<uint32_t>(slash) + 1 - start);
    }
    NormalizeDirectory(dir, drive);
    return dir;
}

String Path::NamePart(const String& path, const String& drive) {
    const uint32_t start = LastComponentStart(path, drive.Length());
    const int32_t dot = LastDotFrom(path, start);
    // The last dot splits the component: "a.tar.gz" gives "a.tar" here and ".gz" as its extension,
    // while ".profile" is all extension and has an empty name.
    const uint32_t end = dot < 0 ? path.Length() : static_cast<uint32_t>(dot);
    String name = path.Mid(start, end - start);
    NormalizeName(name);
    return name;
}

String Path::ExtensionPart(const String& path) {
    String ext("");
    const int32_t dot = LastDotFrom(path, LastComponentStart(path, DrivePart(path).Length()));
    if (dot >= 0) ext = path.Mid(static_cast<uint32_t>(dot), String::kAll);
    NormalizeExtension(ext);
    return ext;
}

void Path::NormalizeDrive(String& drive) {
    const char first = CharOf(drive, 0);
    if (IsAsciiLetter(first)) {
        drive = String(first, 1) + ':';
    } else if (first != kSeparator || drive.Length() <= 2 || CharOf(drive, 1) != kSeparator) {
        drive = "";
    }
}

void Path::NormalizeDirectory(String& dir, const String& drive) {
    if (dir.IsEmpty()) {
        dir = "";
        return;
    }
    // Behind a drive the directory is made to start at the root, so "C:a\b" and "C:\a\b" have the
    // same directory. Without a drive a relative directory stays relative.
    if (!drive.IsEmpty() && CharOf(dir, 0) != kSeparator) dir.PrependChar(kSeparator);
    // Length() - 1 needs the early return for an empty directory above; it would wrap otherwise.
    if (CharOf(dir, dir.Length() - 1) != kSeparator) dir.AppendChar(kSeparator);
}

void Path::NormalizeName(String& name) {
    if (name.IsEmpty() || name.Equals(".")) {
        name = "";
        return;
    }
    name.RemoveChars(kNameRefused);
}

void Path::NormalizeExtension(String& ext) {
    if (ext.IsEmpty()) {
        ext = "";
        return;
    }
    ext.RemoveChars(kNameRefused);
    if (CharOf(ext, 0) != kDot) ext.PrependChar(kDot);
}

String Path::Compose(const String& drive, const String& dir, const String& name,
                     const String& ext) {
    // The drive is normalised first because the directory's leading '\' depends on it. "C", "a",
    // "b" and "txt" become "C:", "\a\", "b" and ".txt", joined as "C:\a\b.txt".
    String normalDrive(drive);
    NormalizeDrive(normalDrive);
    String normalDir(dir);
    NormalizeDirectory(normalDir, normalDrive);
    String normalName(name);
    NormalizeName(normalName);
    String normalExt(ext);
    NormalizeExtension(normalExt);

    String path("", 0,
                normalDrive.Length() + normalDir.Length() + normalName.Length() +
                    normalExt.Length());
    path.Append(normalDrive);
    path.Append(normalDir);
    path.Append(normalName);
    path.Append(normalExt);
    return path;
}

// --- Comparison ---

bool Path::SameAs(const Path& a, const Path& b) {
    // Equal texts skip the costlier rebuilding. Otherwise both are taken apart and composed again,
    // which makes "C:a\b" the same as "C:\a\b".
    if (a.fPath.Equals(b.fPath)) return true;
    return Recomposed(a.fPath).Equals(Recomposed(b.fPath));
}

bool Path::Equals(const Path& other) const { return SameAs(*this, other); }

bool Path::IsGreater(const Path& a, const Path& b) {
    // Orders the texts as written, without rebuilding them, so one of two paths that SameAs calls
    // equal can still be greater.
    return CompareText(a.fPath.Text(), b.fPath.Text()) > 0;
}

// --- File spec record ---

bool Path::MakeFileSpec(::FileSpec& out) const {
    // Cleared before the length check, so a path that is too long leaves an empty record and not
    // old contents. It is refused, not cut.
    out = ::FileSpec{};
    if (fPath.Length() > ::FileSpec::kMaxNameLength) return false;
    return PascalName(fPath, out.fName);
}

::FileSpec Path::FileSpec() const {
    ::FileSpec spec;
    MakeFileSpec(spec);
    return spec;
}

// --- Attributes ---

FileFlags Path::Attributes() const {
    FileFlags attributes;
    if (IsEmpty()) return attributes;
    auto entry = GetCoreEnvironment().Files().Stat(fPath.Text());
    // A path that is not found answers the same default flags as an empty one.
    if (!entry) return attributes;
    attributes.Set(FileFlags::kFolder, entry->isDirectory);
    attributes.Set(FileFlags::kWritable, !entry->isReadOnly);
    return attributes;
}

bool Path::SetAttributes(const FileFlags& attributes) const {
    return SetAttributes(fPath, attributes);
}

bool Path::SetAttributes(const String& path, const FileFlags& attributes) {
    if (path.IsEmpty()) return false;
    kestro::host::FileSystem& files = GetCoreEnvironment().Files();
    // Only the write permission is passed on; the folder flag in attributes has no effect. A path
    // that cannot be found answers false before anything is changed.
    if (!files.Stat(path.Text())) return false;
    return files.SetReadOnly(path.Text(), !attributes.IsWritable()) ==
           kestro::host::FileError::None;
}

// --- Folders ---

String Path::CurrentDirectory() {
    return FolderText(GetCoreEnvironment().Files().CurrentDirectory());
}

String Path::WindowsDirectory() { return MountedFolder(kestro::host::kWindowsDrive, nullptr); }

String Path::SystemDirectory() {
    return MountedFolder(kestro::host::kWindowsDrive, kestro::host::kSystemFolderName);
}

String Path::DesktopFolder() { return MountedFolder(kestro::host::kDesktopDrive, nullptr); }

bool Path::SetCurrentDirectory(const Path& path) {
    if (path.IsEmpty()) return false;
    return GetCoreEnvironment().Files().SetCurrentDirectory(path.fPath.Text()) ==
           kestro::host::FileError::None;
}

SafeString MakeBaseFolderPath() {
    // Fixed by the first call: a later SetCurrentDirectory does not change the answer, so the
    // first call has to come while the wanted folder is current.
    static const SafeString base(Path::CurrentDirectory());
    return base;
}

void ModuleFileName(uintptr_t module, Path& path, String& title) {
    // Apart from 0, the value of module does not matter: the answer is the running executable's.
    // On each early return path and title keep their old contents, so a caller can preset them to
    // detect that.
    if (module == 0) return;
    const std::string name = kestro::host::ExecutableFileName();
    const std::string full = std::string{kestro::host::kInstallDrive, ':', kSeparator} + name;
    if (name.empty() || full.size() >= kMaxPath) return;
    path.AssignText(String(full.c_str()));
    title.Assign(name.c_str());
}
