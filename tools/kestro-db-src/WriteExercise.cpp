/*
 * Plays a script of 24 steps against a database held in memory and judges the bytes before and
 * after. ExerciseDatabaseWrites checks the given bytes, files them under kPath, opens a store on
 * them and hands each step byte from Script to one of the helpers, which share nothing but that
 * store. The helpers pick their target by arithmetic on the step's argument, so the same input
 * bytes choose the same steps. A step whose target does not exist does nothing, which lets any
 * byte stand as a step. The session runs inside CNeoFailure::Try, and the result is filled in as
 * it goes, so it tells how far a broken session came.
 */
#include "tools/kestro-db-src/WriteExercise.h"

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/ObjectRef.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/classes/ClassIterator.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/indexes/Cursor.h"
#include "objectdb/lists/PartManager.h"
#include "objectdb/lists/PersistentList.h"
#include "objectdb/objects/BlobData.h"
#include "objectdb/store/ObjectStore.h"
#include "tools/kestro-db-src/DatabaseDump.h"
#include "tools/kestro-db-src/SampleDatabase.h"

namespace {

constexpr const char* kPath = "C:\\WRITE.HDB";
constexpr uint32_t kReadWrite = kGenericRead | kGenericWrite;

// The script: at most this many steps come from the end of the file, and
// the fixed steps fill it up to that length.
constexpr size_t kSteps = 24;
// Indexed by position in the script, not from the start of the gap: a file of 10 bytes supplies
// steps 0 to 9 and this table supplies entries 10 to 23.
constexpr uint8_t kFixedSteps[kSteps] = {
    0x00, 0x09, 0x12, 0x04, 0x1B, 0x0A, 0x23, 0x05, 0x2E, 0x17, 0x01, 0x06,
    0x38, 0x0F, 0x22, 0x44, 0x13, 0x05, 0x3C, 0x27, 0x0E, 0x06, 0x19, 0x04,
};

// What a step does: its byte's low three bits; the other five are its argument.
enum Step : uint8_t { kAdd, kAddBlob, kChange, kRemove, kCommit, kCompact, kReopen, kPart };

// The classes that the steps add, change and remove objects of.
constexpr int32_t kClasses[] = {SampleItem::kClassId,    SampleNote::kClassId,   SamplePicture::kClassId,
                                SampleSketch::kClassId, SampleFolder::kClassId, CNeoBlob::kClassId};
// An argument runs from 0 to 31. ChangeObject and RemoveObject split it by this count: the
// remainder picks the class and the quotient the object. Argument 13 gives class index 1,
// SampleNote, and object 2.
constexpr int kClassCount = static_cast<int>(std::size(kClasses));

// A walk over a damaged class stops after this many objects.
constexpr int kMaxSteps = 10000;

// The pattern depends on length and seed alone. Seed 3 starts at 219 and climbs by 5, so index 7
// holds 254 and index 8 wraps to 3.
std::vector<uint8_t> Filler(uint32_t length, uint32_t seed) {
    std::vector<uint8_t> bytes(length);
    for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed * 73u + i * 5u);
    return bytes;
}

// An empty block is passed as null, since data() of an empty vector has no specified value.
void SetBlock(CNeoBlobData& block, uint32_t length, uint32_t seed) {
    const std::vector<uint8_t> bytes = Filler(length, seed);
    block.SetBytes(length != 0 ? bytes.data() : nullptr, length);
}

// The nth object of classId (its own objects, counted round), held for the
// caller; null when the class has none.
ObjectRef<CNeoPersist> NthObject(CNeoObjectStore& store, int32_t classId, int n) {
    ObjectRef<CNeoPersist> found;
    const int32_t count = store.CountObjects(classId, 0);
    // Leaves before the remainder below would divide by zero. With four objects, n = 5 becomes 1,
    // the second object.
    if (count <= 0) return found;
    int wanted = n % count;
    CNeoCursor* cursor = store.NewClassIterator(classId, nullptr, false, 1, 0);
    ClassIteratorHolder holder(cursor);
    if (cursor == nullptr) return found;
    int steps = 0;
    // The count and the walk may disagree in a damaged file: when the walk ends before the wanted
    // object, or runs into kMaxSteps, the result stays null.
    for (CNeoPersist* object = cursor->CurrentObject(); object != nullptr && steps < kMaxSteps;
         object = cursor->NextObject(), ++steps) {
        if (wanted-- == 0) {
            found = ObjectRef<CNeoPersist>(object);
            break;
        }
    }
    return found;
}

