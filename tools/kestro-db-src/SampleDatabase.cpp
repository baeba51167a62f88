/*
 * Defines a small set of stored classes and writes a database filled with objects of them, the
 * same content on each run. Each class reads and writes its base's fields first and then its own,
 * and its stored length adds up the same fields. Writing a sample registers the classes, clears
 * the target path, creates the store, adds the plain objects, then the owners that refer to them,
 * and commits. The record layouts at the end describe the same fields to the checker, so a changed
 * field has to be changed there as well.
 */
#include "tools/kestro-db-src/SampleDatabase.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/ObjectRef.h"
#include "host/PathProblems.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/classes/Query.h"
#include "objectdb/file/Stream.h"
#include "objectdb/indexes/IDList.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/lists/PartManager.h"
#include "objectdb/lists/PersistentList.h"
#include "objectdb/store/ObjectStore.h"
#include "tools/kestro-db-src/DatabaseTool.h"

namespace {

constexpr uint32_t kBlockTag = NeoCode("blob");
constexpr uint32_t kTextTag = NeoCode("text");

// Clears the whole field and copies at most 31 characters, so the text always ends in a zero and
// no old bytes stay behind it. A name of 40 characters keeps its first 31.
void CopyName(char (&field)[SampleItem::kNameSize], const std::string& name) {
    std::memset(field, 0, sizeof field);
    std::strncpy(field, name.c_str(), sizeof field - 1);
}

}  // namespace

SampleItem::SampleItem() : fData(this, false) {}
SampleItem::~SampleItem() = default;
CNeoPersist* SampleItem::New() { return new SampleItem(); }

// Counts 4 bytes for the number and the full 32 for the name, however short the name is, then the
// block's mark and length. The block's bytes are stored apart and are not counted.
int32_t SampleItem::StoredLength(const CNeoFormat* format) {
    return CNeoPersist::StoredLength(format) + 4 + kNameSize + CNeoBlobData::StoredLength(format);
}

// The block goes first because the record holds the block's mark, which has to be settled before
// the record is written. Both answers are taken before they are joined: calling the second inside
// the || would skip the record whenever the block had moved.
bool SampleItem::Commit(CNeoStream* stream, bool force, bool compact, bool descend) {
    const bool blockMoved = fData.Commit(force, compact);
    const bool recordMoved = CNeoPersist::Commit(stream, force, compact, descend);
    return blockMoved || recordMoved;
}

// The order has to match Write exactly, since the fields that follow a name have no fixed place in
// the stream.
void SampleItem::Read(CNeoStream* stream, uint32_t tag) {
    CNeoPersist::Read(stream, tag);
    fNumber = stream->ReadLong(kNeoNullTag);
    stream->ReadString(fName, kNameSize, kNeoNullTag);
    fData.Read(stream, kBlockTag);
}

void SampleItem::Write(CNeoStream* stream, uint32_t tag) {
    CNeoPersist::Write(stream, tag);
    stream->WriteLong(fNumber, kNeoNullTag);
    stream->WriteString(fName, kNameSize, kNeoNullTag);
    fData.Write(stream, kBlockTag);
}

// The item joins the file first and its block second; RemoveFromFile goes the other way round.
void SampleItem::AddToFile() {
    CNeoPersist::AddToFile();
    fData.AddToFile();
}

void SampleItem::RemoveFromFile() {
    // Keep the bytes so that the item can be stored again.
    if (fData.Mark() != 0 && fData.Bytes() == nullptr) fData.Load();
    // Frees the stored block while the item still belongs to its file.
    fData.FreeStored();
    CNeoPersist::RemoveFromFile();
}

// Both the block and the record are reverted, but the answer is the record's alone.
bool SampleItem::Revert() {
    fData.Revert();
    return CNeoPersist::Revert();
}

bool SampleItem::CanPurge(int32_t amount) {
    // The block is asked about a copy, so the base sees the amount the caller passed, whatever the
    // block's call does to its argument.
    int32_t wanted = amount;
    if (!fData.CanPurge(wanted)) return false;
    return CNeoPersist::CanPurge(amount);
}

bool SampleItem::Purge(int32_t& amount) {
    // A block that can't be purged keeps the whole item in memory, and amount is not handed on to
    // the base.
    if (!fData.CanPurge(amount)) return false;
    return CNeoPersist::Purge(amount);
}

void SampleItem::SetName(const std::string& name) { CopyName(fName, name); }

CNeoPersist* SampleNote::New() { return new SampleNote(); }

