#pragma once

#include <cstdint>

#include "content/KVName.h"
#include "objectdb/lists/RecordFields.h"

// A person of the game's fiction, and the player. Both store only their
// name's id; a player's record is a character's record, byte for byte: only
// the class it is stored under differs.
//
// Stored record after the persistent prefix:
//   u32  fNameId  (101)

class KVCharacter : public DescribedPersist<KVCharacter>, public NamedObject<KVCharacter> {
public:
    static constexpr int32_t kClassId = 44;
    static const RecordShape& Record();

    KVCharacter() = default;
    // Names it on database, or on the current one when none is given.
    KVCharacter(const String& name, const String& secondText, GameDatabase* database = nullptr);

    uint32_t fNameId = 0;
};

class KVPlayer : public KVCharacter {
public:
    static constexpr int32_t kClassId = 68;

    KVPlayer() = default;
    // Named on the current game database.
    KVPlayer(const String& name, const String& secondText) : KVCharacter(name, secondText) {}

    int32_t ClassId() const override { return kClassId; }
};
