/*
 * Hands out and takes back extents through the current database, checking arguments and rounding
 * lengths on the way. The In variants switch the current database for one call and then use the
 * plain function. FileSpaceBusy keeps searches and frees from running inside one another: a nested
 * search answers 0, and a nested free is queued as a request that calls FreeFileSpaceIn when it is
 * performed.
 */
#include "objectdb/objects/FileSpace.h"

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/objects/IndexContext.h"
#include "objectdb/objects/ObjectDatabase.h"

bool FileSpaceBusy = false;

namespace {

// The class of the free list's nodes, which the space operations walk.
constexpr int32_t kFreeListClass = 5;

}  // namespace

int32_t RoundFileSpaceLength(int32_t length) {
    if (length <= 0) return length;
    // Adding 7 and clearing the low three bits rounds up: 13 gives 20 and then 16, while 16 gives
    // 23 and stays 16.
    return static_cast<int32_t>((static_cast<uint32_t>(length) + 7u) & ~7u);
}

uint32_t AllocateFileSpace(int32_t length) {
    ObjectDatabase* database = CurrentDatabase;
    if (length <= 0 || database == nullptr) return 0;
    return database->AllocateSpace(RoundFileSpaceLength(length));
}

uint32_t AllocateFileSpaceIn(ObjectDatabase* database, int32_t length) {
    CurrentDatabaseScope scope(database);
    return AllocateFileSpace(length);
}

uint32_t FindFreeSpace(int32_t length, uint32_t limit, bool exact) {
    ObjectDatabase* database = CurrentDatabase;
    if (FileSpaceBusy || length <= 0 || database == nullptr) return 0;
    // Both guards put the earlier values back on leaving, also when FindSpace fails, so an
    // interrupted walk of another tree gets its leaf class back.
    SavedValue<bool> busy(&FileSpaceBusy, true);
    SavedValue<int32_t> indexClass(&CurrentIndexClass, kFreeListClass);
    return database->FindSpace(RoundFileSpaceLength(length), limit, exact);
}

uint32_t FindFreeSpaceIn(ObjectDatabase* database, int32_t length, uint32_t limit, bool exact) {
    CurrentDatabaseScope scope(database);
    return FindFreeSpace(length, limit, exact);
}

void FreeFileSpace(uint32_t mark, int32_t length) {
    ObjectDatabase* database = CurrentDatabase;
    if (length <= 0 || mark == 0 || database == nullptr) return;
    if (FileSpaceBusy) {
        // The length is queued as given; FreeFileSpace rounds it when the request is carried out.
        DeferFileSpaceFree(database, mark, length);
        return;
    }
    SavedValue<bool> busy(&FileSpaceBusy, true);
    SavedValue<int32_t> indexClass(&CurrentIndexClass, kFreeListClass);
    database->FreeSpace(mark, RoundFileSpaceLength(length));
}

void FreeFileSpaceIn(ObjectDatabase* database, uint32_t mark, int32_t length) {
    CurrentDatabaseScope scope(database);
    FreeFileSpace(mark, length);
}

void DeferFileSpaceFree(ObjectDatabase* database, uint32_t mark, int32_t length) {
    if (database == nullptr || TheNeoApp == nullptr) return;
    auto* request = new CNeoDeferredFree(database, mark, length);
    // A request that is refused, or whose adding fails, stays ours.
    bool added = false;
    CNeoFailure::Guard([&] { added = TheNeoApp->AddRequest(request); }, [&] { delete request; });
    if (!added) delete request;
}

CNeoDeferredFree::CNeoDeferredFree(ObjectDatabase* database, uint32_t mark, int32_t length)
    : fLength(length), fMark(mark), fDatabase(database) {
    if (fDatabase != nullptr) fDatabase->AdjustPendingFrees(1);
}

bool CNeoDeferredFree::Perform(int32_t* /*units*/) {
    if (fDatabase != nullptr && fDatabase->DefersRequest(kDeferredFree)) return false;
    if (fDatabase != nullptr) {
        ObjectDatabase* database = fDatabase;
        // Cleared first, so that a second Perform cannot free the extent again. The count is
        // lowered last: if the free has to be deferred once more, the new request has already
        // raised it.
        fDatabase = nullptr;
        FreeFileSpaceIn(database, fMark, fLength);
        database->AdjustPendingFrees(-1);
    }
    return true;
}
