#include "objectdb/indexes/ObjectServices.h"

#include <cstdio>
#include <cstring>

#include "core/DebugCheck.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/file/Stream.h"
#include "objectdb/indexes/Cursor.h"
#include "objectdb/indexes/LoadedObjects.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/objects/ObjectDatabase.h"
#include "objectdb/objects/Persist.h"

namespace {

// The search argument of the lookups by ID.
constexpr int16_t kNoArgument = -1;

// A file may hold objects of a class this program does not know (a newer
// program wrote them, or the class was left out of the registration): that is
// told apart from running out of memory, and the message names the class.
[[noreturn]] void FailUnknownClass(int32_t classId, bool registered) {
    // The failure keeps the message's address, so the text lives on.
    static char message[64];
    if (registered) {
        std::snprintf(message, sizeof message, "Class id %d has no factory to make its objects", classId);
    } else {
        std::snprintf(message, sizeof message, "No class registered for class id %d", classId);
    }
    CNeoFailure::FailWithMessage(CNeoFailure::kUnregisteredClass, message);
}

// Makes an object of CurrentClassId and reads it at the entry's position from
// CurrentDatabase's stream. An object whose read fails is destroyed without
// troubling the holder, which never had it.
CNeoPersist* ReadEntryObject(const CNeoIDEntry& entry, CNeoPersist* holder) {
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(CurrentClassId);
    if (meta == nullptr || meta->fFactory == nullptr) FailUnknownClass(CurrentClassId, meta != nullptr);
    CNeoPersist* object = CNeoFailure::FailIfNull(meta->fFactory());
    CNeoStream* stream = CurrentDatabase != nullptr ? CurrentDatabase->GetStream() : nullptr;
    // Entries are resolved with their database current.
    if (KESTRO_NEVER(stream == nullptr)) {
        object->ReleaseRef();
        CNeoFailure::Fail(CNeoFailure::kBadData);
    }
    object->fMark = entry.fMark;
    object->fParent = holder;
    object->fID = entry.fID;
    bool failed = false;
    RecordReadScope reading;
    CNeoFailure::Guard([&] { object->Read(stream, CNeoPersist::kObjectTag); },
                       [&] {
                           failed = true;
                           object->fParent = nullptr;
                           object->fRefCnt = 1;
                           object->ReleaseRef();
                       });
    return failed ? nullptr : object;
}

}  // namespace

CNeoPersist* ResolveIndexEntry(CNeoIDEntry* entry, CNeoPersist* holder) {
    if (entry == nullptr) return nullptr;
    CNeoPersist* object = nullptr;
    if (entry->fMark != 0) {
        object = ReadEntryObject(*entry, holder);
        if (object == nullptr) return nullptr;
    } else {
        CNeoIDSelect key(entry->fID);
        if (CurrentIndexDatabase != nullptr) {
            object = CurrentIndexDatabase->FindObject(CurrentClassId, &key, true, nullptr, nullptr, kNoArgument);
        }
        if (object == nullptr) CNeoFailure::Fail(CNeoFailure::kNoSuchObject);
    }
    entry->fObject = object;
    return object;
}

CNeoPersist* FetchObjectById(const void* idField) {
    if (idField == nullptr) return nullptr;
    ObjectDatabase* database = CurrentIndexDatabase != nullptr ? CurrentIndexDatabase : CurrentDatabase;
    if (database == nullptr) return nullptr;
    int32_t id = 0;
    std::memcpy(&id, idField, sizeof id);
    CNeoIDSelect key(id);
    CNeoPersist* object = database->FindObject(CurrentClassId, &key, true, nullptr, nullptr, kNoArgument);
    // The database keeps the object alive through its index entry.
    if (object != nullptr) object->ReleaseRef();
    return object;
}

CNeoPersist* FindObjectById(int32_t classId, int32_t id, ObjectDatabase* database) {
    if (classId == 0 || id == 0 || database == nullptr) return nullptr;
    CNeoIDSelect key(id);
    return database->FindObject(classId, &key, false, nullptr, nullptr, kNoArgument);
}

ObjectSelection::ObjectSelection(int32_t classId, ObjectDatabase* database, DatabaseSelect* select)
    : fDatabase(database) {
    if (fDatabase != nullptr) fIterator = fDatabase->NewClassIterator(classId, select, false, 1, -1);
}

ObjectSelection::~ObjectSelection() { delete fIterator; }

CNeoPersist* ObjectSelection::NextObject() {
    if (fIterator == nullptr) return nullptr;
    CNeoPersist* object = nullptr;
    if (!fStarted) {
        fStarted = true;
        object = fIterator->CurrentObject();
    }
    if (object == nullptr) object = fIterator->NextObject();
    if (object != nullptr) object->AddRef();
    return object;
}
