/*
 * Defines the stored layout of text and blob values, and moves value objects into and out of the
 * saved-state store in step with the variable that holds their id. The three overloads of each
 * public function differ only in class id or type code and pass through the shared helpers
 * AddValue, LinkValue and RemoveValue. Adding works on the store first and the variable second;
 * removal goes the other way round.
 */
#include "content/KVValueObjects.h"

#include "content/GameDatabase.h"
#include "content/KVVariable.h"
#include "content/ReferenceMaintenance.h"
#include "objectdb/lists/PersistentList.h"

const RecordShape& KVBlob::Record() {
    static constexpr RecordDescription<KVBlob, 1> kRecord{{
        Blob<&KVBlob::fBody>("fBody", 101),
    }};
    return kRecord;
}

KVBlob::KVBlob(const void* bytes, uint32_t count) : fBody(this) { fBody.SetData(bytes, count); }

const RecordShape& KVString::Record() {
    // The leading :: is needed because KVString's own Text() hides the field template of the same
    // name inside this member function.
    static constexpr RecordDescription<KVString, 1> kRecord{{
        ::Text<&KVString::fText>("fText", 101),
    }};
    return kRecord;
}

KVString::KVString(const String& text) : fText(text) {}

KVString::KVString(const char* text) : fText(text) {}

void KVString::SetText(const String& text) {
    fText.Assign(text);
    ApplyStateEvent(kEventModified);
}

void KVString::SetText(const char* text) {
    fText.Assign(text);
    ApplyStateEvent(kEventModified);
}

String& KVString::TextForEdit() {
    // The mark is set at the call, not at the edit, so a caller should ask again for each round of
    // edits instead of keeping the reference.
    ApplyStateEvent(kEventModified);
    return fText;
}

namespace {

GameDatabase* Resolve(GameDatabase* database) { return database != nullptr ? database : CurrentGameDatabase(); }

bool LinkValue(CNeoPersist* value, KVVariable* variable, uint8_t type) {
    if (value == nullptr || variable == nullptr) return false;
    // SetType also marks the variable changed, which SetValueId does not, so the pair must stay
    // together for the new id to be saved.
    variable->SetType(type);
    variable->SetValueId(value->fID);
    return true;
}

bool AddValue(GameDatabase* database, CNeoPersist* value, int32_t classId, KVVariable* variable, uint8_t type) {
    database = Resolve(database);
    if (value == nullptr || database == nullptr) return false;
    CNeoObjectStore* store = database->OpenStoreForClass(classId);
    if (store == nullptr) return false;
    // This must come before LinkValue: the object gets its fID here, and linking first would
    // record the id it had before.
    store->AddObject(value, 1, 0);
    return LinkValue(value, variable, type);
}

void RemoveValue(GameDatabase* database, CNeoPersist* value, int32_t classId, KVVariable* variable) {
    if (value == nullptr) return;
    UnlinkVariableValue(true, variable);
    UnlinkValueReferences(database, value);
    database = Resolve(database);
    // Detaching and unlinking have already run, so without a database only the removal from the
    // store is skipped.
    if (database == nullptr) return;
    CNeoObjectStore* store = database->OpenStoreForClass(classId);
    if (store != nullptr) store->RemoveObject(value, 1);
}

}  // namespace

bool AddVariableValue(GameDatabase* database, KVString* value, KVVariable* variable) {
    return AddValue(database, value, KVString::kClassId, variable, KVVariable::kString);
}

bool AddVariableValue(GameDatabase* database, KVBlob* value, KVVariable* variable) {
    return AddValue(database, value, KVBlob::kClassId, variable, KVVariable::kBlob);
}

bool AddVariableValue(GameDatabase* database, PersistentList* value, KVVariable* variable) {
    return AddValue(database, value, PersistentList::kClassId, variable, KVVariable::kList);
}

bool LinkVariableValue(GameDatabase*, KVString* value, KVVariable* variable) {
    return LinkValue(value, variable, KVVariable::kString);
}

bool LinkVariableValue(GameDatabase*, KVBlob* value, KVVariable* variable) {
    return LinkValue(value, variable, KVVariable::kBlob);
}

bool LinkVariableValue(GameDatabase*, PersistentList* value, KVVariable* variable) {
    return LinkValue(value, variable, KVVariable::kList);
}

void RemoveVariableValue(GameDatabase* database, KVString* value, KVVariable* variable) {
    RemoveValue(database, value, KVString::kClassId, variable);
}

void RemoveVariableValue(GameDatabase* database, KVBlob* value, KVVariable* variable) {
    RemoveValue(database, value, KVBlob::kClassId, variable);
}

void RemoveVariableValue(GameDatabase* database, PersistentList* value, KVVariable* variable) {
    RemoveValue(database, value, PersistentList::kClassId, variable);
}

void UnlinkVariableValue(bool detach, KVVariable* variable) {
    if (!detach || variable == nullptr) return;
    // Type and id are reset together: a Boolean left with the old id 12 would read as the number
    // 12.
    variable->SetType(KVVariable::kBoolean);
    variable->SetValueId(0);
}

void UnlinkValueReferences(GameDatabase* database, CNeoPersist* value) {
    if (value == nullptr) return;
    ReferenceMaintenance& maintenance = CurrentReferenceMaintenance();
    // The database goes on as given, null included; Resolve is applied only for the store lookups.
    maintenance.UnlinkEnabledReferences(database, nullptr, value);
    maintenance.UnlinkReferences(database, nullptr, value);
}
