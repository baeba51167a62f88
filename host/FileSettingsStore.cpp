/*
 * Keeps a registry-like tree of keys and typed values in memory and mirrors it in a text file.
 * Loading reads the file, parses it into a fresh pair of roots and adopts them only when the whole
 * text was understood. Each change edits the tree first and then goes through Changed, which saves
 * at once or, between BeginChanges and EndChanges, only marks the tree as unsaved. A save writes
 * the whole tree to a temporary file that then replaces the old one. Names are matched without
 * regard to ASCII case but keep the spelling they were first given.
 */
#include "host/FileSettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <unordered_map>
#include <utility>

#include "host/Host.h"
#include "host/ReplaceFile.h"
#include "host/TextEncoding.h"

namespace kestro::host {

// The bytes are stored lowest first whatever the machine's own order: 300 (0x12C) becomes 2C 01 00
// 00. AppendValue puts them together in the same order.
SettingsValue SettingsValue::Number(uint32_t value) {
    return {SettingsValueType::Number,
            {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
             static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)}};
}

// The NUL is part of the stored data, as ShapeFault demands; AppendValue leaves it out of the file
// and ParseValue gets it back by coming through here.
SettingsValue SettingsValue::Text(std::string_view text) {
    SettingsValue value{SettingsValueType::Text, {text.begin(), text.end()}};
    value.data.push_back(0);
    return value;
}

SettingsValue SettingsValue::Bytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    return {SettingsValueType::Binary, {bytes, bytes + size}};
}

