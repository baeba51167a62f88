#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/objects/Persist.h"
#include "objectdb/store/ObjectStore.h"

// A small in-memory database for tests of what lives in one. Its stream is a
// real file stream over a memory file (256 header bytes of zeros at the start),
// with a format 0x501 descriptor for reading and writing (versions stored unless
// asked otherwise). File space grows the logical length in 8-byte units; freed
// extents are recorded and reused by the next allocation or search they fit.
// Objects added or registered are found again by (class, ID). The calls made to
// it are recorded; its root hooks only record.
class TestObjectStore : public CNeoObjectStore {
public:
    struct Extent {
        uint32_t fMark;
        int32_t fLength;
        bool operator==(const Extent& other) const { return fMark == other.fMark && fLength == other.fLength; }
    };
    struct FindCall {
        int32_t fClassId;
        DatabaseSelect* fKey;
        bool fDeep;
        int16_t fArgument;
    };
    struct IteratorCall {
        int32_t fClassId;
        DatabaseSelect* fSelect;
        bool fDeep;
        int16_t fDirection;
        int32_t fSpare;
    };
    struct ObjectCall {
        CNeoPersist* fObject;
        int32_t fFlags;
    };
    struct RootCall {
        CNeoIndexNode* fNode;
        bool fForce;
    };

    explicit TestObjectStore(bool versionsStored = true)
        : fFormat(NeoApp::kDataVersion, kCurrentFormatVersion, versionsStored, true, true, true, 16, 6, 4, 4, 4),
          fData(std::make_shared<MemoryFileData>(std::vector<uint8_t>(kHeaderLength, 0))) {
        auto* stream = new CNeoFileStream(this);
        stream->AttachFile(std::make_unique<MemoryFile>(fData));
        stream->fLength = kHeaderLength;
        stream->fPhysicalLength = kHeaderLength;
        stream->SetReadFormat(&fFormat);
        stream->SetWriteFormat(&fFormat);
        SetStream(stream);
    }
    ~TestObjectStore() override = default;

    // --- What a test sets up.
    // Registers object under (its class, its ID) without adding a reference.
    void Register(CNeoPersist* object) { fObjects[{object->ClassId(), object->fID}] = object; }
    void Unregister(CNeoPersist* object) {
        for (auto it = fObjects.begin(); it != fObjects.end(); ++it) {
            if (it->second == object) {
                fObjects.erase(it);
                return;
            }
        }
    }
    CNeoPersist* Registered(int32_t classId, int32_t id) const {
        auto it = fObjects.find({classId, id});
        return it != fObjects.end() ? it->second : nullptr;
    }

    // --- CNeoObjectStore.
    int32_t NewIDs(int32_t count) override {
        if (fNewIDsFailure != 0) CNeoFailure::Fail(fNewIDsFailure);
        return CNeoObjectStore::NewIDs(count);
    }
    void AddObject(CNeoPersist* object, int32_t /*ignored*/, int32_t flags) override {
        fAdded.push_back({object, flags});
        if (object->fID == 0) object->fID = NewIDs(1);
        Register(object);
    }
    void RemoveObject(CNeoPersist* object, int32_t flags) override {
        fRemoved.push_back({object, flags});
        Unregister(object);
    }
    // The first registered object of the class (in ID order) that the key
    // matches (its Compare on the object's own attribute answers 2), or the one
    // whose ID fKeyID answers for the key when that is set; a null key takes
    // the first. One reference is added for the caller.
    CNeoPersist* FindObject(int32_t classId, DatabaseSelect* key, bool deep, CNeoFindVisitor /*visitor*/,
                            void* /*data*/, int16_t argument) override {
        fFindCalls.push_back({classId, key, deep, argument});
        CNeoPersist* found = nullptr;
        if (key != nullptr && fKeyID) {
            found = Registered(classId, fKeyID(key));
        } else {
            for (auto it = fObjects.lower_bound({classId, INT32_MIN}); it != fObjects.end(); ++it) {
                if (it->first.first != classId) break;
                int32_t outcome = 0;
                if (key == nullptr ||
                    key->Compare(it->second, DatabaseSelect::kSubjectIndex, outcome) == DatabaseSelect::kEqual) {
                    found = it->second;
                    break;
                }
            }
        }
        if (found != nullptr) found->AddRef();
        return found;
    }
    CNeoCursor* NewClassIterator(int32_t classId, DatabaseSelect* select, bool deep, int16_t direction,
                                 int32_t spare) override {
        fIteratorCalls.push_back({classId, select, deep, direction, spare});
        return fMakeIterator ? fMakeIterator(classId, select) : nullptr;
    }
    void SetFreeListRoot(CNeoIndexNode* node) override { fFreeListRoots.push_back({node, false}); }
    void SetClassIndexRoot(CNeoIndexNode* node, bool force) override { fClassIndexRoots.push_back({node, force}); }
    int16_t FindSlotByKeyTag(int32_t classId, uint32_t keyTag) override {
        auto it = fSlots.find({classId, keyTag});
        return it != fSlots.end() ? it->second : -1;
    }