// Argument 15 makes a SamplePicture (15 % 6 = 3 would be the sketch, so the index counts from 0)
// with 435 % 420 = 15 bytes. Only argument 0 gives an empty block.
void AddObject(CNeoObjectStore& store, uint8_t argument) {
    const int32_t classId = kClasses[argument % kClassCount];
    const uint32_t length = (argument * 29u) % 420u;
    CNeoPersist* made = nullptr;
    switch (classId) {
        case SampleFolder::kClassId: {
            auto* folder = new SampleFolder();
            folder->fItemCount = argument;
            folder->fDescription = std::string(length / 4, 'd').c_str();
            made = folder;
            break;
        }
        case CNeoBlob::kClassId: {
            auto* blob = static_cast<CNeoBlob*>(CNeoBlob::New());
            SetBlock(blob->fData, length, argument);
            made = blob;
            break;
        }
        // Covers the four classes that are neither folder nor blob. The static_cast holds only
        // while each of them derives from SampleItem; a class of another base added to kClasses
        // needs a case of its own.
        default: {
            CNeoPersist* object = CNeoMetaClass::FromClassId(classId)->fFactory();
            auto* item = static_cast<SampleItem*>(object);
            item->fNumber = argument;
            item->SetName("Added " + std::to_string(argument));
            SetBlock(item->fData, length, argument);
            made = item;
            break;
        }
    }
    // The new object arrives with a reference already counted, so it is adopted here and not
    // counted again.
    ObjectRef<CNeoPersist> object(made, kAdoptRef);
    store.AddObject(object.Get(), 0, 0);
}

// Lengths run from 1 to 3008 bytes (1 + 31 * 97), so these blobs are never empty and can be far
// longer than AddObject's, which stay below 420.
void AddBlob(CNeoObjectStore& store, uint8_t argument) {
    ObjectRef<CNeoPersist> blob(CNeoBlob::New(), kAdoptRef);
    SetBlock(static_cast<CNeoBlob*>(blob.Get())->fData, 1u + argument * 97u, argument);
    store.AddObject(blob.Get(), 0, 0);
}

// A record gets new fields and, mostly, a block of another length.
void ChangeObject(CNeoObjectStore& store, uint8_t argument) {
    ObjectRef<CNeoPersist> object = NthObject(store, kClasses[argument % kClassCount], argument / kClassCount);
    if (object.IsNull()) return;
    const uint32_t length = (argument * 53u) % 600u;
    if (auto* item = dynamic_cast<SampleItem*>(object.Get())) {
        ++item->fNumber;
        item->SetName("Changed " + std::to_string(argument));
        // The seed is one above the argument, so an object changed with the argument that made it
        // gets other bytes: argument 7 starts its block with 255 when added and with 72 when
        // changed.
        SetBlock(item->fData, length, argument + 1u);
    } else if (auto* folder = dynamic_cast<SampleFolder*>(object.Get())) {
        ++folder->fItemCount;
        folder->fDescription = std::string(length / 3, 'c').c_str();
    } else if (auto* blob = dynamic_cast<CNeoBlob*>(object.Get())) {
        SetBlock(blob->fData, length, argument + 2u);
    }
    object->ApplyStateEvent(CNeoPersist::kEventModified);
}

// Picks its target as ChangeObject does. Argument 31 means class index 1 and object 5; with two
// notes in the store that comes round to the second one.
void RemoveObject(CNeoObjectStore& store, uint8_t argument) {
    ObjectRef<CNeoPersist> object = NthObject(store, kClasses[argument % kClassCount], argument / kClassCount);
    if (object.IsNull()) return;
    store.RemoveObject(object.Get(), 0);
}