namespace {

// The registry's own limit; it also bounds the recursion over the tree.
constexpr size_t kMaxDepth = 512;
// The game keeps a few dozen values in its file, the longest a text of 255
// characters (at most 765 bytes written): a few kilobytes. A file past
// 64 KB is no file the game wrote; it is damaged, and the game writes none.
constexpr off_t kMaxFileSize = 64 << 10;
// What one file may make, however its bytes are spent: keys (each header can
// make up to kMaxDepth of them) and keys and values together. Past either the
// file is damaged, so that a file of many small entries loads in bounded time
// and memory.
constexpr size_t kMaxKeys = 65536;
constexpr size_t kMaxEntries = 262144;
// The order must agree with RootIndex and with the order of roots_: ToText writes name i above
// tree i, and Parse turns the name back into that index.
constexpr std::string_view kRootNames[2] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

// Only A to Z are folded. Bytes from 0x80 up compare exactly, so names that differ in the case of
// an accented letter are different names.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Hashing and matching of names as SameName sees them, for the name indexes.
struct NameHash {
    // Names that SameName calls equal must hash alike, or the index would miss them, so each
    // character is lowered before it is mixed in: "Volume" and "VOLUME" give one hash.
    size_t operator()(std::string_view name) const {
        uint64_t hash = 14695981039346656037u;  // FNV-1a
        for (char c : name) {
            hash ^= static_cast<uint8_t>(AsciiLower(c));
            hash *= 1099511628211u;
        }
        return static_cast<size_t>(hash);
    }
};

struct NameEqual {
    bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
};

// The views point into the names the index is for, which never change.
template <typename T>
using NameIndex = std::unordered_map<std::string_view, T, NameHash, NameEqual>;

// Why a value cannot be kept: its bytes do not fit its type. nullptr when they do.
const char* ShapeFault(const SettingsValue& value) {
    // Only these two types have a shape to keep; the bytes of other types are free. Both SetValue
    // and Parse ask here, so neither lets a misshapen value into the tree.
    if (value.type == SettingsValueType::Number && value.data.size() != 4) return "a number must be 4 bytes";
    if (value.type == SettingsValueType::Text && (value.data.empty() || value.data.back() != 0)) {
        return "a text must end with a NUL";
    }
    return nullptr;
}

const char* FileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string NotRegular(mode_t mode) {
    std::string kind = FileKind(mode);
    // "a FIFO" becomes "it is a FIFO, not a regular file", while FileKind's fallback does not
    // start with "a " and is already a whole reason.
    return kind.starts_with("a ") ? "it is " + kind + ", not a regular file" : kind;
}

int RootIndex(SettingsRoot root) {
    switch (root) {
        case SettingsRoot::CurrentUser: return 0;
        case SettingsRoot::LocalMachine: return 1;
    }
    // A value outside the enumeration can still arrive through a cast; Walk turns the -1 into a
    // null key, so callers report failure instead of indexing past the roots.
    return -1;
}

// Empty components (doubled, leading or trailing backslashes) are skipped.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> names;
    size_t start = 0;
    // For "\A\\B\" the empty pieces fall out and the result is A, B. At the last piece find gives
    // npos, min makes end the size, and start then passes the size and ends the loop. The views
    // point into the caller's path and must not outlive it.
    while (start <= path.size()) {
        size_t end = std::min(path.find('\\', start), path.size());
        if (end > start) names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

bool NeedsEscape(uint8_t byte) {
    if (byte < 0x20 || byte == 0x7F || byte == '%' || byte == '"' || byte == '[' || byte == ']') return true;
    char32_t cp = Windows1252ToCodePoint(byte);
    return cp >= 0x80 && cp < 0xA0;  // C1 controls: the bytes Windows-1252 leaves undefined
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Turns stored Windows-1252 bytes into the file's UTF-8: 0xE9 comes out as the two bytes C3 A9,
// '%' as %25 and 0x81 as %81. Quotes, brackets and line ends are escaped too, so Parse can split
// lines and find the end of a name by looking for the bare character.
void AppendEscaped(std::string& out, std::string_view bytes) {
    for (char c : bytes) {
        auto byte = static_cast<uint8_t>(c);
        if (NeedsEscape(byte)) {
            out += '%';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 15];
        } else if (byte < 0x80) {
            out += c;
        } else {
            out += Windows1252ToUtf8(std::string_view(&c, 1));
        }
    }
}

bool Fail(std::string& error, std::string_view reason) {
    error = reason;
    return false;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes AppendEscaped, and is strict about it: a character that should have been escaped is an
// error. An escape may stand for any byte, so "%41" is accepted as 'A', while "%4" at the end is
// refused because both digits must be there. On failure out holds what was decoded so far, so
// callers use it only after true.
bool Unescape(std::string_view in, std::string& out, std::string& error) {
    out.clear();
    for (size_t i = 0; i < in.size();) {
        auto byte = static_cast<uint8_t>(in[i]);
        if (byte == '%') {
            int high = i + 2 < in.size() ? HexValue(in[i + 1]) : -1;
            int low = i + 2 < in.size() ? HexValue(in[i + 2]) : -1;
            if (high < 0 || low < 0) return Fail(error, "bad escape");
            out += static_cast<char>(high * 16 + low);
            i += 3;
        } else if (byte < 0x80) {
            if (NeedsEscape(byte)) return Fail(error, "unescaped character");
            out += static_cast<char>(byte);
            ++i;
        } else {
            // Only two- and three-byte sequences can hold a Windows-1252 character.
            size_t length = byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3 : 0;
            if (length == 0 || i + length > in.size()) return Fail(error, "bad UTF-8");
            char32_t cp = byte & (length == 2 ? 0x1F : 0x0F);
            for (size_t k = 1; k < length; ++k) {
                auto next = static_cast<uint8_t>(in[i + k]);
                if ((next & 0xC0) != 0x80) return Fail(error, "bad UTF-8");
                cp = (cp << 6) | (next & 0x3F);
            }
            // Refuses a character spelled with more bytes than it needs. E0 83 A9 would otherwise
            // decode to U+00E9, the same character as C3 A9.
            if (cp < 0x80 || (length == 3 && cp < 0x800)) return Fail(error, "bad UTF-8");
            uint8_t mapped = CodePointToWindows1252(cp);
            // A real question mark is ASCII and took the branch above, so here '?' can only be the
            // mark for a character with no counterpart.
            if (mapped == '?') return Fail(error, "character outside Windows-1252");
            out += static_cast<char>(mapped);
            i += length;
        }
    }
    return true;
}

bool ParseDecimal(std::string_view text, uint32_t& value) {
    // Ten digits make at most 9999999999, which fits in 64 bits, so n cannot overflow before it is
    // compared: 4294967295 passes and 4294967296 does not.
    if (text.empty() || text.size() > 10) return false;
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > UINT32_MAX) return false;
    value = static_cast<uint32_t>(n);
    return true;
}

// "01,02,FF", or nothing for no bytes.
bool ParseHexList(std::string_view text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    // Each step takes two digits and the comma after them. In "01,02" i is 0 and then 3; at 3 no
    // comma follows, so the list ends. "01," is refused because a comma must be followed by
    // another byte.
    for (size_t i = 0; i < text.size(); i += 3) {
        int high = i + 1 < text.size() ? HexValue(text[i]) : -1;
        int low = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        if (i + 2 < text.size() && (text[i + 2] != ',' || i + 3 == text.size())) return false;
    }
    return true;
}

// Reads what follows the '=' of a value line, in the forms AppendValue writes. On success type and
// data are both set; on failure error holds the reason, to which Parse adds the line number.
bool ParseValue(std::string_view form, SettingsValue& value, std::string& error) {
    if (form.starts_with("number:")) {
        uint32_t n = 0;
        if (!ParseDecimal(form.substr(7), n)) return Fail(error, "bad number");
        value = SettingsValue::Number(n);
        return true;
    }
    if (form.starts_with("text:\"")) {
        // The prefix alone is six characters and ends in a quote, so without the length test its
        // opening quote would pass for the closing one. For text:"ab", nine characters long, the
        // substr below takes 9 - 7 = 2 from position 6.
        if (form.size() < 7 || form.back() != '"') return Fail(error, "truncated line or unterminated text");
        std::string bytes;
        if (!Unescape(form.substr(6, form.size() - 7), bytes, error)) return false;
        value = SettingsValue::Text(bytes);
        return true;
    }
    std::string_view hex;
    if (form.starts_with("hex:")) {
        value.type = SettingsValueType::Binary;
        hex = form.substr(4);
    } else if (form.starts_with("hex(")) {
        size_t close = form.find("):");
        uint32_t type = 0;
        if (close == std::string_view::npos || !ParseDecimal(form.substr(4, close - 4), type)) {
            return Fail(error, "bad value type");
        }
        // Any 32-bit type number is taken, even that of a number or a text, whose bytes may then
        // not fit. Parse checks the result with ShapeFault before keeping it.
        value.type = static_cast<SettingsValueType>(type);
        hex = form.substr(close + 2);
    } else {
        return Fail(error, form.empty() ? "truncated line" : "unknown value type");
    }
    if (!ParseHexList(hex, value.data)) return Fail(error, "bad hex data");
    return true;
}

// Picks the plainest form the bytes allow. A value whose data does not fit its type falls through
// to the hex forms, which can hold any bytes.
void AppendValue(std::string& out, const std::string& name, const SettingsValue& value) {
    const std::vector<uint8_t>& data = value.data;
    out += '"';
    AppendEscaped(out, name);
    out += "\"=";
    if (value.type == SettingsValueType::Number && data.size() == 4) {
        out += "number:";
        // The top byte is made unsigned before the shift, which makes the whole sum unsigned: four
        // FF bytes are written as 4294967295 and not as a negative number.
        out += std::to_string(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
    } else if (value.type == SettingsValueType::Text && !data.empty() && data.back() == 0) {
        out += "text:\"";
        AppendEscaped(out, std::string_view(reinterpret_cast<const char*>(data.data()), data.size() - 1));
        out += '"';
    } else {
        out += value.type == SettingsValueType::Binary
                   ? std::string("hex:")
                   : "hex(" + std::to_string(static_cast<uint32_t>(value.type)) + "):";
        for (size_t i = 0; i < data.size(); ++i) {
            if (i > 0) out += ',';
            out += kHexDigits[data[i] >> 4];
            out += kHexDigits[data[i] & 15];
        }
    }
    out += '\n';
}

// One write may take only part of the text, so the loop goes on with the rest. An interrupted call
// is made again; a count of zero is a failure, since repeating it might never end.
bool WriteAll(FileCalls& calls, int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = calls.Write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

// One node of the tree. The lists keep creation order, which is also the order in the file, and
// the indexes find entries by name. An index entry holds a view of a name and an iterator to its
// list entry; both stay good while other entries come and go, because list nodes and the
// separately allocated keys do not move.
struct FileSettingsStore::Key {
    using Values = std::list<std::pair<std::string, SettingsValue>>;
    using SubKeyList = std::list<std::unique_ptr<Key>>;

    std::string name;
    SubKeyList subKeys;  // in creation order, as values
    NameIndex<SubKeyList::iterator> subKeyIndex;
    Values values;
    NameIndex<Values::iterator> valueIndex;

    Key* Child(std::string_view childName) const {
        auto found = subKeyIndex.find(childName);
        return found == subKeyIndex.end() ? nullptr : found->second->get();
    }
    Key* AddChild(std::string_view childName) {
        if (Key* existing = Child(childName)) return existing;
        Key* key = subKeys.emplace_back(std::make_unique<Key>()).get();
        // The name has to be in place before the index entry is made: the view must point at the
        // key's own string, not at the caller's childName, which may be gone after the call.
        key->name = childName;
        subKeyIndex.emplace(key->name, std::prev(subKeys.end()));
        return key;
    }
    // False when the child is missing or has subkeys of its own.
    bool RemoveLeaf(std::string_view childName) {
        auto found = subKeyIndex.find(childName);
        if (found == subKeyIndex.end() || !(*found->second)->subKeys.empty()) return false;
        // The iterator is copied out first, because erasing the index entry ends the life of
        // found. Values of the removed key go with it; only subkeys hold a removal back.
        SubKeyList::iterator key = found->second;
        subKeyIndex.erase(found);  // before the name its view points into goes
        subKeys.erase(key);
        return true;
    }
    const SettingsValue* Value(std::string_view valueName) const {
        auto found = valueIndex.find(valueName);
        return found == valueIndex.end() ? nullptr : &found->second->second;
    }
    // A new name goes last; an existing one keeps its place and first spelling.
    // False when the value was there as it is.
    bool Set(std::string_view valueName, SettingsValue value) {
        auto found = valueIndex.find(valueName);
        if (found != valueIndex.end()) {
            if (found->second->second == value) return false;
            found->second->second = std::move(value);
            return true;
        }
        values.emplace_back(std::string(valueName), std::move(value));
        valueIndex.emplace(values.back().first, std::prev(values.end()));
        return true;
    }
    bool Remove(std::string_view valueName) {
        auto found = valueIndex.find(valueName);
        if (found == valueIndex.end()) return false;
        Values::iterator value = found->second;
        valueIndex.erase(found);
        values.erase(value);
        return true;
    }
    // Writes this key's section and then its subkeys', parents first. A key without values still
    // gets its header, or it would be gone after the next load. All levels share one path buffer:
    // it grows from "HKEY_CURRENT_USER" to "HKEY_CURRENT_USER\A" for the child and is cut back to
    // the old length for the next one.
    void AppendTo(std::string& out, std::string& path) const {
        out += "\n[";
        out += path;
        out += "]\n";
        for (const auto& [valueName, value] : values) AppendValue(out, valueName, value);
        for (const auto& key : subKeys) {
            size_t length = path.size();
            path += '\\';
            AppendEscaped(path, key->name);
            key->AppendTo(out, path);
            path.resize(length);
        }
    }
};

namespace {

// Opens a regular file for reading. Returns -1 with reason empty when there is
// no file, or with the reason it cannot be read. Anything else is looked at
// before it is opened: opening a FIFO waits for a writer, and opening a device
// can do things of its own.
int OpenRegularFile(const std::filesystem::path& file, std::string& reason, struct stat& info) {
    reason.clear();
    if (::stat(file.c_str(), &info) != 0) {
        // A missing file or folder, or a path that runs through something other than a folder,
        // counts as no file and leaves reason empty; Load takes that as a first start.
        if (errno != ENOENT && errno != ENOTDIR) reason = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = NotRegular(info.st_mode);
        return -1;
    }
    // It may have been swapped for something else since: O_NONBLOCK keeps the
    // open from waiting on a FIFO, and fstat sees what was opened.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) reason = std::strerror(errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = NotRegular(info.st_mode);
    }
    if (reason.empty()) return fd;
    ::close(fd);
    return -1;
}

// A temporary file of the store's own, made afresh. One left by a write that
// was cut short is removed; anything there but a file or link is not ours to
// remove, and fails the write.
int CreateTemporary(const std::filesystem::path& temp, mode_t mode) {
    // With O_CREAT, O_EXCL refuses any name already there, even a link that leads nowhere, so the
    // bytes never go into a file someone else made. The clean-up below looks with lstat, which
    // sees a link itself and not its target, and the second open is the last try.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    int fd = ::open(temp.c_str(), kFlags, mode);
    struct stat info {};
    if (fd < 0 && errno == EEXIST && ::lstat(temp.c_str(), &info) == 0 &&
        (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) && ::unlink(temp.c_str()) == 0) {
        fd = ::open(temp.c_str(), kFlags, mode);
    }
    return fd;
}

}  // namespace

FileSettingsStore::FileSettingsStore() : roots_(NewRoots()) {}

// The roots exist before Load runs, so a missing or damaged file simply leaves them empty. The
// default constructor gives a store without a file, for which Save succeeds without writing.
FileSettingsStore::FileSettingsStore(std::filesystem::path file)
    : file_(std::move(file)), saving_(true), roots_(NewRoots()) {
    Load();
}

// Defined here because destroying the roots needs the full definition of Key, which only this file
// has.
FileSettingsStore::~FileSettingsStore() = default;

FileSettingsStore::Roots FileSettingsStore::NewRoots() {
    return {std::make_unique<Key>(), std::make_unique<Key>()};
}

// The store made here has no file, so later changes stay in memory. Damaged text still gives a
// usable store with empty roots and the reason in its warning.
std::unique_ptr<FileSettingsStore> FileSettingsStore::FromText(std::string_view text) {
    auto store = std::make_unique<FileSettingsStore>();
    std::string reason = store->Adopt(text, "settings text", false);
    if (!reason.empty()) store->Warn("settings text is damaged (" + reason + ")", false);
    return store;
}

std::filesystem::path FileSettingsStore::DefaultPath() {
    std::filesystem::path base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {  // relative values are to be ignored
        base = config;
    } else if (const std::filesystem::path home = HomeFolder(); !home.empty()) {
        base = home / ".config";
    }
    return base / "kestro" / "settings.ini";
}

// Fills roots from the text and returns an empty string, or the first fault with its line number.
// After a fault roots holds a partial tree, so Adopt hands in fresh ones. A value whose bytes do
// not fit its type is only noted in dropped and does not stop the reading.
std::string FileSettingsStore::Parse(std::string_view text, Roots& roots, std::vector<std::string>& dropped) {
    Key* section = nullptr;
    size_t lineNumber = 0;
    size_t keys = 0;
    size_t entries = 0;
    std::string error;
    auto fail = [&](std::string_view reason) {
        return "line " + std::to_string(lineNumber) + ": " + std::string(reason);
    };
    for (size_t pos = 0; pos < text.size();) {
        size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.size() < 2 || line.back() != ']') return fail("truncated section header");
            std::string_view body = line.substr(1, line.size() - 2);
            size_t cut = body.find('\\');
            std::string_view rootName = body.substr(0, cut);
            int root = SameName(rootName, kRootNames[0]) ? 0 : SameName(rootName, kRootNames[1]) ? 1 : -1;
            if (root < 0) return fail("unknown root");
            section = roots[static_cast<size_t>(root)].get();
            // Walks down the header's path, making the keys that are missing. For
            // "HKEY_CURRENT_USER\A\B" cut starts at 17; the first round reads A from 18 and moves
            // cut to 19, the second reads B from 20, finds no further backslash and ends the loop.
            // Empty names are faults here, where SplitPath would skip them.
            for (size_t depth = 1; cut != std::string_view::npos; ++depth) {
                size_t start = cut + 1;
                cut = body.find('\\', start);
                size_t length = cut == std::string_view::npos ? cut : cut - start;
                std::string_view escaped = body.substr(start, length);
                std::string name;
                if (escaped.empty()) return fail("empty key name");
                if (!Unescape(escaped, name, error)) return fail(error);
                // An escape such as %5C can put a backslash into a name. No path given to Find
                // could reach such a key, as SplitPath would cut the name in two.
                if (name.find('\\') != std::string::npos) return fail("backslash in a key name");
                if (depth > kMaxDepth) return fail("keys nested too deep");
                // Only a key about to be made counts against the limits. A header may therefore
                // name a key again, and its values join the ones already there.
                if (section->Child(name) == nullptr) {
                    if (++keys > kMaxKeys) return fail("more than " + std::to_string(kMaxKeys) + " keys");
                    if (++entries > kMaxEntries) {
                        return fail("more than " + std::to_string(kMaxEntries) + " keys and values");
                    }
                }
                section = section->AddChild(name);
            }
        } else if (line[0] == '"') {
            if (section == nullptr) return fail("value outside a section");
            // A quote inside a name is written as %22, so the first bare one ends the name.
            size_t close = line.find('"', 1);
            if (close == std::string_view::npos || close + 1 == line.size()) return fail("truncated line");
            if (line[close + 1] != '=') return fail("expected '=' after the value name");
            std::string name;
            SettingsValue value;
            if (!Unescape(line.substr(1, close - 1), name, error) ||
                !ParseValue(line.substr(close + 2), value, error)) {
                return fail(error);
            }
            // The damage is the value's alone: the line itself was read.
            if (const char* fault = ShapeFault(value)) {
                // The value is left out of the tree, so the next save writes the file without it.
                // It has not been counted or indexed either, so a sound value of the same name may
                // still follow.
                dropped.push_back(fail("\"" + std::string(line.substr(1, close - 1)) + "\": " + fault));
                continue;
            }
            // Set would quietly replace the earlier value, so two lines with one name, in whatever
            // case, are treated as damage to the file.
            if (section->Value(name) != nullptr) return fail("duplicate value");
            if (++entries > kMaxEntries) return fail("more than " + std::to_string(kMaxEntries) + " keys and values");
            section->Set(name, std::move(value));
        } else {
            return fail("unexpected text");
        }
    }
    return {};
}

// Both roots get a section even when they are empty. The heading lines start with ';', which Parse
// skips.
std::string FileSettingsStore::ToText() const {
    std::string out =
        "; kestro settings\n"
        "; Values: \"name\"=number:N, \"name\"=text:\"...\", \"name\"=hex:01,02 or \"name\"=hex(type):...\n"
        "; In names and texts, write '%', '\"', '[', ']' and control characters as %HH.\n";
    for (size_t i = 0; i < roots_.size(); ++i) {
        std::string path(kRootNames[i]);
        roots_[i]->AppendTo(out, path);
    }
    return out;
}

void FileSettingsStore::Warn(std::string warning, bool print) {
    loadWarning_ = std::move(warning);
    if (print) std::fprintf(stderr, "kestro: %s\n", loadWarning_.c_str());
}

std::string FileSettingsStore::Adopt(std::string_view text, const std::string& source, bool print) {
    Roots parsed = NewRoots();
    std::vector<std::string> dropped;
    std::string reason = Parse(text, parsed, dropped);
    if (!reason.empty()) return reason;
    // The current tree is replaced only here, after the whole text was read; a fault returns
    // earlier and leaves it as it was. Dropped values still count as success, with a warning: for
    // three of them it gives the first one's reason and "and 2 more".
    roots_ = std::move(parsed);
    if (!dropped.empty()) {
        std::string count = dropped.size() == 1 ? "1 damaged value" : std::to_string(dropped.size()) + " damaged values";
        std::string more = dropped.size() == 1 ? "" : "; and " + std::to_string(dropped.size() - 1) + " more";
        Warn(source + ": " + count + " left out (" + dropped.front() + more + ")", print);
    }
    return {};
}

// Ends in one of four ways: no file, with empty roots and saving on; an unreadable one, with
// saving off; a file adopted, perhaps without some values; or a damaged one, which is moved aside
// so that saving can go on.
void FileSettingsStore::Load() {
    const std::string shown = "settings file " + file_.string();
    std::string reason;
    struct stat info {};
    int fd = OpenRegularFile(file_, reason, info);
    if (fd < 0) {
        if (reason.empty()) return;  // nothing saved yet
        saving_ = false;  // never replace what could not be read
        Warn(shown + " cannot be read (" + reason + "); using defaults; changes will not be saved");
        return;
    }
    std::string text;
    if (info.st_size > kMaxFileSize) {
        reason = "too large";
    } else {
        text.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        for (;;) {
            // There must be room before each read, or a read of zero bytes would look like the end
            // of the file. A 1000-byte file fills the buffer at once, the buffer grows to 5096,
            // the next read returns 0, and the text is cut back to 1000.
            if (got == text.size()) text.resize(got + 4096);  // the file may have grown
            ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) reason = std::string("read error: ") + std::strerror(errno);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
            // The size seen at opening was within the limit, but the file can grow while it is
            // read; this stops the loop from following it without end.
            if (got > static_cast<size_t>(kMaxFileSize)) {
                reason = "too large";
                break;
            }
        }
        text.resize(got);
    }
    ::close(fd);