    uint32_t AllocateSpace(int32_t length) override {
        if (fAllocateFailure != 0) CNeoFailure::Fail(fAllocateFailure);
        fAllocations.push_back({0, length});
        uint32_t mark = TakeFree(length, 0, true);
        if (mark == 0) mark = TakeFree(length, 0, false);
        if (mark == 0) {
            mark = LogicalLength();
            SetLength(static_cast<int32_t>(mark) + length);
        }
        fAllocations.back().fMark = mark;
        return mark;
    }
    uint32_t FindSpace(int32_t length, uint32_t limit, bool exact) override {
        fSearches.push_back({limit, length});
        return TakeFree(length, limit, exact);
    }
    void FreeSpace(uint32_t mark, int32_t length) override {
        fFrees.push_back({mark, length});
        fFreeExtents.push_back({mark, length});
    }

    bool Purge(const int32_t* bytes) override {
        fPurgeRequests.push_back(bytes != nullptr ? *bytes : 0);
        return fOnPurge ? fOnPurge(bytes != nullptr ? *bytes : 0) : false;
    }

    // --- Conveniences.
    CNeoFileStream* FileStream() const { return static_cast<CNeoFileStream*>(GetStream()); }
    // Writes the object's record at its mark and flushes.
    void WriteObject(CNeoPersist* object) {
        object->Write(GetStream(), CNeoPersist::kObjectTag);
        GetStream()->Flush(false);
    }
    // The file's bytes from mark on (count of them), after a flush.
    std::vector<uint8_t> FileBytes(uint32_t mark, uint32_t count) {
        GetStream()->Flush(false);
        std::vector<uint8_t> bytes;
        for (uint32_t i = 0; i < count && mark + i < fData->fBytes.size(); ++i) bytes.push_back(fData->fBytes[mark + i]);
        return bytes;
    }

    CNeoFormat fFormat;
    std::shared_ptr<MemoryFileData> fData;

    // Set to fail NewIDs with this code.
    int32_t fNewIDsFailure = 0;
    // Set to fail AllocateSpace with this code.
    int32_t fAllocateFailure = 0;
    // Answers the ID a key stands for, in place of asking the key.
    std::function<int32_t(DatabaseSelect*)> fKeyID;
    std::function<CNeoCursor*(int32_t, DatabaseSelect*)> fMakeIterator;
    std::function<bool(int32_t)> fOnPurge;
    // (class, key tag) -> slot answered by FindSlotByKeyTag; missing: -1.
    std::map<std::pair<int32_t, uint32_t>, int16_t> fSlots;

    std::map<std::pair<int32_t, int32_t>, CNeoPersist*> fObjects;
    std::vector<ObjectCall> fAdded;
    std::vector<ObjectCall> fRemoved;
    std::vector<FindCall> fFindCalls;
    std::vector<IteratorCall> fIteratorCalls;
    std::vector<RootCall> fFreeListRoots;
    std::vector<RootCall> fClassIndexRoots;
    std::vector<Extent> fAllocations;  // (position given, length asked)
    std::vector<Extent> fSearches;     // (limit, length)
    std::vector<Extent> fFrees;
    std::vector<Extent> fFreeExtents;  // freed and not yet taken again
    std::vector<int32_t> fPurgeRequests;

private:
    uint32_t TakeFree(int32_t length, uint32_t limit, bool exact) {
        for (auto it = fFreeExtents.begin(); it != fFreeExtents.end(); ++it) {
            if (limit != 0 && it->fMark > limit) break;
            if (it->fLength < length || (exact && it->fLength != length)) continue;
            const uint32_t mark = it->fMark;
            if (it->fLength == length) {
                fFreeExtents.erase(it);
            } else {
                it->fMark += static_cast<uint32_t>(length);
                it->fLength -= length;
            }
            return mark;
        }
        return 0;
    }
};
