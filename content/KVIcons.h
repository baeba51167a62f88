#pragma once

#include <cstdint>

#include "content/DefaultSlots.h"
#include "content/IdListClasses.h"
#include "core/ObjectRef.h"
#include "core/String.h"
#include "objectdb/lists/RecordFields.h"
#include "objectdb/objects/KVIcon.h"

// The five icon classes: actions, emotions, pieces of evidence, ideas and
// inventory items. They share KVIcon's stored record, which KVIcon reads and
// writes itself; they differ in nothing but their class ids. Their record
// descriptions only show those fields:
//   0   fNameId             (101)
//   4   fFirstAssetListId   (102)
//   8   fSecondAssetListId  (103)
//   12  fFirstCursorId      (104)
//   16  fThirdAssetListId   (105)
//   20  fTriggerListId      (106)
//   24  fSecondCursorId     (107, data version 4 on)

class GameDatabase;
class KVCursor;

// KVIcon as the content model uses it: its name, and the objects its ids
// name. Every icon class derives from it, so code that holds an icon of any
// class reaches these through one type. Each lookup takes the database to
// search (none: the current one) and answers its object counted for the
// caller, or null for id 0, a missing object or no database.
class ContentIcon : public KVIcon {
public:
    ContentIcon() = default;
    // SetName, then SetSecondName, on database or the current one.
    ContentIcon(const String& name, const String& secondText, GameDatabase* database = nullptr);

    // The stored record as KVIcon reads it, except that a record from before
    // data version 4 leaves the icon without a second cursor rather than with
    // the one it held in memory.
    void Read(CNeoStream* stream, uint32_t tag) override;

    // The name members over fNameId; without a database getters answer the
    // empty text and setters change nothing.
    SafeString GetName(GameDatabase* database = nullptr) const;
    SafeString GetSecondName(GameDatabase* database = nullptr) const;
    void SetName(const String& text, GameDatabase* database = nullptr);
    void SetSecondName(const String& text, GameDatabase* database = nullptr);

    ObjectRef<KVAssetRefList> GetFirstAssetRefList(GameDatabase* database = nullptr) const;
    ObjectRef<KVAssetRefList> GetSecondAssetRefList(GameDatabase* database = nullptr) const;
    ObjectRef<KVAssetRefList> GetThirdAssetRefList(GameDatabase* database = nullptr) const;
    // The first asset of each list; null also for an empty list.
    ObjectRef<KVAssetRef> GetFirstListAsset(GameDatabase* database = nullptr) const;
    ObjectRef<KVAssetRef> GetSecondListAsset(GameDatabase* database = nullptr) const;
    ObjectRef<KVAssetRef> GetThirdListAsset(GameDatabase* database = nullptr) const;
    ObjectRef<KVCursor> FindFirstCursor(GameDatabase* database = nullptr) const;
    ObjectRef<KVCursor> FindSecondCursor(GameDatabase* database = nullptr) const;
    ObjectRef<KVTriggerList> GetTriggerList(GameDatabase* database = nullptr) const;

private:
    // The stored name id is signed; the name functions take an unsigned field.
    void StoreName(void (*set)(GameDatabase*, const String&, CNeoPersist*, uint32_t*), const String& text,
                   GameDatabase* database);
};

template <class C>
class IconClass : public DescribedPersist<C, ContentIcon> {
public:
    using DescribedPersist<C, ContentIcon>::DescribedPersist;

    static const RecordShape& Record();
};

class KVActionIcon : public IconClass<KVActionIcon> {
public:
    static constexpr int32_t kClassId = 71;
    using IconClass::IconClass;
};

class KVEmotionIcon : public IconClass<KVEmotionIcon> {
public:
    static constexpr int32_t kClassId = 72;
    using IconClass::IconClass;
};

class KVEvidenceIcon : public IconClass<KVEvidenceIcon> {
public:
    static constexpr int32_t kClassId = 73;
    using IconClass::IconClass;
};

class KVIdeaIcon : public IconClass<KVIdeaIcon> {
public:
    static constexpr int32_t kClassId = 74;
    using IconClass::IconClass;
};

class KVInventory : public IconClass<KVInventory> {
public:
    static constexpr int32_t kClassId = 75;
    using IconClass::IconClass;
};

// KVIcons.cpp holds the one record description of each icon class.
extern template class IconClass<KVActionIcon>;
extern template class IconClass<KVEmotionIcon>;
extern template class IconClass<KVEvidenceIcon>;
extern template class IconClass<KVIdeaIcon>;
extern template class IconClass<KVInventory>;

// Three KVCursor ids, the twin of KVDefaultHotSpots.
class KVDefaultCursors : public DefaultSlots<KVDefaultCursors> {
public:
    static constexpr int32_t kClassId = 62;
    static const RecordShape& Record();

    // The cursor of slot index, counted for the caller; null for an index
    // outside 0..2, an empty slot, a missing cursor or no database.
    ObjectRef<KVCursor> FindCursor(int32_t index, GameDatabase* database = nullptr) const;

    // Clears every slot that holds cursor's id (no cursor: nothing), then
    // marks the object changed whether or not a slot held it.
    void ForgetCursor(const CNeoPersist* cursor);
};