    if (reason.empty()) reason = Adopt(text, shown, true);
    if (reason.empty()) return;
    // Keep the damaged file for the user, under a name no earlier one has taken.
    bool movedAside = false;
    // Tries ".damaged", then ".damaged.1" up to ".damaged.99". symlink_status also sees a link
    // that leads nowhere, so such a name counts as taken. A failed rename ends the search.
    for (int n = 0; n < 100 && !movedAside; ++n) {
        std::filesystem::path aside = file_;
        aside += n == 0 ? std::string(".damaged") : ".damaged." + std::to_string(n);
        std::error_code error;
        if (std::filesystem::symlink_status(aside, error).type() != std::filesystem::file_type::not_found) {
            continue;
        }
        if (::rename(file_.c_str(), aside.c_str()) != 0) break;
        movedAside = true;
    }
    // If the damaged file is still in its place, the next save would overwrite the user's only
    // copy, so saving is turned off.
    saving_ = movedAside;
    Warn(shown + " is damaged (" + reason + "); using defaults" +
         (movedAside ? "" : "; it could not be moved aside, so changes will not be saved"));
}

// Called after the tree has changed. Inside a set of changes true means only that the change was
// noted; the result of the write comes from EndChanges.
bool FileSettingsStore::Changed() {
    if (changeDepth_ > 0) {
        unsaved_ = true;
        return true;
    }
    return Save();
}

