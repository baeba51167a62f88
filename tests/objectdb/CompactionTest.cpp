// Many commits into one file across reopenings, every tenth of them
// compacting: after each commit the file must hold together, and after each
// reopening every record must read back as it was written.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/file/Stream.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/objects/BlobData.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/FileCheckSupport.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/objectdb/StreamTestSupport.h"

namespace KESTRO_UNITY_ID {

constexpr uint32_t kReadWrite = 0xC0000000;  // GENERIC_READ | GENERIC_WRITE
constexpr const char* kPath = "C:\\compact.db";

// Three record classes whose records differ in length: a value and a filler
// of kFiller[class] bytes that follows from the object's ID and value, so that
// a record overwritten by another one reads back wrong.
constexpr int32_t kFirstClass = 60;
// Add also uses this count as the drawn kind that means a blob. Another class needs a kFiller
// entry and its own registration in SetUp.
constexpr int32_t kClassCount = 3;
constexpr uint32_t kFiller[kClassCount] = {4, 44, 164};

// Unsigned arithmetic lets any ID and value, negative ones included, wrap without overflow; the
// cast keeps the low 8 bits. ID 2 with value 3 starts at 62 + 21 = 83, then 84, 85 and so on. The
// longest filler, 164 bytes, ends before the sequence would repeat at 256.
uint8_t FillerByte(int32_t id, int32_t value, uint32_t i) {
    return static_cast<uint8_t>(static_cast<uint32_t>(id) * 31u + static_cast<uint32_t>(value) * 7u + i);
}

// StoredLength, Read, Write and the Layout function below describe the same bytes: what the base
// class stores, 4 for the value, then the filler. A change to one has to be made in all four.
class Record : public CNeoPersist {
public:
    explicit Record(int32_t classId) : fClass(classId) {}

    int32_t ClassId() const override { return fClass; }
    uint32_t Filler() const { return kFiller[fClass - kFirstClass]; }
    int32_t StoredLength(const CNeoFormat* format) override {
        return CNeoPersist::StoredLength(format) + 4 + static_cast<int32_t>(Filler());
    }
    // The value has to be read before the filler, because the expected bytes are computed from it
    // and from fID. A mismatch does not fail the read; it clears fFillerIntact, which
    // ExpectContents asserts on.
    void Read(CNeoStream* stream, uint32_t tag) override {
        CNeoPersist::Read(stream, tag);
        fValue = stream->ReadLong(kNeoNullTag);
        fFillerIntact = true;
        for (uint32_t i = 0; i < Filler(); ++i) {
            uint8_t byte = 0;
            stream->ReadBytes(&byte, 1, kNeoNullTag);
            if (byte != FillerByte(fID, fValue, i)) fFillerIntact = false;
        }
    }
    void Write(CNeoStream* stream, uint32_t tag) override {
        CNeoPersist::Write(stream, tag);
        stream->WriteLong(fValue, kNeoNullTag);
        for (uint32_t i = 0; i < Filler(); ++i) {
            const uint8_t byte = FillerByte(fID, fValue, i);
            stream->WriteBytes(&byte, 1, kNeoNullTag);
        }
    }

    int32_t fClass;
    int32_t fValue = 0;
    bool fFillerIntact = true;
};

// The factory handed to CNeoMetaClass takes no arguments, so the class ID is fixed at compile
// time, with one instantiation per class.
template <int32_t kClass>
CNeoPersist* MakeRecord() {
    return new Record(kClass);
}

// Tells the file check how long a Record is on disk. For class 61 that is 6 + 4 + 44 = 54 bytes
// with versions stored and 50 without. Other classes, blobs among them, get the registry's layout.
std::optional<DatabaseCheck::RecordLayout> Layout(int32_t classId, const DatabaseCheckHeader& header) {
    if (classId >= kFirstClass && classId < kFirstClass + kClassCount) {
        const uint32_t prefix = header.fVersionsStored ? 6u : 2u;
        return DatabaseCheck::RecordLayout{prefix + 4 + kFiller[classId - kFirstClass], {}, {}, {}};
    }
    return DatabaseCheck::RegistryLayout(classId, header);
}

// The bytes of a blob: its length and a seed decide them.
std::vector<uint8_t> BlobBytes(uint32_t length, uint32_t seed) {
    std::vector<uint8_t> bytes(length);
    // 17 * 256 is a multiple of 256, so without the last term the pattern would repeat every 256
    // bytes and a piece displaced by that much would go unnoticed. With seed 0, byte 0 is 0 but
    // byte 256 is 1.
    for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed * 131u + i * 17u + (i >> 8));
    return bytes;
}

// What an object should read back as: a record's value, or a blob's bytes.
struct Expected {
    // The class decides which of the other fields count: fValue for a record, fLength and fSeed
    // for a blob. Add fills them by position, so their order matters.
    int32_t fClass = 0;
    int32_t fValue = 0;
    uint32_t fLength = 0;
    uint32_t fSeed = 0;
};

