#pragma once

// The running game's enabled states: which content objects the script has
// switched off or on. The KVEnabled records of the saved state are copied
// once per game into sixteen buckets, one per indexed content class, each
// sorted by target id, so that every question is a halving search.
// (1) An object without an entry is enabled; so is every object of a class
//     without a bucket, and every object asked about by a bucket number above
//     15.
// (2) Entries are ordered by target id as a signed 32-bit number.
// (3) While loaded, the table is the installed EnabledStates that content asks
//     (content/EnabledQuery.h), and every KVVariable of the saved state is held
//     in memory. Unload (or destruction) puts the previous table back and lets
//     the variables go; it must run before the saved-state store closes.
// (4) A changed flag is set only when an entry's value really changes, and
//     nothing clears it: write-back copies the changed values into their
//     records and leaves the flags as they are.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "content/EnabledQuery.h"
#include "content/KVAssetRef.h"
#include "core/ObjectRef.h"

class GameDatabase;
class KVAssetRefList;

class EnabledEntry {
public:
    EnabledEntry() = default;
    EnabledEntry(int32_t recordId, int32_t targetId, bool enabled)
        : fRecordId(recordId), fTargetId(targetId), fEnabled(enabled ? 1 : 0) {}

    // The KVEnabled record the entry was made from (0 in a search probe).
    int32_t RecordId() const { return fRecordId; }
    int32_t TargetId() const { return fTargetId; }
    bool IsEnabled() const { return fEnabled != 0; }
    bool IsChanged() const { return fChanged != 0; }
    // Marks the entry changed only when the value differs from the one held.
    void SetEnabled(bool enabled);

    // The bucket order: by target id alone, signed.
    static bool IsEqual(const EnabledEntry& a, const EnabledEntry& b) { return a.fTargetId == b.fTargetId; }
    static bool IsGreater(const EnabledEntry& a, const EnabledEntry& b) { return a.fTargetId > b.fTargetId; }

private:
    int32_t fRecordId = 0;
    int32_t fTargetId = 0;
    uint8_t fEnabled = 0;
    uint8_t fChanged = 0;
};

class EnabledTable : public EnabledStates {
public:
    using Bucket = std::vector<EnabledEntry>;

    static constexpr int kBucketCount = 16;
    // The bucket of a class that has none.
    static constexpr int kNoBucket = 17;
    // Buckets that callers knowing the class pass directly.
    static constexpr int kCharViewBucket = 5;
    static constexpr int kConversationBucket = 6;
    static constexpr int kNavBucket = 7;
    static constexpr int kExplorableBucket = 8;
    static constexpr int kIdeaIconBucket = 9;
    static constexpr int kInventoryBucket = 12;
    static constexpr int kAssetRefBucket = 14;

    EnabledTable();
    ~EnabledTable() override;
    EnabledTable(const EnabledTable&) = delete;
    EnabledTable& operator=(const EnabledTable&) = delete;

    // 0 to 15 for the sixteen indexed classes, kNoBucket for any other.
    static int BucketForClass(int32_t classId);

    // Fills the buckets from the KVEnabled records of database (the current
    // game database when null), holds the script variables, installs the
    // table and marks it loaded. False when it is loaded already or the
    // records could not be read (the failure is the last one recorded; the
    // table is then left empty and unloaded).
    bool Load(GameDatabase* database = nullptr);
    // Empties the buckets, lets the variables go and puts the previously
    // installed table back; nothing when not loaded.
    void Unload();
    bool IsLoaded() const { return fLoaded; }

    // EnabledStates: the flag of the object's entry; true without one.
    bool IsEnabled(int32_t classId, int32_t objectId) override;
    bool IsEnabledInBucket(int bucket, int32_t objectId) const;
    // The entry itself, owned by the table, for changing through SetEnabled;
    // null without one.
    EnabledEntry* FindEntry(int32_t classId, int32_t objectId);
    EnabledEntry* EntryInBucket(int bucket, int32_t objectId);
    bool HasEntry(int32_t classId, int32_t objectId) const;
    bool HasEntryInBucket(int bucket, int32_t objectId) const;
    // The index of the entry of a sorted bucket with entry's target id, or
    // bucket.size() when there is none.
    static size_t IndexOfEntry(const Bucket& bucket, const EnabledEntry& entry);

    // The first member of list whose asset-reference entry is missing or
    // enabled, counted for the caller; null for no list, an empty one or one
    // whose members are all disabled.
    ObjectRef<KVAssetRef> FirstEnabledMember(KVAssetRefList* list) const;

    // Whether any entry was changed since the table was filled.
    bool HasChanges() const;
    // Copies the value of every changed entry into its KVEnabled record,
    // which the store then saves with the game. Records that are gone are
    // passed over.
    void WriteBackChanges();
    void ClearBuckets();

    const Bucket& BucketAt(int bucket) const { return fBuckets.at(static_cast<size_t>(bucket)); }

private:
    void Fill();
    const EnabledEntry* Search(int bucket, int32_t objectId) const;

    std::array<Bucket, kBucketCount> fBuckets;
    bool fLoaded = false;
    GameDatabase* fDatabase = nullptr;
    EnabledStates* fPrevious = nullptr;
    std::vector<ObjectRef<CNeoPersist>> fPinnedVariables;
};
