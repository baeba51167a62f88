#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/FileSystem.h"

// A consistency check of a database file that works from the file's bytes
// alone: it parses the header, the class index, every index tree, the subclass
// lists and the free list by their stored layouts, without the database's
// object code, so that it can judge what that code wrote. It answers the
// violations it finds as text; an empty list means the file holds together.
//
// Record lengths of stored content classes are not in the file. The check asks
// a layout function for them; the default one asks the class registry (the
// class's record description, or `StoredLength` of a fresh object). Records of classes without a layout are
// named in Notes() and checked for their position only: inside the file, on an
// 8-byte boundary, their first bytes (the prefix every record has) overlapping
// nothing else. Persistent lists, part managers and queries are parsed by the
// check itself, since their parts' trees are reachable only through their
// records; the parts of other classes are walked where their layout places them.
//
// What the check holds a file to, beyond the parse itself:
// (1) A data-block reference is a position and a length, or 0 and 0 for no
//     block; one without the other is a violation.
// (2) Every byte of the file is accounted for, by the 256-byte header, a node
//     at its reserved length, a record at its reserved length, a data block
//     at its length (each rounded up to 8, as allocated) or a free extent.
//     Each run of bytes that none of them covers is a violation ("unaccounted
//     space"), with one exception: the bytes behind a record of unknown
//     length, up to whatever starts next, may be the record's own and are not
//     judged.

// The header fields as stored.
struct DatabaseCheckHeader {
    uint32_t fDataVersion = 0;
    uint32_t fFreeListRoot = 0;
    uint32_t fClassIndexRoot = 0;
    int32_t fClassCount = 0;
    int32_t fNextID = 0;
    uint32_t fFormatVersion = 0;  // as stored (0x0301xxxx stays as it is)
    uint32_t fLayoutVersion = 0;  // the format version the layout follows (0x0301xxxx reads as 0x301)
    bool fExtended = false;       // mark size, database ID and extension present
    uint16_t fMarkSize = 4;
    uint32_t fDatabaseID = 0;
    uint16_t fHeaderLength = 256;
    bool fVersionsStored = true;
    uint16_t fSlotsPerClassEntry = 6;
    uint16_t fIDSize = 4;
    uint16_t fTagSize = 4;
    uint16_t fClassEntriesPerNode = 16;
    bool fPartClassStored = true;
    bool fPartKeyStored = true;
    bool fPartElementStored = true;
};

struct DatabaseCheckSlot {
    int32_t fIndexClass = 0;
    int32_t fOwnerClass = 0;
    uint32_t fRootMark = 0;
    uint32_t fKeyTag = 0;
    uint32_t fEntries = 0;  // entries found in the slot's tree (0 without a tree)
};

struct DatabaseCheckObject {
    int32_t fID = 0;
    uint32_t fMark = 0;    // 0: not stored in this file
    uint32_t fLength = 0;  // record length; 0 when the class's layout is unknown
};

struct DatabaseCheckClass {
    int32_t fClassId = 0;
    uint32_t fObjectCount = 0;
    bool fTemporary = false;
    int32_t fObjectsLocationID = 0;
    int32_t fContainerID = 0;
    uint8_t fSubclassCount = 0;
    uint32_t fSubclassRoot = 0;
    uint32_t fReservedMark = 0;
    std::vector<DatabaseCheckSlot> fSlots;
    std::vector<int32_t> fSubclasses;   // in the order entered
    std::vector<int32_t> fParents;      // classes whose subclass lists name this one
    std::vector<DatabaseCheckObject> fObjects;  // slot 0's ID index, in ID order
};

// A part reference found in the record of an object that keeps parts.
struct DatabaseCheckPart {
    int32_t fOwnerClass = 0;
    int32_t fOwnerID = 0;
    uint32_t fOwnerMark = 0;
    uint32_t fOffset = 0;       // of the part reference within the owner's record
    int32_t fCount = 0;         // as stored
    uint32_t fRootMark = 0;
    int32_t fListClass = 0;
    uint32_t fKeyTag = 0;
    int32_t fElementClass = 0;
    bool fSequence = false;
    bool fDuplicates = false;
    int32_t fLocationID = 0;
    uint32_t fEntries = 0;      // entries found in the part's tree
};

// One occupied run of file bytes.
struct DatabaseCheckExtent {
    uint32_t fMark = 0;
    uint32_t fLength = 0;  // rounded up to 8, as allocated
    std::string fWhat;
    // False for a record of a class without a layout: fLength is its prefix
    // only, and the record may reach further.
    bool fLengthKnown = true;
};

class DatabaseCheck {
public:
    // A text of the record stored as a length byte and the characters, in a
    // field of fRoom bytes reserved. The stream writes only what the text
    // takes, so whatever follows it in the record sits (fRoom - 1 - length)
    // bytes earlier than in the reserved layout.
    struct TextField {
        uint32_t fOffset = 0;  // in the reserved layout
        uint32_t fRoom = 0;
    };
    // The stored layout of a content class's record. Offsets are those of the
    // reserved layout, where every text fills its room.
    struct RecordLayout {
        uint32_t fLength = 0;                 // record bytes reserved, before rounding
        std::vector<uint32_t> fBlockFields;   // offsets of data-block (mark, length) pairs
        std::vector<TextField> fTextFields;   // in offset order
        std::vector<uint32_t> fPartFields;    // offsets of part references (ID lists)
    };
    using LayoutFunction =
        std::function<std::optional<RecordLayout>(int32_t classId, const DatabaseCheckHeader& header)>;