int32_t SampleNote::StoredLength(const CNeoFormat* format) { return SampleItem::StoredLength(format) + 4; }

void SampleNote::Read(CNeoStream* stream, uint32_t tag) {
    SampleItem::Read(stream, tag);
    fLineCount = stream->ReadLong(kNeoNullTag);
}

void SampleNote::Write(CNeoStream* stream, uint32_t tag) {
    SampleItem::Write(stream, tag);
    stream->WriteLong(fLineCount, kNeoNullTag);
}

CNeoPersist* SamplePicture::New() { return new SamplePicture(); }

// The 4 bytes are two shorts, width and height.
int32_t SamplePicture::StoredLength(const CNeoFormat* format) { return SampleItem::StoredLength(format) + 4; }

void SamplePicture::Read(CNeoStream* stream, uint32_t tag) {
    SampleItem::Read(stream, tag);
    fWidth = stream->ReadShort(kNeoNullTag);
    fHeight = stream->ReadShort(kNeoNullTag);
}

void SamplePicture::Write(CNeoStream* stream, uint32_t tag) {
    SampleItem::Write(stream, tag);
    stream->WriteShort(fWidth, kNeoNullTag);
    stream->WriteShort(fHeight, kNeoNullTag);
}

CNeoPersist* SampleSketch::New() { return new SampleSketch(); }

// Builds on the picture's length, so a sketch is 8 bytes longer than a plain item: 4 for width and
// height, 4 for the strokes.
int32_t SampleSketch::StoredLength(const CNeoFormat* format) { return SamplePicture::StoredLength(format) + 4; }

void SampleSketch::Read(CNeoStream* stream, uint32_t tag) {
    SamplePicture::Read(stream, tag);
    fStrokes = stream->ReadLong(kNeoNullTag);
}

void SampleSketch::Write(CNeoStream* stream, uint32_t tag) {
    SamplePicture::Write(stream, tag);
    stream->WriteLong(fStrokes, kNeoNullTag);
}

CNeoPersist* SampleFolder::New() { return new SampleFolder(); }

// The description counts only with what the record keeps of it, which depends on the format; its
// text lies in a block of its own.
int32_t SampleFolder::StoredLength(const CNeoFormat* format) {
    return CNeoPersist::StoredLength(format) + SampleItem::kNameSize + 4 +
           static_cast<int32_t>(fDescription.StoredSize(format));
}

// As with an item's block, the text is committed before the record that refers to it, and both
// calls are made whatever the first one answers.
bool SampleFolder::Commit(CNeoStream* stream, bool force, bool compact, bool descend) {
    const bool textMoved = fDescription.Commit(stream, force, compact);
    const bool recordMoved = CNeoPersist::Commit(stream, force, compact, descend);
    return textMoved || recordMoved;
}

void SampleFolder::Read(CNeoStream* stream, uint32_t tag) {
    CNeoPersist::Read(stream, tag);
    stream->ReadString(fTitle, SampleItem::kNameSize, kNeoNullTag);
    fItemCount = stream->ReadLong(kNeoNullTag);
    // A description that is read gets its folder here; one in a new folder gets it from Attach in
    // AddToFile.
    fDescription.ReadFrom(stream, kTextTag, this);
}

void SampleFolder::Write(CNeoStream* stream, uint32_t tag) {
    CNeoPersist::Write(stream, tag);
    stream->WriteString(fTitle, SampleItem::kNameSize, kNeoNullTag);
    stream->WriteLong(fItemCount, kNeoNullTag);
    fDescription.WriteTo(stream, kTextTag);
}

void SampleFolder::AddToFile() {
    CNeoPersist::AddToFile();
    fDescription.Attach(this);
}

void SampleFolder::RemoveFromFile() {
    // The text's block is freed before the folder's record leaves the file.
    fDescription.FreeStored();
    CNeoPersist::RemoveFromFile();
}

CNeoPersist* SampleLabel::New() { return new SampleLabel(); }

int32_t SampleLabel::StoredLength(const CNeoFormat* format) { return CNeoPersist::StoredLength(format) + 4; }

// The kind is not among the fields read here. It comes from the factory that made the object,
// which is why each kind needs a factory of its own.
void SampleLabel::Read(CNeoStream* stream, uint32_t tag) {
    CNeoPersist::Read(stream, tag);
    fColour = stream->ReadLong(kNeoNullTag);
}

void SampleLabel::Write(CNeoStream* stream, uint32_t tag) {
    CNeoPersist::Write(stream, tag);
    stream->WriteLong(fColour, kNeoNullTag);
}

