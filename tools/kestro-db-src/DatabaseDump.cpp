/*
 * Reads an open database into a plain DatabaseSummary and turns that summary into JSON.
 * SummarizeDatabase takes the header values, walks the free list and the class index, then visits
 * the subclasses and objects of the classes found, and last reads raw bytes for records whose
 * class cannot be loaded. The tree walks steer by global Current values, set for a scope and put
 * back after it, and hand entries to Collect callbacks that append to the summary. The raw pass
 * comes last because it needs the collected marks to tell where a record's bytes stop. A record
 * that cannot be read is marked in its own entry and the walk goes on.
 */
#include "tools/kestro-db-src/DatabaseDump.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/ObjectRef.h"
#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/classes/SubclassIndex.h"
#include "objectdb/indexes/FreeList.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/lists/PersistentList.h"
#include "objectdb/lists/RecordFields.h"
#include "objectdb/store/ObjectStore.h"
#include "host/TextEncoding.h"
#include "tools/common/JsonWriter.h"
#include "tools/kestro-db-src/DatabaseTool.h"

namespace {

// --- Walks.

struct ObjectWalk {
    // Points into the summary's class vector, which therefore must not grow while the walk runs.
    DumpClass* fClass;
    const CNeoFormat* fFormat;
    // False when the caller wants no objects loaded or the class has no factory; entries then get
    // their id and mark alone.
    bool fLoad;
};

// Visit callback for the leaves of the class index; data is the vector of DumpClass to append to.
// A node of another type or an index outside the node's count is skipped without a failure. The
// answer is null even for an entry that was taken, since this walk collects and does not search.
CNeoPersist* CollectClass(CNeoIndexNode* leaf, int16_t index, uintptr_t, void* data) {
    auto* node = dynamic_cast<CNeoClass*>(leaf);
    if (node == nullptr || index < 0 || index >= node->Count()) return nullptr;
    const CNeoClassEntry& entry = node->Entry(index);
    DumpClass dumped;
    dumped.fClassId = entry.fClassId;
    dumped.fObjectCount = entry.fObjectCount;
    dumped.fTemporary = entry.fTemporary != 0;
    // The count comes from the entry as stored, so it is held to the slots the array has: a count
    // above kMaxSlots reads kMaxSlots slots and nothing behind them.
    const int count = std::min<int>(entry.fIndexCount, CNeoClassEntry::kMaxSlots);
    for (int j = 0; j < count; ++j) {
        const CNeoIndexSlot& slot = entry.fSlots[j];
        dumped.fSlots.push_back(DumpSlot{slot.fIndexClass, slot.fOwnerClass, slot.fRootMark, slot.fKeyTag});
    }
    static_cast<std::vector<DumpClass>*>(data)->push_back(std::move(dumped));
    return nullptr;
}

// The same pattern for the leaves of the free list, with data a vector of DumpExtent. Nothing
// sorts the extents afterwards, so their order in the summary is the order of the tree.
CNeoPersist* CollectFreeExtent(CNeoIndexNode* leaf, int16_t index, uintptr_t, void* data) {
    auto* node = dynamic_cast<CNeoFreeList*>(leaf);
    if (node == nullptr || index < 0 || index >= node->Count()) return nullptr;
    const CNeoFreeExtent extent = node->ExtentAt(index);
    static_cast<std::vector<DumpExtent>*>(data)->push_back(DumpExtent{extent.fMark, extent.fLength});
    return nullptr;
}

// The fields of a described record as the dump keeps them.
class FieldCollector : public FieldVisitor {
public:
    explicit FieldCollector(std::vector<DumpField>& fields) : fFields(fields) {}

    void Number(const FieldInfo& field, int64_t value) override { Add(field, DumpField::Kind::kNumber).fNumber = value; }
    // The bytes are copied as the record has them; FieldJson converts them to UTF-8 on the way
    // out.
    void Text(const FieldInfo& field, std::string_view text) override {
        Add(field, DumpField::Kind::kText).fText = text;
    }
    void Numbers(const FieldInfo& field, std::span<const int32_t> numbers) override {
        Add(field, DumpField::Kind::kNumbers).fNumbers.assign(numbers.begin(), numbers.end());
    }
    // IDs share fNumbers with plain numbers, so the kind alone tells the two apart.
    void Ids(const FieldInfo& field, std::span<const int32_t> ids) override {
        Add(field, DumpField::Kind::kIds).fNumbers.assign(ids.begin(), ids.end());
    }
    void Bytes(const FieldInfo& field, std::span<const uint8_t> bytes) override {
        Add(field, DumpField::Kind::kBytes).fBytes.assign(bytes.begin(), bytes.end());
    }

private:
    // Appends an entry with its name and kind and hands it back for the value to be filled in at
    // once. The reference holds only until the next Add, which may move the vector's entries.
    DumpField& Add(const FieldInfo& field, DumpField::Kind kind) {
        DumpField& added = fFields.emplace_back();
        added.fName = field.fName;
        added.fKind = kind;
        return added;
    }

