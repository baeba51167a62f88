/*
 * Describes how a standard action and the list of them are stored, resolves the action's id afresh
 * at each request, and has the setters report a modification that a direct write to the public
 * fields would not.
 */
#include "content/KVStdAction.h"

#include "content/GameDatabase.h"

const RecordShape& KVStdAction::Record() {
    static constexpr RecordDescription<KVStdAction, 3> kRecord{{
        Long<&KVStdAction::fNameId>("fNameId", 101),
        Long<&KVStdAction::fNumber>("fNumber", 102),
        Long<&KVStdAction::fActionId>("fActionId", 104),
    }};
    return kRecord;
}

KVStdAction::KVStdAction(const String& name, const String& secondText, GameDatabase* database) {
    SetNames(name, secondText, database);
}

void KVStdAction::SetNumber(int32_t number) {
    fNumber = number;
    ApplyStateEvent(kEventModified);
}

void KVStdAction::SetActionId(int32_t id) {
    fActionId = id;
    ApplyStateEvent(kEventModified);
}

ObjectRef<KVAction> KVStdAction::GetAction(GameDatabase* database) const {
    return FindContent<KVAction>(fActionId, database);
}

bool KVStdAction::operator==(const KVStdAction& other) const {
    // Names compare by KVName id, not by text: equal wording under two different ids makes the
    // actions unequal.
    return fNameId == other.fNameId && fNumber == other.fNumber && fActionId == other.fActionId;
}

const RecordShape& KVStdActionList::Record() {
    static constexpr RecordDescription<KVStdActionList, 1> kRecord{{
        RefList<&KVStdActionList::fItems>("fItems", 101),
    }};
    return kRecord;
}
