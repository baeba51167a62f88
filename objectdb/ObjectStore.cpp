/*
 * Implements the part of a database that owns its streams, hands out object IDs and supplies
 * format descriptors. An installed stream holds the logical length; fLogicalLength answers only
 * without one. NewIDs and SetLength mark the header changed, which is enough to make IsDirty true.
 */
#include "objectdb/ObjectStore.h"

#include "objectdb/CurrentDatabaseScope.h"
#include "objectdb/Format.h"
#include "objectdb/NeoApp.h"

CNeoObjectStore::CNeoObjectStore() {
    if (TheNeoApp != nullptr) fCurrentDataVersion = TheNeoApp->CurrentDataVersion(this);
}

CNeoObjectStore::~CNeoObjectStore() {
    delete fAltStream;
    fAltStream = nullptr;
    delete fStream;
    fStream = nullptr;
    // Without this the global would go on pointing at a destroyed database.
    if (CurrentDatabase == this) CurrentDatabase = nullptr;
}

void CNeoObjectStore::Flush(bool toDisk) {
    if (fAltStream != nullptr) {
        fAltStream->Flush(toDisk);
    } else if (fStream != nullptr) {
        fStream->Flush(toDisk);
    }
}

int32_t CNeoObjectStore::NewIDs(int32_t count) {
    // Answers the first ID of a run: with fNextID at 1, a count of 3 answers 1 and leaves 4 as the
    // next.
    const int32_t id = fNextID;
    fNextID += count;
    fHeaderChanged = 1;
    return id;
}

bool CNeoObjectStore::IsDirty() { return fHeaderChanged != 0 || fChangedCount > 0; }

void CNeoObjectStore::SetLength(int32_t length) {
    if (fStream != nullptr) {
        fStream->SetLength(static_cast<uint32_t>(length), fCommitting != 0);
    } else {
        fLogicalLength = length;
    }
    fHeaderChanged = 1;
}

uint32_t CNeoObjectStore::NewStreamLength() { return LogicalLength(); }

uint32_t CNeoObjectStore::LogicalLength() const {
    return fStream != nullptr ? fStream->GetLength() : static_cast<uint32_t>(fLogicalLength);
}

const CNeoFormat* CNeoObjectStore::GetWriteFormat() {
    CNeoContainerStream* target = fAltStream != nullptr ? fAltStream : fStream;
    if (target != nullptr) {
        if (target->GetWriteFormat() == nullptr && TheNeoApp != nullptr) {
            // A stream's write format is made for fCurrentDataVersion, the streamless one below
            // for fDataVersion.
            target->SetWriteFormat(TheNeoApp->MakeFormat(target, true, fFormatVersion, fCurrentDataVersion));
        }
        return target->GetWriteFormat();
    }
    if (fSpareFormat != nullptr) return fSpareFormat;
    // Not stored here; only GetReadFormat fills fSpareFormat, which the line above then prefers.
    return TheNeoApp != nullptr ? TheNeoApp->MakeFormat(nullptr, false, fFormatVersion, fDataVersion) : nullptr;
}

const CNeoFormat* CNeoObjectStore::GetReadFormat() {
    if (fStream != nullptr && fStream->GetReadFormat() != nullptr) return fStream->GetReadFormat();
    if (fSpareFormat == nullptr && TheNeoApp != nullptr) {
        fSpareFormat = TheNeoApp->MakeFormat(nullptr, false, fFormatVersion, fDataVersion);
    }
    return fSpareFormat;
}

void CNeoObjectStore::SetStream(CNeoContainerStream* stream) {
    // Installing the same stream again must end here, or the delete below would destroy the stream
    // being installed.
    if (stream == fStream) return;
    delete fStream;
    fLogicalLength = 0;
    fStream = stream;
}
