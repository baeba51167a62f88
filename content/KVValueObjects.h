#pragma once

#include <cstdint>

#include "content/EmbeddedBlob.h"
#include "core/String.h"
#include "objectdb/lists/RecordFields.h"

// The value objects of script variables whose value does not fit in 32 bits,
// each kept in the saved-state store and owned by the one variable that
// holds its id.
//
// KVBlob record after the persistent prefix:
//   0  blob  fBody  (tag 101)  the bytes' reference (mark, count)
//
// KVString record after the persistent prefix:
//   0  text  fText  (tag 101)  the text's reference; a text never set stays
//                              without text through a write and a read
class KVBlob : public DescribedPersist<KVBlob> {
public:
    static constexpr int32_t kClassId = 67;
    static const RecordShape& Record();

    KVBlob() : fBody(this) {}
    // A copy of count bytes at bytes.
    KVBlob(const void* bytes, uint32_t count);

    // Loaded from the file on first use; null when empty.
    void* GetData() { return fBody.GetDataPtr(); }
    uint32_t GetSize() const { return fBody.GetSize(); }
    // Replaces the body by a copy of count bytes at bytes.
    void SetData(const void* bytes, uint32_t count) { fBody.SetData(bytes, count); }

    EmbeddedBlob fBody;
};

class KVString : public DescribedPersist<KVString> {
public:
    static constexpr int32_t kClassId = 80;
    static const RecordShape& Record();

    KVString() = default;
    explicit KVString(const String& text);
    explicit KVString(const char* text);

    // Both mark the object changed.
    void SetText(const String& text);
    void SetText(const char* text);
    // Neither marks the object changed.
    const char* GetText() const { return fText.Text(); }
    const String& Text() const { return fText; }
    // Marks the object changed, as the caller may edit the text in place.
    String& TextForEdit();

    String fText;
};

class GameDatabase;
class KVVariable;
class PersistentList;

// Ties a value object to its variable. Add: the saved-state store of database
// (null: the current one) takes the object, giving it an id; false for a null
// object, no open store or a null variable (the object is added all the
// same). Then the variable records the value's type code and id.
bool AddVariableValue(GameDatabase* database, KVString* value, KVVariable* variable);
bool AddVariableValue(GameDatabase* database, KVBlob* value, KVVariable* variable);
bool AddVariableValue(GameDatabase* database, PersistentList* value, KVVariable* variable);
// The variable records the value's type code and id, the store untouched;
// false when either is null. The database is not used.
bool LinkVariableValue(GameDatabase* database, KVString* value, KVVariable* variable);
bool LinkVariableValue(GameDatabase* database, KVBlob* value, KVVariable* variable);
bool LinkVariableValue(GameDatabase* database, PersistentList* value, KVVariable* variable);
// Detaches the variable first (Boolean 0), so that the unlinking passes no
// longer find it as a referrer; then unlinks every other reference to the
// object and takes it out of the saved-state store.
void RemoveVariableValue(GameDatabase* database, KVString* value, KVVariable* variable);
void RemoveVariableValue(GameDatabase* database, KVBlob* value, KVVariable* variable);
void RemoveVariableValue(GameDatabase* database, PersistentList* value, KVVariable* variable);
// When detach is set and there is a variable: Boolean 0.
void UnlinkVariableValue(bool detach, KVVariable* variable);
// Both unlinking passes for the object (null: nothing).
void UnlinkValueReferences(GameDatabase* database, CNeoPersist* value);
