/*
 * Checks the structure of an object database file and returns the faults it finds as texts,
 * reading the file but not changing it. Run drives the check: the header gives format and field
 * widths, the class index gives the classes, and their index trees lead to objects, parts and data
 * blocks. WalkTree and ReadNode serve each kind of tree, and a visitor passed by the caller
 * interprets the leaves. On the way the walks collect classes, parts and the byte extents that are
 * in use or free. The last step lays those extents side by side to find overlaps and gaps, so it
 * needs the earlier walks to be finished.
 */
#include "objectdb/check/DatabaseCheck.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "core/Bytes.h"
#include "core/ObjectRef.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/lists/RecordFields.h"
#include "objectdb/objects/Persist.h"

namespace {

// Also the lowest position a node or record may have, since the header fills the bytes before it.
constexpr uint32_t kHeaderBytes = 256;
// Serves twice: as the key tag expected of a class's first ID index, and as the class tag of a
// stored select that compares IDs.
constexpr uint32_t kIDTag = 0x49442020;    // "ID  "
// Stands for an absent value: the key tag given to an index or part whose format stores none, and
// the word a query holds in place of a select.
constexpr uint32_t kNullTag = 0x6E756C6C;  // "null"
constexpr int32_t kClassIndexClass = 3;
constexpr int32_t kSubclassClass = 4;
constexpr int32_t kFreeListClass = 5;
constexpr int32_t kInodeClass = 6;
constexpr int32_t kIDIndexClass = 7;
constexpr int32_t kLongIndexClass = -7;
constexpr int32_t kULongIndexClass = -8;
constexpr int32_t kIDListClass = 11;
constexpr int32_t kBlobClass = 2;
constexpr int32_t kFileLocationClass = -40;
// Deeper than any tree of 32-entry nodes over 32-bit positions can grow.
constexpr int kMaxDepth = 16;
// Limits violations and warnings separately. One closing line may follow the 200 texts, so each
// list ends at 201 entries at the most.
constexpr size_t kMaxViolations = 200;

// Reads big-endian, as ReadBe32 does for words: bytes 0x01 0x02 give 0x0102.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
// Rounds up to the next multiple of 8, the unit in which space is handed out: 13 gives 16, and 16
// stays 16.
uint32_t Round8(uint32_t length) { return (length + 7u) & ~7u; }

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Shows a tag as its four characters in quotes, highest byte first, so 0x49442020 appears as "ID
// ". Bytes outside printable ASCII become '?', which keeps a damaged tag from putting control
// characters into a message.
std::string Tag(uint32_t tag) {
    std::string text = "\"";
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((tag >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text + "\"";
}

// The most entries a node may hold. ReadNode compares the stored count with it before parsing; the
// default covers the inner nodes, free list, indexes and ID lists with their 32 entries.
int Capacity(int32_t classId) {
    switch (classId) {
        case kClassIndexClass: return 16;
        case kSubclassClass: return 8;
        default: return 32;
    }
}

// Names a node class for messages. ReadNode puts the word "node" behind it, which is why the inner
// class is just "inner".
std::string ClassName(int32_t classId) {
    switch (classId) {
        case kClassIndexClass: return "class index";
        case kSubclassClass: return "subclass list";
        case kFreeListClass: return "free list";
        case kInodeClass: return "inner";
        case kIDIndexClass: return "ID index";
        case kLongIndexClass: return "long index";
        case kULongIndexClass: return "unsigned-long index";
        case kIDListClass: return "ID list";
        default: return "class " + std::to_string(classId);
    }
}

}  // namespace

// A parsed node. Pair meanings by class: ID index {mark, ID}, long indexes
// {ID, key}, free list {mark, length}, inner node {child mark, 0}, subclass
// list and ID list {ID, 0}.
struct DatabaseCheck::Node {
    uint32_t fMark = 0;
    int32_t fClassId = 0;
    // Decides how the rest is read: an inner node takes the inner class, a leaf takes the class
    // the caller expects, because the node itself stores just this bit.
    bool fLeaf = false;
    bool fRoot = false;
    std::vector<std::array<uint32_t, 2>> fPairs;
    // Filled for class index leaves, whose entries vary in length; fPairs stays empty there. For
    // the other node classes it is the other way round.
    std::vector<DatabaseCheckClass> fClassEntries;
};

// Layouts come from the class registry unless fLayout is set to something else. The file is first
// read in Run.
DatabaseCheck::DatabaseCheck(kestro::host::File& file) : fFile(file), fLayout(&DatabaseCheck::RegistryLayout) {}

namespace {

// Every row counts, also those the base class stores: the offsets are those
// of the whole record.
std::optional<DatabaseCheck::RecordLayout> ShapeLayout(const RecordShape& shape, const CNeoFormat& format,
                                                       uint32_t prefix) {
    DatabaseCheck::RecordLayout layout;
    // Offsets count from the start of the record, so the first field stands behind the prefix.
    // With a prefix of 2, a 4-byte number, a blob of 8 bytes and an ID list put the blob at 2 + 4
    // = 6 and the ID list at 14.
    uint32_t offset = prefix;
    const std::span<const FieldInfo> fields = shape.Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const int32_t length = shape.StoredFieldLength(i, &format);
        // One field of unknown length leaves the offsets of those behind it unknown too, so the
        // whole layout is given up rather than returned in part.
        if (length < 0) return std::nullopt;
        // A field this format does not store takes no bytes, and entering its offset would make
        // the check read its neighbour as a block or part.
        if (length == 0) continue;
        // Texts and blobs are both stored as a reference, a position and a length, to a data block
        // elsewhere in the file.
        if (fields[i].fKind == FieldKind::kText || fields[i].fKind == FieldKind::kBlob)
            layout.fBlockFields.push_back(offset);
        if (fields[i].fKind == FieldKind::kIdList) layout.fPartFields.push_back(offset);
        offset += static_cast<uint32_t>(length);
    }
    layout.fLength = offset;
    return layout;
}

}  // namespace

// Finds how long a class's records are and where their references stand. A class with a record
// shape is measured field by field; otherwise an object made by the class's factory is asked for
// its stored length. An empty result makes WalkIndexTrees add a note and account for no more than
// the record's prefix.
std::optional<DatabaseCheck::RecordLayout> DatabaseCheck::RegistryLayout(int32_t classId,
                                                                         const DatabaseCheckHeader& header) {
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(classId);
    if (meta == nullptr) return std::nullopt;
    // Built from the file's own header, so that lengths are those of the format the file was
    // written in. The header must have been read before this is called.
    CNeoFormat format(header.fDataVersion, header.fLayoutVersion, header.fVersionsStored, header.fPartClassStored,
                      header.fPartKeyStored, header.fPartElementStored, header.fClassEntriesPerNode,
                      header.fSlotsPerClassEntry, 4, header.fIDSize, header.fTagSize);
    // Two flag bytes, and four bytes more when versions are stored. The field offsets below all
    // build on this value.
    const uint32_t prefix = header.fVersionsStored ? 6 : 2;
    if (const RecordShape* shape = RecordShapeFor(classId)) return ShapeLayout(*shape, format, prefix);
    if (meta->fFactory == nullptr) return std::nullopt;
    ObjectRef<CNeoPersist> object(meta->fFactory(), kAdoptRef);
    if (object.IsNull()) return std::nullopt;
    int32_t length = object->StoredLength(&format);
    if (length < 0) return std::nullopt;
    // Without a shape just the total length is known. The offsets of data blocks have to be
    // entered by class here, or the blocks are not followed and their bytes count as unaccounted
    // space.
    RecordLayout layout;
    layout.fLength = static_cast<uint32_t>(length);
    // Blobs keep their block right behind the prefix; a file location behind
    // its type, the container fields and one byte.
    if (classId == kBlobClass) layout.fBlockFields.push_back(prefix);
    if (classId == kFileLocationClass) layout.fBlockFields.push_back(prefix + 12);
    return layout;
}

// Folds the whole family 0x0301xxxx into 0x301: 0x03010002 gives 0x301, while 0x500 stays as it
// is. Without this, comparisons such as >= 0x400 would take such a file for a newer format than it
// is.
uint32_t DatabaseCheck::LayoutOf(uint32_t formatVersion) {
    return (formatVersion >> 16) == 0x0301 ? 0x301 : formatVersion;
}

// The formats whose node and entry layouts this code can compute. A new one needs a case here and
// a look at each comparison with fLayoutVersion, above all in ClassEntryLength, NodeLength,
// PartRefLength, ReadNode and ReadPart.
bool DatabaseCheck::KnownFormat(uint32_t formatVersion) {
    switch (LayoutOf(formatVersion)) {
        case 0x200: case 0x300: case 0x301: case 0x400: case 0x500: case 0x501: return true;
        default: return false;
    }
}

// Run returns a reference into the checker, which ends with this function; returning by value
// copies the list out before that happens.
std::vector<std::string> DatabaseCheck::CheckFile(kestro::host::File& file) {
    DatabaseCheck check(file);
    return check.Run();
}

// A file that does not open gives a list with that one text, so an empty list means that the file
// was opened and no violation was found. Warnings and notes are not part of the result.
std::vector<std::string> DatabaseCheck::CheckNamedFile(kestro::host::FileSystem& files, std::string_view path) {
    kestro::host::FileError error = kestro::host::FileError::None;
    const std::unique_ptr<kestro::host::File> file = files.Open(path, kestro::host::FileMode::Read, &error);
    if (file == nullptr) return {std::string("the file does not open: ") + kestro::host::FileErrorText(error)};
    return CheckFile(*file);
}

namespace {
// A read-only File over bytes held by the caller.
class ByteFile : public kestro::host::File {
public:
    // Keeps a view and copies nothing, so the caller's bytes must outlive the object.
    explicit ByteFile(std::span<const uint8_t> bytes) : fBytes(bytes) {}
    size_t Read(void* buffer, size_t count) override {
        // Cuts the count at the end of the bytes. The comparison comes first because Seek accepts
        // positions past the end, where the subtraction would wrap. With 100 bytes and position
        // 90, a request for 20 reads 10.
        size_t n = fPosition < fBytes.size() ? std::min(count, fBytes.size() - static_cast<size_t>(fPosition)) : 0;
        if (n != 0) std::copy_n(fBytes.data() + fPosition, n, static_cast<uint8_t*>(buffer));
        fPosition += n;
        return n;
    }
    size_t Write(const void*, size_t) override { return 0; }
    bool Seek(uint64_t position) override {
        fPosition = position;
        return true;
    }
    uint64_t Position() const override { return fPosition; }
    // All or nothing, and independent of fPosition. Testing the position first keeps the
    // subtraction from wrapping, and comparing the count with what remains avoids a sum that could
    // overflow.
    bool ReadAt(uint64_t position, void* buffer, size_t count) override {
        if (position > fBytes.size() || count > fBytes.size() - position) return false;
        if (count != 0) std::copy_n(fBytes.data() + position, count, static_cast<uint8_t*>(buffer));
        return true;
    }
    bool WriteAt(uint64_t, const void*, size_t) override { return false; }
    uint64_t Length() const override { return fBytes.size(); }
    bool SetLength(uint64_t) override { return false; }
    bool Flush() override { return true; }
    kestro::host::FileError LastError() const override { return kestro::host::FileError::None; }

private:
    std::span<const uint8_t> fBytes;
    uint64_t fPosition = 0;
};
}  // namespace

// The view is used during this call alone; the returned texts do not refer to the bytes.
std::vector<std::string> DatabaseCheck::CheckBytes(std::span<const uint8_t> bytes) {
    ByteFile file(bytes);
    return CheckFile(file);
}

// At exactly 200 entries the closing line goes in, which makes the size 201, and from then on
// neither branch applies. Callers can therefore report inside loops over a badly damaged file
// without the list growing on.
void DatabaseCheck::Violation(std::string text) {
    if (fViolations.size() < kMaxViolations) {
        fViolations.push_back(std::move(text));
    } else if (fViolations.size() == kMaxViolations) {
        fViolations.push_back("further violations left out");
    }
}

// For findings that do not make the file inconsistent. They go to a list of their own, which Run
// does not return.
void DatabaseCheck::Warning(std::string text) {
    if (fWarnings.size() < kMaxViolations) {
        fWarnings.push_back(std::move(text));
    } else if (fWarnings.size() == kMaxViolations) {
        fWarnings.push_back("further warnings left out");
    }
}

// Refuses a range that leaves the file before the File is asked, without reporting it; what a
// failure means is left to the caller. For a file of 1000 bytes, 16 bytes at 992 fail because just
// 8 remain. It depends on fFileLength, which Run sets first.
bool DatabaseCheck::ReadAt(uint32_t position, void* buffer, size_t count) {
    if (position > fFileLength || count > fFileLength - position) return false;
    return fFile.ReadAt(position, buffer, count);
}

// Notes that bytes are in use; nothing is judged until CheckExtents. The length is rounded up
// because the padding belongs to the allocation: a 260-byte node takes 264 bytes. Pass lengthKnown
// as false when the length is merely a lower bound, so that the bytes behind it are not reported
// as lost.
void DatabaseCheck::AddExtent(uint32_t mark, uint32_t length, std::string what, bool lengthKnown) {
    fExtents.push_back({mark, Round8(length), std::move(what), lengthKnown});
}

// The order matters. ReadHeader sets the widths that node lengths are computed from,
// WalkClassIndex fills the classes the next walks go through, and WalkIndexTrees collects the
// objects and parts. CheckPartRoots needs those parts and the free extents of WalkFreeList, and
// CheckExtents needs the extents of them all.
const std::vector<std::string>& DatabaseCheck::Run() {
    // The walks append to member lists, so a second pass would report each node as reached twice;
    // a repeated call gets the first result.
    if (fRan) return fViolations;
    fRan = true;
    fFileLength = fFile.Length();
    if (!ReadHeader()) return fViolations;
    WalkClassIndex();
    WalkIndexTrees();
    CheckLocationIDs();
    WalkSubclasses();
    WalkFreeList();
    CheckPartRoots();
    CheckExtents();
    return fViolations;
}

void DatabaseCheck::CheckPartRoots() {
    // A tree that could be parsed also shows as an overlap; this names the
    // cause when the bytes there are no node at all.
    for (const DatabaseCheckPart& part : fParts) {
        // An empty part has no tree, hence nothing that could lie in free space.
        if (part.fRootMark == 0) continue;
        for (const DatabaseCheckExtent& free : fFreeExtents) {
            // Compares the distance from the extent's start with its length, which needs no sum
            // that could pass 32 bits. For a free extent (1024, 64) a root at 1080 lies inside,
            // with distance 56, and one at 1088 lies outside.
            if (part.fRootMark < free.fMark || part.fRootMark - free.fMark >= free.fLength) continue;
            Violation("class " + std::to_string(part.fOwnerClass) + " object " + std::to_string(part.fOwnerID) +
                      ": the part at byte " + std::to_string(part.fOffset) + " has its tree at " +
                      std::to_string(part.fRootMark) + ", inside the free extent (" + std::to_string(free.fMark) +
                      ", " + std::to_string(free.fLength) + ")");
            break;
        }
    }
}

// False ends the whole check and is returned where the rest could not be read sensibly: a wrong
// file size, an unknown format, a short header length or unusable widths. Other deviations are
// reported and the walk goes on with the values the file states.
bool DatabaseCheck::ReadHeader() {
    if (fFileLength < kHeaderBytes) {
        Violation("file is " + std::to_string(fFileLength) + " bytes long, shorter than the 256-byte header");
        return false;
    }
    // Positions are 32-bit throughout. This limit is what lets the later code narrow file lengths
    // and compare them with positions.
    if (fFileLength > 0xFFFFFFFFu) {
        Violation("file is longer than 32-bit positions reach");
        return false;
    }
    uint8_t h[kHeaderBytes];
    if (!ReadAt(0, h, sizeof h)) {
        Violation("header cannot be read");
        return false;
    }
    DatabaseCheckHeader& header = fHeader;
    header.fDataVersion = ReadBe32(h + 0);
    header.fFreeListRoot = ReadBe32(h + 4);
    header.fClassIndexRoot = ReadBe32(h + 8);
    header.fClassCount = static_cast<int32_t>(ReadBe32(h + 12));
    header.fNextID = static_cast<int32_t>(ReadBe32(h + 16));
    header.fFormatVersion = ReadBe32(h + 20);
    // The comparisons by format use this folded value; the raw one is kept for the message about
    // an unknown format.
    header.fLayoutVersion = LayoutOf(header.fFormatVersion);
    if (!KnownFormat(header.fFormatVersion)) {
        Violation("header: unknown format version " + Hex(header.fFormatVersion));
        return false;
    }
    // The layout each format's descriptor gives; the extension may restate it.
    bool old = header.fLayoutVersion < 0x400;
    header.fSlotsPerClassEntry = old ? 4 : 6;
    header.fPartKeyStored = !old;
    header.fPartElementStored = header.fLayoutVersion >= 0x301;
    // A copy taken before the extension overwrites the fields, so that the comparisons further
    // down can set what the file says against what its format implies.
    const DatabaseCheckHeader expected = header;

    header.fExtended = header.fLayoutVersion >= 0x500;
    if (header.fExtended) {
        header.fMarkSize = Get16(h + 24);
        uint32_t at = 26;
        // A wider mark size adds two words here and moves everything behind them by 8 bytes: the
        // database ID then stands at 34 instead of 26.
        if (header.fMarkSize > 4) {
            if (ReadBe32(h + 26) != 0 || ReadBe32(h + 30) != 0) {
                Violation("header: padding words after the mark size are not 0");
            }
            at += 8;
        }
        if (header.fMarkSize != 4)
            Violation("header: mark size " + std::to_string(header.fMarkSize) + ", records use 4-byte positions");
        header.fDatabaseID = ReadBe32(h + at);
        const uint8_t* e = h + at + 4;
        header.fHeaderLength = Get16(e + 0);
        // Reports a byte other than 0x00 and 0xFF but still returns a value, with nonzero as true,
        // so that reading can continue.
        auto boolean = [&](uint8_t byte, const char* name) {
            if (byte != 0x00 && byte != 0xFF)
                Violation(std::string("header: ") + name + " byte is " + Hex(byte) + ", not 0x00 or 0xFF");
            return byte != 0;
        };
        // Just the low byte decides, whatever the rest of the word holds: 0x100 is reported and
        // counts as false.
        auto flagWord = [&](uint32_t word, const char* name) {
            if (word > 1) Violation(std::string("header: ") + name + " word is " + Hex(word) + ", not 0 or 1");
            return (word & 0xFF) != 0;
        };
        header.fVersionsStored = boolean(e[2], "versions-stored");
        header.fSlotsPerClassEntry = Get16(e + 3);
        header.fIDSize = Get16(e + 5);
        header.fTagSize = Get16(e + 7);
        header.fClassEntriesPerNode = Get16(e + 9);
        header.fPartClassStored = flagWord(ReadBe32(e + 11), "part-class-stored");
        header.fPartKeyStored = boolean(e[15], "part-key-stored");
        header.fPartElementStored = flagWord(ReadBe32(e + 16), "part-element-stored");
        // The end of the extension: 4 bytes of database ID and 20 bytes read through e. Without
        // padding that is 26 + 24 = 50, with it 58.
        uint32_t end = at + 4 + 20;
        if (header.fHeaderLength < end) {
            Violation("header: header length " + std::to_string(header.fHeaderLength) + " ends before its extension (" +
                      std::to_string(end) + ")");
            return false;
        }
        if (header.fHeaderLength != kHeaderBytes)
            Violation("header: header length " + std::to_string(header.fHeaderLength) + ", expected 256");
        // Compares a field of the extension with the format's own value. Booleans arrive as 0 or
        // 1. A difference is reported, yet the file's value stays in force for the computations
        // that follow.
        auto same = [&](uint32_t got, uint32_t want, const char* name) {
            if (got != want)
                Violation(std::string("header: ") + name + " " + std::to_string(got) + ", format " +
                          Hex(header.fLayoutVersion) + " has " + std::to_string(want));
        };
        same(header.fVersionsStored, expected.fVersionsStored, "versions stored");
        same(header.fSlotsPerClassEntry, expected.fSlotsPerClassEntry, "slots per class entry");
        same(header.fIDSize, 4, "ID size");
        same(header.fTagSize, 4, "tag size");
        same(header.fClassEntriesPerNode, 16, "class entries per node");
        same(header.fPartClassStored, expected.fPartClassStored, "part class stored");
        same(header.fPartKeyStored, expected.fPartKeyStored, "part key stored");
        same(header.fPartElementStored, expected.fPartElementStored, "part element stored");
        // The widths that reserved lengths are computed with; the records
        // themselves always hold 4-byte values.
        if (header.fSlotsPerClassEntry < 1 || header.fSlotsPerClassEntry > 6 || header.fIDSize < 4 ||
            header.fTagSize < 4 || header.fClassEntriesPerNode < 16) {
            // The walk has to stop here because ReadNode sizes its buffer from these widths but
            // reads 4-byte values up to the fixed capacities. Smaller widths would let it read
            // past the buffer.
            Violation("header: the extension's widths cannot hold the records; the tree walk stops here");
            return false;
        }
    }
    fHeaderRead = true;
    if (header.fNextID < 1) Violation("header: next object ID " + std::to_string(header.fNextID) + " is below 1");
    if (header.fClassCount < 0) Violation("header: class count " + std::to_string(header.fClassCount) + " is negative");
    if (fFileLength % 8 != 0)
        Violation("file length " + std::to_string(fFileLength) + " is not a multiple of 8");
    // Entered as an extent like the rest, so that something placed inside the header shows as an
    // overlap and its 256 bytes do not count as a gap.
    AddExtent(0, kHeaderBytes, "header");
    return true;
}

// The bytes one class entry really takes, as opposed to the room NodeLength reserves for it.
// Format 0x200 has four slots at all times: 20 + 4 * 12 = 68. Later entries grow with their slots:
// two of them take 19 + 2 * 16 = 51 bytes in format 0x400 and 27 + 32 = 59 in 0x501.
uint32_t DatabaseCheck::ClassEntryLength(uint8_t indexCount) const {
    uint32_t format = fHeader.fLayoutVersion;
    if (format == 0x200) return 68;
    uint32_t slot = format >= 0x400 ? 16 : format >= 0x301 ? 12 : 8;
    return (format >= 0x501 ? 27 : 19) + slot * indexCount;
}

// The bytes a node reserves at full capacity, whatever its count. With a 2-byte prefix and 4-byte
// IDs an ID index node takes 4 + 32 * 8 = 260. The widths come from the header, so they may exceed
// the 4 bytes that the values themselves occupy.
uint32_t DatabaseCheck::NodeLength(int32_t classId) const {
    uint32_t head = Prefix() + 2;
    uint32_t format = fHeader.fLayoutVersion;
    uint32_t d = fHeader.fIDSize;
    uint32_t t = fHeader.fTagSize;
    switch (classId) {
        case kClassIndexClass: {
            // With 4-byte IDs this is 19, 27 from format 0x501 on and 20 in format 0x200: the
            // fixed part of the entry as ReadNode steps through it. With six slots of 16 bytes, a
            // class index node of format 0x501 reserves 4 + 16 * (27 + 96) = 1972 bytes behind a
            // 2-byte prefix.
            uint32_t entry = 7 + d + 2 * 4 + (format >= 0x501 ? 2 * d : 0) + (format == 0x200 ? 1 : 0);
            uint32_t slot = d + 4 + (format >= 0x301 ? d : 0) + (format >= 0x400 ? t : 0) + (format == 0x200 ? 4 : 0);
            return head + fHeader.fClassEntriesPerNode * (entry + fHeader.fSlotsPerClassEntry * slot);
        }
        case kSubclassClass: return head + 8 * d;
        case kFreeListClass: return head + 32 * 2 * 4;
        // Format 0x200 spends 8 bytes on a child instead of 4, hence 32 * 4 = 128 bytes more. The
        // step over a child in ReadNode has to agree with this.
        case kInodeClass: return head + 32 * 4 + (format <= 0x200 ? 128 : 0);
        case kIDIndexClass: return head + 32 * (4 + d);
        case kLongIndexClass:
        case kULongIndexClass: return head + 32 * (d + 4);
        case kIDListClass: return head + 32 * d;
        default: return head;
    }
}

// Reads and parses one node. Each failure is reported here before false is returned, and node may
// then be partly filled. The node's extent is entered on success alone, so the space of an
// unreadable node can show up as unaccounted.
bool DatabaseCheck::ReadNode(uint32_t mark, int32_t leafClass, Node& node) {
    std::string where = "node at " + std::to_string(mark);
    if (mark < kHeaderBytes || mark % 8 != 0 || mark >= fFileLength) {
        Violation(where + ": position outside the file's record area or not a multiple of 8");
        return false;
    }
    uint8_t flags[2];
    // The flags are read by themselves first, because the length to read next depends on whether
    // the node is a leaf.
    if (!ReadAt(mark, flags, 2)) {
        Violation(where + ": cannot be read");
        return false;
    }
    node.fMark = mark;
    // Flag bytes are stored bit-reversed: fLeaf is the top bit, fRoot the next.
    node.fLeaf = (flags[0] & 0x80) != 0;
    node.fRoot = (flags[0] & 0x40) != 0;
    node.fClassId = node.fLeaf ? leafClass : kInodeClass;
    where = ClassName(node.fClassId) + " " + where;
    uint32_t length = NodeLength(node.fClassId);
    // Summed in 64 bits, since a position near the 32-bit limit plus the length would otherwise
    // wrap and pass the test.
    if (uint64_t{mark} + Round8(length) > fFileLength) {
        Violation(where + ": its " + std::to_string(length) + " reserved bytes run past the end of the file");
        return false;
    }
    std::vector<uint8_t> bytes(length);
    if (!ReadAt(mark, bytes.data(), length)) {
        Violation(where + ": cannot be read");
        return false;
    }
    const uint8_t* p = bytes.data() + Prefix();
    uint16_t count = Get16(p);
    p += 2;
    int capacity = Capacity(node.fClassId);
    // This test is what keeps the loop inside the buffer for nodes with entries of fixed size;
    // their cases below do not compare p with end. The count is rejected as a whole, because a
    // wrong one says nothing about which entries are real.
    if (count > capacity) {
        Violation(where + ": count " + std::to_string(count) + " exceeds the capacity " + std::to_string(capacity));
        return false;
    }
    const uint8_t* end = bytes.data() + length;
    uint32_t format = fHeader.fLayoutVersion;
    for (uint16_t i = 0; i < count; ++i) {
        switch (node.fClassId) {
            case kClassIndexClass: {
                DatabaseCheckClass entry;
                // Class entries vary in length, so each piece is measured against the end of the
                // reserved space before it is read.
                if (end - p < 3) {
                    Violation(where + ": class entry " + std::to_string(i) + " runs past the reserved space");
                    return false;
                }
                uint8_t temporary = *p++;
                if (temporary != 0 && temporary != 0xFF)
                    Violation(where + ": temporary flag byte " + Hex(temporary) + " is not 0x00 or 0xFF");
                entry.fTemporary = temporary != 0;
                if (format >= 0x501) {
                    if (end - p < 8) {
                        Violation(where + ": class entry " + std::to_string(i) + " runs past the reserved space");
                        return false;
                    }
                    entry.fObjectsLocationID = static_cast<int32_t>(ReadBe32(p));
                    entry.fContainerID = static_cast<int32_t>(ReadBe32(p + 4));
                    p += 8;
                }
                if (end - p < 2) {
                    Violation(where + ": class entry " + std::to_string(i) + " runs past the reserved space");
                    return false;
                }
                entry.fSubclassCount = p[0];
                uint8_t indexCount = p[1];
                p += 2;
                // What is left of the entry behind the bytes already read: 3, or 11 with the two
                // location IDs. With two slots in format 0x501 that is 59 - 11 = 48, namely the 16
                // fixed bytes below and two slots of 16.
                uint32_t rest = ClassEntryLength(indexCount) - (format >= 0x501 ? 11 : 3);
                if (static_cast<uint32_t>(end - p) < rest) {
                    Violation(where + ": class entry " + std::to_string(i) + " with " + std::to_string(indexCount) +
                              " index slots runs past the reserved space");
                    return false;
                }
                // Format 0x200 has one more byte here, the one that NodeLength adds to its
                // entries.
                if (format == 0x200) ++p;
                entry.fClassId = static_cast<int32_t>(ReadBe32(p));
                entry.fObjectCount = ReadBe32(p + 4);
                entry.fSubclassRoot = ReadBe32(p + 8);
                entry.fReservedMark = ReadBe32(p + 12);
                p += 16;
                // Too many slots are reported but still parsed, since the test above has shown
                // that the entry fits the reserved space.
                if (indexCount > fHeader.fSlotsPerClassEntry)
                    Violation(where + ": class " + std::to_string(entry.fClassId) + " has " +
                              std::to_string(indexCount) + " index slots, more than " +
                              std::to_string(fHeader.fSlotsPerClassEntry));
                // Format 0x200 stores four slots however many are in use. The loop steps over them
                // all so that the next entry starts at the right byte, and keeps those below
                // indexCount.
                int stored = format == 0x200 ? 4 : indexCount;
                for (int k = 0; k < stored; ++k) {
                    DatabaseCheckSlot slot;
                    slot.fIndexClass = static_cast<int32_t>(ReadBe32(p));
                    slot.fRootMark = ReadBe32(p + 4);
                    p += 8;
                    if (format == 0x200) p += 4;
                    // What holds for formats that do not store these fields: the class owns its
                    // index, and the key has no tag. The two branches below replace the values
                    // where the format has them.
                    slot.fOwnerClass = entry.fClassId;
                    slot.fKeyTag = kNullTag;
                    if (format >= 0x301) {
                        slot.fOwnerClass = static_cast<int32_t>(ReadBe32(p));
                        p += 4;
                    }
                    if (format >= 0x400) {
                        slot.fKeyTag = ReadBe32(p);
                        p += 4;
                    }
                    if (k < indexCount) entry.fSlots.push_back(slot);
                }
                node.fClassEntries.push_back(std::move(entry));
                break;
            }
            case kInodeClass:
                node.fPairs.push_back({ReadBe32(p), 0});
                p += format <= 0x200 ? 8 : 4;
                break;
            case kSubclassClass:
            case kIDListClass:
                node.fPairs.push_back({ReadBe32(p), 0});
                p += 4;
                break;
            default:
                node.fPairs.push_back({ReadBe32(p), ReadBe32(p + 4)});
                p += 8;
                break;
        }
    }
    // Reached when the whole node has parsed. The reserved length is entered, not the part in use,
    // because the unused entries belong to the node as well.
    AddExtent(mark, length, ClassName(node.fClassId) + " node");
    return true;
}

// Walks a tree depth first with children in stored order, so visit sees the leaves from left to
// right. Callers rely on that when they carry the previous key from one leaf to the next. A fault
// in one subtree skips that subtree and the walk continues, which means that totals counted by the
// visitor can be too low and cause a further violation.
void DatabaseCheck::WalkTree(uint32_t rootMark, int32_t leafClass, const std::string& name,
                             const std::function<void(const Node&)>& visit) {
    int leafDepth = -1;
    std::function<void(uint32_t, int, bool)> walk = [&](uint32_t mark, int depth, bool isRoot) {
        std::string where = name + ": node at " + std::to_string(mark);
        // The root has depth 0, so depth 16 is still accepted. Together with the list of visited
        // nodes this bounds the recursion in a damaged file.
        if (depth > kMaxDepth) {
            Violation(where + ": the tree is deeper than " + std::to_string(kMaxDepth) + " levels");
            return;
        }
        // The list is shared by the trees of the whole check. It ends loops within one tree and
        // also reveals a node that two trees claim.
        if (std::find(fVisitedNodes.begin(), fVisitedNodes.end(), mark) != fVisitedNodes.end()) {
            Violation(where + ": reached a second time");
            return;
        }
        fVisitedNodes.push_back(mark);
        Node node;
        if (!ReadNode(mark, leafClass, node)) {
            // ReadNode has named the fault without knowing the tree; this line adds which tree
            // loses the node and all below it.
            Violation(name + ": the walk skips the node at " + std::to_string(mark));
            return;
        }
        if (node.fRoot != isRoot)
            Violation(where + (isRoot ? ": root without its root bit" : ": root bit set below the root"));
        size_t count = node.fLeaf ? (node.fClassId == kClassIndexClass ? node.fClassEntries.size() : node.fPairs.size())
                                  : node.fPairs.size();
        // An empty root that is a leaf is accepted: a tree may stay behind when its last entry is
        // gone.
        if (!isRoot && count == 0) Violation(where + ": empty node below the root");
        if (!node.fLeaf) {
            if (count == 0) {
                Violation(where + ": inner node without children");
                return;
            }
            if (isRoot && count == 1) Violation(where + ": inner root with a single child");
            for (const auto& child : node.fPairs) walk(child[0], depth + 1, false);
            return;
        }
        // The first leaf sets the depth that the others in this tree must share. A leaf at another
        // depth is reported and still visited.
        if (leafDepth == -1) {
            leafDepth = depth;
        } else if (leafDepth != depth) {
            Violation(where + ": leaf at depth " + std::to_string(depth) + ", others at " + std::to_string(leafDepth));
        }
        visit(node);
    };
    walk(rootMark, 0, true);
}

// Fills fClasses in index order. An entry with an id out of order or range is reported and kept,
// so that its trees are walked and their space is accounted for.
void DatabaseCheck::WalkClassIndex() {
    if (fHeader.fClassIndexRoot == 0) {
        if (fHeader.fClassCount != 0)
            Violation("header: class count " + std::to_string(fHeader.fClassCount) + " without a class index");
        return;
    }
    // Class ids can be negative, so no starting value of last could stand for "none yet"; the flag
    // does that.
    bool first = true;
    int32_t last = 0;
    WalkTree(fHeader.fClassIndexRoot, kClassIndexClass, "class index", [&](const Node& node) {
        for (const DatabaseCheckClass& entry : node.fClassEntries) {
            if (!first && entry.fClassId <= last)
                Violation("class index: class " + std::to_string(entry.fClassId) + " follows class " +
                          std::to_string(last) + " (ids must rise)");
            first = false;
            last = entry.fClassId;
            if (entry.fClassId < CNeoMetaClass::kFirstClassId || entry.fClassId > CNeoMetaClass::kLastClassId ||
                entry.fClassId == 0)
                Violation("class index: class id " + std::to_string(entry.fClassId) + " outside -45..100");
            fClasses.push_back(entry);
        }
    });
    // Compared in 64 bits because the header's count is signed and may be negative in a damaged
    // file.
    if (static_cast<int64_t>(fClasses.size()) != fHeader.fClassCount)
        Violation("header: class count " + std::to_string(fHeader.fClassCount) + ", class index holds " +
                  std::to_string(fClasses.size()));
}

namespace {
// Common order for the entries of all indexes: by key, then by object ID among equal keys. Indexes
// that hold no key use 0, which leaves the ID to decide. The 64-bit key takes signed and unsigned
// 32-bit keys without changing their order.
struct LongKey {
    int64_t fKey;
    int32_t fID;
    bool operator<(const LongKey& other) const {
        return fKey != other.fKey ? fKey < other.fKey : fID < other.fID;
    }
};
}  // namespace

// Works in two passes. The first walks each tree under the class that owns it and collects
// objects, extents and IDs; the second compares the trees with the object counts. It has to be a
// second pass because an index may hold objects of classes that come later in the class index.
void DatabaseCheck::WalkIndexTrees() {
    std::map<int32_t, size_t> byId;
    for (size_t c = 0; c < fClasses.size(); ++c) byId[fClasses[c].fClassId] = c;

    // Objects named by each class's own ID index, for the other indexes to refer to.
    std::map<int32_t, std::set<int32_t>> idsOf;
    // IDs named by the other indexes, by (owner class, slot).
    std::map<std::pair<int32_t, size_t>, std::vector<int32_t>> treeIds;
    std::optional<int32_t> highestID;

    for (DatabaseCheckClass& entry : fClasses) {
        const std::string cls = "class " + std::to_string(entry.fClassId);
        for (size_t k = 0; k < entry.fSlots.size(); ++k) {
            DatabaseCheckSlot& slot = entry.fSlots[k];
            const std::string where = cls + " slot " + std::to_string(k);
            // The node layout follows from the index class, so the tree of an unknown one cannot
            // be read and the slot is left out.
            if (slot.fIndexClass != kIDIndexClass && slot.fIndexClass != kLongIndexClass &&
                slot.fIndexClass != kULongIndexClass) {
                Violation(where + ": unknown index class " + std::to_string(slot.fIndexClass));
                continue;
            }
            // A class can use an index of another class. Its slot then just names the owner and
            // must have no root; the owner needs a slot with the same index class and key tag that
            // it owns itself. The tree is walked once, under the owner.
            if (slot.fOwnerClass != entry.fClassId) {
                auto owner = byId.find(slot.fOwnerClass);
                if (owner == byId.end()) {
                    Violation(where + ": owner class " + std::to_string(slot.fOwnerClass) + " is not entered");
                } else {
                    const auto& ownerSlots = fClasses[owner->second].fSlots;
                    bool found = std::any_of(ownerSlots.begin(), ownerSlots.end(), [&](const DatabaseCheckSlot& s) {
                        return s.fIndexClass == slot.fIndexClass && s.fKeyTag == slot.fKeyTag &&
                               s.fOwnerClass == slot.fOwnerClass;
                    });
                    if (!found)
                        Violation(where + ": owner class " + std::to_string(slot.fOwnerClass) + " has no index " +
                                  ClassName(slot.fIndexClass) + " " + Tag(slot.fKeyTag));
                }
                if (slot.fRootMark != 0) Violation(where + ": inherited index with a tree of its own");
                continue;
            }
            if (k == 0 && slot.fIndexClass == kIDIndexClass && fHeader.fLayoutVersion >= 0x400 &&
                slot.fKeyTag != kIDTag)
                Violation(where + ": ID index keyed by " + Tag(slot.fKeyTag));
            if (slot.fRootMark == 0) continue;

            const std::string tree = cls + " " + ClassName(slot.fIndexClass) + " " + Tag(slot.fKeyTag);
            // The ID index in slot 0 pairs each object ID with the position of its record. Other
            // trees yield IDs alone, so records are followed from here and nowhere else.
            const bool own = k == 0 && slot.fIndexClass == kIDIndexClass;
            std::optional<LongKey> previous;
            std::optional<RecordLayout> layout;
            // Records of these classes are read by WalkPartOwner, so they need no layout and
            // produce no note about a missing one.
            const bool keepsParts = own && KeepsParts(entry.fClassId);
            if (own && !keepsParts) {
                layout = fLayout ? fLayout(entry.fClassId, fHeader) : std::nullopt;
                if (!layout)
                    fNotes.push_back(cls + ": record layout unknown; its records are checked for their position only");
            }
            WalkTree(slot.fRootMark, slot.fIndexClass, tree, [&](const Node& node) {
                for (const auto& pair : node.fPairs) {
                    ++slot.fEntries;
                    LongKey key{};
                    uint32_t objectMark = 0;
                    if (slot.fIndexClass == kIDIndexClass) {
                        objectMark = pair[0];
                        key = {0, static_cast<int32_t>(pair[1])};
                    } else if (slot.fIndexClass == kLongIndexClass) {
                        // The stored word is signed in this index and unsigned in the next:
                        // 0xFFFFFFFF sorts as -1 here and as 4294967295 there.
                        key = {static_cast<int32_t>(pair[1]), static_cast<int32_t>(pair[0])};
                    } else {
                        key = {static_cast<int64_t>(pair[1]), static_cast<int32_t>(pair[0])};
                    }
                    // Keys must rise strictly, so an entry that appears twice is reported as well.
                    // The comparison runs across leaf borders because previous lives outside the
                    // visitor.
                    if (previous && !(*previous < key))
                        Violation(tree + ": entry for object " + std::to_string(key.fID) + " in leaf at " +
                                  std::to_string(node.fMark) + " does not follow the one before in key order");
                    previous = key;
                    if (key.fID < 1)
                        Violation(tree + ": entry with object ID " + std::to_string(key.fID) + " in leaf at " +
                                  std::to_string(node.fMark));
                    if (!highestID || key.fID > *highestID) highestID = key.fID;
                    // Set aside for the second pass, when the ID indexes of all classes have been
                    // read.
                    if (!own) {
                        treeIds[{entry.fClassId, k}].push_back(key.fID);
                        continue;
                    }
                    DatabaseCheckObject object;
                    object.fID = key.fID;
                    object.fMark = objectMark;
                    idsOf[entry.fClassId].insert(key.fID);
                    if (objectMark != 0 && keepsParts) {
                        const std::string name = cls + " object " + std::to_string(key.fID);
                        if (objectMark < kHeaderBytes || objectMark % 8 != 0)
                            Violation(name + ": record position " + std::to_string(objectMark) +
                                      " outside the record area or not a multiple of 8");
                        // A length of 0 means that the record could not be read, and no extent is
                        // entered for it.
                        object.fLength = WalkPartOwner(entry.fClassId, key.fID, objectMark, name);
                        if (object.fLength != 0) AddExtent(objectMark, object.fLength, name);
                    } else if (objectMark != 0 && !layout) {
                        // Every record starts with its prefix, so at least that
                        // much of the file is the record's, whatever its class.
                        const std::string name = cls + " object " + std::to_string(key.fID);
                        if (objectMark < kHeaderBytes || objectMark % 8 != 0)
                            Violation(name + ": record position " + std::to_string(objectMark) +
                                      " outside the record area or not a multiple of 8");
                        AddExtent(objectMark, Prefix(), name + " (length unknown)", false);
                    } else if (objectMark != 0 && layout) {
                        object.fLength = layout->fLength;
                        const std::string name = cls + " object " + std::to_string(key.fID);
                        if (objectMark < kHeaderBytes || objectMark % 8 != 0)
                            Violation(name + ": record position " + std::to_string(objectMark) +
                                      " outside the record area or not a multiple of 8");
                        AddExtent(objectMark, layout->fLength, name);
                        // Where the fields behind each text are moved to: (end of
                        // the text's room, bytes moved up from there on).
                        std::vector<std::pair<uint32_t, uint32_t>> moves;
                        // Sum of the bytes saved by the texts so far. A text with 32 bytes of room
                        // at offset 10 that holds 5 characters uses 6 bytes, so moved becomes 26,
                        // and a field with reserved offset 42 really stands at 16. Layouts from
                        // RegistryLayout list no such texts, so for them the fields stay at their
                        // reserved offsets.
                        uint32_t moved = 0;
                        bool placed = true;
                        for (const TextField& text : layout->fTextFields) {
                            uint8_t count = 0;
                            // Offsets in the layout assume full room, so the bytes moved so far
                            // are taken off to find the count byte. The test before it keeps that
                            // subtraction from wrapping.
                            if (text.fRoom == 0 || text.fOffset < moved ||
                                !ReadAt(objectMark + text.fOffset - moved, &count, 1)) {
                                // Once one text cannot be measured, the place of the fields behind
                                // it is unknown. The loops below then read no references from this
                                // record, since they would take other bytes for positions.
                                placed = false;
                                break;
                            }
                            if (count > text.fRoom - 1) {
                                Violation(name + ": the text at byte " + std::to_string(text.fOffset - moved) +
                                          " holds " + std::to_string(count) + " characters, more than its " +
                                          std::to_string(text.fRoom) + "-byte field");
                                placed = false;
                                break;
                            }
                            moved += text.fRoom - 1 - count;
                            moves.emplace_back(text.fOffset + text.fRoom, moved);
                        }
                        for (uint32_t reserved : layout->fBlockFields) {
                            if (!placed) break;
                            // The moves are in order and their amounts are running totals, so the
                            // last one that ends at or before the field gives the whole shift;
                            // amounts are not added up.
                            uint32_t field = reserved;
                            for (const auto& [end, by] : moves)
                                if (end <= reserved) field = reserved - by;
                            uint8_t block[8];
                            if (field + 8 > layout->fLength || !ReadAt(objectMark + field, block, 8)) continue;
                            uint32_t blockMark = ReadBe32(block);
                            uint32_t blockLength = ReadBe32(block + 4);
                            // A reference is a position and a length both, or neither.
                            if (blockMark == 0 && blockLength == 0) continue;
                            if (blockLength == 0) {
                                Violation(name + ": data block at " + std::to_string(blockMark) + " has length 0");
                                continue;
                            }
                            if (blockMark == 0) {
                                Violation(name + ": data block of " + std::to_string(blockLength) +
                                          " bytes has position 0");
                                continue;
                            }
                            if (blockMark < kHeaderBytes || blockMark % 8 != 0)
                                Violation(name + ": data block position " + std::to_string(blockMark) +
                                          " outside the record area or not a multiple of 8");
                            // The length is the one stored in the reference. Two records that
                            // refer to the same block thus appear as an overlap in CheckExtents.
                            AddExtent(blockMark, blockLength, name + " data block");
                        }
                        const uint32_t partLength = PartRefLength();
                        int partIndex = 0;
                        for (uint32_t reserved : layout->fPartFields) {
                            if (!placed) break;
                            uint32_t field = reserved;
                            for (const auto& [end, by] : moves)
                                if (end <= reserved) field = reserved - by;
                            std::vector<uint8_t> part(partLength);
                            // A record cut off by the file's end is reported as an extent.
                            if (field + partLength > layout->fLength ||
                                !ReadAt(objectMark + field, part.data(), partLength))
                                continue;
                            ReadPart(entry.fClassId, key.fID, objectMark, part.data(), field,
                                     name + " part " + std::to_string(partIndex++));
                        }
                    }
                    // Kept even when its record was faulty or has position 0, because
                    // CheckLocationIDs needs to know that the ID exists.
                    entry.fObjects.push_back(object);
                }
            });
        }
    }

    // New objects take their IDs from the header, so a next ID that is not above the highest one
    // found would be given out a second time.
    if (highestID && *highestID >= fHeader.fNextID)
        Violation("header: next object ID " + std::to_string(fHeader.fNextID) + " is not above object ID " +
                  std::to_string(*highestID) + " in use");

    // Each tree holds the objects of the classes that use it, and only those.
    for (const DatabaseCheckClass& owner : fClasses) {
        for (size_t k = 0; k < owner.fSlots.size(); ++k) {
            const DatabaseCheckSlot& slot = owner.fSlots[k];
            if (slot.fOwnerClass != owner.fClassId || slot.fRootMark == 0) continue;
            const std::string tree =
                "class " + std::to_string(owner.fClassId) + " " + ClassName(slot.fIndexClass) + " " + Tag(slot.fKeyTag);
            if (k == 0 && slot.fIndexClass == kIDIndexClass) {
                // The ID index in slot 0 lists the objects of its own class alone, so its entries
                // must equal that class's object count.
                if (slot.fEntries != owner.fObjectCount)
                    Violation(tree + ": " + std::to_string(slot.fEntries) + " entries, object count " +
                              std::to_string(owner.fObjectCount));
                continue;
            }
            // Sums the object counts of the classes using this index, the owner included, whose
            // own slot matches too. An owner with 3 objects and a subclass with 2 sharing the
            // index call for 5 entries.
            uint64_t expected = 0;
            std::set<int32_t> ids;
            for (const DatabaseCheckClass& user : fClasses) {
                bool uses = std::any_of(user.fSlots.begin(), user.fSlots.end(), [&](const DatabaseCheckSlot& s) {
                    return s.fIndexClass == slot.fIndexClass && s.fKeyTag == slot.fKeyTag &&
                           s.fOwnerClass == owner.fClassId;
                });
                if (!uses) continue;
                expected += user.fObjectCount;
                const auto& userIds = idsOf[user.fClassId];
                ids.insert(userIds.begin(), userIds.end());
            }
            if (slot.fEntries != expected)
                Violation(tree + ": " + std::to_string(slot.fEntries) + " entries, the object counts of its classes give " +
                          std::to_string(expected));
            // Equal totals could still hide a wrong entry balanced by a lacking one, so each ID in
            // the tree must also occur in the ID index of a class that uses it.
            for (int32_t id : treeIds[{owner.fClassId, k}])
                if (ids.count(id) == 0)
                    Violation(tree + ": object " + std::to_string(id) + " is in no ID index of the classes using it");
        }
    }
}

// Looks up the two object IDs that class entries carry from format 0x501 on. They may name an
// object of any class, so the IDs of all classes are gathered first; 0 means no reference. A
// dangling one is a warning, not a violation.
void DatabaseCheck::CheckLocationIDs() {
    std::set<int32_t> ids;
    for (const DatabaseCheckClass& entry : fClasses)
        for (const DatabaseCheckObject& object : entry.fObjects) ids.insert(object.fID);
    for (const DatabaseCheckClass& entry : fClasses) {
        const std::string cls = "class " + std::to_string(entry.fClassId);
        const std::pair<int32_t, const char*> references[] = {{entry.fObjectsLocationID, "objects-location"},
                                                              {entry.fContainerID, "container"}};
        for (const auto& [id, what] : references) {
            if (id != 0 && ids.count(id) == 0)
                Warning(cls + ": " + what + " ID " + std::to_string(id) + " names no object");
        }
    }
}

// --- Objects that keep parts ----------------------------------------------

namespace {

constexpr int32_t kPartManagerClass = 10;
constexpr int32_t kPersistentListClass = 30;
constexpr int32_t kQueryClass = -9;
// A query's record has room for this many parts, so the limit enters its reserved length as well
// as the check of its part count.
constexpr int kMaxQueryParts = 4;
constexpr int kMaxCompositeParts = 4;
// Composites of composites: deeper than anything a query is given.
constexpr int kMaxSelectDepth = 4;
// More than the longest query record the select depth above allows.
constexpr uint32_t kMaxPartOwnerRecord = 4096;
// Class tags of stored selects. The first two combine other selects, the rest compare something
// themselves and may carry a value.
constexpr uint32_t kAndTag = 0x414E4420;    // "AND "
constexpr uint32_t kOrTag = 0x4F522020;     // "OR  "
constexpr uint32_t kLongTag = 0x6C6F6E67;   // "long"
constexpr uint32_t kULongTag = 0x756C7E67;  // "ul~g"
constexpr uint32_t kObjectTag = 0x6A626F73; // "jbos"
constexpr uint32_t kClassTag = 0x736C6373;  // "slcs"

// Reads one stored select at `at` within record bytes [0, size): its stored
// form (class tag, mask, kind, list count, ...); `at` ends behind it. False
// with the reason in error when it can't be parsed.
bool ParseSelect(const uint8_t* bytes, uint32_t size, uint32_t& at, int depth, std::string& error) {
    // Tells whether count bytes remain at the current place. Both comparisons are needed: the
    // first keeps size - count from wrapping, and the second avoids the sum at + count.
    auto need = [&](uint32_t count) {
        if (count > size || at > size - count) {
            error = "the stored select runs past the readable record";
            return false;
        }
        return true;
    };
    if (!need(12)) return false;
    const uint32_t classTag = ReadBe32(bytes + at);
    const uint32_t second = ReadBe32(bytes + at + 4);
    const uint32_t third = ReadBe32(bytes + at + 8);
    // A composite repeats its tag in the third word. An AND or OR without that form falls through
    // and is reported as a select of unknown class.
    if ((classTag == kAndTag || classTag == kOrTag) && second == 2 && third == classTag) {
        at += 12;
        if (!need(2)) return false;
        // Read as signed, so 0xFFFF becomes -1 and is refused as a count.
        const auto count = static_cast<int16_t>(Get16(bytes + at));
        at += 2;
        if (count < 0 || count > kMaxCompositeParts) {
            error = "composite select with " + std::to_string(count) + " parts";
            return false;
        }
        // The outermost select has depth 0. A composite at depth 4 is accepted when it is empty,
        // which bounds the recursion whatever the file holds.
        if (count > 0 && depth >= kMaxSelectDepth) {
            error = "composite selects nested deeper than " + std::to_string(kMaxSelectDepth) + " levels";
            return false;
        }
        // The parts follow one another without a length of their own, so each must parse to find
        // the next; at is shared and moves through them all. An AND of two long selects with
        // values takes 12 + 2 + 19 + 19 + 1 = 53 bytes.
        for (int16_t i = 0; i < count; ++i) {
            if (!ParseSelect(bytes, size, at, depth + 1, error)) return false;
        }
        if (!need(1)) return false;
        if (bytes[at] != 0 && bytes[at] != 0xFF) {
            error = "composite select's reorder byte is " + Hex(bytes[at]) + ", not 0x00 or 0xFF";
            return false;
        }
        at += 1;
        return true;
    }
    const bool valued = classTag == kLongTag || classTag == kIDTag || classTag == kULongTag;
    if (!valued && classTag != kObjectTag && classTag != kClassTag) {
        error = "select of unknown class " + Tag(classTag);
        return false;
    }
    at += 12;
    if (!need(3)) return false;
    const uint8_t matchesAll = bytes[at + 2];
    if (matchesAll != 0 && matchesAll != 0xFF) {
        error = "select's matches-everything byte is " + Hex(matchesAll) + ", not 0x00 or 0xFF";
        return false;
    }
    at += 3;
    // A value follows if the select compares one and does not match everything. A long select
    // therefore takes 15 or 19 bytes, and object and class selects take 15.
    if (valued && matchesAll == 0) {
        if (!need(4)) return false;
        at += 4;
    }
    return true;
}

}  // namespace

// The classes whose records WalkPartOwner knows how to read. One added here needs its record form
// handled there, or it is read as a record with a single part.
bool DatabaseCheck::KeepsParts(int32_t classId) {
    return classId == kPartManagerClass || classId == kPersistentListClass || classId == kQueryClass;
}

// Length of one stored part reference: count and root position, then the fields the format adds.
// With all of them, in format 0x501, it is 8 + 12 + 2 + 4 = 26. ReadPart steps through the same
// fields under the same conditions, so the two must change together.
uint32_t DatabaseCheck::PartRefLength() const {
    uint32_t length = 8;
    if (fHeader.fPartClassStored) length += 4;
    if (fHeader.fPartKeyStored) length += 4;
    if (fHeader.fPartElementStored) length += 4;
    if (fHeader.fLayoutVersion >= 0x500) length += 2;
    if (fHeader.fLayoutVersion > 0x500) length += 4;
    return length;
}

// Reads the record of an object that keeps parts, walks each part's tree, and returns the length
// the record reserves, for the caller to enter as its extent. It returns 0 when not even that can
// be told. If a query turns out to be damaged, the smallest length it could have is returned, so
// that its space is still accounted for.
uint32_t DatabaseCheck::WalkPartOwner(int32_t classId, int32_t id, uint32_t mark, const std::string& name) {
    if (mark >= fFileLength) {
        Violation(name + ": record position " + std::to_string(mark) + " past the end of the file");
        return 0;
    }
    // The record's length is not known yet, so as much as a query could need is read, or what the
    // file still has. Everything taken from the buffer is therefore compared with size first.
    const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(fFileLength - mark, kMaxPartOwnerRecord));
    std::vector<uint8_t> bytes(size);
    if (!ReadAt(mark, bytes.data(), size)) {
        Violation(name + ": record cannot be read");
        return 0;
    }
    const uint32_t prefix = Prefix();
    const uint32_t partLength = PartRefLength();
    const bool located = fHeader.fLayoutVersion > 0x500;
    const uint8_t* b = bytes.data();

