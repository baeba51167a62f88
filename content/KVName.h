#pragma once

#include <cstdint>

#include "content/StoredField.h"
#include "core/String.h"
#include "objectdb/lists/RecordFields.h"
#include "objectdb/objects/Persist.h"

// Names of world objects. A named object stores only the id of a KVName in the
// content store; the texts live in the KVName and are reached through the
// functions below.
// (1) A KVName is reached only through the id its owner keeps; nothing looks a
//     name up by its text.
// (2) An owner given a text while it has no name (id 0), or while its KVName is
//     gone from the store, gets a new KVName: a name text is never dropped.
// (3) Without a database (none given and none current) getters answer the
//     empty text and setters change nothing.
//
// Stored record of KVName after the persistent prefix:
//   text  fName        (101)
//   text  fSecondText  (102)

class GameDatabase;

class KVName : public DescribedPersist<KVName> {
public:
    static constexpr int32_t kClassId = 47;
    static const RecordShape& Record();

    KVName() = default;
    KVName(const String& name, const String& secondText);

    // Both mark the name changed.
    void SetName(const String& name) { SetStoredField(this, fName, name); }
    void SetSecondText(const String& text) { SetStoredField(this, fSecondText, text); }
    SafeString GetName() const { return fName; }
    // The empty text when there is no second text.
    SafeString GetSecondText() const { return SafeString(fSecondText); }

    SafeString fName;
    String fSecondText;
};

// The given database, or the current game database when none is given.
GameDatabase* NameDatabase(GameDatabase* database);

// The texts of the KVName with nameId in database's content store; the empty
// text for id 0, a missing name, a closed store or no database.
SafeString GetNameText(GameDatabase* database, uint32_t nameId);
SafeString GetSecondNameText(GameDatabase* database, uint32_t nameId);

// Puts the given texts (null: left as they are) into the KVName with nameId,
// making a new one when nameId is 0 or names no KVName any more; answers the
// id of the KVName that holds them, 0 when none could be made (no database,
// closed store).
uint32_t SetNameTexts(GameDatabase* database, const String* name, const String* secondText, uint32_t nameId);

// The owner's field takes the id SetNameTexts answers and the owner is marked
// changed, also when the text is the one it had. Nothing without an owner or
// a field.
void SetNameText(GameDatabase* database, const String& text, CNeoPersist* owner, uint32_t* field);
void SetSecondNameText(GameDatabase* database, const String& text, CNeoPersist* owner, uint32_t* field);

// Adds name to the content store; false without a name or an open store.
bool AddNameObject(GameDatabase* database, KVName* name);
// Removes name from the content store; nothing without a name.
void RemoveNameObject(GameDatabase* database, KVName* name);
// Removes the KVName that *field names, if it is still there, and sets the
// field to 0 in any case.
void DeleteName(GameDatabase* database, uint32_t* field);

// The name members every named class offers, over its fNameId; a null
// database means the current game database.
template <class Derived>
class NamedObject {
public:
    uint32_t GetNameId() const { return Self().fNameId; }
    void SetNameId(uint32_t id) { SetStoredField(&Self(), Self().fNameId, id); }
    SafeString GetName(GameDatabase* database = nullptr) const
    {
        return GetNameText(NameDatabase(database), Self().fNameId);
    }
    SafeString GetSecondName(GameDatabase* database = nullptr) const
    {
        return GetSecondNameText(NameDatabase(database), Self().fNameId);
    }
    void SetName(const String& text, GameDatabase* database = nullptr)
    {
        SetNameText(NameDatabase(database), text, &Self(), &Self().fNameId);
    }
    void SetSecondName(const String& text, GameDatabase* database = nullptr)
    {
        SetSecondNameText(NameDatabase(database), text, &Self(), &Self().fNameId);
    }

protected:
    // The constructors' form: the name first makes the KVName, the second
    // text then reuses it.
    void SetNames(const String& name, const String& secondText, GameDatabase* database)
    {
        SetName(name, database);
        SetSecondName(secondText, database);
    }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
};