namespace {

// A factory for each kind of label: the registry calls factories without
// arguments.
template <int32_t kind>
CNeoPersist* NewLabelOfKind() {
    // The kind is fixed at compile time: kind 3 makes labels of class 15.
    return new SampleLabel(SampleLabel::kFirstKind + kind);
}

// Expands the sequence 0 to 9 into one factory each, in order, so the index into the array is the
// kind. RegisterSampleClasses relies on that when it pairs ids with factories.
template <int32_t... kinds>
constexpr std::array<CNeoFactory, sizeof...(kinds)> LabelFactories(std::integer_sequence<int32_t, kinds...>) {
    return {&NewLabelOfKind<kinds>...};
}

constexpr auto kLabelFactories = LabelFactories(std::make_integer_sequence<int32_t, SampleLabel::kKinds>());

}  // namespace

// Enters the database's own classes first, then the table, then the ten label kinds. The rows
// stand so that a parent is entered before its subclasses: 93 before 98, 98 before 99, and 95
// before the kinds 12 to 21.
void RegisterSampleClasses() {
    RegisterDatabaseClasses();
    struct Registration {
        int32_t id;
        int32_t parent;
        const char* name;
        CNeoFactory factory;
    };
    static const Registration kClasses[] = {
        {SampleItem::kClassId, 1, "SampleItem", &SampleItem::New},
        {SampleFolder::kClassId, 1, "SampleFolder", &SampleFolder::New},
        {SampleNote::kClassId, SampleItem::kClassId, "SampleNote", &SampleNote::New},
        {SamplePicture::kClassId, SampleItem::kClassId, "SamplePicture", &SamplePicture::New},
        {SampleSketch::kClassId, SamplePicture::kClassId, "SampleSketch", &SampleSketch::New},
        {SampleLabel::kClassId, 1, "SampleLabel", &SampleLabel::New},
    };
    auto enter = [](int32_t id, int32_t parent, const char* name, CNeoFactory factory) {
        CNeoMetaClass* meta = CNeoMetaClass::FromClassId(id);
        // An id that already has this very factory is left as it is, which makes a second call
        // harmless. An id held by another factory is entered anew.
        if (meta != nullptr && meta->fFactory == factory) return;
        // Constructing the entry is what registers it, so the pointer is not kept here.
        new CNeoMetaClass(id, parent, name, factory, nullptr, kNeoNullTag);
    };
    for (const Registration& c : kClasses) enter(c.id, c.parent, c.name, c.factory);
    for (int kind = 0; kind < SampleLabel::kKinds; ++kind) {
        const int32_t id = SampleLabel::kFirstKind + kind;
        enter(id, SampleLabel::kClassId, ("SampleLabel" + std::to_string(id)).c_str(), kLabelFactories[kind]);
    }
}

