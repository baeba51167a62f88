/*
 * Answers whether a content object is enabled, from an in-memory copy of the saved KVEnabled
 * records. Load fills and sorts the buckets, pins the variables and only then installs the table.
 * Each lookup by object id goes through Search and IndexOfEntry, and one that finds nothing counts
 * as enabled. Changes made through an entry pointer stay in memory until WriteBackChanges copies
 * them into the records, so that call has to come before Unload, which drops the entries.
 */
#include "screens/EnabledTable.h"

#include <algorithm>

#include "content/GameDatabase.h"
#include "content/KVAssetRefList.h"
#include "content/KVEnabled.h"
#include "content/KVVariable.h"
#include "objectdb/base/FailureFrame.h"

// Switching an entry from on to off and back leaves fChanged at 1 although the loaded value is
// restored; write-back then stores that same value again.
void EnabledEntry::SetEnabled(bool enabled)
{
    const uint8_t value = enabled ? 1 : 0;
    if (value == fEnabled) return;
    fEnabled = value;
    fChanged = 1;
}

EnabledTable::EnabledTable()
{
    for (Bucket& bucket : fBuckets) bucket.reserve(1);
}

EnabledTable::~EnabledTable() { Unload(); }

// The numbers do not follow the class ids (74 gives 9, 71 gives 10), and the bucket constants in
// the header repeat some of them, so both must change together. kNoBucket lies outside the array,
// which makes Search find nothing.
int EnabledTable::BucketForClass(int32_t classId)
{
    switch (classId) {
        case 39: return 0;   // KVTitle
        case 40: return 1;   // KVNode
        case 41: return 2;   // KVLocaton
        case 42: return 3;   // KVViewPoint
        case 43: return 4;   // KVView
        case 45: return 5;   // KVCharView
        case 49: return 6;   // KVConversation
        case 51: return 7;   // KVNav
        case 55: return 8;   // KVExplorable
        case 74: return 9;   // KVIdeaIcon
        case 71: return 10;  // KVActionIcon
        case 72: return 11;  // KVEmotionIcon
        case 75: return 12;  // KVInventory
        case 73: return 13;  // KVEvidenceIcon
        case 53: return 14;  // KVAssetRef
        case 79: return 15;  // KVInterfaceItem
        default: return kNoBucket;
    }
}

bool EnabledTable::Load(GameDatabase* database)
{
    if (fLoaded) return false;
    fDatabase = database;
    // A failure partway through may leave some buckets filled, hence the clearing before the
    // return.
    if (CNeoFailure::Try([&] { Fill(); }) != 0) {
        ClearBuckets();
        return false;
    }
    ObjectSelection variables = SelectClass(KVVariable::kClassId, fDatabase);
    while (CNeoPersist* variable = variables.NextObject()) fPinnedVariables.emplace_back(variable, kAdoptRef);
    fPrevious = InstallEnabledStates(this);
    fLoaded = true;
    return true;
}

void EnabledTable::Fill()
{
    ObjectSelection records = SelectClass(KVEnabled::kClassId, fDatabase);
    // Records come grouped by target class, so the bucket is worked out again
    // only when the class changes.
    int32_t cachedClass = -1;
    int bucket = kNoBucket;
    while (CNeoPersist* object = records.NextObject()) {
        ObjectRef<CNeoPersist> held(object, kAdoptRef);
        const auto* record = dynamic_cast<const KVEnabled*>(object);
        if (record == nullptr) continue;
        if (record->GetTargetClass() != cachedClass) {
            cachedClass = record->GetTargetClass();
            bucket = BucketForClass(cachedClass);
        }
        if (bucket < kBucketCount) {
            fBuckets[static_cast<size_t>(bucket)].emplace_back(record->fID, record->GetTargetId(), record->IsEnabled());
        }
    }
    for (Bucket& entries : fBuckets) {
        // With the arguments swapped the test reads a < b, giving the ascending order that
        // IndexOfEntry relies on. Entries with equal target ids keep the order of their records.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const EnabledEntry& a, const EnabledEntry& b) { return EnabledEntry::IsGreater(b, a); });
    }
}