    auto readPart = [&](uint32_t offset, int index) {
        ReadPart(classId, id, mark, b + offset, offset, name + " part " + std::to_string(index));
    };

    // The other two classes store just one part behind the prefix.
    if (classId != kQueryClass) {
        const uint32_t length = prefix + partLength;
        if (size < length) {
            Violation(name + ": its " + std::to_string(length) + "-byte record runs past the end of the file");
            return 0;
        }
        readPart(prefix, 0);
        return length;
    }

    // A query: part count, deep flag, location, the parts in use, then the
    // select in its stored form. The record reserves room for four parts.
    const uint32_t fixed = prefix + 3 + (located ? 4 : 0);
    if (size < fixed) {
        Violation(name + ": record runs past the end of the file");
        return 0;
    }
    const uint16_t count = Get16(b + prefix);
    const uint8_t deep = b[prefix + 2];
    if (deep != 0 && deep != 0xFF) Violation(name + ": deep byte is " + Hex(deep) + ", not 0x00 or 0xFF");
    // Room for four parts, however many are in use, and without the select. For format 0x501 with
    // a 2-byte prefix and 26-byte parts it is 2 + 104 + 5 + 4 = 115; an absent select adds 4, and
    // 119 is rounded to 120 bytes in the file.
    uint32_t reservedBase = prefix + kMaxQueryParts * partLength + 5 + (located ? 4 : 0);
    if (count > kMaxQueryParts) {
        Violation(name + ": part count " + std::to_string(count) + " exceeds " + std::to_string(kMaxQueryParts));
        // The parts cannot be located without a valid count. The 4 bytes added are those of an
        // absent select, the least a query reserves.
        return reservedBase + 4;
    }
    uint32_t at = fixed;
    for (uint16_t i = 0; i < count; ++i) {
        // at does not pass size, because the fixed part was measured above and each part is
        // measured before it is stepped over, so the subtraction cannot wrap.
        if (size - at < partLength) {
            Violation(name + ": part " + std::to_string(i) + " runs past the end of the file");
            return reservedBase + 4;
        }
        readPart(at, i);
        at += partLength;
    }
    uint32_t selectSize = 4;
    if (size - at < 4) {
        Violation(name + ": select runs past the end of the file");
        return reservedBase + selectSize;
    }
    if (ReadBe32(b + at) == kNullTag) {
        at += 4;
    } else {
        // A query reserves the bytes its select's stored form takes.
        std::string error;
        const uint32_t start = at;
        if (!ParseSelect(b, size, at, 0, error)) {
            Violation(name + ": " + error);
            return reservedBase + 4;
        }
        selectSize = at - start;
    }
    // Bytes past the reserved length but within its rounding harm nothing;
    // beyond it they run into the next allocation.
    const uint32_t reserved = reservedBase + selectSize;
    if (at > Round8(reserved))
        Violation(name + ": the stored select ends at byte " + std::to_string(at) + ", past the " +
                  std::to_string(Round8(reserved)) + " bytes allocated for the record");
    return reserved;
}

