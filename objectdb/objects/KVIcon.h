#pragma once

#include <cstdint>

#include "objectdb/objects/Persist.h"

class CNeoFormat;

// The stored base of the five icon classes (action, emotion, evidence, idea and
// inventory icons). Abstract: it has no class id of its own and is never
// registered; objects always belong to one of the subclasses, which use these
// operations as their own.
//
// Stored record: the persistent prefix, then as signed 32-bit values the name,
// asset lists A and B, cursor A, asset list C and the trigger list, then cursor
// B only from data version 4 on. The member order differs from the file order:
// cursor B sits fifth in memory and is stored last.
class KVIcon : public CNeoPersist {
public:
    static constexpr uint32_t kNameTag = 101;
    static constexpr uint32_t kFirstAssetListTag = 102;
    static constexpr uint32_t kSecondAssetListTag = 103;
    static constexpr uint32_t kFirstCursorTag = 104;
    static constexpr uint32_t kThirdAssetListTag = 105;
    static constexpr uint32_t kTriggerListTag = 106;
    static constexpr uint32_t kSecondCursorTag = 107;
    // The first data version whose records carry cursor B.
    static constexpr uint32_t kSecondCursorDataVersion = 4;

    KVIcon() = default;
    ~KVIcon() override = 0;

    int32_t StoredLength(const CNeoFormat* format) override;
    // False without a stream.
    bool Commit(CNeoStream* stream, bool force, bool compact, bool descend) override;
    // Both do nothing without a stream or without the stream's format. A record
    // older than data version 4 leaves cursor B as it was.
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    void AddToFile() override;
    void RemoveFromFile() override;

    int32_t GetNameId() const { return fNameId; }
    int32_t GetFirstAssetListId() const { return fFirstAssetListId; }
    int32_t GetSecondAssetListId() const { return fSecondAssetListId; }
    int32_t GetThirdAssetListId() const { return fThirdAssetListId; }
    int32_t GetFirstCursorId() const { return fFirstCursorId; }
    int32_t GetSecondCursorId() const { return fSecondCursorId; }
    int32_t GetTriggerListId() const { return fTriggerListId; }

    // Each stores the ID and marks the icon changed.
    void SetNameId(int32_t id);
    void SetFirstAssetListId(int32_t id);
    void SetSecondAssetListId(int32_t id);
    void SetThirdAssetListId(int32_t id);
    void SetFirstCursorId(int32_t id);
    void SetSecondCursorId(int32_t id);
    void SetTriggerListId(int32_t id);

    // Object IDs, 0 for none.
    int32_t fNameId = 0;
    int32_t fFirstAssetListId = 0;
    int32_t fSecondAssetListId = 0;
    int32_t fFirstCursorId = 0;
    int32_t fSecondCursorId = 0;
    int32_t fThirdAssetListId = 0;
    int32_t fTriggerListId = 0;

private:
    void StoreId(int32_t& field, int32_t id);
};