class CompactionTest : public testing::Test {
protected:
    void SetUp() override {
        new CNeoMetaClass(kFirstClass, 1, "Record", &MakeRecord<kFirstClass>, nullptr, kNeoNullTag);
        new CNeoMetaClass(kFirstClass + 1, 1, "Record", &MakeRecord<kFirstClass + 1>, nullptr, kNeoNullTag);
        new CNeoMetaClass(kFirstClass + 2, 1, "Record", &MakeRecord<kFirstClass + 2>, nullptr, kNeoNullTag);
        RegisterBlobClass();
    }
    // A failed assertion can end the test with the store still open. Try keeps a failure during
    // closing from escaping, and the store is null if Create never ran.
    void TearDown() override {
        if (fStore != nullptr) CNeoFailure::Try([&] { fStore->Close(false); });
    }

    void Create() {
        fStore.reset(CNeoObjectStore::NewDatabase());
        fStore->SetFileName(kPath);
        ASSERT_EQ(fStore->Create(), 0);
        ASSERT_EQ(fStore->Open(kReadWrite, true), 0);
    }
    // A fresh store object makes later lookups come from the file, not from objects the old store
    // held. The test calls this only after a commit, when fExpected matches what the file should
    // hold.
    void Reopen() {
        fStore->Close(false);
        fStore.reset(CNeoObjectStore::NewDatabase());
        fStore->SetFileName(kPath);
        ASSERT_EQ(fStore->Open(kReadWrite, false), 0);
    }

    // The sequence of draws is the script: one draw more or less anywhere changes everything after
    // it.
    uint32_t Draw() { return static_cast<uint32_t>(fRandom()); }

    void Add() {
        const int kind = static_cast<int>(Draw() % (kClassCount + 1));
        Expected expected;
        if (kind == kClassCount) {
            // Lengths run from 1 to 700, so no blob is empty. Braces evaluate left to right, which
            // fixes the length's draw before the seed's.
            expected = {CNeoBlob::kClassId, 0, 1 + Draw() % 700, Draw()};
            auto* blob = static_cast<CNeoBlob*>(CNeoBlob::New());
            const std::vector<uint8_t> bytes = BlobBytes(expected.fLength, expected.fSeed);
            blob->fData.SetBytes(bytes.data(), expected.fLength);
            Keep(blob, expected);
        } else {
            expected = {kFirstClass + kind, static_cast<int32_t>(Draw()), 0, 0};
            auto* record = new Record(expected.fClass);
            record->fValue = expected.fValue;
            Keep(record, expected);
        }
    }
    void Keep(CNeoPersist* created, const Expected& expected) {
        ObjectRef<CNeoPersist> object(created, kAdoptRef);
        fStore->AddObject(object.Get(), 0, 0);
        // The ID is read only after AddObject, since nothing here assigns one before.
        fExpected[object->fID] = expected;
    }

    // A random object of the file: its ID, or 0 when there is none.
    int32_t AnyObject() {
        // Returning early also avoids a remainder by zero below.
        if (fExpected.empty()) return 0;
        auto at = fExpected.begin();
        std::advance(at, static_cast<long>(Draw() % fExpected.size()));
        return at->first;
    }
    ObjectRef<CNeoPersist> Find(int32_t id) {
        // The class needed for the lookup comes from fExpected, and at() throws for an unknown ID,
        // so Remove must call Find before it erases the entry.
        return ObjectRef<CNeoPersist>(FindObjectById(fExpected.at(id).fClass, id, fStore.get()), kAdoptRef);
    }

    // A record gets a new value; a blob new bytes, mostly of another length,
    // so that its block moves.
    void Change() {
        const int32_t id = AnyObject();
        if (id == 0) return;
        Expected& expected = fExpected[id];
        ObjectRef<CNeoPersist> object = Find(id);
        ASSERT_FALSE(object.IsNull()) << "object " << id;
        if (expected.fClass == CNeoBlob::kClassId) {
            expected.fLength = 1 + Draw() % 700;
            expected.fSeed = Draw();
            const std::vector<uint8_t> bytes = BlobBytes(expected.fLength, expected.fSeed);
            static_cast<CNeoBlob*>(object.Get())->fData.SetBytes(bytes.data(), expected.fLength);
        } else {
            expected.fValue = static_cast<int32_t>(Draw());
            static_cast<Record*>(object.Get())->fValue = expected.fValue;
            // Assigning a plain field runs no store code, so this event is what reports the
            // change. The filler needs no update, as Write derives it from the new value.
            object->ApplyStateEvent(CNeoPersist::kEventModified);
        }
    }

    void Remove() {
        const int32_t id = AnyObject();
        if (id == 0) return;
        ObjectRef<CNeoPersist> object = Find(id);
        ASSERT_FALSE(object.IsNull()) << "object " << id;
        fStore->RemoveObject(object.Get(), 0);
        fExpected.erase(id);
    }