    // Borrowed from the DumpObject being filled, which must outlive the collector.
    std::vector<DumpField>& fFields;
};

// What reading an object met, in words: the failure's own message when it
// has one.
std::string ReadProblem(int32_t failed) {
    const char* message = CNeoFailure::LastMessage();
    // The last message may belong to an earlier failure, so it is used only when its code is the
    // one at hand. Otherwise the code is described in general words.
    if (message == nullptr || failed != CNeoFailure::LastCode()) return DescribeFailure(failed);
    return message + CNeoFailure::DescribePlace(CNeoFailure::LastWhere());
}

// Showing reads more of the file (texts, the nodes of ID lists); what fails
// there marks the object as its record's reading would. A persistent list
// has no record description; its one field is its list of IDs.
void ShowFields(CNeoPersist& loaded, DumpObject& object) {
    const RecordShape* shape = RecordShapeFor(loaded.ClassId());
    auto* list = dynamic_cast<PersistentList*>(&loaded);
    // A class with neither a shape nor a list is no problem: the object keeps its length and has
    // no fields.
    if (shape == nullptr && list == nullptr) return;
    // Keeps the object in memory while showing it reads more of the file.
    ObjectRef<CNeoPersist> hold(&loaded);
    FieldCollector collector(object.fFields);
    const int32_t failed = CNeoFailure::Try([&] {
        if (shape != nullptr) {
            shape->Show(loaded, collector);
            return;
        }
        std::vector<int32_t> ids;
        list->Items().CollectIds(ids);
        // A list has no shape to take a FieldInfo from, so one is made here. The collector uses
        // nothing of it but the name, which becomes the key in the JSON.
        static constexpr FieldInfo kList{"fList", PersistentList::kListTag, FieldKind::kIdList, 0, false, false};
        collector.Ids(kList, ids);
    });
    if (failed != 0) {
        // Fields gathered before the failure are dropped, so an object shows its fields in full or
        // not at all.
        object.fFields.clear();
        object.fUnreadable = failed;
        object.fProblem = ReadProblem(failed);
    }
}

// Visit callback for the leaves of an ID index; data is the ObjectWalk. The id and the mark come
// from the index entry, so an object is listed even when its record cannot be read.
CNeoPersist* CollectObject(CNeoIndexNode* leaf, int16_t index, uintptr_t, void* data) {
    auto* node = dynamic_cast<CNeoIDIndex*>(leaf);
    if (node == nullptr || index < 0 || index >= node->Count()) return nullptr;
    auto* walk = static_cast<ObjectWalk*>(data);
    const CNeoIDEntry& entry = node->fEntries[index];
    DumpObject object;
    object.fID = entry.fID;
    object.fMark = entry.fMark;
    // A mark of 0 stands for a record in another database, so there is no place in this file to
    // load it from.
    if (walk->fLoad && entry.fMark != 0) {
        // Loading may purge; the tree walk does not hold the leaf it stands in.
        ObjectRef<CNeoIndexNode> holdLeaf(node);
        CNeoPersist* loaded = nullptr;
        const int32_t failed = CNeoFailure::Try([&] { loaded = node->ObjectAt(index); });
        if (loaded != nullptr) {
            // Set before the fields are shown: if showing them fails, the object is marked
            // unreadable but still has its length.
            object.fLength = static_cast<uint32_t>(loaded->StoredLength(walk->fFormat));
            ShowFields(*loaded, object);
        } else {
            // There are two ways to end up without an object: a failure, whose code is kept, and a
            // null answer without one. The second is entered as kBadData, because 0 in fUnreadable
            // would say that the record was read.
            object.fUnreadable = failed != 0 ? failed : CNeoFailure::kBadData;
            object.fProblem = failed != 0 ? ReadProblem(failed) : "no object was read";
        }
    }
    walk->fClass->fObjects.push_back(object);
    return nullptr;
}

// A class can be registered and still have no factory to make its objects, so both are asked for.
// CollectObject's loading and ReadRawRecords both go by this answer, which keeps a record from
// being loaded and also read raw.
bool CanLoad(int32_t classId) {
    const CNeoMetaClass* meta = CNeoMetaClass::FromClassId(classId);
    return meta != nullptr && meta->fFactory != nullptr;
}

// The subclass list and the objects of one class, found again by its id so
// that nothing from the class-index walk is held across it.
void WalkClass(CNeoObjectStore& store, DumpClass& dumped, const CNeoFormat* format, bool loadObjects) {
    int16_t position = 0;
    CNeoClass* found = nullptr;
    {
        // The search runs on the index that CurrentIndexClass names, so it is set to the class
        // index here and put back at the closing brace. The search leaves the entry's place within
        // the node in position.
        SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoClass::kClassId);
        found = CNeoClass::FindClassEntry(dumped.fClassId, position, false);
    }
    if (found == nullptr) return;
    // Held to the end of the function, since position and the entry reference below mean something
    // only while this node stays in memory.
    ObjectRef<CNeoClass> node(found);

