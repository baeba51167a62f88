/*
 * Stores an icon as the persistent prefix followed by IDs of 4 bytes each, the last one depending
 * on the format's data version. StoredLength, Read and Write share one version test and must
 * agree, because the base class reserves file space and opens the record by StoredLength. The
 * setters go through StoreId, which reports the change so that Commit finds a stored icon changed.
 */
#include "objectdb/objects/KVIcon.h"

#include "objectdb/base/Format.h"

namespace {

// A missing format counts as an old one, so the length then leaves out the second cursor.
bool StoresSecondCursor(const CNeoFormat* format) {
    return format != nullptr && format->fDataVersion >= KVIcon::kSecondCursorDataVersion;
}

}  // namespace

KVIcon::~KVIcon() = default;

int32_t KVIcon::StoredLength(const CNeoFormat* format) {
    // Six IDs take 24 bytes, seven take 28. After a 2-byte prefix the record has 26 or 30 bytes,
    // and both round to a 32-byte extent.
    return CNeoPersist::StoredLength(format) + (StoresSecondCursor(format) ? 28 : 24);
}

bool KVIcon::Commit(CNeoStream* stream, bool force, bool compact, bool descend) {
    if (stream == nullptr) return false;
    return CNeoPersist::Commit(stream, force, compact, descend);
}

void KVIcon::Read(CNeoStream* stream, uint32_t tag) {
    if (stream == nullptr) return;
    const CNeoFormat* format = stream->GetReadFormat();
    if (format == nullptr) return;
    // The base comes first: it opens the record and takes the prefix, which lies ahead of the IDs.
    CNeoPersist::Read(stream, tag);
    // Read into locals so that a record cut short leaves the IDs as they were.
    const int32_t nameId = stream->ReadLong(kNameTag);
    const int32_t firstAssetListId = stream->ReadLong(kFirstAssetListTag);
    const int32_t secondAssetListId = stream->ReadLong(kSecondAssetListTag);
    const int32_t firstCursorId = stream->ReadLong(kFirstCursorTag);
    const int32_t thirdAssetListId = stream->ReadLong(kThirdAssetListTag);
    const int32_t triggerListId = stream->ReadLong(kTriggerListTag);
    // An older record ends with the trigger list, so reading on would take bytes that do not
    // belong to it.
    const int32_t secondCursorId = StoresSecondCursor(format) ? stream->ReadLong(kSecondCursorTag) : fSecondCursorId;
    fNameId = nameId;
    fFirstAssetListId = firstAssetListId;
    fSecondAssetListId = secondAssetListId;
    fFirstCursorId = firstCursorId;
    fSecondCursorId = secondCursorId;
    fThirdAssetListId = thirdAssetListId;
    fTriggerListId = triggerListId;
}

void KVIcon::Write(CNeoStream* stream, uint32_t tag) {
    if (stream == nullptr) return;
    const CNeoFormat* format = stream->GetWriteFormat();
    if (format == nullptr) return;
    CNeoPersist::Write(stream, tag);
    stream->WriteLong(fNameId, kNameTag);
    stream->WriteLong(fFirstAssetListId, kFirstAssetListTag);
    stream->WriteLong(fSecondAssetListId, kSecondAssetListTag);
    stream->WriteLong(fFirstCursorId, kFirstCursorTag);
    stream->WriteLong(fThirdAssetListId, kThirdAssetListTag);
    stream->WriteLong(fTriggerListId, kTriggerListTag);
    if (StoresSecondCursor(format)) stream->WriteLong(fSecondCursorId, kSecondCursorTag);
}

void KVIcon::AddToFile() { CNeoPersist::AddToFile(); }

void KVIcon::RemoveFromFile() { CNeoPersist::RemoveFromFile(); }

void KVIcon::SetNameId(int32_t id) { StoreId(fNameId, id); }
void KVIcon::SetFirstAssetListId(int32_t id) { StoreId(fFirstAssetListId, id); }
void KVIcon::SetSecondAssetListId(int32_t id) { StoreId(fSecondAssetListId, id); }
void KVIcon::SetThirdAssetListId(int32_t id) { StoreId(fThirdAssetListId, id); }
void KVIcon::SetFirstCursorId(int32_t id) { StoreId(fFirstCursorId, id); }
void KVIcon::SetSecondCursorId(int32_t id) { StoreId(fSecondCursorId, id); }
void KVIcon::SetTriggerListId(int32_t id) { StoreId(fTriggerListId, id); }

void KVIcon::StoreId(int32_t& field, int32_t id) {
    field = id;
    // Raised even when the ID is unchanged; on an icon without a file position the event has no
    // effect.
    ApplyStateEvent(kEventModified);
}