namespace {

// Deterministic filler bytes, so that two samples differ only in their
// database ID.
std::vector<uint8_t> Pixels(int n, uint32_t length) {
    std::vector<uint8_t> bytes(length);
    // Mixing n into the start value gives each object its own run of bytes, repeatable from one
    // run to the next.
    uint32_t state = 2166136261u ^ static_cast<uint32_t>(n);
    for (uint8_t& b : bytes) {
        // The unsigned arithmetic wraps at 32 bits, which this kind of generator counts on.
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after a short
        // cycle.
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// Makes n % 5 + 1 lines, each ended by a newline: note 7 gets three.
std::string NoteText(int n) {
    std::string text;
    for (int line = 0; line <= n % 5; ++line) {
        text += "Note " + std::to_string(n) + ", line " + std::to_string(line + 1) + ": the quick brown fox.\n";
    }
    return text;
}

// Adds object to store and lets go of the caller's reference; the object is
// kept in kept when one is given.
void AddAndRelease(CNeoObjectStore& store, CNeoPersist* created,
                   std::vector<ObjectRef<CNeoPersist>>* kept = nullptr) {
    // Takes over the reference the object was created with instead of adding one, so leaving this
    // function gives it up. The copy pushed into kept holds a reference of its own.
    ObjectRef<CNeoPersist> object(created, kAdoptRef);
    store.AddObject(object.Get(), 0, 0);
    if (kept != nullptr) kept->push_back(object);
}

// The objects that keep parts: a list of the items, a part manager of the
// folders, and a query of every item, run.
void AddPartOwners(CNeoObjectStore& store, const std::vector<ObjectRef<CNeoPersist>>& items,
                   const std::vector<ObjectRef<CNeoPersist>>& folders) {
    // Filling the list and running the query name no store, so this one is made the current
    // database until the function ends.
    CurrentDatabaseScope scope(&store);
    ObjectRef<PersistentList> list(new PersistentList(), kAdoptRef);
    store.AddObject(list.Get(), 0, 0);
    for (const ObjectRef<CNeoPersist>& item : items) list->Items().Add(*item.Get());

    ObjectRef<CNeoPartMgr> manager(new CNeoPartMgr(), kAdoptRef);
    store.AddObject(manager.Get(), 0, 0);
    for (const ObjectRef<CNeoPersist>& folder : folders) manager->fPart.AddObject(folder.Get());

    ObjectRef<CNeoQuery> query(new CNeoQuery(SampleItem::kClassId, true, nullptr, true), kAdoptRef);
    query->AddPart(CNeoIDList::kClassId, DatabaseSelect::kIDKind);
    store.AddObject(query.Get(), 1, 0);
    // Comes last, once the query has its ID list part and is in the store, and after the items
    // have been added.
    query->Run();
}

void AddSampleObjects(CNeoObjectStore& store) {
    std::vector<ObjectRef<CNeoPersist>> items;
    std::vector<ObjectRef<CNeoPersist>> folders;
    int32_t itemTotal = 0;
    for (int i = 0; i < SampleCounts::kItems; ++i) {
        auto* item = new SampleItem();
        // Items number 0, 7, 14 up to 273, while notes start at 1000, pictures at 2000 and
        // sketches at 3000, so the ranges do not overlap.
        item->fNumber = i * 7;
        item->SetName("Item " + std::to_string(i + 1));
        // Every third item carries a small block; the others have none.
        if (i % 3 == 0) {
            // Block sizes grow with the index: item 0 gets 16 bytes and item 39, the last with a
            // block, gets 55.
            const std::vector<uint8_t> bytes = Pixels(i, static_cast<uint32_t>(16 + i));
            item->fData.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        AddAndRelease(store, item, &items);
        ++itemTotal;
    }
    for (int i = 0; i < SampleCounts::kNotes; ++i) {
        auto* note = new SampleNote();
        note->fNumber = 1000 + i;
        note->SetName("Note " + std::to_string(i + 1));
        const std::string text = NoteText(i);
        // Has to agree with the number of lines NoteText makes for the same index.
        note->fLineCount = i % 5 + 1;
        // The block holds the characters alone, without a closing zero; its length tells where the
        // text ends.
        note->fData.SetBytes(text.data(), static_cast<uint32_t>(text.size()));
        AddAndRelease(store, note, &items);
        ++itemTotal;
    }
    for (int i = 0; i < SampleCounts::kPictures; ++i) {
        auto* picture = new SamplePicture();
        picture->fNumber = 2000 + i;
        picture->SetName("Picture " + std::to_string(i + 1));
        picture->fWidth = static_cast<int16_t>(8 + i);
        picture->fHeight = static_cast<int16_t>(6 + i);
        // Three bytes for each pixel: the first picture is 8 by 6 and takes 144 bytes, the sixth
        // is 13 by 11 and takes 429. Starting at 100 here, 200 for sketches and 300 for blobs
        // keeps their filler apart from that of the items.
        const std::vector<uint8_t> bytes =
            Pixels(100 + i, static_cast<uint32_t>(picture->fWidth * picture->fHeight * 3));
        picture->fData.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        AddAndRelease(store, picture, &items);
        ++itemTotal;
    }
    for (int i = 0; i < SampleCounts::kSketches; ++i) {
        auto* sketch = new SampleSketch();
        sketch->fNumber = 3000 + i;
        sketch->SetName("Sketch " + std::to_string(i + 1));
        sketch->fWidth = 4;
        sketch->fHeight = 4;
        sketch->fStrokes = 10 * (i + 1);
        // 48 is the sketch's 4 by 4 pixels at three bytes each.
        const std::vector<uint8_t> bytes = Pixels(200 + i, 48);
        sketch->fData.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        AddAndRelease(store, sketch, &items);
        ++itemTotal;
    }
    for (int i = 0; i < SampleCounts::kFolders; ++i) {
        auto* folder = new SampleFolder();
        CopyName(folder->fTitle, "Folder " + std::to_string(i + 1));
        // A nominal figure in whole numbers: 40 items, 12 notes, 6 pictures and 3 sketches make
        // 61, and a quarter of that is stored as 15. No item is tied to a folder.
        folder->fItemCount = itemTotal / SampleCounts::kFolders;
        folder->fDescription = ("Folder " + std::to_string(i + 1) + " holds a quarter of the items.").c_str();
        AddAndRelease(store, folder, &folders);
    }
    for (int i = 0; i < SampleCounts::kBlobs; ++i) {
        auto* blob = static_cast<CNeoBlob*>(CNeoBlob::New());
        // The three blobs take 100, 250 and 400 bytes.
        const std::vector<uint8_t> bytes = Pixels(300 + i, static_cast<uint32_t>(100 + 150 * i));
        blob->fData.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        AddAndRelease(store, blob);
    }
    for (int kind = 0; kind < SampleLabel::kKinds; ++kind) {
        for (int i = 0; i < SampleCounts::kLabelsOfEachKind; ++i) {
            auto* label = new SampleLabel(SampleLabel::kFirstKind + kind);
            // Repeats the kind in each colour byte, so kind 2 gives 0x202020; i would tell labels
            // of one kind apart.
            label->fColour = 0x101010 * kind + i;
            AddAndRelease(store, label);
        }
    }
    // Has to follow the loops above, because the list and the part manager take objects that are
    // already in the store.
    AddPartOwners(store, items, folders);
}

}  // namespace

int32_t WriteSampleDatabase(const std::string& path, std::string& message) {
    RegisterSampleClasses();
    // Asked before anything is removed, so a path that can't be written as a file is refused with
    // its contents untouched.
    if (const auto problem = kestro::host::OutputFileProblem(path)) {
        message = *problem;
        return CNeoFailure::kBadData;
    }
    std::error_code ignored;
    // It is fine when no file is there yet, so the outcome is not looked at.
    std::filesystem::remove(path, ignored);
    int16_t openCode = 0;
    const int32_t failed = WithHostDatabase(path, true, openCode, message, [](CNeoObjectStore& store) {
        // The game's databases hand out IDs from 256 on.
        if (store.fNextID < 256) store.NewIDs(256 - store.fNextID);
        AddSampleObjects(store);
        // The sample has to be committed here, since WithHostDatabase closes the store without a
        // commit.
        store.Commit(false);
    });
    // A refused open leaves failed at 0, so it has to be checked on its own and its code answered
    // instead.
    if (openCode != 0) {
        message = "the new file could not be opened: " + DescribeFailure(openCode);
        return openCode;
    }
    // A message that is already set, as for a folder that can't be reached, says more and is kept.
    if (failed != 0 && message.empty()) {
        message = "writing the sample failed: " + DescribeFailure(failed);
    }
    return failed;
}

// Works out each record's length and the places of its name and block from the header's format.
// With no versions stored and 4-byte marks, prefix is 2 and block 8: an item takes 2 + 4 + 32 + 8
// = 46 bytes, a note or picture 50, a sketch 54. With versions and 8-byte marks, prefix is 6 and
// block 12, and an item takes 54. Names count at their full 32 bytes, as in StoredLength.
std::optional<DatabaseCheck::RecordLayout> SampleRecordLayout(int32_t classId, const DatabaseCheckHeader& header) {
    const uint32_t prefix = header.fVersionsStored ? 6u : 2u;
    // The block's mark takes 8 or 4 bytes, and its length another 4.
    const uint32_t block = (header.fMarkSize > 4 ? 8u : 4u) + 4u;
    DatabaseCheck::RecordLayout layout;
    if (classId == SampleFolder::kClassId) {
        // Title, item count, then the description's block.
        layout.fTextFields.push_back({prefix, SampleItem::kNameSize});
        layout.fBlockFields.push_back(prefix + SampleItem::kNameSize + 4);
        layout.fLength = prefix + SampleItem::kNameSize + 4 + block;
        return layout;
    }
    // Number, name, block, then the subclass's own fields.
    const uint32_t item = prefix + 4 + SampleItem::kNameSize + block;
    switch (classId) {
        case SampleItem::kClassId: layout.fLength = item; break;
        case SampleNote::kClassId:
        case SamplePicture::kClassId: layout.fLength = item + 4; break;
        case SampleSketch::kClassId: layout.fLength = item + 8; break;
        // Labels of every kind and the database's own classes have no layout here and are answered
        // from the registry.
        default: return DatabaseCheck::RegistryLayout(classId, header);
    }
    // Holds for all four item classes, because a subclass's fields come after the block: with a
    // prefix of 2 the name is at 6 and the block at 38.
    layout.fTextFields.push_back({prefix + 4, SampleItem::kNameSize});
    layout.fBlockFields.push_back(prefix + 4 + SampleItem::kNameSize);
    return layout;
}