void DatabaseCheck::ReadPart(int32_t classId, int32_t id, uint32_t mark, const uint8_t* p, uint32_t offset,
                             const std::string& where) {
    // p must give PartRefLength() bytes. The owner, the record's position and the offset are kept
    // with the part, so that later checks can say where it is stored.
    DatabaseCheckPart part;
    part.fOwnerClass = classId;
    part.fOwnerID = id;
    part.fOwnerMark = mark;
    part.fOffset = offset;
    part.fCount = static_cast<int32_t>(ReadBe32(p));
    part.fRootMark = ReadBe32(p + 4);
    p += 8;
    // These three values stand when the format does not store the fields. The list class matters
    // most, since it selects the node layout the tree is read with.
    part.fListClass = kIDListClass;
    part.fKeyTag = kNullTag;
    part.fElementClass = 1;
    if (fHeader.fPartClassStored) {
        part.fListClass = static_cast<int32_t>(ReadBe32(p));
        p += 4;
    }
    if (fHeader.fPartKeyStored) {
        part.fKeyTag = ReadBe32(p);
        p += 4;
    }
    if (fHeader.fPartElementStored) {
        part.fElementClass = static_cast<int32_t>(ReadBe32(p));
        p += 4;
    }
    if (fHeader.fLayoutVersion >= 0x500) {
        for (int i = 0; i < 2; ++i)
            if (p[i] != 0 && p[i] != 0xFF)
                Violation(where + ": " + (i == 0 ? "sequence" : "duplicates") + " byte is " + Hex(p[i]) +
                          ", not 0x00 or 0xFF");
        // A nonzero byte counts as set even if it was reported, and both flags go into the order
        // check of WalkPart.
        part.fSequence = p[0] != 0;
        part.fDuplicates = p[1] != 0;
        p += 2;
    }
    if (fHeader.fLayoutVersion > 0x500) part.fLocationID = static_cast<int32_t>(ReadBe32(p));
    // The walk comes before the copy into fParts because it counts the entries into this object.
    WalkPart(part, where);
    fParts.push_back(part);
}