    {
        // The subclass list is a tree of another kind, so the index class is switched again, for
        // this block alone.
        SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoSubclass::kClassId);
        ObjectRef<CNeoIndexNode> root(node->GetSubclassRoot(position));
        ForEachSubclassId(root.Get(), [&](int32_t id) -> CNeoPersist* {
            dumped.fSubclasses.push_back(id);
            return nullptr;
        });
    }

    const CNeoClassEntry& entry = node->Entry(position);
    // Objects are listed through slot 0 and only when it is an ID index; for a class without one,
    // fObjects stays empty.
    if (entry.fIndexCount == 0 || entry.fSlots[0].fIndexClass != CNeoIDIndex::kClassId) return;
    // The slot may name another class as the owner of its index. If class 901 has a slot 0 owned
    // by 900, nothing is listed under 901, so that objects do not appear under a class that does
    // not own the index.
    if (entry.fSlots[0].fOwnerClass != dumped.fClassId) return;

    // These four values together describe the tree to be walked: the kind of index, the class, the
    // key and the database. They are set before the root is fetched and must last until the visit
    // ends. The root is declared after them, so it is let go before they are put back.
    SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoIDIndex::kClassId);
    SavedValue<int32_t> classId(&CurrentClassId, dumped.fClassId);
    SavedValue<uint32_t> keyTag(&CurrentKeyTag, CNeoMetaClass::kIDTag);
    SavedValue<ObjectDatabase*> indexDatabase(&CurrentIndexDatabase, &store);
    ObjectRef<CNeoIndexNode> root(node->GetIndexRoot(position, 0, false));
    // Without a root there is nothing to visit, and fObjects stays empty whatever fObjectCount
    // says.
    if (root.IsNull()) return;
    ObjectWalk walk{&dumped, format, loadObjects && CanLoad(dumped.fClassId)};
    CNeoIndexNode::VisitFrom(root.Get(), nullptr, &CollectObject, &walk);
}

// --- Records of classes not registered.

// The database file read through the store's own stream, for the check that
// finds where everything is; nothing is written through it.
class StoreFile : public kestro::host::File {
public:
    StoreFile(CNeoStream& stream, uint64_t length) : fStream(stream), fLength(length) {}

