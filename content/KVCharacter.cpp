/*
 * Gives a character its stored record of one field and a constructor that names it through
 * SetNames.
 */
#include "content/KVCharacter.h"

const RecordShape& KVCharacter::Record() {
    static constexpr RecordDescription<KVCharacter, 1> kRecord{{Long<&KVCharacter::fNameId>("fNameId", 101)}};
    return kRecord;
}

KVCharacter::KVCharacter(const String& name, const String& secondText, GameDatabase* database) {
    SetNames(name, secondText, database);
}