void DatabaseCheck::WalkPart(DatabaseCheckPart& part, const std::string& name) {
    if (part.fCount < 0) Violation(name + ": count " + std::to_string(part.fCount) + " is negative");
    // Position 0 means that there is no tree, which is right for an empty part alone.
    if (part.fRootMark == 0) {
        if (part.fCount != 0) Violation(name + ": count " + std::to_string(part.fCount) + " without a tree");
        return;
    }
    const int32_t listClass = part.fListClass;
    // ID lists and the three index classes can be read. With another class the tree's nodes are
    // not visited, so their space can appear as unaccounted.
    if (listClass != kIDListClass && listClass != kIDIndexClass && listClass != kLongIndexClass &&
        listClass != kULongIndexClass) {
        Violation(name + ": list class " + std::to_string(listClass) + " has no known node layout");
        return;
    }
    const std::string tree = name + " " + ClassName(listClass);
    std::optional<LongKey> previous;
    WalkTree(part.fRootMark, listClass, tree, [&](const Node& node) {
        for (const auto& pair : node.fPairs) {
            ++part.fEntries;
            LongKey key{};
            // Brings each kind of entry to one form for comparison: lists and ID indexes order by
            // ID alone, the long indexes by key and then ID. The object ID is the first word
            // except in the ID index, where the position comes first.
            if (listClass == kIDListClass) {
                key = {0, static_cast<int32_t>(pair[0])};
            } else if (listClass == kIDIndexClass) {
                key = {0, static_cast<int32_t>(pair[1])};
            } else if (listClass == kLongIndexClass) {
                key = {static_cast<int32_t>(pair[1]), static_cast<int32_t>(pair[0])};
            } else {
                key = {static_cast<int64_t>(pair[1]), static_cast<int32_t>(pair[0])};
            }
            if (key.fID < 1)
                Violation(tree + ": entry with object ID " + std::to_string(key.fID) + " in leaf at " +
                          std::to_string(node.fMark));
            // Sequence parts keep the order they were given.
            if (!part.fSequence && previous) {
                // With duplicates allowed an entry may equal the one before it but not sort below
                // it: IDs 5, 5, 7 pass. Without duplicates the second 5 is reported.
                const bool inOrder = part.fDuplicates ? !(key < *previous) : *previous < key;
                if (!inOrder)
                    Violation(tree + ": entry for object " + std::to_string(key.fID) + " in leaf at " +
                              std::to_string(node.fMark) + " does not follow the one before in key order");
            }
            previous = key;
        }
    });
    // A negative count has been reported above and would give a meaningless number once converted
    // to unsigned.
    if (part.fCount >= 0 && part.fEntries != static_cast<uint32_t>(part.fCount))
        Violation(name + ": count " + std::to_string(part.fCount) + ", its tree holds " +
                  std::to_string(part.fEntries));
}

