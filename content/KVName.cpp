/*
 * Keeps the texts of named objects in KVName objects of their own and lets an owner reach them by
 * id. Reads go through FindName and give empty text when nothing is found. Writes go through
 * SetNameTexts, which reuses or creates the KVName, after which the owner's field takes the
 * resulting id and the owner is marked modified. The functions taking a database do not fall back
 * to the current one themselves; callers pass a null database through NameDatabase first.
 */
#include "content/KVName.h"

#include "content/GameDatabase.h"

const RecordShape& KVName::Record() {
    static constexpr RecordDescription<KVName, 2> kRecord{
        {Text<&KVName::fName>("fName", 101), Text<&KVName::fSecondText>("fSecondText", 102)}};
    return kRecord;
}

KVName::KVName(const String& name, const String& secondText) {
    SetName(name);
    SetSecondText(secondText);
}

GameDatabase* NameDatabase(GameDatabase* database) {
    return database != nullptr ? database : CurrentGameDatabase();
}

namespace {

ObjectRef<KVName> FindName(GameDatabase* database, uint32_t nameId) {
    if (database == nullptr || nameId == 0) return {};
    return FindContent<KVName>(static_cast<int32_t>(nameId), database);
}

}  // namespace

SafeString GetNameText(GameDatabase* database, uint32_t nameId) {
    ObjectRef<KVName> name = FindName(database, nameId);
    return name.IsNull() ? SafeString() : name->GetName();
}

SafeString GetSecondNameText(GameDatabase* database, uint32_t nameId) {
    ObjectRef<KVName> name = FindName(database, nameId);
    return name.IsNull() ? SafeString() : name->GetSecondText();
}

uint32_t SetNameTexts(GameDatabase* database, const String* name, const String* secondText, uint32_t nameId) {
    // The store is checked before the lookup, so that a closed store is not mistaken for a missing
    // name and no KVName is made that could not be added.
    if (database == nullptr || database->OpenStoreForClass(KVName::kClassId) == nullptr) return 0;
    ObjectRef<KVName> object = FindName(database, nameId);
    if (object.IsNull()) {
        // A name id that no longer resolves gets a new KVName too: answering 0
        // would leave the owner without its name and the text lost.
        object.Assign(ObjectRef<KVName>(new KVName(), kAdoptRef));
        if (!AddNameObject(database, object.Get())) return 0;
    }
    // A null text is skipped, so setting only the second text on a fresh KVName leaves its name
    // empty.
    if (name != nullptr) object->SetName(*name);
    if (secondText != nullptr) object->SetSecondText(*secondText);
    return static_cast<uint32_t>(object->fID);
}

namespace {

void SetOwnerTexts(GameDatabase* database, const String* name, const String* secondText, CNeoPersist* owner,
                   uint32_t* field) {
    if (owner == nullptr || field == nullptr) return;
    const uint32_t id = SetNameTexts(database, name, secondText, *field);
    // 0 means nothing could be stored (no database, closed store): the owner
    // keeps the name it had.
    if (id == 0) return;
    *field = id;
    // The id was written through a plain pointer, which marks nothing, so the owner has to be told
    // that its record changed.
    owner->ApplyStateEvent(CNeoPersist::kEventModified);
}

}  // namespace

void SetNameText(GameDatabase* database, const String& text, CNeoPersist* owner, uint32_t* field) {
    SetOwnerTexts(database, &text, nullptr, owner, field);
}

void SetSecondNameText(GameDatabase* database, const String& text, CNeoPersist* owner, uint32_t* field) {
    SetOwnerTexts(database, nullptr, &text, owner, field);
}

bool AddNameObject(GameDatabase* database, KVName* name) {
    if (name == nullptr || database == nullptr) return false;
    CNeoObjectStore* store = database->OpenStoreForClass(KVName::kClassId);
    if (store == nullptr) return false;
    store->AddObject(name, 1, 0);
    return true;
}

void RemoveNameObject(GameDatabase* database, KVName* name) {
    if (name == nullptr || database == nullptr) return;
    CNeoObjectStore* store = database->OpenStoreForClass(KVName::kClassId);
    if (store != nullptr) store->RemoveObject(name, 1);
}

void DeleteName(GameDatabase* database, uint32_t* field) {
    if (field == nullptr) return;
    // The local reference holds the object while it is being removed. No owner is passed in, so
    // marking the owner modified after its field is cleared is up to the caller.
    if (ObjectRef<KVName> name = FindName(database, *field); !name.IsNull()) RemoveNameObject(database, name.Get());
    *field = 0;
}