    explicit DatabaseCheck(kestro::host::File& file);

    void SetLayout(LayoutFunction layout) { fLayout = std::move(layout); }
    // The default layout. A class with a record description: its rows under
    // the file's format and data version (texts and buffers as data blocks, ID
    // lists as parts). Any other registered class: its StoredLength under the
    // file's format; blobs (class 2) also name their data block.
    static std::optional<RecordLayout> RegistryLayout(int32_t classId, const DatabaseCheckHeader& header);

    // The layout a stored format version follows (0x0301xxxx follows 0x301),
    // and whether it is one of the layouts the database reads.
    static uint32_t LayoutOf(uint32_t formatVersion);
    static bool KnownFormat(uint32_t formatVersion);

    // Walks the file; answers the violations (also kept in Violations()).
    const std::vector<std::string>& Run();

    bool HeaderRead() const { return fHeaderRead; }
    uint64_t FileLength() const { return fFileLength; }
    const DatabaseCheckHeader& Header() const { return fHeader; }
    const std::vector<DatabaseCheckClass>& Classes() const { return fClasses; }
    const std::vector<DatabaseCheckExtent>& FreeExtents() const { return fFreeExtents; }
    // The parts of persistent lists, part managers, queries and of records
    // whose layout has part fields, in the order found.
    const std::vector<DatabaseCheckPart>& Parts() const { return fParts; }
    // Every occupied extent found (header, nodes, records, data blocks), by mark.
    const std::vector<DatabaseCheckExtent>& Extents() const { return fExtents; }
    const std::vector<std::string>& Violations() const { return fViolations; }
    // The bytes of unaccounted space found (rule 2 above).
    uint64_t Unaccounted() const { return fUnaccounted; }
    // What looks wrong but leaves the file readable: a class's objects-location
    // or container ID that names no object of the file (the database then
    // finds no location and goes on without one).
    const std::vector<std::string>& Warnings() const { return fWarnings; }
    // What the check could judge only in part (records of classes without a
    // layout).
    const std::vector<std::string>& Notes() const { return fNotes; }

    static std::vector<std::string> CheckFile(kestro::host::File& file);
    // The file of that name, read where it lies; one that does not open for
    // reading is a violation of its own.
    static std::vector<std::string> CheckNamedFile(kestro::host::FileSystem& files, std::string_view path);
    static std::vector<std::string> CheckBytes(std::span<const uint8_t> bytes);

private:
    struct Node;
    struct TreeWalk;

    bool ReadHeader();
    void WalkClassIndex();
    void WalkFreeList();
    void WalkIndexTrees();
    void WalkSubclasses();
    void CheckExtents();
    // Parts whose tree starts in free space.
    void CheckPartRoots();

    void Violation(std::string text);
    void Warning(std::string text);
    void CheckLocationIDs();
    bool ReadAt(uint32_t position, void* buffer, size_t count);
    uint32_t Prefix() const { return fHeader.fVersionsStored ? 6u : 2u; }
    uint32_t NodeLength(int32_t classId) const;
    uint32_t ClassEntryLength(uint8_t indexCount) const;
    void AddExtent(uint32_t mark, uint32_t length, std::string what, bool lengthKnown = true);

    // Reads the node at mark (leaf class leafClass when its leaf bit is set);
    // false when it cannot be parsed.
    bool ReadNode(uint32_t mark, int32_t leafClass, Node& node);
    // Records of the classes that keep parts: their length comes from the
    // record itself (a query's select is stored in place). Walks each part's
    // tree; answers the record's reserved length, 0 when it cannot be parsed.
    static bool KeepsParts(int32_t classId);
    uint32_t PartRefLength() const;
    uint32_t WalkPartOwner(int32_t classId, int32_t id, uint32_t mark, const std::string& name);
    // Parses the part reference at p (PartRefLength() bytes, at offset within
    // the record of object id at mark), walks its tree and keeps it in Parts().
    void ReadPart(int32_t classId, int32_t id, uint32_t mark, const uint8_t* p, uint32_t offset,
                  const std::string& where);
    void WalkPart(DatabaseCheckPart& part, const std::string& name);

    // Walks a whole tree; calls visit for each leaf in order.
    void WalkTree(uint32_t rootMark, int32_t leafClass, const std::string& name,
                  const std::function<void(const Node&)>& visit);

    kestro::host::File& fFile;
    LayoutFunction fLayout;
    uint64_t fFileLength = 0;
    uint64_t fUnaccounted = 0;
    bool fHeaderRead = false;
    bool fRan = false;
    DatabaseCheckHeader fHeader;
    std::vector<DatabaseCheckClass> fClasses;
    std::vector<DatabaseCheckExtent> fFreeExtents;
    std::vector<DatabaseCheckExtent> fExtents;
    std::vector<DatabaseCheckPart> fParts;
    std::vector<std::string> fViolations;
    std::vector<std::string> fWarnings;
    std::vector<std::string> fNotes;
    std::vector<uint32_t> fVisitedNodes;
};