// Reads each class's list of subclasses and then looks at the hierarchy they form. Parents are
// entered at the subclass, which may come earlier or later in fClasses, so the checks on parents
// and cycles wait until all lists are read.
void DatabaseCheck::WalkSubclasses() {
    std::map<int32_t, size_t> byId;
    for (size_t c = 0; c < fClasses.size(); ++c) byId[fClasses[c].fClassId] = c;
    for (DatabaseCheckClass& entry : fClasses) {
        const std::string cls = "class " + std::to_string(entry.fClassId);
        if (entry.fSubclassRoot == 0) {
            if (entry.fSubclassCount != 0)
                Violation(cls + ": subclass count " + std::to_string(entry.fSubclassCount) + " without a subclass list");
            continue;
        }
        WalkTree(entry.fSubclassRoot, kSubclassClass, cls + " subclass list", [&](const Node& node) {
            for (const auto& pair : node.fPairs) entry.fSubclasses.push_back(static_cast<int32_t>(pair[0]));
        });
        if (entry.fSubclasses.size() != entry.fSubclassCount)
            Violation(cls + ": subclass count " + std::to_string(entry.fSubclassCount) + ", its list holds " +
                      std::to_string(entry.fSubclasses.size()));
        std::set<int32_t> seen;
        for (int32_t sub : entry.fSubclasses) {
            if (!seen.insert(sub).second) Violation(cls + ": subclass " + std::to_string(sub) + " listed twice");
            auto found = byId.find(sub);
            if (found == byId.end()) {
                Violation(cls + ": subclass " + std::to_string(sub) + " is not entered");
            } else {
                // Adds to an entry's list but no entry to fClasses, so the loop over fClasses and
                // the references into it stay valid.
                fClasses[found->second].fParents.push_back(entry.fClassId);
            }
        }
    }
    // A class has one parent; listed under two, a deep visit from a class
    // above both would reach its objects twice.
    for (const DatabaseCheckClass& entry : fClasses) {
        if (entry.fParents.size() < 2) continue;
        std::string parents;
        for (size_t i = 0; i < entry.fParents.size(); ++i) {
            // Joins the parents as "class 1, of class 2 and of class 3", to continue the words
            // "listed as a subclass of".
            parents += i == 0 ? "" : i + 1 == entry.fParents.size() ? " and of " : ", of ";
            parents += "class " + std::to_string(entry.fParents[i]);
        }
        Violation("class " + std::to_string(entry.fClassId) + ": listed as a subclass of " + parents);
    }
    // A cycle would send the class visit round for ever.
    std::map<int32_t, int> state;
    // Depth-first search with three states per class: 0 not seen, 1 on the path being followed, 2
    // finished without a cycle. Meeting a class in state 1 means that its own subclasses lead back
    // to it. The state is set to 2 after the subclasses, so that a class reached again by another
    // way is neither searched twice nor mistaken for a cycle.
    std::function<bool(int32_t)> cyclic = [&](int32_t id) {
        int& s = state[id];
        if (s == 1) return true;
        if (s == 2) return false;
        s = 1;
        auto found = byId.find(id);
        if (found != byId.end())
            for (int32_t sub : fClasses[found->second].fSubclasses)
                if (cyclic(sub)) return true;
        state[id] = 2;
        return false;
    };
    for (const DatabaseCheckClass& entry : fClasses) {
        // Each class not seen yet starts a search, because a cycle need not be reachable from the
        // first one. The search ends at the first cycle, as the states are left unfinished then.
        if (state[entry.fClassId] == 0 && cyclic(entry.fClassId)) {
            Violation("class " + std::to_string(entry.fClassId) + ": the subclass lists form a cycle");
            break;
        }
    }
}