// Entries in and out of the parts of the file's persistent list and part
// manager.
void ChangePart(CNeoObjectStore& store, uint8_t argument) {
    // The argument's remainder by 4 picks the operation and the quotient, 0 to 7, the entry: even
    // remainders work on the list, odd ones on the part manager. Argument 22 removes list entry 5,
    // which in a list of three is entry 2.
    const int n = argument / 4;
    switch (argument % 4) {
        case 0:
        case 2: {
            ObjectRef<CNeoPersist> list = NthObject(store, PersistentList::kClassId, 0);
            auto* persistent = dynamic_cast<PersistentList*>(list.Get());
            if (persistent == nullptr) return;
            if (argument % 4 == 0) {
                ObjectRef<CNeoPersist> item = NthObject(store, SampleItem::kClassId, n);
                if (!item.IsNull()) persistent->Items().AddObject(item.Get());
            } else if (persistent->Items().ObjectCount() > 0) {
                persistent->Items().RemoveObjectAtIndex(n % persistent->Items().ObjectCount());
            }
            return;
        }
        default: {
            ObjectRef<CNeoPersist> owner = NthObject(store, CNeoPartMgr::kClassId, 0);
            auto* manager = dynamic_cast<CNeoPartMgr*>(owner.Get());
            // The folder comes from the whole store and not from the manager's part, so a removal
            // may name a folder that the part does not hold.
            ObjectRef<CNeoPersist> folder = NthObject(store, SampleFolder::kClassId, n);
            if (manager == nullptr || folder.IsNull()) return;
            if (argument % 4 == 1) {
                manager->fPart.AddObject(folder.Get());
            } else {
                manager->fPart.RemoveObject(folder.Get());
            }
            return;
        }
    }
}

// Reads backwards, so the file's last byte is the first step. The result has kSteps entries for
// any input, an empty one included.
std::vector<uint8_t> Script(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> steps;
    for (size_t i = 0; i < kSteps && i < bytes.size(); ++i) steps.push_back(bytes[bytes.size() - 1 - i]);
    for (size_t i = steps.size(); i < kSteps; ++i) steps.push_back(kFixedSteps[i]);
    return steps;
}

std::vector<std::string> Check(const std::vector<uint8_t>& bytes) {
    MemoryFile file(std::make_shared<MemoryFileData>(bytes), false);
    DatabaseCheck check(file);
    check.SetLayout(&SampleRecordLayout);
    return check.Run();
}

}  // namespace

WriteExerciseResult ExerciseDatabaseWrites(MemoryFileSystem& files, std::span<const uint8_t> bytes) {
    WriteExerciseResult result;
    const std::vector<uint8_t> given(bytes.begin(), bytes.end());
    result.fHeldBefore = Check(given).empty();
    files.Add(kPath, given);

    auto store = std::make_unique<ClosingObjectStore>();
    store->SetFileName(kPath);
    // Holds the result of the latest Open. It starts as nonzero so that it does not read as
    // success before the first one.
    int16_t opened = -1;
    // A session can end early in two ways: a failure makes Try return nonzero, while a plain
    // return from the lambda leaves it at 0 and the reason in opened.
    const int32_t failed = CNeoFailure::Try([&] {
        opened = store->Open(kReadWrite, false);
        if (opened != 0) return;
        // Set by the first Open and kept if a later one is refused, so the file is still checked
        // after a session that broke off.
        result.fOpened = true;
        CurrentDatabaseScope scope(store.get());
        for (const uint8_t step : Script(bytes)) {
            // The byte 0x2A is 00101 010 in bits: step 2, kChange, with argument 5.
            const auto argument = static_cast<uint8_t>(step >> 3);
            switch (static_cast<Step>(step & 7)) {
                case kAdd: AddObject(*store, argument); break;
                case kAddBlob: AddBlob(*store, argument); break;
                case kChange: ChangeObject(*store, argument); break;
                case kRemove: RemoveObject(*store, argument); break;
                case kCommit:
                case kCompact:
                    store->Commit((step & 7) == kCompact);
                    ++result.fCommits;
                    break;
                case kReopen:
                    // Each helper drops its object references before it returns, so none is held
                    // across the close.
                    store->Close(false);
                    opened = store->Open(kReadWrite, false);
                    if (opened != 0) return;
                    break;
                case kPart: ChangePart(*store, argument); break;
            }
        }
        store->Commit(false);
        ++result.fCommits;
        store->Commit(true);
        ++result.fCommits;
        store->Close(false);
        // Opened afresh for reading only, so the walk sees what the commits wrote and not objects
        // left over from the session.
        opened = store->Open(kGenericRead, false);
        if (opened != 0) return;
        (void)SummarizeDatabase(*store, true);
    });
    if (failed != 0) {
        // Read before the closing Try below, which may meet a failure of its own.
        result.fFailure = CNeoFailure::LastCode();
    } else if (opened != 0) {
        result.fFailure = opened;
    }
    // The session may have stopped with the store still open. A failure while closing is dropped,
    // so fFailure keeps the one that ended the session.
    CNeoFailure::Try([&] { store->Close(false); });
    store.reset();
    // Commits put a new file in the old one's place.
    if (result.fOpened) result.fViolationsAfter = Check(files.Find(kPath)->fBytes);
    return result;
}
