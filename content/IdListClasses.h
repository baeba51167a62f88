#pragma once

#include <cstdint>

#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVNav.h"
#include "content/KVTrigger.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"

class GameDatabase;

// Stored objects that are nothing but one list of object ids, kept in the
// list's own part (a CNeoIDList stored apart from the record). A view keeps
// one of each by id. The list neither owns nor orders its elements: they stay
// in the order added and compare by object id.
//
// Stored record after the persistent prefix:
//   part reference  fItems  (101)

template <class C, class E>
class IdListObject : public DescribedPersist<C> {
public:
    IdListObject() : fItems(this) {}

    static const RecordShape& Record()
    {
        static constexpr RecordDescription<IdListObject, 1> kRecord{{RefList<&IdListObject::fItems>("fItems", 101)}};
        return kRecord;
    }

    ObjectRefList<E>& Items() { return fItems; }

    ObjectRefList<E> fItems;
};

class KVCharViewList : public IdListObject<KVCharViewList, KVCharView> {
public:
    static constexpr int32_t kClassId = 46;
};

class KVNav_List : public IdListObject<KVNav_List, KVNav> {
public:
    static constexpr int32_t kClassId = 52;
};

class KVExplorableList : public IdListObject<KVExplorableList, KVExplorable> {
public:
    static constexpr int32_t kClassId = 56;
};

// The first asset of the asset list with assetListId in database (the current
// game database when null), counted for the caller; null for id 0, a missing
// or empty list, or no database. The list's cursor is left as it was.
ObjectRef<KVAssetRef> FirstAssetOf(uint32_t assetListId, GameDatabase* database);

// The trigger list with triggerListId in database (the current game database
// when null), counted for the caller; null for id 0, a missing list or no
// database.
ObjectRef<KVTriggerList> FindTriggerList(uint32_t triggerListId, GameDatabase* database);