// Collects the free extents and checks the rules of the list: multiples of 8, rising positions,
// and neighbours that do not touch.
void DatabaseCheck::WalkFreeList() {
    if (fHeader.fFreeListRoot == 0) return;
    std::optional<std::pair<uint32_t, uint32_t>> previous;
    WalkTree(fHeader.fFreeListRoot, kFreeListClass, "free list", [&](const Node& node) {
        for (const auto& pair : node.fPairs) {
            uint32_t mark = pair[0];
            uint32_t length = pair[1];
            std::string where = "free list: extent (" + std::to_string(mark) + ", " + std::to_string(length) + ")";
            if (length == 0 || length % 8 != 0) Violation(where + ": length not a positive multiple of 8");
            if (mark < kHeaderBytes || mark % 8 != 0)
                Violation(where + ": position outside the record area or not a multiple of 8");
            // The end is summed in 64 bits so that it cannot wrap. After (1024, 64) an extent at
            // 1088 touches its neighbour and both should be one, while one at 1080 overlaps it.
            if (previous) {
                uint64_t previousEnd = uint64_t{previous->first} + previous->second;
                if (mark < previousEnd)
                    Violation(where + ": not after the extent before it");
                else if (mark == previousEnd)
                    Violation(where + ": touches the extent before it (they should be one)");
            }
            if (uint64_t{mark} + length >= fFileLength)
                Violation(where + ": reaches the end of the file (the file should have shrunk)");
            previous = {mark, length};
            // Entered with the length as stored, not rounded, and even when a rule was broken, so
            // that CheckExtents sees what the list really claims.
            fFreeExtents.push_back({mark, length, "free extent", true});
        }
    });
}

