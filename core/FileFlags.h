#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/RecordBuffer.h"
#include "host/FileSystem.h"

class String;

// What a path names on disk, as eight flags numbered as the set's bits. Linux
// files have no hidden attribute: the file system never reports one.
//
// (1) Built from attributes, the set is empty when there are none (-1, no such
//     entry); otherwise it holds "exists" and exactly one of "file" and "folder".
// (2) "program" comes from the caller or, for a path, from its ".exe" extension
//     compared case-sensitively, never from the file's contents.
// (3) Stored as one 4-byte word of the bits.
class FileFlags : public Streamable {
public:
    static constexpr uint32_t kFile = 0;
    static constexpr uint32_t kFolder = 1;
    static constexpr uint32_t kWritable = 2;
    static constexpr uint32_t kProgram = 3;
    static constexpr uint32_t kHidden = 4;
    static constexpr uint32_t kExists = 5;
    static constexpr uint32_t kWildcards = 6;
    static constexpr uint32_t kDotEntry = 7;

    // The Windows attribute bits the flags are read from and written back as.
    static constexpr uint32_t kReadOnlyAttribute = 0x1;
    static constexpr uint32_t kHiddenAttribute = 0x2;
    static constexpr uint32_t kDirectoryAttribute = 0x10;
    static constexpr uint32_t kNormalAttribute = 0x80;
    static constexpr uint32_t kNoAttributes = 0xFFFFFFFF;

    // A default set holds no flags.
    FileFlags() = default;
    FileFlags(uint32_t attributes, bool isProgram) { SetFromAttributes(attributes, isProgram); }

    void SetFromAttributes(uint32_t attributes, bool isProgram);
    void SetFromPath(const String& path);

    bool Test(uint32_t flag) const { return flag < 32 && (fFlags & (1u << flag)) != 0; }
    bool Has(uint32_t flag) const { return Test(flag); }
    void Set(uint32_t flag, bool on) {
        if (flag >= 32) return;
        fFlags = on ? (fFlags | (1u << flag)) : (fFlags & ~(1u << flag));
    }

    bool IsFile() const { return Test(kFile); }
    bool IsFolder() const { return Test(kFolder); }
    bool IsWritable() const { return Test(kWritable); }
    bool IsProgram() const { return Test(kProgram); }
    bool IsHidden() const { return Test(kHidden); }
    bool Exists() const { return Test(kExists); }
    bool HasWildcards() const { return Test(kWildcards); }
    bool IsDotEntry() const { return Test(kDotEntry); }
    void SetFile(bool on) { Set(kFile, on); }
    void SetFolder(bool on) { Set(kFolder, on); }
    void SetWritable(bool on) { Set(kWritable, on); }
    void SetProgram(bool on) { Set(kProgram, on); }
    void SetHidden(bool on) { Set(kHidden, on); }
    void SetExists(bool on) { Set(kExists, on); }
    void SetWildcards(bool on) { Set(kWildcards, on); }
    void SetDotEntry(bool on) { Set(kDotEntry, on); }

    void Assign(const FileFlags& other) { fFlags = other.fFlags; }
    bool operator==(const FileFlags& other) const { return fFlags == other.fFlags; }
    bool operator!=(const FileFlags& other) const { return fFlags != other.fFlags; }
    uint32_t Word() const { return fFlags; }

    void WriteTo(RecordStream* stream, uint32_t tag) const override;
    void ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* database) override;
    uint32_t StoredSize(const CNeoFormat* format) const override;

    // The attributes of the first entry a lookup of path finds; false when none.
    static bool AttributesOf(const String& path, uint32_t& attributesOut);

private:
    uint32_t fFlags = 0;
};

// The Windows attribute word of a host entry: the directory and read-only bits,
// or the normal bit for a plain file.
uint32_t AttributeWordOf(const kestro::host::DirectoryEntry& entry);

// The entries a Windows directory lookup of pattern finds, in the order it finds
// them: every entry of the folder whose name matches when the last component has
// '*' or '?', else the one entry the path names. A pattern with trailing
// backslashes looks up the folder itself.
std::vector<kestro::host::DirectoryEntry> FindEntries(std::string_view pattern);
