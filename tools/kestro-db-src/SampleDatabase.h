#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/String.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/objects/BlobData.h"
#include "objectdb/objects/Persist.h"

// The classes of the sample database: a small hierarchy whose records carry a
// fixed-width name and, for items, a data block.
//
//   SampleFolder (94, parent 1)   title, item count, description (a stored String)
//   SampleItem   (93, parent 1)   number, name, data block
//     SampleNote    (97, parent 93)  + line count; the block holds the text
//     SamplePicture (98, parent 93)  + width, height; the block holds pixels
//       SampleSketch (99, parent 98) + stroke count
//   SampleLabel  (95, parent 1)   colour
//     ten kinds of label (12 ... 21, parent 95), no fields of their own
//
// Names have 32 bytes reserved, but are stored as a length byte and the
// characters only, so the fields behind a name sit as far forward as the name
// is short. The block's mark and length follow the item's own fields.
// A folder's description is a String whose text the database keeps in a block
// of its own.
class SampleItem : public CNeoPersist {
public:
    static constexpr int32_t kClassId = 93;
    static constexpr uint16_t kNameSize = 32;

    SampleItem();
    ~SampleItem() override;
    static CNeoPersist* New();

    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    bool Commit(CNeoStream* stream, bool force, bool compact, bool descend) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    void AddToFile() override;
    void RemoveFromFile() override;
    bool Revert() override;
    bool CanPurge(int32_t amount) override;
    bool Purge(int32_t& amount) override;

    void SetName(const std::string& name);
    std::string Name() const { return fName; }

    int32_t fNumber = 0;
    char fName[kNameSize] = {};
    CNeoBlobData fData;
};

class SampleNote : public SampleItem {
public:
    static constexpr int32_t kClassId = 97;
    static CNeoPersist* New();

    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;

    int32_t fLineCount = 0;
};

class SamplePicture : public SampleItem {
public:
    static constexpr int32_t kClassId = 98;
    static CNeoPersist* New();

    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;

    int16_t fWidth = 0;
    int16_t fHeight = 0;
};

class SampleSketch : public SamplePicture {
public:
    static constexpr int32_t kClassId = 99;
    static CNeoPersist* New();

    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;

    int32_t fStrokes = 0;
};

class SampleFolder : public CNeoPersist {
public:
    static constexpr int32_t kClassId = 94;

    static CNeoPersist* New();

    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    bool Commit(CNeoStream* stream, bool force, bool compact, bool descend) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    void AddToFile() override;
    void RemoveFromFile() override;

    char fTitle[SampleItem::kNameSize] = {};
    int32_t fItemCount = 0;
    String fDescription;
};

// A label; its kinds are classes of their own without fields of their own,
// more of them than one subclass-list node holds. The kinds take ids that
// neither the database nor the game's classes use, so that a tool can
// register the sample and the game side by side.
class SampleLabel : public CNeoPersist {
public:
    static constexpr int32_t kClassId = 95;
    static constexpr int32_t kFirstKind = 12;
    static constexpr int kKinds = 10;

    explicit SampleLabel(int32_t classId = kClassId) : fClassId(classId) {}
    static CNeoPersist* New();

    int32_t ClassId() const override { return fClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;

    int32_t fColour = 0;

private:
    int32_t fClassId;
};

// What the sample holds.
struct SampleCounts {
    static constexpr int kFolders = 4;
    static constexpr int kItems = 40;  // more than one ID-index leaf holds
    static constexpr int kNotes = 12;
    static constexpr int kPictures = 6;
    static constexpr int kSketches = 3;
    static constexpr int kBlobs = 3;
    static constexpr int kLabelsOfEachKind = 1;
    // One of each object that keeps a part: a persistent list of every item
    // (inner nodes in its tree), a part manager listing the folders, and a
    // query of all items, run.
    static constexpr int kLists = 1;
    static constexpr int kPartManagers = 1;
    static constexpr int kQueries = 1;
};

// Registers the sample classes (and the database's own). Safe to call again.
void RegisterSampleClasses();

// Writes the sample database to the host file at path, replacing it. Answers
// 0, or the failure code (with message set, in words that do not repeat the
// path) when it could not be written; a folder or other non-file in its place
// is left alone.
int32_t WriteSampleDatabase(const std::string& path, std::string& message);

// The checker's record layouts: the sample classes' by their fields, every
// other class's from the registry.
std::optional<DatabaseCheck::RecordLayout> SampleRecordLayout(int32_t classId, const DatabaseCheckHeader& header);