void EnabledTable::Unload()
{
    if (!fLoaded) return;
    ClearBuckets();
    fPinnedVariables.clear();
    // Tables loaded one over another must be unloaded in reverse order, or this would reinstall a
    // table that has already been unloaded.
    InstallEnabledStates(fPrevious);
    fPrevious = nullptr;
    fDatabase = nullptr;
    fLoaded = false;
}

// With target ids 10, 20, 30, 40, a probe for 30 tries index 1, then finds it at 2. A probe for 25
// tries 1 and 2, narrows to low == high == 2 and gives 4, the size. Among equal ids the one met
// first is returned.
size_t EnabledTable::IndexOfEntry(const Bucket& bucket, const EnabledEntry& entry)
{
    // Without this return, size() - 1 would wrap around for an empty bucket.
    if (bucket.empty()) return bucket.size();
    size_t low = 0;
    size_t high = bucket.size() - 1;
    // Probes outside the bucket's range are answered without a search.
    if (EnabledEntry::IsGreater(bucket[low], entry) || EnabledEntry::IsGreater(entry, bucket[high])) {
        return bucket.size();
    }
    while (low <= high) {
        const size_t middle = (low + high) >> 1;
        if (EnabledEntry::IsEqual(bucket[middle], entry)) return middle;
        if (EnabledEntry::IsGreater(entry, bucket[middle])) {
            low = middle + 1;
        } else if (low == high) {
            break;
        } else {
            // Keeping middle in the range avoids stepping below index 0 in an unsigned type; the
            // low == high test above is what ends the loop.
            high = middle;
        }
    }
    return bucket.size();
}

const EnabledEntry* EnabledTable::Search(int bucket, int32_t objectId) const
{
    if (bucket < 0 || bucket >= kBucketCount) return nullptr;
    const Bucket& entries = fBuckets[static_cast<size_t>(bucket)];
    const size_t index = IndexOfEntry(entries, EnabledEntry(0, objectId, false));
    return index < entries.size() ? &entries[index] : nullptr;
}

bool EnabledTable::IsEnabled(int32_t classId, int32_t objectId) { return IsEnabledInBucket(BucketForClass(classId), objectId); }

bool EnabledTable::IsEnabledInBucket(int bucket, int32_t objectId) const
{
    const EnabledEntry* entry = Search(bucket, objectId);
    return entry == nullptr || entry->IsEnabled();
}

EnabledEntry* EnabledTable::FindEntry(int32_t classId, int32_t objectId)
{
    return EntryInBucket(BucketForClass(classId), objectId);
}

EnabledEntry* EnabledTable::EntryInBucket(int bucket, int32_t objectId)
{
    // The pointer holds until the buckets are cleared. Changing the value through it keeps the
    // order, since sorting uses the target id alone.
    return const_cast<EnabledEntry*>(Search(bucket, objectId));
}

bool EnabledTable::HasEntry(int32_t classId, int32_t objectId) const
{
    return HasEntryInBucket(BucketForClass(classId), objectId);
}

bool EnabledTable::HasEntryInBucket(int bucket, int32_t objectId) const { return Search(bucket, objectId) != nullptr; }

ObjectRef<KVAssetRef> EnabledTable::FirstEnabledMember(KVAssetRefList* list) const
{
    if (list == nullptr) return {};
    return list->FirstEnabledAsset(
        [this](const KVAssetRef& asset) { return IsEnabledInBucket(kAssetRefBucket, asset.fID); });
}

bool EnabledTable::HasChanges() const
{
    for (const Bucket& entries : fBuckets) {
        for (const EnabledEntry& entry : entries) {
            if (entry.IsChanged()) return true;
        }
    }
    return false;
}

void EnabledTable::WriteBackChanges()
{
    for (const Bucket& entries : fBuckets) {
        for (const EnabledEntry& entry : entries) {
            if (!entry.IsChanged()) continue;
            ObjectRef<KVEnabled> record = FindContent<KVEnabled>(entry.RecordId(), fDatabase);
            if (!record.IsNull()) record->SetEnabled(entry.IsEnabled());
        }
    }
}

// Does not touch fLoaded: a loaded table stays installed and then reports every object as enabled.
void EnabledTable::ClearBuckets()
{
    for (Bucket& entries : fBuckets) entries.clear();
}