void FileSettingsStore::BeginChanges() { ++changeDepth_; }

bool FileSettingsStore::EndChanges() {
    // Sets can be nested, and only the outermost end writes: from depth 2 the first call returns
    // true at once. A call without a matching begin also returns true, and the test for 0 comes
    // first so that the depth is not counted down past it.
    if (changeDepth_ == 0 || --changeDepth_ > 0 || !unsaved_) return true;
    // A write that fails leaves the changes unsaved: the next set of changes
    // writes them with its own.
    unsaved_ = !Save();
    return !unsaved_;
}

// False means the file does not hold the tree as it is now. The change stays in memory in that
// case, and with saving off nothing is printed here, since Load has already warned.
bool FileSettingsStore::Save() {
    if (file_.empty()) return true;
    if (!saving_) return false;
    const std::string text = ToText();
    std::string reason = WriteFile(text);
    if (reason.empty()) return true;
    std::fprintf(stderr, "kestro: the settings could not be saved to %s (%s); the changes last until the game ends\n",
                 file_.c_str(), reason.c_str());
    return false;
}

std::string FileSettingsStore::WriteFile(const std::string& text) {
    // What the store would not read back is not written.
    if (text.size() > static_cast<size_t>(kMaxFileSize)) {
        return "they would take more than " + std::to_string(kMaxFileSize >> 10) + " KB";
    }
    std::error_code error;
    // The error is not looked at here: if the folder is still missing, making the temporary file
    // below fails and gives the reason.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
    const std::filesystem::path target = LinkTarget(file_);
    // Only a regular file is replaced, and its replacement keeps its permissions.
    struct stat info {};
    bool replacing = ::stat(target.c_str(), &info) == 0;
    if (replacing && !S_ISREG(info.st_mode)) return NotRegular(info.st_mode);
    // Adding to the target's own path puts the temporary file in the same folder, and so on the
    // same file system, as a rename needs.
    std::filesystem::path temp = target;
    temp += ".tmp";
    UniqueFd fd(CreateTemporary(temp, 0644));
    if (!fd.IsOpen()) return std::string(std::strerror(errno));
    // The mode given to open is cut down by the process's umask, so an existing file's permissions
    // are set again explicitly. The mask 07777 drops the file type bits from st_mode.
    if ((replacing && ::fchmod(fd.Get(), info.st_mode & 07777) != 0) || !WriteAll(*calls_, fd.Get(), text)) {
        // unlink may change errno, so the cause of the failure is kept first.
        const int code = errno;
        ::unlink(temp.c_str());
        return std::strerror(code);
    }
    std::string reason;
    if (!CommitReplacement(std::move(fd), temp, target, "the settings", &reason, *calls_)) return reason;
    return {};
}