    // Reads at a current position, seeks and writes all answer that nothing was done, because this
    // file keeps no position and must not change the stream. Data comes through ReadAt alone.
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void*, size_t) override { return 0; }
    bool Seek(uint64_t) override { return false; }
    uint64_t Position() const override { return 0; }
    bool ReadAt(uint64_t position, void* buffer, size_t count) override {
        // The test subtracts so that position + count cannot overflow. With a length of 100,
        // position 90 takes a count of 10 but not of 11, as 11 > 100 - 90. A position past the end
        // is refused first, or the subtraction would wrap. The length comes from a 32-bit value,
        // so the casts below lose nothing once this has passed.
        if (position > fLength || count > fLength - position) return false;
        return ReadStream(fStream, static_cast<uint32_t>(position), buffer, static_cast<uint32_t>(count));
    }
    bool WriteAt(uint64_t, const void*, size_t) override { return false; }
    uint64_t Length() const override { return fLength; }
    bool SetLength(uint64_t) override { return false; }
    bool Flush() override { return true; }
    kestro::host::FileError LastError() const override { return kestro::host::FileError::None; }

    // Reads count bytes at position, leaving the stream's mark where it was.
    static bool ReadStream(CNeoStream& stream, uint32_t position, void* buffer, uint32_t count) {
        // A raw record may have no bytes behind its prefix; its buffer is then an empty vector's,
        // whose pointer may be null.
        if (count == 0) return true;
        const uint32_t mark = stream.GetMark();
        const int32_t failed = CNeoFailure::Try([&] {
            stream.SetMark(position);
            stream.ReadBytes(buffer, count, kNeoNullTag);
        });
        // Outside the Try, so the mark is put back after a failed read too; the store uses this
        // same stream.
        stream.SetMark(mark);
        return failed == 0;
    }

private:
    CNeoStream& fStream;
    uint64_t fLength;
};

