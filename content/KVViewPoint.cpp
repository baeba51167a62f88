/*
 * Defines a view point's stored record and compares two view points by content, plain fields
 * before views.
 */
#include "content/KVViewPoint.h"

#include "content/KVNode.h"

const RecordShape& KVViewPoint::Record() {
    static constexpr RecordDescription<KVViewPoint, 4> kRecord{
        {RefList<&KVViewPoint::fViews>("fViews", 101), Value<&KVViewPoint::fPosition>("fPosition", 102),
         Long<&KVViewPoint::fNameId>("fNameId", 103), Long<&KVViewPoint::fTriggerListId>("fTriggerListId", 104)}};
    return kRecord;
}

KVViewPoint::KVViewPoint() : fViews(this) {}

// Delegating to the default constructor gives fViews its owner before SetNames runs.
KVViewPoint::KVViewPoint(const String& name, const String& secondText, GameDatabase* database) : KVViewPoint() {
    SetNames(name, secondText, database);
}

KVViewPoint::~KVViewPoint() = default;

void KVViewPoint::SetLocation(KVLocaton* location) { fLocation.Assign(location); }

bool KVViewPoint::Equals(KVViewPoint& other) {
    if (fPosition.x != other.fPosition.x || fPosition.y != other.fPosition.y) return false;
    if (fTriggerListId != other.fTriggerListId || !GetName().Equals(other.GetName())) return false;
    // Both scopes last until the return value is computed, so they cover the whole walk of the two
    // lists.
    RefListCursorScope mine(&fViews);
    RefListCursorScope theirs(&other.fViews);
    return fViews.Equals(other.fViews);
}
