/*
 * Lays out a cursor's stored record, hot point first, then the name and asset list ids, and names
 * new cursors through SetNames.
 */
#include "content/KVCursor.h"

const RecordShape& KVCursor::Record() {
    static constexpr RecordDescription<KVCursor, 3> kRecord{
        {Value<&KVCursor::fHotPoint>("fHotPoint", 101), Long<&KVCursor::fNameId>("fNameId", 102),
         Long<&KVCursor::fAssetListId>("fAssetListId", 103)}};
    return kRecord;
}

KVCursor::KVCursor(const String& name, const String& secondText, GameDatabase* database) {
    SetNames(name, secondText, database);
}