// Puts the first byte highest: the bytes 05 01 with a count of 2 give 0x0501. A count above 4
// would push the first bytes out of the result.
uint32_t BigEndian(const uint8_t* bytes, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Where a raw record's bytes stop: at the first thing known to start behind
// its mark. The check finds the header, the nodes, the records and blocks of
// known classes and the free extents; the records of every class come from
// the walk itself, in case the check gave up early.
std::vector<uint32_t> KnownStarts(CNeoObjectStore& store, const DatabaseSummary& summary) {
    std::vector<uint32_t> starts;
    for (const DumpClass& dumped : summary.fClasses) {
        // Objects stored elsewhere add a 0 here, which does no harm: the search asks for starts
        // above a record's mark, and 0 is above none.
        for (const DumpObject& object : dumped.fObjects) starts.push_back(object.fMark);
    }
    for (const DumpExtent& extent : summary.fFreeExtents) starts.push_back(extent.fMark);
    if (CNeoStream* stream = store.GetStream()) {
        StoreFile file(*stream, summary.fFileLength);
        DatabaseCheck check(file);
        // Run for its extents alone; what the check finds wrong is not reported from here.
        check.Run();
        for (const DatabaseCheckExtent& extent : check.Extents()) starts.push_back(extent.fMark);
        for (const DatabaseCheckExtent& extent : check.FreeExtents()) starts.push_back(extent.fMark);
    }
    // The binary search in ReadRawRecords needs this order. A mark given by both the walk and the
    // check stays in twice, which does not change what that search finds.
    std::sort(starts.begin(), starts.end());
    return starts;
}

void ReadRawRecords(CNeoObjectStore& store, DatabaseSummary& summary) {
    // Pointers into the object vectors of the summary. They hold because nothing is added to those
    // vectors while this function runs.
    std::vector<DumpObject*> raw;
    for (DumpClass& dumped : summary.fClasses) {
        if (CanLoad(dumped.fClassId)) continue;
        for (DumpObject& object : dumped.fObjects) {
            if (object.fMark != 0) raw.push_back(&object);
        }
    }
    CNeoStream* stream = store.GetStream();
    // Leaving here spares the whole check that KnownStarts runs when there is no raw record to
    // bound.
    if (raw.empty() || stream == nullptr) return;

    const std::vector<uint32_t> starts = KnownStarts(store, summary);
    const uint32_t fileLength = summary.fFileLength;
    // Two bytes of flags, followed by four of version in layouts that store versions.
    const uint32_t prefix = summary.fVersionsStored ? 6 : 2;
    for (DumpObject* object : raw) {
        const uint32_t mark = object->fMark;
        uint8_t head[6] = {};
        // Bounds come before the read, again by subtraction. In a file of 1000 bytes with a prefix
        // of 6, mark 994 passes and 995 does not, since 6 > 1000 - 995.
        if (mark > fileLength || prefix > fileLength - mark ||
            !StoreFile::ReadStream(*stream, mark, head, prefix)) {
            object->fUnreadable = CNeoFailure::kBadData;
            continue;
        }
        const uint32_t from = mark + prefix;
        // Stops at kMaxBytes or at the file's end, whichever is nearer: with a file length of 1000
        // and from at 900, min(256, 100) gives 100 bytes and to is 1000.
        uint32_t to = std::min(fileLength, from + std::min(DumpRaw::kMaxBytes, fileLength - from));
        // Looks strictly above the mark, because the record's own mark is in the list and would
        // otherwise end the record where it starts.
        const auto next = std::upper_bound(starts.begin(), starts.end(), mark);
        // For mark 500 and a prefix of 6, from is 506: a next start at 540 leaves 34 bytes. A next
        // start inside the prefix, say 504, is raised to 506 and leaves none; without the max, to
        // - from would wrap to a huge size.
        if (next != starts.end()) to = std::min(to, std::max(from, *next));

        DumpRaw dumped;
        dumped.fFlags = static_cast<uint16_t>(BigEndian(head, 2));
        if (summary.fVersionsStored) dumped.fVersion = BigEndian(head + 2, 4);
        dumped.fBytes.resize(to - from);
        if (!StoreFile::ReadStream(*stream, from, dumped.fBytes.data(), to - from)) {
            object->fUnreadable = CNeoFailure::kBadData;
            continue;
        }
        // Set only after both reads went through, so a record has either its raw bytes or a
        // failure.
        object->fRaw = std::move(dumped);
    }
}

// --- JSON.

using Layout = JsonWriter::Layout;

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// A four-character code as its text when every byte is printable, else as hex.
std::string TagText(uint32_t tag) {
    // Takes the highest byte first: 0x41424344 gives "ABCD", while 0x41 starts with a zero byte
    // and gives "0x41". Bytes from 0x80 up fail the test whether char is signed or not, being
    // either below 0x20 or above 0x7E.
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((tag >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E) return Hex(tag);
        text += c;
    }
    return text;
}

void IdList(JsonWriter& json, const std::vector<int32_t>& ids) {
    json.BeginArray();
    for (const int32_t id : ids) json.Number(id);
    json.EndArray();
}

// Two lower-case digits a byte with no separator, so the byte 0x0A is "0a" and the text is twice
// as long as the data.
std::string HexBytes(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
    return out;
}

void FieldJson(JsonWriter& json, const DumpField& field) {
    switch (field.fKind) {
        case DumpField::Kind::kNumber: json.Number(field.fNumber); return;
        // The records' texts are Windows-1252.
        case DumpField::Kind::kText: json.String(kestro::host::Windows1252ToUtf8(field.fText)); return;
        case DumpField::Kind::kNumbers:
        case DumpField::Kind::kIds: IdList(json, field.fNumbers); return;
        case DumpField::Kind::kBytes: json.String(HexBytes(field.fBytes)); return;
    }
    // Reached only by a kind outside the enum. The caller has written the key already, so some
    // value must follow it.
    json.Null();
}

void ObjectJson(JsonWriter& json, const DumpObject& o) {
    json.BeginObject().Key("id").Number(o.fID).Key("offset").Number(o.fMark).Key("length");
    // The key is out by now, so an unknown length is written as null.
    if (o.fLength) {
        json.Number(*o.fLength);
    } else {
        json.Null();
    }
    if (o.fUnreadable != 0) json.Key("unreadable").Number(o.fUnreadable);
    if (!o.fFields.empty()) {
        json.Key("fields").BeginObject();
        for (const DumpField& field : o.fFields) FieldJson(json.Key(field.fName), field);
        json.EndObject();
    }
    if (o.fRaw) {
        // Holds "0x", four digits and the closing zero, seven characters for a 16-bit value.
        char flags[8];
        std::snprintf(flags, sizeof flags, "0x%04X", static_cast<unsigned>(o.fRaw->fFlags));
        // Tells a reader of the JSON that the end of these bytes is where something else starts or
        // the limit was met, not where the record is known to end.
        json.Key("lengthKnown").Bool(false).Key("raw").BeginObject().Key("flags").String(flags);
        if (o.fRaw->fVersion) json.Key("version").Number(*o.fRaw->fVersion);
        json.Key("bytes").String(HexBytes(o.fRaw->fBytes)).EndObject();
    }
    json.EndObject();
}

}  // namespace