// Follows the names one by one from the root and gives null at the first one missing, or for an
// unknown root. An empty list gives the root itself, which CreateKey relies on when it looks up
// "".
const FileSettingsStore::Key* FileSettingsStore::Walk(SettingsRoot root,
                                                      std::span<const std::string_view> names) const {
    int index = RootIndex(root);
    const Key* key = index < 0 ? nullptr : roots_[static_cast<size_t>(index)].get();
    for (size_t i = 0; key != nullptr && i < names.size(); ++i) key = key->Child(names[i]);
    return key;
}

const FileSettingsStore::Key* FileSettingsStore::Find(SettingsRoot root, std::string_view keyPath) const {
    return Walk(root, SplitPath(keyPath));
}

FileSettingsStore::Key* FileSettingsStore::Find(SettingsRoot root, std::string_view keyPath) {
    // The const was added only for this call, to reach the other Find, so casting it off again is
    // allowed.
    return const_cast<Key*>(std::as_const(*this).Find(root, keyPath));
}

bool FileSettingsStore::KeyExists(SettingsRoot root, std::string_view keyPath) const {
    return Find(root, keyPath) != nullptr;
}

bool FileSettingsStore::CreateKey(SettingsRoot root, std::string_view keyPath) {
    std::vector<std::string_view> names = SplitPath(keyPath);
    Key* key = Find(root, "");
    // Checked before any key is made, so a refused path leaves no half of itself behind. The depth
    // limit is the one Parse applies, so a key made here is not too deep to load.
    if (key == nullptr || names.size() > kMaxDepth) return false;
    bool created = false;
    for (std::string_view name : names) {
        // Child has to be asked before AddChild, which would make the key and hide that it was
        // new. If the whole path was there already, nothing is written.
        created = created || key->Child(name) == nullptr;
        key = key->AddChild(name);
    }
    return !created || Changed();
}

