/*
 * Describes the title's stored record and gives the node list its file space when a title is
 * converted from a data version that lacked it.
 */
#include "content/KVTitle.h"

#include "objectdb/base/Format.h"

const RecordShape& KVTitle::Record() {
    // The first braces give the stored order. The index list gives the order of joining, leaving
    // and committing: 0, 1, 4, 3 is fNodes, fText1, fText3, fText2.
    static constexpr RecordDescription<KVTitle, 9> kRecord{
        {RefList<&KVTitle::fNodes>("fNodes", 101, kNodesDataVersion), Text<&KVTitle::fText1>("fText1", 102),
         Value<&KVTitle::fDate>("fDate", 104), Text<&KVTitle::fText2>("fText2", 103),
         Text<&KVTitle::fText3>("fText3", 105), Long<&KVTitle::fNameId>("fNameId", 106),
         Long<&KVTitle::fTriggerListId>("fTriggerListId", 107), Short<&KVTitle::fNumber>("fNumber", 108),
         Short<&KVTitle::fRevision>("fRevision", 109)},
        {0, 1, 4, 3, 2, 5, 6, 7, 8}};
    return kRecord;
}

KVTitle::KVTitle() : fNodes(this) {}

// Delegating binds fNodes to this title before SetNames runs.
KVTitle::KVTitle(const String& name, const String& secondText, GameDatabase* database) : KVTitle() {
    SetNames(name, secondText, database);
}

KVTitle::~KVTitle() = default;

uint32_t KVTitle::Resize(const CNeoFormat* before, const CNeoFormat* after) {
    if (before == nullptr || after == nullptr) return 0;
    const uint32_t answer = DescribedPersist::Resize(before, after);
    // A record of data version 1 had no list, so its part never had file space.
    if (before->fDataVersion < kNodesDataVersion) fNodes.fPart.AddToFile();
    return answer;
}
