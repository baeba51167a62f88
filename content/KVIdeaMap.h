#pragma once

#include <cstdint>

#include "content/StoredField.h"
#include "core/ObjectRef.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"

class GameDatabase;
class KVConversation;
class KVIdeaIcon;

// An idea map pairs an idea icon with the conversation the icon opens when the
// player uses it on a character; a character view names the list of idea maps
// that apply there.

// Stored record after the persistent prefix:
//   0  u32  fIdeaIconId       (tag 101)
//   4  u32  fConversationId   (tag 102)
class KVIdeaMap : public DescribedPersist<KVIdeaMap> {
public:
    static constexpr int32_t kClassId = 76;
    static const RecordShape& Record();

    KVIdeaMap() = default;

    uint32_t GetIdeaIconId() const { return fIdeaIconId; }
    uint32_t GetConversationId() const { return fConversationId; }
    // The objects the ids name, from database (null: the current one),
    // counted for the caller; null for id 0, a missing object or no database.
    ObjectRef<KVIdeaIcon> GetIdeaIcon(GameDatabase* database = nullptr) const;
    ObjectRef<KVConversation> GetConversation(GameDatabase* database = nullptr) const;
    void SetIdeaIconId(uint32_t id) { SetStoredField(this, fIdeaIconId, id); }
    void SetConversationId(uint32_t id) { SetStoredField(this, fConversationId, id); }

    bool Equals(const KVIdeaMap& other) const
    {
        return fIdeaIconId == other.fIdeaIconId && fConversationId == other.fConversationId;
    }
    bool Greater(const KVIdeaMap&) const { return false; }

    uint32_t fIdeaIconId = 0;
    uint32_t fConversationId = 0;
};

// The idea maps of a character view, in the order added. Stored record after
// the persistent prefix: the part reference of fItems (tag 101).
class KVIdeaMapList : public DescribedPersist<KVIdeaMapList> {
public:
    static constexpr int32_t kClassId = 77;
    static const RecordShape& Record();

    KVIdeaMapList() : fItems(this) {}

    ObjectRefList<KVIdeaMap>& Items() { return fItems; }

    ObjectRefList<KVIdeaMap> fItems;
};