bool FileSettingsStore::DeleteKey(SettingsRoot root, std::string_view keyPath) {
    std::vector<std::string_view> names = SplitPath(keyPath);
    // A root has no parent to be removed from, so it cannot be deleted. For other paths Walk goes
    // as far as the last name but one, and RemoveLeaf refuses a key that still has subkeys.
    if (names.empty()) return false;
    Key* parent = const_cast<Key*>(Walk(root, std::span(names).first(names.size() - 1)));
    return parent != nullptr && parent->RemoveLeaf(names.back()) && Changed();
}

std::vector<std::string> FileSettingsStore::SubKeys(SettingsRoot root, std::string_view keyPath) const {
    std::vector<std::string> names;
    if (const Key* key = Find(root, keyPath)) {
        for (const auto& subKey : key->subKeys) names.push_back(subKey->name);
    }
    return names;
}

// Returns a copy, which later changes to the store do not touch. A missing key and a missing value
// give the same empty answer.
std::optional<SettingsValue> FileSettingsStore::QueryValue(SettingsRoot root, std::string_view keyPath,
                                                           std::string_view name) const {
    const Key* key = Find(root, keyPath);
    const SettingsValue* value = key == nullptr ? nullptr : key->Value(name);
    if (value == nullptr) return std::nullopt;
    return *value;
}

bool FileSettingsStore::SetValue(SettingsRoot root, std::string_view keyPath, std::string_view name,
                                 const SettingsValue& value) {
    Key* key = Find(root, keyPath);
    if (key == nullptr || ShapeFault(value) != nullptr) return false;  // it could not be read back
    // Set answers false when the same value was already there, which counts as success and needs
    // no write. The key must exist beforehand; it is not made here.
    return !key->Set(name, value) || Changed();
}

bool FileSettingsStore::DeleteValue(SettingsRoot root, std::string_view keyPath, std::string_view name) {
    Key* key = Find(root, keyPath);
    // Changed runs only after something was removed, so deleting a missing value returns false
    // without writing the file.
    return key != nullptr && key->Remove(name) && Changed();
}

// Gives the names in the order they were first set. A missing key and a key without values both
// give an empty list.
std::vector<std::string> FileSettingsStore::ValueNames(SettingsRoot root, std::string_view keyPath) const {
    std::vector<std::string> names;
    if (const Key* key = Find(root, keyPath)) {
        for (const auto& value : key->values) names.push_back(value.first);
    }
    return names;
}

}  // namespace kestro::host