DatabaseSummary SummarizeDatabase(CNeoObjectStore& store, bool loadObjects) {
    // Declared first and so dropped last: the whole summary is read with this store as the current
    // database.
    CurrentDatabaseScope scope(&store);
    DatabaseSummary summary;
    summary.fFileLength = store.GetFileLength();
    summary.fDataVersion = store.fDataVersion;
    summary.fFormatVersion = store.fFormatVersion;
    summary.fFreeListRoot = store.fFreeListRootMark;
    summary.fClassIndexRoot = store.fClassIndexRootMark;
    summary.fClassCount = store.fClassCount;
    summary.fNextID = store.fNextID;
    summary.fDatabaseID = store.fDatabaseID;
    const CNeoFormat* format = store.GetReadFormat();
    // Without a read format the descriptor's values keep their zero and false defaults.
    if (format != nullptr) {
        summary.fMarkSize = format->fMarkSize;
        summary.fHeaderLength = format->fHeaderLength;
        summary.fVersionsStored = format->fVersionsStored;
        summary.fSlotsPerClassEntry = format->fSlotsPerClassEntry;
        summary.fIDSize = format->fIDSize;
        summary.fTagSize = format->fTagSize;
        summary.fClassEntriesPerNode = format->fClassEntriesPerNode;
        summary.fPartClassStored = format->fPartClassStored;
        summary.fPartKeyStored = format->fPartKeyStored;
        summary.fPartElementStored = format->fPartElementStored;
    }

    {
        // The free list's root has the list's own class as its id, which the
        // tree walk takes as the index class.
        ObjectRef<CNeoIndexNode> root(store.FreeListRoot());
        if (!root.IsNull()) CNeoIndexNode::VisitFrom(root.Get(), nullptr, &CollectFreeExtent, &summary.fFreeExtents);
    }

    {
        SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoClass::kClassId);
        ObjectRef<CNeoIndexNode> root(store.ClassIndexRoot(false));
        if (!root.IsNull()) CNeoIndexNode::VisitFrom(root.Get(), nullptr, &CollectClass, &summary.fClasses);
    }

    // Runs after the class-index walk has ended, when fClasses no longer grows and references into
    // it hold. The name comes from the registered class, not from the file.
    for (DumpClass& dumped : summary.fClasses) {
        if (const CNeoMetaClass* meta = CNeoMetaClass::FromClassId(dumped.fClassId)) dumped.fName = meta->Name();
        WalkClass(store, dumped, format, loadObjects);
    }

    // Parents are found by turning the subclass lists round: if class 10 lists 11 and 12, both get
    // 10 as a parent. This takes a loop of its own, because every list must be complete and a
    // child may stand before its parent.
    std::map<int32_t, DumpClass*> byId;
    for (DumpClass& dumped : summary.fClasses) byId[dumped.fClassId] = &dumped;
    for (const DumpClass& parent : summary.fClasses) {
        for (const int32_t sub : parent.fSubclasses) {
            const auto child = byId.find(sub);
            // A listed subclass that has no class entry is passed over here but stays in its
            // parent's fSubclasses.
            if (child != byId.end()) child->second->fParents.push_back(parent.fClassId);
        }
    }
    // Has to follow the walks above, since the marks of all classes' objects and the free extents
    // bound the raw records.
    if (loadObjects) ReadRawRecords(store, summary);
    return summary;
}