    // Checks the raw bytes in the memory file without going through the store, so it can run while
    // the store is open.
    void ExpectFileHolds(const std::string& when) {
        const CheckResult result = CheckFileBytes(fFiles.Find(kPath)->fBytes, &Layout);
        ASSERT_TRUE(result.fViolations.empty()) << when << ":\n" << result.Text();
        ASSERT_EQ(result.fUnaccounted, 0u) << when;
    }

    // Every object reads back from the file as it was written, and no other
    // object is found.
    void ExpectContents(const std::string& when) {
        for (const auto& [id, expected] : fExpected) {
            ObjectRef<CNeoPersist> object = Find(id);
            ASSERT_FALSE(object.IsNull()) << when << ": object " << id;
            if (expected.fClass == CNeoBlob::kClassId) {
                CNeoBlobData& data = static_cast<CNeoBlob*>(object.Get())->fData;
                // The length is compared first because the copy below reads fLength bytes from the
                // loaded pointer.
                ASSERT_EQ(data.Length(), expected.fLength) << when << ": blob " << id;
                const auto* bytes = static_cast<const uint8_t*>(data.Load());
                ASSERT_NE(bytes, nullptr) << when << ": blob " << id;
                ASSERT_EQ(std::vector<uint8_t>(bytes, bytes + expected.fLength),
                          BlobBytes(expected.fLength, expected.fSeed))
                    << when << ": blob " << id;
            } else {
                const auto* record = static_cast<Record*>(object.Get());
                ASSERT_EQ(record->fValue, expected.fValue) << when << ": record " << id;
                // The filler was checked against the value that was read, so this catches a partly
                // overwritten record, while the line above catches an intact but outdated one.
                ASSERT_TRUE(record->fFillerIntact) << when << ": record " << id;
            }
        }
        // Every expected object was found above under its own ID, so equal totals rule out extras,
        // such as a removed object that is still stored.
        int32_t stored = 0;
        for (int32_t c = kFirstClass; c < kFirstClass + kClassCount; ++c) stored += fStore->CountObjects(c, 0);
        stored += fStore->CountObjects(CNeoBlob::kClassId, 0);
        ASSERT_EQ(stored, static_cast<int32_t>(fExpected.size())) << when;
    }

    // Members are destroyed in reverse order: the store goes before the file scope, and the scope
    // before the file system it points to.
    RegistrySnapshot fRegistry;
    NeoApp fApp;
    MemoryFileSystem fFiles;
    DatabaseFilesScope fFilesScope{&fFiles};
    std::unique_ptr<CNeoObjectStore> fStore;
    std::mt19937 fRandom{20261214};  // fixed: every run makes the same changes  // fixed: every run makes the same changes
    std::map<int32_t, Expected> fExpected;
};

// After the first commit come 16 * 10 = 160 more, 16 of them compacting. Adds and removals are
// drawn from the same range, 0 to 3, so the number of objects tends to stay near 150.
TEST_F(CompactionTest, ReopenedFileStaysWholeThroughManyCompactingCommits) {
    // Enough objects that the free list grows inner nodes.
    constexpr int kFirstObjects = 150;
    constexpr int kReopenings = 16;
    constexpr int kCommitsPerOpening = 10;
    ASSERT_NO_FATAL_FAILURE(Create());
    for (int i = 0; i < kFirstObjects; ++i) ASSERT_NO_FATAL_FAILURE(Add());
    fStore->Commit(false);

    for (int opening = 0; opening < kReopenings; ++opening) {
        ASSERT_NO_FATAL_FAILURE(Reopen());
        const std::string reopened = "reopening " + std::to_string(opening);
        ASSERT_NO_FATAL_FAILURE(ExpectContents(reopened));
        for (int commit = 0; commit < kCommitsPerOpening; ++commit) {
            // All three counts are drawn before any work starts. They can all be 0, and the commit
            // is then still made and checked.
            const int adds = static_cast<int>(Draw() % 4);
            const int changes = static_cast<int>(Draw() % 4);
            const int removals = static_cast<int>(Draw() % 4);
            for (int i = 0; i < adds; ++i) ASSERT_NO_FATAL_FAILURE(Add());
            for (int i = 0; i < changes; ++i) ASSERT_NO_FATAL_FAILURE(Change());
            for (int i = 0; i < removals; ++i) ASSERT_NO_FATAL_FAILURE(Remove());
            // The compacting commit is the last before a reopening, so the next ExpectContents
            // reads the file that compaction left.
            const bool compact = commit == kCommitsPerOpening - 1;
            ASSERT_EQ(CNeoFailure::Try([&] { fStore->Commit(compact); }), 0) << CNeoFailure::LastMessage();
            ASSERT_NO_FATAL_FAILURE(
                ExpectFileHolds(reopened + ", commit " + std::to_string(commit) + (compact ? " (compacting)" : "")));
        }
    }
    // The loop reopens only at its start, so the final compacting commit needs this extra pass to
    // be read back.
    ASSERT_NO_FATAL_FAILURE(Reopen());
    ASSERT_NO_FATAL_FAILURE(ExpectContents("the last reopening"));
}

}  // namespace