// Sorts used and free extents by position and sweeps over them once, keeping the furthest end
// reached. An extent that starts before that end overlaps; one that starts behind it leaves a gap.
void DatabaseCheck::CheckExtents() {
    std::vector<const DatabaseCheckExtent*> all;
    for (const DatabaseCheckExtent& e : fExtents) all.push_back(&e);
    for (const DatabaseCheckExtent& e : fFreeExtents) all.push_back(&e);
    // The stable sort keeps used extents before free ones at the same position, so an overlap
    // there is reported in the same way each time.
    std::stable_sort(all.begin(), all.end(),
                     [](const DatabaseCheckExtent* a, const DatabaseCheckExtent* b) { return a->fMark < b->fMark; });
    // Not the same as previous: after a long extent (256, 1000) and a short one (304, 8) inside
    // it, an extent at 400 still overlaps the long one. previous is needed just to know whether
    // the length before a gap is certain.
    const DatabaseCheckExtent* reach = nullptr;
    const DatabaseCheckExtent* previous = nullptr;
    uint64_t reachEnd = 0;
    // Bytes before `to` that nothing reached. Those behind a record of unknown
    // length may be the record's own and are not judged.
    auto unaccounted = [&](uint64_t to) {
        // Nothing is missing if the next extent starts at or before the end reached. With an end
        // of 512 and the next start at 640, 128 bytes are reported and added to the total.
        if (to <= reachEnd || (previous != nullptr && !previous->fLengthKnown)) return;
        fUnaccounted += to - reachEnd;
        Violation("unaccounted space: the " + std::to_string(to - reachEnd) + " bytes at " +
                  std::to_string(reachEnd) + " are held by no record, node or data block and not on the free list");
    };
    for (const DatabaseCheckExtent* e : all) {
        uint64_t end = uint64_t{e->fMark} + e->fLength;
        if (end > fFileLength)
            Violation(e->fWhat + ": extent (" + std::to_string(e->fMark) + ", " + std::to_string(e->fLength) +
                      ") runs past the end of the file at " + std::to_string(fFileLength));
        if (reach != nullptr && e->fMark < reachEnd)
            Violation(e->fWhat + " at " + std::to_string(e->fMark) + " overlaps " + reach->fWhat + " at " +
                      std::to_string(reach->fMark));
        // Has to come before reachEnd and previous move on, because it measures the gap in front
        // of this extent.
        unaccounted(e->fMark);
        if (end > reachEnd) {
            reachEnd = end;
            reach = e;
        }
        previous = e;
    }
    // Covers the space between the last extent and the end of the file, which no later extent
    // would reveal.
    unaccounted(fFileLength);
    // Must stay behind the sweep: all and reach point into this vector, and sorting it earlier
    // would make them refer to other extents.
    std::sort(fExtents.begin(), fExtents.end(),
              [](const DatabaseCheckExtent& a, const DatabaseCheckExtent& b) { return a.fMark < b.fMark; });
}