std::string SummaryJson(const DatabaseSummary& s) {
    JsonWriter json;
    json.BeginObject(Layout::kLines).Key("fileLength").Number(s.fFileLength);
    json.Key("header").BeginObject(Layout::kLines);
    json.Key("dataVersion").Number(s.fDataVersion);
    // Written as a hex string, the form in which RefusedLayout's messages name a layout too; the
    // other header numbers are decimal.
    json.Key("formatVersion").String(Hex(s.fFormatVersion));
    json.Key("freeListRoot").Number(s.fFreeListRoot);
    json.Key("classIndexRoot").Number(s.fClassIndexRoot);
    json.Key("classCount").Number(s.fClassCount);
    json.Key("nextID").Number(s.fNextID);
    json.Key("databaseID").Number(s.fDatabaseID);
    json.Key("markSize").Number(s.fMarkSize);
    json.Key("headerLength").Number(s.fHeaderLength);
    json.Key("versionsStored").Bool(s.fVersionsStored);
    json.Key("slotsPerClassEntry").Number(s.fSlotsPerClassEntry);
    json.Key("idSize").Number(s.fIDSize);
    json.Key("tagSize").Number(s.fTagSize);
    json.Key("classEntriesPerNode").Number(s.fClassEntriesPerNode);
    json.Key("partClassStored").Bool(s.fPartClassStored);
    json.Key("partKeyStored").Bool(s.fPartKeyStored);
    json.Key("partElementStored").Bool(s.fPartElementStored);
    json.EndObject();
    json.Key("freeList").BeginArray(Layout::kLines);
    for (const DumpExtent& extent : s.fFreeExtents) {
        json.BeginObject().Key("offset").Number(extent.fMark).Key("length").Number(extent.fLength).EndObject();
    }
    json.EndArray();
    json.Key("classes").BeginArray(Layout::kLines);
    for (const DumpClass& k : s.fClasses) {
        json.BeginObject(Layout::kLines).Key("id").Number(k.fClassId).Key("name");
        if (k.fName.empty()) {
            json.Null();
        } else {
            json.String(k.fName);
        }
        IdList(json.Key("parents"), k.fParents);
        IdList(json.Key("subclasses"), k.fSubclasses);
        json.Key("objectCount").Number(k.fObjectCount);
        json.Key("temporary").Bool(k.fTemporary);
        json.Key("indexes").BeginArray();
        for (const DumpSlot& slot : k.fSlots) {
            json.BeginObject().Key("indexClass").Number(slot.fIndexClass).Key("ownerClass").Number(slot.fOwnerClass);
            json.Key("keyTag").String(TagText(slot.fKeyTag)).Key("rootOffset").Number(slot.fRootMark).EndObject();
        }
        json.EndArray();
        json.Key("objects").BeginArray(Layout::kLines);
        for (const DumpObject& object : k.fObjects) ObjectJson(json, object);
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    return json.Text();
}

namespace {

constexpr const char* kNoDatabase = "not a database file (open failed)";

// Why the database refused a file's header: the format number it names, read
// from the file's bytes since the database keeps nothing of a refused header.
// Format numbers are small (0x200 ... 0x501); any other number in that place
// says the file is no database at all.
std::string RefusedLayout(const std::string& path) {
    uint8_t header[24] = {};
    // Opens the file again by its path, since the bytes of the snapshot were moved away for the
    // attempt to open them.
    std::ifstream in(path, std::ios::binary);
    // The format number fills bytes 20 to 23, so a file shorter than 24 bytes cannot name one.
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return kNoDatabase;
    // The bytes 00 00 05 01 give 0x501. The bytes are widened to unsigned first, so that a high
    // first byte is not shifted into the sign of an int.
    const uint32_t format = (uint32_t{header[20]} << 24) | (uint32_t{header[21]} << 16) |
                            (uint32_t{header[22]} << 8) | uint32_t{header[23]};
    // A known number is refused for what its header extension says: wider
    // marks or record widths of another layout.
    if (DatabaseCheck::KnownFormat(format))
        return "a database in layout " + Hex(format) + " with another header extension, which kestro does not read";
    if (format == 0 || format > 0xFFFF) return kNoDatabase;
    return "a database in layout " + Hex(format) + ", which kestro does not read";
}

}  // namespace

int32_t SummarizeDatabaseFile(const std::string& path, DatabaseSummary& summary, std::string& message,
                              JournalBeside* journal) {
    DatabaseSnapshot snapshot;
    if (const auto problem = ReadDatabaseSnapshot(path, snapshot)) {
        message = *problem;
        return CNeoFailure::kBadData;
    }
    // Passed on before the bytes are opened, so the caller hears of a journal even when the
    // database is refused.
    if (journal != nullptr) *journal = snapshot.fJournal;
    int16_t openCode = 0;
    // Two results are kept apart: openCode says whether the bytes opened as a database, failed
    // whether the walk went through. The summary is assigned only once SummarizeDatabase returns,
    // so a failure on the way leaves the caller's summary as it was.
    const int32_t failed = WithDatabaseBytes(std::move(snapshot.fBytes), openCode,
                                             [&](CNeoObjectStore& store) { summary = SummarizeDatabase(store, true); });
    if (openCode == static_cast<int16_t>(CNeoFailure::kNoFormat)) {
        message = RefusedLayout(path);
        return CNeoFailure::kNoFormat;
    }
    // Debug builds say where in the reading the file's bytes went wrong.
    if (openCode != 0) {
        message = kNoDatabase + CNeoFailure::DescribePlace(CNeoFailure::LastWhere());
        return openCode;
    }
    // Fills the message only when it is empty, so a caller must pass an empty string to learn the
    // reason.
    if (failed != 0 && message.empty()) {
        message = "the database could not be read: " + DescribeFailure(failed);
    }
    return failed;
}
