/*
 * Supplies the store and list primitives on which the delete cascades are built. Store calls first
 * resolve a null database to the current one, then use IsStored to make entering and removing
 * repeatable. List edits turn an object id into an index and work at that position.
 */
#include "reports/MaintenanceSupport.h"

#include <algorithm>


GameDatabase* MaintenanceDatabase(GameDatabase* database) {
    return database != nullptr ? database : CurrentGameDatabase();
}

bool IsStored(GameDatabase* database, CNeoPersist* object) {
    if (object == nullptr || object->fID == 0) return false;
    // Compares pointers, not just ids, so a second object carrying the same class and id does not
    // count as stored.
    return FindContentObject(object->ClassId(), object->fID, MaintenanceDatabase(database)).Get() == object;
}

bool EnterInStore(GameDatabase* database, CNeoPersist* object) {
    database = MaintenanceDatabase(database);
    if (object == nullptr || database == nullptr) return false;
    CNeoObjectStore* store = database->OpenStoreForClass(object->ClassId());
    if (store == nullptr) return false;
    // An object already stored is not added again, yet the answer is still true.
    if (!IsStored(database, object)) store->AddObject(object, 1, 0);
    return true;
}

void RemoveFromStore(GameDatabase* database, CNeoPersist* object) {
    database = MaintenanceDatabase(database);
    if (object == nullptr || database == nullptr || !IsStored(database, object)) return;
    CNeoObjectStore* store = database->OpenStoreForClass(object->ClassId());
    if (store != nullptr) store->RemoveObject(object, 1);
}

std::vector<ObjectRef<CNeoPersist>> StoredObjects(GameDatabase* database, int32_t classId) {
    std::vector<ObjectRef<CNeoPersist>> objects;
    database = MaintenanceDatabase(database);
    if (database == nullptr) return objects;
    ObjectSelection walk = SelectClass(classId, database);
    while (CNeoPersist* next = walk.NextObject()) objects.emplace_back(next, kAdoptRef);
    return objects;
}

std::vector<int32_t> EntryIds(ObjectRefListBase& list) {
    std::vector<int32_t> ids;
    list.CollectIds(ids);
    return ids;
}

bool RemoveEntry(ObjectRefListBase& list, int32_t id) {
    const std::vector<int32_t> ids = EntryIds(list);
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end()) return false;
    RefListCursorScope cursor(&list);
    // The index comes from the id snapshot taken above, so the list must not change in between.
    // Removing id 9 from 7, 9, 9 takes index 1 and leaves the later 9.
    return list.RemoveObjectAtIndex(static_cast<int32_t>(found - ids.begin()));
}

bool AppendEntry(ObjectRefListBase& list, CNeoPersist* object) {
    if (object == nullptr) return false;
    if (!list.AddObject(object)) return false;
    if (list.fCursor != nullptr) list.ToLastObject();
    return true;
}

bool InsertEntry(ObjectRefListBase& list, CNeoPersist* object, int32_t position) {
    if (object == nullptr || position < -1 || position > list.ObjectCount()) return false;
    if (position == -1) return AppendEntry(list, object);
    RefListCursorScope cursor(&list);
    if (list.fCursor == nullptr) return false;
    if (position == 0) {
        list.ToFirstObject();
        return list.InsertObjectBeforeCurrent(object);
    }
    // Steps to the entry before the target: position 2 in a list of three stands on index 1 and
    // inserts after it. A position equal to the count therefore lands after the last entry.
    list.ToObjectIndex(position - 1);
    return list.InsertObjectAfterCurrent(object);
}
