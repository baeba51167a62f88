#pragma once

#include <cstddef>
#include <cstdint>

#include "core/FileFlags.h"
#include "core/String.h"

// The file spec record that QuickTime's file functions take: 264 bytes,
// little-endian, laid out here byte by byte so that the record in memory is the
// record as stored.
struct FileSpec {
    static constexpr uint32_t kSize = 264;
    static constexpr uint32_t kMaxNameLength = 255;

    uint8_t fVolume[2] = {};     // volume reference number, always 0
    uint8_t fParentId[4] = {};   // parent directory id, always 0
    uint8_t fName[256] = {};     // length byte, then at most 255 characters of the path
    uint8_t fPadding[2] = {};

    int16_t Volume() const;
    void SetVolume(int16_t volume);
    int32_t ParentId() const;
    void SetParentId(int32_t id);

    // The 264 bytes of the record.
    void WriteBytes(uint8_t* out) const;
    static FileSpec FromBytes(const uint8_t* bytes);
};

static_assert(sizeof(FileSpec) == FileSpec::kSize);
static_assert(offsetof(FileSpec, fParentId) == 2);
static_assert(offsetof(FileSpec, fName) == 6);
static_assert(offsetof(FileSpec, fPadding) == 262);

// A Windows file or folder path held as text, with its four parts: drive ("C:"
// or a network prefix "\\server"), directory ("\GAMES\"), name ("SAVE") and
// extension (".GAM"). Every part operation brings its part into a normal form;
// two paths name the same file when their recomposed normal forms are equal,
// case-sensitively. The name and extension come from the last component only:
// the extension starts at its last dot, and dots before that belong to the name.
//
// Folder queries answer a path ending in '\', or "" when the folder is unknown.
class Path {
public:
    // Selects the constructor that takes the current directory.
    struct CurrentDirectoryTag {};

    Path();
    Path(const Path& other);
    explicit Path(const String& text);
    // Empty text in a buffer with room for `room` characters; the character only
    // selects this form.
    Path(char ch, uint32_t room);
    explicit Path(const ::FileSpec& spec);
    Path(const String& drive, const String& dir, const String& name, const String& ext);
    // The drive and directory given, with the name and extension of file.
    Path(const String& drive, const String& dir, const String& file);
    explicit Path(CurrentDirectoryTag);
    virtual ~Path();

    Path& operator=(const Path& other);

    // Copies the other path's text unless it is this very path.
    Path& Assign(const Path& other);
    Path& AssignText(const String& text);
    Path& AssignFileSpec(const ::FileSpec& spec);
    // The text becomes "" keeping its buffer; a path without text stays without.
    void Clear();
    bool IsEmpty() const;

    // --- Path parts; each returns a new text ("" for a missing part) ---
    String Text() const;
    String Drive() const;
    String Directory() const;
    String Name() const;
    String Extension() const;
    // The name followed by the extension.
    String FileName() const;
    void Split(String& drive, String& dir, String& name, String& ext) const;
    void SetFromParts(const String& drive, const String& dir, const String& name,
                      const String& ext);
    static char ExtensionSeparator() { return '.'; }

    // The parts of a plain path text. `drive` tells where the drive ends.
    static String DrivePart(const String& path);
    static String DirectoryPart(const String& path, const String& drive);
    static String NamePart(const String& path, const String& drive);
    static String ExtensionPart(const String& path);

    // The normal forms. A drive is a letter and ':', a network prefix, or nothing;
    // a directory is nothing or ends in '\' and starts with '\' when there is a
    // drive; a name holds no ':', '\', control characters or "<>|" and is not "."; an
    // extension is nothing or starts with '.' and holds none of those either.
    static void NormalizeDrive(String& drive);
    static void NormalizeDirectory(String& dir, const String& drive);
    static void NormalizeName(String& name);
    static void NormalizeExtension(String& ext);
    // The four parts normalised and joined.
    static String Compose(const String& drive, const String& dir, const String& name,
                          const String& ext);

    // --- Comparison ---
    // Equal texts, or equal recomposed parts; case-sensitive.
    static bool SameAs(const Path& a, const Path& b);
    bool Equals(const Path& other) const;
    // a's text sorts after b's (CompareText).
    static bool IsGreater(const Path& a, const Path& b);

    // --- File spec record ---
    // Fills the record with the path text. A text longer than 255 characters does
    // not fit: the record is left empty and the answer is false.
    bool MakeFileSpec(::FileSpec& out) const;
    ::FileSpec FileSpec() const;

    // --- Attributes ---
    // A default set when the file is not found.
    FileFlags Attributes() const;
    // Makes the file writable or read-only as the set says; false when it is not
    // found or the change is refused. The hidden flag is ignored: Linux files have
    // no hidden attribute.
    bool SetAttributes(const FileFlags& attributes) const;
    static bool SetAttributes(const String& path, const FileFlags& attributes);

    // --- Folders ---
    static String CurrentDirectory();
    // The drives standing for the Windows folder and the user's desktop: "" when
    // the drive is not mounted.
    static String WindowsDirectory();
    static String SystemDirectory();
    static String DesktopFolder();
    static bool SetCurrentDirectory(const Path& path);

    String fPath;
};

// The base folder: the current directory as it was at the first call.
SafeString MakeBaseFolderPath();

// The path and title of a loaded module. Modules are opaque handles; 0 is none.
// The program loads no code modules, so every other handle names the program
// itself: its path is the executable's file name in the install folder ("C:\").
// The outputs are left unchanged when there is no module or no name to give.
void ModuleFileName(uintptr_t module, Path& path, String& title);
